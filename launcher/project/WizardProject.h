/*
 * Declares the tree that holds an autorun menu. A project owns its starting items, its menu
 * entries and its viewers; each menu entry owns its own items; each item owns at most one action.
 * Owners hold members through unique_ptr, and members keep raw back-pointers to their owners, so
 * none of the types can be copied; copies go through Assign or the Set methods, which clone the
 * contents. ReadFromIni fills the tree from a TProjectReader, and the project's accessors expose
 * each setting.
 */
#pragma once

#include "project/AutoRunActions.h"
#include "project/AutoRunTypes.h"
#include "project/AutorunViewers.h"
#include "project/ProjectReader.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumora {

class TAppIni;
class TAutoRunItems;
class TAutoRunMenuEntry;

// A slot for at most one action; it owns the action.
class TAutoRunItem {
  public:
    // collection is not owned; Add passes the collection the item belongs to.
    explicit TAutoRunItem(TAutoRunItems* collection = nullptr) : collection_(collection) {}
    // Not copyable, since the item owns its action; SetAction copies by cloning instead.
    TAutoRunItem(const TAutoRunItem&) = delete;
    TAutoRunItem& operator=(const TAutoRunItem&) = delete;

    // Null when the item has no action; the pointer is owned here and dies at the next SetAction,
    // AdoptAction or ReadFromIni.
    TAutoRunAction* Action() const { return action_.get(); }
    // Stores a copy of action (null removes the action); the previous action is destroyed.
    void SetAction(const TAutoRunAction* action);
    // Takes a newly created action as this item's own.
    void AdoptAction(std::unique_ptr<TAutoRunAction> action);
    // Reads prefix + ".Type" and, when it is set, creates the action and lets it read prefix +
    // ".Action".
    void ReadFromIni(TProjectReader& ini, const std::string& prefix);

    TAutoRunItems* Collection() const { return collection_; }

  private:
    TAutoRunItems* collection_;
    std::unique_ptr<TAutoRunAction> action_;
};

// An ordered list of items, each owned through unique_ptr; the project's starting items and each
// menu entry's items both use it.
class TAutoRunItems {
  public:
    // project and entry are back-pointers, not owned; entry stays null for the starting items.
    explicit TAutoRunItems(TAutoRunProject* project = nullptr, TAutoRunMenuEntry* entry = nullptr)
        : project_(project), entry_(entry) {}
    TAutoRunItems(const TAutoRunItems&) = delete;
    TAutoRunItems& operator=(const TAutoRunItems&) = delete;

    std::size_t Count() const { return items_.size(); }
    // at() throws std::out_of_range for an index not below Count().
    TAutoRunItem& Item(std::size_t index) { return *items_.at(index); }
    const TAutoRunItem& Item(std::size_t index) const { return *items_.at(index); }
    // The new item points back to this collection; the reference stays valid until Clear, Assign
    // or ReadFromIni.
    TAutoRunItem& Add();
    // Destroys every item and its action, so earlier references and Action() pointers must not be
    // used after it.
    void Clear() { items_.clear(); }
    // Replaces the members with copies of source's (actions copied too).
    void Assign(const TAutoRunItems& source);
    // Replaces the members with prefix + ".Count" members read from prefix + ".1", prefix + ".2"
    // and so on.
    void ReadFromIni(TProjectReader& ini, const std::string& prefix);
    // Runs the first item's action, when there is one; later items never run.
    void ExecuteFirst();

    TAutoRunProject* Project() const { return project_; }
    // The menu entry these items belong to; null for the starting items.
    TAutoRunMenuEntry* Entry() const { return entry_; }

  private:
    TAutoRunProject* project_;
    TAutoRunMenuEntry* entry_;
    std::vector<std::unique_ptr<TAutoRunItem>> items_;
};

// One button of the menu window.
class TAutoRunMenuEntry {
  public:
    // The items get this entry as their owner, so the entry must stay at one address; copying is
    // deleted below.
    explicit TAutoRunMenuEntry(TAutoRunProject* project = nullptr) : items_(project, this) {}
    TAutoRunMenuEntry(const TAutoRunMenuEntry&) = delete;
    TAutoRunMenuEntry& operator=(const TAutoRunMenuEntry&) = delete;

    // Copies items (with cloned actions), title and short description; the items keep pointing to
    // this entry.
    void Assign(const TAutoRunMenuEntry& source);
    void ReadFromIni(TProjectReader& ini, const std::string& prefix);

    TAutoRunItems& Items() { return items_; }
    const TAutoRunItems& Items() const { return items_; }
    // Copies the items with Assign; they keep pointing to this entry, not to the source's.
    void SetItems(const TAutoRunItems& items) { items_.Assign(items); }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string value) { title_ = std::move(value); }
    const std::string& ShortDescription() const { return shortDescription_; }
    void SetShortDescription(std::string value) { shortDescription_ = std::move(value); }

  private:
    TAutoRunItems items_;
    std::string title_;
    std::string shortDescription_;
};

