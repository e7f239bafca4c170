// The skill list's menu buttons: a drop menu whose face shows the icon of
// the current value of its mode (sort method, view mode, sealed deck and
// two modes the list never sets: a rarity filter and a two-state toggle),
// with the value's tip; the open menu lists the mode's values with their
// icons and labels.
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    SKILL_MENU_DROP_STYLES = 640,
    SKILL_MENU_TIP_DISABLED = 3,
    SKILL_MENU_TIP_DISABLED_FILTER = 58762,
    SKILL_MENU_FACE_SIZE = 23,
    // Bounds both icon tables. Index 17, one past the last icon, is used only by the start entry,
    // so the draw code must test against this before it looks up an image.
    SKILL_MENU_ICONS = 17,                    // icon indexes 0-16
    SKILL_MENU_ART_BACKGROUND = 293022,
    SKILL_MENU_ART_ICONS = 277156,
    SKILL_MENU_ART_HIGHLIGHT = 152636,
};

// Shown from creation until SkillMenuTake first finds a value. Its icon index 17 lies outside
// SKILL_MENU_ICON_VALUES, so it must not be used to index that table; SkillMenuFill uses only
// entries from the mode tables.
const GmSkillListMenuEntry SKILL_MENU_START_ENTRY = {17, 100298, 100298};

// One row of a mode's table: the number exchanged with the parent and what the menu shows for it.
// Rows are found by value, never by position, so they can be reordered freely to change the menu
// order.
struct SkillMenuValue {
    uint32_t value;
    GmSkillListMenuEntry entry;
};

// Each mode's values in menu order.
const SkillMenuValue SKILL_MENU_RARITY[] = {
    {2, {2, 57742, 57743}}, {1, {1, 57740, 57741}}, {0, {0, 57738, 57739}}};
const SkillMenuValue SKILL_MENU_TOGGLE[] = {{0, {4, 57749, 57750}}, {1, {3, 57747, 57748}}};
// Eight rows, which fills a whole row of s_order in GmCtlSkillListMenuGetOrder. Value 4 stands
// second in the menu and uses icon 8.
const SkillMenuValue SKILL_MENU_SORT[] = {
    {0, {5, 901, 57811}},     {4, {8, 57816, 57817}},   {6, {10, 57825, 57826}}, {2, {7, 57814, 57815}},
    {7, {11, 57827, 57828}},  {5, {9, 57823, 57824}},   {3, {2, 59867, 59868}},  {1, {6, 57812, 57813}}};
const SkillMenuValue SKILL_MENU_VIEW[] = {
    {2, {14, 57751, 57752}}, {1, {13, 57755, 57756}}, {0, {12, 57753, 57754}}};
const SkillMenuValue SKILL_MENU_SEALED[] = {{1, {15, 89070, 89071}}, {0, {16, 89072, 89073}}};

// A view of one static table; it owns nothing.
struct SkillMenuMode {
    const SkillMenuValue* values;
    unsigned count;
};

// Takes the row count from the array type, so adding a row to a table needs no second edit here.
template <unsigned N>
constexpr SkillMenuMode SkillMenuModeOf(const SkillMenuValue (&values)[N]) {
    return {values, N};
}

// Indexed directly by mode, so the rows must keep the order of the mode constants. The empty first
// row makes every value lookup fail and gives an empty menu.
const SkillMenuMode SKILL_MENU_MODES[GM_CTL_SKILL_LIST_MENU_MODES] = {
    {nullptr, 0},
    SkillMenuModeOf(SKILL_MENU_RARITY),
    SkillMenuModeOf(SKILL_MENU_TOGGLE),
    SkillMenuModeOf(SKILL_MENU_SORT),
    SkillMenuModeOf(SKILL_MENU_VIEW),
    SkillMenuModeOf(SKILL_MENU_SEALED),
};

