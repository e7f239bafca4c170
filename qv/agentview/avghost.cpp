// Ghosts: set-up, the trigger procedure that ends them, following agents,
// the three lists and the water registry.
#include "qv/agentview/avghost.h"

#include <math.h>
#include <string.h>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grtex.h"
#include "engine/map/map.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlfx.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlpreload.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdlseq.h"
#include "engine/model/mdltex.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avtrigger.h"
#include "qv/const/constcolor.h"

namespace {

// Runs short-lived effect models, the ghosts, from creation to reuse. Set-up links a ghost to the
// live list and, unless its duration is endless, gives it a trigger that starts its end; the
// trigger procedure then stops the emitters, waits for what is left of them and destroys the
// ghost. AvGhostCollect moves, turns and draws the live ghosts. A destroyed ghost passes through
// the dead list and reaches the free list at the next collect, so its memory stays valid and is
// not reused in between. Water ghosts that follow an agent are also registered by agent.
struct GhostWaterEntry {
    unsigned agentId;
    ViewGhost* ghost;
};

TList<ViewGhost> s_live(LINK_OFFSET(ViewGhost, link));
TList<ViewGhost> s_dead(LINK_OFFSET(ViewGhost, link));
TList<ViewGhost> s_free(LINK_OFFSET(ViewGhost, link));
TArray<GhostWaterEntry> s_water;

const float GHOST_WATER_OFFSET = 0.5f;

// A view whose model carries action points the ghosts can sit on.
bool GhostViewAnimated(const IAgentView* view) {
    // The flag is set when a view gets through its own collect step, so a view not yet drawn
    // counts as having no action points and callers fall back to its position.
    return view && view->Model() && (view->Flags() & AV_FLAG_PICKABLE);
}

// The view's action point of the key, else its position lifted by half
// its height.
void GhostViewPoint(const IAgentView* view, uint32_t key, MathVec3* point) {
    if (GhostViewAnimated(view) && AvUtilGetActionPoint(view->Model(), key, point))
        return;
    *point = view->Position();
    // Subtracting lifts the point, as z gets smaller going up.
    point->z -= view->Height() * 0.5f;
}

// Takes out all entries of the ghost, since each AvGhostFollowAgent call on a water ghost adds
// one. The last entry fills the gap and is tested next, so i advances only when nothing was
// removed.
void GhostWaterRemove(ViewGhost* ghost) {
    for (unsigned i = 0; i < s_water.Count();) {
        if (s_water[i].ghost == ghost) {
            s_water[i] = s_water[s_water.Count() - 1];
            s_water.Truncate(s_water.Count() - 1);
        } else {
            ++i;
        }
    }
}

void GhostAddTrigger(ViewGhost* ghost, unsigned type, float delay) {
    // The ghost travels as the trigger's object, which is how AvGhostTriggerProc gets it back; the
    // ghost's own list lets GhostRelease cancel whatever is still pending.
    AvTrigger* trigger = AvTriggerCreateWithProc(type, delay, 0, ghost, AvGhostTriggerProc);
    ghost->triggers.Link(trigger);
}

// Closes the model and cancels the pending triggers with their actions.
void GhostRelease(ViewGhost* ghost) {
    // The null model marks a released ghost. It keeps a second release, as at shutdown, from
    // closing the handle twice, and tells AvGhostTriggerProc that the ghost is gone.
    if (ghost->model) {
        HandleClose(ghost->model);
        ghost->model = nullptr;
    }
    while (IAgentView::CTrigger* trigger = ghost->triggers.Head()) {
        // The actions are freed while the trigger still holds them, before it is cancelled.
        while (IAgentView::ActionChar* action = trigger->actions.Head())
            AvActionCharFree(action);
        AvTriggerCancel(trigger);
        // A trigger that is firing stays in no list once cancelled.
        trigger->ownerLink.Unlink();
    }
    if (ghost->flags & GHOST_FLAG_WATER_EFFECT)
        GhostWaterRemove(ghost);
}

// A reused ghost still carries the values of its last life, so GhostSetUp has to assign the fields
// itself; a new field needs a line there too.
ViewGhost* GhostTake() {
    ViewGhost* ghost = s_free.Head();
    if (ghost)
        ghost->link.Unlink();
    else
        ghost = new ViewGhost();
    return ghost;
}

// Takes ownership of model (a handle of the ghost's own).
ViewGhost* GhostSetUp(HModel model, uint32_t sequenceId, float duration, const MathVec3* position,
                      uint32_t flags) {
    if ((flags & GHOST_FLAG_CENTER_ON_BODY) && (flags & GHOST_FLAG_WATER_EFFECT)) {
        AssertFail("!(flags & GHOST_FLAG_CENTER_ON_BODY) || !(flags & GHOST_FLAG_WATER_EFFECT)", __FILE__,
                   __LINE__);
        // If execution goes on after the assertion, the water flag wins, because both flags would
        // set the ghost's height.
        flags &= ~GHOST_FLAG_CENTER_ON_BODY;
    }
    ViewGhost* ghost = GhostTake();
    ghost->followAgent = 0;
    ghost->attachKey = 0;
    ghost->endProc = nullptr;
    ghost->direction = {1.0f, 0.0f};
    ghost->flags = flags;
    ghost->model = model;
    ghost->secondAgent = 0;
    ghost->position = *position;
    ghost->triggers.SetLinkOffset(LINK_OFFSET(IAgentView::CTrigger, ownerLink));

    uint32_t count = 0, first = 0;
    ModelGetSequenceRange(model, sequenceId, &count, &first);
    // A model without the requested sequence plays its sequence 0.
    const uint32_t index = count ? first : 0;
    uint32_t playFlags = MODEL_SEQ_NO_CROSSFADE;
    // Duration 0 means "as long as the sequence": it plays once and the end trigger takes its
    // length, so a sequence of 2 seconds ends the ghost after 2. Another duration, say 5, keeps
    // the sequence without the once flag and ends after 5.
    if (duration == 0.0f) {
        ModelSequenceInfo info = {};
        ModelQuerySequence(model, index, &info);
        duration = info.duration;
        playFlags = MODEL_SEQ_NO_CROSSFADE | MODEL_SEQ_ONCE;
    }
    ModelPlaySequenceIndex(model, index, playFlags);
    // An infinite duration gets no trigger; such a ghost stays until AvGhostEnd or AvGhostDestroy
    // is called.
    if (duration != HUGE_VALF)
        GhostAddTrigger(ghost, TRIGGER_TYPE_GHOST_DESTROY_START, duration);
    s_live.Link(ghost);
    return ghost;
}

void GhostFollow(ViewGhost* ghost) {
    if (!(ghost->flags & GHOST_FLAG_FOLLOW_AGENT)) {
        AssertFail("m_flags & GHOST_FLAG_FOLLOW_AGENT", __FILE__, __LINE__);
        return;
    }
    IAgentView* view = ManagerFindAgent(ghost->followAgent);
    // When the followed agent has no view, the ghost stays at its last place.
    if (!view)
        return;
    ghost->flags |= GHOST_FLAG_MOVED;
    bool placed = false;
    if (ghost->attachKey && GhostViewAnimated(view)) {
        // A beam needs a second agent whose view has action points; failing that, the ghost sits
        // on the first agent's point like an ordinary one.
        IAgentView* second = (ghost->flags & GHOST_FLAG_BEAM) ? ManagerFindAgent(ghost->secondAgent) : nullptr;
        if (GhostViewAnimated(second)) {
            MathVec3 source, target;
            GhostViewPoint(view, ghost->attachKey, &source);
            GhostViewPoint(second, ghost->attachKey, &target);
            // The parameter holds four words and a point fills three, so the last one stays 0.
            // Parameter 1 takes the followed agent's end and parameter 2 the other's.
            uint32_t param[4] = {0, 0, 0, 0};
            memcpy(param, &source, sizeof(source));
            ModelSetTextureParam(ghost->model, 1, param);
            memcpy(param, &target, sizeof(target));
            ModelSetTextureParam(ghost->model, 2, param);
            ghost->position = view->Position();
            placed = true;
        } else {
            MathVec3 point;
            if (AvUtilGetActionPoint(view->Model(), ghost->attachKey, &point)) {
                ghost->position = point;
                placed = true;
            }
        }
    }
    if (!placed) {
        ghost->position = view->Position();
        if (ghost->flags & GHOST_FLAG_CENTER_ON_BODY)
            ghost->position.z -= view->Height() * 0.5f;
    }
    // Applied after all the placements above, so a water ghost takes x and y from the agent but
    // its height from the water surface.
    if (ghost->flags & GHOST_FLAG_WATER_EFFECT)
        ghost->position.z = MapGetWaterHeight() - GHOST_WATER_OFFSET;
}

bool GhostUpdate(ViewGhost* ghost, float elapsed, TArray<HGrModel>* list) {
    // Following comes first, because the direction towards a faced agent is measured from the
    // ghost's new position.
    if (ghost->flags & GHOST_FLAG_FOLLOW_AGENT)
        GhostFollow(ghost);
    IAgentView* followed = nullptr;
    if (ghost->flags & GHOST_FLAG_FACE_AGENT) {
        if (IAgentView* second = ManagerFindAgent(ghost->secondAgent)) {
            MathVec2 d = {second->Position().x - ghost->position.x, second->Position().y - ghost->position.y};
            const float len = sqrtf(d.x * d.x + d.y * d.y);
            // For a ghost at (0, 0) and an agent at (3, 4) the length is 5 and the direction (0.6,
            // 0.8). The length test avoids dividing by zero when both are at the same spot.
            ghost->direction = len > 0.0f ? MathVec2{d.x / len, d.y / len} : MathVec2{0.0f, 0.0f};
            ghost->flags |= GHOST_FLAG_MOVED;
        }
    } else if ((ghost->flags & GHOST_FLAG_FOLLOW_AGENT) && (followed = ManagerFindAgent(ghost->followAgent))) {
        // Reached only without the face flag. This overwrites the direction at each update, so a
        // value from AvGhostSetDirection does not last on a ghost whose followed agent has a view.
        ghost->direction = {cosf(followed->FacingAngle()), sinf(followed->FacingAngle())};
        ghost->flags |= GHOST_FLAG_MOVED;
    }
    // The model needs a direction with some length; (0, 0), from the case above or from a caller,
    // becomes the x axis.
    if (ghost->direction.x == 0.0f && ghost->direction.y == 0.0f)
        ghost->direction = {1.0f, 0.0f};
    // An unmoved ghost keeps the place its model already has. The flag is cleared after drawing,
    // so code that changes position or direction must set it again.
    if (ghost->flags & GHOST_FLAG_MOVED) {
        const MathVec3 forward = {ghost->direction.x, ghost->direction.y, 0.0f};
        ModelSetPosition(ghost->model, &ghost->position, &forward);
    }
    const unsigned before = list ? list->Count() : 0;
    ModelDraw(ghost->model, elapsed, list, ghost->flags & GHOST_FLAG_ENDING);
    ghost->flags &= ~GHOST_FLAG_MOVED;
    // True when the draw really added something to the list; without a list the answer is false.
    return list && list->Count() != before;
}

}  // namespace

