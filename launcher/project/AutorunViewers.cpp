/*
 * Reads the viewer rules for file extensions from the project file and carries one out when a disc
 * document has no program to open it. FindViewer looks up the rule for an extension, or with
 * create appends one. PerformViewerAction then may ask the user first, and either opens the online
 * lookup address, runs the rule's install file from the disc, opens its web address or shows the
 * Open With dialog. TAutoViewers holds each rule behind a unique_ptr, so a pointer FindViewer
 * hands out stays valid while more rules are appended.
 */
#include "project/AutorunViewers.h"

#include "project/AutoRunActions.h"
#include "project/AutoRunPaths.h"
#include "project/LauncherUser.h"
#include "project/ProjectReader.h"
#include "project/ShellExecution.h"
#include "project/WaitCursor.h"
#include "project/WizardProject.h"
#include "support/LauncherLogging.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <cstdlib>

#ifndef LUMORA_VIEWER_HOST_DEFAULT
// Build-time default host; ViewerLookupHost lets the environment replace it at run time.
#define LUMORA_VIEWER_HOST_DEFAULT "www.tervane.com"
#endif

namespace lumora {

void TAutoViewer::Assign(const TAutoViewer& source) {
    action_ = source.action_;
    extension_ = source.extension_;
    installFileName_ = source.installFileName_;
    installParameters_ = source.installParameters_;
    installWindowState_ = source.installWindowState_;
    installVerb_ = source.installVerb_;
    installShowPrompt_ = source.installShowPrompt_;
    installPrompt_ = source.installPrompt_;
    openUrl_ = source.openUrl_;
    noneBehaviour_ = source.noneBehaviour_;
}

// Keys are "<prefix>.<Name>" in the Lumora info section. Only the keys of the chosen action are
// read, so the other fields keep the values the viewer held before; on a new viewer those are the
// constructor's defaults.
void TAutoViewer::ReadFromIni(TProjectReader& ini, const std::string& prefix) {
    const std::string section = kLumoraInfoSection;
    extension_ = ini.ReadString(section, prefix + ".Extension", "");
    action_ = ini.ReadEnum(section, prefix + ".Action", TAutoViewerAction::vaCheckOnline,
                           kViewerActionNames);
    installShowPrompt_ = ini.ReadBool(section, prefix + ".InstallShowPrompt", true);
    installPrompt_ = ini.ReadStringList(section, prefix + ".InstallPrompt", "");
    switch (action_) {
    case TAutoViewerAction::vaInstall:
        installFileName_ = ini.ReadString(section, prefix + ".InstallFileName", "");
        installParameters_ = ini.ReadString(section, prefix + ".InstallParameters", "");
        installWindowState_ = ini.ReadEnum(section, prefix + ".InstallWindowState",
                                           TAutorunWindowState::stNormal, kWindowStateNames);
        installVerb_ = ini.ReadString(section, prefix + ".InstallVerb", "");
        break;
    case TAutoViewerAction::vaOpenWeb:
        openUrl_ = ini.ReadString(section, prefix + ".OpenUrl", "");
        break;
    case TAutoViewerAction::vaNone:
        noneBehaviour_ =
            ini.ReadEnum(section, prefix + ".NoneOption", TAutoViewerNoneBehaviour::nbShowOpenWith,
                         kViewerNoneBehaviourNames);
        break;
    case TAutoViewerAction::vaCheckOnline:
        break;
    }
}

// Each rule is held on the heap, so references and pointers already handed out survive the vector
// growing.
TAutoViewer& TAutoViewers::Add() {
    viewers_.push_back(std::make_unique<TAutoViewer>(this));
    return *viewers_.back();
}

void TAutoViewers::Assign(const TAutoViewers& source) {
    // Without this check, Clear would destroy source's own members before they could be copied.
    if (&source == this)
        return;
    Clear();
    for (const auto& viewer : source.viewers_)
        Add().Assign(*viewer);
}

void TAutoViewers::ReadFromIni(TProjectReader& ini, const std::string& prefix) {
    Clear();
    // Count() is read after Clear, so the default for a missing key is 0. Members are numbered
    // from 1: with prefix "P" and a count of 2, the rules read their keys under "P.1" and "P.2". A
    // count above kMaxCollectionCount is cut to it, and zero or a negative count reads none.
    const std::int32_t count =
        ini.ReadCount(kLumoraInfoSection, prefix + ".Count", static_cast<std::int32_t>(Count()));
    LogLine("Viewers count: " + std::to_string(count));
    const std::int32_t members = std::min(count, kMaxCollectionCount);
    for (std::int32_t n = 1; n <= members; ++n)
        Add().ReadFromIni(ini, prefix + "." + std::to_string(n));
}

std::string_view ViewerActionDisplayName(TAutoViewerAction action) {
    switch (action) {
    case TAutoViewerAction::vaCheckOnline:
        return "CheckOnline";
    case TAutoViewerAction::vaInstall:
        return "Install";
    case TAutoViewerAction::vaOpenWeb:
        return "OpenWeb";
    case TAutoViewerAction::vaNone:
        return "None";
    }
    // Reached only for a value outside the enumeration.
    return {};
}

bool FindViewer(TAutoViewers& viewers, std::string_view extension, TAutoViewer*& viewer,
                bool create) {
    // The first rule whose extension matches wins; a later duplicate is never found.
    for (std::size_t i = 0; i < viewers.Count(); ++i) {
        if (SameText(viewers.Item(i).Extension(), extension)) {
            viewer = &viewers.Item(i);
            return true;
        }
    }
    viewer = nullptr;
    // An executable extension never gets a rule, even with create.
    if (!create || IsExecutableExtension(extension))
        return false;
    // Stays for the rest of the run, so later documents of the type find it.
    viewer = &viewers.Add();
    viewer->SetExtension(std::string(extension));
    return true;
}

// With hasMenu and vaInstall this gives "An additional software is required to view this document.
// Do you wish to install it now?"; vaNone keeps only the first sentence, trailing blank included.
std::string BuildViewerPrompt(bool hasMenu, TAutoViewerAction action) {
    std::string text = hasMenu ? "An additional software is required to view this document. "
                               : "An additional software is required to view this disk. ";
    switch (action) {
    case TAutoViewerAction::vaCheckOnline:
    case TAutoViewerAction::vaOpenWeb:
        text += "Do you wish to check for this software online?";
        break;
    case TAutoViewerAction::vaInstall:
        text += "Do you wish to install it now?";
        break;
    case TAutoViewerAction::vaNone:
        break;
    }
    return text;
}

std::string ViewerLookupHost() {
    const char* host = std::getenv("LUMORA_VIEWER_HOST");
    return host && *host ? std::string(host) : std::string(LUMORA_VIEWER_HOST_DEFAULT);
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unsigned, so a byte above 0x7F splits into nibbles 0..15 rather than a negative value;
        // 0xE9 becomes "%E9".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string BuildViewerCheckUrl(std::string_view extension, TViewerCheckMode mode) {
    return "https://" + ViewerLookupHost() + "/viewers/?ext=" + PercentEncode(extension) +
           "&from=pro&mode=" + std::string(EnumName(mode, kViewerCheckModeNames)) + "&v=1";
}

bool OpenWithDialog(const std::string& path) {
    const std::vector<TShellProgram> programs = LauncherShell().ProgramsFor(path);
    const std::optional<std::size_t> choice = LauncherUser().ChooseProgram(path, programs);
    // A cancelled dialog, or an index past the list, ends here and still reports true.
    if (!choice || *choice >= programs.size())
        return true;
    TShellResult result;
    {
        // The busy cursor covers the launch alone, so it is back to normal before any error box
        // appears.
        TWaitCursor wait;
        result = LauncherShell().Launch(programs[*choice].Id, path);
    }
    // The dialog tells of a program that did not start, as the desktop's own one does.
    if (!result.Success) {
        const std::string text = CleanSystemMessage(result.Text);
        // The cleaned shell text is preferred; when it comes out empty, the system text for the
        // error code is shown instead.
        LauncherUser().ShowError(text.empty() ? SystemErrorText(result.Code) : text);
    }
    return true;
}

bool PerformViewerAction(const TAutoViewer& viewer, const std::string& baseFolder,
                         const std::string& fileName, bool hasMenu) {
    LogLine("Performing viewer action: " + std::string(ViewerActionDisplayName(viewer.Action())));
    // vaNone never asks. A non-empty InstallPrompt replaces the built-in question, and a No counts
    // as handled, so true is returned without any action.
    if (viewer.Action() != TAutoViewerAction::vaNone && viewer.InstallShowPrompt()) {
        LogLine("Display prompt");
        const std::string question = viewer.InstallPrompt().empty()
                                         ? BuildViewerPrompt(hasMenu, viewer.Action())
                                         : viewer.InstallPrompt();
        const bool yes = LauncherUser().AskConfirmation(question);
        LogLine(yes ? "Answer: Yes" : "Answer: No");
        if (!yes)
            return true;
    }
    switch (viewer.Action()) {
    case TAutoViewerAction::vaCheckOnline: {
        const std::string url = BuildViewerCheckUrl(viewer.Extension(), TViewerCheckMode::cmRun);
        LogLine("Check online at " + url);
        TShellResult result;
        {
            TWaitCursor wait;
            result = ShellOpen(url);
        }
        if (!result.Success)
            LogLine("Check failed...");
        // A failed open returns false so the caller sees that the rule was not carried out.
        return result.Success;
    }
    case TAutoViewerAction::vaInstall:
        LogLine("Open " + DescribeOpenCommand(viewer.InstallFileName(), viewer.InstallParameters(),
                                              viewer.InstallWindowState(), viewer.InstallVerb()));
        // The install file is opened relative to baseFolder with the rule's parameters, verb and
        // window state; only the Success flag of the result is passed on.
        return OpenDocumentFile(baseFolder, viewer.InstallFileName(), viewer.InstallParameters(),
                                true, viewer.InstallVerb(), viewer.InstallWindowState(),
                                kReportNothing)
            .Success;
    case TAutoViewerAction::vaOpenWeb: {
        LogLine("Open " + viewer.OpenUrl());
        // The cursor lives until the return, so it covers the whole open call.
        TWaitCursor wait;
        return ShellOpen(viewer.OpenUrl()).Success;
    }
    case TAutoViewerAction::vaNone:
        // The document name is first matched against the disc's letter case, so the dialog gets
        // the path as the disc spells it whenever ResolveDiscPath finds a single match.
        if (viewer.NoneBehaviour() == TAutoViewerNoneBehaviour::nbShowOpenWith)
            return OpenWithDialog(ResolveDiscPath(baseFolder, fileName));
        return true; // nbNone: nothing happens; nbDefault never gets here
    }
    // Reached only for a value outside the enumeration.
    return false;
}

} // namespace lumora
