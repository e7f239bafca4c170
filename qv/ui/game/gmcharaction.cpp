// The character action menu.
//
// The button is the game's check button clicking on the press: a press
// opens the menu (child 0, a frame list with the tool-tip look, one entry
// per set bit of the mask in ascending order) or closes an open one.  The
// button keeps the mouse while it is held, so a drag is followed here: once
// the pointer has left a 4-unit circle around the press, the entry under it
// is hovered, and releasing over an entry chooses it.  A plain click on an
// entry reaches the button through the list as the entry's notification 6.
// Either way the owner gets notification 9 with the action and the menu
// closes; its destruction unchecks the button.
#include "qv/ui/game/gmcharaction.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Two frame procedures divide the work: GmCharActionProc runs the button and GmCharActionItemProc
// runs an entry, and each keeps a heap state in its frame's param slot from the create message to
// the destroy message. Mouse messages on the button go to the press, move and release helpers,
// which find an entry by its rectangle and light it through the hover message. A drag release and
// an entry's own notification meet in CharActionChoose. Whether the menu is open is not stored but
// asked of child 0 each time, so the menu may disappear between two messages.
enum : unsigned {
    CHAR_ACTION_CLASS_STYLES = 0x38000,
    CHAR_ACTION_TOP_STYLE = 0x2,
    CHAR_ACTION_MENU_STYLE = 0x4028,
    CHAR_ACTION_TEXT_STYLE = 0x20280,
    CHAR_ACTION_HOVER_LAYERS = 32,
    CHAR_ACTION_HIGHLIGHT_LAYER = 5,
    CHAR_ACTION_NONE = CHAR_ACTIONS,
};

// Indexed by action number, which is also the mask bit and the entry's child id: bit 2 gives
// action 2 and text 440. Reordering this table alone would put the wrong words on an action.
const unsigned s_charActionTexts[CHAR_ACTIONS] = {443, 439, 440, 441, 442, 445};

struct CharActionState {
    unsigned frameId;
    // An action number, not a frame id. CHAR_ACTION_NONE equals CHAR_ACTIONS (6), one past the
    // last action, so it cannot be mistaken for an entry.
    unsigned hovered;
    uint32_t mask;
    // In the button's own coordinates, like the later mouse records it is compared with.
    FramePointF press;
    // Stays set once the pointer has left the circle, even if it comes back, until the next press
    // or release.
    bool moved;
    // A copy, because the entries are built anew at each opening, when the owner's string may be
    // gone.
    wchar_t name[GM_CHAR_ACTION_NAME_CHARS];
};

// Lives on the stack of CharActionOpen for one loop turn, so the entry must take what it needs
// while it handles its create message.
struct CharActionItemCreate {
    unsigned action;
    const wchar_t* name;
};

struct CharActionItemState {
    unsigned frameId;
    bool hovered;
};

// The header points to the slot and the slot points to the state. Null comes back when there is no
// slot or it is empty, as before creation or after destruction, and the callers then skip their
// work.
CharActionState* CharActionGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CharActionState*>(*hdr->param) : nullptr;
}

// Returns 0 while the menu is closed, which the helpers use as their test for an open menu.
unsigned CharActionMenu(const CharActionState* s) {
    return FrameGetChild(s->frameId, GM_CHAR_ACTION_CHILD_MENU);
}

// The entry under a point of the button: the first whose rectangle holds
// it, inclusive at the left and bottom edges, exclusive at the right and
// top ones; CHAR_ACTION_NONE when none does.
unsigned CharActionEntryAt(const CharActionState* s, FramePointF point) {
    const unsigned menu = CharActionMenu(s);
    if (!menu)
        return CHAR_ACTION_NONE;
    FramePointF root;
    // The item rectangles are compared in the space of frame 0, so the button-relative point is
    // converted first.
    FrameMapPoint(&root, s->frameId, &point, 0);
    for (unsigned action = 0; action < CHAR_ACTIONS; ++action) {
        // Actions outside the mask have no entry, and one whose entry could not be made is passed
        // over too, so a rectangle is asked for existing entries only.
        if (!(s->mask & (1u << action)) || !CtlFrameListGetItemFrameId(menu, action))
            continue;
        FrameRectF r;
        CtlFrameListGetItemRect(menu, action, &r);
        // The half-open test gives a shared edge to one entry: with x0 = 10 and x1 = 110, x = 10
        // hits and x = 110 misses.
        if (root.x >= r.x0 && root.x < r.x1 && root.y >= r.y0 && root.y < r.y1)
            return action;
    }
    return CHAR_ACTION_NONE;
}

