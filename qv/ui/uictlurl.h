// Web links of the interface: the URL label, a text button that opens one
// of the fixed pages of its row, and the web link, a text button that opens
// a URL id or a wiki page built from a game object (a quest, a guild, an
// outpost or mission, a skill, the skills of a profession) and whose tool
// tip shows where it leads.
//
// Neither opens a browser: addresses go to UiOpenUrl / UiOpenUrlText, whose
// broadcast the root frame hands to the URL layer.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "qv/const/constchar.h"

enum : unsigned {
    UI_URL_LABELS = 26,            // rows of the URL label table
    UI_URL_WIKI = 20,              // URL id of the wiki; page names follow its address
    UI_URL_TEXT_LINK_TIP = 8,      // tool tip of a web link: "%str1%" the address
    UI_URL_TEXT_LINK_LABEL = 3,    // a web link's label until one is set

    CHALLENGES = 1440,
};

// ---- URL label ----
// Create parameter: the row (below UI_URL_LABELS), cast to a pointer.
enum : unsigned {
    UI_CTL_URL_MSG_SET_ROW = 81,   // param1 the row; the label follows it
};
int UiCtlUrlProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- web link ----
// Child 0 is the text button.  Its click opens the link; its decode
// notification (8) is raised again from the link as notification 7 with
// its first value.
enum : unsigned {
    UI_CTL_WEBLINK_CHILD_BUTTON = 0,
    UI_CTL_WEBLINK_NOTIFY_DECODED = 7,

    UI_CTL_WEBLINK_MSG_SET_URL = 70,         // param1 URL id 1-51
    UI_CTL_WEBLINK_MSG_SET_CHALLENGE = 71,   // param1 challenge id
    UI_CTL_WEBLINK_MSG_SET_GUILD = 72,       // param1 const wchar_t* guild name
    UI_CTL_WEBLINK_MSG_SET_MISSION = 73,     // param1 const UiWebLinkMission*
    UI_CTL_WEBLINK_MSG_SET_SKILL = 74,       // param1 skill id
    UI_CTL_WEBLINK_MSG_SET_PROFESSION = 75,  // param1 profession id
    UI_CTL_WEBLINK_MSG_GET_TEXT = 76,        // param1 TArray<wchar_t>*: the label, terminated
    UI_CTL_WEBLINK_MSG_GET_AVAILABLE = 77,   // param1 uint32_t*: whether the page is there (1)
    UI_CTL_WEBLINK_MSG_SET_TEXT = 78,        // param1 const wchar_t* coded label

    UI_WEBLINK_TYPE_URL = 0,
    UI_WEBLINK_TYPE_CHALLENGE = 1,
    UI_WEBLINK_TYPE_GUILD = 2,
    UI_WEBLINK_TYPE_MISSION = 3,
    UI_WEBLINK_TYPE_SKILL = 4,
    UI_WEBLINK_TYPE_PROFESSION = 5,
    LINK_TYPES = 6,                          // no link
};

struct UiWebLinkMission {
    uint32_t missionId;     // below MISSIONS
    uint32_t missionMap;    // MISSION_MAP_OUTPOST or MISSION_MAP_GAME
};

int UiCtlWebLinkProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// What a web link's tool tip shows of an address: without "http://" or
// "https://", and of a wiki address only the host.
void UiWebLinkTipAddress(const char* url, char* out, unsigned chars);
