// Error texts and error dialogs.
//
// Every failed server request, failed connection and refused login ends
// here: the result record a client-API request posted (its first word is
// the error code) becomes a coded string by the tables of this module, and
// that text is shown in a small dialog: the game's message box inside a
// dialog frame.  The caller learns the outcome by a notification of the
// error frame: 6 when the player dismissed it (OK, the question answered
// with Cancel, re-authentication cancelled), 7 for the positive answer of
// the question or a successful re-authentication.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "engine/frame/frame.h"

struct NetAddr;

enum : unsigned {
    UI_ERROR_NOTIFY_DISMISSED = 6,
    UI_ERROR_NOTIFY_ACCEPTED = 7,

    // Frame styles of the error frames.
    UI_ERROR_STYLE_AUTH = 128,          // re-authentication and question frames
    UI_ERROR_STYLE_TEXT = 160,
    UI_ERROR_STYLE_NO_ICON = 4096,
    UI_ERROR_STYLE_WIDE = 8192,

    // Codes with a dialog of their own.
    UI_ERROR_CODE_REAUTH = 14,
    UI_ERROR_CODE_QUESTION = 104,
    UI_ERROR_CODE_WIDE = 227,

    // Strings.
    UI_ERROR_STR_PLAIN = 8,             // carrier of a literal text
    UI_ERROR_STR_WITH_CODE = 1240,      // text (10) and the printed code (8)
    UI_ERROR_STR_WITH_ADDRESS = 1241,   // text (10) and one address (11)
    UI_ERROR_STR_UNKNOWN = 1272,
    UI_ERROR_STR_OK = 23,
    UI_ERROR_STR_CANCEL = 24,
};

// Text being built: set once the text names the server address, so that the
// address suffix does not add it twice.
struct UiErrorTextState {
    bool addressUsed;
};

// Builds the text of the result record of a request (its result kind) and
// shows the dialog for the resulting code as child childId of parent.
// Returns the error frame, or 0.
unsigned UiErrorShow(unsigned parentId, unsigned childId, unsigned kind, const void* record);
// The dialog of a bare code with the main table's text.
unsigned UiErrorCreateFrame(unsigned parentId, unsigned childId, unsigned code);
// The dialog of a code whose text carries a literal text (codes 25, 29, 31).
unsigned UiErrorCreateCodeFrame(unsigned parentId, unsigned childId, unsigned code, const wchar_t* text);
// An error-text frame for a finished coded text.
unsigned UiErrorCreateTextFrame(unsigned parentId, unsigned childId, const wchar_t* codedText, bool noIcon,
                                bool wide);
// The re-authentication dialog.
unsigned UiErrorCreateAuthFrame(unsigned parentId, unsigned childId);
// The dialog for a code and its text: re-authentication for 14, the question
// for 104, else the error text wrapped with the printed code.
unsigned UiErrorCreateDialog(unsigned parentId, unsigned childId, const wchar_t* codedText, unsigned code);

// ---- texts (coded strings in the frame buffers) ----
// The main table's text of a code; clears the address-used flag.
const wchar_t* UiErrorGetCodeText(unsigned code, const NetAddr* address, UiErrorTextState* state);
// The text of a result record; *outCode receives the code to show.
const wchar_t* UiErrorGetResultText(unsigned kind, const void* record, unsigned* outCode);
// The text of a ban of so many minutes of a ban type.
const wchar_t* UiErrorGetBanText(unsigned minutes, unsigned banType);
// The text of a failed connection to a territory's server.
const wchar_t* UiErrorGetConnectText(int territory, const NetAddr* address, UiErrorTextState* state);
// The text of a portal error (kinds 55, 59, 60); *outCode receives the
// code to show (combined code type x 10000 + sub-code for 175 and 179).
const wchar_t* UiErrorGetPortalText(unsigned code, unsigned subCode, unsigned* outCode);
// The portal table: the string of a sub-code, 0 when it has none.
unsigned UiErrorGetPortalStringId(unsigned subCode);
// The address (or the reconnection address for code 7) appended to text.
const wchar_t* UiErrorAppendAddress(unsigned code, const NetAddr* address, const wchar_t* text,
                                    const UiErrorTextState* state);
// The text of an error dialog: the text with the code printed "%03u"
// (string 1240; a code of more than seven digits keeps its first seven).
const wchar_t* UiErrorWithCode(const wchar_t* codedText, unsigned code);
// An address as plain text (string 8 with the text "a.b.c.d:port").
const wchar_t* UiErrorAddressText(const NetAddr* address);

// ---- frame procedures ----
int UiErrorTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiErrorQuestionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiErrorAuthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
