// Upgrade window (invaux.h).
//
// The controller (CInvUpgrade) holds the frame id and whether the offer
// was answered.  Every close runs the close query, which answers 136;
// accepting answers 137 and destroys the window without a close query.
// Once answered the window sends nothing more, so it ends with exactly one
// of the two whatever the order of clicks and closes.
#include <math.h>

#include <new>

#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/inventory/invaux.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    UPGRADE_BUTTON_STYLE = 0x20300,
    UPGRADE_TEXT_STYLE = 0x300,
    UPGRADE_NAME_TEXT_STYLE = 7,
    // Flags for the item text calls: FOURTH goes with the name of the record's fourth word, NAME
    // with the names of its first word and of the offered item, INFO with the offered item's info
    // text.
    UPGRADE_FLAGS_FOURTH = 1,
    UPGRADE_FLAGS_NAME = 65,
    UPGRADE_FLAGS_INFO = 69,
};

// The image box is fixed in UpLayout, so the item row is at least 64 high. The natural width is
// also the widest the size query answers.
constexpr float UPGRADE_IMAGE_W = 52.0f, UPGRADE_IMAGE_H = 64.0f, UPGRADE_NATURAL_W = 320.0f;

// Made in UpCreate, owned through *hdr->param and deleted on FRAME_MSG_DESTROY. answered goes from
// false to true once and is not reset.
struct CInvUpgrade {
    unsigned frameId;
    bool answered;
};

// Null before the create message, after the destroy message and when the allocation in UpCreate
// failed, so handlers test it before use.
CInvUpgrade* UpOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CInvUpgrade*>(*hdr->param) : nullptr;
}

// Item 0 stands for no item and is turned down before the item client is asked.
bool UpKnown(uint32_t item) {
    return item && ItemCliValidate(item);
}

// An item the server defined without its detail has no name to compose.
const wchar_t* UpName(uint32_t item, unsigned flags) {
    // The order of the tests matters: the detail is looked up only for an item that passed
    // validation. Whatever fails here, the caller still gets a coded text, id 1, so the message
    // below can be composed.
    const wchar_t* name =
        UpKnown(item) && ItemCliIsDetailHigh(item) ? ItemCliGetItemDetail(item, flags, 0) : nullptr;
    return name ? name : TextEncodeId(1);
}

// Returns 0 when the frame could not be made. A null coded text still makes the child, left
// without text, so UpLayout finds and measures it like the others.
unsigned UpMarkup(unsigned parent, unsigned child, const wchar_t* coded, const wchar_t* name) {
    const unsigned text = FrameCreate(parent, UPGRADE_TEXT_STYLE, child, CtlTextMlProc, nullptr, name);
    if (text && coded)
        CtlTextMlSetCodedText(text, coded);
    return text;
}

void UpCreate(const FrameMsgHdr* hdr, const uint32_t* record) {
    CInvUpgrade* u = new (std::nothrow) CInvUpgrade{hdr->frameId, false};
    if (!u)
        return;
    *hdr->param = u;
    const unsigned id = hdr->frameId;
    // Four zero words act as "no item": without a record the names fall back to text id 1, the
    // image gets item 0, and the buttons are still made so the window can be answered.
    uint32_t words[4] = {0, 0, 0, 0};
    if (record) {
        for (unsigned i = 0; i < 4; ++i)
            words[i] = record[i];
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "GmInvUpgrade: opened without its record; no item shown");
    }
    const uint32_t first = words[0], offered = words[2], fourth = words[3];
    // The arguments are pairs of a parameter code and a text, ended by 0u. The first parameter
    // takes the name from the fourth word, the second the name from the first word.
    UpMarkup(id, INV_UPGRADE_CHILD_MESSAGE,
             TextEncodeIdArgs(INV_UPGRADE_TEXT_MESSAGE, (unsigned)TEXT_PARAM_CODED1, UpName(fourth, UPGRADE_FLAGS_FOURTH),
                              (unsigned)TEXT_PARAM_CODED1 + 1, UpName(first, UPGRADE_FLAGS_NAME), 0u),
             L"Message");
    GmCtlItemCreate image = {0, 0, UpKnown(offered) ? offered : 0, 0};
    FrameCreate(id, 0, INV_UPGRADE_CHILD_IMAGE, GmCtlItemImageProc, &image, L"Item");
    if (unsigned name = UpMarkup(id, INV_UPGRADE_CHILD_NAME, UpName(offered, UPGRADE_FLAGS_NAME), L"Name"))
        FrameSetTextStyle(name, UPGRADE_NAME_TEXT_STYLE);
    const wchar_t* info = UpKnown(offered) && ItemCliIsDetailHigh(offered)
                              ? ItemCliGetItemInfoText(offered, UPGRADE_FLAGS_INFO, 0)
                              : nullptr;
    UpMarkup(id, INV_UPGRADE_CHILD_INFO, info, L"Info");
    if (unsigned cancel = FrameCreate(id, UPGRADE_BUTTON_STYLE, INV_UPGRADE_CHILD_CANCEL, UiCtlBtnProc, nullptr,
                                      L"Cancel"))
        CtlBtnSetCodedText(cancel, TextEncodeId(INV_UPGRADE_TEXT_CANCEL));
    if (unsigned accept = FrameCreate(id, UPGRADE_BUTTON_STYLE, INV_UPGRADE_CHILD_ACCEPT, UiCtlBtnProc, nullptr,
                                      L"Accept"))
        CtlBtnSetCodedText(accept, TextEncodeId(INV_UPGRADE_TEXT_ACCEPT));
}

