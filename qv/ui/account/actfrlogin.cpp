// Login frame.
//
// The frame is the pre-game interface's first screen and the owner of the
// login sequence.  The login dialog (child 11) runs the login itself; when
// it reports success the frame keeps a whole copy of the login result and
// walks the rest of the sequence, one dialog at a time, each a child whose
// code is its row of the dialog table + 10:
//
//   success -> e-mail status 2 or 3: validation error (14) -> [change of
//   address (13)] -> agreement check -> agreement (10) when the territory's
//   version differs from the accepted one -> finish -> security card (12)
//   when the login asked for one -> notification 6 to the parent.
//
// Any dialog declined ends the sequence: the login-server connection is
// closed and the login dialog comes back.  The game-account choice (15)
// and the secondary authentication (16) open on the login dialog's
// notifications 9 and 10, while the login itself still waits.
//
// Server data never reaches an assertion here: a second further-step event
// replaces the authentication dialog, and a card challenge outside the
// card ends like a rejected card answer.
//
// Around the dialogs: the message of the day (4), the options button (5),
// the hide-interface button (1), the bottom bar (0), the logo drawn as the
// frame's content, and for rating region 1 (until the login server names a
// territory) the rating notice (2, 3 and 9).
#include "qv/ui/account/actfrlogin.h"

#include <windows.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/consteula.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actctlchangeemail.h"
#include "qv/ui/account/actdlgchooseacct.h"
#include "qv/ui/account/actdlgeula.h"
#include "qv/ui/account/actdlglogin.h"
#include "qv/ui/account/actdlgvalidationerror.h"
#include "qv/ui/account/actmatrixcard.h"
#include "qv/ui/account/actmotd.h"
#include "qv/ui/dialog/dlgoptgeneral.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlplace.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

// Runs the login screen as a chain of child dialogs driven by their notifications. ActFrLoginProc
// keeps one LoginFrame record in the frame's slot from create to destroy and passes child
// notifications to FrLoginOnNotify and login-server events to the small handlers. A step either
// opens the next dialog and returns, to be resumed by that dialog's notification, or calls the
// next step at once. OnLoginSuccess has to fill the record's login copy before CheckEula, Finish
// and LoggedIn read it. The login dialog is only hidden during the later steps, never destroyed by
// a step, so that ShowLogin can bring it back.
enum : unsigned {
    TEXT_NONE = 100298,
    STYLE_OPTIONS = 0x20000,
    STYLE_RATING_TEXT = 0x4000,
    TERRITORY_NONE = 0xFFFFFFFF,
    RATING_SHOWN = 1,
    // Also used for the rating image list in CreateRatingNotice, so a change here alters both
    // pictures.
    LOGO_BLEND = 7,
    LOGO_FLAGS = 18,
    LOGO_LAYER = 5,
    BAR_LAYER = 0,
    CARD_ANSWER_FAILED = 1,
};

// Indexed by the DLG_ values, so the row order is fixed: the login row is 1 and its child code is
// 1 + 10 = 11. The child codes that FrLoginOnNotify switches on depend on the same order.
const ActFrLoginDialog s_dialogs[DIALOGS] = {
    {ActDlgEulaProc, L"Eula", 0, 292},
    {ActDlgLoginProc, L"Login", 0, 173},
    {ActMatrixCardProc, L"MatrixCard", 0, 58760},
    {ActCtlChangeEmailProc, L"Rename", 0, 311},
    {ActDlgValidationErrorProc, L"ValidationError", 0, 333},
    {ActDlgChooseAcctProc, L"ChooseAccount", 0, 1},
    {ActDlgSecondaryAuthProc, nullptr, 0, 1},
};

// ActFrLoginChooseLogo picks rows by position. The last number moves the logo vertically from the
// bottom edge of the frame: -18 lifts it, 26 pushes its lowest 26 units below the edge.
const ActFrLoginLogo s_logos[3] = {
    {134737, 512, 128, -18},
    {164309, 512, 256, 0},
    {199311, 512, 256, 26},
};

