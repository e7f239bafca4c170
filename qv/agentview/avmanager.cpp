// The agent-view manager: the view table and lists, the frame's update.
#include "qv/agentview/avmanager.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/map/mapvis.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avfootprint.h"
#include "qv/agentview/avframe.h"
#include "qv/agentview/avghost.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avprojectile.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avshadow.h"
#include "qv/agentview/avsound.h"
#include "qv/agentview/avstreak.h"
#include "qv/agentview/avtrigger.h"
#include "qv/composite/composite.h"
#include "qv/mission/cli/missioncli.h"

namespace {

// The partition's chunks are 8 tiles (768 units); its visibility queries
// use level 2 and reach 7 chunks (5000 units, rounded up) around the eye.
const unsigned AV_PARTITION_CHUNK_TILES = 8;
const unsigned AV_PARTITION_VIS_LEVEL = 2;
const unsigned AV_PARTITION_RANGE = 7;

// Indexed by agent id, with null in the gaps; slot 0 stays empty because registration refuses id
// 0. Removal trims the null slots at the end. The two lists below link the same views.
TArray<IAgentView*> s_viewTable;
IPartition s_partition;
// Zero means that no query has run yet, and then no view counts as visible.
uint32_t s_queryStamp;              // the visibility query's, A and B
uint32_t s_rectStamp;               // the rectangle query's
// Scratch space of AgentViewCollectVisible, which expects it empty on entry.
TArray<unsigned> s_reusableAgentArray;
TArray<HGrModel> s_pickModels;      // owned duplicates, closed at the next collection
TArray<IAgentView*> s_underRay;     // views carrying 0x8
unsigned s_focusAgent;
uint32_t s_focusMarker;

// Does nothing before the partition exists; ManagerPartitionCreate places the views registered up
// to then. Update calls it again for each view so that its circle follows position and radius.
void PartitionPlace(IAgentView* view) {
    if (s_partition.IsCreated())
        s_partition.InsertCircle(view, view->Position().x, view->Position().y, view->Radius());
}
// Both lists link through the same member, so a view can be in just one of them. Characters are
// apart because their collection needs its own transforms.
TList<IAgentView> s_charViews(LINK_OFFSET(IAgentView, m_managerLink));
TList<IAgentView> s_otherViews(LINK_OFFSET(IAgentView, m_managerLink));
unsigned s_labelMask;
unsigned s_nearLabelMask;

// A zero mask matches nothing, and the view is not even asked.
bool MatchesMask(IAgentView* view, unsigned mask) {
    float weight;
    return mask && view->TestFlags(mask, &weight);
}

IAgentView* FindOfType(unsigned agentId, unsigned type) {
    IAgentView* view = ManagerFindAgent(agentId);
    return view && view->ViewType() == type ? view : nullptr;
}

}  // namespace

IAgentView* ManagerFindAgent(unsigned agentId) {
    return agentId < s_viewTable.Count() ? s_viewTable.Ptr()[agentId] : nullptr;
}

IAgentView* ManagerFindCharAgent(unsigned agentId) {
    return FindOfType(agentId, AGENT_VIEW_TYPE_CHAR);
}

IAgentView* ManagerFindGadgetAgent(unsigned agentId) {
    return FindOfType(agentId, AGENT_VIEW_TYPE_GADGET);
}

IAgentView* ManagerFindItemAgent(unsigned agentId) {
    return FindOfType(agentId, AGENT_VIEW_TYPE_ITEM);
}

// On false nothing has been stored and the view stays with the caller. On success the table holds
// it until ManagerRemoveView deletes it.
bool ManagerRegisterView(IAgentView* view) {
    unsigned agentId = view->AgentId();
    if (!agentId || agentId >= AGENT_ID_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "ManagerRegisterView(agent %u): no agent id below the limit", agentId);
        return false;
    }
    if (ManagerFindAgent(agentId)) {
        LogMsg(LOG_SEVERITY_WARNING, "ManagerRegisterView(agent %u): the agent already has a view", agentId);
        return false;
    }
    // Grows just far enough for the id, with null slots: a table of 10 entries and agent 14 grow
    // by 5, making slots 10 to 14.
    if (agentId >= s_viewTable.Count() && !s_viewTable.GrowZero(agentId + 1 - s_viewTable.Count())) {
        LogMsg(LOG_SEVERITY_WARNING, "ManagerRegisterView(agent %u): out of memory", agentId);
        return false;
    }
    s_viewTable.Ptr()[agentId] = view;
    if (view->ViewType() == AGENT_VIEW_TYPE_CHAR)
        s_charViews.LinkTail(view);
    else
        s_otherViews.LinkTail(view);
    PartitionPlace(view);
    // The masks in force may have been set before this view existed, so it is matched against them
    // now.
    if (MatchesMask(view, s_labelMask))
        view->SetFlags(AV_FLAG_LABEL_MASK, true);
    if (MatchesMask(view, s_nearLabelMask))
        view->SetFlags(AV_FLAG_NEAR_LABEL_MASK, true);
    return true;
}