void AvGhostTriggerProc(IAgentView::CTrigger* trigger) {
    const unsigned type = trigger->type;
    if (!(type == TRIGGER_TYPE_GHOST_DESTROY_START || type == TRIGGER_TYPE_GHOST_DESTROY_FINAL ||
          type == TRIGGER_TYPE_SEQUENCE_CHANGE)) {
        AssertFail("trigger->GetType() == TRIGGER_TYPE_GHOST_DESTROY_START || trigger->GetType() == "
                   "TRIGGER_TYPE_GHOST_DESTROY_FINAL || trigger->GetType() == TRIGGER_TYPE_SEQUENCE_CHANGE",
                   __FILE__, __LINE__);
        return;
    }
    ViewGhost* ghost = (ViewGhost*)trigger->object;
    switch (type) {
    case TRIGGER_TYPE_GHOST_DESTROY_START: {
        // The end procedure runs while the ghost still has its model, before the emitters stop.
        if (ghost->endProc)
            ghost->endProc(ghost);
        // Taken off the ghost's list so that GhostRelease, reached through AvGhostDestroy, does
        // not cancel the trigger that is firing now.
        trigger->ownerLink.Unlink();
        // The end procedure may have destroyed the ghost already.
        if (!ghost->model)
            return;
        // The emitters stop here, and a nonzero time left keeps the ghost drawn until the final
        // trigger; with 0 it is destroyed at once.
        const float left = ModelStopEmitters(ghost->model, true);
        if (left != 0.0f) {
            GhostAddTrigger(ghost, TRIGGER_TYPE_GHOST_DESTROY_FINAL, left);
            ghost->flags |= GHOST_FLAG_ENDING;
        } else {
            AvGhostDestroy(ghost);
        }
        break;
    }
    case TRIGGER_TYPE_GHOST_DESTROY_FINAL:
        trigger->ownerLink.Unlink();
        if (ghost->model)
            AvGhostDestroy(ghost);
        break;
    default:
        while (IAgentView::ActionChar* action = trigger->actions.Head()) {
            if (action->code != ACTION_GHOST_CHANGE_SEQUENCE)
                AssertFail("ptr->code == ACTION_GHOST_CHANGE_SEQUENCE", __FILE__, __LINE__);
            else if (ghost->model)
                ModelPlaySequence(ghost->model, action->payload[0], 0);
            // Freed whatever its code, so that a wrong one is reported but cannot keep the loop
            // running.
            AvActionCharFree(action);
        }
        trigger->ownerLink.Unlink();
        break;
    }
}

