// Visibility control (invvisibilitystatus.h).
//
// The control holds its part and the state it shows.  The state is always
// derived from the character client's visibility word: a choice from the
// menu only sends the request (94 {bits, mask}), and the face follows when
// the server's answer comes back as 0x1000006B.  Its menu's face and
// entries share three image lists, made when the face's class registers
// and released with it.
#include "qv/ui/game/inventory/invvisibilitystatus.h"

#include <new>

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
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uitip.h"

namespace {

// Each part owns two neighbouring bits, part 0 the lowest pair. No two masks overlap, so a request
// for one part leaves the bits of the others out.
const uint32_t PART_MASKS[INV_VIS_PARTS] = {0x3, 0xC, 0x30, 0xC0};
const uint32_t ALL_BITS = 0xFFFFFFFFu;
// Indexed by part, then by menu position. The bits count only after masking: ALL_BITS means both
// bits of the part, 0 means neither. A state number may stand for different bits in different
// parts: state 2 is 0x1 for part 0 and 0x10 for part 2.
const GmInvVisOption OPTIONS[INV_VIS_PARTS][INV_VIS_OPTIONS] = {
    {{0, ALL_BITS}, {2, 0x1}, {5, 0x2}, {6, 0}},
    {{0, ALL_BITS}, {2, 0x4}, {4, 0x8}, {3, 0}},
    {{1, ALL_BITS}, {2, 0x10}, {4, 0x20}, {3, 0}},
    {{1, ALL_BITS}, {2, 0x40}, {4, 0x80}, {3, 0}},
};
// Indexed by state 0 to 6. State 7 has no entry and gets INV_VIS_TEXT_NONE from GmInvVisStateText.
const unsigned STATE_TEXTS[7] = {812, 89054, 813, 816, 814, 815, 817};
const unsigned PART_TITLES[INV_VIS_PARTS] = {810, 811, 89052, 89053};
// The face's value is the state; the menu reads a button's first word.
const uint32_t STATE_VALUES[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// One set for all faces of the class. A null handle means not made, either because the class is
// not registered or because its art gave no list.
HFrameImageList s_visIconList;
HFrameImageList s_visBackgroundList;
HFrameImageList s_visHighlightList;

// Owned through the frame's param slot from create to destroy. part stays below INV_VIS_PARTS,
// since the create message turns other values away before allocating.
struct CInvVisibilityStatus {
    unsigned part;
    unsigned frameId;
    unsigned state;
};

// Null for a control that was created with a bad part or whose allocation failed; the frame then
// lives on without state.
CInvVisibilityStatus* VisGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CInvVisibilityStatus*>(*hdr->param) : nullptr;
}

// artW and artH are the size of the whole art file, side that of one square image in it. On
// failure the null handle is returned after the warning, and DrawImage leaves the element out.
HFrameImageList MakeList(unsigned file, unsigned artW, unsigned artH, unsigned side, unsigned count, unsigned format,
                         unsigned op, unsigned flags) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(file, path);
    HFrameImageList list = FrameImageListCreate(format, op, flags, Coord2u{side, side}, Coord2u{artW, artH}, path, count);
    if (!list)
        LogMsg(LOG_SEVERITY_WARNING, "GmInvVisibility: art %u gave no image list", file);
    return list;
}

// A list that is still there is kept and reported rather than overwritten, since overwriting would
// lose its handle.
void CreateLists() {
    if (s_visIconList)
        AssertFail("!s_iconImageList", __FILE__, __LINE__);
    else
        s_visIconList = MakeList(INV_VIS_ART_ICONS, 128, 64, 24, 8, 17, 7, 18);
    if (s_visBackgroundList)
        AssertFail("!s_backgroundImageList", __FILE__, __LINE__);
    else
        s_visBackgroundList = MakeList(INV_VIS_ART_BACKGROUND, 64, 32, 24, 2, 17, 7, 18);
    if (s_visHighlightList)
        AssertFail("!s_highlightImageList", __FILE__, __LINE__);
    else
        s_visHighlightList = MakeList(INV_VIS_ART_HIGHLIGHT, 32, 32, 32, 1, 21, 14, 0x100000);
}

// Takes the address of the handle so that it can clear it; CreateLists relies on null when the
// class registers again.
void ReleaseList(HFrameImageList* list) {
    if (*list)
        HandleClose(*list);
    *list = nullptr;
}

void DrawImage(const FrameMsgHdr* hdr, const FrameElementRecord* e, HFrameImageList list, unsigned image) {
    if (!list) {
        AssertFail("imageList", __FILE__, __LINE__);
        return;
    }
    FrameAddContentModel(hdr->frameId, &e->rect, list, image, e->layer, reinterpret_cast<HGrModel*>(e->model));
}

