/*
 * Turns a loaded autorun project into ordered JSON and lists the files it names that are not
 * present. ProjectToJson walks the starting items, the menu entries and the viewers through
 * ItemsToJson, ActionToJson, ViewerToJson and FontToJson. FindMissingFiles walks the same parts
 * through CheckItems and CheckPath, which resolve each name against the project's base folder with
 * ResolveDiscPath. No state is kept between calls; each call builds its result from the project
 * alone.
 */
#include "ProjectJson.h"

#include "project/AutoRunPaths.h"

#include <filesystem>
#include <system_error>

namespace lumora {

namespace {

using Json = nlohmann::ordered_json;

// One array element per item, in item order; an item without an action becomes a JSON null through
// ActionToJson.
Json ItemsToJson(const TAutoRunItems& items) {
    Json list = Json::array();
    for (std::size_t i = 0; i < items.Count(); ++i)
        list.push_back(ActionToJson(items.Item(i).Action()));
    return list;
}

// Chooses which filesystem test CheckPath applies.
enum class Kind { File, Folder };

// An empty name means nothing is named and adds no line. A folder must be a directory, while a
// file only has to exist, so a directory under a file key passes. The error_code overloads return
// false on a filesystem error, which is reported as missing. The line reads like "missing file:
// KEY = setup.exe (looked for RESOLVED)".
void CheckPath(const TAutoRunProject& project, const std::string& key, const std::string& name,
               Kind kind, std::vector<std::string>& missing) {
    if (name.empty())
        return;
    const std::string path = ResolveDiscPath(project.BaseFolder(), name);
    std::error_code ec;
    const bool found = kind == Kind::Folder ? std::filesystem::is_directory(path, ec)
                                            : std::filesystem::exists(path, ec);
    if (!found)
        missing.push_back(
            std::string(kind == Kind::Folder ? "missing folder: " : "missing file: ") + key +
            " = " + name + " (looked for " + path + ")");
}

// Keys count items from 1: the first item under prefix "MenuEntries.2.Items" gets
// "MenuEntries.2.Items.1.Action". Only document and folder actions name a path. URL actions, other
// kinds and null actions are skipped, since dynamic_cast of a null pointer gives null.
void CheckItems(const TAutoRunProject& project, const TAutoRunItems& items,
                const std::string& prefix, std::vector<std::string>& missing) {
    for (std::size_t i = 0; i < items.Count(); ++i) {
        const std::string key = prefix + "." + std::to_string(i + 1) + ".Action";
        const TAutoRunAction* action = items.Item(i).Action();
        if (const auto* doc = dynamic_cast<const TAutoRunOpenDocumentAction*>(action))
            CheckPath(project, key + ".FileName", doc->FileName(), Kind::File, missing);
        else if (const auto* folder = dynamic_cast<const TAutoRunOpenFolderAction*>(action))
            CheckPath(project, key + ".Folder", folder->Folder(), Kind::Folder, missing);
    }
}

} // namespace

// Index i is cast to TFontStyle, so kFontStyleNames must list the names in the enumeration's
// order. A font with no style gives an empty array.
Json FontToJson(const TAutoRunFont& font) {
    Json styles = Json::array();
    for (std::size_t i = 0; i < kFontStyleNames.size(); ++i) {
        if (font.Style.Contains(static_cast<TFontStyle>(i)))
            styles.push_back(kFontStyleNames[i]);
    }
    return Json{{"Name", font.Name},
                {"Size", font.Size},
                {"Color", font.Color},
                {"CharSet", font.CharSet},
                {"Style", styles}};
}

// Type comes first; the properties that follow depend on the subclass, and any other kind of
// action carries Type alone.
Json ActionToJson(const TAutoRunAction* action) {
    if (!action)
        return nullptr;
    Json json{{"Type", AutoRunActionTypeName(*action)}};
    if (const auto* doc = dynamic_cast<const TAutoRunOpenDocumentAction*>(action)) {
        json["FileName"] = doc->FileName();
        json["Parameters"] = doc->Parameters();
        json["WindowState"] = ToString(doc->WindowState());
        json["Verb"] = doc->Verb();
    } else if (const auto* folder = dynamic_cast<const TAutoRunOpenFolderAction*>(action)) {
        json["Folder"] = folder->Folder();
    } else if (const auto* url = dynamic_cast<const TAutoRunOpenURLAction*>(action)) {
        json["URL"] = url->URL();
    }
    return json;
}

// Every field is written whatever the Action is, with enumerations by name.
Json ViewerToJson(const TAutoViewer& viewer) {
    return Json{{"Action", ToString(viewer.Action())},
                {"Extension", viewer.Extension()},
                {"InstallFileName", viewer.InstallFileName()},
                {"InstallParameters", viewer.InstallParameters()},
                {"InstallWindowState", ToString(viewer.InstallWindowState())},
                {"InstallVerb", viewer.InstallVerb()},
                {"InstallShowPrompt", viewer.InstallShowPrompt()},
                {"InstallPrompt", viewer.InstallPrompt()},
                {"OpenUrl", viewer.OpenUrl()},
                {"NoneBehaviour", ToString(viewer.NoneBehaviour())}};
}

// ordered_json keeps insertion order, so the order of the assignments below is the order of the
// keys in the output; reordering them changes the printed JSON.
Json ProjectToJson(const TAutoRunProject& project) {
    Json entries = Json::array();
    for (std::size_t i = 0; i < project.MenuEntries().Count(); ++i) {
        const TAutoRunMenuEntry& entry = project.MenuEntries().Item(i);
        entries.push_back(Json{{"Title", entry.Title()},
                               {"ShortDescription", entry.ShortDescription()},
                               {"Items", ItemsToJson(entry.Items())}});
    }
    Json viewers = Json::array();
    for (std::size_t i = 0; i < project.Viewers().Count(); ++i)
        viewers.push_back(ViewerToJson(project.Viewers().Item(i)));

    // A default Json is null and turns into an object at the first string-keyed operator[].
    Json json;
    json["BaseFolder"] = project.BaseFolder();
    json["StartingItems"] = ItemsToJson(project.StartingItems());
    json["MenuEntries"] = std::move(entries);
    json["CDIconIndex"] = project.CDIconIndex();
    json["CDIconFile"] = project.CDIconFile();
    json["CDTitle"] = project.CDTitle();
    json["WindowWidth"] = project.WindowWidth();
    json["WindowHeight"] = project.WindowHeight();
    json["WindowColor"] = project.WindowColor();
    json["ShowWindowBorder"] = project.ShowWindowBorder();
    json["ShowWindowHeader"] = project.ShowWindowHeader();
    json["HeaderTitle"] = project.HeaderTitle();
    json["WindowTitle"] = project.WindowTitle();
    json["TextColor"] = project.TextColor();
    json["AllowWindowResize"] = project.AllowWindowResize();
    json["BackgroundPictureStyle"] = ToString(project.BackgroundPictureStyle());
    json["BackgroundPictureRelativeFileName"] = project.BackgroundPictureRelativeFileName();
    json["CustomTextFont"] = FontToJson(project.CustomTextFont());
    json["UseCustomTextFont"] = project.UseCustomTextFont();
    json["HeaderTextColor"] = project.HeaderTextColor();
    json["HeaderBackColor"] = project.HeaderBackColor();
    json["UseCustomHeaderFont"] = project.UseCustomHeaderFont();
    json["CustomHeaderFont"] = FontToJson(project.CustomHeaderFont());
    json["CustomMenuButtonsFont"] = FontToJson(project.CustomMenuButtonsFont());
    json["UseCustomMenuButtonsFont"] = project.UseCustomMenuButtonsFont();
    json["ShowBrowseCDButton"] = project.ShowBrowseCDButton();
    json["ShowExitButton"] = project.ShowExitButton();
    json["Viewers"] = std::move(viewers);
    return json;
}

// Lines come in this order: starting items, menu entries, background picture, CD icon, then
// viewers.
std::vector<std::string> FindMissingFiles(const TAutoRunProject& project) {
    std::vector<std::string> missing;
    CheckItems(project, project.StartingItems(), "StartingItems", missing);
    for (std::size_t i = 0; i < project.MenuEntries().Count(); ++i)
        CheckItems(project, project.MenuEntries().Item(i).Items(),
                   "MenuEntries." + std::to_string(i + 1) + ".Items", missing);
    CheckPath(project, "BackgroundPictureRelativeFileName",
              project.BackgroundPictureRelativeFileName(), Kind::File, missing);
    // The CD icon is tested as given, not through ResolveDiscPath, so a relative name is looked up
    // from the process's working directory; names IsShell32Name accepts are not looked up at all.
    if (!project.CDIconFile().empty() && !IsShell32Name(project.CDIconFile())) {
        std::error_code ec;
        if (!std::filesystem::exists(project.CDIconFile(), ec))
            missing.push_back("missing file: [autorun] icon (looked for " + project.CDIconFile() +
                              ")");
    }
    for (std::size_t i = 0; i < project.Viewers().Count(); ++i) {
        const TAutoViewer& viewer = project.Viewers().Item(i);
        // Only viewers set to install name a file; InstallFileName is ignored for every other
        // action.
        if (viewer.Action() == TAutoViewerAction::vaInstall)
            CheckPath(project, "Viewers." + std::to_string(i + 1) + ".InstallFileName",
                      viewer.InstallFileName(), Kind::File, missing);
    }
    return missing;
}

} // namespace lumora
