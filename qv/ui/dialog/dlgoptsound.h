// The sound page of the Options window: volumes and sound device options,
// applied at once and stored as preferences.  The Options window creates
// the page as one of its tabs with UiOptSoundProc as the page frame's
// procedure.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_OPT_SOUND_CHILD_HEADING = 0,
    UI_OPT_SOUND_CHILD_MASTER = 2,       // sliders: label id one below
    UI_OPT_SOUND_CHILD_MUSIC = 4,
    UI_OPT_SOUND_CHILD_BACKGROUND = 6,
    UI_OPT_SOUND_CHILD_EFFECT = 8,
    UI_OPT_SOUND_CHILD_DIALOG = 10,
    UI_OPT_SOUND_CHILD_UI = 12,
    UI_OPT_SOUND_CHILD_MUTE_BACKGROUND = 13,
    UI_OPT_SOUND_CHILD_QUALITY = 17,
    UI_OPT_SOUND_CHILD_STEREO = 18,
    UI_OPT_SOUND_CHILD_SPEAKERS = 19,
    UI_OPT_SOUND_CHILD_HARDWARE = 20,
    UI_OPT_SOUND_CHILD_EAX = 21,
    UI_OPT_SOUND_CHILD_RESTORE = 22,
    UI_OPT_SOUND_CHILD_MUSIC_STATUS = 23,
};

// Frame procedure of the sound page.
int UiOptSoundProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Controller of the music add-on's status icon ("DirectSongStatus").
int UiMusicStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
