/*
 * Builds the in-memory menu description from autorun.inf and copies it between objects. Load
 * clears the project, opens the file read-only in memory and passes a TProjectReader down the
 * tree. The project reads its starting items and menu entries, each collection reads a count and
 * then numbered members, and each item creates its action from a type name and lets the action
 * read its own keys. Most values missing from the file fall back to the field's current value, so
 * after Clear they take the defaults. Assign methods make deep copies and clone every action.
 */
#include "project/WizardProject.h"

#include "project/AutoRunPaths.h"
#include "project/ProjectReader.h"
#include "support/ConfigUtils.h"
#include "support/LauncherLogging.h"

#include <algorithm>

namespace lumora {

namespace {

constexpr const char* kAutorunSection = "autorun";

// At most 256 members are read, whatever ReadCount returns; members are numbered from 1.
std::int32_t MembersToRead(std::int32_t count) {
    return std::min(count, kMaxCollectionCount);
}

} // namespace

void TAutoRunItem::SetAction(const TAutoRunAction* action) {
    // Copy before the old action goes: action may be the one this item holds.
    AdoptAction(action ? action->Clone() : nullptr);
}

// The owner back-pointer lets the action reach its item; a null action leaves the item empty.
void TAutoRunItem::AdoptAction(std::unique_ptr<TAutoRunAction> action) {
    action_ = std::move(action);
    if (action_)
        action_->SetOwner(this);
}

void TAutoRunItem::ReadFromIni(TProjectReader& ini, const std::string& prefix) {
    // The old action goes first, so an empty or absent Type leaves the item with no action rather
    // than the previous one.
    action_.reset();
    const std::string type = ini.ReadString(kLumoraInfoSection, prefix + ".Type", "");
    if (type.empty())
        return;
    // An unknown type raises EAutoRunError (see Load), and the members read before it stay.
    const TAutoRunActionClass actionClass = FindAutoRunActionClass(type);
    AdoptAction(actionClass.Create());
    // The action's keys sit under the item's prefix plus ".Action", e.g.
    // "MenuEntries.1.Items.2.Action".
    action_->LoadFromIni(ini, prefix + ".Action");
}

TAutoRunItem& TAutoRunItems::Add() {
    // unique_ptr keeps each item at a fixed address as the vector grows, so the returned reference
    // stays valid until the collection is cleared.
    items_.push_back(std::make_unique<TAutoRunItem>(this));
    return *items_.back();
}

void TAutoRunItems::Assign(const TAutoRunItems& source) {
    // Without this check, Clear would empty the source before it is copied.
    if (&source == this)
        return;
    Clear();
    for (const auto& item : source.items_)
        Add().SetAction(item->Action());
}

void TAutoRunItems::ReadFromIni(TProjectReader& ini, const std::string& prefix) {
    // Clearing first makes Count() zero, so the default for a missing Count key reads no members.
    Clear();
    const std::int32_t count =
        ini.ReadCount(kLumoraInfoSection, prefix + ".Count", static_cast<std::int32_t>(Count()));
    LogLine("Items count: " + std::to_string(count));
    for (std::int32_t n = 1; n <= MembersToRead(count); ++n)
        Add().ReadFromIni(ini, prefix + "." + std::to_string(n));
}

void TAutoRunItems::ExecuteFirst() {
    // Does nothing for an empty collection or for a first item without an action; later items are
    // never tried.
    if (!items_.empty() && items_.front()->Action())
        items_.front()->Action()->Execute();
}

void TAutoRunMenuEntry::Assign(const TAutoRunMenuEntry& source) {
    if (&source == this)
        return;
    // The items keep this entry as their owner; only their actions are copied from source.
    items_.Assign(source.items_);
    title_ = source.title_;
    shortDescription_ = source.shortDescription_;
}

void TAutoRunMenuEntry::ReadFromIni(TProjectReader& ini, const std::string& prefix) {
    // Title and short description default to empty, not to their current values.
    title_ = ini.ReadString(kLumoraInfoSection, prefix + ".Title", "");
    shortDescription_ = ini.ReadString(kLumoraInfoSection, prefix + ".ShortDescription", "");
    items_.ReadFromIni(ini, prefix + ".Items");
}

TAutoRunMenuEntry& TAutoRunMenuEntries::Add() {
    // The new entry's items point back to it and share this collection's project.
    entries_.push_back(std::make_unique<TAutoRunMenuEntry>(project_));
    return *entries_.back();
}

void TAutoRunMenuEntries::Assign(const TAutoRunMenuEntries& source) {
    if (&source == this)
        return;
    Clear();
    // Each new entry copies its items, title and description through TAutoRunMenuEntry::Assign.
    for (const auto& entry : source.entries_)
        Add().Assign(*entry);
}

void TAutoRunMenuEntries::ReadFromIni(TProjectReader& ini, const std::string& prefix) {
    Clear();
    const std::int32_t count =
        ini.ReadCount(kLumoraInfoSection, prefix + ".Count", static_cast<std::int32_t>(Count()));
    LogLine("Entries count: " + std::to_string(count));
    for (std::int32_t n = 1; n <= MembersToRead(count); ++n)
        Add().ReadFromIni(ini, prefix + "." + std::to_string(n));
}

TAutoRunProject::TAutoRunProject()
    : startingItems_(this, nullptr), menuEntries_(this), viewers_(this) {
    // Member initialisers leave the fonts default-constructed; Clear gives them the default text,
    // header and menu button fonts.
    Clear();
}

void TAutoRunProject::Clear() {
    startingItems_.Clear();
    menuEntries_.Clear();
    viewers_.Clear();
    cdIconIndex_ = 0;
    cdIconFile_.clear();
    cdTitle_.clear();
    windowWidth_ = 0;
    windowHeight_ = 0;
    windowColor_ = clDefault;
    showWindowBorder_ = true;
    showWindowHeader_ = true;
    headerTitle_.clear();
    windowTitle_.clear();
    textColor_ = clDefault;
    allowWindowResize_ = false;
    backgroundPictureStyle_ = TWallpaperDrawStyle::wdStretch;
    backgroundPictureRelativeFileName_.clear();
    customTextFont_ = DefaultTextFont();
    useCustomTextFont_ = false;
    headerTextColor_ = clDefault;
    headerBackColor_ = clDefault;
    useCustomHeaderFont_ = false;
    customHeaderFont_ = DefaultHeaderFont();
    customMenuButtonsFont_ = DefaultMenuButtonsFont();
    useCustomMenuButtonsFont_ = false;
    showBrowseCDButton_ = true;
    showExitButton_ = true;
}

std::string TAutoRunProject::IniFileName() const {
    // Discs mastered in upper case hold AUTORUN.INF; the case-free lookup finds it.
    return ResolveDiscPath(baseFolder_, "autorun.inf");
}

void TAutoRunProject::Load(std::vector<TReadProblem>* problems, std::vector<TReadKey>* reads) {
    // Clearing first makes every value read below fall back to its default rather than to an
    // earlier load's value.
    Clear();
    TAppIni ini;
    ini.SetFileName(IniFileName());
    ini.SetInMemory(true);
    ini.SetReadOnly(true);
    ReadFromIni(ini, problems, reads);
}

void TAutoRunProject::ReadFromIni(TAppIni& ini, std::vector<TReadProblem>* problems,
                                  std::vector<TReadKey>* reads) {
    // The reader lives only for this call; problems and reads are filled as it goes.
    TProjectReader reader(ini, problems);
    reader.RecordReads(reads);
    ReadFromIni(reader);
}

void TAutoRunProject::ReadFromIni(TProjectReader& ini) {
    const std::string section = kLumoraInfoSection;
    LogLine("AutoRun.inf: " + ini.Ini().FileName());

    // Collections come first, so an unknown action type stops the load before any window setting
    // is read.
    startingItems_.ReadFromIni(ini, "StartingItems");
    LogLine("Starting Items Count: " + std::to_string(startingItems_.Count()));
    menuEntries_.ReadFromIni(ini, "MenuEntries");
    LogLine("Menu Items Count: " + std::to_string(menuEntries_.Count()));

    const std::string icon = ini.ReadString(kAutorunSection, "icon", "");
    // A missing icon clears the icon file and index instead of keeping the current values.
    if (!icon.empty()) {
        TIconLocation location = ParseIconLocation(icon);
        // Shell32 names stay as written; any other file is resolved against the base folder.
        cdIconFile_ = IsShell32Name(location.File) ? location.File
                                                   : ResolveDiscPath(baseFolder_, location.File);
        cdIconIndex_ = location.Index;
    } else {
        cdIconFile_.clear();
        cdIconIndex_ = 0;
    }
    cdTitle_ = ini.ReadString(kAutorunSection, "label", cdTitle_);

    windowWidth_ = ini.ReadInteger(section, "WindowWidth", windowWidth_);
    windowHeight_ = ini.ReadInteger(section, "WindowHeight", windowHeight_);
    windowColor_ = ini.ReadColor(section, "WindowColor", windowColor_);
    textColor_ = ini.ReadColor(section, "TextColor", textColor_);
    headerTextColor_ = ini.ReadColor(section, "HeaderTextColor", headerTextColor_);
    headerBackColor_ = ini.ReadColor(section, "HeaderBackColor", headerBackColor_);

    useCustomTextFont_ = ini.ReadBool(section, "UseCustomTextFont", useCustomTextFont_);
    // Font sub-keys are read, and so recorded, only when the flag is set; otherwise the font keeps
    // its current value.
    if (useCustomTextFont_)
        ini.ReadFont(section, "CustomTextFont", customTextFont_);
    useCustomHeaderFont_ = ini.ReadBool(section, "UseCustomHeaderFont", useCustomHeaderFont_);
    if (useCustomHeaderFont_)
        ini.ReadFont(section, "CustomHeaderFont", customHeaderFont_);
    useCustomMenuButtonsFont_ =
        ini.ReadBool(section, "UseCustomMenuButtonsFont", useCustomMenuButtonsFont_);
    if (useCustomMenuButtonsFont_)
        ini.ReadFont(section, "CustomMenuButtonsFont", customMenuButtonsFont_);

    showWindowBorder_ = ini.ReadBool(section, "ShowWindowBorder", showWindowBorder_);
    showWindowHeader_ = ini.ReadBool(section, "ShowWindowHeader", showWindowHeader_);
    windowTitle_ = ini.ReadString(section, "WindowTitle", windowTitle_);
    headerTitle_ = ini.ReadString(section, "HeaderTitle", headerTitle_);
    allowWindowResize_ = ini.ReadBool(section, "AllowWindowResize", allowWindowResize_);

    // Unlike the other strings, a missing picture name empties the field rather than keeping it.
    backgroundPictureRelativeFileName_ =
        ini.ReadString(section, "BackgroundPictureRelativeFileName", "");
    // The name's index in kWallpaperDrawStyleNames becomes the enum value, so that array's order
    // must follow the enum's.
    backgroundPictureStyle_ = ini.ReadEnum(section, "BackgroundPictureStyle",
                                           backgroundPictureStyle_, kWallpaperDrawStyleNames);

    showBrowseCDButton_ = ini.ReadBool(section, "ShowBrowseCDButton", showBrowseCDButton_);
    showExitButton_ = ini.ReadBool(section, "ShowExitButton", showExitButton_);

    viewers_.ReadFromIni(ini, "Viewers");
}

std::string TAutoRunProject::GetWindowTitle() const {
    // An empty window title falls back to the autorun label.
    return windowTitle_.empty() ? cdTitle_ : windowTitle_;
}

} // namespace lumora
