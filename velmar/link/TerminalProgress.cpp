/*
 * Draws a one-line progress bar on stderr: the setters clamp and store under a mutex and redraw in
 * place, and Close ends the line and resets, so Draw stays silent until the next title.
 */
#include "TerminalProgress.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace velmar {

CTerminalProgress::CTerminalProgress() : enabled_(::isatty(STDERR_FILENO) == 1) {}

void CTerminalProgress::SetTitle(const std::string& title) {
    std::lock_guard lock(mutex_);
    title_ = title.substr(0, 40);
    Draw();
}

void CTerminalProgress::SetPosition(int percent) {
    std::lock_guard lock(mutex_);
    percent_ = std::clamp(percent, 0, 100);
    Draw();
}

void CTerminalProgress::Close() {
    std::lock_guard lock(mutex_);
    if (enabled_ && shown_) {
        std::fputs("\n", stderr);
        std::fflush(stderr);
    }
    shown_ = false;
    title_.clear();
    percent_ = 0;
}

void CTerminalProgress::Draw() {
    if (!enabled_ || title_.empty()) {
        return; // a transfer sets its position before its title
    }
    constexpr int kWidth = 40;
    // At 57 percent, 57 * 40 / 100 gives 22 filled cells; the leading "\r" overwrites the previous
    // draw.
    const int filled = percent_ * kWidth / 100;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, ' ');
    std::fprintf(stderr, "\r%-12s [%s] %3d%%", title_.c_str(), bar.c_str(), percent_);
    std::fflush(stderr);
    shown_ = true;
}

} // namespace velmar
