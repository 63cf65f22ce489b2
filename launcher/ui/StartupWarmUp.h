#pragma once

#include "LauncherMenu.h"
#include "TextMeasurer.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumora {

// Work the menu needs before its first paint, done ahead on a thread of its own while the main
// thread starts the application (display, session bus, the disc's files): first the system's font
// configuration, the dearest single step before any text can be measured; once the application
// object exists, Qt's font database and the application font's height; once the project is read,
// the texts the window will measure in fonts it does not show, and the background picture. The
// main thread takes each result where it would otherwise do the same work, and only waits there.
class TStartupWarmUp : public TTextMeasurer {
  public:
    // Starts reading the font configuration at once; may come before the application object.
    // With a single processor to run on, starts nothing: every step is then done on the spot.
    TStartupWarmUp();
    // Waits for the thread.
    ~TStartupWarmUp() override;
    TStartupWarmUp(const TStartupWarmUp&) = delete;
    TStartupWarmUp& operator=(const TStartupWarmUp&) = delete;

    // Once the application object exists: loads the font database and measures the application
    // font. Once only.
    void ApplicationStarted();
    // Once the project is read: measures the texts and reads the background picture at path
    // (none when empty). Once only; implies ApplicationStarted.
    void PrepareMenu(const std::string& backgroundPath, std::vector<TLabelMeasure> measures = {});
    // The picture at path as LoadBackgroundPicture reads it: the one read ahead when the path is
    // the one prepared (once; a second call reads again), otherwise read now.
    QImage BackgroundPicture(const std::string& path);
    // As TTextMeasurer's; what was measured ahead is handed over.
    int FontHeight(const QFont& font) override;
    int LabelHeight(const QFont& font, const QString& text) override;
    // Hands the window the picture and the heights prepared here.
    void ServeWindow(TLauncherMenuForm& form);
    // Ends the thread after what it has been given, and waits for it; call before the
    // application object goes.
    void Finish();
    // Whether a thread works ahead (until Finish).
    bool WorksAhead() const;

    // What the thread is given once the project is read, and what it hands back.
    struct TMenuRequest {
        std::string BackgroundPath;
        std::vector<TLabelMeasure> Measures;
    };
    struct TMeasured {
        QFont Font;
        QString Text; // empty for the font's own height
        int Height = 0;
    };

  private:
    // Each set once: that the application exists (false: it never will), then what the menu
    // needs (nothing: no menu).
    std::promise<bool> started_;
    std::promise<std::optional<TMenuRequest>> menu_;
    bool startedSet_ = false;
    bool menuSet_ = false;
    std::string preparedPath_;
    std::future<QImage> preparedPicture_;
    std::shared_future<std::vector<TMeasured>> fontHeights_;  // the application font's
    std::shared_future<std::vector<TMeasured>> labelHeights_; // the menu's requests
    std::thread thread_;
};

} // namespace lumora
