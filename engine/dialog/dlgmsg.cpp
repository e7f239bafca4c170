// Message box: creation of the children from the style word, the skin
// query, the choices, the layout and the size query.
//
// Creation makes, in this order, the icon (any icon bit), the text view
// with its mark-up page, the push buttons of the first matching row of the
// button-set table and the check box.  Buttons are plain push buttons
// without labels; their key roles (default: Enter, keypad Enter and Space;
// cancel: Escape) come from the button styles, and since no child is a
// tab stop the dialog class clears the focus when the box receives it, so
// the keys reach the buttons through their registrations.  When creation
// has finished the box asks its own class chain for skin classes and
// pushes them onto the buttons and the view.
//
// Choices arrive as the children's notifications: a click on a push
// button or a link in the message closes the box through DlgMsgClose,
// which raises the box's notification first and destroys the box only if
// it is still there and does not keep itself open.  The check box only
// reports its state.
//
// Layout runs on margins: the buttons along the bottom edge from the
// right (2, 5, 4, 6, so 6, 4, 5, 2 read from the left), the icon in the
// top-left corner, the check box above the buttons and the message below
// the top edge.  The size query runs the same steps with the measuring
// forms of the margin operations.
#include "engine/dialog/dlgmsg.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/event/event.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"

namespace {

enum : unsigned {
    BOX_FRAME_STYLES = FRAME_STYLE_MODAL | FRAME_STYLE_POPUP,   // 0x10 | 0x20
    CHILD_FRAME_STYLES = FRAME_STYLE_QUEUE_PARENT | FRAME_STYLE_LAYOUT_PARENT,  // 0x300
    BTN_STYLE_BASE = 0x200000 | CTL_BTN_STYLE_NO_BOX | CHILD_FRAME_STYLES,    // minimum width 4.5 x height
    BTN_DEFAULT = BTN_STYLE_BASE | CTL_BTN_STYLE_DEFAULT,
    BTN_CANCEL = BTN_STYLE_BASE | CTL_BTN_STYLE_CANCEL,
    BTN_BOTH = BTN_STYLE_BASE | CTL_BTN_STYLE_DEFAULT | CTL_BTN_STYLE_CANCEL,
    CHECK_STYLES = CTL_BTN_STYLE_CHECK | CHILD_FRAME_STYLES,
    VIEW_STYLES = CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CHILD_FRAME_STYLES,
    YES_NO = DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO,
};

// Margin requests: 0x4 raises the width to the given one, 0x1 | 0x8 fix
// width and height.
enum : unsigned { REQUEST_MIN_WIDTH = 0x4, REQUEST_FIXED_SIZE = 0x1 | 0x8 };

const float BUTTON_MIN_WIDTH = 120.0f;
const float ICON_SIZE = 56.0f;
const float SPACING = 10.0f;
const float ICON_RIGHT_GAP = 20.0f;
const float GAP_CHECK = 16.0f;
const float GAP_PLAIN = 14.0f;
const float WIDTH_LIMIT = 360.0f;
const float WIDTH_LIMIT_WIDE = 560.0f;
const float ICON_EXTRA_WIDTH = 40.0f;
const float MIN_WIDTH = 330.0f;
const float MIN_HEIGHT = 130.0f;

// The push buttons in the order in which they are laid out from the right.
const unsigned LAYOUT_ORDER[] = {DLG_MSG_CHILD_BTN_2, DLG_MSG_CHILD_BTN_5, DLG_MSG_CHILD_BTN_4, DLG_MSG_CHILD_BTN_6};

struct ButtonSpec {
    unsigned childId;
    unsigned styles;
};

// The image list of every box's icon: one reference of this module's.
HFrameImageList s_imageList;

bool Has(unsigned styles, unsigned bits) { return (styles & bits) == bits; }

// The buttons of a box, in the order of creation: the first row of the
// table whose condition holds.
unsigned ButtonSet(unsigned styles, ButtonSpec out[3]) {
    if (Has(styles, DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL)) {
        out[0] = {DLG_MSG_CHILD_BTN_5, BTN_DEFAULT};
        out[1] = {DLG_MSG_CHILD_BTN_2, BTN_CANCEL};
        return 2;
    }
    if (Has(styles, YES_NO | DLG_MSG_STYLE_BTN_CANCEL)) {
        out[0] = {DLG_MSG_CHILD_BTN_6, BTN_DEFAULT};
        out[1] = {DLG_MSG_CHILD_BTN_4, BTN_STYLE_BASE};
        out[2] = {DLG_MSG_CHILD_BTN_2, BTN_CANCEL};
        return 3;
    }
    if (Has(styles, YES_NO)) {
        out[0] = {DLG_MSG_CHILD_BTN_6, BTN_DEFAULT};
        out[1] = {DLG_MSG_CHILD_BTN_4, BTN_CANCEL};
        return 2;
    }
    if (Has(styles, DLG_MSG_STYLE_BTN_OK)) {
        out[0] = {DLG_MSG_CHILD_BTN_5, BTN_BOTH};
        return 1;
    }
    out[0] = {DLG_MSG_CHILD_BTN_2, BTN_BOTH};
    return 1;
}

void ShowImage(unsigned frameId, unsigned styles, unsigned icon) {
    if (!s_imageList || !icon)
        return;
    unsigned index = (styles & DLG_MSG_STYLE_ICON_2) ? 2 : (styles & DLG_MSG_STYLE_ICON_0) ? 0 : 1;
    CtlImgImage image = {};
    image.texture = FrameImageListGetDims(s_imageList, index, &image.texSize, &image.texOrigin);
    if (!image.texture) {
        LogMsg(LOG_SEVERITY_WARNING, "Message box %u: no icon image %u", frameId, index);
        return;
    }
    image.imageSize = FrameImageListGetImageDims(s_imageList);
    FrameSendMessage(icon, CTL_IMG_MSG_SET_IMAGE, reinterpret_cast<uintptr_t>(&image), 0);
    HandleClose(image.texture);     // the image control keeps its own reference
}

void DlgMsgCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    unsigned frameId = hdr->frameId, styles = hdr->styles;
    unsigned icon = 0;
    if (styles & DLG_MSG_STYLE_ICON_MASK)
        icon = FrameCreate(frameId, 0, DLG_MSG_CHILD_ICON, CtlImgProc, nullptr, nullptr);
    CtlViewCreate page = {0, CtlTextMlProc, nullptr};
    unsigned view = FrameCreate(frameId, VIEW_STYLES, DLG_MSG_CHILD_TEXT, CtlViewProc, &page, nullptr);
    ButtonSpec buttons[3];
    unsigned count = ButtonSet(styles, buttons);
    for (unsigned i = 0; i < count; ++i)
        FrameCreate(frameId, buttons[i].styles, buttons[i].childId, CtlBtnProc, nullptr, nullptr);
    if (styles & DLG_MSG_STYLE_BTN_CHECK)
        FrameCreate(frameId, CHECK_STYLES, DLG_MSG_CHILD_CHECK, CtlBtnProc, nullptr, nullptr);
    const wchar_t* text = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
    if (text && view)
        CtlTextMlSetCodedText(view, text);
    ShowImage(frameId, styles, icon);
}

