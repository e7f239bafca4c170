// Template storage menu (templates.h): an icon button dropping a menu of
// the template windows of one type for one agent.  The menu opens no
// window itself: a pick broadcasts the storage-menu message that the game
// view turns into a window.  An entry whose window is open (asked with
// 0x100001B5), and the load entry in an explorable area, are listed but
// cannot be picked; the open menu refills when a template window opens or
// closes.
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/account/cli/accttemplate.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/uictldropmenu.h"

namespace {

enum : unsigned {
    TMENU_DROP_STYLES = 0x280,
    TMENU_MAP_EXPLORABLE = 1,
    TMENU_ART_BACK = 265577,
    TMENU_ART_ICONS = 265579,
    TMENU_ART_HIGHLIGHT = 152636,
    // Icons run from 0 to 4: the button uses 0 and the rows of s_tmenuRows use 1 to 4. A new icon
    // needs a higher count here and two more frames in the art.
    STORAGE_ICONS = 5,
    TMENU_PART_OPEN_BACK = 1,
    TMENU_PART_CLOSED_BACK = 2,
    TMENU_PART_HIGHLIGHT = 3,
    TMENU_PART_OPEN_VALUE = 4,
    TMENU_PART_CLOSED_VALUE = 5,
    TMENU_BUTTON_ICON = 0,
};
const float TMENU_SIZE = 23.0f;

// One per menu frame, allocated in FRAME_MSG_CREATE and deleted in FRAME_MSG_DESTROY. Agent 0
// means that no agent is set, which hides the load and save entries.
struct TMenuState {
    unsigned frame;
    uint32_t agent;
    unsigned type;
    // The drop menu gets this field's address in its create record, so the field has to live in
    // the heap state and not in a local.
    uint32_t buttonValue;
};

struct TMenuEntryRow {
    unsigned entry;
    unsigned text;
    unsigned icon;
    unsigned dialog[2];     // equipment, skill
};
// TMenuFill indexes this table with the entry constants themselves, so a row's position has to
// equal its entry value; reordering the rows would list the wrong entries. The manage row names
// one window in both dialog columns because that window serves both types.
const TMenuEntryRow s_tmenuRows[] = {
    {TEMPLATES_MENU_ENTRY_CODE, TEMPLATES_TEXT_CODE, 4, {TEMPLATES_DLG_CODE_EQUIP, TEMPLATES_DLG_CODE_SKILL}},
    {TEMPLATES_MENU_ENTRY_LOAD, TEMPLATES_TEXT_MENU_LOAD, 1, {TEMPLATES_DLG_LOAD_EQUIP, TEMPLATES_DLG_LOAD_SKILL}},
    {TEMPLATES_MENU_ENTRY_MANAGE, TEMPLATES_TEXT_MENU_MANAGE, 3, {TEMPLATES_DLG_MANAGE, TEMPLATES_DLG_MANAGE}},
    {TEMPLATES_MENU_ENTRY_SAVE, TEMPLATES_TEXT_MENU_SAVE, 2, {TEMPLATES_DLG_SAVE_EQUIP, TEMPLATES_DLG_SAVE_SKILL}},
};

// Shared by all menus. The count goes up once for a registration of the icon class and once for
// the button class, so the lists live until both classes are released.
HFrameImageList s_tmenuBack, s_tmenuIcons, s_tmenuHighlight;
unsigned s_tmenuUsers;

// Cell and art sizes have to agree with the frame count: 24 x 24 cells fit five across and two
// down in the 128 x 64 icon art, which gives the ten frames of 2 * STORAGE_ICONS.
HFrameImageList TMenuList(unsigned fileId, Coord2u cell, Coord2u art, unsigned texFlags, unsigned count) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return FrameImageListCreate(17, 7, texFlags, cell, art, path, count);
}

