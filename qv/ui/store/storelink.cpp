// Store account link page: sign in to an existing store account or go on
// to create one.  Choosing to sign in enables the name and password fields;
// with both filled the store frame's LoginNext button opens and the frame
// reads them (class message 71) for the sign-in request.
//
// The edits hold no more than the sign-in buffer takes (35 and 15
// characters), and the password leaves the field as soon as it has been
// read, and when the field goes with the store frame.
#include "qv/ui/store/storeapi.h"

#include <wchar.h>

#include <initializer_list>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllabeledit.h"
#include "qv/ui/uictlskin.h"

namespace {

// Two option buttons and two labelled edits are kept in step here, and the result goes to the
// parent frame by notification. Checking an option sends notification 7 and switches the edits on
// or off; a change in an edit leads to Validate, which sends notification 6 with 1 or 0. The page
// class declares no data of its own: whether an option is checked or an edit is filled is asked of
// the child frames. The page proc handles the messages for clearing, reading and re-applying
// itself and passes other traffic to UiCtlInstance.
enum : unsigned {
    LINK_CHILD_BACKDROP = 0,
    LINK_CHILD_SIGN_IN = 1,
    LINK_CHILD_CREATE = 2,
    LINK_CHILD_NAME = 3,
    LINK_CHILD_PASSWORD = 4,
    LINK_CHILD_PICTURE = 5,
    LINK_CHILD_TEXT = 6,
    LINK_TEXT_INTRO = 34850,
    LINK_TEXT_SIGN_IN = 34852,
    LINK_TEXT_CREATE = 34851,
    LINK_TEXT_NAME = 34877,
    LINK_TEXT_PASSWORD = 172,
    LINK_ART_PICTURE = 200561,
    LINK_STYLE_CHILD = 0x300,
    LINK_STYLE_OPTION = 0x40300,
    LINK_STYLE_FIELD = 0x302,
    LINK_COLOUR_ON = 0xFFF0F0F0u,
    LINK_COLOUR_OFF = 0xFFA0A0A0u,
    // Values 6 and 7 go up to the parent from this page, while 3 is one it receives from its own
    // children.
    LINK_NOTIFY_VALID = 6,
    LINK_NOTIFY_CHOICE = 7,
    LINK_NOTIFY_DESTROYED = 3,
    LINK_FIELD_EXTRA = 120,
};

class CStoreLinkExisting : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t param) override;
    void OnResized(uintptr_t param) override;

    unsigned Child(unsigned child) const { return FrameGetChild(m_frameId, child); }
    // A missing button leaves the local at 0 and so counts as unchecked.
    bool Checked(unsigned child) const {
        int checked = 0;
        if (unsigned button = Child(child))
            FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, 0, reinterpret_cast<uintptr_t>(&checked));
        return checked != 0;
    }
    // Room for two characters is enough to tell empty from filled: with "anna" in the edit the
    // first character is already non-zero. A missing edit counts as empty.
    bool HasText(unsigned child) const {
        wchar_t text[2] = L"";
        if (unsigned edit = Child(child))
            FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, 2, reinterpret_cast<uintptr_t>(text));
        return text[0] != 0;
    }
    void EmptyPassword() {
        if (unsigned edit = Child(LINK_CHILD_PASSWORD))
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(L""), 0);
    }
    // The texts are left alone, so a name typed before switching to the create option is still
    // there when sign-in is chosen again.
    void EnableFields(bool enable) {
        for (unsigned child : {LINK_CHILD_NAME, LINK_CHILD_PASSWORD})
            if (unsigned edit = Child(child)) {
                FrameEnable(edit, enable ? 1 : 0);
                FrameSendMessage(edit, UI_CTL_LABELEDIT_MSG_LABEL_COLOR, enable ? LINK_COLOUR_ON : LINK_COLOUR_OFF, 0);
            }
    }
    // Sends 1 only when both edits have text; a name with an empty password gives 0. Without a
    // name the password edit is not asked at all.
    void Validate() {
        FrameNotify(m_frameId, LINK_NOTIFY_VALID, HasText(LINK_CHILD_NAME) && HasText(LINK_CHILD_PASSWORD) ? 1 : 0, 0);
    }
    void Applied();
    void ReadSignIn(wchar_t* buffer);
};

// The edit styles travel in the create record: 0 for the name, the password style for the
// password. The label starts in the colour EnableFields(false) gives it. Returns 0 if the frame
// could not be made.
unsigned StoreLinkCreateField(unsigned parent, unsigned child, unsigned editStyles, unsigned label, unsigned chars) {
    UiCtlLabelEditCreate create = {editStyles, TextEncodeId(label)};
    const unsigned edit = FrameCreate(parent, LINK_STYLE_FIELD, child, UiCtlLabelEditProc, &create, nullptr);
    if (!edit)
        return 0;
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, chars, 0);
    // The filter class goes on the edit box inside the labelled control, not on the control around
    // it.
    if (unsigned box = FrameGetChild(edit, UI_CTL_LABELEDIT_CHILD_EDIT))
        FramePushClass(box, StoreEditFilterProc, 0);
    FrameSendMessage(edit, UI_CTL_LABELEDIT_MSG_LABEL_COLOR, LINK_COLOUR_OFF, 0);
    return edit;
}

