// The actions and viewer rules on a real, sandboxed desktop: lumora-check --run opens what a
// menu entry names through GIO, recorder programs registered for some types receive it.
#include "DesktopSandbox.h"
#include "TempDisc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lumora {
namespace {

using test::DesktopSandbox;
using test::ReadWholeFile;
using test::TempDisc;

using Records = std::vector<std::vector<std::string>>;

// The log line and error text used when the desktop has no program for what is to be opened. Many
// expected logs below include it.
const char* const kNoAssociation =
    "Error: $00000483 No application is associated with the specified file for this operation";
// The address the implicit CheckOnline viewer action opens for a PDF. Its host comes from
// LUMORA_VIEWER_HOST, which RunOnDesktop sets.
const char* const kCheckUrl = "https://viewers.test/viewers/?ext=pdf&from=pro&mode=run&v=1";
// The question asked before a viewer action for a document run from a menu entry; a project run
// from its starting items asks about "this disk" instead.
const char* const kPdfPrompt = "Confirm: An additional software is required to view this "
                               "document. Do you wish to check for this software online?";

enum class Desktop {
    Full,      // files, folders and Windows programs to the disc recorder; web to the web one
    NoWindows, // the same without a program for Windows programs
    FilesOnly, // only the disc recorder, so Open With lists exactly one program
};

// Both recorders are registered as defaults for their types, so the desktop opens those types
// without asking. The disc recorder also offers a "print" action taking "--print %f", which a
// Print verb selects. NoWindows removes the DOS executable type from both lists, so no program
// takes .exe files.
DesktopSandbox MakeDesktop(Desktop kind) {
    DesktopSandbox::Program files{"disc-recorder",
                                  "Disc Recorder",
                                  "%F",
                                  "text/plain;inode/directory;application/x-ms-dos-executable;",
                                  "text/plain;inode/directory;application/x-ms-dos-executable;",
                                  {{"print", "--print %f"}}};
    const DesktopSandbox::Program web{"web-recorder",
                                      "Web Recorder",
                                      "%U",
                                      "x-scheme-handler/http;x-scheme-handler/https;",
                                      "x-scheme-handler/http;x-scheme-handler/https;",
                                      {}};
    if (kind == Desktop::NoWindows)
        files.Types = files.Defaults = "text/plain;inode/directory;";
    if (kind == Desktop::FilesOnly)
        return DesktopSandbox({files});
    return DesktopSandbox({files, web});
}

// A disc with a few files and autorun.inf made of the given lines under [Lumora Info].
class Disc {
  public:
    // Every disc has the same files. The test's lines follow the [Lumora Info] header, with CR LF
    // line ends like the header itself.
    explicit Disc(const std::string& infLines) {
        dir_.Write("Docs/readme.txt", "Read me.\n");
        dir_.Write("Docs/Read me #1 100%.txt", "Read me too.\n");
        dir_.Write("Docs/Manual.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        dir_.Write("Reader/setup.exe", std::string("MZ\x90\0\x03\0\0\0", 8));
        dir_.Write("Tools/tool.com", std::string("MZ\x90\0\x03\0\0\0", 8));
        dir_.Write("autorun.inf", "[autorun]\r\nlabel=T10\r\n[Lumora Info]\r\n" + infLines);
    }
    const std::string& Path() const { return dir_.Path(); }
    // The mode is set after writing so tests decide which files carry an execute bit.
    void Add(const std::string& name, const std::string& content, mode_t mode) const {
        dir_.Write(name, content);
        chmod((dir_ / name).c_str(), mode);
    }

  private:
    TempDisc dir_;
};

struct RunResult {
    // Stays -1 when the child cannot be started or does not exit normally.
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<std::string> actionLog; // the log lines after loading the disc
};

// CR is dropped and LF ends a line, so logs with either line end compare the same. A last line
// without LF is not returned.
std::vector<std::string> ActionLogLines(const std::string& logFile) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : ReadWholeFile(logFile)) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Loading ends with the viewer count (or "No menu defined ..." without entries).
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("Viewers count: ")) {
            // lumora-check notes a disc without a menu, as the launcher does before it ends.
            if (i + 1 < lines.size() && lines[i + 1] == "No menu defined in autorun.inf")
                ++i;
            // Keeps only the lines after the marker; without a marker every line is returned.
            return {lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines.end()};
        }
    }
    return lines;
}

