// Character creation, child 3 of the Game frame (parameter: CrCreateParam).
// Until its pages are built it holds a Cancel button: its owner's
// notification 7 leaves creation.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int CrCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

struct CrCreateParam {
    uint32_t withRecord;            // the transfer came with a record
    uint32_t pregameFrame;
};
