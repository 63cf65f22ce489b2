/*
 * Start-up helpers that turn a program path into an absolute base folder, act on the log switch
 * and load the project. AbsoluteFolder and ApplyLogSwitch resolve relative names against the
 * current folder at the moment of the call, so they belong before anything changes it.
 */
#include "project/LauncherProject.h"

#include "support/CmdLineUtils.h"
#include "support/LauncherLogging.h"

#include <filesystem>
#include <system_error>

namespace lumora {

std::string BaseFolderOfProgram(std::string_view programPath) {
    // Example: "disc/run" gives "disc", "run" gives "." and "/run" gives "/".
    const auto slash = programPath.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return std::string(programPath.substr(0, slash));
}

std::string AbsoluteFolder(const std::string& folder) {
    if (folder.empty() || folder.front() == '/')
        return folder;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(folder, ec);
    if (ec)
        return folder;
    std::string text = full.lexically_normal().string();
    // Normalising can leave a trailing slash, as "a/b/." becomes "a/b/"; it is stripped, but a
    // lone "/" stays.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool ApplyLogSwitch(std::span<const std::string> args) {
    if (const auto fileName = FindCmdLineSwitchValue(args, "log")) {
        // Opening a document makes the disc the current folder; the log stays where it began.
        std::error_code ec;
        const std::filesystem::path full =
            fileName->empty() ? std::filesystem::path() : std::filesystem::absolute(*fileName, ec);
        // An empty value, or one that cannot be resolved, is passed on unchanged; the return value
        // reports whether logging ended up on.
        EnableLogging(ec || fileName->empty() ? *fileName : full.string());
    }
    return IsLogging();
}

void LoadLauncherProject(TAutoRunProject& project, const std::string& baseFolder,
                         std::vector<TReadProblem>* problems, std::vector<TReadKey>* reads) {
    // Action types are registered and the log started before the base folder is logged and the
    // project is loaded.
    RegisterLauncherActionTypes();
    LogStart();
    LogLine("Base folder: " + baseFolder);
    project.SetBaseFolder(baseFolder);
    project.Load(problems, reads);
}

} // namespace lumora
