// The item view: an item lying in the world (loot, a dropped item), shown
// by its model (a composite item's stand-alone model) with a marker under
// it.  An item announced as coming out of a gadget or a character stays
// hidden until its drop starts: a carrier model brings it out and lands
// it.  Items reserved for another player are labelled grey and get no
// proximity label.  An item picked up by a character stays until the
// picker's animation reaches its pick-up event.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "qv/agentview/avview.h"

// View flags of the item view.
enum : unsigned {
    ITEM_VIEW_FLAG_SHOWN = 0x8000,          // drawn (landed or dropping)
    ITEM_VIEW_FLAG_PICKED_UP = 0x10000,     // waiting for the picker's event
};

enum : uint32_t {
    ITEM_VIEW_FILE_MARKER = 23098,
    ITEM_VIEW_FILE_CARRIER = 84584,
    ITEM_VIEW_KEY_CARRIER = 0x8EBF,         // the carrier's point holding the item
    ITEM_VIEW_SEQUENCE = 0x303E5306,
    ITEM_VIEW_ITEM_FLAG_RESERVED = 0x8,     // item data flag: reserved
    ITEM_VIEW_ITEM_FLAG_NO_MARKER = 0x2000, // item data flag: no marker
    ITEM_VIEW_MASK_RESERVED = 0x1000000,    // TestFlags: leave out items reserved for others
};

// Global UI message: the focus character picked up an item (item id, 0).
enum : unsigned {
    AV_UI_ITEM_PICKED_UP = 0x100000F4,
};

class IAgentView::CItemView : public IAgentView {
public:
    CItemView(unsigned agentId, unsigned itemId);

    void GetSelectStyle(bool targeted, SelectStyle* style) override;
    void GetLabel(Label* primary, Label* secondary) override;
    ~CItemView() override;
    void Update(float elapsed) override;
    void FlushActions() override {}
    bool IntersectRay(const float origin[3], const float dir[3], float* distance) override;
    bool CollectModels(bool culled, float elapsed, TArray<HGrModel>* models) override;
    unsigned TestFlags(unsigned mask, float* weight) override;
    void OnTrigger(CTrigger* trigger) override;

    void StartDrop(bool animate);
    void SetOwner(unsigned agentId);
    void RefreshModel();
    void Remove();
    void PickUp(unsigned pickerAgent);
    // The grey label and the proximity label of an item reserved for
    // someone else (item flag 8, or an owner other than the focus).
    void RefreshReserved();

    unsigned m_owner = 0;
    unsigned m_itemId;
    HModel m_carrier = nullptr;
    HModel m_marker = nullptr;

private:
    void BuildModel();
    void PlaceItemModel();
    void Land();
};

typedef IAgentView::CItemView CItemView;

// The agent's item view (null without one, or for a view of type 1024 that
// is not an item view).
IAgentView::CItemView* ItemViewCast(IAgentView* view);
IAgentView::CItemView* ItemViewFind(unsigned agentId);

// What the agent-view API forwards to (view: an item view of the manager).
IAgentView* ItemViewCreate(unsigned agentId, unsigned itemId);
void ItemViewAnnounce(unsigned itemAgent);
// An announced item whose drop was released before its view existed: its
// view is made shown and landed.
void ItemViewUnannounce(unsigned itemAgent);
void ItemViewStartDrop(IAgentView* itemView, bool animate);
void ItemViewSetOwner(IAgentView* view, unsigned agentId);
unsigned ItemViewGetItemId(IAgentView* view);
void ItemViewRefreshModel(IAgentView* view);
void ItemViewRemove(IAgentView* view);
void ItemViewPickUp(IAgentView* view, unsigned pickerAgent);
// The picker's pick-up event: every item it picked up goes (the focus
// character's with its sound and AV_UI_ITEM_PICKED_UP).
void ItemViewPickUpDone(unsigned pickerAgent);
// The reserved state again (the focus changed).
void ItemViewRefresh(IAgentView* view);
// The drop and pick-up sounds of an item type.
unsigned ItemViewDropSound(unsigned itemType);
unsigned ItemViewPickUpSound(unsigned itemType);
// Announced items and pick-ups waiting (tests), and both lists freed (the
// layer's shutdown).
unsigned ItemViewAnnouncedCount();
unsigned ItemViewPickUpCount();
void ItemViewShutdown();
