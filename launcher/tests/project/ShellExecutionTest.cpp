// The rules of the actions and viewers that need no desktop: texts, addresses, rule lookup, the
// result report, the wait cursor and the console user.
#include "project/ShellExecution.h"

#include "TempDisc.h"
#include "project/ConsoleUser.h"
#include "project/LauncherProject.h"
#include "project/ProgramFiles.h"
#include "project/WaitCursor.h"
#include "project/WizardProject.h"
#include "support/LauncherLogging.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace lumora {
namespace {

using test::ReadWholeFile;
using test::TempDisc;

// Answers like a person at the screen would and notes what was shown.
class TRecordingUser : public TLauncherUser {
  public:
    // Each override appends one line to shown with a prefix naming its kind, so a test can compare
    // the whole sequence of boxes, questions and cursor changes in the order they happened.
    void ShowError(const std::string& text) override { shown.push_back("Error: " + text); }
    void ShowWarning(const std::string& text) override { shown.push_back("Warning: " + text); }
    void ShowInformation(const std::string& text) override { shown.push_back("Info: " + text); }
    // Returns answerYes, which starts false, so a test that sets nothing declines every
    // confirmation.
    bool AskConfirmation(const std::string& text) override {
        shown.push_back("Confirm: " + text);
        return answerYes;
    }
    // Always declines, as if the person cancelled the Open With list; the offered programs are
    // ignored.
    std::optional<std::size_t> ChooseProgram(const std::string& path,
                                             const std::vector<TShellProgram>&) override {
        shown.push_back("Open With: " + path);
        return std::nullopt;
    }
    // The busy and restore lines let the wait cursor tests count how often the cursor really
    // changed, not how often it was asked for.
    void ShowBusyCursor() override { shown.push_back("busy"); }
    void RestoreCursor() override { shown.push_back("restore"); }
    // Reports the window as closed, which the exit action test expects to see as "close".
    bool CloseMainWindow() override {
        shown.push_back("close");
        return true;
    }

    std::vector<std::string> shown;
    bool answerYes = false;
};

// Installs a recording user and a log file for one test.
class ShellExecution : public ::testing::Test {
  protected:
    // Keeps the user that was installed before, so TearDown can put it back; each test logs into
    // its own temporary folder.
    void SetUp() override {
        previous_ = SetLauncherUser(&user);
        EnableLogging(logDir_ / "run.log");
    }
    // Undoes SetUp in reverse order, so a later test sees neither this log file nor this recording
    // user.
    void TearDown() override {
        SetLogging(false);
        SetLauncherUser(previous_);
    }
    // Splits the log at each newline and drops carriage returns, so CRLF and LF files compare
    // alike; text after the last newline is not returned. The first line is dropped only when it
    // is the "*** Log for " header, leaving just the entries.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::string line;
        for (char c : ReadWholeFile(logDir_ / "run.log")) {
            if (c == '\r')
                continue;
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!lines.empty() && lines.front().starts_with("*** Log for "))
            lines.erase(lines.begin());
        return lines;
    }

    TRecordingUser user;

  private:
    // Owns the temporary folder that holds run.log for the length of one test.
    TempDisc logDir_;
    TLauncherUser* previous_ = nullptr;
};

