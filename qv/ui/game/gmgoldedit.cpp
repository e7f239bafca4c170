// Gold editor (gmgoldedit.h).  The editor keeps a value, a maximum and a
// minimum (unsigned gold amounts, all 0 at first) and shows the value in
// two edits, platinum (value / 1000) and gold (value % 1000); each edit
// keeps the number it shows as its user value, so a refresh rewrites only
// an edit whose number is out of date.
//
// Everything that sets the value clamps it to [minimum, maximum] (the
// minimum wins when the two cross).  A typed number is taken only when the
// amount it makes is already inside the range; otherwise both edits show
// the old value again.  Spinning steps by 1 (gold) or 1000 (platinum).
// With a deposit, withdraw or spend style the maximum follows the player's
// gold (0x100000EA, 0x100000EB); a new maximum raises 6 when the value
// changed, then 7, then 8 when the maximum fell below the minimum.
#include "qv/ui/game/gmgoldedit.h"

#include <initializer_list>
#include <stdio.h>
#include <initializer_list>
#include <wchar.h>

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlscroll.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    GM_GOLD_EDIT_EDIT_STYLES = CTL_EDIT_STYLE_NUMERIC,   // 0x800000
    GM_GOLD_EDIT_SPIN_STYLES = 0x8000,
    GM_GOLD_EDIT_GOLD_CHARS = 4,        // three digits and the terminator
    GM_GOLD_EDIT_PLATINUM_CHARS = 5,
    GM_GOLD_EDIT_ICON_MOUSE = 16,
};

struct GmGoldEditState {
    unsigned frameId;
    uint32_t value;
    uint32_t maximum;
    uint32_t minimum;
    bool writing;       // the editor itself is rewriting an edit
};

GmGoldEditState* GmGoldEditGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmGoldEditState*>(*hdr->param) : nullptr;
}

uint32_t GmGoldEditClamp(const GmGoldEditState* s, uint64_t x) {
    const uint64_t upper = x < s->maximum ? x : s->maximum;
    return (uint32_t)(upper > s->minimum ? upper : s->minimum);
}

void GmGoldEditWrite(GmGoldEditState* s, unsigned child, uint32_t number, bool force) {
    const unsigned edit = FrameGetChild(s->frameId, child);
    if (!edit || (!force && FrameGetUserData(edit) == number))
        return;
    wchar_t text[16];
    const int chars = swprintf(text, sizeof(text) / sizeof(text[0]), L"%u", number);
    if (chars < 0) {
        AssertFail("charsWritten != (unsigned)-1", __FILE__, __LINE__);
        return;
    }
    FrameSetUserData(edit, number);
    s->writing = true;
    CtlEditSetText(edit, text);
    s->writing = false;
}

void GmGoldEditRefresh(GmGoldEditState* s, bool force) {
    GmGoldEditWrite(s, GM_GOLD_EDIT_CHILD_PLATINUM, s->value / GM_GOLD_PER_PLATINUM, force);
    GmGoldEditWrite(s, GM_GOLD_EDIT_CHILD_GOLD, s->value % GM_GOLD_PER_PLATINUM, force);
}

// Sets the value and tells the parent when it changed.
void GmGoldEditSetValue(GmGoldEditState* s, uint32_t value) {
    const uint32_t old = s->value;
    s->value = value;
    GmGoldEditRefresh(s, false);
    if (value != old)
        FrameNotify(s->frameId, GM_GOLD_EDIT_NOTIFY_VALUE, value, 0);
}

uint32_t GmGoldEditFollowedMax(unsigned styles) {
    if (styles & GM_GOLD_EDIT_STYLE_DEPOSIT)
        return GmGoldGetMaxDeposit();
    if (styles & GM_GOLD_EDIT_STYLE_WITHDRAW)
        return GmGoldGetMaxWithdraw();
    // A window the server opens before it sent the player's inventory
    // (a trade) follows no gold.
    return ItemCliHasLocalInventory() ? ItemCliGetGold() : 0;
}

void GmGoldEditNewMax(GmGoldEditState* s, uint32_t maximum) {
    if (maximum == s->maximum)
        return;
    s->maximum = maximum;
    const uint32_t old = s->value;
    s->value = GmGoldEditClamp(s, s->value);
    GmGoldEditRefresh(s, false);
    if (s->value != old)
        FrameNotify(s->frameId, GM_GOLD_EDIT_NOTIFY_VALUE, s->value, 0);
    FrameNotify(s->frameId, GM_GOLD_EDIT_NOTIFY_MAX, s->maximum, 0);
    if (s->maximum < s->minimum)
        FrameNotify(s->frameId, GM_GOLD_EDIT_NOTIFY_BELOW_MIN, 0, 0);
}