// Runs lumora-check on the desktop; its output is read once the records expected are there, so
// anything a started program wrote would be in it.
// The disc's folder is given as discArg when one is given (relative to the sandbox's root).
RunResult RunOnDesktop(const DesktopSandbox& desktop, const Disc& disc,
                       const std::vector<std::string>& args, const std::string& input,
                       std::size_t expectedRecords = 0, const std::string& discArg = "") {
    // Holds the standard input, the captured stdout and stderr, and the log, and is removed when
    // this function returns, after all of them have been read.
    TempDisc scratch;
    scratch.Write("in", input);
    const std::string logFile = scratch / "run.log";
    const pid_t pid = fork();
    // In the child: the sandbox environment is applied, where an empty value means the variable is
    // unset; then the standard streams are redirected to files and the working folder becomes the
    // sandbox root, so a relative discArg resolves there. Any failed step exits with 127.
    if (pid == 0) {
        for (const auto& [name, value] : desktop.Environment()) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        setenv("LUMORA_VIEWER_HOST", "viewers.test", 1);
        const int in = open((scratch / "in").c_str(), O_RDONLY);
        const int out = open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((scratch / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(desktop.Root().c_str()))
            _exit(127);
        // The arguments are the check program, the disc folder, the log switch, then the test's
        // own arguments. execv needs non-const char pointers, and the strings stay alive in all
        // until execv replaces the process.
        std::vector<std::string> all{LUMORA_CHECK_PATH, discArg.empty() ? disc.Path() : discArg,
                                     "-log:" + logFile};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(LUMORA_CHECK_PATH, argv.data());
        // Reached only when execv fails.
        _exit(127);
    }
    RunResult result;
    int status = 0;
    // The exit code is taken only for a normal exit. The recorders run apart from lumora-check, so
    // their records are awaited before the captured files are read.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    desktop.WaitForRecords(expectedRecords);
    result.out = ReadWholeFile(scratch / "out");
    result.err = ReadWholeFile(scratch / "err");
    result.actionLog = ActionLogLines(logFile);
    return result;
}

// The search resumes after the inserted text, so a replacement that contains from cannot loop. For
// example, "{BASE}/x" with "{BASE}" as "/tmp/d" gives "/tmp/d/x".
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One menu entry titled Run with one item; callers add the item's Type and Action lines.
const std::string kOneItem = "MenuEntries.Count=1\r\nMenuEntries.1.Title=Run\r\n"
                             "MenuEntries.1.Items.Count=1\r\n";

// more goes after the item's lines, for example a verb, parameters or viewer rules.
std::string Document(const std::string& file, const std::string& more = "") {
    return kOneItem +
           "MenuEntries.1.Items.1.Type=OpenDocument\r\n"
           "MenuEntries.1.Items.1.Action.FileName=" +
           file + "\r\n" + more;
}

// The rule names the extension in upper case while the file is Manual.pdf, so these cases expect
// rules to match regardless of letter case.
std::string PdfRule(const std::string& lines) {
    return "Viewers.Count=1\r\nViewers.1.Extension=PDF\r\n" + lines;
}

// Everything after records has a default, so most cases list only name, inf, input, log and
// records.
struct Case {
    const char* name;
    std::string inf;
    std::string input;
    std::vector<std::string> log;           // {BASE} is the disc folder
    Records records;                        // {BASE} likewise
    std::vector<std::string> errHas = {};   // {BASE} likewise
    std::vector<std::string> errLacks = {}; // texts that must not be on stderr
    Desktop desktop = Desktop::Full;
    const char* which = "1"; // the --run value
};

// Each case gets a new desktop and disc, so records and files from one case cannot reach another.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopSandbox desktop = MakeDesktop(c.desktop);
        const Disc disc(c.inf);
        const auto expand = [&disc](const std::string& text) {
            return Replace(text, "{BASE}", disc.Path());
        };
        const RunResult result =
            RunOnDesktop(desktop, disc, {"--run", c.which}, c.input, c.records.size());
        // Failures to open are reported in the log and on stderr, and lumora-check still exits
        // with 0.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "");
        std::vector<std::string> log;
        for (const std::string& line : c.log)
            log.push_back(expand(line));
        EXPECT_EQ(result.actionLog, log);
        Records records;
        for (const auto& record : c.records) {
            records.emplace_back();
            for (const std::string& arg : record)
                records.back().push_back(expand(arg));
        }
        // Waited on a second time to get the records themselves for the comparison.
        EXPECT_EQ(desktop.WaitForRecords(records.size()), records);
        // Started programs never read the console's answers.
        for (const std::string& input : desktop.RecordedInputs())
            EXPECT_EQ(input, "/dev/null");
        // {BASE} is expanded in expected stderr texts but not in errLacks texts.
        for (const std::string& text : c.errHas)
            EXPECT_NE(result.err.find(expand(text)), std::string::npos)
                << "stderr lacks: " << expand(text) << "\n"
                << result.err;
        for (const std::string& text : c.errLacks)
            EXPECT_EQ(result.err.find(text), std::string::npos) << "stderr has: " << text << "\n"
                                                                << result.err;
    }
}

