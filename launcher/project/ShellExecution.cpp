/*
 * Hands files, programs and addresses to the desktop shell and turns its results into log lines
 * and error boxes. OpenDocumentFile is the main path: under a busy cursor it makes the base folder
 * current, resolves and classifies the file, then starts a program directly, fails early for a
 * viewer rule, or asks LauncherShell() to execute it. After the busy cursor ends it picks a report
 * mode and hands the result to ReportShellResult, which builds its text with CleanSystemMessage,
 * SystemErrorText and CouldNotOpenText. SplitParameters and FileExtension are standalone text
 * helpers.
 */
#include "project/ShellExecution.h"

#include "project/AutoRunPaths.h"
#include "project/AutorunViewers.h"
#include "project/LauncherUser.h"
#include "project/ProgramFiles.h"
#include "project/WaitCursor.h"
#include "support/LauncherLogging.h"
#include "support/TextUtils.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace lumora {

namespace {

constexpr std::array<std::string_view, 7> kExecutableExtensions{"exe", "com", "bat", "cmd",
                                                                "pif", "scf", "scr"};
constexpr std::size_t kMaxMessageLength = 256;

// What the desktop itself shows when it cannot open a file and nobody asked it to keep quiet:
// the choice of a program when none is associated, else the error.
void ShowDesktopOwnError(const TShellResult& result, const std::string& path,
                         const std::string& item) {
    // No association opens the choice of a program instead of an error box, and nothing else is
    // shown.
    if (result.Code == kErrorNoAssociation) {
        OpenWithDialog(path);
        return;
    }
    const std::string text = CleanSystemMessage(result.Text);
    // The cleaned shell text is preferred; when cleaning leaves it empty, the text for the code is
    // used.
    LauncherUser().ShowError(
        CouldNotOpenText(item, text.empty() ? SystemErrorText(result.Code) : text));
}

// A program file for this system, started directly in its own folder.
TShellResult RunProgram(const std::string& fullPath, TProgramKind kind,
                        const std::string& parameters) {
    // The working folder is the file's own folder, not the base folder that OpenDocumentFile made
    // current.
    return StartProgram(ProgramArguments(fullPath, kind, parameters), ContainingFolder(fullPath));
}

} // namespace

bool IsExecutableExtension(std::string_view extension) {
    for (std::string_view known : kExecutableExtensions) {
        if (SameTextAscii(known, extension))
            return true;
    }
    return false;
}