// State that outlives a single message. login is a full copy, and loginAddress and rating exist
// because notifications to the parent carry the address of a field, which therefore has to stay in
// place after the sending function returns. A territory of -1 means that none has been named yet;
// 0 is a real value, so zeroed memory alone is not a valid start.
struct LoginFrame {
    int territory;
    int ratingRegion;
    GcLoginResult login;
    const GcLoginResult* loginAddress;
    uint32_t emailStatus;
    int rating;             // the value handed with notification 7
};

// Null before creation has stored the record and again after destruction has cleared the slot;
// callers test for it.
LoginFrame* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (LoginFrame*)*hdr->param : nullptr;
}

// The login server's territory overrides the system's region. With region 1 and territory -1 the
// result is 1; once territory 2 arrives it is 2.
int RatingInForce(const LoginFrame* state) {
    return state->territory == -1 ? state->ratingRegion : state->territory;
}

unsigned Dialog(unsigned frame, unsigned dialog) {
    return FrameGetChild(frame, dialog + ACT_FR_LOGIN_DIALOG_BASE);
}

// Does nothing when the child is absent, so it can be called ahead of a create to free the child
// code. ActFrLoginOpenDialog refuses a code that is still taken.
void DestroyChild(unsigned frame, unsigned child) {
    if (unsigned id = FrameGetChild(frame, child))
        FrameDestroy(id);
}

// Undoes both hide functions. Either child may be missing: FrLoginCreate calls this before the
// message of the day is first ensured.
void ShowLogin(unsigned frame) {
    if (unsigned dialog = Dialog(frame, DLG_LOGIN)) {
        FrameShow(dialog, true);
        FrameEnable(dialog, true);
        FrameSetFocus(dialog);
    }
    if (unsigned motd = FrameGetChild(frame, ACT_FR_LOGIN_CHILD_MOTD))
        FrameShow(motd, true);
}

// The dialog is kept alive because the way back only shows it again. Its absence is a program
// error, since no step here destroys it.
void HideLogin(unsigned frame) {
    const unsigned dialog = Dialog(frame, DLG_LOGIN);
    if (!dialog) {
        AssertFail("GetDialog(frame, DLG_LOGIN)", __FILE__, __LINE__);
        return;
    }
    FrameShow(dialog, false);
}

// For steps that take the whole screen. The validation error and the change of address use
// HideLogin alone, which leaves the message of the day visible.
void HideLoginAndMotd(unsigned frame) {
    HideLogin(frame);
    if (unsigned motd = FrameGetChild(frame, ACT_FR_LOGIN_CHILD_MOTD))
        FrameShow(motd, false);
}

// Common exit for a declined or failed step. destroyId is the dialog to close, or 0 when the
// caller has already closed it. ShowLogin comes last so that the focus ends up in the login
// dialog.
void BackToLogin(unsigned frame, unsigned destroyId) {
    if (destroyId)
        FrameDestroy(destroyId);
    GcDisconnect();
    ShowLogin(frame);
}

// The frame is disabled first, so no dialog takes input while the parent acts on the result. The
// parent receives the address of loginAddress, a pointer to a pointer, which leads into this
// frame's record. No code here uses the record after the notification, so keep it the last step.
void LoggedIn(unsigned frame, LoginFrame* state) {
    FrameEnable(frame, false);
    state->loginAddress = &state->login;
    FrameNotify(frame, ACT_FR_LOGIN_NOTIFY_LOGGED_IN, (uintptr_t)&state->loginAddress, 0);
}

// ---- the sequence ----

void Finish(unsigned frame, LoginFrame* state) {
    // Without a card request the sequence is complete here.
    if (!state->login.have34) {
        LoggedIn(frame, state);
        return;
    }
    uint32_t cells[ACT_MATRIX_CARD_CHALLENGES];
    memcpy(cells, state->login.data34, sizeof(cells));
    // Every cell is checked before the card opens, so one bad cell stops it. The highest accepted
    // cell is ACT_MATRIX_CARD_VALUE_CELLS - 1, and because the values are unsigned, a negative
    // number from the server counts as too large.
    for (uint32_t cell : cells) {
        if (cell >= ACT_MATRIX_CARD_VALUE_CELLS) {
            // A challenge no card holds: as a rejected answer, the error
            // box, whose OK closes the connection and returns to the login.
            LogMsg(LOG_SEVERITY_WARNING, "ActFrLogin: card challenge cell %u out of range", (unsigned)cell);
            HideLoginAndMotd(frame);
            // No card is open in this case; the handler for the box's OK copes with that because
            // DestroyChild ignores a missing child.
            DestroyChild(frame, ACT_FR_LOGIN_CHILD_CARD_ERROR);
            UiErrorCreateTextFrame(frame, ACT_FR_LOGIN_CHILD_CARD_ERROR, TextEncodeId(UI_ERROR_STR_UNKNOWN), false,
                                   false);
            return;
        }
    }
    HideLoginAndMotd(frame);
    // The card gets a pointer into the frame's record, not to the local copy, which is gone when
    // this function returns.
    ActFrLoginOpenDialog(frame, DLG_MATRIX_CARD, 0, state->login.data34);
}