// Covers documents with full paths, names with blanks, "#" and "%", case-folded names and verbs.
// For a Windows program, its parameters are split as Windows splits them: quotes group words, a
// backslash-quote gives a quote, and "%f", "$HOME" and backquotes are passed through unexpanded. A
// missing file or folder is logged and shown on stderr. An empty folder means the disc itself, an
// empty address does nothing, only an entry's first item runs, and Exit without a window does
// nothing.
TEST(DesktopActions, OpenDocumentsFoldersAndAddresses) {
    RunCases({
        {"a document goes to its program with its full path",
         Document("Docs\\readme.txt"),
         "",
         {"OpenDocument: Docs\\readme.txt", "Viewer is set up for this file type", "Success"},
         {{"{BASE}/Docs/readme.txt"}},
         {},
         {"Error"}},
        {"blanks and URI characters in a name reach the program unchanged",
         Document("Docs\\Read me #1 100%.txt"),
         "",
         {"OpenDocument: Docs\\Read me #1 100%.txt", "Viewer is set up for this file type",
          "Success"},
         {{"{BASE}/Docs/Read me #1 100%.txt"}}},
        {"a name in another letter case finds the file on the disc",
         Document("DOCS\\README.TXT"),
         "",
         {"OpenDocument: DOCS\\README.TXT", "Viewer is set up for this file type", "Success"},
         {{"{BASE}/Docs/readme.txt"}}},
        {"a verb is the desktop action of the default program",
         Document("Docs\\readme.txt", "MenuEntries.1.Items.1.Action.Verb=Print\r\n"),
         "",
         {"OpenDocument: Docs\\readme.txt", "Viewer is set up for this file type", "Success"},
         {{"--print", "{BASE}/Docs/readme.txt"}}},
        {"a verb the program does not offer is no association",
         Document("Docs\\readme.txt", "MenuEntries.1.Items.1.Action.Verb=edit\r\n"),
         "n\n",
         {"OpenDocument: Docs\\readme.txt", "Viewer is set up for this file type", kNoAssociation,
          "Performing viewer action: CheckOnline", "Display prompt", "Answer: No"},
         {},
         {},
         {"Error"}},
        {"a Windows program with a program for it, parameters split as Windows does",
         Document("Reader\\setup.exe",
                  "MenuEntries.1.Items.1.Action.Parameters=/S \"/D=C:\\Program Files\\T10\" "
                  "a\\\"b 50% %f '$HOME' `id`\r\n"
                  "MenuEntries.1.Items.1.Action.WindowState=stMaximized\r\n"),
         "",
         {"OpenDocument: Reader\\setup.exe", "Success"},
         {{"{BASE}/Reader/setup.exe", "/S", "/D=C:\\Program Files\\T10", "a\"b", "50%", "%f",
           "'$HOME'", "`id`"}}},
        {"a missing file is an error shown in a box",
         Document("Docs\\gone.txt"),
         "",
         {"OpenDocument: Docs\\gone.txt", "Viewer is set up for this file type",
          "Error: $00000002 No such file or directory"},
         {},
         {"Error: Could not open Docs/gone.txt: No such file or directory"}},
        {"a missing document of a type no program opens is missing, not a program to find",
         Document("Docs\\gone.pdf"),
         "",
         {"OpenDocument: Docs\\gone.pdf", "Viewer is set up for this file type",
          "Error: $00000002 No such file or directory"},
         {},
         {"Error: Could not open Docs/gone.pdf: No such file or directory"},
         {"Do you wish"}},
        {"a folder",
         kOneItem + "MenuEntries.1.Items.1.Type=OpenFolder\r\n"
                    "MenuEntries.1.Items.1.Action.Folder=docs\r\n",
         "",
         {"OpenFolder: docs", "Success"},
         {{"{BASE}/Docs"}}},
        {"a folder left empty is the disc itself",
         kOneItem + "MenuEntries.1.Items.1.Type=OpenFolder\r\n",
         "",
         {"OpenFolder: ", "Success"},
         {{"{BASE}"}}},
        {"a missing folder",
         kOneItem + "MenuEntries.1.Items.1.Type=OpenFolder\r\n"
                    "MenuEntries.1.Items.1.Action.Folder=Drivers\r\n",
         "",
         {"OpenFolder: Drivers", "Error: $00000002 No such file or directory"},
         {},
         {"Error: Could not open Drivers: No such file or directory"}},
        {"an address goes to the browser unchanged",
         kOneItem + "MenuEntries.1.Items.1.Type=OpenURL\r\n"
                    "MenuEntries.1.Items.1.Action.URL=http://example.com/a b?c=d&e=%41\r\n",
         "",
         {"Open URL: http://example.com/a b?c=d&e=%41", "Success"},
         {{"http://example.com/a b?c=d&e=%41"}}},
        {"an empty address does nothing and reports nothing",
         kOneItem + "MenuEntries.1.Items.1.Type=OpenURL\r\n",
         "",
         {"Open URL: "},
         {}},
        {"an address with no program for its scheme",
         kOneItem + "MenuEntries.1.Items.1.Type=OpenURL\r\n"
                    "MenuEntries.1.Items.1.Action.URL=gopher://example.com/\r\n",
         "",
         {"Open URL: gopher://example.com/", kNoAssociation},
         {},
         {"Error: Could not open gopher://example.com/: No application is associated with the "
          "specified file for this operation"}},
        {"browse the disc",
         kOneItem + "MenuEntries.1.Items.1.Type=BrowseCD\r\n",
         "",
         {"Browse CD: {BASE}", "Success"},
         {{"{BASE}"}}},
        {"only the first item of an entry runs; one without a type does nothing",
         "MenuEntries.Count=1\r\nMenuEntries.1.Items.Count=2\r\n"
         "MenuEntries.1.Items.2.Type=OpenURL\r\n"
         "MenuEntries.1.Items.2.Action.URL=http://example.com/\r\n",
         "",
         {},
         {}},
        {"exit without a window does nothing",
         kOneItem + "MenuEntries.1.Items.1.Type=Exit\r\n",
         "",
         {},
         {}},
    });
}