std::string FileExtension(std::string_view fileName) {
    // Only the name part is searched, so a full stop in a folder name is ignored: "dir.x\readme"
    // gives "", "a/b.tar.gz" gives "gz" and "notes." gives "".
    const auto slash = fileName.find_last_of("\\/");
    const std::string_view name =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string CleanSystemMessage(std::string_view text) {
    // text[cut] is the first byte dropped; backing up while it is a continuation byte (10xxxxxx)
    // moves the cut to the start of its sequence, so a 3-byte character at 255..257 is dropped
    // whole and 255 bytes remain.
    if (text.size() > kMaxMessageLength) {
        std::size_t cut = kMaxMessageLength;
        // Never leave half of a UTF-8 sequence behind.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut);
    }
    // Bytes up to 32 cover space, tab, CR and LF, so "No such file or directory.\n" becomes "No
    // such file or directory".
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.'))
        text.remove_suffix(1);
    return std::string(text);
}

std::string SystemErrorText(std::uint32_t code) {
    // Checked before the range test, so this code keeps its own text whatever its value.
    if (code == kErrorNoAssociation)
        return kNoAssociationText;
    // A code above 0x7FFFFFFF would turn negative as an int, so it never reaches the errno lookup.
    if (code == 0 || code > 0x7FFFFFFF)
        return "Unknown error";
    const TShellResult result = TShellResult::FromErrno(static_cast<int>(code));
    // glibc answers "Unknown error N" for a code it has no text for.
    if (result.Text.empty() || result.Text.starts_with("Unknown error"))
        return "Unknown error";
    return CleanSystemMessage(result.Text);
}

std::string ShownPath(std::string_view path) {
    std::string shown(path);
    for (char& c : shown) {
        if (c == '\\')
            c = '/';
    }
    return shown;
}

std::string CouldNotOpenText(const std::string& item, const std::string& message) {
    if (item.empty())
        return message;
    return "Could not open " + ShownPath(item) + ": " + message;
}

void ReportShellResult(const TShellResult& result, int mode, const std::string& item) {
    if (result.Success) {
        LogLine("Success");
        return;
    }
    // The code's own text is used only when no shell text survives cleaning.
    std::string message = CleanSystemMessage(result.Text);
    if (message.empty())
        message = SystemErrorText(result.Code);
    // The code is printed as eight hex digits, so code 2 logs as "Error: $00000002" followed by
    // the message. The line is written in every mode; the mode only decides the error box.
    LogFmt("Error: $%08X %s", static_cast<unsigned>(result.Code), message.c_str());
    if (mode == kReportAll ||
        (mode == kReportUnlessNoAssociation && result.Code != kErrorNoAssociation))
        LauncherUser().ShowError(CouldNotOpenText(item, message));
}

TShellResult ShellOpen(const std::string& target) {
    TShellRequest request;
    request.Target = target;
    return LauncherShell().Execute(request);
}

TOpenDocumentResult OpenDocumentFile(const std::string& baseFolder, const std::string& fileName,
                                     const std::string& parameters, bool viewerSetUp,
                                     const std::string& verb, TAutorunWindowState windowState,
                                     std::optional<int> reportMode) {
    TShellResult result;
    bool executed = false;
    bool ranProgram = false;
    std::string fullPath;
    TProgramKind kind = TProgramKind::Document;
    {
        TWaitCursor wait;
        // chdir changes the current folder of the whole process, and it stays changed after
        // return. A failure skips the rest of the block and is reported with its errno.
        if (chdir(baseFolder.c_str()) != 0) {
            result = TShellResult::FromErrno(errno);
        } else {
            fullPath = ResolveDiscPath(baseFolder, fileName);
            kind = ClassifyFile(fullPath);
            // An empty verb and "open" in any letter case both mean the default action.
            const bool defaultVerb = verb.empty() || SameTextAscii(verb, "open");
            if (defaultVerb &&
                (kind == TProgramKind::Program || kind == TProgramKind::ShellScript)) {
                result = RunProgram(fullPath, kind, parameters);
                ranProgram = true;
            } else if (viewerSetUp && verb.empty() && access(fullPath.c_str(), F_OK) != 0) {
                // A document missing from the disc needs no program but the file: told as
                // such, not as a program to look for.
                result = TShellResult::FromErrno(errno);
            } else if (viewerSetUp && verb.empty() &&
                       !LauncherShell().HasAssociatedProgram(fullPath)) {
                // The type has no program: the result is NoAssociation, nothing is started, and
                // the viewer rule decides what follows.
                result = TShellResult::NoAssociation();
            } else {
                result = LauncherShell().Execute({fullPath, verb, parameters, windowState});
                // executed marks that the desktop itself tried the file; only then may its own
                // error be owed to the user.
                executed = true;
            }
        }
    }
    // A Windows program that no handler on this desktop starts gets one clear message instead
    // of a choice of unrelated programs.
    const bool windowsProgramRefused = executed && kind == TProgramKind::WindowsProgram &&
                                       !result.Success && result.Code == kErrorNoAssociation;
    // Code 8 is not kErrorNoAssociation, so outcome.NoAssociation stays false and no viewer rule
    // takes over; the message reaches the user through kReportAll below.
    if (windowsProgramRefused)
        result = {false, kErrorNoWindowsPrograms, kNoWindowsProgramsText};
    // The desktop shows nothing by itself; what it would show comes after the busy cursor.
    else if (executed && !viewerSetUp && !result.Success)
        ShowDesktopOwnError(result, fullPath, fileName);

    TOpenDocumentResult outcome;
    outcome.Success = result.Success;
    outcome.NoAssociation = !result.Success && result.Code == kErrorNoAssociation;
    // With a viewer rule, report unless there is no association; when the desktop executed the
    // file, nothing more is shown (its own error was shown above); otherwise, as after a failed
    // chdir with no viewer rule, every failure is reported.
    int mode = viewerSetUp ? kReportUnlessNoAssociation : (executed ? kReportNothing : kReportAll);
    // Nobody but us tells of a program that did not start.
    if (ranProgram || windowsProgramRefused)
        mode = kReportAll;
    // A caller's mode overrides all of the above, including the kReportAll for a started program.
    if (reportMode)
        mode = *reportMode;
    ReportShellResult(result, mode, fileName);
    return outcome;
}

// For example, a "b c" d gives a, b c and d; "a""b" gives a"b; an unclosed quote keeps the rest,
// blanks included, in one argument.
std::vector<std::string> SplitParameters(std::string_view parameters) {
    std::vector<std::string> args;
    std::string current;
    bool started = false;
    bool quoted = false;
    std::size_t i = 0;
    while (i < parameters.size()) {
        const char c = parameters[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (started)
                args.push_back(std::move(current));
            current.clear();
            started = false;
            ++i;
            continue;
        }
        // Set before quotes are handled, so "" still yields one empty argument.
        started = true;
        if (c == '\\') {
            std::size_t n = 0;
            while (i + n < parameters.size() && parameters[i + n] == '\\')
                ++n;
            // Three backslashes and a quote give one backslash and a literal quote; two give one
            // backslash, and the quote is left for the next round to toggle grouping.
            if (i + n < parameters.size() && parameters[i + n] == '"') {
                current.append(n / 2, '\\');
                if (n % 2 == 1) {
                    current += '"';
                    i += n + 1;
                } else {
                    i += n; // the quote groups, next round
                }
            } else {
                current.append(n, '\\');
                i += n;
            }
            continue;
        }
        if (c == '"') {
            // A doubled quote is a literal quote only inside quotes; outside, "" opens and then
            // closes a group.
            if (quoted && i + 1 < parameters.size() && parameters[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (started)
        args.push_back(std::move(current));
    return args;
}

} // namespace lumora
