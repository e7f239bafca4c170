// The select-mission window.
//
// Three frame procedures: the window (Accept, Cancel, a scrolling
// selectable list of mission items and the foe panel), a mission item
// (highlight, thumbnail, name, description) and the foe panel (the chosen
// mission's name, a drop list of foe options and the option's
// description).  The list's first item (code 0) stands for a random
// mission and the drop list's first entry for a random option; both are
// resolved only at Accept, with RandUnsigned, so the parent is always told
// a mission of the list and a value of the options.  A double click on an
// item accepts at once.  The window and the panel copy the arrays of the
// create parameter; nothing points back into it.
#include "qv/ui/game/gmselectmission.h"

#include <math.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/const/constmission.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/uictlborder.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uimissionimage.h"

namespace {

// Text ids, frame styles, sizes and codes shared by the three procedures. The two SM_NOTIFY codes
// are what a mission item hands to GmCtlSelectionRowButtonDown for a press; the window acts on
// SM_NOTIFY_ACTIVATE and learns of a plain selection from the list itself. SM_FOE_WIDTH is a lower
// bound, used when a third of the window is narrower.
enum : unsigned {
    SM_TEXT_ACCEPT = 31436,
    SM_TEXT_CANCEL = 24,
    SM_TEXT_FOE_LABEL = 837,
    SM_TEXT_FOE_RANDOM = 838,
    SM_TEXT_FOE_RANDOM_DESCRIPTION = 839,
    SM_TEXT_RANDOM_DESCRIPTION = 840,
    SM_TEXT_RANDOM_NAME = 841,
    SM_BUTTON_STYLE = 0x20100,
    SM_VIEW_STYLE = 0x20000,
    SM_LIST_STYLE = 0x18000,
    SM_FOE_STYLE = 0x100,
    SM_ITEM_STYLE = 0x100,
    SM_ITEM_TEXT_STYLE = 0x20100,
    SM_ITEM_NAME_STYLE = 0x80100,
    SM_NAME_TEXT_STYLE = 8,
    SM_ITEM_HEIGHT = 100,
    SM_FOE_HEIGHT = 160,
    SM_FOE_WIDTH = 220,
    SM_NOTIFY_SELECT = 7,
    SM_NOTIFY_ACTIVATE = 8,
};

// State of the window, owned through *hdr->param: made by SmWindowCreate, deleted at
// FRAME_MSG_DESTROY. The mission list in it is not empty, because creation refuses an empty one;
// SmWindowAccept relies on that when it takes a remainder by the count.
struct SelectMission {
    unsigned frameId;
    TArray<uint32_t> missions;
};

// State of the foe panel, with the same ownership as the window's. Drop list entry 0 is the random
// one, so entry n belongs to options[n - 1]; the description, the chosen value and the list
// filling all keep this shift by one.
struct SelectMissionFoe {
    unsigned frameId;
    TArray<GmSelectMissionFoe> options;
};

// Gives null both when the frame has no state slot and when the slot is still empty, which is the
// case before creation and after a creation that was refused. Callers must test the result before
// they use it.
template <class T>
T* SmStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}

// Places a child by its lower left corner: the layouts here count y upward from the bottom edge. A
// child that was not created is skipped, and a negative width or height becomes 0, so a window too
// small for its margins still gives a valid size.
void SmPlace(unsigned parent, unsigned child, float x, float y, float w, float h) {
    if (unsigned frame = FrameGetChild(parent, child)) {
        const FramePointF at = {x, y};
        const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
        FrameSetPlacement(frame, &at, &size);
    }
}

// Asks a child how large it wants to be at the given width. A missing child measures 0 by 0, so
// the layouts carry on as if it took no room.
FrameSizeF SmMeasure(unsigned parent, unsigned child, float width) {
    const unsigned frame = FrameGetChild(parent, child);
    if (!frame)
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(frame, &limits);
}

unsigned SmCreateText(unsigned parent, unsigned child, unsigned style, const wchar_t* coded, const wchar_t* name) {
    const unsigned text = FrameCreate(parent, style, child, CtlTextProc, const_cast<wchar_t*>(coded), name);
    if (text)
        FrameSetTextStyle(text, SM_NAME_TEXT_STYLE);
    return text;
}