// Worked cases: backslashes before a quote are halved, so two give one backslash and the quote
// still opens a section; an odd count leaves a literal quote. A doubled quote inside quotes is one
// literal quote, an unclosed quote runs to the end, and shell signs stay plain text.
TEST(ShellTexts, SplitParametersAsWindowsProgramsDo) {
    using Args = std::vector<std::string>;
    struct Case {
        const char* text;
        Args args;
    } const cases[] = {
        {"", {}},
        {"   ", {}},
        {"/S", {"/S"}},
        {" /S  /q\t-x ", {"/S", "/q", "-x"}},
        {"\"/D=C:\\Program Files\\T10\"", {"/D=C:\\Program Files\\T10"}},
        {"/D=\"C:\\Program Files\"\\x", {"/D=C:\\Program Files\\x"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"C:\\dir\\ x", {"C:\\dir\\", "x"}},
        {"\"open end", {"open end"}},
        {"$(rm -rf ~) ; `x` | y", {"$(rm", "-rf", "~)", ";", "`x`", "|", "y"}},
    };
    // The streamed text names the failing input in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(SplitParameters(c.text), c.args) << c.text;
}

// The extension is the text after the last dot only when that dot comes after the last slash or
// backslash; "a.b\c" and "trailing." give empty, ".hidden" gives "hidden", and case is kept. Among
// these cases the executable check ignores case and accepts exe, com, bat, cmd, pif, scf and scr,
// but not msi or exe1.
TEST(ShellTexts, ExtensionsAndExecutables) {
    struct Case {
        const char* file;
        const char* extension;
        bool executable;
    } const cases[] = {
        {"Docs\\Manual.pdf", "pdf", false},
        {"setup.EXE", "EXE", true},
        {"a.b\\c", "", false},
        {"dir.d/readme", "", false},
        {"archive.tar.gz", "gz", false},
        {"trailing.", "", false},
        {".hidden", "hidden", false},
        {"x.com", "com", true},
        {"x.Bat", "Bat", true},
        {"x.cmd", "cmd", true},
        {"x.pif", "pif", true},
        {"x.scf", "scf", true},
        {"x.scr", "scr", true},
        {"x.msi", "msi", false},
        {"x.exe1", "exe1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExtension(c.file), c.extension) << c.file;
        EXPECT_EQ(IsExecutableExtension(FileExtension(c.file)), c.executable) << c.file;
    }
}

// Known codes give their system text, kErrorNoAssociation gives its own message, and zero or any
// unknown code falls back to "Unknown error".
TEST(ShellTexts, SystemMessages) {
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(SystemErrorText(kErrorNoAssociation),
              "No application is associated with the specified file for this operation");
    EXPECT_EQ(SystemErrorText(0), "Unknown error");
    EXPECT_EQ(SystemErrorText(99999), "Unknown error");
    EXPECT_EQ(SystemErrorText(0xFFFFFFFFu), "Unknown error");

    // Trailing dots, spaces, tabs and line ends are stripped together: "Wait... . \t" becomes
    // "Wait", while the dot inside "v1.2 ok" stays.
    EXPECT_EQ(CleanSystemMessage("The file is gone.\r\n"), "The file is gone");
    EXPECT_EQ(CleanSystemMessage("Wait... . \t"), "Wait");
    EXPECT_EQ(CleanSystemMessage("v1.2 ok"), "v1.2 ok");
    EXPECT_EQ(CleanSystemMessage(""), "");
    // Messages are cut to 256 bytes.
    EXPECT_EQ(CleanSystemMessage(std::string(300, 'x')), std::string(256, 'x'));
    // A cut inside a two-byte character drops the whole character.
    const std::string accents = std::string(255, 'x') + "\xC3\xA9\xC3\xA9";
    // The 256-byte cut falls between the two bytes of the first accented character, so both of its
    // bytes go and 255 remain.
    EXPECT_EQ(CleanSystemMessage(accents), std::string(255, 'x'));
}

// The first argument picks "document" (true) or "disk" (false); CheckOnline and OpenWeb share the
// online question, while Install asks to install now.
TEST(ViewerTexts, Prompts) {
    using A = TAutoViewerAction;
    const std::string document = "An additional software is required to view this document. ";
    const std::string disk = "An additional software is required to view this disk. ";
    const std::string online = "Do you wish to check for this software online?";
    EXPECT_EQ(BuildViewerPrompt(true, A::vaCheckOnline), document + online);
    EXPECT_EQ(BuildViewerPrompt(true, A::vaOpenWeb), document + online);
    EXPECT_EQ(BuildViewerPrompt(true, A::vaInstall), document + "Do you wish to install it now?");
    EXPECT_EQ(BuildViewerPrompt(false, A::vaCheckOnline), disk + online);
    EXPECT_EQ(BuildViewerPrompt(false, A::vaInstall), disk + "Do you wish to install it now?");
    EXPECT_EQ(ViewerActionDisplayName(A::vaCheckOnline), "CheckOnline");
    EXPECT_EQ(ViewerActionDisplayName(A::vaInstall), "Install");
    EXPECT_EQ(ViewerActionDisplayName(A::vaOpenWeb), "OpenWeb");
    EXPECT_EQ(ViewerActionDisplayName(A::vaNone), "None");
}

TEST(ViewerTexts, CheckAddressKeepsItsStructureWhateverTheExtension) {
    // Unset first, so the built-in host is read and remembered for the comparison at the end.
    unsetenv("LUMORA_VIEWER_HOST");
    const std::string host = ViewerLookupHost();
    EXPECT_FALSE(host.empty());
    EXPECT_EQ(BuildViewerCheckUrl("pdf", TViewerCheckMode::cmRun),
              "https://" + host + "/viewers/?ext=pdf&from=pro&mode=run&v=1");

    // The variable replaces the whole host, port included; the final 1 overwrites any value
    // already set.
    setenv("LUMORA_VIEWER_HOST", "viewers.test:8080", 1);
    struct Case {
        const char* extension;
        TViewerCheckMode mode;
        const char* url;
    } const cases[] = {
        {"pdf", TViewerCheckMode::cmRun,
         "https://viewers.test:8080/viewers/?ext=pdf&from=pro&mode=run&v=1"},
        {"PDF", TViewerCheckMode::cmPreview,
         "https://viewers.test:8080/viewers/?ext=PDF&from=pro&mode=preview&v=1"},
        {"x&mode=evil#", TViewerCheckMode::cmFindInstall,
         "https://viewers.test:8080/viewers/?ext=x%26mode%3Devil%23&from=pro&mode=findinstall&v=1"},
        {"a b/c?d", TViewerCheckMode::cmFindLink,
         "https://viewers.test:8080/viewers/?ext=a%20b%2Fc%3Fd&from=pro&mode=findlink&v=1"},
        {"t\xC3\xA9x-_.~", TViewerCheckMode::cmRun,
         "https://viewers.test:8080/viewers/?ext=t%C3%A9x-_.~&from=pro&mode=run&v=1"},
        {"", TViewerCheckMode::cmRun,
         "https://viewers.test:8080/viewers/?ext=&from=pro&mode=run&v=1"},
    };
    // The extension is percent-encoded with upper-case hex: & = # space / ? and each byte of é
    // become %XX, while letters, digits and - _ . ~ stay. An empty extension leaves "ext=" empty,
    // and the from, mode and v fields never change.
    for (const auto& c : cases)
        EXPECT_EQ(BuildViewerCheckUrl(c.extension, c.mode), c.url) << c.extension;

    // An empty value counts as unset and gives back the built-in host.
    setenv("LUMORA_VIEWER_HOST", "", 1);
    EXPECT_EQ(ViewerLookupHost(), host); // empty: the built-in host
    // Unset again so later tests start from the built-in host.
    unsetenv("LUMORA_VIEWER_HOST");
}

TEST(ViewerRules, FindViewerMatchesWithoutCaseAndCreatesRulesForDocumentsOnly) {
    TAutoRunProject project;
    TAutoViewers& viewers = project.Viewers();
    viewers.Add().SetExtension("PDF");
    viewers.Add().SetExtension("\xC3\x89TUDE"); // "ÉTUDE"
    viewers.Add().SetExtension("pdf");          // never reached: the first match wins

    TAutoViewer* viewer = nullptr;
    // Matching ignores case: "pdf" finds the "PDF" rule at index 0, never the exact "pdf" rule at
    // index 2.
    EXPECT_TRUE(FindViewer(viewers, "pdf", viewer, false));
    EXPECT_EQ(viewer, &viewers.Item(0));
    // Case folding covers the two-byte É as well, so a lower-case é finds the rule at index 1.
    EXPECT_TRUE(FindViewer(viewers, "\xC3\xA9tude", viewer, false));
    EXPECT_EQ(viewer, &viewers.Item(1));

    // With create false a miss returns false, clears viewer to nullptr and adds no rule.
    EXPECT_FALSE(FindViewer(viewers, "doc", viewer, false));
    EXPECT_EQ(viewer, nullptr);
    EXPECT_EQ(viewers.Count(), 3u);

    // Created once, found again for a later document in another letter case.
    ASSERT_TRUE(FindViewer(viewers, "doc", viewer, true));
    // The new rule is appended last and keeps the extension as asked, with CheckOnline, a shown
    // but empty prompt, and Open With when no viewer is set up.
    ASSERT_EQ(viewers.Count(), 4u);
    EXPECT_EQ(viewer, &viewers.Item(3));
    EXPECT_EQ(viewer->Extension(), "doc");
    EXPECT_EQ(viewer->Action(), TAutoViewerAction::vaCheckOnline);
    EXPECT_TRUE(viewer->InstallShowPrompt());
    EXPECT_EQ(viewer->InstallPrompt(), "");
    EXPECT_EQ(viewer->NoneBehaviour(), TAutoViewerNoneBehaviour::nbShowOpenWith);
    TAutoViewer* again = nullptr;
    EXPECT_TRUE(FindViewer(viewers, "DOC", again, true));
    EXPECT_EQ(again, viewer);
    EXPECT_EQ(viewers.Count(), 4u);

    // Program extensions, in any case, never get a new rule: the call returns false and viewer is
    // cleared.
    for (const char* program : {"exe", "COM", "bat", "Cmd", "pif", "scf", "scr"}) {
        EXPECT_FALSE(FindViewer(viewers, program, viewer, true)) << program;
        EXPECT_EQ(viewer, nullptr);
    }
    EXPECT_EQ(viewers.Count(), 4u);

    // A rule of the file for a program's extension is still found.
    viewers.Add().SetExtension("exe");
    // The executable check blocks only creating a rule, not finding one the file already has.
    EXPECT_TRUE(FindViewer(viewers, "EXE", viewer, true));
    EXPECT_EQ(viewer, &viewers.Item(4));
}

// The log line is written in every mode, with the code as "$" and eight upper-case hex digits: 2
// gives $00000002, 13 gives $0000000D, 70000 gives $00011170. kReportNothing shows no box, and
// kReportUnlessNoAssociation hides only the no-association box. An empty message falls back to the
// system text, and trailing dots are cut from both lines.
TEST_F(ShellExecution, ReportShellResultLogsAndShowsByMode) {
    struct Case {
        TShellResult result;
        int mode;
        const char* log;
        const char* box; // nullptr: none
    } const cases[] = {
        {TShellResult::Ok(), kReportAll, "Success", nullptr},
        {TShellResult::FromErrno(ENOENT), kReportAll, "Error: $00000002 No such file or directory",
         "Error: No such file or directory"},
        {TShellResult::FromErrno(ENOENT), kReportUnlessNoAssociation,
         "Error: $00000002 No such file or directory", "Error: No such file or directory"},
        {TShellResult::FromErrno(ENOENT), kReportNothing,
         "Error: $00000002 No such file or directory", nullptr},
        {TShellResult::NoAssociation(), kReportAll,
         "Error: $00000483 No application is associated with the specified file for this "
         "operation",
         "Error: No application is associated with the specified file for this operation"},
        {TShellResult::NoAssociation(), kReportUnlessNoAssociation,
         "Error: $00000483 No application is associated with the specified file for this "
         "operation",
         nullptr},
        {{false, 13, "Permission denied."},
         kReportAll,
         "Error: $0000000D Permission denied",
         "Error: Permission denied"},
        {{false, 0, ""}, kReportAll, "Error: $00000000 Unknown error", "Error: Unknown error"},
        {{false, 0, "Failed to parse the command line..."},
         kReportAll,
         "Error: $00000000 Failed to parse the command line",
         "Error: Failed to parse the command line"},
        {{false, 70000, ""}, kReportAll, "Error: $00011170 Unknown error", "Error: Unknown error"},
    };
    std::vector<std::string> expectedLog;
    // Each case is reported twice, without and with an item, so two log lines are expected per
    // case.
    for (const auto& c : cases) {
        user.shown.clear();
        ReportShellResult(c.result, c.mode);
        expectedLog.push_back(c.log);
        EXPECT_EQ(user.shown, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{})
            << c.log;
        // With an item the box names it, with "/" between folders; the log line stays.
        user.shown.clear();
        // The item is written with backslashes; the box shows it with slashes.
        ReportShellResult(c.result, c.mode, "docs\\Quick Guide.pdf");
        expectedLog.push_back(c.log);
        // c.box + 7 skips the 7 characters of "Error: ", so the item sits between that prefix and
        // the message.
        if (c.box) {
            EXPECT_EQ(user.shown, std::vector<std::string>{"Error: Could not open docs/Quick "
                                                           "Guide.pdf: " +
                                                           std::string(c.box + 7)});
        } else {
            EXPECT_TRUE(user.shown.empty());
        }
    }
    // All 20 log lines, two per case, are compared at the end, in order.
    EXPECT_EQ(LogLines(), expectedLog);
}

// Begins and ends are counted: only the step from 0 to 1 shows the busy cursor and only the step
// back to 0 restores it.
TEST_F(ShellExecution, WaitCursorNestsAndRestoresOnce) {
    ASSERT_EQ(WaitCursorCount(), 0);
    EndWaitCursor(); // without a begin: nothing
    // The count goes to 1 and the single "busy" is recorded.
    BeginWaitCursor();
    {
        // The scoped cursor raises the count to 2 without a second "busy".
        TWaitCursor inner;
        EXPECT_EQ(WaitCursorCount(), 2);
    }
    // Leaving the scope brings the count back to 1, so nothing is restored yet.
    EXPECT_EQ(user.shown, std::vector<std::string>{"busy"});
    EndWaitCursor();
    EXPECT_EQ(user.shown, (std::vector<std::string>{"busy", "restore"}));
    // An exception leaving the scope still runs the destructor, so the count returns to 0 and the
    // restore is recorded.
    try {
        TWaitCursor wait;
        throw std::runtime_error("shell call failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(WaitCursorCount(), 0);
    EXPECT_EQ(user.shown, (std::vector<std::string>{"busy", "restore", "busy", "restore"}));
}

TEST_F(ShellExecution, DocumentInAFolderThatIsNotThereStartsNothing) {
    // Without a desktop (no shell set) nothing could start anyway; the folder fails first.
    for (const bool viewerSetUp : {false, true}) {
        user.shown.clear();
        // Both values of viewerSetUp give the same result: the cursor is shown and restored around
        // the attempt, and then one box names the document.
        const TOpenDocumentResult result =
            OpenDocumentFile("/nonexistent-lumora-disc", "Manual.pdf", "", viewerSetUp, "",
                             TAutorunWindowState::stNormal);
        EXPECT_FALSE(result.Success);
        // The failure is ENOENT, not the no-association error, so NoAssociation stays false.
        EXPECT_FALSE(result.NoAssociation);
        EXPECT_EQ(user.shown, (std::vector<std::string>{
                                  "busy", "restore",
                                  "Error: Could not open Manual.pdf: No such file or directory"}));
    }
    // One log line per attempt, two in all.
    EXPECT_EQ(LogLines(),
              std::vector<std::string>(2, "Error: $00000002 No such file or directory"));
}

TEST_F(ShellExecution, ActionsWithoutTheirTargetDoNothingOrFail) {
    TAutoRunProject project; // no base folder
    TAutoRunItems& items = project.StartingItems();
    // Each new starting item takes ownership of its action.
    auto add = [&items](std::unique_ptr<TAutoRunAction> action) {
        items.Add().AdoptAction(std::move(action));
    };
    add(std::make_unique<TAutoRunOpenDocumentAction>());
    add(std::make_unique<TAutoRunOpenFolderAction>());
    add(std::make_unique<TAutoRunBrowseCDAction>());
    add(std::make_unique<TAutoRunExitAction>());
    add(std::make_unique<TAutoRunNoAction>());
    // Actions run in the order they were added.
    for (std::size_t i = 0; i < items.Count(); ++i)
        items.Item(i).Action()->Execute();
    // The three named actions log their name followed by an empty target; a single ENOENT line
    // follows, shown once as a box, and the exit action's close request comes last.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"OpenDocument: ", "OpenFolder: ", "Browse CD: ",
                                                    "Error: $00000002 No such file or directory"}));
    EXPECT_EQ(user.shown, (std::vector<std::string>{"Error: No such file or directory", "close"}));
    // Running the document action left the viewer list empty.
    EXPECT_EQ(project.Viewers().Count(), 0u);
}

TEST(ShellExecutionLog, ARelativeLogNameStaysInTheFolderItBeganIn) {
    TempDisc work;
    TempDisc disc;
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder is changed before the switch, so the relative name is resolved inside
    // work.
    std::filesystem::current_path(work.Path());
    const std::vector<std::string> args{"-log:run.log"};
    // The switch takes the relative name "run.log".
    ASSERT_TRUE(ApplyLogSwitch(args));
    // Opening a document makes the disc the current folder; no shell is set, so nothing opens.
    std::ofstream(disc / "a.pdf") << "%PDF-1.4\n";
    // The file exists, so the failure here is the no-association error, as the log check below
    // shows, not ENOENT.
    OpenDocumentFile(disc.Path(), "a.pdf", "", true, "", TAutorunWindowState::stNormal);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(disc.Path()));
    // Written after the working folder changed, yet it must still land in the file inside work.
    LogLine("after");
    SetLogging(false);
    // The old working folder is restored before the checks, so a failed assertion does not leave
    // other tests in the disc folder.
    std::filesystem::current_path(before);
    EXPECT_FALSE(std::filesystem::exists(disc / "run.log"));
    const std::string log = ReadWholeFile(work / "run.log");
    EXPECT_NE(log.find("Error: $00000483 "), std::string::npos) << log;
    EXPECT_NE(log.find("after"), std::string::npos) << log;
}

