// Name creator: the control in which a player types a new character name,
// guild name or guild tag.
//
// It offers the name modes the home territory allows (a drop list, hidden
// with its label when only one mode is offered), the name edit, a status
// line, a hint for the mode and one check line per naming rule of the mode.
// Every change of the text or the mode validates the name with the game
// library's name rules, marks each offending character of the edit, ticks
// or crosses every rule line and raises notification 6, after which the
// owner reads the validity (message 72) to enable its confirm button.
//
// Create parameter: the creator type itself (UI_NAME_CREATOR_*), not a
// pointer to it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Creator types.
enum : unsigned {
    UI_NAME_CREATOR_CHARACTER = 0,
    UI_NAME_CREATOR_GUILD = 1,
    UI_NAME_CREATOR_GUILD_TAG = 2,
    NAME_CREATOR_TYPES = 3,
};

// Children of the name creator, by child id; the rule line of rule check c
// is child UI_NAME_CREATOR_CHILD_RULE_FIRST + c.
enum : unsigned {
    UI_NAME_CREATOR_CHILD_MODES = 0,
    UI_NAME_CREATOR_CHILD_EDIT = 1,
    UI_NAME_CREATOR_CHILD_HINT = 2,
    UI_NAME_CREATOR_CHILD_MODES_LABEL = 3,
    UI_NAME_CREATOR_CHILD_STATUS = 4,
    UI_NAME_CREATOR_CHILD_RULE_FIRST = 5,
    CHILD_RULES_CHECK_TERM = 11,
};

// Rule checks (one rule line each).
enum : unsigned {
    UI_NAME_RULE_CHECK_TOO_LONG = 0,
    UI_NAME_RULE_CHECK_TOO_SHORT = 1,
    UI_NAME_RULE_CHECK_CHARACTERS = 2,     // foreign characters and digits
    UI_NAME_RULE_CHECK_NATIVE = 3,
    UI_NAME_RULE_CHECK_WORDS = 4,
    UI_NAME_RULE_CHECK_SPACES = 5,
    RULE_CHECKS = 6,
};

// Messages of the name creator.
enum : unsigned {
    UI_NAME_CREATOR_MSG_GET_NAME = 70,      // param1 buffer size in characters, param2 wchar_t*
    UI_NAME_CREATOR_MSG_GET_LENGTH = 71,    // param2 uint32_t* length
    UI_NAME_CREATOR_MSG_IS_VALID = 72,      // param2 uint32_t* nameIsValid
};

// Notification of the name creator: the name or the mode changed and the
// rules were applied again.
enum : unsigned { UI_NAME_CREATOR_NOTIFY_CHECKED = 6 };

// Children and messages of a rule line.
enum : unsigned {
    UI_NAME_RULE_CHILD_IMAGE = 0,
    UI_NAME_RULE_CHILD_TEXT = 1,
    UI_NAME_RULE_MSG_SET_MODE = 70,         // param1 name mode (NAME_MODES: none)
    UI_NAME_RULE_MSG_SET_PASSED = 71,       // param1 flag
};

// Create parameter of a rule line.
struct UiNameRuleCreate {
    unsigned rulesCheck;
    unsigned creatorType;
};

// The art of the rule lines' marks: 64 x 64, four 32 x 32 images (1 passed,
// 3 failed).
enum : unsigned { UI_ART_NAME_RULE_MARKS = 0x1026BF5 };

int UiCtlNameCreatorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlNameRuleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
