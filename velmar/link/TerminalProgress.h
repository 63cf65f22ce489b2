#pragma once

#include "Progress.h"

#include <mutex>
#include <string>

namespace velmar {

// A one-line progress bar on stderr, drawn only when stderr is a terminal.
class CTerminalProgress final : public IProgress {
  public:
    CTerminalProgress();
    void SetTitle(const std::string& title) override;
    void SetPosition(int percent) override;
    void Close() override;

  private:
    void Draw();
    std::mutex mutex_;
    bool enabled_;
    bool shown_ = false;
    std::string title_;
    int percent_ = 0;
};

} // namespace velmar
