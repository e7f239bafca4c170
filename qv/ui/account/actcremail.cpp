// Account e-mail and password page, and the classes the account pages
// share.
//
// The page owns no copy of what the player types: every check reads the
// edits anew into stack buffers, and the password buffers are wiped before
// they go out of scope.  Only message 70 hands the e-mail and the password
// out, into the caller's record.
#include "qv/ui/account/actcremail.h"

#include <windows.h>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/namerule.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlborder.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    CREMAIL_STR_EXPLAIN = 31429,
    CREMAIL_STR_POLICY = 54,
    CREMAIL_STR_EMAIL = 55,
    CREMAIL_STR_EMAIL_VERIFY = 56,
    CREMAIL_STR_PASSWORD = 172,
    CREMAIL_STR_PASSWORD_VERIFY = 57,
    CREMAIL_STR_ERR_EMAIL = 52,
    CREMAIL_STR_ERR_EMAIL_VERIFY = 129,
    CREMAIL_STR_ERR_PASSWORD = 297,
    CREMAIL_STR_ERR_PASSWORD_VERIFY = 53,
    CREMAIL_TEXT_STYLE_HEADING = 8,
    CREMAIL_MASKED = 0x1000000,
    CREMAIL_ERROR_STYLES = 0x2000,
    CREMAIL_MARK_STYLES = 768,
    CREMAIL_BACKGROUND = 4,
    CREMAIL_ADDRESS_RULES = 0,
    ACT_MARK_SIZE = 32,
    // A 64 x 64 sheet of 32 x 32 marks holds two rows of two, hence the 4 images.
    ACT_MARK_SHEET = 64,
    ACT_MARK_IMAGES = 4,
    ACT_MARK_TEX_OP = 7,
    ACT_MARK_TEX_FLAGS = 26,
    ACT_BORDER_SUBCLASS = 16,
    ACT_BACKGROUND_TEX_OP = 7,
    ACT_BACKGROUND_LAYER_FLAGS = 410,
    ACT_BACKGROUND_LAYER = 1,
    ACT_BACKGROUND_RIGHT_INSET = 8,
    ACT_TOPBAR_TEXT_STYLE = 8,
};

// One image list for all pages of this class. ActCrEmailProc creates it when the class is
// registered and closes it when the class is released, so the pages only borrow it.
HFrameImageList s_crEmailImages = nullptr;

// One input field with its label, error text and mark. The codes of the error text and mark are
// not stored: they are the first code of their group plus the row's index.
struct CrEmailField {
    unsigned edit;
    const wchar_t* editName;
    unsigned label;
    const wchar_t* labelName;
    unsigned labelText;
    const wchar_t* errorName;
    const wchar_t* markName;
    // Creates the edit with the CREMAIL_MASKED style; set for both password rows.
    bool masked;
    // The limit given to the edit. It is the same constant that sizes the buffers in Validate, so
    // the two must change together.
    unsigned chars;
};
// The order is part of the logic: index k also selects the error text in CrEmailErrorText, the
// error and mark children, and the result valid[k] of ActCrEmailCheck. Moving a row means changing
// all of these.
const CrEmailField CREMAIL_FIELDS[ACT_CR_EMAIL_FIELDS] = {
    {ACT_CR_EMAIL_CHILD_EMAIL, L"EmailEdit", ACT_CR_EMAIL_CHILD_EMAIL_TEXT, L"EmailText", CREMAIL_STR_EMAIL,
     L"ErrorEmail", L"ErrorEmailImg", false, ACT_CR_EMAIL_CHARS},
    {ACT_CR_EMAIL_CHILD_EMAIL_VERIFY, L"EmailVerifyEdit", ACT_CR_EMAIL_CHILD_EMAIL_VERIFY_TEXT, L"EmailVerifyText",
     CREMAIL_STR_EMAIL_VERIFY, L"ErrorEmailVerify", L"ErrorEmailVerifyImg", false, ACT_CR_EMAIL_CHARS},
    {ACT_CR_EMAIL_CHILD_PASSWORD, L"PasswordEdit", ACT_CR_EMAIL_CHILD_PASSWORD_TEXT, L"PasswordText",
     CREMAIL_STR_PASSWORD, L"ErrorPassword", L"ErrorPasswordImg", true, ACT_PASSWORD_CHARS},
    {ACT_CR_EMAIL_CHILD_PASSWORD_VERIFY, L"PasswordVerifyEdit", ACT_CR_EMAIL_CHILD_PASSWORD_VERIFY_TEXT,
     L"PasswordVerifyText", CREMAIL_STR_PASSWORD_VERIFY, L"ErrorPasswordVerify", L"ErrorPasswordVerifyImg", true,
     ACT_PASSWORD_CHARS},
};

