#include "StartupWarmUp.h"

#include "LauncherMenu.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <exception>
#include <fontconfig/fontconfig.h>
#include <system_error>

namespace lumora {

namespace {

using TMeasuredFont = std::optional<std::pair<QFont, int>>;

void WarmUp(std::future<bool> started, std::promise<TMeasuredFont> applicationFont,
            std::future<std::optional<std::string>> menuPath, std::promise<QImage> picture) {
    try {
        // Later readers of the configuration (Qt's font database among them) share this one.
        FcInit();
        if (started.get()) {
            QFontDatabase::families();
            // A disc's fonts are often missing here: the window then takes the application's
            // (the system's) family, whose list of fallback families (one of fontconfig's dearest
            // queries) Qt keeps for every thread. Measuring the font fills that list.
            const QFont font = QApplication::font();
            applicationFont.set_value(std::pair(font, QFontMetrics(font).height()));
        } else {
            applicationFont.set_value(std::nullopt);
        }
        const std::optional<std::string> backgroundPath = menuPath.get();
        picture.set_value(backgroundPath && !backgroundPath->empty()
                              ? LoadBackgroundPicture(*backgroundPath)
                              : QImage());
    } catch (...) {
        // Whatever is not set yet is done by the main thread.
        try {
            applicationFont.set_value(std::nullopt);
        } catch (const std::future_error&) {
        }
        picture.set_exception(std::current_exception());
    }
}

} // namespace

TStartupWarmUp::TStartupWarmUp() {
    std::promise<QImage> picture;
    preparedPicture_ = picture.get_future();
    std::promise<TMeasuredFont> applicationFont;
    applicationFont_ = applicationFont.get_future().share();
    try {
        thread_ = std::thread(WarmUp, started_.get_future(), std::move(applicationFont),
                              menuPath_.get_future(), std::move(picture));
    } catch (const std::system_error&) {
        // No thread: the main thread does every step when it comes to it.
        preparedPicture_ = {};
        applicationFont_ = {};
    }
}

TStartupWarmUp::~TStartupWarmUp() {
    Finish();
}

void TStartupWarmUp::ApplicationStarted() {
    if (startedSet_)
        return;
    startedSet_ = true;
    started_.set_value(true);
}

void TStartupWarmUp::PrepareMenu(const std::string& backgroundPath) {
    if (menuPathSet_)
        return;
    ApplicationStarted();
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

int TStartupWarmUp::FontHeight(const QFont& font) {
    if (startedSet_ && applicationFont_.valid()) {
        const TMeasuredFont& measured = applicationFont_.get();
        if (measured && measured->first == font)
            return measured->second;
    }
    return QFontMetrics(font).height();
}

void TStartupWarmUp::Finish() {
    if (!startedSet_) {
        startedSet_ = true;
        started_.set_value(false);
    }
    if (!menuPathSet_) {
        menuPathSet_ = true;
        menuPath_.set_value(std::nullopt);
    }
    if (thread_.joinable())
        thread_.join();
}

} // namespace lumora