// The open and closed looks differ by image index: background 1 is open and 0 closed, and the
// value icon gets the same choice through GmInvVisIcon.
void FaceElement(const FrameMsgHdr* hdr, const FrameElementRecord* e) {
    switch (e->element) {
    case UiCtlDropMenuButton::ELEMENT_OPEN_BACK:
        DrawImage(hdr, e, s_visBackgroundList, 1);
        break;
    case UiCtlDropMenuButton::ELEMENT_CLOSED_BACK:
        DrawImage(hdr, e, s_visBackgroundList, 0);
        break;
    case UiCtlDropMenuButton::ELEMENT_HIGHLIGHT:
        DrawImage(hdr, e, s_visHighlightList, 0);
        break;
    case UiCtlDropMenuButton::ELEMENT_OPEN_VALUE:
    case UiCtlDropMenuButton::ELEMENT_CLOSED_VALUE: {
        // State 7 has no icon (-1), so such a face shows its background alone.
        const int icon = GmInvVisIcon(e->state, e->element == UiCtlDropMenuButton::ELEMENT_OPEN_VALUE);
        if (icon >= 0)
            DrawImage(hdr, e, s_visIconList, (unsigned)icon);
        break;
    }
    default:
        break;
    }
}

// The face of the menu and of its entries' icons.
int VisFaceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlDropMenuButtonProc);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        CreateLists();
        break;
    case FRAME_MSG_CLASS_RELEASED:
        ReleaseList(&s_visIconList);
        ReleaseList(&s_visBackgroundList);
        ReleaseList(&s_visHighlightList);
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        // The face is a fixed square and ignores the room offered.
        if (query && query->result)
            *query->result = {(float)INV_VIS_SIZE, (float)INV_VIS_SIZE};
        return 1;
    }
    case FRAME_MSG_DRAW_ELEMENT:
        if (const FrameElementRecord* e = reinterpret_cast<const FrameElementRecord*>(param1))
            FaceElement(hdr, e);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The menu is looked up by child code each time, so there is no stored id to go stale. 0 means it
// was not created.
unsigned Menu(const CInvVisibilityStatus* v) {
    return FrameGetChild(v->frameId, INV_VIS_CHILD_MENU);
}

void RefreshTip(const CInvVisibilityStatus* v) {
    // Stays 0 when there is no menu or the menu does not fill it in, and then no tip is set.
    unsigned button = 0;
    if (const unsigned menu = Menu(v))
        FrameSendMessage(menu, UI_DROPMENU_MSG_GET_BUTTON, 0, (uintptr_t)&button);
    if (!button)
        return;
    // The part's title is the pattern and the state's name its parameter, so the tip has to be
    // built again after each change of state.
    const wchar_t* coded = TextEncodeIdArgs(GmInvVisPartTitle(v->part), (unsigned)TEXT_PARAM_CODED1,
                                            TextEncodeId(GmInvVisStateText(v->state)), 0u);
    // The size is in bytes and counts the ending zero: 5 characters give (5 + 1) * 2 = 12 where
    // wchar_t is two bytes.
    FrameSetTip(button, 0, UiTipTextProc, coded, (unsigned)((StrLen(coded) + 1) * sizeof(wchar_t)));
}

void VisCreate(CInvVisibilityStatus* v) {
    // The state comes first because the menu's first face is created from it.
    v->state = GmInvVisState(v->part, CharCliGetContextWord());
    // The face gets a pointer, so the value has to live in a static table rather than in a local.
    // The table has an entry for state 7 too.
    const UiDropMenuCreate create = {VisFaceProc, const_cast<uint32_t*>(&STATE_VALUES[v->state])};
    if (!FrameCreate(v->frameId, INV_VIS_MENU_STYLES, INV_VIS_CHILD_MENU, UiCtlDropMenuProc,
                     const_cast<UiDropMenuCreate*>(&create), L"Menu"))
        LogMsg(LOG_SEVERITY_WARNING, "GmInvVisibility: the menu of part %u was not created", v->part);
    FrameRegisterMessage(v->frameId, CHAR_UI_VISIBILITY);
    RefreshTip(v);
}

// Answers the menu's request for entries. They are added in table order; the entry's value is the
// state, which comes back to VisChoose when the entry is chosen.
void VisFill(const CInvVisibilityStatus* v, unsigned menu) {
    const GmInvVisOption* options = GmInvVisOptions(v->part);
    for (unsigned i = 0; i < INV_VIS_OPTIONS; ++i) {
        const unsigned state = options[i].state;
        const UiDropMenuEntry add = {state,
                                     {nullptr, VisFaceProc, const_cast<uint32_t*>(&STATE_VALUES[state]),
                                      TextEncodeId(GmInvVisStateText(state))}};
        FrameSendMessage(menu, UI_DROPMENU_MSG_ADD, (uintptr_t)&add, 0);
    }
}

void VisChoose(const CInvVisibilityStatus* v, unsigned state) {
    // Choosing the state already shown sends nothing.
    if (state == v->state)
        return;
    const GmInvVisOption* options = GmInvVisOptions(v->part);
    const uint32_t mask = GmInvVisPartMask(v->part);
    for (unsigned i = 0; i < INV_VIS_OPTIONS; ++i)
        if (options[i].state == state) {
            // For part 1 and state 4 the bits are 0x8 and the mask 0xC, so {0x8, 0xC} is sent; for
            // state 0 it is {0xC, 0xC}. v->state is left alone here.
            CharCliSendTwoValues(mask & options[i].bits, mask);
            return;
        }
    LogMsg(LOG_SEVERITY_WARNING, "GmInvVisibility: part %u has no option of state %u", v->part, state);
}

}  // namespace

