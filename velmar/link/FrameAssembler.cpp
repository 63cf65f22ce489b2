/*
 * Runs a small state machine over received bytes. With no frame held, it hunts for the start byte,
 * and Start opens a fresh frame holding it. Each later byte is appended, and the type byte decides
 * when the frame is whole. A finished frame moves into the caller's list, and Reset clears the
 * state for the next one.
 */
#include "FrameAssembler.h"

namespace velmar {

void CFrameAssembler::Reset() {
    frame_.reset();
    count_ = 0;
}

void CFrameAssembler::Start() {
    frame_ = std::make_unique<CommFrame>();
    frame_->data[0] = kFrameStart;
    count_ = 1;
}

void CFrameAssembler::Feed(std::span<const std::uint8_t> bytes,
                           std::vector<std::unique_ptr<CommFrame>>& out) {
    for (const std::uint8_t byte : bytes) {
        if (!frame_) {
            if (byte == kFrameStart) {
                Start();
            }
            continue;
        }
        // The capacity is checked before the byte is stored, so a byte that would land past the
        // data field drops the whole frame. That byte may still open the next frame.
        if (count_ >= kFrameCapacity) {
            ++dropped_;
            Reset();
            if (byte == kFrameStart) {
                Start();
            }
            continue;
        }
        frame_->data[count_++] = byte;
        const std::uint8_t type = frame_->data[1];
        bool complete = false;
        if (type == kFrameShort) {
            complete = count_ == 5;
        } else if (type == kFrameWrite) {
            // This only matches once the count byte at index 4 is in. A count of 8 completes at 15
            // bytes: 5 head bytes, 8 data bytes and 2 checksum bytes.
            complete = count_ > 5 && count_ == std::size_t{frame_->data[4]} + 7;
        } else {
            ++dropped_;
            Reset();
            if (byte == kFrameStart) {
                Start();
            }
            continue;
        }
        if (complete) {
            frame_->length = static_cast<std::uint32_t>(count_);
            out.push_back(std::move(frame_));
            Reset();
        }
    }
}

} // namespace velmar
