// Item tool tips (gmtipitem.h).  Seven procedures over five bodies: the
// item, PvP item and PvP unlock tips share one body that takes the mode;
// the quantity, pair, stack and element tips have their own.  Each tip
// frame keeps a small state record (its frame id and the words of its
// create record) from create to destroy.
//
// Data flow: the texts come from the item client's name composer (or the
// account client for an unlock) as coded strings and go into mark-up text
// children that let the mouse through.  The item client broadcasts
// 0x10000104 naming an item whose details changed; a tip showing that item
// recomposes its texts and the next layout follows their size.
//
// Sizes: the width offered is clamped to 400 before anything is measured;
// a title and its body are 5 apart only when the body has a height.
#include "qv/ui/game/gmtipitem.h"

#include <string.h>

#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framereg.h"
#include "engine/text/text.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/account/cli/acctcli.h"
#include "qv/agentview/avapi.h"
#include "qv/const/constitem.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/uictl.h"

namespace {

enum GmTipItemKind : unsigned {
    GM_TIP_ITEM_KIND_ITEM,        // mode 0
    GM_TIP_ITEM_KIND_PVP,         // mode 1
    GM_TIP_ITEM_KIND_UNLOCK,      // mode 2
    GM_TIP_ITEM_KIND_QUANTITY,
    GM_TIP_ITEM_KIND_PAIR,
    GM_TIP_ITEM_KIND_STACK,
    GM_TIP_ITEM_KIND_ELEMENT,
};

enum : unsigned {
    GM_TIP_ITEM_CHILD_STYLES = 0x300,
    GM_TIP_ITEM_TITLE_STYLE = 7,
    GM_TIP_ITEM_PLACE_FLAGS = FRAME_MARGINS_TAKE_HEIGHT | FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT,   // 0x114
};

// The create record's words: {id, flags} for the mode tips, {id, quantity
// or second id or stack size, flags} for the others, {element} for the
// element tip.
struct GmTipItemState {
    unsigned frameId;
    GmTipItemKind kind;
    uint32_t words[3];
};

GmTipItemState* GmTipItemGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmTipItemState*>(*hdr->param) : nullptr;
}

unsigned GmTipItemCreateText(unsigned frameId, unsigned child, bool mouseThrough) {
    const unsigned id = FrameCreate(frameId, mouseThrough ? (unsigned)GM_TIP_ITEM_CHILD_STYLES : 0u, child, CtlTextMlProc,
                                    nullptr, nullptr);
    if (id && mouseThrough)
        FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
    return id;
}

void GmTipItemSetTitle(unsigned frameId, unsigned child, const wchar_t* text) {
    const unsigned id = FrameGetChild(frameId, child);
    CtlTextMlSetCodedText(id, text ? text : TextEncodeId(GM_TIP_ITEM_TEXT_EMPTY));
    FrameSetTextStyle(id, GM_TIP_ITEM_TITLE_STYLE);
}

void GmTipItemSetBody(unsigned frameId, unsigned child, const wchar_t* text) {
    CtlTextMlSetCodedText(FrameGetChild(frameId, child), text ? text : TextEncodeId(GM_TIP_ITEM_TEXT_EMPTY));
}

// The holder's level for the name composer: only for item tips of style
// 0x1000, and only when the holder's agent is known to the views.
unsigned GmTipItemHolderLevel(unsigned frameId, unsigned item) {
    if (!FrameTestStyles(frameId, GM_TIP_ITEM_STYLE_HOLDER_LEVEL))
        return 0;
    const unsigned inventory = ItemCliGetItemInventoryId(item);
    const unsigned agent = inventory ? GmItemGetInventoryAgent(inventory) : 0;
    return agent && AgentViewIsKnown(agent) ? AgentViewGetLevel(agent) : 0;
}

