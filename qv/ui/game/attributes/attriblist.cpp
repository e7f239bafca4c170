// The attribute point list, its items, buttons and ranks.
//
// The list follows one agent: it is rebuilt for a new agent and when the
// character client says the agent's professions changed (0x1000004E);
// items come and go with the client's reports of single attributes
// (0x10000030 adds one it lacks, 0x1000002D removes one).  Each item holds
// a decrease and an increase button, the rank and the name, placed by the
// form "Attributes-ListItem".
//
// Nothing here changes a rank: a click asks the character client to lower
// or raise the attribute; the client applies the change at once and
// broadcasts the agent's points (0x1000002E) and the attribute
// (0x10000030), and the buttons, ranks and tips redraw from those reports
// only, never from their own arithmetic.
#include "qv/ui/game/attributes/attriblist.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/file.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/const/constattrib.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmtipcharattrib.h"
#include "qv/ui/uictlskin.h"

namespace {

// The style and flag values go as they stand to the frame calls below. ART_DECREASE and
// ART_INCREASE are more than labels: GmAttribBtnImage multiplies them by 4 to find an image, so
// their values must follow the order of the art.
enum : unsigned {
    LIST_VIEW_STYLE = 0x20280,
    ITEM_NAME_STYLE = 0xA0000,
    ITEM_NAME_MOUSE = 16,
    ITEM_TEXT_STYLE_VALUE = 64,
    BTN_STYLE = 0x20080,
    LEVEL_TEXT_STYLE = 0xA4000,
    TEXT_NUMBER = 4,
    ART_DECREASE = 0,
    ART_INCREASE = 1,
    MAP_FLAG_NO_RAISE = 0x40000,
    ITEM_FORM_WIDTH = 240,
    ITEM_FORM_HEIGHT = 32,
    // The side of one button image. The image and its label both build their square from it, so
    // the two stay aligned when the button frame is larger than the art.
    BTN_SQUARE = 32,
};

const uint32_t ITEM_NAME_COLOR = 0xFFFFEAB8u;

// One image list is shared by the buttons that carry GmAttribBtnArtProc. The count below tracks
// class registrations: the first makes the list and the last release closes it.
HFrameImageList s_btnImages;
unsigned s_btnImagesRefs;

// On create, param1 is the address of a slot that holds the parameter pointer, hence the double
// indirection. A null param1 gives null, and the slot itself may hold null, so callers test the
// result before using it.
const GmAttribParam* ParamOf(uintptr_t param1) {
    return param1 ? *reinterpret_cast<const GmAttribParam* const*>(param1) : nullptr;
}

// ---- buttons ----

class CAttribButton {
public:
    CAttribButton(unsigned frameId, const GmAttribParam& p) : m_frameId(frameId), m_agent(p.agent), m_attrib(p.attrib) {}
    // Virtual because AttribBtnProc deletes the object through a pointer to this base.
    virtual ~CAttribButton() = default;
    virtual void Refresh() = 0;
    virtual unsigned Art() const = 0;
    virtual void Click() = 0;
    virtual void Tip() = 0;
    uint32_t Agent() const { return m_agent; }
    uint32_t Attrib() const { return m_attrib; }

protected:
    // Looks the entry up again at each use, so a refresh reads the client's current numbers and no
    // pointer is kept between messages. Null means that the agent has no attribute state or that
    // the client gave no entry; both Refresh methods then hide the button.
    const AttribEntry* Entry() const {
        return AttribHasState(m_agent) ? CharCliGetAttribute(m_agent, m_attrib) : nullptr;
    }
    // Visibility, enabling and the number on the button go to the inner button, not to this frame.
    // The number is the cost or refund, and a negative amount is written as 0: the raiseCost of -1
    // that hides the increase button also sets its label to 0.
    void Show(bool shown, bool enabled, int32_t amount) {
        const unsigned button = FrameGetChild(m_frameId, GM_ATTRIB_BTN_CHILD_BUTTON);
        if (!button)
            return;
        FrameShow(button, shown ? 1 : 0);
        FrameEnable(button, enabled ? 1 : 0);
        FrameSendMessage(button, CTL_BTN_MSG_SET_CODED_TEXT,
                         (uintptr_t)TextEncodeIdArgs(TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1,
                                                     (unsigned)(amount > 0 ? amount : 0), 0u),
                         0);
    }
    void SetTip(unsigned flags, float offsetX) {
        const GmAttribParam p = {m_agent, m_attrib};
        FrameSetTip(m_frameId, flags, GmTipCharAttribProc, &p, sizeof(p));
        FrameSetTipPlacement(m_frameId, 10, 5, offsetX, 0);
    }
    unsigned m_frameId;
    uint32_t m_agent, m_attrib;
};

class CAttribBtnDec final : public CAttribButton {
public:
    using CAttribButton::CAttribButton;
    void Refresh() override {
        const AttribEntry* e = Entry();
        // The button is hidden at base rank 0, where there is nothing to give back. The test uses
        // the base rank, not the effective one, so an attribute with base 0 and effective 2 still
        // offers no decrease.
        Show(e && e->baseValue != 0, GmAttribMayLower(), e ? e->refund : 0);
    }
    unsigned Art() const override { return ART_DECREASE; }
    void Click() override { AttribLower(m_agent, m_attrib); }
    void Tip() override { SetTip(GM_TIP_ATTRIB_DECREASE, -13); }
};

class CAttribBtnInc final : public CAttribButton {
public:
    using CAttribButton::CAttribButton;
    void Refresh() override {
        const AttribEntry* e = Entry();
        // The map flag counts only while a map is set, as the second test requires a nonzero map.
        // It disables the increase button without hiding it.
        const bool noRaise = (MissionCliGetCurrentMapFlags() & MAP_FLAG_NO_RAISE) && MissionCliGetMap() != 0;
        const bool enabled = e && CharCliGetAttributePoints(m_agent) >= e->raiseCost && !noRaise;
        // A raiseCost of -1 marks an attribute that cannot go higher and hides the button. A cost
        // that is merely too high leaves it visible but disabled: with 5 points and a cost of 6
        // the button shows 6 and cannot be pressed.
        Show(e && e->raiseCost != -1, enabled, e ? e->raiseCost : 0);
    }
    unsigned Art() const override { return ART_INCREASE; }
    void Click() override { AttribRaise(m_agent, m_attrib); }
    void Tip() override { SetTip(GM_TIP_ATTRIB_INCREASE, -46); }
};

template <class T>
int AttribBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    // The slot was filled from a CAttribButton pointer, so it is read back as that same type and
    // not as T.
    CAttribButton* b = static_cast<CAttribButton*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (b) {
            AssertFail("obj", __FILE__, __LINE__);
            break;
        }
        const GmAttribParam* p = ParamOf(param1);
        if (!p) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            break;
        }
        // Tip and Refresh are called after construction, not from the base constructor, where the
        // overrides of T would not be reached yet.
        b = new (std::nothrow) T(hdr->frameId, *p);
        if (!b)
            break;
        *hdr->param = b;
        if (const unsigned button =
                FrameCreate(hdr->frameId, BTN_STYLE, GM_ATTRIB_BTN_CHILD_BUTTON, CtlBtnProc, nullptr, L"Button")) {
            // The art class is pushed on the inner button, so its handlers see that button as
            // hdr->frameId and must ask the parent which kind it is.
            FramePushClass(button, GmAttribBtnArtProc, 0);
        }
        b->Tip();
        // This must follow the creation of the inner button: Show finds it by child id and returns
        // without doing anything when it is absent.
        b->Refresh();
        FrameRegisterMessage(hdr->frameId, CHAR_UI_ATTRIB_POINTS);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_ATTRIB_ENTRY);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete b;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (b && n && n->childId == GM_ATTRIB_BTN_CHILD_BUTTON && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            b->Click();
            return 1;
        }
        break;
    }
    // Points belong to the whole agent, so this refreshes the agent's buttons whatever their
    // attribute. Spending on one attribute can leave too few points to raise another, whose own
    // entry did not change.
    case CHAR_UI_ATTRIB_POINTS: {
        const CharUiAttribValue* v = reinterpret_cast<const CharUiAttribValue*>(param1);
        if (b && v && v->agent == b->Agent())
            b->Refresh();
        return 1;
    }
    case CHAR_UI_ATTRIB_ENTRY: {
        const CharUiAttribEntry* v = reinterpret_cast<const CharUiAttribEntry*>(param1);
        // An entry report concerns one attribute, so the agent and the attribute id must both
        // match. A null entry is ignored.
        if (b && v && v->entry && v->agent == b->Agent() && v->entry->attribId == b->Attrib())
            b->Refresh();
        return 1;
    }
    // The inner button fills the client area, so the whole frame takes the click and the art is
    // centred in the full button.
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (const unsigned button = FrameGetChild(hdr->frameId, GM_ATTRIB_BTN_CHILD_BUTTON)) {
                const FramePointF at = {0, 0};
                const FrameSizeF size = {r->clientWidth, r->clientHeight};
                FrameSetPlacement(button, &at, &size);
            }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The art index of a button frame: the kind of button it belongs to.