// Entered after a login without an e-mail problem, after the validation error is passed over, and
// after the mail-sent box closes. It relies only on the login copy in the record.
void CheckEula(unsigned frame, LoginFrame* state) {
    const unsigned home = GcGetHomeTerritory();
    // The home territory is the login server's: one the agreements do not
    // list has no agreement to accept.
    if (home != 0xFFFFFFFFu && home >= CONST_EULA_TERRITORIES)
        LogMsg(LOG_SEVERITY_WARNING, "ActFrLogin: home territory %u has no agreement", home);
    // The range test has to come before ConstEulaGet. A home of 0xFFFFFFFF also fails it, but
    // without a warning, as no territory is then known.
    const ConstEula* eula = home < CONST_EULA_TERRITORIES ? ConstEulaGet(home) : nullptr;
    // Any difference asks again, not just a newer version: with value 3, an accepted 2 or 4 opens
    // the agreement and an accepted 3 goes on. A value of 0 means there is nothing to accept.
    if (eula && eula->value && eula->value != state->login.byte17) {
        HideLoginAndMotd(frame);
        // The territory number itself travels in the pointer argument; it is not an address.
        ActFrLoginOpenDialog(frame, DLG_EULA, 0, (void*)(uintptr_t)home);
        return;
    }
    Finish(frame, state);
}

void OnLoginSuccess(unsigned frame, LoginFrame* state, const ActDlgLoginResult* result) {
    if (!result || !result->login) {
        LogMsg(LOG_SEVERITY_WARNING, "ActFrLogin: login success without a result ignored");
        return;
    }
    // Copied by value, so the later steps do not depend on how long the login dialog keeps its
    // result.
    state->login = *result->login;
    state->emailStatus = result->emailStatus;
    // The authentication dialog opens while the login is still waiting, so success has to close it
    // here.
    DestroyChild(frame, ACT_FR_LOGIN_CHILD_SECONDARY_AUTH);
    if (ActDlgValidationErrorWanted(state->emailStatus)) {
        HideLogin(frame);
        DestroyChild(frame, ACT_FR_LOGIN_CHILD_VALIDATION_ERROR);
        ActFrLoginOpenDialog(frame, DLG_VALIDATION_ERROR, 0, (void*)result);
        return;
    }
    CheckEula(frame, state);
}

void ShowBox(unsigned frame, unsigned child, const wchar_t* coded) {
    DestroyChild(frame, child);
    UiErrorCreateTextFrame(frame, child, coded, true, false);
}

