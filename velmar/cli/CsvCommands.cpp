/*
 * Implements the two CSV commands on top of the shared file helpers. Export reads a .bin or .json,
 * turns its channels into CSV text and writes it atomically. Import reads a base configuration,
 * merges a CSV into it and writes the result through the validating writer. Both check their
 * arguments before opening any file, and report file problems with status 2 and content problems
 * with 1.
 */
#include "CliCommands.h"
#include "ConfigFiles.h"
#include "data/AtomicFile.h"
#include "data/ChannelCsv.h"

#include <algorithm>
#include <iostream>

namespace velmar::cli {
namespace {

// Some rows were skipped; the output was written with the others.
constexpr int kExitSomeSkipped = 3;

// Anything starting with "--" counts, so a file whose name begins that way cannot be passed as an
// argument.
bool IsOption(const std::string& arg) {
    return arg.starts_with("--");
}

} // namespace

int RunExportCsv(const Args& args) {
    if (args.size() != 2 || IsOption(args[0]) || IsOption(args[1])) {
        return UsageError("export-csv: expected FILE OUT.csv (FILE .bin or .json)");
    }
    // A CSV written over an image file by swapped arguments would lose it.
    if (KindOf(args[1]) != FileKind::Csv) {
        return UsageError("export-csv: '" + args[1] + "' is not a .csv file");
    }
    EditorContents contents;
    RadioImage image{};
    if (auto failure = ReadConfigFile(args[0], contents, image)) {
        return FileError(*failure);
    }
    std::string csv;
    if (auto message = ExportChannelsCsv(contents, csv)) {
        std::cerr << *message << '\n';
        return kExitFailed;
    }
    if (auto failure = WriteFileAtomically(args[1], csv)) {
        return FileError(*failure);
    }
    // Counts newline-ended lines and drops one, e.g. 17 lines report 16 channels.
    const auto lines = std::count(csv.begin(), csv.end(), '\n');
    std::cout << "Exported " << lines - 1 << " channels to " << args[1] << '\n';
    return kExitOk;
}

int RunImportCsv(const Args& args) {
    bool renumber = false;
    Args files;
    // Options may sit anywhere among the files, and repeating --renumber does no harm.
    for (const std::string& arg : args) {
        if (arg == "--renumber") {
            renumber = true;
        } else if (IsOption(arg)) {
            return UsageError("import-csv: unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 3) {
        return UsageError("import-csv: expected BASE IN.csv OUT [--renumber]");
    }
    const std::string& basePath = files[0];
    const std::string& csvPath = files[1];
    const std::string& outPath = files[2];
    // Checked before any file is read, so a wrong output name fails without opening the base.
    if (KindOf(outPath) != FileKind::Bin && KindOf(outPath) != FileKind::Json) {
        return UsageError("import-csv: '" + outPath + "' is neither a .bin nor a .json file");
    }
    EditorContents base;
    // For a .bin base, image keeps the base's bytes for the write at the end; for a .json base it
    // stays value-initialized.
    RadioImage image{};
    if (auto failure = ReadConfigFile(basePath, base, image)) {
        return FileError(*failure);
    }
    std::string text;
    if (auto failure = ReadCsvFile(csvPath, text)) {
        return FileError(*failure);
    }
    const CsvImport result = ImportChannelsCsv(text, base, renumber);
    if (result.fileError) {
        return FileError("'" + csvPath + "': " + *result.fileError);
    }
    for (const std::string& line : result.skipped) {
        std::cerr << line << '\n';
    }
    for (const std::string& note : result.notes) {
        std::cerr << "note: " << note << '\n';
    }
    // An empty list with no rows does not fail here; only a list where every row was skipped does.
    if (result.rows > 0 && result.imported == 0) {
        std::cerr << "velmar-cli: no row of '" << csvPath << "' could be imported\n";
        return kExitFailed;
    }
    const SaveOutcome outcome = WriteConfigFile(outPath, result.contents, image);
    switch (outcome.kind) {
    case SaveOutcome::Kind::Saved:
        break;
    case SaveOutcome::Kind::Invalid:
        std::cerr << outcome.message << '\n';
        return kExitFailed;
    case SaveOutcome::Kind::WriteFailed:
        return FileError(outcome.message);
    }
    std::cout << "Imported " << result.imported << " of " << result.rows << " rows into " << outPath
              << '\n';
    // Status 3 says OUT was written even though the rows listed above were left out.
    return result.skipped.empty() ? kExitOk : kExitSomeSkipped;
}

} // namespace velmar::cli