// The icon create parameters of the menu's entries (the face reads the
// first word it is given).
const uint32_t SKILL_MENU_ICON_VALUES[SKILL_MENU_ICONS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The face: the icon image of each icon index, enabled.
const unsigned SKILL_MENU_ICON_IMAGE[SKILL_MENU_ICONS] = {16, 14, 12, 9, 7, 18, 20, 22, 24, 26, 28,
                                                          30, 4,  2,  0, 34, 32};

// State of one menu frame, held in the frame's param slot: allocated by SkillMenuCreate and
// deleted on FRAME_MSG_DESTROY.
struct SkillMenuState {
    unsigned frameId;
    unsigned mode;
    GmSkillListMenuEntry entry;
};

// The three image lists are shared by all faces. They exist from the registration of the icon
// class until its release, and drawing skips a list that is null.
HFrameImageList s_skillMenuBackground;
HFrameImageList s_skillMenuIcons;
HFrameImageList s_skillMenuHighlight;

// Null when the frame has no param slot or the slot is still empty, so most callers test the
// result before use.
SkillMenuState* SkillMenuGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<SkillMenuState*>(*hdr->param) : nullptr;
}

unsigned SkillMenuDrop(const SkillMenuState* menu) {
    return FrameGetChild(menu->frameId, GM_CTL_SKILL_LIST_MENU_CHILD_DROP);
}

// Brings the drop menu's button in line with menu->entry and the enabled state. It has to run
// after either changes, because the tip is set here and not worked out on hover.
void SkillMenuRefreshFace(const SkillMenuState* menu) {
    const unsigned drop = SkillMenuDrop(menu);
    if (!drop)
        return;
    FrameSendMessage(drop, UI_DROPMENU_MSG_BUTTON_VALUE, menu->entry.iconIndex, 0);
    unsigned button = 0;
    FrameSendMessage(drop, UI_DROPMENU_MSG_GET_BUTTON, 0, (uintptr_t)&button);
    if (!button) {
        AssertFail("buttonFrameId", __FILE__, __LINE__);
        return;
    }
    // A disabled menu replaces the value's own tip with a fixed one, and rarity and toggle have a
    // different one from the other modes.
    unsigned tip = menu->entry.tipId;
    if (!FrameIsEnabled(drop))
        tip = menu->mode == GM_CTL_SKILL_LIST_MENU_RARITY || menu->mode == GM_CTL_SKILL_LIST_MENU_TOGGLE
                  ? (unsigned)SKILL_MENU_TIP_DISABLED_FILTER
                  : (unsigned)SKILL_MENU_TIP_DISABLED;
    const wchar_t* coded = TextEncodeId(tip);
    // The size is in bytes and includes the terminator: 5 coded characters are passed as 6
    // wchar_t, or 12 bytes on Windows.
    FrameSetTip(button, 0, UiTipTextProc, coded, (StrLen(coded) + 1) * sizeof(wchar_t));
}

// An unknown value is only logged: the previous entry stays and the face is refreshed all the
// same.
void SkillMenuTake(SkillMenuState* menu, unsigned value) {
    GmSkillListMenuEntry entry;
    if (GmCtlSkillListMenuGetEntry(menu->mode, value, &entry))
        menu->entry = entry;
    else
        LogMsg(LOG_SEVERITY_WARNING, "Skill list menu: mode %u has no value %u", menu->mode, value);
    SkillMenuRefreshFace(menu);
}

void SkillMenuSetMode(SkillMenuState* menu, unsigned mode, unsigned value) {
    if (menu->mode != mode) {
        // Stored before the refill is requested, since SkillMenuFill reads menu->mode to choose
        // the table. When the mode is unchanged the refill is skipped and only the value is taken.
        menu->mode = mode;
        if (const unsigned drop = SkillMenuDrop(menu))
            FrameSendMessage(drop, UI_DROPMENU_MSG_REFILL, 0, 0);
    }
    SkillMenuTake(menu, value);
}

