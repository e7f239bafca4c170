// The game's edit-box look and its input-method windows.
//
// UiCtlEditBoxProc is pushed on every edit and auto-complete edit frame of
// the game when the frame is created: it draws the field's art, the caret,
// the selection and the input-method indicator, colours the text, sets the
// insets, supplies the Caps Lock warning of password fields and replaces
// the edit's input-method windows by the game's versions below.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Art of the edit box.
enum : unsigned {
    UI_EDITBOX_ART_PLAIN = 0x102113B,       // no focus, or read-only
    UI_EDITBOX_ART_FOCUSED = 0x102113C,     // focused and editable
    UI_EDITBOX_ART_IME_INDICATOR = 0x10023FE,
    UI_EDITBOX_IME_IMAGE_COUNT = 24,
};

// The indicator image for an input-method state (the event layer's
// language and conversion mode), or -1 when nothing is drawn: no focus, no
// input method, none reported yet (language 5), or a combination outside
// the image list.
int UiCtlEditBoxImeImage(bool focused, unsigned imeLang, unsigned imeMode);

int UiCtlEditBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The game's candidate and reading windows and the candidate window's
// children.
int UiCtlImeCandProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlImeReadingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlImeNextPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlImePrevPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlImeCandSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlImePageTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
