// The e-mail and password page of the account creation wizard ("Email",
// form "ActCrEmail") and the small classes every account page shares: the
// text, edit and list-item classes, the page background, the bottom bar and
// the top bar text of the wizards.
//
// The page checks its four fields after every change of an edit, marks
// each field valid (image 1) or in error (image 3) and tells its owner 6
// when all four hold, else 7.  Message 70 copies the e-mail and the
// password into the caller's record; the caller wipes that record once the
// request is sent.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    ACT_CR_EMAIL_CHILD_EXPLAIN = 0,             // "EmailExplain"
    ACT_CR_EMAIL_CHILD_POLICY = 1,              // "EmailPolicyText"
    ACT_CR_EMAIL_CHILD_EMAIL_TEXT = 2,
    ACT_CR_EMAIL_CHILD_EMAIL = 3,               // "EmailEdit"
    ACT_CR_EMAIL_CHILD_EMAIL_VERIFY_TEXT = 4,
    ACT_CR_EMAIL_CHILD_EMAIL_VERIFY = 5,        // "EmailVerifyEdit"
    ACT_CR_EMAIL_CHILD_PASSWORD_TEXT = 6,
    ACT_CR_EMAIL_CHILD_PASSWORD = 7,            // "PasswordEdit" (masked)
    ACT_CR_EMAIL_CHILD_PASSWORD_VERIFY_TEXT = 8,
    ACT_CR_EMAIL_CHILD_PASSWORD_VERIFY = 9,     // "PasswordVerifyEdit" (masked)
    ACT_CR_EMAIL_CHILD_BORDER = 10,
    ACT_CR_EMAIL_CHILD_MARK_FIRST = 11,         // 11-14: the marks of the four fields
    ACT_CR_EMAIL_CHILD_ERROR_FIRST = 16,        // 16-19: the error texts

    ACT_CR_EMAIL_FIELDS = 4,
    ACT_CR_EMAIL_CHARS = 64,                    // e-mail fields, terminator included
    ACT_PASSWORD_CHARS = 101,                   // password fields, terminator included
    ACT_PASSWORD_MIN_CHARS = 7,

    ACT_MARK_VALID = 1,                         // images of the marks
    ACT_MARK_ERROR = 3,
    ACT_MARK_ART = 157942,                      // 64 x 64: four 32 x 32 images

    // Messages and notifications of every account page.
    ACT_PAGE_MSG_READ = 70,                     // param1: the page's record
    ACT_PAGE_MSG_WRITE = 71,                    // param1: the page's record
    ACT_PAGE_NOTIFY_VALID = 6,
    ACT_PAGE_NOTIFY_INVALID = 7,

    ACT_PAGE_BACKGROUND_ART_EVEN = 191398,
    ACT_PAGE_BACKGROUND_ART_ODD = 191400,
    ACT_PAGE_BACKGROUND_HEIGHT = 380,
};

// Message 70 of the e-mail page.
struct ActCrEmailRecord {
    wchar_t email[ACT_CR_EMAIL_CHARS];
    wchar_t password[ACT_PASSWORD_CHARS];
};

// The four field rules, in this order: the e-mail is an address (at most
// 64 characters, an at sign and a dot after it); the repeat equals it
// exactly; the password holds at least 7 characters; its repeat equals it
// exactly.  A rule on a repeat holds only when its field's rule does.
void ActCrEmailCheck(const wchar_t* email, const wchar_t* emailRepeat, const wchar_t* password,
                     const wchar_t* passwordRepeat, bool valid[ACT_CR_EMAIL_FIELDS]);

int ActCrEmailProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- shared classes of the account pages ----
int ActCtlTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ActCtlEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ActCtlListItemTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The page background, pushed with FramePushClass(frame, proc, p): the
// texture by p's parity, colour-adjusted by the pair ActPageBackgroundArt
// gives, over the lower 380 units of the frame.
int ActPageBackgroundProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
struct ActPageBackgroundLook {
    unsigned artFile;
    float hue;          // the pair of GrTextureAdjustColors
    float saturation;
};
ActPageBackgroundLook ActPageBackgroundArt(unsigned p);
// The wizards' bottom bar (UI art 1) and top bar text.
int ActBottomBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ActTopBarTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The shell's border frame of a page: mouse flags cleared, layer -1.
unsigned ActCreateBorder(unsigned parent, unsigned childId, const wchar_t* name);
// A text child of an account page with its coded text (and text style when
// style >= 0).
unsigned ActCreateText(unsigned parent, unsigned styles, unsigned childId, const wchar_t* name, const wchar_t* coded,
                       int textStyle);

// Zeroes a block holding a secret so that the compiler keeps the stores.
void ActWipe(void* block, size_t bytes);
