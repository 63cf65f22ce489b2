#pragma once

#include "support/LogUtils.h"

#include <exception>
#include <string>
#include <string_view>

namespace lumora {

// The launcher's one log and its on/off state. Nothing touches the disk while logging is off.
TLogFile& LauncherLog();
bool IsLogging();
void SetLogging(bool on);
// Turns logging on and names the file (an empty name leaves logging off).
void EnableLogging(const std::string& fileName);

// The default log name: the program file's full name with its extension replaced by ".LOG".
std::string DefaultLogFileName();

// Each of these writes only while logging is on.
void LogStart();
void LogLine(std::string_view text);
void LogFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogException(const std::exception& error);

} // namespace lumora