unsigned BtnArt(unsigned button) {
    // The parent's class decides, so a parent that is not an increase button yields the decrease
    // art.
    return FrameHasClass(FrameGetParentId(button), GmAttribBtnIncProc) ? ART_INCREASE : ART_DECREASE;
}

bool BtnPushed(unsigned button) {
    // The control writes its answer through the pointer in param2. Starting from 0 makes a message
    // that gets no answer read as not pushed.
    int pushed = 0;
    FrameSendMessage(button, CTL_BTN_MSG_GET_PUSHED, 0, (uintptr_t)&pushed);
    return pushed != 0;
}

// Message 1, the background: the state's image as a 32 x 32 square
// centred in the button (in place of the button's own plain background).
// The button redraws itself whenever its state changes.
void BtnDrawImage(unsigned button, const FrameElementRecord* element) {
    if (!s_btnImages)
        return;
    const FrameRectF& r = element->rect;
    const float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
    // For a button spanning 10 to 50 the centre is 30 and the square runs from 14 to 46. A button
    // smaller than 32 gets a square that reaches past its edges, as the art is not scaled down.
    const FrameRectF square = {cx - BTN_SQUARE * 0.5f, cy - BTN_SQUARE * 0.5f, cx + BTN_SQUARE * 0.5f,
                               cy + BTN_SQUARE * 0.5f};
    // Mouse and focus are merged here because they share one image. BtnDrawLabel passes them
    // separately, since the label's offset depends on the mouse alone.
    const unsigned image = GmAttribBtnImage(BtnArt(button), !FrameIsEnabled(button), BtnPushed(button),
                                            FrameIsMouseOver(button) || FrameHasFocus(button));
    FrameAddContentModel(button, &square, s_btnImages, image, element->layer,
                         reinterpret_cast<HGrModel*>(element->model));
}

