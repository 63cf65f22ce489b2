/*
 * Maps message box buttons and kinds to their results, caption and title constant declarations and
 * beep values. It also picks which shown button Enter and Escape act on, and centres a box on an
 * area. Buttons are looked up by their single bit in one fixed table, while kinds go through
 * switches that give an empty string or 0 for Custom.
 */
#include "support/DlgRules.h"

namespace lumora {

namespace {

struct TButtonInfo {
    TMsgDlgButton Button;
    int Result;
    std::string_view Caption;
};

// Each entry's Button is a single bit, so Find matches only a value with exactly that one bit set;
// a combination such as mbYes | mbNo finds nothing.
constexpr TButtonInfo kButtons[kMsgDlgButtonCount] = {
    {mbYes, mrYes, "MessageBox.mbYes=&Yes"},
    {mbNo, mrNo, "MessageBox.mbNo=&No"},
    {mbOK, mrOk, "MessageBox.mbOK=OK"},
    {mbCancel, mrCancel, "MessageBox.mbCancel=Cancel"},
    {mbAbort, mrAbort, "MessageBox.mbAbort=&Abort"},
    {mbRetry, mrRetry, "MessageBox.mbRetry=&Retry"},
    {mbIgnore, mrIgnore, "MessageBox.mbIgnore=&Ignore"},
    {mbAll, mrAll, "MessageBox.mbAll=&All"},
    {mbNoToAll, mrNoToAll, "MessageBox.mbNoToAll=N&o to All"},
    {mbYesToAll, mrYesToAll, "MessageBox.mbYesToAll=Yes to &All"},
    {mbHelp, mrNone, "MessageBox.mbHelp=&Help"},
};

const TButtonInfo* Find(TMsgDlgButton button) {
    for (const TButtonInfo& info : kButtons) {
        if (info.Button == button)
            return &info;
    }
    return nullptr;
}

// Tries a, b and c in that order against the mask of shown buttons. For example, buttons = mbYes |
// mbCancel with (mbOK, mbYes, mbRetry) gives mbYes, because mbOK's bit is clear.
TMsgDlgButton FirstPresent(std::uint32_t buttons, TMsgDlgButton a, TMsgDlgButton b,
                           TMsgDlgButton c) {
    for (TMsgDlgButton candidate : {a, b, c}) {
        if ((buttons & candidate) != 0)
            return candidate;
    }
    return static_cast<TMsgDlgButton>(0);
}

} // namespace

// An unknown or combined value gives mrNone, the same result as mbHelp.
int MsgButtonResult(TMsgDlgButton button) {
    const TButtonInfo* info = Find(button);
    return info ? info->Result : mrNone;
}

std::string_view MsgButtonCaptionConstant(TMsgDlgButton button) {
    const TButtonInfo* info = Find(button);
    return info ? info->Caption : std::string_view{};
}

std::string_view MsgKindTitleConstant(TMsgDlgKind kind) {
    switch (kind) {
    case TMsgDlgKind::Warning:
        return "MessageBox.Warning=Warning";
    case TMsgDlgKind::Error:
        return "MessageBox.Error=Error";
    case TMsgDlgKind::Information:
        return "MessageBox.Information=Information";
    case TMsgDlgKind::Confirmation:
        return "MessageBox.Confirm=Confirm";
    case TMsgDlgKind::Custom:
        break;
    }
    return {};
}

unsigned MsgKindBeep(TMsgDlgKind kind) {
    switch (kind) {
    case TMsgDlgKind::Warning:
        return 0x30;
    case TMsgDlgKind::Error:
        return 0x10;
    case TMsgDlgKind::Information:
        return 0x40;
    case TMsgDlgKind::Confirmation:
        return 0x20;
    case TMsgDlgKind::Custom:
        break;
    }
    return 0;
}

TMsgDlgButton DefaultMsgButton(std::uint32_t buttons) {
    return FirstPresent(buttons, mbOK, mbYes, mbRetry);
}

TMsgDlgButton CancelMsgButton(std::uint32_t buttons) {
    return FirstPresent(buttons, mbCancel, mbNo, mbOK);
}

// Integer division truncates toward zero: an area 100 wide at left 0 with w 31 gives 69 / 2 = 34.
// A window wider than the area gets an offset before the area's edge, e.g. w 103 gives -3 / 2 =
// -1.
TPoint CenterOnArea(int areaLeft, int areaTop, int areaWidth, int areaHeight, int w, int h) {
    return {areaLeft + (areaWidth - w) / 2, areaTop + (areaHeight - h) / 2};
}

} // namespace lumora
