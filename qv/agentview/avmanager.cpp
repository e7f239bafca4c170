// The agent-view manager: the view table and lists, the frame's update.
#include "qv/agentview/avmanager.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qv/agentview/avframe.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avshadow.h"
#include "qv/agentview/avtrigger.h"
#include "qv/mission/cli/missioncli.h"

namespace {

TArray<IAgentView*> s_viewTable;
TList<IAgentView> s_charViews(LINK_OFFSET(IAgentView, m_managerLink));
TList<IAgentView> s_otherViews(LINK_OFFSET(IAgentView, m_managerLink));
unsigned s_labelMask;
unsigned s_nearLabelMask;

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
    if (agentId >= s_viewTable.Count() && !s_viewTable.GrowZero(agentId + 1 - s_viewTable.Count())) {
        LogMsg(LOG_SEVERITY_WARNING, "ManagerRegisterView(agent %u): out of memory", agentId);
        return false;
    }
    s_viewTable.Ptr()[agentId] = view;
    if (view->ViewType() == AGENT_VIEW_TYPE_CHAR)
        s_charViews.LinkTail(view);
    else
        s_otherViews.LinkTail(view);
    if (MatchesMask(view, s_labelMask))
        view->SetFlags(AV_FLAG_LABEL_MASK, true);
    if (MatchesMask(view, s_nearLabelMask))
        view->SetFlags(AV_FLAG_NEAR_LABEL_MASK, true);
    return true;
}

void ManagerRemoveView(IAgentView* view) {
    view->FlushActions();
    view->m_managerLink.Unlink();
    unsigned agentId = view->AgentId();
    if (agentId < s_viewTable.Count() && s_viewTable.Ptr()[agentId] == view) {
        s_viewTable.Ptr()[agentId] = nullptr;
        unsigned count = s_viewTable.Count();
        while (count && !s_viewTable.Ptr()[count - 1])
            --count;
        s_viewTable.Truncate(count);
    }
    delete view;
}

void ManagerRemoveAllViews() {
    for (unsigned i = s_viewTable.Count(); i-- > 0;) {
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
    if (CharViewSequenceCongested()) {
        LogMsg(LOG_SEVERITY_WARNING, "Sequence queue congestion");
        for (IAgentView* view = s_charViews.Head(); view; view = s_charViews.Next(view))
            view->FlushActions();
    }
    // Views are not removed while they update.
    for (unsigned id = 0; id < s_viewTable.Count(); ++id) {
        if (IAgentView* view = s_viewTable.Ptr()[id])
            view->Update(elapsed);
    }
}

void AgentViewUpdate(float elapsed) {
    if (elapsed == 0.0f)
        return;
    AgentUpdate((unsigned)lroundf(elapsed * 1000.0f));
    CharViewRetryPendingGhosts();
    AvDecalUpdate(elapsed);
    AvMusicUpdate(elapsed);
    AvTriggerUpdate(elapsed);
    ManagerUpdateViews(elapsed);
    AvSelectUpdate(elapsed);
    AvShadowFinishTransition();
}

void AgentViewDestroyView(unsigned agentId) {
    if (IAgentView* view = ManagerFindCharAgent(agentId))
        ManagerRemoveView(view);
    FrameBroadcastMessage(AV_UI_VIEW_DESTROYED, agentId, 0);
}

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
