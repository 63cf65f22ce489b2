/*
 * Tests the launcher's start: StartLauncher reads autorun.inf from a temporary disc folder,
 * returns ShowMenu, NoMenu or Failed, writes the log chosen by the command-line switches, and the
 * menu window then acts on clicks. initTestCase builds a desktop sandbox with two recording
 * programs and copies its environment into the process, then installs one shell and one user that
 * every test shares until cleanupTestCase clears them. Each test makes its own disc, and cleanup
 * turns logging off and resets localization so one test's switches do not reach the next. The log
 * test must run first, since the log header is written once per process.
 */
#include "../project/DesktopSandbox.h"
#include "DlgUtils.h"
#include "LauncherMenu.h"
#include "LauncherStartup.h"
#include "MyPickIconImage.h"
#include "QtLauncherUser.h"
#include "UiTestSupport.h"
#include "project/GioShell.h"
#include "project/LauncherShell.h"
#include "project/LauncherUser.h"
#include "support/LauncherLogging.h"
#include "support/NewLangUtils.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace lumora;
using namespace lumora::test;

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, so a missing
// log fails the later checks rather than throwing.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits on newlines and drops a trailing carriage return, so a log written with CRLF endings
// compares equal to plain expected lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The temporary folder is removed when TDisc goes out of scope; Program gives the launcher a path
// inside it, from which StartLauncher takes the base folder.
struct TDisc {
    QTemporaryDir Dir;
    std::string Path() const { return Dir.path().toStdString(); }
    std::string Program() const { return Path() + "/LumoraMenuLauncher"; }
    void Inf(const std::string& text) const { WriteFile(Dir.filePath("autorun.inf"), text); }
};