// Message 79: the label centred in the 32 x 32 square centred in the
// button (the button's label rectangle spans its client area, whose
// insets are even), moved by the state's offset, in the state's colour.
// The blink phase hides it.
void BtnDrawLabel(unsigned button, const FrameTextRecord* text) {
    if (!text || !text->text || !text->rect || (text->value2 & 1))
        return;
    const GmAttribBtnLabel label = GmAttribBtnLabelOf(BtnArt(button), !FrameIsEnabled(button), BtnPushed(button),
                                                      FrameIsMouseOver(button), FrameHasFocus(button));
    const float cx = text->rect->x1 * 0.5f + label.dx, cy = (text->rect->y0 + text->rect->y1) * 0.5f + label.dy;
    const FrameRectF square = {cx - BTN_SQUARE * 0.5f, cy - BTN_SQUARE * 0.5f, cx + BTN_SQUARE * 0.5f,
                               cy + BTN_SQUARE * 0.5f};
    FrameSetText(button, text->text, ~0u, &square, FRAME_TEXT_CENTER | FRAME_TEXT_VCENTER, FRAME_TEXT_STYLE_DEFAULT,
                 text->style, label.color, nullptr, nullptr, FRAME_TEXT_LAYER);
}

// ---- rank ----

struct AttribLevel {
    unsigned frameId;
    GmAttribParam param;
};

