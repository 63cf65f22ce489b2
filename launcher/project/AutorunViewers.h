#pragma once

#include "project/AutoRunTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora {

class TAutoRunProject;
class TAutoViewers;
class TProjectReader;

// What to do for one file extension when no program on the machine opens a document.
class TAutoViewer {
  public:
    explicit TAutoViewer(TAutoViewers* collection = nullptr) : collection_(collection) {}
    TAutoViewer(const TAutoViewer&) = delete;
    TAutoViewer& operator=(const TAutoViewer&) = delete;

    // Copies every property; the collection stays.
    void Assign(const TAutoViewer& source);
    void ReadFromIni(TProjectReader& ini, const std::string& prefix);

    TAutoViewers* Collection() const { return collection_; }

    TAutoViewerAction Action() const { return action_; }
    void SetAction(TAutoViewerAction value) { action_ = value; }
    const std::string& Extension() const { return extension_; }
    void SetExtension(std::string value) { extension_ = std::move(value); }
    const std::string& InstallFileName() const { return installFileName_; }
    void SetInstallFileName(std::string value) { installFileName_ = std::move(value); }
    const std::string& InstallParameters() const { return installParameters_; }
    void SetInstallParameters(std::string value) { installParameters_ = std::move(value); }
    TAutorunWindowState InstallWindowState() const { return installWindowState_; }
    void SetInstallWindowState(TAutorunWindowState value) { installWindowState_ = value; }
    const std::string& InstallVerb() const { return installVerb_; }
    void SetInstallVerb(std::string value) { installVerb_ = std::move(value); }
    bool InstallShowPrompt() const { return installShowPrompt_; }
    void SetInstallShowPrompt(bool value) { installShowPrompt_ = value; }
    // Several lines are separated by CR LF.
    const std::string& InstallPrompt() const { return installPrompt_; }
    void SetInstallPrompt(std::string value) { installPrompt_ = std::move(value); }
    const std::string& OpenUrl() const { return openUrl_; }
    void SetOpenUrl(std::string value) { openUrl_ = std::move(value); }
    TAutoViewerNoneBehaviour NoneBehaviour() const { return noneBehaviour_; }
    void SetNoneBehaviour(TAutoViewerNoneBehaviour value) { noneBehaviour_ = value; }

  private:
    TAutoViewers* collection_;
    TAutoViewerAction action_ = TAutoViewerAction::vaCheckOnline;
    std::string extension_;
    std::string installFileName_;
    std::string installParameters_;
    TAutorunWindowState installWindowState_ = TAutorunWindowState::stNormal;
    std::string installVerb_;
    bool installShowPrompt_ = true;
    std::string installPrompt_;
    std::string openUrl_;
    TAutoViewerNoneBehaviour noneBehaviour_ = TAutoViewerNoneBehaviour::nbShowOpenWith;
};

class TAutoViewers {
  public:
    explicit TAutoViewers(TAutoRunProject* project = nullptr) : project_(project) {}
    TAutoViewers(const TAutoViewers&) = delete;
    TAutoViewers& operator=(const TAutoViewers&) = delete;

    std::size_t Count() const { return viewers_.size(); }
    TAutoViewer& Item(std::size_t index) { return *viewers_.at(index); }
    const TAutoViewer& Item(std::size_t index) const { return *viewers_.at(index); }
    TAutoViewer& Add();
    void Clear() { viewers_.clear(); }
    // Replaces the members with copies of source's.
    void Assign(const TAutoViewers& source);
    void ReadFromIni(TProjectReader& ini, const std::string& prefix);

    TAutoRunProject* Project() const { return project_; }

  private:
    TAutoRunProject* project_;
    std::vector<std::unique_ptr<TAutoViewer>> viewers_;
};

// The modes of the online check, in order; the launcher uses only cmRun.
enum class TViewerCheckMode : std::uint8_t { cmRun, cmPreview, cmFindInstall, cmFindLink };
inline constexpr std::array<std::string_view, 4> kViewerCheckModeNames{"run", "preview",
                                                                       "findinstall", "findlink"};

// "CheckOnline", "Install", "OpenWeb", "None": how the log names a rule's action.
std::string_view ViewerActionDisplayName(TAutoViewerAction action);

// The rule for extension (letter case ignored). Without one, and with create, a rule with the
// defaults (check online, with a prompt) is appended for any extension that is not an
// executable one. False with viewer null when there is no rule.
bool FindViewer(TAutoViewers& viewers, std::string_view extension, TAutoViewer*& viewer,
                bool create);

// The built-in question of a rule: "this document" with a menu, "this disk" without one.
std::string BuildViewerPrompt(bool hasMenu, TAutoViewerAction action);

// The host of the viewer-lookup address: LUMORA_VIEWER_HOST from the environment when set and
// not empty, else the one the program was built with.
std::string ViewerLookupHost();
// The viewer-lookup address for an extension. The extension comes from the disc, so it is
// percent-encoded ("pdf" stays "pdf") and cannot change the address's structure.
std::string BuildViewerCheckUrl(std::string_view extension, TViewerCheckMode mode);
// Percent-encodes everything but letters, digits and "-._~".
std::string PercentEncode(std::string_view text);

// Offers the programs that can open the file at path (Open With dialog) and starts the one
// chosen. True when the dialog was shown, whatever the user chose.
bool OpenWithDialog(const std::string& path);

// Carries out a rule for a document no program opens. True when that is dealt with (the user
// declining included), false when the rule's action failed.
bool PerformViewerAction(const TAutoViewer& viewer, const std::string& baseFolder,
                         const std::string& fileName, bool hasMenu);

} // namespace lumora
