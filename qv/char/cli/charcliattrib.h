// Attributes of character agents: levels, points to spend, and the player's
// raises and lowers, predicted at once and kept as pending changes until
// the server confirms them.
#pragma once
#include <stdint.h>

struct AttribEntry;

enum : unsigned {
    CHAR_UI_ATTRIB_REMOVED = 0x1000002D,   // CharUiAttribValue {agent, attrib}
    CHAR_UI_ATTRIB_POINTS = 0x1000002E,    // CharUiAttribValue {agent, points}
    CHAR_UI_ATTRIB_TOTAL = 0x1000002F,     // CharUiAttribValue {agent, value}
    CHAR_UI_ATTRIB_ENTRY = 0x10000030,     // CharUiAttribEntry
};

struct CharUiAttribValue { uint32_t agent; int32_t value; };
struct CharUiAttribEntry { uint32_t agent; const AttribEntry* entry; };

// Server side.  What the server names is checked: a second state, an
// attribute id of CHAR_ATTRIBS or more, or an agent without a state is
// refused with a log line and changes nothing.
void AttribStateCreate(uint32_t agent, int32_t pointsAvail, uint32_t pointsTotal);
void AttribStateRemove(uint32_t agent);
void AttribSetPointsAvail(uint32_t agent, int32_t points);
void AttribSetPointsTotal(uint32_t agent, uint32_t value);
void AttribSetOne(uint32_t agent, uint32_t attrib, int32_t base, int32_t value);
void AttribSetAll(uint32_t agent, unsigned count, const uint32_t* attribs, const int32_t* bases,
                  const int32_t* values);
// The oldest pending change must carry the sequence; a confirmation that
// does not is logged and every pending change is undone and dropped.
void AttribConfirm(uint32_t agent, uint32_t sequence);
void AttribRevalidate(uint32_t agent);
// Whether the server reported the agent's attributes.
bool AttribHasState(uint32_t agent);

// Player side.
void AttribLower(uint32_t agent, uint32_t attrib);
void AttribRaise(uint32_t agent, uint32_t attrib);
void AttribSendTemplate(uint32_t agent, unsigned count, const uint32_t* attribs, const uint32_t* values);
// Reads; null or 0 for an agent without a state.
const AttribEntry* CharCliGetAttributes(uint32_t agent, unsigned* cursor);
const AttribEntry* CharCliGetAttribute(uint32_t agent, uint32_t attrib);
int32_t CharCliGetAttributePoints(uint32_t agent);
uint32_t CharCliGetAttributeInfo(uint32_t agent);