void LevelRefresh(const AttribLevel* l) {
    const unsigned text = FrameGetChild(l->frameId, GM_ATTRIB_LEVEL_CHILD_TEXT);
    const AttribEntry* e =
        AttribHasState(l->param.agent) ? CharCliGetAttribute(l->param.agent, l->param.attrib) : nullptr;
    // Without an entry the old number and colour stay as they are; nothing is blanked.
    if (!text || !e)
        return;
    const unsigned shown = e->value > 0 ? (unsigned)e->value : 0;
    FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT,
                     (uintptr_t)TextEncodeIdArgs(TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1, shown, 0u), 0);
    // Text and colour come from the same entry, so they agree. Base 9 with an effective rank of 11
    // shows 11 in the ABOVE colour, while the base itself is not displayed.
    CtlTextSetColor(text, GmAttribRankColor(e->baseValue, e->value));
}

// ---- list ----

struct AttribList {
    unsigned frameId;
    uint32_t agent;
};

// The attribute id doubles as the item id, which is how removals and duplicate checks find the
// row. Adding an attribute that is already listed does nothing, so callers may pass on repeated
// reports.
void ListAddItem(unsigned list, uint32_t agent, uint32_t attrib) {
    if (CtlFrameListGetItemFrameId(list, attrib))
        return;
    GmAttribParam p = {agent, attrib};
    CtlFrameListAddItem(list, 0, attrib, GmAttribListItemProc, &p);
}

void ListBuild(const AttribList* l) {
    const unsigned view = FrameGetChild(l->frameId, GM_ATTRIB_LIST_CHILD_VIEW);
    const unsigned list = GmAttribListGetList(l->frameId);
    if (!view || !list)
        return;
    // Clearing comes first for two reasons: an agent of 0 or one without state must end with an
    // empty list, and ListAddItem skips ids already present, so leftover rows would stay bound to
    // the previous agent.
    FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    if (!l->agent || !AttribHasState(l->agent))
        return;
    // The cursor carries the position between calls and must start at 0; a null entry ends the
    // loop.
    unsigned cursor = 0;
    while (const AttribEntry* e = CharCliGetAttributes(l->agent, &cursor))
        ListAddItem(list, l->agent, e->attribId);
}

}  // namespace

// The comparison uses the rank as displayed, after negatives become 0. Base 3 with effective -1
// compares 0 to 3 and gives BELOW, while base 0 with effective -1 compares 0 to 0 and gives EQUAL.
uint32_t GmAttribRankColor(int32_t base, int32_t effective) {
    const int32_t shown = effective > 0 ? effective : 0;
    if (shown < base)
        return GM_ATTRIB_RANK_BELOW;
    if (shown > base)
        return GM_ATTRIB_RANK_ABOVE;
    return GM_ATTRIB_RANK_EQUAL;
}

unsigned GmAttribBtnImage(unsigned art, bool disabled, bool pushed, bool hover) {
    // The first state that applies wins: a disabled button keeps its disabled image even while
    // pushed or under the mouse. A disabled increase button gives 1 * 4 + 3 = 7, the last of the
    // eight images.
    const unsigned state = disabled ? 3 : pushed ? 2 : hover ? 1 : 0;
    return art * 4 + state;
}