void GmGoldEditFollow(unsigned frameId, unsigned styles, bool follow) {
    if (!(styles & GM_GOLD_EDIT_STYLE_FOLLOW))
        return;
    void (*change)(unsigned, unsigned) = follow ? FrameRegisterMessage : FrameUnregisterMessage;
    change(frameId, ITEM_UI_GOLD);
    if (styles & (GM_GOLD_EDIT_STYLE_DEPOSIT | GM_GOLD_EDIT_STYLE_WITHDRAW))
        change(frameId, ITEM_UI_GOLD_STORAGE);
}

// A number typed into an edit: taken only when the amount it makes is one
// the range allows.
void GmGoldEditTyped(GmGoldEditState* s, unsigned child) {
    const unsigned edit = FrameGetChild(s->frameId, child);
    wchar_t text[16] = {};
    CtlEditGetText(edit, sizeof(text) / sizeof(text[0]), text);
    uint64_t n = 0;
    bool digits = true;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p < L'0' || *p > L'9' || n > 0xFFFFFFFFu) {
            digits = false;
            break;
        }
        n = n * 10 + (unsigned)(*p - L'0');
    }
    const uint64_t p = s->value / GM_GOLD_PER_PLATINUM, g = s->value % GM_GOLD_PER_PLATINUM;
    const uint64_t candidate = child == GM_GOLD_EDIT_CHILD_PLATINUM ? n * GM_GOLD_PER_PLATINUM + g
                                                                    : n + p * GM_GOLD_PER_PLATINUM;
    if (digits && candidate <= 0xFFFFFFFFu && GmGoldEditClamp(s, candidate) == candidate) {
        // The edit already shows the number: keep its user value in step.
        FrameSetUserData(edit, (uint32_t)n);
        GmGoldEditSetValue(s, (uint32_t)candidate);
    } else {
        GmGoldEditRefresh(s, true);
    }
}

void GmGoldEditSpin(GmGoldEditState* s, uint32_t step, bool up) {
    uint32_t value = s->value;
    if (up) {
        value = s->value > 0xFFFFFFFFu - step ? s->maximum : GmGoldEditClamp(s, (uint64_t)s->value + step);
    } else {
        if (s->value < step)
            return;
        value = GmGoldEditClamp(s, s->value - step);
    }
    GmGoldEditSetValue(s, value);
}

void GmGoldEditOnChild(GmGoldEditState* s, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case GM_GOLD_EDIT_CHILD_GOLD:
    case GM_GOLD_EDIT_CHILD_PLATINUM:
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED && !s->writing)
            GmGoldEditTyped(s, n->childId);
        else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER || n->notifyId == CTL_EDIT_NOTIFY_ESCAPE)
            FrameSetFocus(0);
        break;
    case GM_GOLD_EDIT_CHILD_GOLD_SPIN:
    case GM_GOLD_EDIT_CHILD_PLATINUM_SPIN:
        if (n->notifyId == CTL_SCROLL_NOTIFY_LINE_FWD || n->notifyId == CTL_SCROLL_NOTIFY_LINE_BACK)
            GmGoldEditSpin(s, n->childId == GM_GOLD_EDIT_CHILD_GOLD_SPIN ? 1u : (uint32_t)GM_GOLD_PER_PLATINUM,
                           n->notifyId == CTL_SCROLL_NOTIFY_LINE_BACK);
        break;
    default:
        break;
    }
}