void CStoreLinkExisting::OnCreate(uintptr_t) {
    if (unsigned backdrop = FrameCreate(m_frameId, LINK_STYLE_CHILD, LINK_CHILD_BACKDROP, UiCtlPanelProc, nullptr,
                                        nullptr))
        FrameSetMouseFlags(backdrop, 0, 0xFFFFFFFFu);
    FrameCreate(m_frameId, LINK_STYLE_CHILD, LINK_CHILD_TEXT, CtlTextProc, (void*)TextEncodeId(LINK_TEXT_INTRO),
                nullptr);
    FrameCreate(m_frameId, LINK_STYLE_OPTION, LINK_CHILD_SIGN_IN, UiCtlBtnProc, (void*)TextEncodeId(LINK_TEXT_SIGN_IN),
                nullptr);
    FrameCreate(m_frameId, LINK_STYLE_OPTION, LINK_CHILD_CREATE, UiCtlBtnProc, (void*)TextEncodeId(LINK_TEXT_CREATE),
                nullptr);
    StoreLinkCreateField(m_frameId, LINK_CHILD_NAME, 0, LINK_TEXT_NAME, STORE_SIGN_IN_NAME_CHARS);
    StoreLinkCreateField(m_frameId, LINK_CHILD_PASSWORD, CTL_EDIT_STYLE_PASSWORD, LINK_TEXT_PASSWORD,
                         STORE_SIGN_IN_PASSWORD_CHARS);
    CtlImgImage image = {};
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(LINK_ART_PICTURE, path);
    image.material = StoreArtMaterial(path, false);
    image.texSize = {1, 1};
    image.imageSize = {256, 128};
    FrameCreate(m_frameId, LINK_STYLE_CHILD, LINK_CHILD_PICTURE, CtlImgProc, &image, nullptr);
    // The create record carries this handle, so it can be closed only after FrameCreate has run. A
    // null material still gets its picture frame, and there is nothing to close.
    if (image.material)
        HandleClose(image.material);
    // The page proc turns this message into a call of Applied.
    FrameRegisterMessage(m_frameId, STORE_MSG_LINK_APPLIED);
}

void CStoreLinkExisting::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    // This has to come before the FrameIsDestroying test below. When the page itself is going away
    // that test returns early, and the password would not be emptied.
    if (n->notifyId == LINK_NOTIFY_DESTROYED && n->childId == LINK_CHILD_PASSWORD) {
        EmptyPassword();
        return;
    }
    if (FrameIsDestroying(m_frameId))
        return;
    if (n->childId == LINK_CHILD_SIGN_IN && n->notifyId == CTL_BTN_NOTIFY_CHECKED) {
        // The parameter is 1 for sign-in and 0 for create.
        FrameNotify(m_frameId, LINK_NOTIFY_CHOICE, 1, 0);
        EnableFields(true);
        if (unsigned name = Child(LINK_CHILD_NAME))
            if (unsigned box = FrameGetChild(name, UI_CTL_LABELEDIT_CHILD_EDIT))
                FrameSetFocus(box);
        // The edits may still hold text from an earlier choice, and then no change notification
        // would come to report them as filled.
        Validate();
    } else if (n->childId == LINK_CHILD_CREATE && n->notifyId == CTL_BTN_NOTIFY_CHECKED) {
        FrameNotify(m_frameId, LINK_NOTIFY_CHOICE, 0, 0);
        EnableFields(false);
        FrameSetFocus(0);
    } else if ((n->childId == LINK_CHILD_NAME || n->childId == LINK_CHILD_PASSWORD) &&
               n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
        Validate();
    }
}

// Brings the fields back in line with the checked option. Unlike a click it sends no choice
// notification and does not move the focus into the name. With neither option checked it does
// nothing.
void CStoreLinkExisting::Applied() {
    if (Checked(LINK_CHILD_CREATE)) {
        EnableFields(false);
        const unsigned focus = FrameGetFocus();
        // Focus is dropped only if it lies inside this page; another frame's focus is left where
        // it is.
        if (focus && FrameIsAncestor(m_frameId, focus))
            FrameSetFocus(0);
    } else if (Checked(LINK_CHILD_SIGN_IN)) {
        EnableFields(true);
        Validate();
    }
}