const wchar_t* CrEmailErrorText(unsigned field) {
    switch (field) {
    case 0: return TextEncodeId(CREMAIL_STR_ERR_EMAIL);
    case 1: return TextEncodeId(CREMAIL_STR_ERR_EMAIL_VERIFY);
    // The password error names the minimum length, which is passed as a number from the same
    // constant the check uses, so text and rule agree.
    case 2: return TextEncodeIdArgs(CREMAIL_STR_ERR_PASSWORD, TEXT_PARAM_NUM1, (unsigned)ACT_PASSWORD_MIN_CHARS, 0);
    default: return TextEncodeId(CREMAIL_STR_ERR_PASSWORD_VERIFY);
    }
}

// The page object. Its fields live in the child edits, so Validate and the read message both fetch
// the text when they need it.
class CCrEmail : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Validate();
};

// Creates the texts, edits and marks in code, then applies the form to them and pushes the dialog
// and background classes. It does not run Validate, so it sends the owner no verdict itself.
void CCrEmail::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    ActCreateText(id, 0, ACT_CR_EMAIL_CHILD_POLICY, L"EmailPolicyText", TextEncodeId(CREMAIL_STR_POLICY),
                  CREMAIL_TEXT_STYLE_HEADING);
    ActCreateText(id, 0, ACT_CR_EMAIL_CHILD_EXPLAIN, L"EmailExplain", TextEncodeId(CREMAIL_STR_EXPLAIN), -1);
    ActCreateBorder(id, ACT_CR_EMAIL_CHILD_BORDER, L"Border");
    for (unsigned k = 0; k < ACT_CR_EMAIL_FIELDS; ++k) {
        const CrEmailField& f = CREMAIL_FIELDS[k];
        ActCreateText(id, 0, f.label, f.labelName, TextEncodeId(f.labelText), -1);
        // The limit is set right after creation, before the player can type; a failed creation
        // skips only this edit.
        if (unsigned edit = FrameCreate(id, f.masked ? (unsigned)CREMAIL_MASKED : 0u, f.edit, ActCtlEditProc, nullptr,
                                        f.editName))
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, f.chars, 0);
    }
    for (unsigned k = 0; k < ACT_CR_EMAIL_FIELDS; ++k)
        ActCreateText(id, CREMAIL_ERROR_STYLES, ACT_CR_EMAIL_CHILD_ERROR_FIRST + k, CREMAIL_FIELDS[k].errorName,
                      CrEmailErrorText(k), -1);
    for (unsigned k = 0; k < ACT_CR_EMAIL_FIELDS; ++k) {
        // The marks start in the error image, which fits fields that are still empty. The
        // structure is a local, so its address is good only during the FrameCreate call.
        CtlImageListImage image = {s_crEmailImages, ACT_MARK_ERROR};
        FrameCreate(id, CREMAIL_MARK_STYLES, ACT_CR_EMAIL_CHILD_MARK_FIRST + k, CtlImageListProc, &image,
                    CREMAIL_FIELDS[k].markName);
    }
    FrameApplyForm(id, L"ActCrEmail");
    FramePushClass(id, CtlDefDlgProc, 0);
    // The value 4 reaches ActPageBackgroundArt as class flags: bit 0 is clear, giving the even
    // art, and bit 2 selects hue -3.
    FramePushClass(id, ActPageBackgroundProc, CREMAIL_BACKGROUND);
}