TEST(ConsoleUser, BoxesQuestionsAndChoices) {
    // "y", "YES" and "  yes " are accepted, since case and surrounding spaces are ignored; "yess",
    // "n" and the empty line are refused, and the seventh question, asked at the end of input, is
    // refused too.
    std::istringstream in("y\nYES\n  yes \nyess\nn\n\n");
    std::ostringstream err;
    TConsoleUser user(&in, err);
    // Each message goes to the error stream with its kind as a prefix, and CRLF line ends become
    // LF.
    user.ShowError("Line one\r\nline two");
    user.ShowWarning("careful");
    user.ShowInformation("done");
    EXPECT_EQ(err.str(), "Error: Line one\nline two\nWarning: careful\nInformation: done\n");

    const bool expected[] = {true, true, true, false, false, false, false};
    for (const bool answer : expected)
        EXPECT_EQ(user.AskConfirmation("Go?"), answer);
    EXPECT_NE(err.str().find("Confirm: Go? [y/N] "), std::string::npos);

    // The third field marks a program as recommended, which the list shows as "(recommended)".
    const std::vector<TShellProgram> programs{{"a.desktop", "Alpha", true},
                                              {"b.desktop", "Beta", false}};
    struct Case {
        const char* input;
        std::optional<std::size_t> choice;
    } const choices[] = {
        {"2\n", 1},
        {"1\n", 0},
        {"0\n", std::nullopt},
        {"3\n", std::nullopt},
        {"x\n", std::nullopt},
        {"1x\n", std::nullopt},
        {"\n", std::nullopt},
        {"", std::nullopt},
    };
    // Choices are numbered from 1, so "2" gives index 1. Zero, 3 (past the end), non-numbers,
    // "1x", an empty line and the end of input all give no choice.
    for (const auto& c : choices) {
        std::istringstream choiceIn(c.input);
        std::ostringstream choiceErr;
        TConsoleUser chooser(&choiceIn, choiceErr);
        EXPECT_EQ(chooser.ChooseProgram("/disc/a.pdf", programs), c.choice) << c.input;
        // The numbered list is printed before the answer is read, whatever the answer.
        EXPECT_TRUE(choiceErr.str().starts_with("Open With: /disc/a.pdf\n  1. Alpha (recommended)\n"
                                                "  2. Beta\n"))
            << choiceErr.str();
    }

    std::ostringstream silentErr;
    // With no input stream nothing can be answered: every confirmation is refused, no program is
    // chosen, an empty list prints its notice, and the window is not closed.
    TConsoleUser silent(nullptr, silentErr);
    EXPECT_FALSE(silent.AskConfirmation("Go?"));
    EXPECT_EQ(silent.ChooseProgram("/x", programs), std::nullopt);
    EXPECT_EQ(silent.ChooseProgram("/x", {}), std::nullopt);
    EXPECT_NE(silentErr.str().find("No programs can open this file."), std::string::npos);
    EXPECT_FALSE(silent.CloseMainWindow());
}