// One item's title and body into children t and b.  mode 0 item, 1 PvP
// item, 2 PvP unlock.
void GmTipItemCompose(unsigned frameId, unsigned t, unsigned b, unsigned mode, uint32_t id, uint32_t flags,
                      unsigned quantity, bool holderLevel) {
    const wchar_t* title = nullptr;
    const wchar_t* body = nullptr;
    if (mode == 0) {
        if (!id) {
            AssertFail("itemId", __FILE__, __LINE__);
        } else if (!ItemCliValidate(id)) {
            // The item left the client while its picture still showed.
            LogMsg(LOG_SEVERITY_WARNING, "GmTipItem: item %u is not known; the tip shows no text", id);
        } else {
            const unsigned level = holderLevel ? GmTipItemHolderLevel(frameId, id) : 0;
            ItemCliGetItemName(id, flags, quantity, level, &title, &body);
        }
    } else if (mode == 1) {
        ItemCliGetPvpItemName(id, flags, &title, &body);
    } else {
        AcctCliGetUnlockInfo(id, flags, &title, &body);
    }
    GmTipItemSetTitle(frameId, t, title);
    GmTipItemSetBody(frameId, b, body);
}

// The stack line: how many whole stacks of s the item's quantity makes.
void GmTipItemComposeStackLine(const GmTipItemState* s) {
    const uint32_t item = s->words[0], stack = s->words[1], flags = s->words[2];
    const unsigned line = FrameGetChild(s->frameId, GM_TIP_ITEM_CHILD_BODY2);
    if (!ItemCliValidate(item)) {
        CtlTextMlSetCodedText(line, TextEncodeId(GM_TIP_ITEM_TEXT_EMPTY));
        return;
    }
    const unsigned q = ItemCliGetItemQuantity(item);
    const wchar_t* name = ItemCliGetItemDetail(item, flags, 0);
    if (!name)
        name = TextEncodeId(GM_TIP_ITEM_TEXT_EMPTY);
    const wchar_t* text =
        q / stack >= 1
            ? TextEncodeIdArgs(GM_TIP_ITEM_TEXT_STACKS, (unsigned)TEXT_PARAM_CODED1, name, (unsigned)TEXT_PARAM_NUM1,
                               q / stack, (unsigned)TEXT_PARAM_NUM1 + 1, stack, 0u)
            : TextEncodeIdArgs(GM_TIP_ITEM_TEXT_PART_STACK, (unsigned)TEXT_PARAM_CODED1, name,
                               (unsigned)TEXT_PARAM_NUM1, stack, 0u);
    CtlTextMlSetCodedText(line, text);
}

void GmTipItemComposeAll(const GmTipItemState* s, unsigned changedItem, bool all) {
    const unsigned f = s->frameId;
    switch (s->kind) {
    case GM_TIP_ITEM_KIND_ITEM:
        if (all || changedItem == s->words[0])
            GmTipItemCompose(f, GM_TIP_ITEM_CHILD_TITLE, GM_TIP_ITEM_CHILD_BODY, 0, s->words[0], s->words[1], 0, true);
        break;
    case GM_TIP_ITEM_KIND_PVP:
    case GM_TIP_ITEM_KIND_UNLOCK:
        if (all)
            GmTipItemCompose(f, GM_TIP_ITEM_CHILD_TITLE, GM_TIP_ITEM_CHILD_BODY, s->kind == GM_TIP_ITEM_KIND_PVP ? 1 : 2,
                             s->words[0], s->words[1], 0, false);
        break;
    case GM_TIP_ITEM_KIND_QUANTITY:
        if (all || changedItem == s->words[0])
            GmTipItemCompose(f, GM_TIP_ITEM_CHILD_TITLE, GM_TIP_ITEM_CHILD_BODY, 0, s->words[0], s->words[2],
                             s->words[1], true);
        break;
    case GM_TIP_ITEM_KIND_PAIR:
        // Both halves may show the same item: each is checked on its own.
        if (all || changedItem == s->words[0])
            GmTipItemCompose(f, GM_TIP_ITEM_CHILD_TITLE, GM_TIP_ITEM_CHILD_BODY, 0, s->words[0], s->words[2], 0, false);
        if (all || changedItem == s->words[1])
            GmTipItemCompose(f, GM_TIP_ITEM_CHILD_TITLE2, GM_TIP_ITEM_CHILD_BODY2, 0, s->words[1], s->words[2], 0,
                             false);
        break;
    case GM_TIP_ITEM_KIND_STACK:
        if (all || changedItem == s->words[0]) {
            GmTipItemCompose(f, GM_TIP_ITEM_CHILD_TITLE, GM_TIP_ITEM_CHILD_BODY, 0, s->words[0], s->words[2], 0, false);
            GmTipItemComposeStackLine(s);
        }
        break;
    case GM_TIP_ITEM_KIND_ELEMENT:
        if (all) {
            const uint32_t element = s->words[0];
            GmTipItemSetTitle(f, GM_TIP_ITEM_CHILD_TITLE, ItemCliGetElementName(element));
            GmTipItemSetBody(f, GM_TIP_ITEM_CHILD_BODY,
                             TextEncodeId(GM_TIP_ITEM_TEXT_ELEMENT + (ConstItemGetElement(element)->kind & 1)));
        }
        break;
    }
}

