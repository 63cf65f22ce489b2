#include "StartupWarmUp.h"

#include "LauncherMenu.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <exception>
#include <fontconfig/fontconfig.h>
#include <system_error>

namespace lumora {

namespace {

void WarmUp(std::future<std::optional<std::string>> menuPath, std::promise<QImage> picture) {
    // Later readers of the configuration (Qt's font database among them) share this one.
    FcInit();
    const std::optional<std::string> backgroundPath = menuPath.get();
    if (!backgroundPath) {
        picture.set_value(QImage());
        return;
    }
    try {
        QFontDatabase::families();
        // A disc's fonts are often missing here: the window then takes the system's font,
        // whose list of fallback families (one of fontconfig's dearest queries) Qt keeps for
        // every thread. Measuring it here fills that list.
        QFontMetrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).height();
        picture.set_value(backgroundPath->empty() ? QImage()
                                                  : LoadBackgroundPicture(*backgroundPath));
    } catch (...) {
        picture.set_exception(std::current_exception());
    }
}

} // namespace

TStartupWarmUp::TStartupWarmUp() {
    std::promise<QImage> picture;
    preparedPicture_ = picture.get_future();
    try {
        thread_ = std::thread(WarmUp, menuPath_.get_future(), std::move(picture));
    } catch (const std::system_error&) {
        // No thread: the main thread does every step when it comes to it.
        preparedPicture_ = {};
    }
}

TStartupWarmUp::~TStartupWarmUp() {
    Finish();
}

void TStartupWarmUp::PrepareMenu(const std::string& backgroundPath) {
    if (menuPathSet_)
        return;
    menuPathSet_ = true;
    preparedPath_ = backgroundPath;
    menuPath_.set_value(backgroundPath);
}

QImage TStartupWarmUp::BackgroundPicture(const std::string& path) {
    if (!path.empty() && path == preparedPath_ && preparedPicture_.valid()) {
        try {
            return preparedPicture_.get();
        } catch (...) {
            // Failed on the thread (out of memory, say): read again here, as without it.
        }
    }
    return LoadBackgroundPicture(path);
}

void TStartupWarmUp::Finish() {
    if (!menuPathSet_) {
        menuPathSet_ = true;
        menuPath_.set_value(std::nullopt);
    }
    if (thread_.joinable())
        thread_.join();
}

} // namespace lumora