// Notification numbers are read per child: 6 is the closing of a box, while 7 and 8 are the two
// states of the hide-interface button. The child code is therefore tested before the number. id is
// the frame that sent the notification, which most steps destroy.
void FrLoginOnNotify(unsigned frame, LoginFrame* state, const FrameNotifyRecord* n) {
    const unsigned id = n->frameId;
    switch (n->childId) {
        case ACT_FR_LOGIN_CHILD_HIDE_UI:
            if (n->notifyId == 7)
                PrefSetFlag(PREF_FLAG_AUTO_HIDE_UI, 1);
            else if (n->notifyId == 8)
                PrefSetFlag(PREF_FLAG_AUTO_HIDE_UI, 0);
            break;
        case ACT_FR_LOGIN_CHILD_OPTIONS:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameBroadcastMessage(UI_MSG_OPTIONS_TOGGLE, 0, 0);
            break;
        // Closing the box resumes the sequence at the agreement check, with the login copy still
        // in the record.
        case ACT_FR_LOGIN_CHILD_MAIL_SENT:
            if (n->notifyId == 6)
                CheckEula(frame, state);
            break;
        case ACT_FR_LOGIN_CHILD_CARD_ERROR:
            if (n->notifyId == 6) {
                FrameDestroy(id);
                // Closes the card if the error came from a rejected answer. Box and card are both
                // gone by now, hence the 0 passed to BackToLogin.
                DestroyChild(frame, ACT_FR_LOGIN_CHILD_MATRIX_CARD);
                BackToLogin(frame, 0);
            }
            break;
        case ACT_FR_LOGIN_CHILD_EULA:
            if (n->notifyId == ACT_DLG_EULA_NOTIFY_ACCEPT) {
                // Only the low byte is sent, so 0x103 would go out as 3. param1 is read before the
                // dialog that supplied it is destroyed.
                GcSendLoginValue((uint8_t)(n->param1 & 0xFF));
                FrameDestroy(id);
                // Goes straight to Finish and not through CheckEula: byte17 in the login copy
                // still holds the old accepted version, so a second check would open the agreement
                // again.
                Finish(frame, state);
            } else if (n->notifyId == ACT_DLG_EULA_NOTIFY_DECLINE) {
                BackToLogin(frame, id);
            }
            break;
        case ACT_FR_LOGIN_CHILD_LOGIN:
            switch (n->notifyId) {
                case ACT_DLG_LOGIN_NOTIFY_OK:
                    OnLoginSuccess(frame, state, reinterpret_cast<const ActDlgLoginResult*>(n->param1));
                    break;
                case ACT_DLG_LOGIN_NOTIFY_CREATE:
                    // Stored in the record because the notification passes its address, not its
                    // value.
                    state->rating = RatingInForce(state);
                    FrameNotify(frame, ACT_FR_LOGIN_NOTIFY_CREATE_ACCOUNT, (uintptr_t)&state->rating, 0);
                    break;
                case ACT_DLG_LOGIN_NOTIFY_PASSED_ON:
                    FrameNotify(frame, ACT_FR_LOGIN_NOTIFY_PASSED_ON, 0, 0);
                    break;
                case ACT_DLG_LOGIN_NOTIFY_CHOOSE_ACCOUNT:
                    // The connection is kept, as the login is still waiting for the choice. Both
                    // dialogs that may be open at this stage are cleared before the new one.
                    HideLoginAndMotd(frame);
                    DestroyChild(frame, ACT_FR_LOGIN_CHILD_SECONDARY_AUTH);
                    DestroyChild(frame, ACT_FR_LOGIN_CHILD_CHOOSE_ACCOUNT);
                    ActFrLoginOpenDialog(frame, DLG_CHOOSE_ACCOUNT, 0, nullptr);
                    break;
                case ACT_DLG_LOGIN_NOTIFY_STEP:
                    // A further step while one is open replaces it.
                    HideLoginAndMotd(frame);
                    DestroyChild(frame, ACT_FR_LOGIN_CHILD_SECONDARY_AUTH);
                    ActFrLoginOpenDialog(frame, DLG_SECONDARY_AUTH, 0, (void*)n->param1);
                    break;
                default:
                    break;
            }
            break;
        case ACT_FR_LOGIN_CHILD_MATRIX_CARD:
            if (n->notifyId == ACT_MATRIX_CARD_NOTIFY_ANSWER) {
                GcLoginRequest26((const wchar_t*)n->param1);
                // The card stays open but disabled, so a second answer cannot be given while the
                // first is pending. OnCardAnswer enables it again.
                FrameEnable(id, false);
            } else if (n->notifyId == ACT_MATRIX_CARD_NOTIFY_CANCEL) {
                BackToLogin(frame, id);
            }
            break;
        case ACT_FR_LOGIN_CHILD_CHANGE_EMAIL:
            if (n->notifyId == ACT_CTL_CHANGE_EMAIL_NOTIFY_CHANGED) {
                const GcAccountEmailResult* answer = reinterpret_cast<const GcAccountEmailResult*>(n->param1);
                // The names are copied out before BackToLogin destroys the dialog that sent them.
                // They stay empty if no answer came along.
                wchar_t oldName[GC_ACCOUNT_NAME_CHARS] = L"", newName[GC_ACCOUNT_NAME_CHARS] = L"";
                if (answer) {
                    memcpy(oldName, answer->oldName, sizeof(oldName));
                    memcpy(newName, answer->newName, sizeof(newName));
                    // The fixed-size copies may fill the buffers completely, so a terminator is
                    // forced before the names are used as text.
                    oldName[GC_ACCOUNT_NAME_CHARS - 1] = newName[GC_ACCOUNT_NAME_CHARS - 1] = 0;
                }
                // The change ends this login: the connection is closed and the user has to log in
                // again.
                BackToLogin(frame, id);
                if (unsigned dialog = Dialog(frame, DLG_LOGIN))
                    FrameSendMessage(dialog, ACT_DLG_LOGIN_MSG_CLEAR, 0, 0);
                UiErrorCreateTextFrame(frame, 0,
                                       TextEncodeIdArgs(ACT_FR_LOGIN_TEXT_EMAIL_CHANGED, TEXT_PARAM_STR1, oldName,
                                                        TEXT_PARAM_STR1 + 1, newName, 0),
                                       true, false);
            } else if (n->notifyId == ACT_CTL_CHANGE_EMAIL_NOTIFY_CANCEL) {
                BackToLogin(frame, id);
            }
            break;
        case ACT_FR_LOGIN_CHILD_VALIDATION_ERROR:
            switch (n->notifyId) {
                // Moves from the validation error to the change of address without BackToLogin,
                // which would close the connection.
                case ACT_DLG_VALIDATION_NOTIFY_CHANGE:
                    FrameDestroy(id);
                    HideLogin(frame);
                    DestroyChild(frame, ACT_FR_LOGIN_CHILD_CHANGE_EMAIL);
                    ActFrLoginOpenDialog(frame, DLG_CHANGE_EMAIL, 0, nullptr);
                    break;
                case ACT_DLG_VALIDATION_NOTIFY_CANCEL:
                    BackToLogin(frame, id);
                    break;
                case ACT_DLG_VALIDATION_NOTIFY_CONTINUE:
                    FrameDestroy(id);
                    CheckEula(frame, state);
                    break;
                // Shows the login dialog again but keeps the connection open, because closing the
                // mail-sent box continues the same login through CheckEula.
                case ACT_DLG_VALIDATION_NOTIFY_RESENT:
                    FrameDestroy(id);
                    ShowLogin(frame);
                    ShowBox(frame, ACT_FR_LOGIN_CHILD_MAIL_SENT,
                               TextEncodeIdArgs(ACT_FR_LOGIN_TEXT_MAIL_SENT, TEXT_PARAM_STR1, state->login.accountName,
                                                0));
                    break;
                default:
                    break;
            }
            break;
        case ACT_FR_LOGIN_CHILD_CHOOSE_ACCOUNT:
            if (n->notifyId == ACT_DLG_CHOOSE_ACCT_NOTIFY_CHOSEN) {
                // The name comes from the dialog, so it is handed over before the dialog is
                // destroyed.
                GcSetAccountName((const wchar_t*)n->param1);
                FrameDestroy(id);
                ShowLogin(frame);
            } else if (n->notifyId == ACT_DLG_CHOOSE_ACCT_NOTIFY_CANCEL) {
                FrameDestroy(id);
                // The waiting login requests are cancelled, since no account will be named for
                // them. A choice skips this and lets the login go on.
                GcCancelRequests(1);
                ShowLogin(frame);
            }
            break;
        // Reached only when the dialog itself ends the step. If the login succeeds while it is
        // open, OnLoginSuccess closes it instead.
        case ACT_FR_LOGIN_CHILD_SECONDARY_AUTH:
            if (n->notifyId == ACT_DLG_SECONDARY_AUTH_NOTIFY_DONE) {
                FrameDestroy(id);
                GcCancelRequests(1);
                ShowLogin(frame);
            }
            break;
        default:
            break;
    }
}