void GmTipItemCreate(const FrameMsgHdr* hdr, GmTipItemKind kind, uintptr_t param1) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    const void* createParam = param1 ? *reinterpret_cast<void* const*>(param1) : nullptr;
    GmTipItemState state = {hdr->frameId, kind, {0, 0, 0}};
    if (kind == GM_TIP_ITEM_KIND_ELEMENT) {
        state.words[0] = (uint32_t)(uintptr_t)createParam;
        if (state.words[0] >= ITEM_ELEMENTS) {
            LogMsg(LOG_SEVERITY_WARNING, "GmTipItemElementProc: element %u is past the table; no tip",
                   state.words[0]);
            return;
        }
    } else {
        if (!createParam) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            return;
        }
        const unsigned words = kind <= GM_TIP_ITEM_KIND_UNLOCK ? 2 : 3;
        memcpy(state.words, createParam, words * sizeof(uint32_t));
    }
    if (kind == GM_TIP_ITEM_KIND_STACK && !state.words[1]) {
        // A stack size of 0 would divide by zero when counting stacks.
        LogMsg(LOG_SEVERITY_WARNING, "GmTipItemStackProc: item %u with a stack size of 0; no tip", state.words[0]);
        return;
    }
    GmTipItemState* s = new GmTipItemState(state);
    *hdr->param = s;
    const unsigned f = hdr->frameId;
    GmTipItemCreateText(f, GM_TIP_ITEM_CHILD_TITLE, true);
    GmTipItemCreateText(f, GM_TIP_ITEM_CHILD_BODY, true);
    if (kind == GM_TIP_ITEM_KIND_PAIR) {
        GmTipItemCreateText(f, GM_TIP_ITEM_CHILD_TITLE2, true);
        GmTipItemCreateText(f, GM_TIP_ITEM_CHILD_BODY2, true);
    } else if (kind == GM_TIP_ITEM_KIND_STACK) {
        GmTipItemCreateText(f, GM_TIP_ITEM_CHILD_BODY2, false);
    }
    GmTipItemComposeAll(s, 0, true);
    if (kind != GM_TIP_ITEM_KIND_ELEMENT)
        FrameRegisterMessage(f, ITEM_UI_ITEM_CHANGED);
}

// ---- layout and measuring ----

void GmTipItemPlace(unsigned frameId, unsigned child, FrameRectF* rect) {
    if (const unsigned id = FrameGetChild(frameId, child)) {
        FrameMarginsParams params = {};
        FrameSetMargins(id, GM_TIP_ITEM_PLACE_FLAGS, rect, &params);
    }
}

void GmTipItemLayout(const GmTipItemState* s, const FrameClientChangedRecord* size) {
    if (!size)
        return;
    const unsigned f = s->frameId;
    FrameRectF rect = {0, 0, size->clientWidth, size->clientHeight};
    GmTipItemPlace(f, GM_TIP_ITEM_CHILD_TITLE, &rect);
    FrameMarginsOffset(GM_TIP_ITEM_GAP, FRAME_MARGINS_TOP, &rect);
    GmTipItemPlace(f, GM_TIP_ITEM_CHILD_BODY, &rect);
    if (s->kind == GM_TIP_ITEM_KIND_PAIR) {
        FrameMarginsOffset(FrameGetFontHeight(f) / 2, FRAME_MARGINS_TOP, &rect);
        GmTipItemPlace(f, GM_TIP_ITEM_CHILD_TITLE2, &rect);
        FrameMarginsOffset(GM_TIP_ITEM_GAP, FRAME_MARGINS_TOP, &rect);
        GmTipItemPlace(f, GM_TIP_ITEM_CHILD_BODY2, &rect);
    } else if (s->kind == GM_TIP_ITEM_KIND_STACK) {
        FrameMarginsOffset(FrameGetFontHeight(f), FRAME_MARGINS_TOP, &rect);
        GmTipItemPlace(f, GM_TIP_ITEM_CHILD_BODY2, &rect);
    }
}