// Makes a markup text inside a view. The text is set through the view's frame, not through the
// control inside it. A null coded text leaves it blank, which the foe panel uses because
// SmFoeShowDescription fills it afterwards.
unsigned SmCreateMarkup(unsigned parent, unsigned child, const wchar_t* coded, const wchar_t* name) {
    CtlViewCreate content = {0, CtlTextMlProc, nullptr};
    const unsigned view = FrameCreate(parent, SM_ITEM_TEXT_STYLE, child, UiCtlViewProc, &content, name);
    if (view && coded)
        CtlTextMlSetCodedText(view, coded);
    return view;
}

// ---- the mission item ----

void SmClearMouse(unsigned frameId) {
    // Walks the whole tree below the frame, depth first, and clears the mouse flags of each
    // descendant but not of the frame itself. It sees just the frames that exist now, so it must
    // run after the last child has been created.
    for (unsigned child = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, child)) {
        FrameSetMouseFlags(child, 0, ~0u);
        SmClearMouse(child);
    }
}

// Builds the children of one list item. Code 0 is the random item and has no table row, so row is
// null there and each use of it sits behind the random test. Any other id must be below MISSIONS
// before the table is read; a bad one leaves the item without children.
void SmItemCreate(const FrameMsgHdr* hdr, uint32_t mission) {
    const unsigned id = hdr->frameId;
    const bool random = mission == GM_SELECT_MISSION_RANDOM;
    if (!random && mission >= MISSIONS) {
        AssertFail("mission < MISSIONS", __FILE__, __LINE__);
        return;
    }
    const ConstMission* row = random ? nullptr : ConstMissionGet(mission);
    if (unsigned highlight =
            FrameCreate(id, SM_ITEM_STYLE, GM_SELECT_MISSION_ITEM_HIGHLIGHT, GmCtlSelectionProc, nullptr, L"Select"))
        FrameSetLayer(highlight, -1);
    SmCreateMarkup(id, GM_SELECT_MISSION_ITEM_DESCRIPTION,
                 TextEncodeId(random ? SM_TEXT_RANDOM_DESCRIPTION : row->descriptionTextId), L"Description");
    SmCreateText(id, GM_SELECT_MISSION_ITEM_NAME, SM_ITEM_NAME_STYLE,
               TextEncodeId(random ? SM_TEXT_RANDOM_NAME : row->nameTextId), L"Name");
    FrameCreate(id, SM_ITEM_STYLE, GM_SELECT_MISSION_ITEM_THUMBNAIL, UiMissionImageProc, (void*)(uintptr_t)mission,
                L"Thumbnail");
    // The item takes the mouse: no child, nor the frames inside them.
    SmClearMouse(id);
}

// Lays out an item from its top downward. With width 400, height 100, font height 15 and a name 16
// high: s is 8, the texts start at x 108 and are 292 wide, the name sits at y 76, and the
// description at y 15 with height 61 - 15 = 46.
void SmItemLayout(unsigned id, float width, float height) {
    SmPlace(id, GM_SELECT_MISSION_ITEM_HIGHLIGHT, 0, 0, width, height);
    // The thumbnail is a square as wide as the item is high, which is why the texts begin at
    // height + s.
    SmPlace(id, GM_SELECT_MISSION_ITEM_THUMBNAIL, 0, 0, height, height);
    const float f = FrameGetFontHeight(id);
    const float s = ceilf(f / 2);
    const float left = height + s;
    const float w = width - left;
    float top = height - s;
    const FrameSizeF name = SmMeasure(id, GM_SELECT_MISSION_ITEM_NAME, w);
    top -= name.h;
    SmPlace(id, GM_SELECT_MISSION_ITEM_NAME, left, top, w, name.h);
    top -= f;
    SmPlace(id, GM_SELECT_MISSION_ITEM_DESCRIPTION, left, f, w, top - f);
}

// ---- the foe panel ----