// Moves the drag highlight: the old entry is switched off before the new one is switched on.
// Repeated moves over the same entry stop at the first test and send nothing.
void CharActionHover(CharActionState* s, unsigned action) {
    if (action == s->hovered)
        return;
    const unsigned menu = CharActionMenu(s);
    if (menu && s->hovered != CHAR_ACTION_NONE)
        if (unsigned old = CtlFrameListGetItemFrameId(menu, s->hovered))
            FrameSendMessage(old, GM_CHAR_ACTION_ITEM_MSG_HOVER, 0, 0);
    s->hovered = action;
    if (menu && action != CHAR_ACTION_NONE)
        if (unsigned entry = CtlFrameListGetItemFrameId(menu, action))
            FrameSendMessage(entry, GM_CHAR_ACTION_ITEM_MSG_HOVER, 1, 0);
}

void CharActionPlaceMenu(const CharActionState* s);

void CharActionOpen(CharActionState* s) {
    // Only bits 0 to 5 count: (1 << 6) - 1 is 63, so a mask of 0 or 0x40 opens no menu.
    if (!(s->mask & ((1u << CHAR_ACTIONS) - 1)))
        return;
    const unsigned menu =
        FrameCreate(s->frameId, CHAR_ACTION_MENU_STYLE, GM_CHAR_ACTION_CHILD_MENU, CtlFrameListProc, nullptr, L"Menu");
    if (!menu)
        return;
    FramePushClass(menu, UiCtlTipProc, 0);
    for (unsigned action = 0; action < CHAR_ACTIONS; ++action) {
        if (!(s->mask & (1u << action)))
            continue;
        CharActionItemCreate create = {action, s->name};
        // The action doubles as the item's id, so ids may have gaps: mask 0x5 yields entries 0 and
        // 2. Lookups and notifications can then use the action directly, without a translation
        // table.
        CtlFrameListAddItem(menu, 0, action, GmCharActionItemProc, &create);
    }
    s->hovered = CHAR_ACTION_NONE;
    // Comes after the entries are added, since the menu is measured here and an empty list would
    // give the wrong size.
    CharActionPlaceMenu(s);
}

// The menu hangs below the button with its own size.
void CharActionPlaceMenu(const CharActionState* s) {
    const unsigned menu = CharActionMenu(s);
    if (!menu)
        return;
    // Limits far larger than a menu needs, so that the measured size is its natural one.
    const FrameSizeF limits = {100000.0f, 100000.0f};
    const FrameSizeF size = FrameCalcDims(menu, &limits);
    // y grows upward from the button's bottom edge at 0. A menu 60 high is placed at y = -60,
    // which puts its top edge against the button.
    const FramePointF at = {0, -size.h};
    FrameSetPlacement(menu, &at, &size);
}

// The owner is told first, while the menu still exists, and may destroy the button in response,
// which frees s. The frame id is therefore copied beforehand and tested before s is read again.
// The menu is looked up afresh because the owner may have closed it as well.
void CharActionChoose(CharActionState* s, unsigned action) {
    const unsigned frameId = s->frameId;
    FrameNotify(frameId, GM_CHAR_ACTION_NOTIFY_CHOSEN, action, 0);
    if (!FrameIsValid(frameId))
        return;
    if (unsigned menu = CharActionMenu(s))
        FrameDestroy(menu);
}

void CharActionButtonDown(CharActionState* s, const FrameMouseRecord* m) {
    if (m->button != 0)
        return;
    if (unsigned menu = CharActionMenu(s))
        FrameDestroy(menu);
    else
        CharActionOpen(s);
    // Recorded on a closing press too; the moves that follow are then ignored because there is no
    // menu.
    s->press = FramePointF{m->x, m->y};
    // A release without a drag must choose nothing, so that a plain click on the button leaves the
    // menu open.
    s->moved = false;
}

void CharActionMouseMove(CharActionState* s, const FrameMouseRecord* m) {
    // Moves reach the button with the left button held while it keeps the
    // mouse (its captured buttons).
    const bool held = (m->flag & 1) || (m->buttonState & 1);
    if (!held || !CharActionMenu(s))
        return;
    const float dx = m->x - s->press.x, dy = m->y - s->press.y;
    // Compares squares to avoid a root: an offset of (3, 2) gives 13, below 16, and is ignored,
    // while (3, 3) gives 18 and starts the drag. Once moved is set the distance no longer matters.
    if (!s->moved && dx * dx + dy * dy < GM_CHAR_ACTION_DRAG_UNITS * GM_CHAR_ACTION_DRAG_UNITS)
        return;
    // Off the entries this passes CHAR_ACTION_NONE, which clears the highlight.
    CharActionHover(s, CharActionEntryAt(s, FramePointF{m->x, m->y}));
    s->moved = true;
}