// Runs on each change of any edit and checks all four fields, because changing one can alter the
// verdict on its repeat: editing the first e-mail may make a matching second one wrong.
void CCrEmail::Validate() {
    // Zeroed so that a read that writes nothing leaves an empty string, which the length check
    // rejects for the password.
    wchar_t email[ACT_CR_EMAIL_CHARS] = {}, emailRepeat[ACT_CR_EMAIL_CHARS] = {};
    wchar_t password[ACT_PASSWORD_CHARS] = {}, passwordRepeat[ACT_PASSWORD_CHARS] = {};
    CtlEditGetText(Child(ACT_CR_EMAIL_CHILD_EMAIL), ACT_CR_EMAIL_CHARS, email);
    CtlEditGetText(Child(ACT_CR_EMAIL_CHILD_EMAIL_VERIFY), ACT_CR_EMAIL_CHARS, emailRepeat);
    CtlEditGetText(Child(ACT_CR_EMAIL_CHILD_PASSWORD), ACT_PASSWORD_CHARS, password);
    CtlEditGetText(Child(ACT_CR_EMAIL_CHILD_PASSWORD_VERIFY), ACT_PASSWORD_CHARS, passwordRepeat);
    bool valid[ACT_CR_EMAIL_FIELDS];
    ActCrEmailCheck(email, emailRepeat, password, passwordRepeat, valid);
    // Wiped before the marks and the owner are told, because the notification runs the owner's
    // code while this stack frame still exists. Only the results in valid are needed from here on.
    ActWipe(password, sizeof(password));
    ActWipe(passwordRepeat, sizeof(passwordRepeat));
    bool all = true;
    // The loop does not stop at the first bad field, as each mark has to be brought up to date.
    for (unsigned k = 0; k < ACT_CR_EMAIL_FIELDS; ++k) {
        if (unsigned mark = Child(ACT_CR_EMAIL_CHILD_MARK_FIRST + k))
            CtlImageListSetImage(mark, s_crEmailImages, valid[k] ? ACT_MARK_VALID : ACT_MARK_ERROR);
        all = all && valid[k];
    }
    // Sent after every check, even when the verdict is the same as last time, so an owner must
    // cope with repeats.
    FrameNotify(m_frameId, all ? ACT_PAGE_NOTIFY_VALID : ACT_PAGE_NOTIFY_INVALID, 0, 0);
}

void CCrEmail::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    // A mouse notification from an error text moves the focus to the edit it belongs to. The range
    // test keeps the index within 0 to 3: the third error text gives index 2, the password edit.
    if (n->notifyId == FRAME_NOTIFY_MOUSE && n->childId >= ACT_CR_EMAIL_CHILD_ERROR_FIRST &&
        n->childId < ACT_CR_EMAIL_CHILD_ERROR_FIRST + ACT_CR_EMAIL_FIELDS) {
        FrameSetFocus(Child(CREMAIL_FIELDS[n->childId - ACT_CR_EMAIL_CHILD_ERROR_FIRST].edit));
        return;
    }
    // The number alone does not prove that an edit sent it, so the sender's class is checked as
    // well.
    if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED && FrameHasClass(n->frameId, ActCtlEditProc))
        Validate();
}

// Fills the caller's record without judging the fields; the wizard checks its next link before it
// asks. A null record is reported but still counts as handled.
bool CCrEmail::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != ACT_PAGE_MSG_READ)
        return false;
    ActCrEmailRecord* record = reinterpret_cast<ActCrEmailRecord*>(param1);
    if (!record) {
        AssertFail("record", __FILE__, __LINE__);
        return true;
    }
    // Clears the whole record first, so nothing the caller left in it remains beside the two
    // fields. The repeats are not handed out, and wiping the record afterwards is up to the
    // caller.
    memset(record, 0, sizeof(*record));
    CtlEditGetText(Child(ACT_CR_EMAIL_CHILD_EMAIL), ACT_CR_EMAIL_CHARS, record->email);
    CtlEditGetText(Child(ACT_CR_EMAIL_CHILD_PASSWORD), ACT_PASSWORD_CHARS, record->password);
    return true;
}

}  // namespace

// ---- rules ----

