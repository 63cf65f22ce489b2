#pragma once

#include <string>

namespace velmar {

// The progress window of a transfer; transfer threads call these from their own thread.
class IProgress {
  public:
    virtual ~IProgress() = default;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetPosition(int percent) = 0; // 0-100
    virtual void Close() = 0;
};

} // namespace velmar