ViewGhost* AvGhostCreateFromModel(HModel model, uint32_t sequenceId, float duration, const MathVec3* position,
                                  uint32_t flags) {
    // The ghost closes its model when released, so it gets a duplicate handle and the caller still
    // has its own to close.
    return GhostSetUp((HModel)HandleDuplicate(model), sequenceId, duration, position, flags);
}

ViewGhost* AvGhostCreateAtAgent(HModel model, uint32_t sequenceId, float duration, unsigned agentId,
                                uint32_t flags) {
    // An agent without a view puts the ghost at the origin.
    MathVec3 position = {0.0f, 0.0f, 0.0f};
    if (IAgentView* view = ManagerFindAgent(agentId)) {
        position = view->Position();
        if (flags & GHOST_FLAG_CENTER_ON_BODY)
            position.z -= view->Height() * 0.5f;
    }
    ModelSetPositionOnly(model, &position);
    return GhostSetUp((HModel)HandleDuplicate(model), sequenceId, duration, &position, flags);
}

ViewGhost* AvGhostCreateFromFile(const wchar_t* fileName, uint32_t sequenceId, float duration,
                                 const MathVec3* position, uint32_t flags) {
    // Without the no-wait flag, a model that is not preloaded gives no ghost, so callers must be
    // ready for null.
    if (!(flags & GHOST_FLAG_NO_WAIT) && !ModelPreload(fileName))
        return nullptr;
    HModel model = ModelCreate(fileName, position, (flags & GHOST_FLAG_MODEL_FLAGS_10) ? 10 : 2, nullptr);
    ModelSetGrParam(model, 2);
    // The new handle goes straight to the ghost, which closes it; no duplicate is needed here.
    return GhostSetUp(model, sequenceId, duration, position, flags);
}

