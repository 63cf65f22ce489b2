#include "ChannelPages.h"
#include "CliCommands.h"
#include "data/AtomicFile.h"
#include "data/PrintHeader.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <cstdlib>
#include <iostream>

namespace velmar::cli {
namespace {

// Dots per inch of the PDF's drawing (the PDF writer's own default).
constexpr int kPdfResolution = 1200;

} // namespace

int RunPrint(const Args& args) {
    std::string input;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--pdf") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                return UsageError("print: --pdf needs a file name");
            }
            output = args[++i];
        } else if (args[i].starts_with("--")) {
            return UsageError("print: unknown option '" + args[i] + "'");
        } else if (input.empty()) {
            input = args[i];
        } else {
            return UsageError("print: too many arguments");
        }
    }
    if (input.empty() || output.empty()) {
        return UsageError("print: expected INPUT --pdf OUT.pdf");
    }
    EditorContents contents;
    if (const auto failure = ReadEditorInput(input, contents)) {
        std::cerr << "velmar-cli: " << *failure << '\n';
        return kExitUsage;
    }

    // Fonts and painting need a GUI application, but never a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "velmar-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    // Drawn in memory, then written as every other file is: whole or not at all, and what a
    // killed writer left beside the target goes with the next write.
    const ChannelPagesPdf pdf = DrawChannelPagesPdf(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                    QPageLayout::Millimeter),
        kPdfResolution, QStringLiteral("velmar-cli"), PrintHeaderLines(contents), contents);
    const int pages = pdf.pages;
    if (pages == 0) {
        std::cerr << "velmar-cli: '" << output << "': cannot draw the pages\n";
        return kExitUsage;
    }
    if (const auto failure = WriteFileAtomically(output, pdf.bytes)) {
        std::cerr << "velmar-cli: " << *failure << '\n';
        return kExitUsage;
    }
    std::cout << "Printed " << pages << (pages == 1 ? " page" : " pages") << " to " << output
              << '\n';
    return kExitOk;
}

} // namespace velmar::cli