// Handles the reply to the answer sent from the card. A nonzero first word is an error, zero
// completes the login.
void OnCardAnswer(unsigned frame, LoginFrame* state, const FramePostedRecord* posted) {
    // The record as the error box reads it, whatever the server sent.
    uint32_t record[16] = {CARD_ANSWER_FAILED};
    if (posted->data)
        memcpy(record, posted->data, posted->bytes < sizeof(record) ? posted->bytes : sizeof(record));
    // The card may have been cancelled before the reply arrived; such a late reply must not
    // complete the login.
    const unsigned card = FrameGetChild(frame, ACT_FR_LOGIN_CHILD_MATRIX_CARD);
    if (!card)
        return;             // no answer was asked for
    FrameEnable(card, true);
    if (record[0]) {
        DestroyChild(frame, ACT_FR_LOGIN_CHILD_CARD_ERROR);
        // The card stays open behind the box, and the box's OK then destroys both and returns to
        // the login.
        UiErrorShow(frame, ACT_FR_LOGIN_CHILD_CARD_ERROR, ACT_FR_LOGIN_EVENT_CARD_ANSWER, record);
        return;
    }
    FrameDestroy(card);
    LoggedIn(frame, state);
}

// ---- the rating notice ----

void CreateRatingNotice(unsigned frame) {
    wchar_t art[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(ACT_FR_LOGIN_RATING_ART, art);
    if (unsigned reason = FrameCreate(frame, 0, ACT_FR_LOGIN_CHILD_RATING_REASON, CtlImgProc, nullptr,
                                      L"RatingKoreaReason")) {
        HGrTexture texture = GrTextureCreateFromFile(art, 0);
        // The explanation uses the left 167 of the art's 256 columns at full height, so the
        // texture width is given as the fraction 167 / 256, about 0.65.
        const FrameSizeF size = {167, 128};
        const FramePointF texSize = {167.0f / 256.0f, 1.0f}, origin = {0, 0};
        CtlImgSetImage(reason, texture, &size, &texSize, &origin);
        if (texture)
            HandleClose(texture);
        FramePushClass(reason, UiCtlPanelProc, 0);
    }
    if (unsigned rating = FrameCreate(frame, 0, ACT_FR_LOGIN_CHILD_RATING, CtlImageListProc, nullptr,
                                      L"RatingKorea")) {
        // The same art is divided into cells of 85 x 128; three of them take up 255 of the 256
        // columns.
        HFrameImageList images = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA, LOGO_BLEND, 0, Coord2u{85, 128},
                                                      Coord2u{256, 128}, art, 3);
        CtlImageListSetImage(rating, images, 2);
        if (images)
            HandleClose(images);
        // Records which rating is on screen; UpdateRating compares against it.
        FrameSetUserData(rating, RATING_SHOWN);
    }
    if (unsigned text = FrameCreate(frame, STYLE_RATING_TEXT, ACT_FR_LOGIN_CHILD_RATING_TEXT, CtlTextProc, nullptr,
                                    L"RatingKoreaTxt")) {
        CtlTextSetCodedText(text, TextEncodeId(ACT_FR_LOGIN_TEXT_RATING));
        FrameSendMessage(text, CTLTEXT_MSG_SET_STYLE, 8, 0);
        FrameSetTextStyle(text, 7);
    }
}

