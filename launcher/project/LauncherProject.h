#pragma once

#include "project/ProjectReader.h"
#include "project/WizardProject.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The launcher's start-up steps that do not need a window, shared by the launcher and
// lumora-check so both read a disc the same way.

// The folder of the program file without its trailing slash; the root folder keeps it.
std::string BaseFolderOfProgram(std::string_view programPath);

// A relative folder taken in the current folder at this moment, normalised and without its
// trailing slash: the menu makes the disc the current folder, and a relative base folder would
// then be joined to itself. An absolute folder, or one the system cannot resolve, comes back
// as it is.
std::string AbsoluteFolder(const std::string& folder);

// The "log" switch: with a non-empty value logging goes on into that file (a relative name is
// taken in the current folder at this moment). Returns whether logging is on afterwards.
bool ApplyLogSwitch(std::span<const std::string> args);

// Starts the log, names the base folder in it and loads BaseFolder/autorun.inf. Errors of the
// load (EAutoRunError) reach the caller, which logs and shows them.
void LoadLauncherProject(TAutoRunProject& project, const std::string& baseFolder,
                         std::vector<TReadProblem>* problems = nullptr,
                         std::vector<TReadKey>* reads = nullptr);

} // namespace lumora