// The menu buttons in order, each entry owned through unique_ptr so its address stays fixed.
class TAutoRunMenuEntries {
  public:
    explicit TAutoRunMenuEntries(TAutoRunProject* project = nullptr) : project_(project) {}
    TAutoRunMenuEntries(const TAutoRunMenuEntries&) = delete;
    TAutoRunMenuEntries& operator=(const TAutoRunMenuEntries&) = delete;

    std::size_t Count() const { return entries_.size(); }
    TAutoRunMenuEntry& Item(std::size_t index) { return *entries_.at(index); }
    const TAutoRunMenuEntry& Item(std::size_t index) const { return *entries_.at(index); }
    // The new entry shares this collection's project.
    TAutoRunMenuEntry& Add();
    void Clear() { entries_.clear(); }
    // Deep copy of each source entry's items, title and description; assigning to itself does
    // nothing.
    void Assign(const TAutoRunMenuEntries& source);
    // Reads prefix + ".Count" entries from prefix + ".1" onward, each with its own items under
    // ".Items".
    void ReadFromIni(TProjectReader& ini, const std::string& prefix);

    TAutoRunProject* Project() const { return project_; }

  private:
    TAutoRunProject* project_;
    std::vector<std::unique_ptr<TAutoRunMenuEntry>> entries_;
};

// The menu description of autorun.inf in memory.
class TAutoRunProject {
  public:
    // Starts with every property at its default, fonts included, and an empty base folder.
    TAutoRunProject();
    // Not copyable, since both collections and the viewers hold a pointer to this project.
    TAutoRunProject(const TAutoRunProject&) = delete;
    TAutoRunProject& operator=(const TAutoRunProject&) = delete;

    // Every property back to its default, collections emptied; BaseFolder stays.
    void Clear();
    // Clear, then read BaseFolder/autorun.inf. Raises EAutoRunError for an unknown action type,
    // keeping what was read up to that point. problems, when given, collects the values that
    // fell back to their defaults.
    // With reads given, the keys the loader asked for are added to it (see TProjectReader).
    void Load(std::vector<TReadProblem>* problems = nullptr,
              std::vector<TReadKey>* reads = nullptr);
    // Reads through a new TProjectReader without clearing first, so the current values act as
    // defaults.
    void ReadFromIni(TAppIni& ini, std::vector<TReadProblem>* problems = nullptr,
                     std::vector<TReadKey>* reads = nullptr);
    // Walks the whole tree; a caller that wants defaults must call Clear before it.
    void ReadFromIni(TProjectReader& ini);

    // The full name of the file Load reads.
    std::string IniFileName() const;
    // WindowTitle, or CDTitle when it is empty.
    std::string GetWindowTitle() const;
    bool HasMenu() const { return menuEntries_.Count() > 0; }
    // Runs only the first starting item's action.
    void RunStartingItems() { startingItems_.ExecuteFirst(); }

