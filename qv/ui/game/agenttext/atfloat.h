// Floating texts: a short coloured text over an agent that rises a fixed
// distance, fades in and out and destroys itself.  This file also owns the
// float list (every floating text and model floater, in creation order) and
// the sideways step that keeps a new floater from covering older ones; the
// model floaters (atmodelfloat) share both.
#pragma once
#include <stdint.h>

#include "base/rtl/list.h"
#include "qv/ui/game/agenttext/atbase.h"

// Child of a floating text that shows its text (a model text control).
enum : unsigned { AT_FLOAT_TEXT_CHILD = 2 };
// Style of that text control (includes CTLTEXT_STYLE_MODEL).
enum : unsigned { AT_FLOAT_TEXT_STYLE = 0x184280 };
// Gaps of the sideways step: floating texts and model floaters.
const float AT_FLOAT_SIDE_GAP = 4.0f;
const float AT_FLOAT_MODEL_SIDE_GAP = 10.0f;
// Vertical start offset of a floating text (below its anchor).
const float AT_FLOAT_START_OFFSET = -15.0f;

// One row of the timing table: travel and speed in frame units, the fade
// points as fractions of the travel.
struct AtFloatTiming {
    float travel;
    float speed;
    float fadeIn;
    float fadeOut;
};
enum : unsigned { AT_FLOAT_TIMINGS = 2 };
extern const AtFloatTiming AT_FLOAT_TIMING[AT_FLOAT_TIMINGS];

// The fade alpha of a floating text at fraction f of its travel.
unsigned AtFloatAlpha(const AtFloatTiming& timing, float f);

// Create record of a floating text (message 0x1000000D): six words, the
// text a pointer.
struct AtFloatRecord {
    uint32_t agentId;
    uint32_t kind;          // stored, not used by this kind
    uintptr_t codedText;
    uint32_t color;         // ARGB
    uint32_t textStyle;
    uint32_t timed;         // non-zero: timing row 0, else row 1
};

class AtFloat : public AtBase {
public:
    explicit AtFloat(unsigned frameId);
    ~AtFloat() override;

    // The time step (frame message 60).  May destroy the frame, and with it
    // this object: nothing may touch the object after it returns.
    virtual void Update(float dt);
    // Reads the create record (frame message 9).
    virtual void Create(const void* record);
    // The natural size for a proposal (frame message 52).
    virtual FrameSizeF SizeQuery(const FrameSizeQuery* query);

    // Steps this floater sideways off the floaters already in the float
    // list, alternating the side from call to call; gap is added once when
    // it moved.
    void SideStep(float gap);
    // Appends to the float list (creation order).
    void LinkFloat();
    bool IsFloatLinked() const { return m_floatLink.IsLinked(); }

    uint32_t m_color = 0;
    unsigned m_row = 0;
    TLink<AtFloat> m_floatLink;
};

// Module start and stop of the float list (part of AgentTextStartup).
void FloatStartup();
// The float list (creation order); tests and the model floaters read it.
TList<AtFloat>& FloatList();

// Frame procedure of floating texts: 9 create, 11 destroy, 52 size, 60 time
// step; the rest goes to the base.
int AtFloatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The part of the procedure the model floaters share: 11 unlinks and
// deletes the object; everything else goes to the base procedure.
int AtFloatCommonProc(AtFloat* object, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