void AvGhostFollowAgent(ViewGhost* ghost, unsigned agentId) {
    ghost->followAgent = agentId;
    // The model file's own key names the action point to sit on; a key of 0 leaves the ghost at
    // the agent's position.
    ghost->attachKey = ModelGetFileKey(ghost->model);
    ghost->flags |= GHOST_FLAG_FOLLOW_AGENT | GHOST_FLAG_MOVED;
    // The water flag must already have been given at creation, since it is tested here and the
    // registration is what AvGhostFindByAgent searches.
    if (ghost->flags & GHOST_FLAG_WATER_EFFECT)
        s_water.Add({agentId, ghost});
}

// The beam is drawn in GhostFollow, so it has no effect until the ghost also follows an agent. The
// second agent shares its field with AvGhostFaceAgent, and the later call replaces the earlier
// agent.
void AvGhostLinkAgents(ViewGhost* ghost, unsigned agentId) {
    ghost->secondAgent = agentId;
    ghost->flags |= GHOST_FLAG_BEAM | GHOST_FLAG_MOVED;
}

void AvGhostFaceAgent(ViewGhost* ghost, unsigned agentId) {
    ghost->secondAgent = agentId;
    ghost->flags |= GHOST_FLAG_FACE_AGENT | GHOST_FLAG_MOVED;
}

