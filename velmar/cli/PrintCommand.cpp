#include "ChannelPages.h"
#include "CliCommands.h"
#include "data/PrintHeader.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <cstdlib>
#include <iostream>

namespace velmar::cli {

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

    // Written beside the target and renamed over it only once complete.
    QSaveFile file(QString::fromStdString(output));
    if (!file.open(QIODevice::WriteOnly)) {
        std::cerr << "velmar-cli: '" << output << "': " << file.errorString().toStdString() << '\n';
        return kExitUsage;
    }
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("Tervane T10"));
        writer.setCreator(QStringLiteral("velmar-cli"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        pages = PaintChannelPages(writer, PrintHeaderLines(contents), contents);
    }
    if (pages == 0 || !file.commit()) {
        std::cerr << "velmar-cli: '" << output << "': "
                  << (pages == 0 ? std::string("cannot draw the pages")
                                 : file.errorString().toStdString())
                  << '\n';
        return kExitUsage;
    }
    std::cout << "Printed " << pages << (pages == 1 ? " page" : " pages") << " to " << output
              << '\n';
    return kExitOk;
}

} // namespace velmar::cli