void GmGoldEditCreate(const FrameMsgHdr* hdr) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    const unsigned f = hdr->frameId;
    GmGoldEditState* s = new GmGoldEditState{f, 0, 0, 0, false};
    *hdr->param = s;
    const unsigned gold = FrameCreate(f, GM_GOLD_EDIT_EDIT_STYLES, GM_GOLD_EDIT_CHILD_GOLD, UiCtlEditProc, nullptr,
                                      L"EditGold");
    FrameSendMessage(gold, CTL_EDIT_MSG_SET_MAX_CHARS, GM_GOLD_EDIT_GOLD_CHARS, 0);
    const unsigned plat = FrameCreate(f, GM_GOLD_EDIT_EDIT_STYLES, GM_GOLD_EDIT_CHILD_PLATINUM, UiCtlEditProc,
                                      nullptr, L"EditPlat");
    FrameSendMessage(plat, CTL_EDIT_MSG_SET_MAX_CHARS, GM_GOLD_EDIT_PLATINUM_CHARS, 0);
    const CtlScrollRange range = {0, 1};
    for (unsigned child : {GM_GOLD_EDIT_CHILD_GOLD_SPIN, GM_GOLD_EDIT_CHILD_PLATINUM_SPIN}) {
        const unsigned spin = FrameCreate(f, GM_GOLD_EDIT_SPIN_STYLES, child, UiCtlSpinProc, nullptr,
                                          child == GM_GOLD_EDIT_CHILD_GOLD_SPIN ? L"SpinGold" : L"SpinPlat");
        FrameSendMessage(spin, CTL_SCROLL_MSG_SET_RANGE, (uintptr_t)&range, 0);
    }
    HFrameImageList images = GmGoldCreateImageList();
    const struct {
        unsigned child, image, tip;
        const wchar_t* name;
    } icons[] = {
        {GM_GOLD_EDIT_CHILD_GOLD_ICON, GM_GOLD_IMAGE_GOLD, GM_GOLD_TEXT_GOLD_TIP, L"IconGold"},
        {GM_GOLD_EDIT_CHILD_PLATINUM_ICON, GM_GOLD_IMAGE_PLATINUM, GM_GOLD_TEXT_PLATINUM_TIP, L"IconPlat"},
    };
    for (const auto& icon : icons) {
        CtlImageListImage image = {images, (intptr_t)icon.image};
        const unsigned id = FrameCreate(f, 0, icon.child, CtlImageListProc, images ? &image : nullptr, icon.name);
        FrameSetMouseFlags(id, GM_GOLD_EDIT_ICON_MOUSE, 0);
        const wchar_t* tip = TextEncodeId(icon.tip);
        FrameSetTip(id, 0, UiTipTextProc, tip, (unsigned)((wcslen(tip) + 1) * sizeof(wchar_t)));
    }
    if (images)
        HandleClose(images);    // each icon keeps its own reference
    FrameApplyForm(f, L"GmGoldEdit");
    if (hdr->styles & GM_GOLD_EDIT_STYLE_FOLLOW) {
        GmGoldEditFollow(f, hdr->styles, true);
        s->maximum = GmGoldEditFollowedMax(hdr->styles);
    }
    GmGoldEditRefresh(s, true);
}

}  // namespace

int GmGoldEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    }
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        GmGoldEditCreate(hdr);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DESTROY:
        delete GmGoldEditGet(hdr);
        *hdr->param = nullptr;
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }
    GmGoldEditState* s = GmGoldEditGet(hdr);
    if (!s)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case GM_GOLD_EDIT_MSG_FOLLOW:
        GmGoldEditFollow(hdr->frameId, hdr->styles, param1 != 0);
        return 1;
    case GM_GOLD_EDIT_MSG_GET_VALUE:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param1))
            *out = s->value;
        return 1;
    case GM_GOLD_EDIT_MSG_GET_MAX:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param1))
            *out = s->maximum;
        return 1;
    case GM_GOLD_EDIT_MSG_SET_VALUE:
        GmGoldEditSetValue(s, GmGoldEditClamp(s, (uint32_t)param1));
        return 1;
    case GM_GOLD_EDIT_MSG_SET_VALUE_MAX:
        GmGoldEditSetValue(s, GmGoldEditClamp(s, s->maximum));
        return 1;
    case GM_GOLD_EDIT_MSG_SET_MAX:
        GmGoldEditNewMax(s, (uint32_t)param1);
        return 1;
    case GM_GOLD_EDIT_MSG_SET_MIN:
        s->minimum = (uint32_t)param1;
        GmGoldEditSetValue(s, GmGoldEditClamp(s, s->value));
        return 1;
    case ITEM_UI_GOLD:
    case ITEM_UI_GOLD_STORAGE:
        if (hdr->styles & GM_GOLD_EDIT_STYLE_FOLLOW)
            GmGoldEditNewMax(s, GmGoldEditFollowedMax(hdr->styles));
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (n->childId <= GM_GOLD_EDIT_CHILD_PLATINUM_SPIN && FrameGetChild(hdr->frameId, n->childId) == n->frameId) {
                GmGoldEditOnChild(s, n);
                return 1;
            }
        break;
    case FRAME_MSG_ENABLED:
        if (!param1) {
            const unsigned focus = FrameGetFocus();
            if (focus && (focus == FrameGetChild(hdr->frameId, GM_GOLD_EDIT_CHILD_GOLD) ||
                          focus == FrameGetChild(hdr->frameId, GM_GOLD_EDIT_CHILD_PLATINUM)))
                FrameSetFocus(0);
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