// Frame message 10: the classes a derived box names go onto the children.
void ApplySkin(unsigned frameId) {
    DlgMsgSkin skin = {nullptr, nullptr};
    FrameSendMessage(frameId, DLG_MSG_MSG_SKIN, 0, reinterpret_cast<uintptr_t>(&skin));
    if (skin.buttonClass)
        for (unsigned id = DLG_MSG_CHILD_BTN_2; id <= DLG_MSG_CHILD_BTN_6; ++id)
            if (unsigned child = FrameGetChild(frameId, id))
                FramePushClass(child, skin.buttonClass, 0);
    if (skin.textClass)
        if (unsigned view = FrameGetChild(frameId, DLG_MSG_CHILD_TEXT))
            FramePushClass(view, skin.textClass, 0);
}

void OnChildNotify(unsigned frameId, const FrameNotifyRecord* n) {
    if (!n)
        return;
    switch (n->childId) {
    case DLG_MSG_CHILD_TEXT:
        if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK)
            DlgMsgClose(frameId, DLG_MSG_NOTIFY_LINK, n->param1);
        break;
    case DLG_MSG_CHILD_BTN_2:
    case DLG_MSG_CHILD_BTN_4:
    case DLG_MSG_CHILD_BTN_5:
    case DLG_MSG_CHILD_BTN_6:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            unsigned notifyId = n->childId == DLG_MSG_CHILD_BTN_2   ? DLG_MSG_NOTIFY_BTN_2
                                : n->childId == DLG_MSG_CHILD_BTN_4 ? DLG_MSG_NOTIFY_BTN_4
                                : n->childId == DLG_MSG_CHILD_BTN_5 ? DLG_MSG_NOTIFY_BTN_5
                                                                    : DLG_MSG_NOTIFY_BTN_6;
            DlgMsgClose(frameId, notifyId, 0);
        }
        break;
    case DLG_MSG_CHILD_CHECK:
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
            FrameNotify(frameId, DLG_MSG_NOTIFY_CHECK, 1, 0);
        else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            FrameNotify(frameId, DLG_MSG_NOTIFY_CHECK, 0, 0);
        break;
    default:
        break;
    }
}