TEST(DesktopActions, DocumentsWithoutAProgramFollowTheirViewerRule) {
    // The first three log lines of every case whose PDF has no program; then appends the lines of
    // each case.
    const std::vector<std::string> noProgram{"OpenDocument: Docs\\Manual.pdf",
                                             "Viewer is set up for this file type", kNoAssociation};
    const auto then = [&noProgram](std::vector<std::string> more) {
        std::vector<std::string> lines = noProgram;
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    // The error shown when a viewer action cannot give the user a way to view the document.
    const std::string couldNot = "Error: Could not open Docs/Manual.pdf. Your computer does "
                                 "not have a necessary software to view this document";
    // Without a rule the implicit CheckOnline rule asks first: "y", "Y" and "yes" count as Yes,
    // while "No" or no input at all count as No. The vaInstall rule starts an installer from the
    // disc, asking first unless InstallShowPrompt=0. Its question can be a quoted, comma-separated
    // list of lines. vaOpenWeb opens an address. vaNone offers Open With, which an empty answer
    // cancels; nbNone ends silently, and nbDefault leaves the question to the desktop. A Windows
    // program with no handler gets a single error unless a disc rule covers it.
    RunCases({
        {"no rule: the implicit one checks online after asking, Yes",
         Document("Docs\\Manual.pdf"),
         "y\n",
         then({"Performing viewer action: CheckOnline", "Display prompt", "Answer: Yes",
               std::string("Check online at ") + kCheckUrl}),
         {{kCheckUrl}},
         {kPdfPrompt},
         {"Error"}},
        {"no rule, answered No: nothing more, no box",
         Document("Docs\\Manual.pdf"),
         "No\n",
         then({"Performing viewer action: CheckOnline", "Display prompt", "Answer: No"}),
         {},
         {kPdfPrompt},
         {"Error"}},
        {"no rule, no answer at all is No",
         Document("Docs\\Manual.pdf"),
         "",
         then({"Performing viewer action: CheckOnline", "Display prompt", "Answer: No"}),
         {}},
        {"a project without menu entries asks about this disk",
         "StartingItems.Count=1\r\nStartingItems.1.Type=OpenDocument\r\n"
         "StartingItems.1.Action.FileName=Docs\\Manual.pdf\r\n",
         "",
         then({"Performing viewer action: CheckOnline", "Display prompt", "Answer: No"}),
         {},
         {"Confirm: An additional software is required to view this disk. Do you wish"},
         {},
         Desktop::Full,
         "start"},
        {"the check fails without a browser",
         Document("Docs\\Manual.pdf"),
         "yes\n",
         then({"Performing viewer action: CheckOnline", "Display prompt", "Answer: Yes",
               std::string("Check online at ") + kCheckUrl, "Check failed..."}),
         {},
         {couldNot},
         {},
         Desktop::FilesOnly},
        {"install from the disc without asking",
         Document("Docs\\Manual.pdf",
                  PdfRule("Viewers.1.Action=vaInstall\r\nViewers.1.InstallShowPrompt=0\r\n"
                          "Viewers.1.InstallFileName=Reader\\setup.exe\r\n"
                          "Viewers.1.InstallParameters=/S\r\n"
                          "Viewers.1.InstallWindowState=stMinimized\r\n")),
         "",
         then({"Performing viewer action: Install", "Open Reader\\setup.exe /S (minimized)",
               "Success"}),
         {{"{BASE}/Reader/setup.exe", "/S"}},
         {},
         {"Error", "Confirm"}},
        {"install after a question of two lines",
         Document("Docs\\Manual.pdf",
                  PdfRule("Viewers.1.Action=vaInstall\r\n"
                          "Viewers.1.InstallPrompt=\"Install the reader?\",\"It is on the "
                          "disc.\"\r\nViewers.1.InstallFileName=Reader\\setup.exe\r\n")),
         "Y\n",
         then({"Performing viewer action: Install", "Display prompt", "Answer: Yes",
               "Open Reader\\setup.exe", "Success"}),
         {{"{BASE}/Reader/setup.exe"}},
         {"Confirm: Install the reader?\nIt is on the disc. [y/N] Y\n"}},
        {"an installer that is not there: only the could-not-open box",
         Document("Docs\\Manual.pdf",
                  PdfRule("Viewers.1.Action=vaInstall\r\nViewers.1.InstallShowPrompt=0\r\n"
                          "Viewers.1.InstallFileName=Reader\\gone.exe\r\n")),
         "",
         then({"Performing viewer action: Install", "Open Reader\\gone.exe",
               "Error: $00000002 No such file or directory"}),
         {},
         {couldNot},
         {"Error: No such"}},
        {"an installer with no program to start it",
         Document("Docs\\Manual.pdf",
                  PdfRule("Viewers.1.Action=vaInstall\r\nViewers.1.InstallShowPrompt=0\r\n"
                          "Viewers.1.InstallFileName=Reader\\setup.exe\r\n")),
         "",
         then({"Performing viewer action: Install", "Open Reader\\setup.exe", kNoAssociation}),
         {},
         {couldNot},
         {"Open With"},
         Desktop::NoWindows},
        {"open a web page",
         Document("Docs\\Manual.pdf",
                  PdfRule("Viewers.1.Action=vaOpenWeb\r\nViewers.1.InstallShowPrompt=0\r\n"
                          "Viewers.1.OpenUrl=https://example.org/reader\r\n")),
         "",
         then({"Performing viewer action: OpenWeb", "Open https://example.org/reader"}),
         {{"https://example.org/reader"}},
         {},
         {"Error", "Confirm"}},
        {"open a web page after asking",
         Document("Docs\\Manual.pdf", PdfRule("Viewers.1.Action=vaOpenWeb\r\n"
                                              "Viewers.1.OpenUrl=https://example.org/reader\r\n")),
         "y\n",
         then({"Performing viewer action: OpenWeb", "Display prompt", "Answer: Yes",
               "Open https://example.org/reader"}),
         {{"https://example.org/reader"}},
         {kPdfPrompt}},
        {"none, Open With: no question, the program chosen gets the document",
         Document("Docs\\Manual.pdf",
                  PdfRule("Viewers.1.Action=vaNone\r\nViewers.1.InstallShowPrompt=1\r\n")),
         "1\n",
         then({"Performing viewer action: None"}),
         {{"{BASE}/Docs/Manual.pdf"}},
         {"Open With: {BASE}/Docs/Manual.pdf", "1. Disc Recorder"},
         {"Confirm", "Error"},
         Desktop::FilesOnly},
        {"Open With offers the type's programs first, then any other",
         Document("Docs\\readme.txt",
                  "MenuEntries.1.Items.1.Action.Verb=edit\r\nViewers.Count=1\r\n"
                  "Viewers.1.Extension=txt\r\nViewers.1.Action=vaNone\r\n"),
         "1\n",
         {"OpenDocument: Docs\\readme.txt", "Viewer is set up for this file type", kNoAssociation,
          "Performing viewer action: None"},
         {{"{BASE}/Docs/readme.txt"}},
         {"Open With: {BASE}/Docs/readme.txt\n  1. Disc Recorder (recommended)\n"
          "  2. Web Recorder\n"},
         {"Error"}},
        {"none, Open With cancelled",
         Document("Docs\\Manual.pdf", PdfRule("Viewers.1.Action=vaNone\r\n")),
         "\n",
         then({"Performing viewer action: None"}),
         {},
         {"Open With: {BASE}/Docs/Manual.pdf", "Cancelled"},
         {"Error"},
         Desktop::FilesOnly},
        {"none, nothing: the failure ends silently",
         Document("Docs\\Manual.pdf",
                  PdfRule("Viewers.1.Action=vaNone\r\nViewers.1.NoneOption=nbNone\r\n")),
         "",
         then({"Performing viewer action: None"}),
         {},
         {},
         {"Error", "Open With", "Confirm"}},
        {"none, default: no rule, the desktop offers its own Open With",
         Document("Docs\\Manual.pdf",
                  PdfRule("Viewers.1.Action=vaNone\r\nViewers.1.NoneOption=nbDefault\r\n")),
         "",
         {"OpenDocument: Docs\\Manual.pdf", kNoAssociation},
         {},
         {"Open With: {BASE}/Docs/Manual.pdf"},
         {"Error", "Confirm"}},
        {"a Windows program without a program for it: one clear error, no Open With",
         Document("Tools\\tool.com"),
         "",
         {"OpenDocument: Tools\\tool.com",
          "Error: $00000008 This computer cannot run Windows programs"},
         {},
         {"Error: Could not open Tools/tool.com: This computer cannot run Windows programs\n"},
         {"Open With", "Confirm"},
         Desktop::NoWindows},
        {"a rule of the disc for a Windows program applies",
         Document("Tools\\tool.com", "Viewers.Count=1\r\nViewers.1.Extension=com\r\n"
                                     "Viewers.1.Action=vaNone\r\nViewers.1.NoneOption=nbNone\r\n"),
         "",
         {"OpenDocument: Tools\\tool.com", "Viewer is set up for this file type", kNoAssociation,
          "Performing viewer action: None"},
         {},
         {},
         {"Error", "Open With"},
         Desktop::NoWindows},
    });
}

// A program file on the disc starts directly with its parameters as arguments, in its own folder
// (an installer finds its files); everything the desktop opens starts in the home folder, so
// the disc can be ejected while it stays open.
TEST(DesktopActions, ProgramsStartInTheirFolderAndEverythingElseInTheHomeFolder) {
    // One case: the menu item's lines, the expected log and records, and the working folder every
    // record must show.
    struct ProgramCase {
        const char* name;
        std::string inf;
        std::vector<std::string> log; // {BASE} is the disc folder
        Records records;              // likewise, {REC} the recorder
        std::string folder;           // the working folder of the record; {HOME}
        std::vector<std::string> errHas = {};
    };
    // Builds an OpenDocument item with the given parameters line.
    const auto program = [](const std::string& file, const std::string& parameters) {
        return Document(file, "MenuEntries.1.Items.1.Action.Parameters=" + parameters + "\r\n");
    };
    // The runner case runs a copy of /bin/sh with a -c script. "runner" becomes its $0 and the
    // remaining words its $@, so the recorder receives elf, one and "two words".
    const std::vector<ProgramCase> cases{
        {"a script with an execute bit: no shell string, parameters are arguments",
         program("Setup\\install", "/S \"two words\" a\\\"b $HOME;id `id`"),
         {"OpenDocument: Setup\\install", "Success"},
         {{"install", "/S", "two words", "a\"b", "$HOME;id", "`id`"}},
         "{BASE}/Setup"},
        {"a .sh file without an execute bit runs with /bin/sh",
         program("setup\\SETUP.SH", "--quiet"),
         {"OpenDocument: setup\\SETUP.SH", "Success"},
         {{"sh-script", "--quiet"}},
         "{BASE}/Setup"},
        {"an ELF program",
         program("Tools\\runner", "-c \"exec '{REC}' elf \\\"$@\\\"\" runner one \"two words\""),
         {"OpenDocument: Tools\\runner", "Success"},
         {{"elf", "one", "two words"}},
         "{BASE}/Tools"},
        {"a program that cannot start reports the system's error naming the item",
         Document("Setup\\broken"),
         {"OpenDocument: Setup\\broken", "Error: $00000002 No such file or directory"},
         {},
         "",
         {"Error: Could not open Setup/broken: No such file or directory\n"}},
        {"a script without an execute bit is not started through a shell",
         Document("Setup\\noexec"),
         {"OpenDocument: Setup\\noexec", "Error: $0000000D Permission denied"},
         {},
         "",
         {"Error: Could not open Setup/noexec: Permission denied\n"}},
        {"an execute bit alone (a disc without Rock Ridge) leaves a document a document",
         Document("Docs\\readme.txt"),
         {"OpenDocument: Docs\\readme.txt", "Viewer is set up for this file type", "Success"},
         {{"{BASE}/Docs/readme.txt"}},
         "{HOME}"},
        {"a Windows program goes to its handler, started in the home folder",
         Document("Reader\\setup.exe"),
         {"OpenDocument: Reader\\setup.exe", "Success"},
         {{"{BASE}/Reader/setup.exe"}},
         "{HOME}"},
        {"a folder opens from the home folder",
         kOneItem + "MenuEntries.1.Items.1.Type=OpenFolder\r\nMenuEntries.1.Items.1.Action.Folder="
                    "Docs\r\n",
         {"OpenFolder: Docs", "Success"},
         {{"{BASE}/Docs"}},
         "{HOME}"},
        {"Browse CD opens from the home folder",
         kOneItem + "MenuEntries.1.Items.1.Type=BrowseCD\r\n",
         {"Browse CD: {BASE}", "Success"},
         {{"{BASE}"}},
         "{HOME}"},
        {"an address opens from the home folder",
         kOneItem + "MenuEntries.1.Items.1.Type=OpenURL\r\nMenuEntries.1.Items.1.Action.URL=https:/"
                    "/example.org/\r\n",
         {"Open URL: https://example.org/", "Success"},
         {{"https://example.org/"}},
         "{HOME}"},
    };
    // {REC} is replaced in the inf before the disc is written, because the runner's parameters
    // name the recorder.
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopSandbox fresh = MakeDesktop(Desktop::Full);
        const std::string rec = fresh.Recorder();
        const Disc disc(Replace(c.inf, "{REC}", rec));
        // Scripts that record through the recorder: install has an execute bit, setup.sh has none
        // and no interpreter line, broken names an interpreter that does not exist, and noexec has
        // an interpreter line but no execute bit.
        disc.Add("Setup/install", "#!/bin/sh\nexec '" + rec + "' install \"$@\"\n", 0755);
        disc.Add("Setup/setup.sh", "exec '" + rec + "' sh-script \"$@\"\n", 0644);
        disc.Add("Setup/broken", "#!/nonexistent/interpreter\n", 0755);
        disc.Add("Setup/noexec", "#!/bin/sh\nexec '" + rec + "' noexec\n", 0644);
        // A real executable file from the system, given an execute bit on the disc.
        disc.Add("Tools/runner", ReadWholeFile("/bin/sh"), 0755);
        // readme.txt gets an execute bit too, to show that the bit alone does not turn a document
        // into a program.
        chmod((disc.Path() + "/Docs/readme.txt").c_str(), 0755);
        const auto expand = [&](std::string text) {
            text = Replace(text, "{BASE}", disc.Path());
            text = Replace(text, "{HOME}", fresh.Home());
            return Replace(text, "{REC}", rec);
        };
        const RunResult result = RunOnDesktop(fresh, disc, {"--run", "1"}, "", c.records.size());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> log;
        for (const std::string& line : c.log)
            log.push_back(expand(line));
        EXPECT_EQ(result.actionLog, log);
        Records records;
        for (const auto& record : c.records) {
            records.emplace_back();
            for (const std::string& arg : record)
                records.back().push_back(expand(arg));
        }
        EXPECT_EQ(fresh.WaitForRecords(records.size()), records);
        // Each recorded working folder must equal the case's folder; {HOME} is the sandbox's home.
        for (const std::string& folder : fresh.RecordedFolders())
            EXPECT_EQ(folder, expand(c.folder));
        for (const std::string& input : fresh.RecordedInputs())
            EXPECT_EQ(input, "/dev/null");
        for (const std::string& text : c.errHas)
            EXPECT_NE(result.err.find(text), std::string::npos) << result.err;
    }
}