void TMenuHold() {
    // The old count decides: only the step from 0 to 1 loads the art, later users just add to the
    // count.
    if (s_tmenuUsers++)
        return;
    // With no users left TMenuRelease has nulled the handles, so a handle still set here means
    // that the count and the lists no longer agree, and loading would overwrite it.
    if (s_tmenuBack || s_tmenuIcons || s_tmenuHighlight)
        AssertFail("!sm_backgroundImageList", __FILE__, __LINE__);
    s_tmenuBack = TMenuList(TMENU_ART_BACK, Coord2u{24, 24}, Coord2u{64, 32}, 18, 2);
    s_tmenuIcons = TMenuList(TMENU_ART_ICONS, Coord2u{24, 24}, Coord2u{128, 64}, 18, 2 * STORAGE_ICONS);
    s_tmenuHighlight = TMenuList(TMENU_ART_HIGHLIGHT, Coord2u{32, 32}, Coord2u{32, 32}, 0x100000, 1);
}

void TMenuRelease() {
    // The first test keeps a surplus release from wrapping the unsigned count; the second leaves
    // the art alone while another class still uses it.
    if (!s_tmenuUsers || --s_tmenuUsers)
        return;
    for (HFrameImageList* list : {&s_tmenuBack, &s_tmenuIcons, &s_tmenuHighlight})
        if (*list) {
            // The handle is nulled after closing because TMenuDrawPart tests it before drawing and
            // TMenuHold asserts that it is empty on the next load.
            HandleClose(*list);
            *list = nullptr;
        }
}

// Draws part `part` of an icon of the menu (entry or button).
bool TMenuDrawPart(unsigned frame, unsigned part, unsigned icon, const FrameRectF* rect, unsigned layer,
                   void** out) {
    HGrModel* model = reinterpret_cast<HGrModel*>(out);
    switch (part) {
    // Frame 1 of the background list is the open look, frame 0 the closed one. The part counts as
    // handled even if its list is missing, so the button's default drawing does not step in.
    case TMENU_PART_OPEN_BACK:
        if (s_tmenuBack)
            FrameAddContentModel(frame, rect, s_tmenuBack, 1, layer, model);
        return true;
    case TMENU_PART_CLOSED_BACK:
        if (s_tmenuBack)
            FrameAddContentModel(frame, rect, s_tmenuBack, 0, layer, model);
        return true;
    case TMENU_PART_HIGHLIGHT:
        if (s_tmenuHighlight)
            FrameAddContentModel(frame, rect, s_tmenuHighlight, 0, layer, model);
        return true;
    case TMENU_PART_OPEN_VALUE:
    case TMENU_PART_CLOSED_VALUE:
        // Without this check an icon of 5 would ask for frame 10 or 11 of a list that holds frames
        // 0 to 9.
        if (icon >= STORAGE_ICONS) {
            AssertFail("iconIndex < STORAGE_ICONS", __FILE__, __LINE__);
            return true;
        }
        // Two frames per icon, closed first: the code entry's icon 4 is frame 8 closed and frame 9
        // open.
        if (s_tmenuIcons)
            FrameAddContentModel(frame, rect, s_tmenuIcons, 2 * icon + (part == TMENU_PART_OPEN_VALUE ? 1 : 0), layer,
                                 model);
        return true;
    // False tells TemplatesStorageEntryProc to hand the element on to FrameDefProc.
    default:
        return false;
    }
}

// The icon of an entry: draws its icon (create parameter) as part 5.
int TMenuIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        TMenuHold();
        break;
    case FRAME_MSG_CLASS_RELEASED:
        TMenuRelease();
        break;
    // param1 points at a slot whose pointer value is itself the icon number, packed that way by
    // TMenuAdd. It is kept as the frame's user data, which the content message reads back; no
    // memory is owned.
    case FRAME_MSG_CREATE:
        if (hdr->frameId)
            FrameSetUserData(hdr->frameId, param1 ? (unsigned)(uintptr_t)*reinterpret_cast<void* const*>(param1) : 0);
        break;
    case FRAME_MSG_CONTENT:
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1))
            if (hdr->frameId && (r->layerMask & 0x1)) {
                const FrameRectF rect = {0, 0, r->width, r->height};
                TMenuDrawPart(hdr->frameId, TMENU_PART_CLOSED_VALUE, FrameGetUserData(hdr->frameId), &rect, 0,
                              nullptr);
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = {TMENU_SIZE, TMENU_SIZE};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Null before FRAME_MSG_CREATE has run and after FRAME_MSG_DESTROY has cleared the slot, so
// callers have to test the result.
TMenuState* TMenuGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<TMenuState*>(*hdr->param) : nullptr;
}