// A "#!" start or the ELF header makes a program whatever the mode, and ".AppImage" does so by
// name alone. A ".sh" file in any case is a shell script unless it starts with "#!" and is
// executable. ".EXE" and ".bat" are Windows programs whatever their content, and the execute bit
// alone makes nothing a program.
TEST(ProgramFiles, ClassifyLooksAtTheExtensionTheFirstBytesAndTheMode) {
    TempDisc disc;
    struct Case {
        const char* name;
        std::string content;
        mode_t mode;
        TProgramKind kind;
    } const cases[] = {
        {"script", "#!/bin/sh\n", 0755, TProgramKind::Program},
        {"script-no-x", "#!/bin/sh\n", 0644, TProgramKind::Program}, // fails to start, reported
        {"elf",
         "\x7F"
         "ELF\x02\x01",
         0755, TProgramKind::Program},
        {"any.AppImage", "", 0644, TProgramKind::Program},
        {"setup.sh", "echo\n", 0644, TProgramKind::ShellScript},
        {"setup2.SH", "#!/bin/sh\n", 0644, TProgramKind::ShellScript},
        {"setup3.sh", "echo\n", 0755, TProgramKind::ShellScript},    // no "#!": exec would fail
        {"setup4.sh", "#!/bin/bash\n", 0755, TProgramKind::Program}, // keeps its interpreter
        {"SETUP.EXE", "MZ", 0644, TProgramKind::WindowsProgram},
        {"run.bat", "", 0755, TProgramKind::WindowsProgram},
        {"readme.txt", "text", 0755, TProgramKind::Document}, // execute bit only: no program
        {"manual.pdf", "%PDF", 0644, TProgramKind::Document},
        {"empty", "", 0755, TProgramKind::Document},
        {"#!", "x", 0644, TProgramKind::Document}, // the name does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        disc.Write(c.name, c.content);
        // The mode is set after writing, so each file has exactly the mode of its case.
        chmod((disc / c.name).c_str(), c.mode);
        EXPECT_EQ(ClassifyFile(disc / c.name), c.kind);
    }
    // Only a regular file can be a program.
    disc.MakeDir("folder.sh");
    // A folder whose name ends in ".sh" and a file that does not exist are both documents.
    EXPECT_EQ(ClassifyFile(disc / "folder.sh"), TProgramKind::Document);
    EXPECT_EQ(ClassifyFile(disc / "missing.sh"), TProgramKind::Document);
    // Opening a FIFO for reading waits for a writer, so a kind decided by reading its first bytes
    // could block the test here.
    ASSERT_EQ(mkfifo((disc / "fifo").c_str(), 0700), 0);
    EXPECT_EQ(ClassifyFile(disc / "fifo"), TProgramKind::Document); // and no hang
}

