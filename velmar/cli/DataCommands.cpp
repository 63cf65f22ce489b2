/*
 * Implements show, validate and save, plus the ReadEditorInput entry point, on top of the
 * image-file, JSON and validation routines. Inputs become editor contents through one of two
 * private readers. Image files go through the image reader, and its raw image is thrown away; JSON
 * goes through a size-bounded read and a parse. show prints either JSON or a padded text table,
 * and commands that print to standard output pass their status through Flushed, so a failed write
 * changes the exit code.
 */
#include "CliCommands.h"
#include "data/EditorJson.h"
#include "data/FileCommands.h"
#include "data/ImageFile.h"
#include "data/Validation.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

namespace velmar::cli {
namespace {

// Editor contents files are a few kilobytes; anything far larger is refused unread.
constexpr std::size_t kMaxJsonBytes = 1 << 20;

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    // std::equal walks the suffix against the last suffix.size() characters of text and folds the
    // case of each byte, e.g. ".Json" against ".json" compares equal.
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// Reports a file problem: message on stderr, exit code for usage and file errors.
int FileFailure(const std::string& message) {
    std::cerr << "velmar-cli: " << message << '\n';
    return kExitUsage;
}

// Output that could not be written (a full disk) is a failure, not a success.
int Flushed(int exitCode) {
    // The flush comes first because buffered output reports a failed write only once it is pushed
    // out, and that failure sets the error state tested next.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "velmar-cli: cannot write to standard output\n";
        return kExitUsage;
    }
    return exitCode;
}

std::optional<std::string> ReadEditorFile(const std::string& path, EditorContents& contents) {
    std::string text;
    // Reading kMaxJsonBytes + 1 bytes is what lets the size test spot a file longer than 1048576
    // bytes.
    if (auto failure = ReadFileStart(path, kMaxJsonBytes + 1, text)) {
        return failure;
    }
    if (text.size() > kMaxJsonBytes) {
        return "'" + path + "': too large for editor contents";
    }
    if (auto failure = EditorFromJson(text, contents)) {
        return "'" + path + "': " + *failure;
    }
    return std::nullopt;
}

std::optional<std::string> ReadImageAsEditor(const std::string& path, EditorContents& contents) {
    // The image is a local scratch buffer; only the decoded editor contents leave this function.
    RadioImage image{};
    return OpenImageFile(path, image, contents);
}

} // namespace

std::optional<std::string> ReadEditorInput(const std::string& path, EditorContents& contents) {
    if (EndsWithNoCase(path, ".bin")) {
        return ReadImageAsEditor(path, contents);
    }
    if (EndsWithNoCase(path, ".json")) {
        return ReadEditorFile(path, contents);
    }
    return "'" + path + "' is neither a .bin nor a .json file";
}

namespace {

void PrintTable(const EditorContents& contents, std::ostream& out) {
    // Starts at 8, the width of "Radio ID", which is printed in the same label column after the
    // settings.
    std::size_t labelWidth = std::string_view("Radio ID").size();
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        labelWidth = std::max(labelWidth, SettingLabel(static_cast<Setting>(i)).size());
    }
    out << "Settings\n";
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const auto setting = static_cast<Setting>(i);
        const auto text = SelectedText(contents, setting);
        out << "  " << std::left << std::setw(static_cast<int>(labelWidth)) << SettingLabel(setting)
            << "  " << (text ? *text : "(none)") << '\n';
    }
    out << "  " << std::left << std::setw(static_cast<int>(labelWidth)) << "Radio ID"
        << "  " << contents.radioId << "\n\nChannels\n";

    // Each column is as wide as its header or its longest cell in any row, so the header line and
    // all rows line up.
    std::size_t widths[kColumnCount];
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        widths[c] = ColumnLabel(static_cast<Column>(c)).size();
        for (const ChannelRow& row : contents.rows) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    const auto printRow = [&](std::string_view number, const auto& cellText) {
        std::ostringstream line;
        // Channel numbers are right-aligned in four places, e.g. "  12", under a right-aligned
        // "Ch".
        line << std::right << std::setw(4) << number;
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            line << "  " << std::left << std::setw(static_cast<int>(widths[c])) << cellText(c);
        }
        std::string text = line.str();
        // The padding of the last column would leave trailing blanks, so they are cut; the number
        // is never blank, so find_last_not_of never yields npos here.
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    };
    printRow("Ch", [](std::size_t c) { return ColumnLabel(static_cast<Column>(c)); });
    for (std::size_t n = 1; n <= kRowCount; ++n) {
        const ChannelRow& row = contents.rows[n - 1];
        printRow(std::to_string(n), [&row](std::size_t c) { return std::string_view(row[c]); });
    }
}

} // namespace

int RunShow(const Args& args) {
    bool json = false;
    std::optional<std::string> file;
    for (const std::string& arg : args) {
        // --json may come before or after the file.
        if (arg == "--json") {
            json = true;
        } else if (arg.starts_with("--")) {
            return UsageError("show: unknown option '" + arg + "'");
        } else if (file) {
            return UsageError("show: too many arguments");
        } else {
            file = arg;
        }
    }
    if (!file) {
        return UsageError("show: missing FILE.bin");
    }
    EditorContents contents;
    // There is no extension check here: any path is read as an image file.
    if (auto failure = ReadImageAsEditor(*file, contents)) {
        return FileFailure(*failure);
    }
    if (json) {
        std::cout << EditorToJson(contents);
    } else {
        PrintTable(contents, std::cout);
    }
    return Flushed(kExitOk);
}

int RunValidate(const Args& args) {
    if (args.size() != 1 || args[0].starts_with("--")) {
        return UsageError("validate: expected one INPUT (.bin or .json)");
    }
    const std::string& input = args[0];
    EditorContents contents;
    std::optional<std::string> failure;
    // The extension chooses the reader; any other extension is a usage error, raised before a file
    // is opened.
    if (EndsWithNoCase(input, ".bin")) {
        failure = ReadImageAsEditor(input, contents);
    } else if (EndsWithNoCase(input, ".json")) {
        failure = ReadEditorFile(input, contents);
    } else {
        return UsageError("validate: '" + input + "' is neither a .bin nor a .json file");
    }
    if (failure) {
        return FileFailure(*failure);
    }
    if (const auto message = ValidateAll(contents)) {
        // The validation message goes to standard output with status 1, which scripts can tell
        // apart from file errors, which go to stderr with status 2.
        std::cout << *message << '\n';
        return Flushed(kExitFailed);
    }
    // The notices never make the check fail; they are shown for the dealer to judge.
    for (const std::string& notice : AdvisoryNotices(contents)) {
        std::cout << "notice: " << notice << '\n';
    }
    return Flushed(kExitOk);
}

int RunSave(const Args& args) {
    if (args.size() != 2 || args[0].starts_with("--") || args[1].starts_with("--")) {
        return UsageError("save: expected EDITOR.json OUT.bin");
    }
    EditorContents contents;
    if (auto failure = ReadEditorFile(args[0], contents)) {
        return FileFailure(*failure);
    }
    // save reads no .bin, so the image it encodes into starts value-initialized.
    RadioImage image{};
    const SaveOutcome outcome = SaveEditorToFile(contents, args[1], image);
    switch (outcome.kind) {
    case SaveOutcome::Kind::Saved:
        return kExitOk;
    case SaveOutcome::Kind::Invalid:
        std::cerr << outcome.message << '\n';
        return kExitFailed;
    case SaveOutcome::Kind::WriteFailed:
        // Leaves the switch so that the write failure is reported as a file problem with status 2.
        break;
    }
    return FileFailure(outcome.message);
}

} // namespace velmar::cli
