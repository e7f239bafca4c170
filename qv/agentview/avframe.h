// The per-frame and lifetime steps of the agent-view modules the manager
// runs whose own files do not exist yet (decals, footprints, combat music,
// mannequins; the gadget and item views).  Not built yet: each logs "not
// built" and does nothing; the collections add nothing.  Each moves to its
// module's file when that is built.
#pragma once
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

// The character view module's steps are in avcharview.h.
#include "qv/agentview/avcharview.h"
// Decals, footprints, combat music, mannequins.
void AvDecalLoadTextures();
void AvDecalUpdate(float elapsed);
void AvDecalShutdown();
struct MapPoint;
void AvMusicInitialize();
void AvMusicUpdate(float elapsed);
void AvMusicShutdown();
void MannequinDraw(const MathVec3& eye, float elapsed, TArray<HGrModel>* models);

// The gadget and item views (their own files replace these): creation
// (null: not built) and the item views' refresh.
#include "qv/agentview/avview.h"
IAgentView* GadgetViewCreate(unsigned agentId, unsigned gadgetDef);
IAgentView* ItemViewCreate(unsigned agentId, unsigned itemId);
void ItemViewRefresh(IAgentView* view);

// Footprints, combat music and item views that the character view calls
// (not built yet: each logs "not built").
void AvMusicTrackCharacter(unsigned agentId, const MathVec3& position, uint32_t sequenceId);
void AvMusicUntrackCharacter(unsigned agentId);
void AvMusicNoteCombat();
void ItemViewPickUpDone(unsigned agentId);
void ItemViewStartDrop(IAgentView* itemView, bool animate);

// The operations of the gadget views, the item views, the mannequins, the
// map flags and the combat music that the agent-view API forwards to (not
// built yet: each logs "not built", changes nothing and answers 0).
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
void MannequinSetup(unsigned index, uint32_t appearance, unsigned count, const uint32_t* ids, const uint32_t* colors,
                    const uint32_t* tints);
void MannequinRemove(unsigned index);
void MannequinSetPlacement(unsigned index, const float* position, const float* facing);
void FlagSet(unsigned flag, const MapPoint& point);
void FlagClear(unsigned flag);
void AvMusicPlayCue(unsigned cue);