void SkillMenuFill(const SkillMenuState* menu, unsigned dropFrame) {
    const uint32_t* values = nullptr;
    const unsigned count = GmCtlSkillListMenuGetOrder(menu->mode, &values);
    for (unsigned i = 0; i < count; ++i) {
        GmSkillListMenuEntry entry;
        if (!GmCtlSkillListMenuGetEntry(menu->mode, values[i], &entry))
            continue;
        // The icon parameter points into a static table instead of at the local entry, so the
        // address stays valid after this function returns.
        const UiDropMenuEntry add = {values[i],
                                     {nullptr, GmCtlSkillListMenuIconProc,
                                      const_cast<uint32_t*>(&SKILL_MENU_ICON_VALUES[entry.iconIndex]),
                                      TextEncodeId(entry.labelId)}};
        FrameSendMessage(dropFrame, UI_DROPMENU_MSG_ADD, (uintptr_t)&add, 0);
    }
}

void SkillMenuNotify(SkillMenuState* menu, const FrameNotifyRecord* n) {
    if (!n || n->childId != GM_CTL_SKILL_LIST_MENU_CHILD_DROP)
        return;
    if (n->notifyId == UI_DROPMENU_NOTIFY_FILL) {
        SkillMenuFill(menu, n->frameId);
    } else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN) {
        const unsigned value = (unsigned)n->param1;
        // The face is updated before the parent is notified, so the menu already shows the new
        // value while the parent reacts.
        SkillMenuTake(menu, value);
        unsigned notify;
        switch (menu->mode) {
        case GM_CTL_SKILL_LIST_MENU_RARITY: notify = GM_CTL_SKILL_LIST_MENU_NOTIFY_RARITY; break;
        case GM_CTL_SKILL_LIST_MENU_TOGGLE: notify = GM_CTL_SKILL_LIST_MENU_NOTIFY_TOGGLE; break;
        case GM_CTL_SKILL_LIST_MENU_SORT: notify = GM_CTL_SKILL_LIST_MENU_NOTIFY_SORT; break;
        // View and sealed deck share one notification. A param1 of 1 can therefore mean view 1 or
        // sealed value 1, and the receiver has to know which mode it set.
        case GM_CTL_SKILL_LIST_MENU_VIEW:
        case GM_CTL_SKILL_LIST_MENU_SEALED: notify = GM_CTL_SKILL_LIST_MENU_NOTIFY_VIEW; break;
        default:
            AssertFail("No valid case for switch variable 'm_menuMode'", __FILE__, __LINE__);
            return;
        }
        FrameNotify(menu->frameId, notify, value, 0);
    }
}

void SkillMenuCreate(const FrameMsgHdr* hdr) {
    // A filled slot means the state already exists; stopping here keeps it from being overwritten
    // and leaked.
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    // The state goes into the slot before the child is created, so a notification sent during the
    // child's creation already finds it.
    SkillMenuState* menu = new SkillMenuState{hdr->frameId, GM_CTL_SKILL_LIST_MENU_NONE, SKILL_MENU_START_ENTRY};
    *hdr->param = menu;
    UiDropMenuCreate create = {GmCtlSkillListMenuIconProc, nullptr};
    FrameCreate(hdr->frameId, SKILL_MENU_DROP_STYLES, GM_CTL_SKILL_LIST_MENU_CHILD_DROP, UiCtlDropMenuProc, &create,
                nullptr);
}

// ---- face ----

HFrameImageList SkillMenuImageList(unsigned art, unsigned artW, unsigned artH, unsigned count, unsigned format,
                                   unsigned texOp, unsigned texFlags) {
    // Images are 24 x 24. A 256 x 128 sheet has room for 10 x 5 = 50 of them, enough for the 36
    // icons asked for.
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(art, path);
    return FrameImageListCreate(format, texOp, texFlags, Coord2u{24, 24}, Coord2u{artW, artH}, path, count);
}

// Clearing the handle makes a second call harmless and lets the null tests in the draw code work
// after release.
void SkillMenuCloseList(HFrameImageList* list) {
    if (*list)
        HandleClose(*list);
    *list = nullptr;
}