// The order matters: selection, ray list and pending actions are dealt with while the view is
// whole and still in the table, then it leaves the list, the table and the partition, and is
// deleted last. The pointer is dead when this returns.
void ManagerRemoveView(IAgentView* view) {
    if (view->m_selectLink.IsLinked())
        AvSelectRemoveFromCycling(view);
    if (view->Flags() & AV_FLAG_UNDER_RAY)
        ManagerRemoveUnderRay(view);
    unsigned agentId = view->AgentId();
    // Selection is told only if this view holds the agent's slot, so removing one whose
    // registration was refused does not disturb the agent's real view.
    if (ManagerFindAgent(agentId) == view)
        AvSelectOnViewRemoved(agentId, view->ViewType() == AGENT_VIEW_TYPE_CHAR);
    view->FlushActions();
    view->m_managerLink.Unlink();
    if (agentId < s_viewTable.Count() && s_viewTable.Ptr()[agentId] == view) {
        s_viewTable.Ptr()[agentId] = nullptr;
        unsigned count = s_viewTable.Count();
        // Trims the tail past the removed slot as well: with views at 2 and 5, removing 5 shortens
        // the table from 6 entries to 3.
        while (count && !s_viewTable.Ptr()[count - 1])
            --count;
        s_viewTable.Truncate(count);
    }
    // The partition's entry is a member of the view, so it has to be taken out before the memory
    // goes.
    if (s_partition.IsCreated())
        s_partition.Remove(view);
    delete view;
}

void ManagerRemoveAllViews() {
    for (unsigned i = s_viewTable.Count(); i-- > 0;) {
        // The count is read again because one removal can trim several slots off the end of the
        // table.
        if (i < s_viewTable.Count() && s_viewTable.Ptr()[i])
            ManagerRemoveView(s_viewTable.Ptr()[i]);
    }
    s_viewTable.Clear();
}

unsigned ManagerTableCount() {
    return s_viewTable.Count();
}

namespace {
unsigned s_refCountAlert;
}  // namespace

void ManagerAlertAdd() {
    ++s_refCountAlert;
}

void ManagerAlertRelease() {
    // A release without a matching add is reported and leaves the count at 0; decrementing would
    // wrap it round and keep the alert on.
    if (!s_refCountAlert) {
        AssertFail("s_refCountAlert", __FILE__, __LINE__);
        return;
    }
    --s_refCountAlert;
}

bool ManagerAnyAlert() {
    return s_refCountAlert != 0;
}

namespace {
unsigned s_managerFlags;
void* s_selectHook;
}  // namespace

void ManagerSetFlags(unsigned bits) {
    s_managerFlags |= bits;
}

void ManagerClearFlags(unsigned bits) {
    s_managerFlags &= ~bits;
}

// Returns the bits that are set among those asked for, so a mask of several bits gives non-zero
// when at least one is set.
unsigned ManagerTestFlags(unsigned bits) {
    return s_managerFlags & bits;
}

bool AgentViewIsCinematicMode() {
    return (s_managerFlags & MANAGER_FLAG_CINEMATIC) != 0;
}

bool ManagerIsObserving() {
    return MissionCliIsObserver() || (s_managerFlags & MANAGER_FLAG_NOT_PLAYER_CAMERA);
}

void AgentViewSetSelectHook(void* hook) {
    s_selectHook = hook;
}

void* ManagerGetSelectHook() {
    return s_selectHook;
}

unsigned AgentViewGetType(unsigned agentId) {
    IAgentView* view = ManagerFindAgent(agentId);
    return view ? view->ViewType() : 0;
}

bool AgentViewTestFlag(unsigned agentId, unsigned mask) {
    IAgentView* view = ManagerFindAgent(agentId);
    float weight;
    return view && view->TestFlags(mask, &weight) != 0;
}

