// lumora-check DISC_FOLDER [-log:FILE] [--run N|start]: loads the disc's autorun.inf as the
// launcher does and prints the project as JSON; on stderr it lists what the disc author should
// fix. With --run it runs a menu entry (or the starting items) on the desktop instead, talking
// to the user on the console. With --icon it reads an icon file or a program's icon group.
#include "DiscCheck.h"
#include "IconCheck.h"
#include "LanguageCheck.h"
#include "PictureProbes.h"
#include "ProjectJson.h"
#include "project/AutoRunPaths.h"
#include "project/ConsoleUser.h"
#include "project/GioShell.h"
#include "project/LauncherProject.h"
#include "project/WizardProject.h"
#include "support/AppVersion.h"
#include "support/CmdLineUtils.h"
#include "support/LauncherLogging.h"
#include "support/LocaleLanguage.h"
#include "support/NewLangUtils.h"
#include "support/TextUtils.h"
#include "support/Utf16Text.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using namespace lumora;

constexpr int kExitLoaded = 0;
constexpr int kExitLoadFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitOutputFailed = 3;
constexpr int kExitNoSuchEntry = 4;
constexpr int kExitLoadedWithWarnings = 5;

const char* const kUsage = "usage: lumora-check DISC_FOLDER [-log:FILE] [--run N|start]\n"
                           "       lumora-check --icon FILE[,INDEX] [--save-icon OUT]\n";

const char* const kHelpMore =
    "\n"
    "Loads DISC_FOLDER/autorun.inf as the menu does and prints the project as JSON; what the\n"
    "disc's author should fix goes to standard error and into the JSON's Warnings.\n"
    "  -log:FILE     write the launcher's log lines to FILE\n"
    "  --run N|start run the first item of menu entry N, or the starting items\n"
    "  --icon FILE[,INDEX]  read an icon file or a program's icon group\n"
    "  --save-icon OUT      write the icon read as an icon file\n"
    "Exit status: 0 loaded without warnings, 1 does not load, 2 usage error, 3 output failed,\n"
    "4 no such menu entry, 5 loaded with warnings.\n";

bool IsLogSwitch(const std::string& arg) {
    if (!IsCmdLineSwitch(arg))
        return false;
    const auto colon = arg.find(':');
    return SameTextAscii(
        std::string_view(arg).substr(1, colon == std::string::npos ? std::string::npos : colon - 1),
        "log");
}

