#include "project/AutorunViewers.h"

#include "project/ProjectReader.h"
#include "project/WizardProject.h"
#include "support/LauncherLogging.h"

#include <algorithm>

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

TAutoViewer& TAutoViewers::Add() {
    viewers_.push_back(std::make_unique<TAutoViewer>(this));
    return *viewers_.back();
}

void TAutoViewers::Assign(const TAutoViewers& source) {
    if (&source == this)
        return;
    Clear();
    for (const auto& viewer : source.viewers_)
        Add().Assign(*viewer);
}

void TAutoViewers::ReadFromIni(TProjectReader& ini, const std::string& prefix) {
    Clear();
    const std::int32_t count =
        ini.ReadCount(kLumoraInfoSection, prefix + ".Count", static_cast<std::int32_t>(Count()));
    LogLine("Viewers count: " + std::to_string(count));
    const std::int32_t members = std::min(count, kMaxCollectionCount);
    for (std::int32_t n = 1; n <= members; ++n)
        Add().ReadFromIni(ini, prefix + "." + std::to_string(n));
}

} // namespace lumora