// Appends in ascending agent id and leaves what the array already held.
void AgentViewEnumAgents(unsigned mask, TArray<unsigned>* agents) {
    for (unsigned id = 0; id < s_viewTable.Count(); ++id) {
        IAgentView* view = s_viewTable.Ptr()[id];
        float weight;
        if (view && view->TestFlags(mask, &weight))
            agents->Add(id);
    }
}

namespace {
MathVec3 s_referencePoint;
}  // namespace

void ManagerSetReferencePoint(const MathVec3& point) {
    s_referencePoint = point;
}

MathVec3 ManagerGetReferencePoint() {
    return s_referencePoint;
}

namespace {
TArray<HModel> s_deferredReleases;
}  // namespace

// Takes over the caller's handle. It is closed at the start of the next ManagerUpdateViews, or at
// shutdown.
void ManagerDeferRelease(HModel model) {
    s_deferredReleases.Add(model);
}

unsigned ManagerDeferredCount() {
    return s_deferredReleases.Count();
}

void ManagerUpdateViews(float elapsed) {
    for (unsigned i = 0; i < s_deferredReleases.Count(); ++i)
        HandleClose(s_deferredReleases.Ptr()[i]);
    s_deferredReleases.Truncate(0);
    CharDataAdvanceAll(elapsed);
    // When the sequence queue is congested, the pending actions of the character views are flushed
    // at once, before the views take their update.
    if (CharViewSequenceCongested()) {
        LogMsg(LOG_SEVERITY_WARNING, "Sequence queue congestion");
        CharViewFlushNull();
        for (IAgentView* view = s_charViews.Head(); view; view = s_charViews.Next(view))
            view->FlushActions();
    }
    // Views are not removed while they update.
    for (unsigned id = 0; id < s_viewTable.Count(); ++id) {
        if (IAgentView* view = s_viewTable.Ptr()[id]) {
            view->Update(elapsed);
            // Placed after its update, since that may have moved or resized the view, and the
            // visibility query goes by the chunks it is filed under.
            PartitionPlace(view);
        }
    }
}

void AgentViewUpdate(float elapsed) {
    // A frame of exactly zero length does nothing at all, so agents, triggers and deferred
    // releases wait too.
    if (elapsed == 0.0f)
        return;
    // Agents run on whole milliseconds, rounded to the nearest: 0.0166 seconds become 17. They go
    // first and the triggers precede the views, so a view updates after what its triggers changed.
    // Selection follows once the views are in place.
    AgentUpdate((unsigned)lroundf(elapsed * 1000.0f));
    CharViewRetryPendingGhosts();
    AvDecalUpdate(elapsed);
    AvMusicUpdate(elapsed);
    AvTriggerUpdate(elapsed);
    ManagerUpdateViews(elapsed);
    AvSelectUpdate(elapsed);
    AvShadowFinishTransition();
}

// Removes a character's view and leaves other kinds alone; the message goes out in either case.
void AgentViewDestroyView(unsigned agentId) {
    if (IAgentView* view = ManagerFindCharAgent(agentId))
        ManagerRemoveView(view);
    FrameBroadcastMessage(AV_UI_VIEW_DESTROYED, agentId, 0);
}

// Sets or clears both flags, for a view whose answer to the masks may have changed since it was
// registered.
void ManagerApplyLabelMasks(IAgentView* view) {
    view->SetFlags(AV_FLAG_LABEL_MASK, MatchesMask(view, s_labelMask));
    view->SetFlags(AV_FLAG_NEAR_LABEL_MASK, MatchesMask(view, s_nearLabelMask));
}

void AgentViewSetLabelMask(unsigned mask) {
    if (mask == s_labelMask)
        return;
    for (unsigned id = 0; id < s_viewTable.Count(); ++id) {
        if (IAgentView* view = s_viewTable.Ptr()[id])
            view->SetFlags(AV_FLAG_LABEL_MASK, MatchesMask(view, mask));
    }
    s_labelMask = mask;
}

void AgentViewSetNearLabelMask(unsigned mask) {
    if (mask == s_nearLabelMask)
        return;
    for (unsigned id = 0; id < s_viewTable.Count(); ++id) {
        if (IAgentView* view = s_viewTable.Ptr()[id])
            view->SetFlags(AV_FLAG_NEAR_LABEL_MASK, MatchesMask(view, mask));
    }
    s_nearLabelMask = mask;
}