    // The base of IniFileName and of relative icon paths; Clear keeps it, so it must be set before
    // Load.
    const std::string& BaseFolder() const { return baseFolder_; }
    void SetBaseFolder(std::string value) { baseFolder_ = std::move(value); }
    TAutoRunItems& StartingItems() { return startingItems_; }
    const TAutoRunItems& StartingItems() const { return startingItems_; }
    // Copies value's items with cloned actions; this project's items keep their own back-pointers.
    void SetStartingItems(const TAutoRunItems& value) { startingItems_.Assign(value); }
    TAutoRunMenuEntries& MenuEntries() { return menuEntries_; }
    const TAutoRunMenuEntries& MenuEntries() const { return menuEntries_; }
    void SetMenuEntries(const TAutoRunMenuEntries& value) { menuEntries_.Assign(value); }
    // The index from the autorun icon key, 0 when there is none.
    std::int32_t CDIconIndex() const { return cdIconIndex_; }
    void SetCDIconIndex(std::int32_t value) { cdIconIndex_ = value; }
    // A shell32 name as written, or a path resolved under the base folder; empty when there is no
    // icon.
    const std::string& CDIconFile() const { return cdIconFile_; }
    void SetCDIconFile(std::string value) { cdIconFile_ = std::move(value); }
    // The autorun label; GetWindowTitle uses it when WindowTitle is empty.
    const std::string& CDTitle() const { return cdTitle_; }
    void SetCDTitle(std::string value) { cdTitle_ = std::move(value); }
    // 0 means the design size of 421 x 398.
    std::int32_t WindowWidth() const { return windowWidth_; }
    void SetWindowWidth(std::int32_t value) { windowWidth_ = value; }
    std::int32_t WindowHeight() const { return windowHeight_; }
    void SetWindowHeight(std::int32_t value) { windowHeight_ = value; }
    TColor WindowColor() const { return windowColor_; }
    void SetWindowColor(TColor value) { windowColor_ = value; }
    bool ShowWindowBorder() const { return showWindowBorder_; }
    void SetShowWindowBorder(bool value) { showWindowBorder_ = value; }
    bool ShowWindowHeader() const { return showWindowHeader_; }
    void SetShowWindowHeader(bool value) { showWindowHeader_ = value; }
    const std::string& HeaderTitle() const { return headerTitle_; }
    void SetHeaderTitle(std::string value) { headerTitle_ = std::move(value); }
    const std::string& WindowTitle() const { return windowTitle_; }
    void SetWindowTitle(std::string value) { windowTitle_ = std::move(value); }
    TColor TextColor() const { return textColor_; }
    void SetTextColor(TColor value) { textColor_ = value; }
    bool AllowWindowResize() const { return allowWindowResize_; }
    void SetAllowWindowResize(bool value) { allowWindowResize_ = value; }
    // Read by name from kWallpaperDrawStyleNames; stretch by default.
    TWallpaperDrawStyle BackgroundPictureStyle() const { return backgroundPictureStyle_; }
    void SetBackgroundPictureStyle(TWallpaperDrawStyle value) { backgroundPictureStyle_ = value; }
    const std::string& BackgroundPictureRelativeFileName() const {
        return backgroundPictureRelativeFileName_;
    }
    void SetBackgroundPictureRelativeFileName(std::string value) {
        backgroundPictureRelativeFileName_ = std::move(value);
    }
    // Read from the file only when UseCustomTextFont is true.
    const TAutoRunFont& CustomTextFont() const { return customTextFont_; }
    void SetCustomTextFont(const TAutoRunFont& value) { customTextFont_ = value; }
    bool UseCustomTextFont() const { return useCustomTextFont_; }
    void SetUseCustomTextFont(bool value) { useCustomTextFont_ = value; }
    TColor HeaderTextColor() const { return headerTextColor_; }
    void SetHeaderTextColor(TColor value) { headerTextColor_ = value; }
    TColor HeaderBackColor() const { return headerBackColor_; }
    void SetHeaderBackColor(TColor value) { headerBackColor_ = value; }
    bool UseCustomHeaderFont() const { return useCustomHeaderFont_; }
    void SetUseCustomHeaderFont(bool value) { useCustomHeaderFont_ = value; }
    const TAutoRunFont& CustomHeaderFont() const { return customHeaderFont_; }
    void SetCustomHeaderFont(const TAutoRunFont& value) { customHeaderFont_ = value; }
    const TAutoRunFont& CustomMenuButtonsFont() const { return customMenuButtonsFont_; }
    void SetCustomMenuButtonsFont(const TAutoRunFont& value) { customMenuButtonsFont_ = value; }
    bool UseCustomMenuButtonsFont() const { return useCustomMenuButtonsFont_; }
    void SetUseCustomMenuButtonsFont(bool value) { useCustomMenuButtonsFont_ = value; }
    bool ShowBrowseCDButton() const { return showBrowseCDButton_; }
    void SetShowBrowseCDButton(bool value) { showBrowseCDButton_ = value; }
    bool ShowExitButton() const { return showExitButton_; }
    void SetShowExitButton(bool value) { showExitButton_ = value; }
    // Read last, under the "Viewers" prefix.
    TAutoViewers& Viewers() { return viewers_; }
    const TAutoViewers& Viewers() const { return viewers_; }
    void SetViewers(const TAutoViewers& value) { viewers_.Assign(value); }

  private:
    // Kept across Clear and Load.
    std::string baseFolder_;
    TAutoRunItems startingItems_;
    TAutoRunMenuEntries menuEntries_;
    // These initialisers match Clear's values for every field but the fonts, which the
    // constructor's Clear sets.
    std::int32_t cdIconIndex_ = 0;
    std::string cdIconFile_;
    std::string cdTitle_;
    std::int32_t windowWidth_ = 0;
    std::int32_t windowHeight_ = 0;
    TColor windowColor_ = clDefault;
    bool showWindowBorder_ = true;
    bool showWindowHeader_ = true;
    std::string headerTitle_;
    std::string windowTitle_;
    TColor textColor_ = clDefault;
    bool allowWindowResize_ = false;
    TWallpaperDrawStyle backgroundPictureStyle_ = TWallpaperDrawStyle::wdStretch;
    std::string backgroundPictureRelativeFileName_;
    TAutoRunFont customTextFont_;
    bool useCustomTextFont_ = false;
    TColor headerTextColor_ = clDefault;
    TColor headerBackColor_ = clDefault;
    bool useCustomHeaderFont_ = false;
    TAutoRunFont customHeaderFont_;
    TAutoRunFont customMenuButtonsFont_;
    bool useCustomMenuButtonsFont_ = false;
    bool showBrowseCDButton_ = true;
    bool showExitButton_ = true;
    TAutoViewers viewers_;
};

// The section of autorun.inf that describes the menu.
inline constexpr const char* kLumoraInfoSection = "Lumora Info";

} // namespace lumora