// Draws one element of the button per call. The image depends on the enabled state, on whether the
// element is the open or closed variant and, for the value, on the icon index in element->state.
void SkillMenuFaceElement(const FrameMsgHdr* hdr, const FrameElementRecord* element) {
    if (!element)
        return;
    const bool enabled = FrameIsEnabled(hdr->frameId);
    HGrModel* out = reinterpret_cast<HGrModel*>(element->model);
    switch (element->element) {
    case UiCtlDropMenuButton::ELEMENT_OPEN_BACK:
    case UiCtlDropMenuButton::ELEMENT_CLOSED_BACK:
        // Background images: 0 disabled, 1 closed, 2 open.
        if (s_skillMenuBackground)
            FrameAddContentModel(hdr->frameId, &element->rect, s_skillMenuBackground,
                                 !enabled ? 0u : element->element == UiCtlDropMenuButton::ELEMENT_OPEN_BACK ? 2u : 1u,
                                 element->layer, out);
        break;
    case UiCtlDropMenuButton::ELEMENT_HIGHLIGHT:
        if (s_skillMenuHighlight)
            FrameAddContentModel(hdr->frameId, &element->rect, s_skillMenuHighlight, 0, element->layer, out);
        break;
    case UiCtlDropMenuButton::ELEMENT_OPEN_VALUE:
    case UiCtlDropMenuButton::ELEMENT_CLOSED_VALUE: {
        const unsigned icon = element->state;
        unsigned image;
        if (enabled) {
            if (icon >= SKILL_MENU_ICONS) {
                // The start entry (17) has no image: nothing is drawn.
                break;
            }
            // Enabled icons come in pairs, closed then open. Icon 5 gives image 18 closed and 19
            // open; the highest, icon 15, gives 34 and 35, the last of the 36 images.
            image = SKILL_MENU_ICON_IMAGE[icon] + (element->element == UiCtlDropMenuButton::ELEMENT_OPEN_VALUE);
        } else if (icon == 3 || icon == 4) {
            // Images 6 and 11 are the two that no enabled pair uses. Both toggle icons share 6,
            // and icons 0 to 2 share 11.
            image = 6;
        } else if (icon <= 2) {
            // Sort value 3 also uses icon 2, so it gets this image too when disabled.
            image = 11;
        } else {
            // Only the filter and toggle icons have disabled images; the
            // others show no icon while disabled.
            LogMsg(LOG_SEVERITY_WARNING, "Skill list menu: no disabled image for icon %u", icon);
            break;
        }
        if (s_skillMenuIcons)
            FrameAddContentModel(hdr->frameId, &element->rect, s_skillMenuIcons, image, element->layer, out);
        break;
    }
    default:
        break;
    }
}

}  // namespace

// Returns false for a mode out of range or a value the mode lacks, and then leaves *entry
// untouched. Mode sort with value 4 yields icon 8.
bool GmCtlSkillListMenuGetEntry(unsigned mode, unsigned value, GmSkillListMenuEntry* entry) {
    if (mode >= GM_CTL_SKILL_LIST_MENU_MODES)
        return false;
    const SkillMenuMode& m = SKILL_MENU_MODES[mode];
    for (unsigned i = 0; i < m.count; ++i)
        if (m.values[i].value == value) {
            *entry = m.values[i].entry;
            return true;
        }
    return false;
}

// Returns the mode's values in menu order, for sort 0, 4, 6, 2, 7, 5, 3, 1. The array is static,
// so the caller must not free it; a mode out of range gives null and 0.
unsigned GmCtlSkillListMenuGetOrder(unsigned mode, const uint32_t** values) {
    // Eight columns match the longest table, sort. A mode with more values needs wider rows here,
    // as the copy loop does not check the width.
    static uint32_t s_order[GM_CTL_SKILL_LIST_MENU_MODES][8];
    *values = nullptr;
    if (mode >= GM_CTL_SKILL_LIST_MENU_MODES)
        return 0;
    const SkillMenuMode& m = SKILL_MENU_MODES[mode];
    for (unsigned i = 0; i < m.count; ++i)
        s_order[mode][i] = m.values[i].value;
    *values = s_order[mode];
    return m.count;
}

int GmCtlSkillListMenuProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Messages that come without a frame have no menu state and go straight to the default
    // handling.
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        SkillMenuCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete SkillMenuGet(hdr);
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_ENABLED:
        if (SkillMenuState* menu = SkillMenuGet(hdr)) {
            // The child is enabled or disabled first because SkillMenuRefreshFace picks the tip by
            // the child's state, not by this frame's.
            if (const unsigned drop = SkillMenuDrop(menu))
                FrameEnable(drop, FrameIsEnabled(hdr->frameId) ? 1 : 0);
            SkillMenuRefreshFace(menu);
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (SkillMenuState* menu = SkillMenuGet(hdr))
            SkillMenuNotify(menu, reinterpret_cast<const FrameNotifyRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        SkillMenuState* menu = SkillMenuGet(hdr);
        if (query && query->result && menu) {
            // The menu is as large as its drop child wants to be within the available space, or 0
            // x 0 without a child.
            const unsigned drop = SkillMenuDrop(menu);
            const FrameSizeF limits = {query->availWidth, query->availHeight};
            *query->result = drop ? FrameCalcDims(drop, &limits) : FrameSizeF{0, 0};
        }
        return 1;
    }
    case GM_CTL_SKILL_LIST_MENU_MSG_RARITY:
    case GM_CTL_SKILL_LIST_MENU_MSG_TOGGLE:
    case GM_CTL_SKILL_LIST_MENU_MSG_SORT:
    case GM_CTL_SKILL_LIST_MENU_MSG_VIEW:
    case GM_CTL_SKILL_LIST_MENU_MSG_SEALED:
        if (SkillMenuState* menu = SkillMenuGet(hdr)) {
            // Turns the message into a mode by its offset from the rarity message, so the five
            // message ids and the five modes must run in the same order without gaps.
            const unsigned mode = hdr->msgId - GM_CTL_SKILL_LIST_MENU_MSG_RARITY + GM_CTL_SKILL_LIST_MENU_RARITY;
            // Sealed deck ignores param1 and always starts at value 0, which shows icon 16.
            SkillMenuSetMode(menu, mode, mode == GM_CTL_SKILL_LIST_MENU_SEALED ? 0u : (unsigned)param1);
        }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Serves as the button's face and as the icon of each entry in the open menu, so a change to size
// or drawing affects both.
int GmCtlSkillListMenuIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        // Builds on the drop menu's button class, which supplies the element ids drawn in
        // SkillMenuFaceElement.
        FrameAnswerClassQuery(param1, UiCtlDropMenuButtonProc);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        s_skillMenuBackground = SkillMenuImageList(SKILL_MENU_ART_BACKGROUND, 64, 64, 3, 19, 7, 18);
        s_skillMenuIcons = SkillMenuImageList(SKILL_MENU_ART_ICONS, 256, 128, 36, 19, 7, 18);
        {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(SKILL_MENU_ART_HIGHLIGHT, path);
            // The highlight is one 32 x 32 image filling its whole sheet, with its own format and
            // flags, so it does not go through SkillMenuImageList.
            s_skillMenuHighlight = FrameImageListCreate(21, 14, 0x100000, Coord2u{32, 32}, Coord2u{32, 32}, path, 1);
        }
        break;
    case FRAME_MSG_CLASS_RELEASED:
        SkillMenuCloseList(&s_skillMenuBackground);
        SkillMenuCloseList(&s_skillMenuIcons);
        SkillMenuCloseList(&s_skillMenuHighlight);
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result)
            *query->result = {(float)SKILL_MENU_FACE_SIZE, (float)SKILL_MENU_FACE_SIZE};
        return 1;
    }
    case FRAME_MSG_ENABLED:
        // Background and icon images differ between enabled and disabled, so the face has to be
        // redrawn.
        FrameInvalidate(hdr->frameId);
        break;
    case FRAME_MSG_DRAW_ELEMENT:
        SkillMenuFaceElement(hdr, reinterpret_cast<const FrameElementRecord*>(param1));
        // Returning 1 here keeps the element from also reaching FrameDefProc.
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