// The decrease label sits 1 pixel up (2 when disabled) and 1 more to the
// left when disabled or under the mouse; the increase label 2 up, 3 when
// pushed, one more when disabled.
GmAttribBtnLabel GmAttribBtnLabelOf(unsigned art, bool disabled, bool pushed, bool hover, bool focus) {
    GmAttribBtnLabel label = {disabled ? GM_ATTRIB_LABEL_DISABLED
                              : hover || focus ? GM_ATTRIB_LABEL_HOVER
                                               : GM_ATTRIB_LABEL_NORMAL,
                              0.0f, 0.0f};
    if (art == ART_DECREASE) {
        label.dy = disabled ? 2.0f : 1.0f;
        label.dx = disabled || hover ? -1.0f : 0.0f;
    } else {
        // The parts add up, so an increase label that is both pushed and disabled sits 2 + 1 + 1 =
        // 4 pixels up. Its dx stays 0 in every state.
        label.dy = 2.0f + (pushed ? 1.0f : 0.0f) + (disabled ? 1.0f : 0.0f);
    }
    return label;
}

// The frame list is the view's page, not a direct child of the list frame, so the view has to be
// asked for it. The result is 0 when there is no view or it gives no page, and callers must test
// for that.
unsigned GmAttribListGetList(unsigned listFrame) {
    const unsigned view = FrameGetChild(listFrame, GM_ATTRIB_LIST_CHILD_VIEW);
    unsigned content = 0;
    if (view)
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&content);
    return content;
}

int GmAttribListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    AttribList* l = static_cast<AttribList*>(*hdr->param);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // A new list has no agent, so the ListBuild below leaves it empty. Rows first appear when
        // GM_ATTRIB_LIST_MSG_SET_AGENT names an agent.
        l = new (std::nothrow) AttribList{id, 0};
        if (!l)
            break;
        *hdr->param = l;
        CtlViewCreate content = {0, CtlFrameListProc, nullptr};
        if (const unsigned view =
                FrameCreate(id, LIST_VIEW_STYLE, GM_ATTRIB_LIST_CHILD_VIEW, UiCtlViewProc, &content, L"View"))
            if (!FrameTestStyles(id, GM_ATTRIB_LIST_STYLE_NO_PANEL))
                FramePushClass(view, UiCtlPanelProc, 0);
        ListBuild(l);
        FrameRegisterMessage(id, CHAR_UI_ATTRIB_REMOVED);
        FrameRegisterMessage(id, CHAR_UI_ATTRIB_ENTRY);
        FrameRegisterMessage(id, CHAR_UI_PROFESSION);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete l;
        *hdr->param = nullptr;
        break;
    case GM_ATTRIB_LIST_MSG_SET_AGENT:
        // Setting the agent already shown does nothing, so a caller may repeat the message without
        // losing the existing rows. Passing 0 empties the list.
        if (l && l->agent != (uint32_t)param1) {
            l->agent = (uint32_t)param1;
            ListBuild(l);
        }
        return 1;
    case CHAR_UI_ATTRIB_REMOVED: {
        const CharUiAttribValue* v = reinterpret_cast<const CharUiAttribValue*>(param1);
        if (l && v && l->agent && v->agent == l->agent)
            if (const unsigned list = GmAttribListGetList(id))
                if (CtlFrameListGetItemFrameId(list, (unsigned)v->value))
                    FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, (uintptr_t)v->value, 0);
        return 1;
    }
    case CHAR_UI_ATTRIB_ENTRY: {
        const CharUiAttribEntry* v = reinterpret_cast<const CharUiAttribEntry*>(param1);
        // The range test matters because GmAttribListItemProc asserts on an attribute id of
        // CHAR_ATTRIBS or more. For an attribute already listed this adds nothing; its buttons and
        // rank receive the same message themselves.
        if (l && v && v->entry && l->agent && v->agent == l->agent && v->entry->attribId < CHAR_ATTRIBS)
            if (const unsigned list = GmAttribListGetList(id))
                ListAddItem(list, l->agent, v->entry->attribId);
        return 1;
    }
    case CHAR_UI_PROFESSION: {
        const CharUiProfession* prof = reinterpret_cast<const CharUiProfession*>(param1);
        // A profession change can replace the whole set of attributes, so the rows are rebuilt
        // instead of being compared one by one.
        if (l && prof && l->agent && prof->agent == l->agent)
            ListBuild(l);
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (const unsigned view = FrameGetChild(id, GM_ATTRIB_LIST_CHILD_VIEW)) {
                const FramePointF at = {0, 0};
                const FrameSizeF size = {r->clientWidth, r->clientHeight};
                FrameSetPlacement(view, &at, &size);
            }
        return 1;
    // The list wants whatever its view wants within the space offered. Without a view or a place
    // for the result, the default handling answers.
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        const unsigned view = FrameGetChild(id, GM_ATTRIB_LIST_CHILD_VIEW);
        if (!q || !q->result || !view)
            break;
        const FrameSizeF limits = {q->availWidth, q->availHeight};
        *q->result = FrameCalcDims(view, &limits);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// An item keeps no state of its own: it builds its four children on create and leaves other
// messages to the default. Later changes reach the buttons and the rank through their own
// registrations.
int GmAttribListItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || hdr->msgId != FRAME_MSG_CREATE)
        return FrameDefProc(hdr, param1, param2);
    const GmAttribParam* p = ParamOf(param1);
    if (!p) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return FrameDefProc(hdr, param1, param2);
    }
    if (!(p->attrib < (unsigned)CHAR_ATTRIBS)) {
        AssertFail("createParam.attrib < (unsigned)CHAR_ATTRIBS", __FILE__, __LINE__);
        return FrameDefProc(hdr, param1, param2);
    }
    const unsigned id = hdr->frameId;
    // The parameter is reached through a const pointer, so a local copy supplies the creation
    // argument for the three attribute children and the tip data.
    GmAttribParam copy = *p;
    FrameCreate(id, 0, GM_ATTRIB_ITEM_CHILD_DEC, GmAttribBtnDecProc, &copy, L"BtnDec");
    FrameCreate(id, 0, GM_ATTRIB_ITEM_CHILD_INC, GmAttribBtnIncProc, &copy, L"BtnInc");
    FrameCreate(id, 0, GM_ATTRIB_ITEM_CHILD_LEVEL, GmAttribLevelProc, &copy, L"Level");
    if (const unsigned name =
            FrameCreate(id, ITEM_NAME_STYLE, GM_ATTRIB_ITEM_CHILD_NAME, CtlTextProc,
                        const_cast<wchar_t*>(TextEncodeId(ConstAttribGetNameTextId(p->attrib))), L"Name")) {
        FrameSetMouseFlags(name, ITEM_NAME_MOUSE, 0);
        CtlTextSetColor(name, ITEM_NAME_COLOR);
        FrameSendMessage(name, CTLTEXT_MSG_SET_STYLE, ITEM_TEXT_STYLE_VALUE, 0);
        FrameSetTip(name, 0, GmTipCharAttribProc, &copy, sizeof(copy));
        FrameSetTipPlacement(name, 10, 3, 0, 0);
    }
    // The form comes last because it places the four children, which must exist by then.
    FrameApplyForm(id, L"Attributes-ListItem");
    return FrameDefProc(hdr, param1, param2);
}

int GmAttribBtnDecProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return AttribBtnProc<CAttribBtnDec>(hdr, param1, param2);
}

int GmAttribBtnIncProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return AttribBtnProc<CAttribBtnInc>(hdr, param1, param2);
}

