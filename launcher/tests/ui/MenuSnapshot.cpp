// lumora_menu_snapshot DISC OUT.png: opens DISC's menu window as the launcher would and saves a
// picture of it, for looking at the window under Xvfb or offscreen. lumora_menu_snapshot --box
// OUT.png saves the start-up error box and a confirmation box the same way.
#include "DlgUtils.h"
#include "LauncherMenu.h"
#include "LauncherStartup.h"
#include "project/WizardProject.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // --box is tested first because it also takes three arguments; any other three-argument call
    // is read as DISC OUT.png.
    if (argc == 3 && std::string(argv[1]) == "--box") {
        const QString out = QString::fromLocal8Bit(argv[2]);
        std::unique_ptr<lumora::TMyMessageForm> error(lumora::CreateMessageBox(
            "Error starting CD: Unknown autorun action", lumora::TMsgDlgKind::Error, lumora::mbOK));
        std::unique_ptr<lumora::TMyMessageForm> ask(lumora::CreateMessageBox(
            "No program on this computer opens PDF documents.\r\nDo you want to see a list of "
            "free PDF readers?",
            lumora::TMsgDlgKind::Confirmation, lumora::mbYes | lumora::mbNo, "Key"));
        error->show();
        ask->show();
        bool saved = false;
        // The 300 ms single-shot lets both boxes be shown and laid out before the grab. The &&
        // skips the second save if the first fails, and the exit code is 0 only when both are
        // saved.
        QTimer::singleShot(300, [&] {
            saved = error->grab().save(out + "-error.png") && ask->grab().save(out + "-ask.png");
            QApplication::quit();
        });
        QApplication::exec();
        return saved ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumora_menu_snapshot DISC OUT.png\n");
        return 2;
    }
    // The disc path is made absolute before the launcher name is appended to it.
    const std::string disc = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toStdString();
    lumora::TAutoRunProject project;
    const std::vector<std::string> args;
    // StartLauncher gets no arguments. Any outcome other than ShowMenu means there is no window to
    // picture.
    if (lumora::StartLauncher(project, args, disc + "/LumoraMenuLauncher") !=
        lumora::TStartupOutcome::ShowMenu) {
        std::fprintf(stderr, "no menu on %s\n", disc.c_str());
        return 1;
    }
    lumora::TLauncherMenuAppForm form(project, disc);
    form.show();
    bool saved = false;
    QTimer::singleShot(300, [&] {
        saved = form.grab().save(QString::fromLocal8Bit(argv[2]));
        QApplication::quit();
    });
    QApplication::exec();
    // Size and text height are printed after the loop ends, so a caller can tell at what scale the
    // picture was taken.
    std::printf("%s: %dx%d, text height %d\n", argv[2], form.width(), form.height(),
                form.TextHeight());
    std::fflush(stdout);
    return saved ? 0 : 1;
}