void SmFoeShowDescription(SelectMissionFoe* p, unsigned index) {
    // Takes the drop list's entry number, not an index into the options. Without a description
    // frame there is nothing to show, which is also the case while SmFoeCreate is still filling
    // the list.
    const unsigned description = FrameGetChild(p->frameId, GM_SELECT_MISSION_FOE_DESCRIPTION);
    if (!description)
        return;
    if (index == 0) {
        CtlTextMlSetCodedText(description, TextEncodeId(SM_TEXT_FOE_RANDOM_DESCRIPTION));
        return;
    }
    // Entry 0 has returned above, so the subtraction cannot wrap. With three options the entries 1
    // to 3 pass, and entry 4 gives 3 >= 3 and is refused.
    if (index - 1 >= p->options.Count()) {
        AssertFail("foeOptionIndex < m_foeOptions.Count()", __FILE__, __LINE__);
        return;
    }
    CtlTextMlSetCodedText(description, TextEncodeId(p->options[index - 1].descriptionText));
}

// Refuses a missing or empty option list before any state is made, since SmFoeSelectedValue
// divides by the count. After a refusal the state slot stays null and the panel has no children;
// the panel's message handling allows for both.
void SmFoeCreate(const FrameMsgHdr* hdr, const TArray<GmSelectMissionFoe>* options) {
    if (!options) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    if (!options->Count()) {
        AssertFail("createParam.Count()", __FILE__, __LINE__);
        return;
    }
    SelectMissionFoe* p = new (std::nothrow) SelectMissionFoe{hdr->frameId, TArray<GmSelectMissionFoe>()};
    if (!p)
        return;
    *hdr->param = p;
    // The options are copied because the caller's array need not outlive the creation message.
    for (unsigned i = 0; i < options->Count(); ++i)
        p->options.Add((*options)[i]);
    const unsigned id = hdr->frameId;
    if (unsigned list = FrameCreate(id, 0x100, GM_SELECT_MISSION_FOE_LIST, UiCtlDropListProc, nullptr, L"Foes")) {
        CtlDropListAdd random = {TextEncodeId(SM_TEXT_FOE_RANDOM), 0};
        FrameSendMessage(list, CTL_DROPLIST_MSG_ADD, (uintptr_t)&random, 0);
        // Each option is added with its index plus one as the entry's value, leaving 0 to the
        // random entry. That value comes back in the selection notification and in the answer to
        // CTL_DROPLIST_MSG_GET_SELECTION.
        for (unsigned i = 0; i < p->options.Count(); ++i) {
            CtlDropListAdd entry = {TextEncodeId(p->options[i].nameText), i + 1};
            FrameSendMessage(list, CTL_DROPLIST_MSG_ADD, (uintptr_t)&entry, 0);
        }
        FrameSendMessage(list, CTL_DROPLIST_MSG_SELECT, 0, 0);
    }
    SmCreateMarkup(id, GM_SELECT_MISSION_FOE_DESCRIPTION, nullptr, L"Description");
    SmCreateText(id, GM_SELECT_MISSION_FOE_LABEL, SM_ITEM_NAME_STYLE, TextEncodeId(SM_TEXT_FOE_LABEL), L"Label");
    // The panel starts with the random mission's name; GM_SELECT_MISSION_FOE_MSG_SET_MISSION
    // replaces it once the window passes on a list selection.
    SmCreateText(id, GM_SELECT_MISSION_FOE_MISSION, SM_ITEM_NAME_STYLE, TextEncodeId(SM_TEXT_RANDOM_NAME), L"Mission");
    SmFoeShowDescription(p, 0);
}

// Turns the drop list's entry into an option value. A missing list, entry 0 and an entry past the
// end are all treated as random. With three options and a random number of 7, 7 % 3 = 1 picks
// options[1]. Each call draws again, so two calls on the random entry may differ.
uint32_t SmFoeSelectedValue(SelectMissionFoe* p) {
    uint32_t index = 0;
    if (unsigned list = FrameGetChild(p->frameId, GM_SELECT_MISSION_FOE_LIST))
        FrameSendMessage(list, CTL_DROPLIST_MSG_GET_SELECTION, (uintptr_t)&index, 0);
    if (index == 0 || index > p->options.Count())
        return p->options[RandUnsigned() % p->options.Count()].value;
    return p->options[index - 1].value;
}