TEST(ProgramFiles, ArgumentsAreTheProgramThenTheSplitParameters) {
    // Parameters are split but never expanded, so "$HOME;x" reaches the program as written.
    EXPECT_EQ(ProgramArguments("/d/Setup/install", TProgramKind::Program, "/S \"a b\" $HOME;x"),
              (std::vector<std::string>{"/d/Setup/install", "/S", "a b", "$HOME;x"}));
    // A shell script is run by /bin/sh with the script as its first argument.
    EXPECT_EQ(ProgramArguments("/d/setup.sh", TProgramKind::ShellScript, ""),
              (std::vector<std::string>{"/bin/sh", "/d/setup.sh"}));
    EXPECT_EQ(ContainingFolder("/d/Setup/install"), "/d/Setup");
    // The parent of a file at the root is the root itself.
    EXPECT_EQ(ContainingFolder("/install"), "/");
}

TEST(ProgramFiles, StartReportsTheSystemErrorOrSuccess) {
    TempDisc disc;
    const TShellResult missing = StartProgram({disc / "nothing"}, disc.Path());
    EXPECT_FALSE(missing.Success);
    EXPECT_EQ(missing.Code, static_cast<std::uint32_t>(ENOENT));
    // A missing working folder also fails with ENOENT, even for a program that exists.
    const TShellResult noFolder = StartProgram({"/bin/true"}, disc / "gone");
    EXPECT_FALSE(noFolder.Success);
    EXPECT_EQ(noFolder.Code, static_cast<std::uint32_t>(ENOENT));
    // A file the system cannot execute is never handed to a shell instead.
    disc.Write("plain", "touch ran\n");
    chmod((disc / "plain").c_str(), 0755);
    // A file that has the execute bit but no "#!" line fails with ENOEXEC.
    const TShellResult plain = StartProgram({disc / "plain"}, disc.Path());
    EXPECT_FALSE(plain.Success);
    EXPECT_EQ(plain.Code, static_cast<std::uint32_t>(ENOEXEC));
    EXPECT_TRUE(StartProgram({"/bin/true"}, disc.Path()).Success);
    // No "ran" file in disc, the working folder, proves the plain file's text never reached a
    // shell.
    EXPECT_FALSE(std::filesystem::exists(disc / "ran"));
}

} // namespace
} // namespace lumora
