#pragma once

#include <QFont>
#include <QImage>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace lumora {

// Work the menu needs before its first paint, done ahead on a thread of its own while the main
// thread starts the application (display, session bus, the disc's files): first the system's font
// configuration, the dearest single step before any text can be measured; once the application
// object exists, Qt's font database and the application font's height; once the project is read,
// the background picture. Each step is shared with the main thread, which only waits where it
// would otherwise do the same work.
class TStartupWarmUp {
  public:
    // Starts reading the font configuration at once; may come before the application object.
    TStartupWarmUp();
    // Waits for the thread.
    ~TStartupWarmUp();
    TStartupWarmUp(const TStartupWarmUp&) = delete;
    TStartupWarmUp& operator=(const TStartupWarmUp&) = delete;

    // Once the application object exists: loads the font database and measures the application
    // font. Once only.
    void ApplicationStarted();
    // Once the project is read: reads the background picture at path (none when empty). Once
    // only; implies ApplicationStarted.
    void PrepareMenu(const std::string& backgroundPath);
    // The picture at path as LoadBackgroundPicture reads it: the one read ahead when the path is
    // the one prepared (once; a second call reads again), otherwise read now.
    QImage BackgroundPicture(const std::string& path);
    // QFontMetrics(font).height(): measured ahead when font is the application font.
    int FontHeight(const QFont& font);
    // Ends the thread after what it has been given, and waits for it; call before the
    // application object goes.
    void Finish();

  private:
    // Each set once: that the application exists (false: it never will), then the background's
    // path (nothing: no menu).
    std::promise<bool> started_;
    std::promise<std::optional<std::string>> menuPath_;
    bool startedSet_ = false;
    bool menuPathSet_ = false;
    std::string preparedPath_;
    std::future<QImage> preparedPicture_;
    // The application font and its height, as the thread measured them (nothing without one).
    std::shared_future<std::optional<std::pair<QFont, int>>> applicationFont_;
    std::thread thread_;
};

} // namespace lumora
