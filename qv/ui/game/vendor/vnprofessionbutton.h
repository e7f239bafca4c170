// The profession button of the merchant pages: a 32 x 32 picture radio
// button that stands for one profession (the trader's goods filtered by
// profession, the skill unlock page's profession choice).  It derives from
// the engine's button: checking, pressing and the radio group are the
// button's; the button adds the profession's picture, the check and hover
// marks and the profession's name as its tip.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/frameimage.h"

enum : unsigned {
    VN_PROF_BUTTON_STYLES = 0x40100,        // radio
    VN_PROF_BUTTON_STYLES_FIRST = 0xC0100,  // radio, starts the group
    VN_PROF_BUTTON_SIZE = 32,
    VN_PROF_BUTTON_NONE = 11,               // CHAR_PROFESSIONS: no profession yet

    // Class messages.
    VN_PROF_BUTTON_MSG_GET = 81,            // param2 uint32_t* the profession
    VN_PROF_BUTTON_MSG_SET = 82,            // param1 profession (below 12)

    // Art: the pictures (two per profession: plain, pressed), the check
    // and the hover marks.
    VN_PROF_BUTTON_ART = 152638,
    VN_PROF_BUTTON_ART_HIGHLIGHT = 152639,
    VN_PROF_BUTTON_ART_CHECK = 152641,
    VN_PROF_BUTTON_PICTURES = 22,
};

// The picture index of a profession (the pressed one is the next); false
// for a profession past the table.
bool VnProfessionButtonPicture(unsigned profession, unsigned* picture);

int VnProfessionButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The profession of a button (VN_PROF_BUTTON_NONE when it is missing).
uint32_t VnProfessionButtonGet(unsigned button);

// ---- the picture button both button kinds are ----
// A class of picture buttons keyed by a number: its art, its image lists
// (made on the class's first use, closed on its release), the key's
// picture and tip.
struct VnPictureButtonClass {
    unsigned backgroundArt, checkArt, highlightArt, pictures;
    unsigned noKey;                                     // the key before message 82
    bool (*picture)(unsigned key, unsigned* picture);   // false: the key is refused
    void (*tip)(unsigned button, unsigned key);
    const char* keyName;                                // of the message 81 assertion
    HFrameImageList background, check, highlight;
};
int VnPictureButtonProc(VnPictureButtonClass* cls, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