float GmTipItemMin(float a, float b) { return a < b ? a : b; }
float GmTipItemMax(float a, float b) { return a > b ? a : b; }

FrameSizeF GmTipItemMeasureChild(unsigned frameId, unsigned child, float w, float h) {
    const unsigned id = FrameGetChild(frameId, child);
    const FrameSizeF limits = {w, h};
    return id ? FrameCalcDims(id, &limits) : FrameSizeF{0, 0};
}

// A title and its body within w x h.
FrameSizeF GmTipItemMeasurePair(unsigned frameId, unsigned t, unsigned b, float w, float h) {
    const FrameSizeF title = GmTipItemMeasureChild(frameId, t, w, h);
    const float h1 = GmTipItemMin(title.h, h);
    const FrameSizeF body = GmTipItemMeasureChild(frameId, b, w, h - h1);
    float height = h1;
    if (body.h != 0)
        height = GmTipItemMin(height + GM_TIP_ITEM_GAP, h);
    height = GmTipItemMin(height + body.h, h);
    return FrameSizeF{GmTipItemMin(GmTipItemMax(title.w, body.w), w), height};
}

void GmTipItemSize(const GmTipItemState* s, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    const unsigned f = s->frameId;
    const float w = GmTipItemMin(query->availWidth, (float)GM_TIP_ITEM_MAX_WIDTH);
    const float h = query->availHeight;
    FrameSizeF first = GmTipItemMeasurePair(f, GM_TIP_ITEM_CHILD_TITLE, GM_TIP_ITEM_CHILD_BODY, w, h);
    if (s->kind == GM_TIP_ITEM_KIND_PAIR) {
        const FrameSizeF second =
            GmTipItemMeasurePair(f, GM_TIP_ITEM_CHILD_TITLE2, GM_TIP_ITEM_CHILD_BODY2, w, GmTipItemMax(h - first.h, 0));
        first.w = GmTipItemMax(first.w, second.w);
        first.h = first.h + FrameGetFontHeight(f) / 2 + second.h;
    } else if (s->kind == GM_TIP_ITEM_KIND_STACK) {
        const float lineH = FrameGetFontHeight(f);
        const float above = GmTipItemMin(first.h + lineH, h);
        const FrameSizeF line = GmTipItemMeasureChild(f, GM_TIP_ITEM_CHILD_BODY2, w, h - above);
        first.w = GmTipItemMin(GmTipItemMax(first.w, line.w), w);
        first.h = GmTipItemMin(above + line.h, h);
    }
    *query->result = first;
}

int GmTipItemBody(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, GmTipItemKind kind) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlTipProc);
        return 0;
    }
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        GmTipItemCreate(hdr, kind, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete GmTipItemGet(hdr);
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const GmTipItemState* s = GmTipItemGet(hdr))
            GmTipItemLayout(s, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const GmTipItemState* s = GmTipItemGet(hdr)) {
            GmTipItemSize(s, reinterpret_cast<const FrameSizeQuery*>(param1));
            return 1;
        }
        break;
    case ITEM_UI_ITEM_CHANGED:
        if (const GmTipItemState* s = GmTipItemGet(hdr)) {
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
            if (words)
                GmTipItemComposeAll(s, words[0], false);
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

int GmTipItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return GmTipItemBody(hdr, param1, param2, GM_TIP_ITEM_KIND_ITEM);
}
int GmTipItemPvpProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return GmTipItemBody(hdr, param1, param2, GM_TIP_ITEM_KIND_PVP);
}
int GmTipItemUnlockProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return GmTipItemBody(hdr, param1, param2, GM_TIP_ITEM_KIND_UNLOCK);
}
int GmTipItemQuantityProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return GmTipItemBody(hdr, param1, param2, GM_TIP_ITEM_KIND_QUANTITY);
}
int GmTipItemPairProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return GmTipItemBody(hdr, param1, param2, GM_TIP_ITEM_KIND_PAIR);
}
int GmTipItemStackProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return GmTipItemBody(hdr, param1, param2, GM_TIP_ITEM_KIND_STACK);
}
int GmTipItemElementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return GmTipItemBody(hdr, param1, param2, GM_TIP_ITEM_KIND_ELEMENT);
}