// The buffer must have room for STORE_SIGN_IN_CHARS characters. The name starts at index 0 and the
// password at STORE_SIGN_IN_NAME_CHARS, so with a name part of 35 the password begins at
// buffer[35].
void CStoreLinkExisting::ReadSignIn(wchar_t* buffer) {
    if (unsigned edit = Child(LINK_CHILD_NAME))
        FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, STORE_SIGN_IN_NAME_CHARS, reinterpret_cast<uintptr_t>(buffer));
    if (unsigned edit = Child(LINK_CHILD_PASSWORD))
        FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, STORE_SIGN_IN_PASSWORD_CHARS,
                         reinterpret_cast<uintptr_t>(buffer + STORE_SIGN_IN_NAME_CHARS));
    // Both parts are terminated here whatever the edits wrote; with a name part of 35 this is
    // buffer[34].
    buffer[STORE_SIGN_IN_NAME_CHARS - 1] = 0;
    buffer[STORE_SIGN_IN_CHARS - 1] = 0;
    // Read once: the field keeps no copy.
    EmptyPassword();
}

// Lays the children out from the top edge down. Heights count upwards, so top starts at H and
// shrinks. With W 400, H 600, a font height of 20 (u is 10) and a 256 x 128 picture, the picture
// sits at x 72 and y 472, and the text starts below 600 - 138 = 462.
void CStoreLinkExisting::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const float W = r->clientWidth, H = r->clientHeight;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    // A missing frame measures 0 x 0, so its row shrinks to the gap.
    auto natural = [](unsigned frame, float width) {
        FrameSizeF limits = {width, 0};
        return frame ? FrameCalcDims(frame, &limits) : FrameSizeF{0, 0};
    };
    auto place = [](unsigned frame, float x, float top, FrameSizeF size) {
        if (!frame)
            return;
        FramePointF at = {x, top - size.h};
        FrameSetPlacement(frame, &at, &size);
    };
    float top = H;
    const FrameSizeF picture = natural(Child(LINK_CHILD_PICTURE), W);
    place(Child(LINK_CHILD_PICTURE), (W - picture.w) / 2, top, picture);
    top -= picture.h + u;
    FrameSizeF text = natural(Child(LINK_CHILD_TEXT), W - 2 * u);
    // The text was measured at this width; giving it the full width keeps the wrapping that its
    // height was computed for.
    text.w = W - 2 * u;
    place(Child(LINK_CHILD_TEXT), u, top, text);
    top -= text.h + 2 * u;
    // The backdrop fills what is left below the text. On a very short page top can fall below 0,
    // and the height is then held at 0.
    place(Child(LINK_CHILD_BACKDROP), 0, top, FrameSizeF{W, top > 0 ? top : 0});
    top -= 2 * u;
    FrameSizeF a = natural(Child(LINK_CHILD_SIGN_IN), W), b = natural(Child(LINK_CHILD_CREATE), W);
    // Both buttons take the width of the wider one: 80 and 120 give 120 each, which at W 400 puts
    // both at x 140.
    const float buttonW = a.w > b.w ? a.w : b.w;
    a.w = b.w = buttonW;
    place(Child(LINK_CHILD_SIGN_IN), (W - buttonW) / 2, top, a);
    top -= a.h + u;
    place(Child(LINK_CHILD_CREATE), (W - buttonW) / 2, top, b);
    top -= b.h + u;
    const float labelA = Child(LINK_CHILD_NAME) ? UiCtlQueryPair(Child(LINK_CHILD_NAME)).a : 0;
    const float labelB = Child(LINK_CHILD_PASSWORD) ? UiCtlQueryPair(Child(LINK_CHILD_PASSWORD)).a : 0;
    // One width for both fields, so that they line up: labels of 60 and 80 with u at 10 give 80 +
    // 10 + 120 = 210.
    const float fieldW = (labelA > labelB ? labelA : labelB) + u + LINK_FIELD_EXTRA;
    for (unsigned child : {LINK_CHILD_NAME, LINK_CHILD_PASSWORD}) {
        FrameSizeF size = natural(Child(child), fieldW);
        size.w = fieldW;
        place(Child(child), (W - fieldW) / 2, top, size);
        top -= size.h + u;
    }
}

}  // namespace

int StoreLinkExistingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    case STORE_PAGE_MSG_70:
    case STORE_PAGE_MSG_71:
    case STORE_MSG_LINK_APPLIED: {
        // The instance slot can be empty, and the message is then dropped. The pointer is read as
        // a CUiCtl first and only then cast down to the page class.
        CUiCtl* ctl = hdr->param && *hdr->param ? static_cast<CUiCtl*>(*hdr->param) : nullptr;
        if (!ctl)
            return 0;
        CStoreLinkExisting* page = static_cast<CStoreLinkExisting*>(ctl);
        if (hdr->msgId == STORE_PAGE_MSG_70)
            page->EmptyPassword();
        else if (hdr->msgId == STORE_PAGE_MSG_71 && param2)
            page->ReadSignIn(reinterpret_cast<wchar_t*>(param2));
        else if (hdr->msgId == STORE_MSG_LINK_APPLIED)
            page->Applied();
        return 0;
    }
    default:
        break;
    }
    return UiCtlInstance<CStoreLinkExisting>(hdr, param1, param2);
}
