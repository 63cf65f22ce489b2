#include "StartupWarmUp.h"

#include "SWUtils.h"

#include <QApplication>
#include <QFontDatabase>
#include <exception>
#include <fontconfig/fontconfig.h>
#include <sched.h>
#include <system_error>

namespace lumora {

namespace {

using TMeasured = TStartupWarmUp::TMeasured;
using TMenuRequest = TStartupWarmUp::TMenuRequest;

struct TResults {
    std::promise<std::vector<TMeasured>> FontHeights;
    std::promise<std::vector<TMeasured>> LabelHeights;
    std::promise<QImage> Picture;
};

// Sets what is not set yet to nothing: the main thread then does that work itself.
void SetRest(TResults& results) {
    try {
        results.FontHeights.set_value({});
    } catch (const std::future_error&) {
    }
    try {
        results.LabelHeights.set_value({});
    } catch (const std::future_error&) {
    }
    try {
        results.Picture.set_value(QImage());
    } catch (const std::future_error&) {
    }
}

void WarmUp(std::future<bool> started, std::future<std::optional<TMenuRequest>> menu,
            TResults results) {
    try {
        // Later readers of the configuration (Qt's font database among them) share this one.
        FcInit();
        if (!started.get()) {
            SetRest(results);
            return;
        }
        QFontDatabase::families();
        // A disc's fonts are often missing here: the window then takes the application's (the
        // system's) family, whose list of fallback families (one of fontconfig's dearest
        // queries) Qt keeps for every thread. Measuring the font fills that list.
        const QFont applicationFont = QApplication::font();
        TTextMeasurer measurer;
        results.FontHeights.set_value(
            {{applicationFont, QString(), measurer.FontHeight(applicationFont)}});
        const std::optional<TMenuRequest> request = menu.get();
        if (!request) {
            SetRest(results);
            return;
        }
        std::vector<TMeasured> labels;
        for (const TLabelMeasure& measure : request->Measures) {
            const QFont font = ToQFont(measure.Font, applicationFont.family());
            const QString text = QString::fromStdString(measure.Text);
            labels.push_back({font, text, measurer.LabelHeight(font, text)});
        }
        results.LabelHeights.set_value(std::move(labels));
        results.Picture.set_value(request->BackgroundPath.empty()
                                      ? QImage()
                                      : LoadBackgroundPicture(request->BackgroundPath));
    } catch (...) {
        SetRest(results);
    }
}

// With one processor to run on, a second thread would only take turns with the main one.
bool TwoProcessorsOrMore() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) != 0)
        return std::thread::hardware_concurrency() > 1;
    return CPU_COUNT(&processors) > 1;
}

// What the thread measured, once it has been given the work (it cannot come otherwise);
// nothing without a thread.
const std::vector<TMeasured>& Measured(const std::shared_future<std::vector<TMeasured>>& results,
                                       bool given) {
    static const std::vector<TMeasured> none;
    return given && results.valid() ? results.get() : none;
}

} // namespace

TStartupWarmUp::TStartupWarmUp() {
    if (!TwoProcessorsOrMore())
        return; // the main thread does every step when it comes to it
    TResults results;
    preparedPicture_ = results.Picture.get_future();
    fontHeights_ = results.FontHeights.get_future().share();
    labelHeights_ = results.LabelHeights.get_future().share();
    try {
        thread_ =
            std::thread(WarmUp, started_.get_future(), menu_.get_future(), std::move(results));
    } catch (const std::system_error&) {
        // No thread: as with one processor.
        preparedPicture_ = {};
        fontHeights_ = {};
        labelHeights_ = {};
    }
}

bool TStartupWarmUp::WorksAhead() const {
    return thread_.joinable();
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

void TStartupWarmUp::PrepareMenu(const std::string& backgroundPath,
                                 std::vector<TLabelMeasure> measures) {
    if (menuSet_)
        return;
    ApplicationStarted();
    menuSet_ = true;
    preparedPath_ = backgroundPath;
    menu_.set_value(TMenuRequest{backgroundPath, std::move(measures)});
}

QImage TStartupWarmUp::BackgroundPicture(const std::string& path) {
    if (!path.empty() && path == preparedPath_ && preparedPicture_.valid()) {
        QImage picture = preparedPicture_.get();
        if (!picture.isNull())
            return picture;
        // Nothing came of it there (or the thread gave up): read here, as without it.
    }
    return LoadBackgroundPicture(path);
}

int TStartupWarmUp::FontHeight(const QFont& font) {
    for (const TMeasured& measured : Measured(fontHeights_, startedSet_)) {
        if (measured.Font == font)
            return measured.Height;
    }
    return TTextMeasurer::FontHeight(font);
}

int TStartupWarmUp::LabelHeight(const QFont& font, const QString& text) {
    for (const TMeasured& measured : Measured(labelHeights_, menuSet_)) {
        if (measured.Font == font && measured.Text == text)
            return measured.Height;
    }
    return TTextMeasurer::LabelHeight(font, text);
}

void TStartupWarmUp::ServeWindow(TLauncherMenuForm& form) {
    form.SetPictureLoader([this](const std::string& path) { return BackgroundPicture(path); });
    form.SetTextMeasurer(this);
}

void TStartupWarmUp::Finish() {
    if (!startedSet_) {
        startedSet_ = true;
        started_.set_value(false);
    }
    if (!menuSet_) {
        menuSet_ = true;
        menu_.set_value(std::nullopt);
    }
    if (thread_.joinable())
        thread_.join();
}

} // namespace lumora