void ActCrEmailCheck(const wchar_t* email, const wchar_t* emailRepeat, const wchar_t* password,
                     const wchar_t* passwordRepeat, bool valid[ACT_CR_EMAIL_FIELDS]) {
    // Receives the validated copy, of which only the result code matters here; the comparisons
    // below use the text as typed.
    wchar_t checked[ACT_CR_EMAIL_CHARS];
    valid[0] = email && GameNameValidateCopy(checked, email, ACT_CR_EMAIL_CHARS, CREMAIL_ADDRESS_RULES) == GAME_NAME_OK;
    // A repeat counts only if the first entry is valid, so two equal but unacceptable addresses
    // are both marked. The comparison is exact, including upper and lower case.
    valid[1] = valid[0] && emailRepeat && !wcscmp(email, emailRepeat);
    // The length scan is limited to the buffer size, so it ends even without a terminator.
    valid[2] = password && wcsnlen(password, ACT_PASSWORD_CHARS) >= ACT_PASSWORD_MIN_CHARS;
    // Follows the password's own verdict: two equal passwords below the minimum are both invalid,
    // and so are two empty ones.
    valid[3] = valid[2] && passwordRepeat && !wcsncmp(password, passwordRepeat, ACT_PASSWORD_CHARS);
}

// Handles the two class-wide messages, which manage the shared image list, and passes the rest to
// the CCrEmail object of the frame.
int ActCrEmailProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED: {
        ASSERT_MSG(!s_crEmailImages, "!sm_imageList");
        // Tested again after the assertion so that a repeated registration keeps the existing list
        // instead of overwriting its handle.
        if (!s_crEmailImages) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(ACT_MARK_ART, path);
            s_crEmailImages = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, ACT_MARK_TEX_OP,
                                                   ACT_MARK_TEX_FLAGS, Coord2u{ACT_MARK_SIZE, ACT_MARK_SIZE},
                                                   Coord2u{ACT_MARK_SHEET, ACT_MARK_SHEET}, path, ACT_MARK_IMAGES);
        }
        return 0;
    }
    case FRAME_MSG_CLASS_RELEASED:
        ASSERT_MSG(s_crEmailImages, "sm_imageList");
        if (s_crEmailImages) {
            HandleClose(s_crEmailImages);
            // Cleared so that a later registration creates the list again and no page can pick up
            // a closed handle.
            s_crEmailImages = nullptr;
        }
        return 0;
    default:
        return UiCtlInstance<CCrEmail>(hdr, param1, param2);
    }
}

// ---- shared classes ----

int ActCtlTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Builds on CtlTextProc and passes the creator's parameter on to it unchanged.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlTextProc);
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            query->baseCreateParam = query->createParam;
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

// A class of its own over UiCtlEditProc. The page recognises its edits by this procedure in
// OnChildNotify, so an edit created with another class would not trigger the check.
int ActCtlEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlEditProc);
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            query->baseCreateParam = query->createParam;
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

int ActCtlListItemTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlTextProc);
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            query->baseCreateParam = query->createParam;
        return 0;
    // Gives the item's text a margin of 3 on each side. The return value is 1 even if no rectangle
    // was supplied.
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = FrameRectF{3, 3, 3, 3};
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// Bit 0 picks the art; bits 2 and 3 pick the colour shift, and bit 2 wins if both are set. So 8
// gives the even art with hue -1.6 and saturation 0.46, 9 the odd art with -2.5 and 1, and 0 the
// even art unshifted.
ActPageBackgroundLook ActPageBackgroundArt(unsigned p) {
    const bool odd = (p & 1) != 0;
    ActPageBackgroundLook look = {odd ? (unsigned)ACT_PAGE_BACKGROUND_ART_ODD : (unsigned)ACT_PAGE_BACKGROUND_ART_EVEN,
                                  0.0f, 1.0f};
    if (p & 4) {
        look.hue = -3.0f;
        look.saturation = 1.0f;
    } else if (p & 8) {
        look.hue = odd ? -2.5f : -1.6f;
        look.saturation = odd ? 1.0f : 0.46f;
    }
    return look;
}

int ActPageBackgroundProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CONTENT) {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & (1u << ACT_BACKGROUND_LAYER))) {
            // The class flags carry the look chosen when the class was pushed; the dispatch bit is
            // not part of it and is masked off.
            const ActPageBackgroundLook look = ActPageBackgroundArt(hdr->classFlags & ~CLASS_FLAG_DISPATCHABLE);
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(look.artFile, path);
            // The texture is opened for modification because its colours are adjusted on the next
            // line. If it cannot be loaded, the page simply gets no background.
            if (HGrTexture texture = GrTextureCreateFromFile(path, FRAME_ART_TEXTURE_FLAGS | GR_TEXTURE_ENABLE_MODIFICATION)) {
                GrTextureAdjustColors(texture, 0.0f, 1.0f, look.hue, look.saturation, 1.0f);
                const unsigned op = ACT_BACKGROUND_TEX_OP;
                const uint32_t layerFlags = ACT_BACKGROUND_LAYER_FLAGS;
                HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, 0, 0);
                // Closed whether or not the material was created, so this procedure's own handle
                // is released on both paths.
                HandleClose(texture);
                if (material) {
                    const FrameRectF& r = record->frameRect;
                    // Starts at the top left of the frame, stops 8 short of the right edge and has
                    // a fixed height: a frame from 0 to 400 is covered from 0 to 392.
                    const FrameRectF rect = {r.x0, r.y0, r.x1 - ACT_BACKGROUND_RIGHT_INSET,
                                             r.y0 + ACT_PAGE_BACKGROUND_HEIGHT};
                    const FramePointF size = {1, 1}, pos = {0, 0};
                    FrameSetContentModel(hdr->frameId, &rect, material, &size, &pos, ACT_BACKGROUND_LAYER, nullptr);
                    HandleClose(material);
                }
            }
        }
    }
    // Reached on every path, so the classes below also handle the content message.
    return FrameDefProc(hdr, param1, param2);
}

int ActBottomBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Draws the bar across the frame's current width when layer 0 is requested.
    if (hdr->msgId == FRAME_MSG_CONTENT) {
        if (const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1))
            if (record->layerMask & 1)
                UiArtDraw(hdr->frameId, record->width, 0);
    } else if (hdr->msgId == FRAME_MSG_CREATE) {
        const int result = FrameDefProc(hdr, param1, param2);
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        return result;
    }
    return FrameDefProc(hdr, param1, param2);
}

int ActTopBarTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlTextProc);
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        // The base text class sees the creation first; the style and mouse flags are then applied
        // to the created control, and the base's result is returned.
        const int result = FrameDefProc(hdr, param1, param2);
        FrameSetTextStyle(hdr->frameId, ACT_TOPBAR_TEXT_STYLE);
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        return result;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Creates a border that takes its place behind the page's setup calls as a plain child. Returns 0
// if the frame could not be created, in which case nothing else is set.
unsigned ActCreateBorder(unsigned parent, unsigned childId, const wchar_t* name) {
    const unsigned border = FrameCreate(parent, 0, childId, UiCtlBorderProc, nullptr, name);
    if (border) {
        FrameSetMouseFlags(border, 0, ~0u);
        FrameSetLayer(border, -1);
        FrameSetSubclassFlags(border, UiCtlBorderProc, ACT_BORDER_SUBCLASS, 0);
    }
    return border;
}

// styles are frame creation styles, while textStyle is applied afterwards. A negative textStyle
// leaves the control's own style, and a null coded text leaves it without one. Returns 0 on
// failure.
unsigned ActCreateText(unsigned parent, unsigned styles, unsigned childId, const wchar_t* name, const wchar_t* coded,
                       int textStyle) {
    const unsigned text = FrameCreate(parent, styles, childId, ActCtlTextProc, nullptr, name);
    if (text) {
        if (coded)
            CtlTextSetCodedText(text, coded);
        if (textStyle >= 0)
            FrameSetTextStyle(text, textStyle);
    }
    return text;
}

void ActWipe(void* block, size_t bytes) {
    // SecureZeroMemory is used because the compiler may drop a plain memset on a buffer that is
    // not read again. The size must be that of the block itself; callers pass sizeof of the array
    // or record, not of a pointer.
    if (block)
        SecureZeroMemory(block, bytes);
}