FrameMarginsParams MinWidthRequest() {
    FrameMarginsParams p = {};
    p.inputMask = REQUEST_MIN_WIDTH;
    p.width = BUTTON_MIN_WIDTH;
    return p;
}

FrameMarginsParams IconRequest() {
    FrameMarginsParams p = {};
    p.inputMask = REQUEST_FIXED_SIZE;
    p.width = ICON_SIZE;
    p.height = ICON_SIZE;
    return p;
}

const unsigned BUTTON_MARGINS = FRAME_MARGINS_BOTTOM | FRAME_MARGINS_RIGHT | FRAME_MARGINS_TAKE_WIDTH;    // 0x89
const unsigned ICON_MARGINS = FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_WIDTH;         // 0x94
const unsigned CHECK_MARGINS = FRAME_MARGINS_BOTTOM | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_HEIGHT;    // 0x105
const unsigned TEXT_MARGINS = FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_HEIGHT;        // 0x114

void DlgMsgLayout(unsigned frameId, const FrameClientChangedRecord* rec) {
    if (!rec)
        return;
    const float w = rec->clientWidth, h = rec->clientHeight;
    if (!(w >= 0.0f) || !(h >= 0.0f))
        return;
    FrameRectF r = {0, 0, w, h};
    float hb = 0.0f;
    for (unsigned id : LAYOUT_ORDER)
        if (unsigned button = FrameGetChild(frameId, id)) {
            FrameMarginsParams p = MinWidthRequest();
            FrameSetMargins(button, BUTTON_MARGINS, &r, &p);
            if (p.h > hb)
                hb = p.h;
        }
    r = {0, 0, w, h};
    FrameMarginsOffset(hb, FRAME_MARGINS_BOTTOM, &r);
    unsigned icon = FrameGetChild(frameId, DLG_MSG_CHILD_ICON);
    if (icon) {
        FrameMarginsParams p = IconRequest();
        FrameSetMargins(icon, ICON_MARGINS, &r, &p);
        FrameMarginsOffset(SPACING, FRAME_MARGINS_LEFT, &r);
    }
    float gap = GAP_PLAIN;
    if (unsigned check = FrameGetChild(frameId, DLG_MSG_CHILD_CHECK)) {
        FrameMarginsOffset(SPACING, FRAME_MARGINS_BOTTOM, &r);
        FrameSetMargins(check, CHECK_MARGINS, &r, nullptr);
        gap = GAP_CHECK;
    }
    FrameMarginsOffset(gap, FRAME_MARGINS_BOTTOM, &r);
    FrameMarginsOffset(SPACING, FRAME_MARGINS_TOP, &r);
    if (icon)
        FrameMarginsOffset(ICON_RIGHT_GAP, FRAME_MARGINS_RIGHT, &r);
    if (unsigned view = FrameGetChild(frameId, DLG_MSG_CHILD_TEXT))
        FrameSetMargins(view, TEXT_MARGINS, &r, nullptr);
}

