#pragma once

#include <QImage>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace lumora {

// Work the menu needs before its first paint, done ahead on a thread of its own while the main
// thread starts the application (display, session bus, the disc's files): first the system's font
// configuration, the dearest single step before any text can be measured; then, once the project
// is read, Qt's font database and the background picture. Each step is shared with the main
// thread, which only waits where it would otherwise do the same work itself.
class TStartupWarmUp {
  public:
    // Starts reading the font configuration at once; may come before the application object.
    TStartupWarmUp();
    // Waits for the thread.
    ~TStartupWarmUp();
    TStartupWarmUp(const TStartupWarmUp&) = delete;
    TStartupWarmUp& operator=(const TStartupWarmUp&) = delete;

    // Once the application object exists and the project is read: loads the font database and
    // reads the background picture at backgroundPath (none when empty). Once only.
    void PrepareMenu(const std::string& backgroundPath);
    // The picture at path as LoadBackgroundPicture reads it: the one read ahead when the path is
    // the one prepared (once; a second call reads again), otherwise read now.
    QImage BackgroundPicture(const std::string& path);
    // Waits until the thread has ended; call before the application object goes. Without
    // PrepareMenu the thread ends after the font configuration.
    void Finish();

  private:
    // Set once: the background's path by PrepareMenu (empty: none), nothing by Finish.
    std::promise<std::optional<std::string>> menuPath_;
    bool menuPathSet_ = false;
    std::string preparedPath_;
    std::future<QImage> preparedPicture_;
    std::thread thread_;
};

} // namespace lumora
