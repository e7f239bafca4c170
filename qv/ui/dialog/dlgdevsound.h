// Developer dialogs of the game view: the 3-D sound settings and sound
// group volumes ("DlgDevSound") and the list of text styles ("DevText").
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "engine/frame/frame.h"

int UiDevSoundProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiDevTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The description of a text style as the text dialog lists it.
struct UiDevTextStyleInfo {
    unsigned style;
    unsigned fontType;
    unsigned effects;
    uint32_t color;                     // ARGB
    float height;
};
void UiDevTextDescribe(const UiDevTextStyleInfo& info, wchar_t* text, unsigned chars);
