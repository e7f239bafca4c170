// Ghosts: the transient effect models of the agent views (spell flashes,
// splashes, beams between two characters, ground-target markers).  A ghost
// plays one sequence, stands at a point or rides on an agent (its position,
// an action point of its model, the water surface under it), may face an
// agent or stretch to one, and ends itself on the view triggers when its
// time is up, after letting its particles die out.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "base/rtl/mathutil.h"
#include "engine/model/mdlapi.h"
#include "qv/agentview/avview.h"

enum : uint32_t {
    GHOST_FLAG_CENTER_ON_BODY = 0x1,     // half the agent's height above its position
    GHOST_FLAG_NO_WAIT = 0x2,            // from a file without waiting for it to load
    GHOST_FLAG_MODEL_FLAGS_10 = 0x4,     // model created with flags 10 instead of 2
    GHOST_FLAG_WATER_EFFECT = 0x8,       // just above the water; registered by agent
    GHOST_FLAG_ENDING = 0x10,            // the emitters are stopping
    GHOST_FLAG_BEAM = 0x20,              // from the followed agent to the second agent
    GHOST_FLAG_MOVED = 0x40,             // placed anew this frame
    GHOST_FLAG_FOLLOW_AGENT = 0x80,      // rides on the followed agent
    GHOST_FLAG_FACE_AGENT = 0x100,       // faces the second agent
};

// The action a sequence-change trigger of a ghost carries: payload word 0
// is the sequence id to play.
enum : unsigned {
    ACTION_GHOST_CHANGE_SEQUENCE = 28,
};

struct ViewGhost;
typedef void (*AvGhostEndProc)(ViewGhost* ghost);

struct ViewGhost {
    unsigned followAgent;
    uint32_t attachKey;
    AvGhostEndProc endProc;
    MathVec2 direction;
    uint32_t flags;
    HModel model;
    unsigned secondAgent;
    MathVec3 position;
    TList<IAgentView::CTrigger> triggers;    // through the trigger's owner link
    TLink<ViewGhost> link;                    // live, dead or free list
};

// Creation.  Each ghost holds its own model handle (a duplicate of the
// caller's).  duration 0: the sequence's own length; +infinity: no end of
// its own.  A sequence id no sequence has plays the first sequence.
ViewGhost* AvGhostCreateFromModel(HModel model, uint32_t sequenceId, float duration, const MathVec3* position,
                                  uint32_t flags);
ViewGhost* AvGhostCreateAtAgent(HModel model, uint32_t sequenceId, float duration, unsigned agentId,
                                uint32_t flags);
// Null while the file is not loaded yet (unless GHOST_FLAG_NO_WAIT).
ViewGhost* AvGhostCreateFromFile(const wchar_t* fileName, uint32_t sequenceId, float duration,
                                 const MathVec3* position, uint32_t flags);

void AvGhostFollowAgent(ViewGhost* ghost, unsigned agentId);
void AvGhostLinkAgents(ViewGhost* ghost, unsigned agentId);
void AvGhostFaceAgent(ViewGhost* ghost, unsigned agentId);
void AvGhostSetDirection(ViewGhost* ghost, float x, float y);
void AvGhostSetScale(ViewGhost* ghost, float scale);
void AvGhostSetTeamColor(ViewGhost* ghost, unsigned colorId);
void AvGhostSetEndProc(ViewGhost* ghost, AvGhostEndProc proc);
void AvGhostPlaySequence(ViewGhost* ghost, uint32_t sequenceId);
// The first water ghost registered for the agent, or null.
ViewGhost* AvGhostFindByAgent(unsigned agentId);
// Ends the ghost after delay seconds (its particles may still run on).
void AvGhostEnd(ViewGhost* ghost, float delay);
// Releases the ghost now; its record is reused from the next collect on.
void AvGhostDestroy(ViewGhost* ghost);
// Per frame: dead records become free, every live ghost is updated and
// drawn.  True when a model was appended to the list.
bool AvGhostCollect(float elapsed, TArray<HGrModel>* list);
void AvGhostShutdown();

// The procedure of a ghost's triggers (the trigger's object is the ghost):
// types 12 (start ending), 11 (end) and 17 (play the sequences of the
// ACTION_GHOST_CHANGE_SEQUENCE actions attached).  A caller that times a
// sequence change creates a type-17 trigger with it and links it into the
// ghost's trigger list.
void AvGhostTriggerProc(IAgentView::CTrigger* trigger);

// Live ghosts (tests and diagnostics).
unsigned AvGhostCount();
// The live ghost number index in creation order, or null.
ViewGhost* AvGhostLive(unsigned index);