// Rebuilds the notice only when the rating in force differs from the one shown. With region 1 and
// no territory the notice is created and marked 1, and a repeat call returns early. If the server
// then names territory 0, the three children are destroyed and none replace them.
void UpdateRating(unsigned frame, const LoginFrame* state) {
    const int v = RatingInForce(state);
    const unsigned current = FrameGetChild(frame, ACT_FR_LOGIN_CHILD_RATING);
    if (current && (int)FrameGetUserData(current) == v)
        return;
    DestroyChild(frame, ACT_FR_LOGIN_CHILD_RATING);
    DestroyChild(frame, ACT_FR_LOGIN_CHILD_RATING_REASON);
    DestroyChild(frame, ACT_FR_LOGIN_CHILD_RATING_TEXT);
    if (v == RATING_SHOWN)
        CreateRatingNotice(frame);
    // Applied after the children have changed, so that new ones are placed too.
    FrameApplyForm(frame, L"ActFrLogin");
}

// Creates the child at most once, so creation and the server's event can both call it in either
// order.
void EnsureMotd(unsigned frame) {
    if (FrameGetChild(frame, ACT_FR_LOGIN_CHILD_MOTD))
        return;
    FrameCreate(frame, 0, ACT_FR_LOGIN_CHILD_MOTD, ActMotdProc, nullptr, L"Motd");
    FrameApplyForm(frame, L"ActFrLogin");
}