unsigned TMenuDrop(const TMenuState* s) { return FrameGetChild(s->frame, 0); }

// Adds nothing itself: the entries are written by TMenuFill when the drop menu sends
// UI_DROPMENU_NOTIFY_FILL. Does nothing if the child does not exist.
void TMenuRefill(const TMenuState* s) {
    if (const unsigned drop = TMenuDrop(s))
        FrameSendMessage(drop, UI_DROPMENU_MSG_REFILL, 0, 0);
}

bool TMenuWindowOpen(unsigned dialog) {
    // A dialog number out of range is reported as open, so the entry ends up listed but disabled
    // instead of leading to a window that does not exist.
    if (dialog >= GM_INT_TEMPLATES_DIALOGS) {
        AssertFail("dialog < GM_INT_TEMPLATES_DIALOGS", __FILE__, __LINE__);
        return true;
    }
    // An open window answers by writing through the pointer. The zero set beforehand is the answer
    // when no window responds, and it reads as closed.
    uint32_t open = 0;
    FrameBroadcastMessage(TEMPLATES_UI_IS_OPEN, dialog, (uintptr_t)&open);
    return open != 0;
}

void TMenuAdd(const TMenuState* s, const TMenuEntryRow& row) {
    const unsigned drop = TMenuDrop(s);
    if (!drop)
        return;
    // Any type other than equipment takes the skill column. That includes TEMPLATES_TYPE_NONE, for
    // which only the manage row is added, and its two columns are equal.
    const unsigned typeIndex = s->type == ACCOUNT_TEMPLATE_TYPE_EQUIP ? 0 : 1;
    const bool disabled = TMenuWindowOpen(row.dialog[typeIndex]) ||
                          (row.entry == TEMPLATES_MENU_ENTRY_LOAD && MissionCliGetMap() == TMENU_MAP_EXPLORABLE);
    const wchar_t* text = TextEncodeId(row.text);
    if (!text) {
        AssertFail("entryText", __FILE__, __LINE__);
        return;
    }
    // The icon number travels as the create parameter of the entry's TMenuIconProc frame, cast to
    // a pointer and not pointing at anything.
    UiDropMenuEntry entry = {row.entry, {nullptr, TMenuIconProc, (void*)(uintptr_t)row.icon, text}};
    FrameSendMessage(drop, disabled ? UI_DROPMENU_MSG_ADD_DISABLED : UI_DROPMENU_MSG_ADD, (uintptr_t)&entry, 0);
}

// Runs for a fresh menu and for each refill, so the rescan of the type's templates is repeated
// every time a type is set. The order of the TMenuAdd calls is independent of the order of
// s_tmenuRows.
void TMenuFill(const TMenuState* s) {
    if (s->type != TEMPLATES_TYPE_NONE)
        AcctCliTemplateRescan(s->type);
    // Without a type only the manage window makes sense, since the other records need a real type.
    if (s->type == TEMPLATES_TYPE_NONE) {
        TMenuAdd(s, s_tmenuRows[TEMPLATES_MENU_ENTRY_MANAGE]);
        return;
    }
    // Loading and saving work on an agent's build; with agent 0 the menu is just manage and code.
    if (s->agent) {
        TMenuAdd(s, s_tmenuRows[TEMPLATES_MENU_ENTRY_LOAD]);
        TMenuAdd(s, s_tmenuRows[TEMPLATES_MENU_ENTRY_SAVE]);
    }
    TMenuAdd(s, s_tmenuRows[TEMPLATES_MENU_ENTRY_MANAGE]);
    TMenuAdd(s, s_tmenuRows[TEMPLATES_MENU_ENTRY_CODE]);
}

