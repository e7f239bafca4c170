// Agent texts: the small frames the game view shows over world agents
// (floating texts and numbers, speech balloons, names, party tags).
//
// Every agent text is a child of the game view whose child code is the
// agent id plus the base of its kind's range, with a frame procedure of its
// kind and one object derived from AtBase in that procedure's class slot.
// The agent views announce texts with global UI messages; the game view
// hands them to AgentTextOnUiMessage, which creates and destroys the
// children.  Once per time step, after the camera and projection are set,
// the game view calls AgentTextResolve, which projects every text's agent
// onto the screen and places the text there.
//
// Agent ids come from the game server: an id that does not fit below
// AGENT_TEXT_RANGE_SIZE would name a child of another range, so such ids
// are refused with a log line here rather than trusted.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

// Child-code ranges of the game view: agent id + range base.
enum : unsigned {
    AGENT_TEXT_RANGE_FLOAT = 0x1000000,     // floating texts, numbers, model texts (several per agent)
    AGENT_TEXT_RANGE_BALLOON = 0x2000000,   // speech balloon (one per agent)
    AGENT_TEXT_RANGE_NAME = 0x3000000,      // agent name (one per agent)
    AGENT_TEXT_RANGE_PARTY = 0x4000000,     // party tag (one per agent)
    AGENT_TEXT_RANGE_SIZE = 0x1000000,      // agent ids lie below it
};

// Global UI messages the game view passes to AgentTextOnUiMessage.  Create
// messages carry a record whose first word is the agent id; removals carry
// the bare agent id.
enum : unsigned {
    AGENT_TEXT_MSG_FLOAT_CREATE = 0x1000000D,
    AGENT_TEXT_MSG_FLOAT_REMOVE = 0x1000000E,
    AGENT_TEXT_MSG_NUMBER_CREATE = 0x1000000F,
    AGENT_TEXT_MSG_NUMBER_REMOVE = 0x10000010,
    AGENT_TEXT_MSG_MODEL_TEXT_CREATE = 0x10000011,
    AGENT_TEXT_MSG_MODEL_TEXT_REMOVE = 0x10000012,
    AGENT_TEXT_MSG_BALLOON_CREATE = 0x10000017,
    AGENT_TEXT_MSG_BALLOON_REMOVE = 0x10000018,
    AGENT_TEXT_MSG_NAME_CREATE = 0x10000019,
    AGENT_TEXT_MSG_NAME_REMOVE = 0x1000001A,
    AGENT_TEXT_MSG_NAME_CHANGED = 0x1000001B,
    AGENT_TEXT_MSG_NAME_UPDATE = 0x1000001C,    // sent to the name frame itself
};

// Messages an interactive text broadcasts: a click selects the agent
// ({flags, agent id}), hovering names the agent (0 on leaving).
enum : unsigned {
    AGENT_TEXT_MSG_SELECT = 0x100000B1,
    AGENT_TEXT_MSG_HOVER = 0x10000185,
};
enum : unsigned {
    AGENT_TEXT_SELECT_DBL_CLICK = 0x1,
    AGENT_TEXT_SELECT_DUE_TO_CLICK = 0x2,
};
// Record of AGENT_TEXT_MSG_SELECT (first parameter).
struct AgentTextSelectMessage {
    uint32_t flags;
    uint32_t agentId;
};

// Layer of floating texts, numbers, balloons and party tags.
enum : int { AGENT_TEXT_LAYER = -7 };

// The kinds the game view creates.
enum AgentTextKind : unsigned {
    AGENT_TEXT_KIND_FLOAT,          // floating text
    AGENT_TEXT_KIND_NUMBER,         // floating number or skill name
    AGENT_TEXT_KIND_MODEL_TEXT,     // floating model text
    AGENT_TEXT_KIND_BALLOON,        // speech balloon
    AGENT_TEXT_KIND_NAME,           // agent name (its layer comes from its record)
    AGENT_TEXT_KIND_PARTY_TAG,      // party tag over another party's leader
    AGENT_TEXT_KINDS
};