// ---- creation and drawing ----

int BottomBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CONTENT) {
        // Bit 0 stands for layer 0, the one the bar is drawn on.
        if (const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1))
            if (record->layerMask & 1)
                UiArtDraw(hdr->frameId, record->width, BAR_LAYER);
    } else if (hdr->msgId == FRAME_MSG_CREATE) {
        const int result = FrameDefProc(hdr, param1, param2);
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        return result;
    }
    return FrameDefProc(hdr, param1, param2);
}

void FrLoginCreate(unsigned frame, LoginFrame* state, void* createParam) {
    if (unsigned hide = FrameCreate(frame, 0, ACT_FR_LOGIN_CHILD_HIDE_UI, UiCtlHideUiProc, nullptr, L"HideUi"))
        if (PrefGetFlag(PREF_FLAG_AUTO_HIDE_UI))
            FrameSendMessage(hide, CTL_BTN_MSG_SET_CHECKED, 1, 0);
    ActFrLoginOpenDialog(frame, DLG_LOGIN, 0, createParam);
    if (unsigned options = FrameCreate(frame, STYLE_OPTIONS, ACT_FR_LOGIN_CHILD_OPTIONS, UiCtlBtnProc, nullptr,
                                       L"OptionsBtn"))
        CtlBtnSetCodedText(options, TextEncodeId(ACT_FR_LOGIN_TEXT_OPTIONS));
    if (unsigned bar = FrameCreate(frame, 0, ACT_FR_LOGIN_CHILD_BOTTOM_BAR, BottomBarProc, nullptr, L"BottomBar"))
        FrameSetLayer(bar, -1);
    // Has to precede UpdateRating: the zero left by allocation would pass for a named territory
    // and hide the region's notice.
    state->territory = -1;
    const int region = OsGetRatingRegion();
    // An unknown region becomes 0, which shows no notice.
    state->ratingRegion = region == -1 ? 0 : region;
    // Registered before the current status is asked for, so a territory named in between still
    // reaches the frame.
    FrameRegisterMessage(frame, FRAME_MSG_CLIENT_EVENT);
    unsigned territory = TERRITORY_NONE;
    if (GcGetAuthStatus(&territory) != -1 && territory != TERRITORY_NONE)
        state->territory = (int)territory;
    UpdateRating(frame, state);
    state->emailStatus = 0;
    ShowLogin(frame);
    EnsureMotd(frame);
    FrameApplyForm(frame, L"ActFrLogin");
    FrameRegisterMessage(frame, FRAME_MSG_LANGUAGE);
}

void DrawLogo(unsigned frame, const FrameContentRecord* record) {
    // Content is requested by layer. The logo is on layer 5, so only a mask with bit 32 set draws
    // it.
    if (!(record->layerMask & (1u << LOGO_LAYER)))
        return;
    // Chosen anew at each drawing, which is why a language change needs no more than a redraw.
    const ActFrLoginLogo logo = ActFrLoginChooseLogo(TextGetLanguage(), OsGetUserLanguage());
    const FrameRectF rect = ActFrLoginLogoRect(logo, record->width, record->height);
    wchar_t art[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(logo.artFile, art);
    FrameSetContentArt(frame, &rect, art, Coord2u{(unsigned)logo.width, (unsigned)logo.height}, FramePointF{0, 0},
                       FramePointF{logo.width, logo.height}, LOGO_BLEND, LOGO_FLAGS, LOGO_LAYER, nullptr);
}

}  // namespace

const ActFrLoginDialog* ActFrLoginGetDialog(unsigned dialog) {
    return dialog < DIALOGS ? &s_dialogs[dialog] : nullptr;
}

// Either language is enough, and 6 is tested first: text language 7 with user language 6 gives the
// second logo.
ActFrLoginLogo ActFrLoginChooseLogo(unsigned textLanguage, unsigned userLanguage) {
    if (textLanguage == 6 || userLanguage == 6)
        return s_logos[1];
    if (textLanguage == 7 || userLanguage == 7)
        return s_logos[2];
    return s_logos[0];
}