void CharActionButtonUp(CharActionState* s, const FrameMouseRecord* m) {
    if (m->button != 0 || !s->moved)
        return;
    // Cleared before the choice, because CharActionChoose may end with s freed.
    s->moved = false;
    // Taken from the release point rather than from hovered, so the choice does not depend on a
    // last move message. A release beside the entries leaves the menu open.
    const unsigned action = CharActionEntryAt(s, FramePointF{m->x, m->y});
    if (action != CHAR_ACTION_NONE)
        CharActionChoose(s, action);
}

void CharActionNotify(CharActionState* s, const FrameNotifyRecord* n) {
    if (n->childId != GM_CHAR_ACTION_CHILD_MENU)
        return;
    if (n->notifyId == FRAME_NOTIFY_DESTROYED) {
        // Reached however the menu was closed, so unchecking the button here covers a second press
        // as well as a choice.
        s->hovered = CHAR_ACTION_NONE;
        FrameSendMessage(s->frameId, CTL_BTN_MSG_SET_CHECKED, 0, 0);
        return;
    }
    if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
        // The list wraps the entry's own notification: param1 points to that inner record, whose
        // childId is the action.
        const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (item && item->notifyId == FRAME_NOTIFY_EX && item->childId < CHAR_ACTIONS)
            CharActionChoose(s, item->childId);
    }
}

// ---- menu entry ----

CharActionItemState* CharActionItemGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CharActionItemState*>(*hdr->param) : nullptr;
}

// Shared by the ordinary mouse-over message and the button's drag message, so both look the same.
// The text colour changes at once, while the highlight behind it waits for the repaint requested
// below.
void CharActionItemSetHover(CharActionItemState* e, bool hovered) {
    e->hovered = hovered;
    if (unsigned text = FrameGetChild(e->frameId, 0))
        FrameSendMessage(text, CTLTEXT_MSG_SET_COLOR,
                         hovered ? GM_CHAR_ACTION_HOVER_COLOR : GM_CHAR_ACTION_NORMAL_COLOR, 0);
    // A mask, not a layer number: 32 is 1 << 5, the highlight layer drawn in the content message.
    FrameInvalidateLayers(e->frameId, CHAR_ACTION_HOVER_LAYERS);
}

}  // namespace

unsigned GmCharActionTextId(unsigned action) {
    return action < CHAR_ACTIONS ? s_charActionTexts[action] : 0;
}

int GmCharActionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY: {
            const FrameClassQuery* query = reinterpret_cast<const FrameClassQuery*>(param1);
            // A button without a parent frame gets one style bit more: 0x38002 instead of 0x38000.
            const unsigned extra = (query && query->parentId == 0) ? (unsigned)CHAR_ACTION_TOP_STYLE : 0u;
            FrameAnswerClassQuery(param1, UiCtlBtnProc, CHAR_ACTION_CLASS_STYLES | extra);
            if (FrameClassQuery* q = reinterpret_cast<FrameClassQuery*>(param1))
                q->baseCreateParam = nullptr;   // the button has no label
            return 0;
        }
        case FRAME_MSG_CREATE: {
            if (!hdr->param)
                break;
            if (*hdr->param) {
                AssertFail("!obj", __FILE__, __LINE__);
                break;
            }
            // The parentheses zero the state, so without a create parameter the mask is 0, the
            // name is empty and a press opens nothing.
            CharActionState* s = new (std::nothrow) CharActionState();
            if (!s)
                break;
            s->frameId = hdr->frameId;
            s->hovered = CHAR_ACTION_NONE;
            // param1 points to a pointer to the create structure, hence the extra dereference.
            if (const GmCharActionCreate* create =
                    param1 ? *reinterpret_cast<const GmCharActionCreate* const*>(param1) : nullptr) {
                s->mask = create->mask;
                if (create->name)
                    StrCopy(s->name, create->name, GM_CHAR_ACTION_NAME_CHARS);
            }
            *hdr->param = s;
            break;
        }
        case FRAME_MSG_DESTROY:
            if (CharActionState* s = CharActionGet(hdr)) {
                delete s;
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_BUTTON_DOWN:
            if (CharActionState* s = CharActionGet(hdr))
                if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
                    CharActionButtonDown(s, m);
            break;
        case FRAME_MSG_MOUSE_MOVE:
            if (CharActionState* s = CharActionGet(hdr))
                if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
                    CharActionMouseMove(s, m);
            break;
        case FRAME_MSG_BUTTON_UP:
            if (CharActionState* s = CharActionGet(hdr))
                if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1)) {
                    // Copied because the release may choose an action and the owner may destroy
                    // this frame. In that case the message ends here and the default procedure is
                    // not run on a dead frame.
                    const unsigned frameId = hdr->frameId;
                    CharActionButtonUp(s, m);
                    if (!FrameIsValid(frameId))
                        return 1;
                }
            break;
        case FRAME_MSG_NOTIFY_CHILD:
            if (CharActionState* s = CharActionGet(hdr))
                if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
                    CharActionNotify(s, n);
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            // Measures and places an open menu again; does nothing while it is closed.
            if (CharActionState* s = CharActionGet(hdr))
                CharActionPlaceMenu(s);
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmCharActionItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            if (!hdr->param)
                break;
            if (*hdr->param) {
                AssertFail("!obj", __FILE__, __LINE__);
                break;
            }
            const CharActionItemCreate* create =
                param1 ? *reinterpret_cast<const CharActionItemCreate* const*>(param1) : nullptr;
            // Checked before the action is used as an index into the text table.
            if (!create || create->action >= CHAR_ACTIONS) {
                AssertFail("createParam.action < CHAR_ACTIONS", __FILE__, __LINE__);
                break;
            }
            CharActionItemState* e = new (std::nothrow) CharActionItemState();
            if (!e)
                break;
            e->frameId = hdr->frameId;
            *hdr->param = e;
            // The name fills the first string parameter of the action's text, with an empty string
            // in place of null; the final 0 ends the argument list.
            const wchar_t* text = TextEncodeIdArgs(s_charActionTexts[create->action], (unsigned)TEXT_PARAM_STR1,
                                                   create->name ? create->name : L"", 0u);
            // Child id 0 is what the hover and size code look up. If this creation fails the entry
            // still exists, but without text.
            if (unsigned desc = FrameCreate(hdr->frameId, CHAR_ACTION_TEXT_STYLE, 0, CtlTextProc, nullptr,
                                            L"actionDesc")) {
                CtlTextSetCodedText(desc, text);
                FrameSendMessage(desc, CTLTEXT_MSG_SET_COLOR, GM_CHAR_ACTION_NORMAL_COLOR, 0);
            }
            break;
        }
        case FRAME_MSG_DESTROY:
            if (CharActionItemState* e = CharActionItemGet(hdr)) {
                delete e;
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_CLIENT_INSETS:
            if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
                *insets = FrameRectF{1, 0, 1, 2};
                return 1;
            }
            break;
        case FRAME_MSG_MOUSE_OVER:
            if (CharActionItemState* e = CharActionItemGet(hdr))
                CharActionItemSetHover(e, param1 != 0);
            break;
        // Sent by the button during a drag, when it holds the mouse and tracks the entries itself.
        case GM_CHAR_ACTION_ITEM_MSG_HOVER:
            if (CharActionItemState* e = CharActionItemGet(hdr))
                CharActionItemSetHover(e, param1 != 0);
            return 1;
        case FRAME_MSG_BUTTON_UP: {
            const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
            if (m && m->button == 0) {
                // The list passes this on to the button, which may destroy the menu and this entry
                // with it, so nothing of the entry is touched afterwards.
                FrameNotify(hdr->frameId, FRAME_NOTIFY_EX, 0, 0);
                return 1;
            }
            break;
        }
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1);
            CharActionItemState* e = CharActionItemGet(hdr);
            // Drawn only for a hovered entry and only when the highlight layer is among those
            // being painted.
            if (r && e && e->hovered && (r->layerMask & (1u << CHAR_ACTION_HIGHLIGHT_LAYER))) {
                const FrameRectF rect = {0, 0, r->width, r->height};
                UiArtDrawHighlight(hdr->frameId, &rect, CHAR_ACTION_HIGHLIGHT_LAYER, false, true, nullptr);
            }
            break;
        }
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            const unsigned desc = FrameGetChild(hdr->frameId, 0);
            if (query && query->result && desc) {
                // The entry takes the size of its text within the space offered; without a text
                // child the default procedure answers.
                const FrameSizeF limits = {query->availWidth, query->availHeight};
                *query->result = FrameCalcDims(desc, &limits);
                return 1;
            }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
