// Overlap avoidance of names, speech balloons and party tags: every such
// text is an AtAvoid, registered while it lives.  Once per time step the
// placement pass projects all of them, sorts the visible ones by the height
// of their centres on the screen and pushes each text upward until it no
// longer covers a text below it.  Floating texts, numbers and model texts do
// not take part (they step sideways on their own); they derive from AtBase.
#pragma once
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "qv/ui/game/agenttext/atbase.h"

// The base of the kinds that avoid each other.  Construction registers the
// object (key: its frame id), destruction takes it out of the registry and
// of the sorted list; a kind constructs it before its own create step.
class AtAvoid : public AtBase, public THashTableNode<AtAvoid, THashKeyVal<unsigned>> {
public:
    explicit AtAvoid(unsigned frameId);
    ~AtAvoid() override;

    TLink<AtAvoid> m_sortLink;      // place in the current pass's sorted list
};

// Part of AgentTextStartup: sets up the registry (asserts that no text
// lives); a second start does nothing more.
void AvoidStartup();
// Part of AgentTextShutdown: every text still registered goes (its frame is
// destroyed, which deletes it; an object without a live frame is deleted).
void AvoidShutdown();
// The placement pass that AgentTextResolve runs: projection, sorting,
// upward pushes and the frames' positions.
void AvoidResolve();
// Number of live AtAvoid objects.
unsigned AvoidCount();