// Centred across the width and placed from the bottom edge. In a 1024 x 768 frame the first logo
// spans 256 to 768 across and 622 to 750 down; the third runs from 538 to 794, beyond the frame's
// bottom.
FrameRectF ActFrLoginLogoRect(const ActFrLoginLogo& logo, float w, float h) {
    return FrameRectF{w / 2 - logo.width / 2, logo.offset + (h - logo.height), w / 2 + logo.width / 2,
                      h + logo.offset};
}

// Opens the dialog of one table row and returns its frame, or 0 for a bad row, a child code
// already in use or a failed create. Callers that may meet an old dialog destroy it first.
unsigned ActFrLoginOpenDialog(unsigned frame, unsigned dialog, unsigned style, void* createParam) {
    if (dialog >= DIALOGS) {
        AssertFail("dialog < DIALOGS", __FILE__, __LINE__);
        return 0;
    }
    const unsigned code = dialog + ACT_FR_LOGIN_DIALOG_BASE;
    if (FrameGetChild(frame, code)) {
        AssertFail("!FrameGetChild(frame, code)", __FILE__, __LINE__);
        return 0;
    }
    const ActFrLoginDialog& row = s_dialogs[dialog];
    const unsigned id = FrameCreate(frame, style, code, row.proc, createParam, row.name);
    if (!id)
        return 0;
    FramePushClass(id, UiCtlDlgProc, row.dialogStyle);
    // A row could go without a title by using TEXT_NONE or above; all the present rows are below
    // it and get one.
    if (row.titleTextId < TEXT_NONE)
        FrameSetTitle(id, TextEncodeId(row.titleTextId));
    FrameApplyForm(frame, L"ActFrLogin");
    return id;
}

int ActFrLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, CtlDefDlgProc);
            return 0;
        case FRAME_MSG_CREATE: {
            const int result = FrameDefProc(hdr, param1, param2);
            // A second create message keeps the existing record, so it is neither leaked nor
            // reset.
            if (Get(hdr)) {
                AssertFail("!obj", __FILE__, __LINE__);
                return result;
            }
            // The record goes into the slot before FrLoginCreate runs, because notifications from
            // the children created there are ignored while the slot is empty.
            LoginFrame* state = (LoginFrame*)ALLOC(sizeof(LoginFrame), MEM_FLAG_ZERO);
            *hdr->param = state;
            // param1 points to the caller's create parameter, which ends up with the login dialog.
            FrLoginCreate(frame, state, param1 ? *reinterpret_cast<void* const*>(param1) : nullptr);
            return result;
        }
        case FRAME_MSG_DESTROY:
            if (LoginFrame* state = Get(hdr)) {
                // The record holds the login result. SecureZeroMemory is not optimised away before
                // the free, as a plain memset might be.
                SecureZeroMemory(state, sizeof(*state));
                FREE(state);
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_CONTENT:
            if (const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1))
                DrawLogo(frame, record);
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (LoginFrame* state = Get(hdr))
                if (n)
                    FrLoginOnNotify(frame, state, n);
            return 1;
        }
        case FRAME_MSG_SHOWN:
            if (param1)
                ShowLogin(frame);
            break;
        case FRAME_MSG_LANGUAGE:
            FrameInvalidateRect(frame);
            break;
        case FRAME_MSG_CLIENT_EVENT: {
            const FramePostedRecord* posted = reinterpret_cast<const FramePostedRecord*>(param1);
            LoginFrame* state = Get(hdr);
            if (!posted || !state)
                return 1;
            if (posted->code == ACT_FR_LOGIN_EVENT_TERRITORY) {
                // Shorter data is ignored, as four bytes are read. A territory of -1 is accepted
                // and puts the system's region in force again.
                if (posted->data && posted->bytes >= 4) {
                    int32_t territory;
                    memcpy(&territory, posted->data, 4);
                    state->territory = territory;
                    UpdateRating(frame, state);
                }
            } else if (posted->code == ACT_FR_LOGIN_EVENT_MOTD) {
                EnsureMotd(frame);
            } else if (posted->code == ACT_FR_LOGIN_EVENT_CARD_ANSWER) {
                OnCardAnswer(frame, state, posted);
            }
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