// AtBase::m_flags.
enum : uint32_t {
    AT_FLAG_BACKGROUND = 0x1,           // draws the translucent background
    AT_FLAG_BACKGROUND_STRONG = 0x2,    // the stronger background
    AT_FLAG_HIDDEN = 0x4,               // off screen or agent gone
    AT_FLAG_SHORTEN = 0x8,              // balloons: shorten long texts
    AT_FLAG_INTERACTIVE = 0x10,         // reacts to the mouse
    AT_FLAG_ANCHOR_TOP = 0x20,          // anchor 12 units above the agent's height
    AT_FLAG_ANCHOR_UPPER = 0x40,        // anchor 12 units above 3/4 of its height
    AT_FLAG_KIND = 0x80,                // per kind (names: highlighted; balloons: timed by the creator)
};

// Root of the agent-text family.  A kind's procedure allocates its object
// on frame message 9, reads its record, and deletes it on message 11;
// every message it does not handle goes to AtBaseProc.
class AtBase {
public:
    explicit AtBase(unsigned frameId);
    virtual ~AtBase();

    // Projects the anchor and recomputes the rectangle and position (slot 0).
    virtual void UpdateRect();

    // True with the anchor stored when the agent is on screen; hides the
    // text otherwise and shows a hidden text again when it comes back.
    bool ProjectAnchor();
    // Rectangle and position from a size of the kind's own (model texts):
    // centred on anchor + offset, kept inside the view horizontally.
    void SetRectFromSize(float w, float h);
    void SetPosition();
    void Hide();
    void Show();

    unsigned m_agent = 0;
    FramePointF m_position = {0, 0};        // the frame's bottom-left corner in the game view
    FrameRectF m_rect = {0, 0, 0, 0};       // screen rectangle for placement and overlap
    FramePointF m_anchor = {0, 0};          // the agent's projected point in the game view
    uint32_t m_flags = 0;
    unsigned m_frameId;
    FramePointF m_offset = {0, 0};          // added to the anchor
    float m_scale = 1.0f;
    uint32_t m_kind = 2;
    int32_t m_value = 0;
};

// The base frame procedure of every kind: background (8), hit test (20),
// clicks (34) and hovering (35) of interactive texts; the rest goes to the
// frame system's default.  object is the kind's object (may be null while
// the frame is being created or destroyed).
int AtBaseProc(AtBase* object, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Module start and stop, called when the game view is created and
// destroyed; starting twice or stopping without a start is a fault of the
// caller (asserted).
void AgentTextStartup();
void AgentTextShutdown();
// Once per time step of the game view, after the camera and projection.
void AgentTextResolve();

// Creates a text of a kind as the game view's child agentId + the kind's
// range base, with the kind's style and layer and the record as create
// parameter (a balloon or party tag replaces the agent's old one).  Returns
// the frame id; 0 when the agent id is out of range (logged).
unsigned AgentTextCreate(unsigned gameView, AgentTextKind kind, unsigned agentId, const void* record);
// The same with a procedure of the caller's: child agentId + rangeBase,
// style and layer as given.  rangeBase is one of the AGENT_TEXT_RANGE_ bases.
unsigned AgentTextCreateChild(unsigned gameView, unsigned rangeBase, unsigned agentId, FRAMEPROC proc,
                              unsigned style, int layer, const void* record);
// Destroys every child agentId + rangeBase of the game view; out-of-range
// agent ids are logged and change nothing.
void AgentTextDestroy(unsigned gameView, unsigned rangeBase, unsigned agentId);

// The game view's handling of the agent-text UI messages (the table of
// AGENT_TEXT_MSG_ ids above): true when msgId is one of them.
bool AgentTextOnUiMessage(unsigned gameView, unsigned msgId, uintptr_t param1);