// ---- the partition and the frame's queries ----

void ManagerPartitionCreate(const MapRect& rect) {
    // Tells the partition where in a view its entry lies, which it must know before the first
    // insert.
    s_partition.m_tagOffset = (uint32_t)LINK_OFFSET(IAgentView, m_partitionEntry);
    PartitionRect world = {rect.x0, rect.y0, rect.x1, rect.y1};
    // Written as a negated test so that a rectangle with NaN in it is refused along with an empty
    // one. Without a partition the visibility query stamps no views.
    if (!(world.x1 > world.x0 && world.y1 > world.y0)) {
        LogMsg(LOG_SEVERITY_WARNING, "ManagerPartitionCreate: no map rectangle, views are not partitioned");
        return;
    }
    s_partition.Create(world, AV_PARTITION_CHUNK_TILES);
    s_partition.m_frustumLevel = AV_PARTITION_VIS_LEVEL;
    s_partition.m_frustumRange = AV_PARTITION_RANGE;
    // Views registered before the map was known are filed now.
    for (unsigned id = 0; id < s_viewTable.Count(); ++id) {
        if (IAgentView* view = s_viewTable.Ptr()[id])
            PartitionPlace(view);
    }
}

void ManagerPartitionDestroy() {
    if (s_partition.IsCreated()) {
        s_partition.Clear();
        s_partition.PartitionDestruct();
        // The grid is gone: the next map makes a new one.
        s_partition.m_created = 0;
        s_partition.m_dims[0] = s_partition.m_dims[1] = 0;
    }
}

// Works in two passes: the agents filed under the touched chunks are gathered first, then each is
// looked up again and tested against the mask. The rectangle is resolved to whole chunks, so a
// view somewhat outside it can be included. Matches are appended.
void AgentViewCollectVisible(const PartitionRect& rect, unsigned mask, TArray<unsigned>* agents) {
    // A filled scratch array means that a call is still running further up the stack, so a nested
    // call is refused.
    if (s_reusableAgentArray.Count()) {
        AssertFail("!s_reusableAgentArray.Count()", __FILE__, __LINE__);
        return;
    }
    if (!s_partition.IsCreated())
        return;
    s_partition.ForEachInRect(s_partition.GetChunkRect(rect));
    const uint32_t stamp = ++s_rectStamp;
    for (IPartition::Chunk* chunk : s_partition.m_result) {
        for (IPartition::Tag* tag = chunk->m_tags.Head(); tag; tag = chunk->m_tags.Next(tag)) {
            IAgentView* view = static_cast<IAgentView*>(tag->m_object);
            // A view whose circle crosses a chunk border is filed in several chunks; the stamp
            // lets it in once per query.
            if (view->m_rectStamp == stamp)
                continue;
            view->m_rectStamp = stamp;
            s_reusableAgentArray.Add(view->AgentId());
        }
    }
    for (unsigned i = 0; i < s_reusableAgentArray.Count(); ++i) {
        unsigned agentId = s_reusableAgentArray.Ptr()[i];
        IAgentView* view = ManagerFindAgent(agentId);
        float weight;
        if (view && view->TestFlags(mask, &weight))
            agents->Add(agentId);
    }
    s_reusableAgentArray.Truncate(0);
}

// Either mark will do: a view seen through the content level or through the water level counts as
// visible.
bool ManagerIsVisibleThisFrame(const IAgentView* view) {
    return s_queryStamp && (view->m_partitionEntry.m_queryMark[0] == s_queryStamp ||
                            view->m_partitionEntry.m_queryMark[1] == s_queryStamp);
}

void ManagerMarkVisible(IAgentView* view) {
    // Stamp 0 would read as not visible, so it is raised to 1 first. The mark holds until
    // ManagerQueryVisible moves the stamp on.
    if (!s_queryStamp)
        s_queryStamp = 1;
    view->m_partitionEntry.m_queryMark[0] = view->m_partitionEntry.m_queryMark[1] = s_queryStamp;
}

