// The login frame "ActFrLogin", child 0 of the pre-game scene: the first
// screen of the pre-game interface.  It owns the login dialog and, one at
// a time, the dialogs of the login sequence (agreement, security card,
// change of e-mail address, e-mail validation error, game-account choice,
// secondary authentication), the message of the day, the options button,
// the hide-interface button, the bottom bar, the logo and, for rating
// region 1, the game-rating notice.  Once the login dialog reports success
// the frame walks the rest of the sequence and tells its parent
// (notification 6 with the address of a word holding the address of its
// copy of the login result).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create parameter, handed on to the login dialog.
struct ActFrLoginParam {
    const wchar_t* accountText;
};

// Dialogs of the login sequence: child code = index + ACT_FR_LOGIN_DIALOG_BASE.
enum : unsigned {
    DLG_EULA = 0,
    DLG_LOGIN = 1,
    DLG_MATRIX_CARD = 2,
    DLG_CHANGE_EMAIL = 3,
    DLG_VALIDATION_ERROR = 4,
    DLG_CHOOSE_ACCOUNT = 5,
    DLG_SECONDARY_AUTH = 6,
    DIALOGS = 7,
    ACT_FR_LOGIN_DIALOG_BASE = 10,
};

enum : unsigned {
    ACT_FR_LOGIN_CHILD_BOTTOM_BAR = 0,
    ACT_FR_LOGIN_CHILD_HIDE_UI = 1,
    ACT_FR_LOGIN_CHILD_RATING = 2,          // "RatingKorea"
    ACT_FR_LOGIN_CHILD_RATING_REASON = 3,   // "RatingKoreaReason"
    ACT_FR_LOGIN_CHILD_MOTD = 4,
    ACT_FR_LOGIN_CHILD_OPTIONS = 5,
    ACT_FR_LOGIN_CHILD_MAIL_SENT = 6,       // box after the validation mail went again
    ACT_FR_LOGIN_CHILD_CARD_ERROR = 7,      // error box of a rejected card answer
    ACT_FR_LOGIN_CHILD_RATING_TEXT = 9,     // "RatingKoreaTxt"
    ACT_FR_LOGIN_CHILD_EULA = 10,
    ACT_FR_LOGIN_CHILD_LOGIN = 11,          // the login dialog
    ACT_FR_LOGIN_CHILD_MATRIX_CARD = 12,
    ACT_FR_LOGIN_CHILD_CHANGE_EMAIL = 13,
    ACT_FR_LOGIN_CHILD_VALIDATION_ERROR = 14,
    ACT_FR_LOGIN_CHILD_CHOOSE_ACCOUNT = 15,
    ACT_FR_LOGIN_CHILD_SECONDARY_AUTH = 16,

    ACT_FR_LOGIN_NOTIFY_LOGGED_IN = 6,      // param1: address of a word holding the login copy's address
    ACT_FR_LOGIN_NOTIFY_CREATE_ACCOUNT = 7, // param1: address of a word holding the rating value
    ACT_FR_LOGIN_NOTIFY_PASSED_ON = 8,

    ACT_FR_LOGIN_EVENT_TERRITORY = 10,      // client event: first word the territory
    ACT_FR_LOGIN_EVENT_MOTD = 51,           // the message-of-the-day file arrived
    ACT_FR_LOGIN_EVENT_CARD_ANSWER = 191,   // first word the error

    ACT_FR_LOGIN_TEXT_EMAIL_CHANGED = 315,
    ACT_FR_LOGIN_TEXT_MAIL_SENT = 338,
    ACT_FR_LOGIN_TEXT_OPTIONS = 1345,
    ACT_FR_LOGIN_TEXT_RATING = 73187,
    ACT_FR_LOGIN_RATING_ART = 106033,
};

// A row of the dialog table.
struct ActFrLoginDialog {
    FRAMEPROC proc;
    const wchar_t* name;        // null: none
    unsigned dialogStyle;
    unsigned titleTextId;       // shown when below 100298
};
const ActFrLoginDialog* ActFrLoginGetDialog(unsigned dialog);

// The background logo for a text language and the user-locale language.
struct ActFrLoginLogo {
    unsigned artFile;
    float width, height, offset;
};
ActFrLoginLogo ActFrLoginChooseLogo(unsigned textLanguage, unsigned userLanguage);
// Where the logo goes in a frame of w x h.
FrameRectF ActFrLoginLogoRect(const ActFrLoginLogo& logo, float w, float h);

// Opens a dialog of the table as its child (dialog + 10); returns its
// frame.  The code must be free and the index below DIALOGS.
unsigned ActFrLoginOpenDialog(unsigned frame, unsigned dialog, unsigned style, void* createParam);

int ActFrLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
