// Character info panel: the card of text beside the character select
// screen that describes a character of the account (name, professions,
// kind, campaign, level, location), or says that its summary is not
// available.
//
// Create parameter: the character's name.  Message 75 describes another.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_CHAR_INFO_CHILD_CAMPAIGN = 0,
    UI_CHAR_INFO_CHILD_LEVEL = 1,
    UI_CHAR_INFO_CHILD_LOCATION = 2,
    UI_CHAR_INFO_CHILD_NAME = 3,
    UI_CHAR_INFO_CHILD_PROFESSIONS = 4,
    UI_CHAR_INFO_CHILD_NOT_AVAILABLE = 5,
    UI_CHAR_INFO_CHILD_KIND = 6,

    // Class messages: param2 is the out-pointer (a missing one asserts).
    UI_CHAR_INFO_MSG_GET_CHAPTER = 70,          // int32_t: -1 none
    UI_CHAR_INFO_MSG_GET_PVP = 71,              // uint32_t
    UI_CHAR_INFO_MSG_GET_PROF_PRIMARY = 72,     // uint32_t: 11 none
    UI_CHAR_INFO_MSG_GET_PROF_SECONDARY = 73,   // uint32_t: 11 none
    UI_CHAR_INFO_MSG_GET_VALID = 74,            // uint32_t
    UI_CHAR_INFO_MSG_DESCRIBE = 75,             // param1: the name

    UI_CHAR_INFO_PROFESSION_NONE = 11,
    UI_CHAR_INFO_INSET = 15,
    UI_CHAR_INFO_MIN_WIDTH = 256,
    UI_CHAR_INFO_MIN_HEIGHT = 140,
};

int UiCharInfoProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