// The records broadcast here are locals passed by address. They are gone once the case ends, so a
// receiver has to copy whatever it wants to keep.
void TMenuPick(const TMenuState* s, uint32_t entry) {
    switch (entry) {
    case TEMPLATES_MENU_ENTRY_CODE: {
        const std::wstring empty;
        const TemplatesCodeCreate create = {s->agent, s->type, &empty, nullptr};
        FrameBroadcastMessage(TEMPLATES_UI_CODE, (uintptr_t)&create, 0);
        break;
    }
    case TEMPLATES_MENU_ENTRY_LOAD: {
        const TemplatesUiTypeAgent record = {s->type, s->agent};
        FrameBroadcastMessage(TEMPLATES_UI_LOAD, (uintptr_t)&record, 0);
        break;
    }
    case TEMPLATES_MENU_ENTRY_MANAGE: {
        const uint32_t type = s->type;
        FrameBroadcastMessage(TEMPLATES_UI_MANAGE, (uintptr_t)&type, 0);
        break;
    }
    case TEMPLATES_MENU_ENTRY_SAVE: {
        TemplatesSaveCreate record;
        // The zeroed build fields are never used on this path: with a nonzero agent the save
        // window takes the build from the agent and not from the record.
        memset(&record, 0, sizeof record);
        record.type = s->type;
        record.agent = s->agent;
        FrameBroadcastMessage(TEMPLATES_UI_SAVE, (uintptr_t)&record, 0);
        break;
    }
    default:
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesStorageMenu: entry %u unknown", entry);
        break;
    }
}

// Closing a window can enable its entry again, so the menu refills, but only if the window belongs
// to the menu's type: a skill menu ignores a closed equipment window. The manage window is shared
// by both types and refills either menu.
void TMenuOnClosed(const TMenuState* s, unsigned dialog) {
    switch (dialog) {
    case TEMPLATES_DLG_CODE_SKILL:
    case TEMPLATES_DLG_LOAD_SKILL:
    case TEMPLATES_DLG_SAVE_SKILL:
        if (s->type == ACCOUNT_TEMPLATE_TYPE_SKILL)
            TMenuRefill(s);
        break;
    case TEMPLATES_DLG_CODE_EQUIP:
    case TEMPLATES_DLG_LOAD_EQUIP:
    case TEMPLATES_DLG_SAVE_EQUIP:
        if (s->type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
            TMenuRefill(s);
        break;
    case TEMPLATES_DLG_MANAGE:
        TMenuRefill(s);
        break;
    default:
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesStorageMenu: dialog %u closed, out of range", dialog);
        break;
    }
}

}  // namespace