// Stamps A (content) and B (water) on the views of the chunks visible from
// the eye.
static void ManagerQueryVisible() {
    // Moving the stamp makes the marks of the last query stale without visiting the views. It
    // moves even without a partition, and on reaching 0xFFFFFFFF it starts over at 1, as 0 is kept
    // for no query.
    ++s_queryStamp;
    if (s_queryStamp == 0xFFFFFFFFu || s_queryStamp == 0)
        s_queryStamp = 1;
    if (!s_partition.IsCreated())
        return;
    const uint32_t* rows0 = MapVisGetLevel(MAP_VIS_CONTENT, AV_PARTITION_VIS_LEVEL, nullptr);
    const uint32_t* rows1 = MapVisGetLevel(MAP_VIS_WATER, AV_PARTITION_VIS_LEVEL, nullptr);
    float windowX = 0.0f, windowY = 0.0f;
    MapVisGetWindowOrigin(&windowX, &windowY);
    const PartitionRect& world = s_partition.m_worldRect;
    const float chunkUnits = AV_PARTITION_CHUNK_TILES * WORLD_UNITS_PER_TILE;
    // Turns the visibility window's origin into chunk steps, rounded to the nearest; rows are
    // counted downwards from the top edge. With 768-unit chunks, x0 at -3072 and windowX at -1536
    // give 2, and y1 at 3072 with windowY at 768 gives 3.
    const int rowsX = (int)floorf((windowX - world.x0) / chunkUnits + 0.5f);
    const int rowsY = (int)floorf((world.y1 - windowY) / chunkUnits + 0.5f);
    MathVec3 eye = AvSelectGetCameraEye();
    s_partition.CollectFrustum(MathVec2{eye.x, eye.y}, rows0, rows1, rowsX, rowsY);
    for (IPartition::Chunk* chunk : s_partition.m_result) {
        for (IPartition::Tag* tag = chunk->m_tags.Head(); tag; tag = chunk->m_tags.Next(tag)) {
            IAgentView* view = static_cast<IAgentView*>(tag->m_object);
            // Bit 1 of the chunk stands for the content level and bit 2 for the water level; a
            // chunk seen through both sets both marks.
            if (chunk->m_user & 1)
                view->m_partitionEntry.m_queryMark[0] = s_queryStamp;
            if (chunk->m_user & 2)
                view->m_partitionEntry.m_queryMark[1] = s_queryStamp;
        }
    }
}

TArray<IAgentView*>& ManagerUnderRay() {
    return s_underRay;
}

// The last entry fills the gap, so the list keeps no order. The flag is cleared even when the view
// was not listed.
void ManagerRemoveUnderRay(IAgentView* view) {
    for (unsigned i = 0; i < s_underRay.Count(); ++i) {
        if (s_underRay.Ptr()[i] == view) {
            s_underRay.Ptr()[i] = s_underRay.Ptr()[s_underRay.Count() - 1];
            s_underRay.Truncate(s_underRay.Count() - 1);
            break;
        }
    }
    view->SetFlags(AV_FLAG_UNDER_RAY, false);
}

const TArray<HGrModel>& ManagerPickModels() {
    return s_pickModels;
}

// To be called only while the array holds the manager's own duplicates, that is, between
// collections.
static void ClosePickModels() {
    for (unsigned i = 0; i < s_pickModels.Count(); ++i)
        HandleClose(s_pickModels.Ptr()[i]);
    s_pickModels.Truncate(0);
}

static void CollectFromList(TList<IAgentView>& list, float elapsed) {
    for (IAgentView* view = list.Head(); view; view = list.Next(view)) {
        bool culled = !ManagerIsVisibleThisFrame(view);
        // Each view remembers its stretch of the pick array: if 12 models were there and it adds
        // 3, it gets first 12 and count 3.
        unsigned first = s_pickModels.Count();
        if (view->CollectModels(culled, elapsed, &s_pickModels))
            view->SetCollected(first, s_pickModels.Count() - first);
        else
            view->SetCollected(0, 0);
    }
}

unsigned ManagerCollectModels(float elapsed, TArray<HGrModel>* render) {
    CharViewCollectStep(elapsed);
    // The old duplicates must be closed before the views append to the same array.
    ClosePickModels();
    ManagerQueryVisible();
    if (!s_charViews.IsEmpty()) {
        // The view and projection are saved around the character pass and the render target is
        // reset after it, so what characters change there does not reach the later passes. The new
        // models are bound once the outer transforms are back.
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        unsigned first = s_pickModels.Count();
        CollectFromList(s_charViews, elapsed);
        if (GrDeviceHasDefault())
            GrDeviceSetRenderTarget(nullptr, nullptr, true);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        if (s_pickModels.Count() > first)
            GrModelBindTransforms(s_pickModels.Count() - first, s_pickModels.Ptr() + first);
    }
    CollectFromList(s_otherViews, elapsed);
    MannequinDraw(AvSelectGetCameraEye(), elapsed, &s_pickModels);
    // Until here the entries are the handles as collected; each is swapped in place for a
    // duplicate, which keeps the recorded ranges right. The render list gets the same handle and
    // must not close it, since the next collection does.
    for (unsigned i = 0; i < s_pickModels.Count(); ++i) {
        HGrModel duplicate = (HGrModel)HandleDuplicate(s_pickModels.Ptr()[i]);
        s_pickModels.Ptr()[i] = duplicate;
        render->Add(duplicate);
    }
    return s_pickModels.Count();
}

