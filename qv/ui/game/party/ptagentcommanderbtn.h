// The commander button of a hero or minion row: a toggle showing whether
// the agent's commander window is open, labelled with the agent's number.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_COMMANDER_ART_BUTTON = 229442,       // 64 x 32, two 20 x 20 images
    PT_COMMANDER_ART_HIGHLIGHT = 134700,    // 32 x 32
    PT_COMMANDER_BUTTON_STYLE = 0x8000,     // a check box without its box
    PT_COMMANDER_TEXT_NUMBER = 4,           // number 1
};

int PtCommanderButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Sets the button's label to its agent's number.
void PtCommanderButtonSetNumber(unsigned frameId, unsigned number);
// A row's answer to its commander button's notification `n`: checking the
// button broadcasts `openMsg`, clearing it `closeMsg`, each with `subject`.
// False when `n` is not a toggle of the row's child `buttonChild`.
bool PtCommanderButtonOnToggle(const FrameNotifyRecord* n, unsigned buttonChild, unsigned openMsg, unsigned closeMsg,
                               uintptr_t subject);
// Shows on the row's commander button (child `buttonChild`) whether the
// commander window is open.
void PtCommanderButtonShowOpen(unsigned row, unsigned buttonChild, bool open);