// The inf defines starting items and two menu entries, of which only entry 2 has an item. "start"
// runs the starting items; a number runs that menu entry.
TEST(DesktopActions, RunChoosesTheEntryOrTheStartingItems) {
    const DesktopSandbox desktop = MakeDesktop(Desktop::Full);
    const Disc disc("StartingItems.Count=1\r\nStartingItems.1.Type=OpenURL\r\n"
                    "StartingItems.1.Action.URL=https://example.org/start\r\n"
                    "MenuEntries.Count=2\r\nMenuEntries.2.Items.Count=1\r\n"
                    "MenuEntries.2.Items.1.Type=OpenURL\r\n"
                    "MenuEntries.2.Items.1.Action.URL=https://example.org/two\r\n");
    RunResult result = RunOnDesktop(desktop, disc, {"--run", "start"}, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(desktop.WaitForRecords(1), Records({{"https://example.org/start"}}));

    // The value can also be joined to the switch with "=".
    result = RunOnDesktop(desktop, disc, {"--run=2"}, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.actionLog,
              std::vector<std::string>({"Open URL: https://example.org/two", "Success"}));
    EXPECT_EQ(desktop.WaitForRecords(2).back(),
              std::vector<std::string>{"https://example.org/two"});

    // A number out of range, zero, negative, non-numeric or empty value makes lumora-check exit
    // with 4 and name the missing menu entry.
    for (const char* which : {"3", "0", "-1", "x", "2x", ""}) {
        SCOPED_TRACE(which);
        result = RunOnDesktop(desktop, disc, {"--run", which}, "");
        EXPECT_EQ(result.exitCode, 4);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("no menu entry"), std::string::npos) << result.err;
    }
    // "--run" without a value exits with 2, and the record count stays 2, so nothing was started.
    result = RunOnDesktop(desktop, disc, {"--run"}, "");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(desktop.WaitForRecords(2).size(), 2u);
}