// Stacks mission name, label with drop list, and description from the top. With width 220, height
// 300, font height 15, a name 16 high, a label of 50 by 16 and a list 24 high: the name is at y
// 269, the row at y 237, the list at x 74 with width 138, and the description fills y 8 to 229.
void SmFoeLayout(unsigned id, float width, float height) {
    const float f = FrameGetFontHeight(id);
    const float s = ceilf(f / 2);
    const float left = s, w = width - 2 * s;
    float top = height - f;
    const FrameSizeF mission = SmMeasure(id, GM_SELECT_MISSION_FOE_MISSION, w);
    top -= mission.h;
    SmPlace(id, GM_SELECT_MISSION_FOE_MISSION, left, top, w, mission.h);
    top -= s;
    // The list is measured at the full inner width although it is placed narrower beside the
    // label; only its height is used from this, to find the height of the row.
    const FrameSizeF list = SmMeasure(id, GM_SELECT_MISSION_FOE_LIST, w);
    const FrameSizeF label = SmMeasure(id, GM_SELECT_MISSION_FOE_LABEL, w);
    const float row = list.h > label.h ? list.h : label.h;
    top -= row;
    SmPlace(id, GM_SELECT_MISSION_FOE_LABEL, left + s, top + (row - label.h) / 2, label.w, label.h);
    const float listLeft = left + s + label.w + s;
    SmPlace(id, GM_SELECT_MISSION_FOE_LIST, listLeft, top, width - s - listLeft, row);
    top -= s;
    SmPlace(id, GM_SELECT_MISSION_FOE_DESCRIPTION, left, s, w, top - s);
}

// ---- the window ----

void SmWindowCreate(const FrameMsgHdr* hdr, const GmSelectMissionParam* param) {
    // Both checks come before the state is allocated, so a refused window has no state and no
    // children, and its notifications go to the default procedure. The foe options are checked by
    // the panel itself when it is created.
    if (!param) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    if (!param->missions.Count()) {
        AssertFail("m_missionList.Count()", __FILE__, __LINE__);
        return;
    }
    SelectMission* w = new (std::nothrow) SelectMission{hdr->frameId, TArray<uint32_t>()};
    if (!w)
        return;
    *hdr->param = w;
    for (unsigned i = 0; i < param->missions.Count(); ++i)
        w->missions.Add(param->missions[i]);
    const unsigned id = hdr->frameId;
    if (unsigned accept =
            FrameCreate(id, SM_BUTTON_STYLE, GM_SELECT_MISSION_CHILD_ACCEPT, UiCtlBtnProc, nullptr, L"Accept"))
        CtlBtnSetCodedText(accept, TextEncodeId(SM_TEXT_ACCEPT));
    if (unsigned cancel =
            FrameCreate(id, SM_BUTTON_STYLE, GM_SELECT_MISSION_CHILD_CANCEL, UiCtlBtnProc, nullptr, L"Cancel"))
        CtlBtnSetCodedText(cancel, TextEncodeId(SM_TEXT_CANCEL));
    CtlViewCreate content = {SM_LIST_STYLE, CtlFrameListSelectableProc, nullptr};
    if (unsigned view = FrameCreate(id, SM_VIEW_STYLE, GM_SELECT_MISSION_CHILD_LIST, UiCtlViewProc, &content,
                                    L"Missions")) {
        FramePushClass(view, UiCtlBorderProc, 0);
        // The random item is added first and carries code 0. The item's code and its create
        // parameter are the same number, so the list reports mission ids directly when something
        // is selected.
        CtlFrameListAddItem(view, SM_ITEM_STYLE, GM_SELECT_MISSION_RANDOM, GmSelectMissionItemProc,
                            (void*)(uintptr_t)GM_SELECT_MISSION_RANDOM);
        for (unsigned i = 0; i < w->missions.Count(); ++i) {
            const uint32_t mission = w->missions[i];
            // Id 0 would clash with the random item's code, and an id of MISSIONS or more has no
            // table row for the item to show, so neither gets an item.
            if (mission == GM_SELECT_MISSION_RANDOM || mission >= MISSIONS) {
                LogMsg(LOG_SEVERITY_WARNING, "GmSelectMission: mission %u is not listed", mission);
                continue;
            }
            CtlFrameListAddItem(view, SM_ITEM_STYLE, mission, GmSelectMissionItemProc, (void*)(uintptr_t)mission);
        }
    }
    // The panel receives a pointer into the window's create parameter and copies the array during
    // its own creation. The cast drops const only to fit FrameCreate; SmFoeCreate just reads.
    FrameCreate(id, SM_FOE_STYLE, GM_SELECT_MISSION_CHILD_FOE, GmSelectMissionFoeProc,
                const_cast<TArray<GmSelectMissionFoe>*>(&param->foes), L"Foe");
}

