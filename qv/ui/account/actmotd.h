// The message of the day "Motd" (child 4 of the login frame): a list of
// collapsible announcements beside the login dialog.  They are the
// sections of the message file (archive file 10, which the login server
// replaces) that match the player's language and territory, the seasonal
// announcements whose date window holds the current time, and this week's
// announcements of two weekly rotations.  The first entry is open.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"

struct HProfile__;
typedef HProfile__* HProfile;

enum : unsigned {
    ACT_MOTD_FILE = 10,
    ACT_MOTD_TEXT_LITERAL = 100298,     // text id: show the literal text instead
    ACT_MOTD_TOKEN_CHARS = 255,
    ACT_MOTD_SEASONS = 14,

    ACT_MOTD_CHILD_ANNOUNCE = 0,
    ACT_MOTD_CHILD_LIST = 1,            // scrolling view; its page is a frame list of entries

    ACT_MOTD_ENTRY_CHILD_EXPAND = 0,
    ACT_MOTD_ENTRY_CHILD_HEADER = 1,
    ACT_MOTD_ENTRY_CHILD_BODY = 2,
    ACT_MOTD_ENTRY_WIDTH = 310,         // texts wrap at most this wide
    ACT_MOTD_TEXT_X = 20,               // the header's and body's indent
};

// An entry (the create parameter of an entry frame).
struct ActMotdEntryRecord {
    const wchar_t* header;      // literal texts, used with ACT_MOTD_TEXT_LITERAL
    const wchar_t* body;
    unsigned headerId;
    unsigned bodyId;
    bool open;
};

// The flag bit of a token (any case), 0 for an unknown one.
uint32_t ActMotdTokenBit(const wchar_t* token);
// ORs the bits of a blank- or tab-separated token list into *bits; false
// (with a log line) at an unknown or overlong token.
bool ActMotdParseFlags(const wchar_t* value, uint32_t* bits);
// The player's mask: territory (-1 counts as 0) and text language.
uint32_t ActMotdMask(int territory, unsigned language);
// Seconds since 2001-01-01 00:00 UTC of a UTC date and hour.
uint64_t ActMotdSeconds(unsigned year, unsigned month, unsigned day, unsigned hour);
// Whether seasonal row (below ACT_MOTD_SEASONS) holds the time, strictly
// inside its window of the current UTC year.
bool ActMotdSeasonShown(unsigned row, uint64_t nowSeconds);

// An entry as collected: its own copies of the literal texts.
struct ActMotdEntry {
    std::wstring header, body;
    unsigned headerId, bodyId;
    bool open;
};
// The entries for a message file (may be null: no sections), a territory
// (-1 counts as 0), a language, a time (seconds since 2001 UTC) and this
// week's values of rotations A and B, in order.
std::vector<ActMotdEntry> ActMotdCollect(HProfile profile, int territory, unsigned language, uint64_t nowSeconds,
                                         unsigned weekA, unsigned weekB);

int ActMotdProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ActMotdEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