// Two menu entries of one item each: the first opens docs\ReadMe.txt, which the click test expects
// to reach the desktop as docs/ReadMe.txt under the disc, and the second is an Exit item.
const char* const kTwoEntries = "[Lumora Info]\n"
                                "MenuEntries.Count=2\n"
                                "MenuEntries.1.Title=Read me\n"
                                "MenuEntries.1.Items.Count=1\n"
                                "MenuEntries.1.Items.1.Type=OpenDocument\n"
                                "MenuEntries.1.Items.1.Action.FileName=docs\\ReadMe.txt\n"
                                "MenuEntries.2.Title=Exit\n"
                                "MenuEntries.2.Items.Count=1\n"
                                "MenuEntries.2.Items.1.Type=Exit\n";

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DesktopSandbox> desktop_;
    TGioShell shell_;
    TQtLauncherUser user_;

  private slots:
    void initTestCase() {
        // rec-text takes text/plain files and rec-dir takes folders; WaitForRecords later returns
        // the argument list each launch received, in order.
        desktop_ = std::make_unique<DesktopSandbox>(std::vector<DesktopSandbox::Program>{
            {"rec-text", "Text Recorder", "%F", "text/plain;", "text/plain;", {}},
            {"rec-dir", "Folder Recorder", "%F", "inode/directory;", "inode/directory;", {}}});
        // An empty value means the variable must be absent, so it is unset rather than set to an
        // empty string.
        for (const auto& [name, value] : desktop_->Environment()) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        // These globals are set once for the whole test case and must be cleared in
        // cleanupTestCase before the member objects they point to are destroyed.
        SetLauncherShell(&shell_);
        SetLauncherUser(&user_);
    }

    void cleanupTestCase() {
        SetLauncherUser(nullptr);
        SetLauncherShell(nullptr);
    }

    void cleanup() {
        SetLogging(false);
        ResetLocalization();
    }

    // Runs first: the log's header is written once per process.
    void startupSequenceAndItsLog() {
        TDisc disc;
        disc.Inf(kTwoEntries);
        const std::string log = disc.Path() + "/run.log";
        const std::vector<std::string> args{"-LOG:" + log};
        TAutoRunProject project;
        QCOMPARE(StartLauncher(project, args, disc.Program()), TStartupOutcome::ShowMenu);
        QCOMPARE(QString::fromStdString(project.BaseFolder()), disc.Dir.path());
        const std::vector<std::string> lines = Lines(ReadText(log));
        // Only guards the index below; the comparison that follows checks the header is followed
        // by exactly nine lines.
        QVERIFY(lines.size() >= 9);
        QVERIFY(lines[0].starts_with("*** Log for "));
        // The counts follow kTwoEntries: no starting items, two entries, one item in each.
        const std::vector<std::string> expected{"Base folder: " + disc.Path(),
                                                "AutoRun.inf: " + disc.Path() + "/autorun.inf",
                                                "Items count: 0",
                                                "Starting Items Count: 0",
                                                "Entries count: 2",
                                                "Items count: 1",
                                                "Items count: 1",
                                                "Menu Items Count: 2",
                                                "Viewers count: 0"};
        QCOMPARE(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
    }

    void noMenuEndsWithoutAWindowAfterTheStartingItem() {
        TDisc disc;
        disc.Inf("[Lumora Info]\nStartingItems.Count=1\nStartingItems.1.Type=OpenDocument\n"
                 "StartingItems.1.Action.FileName=start.txt\n");
        WriteFile(disc.Dir.filePath("start.txt"), "hello");
        const std::string log = disc.Path() + "/run.log";
        // The slash form of the switch is accepted as well as the dash form.
        const std::vector<std::string> args{"/log:" + log};
        TAutoRunProject project;
        // NoMenu still runs the starting item first, which the desktop records as start.txt.
        QCOMPARE(StartLauncher(project, args, disc.Program()), TStartupOutcome::NoMenu);
        QVERIFY(ReadText(log).find("No menu defined in autorun.inf") != std::string::npos);
        const auto records = desktop_->WaitForRecords(1);
        QCOMPARE(records.size(), std::size_t(1));
        QCOMPARE(records[0], std::vector<std::string>{disc.Path() + "/start.txt"});
        // The sandbox is shared, so its records are cleared here; otherwise later calls to
        // WaitForRecords would count this launch.
        std::filesystem::remove_all(desktop_->Records());
        std::filesystem::create_directories(desktop_->Records());
    }

    // Started by a relative path: the disc's files are found after the window has made the disc
    // the current folder (a relative base folder would be joined to itself there).
    void relativeProgramPathFindsTheDiscsFilesFromTheMenu() {
        QTemporaryDir parent;
        const std::filesystem::path disc =
            std::filesystem::path(parent.path().toStdString()) / "disc one";
        std::filesystem::copy(ExampleDisc(), disc, std::filesystem::copy_options::recursive);
        // An earlier window made a disc that is gone the current folder: start from the parent,
        // and leave the parent's folder as the current one.
        struct TLeaveIn {
            // Its destructor runs before parent's, because it is declared after it, so the current
            // folder leaves the disc before that folder is deleted, even when a check returns
            // early; the error_code overload keeps the destructor from throwing.
            std::filesystem::path Folder;
            ~TLeaveIn() {
                std::error_code ec;
                std::filesystem::current_path(Folder, ec);
            }
        } leave{QDir::tempPath().toStdString()};
        std::filesystem::current_path(parent.path().toStdString());
        TAutoRunProject project;
        const std::vector<std::string> args;
        const TStartupOutcome outcome =
            StartLauncher(project, args, "./disc one/../disc one/LumoraMenuLauncher");
        QCOMPARE(outcome, TStartupOutcome::ShowMenu);
        // The ./ and .. segments must be resolved into the plain absolute path of the copied disc.
        QCOMPARE(project.BaseFolder(), disc.string());
        TLauncherMenuAppForm form(project, project.BaseFolder());
        form.show();
        QVERIFY(form.HasPicture());
        QCOMPARE(form.HeaderIcon()->IconFileName(), (disc / "disc.ico").string());
    }

    void missingAutorunInfIsSilent() {
        TDisc disc;
        TAutoRunProject project;
        const std::vector<std::string> args;
        QCOMPARE(StartLauncher(project, args, disc.Program()), TStartupOutcome::NoMenu);
        // Passes when no window is left, or when none of the remaining windows is an open modal
        // dialog.
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                QApplication::activeModalWidget() == nullptr);
    }

    void loadErrorIsShownAndLogged() {
        TDisc disc;
        disc.Inf("[Lumora Info]\nStartingItems.Count=1\nStartingItems.1.Type=Run\n"
                 "MenuEntries.Count=1\nMenuEntries.1.Title=x\n");
        const std::string log = disc.Path() + "/run.log";
        const std::vector<std::string> args{"-log:" + log};
        QString title;
        QString text;
        // Registered before the start because the error box is modal and would block
        // StartLauncher; the callback records the box and clicks its only button.
        AnswerNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            title = box->windowTitle();
            text = box->text();
            QCOMPARE(box->buttons().size(), 1);
            QCOMPARE(box->defaultButton()->text(), QString("OK"));
            box->defaultButton()->click();
        });
        TAutoRunProject project;
        // The starting item has type Run and no action, which the loader rejects as an unknown
        // action.
        QCOMPARE(StartLauncher(project, args, disc.Program()), TStartupOutcome::Failed);
        QCOMPARE(title, QString("Error"));
        QCOMPARE(text, QString("Error starting CD: Unknown autorun action"));
        const std::string written = ReadText(log);
        QVERIFY(written.find("[!] Exception occured ") != std::string::npos);
        QVERIFY(written.find("EAutoRunError") != std::string::npos);
    }

    void logSwitchRules() {
        struct Case {
            std::vector<std::string> args;
            bool logs;
        };
        // Only a named file after -log: or /LOG: turns logging on; a bare -log, an empty name or
        // another switch does not, and a bare -log next to a valid switch keeps it off.
        const std::vector<Case> cases{{{"-log"}, false},           {{"-log:"}, false},
                                      {{"-logfile:x.txt"}, false}, {{"-log", "-log:x.txt"}, false},
                                      {{"-log:x.txt"}, true},      {{"/LOG:x.txt"}, true}};
        for (const Case& c : cases) {
            TDisc disc;
            disc.Inf(kTwoEntries);
            const QString cwd = QDir::currentPath();
            // A relative x.txt must land in the disc folder; the old folder is restored before the
            // checks so a failed check does not leave the process inside a folder about to be
            // deleted.
            QDir::setCurrent(disc.Dir.path());
            TAutoRunProject project;
            StartLauncher(project, c.args, disc.Program());
            QDir::setCurrent(cwd);
            QCOMPARE(IsLogging(), c.logs);
            QCOMPARE(QFileInfo::exists(disc.Dir.filePath("x.txt")), c.logs);
            // The default name is never written.
            QVERIFY(!QFileInfo::exists(disc.Dir.filePath("LumoraMenuLauncher.LOG")));
            // cleanup runs only after the whole test, so each case turns logging off itself.
            SetLogging(false);
        }
    }

    void dumpConstantsWritesDefaultLng() {
        TDisc disc;
        disc.Inf(kTwoEntries);
        const std::vector<std::string> args{"/DUMPCONSTANTS"};
        TAutoRunProject project;
        // Writing Default.lng does not stop the start: the menu is still shown.
        QCOMPARE(StartLauncher(project, args, disc.Program()), TStartupOutcome::ShowMenu);
        const std::string lng = ReadText(disc.Path() + "/Default.lng");
        QVERIFY(lng.find("[MessageBox]") != std::string::npos);
        QVERIFY(lng.find("mbYes=&Yes") != std::string::npos);
        QVERIFY(lng.find("FailedLaunch=") != std::string::npos);
    }

    void aClickOnAnEntryOpensItsDocumentOnTheDesktop() {
        TDisc disc;
        disc.Inf(kTwoEntries);
        QDir(disc.Dir.path()).mkdir("docs");
        WriteFile(disc.Dir.filePath("docs/ReadMe.txt"), "read me");
        TAutoRunProject project;
        const std::vector<std::string> args;
        QCOMPARE(StartLauncher(project, args, disc.Program()), TStartupOutcome::ShowMenu);
        TLauncherMenuAppForm form(project, disc.Path());
        // Registered so the Exit entry has a window to close; cleared at the end so later tests
        // never reach this form after it is destroyed.
        SetMainForm(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.MenuButtons()[0], Qt::LeftButton);
        const auto records = desktop_->WaitForRecords(1);
        QCOMPARE(records.size(), std::size_t(1));
        QCOMPARE(records[0], std::vector<std::string>{disc.Path() + "/docs/ReadMe.txt"});
        // Browse CD opens the disc's folder in the file manager.
        QTest::mouseClick(form.BrowseCDButton(), Qt::LeftButton);
        // Records accumulate, so waiting for two returns the document launch and then the folder
        // launch.
        const auto browsed = desktop_->WaitForRecords(2);
        QCOMPARE(browsed.size(), std::size_t(2));
        QCOMPARE(browsed[1], std::vector<std::string>{disc.Path()});
        // The Exit entry closes the window through the user interface.
        QTest::mouseClick(form.MenuButtons()[1], Qt::LeftButton);
        // Polled, since the window is hidden later than the click returns.
        QTRY_VERIFY(!form.isVisible());
        SetMainForm(nullptr);
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