// The art class of the buttons: the class image list of the eight images
// (made on message 5, released on 6); the image follows the button's
// state (disabled, pushed, under the mouse or focused) and its art index,
// which is the kind of the button frame it belongs to.  The label is
// drawn here too, in the state's colour, centred on the image square with
// the small offsets that keep it on the art's face.
int GmAttribBtnArtProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (hdr->frameId && element && element->element == CTL_BTN_ELEMENT_BACKGROUND) {
            BtnDrawImage(hdr->frameId, element);
            // Returning 1 even when no image could be drawn keeps the default background from
            // being drawn in its place. Other elements fall through to the default handling.
            return 1;
        }
        break;
    }
    case CTL_BTN_MSG_DRAW_LABEL:
        if (hdr->frameId)
            BtnDrawLabel(hdr->frameId, reinterpret_cast<const FrameTextRecord*>(param1));
        return 1;
    case FRAME_MSG_CLASS_REGISTERED:
        // The count is tested before it goes up, so the list is made on the step from 0 to 1 and
        // later registrations reuse it.
        if (!s_btnImagesRefs++) {
            if (s_btnImages)
                AssertFail("!s_imgList", __FILE__, __LINE__);
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(GM_ATTRIB_ART_BUTTONS, path);
            // Cells of 32 x 32 in a 128 x 64 image make 4 columns and 2 rows, the eight images
            // that GmAttribBtnImage indexes from 0 to 7.
            s_btnImages = FrameImageListCreate(17, 7, 18, Coord2u{32, 32}, Coord2u{128, 64}, path, 8);
        }
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        // The first test keeps a release at count 0 from wrapping the unsigned counter. Clearing
        // the handle after closing lets a later registration make a fresh list.
        if (s_btnImagesRefs && !--s_btnImagesRefs && s_btnImages) {
            HandleClose(s_btnImages);
            s_btnImages = nullptr;
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmAttribLevelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Handled ahead of the frame and param tests, so the query is answered even when no instance
    // exists. The answer names the panel class.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlPanelProc);
        return 0;
    }
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    AttribLevel* l = static_cast<AttribLevel*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const GmAttribParam* p = ParamOf(param1);
        if (!p) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            break;
        }
        l = new (std::nothrow) AttribLevel{hdr->frameId, *p};
        if (!l)
            break;
        *hdr->param = l;
        if (const unsigned text =
                FrameCreate(hdr->frameId, LEVEL_TEXT_STYLE, GM_ATTRIB_LEVEL_CHILD_TEXT, CtlTextProc, nullptr, L"Text"))
            FrameSendMessage(text, CTLTEXT_MSG_SET_STYLE, ITEM_TEXT_STYLE_VALUE, 0);
        FrameSetTip(hdr->frameId, GM_TIP_ATTRIB_RANK, GmTipCharAttribProc, p, sizeof(*p));
        FrameSetTipPlacement(hdr->frameId, 10, 5, -79, 0);
        // Needs the text child created above; otherwise LevelRefresh returns at once and the rank
        // stays blank until the next report.
        LevelRefresh(l);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_ATTRIB_ENTRY);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete l;
        *hdr->param = nullptr;
        break;
    case CHAR_UI_ATTRIB_ENTRY: {
        const CharUiAttribEntry* v = reinterpret_cast<const CharUiAttribEntry*>(param1);
        if (l && v && v->entry && v->agent == l->param.agent && v->entry->attribId == l->param.attrib)
            LevelRefresh(l);
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (const unsigned text = FrameGetChild(hdr->frameId, GM_ATTRIB_LEVEL_CHILD_TEXT)) {
                // The text keeps the full client size but is shifted by one unit vertically, so it
                // does not sit exactly on the frame's area.
                const FramePointF at = {0, -1};
                const FrameSizeF size = {r->clientWidth, r->clientHeight};
                FrameSetPlacement(text, &at, &size);
            }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
