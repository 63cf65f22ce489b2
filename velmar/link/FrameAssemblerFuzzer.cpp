/*
 * This fuzz entry replays arbitrary bytes through one assembler in pieces. It traps when any
 * emitted frame breaks the start-byte or length rules.
 */
#include "link/FrameAssembler.h"

#include <cstddef>
#include <cstdint>

// Feeds the input in uneven pieces; every frame that comes out must obey the length rules.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmar::CFrameAssembler assembler;
    std::vector<std::unique_ptr<velmar::CommFrame>> frames;
    std::size_t offset = 0;
    while (offset < size) {
        // Each piece is 1 to 17 bytes long, sized by its own first byte: 0x25 gives 1 + 37 % 17 =
        // 4. Frames are therefore split at many points across Feed calls.
        const std::size_t piece = std::min<std::size_t>(size - offset, 1 + data[offset] % 17);
        assembler.Feed(std::span(data + offset, piece), frames);
        offset += piece;
    }
    for (const auto& frame : frames) {
        const bool shortOk = frame->data[1] == 0x53 && frame->length == 5;
        const bool writeOk = frame->data[1] == 0x57 && frame->length == frame->data[4] + 7u;
        if (frame->data[0] != 0x3E || !(shortOk || writeOk)) {
            __builtin_trap();
        }
    }
    return 0;
}
