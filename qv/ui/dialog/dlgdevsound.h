// Developer dialogs of the game view: the 3-D sound settings and sound
// group volumes ("DlgDevSound", the game view's child 16) and the list of
// text styles ("DevText", its child 17).
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "engine/frame/frame.h"

struct ConstTextStyleRecord;

enum : unsigned {
    UI_DEV_SOUND_GROUPS = 23,
    UI_DEV_SOUND_ROW_HEIGHT = 24,
    UI_DEV_SOUND_WIDTH = 404,
    // Children: label, slider and value text of each of the four settings
    // (roll-off from 0, minimum from 3, maximum from 6, default distance
    // from 9), the two distance texts, then label, slider and value text of
    // each sound group k from 14 + 3k.
    UI_DEV_SOUND_CHILD_ROLLOFF = 1,
    UI_DEV_SOUND_CHILD_MIN = 4,
    UI_DEV_SOUND_CHILD_MAX = 7,
    UI_DEV_SOUND_CHILD_DEFAULT = 10,
    UI_DEV_SOUND_CHILD_DEF_MIN_TEXT = 12,
    UI_DEV_SOUND_CHILD_DEF_MAX_TEXT = 13,
    UI_DEV_SOUND_CHILD_GROUPS = 14,
    UI_DEV_TEXT_STYLES = 15,
    UI_DEV_TEXT_COLOR_SAMPLES = 15,
};

int UiDevSoundProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiDevTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The description of a text style as the text dialog lists it: names and
// numbers of the style and its font, the effect bits by name, the colour
// (two hex digits per channel) and the height.
void UiDevTextDescribe(unsigned style, const ConstTextStyleRecord& record, float height, wchar_t* text,
                       unsigned chars);
