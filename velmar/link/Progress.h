#pragma once

#include <string>

namespace velmar {

// The progress window of a transfer; transfer threads call these from their own thread.
class IProgress {
  public:
    virtual ~IProgress() = default;
    // Called on the window thread as a transfer starts, before its worker runs: whatever an
    // earlier transfer left behind (a close that found nothing to close) is forgotten.
    virtual void Begin() {}
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetPosition(int percent) = 0; // 0-100
    virtual void Close() = 0;
};

} // namespace velmar
