// Drop menu: the menu frame, its entries and its toggle button.
#include "qv/ui/uictldropmenu.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictlsmall.h"

namespace {

const unsigned DROPMENU_BUTTON_STYLES = FRAME_STYLE_FILL_PARENT;
// Natural width, pop-up, gone on an outside click.
const unsigned LIST_STYLES = CTL_FRAMELIST_STYLE_NATURAL_WIDTH | FRAME_STYLE_POPUP | FRAME_STYLE_EPHEMERAL;
const unsigned LIST_ANCHOR = FRAME_PLACE_LEFT | FRAME_PLACE_TOP;
const unsigned ENTRY_CODE = 0;

const unsigned ICON_STYLES = 0x1300;
const unsigned LABEL_STYLES = 0xA0200;
const unsigned DROPMENU_LABEL_TEXT_STYLE = 64;
const unsigned ICON_MSG_LIT = 70;

const uint32_t LABEL_DISABLED = 0xFFA0A0A0u;
const uint32_t LABEL_HOVER = 0xFFFFEAB8u;
const uint32_t LABEL_NORMAL = 0xFFF0F0F0u;

enum : unsigned { ENTRY_ICON = 0, ENTRY_LABEL = 1 };

bool DropMenuFail(const char* what) {
    AssertFail(what, __FILE__, __LINE__);
    return false;
}

// ---- menu ----

unsigned ListOf(unsigned menu) { return FrameGetChild(menu, CTL_LIST_ENTRIES); }

void OpenList(unsigned menu) {
    if (ListOf(menu)) {
        DropMenuFail("!FrameGetChild(thisFrame, CTL_LIST_ENTRIES)");
        return;
    }
    unsigned list = FrameCreate(menu, LIST_STYLES, CTL_LIST_ENTRIES, CtlFrameListProc, nullptr, nullptr);
    if (!list)
        return;
    FramePushClass(list, UiCtlTipProc, 0);
    FramePointF at = {0, 0};
    FrameSizeF size = {0, 0};
    FrameSetPlacementEx(list, &at, &size, LIST_ANCHOR);
    FrameNotify(menu, UI_DROPMENU_NOTIFY_FILL, 0, 0);
}

void CloseList(unsigned menu) {
    if (unsigned list = ListOf(menu))
        FrameDestroy(list);
}

// The list went away, however: the button is shown closed and locked until
// the next time step, so the click that closed the list cannot reopen it.
void ListGone(unsigned menu) {
    unsigned button = FrameGetChild(menu, CTL_DROPMENU_BUTTON);
    if (button) {
        FrameSetUserData(button, 1);
        FrameSendMessage(button, UI_DROPMENU_BTN_MSG_OPEN, 0, 0);
    }
    FrameRegisterMessage(menu, FRAME_MSG_TIME_STEP);
}

void AddEntry(unsigned menu, const UiDropMenuEntry* entry, bool disabled) {
    unsigned list = ListOf(menu);
    if (!list) {
        DropMenuFail("listFrame");
        return;
    }
    if (!entry) {
        DropMenuFail("entry");
        return;
    }
    FRAMEPROC proc = entry->create.entryProc ? entry->create.entryProc : UiCtlDropMenuEntryProc;
    unsigned item = CtlFrameListAddItem(list, 0, ENTRY_CODE, proc, const_cast<UiDropMenuEntryCreate*>(&entry->create));
    if (!item || !FrameIsValid(item))
        return;
    FrameSetUserData(item, entry->value);
    if (disabled)
        FrameEnable(item, 0);
}

void MenuChildNotify(unsigned menu, const FrameNotifyRecord* n) {
    if (n->childId == CTL_DROPMENU_BUTTON) {
        if (n->notifyId == UI_DROPMENU_BTN_NOTIFY_OPENED) {
            unsigned button = n->frameId;
            if (FrameGetUserData(button))
                FrameSendMessage(button, UI_DROPMENU_BTN_MSG_OPEN, 0, 0);
            else
                OpenList(menu);
        } else if (n->notifyId == UI_DROPMENU_BTN_NOTIFY_CLOSED) {
            CloseList(menu);
        }
        return;
    }
    if (n->childId != CTL_LIST_ENTRIES)
        return;
    if (n->notifyId == FRAME_NOTIFY_DESTROYED) {
        ListGone(menu);
        return;
    }
    if (n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->param1)
        return;
    const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
    if (item->notifyId != UI_DROPMENU_ENTRY_NOTIFY_CHOSEN || item->childId != ENTRY_CODE)
        return;
    uint32_t value = FrameGetUserData(item->frameId);
    CloseList(menu);
    if (FrameIsValid(menu))
        FrameNotify(menu, UI_DROPMENU_NOTIFY_CHOSEN, value, 0);
}

// ---- entry ----

void EntryColours(unsigned entry) {
    bool enabled = FrameIsEnabled(entry);
    bool over = FrameIsMouseOver(entry);
    if (unsigned label = FrameGetChild(entry, ENTRY_LABEL))
        CtlSetValue74(label, !enabled ? LABEL_DISABLED : over ? LABEL_HOVER : LABEL_NORMAL);
    if (unsigned icon = FrameGetChild(entry, ENTRY_ICON))
        FrameSendMessage(icon, ICON_MSG_LIT, over && enabled, 0);
    FrameInvalidate(entry);
}

// Places (or, with occupied, measures) the icon and the label inside rect.
void EntryLayout(unsigned entry, FrameRectF margins, FrameSizeF* occupied) {
    unsigned icon = FrameGetChild(entry, ENTRY_ICON);
    unsigned label = FrameGetChild(entry, ENTRY_LABEL);
    const unsigned sides = FRAME_MARGINS_LEFT | FRAME_MARGINS_RIGHT;
    const unsigned iconFlags = FRAME_MARGINS_TAKE_WIDTH | FRAME_MARGINS_LEFT | FRAME_MARGINS_CENTER;
    if (occupied) {
        FrameMarginsOffsetOccupied(2, sides, &margins, occupied);
        if (icon)
            FrameSetMarginsOccupied(icon, iconFlags, &margins, occupied, nullptr);
        FrameMarginsOffsetOccupied(4, FRAME_MARGINS_LEFT, &margins, occupied);
        if (label)
            FrameSetMarginsOccupied(label, iconFlags, &margins, occupied, nullptr);
        return;
    }
    FrameMarginsOffset(2, sides, &margins);
    if (icon)
        FrameSetMargins(icon, iconFlags, &margins, nullptr);
    FrameMarginsOffset(4, FRAME_MARGINS_LEFT, &margins);
    if (label)
        FrameSetMargins(label, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &margins, nullptr);
}

}  // namespace

int UiCtlDropMenuProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned menu = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const UiDropMenuCreate* create =
                param1 ? *reinterpret_cast<const UiDropMenuCreate* const*>(param1) : nullptr;
            if (!create || !create->buttonProc) {
                DropMenuFail("msg.createParam");
                break;
            }
            FrameCreate(menu, DROPMENU_BUTTON_STYLES, CTL_DROPMENU_BUTTON, create->buttonProc, create->buttonCreateParam,
                        nullptr);
            break;
        }
        case FRAME_MSG_NOTIFY_CHILD:
            if (param1)
                MenuChildNotify(menu, reinterpret_cast<const FrameNotifyRecord*>(param1));
            break;
        case FRAME_MSG_TIME_STEP:
            if (unsigned button = FrameGetChild(menu, CTL_DROPMENU_BUTTON))
                FrameSetUserData(button, 0);
            FrameUnregisterMessage(menu, FRAME_MSG_TIME_STEP);
            break;
        case FRAME_MSG_ENABLED: {
            bool enabled = FrameIsEnabled(menu);
            if (!enabled)
                CloseList(menu);
            if (unsigned button = FrameGetChild(menu, CTL_DROPMENU_BUTTON))
                FrameEnable(button, enabled);
            break;
        }
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            unsigned button = FrameGetChild(menu, CTL_DROPMENU_BUTTON);
            if (query && query->result && button) {
                FrameSizeF limits = {query->availWidth, query->availHeight};
                *query->result = FrameCalcDims(button, &limits);
                return 1;
            }
            break;
        }
        case UI_DROPMENU_MSG_ADD:
        case UI_DROPMENU_MSG_ADD_DISABLED:
            AddEntry(menu, reinterpret_cast<const UiDropMenuEntry*>(param1),
                     hdr->msgId == UI_DROPMENU_MSG_ADD_DISABLED);
            return 0;
        case UI_DROPMENU_MSG_ADD_CUSTOM: {
            unsigned list = ListOf(menu);
            if (!list)
                return DropMenuFail("listFrame");
            FRAMEPROC proc = param2 ? reinterpret_cast<FRAMEPROC>(param2) : UiCtlSeparatorProc;
            CtlFrameListAddItem(list, 0, UI_DROPMENU_ITEM_CUSTOM, proc, nullptr);
            return 0;
        }
        case UI_DROPMENU_MSG_GET_BUTTON: {
            unsigned button = FrameGetChild(menu, CTL_DROPMENU_BUTTON);
            if (!button)
                DropMenuFail("buttonFrameId");
            if (param2)
                *reinterpret_cast<unsigned*>(param2) = button;
            return 0;
        }
        case UI_DROPMENU_MSG_REFILL:
            if (unsigned list = ListOf(menu)) {
                CtlSend70(list);
                if (FrameIsValid(menu))
                    FrameNotify(menu, UI_DROPMENU_NOTIFY_FILL, 0, 0);
            }
            return 0;
        case UI_DROPMENU_MSG_BUTTON_VALUE:
            if (unsigned button = FrameGetChild(menu, CTL_DROPMENU_BUTTON))
                FrameSendMessage(button, UI_DROPMENU_BTN_MSG_VALUE, param1, 0);
            return 0;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiCtlDropMenuEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned entry = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const UiDropMenuEntryCreate* create =
                param1 ? *reinterpret_cast<const UiDropMenuEntryCreate* const*>(param1) : nullptr;
            if (!create) {
                DropMenuFail("msg.createParam");
                break;
            }
            if (create->iconProc)
                FrameCreate(entry, ICON_STYLES, ENTRY_ICON, create->iconProc, create->iconCreateParam, nullptr);
            if (create->label) {
                unsigned label = FrameCreate(entry, LABEL_STYLES, ENTRY_LABEL, CtlTextProc,
                                             const_cast<wchar_t*>(create->label), nullptr);
                if (label)
                    CtlSetValue75(label, DROPMENU_LABEL_TEXT_STYLE);
            }
            EntryColours(entry);
            break;
        }
        case FRAME_MSG_ENABLED:
        case FRAME_MSG_MOUSE_OVER:
            EntryColours(entry);
            break;
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
            if (record && (record->layerMask & 0x1) && FrameIsMouseOver(entry))
                UiArtDrawHighlight(entry, &record->clientRect, 0, false, true, nullptr);
            break;
        }
        case FRAME_MSG_CLIENT_INSETS:
            if (param2)
                *reinterpret_cast<FrameRectF*>(param2) = {0, 2, 0, 2};
            return 0;
        case FRAME_MSG_CLIENT_CHANGED: {
            const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            if (record)
                EntryLayout(entry, {0, 0, record->clientWidth, record->clientHeight}, nullptr);
            break;
        }
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (query && query->result) {
                FrameSizeF occupied = {0, 0};
                EntryLayout(entry, {0, 0, query->availWidth, query->availHeight}, &occupied);
                *query->result = occupied;
                return 1;
            }
            break;
        }
        case FRAME_MSG_BUTTON_UP: {
            const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
            // Released on the entry, not dragged off it.
            if (mouse && mouse->button == 0 && mouse->over) {
                FrameNotify(entry, UI_DROPMENU_ENTRY_NOTIFY_CHOSEN, 0, 0);
                return 0;
            }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- button ----

void UiCtlDropMenuButton::SetFlag(uint32_t flag, bool on) {
    uint32_t flags = on ? (m_flags | flag) : (m_flags & ~flag);
    if (flags == m_flags)
        return;
    m_flags = flags;
    FrameInvalidate(m_frameId);
}

void UiCtlDropMenuButton::OnCreate(uintptr_t param1) {
    if (FrameTestStyles(m_frameId, CTL_STYLE_TABSTOP))
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFFu);
    const uint32_t* create = param1 ? *reinterpret_cast<const uint32_t* const*>(param1) : nullptr;
    m_value = create ? *create : 0;
}

