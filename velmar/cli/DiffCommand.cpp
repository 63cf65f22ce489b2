#include "CliCommands.h"
#include "ConfigFiles.h"
#include "data/ChannelCsv.h"
#include "data/ConfigDiff.h"

#include <iostream>

namespace velmar::cli {
namespace {

// A channel list carries no settings: it takes them from the other side, so that only the
// channels are compared, or a 50-tone panel when both sides are lists.
std::optional<std::string> ReadSide(const std::string& path, const EditorContents* settingsFrom,
                                    EditorContents& contents) {
    if (KindOf(path) != FileKind::Csv) {
        RadioImage image{};
        return ReadConfigFile(path, contents, image);
    }
    EditorContents base;
    if (settingsFrom != nullptr) {
        base = *settingsFrom;
    } else {
        base.Selection(Setting::CtcssCode) = 1;
    }
    std::string text;
    if (auto failure = ReadCsvFile(path, text)) {
        return failure;
    }
    CsvImport result = ImportChannelsCsv(text, base, false);
    if (result.fileError) {
        return "'" + path + "': " + *result.fileError;
    }
    for (const std::string& line : result.skipped) {
        std::cerr << "velmar-cli: '" << path << "': " << line << '\n';
    }
    contents = std::move(result.contents);
    return std::nullopt;
}

} // namespace

int RunDiff(const Args& args) {
    if (args.size() != 2 || args[0].starts_with("--") || args[1].starts_with("--")) {
        return UsageError("diff: expected A B (.bin, .json or .csv)");
    }
    for (const std::string& path : args) {
        if (KindOf(path) == FileKind::Other) {
            return UsageError("diff: '" + path + "' is not a .bin, .json or .csv file");
        }
    }
    const bool csvA = KindOf(args[0]) == FileKind::Csv;
    EditorContents a, b;
    // The side that has settings is read first, so that a list can take them.
    if (csvA) {
        if (auto failure = ReadSide(args[1], nullptr, b)) {
            return FileError(*failure);
        }
        const bool csvB = KindOf(args[1]) == FileKind::Csv;
        if (auto failure = ReadSide(args[0], csvB ? nullptr : &b, a)) {
            return FileError(*failure);
        }
    } else {
        if (auto failure = ReadSide(args[0], nullptr, a)) {
            return FileError(*failure);
        }
        if (auto failure = ReadSide(args[1], &a, b)) {
            return FileError(*failure);
        }
    }
    const std::vector<std::string> lines = DiffContents(a, b);
    for (const std::string& line : lines) {
        std::cout << line << '\n';
    }
    std::cout.flush();
    if (!std::cout) {
        return FileError("cannot write to standard output");
    }
    return lines.empty() ? kExitOk : kExitFailed;
}

} // namespace velmar::cli
