// lumora_menu_startup_bench DISC [RUNS]: time from starting a process to the first paint of the
// menu window on DISC, against a bare Qt window started the same way. Each run starts this
// program again in a child mode; the child writes the CPU time it has used to a pipe when its
// window first paints (the CPU figure depends far less on other load of the machine).
// Prints figures; asserts nothing. Instructions to the first paint:
//   valgrind --tool=callgrind lumora_menu_startup_bench --child menu DISC 1
#include "LauncherMenu.h"
#include "LauncherStartup.h"
#include "QtLauncherUser.h"
#include "StartupWarmUp.h"
#include "project/GioShell.h"
#include "project/LauncherShell.h"
#include "project/WizardProject.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Reports the first paint of a widget on the pipe, then ends the event loop.
class TFirstPaint : public QObject {
  public:
    explicit TFirstPaint(int fd) : fd_(fd) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, [this] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                const double cpuMs =
                    1000.0 * static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
                if (write(fd_, &cpuMs, sizeof cpuMs) != sizeof cpuMs)
                    std::perror("write");
                // Ends here, so that an instruction count of the child (callgrind, with fd 1)
                // covers exactly the start to the first paint.
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    int fd_;
    bool done_ = false;
};

// The menu starts as the program does (LumoraMenuLauncher.cpp), its warm-up thread included.
int RunChild(const std::string& mode, const std::string& disc, int fd) {
    std::optional<lumora::TStartupWarmUp> warmUp;
    if (mode == "menu")
        warmUp.emplace();
    int argc = 1;
    char name[] = "lumora_menu_startup_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    if (warmUp)
        warmUp->ApplicationStarted();
    TFirstPaint probe(fd);
    if (mode == "bare") {
        QWidget window;
        window.resize(421, 398);
        window.installEventFilter(&probe);
        window.show();
        return QApplication::exec();
    }
    lumora::TGioShell shell;
    lumora::TQtLauncherUser user;
    lumora::SetLauncherShell(&shell);
    lumora::SetLauncherUser(&user);
    lumora::TAutoRunProject project;
    const std::vector<std::string> args;
    if (lumora::StartLauncher(project, args, disc + "/LumoraMenuLauncher") !=
        lumora::TStartupOutcome::ShowMenu) {
        warmUp->Finish(); // its thread uses the application object
        return 1;
    }
    warmUp->PrepareMenu(lumora::BackgroundPicturePath(project),
                        lumora::LabelMeasuresAhead(project));
    lumora::TLauncherMenuAppForm form(project, disc);
    warmUp->ServeWindow(form);
    form.installEventFilter(&probe);
    form.show();
    const int status = QApplication::exec();
    lumora::SetLauncherUser(nullptr);
    lumora::SetLauncherShell(nullptr);
    warmUp->Finish();
    return status;
}

struct TRun {
    double wallMs = -1; // from fork to the first paint; negative on failure
    double cpuMs = -1;  // the child's CPU until then
};

TRun TimeOne(const char* self, const char* mode, const std::string& disc) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execl(self, self, "--child", mode, disc.c_str(), fd.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    double cpuMs = 0;
    const ssize_t got = read(fds[0], &cpuMs, sizeof cpuMs);
    const auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != sizeof cpuMs)
        return {};
    return {std::chrono::duration<double, std::milli>(end - start).count(), cpuMs};
}

// The median, or a negative value when a run failed.
double Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    if (times.empty() || times.front() < 0) {
        std::printf("%-28s failed\n", what);
        return -1;
    }
    std::printf("%-28s median %7.1f ms   min %7.1f ms   max %7.1f ms   (%zu runs)\n", what,
                times[times.size() / 2], times.front(), times.back(), times.size());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--child")
        return RunChild(argv[2], argv[3], std::atoi(argv[4]));
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: lumora_menu_startup_bench DISC [RUNS]\n");
        return 2;
    }
    const std::string disc = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toStdString();
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 10;
    std::vector<double> bare;
    std::vector<double> menu;
    std::vector<double> bareCpu;
    std::vector<double> menuCpu;
    std::vector<double> pairRatios;
    for (int i = 0; i < runs; ++i) {
        // Each pair runs back to back, in turns first, so that a machine whose speed drifts
        // (a shared host) weighs on both alike.
        TRun bareRun;
        TRun menuRun;
        if (i % 2 == 0) {
            bareRun = TimeOne(argv[0], "bare", disc);
            menuRun = TimeOne(argv[0], "menu", disc);
        } else {
            menuRun = TimeOne(argv[0], "menu", disc);
            bareRun = TimeOne(argv[0], "bare", disc);
        }
        pairRatios.push_back(
            bareRun.wallMs > 0 && menuRun.wallMs > 0 ? menuRun.wallMs / bareRun.wallMs : -1);
        bare.push_back(bareRun.wallMs);
        menu.push_back(menuRun.wallMs);
        bareCpu.push_back(bareRun.cpuMs);
        menuCpu.push_back(menuRun.cpuMs);
    }
    std::printf("start to first paint, platform %s\n",
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default");
    const double bareMedian = Report("bare Qt window", bare);
    const double menuMedian = Report("menu window (example disc)", menu);
    if (bareMedian > 0 && menuMedian > 0) {
        const double ratio = menuMedian / bareMedian;
        std::printf("menu window against the bare Qt window: %.2f x (goal <= 1.30: %s)\n", ratio,
                    ratio <= 1.3 ? "met" : "NOT met");
    }
    std::sort(pairRatios.begin(), pairRatios.end());
    if (!pairRatios.empty() && pairRatios.front() > 0) {
        const double pairMedian = pairRatios[pairRatios.size() / 2];
        std::printf("median of the %zu pairs' ratios: %.2f x (quartiles %.2f-%.2f; goal <= 1.30: "
                    "%s)\n",
                    pairRatios.size(), pairMedian, pairRatios[pairRatios.size() / 4],
                    pairRatios[pairRatios.size() * 3 / 4], pairMedian <= 1.3 ? "met" : "NOT met");
    }
    const double bareCpuMedian = Report("CPU: bare Qt window", bareCpu);
    const double menuCpuMedian = Report("CPU: menu window", menuCpu);
    if (bareCpuMedian > 0 && menuCpuMedian > 0)
        std::printf("CPU until the first paint, menu against bare: %.2f x\n",
                    menuCpuMedian / bareCpuMedian);
    return 0;
}