void UiCtlDropMenuButton::OnMouseDown(uintptr_t param1) {
    const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
    if (!mouse || mouse->button != 0 || !mouse->buttonState)
        return;
    m_flags ^= FLAG_OPEN;
    FrameInvalidate(m_frameId);
    FrameNotify(m_frameId, (m_flags & FLAG_OPEN) ? UI_DROPMENU_BTN_NOTIFY_OPENED : UI_DROPMENU_BTN_NOTIFY_CLOSED, 0,
                0);
}

void UiCtlDropMenuButton::OnMouseOver(uintptr_t param1) { SetFlag(FLAG_HIGHLIGHTED, param1 != 0); }

void UiCtlDropMenuButton::OnBuildContent(uintptr_t param1) {
    const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
    if (!record)
        return;
    const bool open = (m_flags & FLAG_OPEN) != 0;
    FrameRectF rect = {0, 0, record->width, record->height};
    if ((record->layerMask & 0x1) && !FrameTestStyles(m_frameId, CTL_STYLE_TABSTOP))
        FrameDrawElement(m_frameId, open ? ELEMENT_OPEN_BACK : ELEMENT_CLOSED_BACK, 0, &rect, 0, nullptr);
    if (!FrameIsValid(m_frameId))
        return;
    if (record->layerMask & 0x2)
        FrameDrawElement(m_frameId, open ? ELEMENT_OPEN_VALUE : ELEMENT_CLOSED_VALUE, m_value, &rect, 1, nullptr);
    if (!FrameIsValid(m_frameId))
        return;
    if ((record->layerMask & 0x4) && !open && ((m_flags & FLAG_HIGHLIGHTED) || FrameIsMouseOver(m_frameId)))
        FrameDrawElement(m_frameId, ELEMENT_HIGHLIGHT, 0, &rect, 2, nullptr);
}

void UiCtlDropMenuButton::OnSizeQuery(uintptr_t param1) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
    if (!query || !query->result)
        return;
    float side = query->availWidth < query->availHeight ? query->availWidth : query->availHeight;
    if (side > (float)UI_DROPMENU_BTN_SIZE_MAX)
        side = (float)UI_DROPMENU_BTN_SIZE_MAX;
    if (side < 0)
        side = 0;
    *query->result = {side, side};
}

bool UiCtlDropMenuButton::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
        case UI_DROPMENU_BTN_MSG_HIGHLIGHT:
            SetFlag(FLAG_HIGHLIGHTED, param1 != 0);
            return true;
        case UI_DROPMENU_BTN_MSG_VALUE:
            if (m_value != (uint32_t)param1) {
                m_value = (uint32_t)param1;
                FrameInvalidate(m_frameId);
            }
            return true;
        case UI_DROPMENU_BTN_MSG_OPEN:
            SetFlag(FLAG_OPEN, param1 != 0);
            return true;
        default:
            return false;
    }
}

int UiCtlDropMenuButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<UiCtlDropMenuButton>(hdr, param1, param2);
}