// The record shows the path below the sandbox root through the link, so the relative disc folder
// is taken against the working folder, without resolving the link.
TEST(DesktopActions, RunWorksWithARelativeDiscFolder) {
    const DesktopSandbox desktop = MakeDesktop(Desktop::Full);
    const Disc disc(Document("Docs\\readme.txt"));
    // The disc as a folder of the current one (lumora-check runs in the sandbox's root).
    std::filesystem::create_directory_symlink(disc.Path(), desktop.Root() + "/disc");
    const RunResult result = RunOnDesktop(desktop, disc, {"--run", "1"}, "", 1, "disc/");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("Error"), std::string::npos) << result.err;
    EXPECT_EQ(desktop.WaitForRecords(1), Records({{desktop.Root() + "/disc/Docs/readme.txt"}}));
}

TEST(DesktopActions, AProgramThatCannotStartIsReportedWithTheSystemText) {
    const DesktopSandbox desktop = MakeDesktop(Desktop::Full);
    // The disc recorder's desktop entry in the sandbox; the edit below gives it a working folder
    // that does not exist, so starting it fails.
    const std::string file = desktop.Root() + "/data/applications/disc-recorder.desktop";
    // The program wants to start in a folder that is not there.
    const std::string entry = Replace(ReadWholeFile(file), "Type=Application\n",
                                      "Type=Application\nPath=" + desktop.Root() + "/gone\n");
    // Opened with trunc in binary mode, so the file holds exactly the edited entry.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << entry;
    const Disc disc(kOneItem + "MenuEntries.1.Items.1.Type=BrowseCD\r\n");
    const RunResult result = RunOnDesktop(desktop, disc, {"--run", "1"}, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.actionLog,
              std::vector<std::string>(
                  {"Browse CD: " + disc.Path(), "Error: $00000002 No such file or directory"}));
    // stderr carries one line naming the disc folder and the system's text.
    EXPECT_EQ(result.err, "Error: Could not open " + disc.Path() + ": No such file or directory\n");
    // Nothing may have been recorded, because the program never started.
    EXPECT_TRUE(desktop.WaitForRecords(0).empty());
}

} // namespace
} // namespace lumora