// A missing child measures 0 x 0, so the layout closes up around it instead of failing. A negative
// width, possible in a very narrow window, is passed on as 0.
FrameSizeF UpMeasure(unsigned parent, unsigned child, float width) {
    const unsigned frame = FrameGetChild(parent, child);
    if (!frame)
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width > 0 ? width : 0, 0};
    return FrameCalcDims(frame, &limits);
}

// Does nothing when place is false. That lets UpLayout run one set of sums for both measuring and
// placing, so the two cannot drift apart.
void UpPlace(unsigned parent, unsigned child, float x, float y, float w, float h, bool place) {
    const unsigned frame = FrameGetChild(parent, child);
    if (frame && place) {
        const FramePointF at = {x, y};
        const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
        FrameSetPlacement(frame, &at, &size);
    }
}

// Places the children on width x height (place) or measures the height
// they need on that width.
float UpLayout(unsigned id, float width, float height, bool place) {
    // Half the font height is the unit of every gap below, so the spacing grows with the font.
    const float g = FrameGetFontHeight(id) / 2;
    const FrameSizeF message = UpMeasure(id, INV_UPGRADE_CHILD_MESSAGE, width);
    UpPlace(id, INV_UPGRADE_CHILD_MESSAGE, 0, 0, width, message.h, place);
    const FrameSizeF cancel = UpMeasure(id, INV_UPGRADE_CHILD_CANCEL, width);
    const FrameSizeF accept = UpMeasure(id, INV_UPGRADE_CHILD_ACCEPT, width);
    // Both buttons get the height of the taller one, so their edges line up.
    const float buttons = cancel.h > accept.h ? cancel.h : accept.h;
    // The item between the message and the buttons, inside margins of g.
    const float bottom = message.h + g + g;
    // With width 320 and g 8 the text column starts at 8 + 52 + 8 = 68 and is 320 - 68 - 8 = 244
    // wide.
    const float textX = g + UPGRADE_IMAGE_W + g, textW = width - textX - g;
    const FrameSizeF name = UpMeasure(id, INV_UPGRADE_CHILD_NAME, textW);
    const FrameSizeF info = UpMeasure(id, INV_UPGRADE_CHILD_INFO, textW);
    const float texts = name.h + g + info.h;
    const float item = texts > UPGRADE_IMAGE_H ? texts : UPGRADE_IMAGE_H;
    // Despite its name this is the bottom edge the buttons stand on: the given height when
    // placing, the needed height when measuring. With a message 30 high, g 8, texts 50 high and
    // buttons 20, bottom is 46, the item row takes 64 and the need is 46 + 64 + 16 + 20 = 146.
    const float top = place ? height : bottom + item + g + g + buttons;
    // The buttons are set from the right edge. At width 320 with g 8, a cancel of 80 goes to x 240
    // and an accept of 90 to x 142.
    UpPlace(id, INV_UPGRADE_CHILD_CANCEL, width - cancel.w, top - buttons, cancel.w, buttons, place);
    UpPlace(id, INV_UPGRADE_CHILD_ACCEPT, width - cancel.w - g - accept.w, top - buttons, accept.w, buttons, place);
    UpPlace(id, INV_UPGRADE_CHILD_IMAGE, g, bottom, UPGRADE_IMAGE_W, UPGRADE_IMAGE_H, place);
    UpPlace(id, INV_UPGRADE_CHILD_NAME, textX, bottom, textW, name.h, place);
    // When placing, the info text takes the height left down to two gaps above the buttons. In a
    // window too low for it the difference is negative and UpPlace makes it 0.
    const float infoTop = top - buttons - g - g;
    const float infoY = bottom + name.h + g;
    UpPlace(id, INV_UPGRADE_CHILD_INFO, textX, infoY, textW, (place ? infoTop - infoY : info.h), place);
    return bottom + item + g + g + buttons;
}

}  // namespace

int GmInvUpgradeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    CInvUpgrade* u = UpOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // param1 points to a slot that holds the record pointer, so it is read through twice;
        // either may be null. A second create with the state in place changes nothing.
        if (!u)
            UpCreate(hdr, param1 ? *reinterpret_cast<const uint32_t* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_CLOSE_QUERY:
        if (u && !u->answered) {
            // Set before the send, so a close query that comes in during the send does not answer
            // again.
            u->answered = true;
            ItemCliSendMsg136();
        }
        break;
    case FRAME_MSG_DESTROY:
        delete u;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!u || !n || n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            break;
        if (n->childId == INV_UPGRADE_CHILD_CANCEL) {
            // Cancel sends nothing itself: closing runs the close query, which sends 136.
            FrameClose(hdr->frameId);
            return 1;
        }
        if (n->childId == INV_UPGRADE_CHILD_ACCEPT) {
            if (!u->answered) {
                u->answered = true;
                ItemCliSendMsg137();
            }
            // u may already be deleted by the destroy message when this returns, so the handler
            // leaves at once without touching it.
            FrameDestroy(hdr->frameId);
            return 1;
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                UpLayout(hdr->frameId, r->clientWidth, r->clientHeight, true);
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (!q->result)
                break;
            // A room of 250 gives 250; a room of 400, or 0 for no limit given, gives 320. The
            // height is then measured on that width.
            const float width =
                q->availWidth > 0 && q->availWidth < UPGRADE_NATURAL_W ? q->availWidth : UPGRADE_NATURAL_W;
            *q->result = FrameSizeF{width, UpLayout(hdr->frameId, width, 0, false)};
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