// The menu's button: the drop-menu button drawn with the menu's art.
int TemplatesStorageEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlDropMenuButtonProc);
        return 0;
    // The second holder of the art next to TMenuIconProc; whichever class registers first loads
    // it.
    case FRAME_MSG_CLASS_REGISTERED:
        TMenuHold();
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        TMenuRelease();
        return 0;
    // The button's element numbers are taken directly as TMENU_PART values, 1 to 5. An element
    // outside them falls through to the default drawing.
    case FRAME_MSG_DRAW_ELEMENT:
        if (const FrameElementRecord* e = reinterpret_cast<const FrameElementRecord*>(param1))
            if (hdr->frameId && TMenuDrawPart(hdr->frameId, e->element, TMENU_BUTTON_ICON, &e->rect, e->layer,
                                              e->model))
                return 1;
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = {TMENU_SIZE, TMENU_SIZE};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int TemplatesStorageMenuProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    TMenuState* s = TMenuGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // A slot already in use means a second create; the existing state is kept, not leaked.
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        // Stored in the slot before the child is created, so that a notification sent during
        // creation finds its state. Agent and type arrive later by TEMPLATES_MENU_MSG_SET_AGENT
        // and TEMPLATES_MENU_MSG_SET_TYPE; until a type is set, a fill lists only the manage
        // entry.
        s = new TMenuState{hdr->frameId, 0, TEMPLATES_TYPE_NONE, TMENU_BUTTON_ICON};
        *hdr->param = s;
        UiDropMenuCreate create = {TemplatesStorageEntryProc, &s->buttonValue};
        FrameCreate(hdr->frameId, TMENU_DROP_STYLES, 0, UiCtlDropMenuProc, &create, L"MenuStorage");
        // These five arrive as broadcasts and need registering. The two setter messages are not in
        // the list, so they have to be sent to this frame directly.
        for (unsigned msg : {TEMPLATES_UI_CODE, TEMPLATES_UI_CLOSED, TEMPLATES_UI_LOAD, TEMPLATES_UI_MANAGE,
                             TEMPLATES_UI_SAVE})
            FrameRegisterMessage(hdr->frameId, msg);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        // Child 0 is the drop menu. A fill request is answered by adding entries, a choice carries
        // the entry number in its param1.
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (s && n->childId == 0) {
                if (n->notifyId == UI_DROPMENU_NOTIFY_FILL)
                    TMenuFill(s);
                else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN)
                    TMenuPick(s, (uint32_t)n->param1);
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (const unsigned drop = FrameGetChild(hdr->frameId, 0)) {
                FrameRectF rect = {0, 0, r->clientWidth, r->clientHeight};
                FrameMarginsParams p = {};
                FrameSetMargins(drop, 0x60, &rect, &p);
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                // The menu is as large as its drop menu wants to be within the available space; 23
                // x 23 is the answer while there is no child.
                const unsigned drop = FrameGetChild(hdr->frameId, 0);
                const FrameSizeF limits = {q->availWidth, q->availHeight};
                *q->result = drop ? FrameCalcDims(drop, &limits) : FrameSizeF{TMENU_SIZE, TMENU_SIZE};
                return 1;
            }
        break;
    case TEMPLATES_MENU_MSG_SET_AGENT:
        if (s) {
            s->agent = (uint32_t)param1;
            TMenuRefill(s);
        }
        return 0;
    case TEMPLATES_MENU_MSG_SET_TYPE:
        if (s) {
            // The bound is inclusive: a value equal to ACCOUNT_TEMPLATE_TYPES, one past the real
            // types, is accepted. A larger one asserts and leaves the old type in place.
            if (param1 > ACCOUNT_TEMPLATE_TYPES) {
                AssertFail("templateType <= ACCOUNT_TEMPLATE_TYPES", __FILE__, __LINE__);
                return 0;
            }
            s->type = (unsigned)param1;
            TMenuRefill(s);
        }
        return 0;
    case TEMPLATES_UI_CLOSED:
        if (s)
            TMenuOnClosed(s, (unsigned)param1);
        return 0;
    // Both records are read through their first 32-bit field, so the type has to stay first in
    // TemplatesUiTypeAgent and TemplatesSaveCreate. The refill makes TMenuAdd ask again which
    // windows are open.
    case TEMPLATES_UI_LOAD:
    case TEMPLATES_UI_SAVE:
        if (s && param1 && *reinterpret_cast<const uint32_t*>(param1) == s->type)
            TMenuRefill(s);
        return 0;
    // In this record the agent comes before the type, hence the cast to the full structure instead
    // of a read of the first field.
    case TEMPLATES_UI_CODE:
        if (s && param1 && reinterpret_cast<const TemplatesCodeCreate*>(param1)->type == s->type)
            TMenuRefill(s);
        return 0;
    case TEMPLATES_UI_MANAGE:
        if (s)
            TMenuRefill(s);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
