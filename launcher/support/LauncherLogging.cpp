/*
 * Holds the launcher's single log and its on/off flag as function-local statics, each created on
 * first use. Every write helper here checks the flag before touching the log.
 */
#include "support/LauncherLogging.h"

#include <cstdarg>
#include <cstdio>

namespace lumora {

namespace {

bool& LoggingFlag() {
    static bool on = false;
    return on;
}

} // namespace

std::string DefaultLogFileName() {
    std::string path = ProgramFilePath();
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // Only a dot after the last slash counts as an extension: "/opt/a.d/run" gives
    // "/opt/a.d/run.LOG", and "/opt/run.bin" gives "/opt/run.LOG".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    return path + ".LOG";
}

TLogFile& LauncherLog() {
    static TLogFile log(DefaultLogFileName());
    return log;
}

bool IsLogging() {
    return LoggingFlag();
}

void SetLogging(bool on) {
    LoggingFlag() = on;
}

void EnableLogging(const std::string& fileName) {
    if (fileName.empty())
        return;
    // The file name is set before logging turns on, so no write can reach the default name first.
    LauncherLog().SetFileName(fileName);
    SetLogging(true);
}

void LogStart() {
    if (IsLogging())
        LauncherLog().Start();
}

void LogLine(std::string_view text) {
    if (IsLogging())
        LauncherLog().WriteLine(text);
}

void LogFmt(const char* format, ...) {
    // Formatting is skipped entirely while logging is off.
    if (!IsLogging())
        return;
    std::va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    LauncherLog().WriteLine(text);
}

void LogException(const std::exception& error) {
    if (IsLogging())
        LauncherLog().LogException(error);
}

} // namespace lumora