// The views' models form one unbroken stretch of the render list, in the order of the pick array.
// With 5 footprint and ghost models ahead of it, first is 5 and pick model i is render entry 5 +
// i. Projectiles and streaks are added behind it. Both outputs may be null.
void AgentViewCollectEffects(float elapsed, TArray<HGrModel>* render, unsigned* first, unsigned* count) {
    CompositeUpdate();
    AvShadowProximityUpdate(s_focusAgent);
    AvFootprintCollect(render);
    AvGhostCollect(elapsed, render);
    unsigned start = render->Count();
    unsigned added = ManagerCollectModels(elapsed, render);
    if (first)
        *first = start;
    if (count)
        *count = added;
    AvProjectileCollect(elapsed, render);
    AvStreakCollect(elapsed, render);
}

// ---- the layer's lifetime ----

void AgentViewInitialize() {
    // Views left from an earlier run go first, while the old partition is still there to take them
    // out of.
    ManagerRemoveAllViews();
    s_focusAgent = 0;
    s_focusMarker = 0;
    s_referencePoint = MathVec3{0.0f, 0.0f, 0.0f};
    s_labelMask = s_nearLabelMask = 0;
    s_managerFlags = 0;
    s_refCountAlert = 0;
    s_queryStamp = 0;
    AvMapInitialize();
    // Needs the map's rectangle, so it comes after AvMapInitialize.
    ManagerPartitionCreate(AvMapGetRect());
    AvDecalLoadTextures();
    AvFootprintInitialize();
    AvShadowInitialize();
    CharViewInitialize();
    AvSelectInitialize();
    AvSoundInitialize();
    AvMusicInitialize();
    AvTriggerReset();
}

// Agents go first and the parts of the layer after them; views still left are then deleted. What
// those views share with the manager is released only afterwards.
void AgentViewShutdown() {
    AgentDestroyAll(true);
    AvUtilShutdown();
    AvGhostShutdown();
    AvStreakShutdown();
    AvProjectileShutdown();
    AvMusicShutdown();
    AvSoundShutdown();
    AvTriggerShutdown();
    AvSelectShutdown();
    FlagShutdown();
    ItemViewShutdown();
    CharViewShutdown();
    MannequinShutdown();
    AvAnimCacheShutdown();
    GadgetViewShutdown();
    AvShadowShutdown();
    AvFootprintShutdown();
    AvDecalShutdown();
    AvMapShutdown();
    AvActionPoolsClear();
    ManagerRemoveAllViews();
    CharDataClearAll();
    // Emptied after the views are gone, because a view may still queue a model while it is being
    // taken down.
    for (unsigned i = 0; i < s_deferredReleases.Count(); ++i)
        HandleClose(s_deferredReleases.Ptr()[i]);
    s_deferredReleases.Clear();
    // Clearing the array alone would drop the duplicates without closing them.
    ClosePickModels();
    s_pickModels.Clear();
    s_underRay.Clear();
    s_reusableAgentArray.Clear();
    ManagerPartitionDestroy();
    s_focusAgent = 0;
    s_focusMarker = 0;
}

// ---- focus ----

unsigned ManagerGetFocusAgent() {
    return s_focusAgent;
}

// Only stores the two values: the agent need not have a view yet, and the item views are not told
// to refresh their reserved state from here.
void ManagerSetFocus(unsigned agentId, uint32_t markerId) {
    s_focusAgent = agentId;
    s_focusMarker = markerId;
}

unsigned AgentViewGetSelectedAgent() {
    // Gives 0 while the focus agent has no view, where ManagerGetFocusAgent still returns the
    // stored id.
    return ManagerFindAgent(s_focusAgent) ? s_focusAgent : 0;
}

uint32_t AgentViewGetManagerValue() {
    return s_focusMarker;
}
