#pragma once

#include "project/WizardProject.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lumora {

// The project as JSON: one key per property in declaration order, enumerations by name,
// colours as signed integers, fonts as objects, items as null or {Type, properties}.
nlohmann::ordered_json ProjectToJson(const TAutoRunProject& project);
nlohmann::ordered_json ActionToJson(const TAutoRunAction* action);
nlohmann::ordered_json FontToJson(const TAutoRunFont& font);
nlohmann::ordered_json ViewerToJson(const TAutoViewer& viewer);

// Files the project names that are not on the disc, one line each (after the same case-free
// lookup the launcher uses).
std::vector<std::string> FindMissingFiles(const TAutoRunProject& project);

} // namespace lumora