// The folder as given, without trailing slashes; a root folder keeps its slash.
std::string BaseFolderOf(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// --run N: the first item of menu entry N (counted from 1); --run start: the starting items.
// The desktop opens what the item names; boxes, questions and Open With use the console.
int RunItems(TAutoRunProject& project, const std::string& which) {
    TAutoRunItems* items = nullptr;
    if (which == "start") {
        items = &project.StartingItems();
    } else {
        std::size_t number = 0;
        const char* end = which.data() + which.size();
        const auto parsed = std::from_chars(which.data(), end, number);
        if (parsed.ec == std::errc() && parsed.ptr == end && number >= 1 &&
            number <= project.MenuEntries().Count())
            items = &project.MenuEntries().Item(number - 1).Items();
    }
    if (!items) {
        std::cerr << "lumora-check: no menu entry " << which << " (the disc has "
                  << project.MenuEntries().Count() << ")\n";
        return kExitNoSuchEntry;
    }
    TGioShell shell;
    TConsoleUser user(&std::cin, std::cerr, isatty(STDIN_FILENO) == 0);
    SetLauncherShell(&shell);
    SetLauncherUser(&user);
    items->ExecuteFirst();
    SetLauncherUser(nullptr);
    SetLauncherShell(nullptr);
    return kExitLoaded;
}

// The launcher reads a file that is not valid UTF-8 as Windows-1252; the author should know,
// as other characters than intended may show.
bool WarnWhenNotUtf8(const std::string& path) {
    constexpr std::size_t kMaxCheckedBytes = 64u << 20; // what the launcher reads at most
    const auto bytes = ReadFileBytes(path, kMaxCheckedBytes);
    // UTF-16 with its mark is read as what it is; only other text may fall back.
    if (!bytes || Utf16MarkOf(*bytes) != TTextEncoding::Bytes || DecodesAsUtf8(*bytes))
        return false;
    std::cerr << "not UTF-8: " << path
              << " is read as Windows-1252 (save it as UTF-8 to keep its characters)\n";
    return true;
}

// "warning: FILE:LINE: [Section] Key: text", the line left out when the mistake has none.
std::string WarningLine(const std::string& iniPath, const TDiscWarning& warning) {
    std::string line = "warning: " + iniPath;
    if (warning.Line > 0)
        line += ":" + std::to_string(warning.Line);
    line += ": ";
    if (!warning.Key.empty())
        line += "[" + warning.Section + "] " + warning.Key + ": ";
    return line + warning.Text;
}

nlohmann::ordered_json WarningJson(int line, const std::string& section, const std::string& key,
                                   const std::string& text) {
    nlohmann::ordered_json json;
    json["Line"] = line;
    json["Section"] = section;
    json["Key"] = key;
    json["Text"] = text;
    return json;
}

// The language the menu would select for the user's locale, as a line for the author and as
// the JSON's Language object.
std::string LanguageLine(const std::string& locale, const std::string& language,
                         const std::string& folder) {
    if (locale.empty())
        return "language: no locale is set (LC_ALL, LC_MESSAGES, LANG): Default is selected";
    std::string line = "language: the locale \"" + locale + "\" selects ";
    if (language != "Default")
        return line + language + " (" +
               std::filesystem::path(ExistingLanguageFile(folder, language)).filename().string() +
               ")";
    line += "Default";
    const std::vector<std::string> candidates = LocaleLanguageCandidates(locale);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        line += (i == 0 ? " (no " : " or ") + candidates[i] + ".lng";
    return candidates.empty() ? line : line + " on the disc)";
}

int Run(const std::vector<std::string>& args) {
    if (IsIconCheck(args))
        return RunIconCheck(args);
    std::optional<std::string> folder;
    std::optional<std::string> runWhich;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--run" || arg.starts_with("--run=")) {
            if (arg == "--run" && i + 1 == args.size()) {
                std::cerr << "lumora-check: --run needs an entry number or start\n" << kUsage;
                return kExitUsage;
            }
            runWhich = arg == "--run" ? args[++i] : arg.substr(6);
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage << kHelpMore;
            return kExitLoaded;
        }
        if (arg == "--version") {
            std::cout << "lumora-check " << AppVersionText() << "\n";
            return kExitLoaded;
        }
        if (IsLogSwitch(arg))
            continue;
        // "/" starts a switch for the launcher, but here it is most often an absolute folder.
        if (arg.starts_with('-')) {
            std::cerr << "lumora-check: unknown switch " << arg << "\n" << kUsage;
            return kExitUsage;
        }
        if (folder) {
            std::cerr << "lumora-check: more than one disc folder\n" << kUsage;
            return kExitUsage;
        }
        folder = arg;
    }
    if (!folder || folder->empty()) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(*folder, ec)) {
        std::cerr << "lumora-check: " << *folder << " is not a folder\n";
        return kExitUsage;
    }

    ApplyLogSwitch(args);

    TAutoRunProject project;
    std::vector<TReadProblem> problems;
    std::vector<TReadKey> reads;
    int status = kExitLoaded;
    std::string failure;
    std::string baseFolder = BaseFolderOf(*folder);
    std::string iniShown = CombinePath(baseFolder, "autorun.inf");
    bool warned = false;
    try {
        // Running an item changes into the disc's folder first, so a relative folder would be
        // joined to itself: the run works from the absolute one.
        if (runWhich)
            baseFolder = AbsoluteFolder(baseFolder);
        const std::string iniPath = ResolveDiscPath(baseFolder, "autorun.inf");
        iniShown = iniPath;
        if (!std::filesystem::exists(iniPath, ec)) {
            std::cerr << "missing file: " << CombinePath(baseFolder, "autorun.inf")
                      << " (the launcher shows no menu)\n";
            warned = true;
        } else {
            warned = WarnWhenNotUtf8(iniPath);
        }
        LoadLauncherProject(project, baseFolder, &problems, &reads);
        if (!project.HasMenu())
            LogLine("No menu defined in autorun.inf");
    } catch (const std::exception& error) {
        LogException(error);
        failure = error.what();
        status = kExitLoadFailed;
    }

    const bool loaded = status == kExitLoaded;
    const std::vector<TDiscWarning> warnings =
        CheckDisc(baseFolder, loaded ? &project : nullptr, reads, WindowPictureProbes());
    auto jsonWarnings = nlohmann::ordered_json::array();
    for (const TReadProblem& problem : problems) {
        const std::string text = "unreadable value: [" + problem.Section + "] " + problem.Key +
                                 " = " + problem.Value + ": " + problem.Problem;
        std::cerr << text << "\n";
        jsonWarnings.push_back(WarningJson(0, problem.Section, problem.Key, text));
    }
    for (const TDiscWarning& warning : warnings) {
        std::cerr << WarningLine(iniShown, warning) << "\n";
        jsonWarnings.push_back(
            WarningJson(warning.Line, warning.Section, warning.Key, warning.Text));
    }
    if (!loaded) {
        std::cerr << "lumora-check: " << failure << "\n";
        return status;
    }
    for (const std::string& line : FindMissingFiles(project)) {
        std::cerr << line << "\n";
        jsonWarnings.push_back(WarningJson(0, "", "", line));
    }
    for (const TLanguageFileWarning& found : CheckLanguageFiles(baseFolder)) {
        std::cerr << WarningLine(found.File, found.Warning) << "\n";
        const std::string name = std::filesystem::path(found.File).filename().string();
        jsonWarnings.push_back(WarningJson(found.Warning.Line, found.Warning.Section,
                                           found.Warning.Key, name + ": " + found.Warning.Text));
    }
    warned = warned || !jsonWarnings.empty();
    if (runWhich)
        return RunItems(project, *runWhich);
    const std::string locale = MessagesLocale();
    const std::string language = LanguageForLocale(baseFolder, locale);
    std::cerr << LanguageLine(locale, language, baseFolder) << "\n";
    nlohmann::ordered_json json = ProjectToJson(project);
    json["Language"] = {{"Locale", locale}, {"Language", language}};
    json["Warnings"] = std::move(jsonWarnings);
    std::cout << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n"
              << std::flush;
    if (!std::cout) {
        std::cerr << "lumora-check: cannot write the project to the standard output\n";
        return kExitOutputFailed;
    }
    return warned ? kExitLoadedWithWarnings : kExitLoaded;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(CmdLineArguments(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "lumora-check: " << error.what() << "\n";
        return kExitLoadFailed;
    }
}
