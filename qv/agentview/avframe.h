// The steps of the agent-view modules whose own files do not exist yet
// (the gadget and item views).  Not built yet: each logs "not built" and
// does nothing.  Each moves to its module's file when that is built.
#pragma once
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

// The character view module's steps are in avcharview.h.
#include "qv/agentview/avcharview.h"
// Decals, combat music, mannequins and map flags.
#include "qv/agentview/avdecal.h"
#include "qv/agentview/avmannequin.h"
#include "qv/agentview/avmapflag.h"
#include "qv/agentview/avmusic.h"

// The gadget and item views (their own files replace these): creation
// (null: not built) and the item views' refresh.
#include "qv/agentview/avview.h"
IAgentView* GadgetViewCreate(unsigned agentId, unsigned gadgetDef);
IAgentView* ItemViewCreate(unsigned agentId, unsigned itemId);
void ItemViewRefresh(IAgentView* view);

// Item views that the character view calls (not built yet: each logs
// "not built").
void ItemViewPickUpDone(unsigned agentId);
void ItemViewStartDrop(IAgentView* itemView, bool animate);

// The operations of the gadget and item views that the agent-view API
// forwards to (not built yet: each logs "not built", changes nothing and
// answers 0).
void GadgetViewPlayAction(IAgentView* view, uint32_t flags);
void GadgetViewPlayIdle(IAgentView* view, uint32_t flags);
void GadgetViewQueueLaunch(IAgentView* view, const MapPoint& point, float seconds, unsigned effectId, uint32_t key);
void GadgetViewQueueArrival(IAgentView* view, uint32_t key, uint32_t word);
void GadgetViewLaunch(IAgentView* view);
void GadgetViewSetTeamColor(IAgentView* view, unsigned teamColor);
void GadgetViewSetParty(IAgentView* view, uint32_t party);
void GadgetViewSetUntargetable(IAgentView* view, bool on);
void GadgetViewAddSpawn(unsigned itemAgent, unsigned gadgetAgent);
uint32_t GadgetViewGetDefFlags(IAgentView* view);
void ItemViewAnnounce(unsigned itemAgent);
void ItemViewSetOwner(IAgentView* view, unsigned agentId);
unsigned ItemViewGetItemId(IAgentView* view);
void ItemViewRefreshModel(IAgentView* view);
void ItemViewRemove(IAgentView* view);
void ItemViewPickUp(IAgentView* view, unsigned pickerAgent);
