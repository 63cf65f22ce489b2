/*
 * Runs the lumora-check program as a child process over sample discs and discs built in temporary
 * folders, and checks its exit status, its standard output (the project as JSON), its standard
 * error (warnings and a language line) and its log files. RunCheck forks, sends both output
 * streams to files, pins the locale and runs the program in a chosen folder. ExpectGolden compares
 * text with stored golden files, or rewrites them when asked. The exit statuses checked are 0 for
 * no warnings, 5 for warnings, 1 for a failed load, 2 for usage errors and 3 for output that
 * cannot be written.
 */
#include "TempDisc.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lumora {
namespace {

using test::ReadWholeFile;
using test::TempDisc;

// Disc names given as relative paths resolve against this folder, which is RunCheck's default
// working folder.
const std::string kDiscs = LUMORA_TEST_DATA_DIR "/project";
// Golden files are named after the disc, with .json, .stderr or .log added.
const std::string kGolden = kDiscs + "/golden";

struct RunResult {
    // Stays -1 when the fork fails, when the wait fails, or when the child does not exit normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs lumora-check in folder with the given arguments, collecting its output in files
// (standard output goes to stdoutPath instead when one is given). The locale is pinned to LANG
// so that the language chosen does not depend on this machine.
RunResult RunCheck(const std::vector<std::string>& args, const std::string& folder = kDiscs,
                   const std::string& stdoutPath = "", const std::string& lang = "en_US.UTF-8") {
    // Holds the output files. It lives until RunCheck returns, which is after both files have been
    // read back.
    TempDisc scratch;
    const std::string outFile = stdoutPath.empty() ? scratch / "out" : stdoutPath;
    const std::string errFile = scratch / "err";
    const pid_t pid = fork();
    // Child process: it redirects its output, moves to the folder, sets the locale and replaces
    // itself with lumora-check.
    if (pid == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Any failure to open, redirect or change folder ends the child with status 127. _exit
        // skips atexit handlers and the stdio buffers copied from the parent.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(folder.c_str()))
            _exit(127);
        // LC_ALL and LC_MESSAGES outrank LANG in locale lookup, so both are removed and LANG alone
        // decides. An empty lang sets LANG to "", which is the "no locale is set" case.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", lang.c_str(), 1);
        // argv[0] is the program path. The const_cast only suits execv's signature. The argument
        // strings outlive the exec call because args is still in scope.
        std::vector<char*> argv{const_cast<char*>(LUMORA_CHECK_PATH)};
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(LUMORA_CHECK_PATH, argv.data());
        // Reached only when execv fails.
        _exit(127);
    }
    RunResult result;
    int status = 0;
    // WIFEXITED is false when the child is killed by a signal, so that case keeps exitCode at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    // When the caller gives its own path for standard output (such as /dev/full), out stays empty.
    if (stdoutPath.empty())
        result.out = ReadWholeFile(outFile);
    result.err = ReadWholeFile(errFile);
    return result;
}

// Compares with a golden file; LUMORA_UPDATE_GOLDEN=1 rewrites the golden file instead.
void ExpectGolden(const std::string& actual, const std::string& name) {
    const std::string path = kGolden + "/" + name;
    // Only the variable's presence is tested, so even "0" rewrites the file. A rewriting run
    // returns without comparing and always passes.
    if (std::getenv("LUMORA_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, ReadWholeFile(path)) << "golden file " << path;
}

// Log lines after the header, with CR LF turned into LF.
std::string LogBody(const std::string& path) {
    std::string text = ReadWholeFile(path);
    std::string out;
    // Every CR is dropped, not just those before an LF.
    for (char c : text) {
        if (c != '\r')
            out += c;
    }
    const auto headerEnd = out.find('\n');
    EXPECT_TRUE(out.starts_with("*** Log for ")) << out;
    // The first line must be the "*** Log for " header, and everything after its newline is
    // returned. Text without any newline is returned whole.
    return headerEnd == std::string::npos ? out : out.substr(headerEnd + 1);
}

// The first three discs load with warnings. unknown_action fails to load (status 1) but still
// prints output, and that output is compared with its golden files as well.
TEST(LumoraCheck, PrintsTheProjectOfEachDisc) {
    struct Case {
        const char* disc;
        int exitCode;
    } const cases[] = {
        {"full", 5}, // loads with warnings
        {"upper", 5},
        {"no_inf", 5},
        {"unknown_action", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disc);
        const RunResult result = RunCheck({c.disc});
        EXPECT_EQ(result.exitCode, c.exitCode);
        ExpectGolden(result.out, std::string(c.disc) + ".json");
        ExpectGolden(result.err, std::string(c.disc) + ".stderr");
    }
}

// Each disc uses another spelling of the switch: the prefix may be "-" or "/" and the letter case
// does not matter. The log goes to a separate temporary folder, never inside the sample discs.
TEST(LumoraCheck, WritesTheLauncherLogLines) {
    struct Case {
        const char* disc;
        const char* logSwitch;
    } const cases[] = {
        {"full", "-log:"},
        {"upper", "/LOG:"},
        {"no_inf", "-Log:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disc);
        TempDisc logDir;
        const std::string logFile = logDir / "check.log";
        // A const char* plus std::string yields one std::string: the switch with the absolute log
        // path appended.
        const RunResult result = RunCheck({c.logSwitch + logFile, c.disc});
        EXPECT_EQ(result.exitCode, 5); // each disc has something to fix
        ExpectGolden(LogBody(logFile), std::string(c.disc) + ".log");
    }
}

// The log keeps the lines written before the error, with the base folder relative as given and the
// file found as autorun.inf. The exception line then names the error class and its message.
TEST(LumoraCheck, LogsTheLoadErrorAsAnExceptionLine) {
    TempDisc logDir;
    const RunResult result = RunCheck({"unknown_action", "-log:" + (logDir / "check.log")});
    EXPECT_EQ(result.exitCode, 1);
    const std::string body = LogBody(logDir / "check.log");
    EXPECT_TRUE(body.starts_with("Base folder: unknown_action\nAutoRun.inf: "
                                 "unknown_action/autorun.inf\nItems count: 1\n"
                                 "Starting Items Count: 1\nEntries count: 1\nItems count: 1\n"
                                 "[!] Exception occured "))
        << body;
    EXPECT_NE(body.find("EAutoRunError"), std::string::npos) << body;
    EXPECT_NE(body.find("Unknown autorun action"), std::string::npos) << body;
}

TEST(LumoraCheck, RelativeLogNameIsInTheCurrentFolder) {
    TempDisc work;
    // The disc is given by absolute path while the working folder is the empty temporary one, so
    // run.log can only have landed there because of its relative name.
    const RunResult result = RunCheck({"-log:run.log", kDiscs + "/upper"}, work.Path());
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_TRUE(std::filesystem::exists(work / "run.log"));
}

// A log switch without a value, placed before a valid "-log:late.log", still means no log at all:
// the working folder stays empty.
TEST(LumoraCheck, LogSwitchWithoutValueWritesNoLog) {
    for (const char* logSwitch : {"-log", "-log:"}) {
        TempDisc work;
        const RunResult result =
            RunCheck({logSwitch, "-log:late.log", kDiscs + "/upper"}, work.Path());
        EXPECT_EQ(result.exitCode, 5) << logSwitch;
        EXPECT_TRUE(std::filesystem::is_empty(work.Path())) << logSwitch;
    }
}

// Each usage error exits with 2 and prints nothing on standard output. stderr is compared by
// prefix, since more text may follow the message. A log switch alone names no disc, so it gets the
// usage text.
TEST(LumoraCheck, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } const cases[] = {
        {{},
         "usage: lumora-check DISC_FOLDER [-log:FILE] [--run N|start]\n"
         "       lumora-check --icon FILE[,INDEX] [--save-icon OUT]\n"},
        {{"-log:x.log"},
         "usage: lumora-check DISC_FOLDER [-log:FILE] [--run N|start]\n"
         "       lumora-check --icon FILE[,INDEX] [--save-icon OUT]\n"},
        {{"full", "upper"}, "lumora-check: more than one disc folder\n"},
        {{"full", "-verbose"}, "lumora-check: unknown switch -verbose\n"},
        {{"nowhere"}, "lumora-check: nowhere is not a folder\n"},
        {{"full/autorun.inf"}, "lumora-check: full/autorun.inf is not a folder\n"},
    };
    for (const auto& c : cases) {
        const RunResult result = RunCheck(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(result.err.starts_with(c.message)) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(LumoraCheck, FailedOutputIsAnError) {
    // Every write to /dev/full fails, so printing the project fails and the program must exit with
    // 3.
    const RunResult result = RunCheck({"full"}, kDiscs, "/dev/full");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("lumora-check: cannot write the project to the standard output\n"),
              std::string::npos)
        << result.err;
}

// A byte-order mark before text that is not UTF-8: the first section still loads, and the
// author learns that the file was read as Windows-1252.
TEST(LumoraCheck, WarnsWhenTheFileIsNotUtf8) {
    TempDisc disc;
    std::ofstream(disc / "autorun.inf", std::ios::binary)
        << "\xEF\xBB\xBF[Lumora Info]\r\nWindowTitle=Caf\xE9\r\n[MenuEntries]\r\nCount=0\r\n";
    const RunResult result = RunCheck({disc.Path()});
    EXPECT_EQ(result.exitCode, 5) << result.err;
    EXPECT_NE(result.out.find("Caf\xC3\xA9"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("not UTF-8: " + (disc / "autorun.inf")), std::string::npos)
        << result.err;
}

// What Windows Notepad saves as "Unicode" is read as such, without a warning.
TEST(LumoraCheck, ReadsUtf16WithoutAWarning) {
    TempDisc disc;
    std::ofstream(disc / "autorun.inf", std::ios::binary)
        << std::string("\xFF\xFE[\0L\0u\0m\0o\0r\0a\0 \0I\0n\0f\0o\0]\0\r\0\n\0"
                       "W\0i\0n\0d\0o\0w\0T\0i\0t\0l\0e\0=\0\xAC\x20\r\0\n\0",
                       62);
    const RunResult result = RunCheck({disc.Path()});
    // Its one warning is the empty menu.
    EXPECT_EQ(result.exitCode, 5) << result.err;
    EXPECT_NE(result.out.find("\xE2\x82\xAC"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find("not UTF-8"), std::string::npos) << result.err;
}

TEST(LumoraCheck, AbsoluteFolderWithTrailingSlash) {
    // The trailing slash is dropped from BaseFolder, and the icon path is joined under the folder
    // without it.
    const RunResult result = RunCheck({kDiscs + "/upper/"});
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_NE(result.out.find("\"BaseFolder\": \"" + kDiscs + "/upper\""), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\"CDIconFile\": \"" + kDiscs + "/upper/DISC.ICO\""),
              std::string::npos)
        << result.out;
}

// The disc checker: one mistake per disc, each with the warning it must give; a disc without
// mistakes gives none and exit status 0.
const std::string kGoodDisc = "[autorun]\r\n"                                              // 1
                              "open=LumoraMenuLauncher\r\n"                                // 2
                              "label=T10\r\n"                                              // 3
                              "[Lumora Info]\r\n"                                          // 4
                              "windowtitle=T10\r\n"                                        // 5
                              "MenuEntries.Count=1\r\n"                                    // 6
                              "MenuEntries.1.Title=Guide\r\n"                              // 7
                              "MenuEntries.1.Items.Count=1\r\n"                            // 8
                              "MenuEntries.1.Items.1.Type=OpenDocument\r\n"                // 9
                              "MenuEntries.1.Items.1.Action.FileName=docs\\guide.txt\r\n"; // 10

// Only the first occurrence is replaced. A pattern that is not found fails the calling test and
// returns the text unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A GIF of one pixel.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04"
                       "\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                       "D\x01\x00;",
                       43);

TEST(LumoraCheck, EachMistakeGivesItsWarning) {
    struct Case {
        const char* name;
        std::string inf;
        std::map<std::string, std::string> files;
        int exitCode;
        // Starts with ":" and the line number, or with ": " alone for problems of the whole file.
        std::string warning; // after "warning: DISC/autorun.inf"
    } const cases[] = {
        {"unknown key, a slip of the keyboard",
         kGoodDisc + "WindowTitel=T10\r\n",
         {},
         5,
         ":11: [Lumora Info] WindowTitel: unknown key; did you mean \"WindowTitle\"?"},
        {"unknown key of a menu entry",
         kGoodDisc + "MenuEntries.1.Titel=Guide\r\n",
         {},
         5,
         ":11: [Lumora Info] MenuEntries.1.Titel: unknown key; did you mean "
         "\"MenuEntries.1.Title\"?"},
        {"unknown key far from any name",
         kGoodDisc + "Sparkles=1\r\n",
         {},
         5,
         ":11: [Lumora Info] Sparkles: unknown key: the menu does not read it"},
        {"unknown key of [autorun]",
         Replace(kGoodDisc, "label=", "lable="),
         {},
         5,
         ":3: [autorun] lable: unknown key; did you mean \"label\"?"},
        {"unknown section",
         Replace(kGoodDisc, "[Lumora Info]", "[Lumora Inf]"),
         {},
         5,
         ":4: unknown section [Lumora Inf]; did you mean [Lumora Info]?"},
        {"font key without its switch",
         kGoodDisc + "CustomTextFont.Name=Verdana\r\n",
         {},
         5,
         ":11: [Lumora Info] CustomTextFont.Name: read only when UseCustomTextFont=1"},
        {"entry beyond the entry count",
         kGoodDisc + "MenuEntries.2.Title=Extra\r\n",
         {},
         5,
         ":11: [Lumora Info] MenuEntries.2.Title: beyond MenuEntries.Count (1): the menu does not "
         "read it"},
        {"item beyond the item count",
         kGoodDisc + "MenuEntries.1.Items.2.Type=Exit\r\n",
         {},
         5,
         ":11: [Lumora Info] MenuEntries.1.Items.2.Type: beyond MenuEntries.1.Items.Count (1)"},
        {"a disc that shows nothing and runs nothing",
         Replace(kGoodDisc, "MenuEntries.Count=1", "MenuEntries.Count=0"),
         {},
         5,
         ":6: [Lumora Info] MenuEntries.Count: the disc shows no window and runs nothing"},
        {"unknown action type",
         Replace(kGoodDisc, "Type=OpenDocument", "Type=OpenDocumnet"),
         {},
         1,
         ":9: [Lumora Info] MenuEntries.1.Items.1.Type: unknown action type \"OpenDocumnet\" (did "
         "you mean \"OpenDocument\"?); the types are NoAction, OpenDocument, OpenFolder, "
         "BrowseCD, Exit, OpenURL"},
        {"absolute path",
         Replace(kGoodDisc, "docs\\guide.txt", "C:\\docs\\guide.txt"),
         {},
         5,
         ":10: [Lumora Info] MenuEntries.1.Items.1.Action.FileName: absolute path "
         "\"C:\\docs\\guide.txt\""},
        {"a path above the disc's root",
         Replace(kGoodDisc, "docs\\guide.txt", "docs\\..\\..\\guide.txt"),
         {},
         5,
         ":10: [Lumora Info] MenuEntries.1.Items.1.Action.FileName: the path "
         "\"docs\\..\\..\\guide.txt\" leaves the disc"},
        {"another letter case than on the disc",
         Replace(kGoodDisc, "docs\\guide.txt", "DOCS\\Guide.TXT"),
         {},
         5,
         ":10: [Lumora Info] MenuEntries.1.Items.1.Action.FileName: the letter case differs from "
         "the name on the disc, \"docs/guide.txt\""},
        {"a background that does not decode",
         kGoodDisc + "BackgroundPictureRelativeFileName=back.jpg\r\n",
         {{"back.jpg", "not a JPEG at all"}},
         5,
         ":11: [Lumora Info] BackgroundPictureRelativeFileName: the picture \"back.jpg\" does not "
         "decode"},
        {"a metafile background that does not decode",
         kGoodDisc + "BackgroundPictureRelativeFileName=back.wmf\r\n",
         {{"back.wmf", ReadWholeFile(LUMORA_TEST_DATA_DIR "/metafile/truncated.wmf")}},
         5,
         ":11: [Lumora Info] BackgroundPictureRelativeFileName: the picture \"back.wmf\" does not "
         "decode"},
        {"a background in another format than its name says",
         kGoodDisc + "BackgroundPictureRelativeFileName=back.tif\r\n",
         {{"back.tif", kGif}},
         5,
         ":11: [Lumora Info] BackgroundPictureRelativeFileName: the picture \"back.tif\" is a GIF "
         "picture named .tif"},
        {"an icon file that does not decode",
         Replace(kGoodDisc, "label=T10", "label=T10\r\nicon=disc.ico"),
         {{"disc.ico", std::string("\0\0\1\0\1\0", 6)}},
         5,
         ":4: [autorun] icon: the icon \"disc.ico\" does not load: Stream read error"},
        {"a program without icons as the icon",
         Replace(kGoodDisc, "label=T10", "label=T10\r\nicon=setup.exe,0"),
         {{"setup.exe", "MZ" + std::string(100, '\0')}},
         5,
         ":4: [autorun] icon: the icon \"setup.exe\" does not load: Not a Windows program or "
         "library"},
        {"NUL bytes: not text",
         kGoodDisc + std::string("WindowWidth=4\0\0\r\n", 17),
         {},
         5,
         ": autorun.inf holds NUL bytes"},
        {"UTF-32",
         std::string("\xFF\xFE\0\0", 4) + kGoodDisc,
         {},
         5,
         ": autorun.inf is in UTF-32, an encoding the menu cannot decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDisc disc;
        // The guide is written on every disc, so the good disc's document exists and only the
        // case's own mistake is reported.
        disc.Write("docs/guide.txt", "Guide\n");
        disc.Write("autorun.inf", c.inf);
        for (const auto& [name, content] : c.files)
            disc.Write(name, content);
        const RunResult result = RunCheck({disc.Path()});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        const std::string expected = "warning: " + (disc / "autorun.inf") + c.warning;
        EXPECT_NE(result.err.find(expected), std::string::npos)
            << "expected: " << expected << "\nstderr: " << result.err;
        // With status 5 the JSON must also carry a non-empty Warnings array whose first element
        // has a Line field.
        if (c.exitCode == 5) {
            EXPECT_NE(result.out.find("\"Warnings\": [\n    {\n      \"Line\": "),
                      std::string::npos)
                << result.out;
        }
    }
}

TEST(LumoraCheck, DiscsWithoutMistakesGiveNoWarnings) {
    TempDisc good;
    good.Write("autorun.inf", kGoodDisc);
    good.Write("docs/guide.txt", "Guide\n");
    // The example disc in the source tree is held to the same standard as the generated good disc.
    const std::string example = LUMORA_TEST_DATA_DIR "/../../example-disc";
    for (const std::string& disc : {good.Path(), example}) {
        SCOPED_TRACE(disc);
        const RunResult result = RunCheck({disc});
        EXPECT_EQ(result.exitCode, 0);
        // The language line is the only one: it is no warning.
        EXPECT_EQ(result.err, "language: the locale \"en_US.UTF-8\" selects Default (no "
                              "en_US.lng or en.lng on the disc)\n");
        EXPECT_NE(result.out.find("\"Warnings\": []"), std::string::npos) << result.out;
    }
}

// The language the menu would select for the locale, from the disc's own language files.
TEST(LumoraCheck, SaysWhichLanguageTheLocaleSelects) {
    // The language files are stubs: only their names matter for selection.
    TempDisc disc;
    disc.Write("autorun.inf", kGoodDisc);
    disc.Write("docs/guide.txt", "Guide\n");
    disc.Write("de.lng", "[x]\r\n");
    disc.Write("pt_BR.lng", "[x]\r\n");
    disc.Write("pt.lng", "[x]\r\n");
    // An upper-case name is still found for the it_IT locale.
    disc.Write("IT.LNG", "[x]\r\n"); // named on Windows
    struct Case {
        const char* lang;
        const char* language;
        const char* line;
    } const cases[] = {
        {"de_DE.UTF-8", "de", "the locale \"de_DE.UTF-8\" selects de (de.lng)"},
        {"pt_BR.UTF-8", "pt_BR", "the locale \"pt_BR.UTF-8\" selects pt_BR (pt_BR.lng)"},
        {"pt_PT.UTF-8", "pt", "the locale \"pt_PT.UTF-8\" selects pt (pt.lng)"},
        {"fr_FR.UTF-8", "Default",
         "the locale \"fr_FR.UTF-8\" selects Default (no fr_FR.lng or fr.lng on the disc)"},
        {"it_IT.UTF-8", "it", "the locale \"it_IT.UTF-8\" selects it (IT.LNG)"},
        {"C", "Default", "the locale \"C\" selects Default"},
        {"", "Default", "no locale is set (LC_ALL, LC_MESSAGES, LANG): Default is selected"},
    };
    // The full locale name is tried before the language alone: pt_PT has no file, so it falls back
    // to pt.lng. The "C" locale selects Default without naming any files, and an empty LANG gives
    // the no-locale line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const RunResult result = RunCheck({disc.Path()}, kDiscs, "", c.lang);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "language: " + std::string(c.line) + "\n");
        EXPECT_NE(result.out.find("\"Language\": {\n    \"Locale\": \"" + std::string(c.lang) +
                                  "\",\n    \"Language\": \"" + c.language + "\"\n  },"),
                  std::string::npos)
            << result.out;
    }
}

// A language file's values are lists of lines: a blank outside double quotes starts a new line
// and a double quote left open loses the value's last character. Written as the program writes
// them (quoted where needed, lines separated by commas), they give no warning.
TEST(LumoraCheck, WarnsOfLanguageValuesThatReadOtherwiseThanMeant) {
    TempDisc disc;
    disc.Write("autorun.inf", kGoodDisc);
    disc.Write("docs/guide.txt", "Guide\n");
    disc.Write("DE.LNG", "[LauncherMenuAppForm]\r\n"                  // 1
                         "BrowseCDAction.Caption=&CD durchsuchen\r\n" // 2
                         "ExitAction.Caption=&Beenden\r\n"            // 3
                         "Caption=\"Was m\xC3\xB6"
                         "chten Sie tun?\"\r\n"                                 // 4
                         "Panel1.Hint=\"Zeile eins\",\"Zeile zwei\" , drei\r\n" // 5
                         "Label1.Caption=\"Sag \"\"Hallo\"\"\"\r\n"             // 6
                         "Label2.Caption=\"Offen\r\n"                           // 7
                         "Label3.Caption=\"Eins\"zwei\r\n"                      // 8
                         "[MessageBox]\r\n"                                     // 9
                         "mbYes=&Ja\r\n"                                        // 10
                         "mbNo= \"&Nein\" \r\n");                               // 11
    disc.Write("fr.lng", "[LauncherMenuAppForm]\r\n"
                         "ExitAction.Caption=&Quitter le menu\r\n");
    const RunResult result = RunCheck({disc.Path()});
    EXPECT_EQ(result.exitCode, 5) << result.err;
    const std::string de = "warning: " + disc.Path() + "/DE.LNG:";
    // The whole of stderr is compared: DE.LNG's warnings in line order, then fr.lng's, then the
    // language line last.
    EXPECT_EQ(result.err,
              de +
                  "2: [LauncherMenuAppForm] BrowseCDAction.Caption: reads as 2 lines, \"&CD\", "
                  "\"durchsuchen\": a blank outside double quotes starts a new line (put the "
                  "text in double quotes to keep it on one line)\n" +
                  de +
                  "7: [LauncherMenuAppForm] Label2.Caption: a double quote is not closed: "
                  "the last character is dropped (reads \"Offe\")\n" +
                  de +
                  "8: [LauncherMenuAppForm] Label3.Caption: reads as 2 lines, \"Eins\", "
                  "\"zwei\": a blank outside double quotes starts a new line (put the text "
                  "in double quotes to keep it on one line)\n" +
                  "warning: " + disc.Path() +
                  "/fr.lng:2: [LauncherMenuAppForm] ExitAction.Caption: reads as 3 lines, "
                  "\"&Quitter\", \"le\", \"menu\": a blank outside double quotes starts a new "
                  "line (put the text in double quotes to keep it on one line)\n"
                  "language: the locale \"en_US.UTF-8\" selects Default (no en_US.lng or "
                  "en.lng on the disc)\n");
    // In the JSON, a warning's text names the file without its folder.
    EXPECT_NE(result.out.find("\"Text\": \"DE.LNG: reads as 2 lines"), std::string::npos)
        << result.out;
}

// Metafiles show as the background and as the disc's icon, as the menu draws them.
TEST(LumoraCheck, MetafilePicturesShowWithoutWarnings) {
    // The icon is a WMF and the background an EMF, both taken from the test data. Neither may give
    // a warning, and the disc exits with 0.
    TempDisc disc;
    disc.Write("autorun.inf", Replace(kGoodDisc, "label=T10", "label=T10\r\nicon=disc.wmf") +
                                  "BackgroundPictureRelativeFileName=back.emf\r\n");
    disc.Write("docs/guide.txt", "Guide\n");
    disc.Write("back.emf", ReadWholeFile(LUMORA_TEST_DATA_DIR "/metafile/picture.emf"));
    disc.Write("disc.wmf", ReadWholeFile(LUMORA_TEST_DATA_DIR "/metafile/picture.wmf"));
    const RunResult result = RunCheck({disc.Path()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;
}

TEST(LumoraCheck, PathsThroughLinksAndOversizedFiles) {
    TempDisc outside;
    outside.Write("secret.txt", "outside\n");
    TempDisc disc;
    disc.Write("autorun.inf", Replace(kGoodDisc, "docs\\guide.txt", "docs\\link.txt"));
    std::filesystem::create_directories(disc / "docs");
    // The link lies inside the disc but points to a file in another temporary folder.
    std::filesystem::create_symlink(outside / "secret.txt", disc / "docs/link.txt");
    RunResult result = RunCheck({disc.Path()});
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_NE(result.err.find(":10: [Lumora Info] MenuEntries.1.Items.1.Action.FileName: the path "
                              "\"docs\\link.txt\" leads outside the disc through a symbolic link"),
              std::string::npos)
        << result.err;

    // Larger than the menu reads: the file is sparse, so the test writes almost nothing.
    TempDisc large;
    large.Write("autorun.inf", kGoodDisc);
    // (64u << 20) + 1 is 67108865 bytes, one byte over 64 MiB. resize_file pads with zeros, which
    // most file systems store sparsely.
    std::filesystem::resize_file(large / "autorun.inf", (64u << 20) + 1);
    result = RunCheck({large.Path()});
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_NE(result.err.find("warning: " + (large / "autorun.inf") +
                              ": autorun.inf is too large to load (67108865 bytes"),
              std::string::npos)
        << result.err;
}

TEST(LumoraCheck, HelpNamesTheExitStatusOfWarnings) {
    // Help goes to standard output and exits with 0.
    const RunResult result = RunCheck({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("5 loaded with warnings"), std::string::npos) << result.out;
}

} // namespace
} // namespace lumora