void AvGhostSetDirection(ViewGhost* ghost, float x, float y) {
    ghost->direction = {x, y};
    // Facing is switched off, or the next update would turn the ghost back to the faced agent.
    ghost->flags = (ghost->flags & ~GHOST_FLAG_FACE_AGENT) | GHOST_FLAG_MOVED;
}

void AvGhostSetScale(ViewGhost* ghost, float scale) {
    if (scale != 0.0f)
        ModelSetScale(ghost->model, scale);
}

void AvGhostSetTeamColor(ViewGhost* ghost, unsigned colorId) {
    HGrTexture texture = nullptr, companion = nullptr;
    ModelGetBlitTexture(ghost->model, 0, &texture, &companion);
    // The companion texture is not used, but its handle has to be closed as well.
    if (companion)
        HandleClose(companion);
    if (!texture)
        return;
    const ConstColorTransform* t = ConstColorGetTeamInfo(colorId);
    if (t)
        GrTextureAdjustColors(texture, t->offset, t->contrast, t->hue, t->saturation, t->luminance);
    HandleClose(texture);
}

// Called when the ghost's end starts, not by a direct AvGhostDestroy. Reuse clears it, so it must
// be set anew for each ghost.
void AvGhostSetEndProc(ViewGhost* ghost, AvGhostEndProc proc) {
    ghost->endProc = proc;
}

void AvGhostPlaySequence(ViewGhost* ghost, uint32_t sequenceId) {
    ModelPlaySequence(ghost->model, sequenceId, 0);
}

// Finds water ghosts only, as other followers are not registered; null if the agent has none.
ViewGhost* AvGhostFindByAgent(unsigned agentId) {
    for (const GhostWaterEntry& e : s_water)
        if (e.agentId == agentId)
            return e.ghost;
    return nullptr;
}

void AvGhostEnd(ViewGhost* ghost, float delay) {
    // Unregistered now and not when the delay is over, so AvGhostFindByAgent no longer returns a
    // ghost that is on its way out.
    if (ghost->flags & GHOST_FLAG_WATER_EFFECT)
        GhostWaterRemove(ghost);
    GhostAddTrigger(ghost, TRIGGER_TYPE_GHOST_DESTROY_START, delay);
}

void AvGhostDestroy(ViewGhost* ghost) {
    GhostRelease(ghost);
    ghost->link.Unlink();
    // Not put on the free list directly: the trigger procedure still reads the ghost after its end
    // procedure, which might destroy it and create another that would then take the same memory.
    s_dead.Link(ghost);
}

bool AvGhostCollect(float elapsed, TArray<HGrModel>* list) {
    while (ViewGhost* ghost = s_dead.Head()) {
        ghost->link.Unlink();
        s_free.Link(ghost);
    }
    bool any = false;
    for (ViewGhost* ghost = s_live.Head(); ghost;) {
        // Read before the update, so the walk can go on even if the ghost leaves the list
        // meanwhile.
        ViewGhost* next = s_live.Next(ghost);
        if (GhostUpdate(ghost, elapsed, list))
            any = true;
        ghost = next;
    }
    return any;
}

void AvGhostShutdown() {
    TList<ViewGhost>* lists[] = {&s_live, &s_dead, &s_free};
    for (TList<ViewGhost>* l : lists) {
        while (ViewGhost* ghost = l->Head()) {
            // Ghosts in the dead and free lists were released before; their model is null and
            // their trigger list empty, so this does no harm to them.
            GhostRelease(ghost);
            ghost->link.Unlink();
            delete ghost;
        }
    }
    s_water.Clear();
}

unsigned AvGhostCount() {
    return s_live.Count();
}

// Counts from the head of the live list and gives null past its end. An index is good only until a
// ghost is created or destroyed.
ViewGhost* AvGhostLive(unsigned index) {
    ViewGhost* ghost = s_live.Head();
    for (; ghost && index; --index)
        ghost = s_live.Next(ghost);
    return ghost;
}
