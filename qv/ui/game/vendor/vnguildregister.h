// The guild registration page of the merchant window (service
// CHAR_TRANSACTION_GUILD_REGISTER).
//
// A player without a guild types a guild name and a tag into the
// registration form and pays the price; the page sends game message 61 and
// waits for the answer.  A player already in a guild sees text 1032 naming
// the guild and only a cancel button; leaving the guild turns the page into
// the form, joining one closes the window.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Children of the page.
    VN_GUILD_REG_CHILD_ACCEPT = 0,
    VN_GUILD_REG_CHILD_CANCEL = 1,
    VN_GUILD_REG_CHILD_VIEW = 2,        // the form in a scrolling view
    VN_GUILD_REG_CHILD_IN_GUILD = 3,    // text 1032 (already in a guild)
    VN_GUILD_REG_CHILD_GOLD = 4,
    VN_GUILD_REG_CHILD_ERROR = 5,

    // Children of the form.
    VN_GUILD_REG_FORM_CHILD_NAME = 0,
    VN_GUILD_REG_FORM_CHILD_TAG = 1,
    VN_GUILD_REG_FORM_CHILD_NAME_LABEL = 2,
    VN_GUILD_REG_FORM_CHILD_TAG_LABEL = 3,

    // Messages of the form.
    VN_GUILD_REG_FORM_MSG_GET_NAME = 70,    // param1 buffer length, param2 wchar_t*
    VN_GUILD_REG_FORM_MSG_GET_TAG = 71,     // param1 buffer length, param2 wchar_t*
    VN_GUILD_REG_FORM_MSG_IS_VALID = 72,    // param2 uint32_t*

    // Page modes.
    VN_GUILD_REG_MODE_UNINITIALIZED = 0,
    VN_GUILD_REG_MODE_IN_GUILD = 1,
    VN_GUILD_REG_MODE_REGISTERING = 2,
    VN_GUILD_REG_MSG_MODE = 0x7F01,         // param2 unsigned* the mode (read by tests)

    VN_GUILD_REG_NAME_CHARS = 32,
    VN_GUILD_REG_TAG_CHARS = 5,
};

// Page frame procedure (create parameter: the service record).
int VnGuildRegisterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The registration form: the content of the page's view.
int VnGuildRegisterFormProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The form inside a page (0 without one).
unsigned VnGuildRegisterForm(unsigned page);