// Runs for the Accept button and for an activated item. With nothing selected it asserts and
// leaves the window open. Otherwise it settles the mission, then the foe option, tells the parent
// and closes the window.
void SmWindowAccept(SelectMission* w) {
    // The id is copied out of the state because the notification below may lead the parent to
    // destroy this window, and the state is deleted with it. From that call on, only the copy may
    // be used.
    const unsigned id = w->frameId;
    CtlFrameListSelection selection = {0, 0};
    if (unsigned list = FrameGetChild(id, GM_SELECT_MISSION_CHILD_LIST))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_SELECTION, 0, (uintptr_t)&selection);
    if (!selection.selected) {
        AssertFail("haveSelection", __FILE__, __LINE__);
        return;
    }
    uint32_t mission = selection.code;
    if (mission == GM_SELECT_MISSION_RANDOM)
        mission = w->missions[RandUnsigned() % w->missions.Count()];
    // The option stays 0 when there is no foe panel or when the panel has no state, because the
    // panel then leaves the output untouched.
    uint32_t option = 0;
    if (unsigned foe = FrameGetChild(id, GM_SELECT_MISSION_CHILD_FOE))
        FrameSendMessage(foe, GM_SELECT_MISSION_FOE_MSG_GET_VALUE, (uintptr_t)&option, 0);
    FrameNotify(id, GM_SELECT_MISSION_NOTIFY_CHOSEN, mission, option);
    if (FrameIsValid(id))
        FrameDestroy(id);
}

void SmWindowNotify(SelectMission* w, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case GM_SELECT_MISSION_CHILD_ACCEPT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            SmWindowAccept(w);
        break;
    case GM_SELECT_MISSION_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameDestroy(w->frameId);
        break;
    case GM_SELECT_MISSION_CHILD_LIST:
        // The list wraps an item's own notification: param1 points to a second record that holds
        // the item's code. For CTL_FRAMELIST_NOTIFY_SELECTED, param1 is instead the selected
        // item's code, which goes to the foe panel as the mission id.
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
            const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
            if (item && item->notifyId == SM_NOTIFY_ACTIVATE)
                SmWindowAccept(w);
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
            if (unsigned foe = FrameGetChild(w->frameId, GM_SELECT_MISSION_CHILD_FOE))
                FrameSendMessage(foe, GM_SELECT_MISSION_FOE_MSG_SET_MISSION, n->param1, 0);
        }
        break;
    default:
        break;
    }
}

// Buttons go along the bottom right, the list and the foe panel above them. With width 800, font
// height 16, Cancel 80 by 24 and Accept 90 by 24: Cancel is at x 720, Accept at 622, and the rest
// starts at y 32. The panel takes 800 / 3, about 267; at width 600 a third is 200, so it gets 220.
void SmWindowLayout(unsigned id, float width, float height) {
    const float f = FrameGetFontHeight(id);
    const FrameSizeF accept = SmMeasure(id, GM_SELECT_MISSION_CHILD_ACCEPT, width);
    const FrameSizeF cancel = SmMeasure(id, GM_SELECT_MISSION_CHILD_CANCEL, width);
    SmPlace(id, GM_SELECT_MISSION_CHILD_CANCEL, width - cancel.w, 0, cancel.w, cancel.h);
    SmPlace(id, GM_SELECT_MISSION_CHILD_ACCEPT, width - cancel.w - f / 2 - accept.w, 0, accept.w, accept.h);
    const float bottom = (accept.h > cancel.h ? accept.h : cancel.h) + f / 2;
    const float foeWidth = width / 3 > SM_FOE_WIDTH ? width / 3 : (float)SM_FOE_WIDTH;
    SmPlace(id, GM_SELECT_MISSION_CHILD_LIST, 0, bottom, width - foeWidth - f / 2, height - bottom);
    SmPlace(id, GM_SELECT_MISSION_CHILD_FOE, width - foeWidth, bottom, foeWidth, height - bottom);
}

}  // namespace

int GmSelectMissionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    SelectMission* w = SmStateOf<SelectMission>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (w) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            break;
        }
        // At creation param1 is the address of the create parameter, not the parameter itself,
        // hence the extra dereference. A null address is passed on as null and refused by
        // SmWindowCreate.
        SmWindowCreate(hdr, param1 ? *reinterpret_cast<const GmSelectMissionParam* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        delete w;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (w) {
                // This may destroy the window and delete w, so the case returns at once and
                // touches neither the state nor the default procedure.
                SmWindowNotify(w, n);
                return 1;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            SmWindowLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// An item keeps no state of its own. The mission id is needed only while the children are created,
// and later messages find those children by their codes.
int GmSelectMissionItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        SmItemCreate(hdr, param1 ? (uint32_t) * reinterpret_cast<const uintptr_t*>(param1) : 0);
        break;
    case FRAME_MSG_BUTTON_DOWN:
        // Reports the press to the list as SM_NOTIFY_SELECT or SM_NOTIFY_ACTIVATE. An activation
        // may close the window and this item with it, so a handled press returns without using the
        // frame again.
        if (GmCtlSelectionRowButtonDown(id, param1, SM_NOTIFY_SELECT, SM_NOTIFY_ACTIVATE))
            return 1;
        break;
    case FRAME_MSG_MOUSE_OVER:
        if (unsigned highlight = FrameGetChild(id, GM_SELECT_MISSION_ITEM_HIGHLIGHT))
            FrameSendMessage(highlight, GM_CTL_SELECTION_MSG_HOVER, param1, 0);
        break;
    case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
    case CTL_FRAMELIST_ITEM_MSG_SELECTED:
        if (unsigned highlight = FrameGetChild(id, GM_SELECT_MISSION_ITEM_HIGHLIGHT))
            FrameSendMessage(highlight, GM_CTL_SELECTION_MSG_SELECTED,
                             hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED ? 1 : 0, 0);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            SmItemLayout(id, r->clientWidth, r->clientHeight);
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (GmCtlSelectionRowSize(param1, SM_ITEM_HEIGHT))
            return 1;
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmSelectMissionFoeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    SelectMissionFoe* p = SmStateOf<SelectMissionFoe>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        SmFoeCreate(hdr, param1 ? *reinterpret_cast<const TArray<GmSelectMissionFoe>* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        delete p;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (p && n && n->childId == GM_SELECT_MISSION_FOE_LIST && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
            SmFoeShowDescription(p, (unsigned)n->param1);
            return 1;
        }
        break;
    }
    case GM_SELECT_MISSION_FOE_MSG_GET_VALUE: {
        uint32_t* out = reinterpret_cast<uint32_t*>(param1);
        if (!out) {
            AssertFail("selectedOptionValue", __FILE__, __LINE__);
            return 0;
        }
        // A panel whose creation was refused leaves the caller's value as it was but still reports
        // the message as handled.
        if (p)
            *out = SmFoeSelectedValue(p);
        return 1;
    }
    case GM_SELECT_MISSION_FOE_MSG_SET_MISSION: {
        const uint32_t mission = (uint32_t)param1;
        // The range test protects the table lookup below. Id 0 passes as the random mission and
        // takes its name from a fixed text instead of the table.
        if (mission != GM_SELECT_MISSION_RANDOM && mission >= MISSIONS) {
            AssertFail("mission < MISSIONS", __FILE__, __LINE__);
            return 0;
        }
        if (unsigned text = FrameGetChild(hdr->frameId, GM_SELECT_MISSION_FOE_MISSION))
            CtlTextSetCodedText(text, TextEncodeId(mission == GM_SELECT_MISSION_RANDOM
                                                       ? SM_TEXT_RANDOM_NAME
                                                       : ConstMissionGet(mission)->nameTextId));
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            SmFoeLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (GmCtlSelectionRowSize(param1, SM_FOE_HEIGHT))
            return 1;
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