void DlgMsgMeasure(unsigned frameId, unsigned styles, const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    unsigned icon = FrameGetChild(frameId, DLG_MSG_CHILD_ICON);
    float limit = (styles & DLG_MSG_STYLE_WIDE) ? WIDTH_LIMIT_WIDE : WIDTH_LIMIT;
    if (icon)
        limit += ICON_EXTRA_WIDTH;
    const float ph = q->availHeight > 0.0f ? q->availHeight : 0.0f;

    FrameRectF r = {0, 0, limit, ph};
    FrameSizeF B = {0, 0};
    for (unsigned id : LAYOUT_ORDER)
        if (unsigned button = FrameGetChild(frameId, id)) {
            FrameMarginsParams p = MinWidthRequest();
            FrameSetMarginsOccupied(button, BUTTON_MARGINS, &r, &B, &p);
        }
    r = {0, 0, limit, ph};
    FrameMarginsOffset(B.h, FRAME_MARGINS_BOTTOM, &r);

    FrameSizeF I = {0, 0};
    if (icon) {
        FrameMarginsParams p = IconRequest();
        FrameSetMarginsOccupied(icon, ICON_MARGINS, &r, &I, &p);
        FrameMarginsOffsetOccupied(SPACING, FRAME_MARGINS_LEFT, &r, &I);
    }
    FrameSizeF C = {0, 0};
    float gap = GAP_PLAIN;
    if (unsigned check = FrameGetChild(frameId, DLG_MSG_CHILD_CHECK)) {
        FrameMarginsOffsetOccupied(SPACING, FRAME_MARGINS_BOTTOM, &r, &C);
        FrameSetMarginsOccupied(check, CHECK_MARGINS, &r, &C, nullptr);
        gap = GAP_CHECK;
    }
    FrameMarginsOffsetOccupied(gap, FRAME_MARGINS_BOTTOM, &r, &C);
    FrameSizeF G = {0, 0};
    FrameMarginsOffsetOccupied(SPACING, FRAME_MARGINS_TOP, &r, &G);
    if (icon)
        FrameMarginsOffsetOccupied(ICON_RIGHT_GAP, FRAME_MARGINS_RIGHT, &r, &G);
    FrameSizeF T = {0, 0};
    if (unsigned view = FrameGetChild(frameId, DLG_MSG_CHILD_TEXT))
        FrameSetMarginsOccupied(view, TEXT_MARGINS, &r, &T, nullptr);

    float width = T.w + G.w + I.w;
    if (B.w > width)
        width = B.w;
    if (C.w > width)
        width = C.w;
    float inner = T.h + G.h;
    float height = C.h + B.h + (I.h > inner ? I.h : inner);
    q->result->w = width > MIN_WIDTH ? width : MIN_WIDTH;
    q->result->h = height > MIN_HEIGHT ? height : MIN_HEIGHT;
}

bool HasCheck(unsigned frameId) {
    if (FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK))
        return true;
    AssertFail("FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK)", __FILE__, __LINE__);
    return false;
}

}  // namespace

int DlgMsgProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefDlgProc, BOX_FRAME_STYLES);
        break;
    case FRAME_MSG_CREATE:
        DlgMsgCreate(hdr, param1);
        break;
    case FRAME_MSG_CREATED:
        ApplySkin(frameId);
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        OnChildNotify(frameId, reinterpret_cast<const FrameNotifyRecord*>(param1));
        // The box may be gone: the parent destroys it on a choice.
        if (!FrameIsValid(frameId))
            return 0;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        DlgMsgLayout(frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY:
        DlgMsgMeasure(frameId, hdr->styles, reinterpret_cast<const FrameSizeQuery*>(param1));
        break;
    case DLG_MSG_MSG_GET_CHECKED:
        if (!param2) {
            AssertFail("isChecked", __FILE__, __LINE__);
            break;
        }
        if (HasCheck(frameId))
            *reinterpret_cast<uint32_t*>(param2) = CtlGetValue72(FrameGetChild(frameId, DLG_MSG_CHILD_CHECK));
        break;
    case DLG_MSG_MSG_SET_TEXT:
        if (unsigned view = FrameGetChild(frameId, DLG_MSG_CHILD_TEXT)) {
            CtlTextMlSetCodedText(view, reinterpret_cast<const wchar_t*>(param1));
            FrameInvalidate(frameId);
        }
        break;
    case DLG_MSG_MSG_LABEL_2:
        DlgMsgSetButtonText(frameId, DLG_MSG_CHILD_BTN_2, reinterpret_cast<const wchar_t*>(param1));
        break;
    case DLG_MSG_MSG_SET_CHECKED:
        if (HasCheck(frameId))
            CtlSetValue71(FrameGetChild(frameId, DLG_MSG_CHILD_CHECK), param1);
        break;
    case DLG_MSG_MSG_LABEL_CHECK:
        DlgMsgSetButtonText(frameId, DLG_MSG_CHILD_CHECK, reinterpret_cast<const wchar_t*>(param1));
        break;
    case DLG_MSG_MSG_LABEL_4:
        DlgMsgSetButtonText(frameId, DLG_MSG_CHILD_BTN_4, reinterpret_cast<const wchar_t*>(param1));
        break;
    case DLG_MSG_MSG_LABEL_5:
        DlgMsgSetButtonText(frameId, DLG_MSG_CHILD_BTN_5, reinterpret_cast<const wchar_t*>(param1));
        break;
    case DLG_MSG_MSG_LABEL_6:
        DlgMsgSetButtonText(frameId, DLG_MSG_CHILD_BTN_6, reinterpret_cast<const wchar_t*>(param1));
        break;
    case DLG_MSG_MSG_SET_ICON:
        if (unsigned icon = FrameGetChild(frameId, DLG_MSG_CHILD_ICON))
            if (param1) {
                FrameSendMessage(icon, CTL_IMG_MSG_SET_IMAGE, param1, 0);
                FrameInvalidate(frameId);
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

void DlgMsgSetButtonText(unsigned frameId, unsigned childId, const wchar_t* codedText) {
    unsigned child = FrameGetChild(frameId, childId);
    if (!child)
        return;
    CtlBtnSetCodedText(child, codedText);
    FrameInvalidate(frameId);
}

void DlgMsgClose(unsigned frameId, unsigned notifyId, uintptr_t value) {
    FrameNotify(frameId, notifyId, value, 0);
    if (FrameIsValid(frameId) && !FrameTestStyles(frameId, DLG_MSG_STYLE_KEEP_OPEN))
        FrameDestroy(frameId);
}

void DlgMsgReleaseImageList(const EventHdr&, const void*) {
    if (s_imageList) {
        HandleClose(s_imageList);
        s_imageList = nullptr;
    }
}

void DlgMsgSetImageList(HFrameImageList imageList) {
    if (!imageList) {
        AssertFail("imageList", __FILE__, __LINE__);
        return;
    }
    HFrameImageList held = static_cast<HFrameImageList>(HandleDuplicate(imageList));
    if (s_imageList)
        HandleClose(s_imageList);
    s_imageList = held;
    EventRemoveHandler(EVENT_QUIT, DlgMsgReleaseImageList);
    EventSetHandler(EVENT_QUIT, DlgMsgReleaseImageList, 0);
}
