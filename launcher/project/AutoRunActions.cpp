/*
 * Implements the launcher's action classes. Each one saves and loads its properties as
 * "<prefix>.<Name>" keys of kLumoraInfoSection and runs through the shell and document-opening
 * helpers. Comparing and copying only apply when the other object's dynamic class is exactly the
 * same. Clone creates a fresh default instance of the same class through the virtual
 * CreateSameClass and then calls Assign. An action reaches its project through owner item, then
 * collection, then project, so an action with no owner has no base folder. A process-wide registry
 * of (name, type_index, factory) entries is filled once by RegisterLauncherActionTypes and
 * searched by name or by dynamic type.
 */
#include "project/AutoRunActions.h"

#include "project/AutoRunPaths.h"
#include "project/LauncherUser.h"
#include "project/ProgramFiles.h"
#include "project/ProjectReader.h"
#include "project/ShellExecution.h"
#include "project/WaitCursor.h"
#include "project/WizardProject.h"
#include "support/ConfigUtils.h"
#include "support/LauncherLogging.h"
#include "support/TextUtils.h"

#include <cerrno>
#include <mutex>
#include <vector>

namespace lumora {

namespace {

struct TRegisteredAction {
    std::string Name;
    TAutoRunActionClass Class;
};

// A function-local static, built on first use, so a registration made before any other code runs
// still finds it ready.
std::vector<TRegisteredAction>& Registry() {
    static std::vector<TRegisteredAction> registry;
    return registry;
}

// Compares exact dynamic types, so a class derived from T is rejected. That check makes the
// static_cast valid.
template <class T> const T* SameClass(const TAutoRunAction& self, const TAutoRunAction& other) {
    if (typeid(self) != typeid(other))
        return nullptr;
    return static_cast<const T*>(&other);
}

} // namespace

// The copy gets its properties through Assign. The owner is not copied, so the clone has no
// project until it is given an owner.
std::unique_ptr<TAutoRunAction> TAutoRunAction::Clone() const {
    auto copy = CreateSameClass();
    copy->Assign(*this);
    return copy;
}

// The base class keeps no properties, so property-less actions such as NoAction, BrowseCD and Exit
// save and load nothing.
void TAutoRunAction::SaveToIni(TAppIni&, const std::string&) const {}

void TAutoRunAction::LoadFromIni(TProjectReader&, const std::string&) {}

void TAutoRunAction::Execute() {}

// For classes without properties, matching dynamic type is all that sameness requires.
bool TAutoRunAction::IsSameAs(const TAutoRunAction& other) const {
    return typeid(*this) == typeid(other);
}

int TAutoRunAction::GetImageIndex(int fallback) const {
    return fallback;
}

std::string TAutoRunAction::GetDisplayText() const {
    return "<no action>";
}

void TAutoRunAction::Assign(const TAutoRunAction&) {}

TAutoRunProject* TAutoRunAction::Project() const {
    // Returns null both when there is no owner and when the owner is not in a collection.
    if (!owner_ || !owner_->Collection())
        return nullptr;
    return owner_->Collection()->Project();
}

std::string TAutoRunAction::BaseFolder() const {
    const TAutoRunProject* project = Project();
    return project ? project->BaseFolder() : std::string();
}

std::unique_ptr<TAutoRunAction> TAutoRunNoAction::CreateSameClass() const {
    return std::make_unique<TAutoRunNoAction>();
}

// With prefix "Action1" the keys are "Action1.FileName", "Action1.Parameters",
// "Action1.WindowState" and "Action1.Verb". The window state is written through the
// kWindowStateNames table rather than as a number.
void TAutoRunOpenDocumentAction::SaveToIni(TAppIni& ini, const std::string& prefix) const {
    ini.WriteString(kLumoraInfoSection, prefix + ".FileName", fileName_);
    ini.WriteString(kLumoraInfoSection, prefix + ".Parameters", parameters_);
    ini.WriteEnum(kLumoraInfoSection, prefix + ".WindowState", kWindowStateNames,
                  static_cast<int>(windowState_));
    ini.WriteString(kLumoraInfoSection, prefix + ".Verb", verb_);
}

void TAutoRunOpenDocumentAction::LoadFromIni(TProjectReader& ini, const std::string& prefix) {
    fileName_ = ini.ReadString(kLumoraInfoSection, prefix + ".FileName", "");
    parameters_ = ini.ReadString(kLumoraInfoSection, prefix + ".Parameters", "");
    // stNormal is the default passed for the window state.
    windowState_ = ini.ReadEnum(kLumoraInfoSection, prefix + ".WindowState",
                                TAutorunWindowState::stNormal, kWindowStateNames);
    verb_ = ini.ReadString(kLumoraInfoSection, prefix + ".Verb", "");
}

void TAutoRunOpenDocumentAction::Execute() {
    LogLine("OpenDocument: " + fileName_);
    // An empty file name is logged and then ignored, with no error shown.
    if (fileName_.empty())
        return;
    TAutoRunProject* project = Project();
    const std::string baseFolder = BaseFolder();
    // A program for this system starts by itself and needs no implicit viewer rule.
    const TProgramKind kind = ClassifyFile(ResolveDiscPath(baseFolder, fileName_));
    // A program or shell script opened with no verb, or with "open" in any ASCII letter case,
    // starts itself. For it, FindViewer is asked with its last argument false.
    const bool startsItself =
        (kind == TProgramKind::Program || kind == TProgramKind::ShellScript) &&
        (verb_.empty() || SameTextAscii(verb_, "open"));
    TAutoViewer* viewer = nullptr;
    if (project &&
        FindViewer(project->Viewers(), FileExtension(fileName_), viewer, !startsItself) &&
        viewer->Action() == TAutoViewerAction::vaNone &&
        viewer->NoneBehaviour() == TAutoViewerNoneBehaviour::nbDefault)
        viewer = nullptr; // the rule asks for the desktop's own handling
    if (viewer)
        LogLine("Viewer is set up for this file type");
    // OpenDocumentFile is told whether a viewer rule is still in play.
    const TOpenDocumentResult result = OpenDocumentFile(baseFolder, fileName_, parameters_,
                                                        viewer != nullptr, verb_, windowState_);
    // The viewer action runs only when opening failed for lack of an association and a rule
    // remains. The error shows only if that action fails too. project is non-null here because
    // viewer can only be set inside the project check above.
    if (!result.Success && result.NoAssociation && viewer &&
        !PerformViewerAction(*viewer, baseFolder, fileName_, project->HasMenu()))
        LauncherUser().ShowError("Could not open " + ShownPath(fileName_) +
                                 ". Your computer does not have a necessary software to view "
                                 "this document");
}

bool TAutoRunOpenDocumentAction::IsSameAs(const TAutoRunAction& other) const {
    const auto* o = SameClass<TAutoRunOpenDocumentAction>(*this, other);
    // Strings are compared exactly, with letter case included.
    return o && o->fileName_ == fileName_ && o->parameters_ == parameters_ &&
           o->windowState_ == windowState_ && o->verb_ == verb_;
}

std::string TAutoRunOpenDocumentAction::GetDisplayText() const {
    return DescribeOpenCommand(fileName_, parameters_, windowState_, verb_);
}

void TAutoRunOpenDocumentAction::Assign(const TAutoRunAction& source) {
    if (const auto* o = SameClass<TAutoRunOpenDocumentAction>(*this, source)) {
        fileName_ = o->fileName_;
        parameters_ = o->parameters_;
        windowState_ = o->windowState_;
        verb_ = o->verb_;
    }
}

std::unique_ptr<TAutoRunAction> TAutoRunOpenDocumentAction::CreateSameClass() const {
    return std::make_unique<TAutoRunOpenDocumentAction>();
}

void TAutoRunOpenFolderAction::SaveToIni(TAppIni& ini, const std::string& prefix) const {
    ini.WriteString(kLumoraInfoSection, prefix + ".Folder", folder_);
}

void TAutoRunOpenFolderAction::LoadFromIni(TProjectReader& ini, const std::string& prefix) {
    folder_ = ini.ReadString(kLumoraInfoSection, prefix + ".Folder", "");
}

void TAutoRunOpenFolderAction::Execute() {
    LogLine("OpenFolder: " + folder_);
    const std::string baseFolder = BaseFolder();
    // An empty folder_ opens the base folder itself. When both are empty, nothing happens and
    // nothing is reported.
    const std::string path = folder_.empty() ? baseFolder : ResolveDiscPath(baseFolder, folder_);
    if (path.empty())
        return;
    TShellResult result;
    {
        // The wait cursor covers only ShellOpen, so it is gone before any report appears.
        TWaitCursor wait;
        result = ShellOpen(path);
    }
    // Reports against folder_ as written, or against the base folder when folder_ is empty.
    ReportShellResult(result, kReportAll, folder_.empty() ? baseFolder : folder_);
}

bool TAutoRunOpenFolderAction::IsSameAs(const TAutoRunAction& other) const {
    const auto* o = SameClass<TAutoRunOpenFolderAction>(*this, other);
    return o && o->folder_ == folder_;
}

std::string TAutoRunOpenFolderAction::GetDisplayText() const {
    return folder_.empty() ? std::string("<CD root folder>") : folder_;
}

void TAutoRunOpenFolderAction::Assign(const TAutoRunAction& source) {
    if (const auto* o = SameClass<TAutoRunOpenFolderAction>(*this, source))
        folder_ = o->folder_;
}

std::unique_ptr<TAutoRunAction> TAutoRunOpenFolderAction::CreateSameClass() const {
    return std::make_unique<TAutoRunOpenFolderAction>();
}

void TAutoRunOpenURLAction::SaveToIni(TAppIni& ini, const std::string& prefix) const {
    ini.WriteString(kLumoraInfoSection, prefix + ".URL", url_);
}

void TAutoRunOpenURLAction::LoadFromIni(TProjectReader& ini, const std::string& prefix) {
    url_ = ini.ReadString(kLumoraInfoSection, prefix + ".URL", "");
}

void TAutoRunOpenURLAction::Execute() {
    LogLine("Open URL: " + url_);
    TShellResult result;
    {
        TWaitCursor wait;
        // An empty URL returns from inside the wait-cursor scope, so nothing is opened or
        // reported.
        if (url_.empty())
            return;
        result = ShellOpen(url_);
    }
    ReportShellResult(result, kReportAll, url_);
}

bool TAutoRunOpenURLAction::IsSameAs(const TAutoRunAction& other) const {
    const auto* o = SameClass<TAutoRunOpenURLAction>(*this, other);
    return o && o->url_ == url_;
}

std::string TAutoRunOpenURLAction::GetDisplayText() const {
    return url_;
}

void TAutoRunOpenURLAction::Assign(const TAutoRunAction& source) {
    if (const auto* o = SameClass<TAutoRunOpenURLAction>(*this, source))
        url_ = o->url_;
}

std::unique_ptr<TAutoRunAction> TAutoRunOpenURLAction::CreateSameClass() const {
    return std::make_unique<TAutoRunOpenURLAction>();
}

void TAutoRunBrowseCDAction::Execute() {
    const std::string baseFolder = BaseFolder();
    LogLine("Browse CD: " + baseFolder);
    // An empty base folder is reported as a failure like any other.
    TShellResult result = TShellResult::FromErrno(ENOENT);
    if (!baseFolder.empty()) {
        TWaitCursor wait;
        result = ShellOpen(baseFolder);
    }
    ReportShellResult(result, kReportAll, baseFolder);
}

std::string TAutoRunBrowseCDAction::GetDisplayText() const {
    return "Browse CD";
}

std::unique_ptr<TAutoRunAction> TAutoRunBrowseCDAction::CreateSameClass() const {
    return std::make_unique<TAutoRunBrowseCDAction>();
}

void TAutoRunExitAction::Execute() {
    LauncherUser().CloseMainWindow();
}

std::string TAutoRunExitAction::GetDisplayText() const {
    return "Exit";
}

std::unique_ptr<TAutoRunAction> TAutoRunExitAction::CreateSameClass() const {
    return std::make_unique<TAutoRunExitAction>();
}

// stNormal, like any value outside the four cases, gives an empty view. The literals have static
// storage, so the returned view stays valid.
std::string_view WindowStateSuffix(TAutorunWindowState state) {
    switch (state) {
    case TAutorunWindowState::stMaximized:
        return "(maximized)";
    case TAutorunWindowState::stMinimized:
        return "(minimized)";
    case TAutorunWindowState::stHidden:
        return "(hidden)";
    case TAutorunWindowState::stNormal:
        break;
    }
    return {};
}

// For example, verb "print", file "a.pdf", parameters "/q" and stMinimized give "[print] a.pdf /q
// (minimized)". An empty verb, empty parameters and stNormal give just the file name.
std::string DescribeOpenCommand(std::string_view fileName, std::string_view parameters,
                                TAutorunWindowState windowState, std::string_view verb) {
    std::string text;
    if (!verb.empty()) {
        text += '[';
        text += verb;
        text += "] ";
    }
    text += fileName;
    if (!parameters.empty()) {
        text += ' ';
        text += parameters;
    }
    const std::string_view suffix = WindowStateSuffix(windowState);
    if (!suffix.empty()) {
        text += ' ';
        text += suffix;
    }
    return text;
}

void RegisterAutoRunAction(std::string_view name, const TAutoRunActionClass& actionClass) {
    // Duplicates are kept. Lookups below return the first entry that matches.
    Registry().push_back({std::string(name), actionClass});
}

TAutoRunActionClass FindAutoRunActionClass(std::string_view name) {
    for (const auto& entry : Registry()) {
        // A linear scan that ignores ASCII letter case, so "opendocument" finds OpenDocument.
        if (SameTextAscii(entry.Name, name))
            return entry.Class;
    }
    throw EAutoRunError("Unknown autorun action");
}

std::vector<std::string> AutoRunActionTypeNames() {
    std::vector<std::string> names;
    for (const auto& entry : Registry())
        names.push_back(entry.Name);
    return names;
}

std::string AutoRunActionTypeName(const TAutoRunAction& action) {
    const std::type_index type(typeid(action));
    for (const auto& entry : Registry()) {
        // Matches the exact dynamic type, so a class derived from a registered one gets an empty
        // name.
        if (entry.Class.Type == type)
            return entry.Name;
    }
    return {};
}

void RegisterLauncherActionTypes() {
    static std::once_flag once;
    // std::call_once makes repeated or concurrent calls register the six types only once. The
    // order here is the order AutoRunActionTypeNames returns.
    std::call_once(once, [] {
        RegisterAutoRunAction("NoAction", AutoRunActionClassOf<TAutoRunNoAction>());
        RegisterAutoRunAction("OpenDocument", AutoRunActionClassOf<TAutoRunOpenDocumentAction>());
        RegisterAutoRunAction("OpenFolder", AutoRunActionClassOf<TAutoRunOpenFolderAction>());
        RegisterAutoRunAction("BrowseCD", AutoRunActionClassOf<TAutoRunBrowseCDAction>());
        RegisterAutoRunAction("Exit", AutoRunActionClassOf<TAutoRunExitAction>());
        RegisterAutoRunAction("OpenURL", AutoRunActionClassOf<TAutoRunOpenURLAction>());
    });
}

} // namespace lumora