// 0 for a part out of range, which matches no bit of any word.
uint32_t GmInvVisPartMask(unsigned part) {
    return part < INV_VIS_PARTS ? PART_MASKS[part] : 0;
}

// A part out of range gets the options of part 0, so the result is never null.
const GmInvVisOption* GmInvVisOptions(unsigned part) {
    return OPTIONS[part < INV_VIS_PARTS ? part : 0];
}

unsigned GmInvVisState(unsigned part, uint32_t word) {
    if (part >= INV_VIS_PARTS)
        return INV_VIS_STATE_NONE;
    const uint32_t mask = PART_MASKS[part];
    // Both sides are masked, so bits of other parts do not disturb the match. Part 2 with word
    // 0x25: 0x25 & 0x30 is 0x20, which is state 4. The four options of a part cover the four
    // values of its two bits.
    for (const GmInvVisOption& o : OPTIONS[part])
        if ((o.bits & mask) == (word & mask))
            return o.state;
    return INV_VIS_STATE_NONE;
}

unsigned GmInvVisStateText(unsigned state) {
    return state < 7 ? STATE_TEXTS[state] : (unsigned)INV_VIS_TEXT_NONE;
}

unsigned GmInvVisPartTitle(unsigned part) {
    return part < INV_VIS_PARTS ? PART_TITLES[part] : (unsigned)INV_VIS_TEXT_NONE;
}

int GmInvVisIcon(unsigned state, bool open) {
    if (state > 6)
        return -1;
    // Icons come in pairs, closed on the even index and open on the next. State 5 open gives 4 + 1
    // = 5; states 0 and 1 share the pair 0 and 1.
    int icon = 0;
    if (state == 2)
        icon = 2;
    else if (state == 3 || state == 6)
        icon = 6;
    else if (state == 4 || state == 5)
        icon = 4;
    return icon + (open ? 1 : 0);
}

unsigned GmInvVisibilityGetState(unsigned frameId) {
    // The control writes its state through the pointer sent in param1. If the frame is invalid or
    // holds no state, the starting value is what comes back.
    unsigned state = INV_VIS_STATE_NONE;
    if (FrameIsValid(frameId))
        FrameSendMessage(frameId, FRAME_MSG_EX, (uintptr_t)&state, 0);
    return state;
}

int GmInvVisibilityStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    CInvVisibilityStatus* v = VisGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (v) {
            AssertFail("!obj", __FILE__, __LINE__);
            return 0;
        }
        // param1 points to a slot whose pointer value is itself the part number, not an address to
        // follow. No parameter means part 0.
        const unsigned part = param1 ? (unsigned)(uintptr_t)*reinterpret_cast<void* const*>(param1) : 0;
        if (part >= INV_VIS_PARTS) {
            LogMsg(LOG_SEVERITY_WARNING, "GmInvVisibility: part %u is none; the control stays empty", part);
            return 0;
        }
        v = new (std::nothrow) CInvVisibilityStatus{part, hdr->frameId, INV_VIS_STATE_NONE};
        if (!v)
            return 0;
        *hdr->param = v;
        // Runs after the state is stored in the slot, so a message that reaches this control while
        // the menu is being made finds it.
        VisCreate(v);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete v;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Notices of other children, and those that come without state, go to the default
        // handling.
        if (!v || !n || n->childId != INV_VIS_CHILD_MENU)
            break;
        if (n->notifyId == UI_DROPMENU_NOTIFY_FILL)
            VisFill(v, n->frameId);
        else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN)
            VisChoose(v, (unsigned)n->param1);
        break;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result)
            *query->result = {(float)INV_VIS_SIZE, (float)INV_VIS_SIZE};
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        // The menu fills the control.
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (v)
                if (const unsigned menu = Menu(v)) {
                    const FramePointF at = {0, 0};
                    const FrameSizeF size = {r->clientWidth, r->clientHeight};
                    FrameSetPlacement(menu, &at, &size);
                }
        break;
    case FRAME_MSG_EX:
        if (v && param1)
            *reinterpret_cast<unsigned*>(param1) = v->state;
        return 0;
    case CHAR_UI_VISIBILITY: {
        const CharUiVisibility* r = reinterpret_cast<const CharUiVisibility*>(param1);
        // The report names the bits it concerns. A mask of 0xC touches part 1 alone, so the other
        // three controls ignore it.
        if (!v || !r || !(r->mask & GmInvVisPartMask(v->part)))
            break;
        // The new state is stored before the menu and the tip are updated, because RefreshTip
        // reads it from v.
        v->state = GmInvVisState(v->part, r->visibility);
        if (const unsigned menu = Menu(v))
            FrameSendMessage(menu, UI_DROPMENU_MSG_BUTTON_VALUE, v->state, 0);
        RefreshTip(v);
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
