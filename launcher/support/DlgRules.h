#pragma once

#include <cstdint>
#include <string_view>

namespace lumora {

// The message box family's kinds, buttons and results, as the launcher's callers use them.

enum class TMsgDlgKind : std::uint8_t { Warning, Error, Information, Confirmation, Custom };

// Button bits; a box shows its buttons left to right in bit order.
enum TMsgDlgButton : std::uint32_t {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
inline constexpr int kMsgDlgButtonCount = 11;

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;
inline constexpr int mrNoToAll = 9;
inline constexpr int mrYesToAll = 10;

// Flags of a box.
inline constexpr std::uint32_t kMsgKeepOnTop = 1u << 0;
inline constexpr std::uint32_t kMsgOwnedByActive = 1u << 1;
inline constexpr std::uint32_t kMsgForceForeground = 1u << 2;

// The result a button gives (Help gives mrNone and does not close the box).
int MsgButtonResult(TMsgDlgButton button);
// The constant declaration of a button's caption, e.g. "MessageBox.mbYes=&Yes".
std::string_view MsgButtonCaptionConstant(TMsgDlgButton button);
// The constant declaration of a kind's title; empty for Custom.
std::string_view MsgKindTitleConstant(TMsgDlgKind kind);
// The Windows sound value of a kind's beep; 0 for Custom (no beep).
unsigned MsgKindBeep(TMsgDlgKind kind);

// Enter: OK when present, else Yes, else Retry; 0 when none of them is shown.
TMsgDlgButton DefaultMsgButton(std::uint32_t buttons);
// Escape: Cancel when present, else No, else OK; 0 when none of them is shown.
TMsgDlgButton CancelMsgButton(std::uint32_t buttons);

// The (left, top) that centres a w x h window on a monitor, divisions truncating toward zero.
struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};
TPoint CenterOnArea(int areaLeft, int areaTop, int areaWidth, int areaHeight, int w, int h);

} // namespace lumora
