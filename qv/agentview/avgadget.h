// The gadget view: an interactive object of the world that is not a
// character (a chest, a shrine, a siege device), shown by its definition's
// model with a yellow label.  It plays its "open" and idle animations,
// takes a party's team colour or guild tabard, and launches projectiles:
// launches and arrivals queued by the character messages wait on triggers
// until the launch animation reaches its execute event.  Loot announced as
// coming out of a gadget starts its drop at the gadget's "open" event.
#pragma once
#include <stdint.h>

#include "base/rtl/list.h"
#include "qv/agentview/avview.h"

struct MapPoint;

// View flags of the gadget view.
enum : unsigned {
    GADGET_VIEW_FLAG_ACTION = 0x8000,       // the action animation plays
    GADGET_VIEW_FLAG_10000 = 0x10000,
    GADGET_VIEW_FLAG_UNTARGETABLE = 0x20000,
};

enum : uint32_t {
    GADGET_VIEW_SEQ_IDLE = 0x36F05E31,
    GADGET_VIEW_SEQ_ACTION = 0x35E6AE29,    // also the value of its event's trigger
    GADGET_VIEW_SEQ_LAUNCH = 0x6EBF21C4,
    GADGET_VIEW_KEY_PROJECTILE = 0x884E,
    GADGET_VIEW_DEF_SELECTABLE = 0x6,       // definition flags that make it selectable
};

class IAgentView::CGadgetView : public IAgentView {
public:
    CGadgetView(unsigned agentId, unsigned gadgetIndex);

    void GetSelectStyle(bool targeted, SelectStyle* style) override;
    void GetLabel(Label* primary, Label* secondary) override;
    ~CGadgetView() override;
    void FlushActions() override;
    bool CollectModels(bool culled, float elapsed, TArray<HGrModel>* models) override;
    unsigned TestFlags(unsigned mask, float* weight) override;
    void OnTrigger(CTrigger* trigger) override;

    void PlayAction(uint32_t flags);
    void PlayIdle(uint32_t flags);
    void QueueLaunch(const MapPoint& point, float seconds, unsigned effectId, uint32_t key);
    void QueueArrival(uint32_t key, uint32_t word);
    void Launch();
    void SetTeamColor(unsigned teamColor);
    void SetParty(uint32_t teamToken);
    void SetUntargetable(bool on);

    TList<ActionChar> m_actionQueue;
    unsigned m_gadgetIndex;
    uint32_t m_defFlags = 0;
    TList<CTrigger> m_triggerList;

private:
    ActionChar* QueueAction(unsigned kind);
    CTrigger* FindListedTrigger(unsigned type) const;
    CTrigger* CreateListedTrigger(unsigned type, float delay, uint32_t value);
};

typedef IAgentView::CGadgetView CGadgetView;

// The agent's gadget view (null without one, or for a view of type 512
// that is not a gadget view).
IAgentView::CGadgetView* GadgetViewCast(IAgentView* view);
IAgentView::CGadgetView* GadgetViewFind(unsigned agentId);

// What the agent-view API forwards to (view: a gadget view of the manager).
IAgentView* GadgetViewCreate(unsigned agentId, unsigned gadgetDef);
void GadgetViewPlayAction(IAgentView* view, uint32_t flags);
void GadgetViewPlayIdle(IAgentView* view, uint32_t flags);
void GadgetViewQueueLaunch(IAgentView* view, const MapPoint& point, float seconds, unsigned effectId, uint32_t key);
void GadgetViewQueueArrival(IAgentView* view, uint32_t key, uint32_t word);
void GadgetViewLaunch(IAgentView* view);
void GadgetViewSetTeamColor(IAgentView* view, unsigned teamColor);
void GadgetViewSetParty(IAgentView* view, uint32_t teamToken);
void GadgetViewSetUntargetable(IAgentView* view, bool on);
uint32_t GadgetViewGetDefFlags(IAgentView* view);
// An item agent announced as coming out of a gadget agent: its view
// starts its drop at the gadget's action event.
void GadgetViewAddSpawn(unsigned itemAgent, unsigned gadgetAgent);
unsigned GadgetViewSpawnCount();
// The spawn list freed (the layer's shutdown).
void GadgetViewShutdown();
