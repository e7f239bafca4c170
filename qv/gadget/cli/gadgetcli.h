// Gadget client: the world agents that are not characters (agent definition
// 2).  It keeps the gadget definitions the game server sends (property slot
// 14), makes the record of each gadget agent, and applies the server's
// gadget messages to the gadgets' views, to map props and to the interface.
// It only receives.
#pragma once
#include <stdint.h>
#include <wchar.h>

struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

enum : unsigned {
    GADGET_AGENT_DEF = 2,          // gadgets
    GADGET_AGENT_DEF_PLAIN = 3,    // agents without a record
    GADGET_DEF_FLAG_NO_VIEW = 0x1,
    // Definitions come from the server by number; numbers at or past this
    // are refused with a log line (a number near 2^32 would ask for a table
    // of gigabytes).
    GADGET_DEF_LIMIT = 0x4000,
    GADGET_PROP_SEQUENCES = 26,    // entries of the prop sequence table
    GADGET_STATE_ANIM_A = 0x1,
    GADGET_STATE_FLAG = 0x20,
    // Interface messages.
    GADGET_UI_TEXT = 0x100000A2,
    GADGET_UI_TEXT_COLLECTED = 0x100000A4,
};

struct GadgetDefEntry {
    uint32_t valueA;
    uint32_t flags;       // GADGET_DEF_FLAG_*
    uint32_t valueC;
    wchar_t* name;        // null when none
};

// The record of one gadget agent.
struct GadgetRecord {
    uint32_t agentId;
    uint32_t flags;       // the definition's, when the agent was made
    uint32_t defIndex;
    uint32_t state;       // last value of message 280
    wchar_t* name;        // its own name; null when none
};

// Interface records (valid during the broadcast).
struct GadgetUiText {
    uint32_t zero;
    uint32_t value;
    const wchar_t* text;  // null for a collected text when nothing came
};

// Definition entry n; null (with an assertion) past the table.
const GadgetDefEntry* GadgetCliGetDefEntry(unsigned n);
unsigned GadgetCliGetDefCount();
// The gadget's own name, else its definition's; null (with an assertion)
// for an agent that is not a gadget.
const wchar_t* GadgetCliGetGadgetName(uint32_t agentId);
// The record of a gadget agent; null for other agents.
const GadgetRecord* GadgetCliGetRecord(uint32_t agentId);
// The team-texture painter that message 275 attaches to props: the team's
// composite texture (useComposite, when its party offers a record) or its
// team colour.  A team token the mission client does not know is logged.
void GadgetCliSetTeamTexture(HGrTexture texture, uint32_t teamToken, bool useComposite);
// The prop sequence key of message 273's index (0 past the table).
uint32_t GadgetCliGetPropSequence(unsigned index);

// Handlers of the server's messages 266-280.
int GadgetCliRecv266(const void* msg, void* user);
int GadgetCliRecv267(const void* msg, void* user);
int GadgetCliRecv268(const void* msg, void* user);
int GadgetCliRecv269(const void* msg, void* user);
int GadgetCliRecv270(const void* msg, void* user);
int GadgetCliRecv271(const void* msg, void* user);
int GadgetCliRecv272(const void* msg, void* user);
int GadgetCliRecv273(const void* msg, void* user);
int GadgetCliRecv274(const void* msg, void* user);
int GadgetCliRecv275(const void* msg, void* user);
int GadgetCliRecv276(const void* msg, void* user);
int GadgetCliRecv277(const void* msg, void* user);
int GadgetCliRecv278(const void* msg, void* user);
int GadgetCliRecv279(const void* msg, void* user);
int GadgetCliRecv280(const void* msg, void* user);
