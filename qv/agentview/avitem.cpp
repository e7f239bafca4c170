// The item view.
#include "qv/agentview/avitem.h"

#include <math.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/grtex.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "engine/model/mdltex.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avsound.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/composite/composite.h"
#include "qv/const/constitemcolor.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"

namespace {

// The item field holds the agent id of the item's view, not its item id. PickUp adds a pair, and
// ItemViewPickUpDone takes it out again when that picker's event comes.
struct ItemViewPickUpPair {
    unsigned item;
    unsigned picker;
};

// Agent ids whose view is to start hidden. ItemViewAnnounce has to run before the view is built,
// because the constructor is what looks here. The order of the entries means nothing, as removal
// moves the last one into the gap.
TArray<unsigned> s_itemViewAnnounced;
TArray<ItemViewPickUpPair> s_itemViewPickUps;

enum : unsigned {
    ITEM_VIEW_TEXT_SEPARATOR = 2,
    ITEM_VIEW_TEXT_RESERVED_FOR = 2502,
    ITEM_VIEW_STYLE_MINE = 255,
    ITEM_VIEW_STYLE_OTHERS = 254,
    ITEM_VIEW_GREY = 0xFF808080u,
    ITEM_VIEW_SELECT_TARGETED = 0xFF00FF00u,
    ITEM_VIEW_SELECT_PLAIN = 0x6000FF00u,
    ITEM_VIEW_CINEMATIC_TYPE_A = 6,
    ITEM_VIEW_CINEMATIC_TYPE_B = 21,
};

struct ItemViewSoundRow {
    unsigned drop, pickUp;
};

// Maps an item type to its pair of sound files; type 16, for example, gives 91612 for the drop and
// 91613 for the pick-up. Callers without item data pass ~0u, which lands in the default row.
ItemViewSoundRow ItemViewSounds(unsigned type) {
    switch (type) {
        case 0: case 19: return {91602, 91603};
        case 2: case 15: case 16: case 24: return {91612, 91613};
        case 4: case 13: case 27: case 32: return {91617, 91618};
        case 5: case 26: return {91626, 91627};
        case 7: return {91604, 91605};
        case 10: return {91619, 91620};
        case 20: return {91606, 91611};
        default: return {91607, 91614};
    }
}

// The item's data, or null when the item client no longer holds it.
const ItemCliData* ItemViewData(unsigned itemId) {
    return itemId && ItemCliValidate(itemId) ? &ItemCliGetData(itemId) : nullptr;
}

// The handle is released as soon as the sound is started, so nothing in this view can stop or move
// the sound afterwards.
void ItemViewPlaySound(unsigned fileId, const MathVec3& position, bool focus) {
    if (HSound sound = AvSoundPlayFile(fileId, &position, focus))
        SoundRelease(sound);
}

// Hands the model to the manager's deferred list, which is closed at the start of the next
// ManagerUpdateViews, and clears the pointer so that the destructor does not close it a second
// time.
void ItemViewClose(HModel* model) {
    if (*model) {
        ManagerDeferRelease(*model);
        *model = nullptr;
    }
}

}  // namespace

// ---- the view ----

IAgentView::CItemView::CItemView(unsigned agentId, unsigned itemId)
    : IAgentView(agentId, AGENT_VIEW_TYPE_ITEM), m_itemId(itemId) {
    // Built even for an item that starts hidden, so that StartDrop finds a model to hang on the
    // carrier.
    BuildModel();
    // A match uses up the announcement and returns without the shown flag, the marker or the
    // landing sound; StartDrop supplies those later. An item that was not announced lands right
    // here.
    for (unsigned i = 0; i < s_itemViewAnnounced.Count(); ++i) {
        if (s_itemViewAnnounced[i] == agentId) {
            // Out of a gadget or a character: hidden until its drop starts.
            ItemViewUnannounce(agentId);
            return;
        }
    }
    m_flags |= ITEM_VIEW_FLAG_SHOWN;
    Land();
}

// The pair still has to leave the list when a waiting view goes some other way than through
// ItemViewPickUpDone, which drops the pair and clears the flag before it removes the view.
IAgentView::CItemView::~CItemView() {
    if (m_flags & ITEM_VIEW_FLAG_PICKED_UP) {
        for (unsigned i = 0; i < s_itemViewPickUps.Count(); ++i) {
            if (s_itemViewPickUps[i].item == m_agentId) {
                s_itemViewPickUps[i] = s_itemViewPickUps[s_itemViewPickUps.Count() - 1];
                s_itemViewPickUps.Truncate(s_itemViewPickUps.Count() - 1);
                break;
            }
        }
    }
    // The link is undone while both handles are still open; the carrier is closed just below and
    // the model by the base destructor after that.
    if (m_carrier && m_model)
        ModelUnlink(m_carrier, m_model, ITEM_VIEW_KEY_CARRIER);
    // Closed now, as the base closes the view's model.
    CharViewCloseHandle(m_marker);
    CharViewCloseHandle(m_carrier);
}

// Every failure path returns with m_model left null, so the code that uses the model tests it
// first. A view without a model can still land, make its marker and be picked up.
void IAgentView::CItemView::BuildModel() {
    const ItemCliData* data = ItemViewData(m_itemId);
    if (!data) {
        LogMsg(LOG_SEVERITY_WARNING, "Item view (agent %u): item %u is not known; no model", m_agentId, m_itemId);
        return;
    }
    HModel model = nullptr;
    if (data->flags & ITEM_FLAG_COMPOSITE) {
        model = CompositeCreateItemModel(m_itemId, &m_position);
    } else {
        // The buffer starts zeroed, so a file id of 0 leaves path[0] at 0. No model is created
        // then, and the case ends in the warning further down.
        wchar_t path[4] = {0};
        if (data->fileId)
            ArchiveFileIdToPath(data->fileId, path);
        model = path[0] ? ModelCreate(path, &m_position, 2, nullptr) : nullptr;
        // Recolouring applies to models loaded from a file; composite ones come from
        // CompositeCreateItemModel and skip it. An identity colour leaves the texture alone. The
        // texture handle obtained here is closed again once its colours are adjusted.
        if (model && !ConstItemColorIsIdentity(data->dyeColor, data->flags)) {
            HGrTexture armour = nullptr;
            ModelGetBlitTexture(model, 1, &armour, nullptr);
            if (armour) {
                ConstColorTransform t;
                ConstItemColorGetTransform(data->dyeColor, data->flags, data->material, &t);
                GrTextureAdjustColors(armour, t.offset, t.contrast, t.hue, t.saturation, t.luminance);
                HandleClose(armour);
            }
        }
    }
    if (!model) {
        LogMsg(LOG_SEVERITY_WARNING, "Item view (agent %u): item %u has no model", m_agentId, m_itemId);
        return;
    }
    // After SetModel the code works through m_model, and the local handle is given up.
    SetModel(model);
    HandleClose(model);
    ModelPlaySequence(m_model, ITEM_VIEW_SEQUENCE, 3);
    PlaceItemModel();
}

// The facing is made level by a zero height part: (0, 1) becomes (0, 1, 0). It is needed after a
// build, which set the position alone, and after a drop, when the model comes off the carrier.
void IAgentView::CItemView::PlaceItemModel() {
    if (!m_model)
        return;
    const MathVec3 forward = {m_facingDir.x, m_facingDir.y, 0.0f};
    ModelSetPosition(m_model, &m_position, &forward);
}

// Final step of three paths: an unannounced item in the constructor, a drop without a carrier, and
// the end of a carrier's sequence. The marker is kept once made. An item whose data is unknown
// still gets a marker, and the default drop sound.
void IAgentView::CItemView::Land() {
    const ItemCliData* data = ItemViewData(m_itemId);
    if (!m_marker && !(data && (data->flags & ITEM_VIEW_ITEM_FLAG_NO_MARKER))) {
        wchar_t path[4];
        ArchiveFileIdToPath(ITEM_VIEW_FILE_MARKER, path);
        m_marker = ModelCreate(path, &m_position, 2, nullptr);
    }
    ItemViewPlaySound(ItemViewSounds(data ? data->type : ~0u).drop, m_position, false);
    RefreshReserved();
}

// The data flag reserves the item whoever owns it. Otherwise the owner is compared with the
// selected agent, which is 0 while the focus has no view: owner 7 with focus 7 is not reserved,
// but becomes so if agent 7 has no view.
void IAgentView::CItemView::RefreshReserved() {
    const ItemCliData* data = ItemViewData(m_itemId);
    const bool reserved = (data && (data->flags & ITEM_VIEW_ITEM_FLAG_RESERVED)) ||
                          (m_owner && m_owner != AgentViewGetSelectedAgent());
    SetFlags(AV_FLAG_NO_PROXIMITY_LABEL, reserved);
}

// With a carrier running, a second call changes nothing but the shown flag, so the landing happens
// once, from OnTrigger. Without animation, or when a step of the carrier's setup fails, the item
// lands within this call.
void IAgentView::CItemView::StartDrop(bool animate) {
    SetFlags(ITEM_VIEW_FLAG_SHOWN, true);
    if (animate && !m_carrier) {
        wchar_t path[4];
        ArchiveFileIdToPath(ITEM_VIEW_FILE_CARRIER, path);
        m_carrier = ModelCreate(path, &m_position, 2, nullptr);
        // A carrier that failed to load gives the same AV_SEQ_NONE as one without a sequence, so a
        // single test covers both.
        const uint32_t index = m_carrier ? AvSeqPickVariant(m_carrier, 0, 0) : AV_SEQ_NONE;
        if (index != AV_SEQ_NONE) {
            ModelPlaySequenceIndex(m_carrier, index, 0);
            if (m_model)
                ModelLink(m_carrier, m_model, ITEM_VIEW_KEY_CARRIER, 0);
            float duration = AvSeqDuration(m_carrier, index);
            // A length the trigger queue cannot order lands the item at once.
            if (!(duration >= 0.0f) || !isfinite(duration))
                duration = 0.0f;
            // Once the trigger is queued the drop belongs to OnTrigger, and the carrier must stay
            // open until then. If it cannot be queued, the link is undone and the code falls
            // through to an immediate landing.
            if (AvTriggerCreateForAgent(TRIGGER_TYPE_ITEM_DROP, duration, 0, nullptr, m_agentId))
                return;
            if (m_model)
                ModelUnlink(m_carrier, m_model, ITEM_VIEW_KEY_CARRIER);
        }
        // Closed directly instead of through the deferred list, because this carrier was created
        // in this same call and has not been drawn.
        if (m_carrier) {
            HandleClose(m_carrier);
            m_carrier = nullptr;
        }
    }
    if (!m_carrier)
        Land();
}

// A drop trigger that finds no carrier has nothing left to land and is ignored. The model is
// unlinked before the carrier is given up, then set back to the view's own position, since it had
// been riding on the carrier's point.
void IAgentView::CItemView::OnTrigger(CTrigger* trigger) {
    if (trigger->type != TRIGGER_TYPE_ITEM_DROP || !m_carrier)
        return;
    if (m_model)
        ModelUnlink(m_carrier, m_model, ITEM_VIEW_KEY_CARRIER);
    ItemViewClose(&m_carrier);
    PlaceItemModel();
    Land();
}

// The owner is stored before the refreshes so that they read the new one. A hidden item skips the
// reserved state, because Land works it out when the item comes down.
void IAgentView::CItemView::SetOwner(unsigned agentId) {
    if (agentId == m_owner)
        return;
    m_owner = agentId;
    AvSelectRefreshAgent(m_agentId);
    if (m_flags & ITEM_VIEW_FLAG_SHOWN)
        RefreshReserved();
}

// Works in the middle of a drop too: the old model leaves the carrier before it is released, and
// the new one takes its place on the same point. If the build fails, the carrier runs on empty.
void IAgentView::CItemView::RefreshModel() {
    if (m_model) {
        if (m_carrier)
            ModelUnlink(m_carrier, m_model, ITEM_VIEW_KEY_CARRIER);
        ReleaseModel();
    }
    BuildModel();
    if (m_carrier && m_model)
        ModelLink(m_carrier, m_model, ITEM_VIEW_KEY_CARRIER, 0);
}

// While a pick-up is waiting the request is dropped, and ItemViewPickUpDone removes the view
// later. Otherwise this object is deleted inside the call, so no member may be touched after it.
void IAgentView::CItemView::Remove() {
    if (!(m_flags & ITEM_VIEW_FLAG_PICKED_UP))
        ManagerRemoveView(this);
}

// Besides holding off Remove, the flag stops Update and makes TestFlags refuse the view, so it no
// longer turns up in mask queries although it is still drawn.
void IAgentView::CItemView::PickUp(unsigned pickerAgent) {
    s_itemViewPickUps.Add({m_agentId, pickerAgent});
    m_flags |= ITEM_VIEW_FLAG_PICKED_UP;
}

void IAgentView::CItemView::GetSelectStyle(bool targeted, SelectStyle* style) {
    style->color = targeted ? ITEM_VIEW_SELECT_TARGETED : ITEM_VIEW_SELECT_PLAIN;
    style->art = 1;
}

void IAgentView::CItemView::GetLabel(Label* primary, Label* secondary) {
    // An owner that is no longer active does not reserve the item, so the label counts as the
    // viewer's own in three cases: no owner, an inactive owner, or the focus as owner.
    const bool ownerActive = m_owner && AgentIsActive(m_owner);
    const bool mine = !ownerActive || m_owner == AgentViewGetSelectedAgent();
    // The names need the item's full detail, which the server may send
    // after the item itself: no label until it has.
    if (!ItemViewData(m_itemId) || !ItemCliIsDetailHigh(m_itemId)) {
        *primary = Label{};
        if (secondary)
            *secondary = Label{};
        return;
    }
    const uint32_t colour = mine ? 0u : ITEM_VIEW_GREY;
    *primary = Label{(uintptr_t)ItemCliGetItemDetail(m_itemId, mine ? ITEM_VIEW_STYLE_MINE : ITEM_VIEW_STYLE_OTHERS, 0),
                     1, colour, colour, 0};
    if (!secondary)
        return;
    const wchar_t* text = ItemCliGetItemInfoText(m_itemId, ITEM_VIEW_STYLE_MINE, 0);
    // An owner found inactive is forgotten here, so a later RefreshReserved no longer counts it.
    // This happens when the secondary label is asked for, not with the primary one alone.
    if (!ownerActive) {
        m_owner = 0;
    } else {
        uint32_t def = 0;
        void* user = nullptr;
        const wchar_t* name = nullptr;
        // The name query is made for character agents alone; with another kind of owner, or no
        // name, the info text stays without the reserved line.
        if (AgentGetDefInfo(m_owner, &def, &user) && def == QV_AGENTDEF_CHAR)
            name = CharCliGetAgentName(m_owner);
        if (name) {
            // With an info text the reserved line follows it after a separator; without one it
            // stands by itself.
            text = text ? TextAppendIdArgs(TextAppendId(text, ITEM_VIEW_TEXT_SEPARATOR), ITEM_VIEW_TEXT_RESERVED_FOR,
                                           (unsigned)TEXT_PARAM_CODED1, name, 0u)
                        : TextEncodeIdArgs(ITEM_VIEW_TEXT_RESERVED_FOR, (unsigned)TEXT_PARAM_CODED1, name, 0u);
        }
    }
    secondary->text = (uintptr_t)text;
    secondary->color = 0;
    secondary->word = 0;
}

void IAgentView::CItemView::Update(float elapsed) {
    if (!(m_flags & ITEM_VIEW_FLAG_PICKED_UP))
        IAgentView::Update(elapsed);
}

bool IAgentView::CItemView::IntersectRay(const float origin[3], const float dir[3], float* distance) {
    if (!m_opacity)
        return false;
    // Small items get a larger target than their model: radius 20 and height 10 are tested as a
    // cylinder of radius 30 and height 25.
    const float height = fmaxf(Height(), 25.0f);
    return AvRayCylinder(m_position, Radius() * 1.5f, height, MathVec3{origin[0], origin[1], origin[2]},
                         MathVec3{dir[0], dir[1], dir[2]}, distance);
}

// A false return makes the manager record an empty model range for the view. Culled items leave
// before UpdateFade, so their fade is not advanced here. In cinematic mode two item types are
// drawn and the others are left out.
bool IAgentView::CItemView::CollectModels(bool culled, float elapsed, TArray<HGrModel>* models) {
    if (culled)
        return false;
    if (ManagerTestFlags(MANAGER_FLAG_CINEMATIC)) {
        const ItemCliData* data = ItemViewData(m_itemId);
        if (!data || (data->type != ITEM_VIEW_CINEMATIC_TYPE_A && data->type != ITEM_VIEW_CINEMATIC_TYPE_B))
            return false;
    }
    UpdateFade();
    if (!(m_flags & ITEM_VIEW_FLAG_SHOWN) || !m_opacity)
        return false;
    // During a drop the carrier is drawn in the model's stead; the item's model is linked to it
    // and is not submitted separately.
    if (HModel drawn = m_carrier ? m_carrier : m_model)
        ModelDraw(drawn, elapsed, models, 0);
    if (m_marker)
        ModelDraw(m_marker, elapsed, models, 0);
    m_flags |= AV_FLAG_PICKABLE;
    return true;
}

// The weight is set to 0 whatever the answer. With the reserved bit in the mask, an item owned by
// active agent 12 is refused while the selected agent is 7, but accepted once agent 12 is
// inactive.
unsigned IAgentView::CItemView::TestFlags(unsigned mask, float* weight) {
    if (weight)
        *weight = 0.0f;
    if (!(mask & AGENT_VIEW_TYPE_ITEM) || (m_flags & ITEM_VIEW_FLAG_PICKED_UP))
        return 0;
    if (!(mask & ITEM_VIEW_MASK_RESERVED))
        return 1;
    return m_owner && AgentIsActive(m_owner) && m_owner != AgentViewGetSelectedAgent() ? 0 : 1;
}

// ---- module ----

IAgentView::CItemView* ItemViewCast(IAgentView* view) {
    // A null view passes through as null, which is why the forwarding functions below test the
    // result and not their argument.
    return view && view->ViewType() == AGENT_VIEW_TYPE_ITEM ? dynamic_cast<IAgentView::CItemView*>(view) : nullptr;
}

IAgentView::CItemView* ItemViewFind(unsigned agentId) {
    return ItemViewCast(ManagerFindItemAgent(agentId));
}

IAgentView* ItemViewCreate(unsigned agentId, unsigned itemId) {
    return new IAgentView::CItemView(agentId, itemId);
}

void ItemViewAnnounce(unsigned itemAgent) {
    s_itemViewAnnounced.Add(itemAgent);
}

void ItemViewUnannounce(unsigned itemAgent) {
    for (unsigned i = 0; i < s_itemViewAnnounced.Count(); ++i) {
        if (s_itemViewAnnounced[i] == itemAgent) {
            s_itemViewAnnounced[i] = s_itemViewAnnounced[s_itemViewAnnounced.Count() - 1];
            s_itemViewAnnounced.Truncate(s_itemViewAnnounced.Count() - 1);
            return;
        }
    }
}

void ItemViewStartDrop(IAgentView* itemView, bool animate) {
    if (CItemView* view = ItemViewCast(itemView))
        view->StartDrop(animate);
}

void ItemViewSetOwner(IAgentView* view, unsigned agentId) {
    if (CItemView* item = ItemViewCast(view))
        item->SetOwner(agentId);
}

unsigned ItemViewGetItemId(IAgentView* view) {
    CItemView* item = ItemViewCast(view);
    return item ? item->m_itemId : 0;
}

void ItemViewRefreshModel(IAgentView* view) {
    if (CItemView* item = ItemViewCast(view))
        item->RefreshModel();
}

void ItemViewRemove(IAgentView* view) {
    if (CItemView* item = ItemViewCast(view))
        item->Remove();
}

void ItemViewPickUp(IAgentView* view, unsigned pickerAgent) {
    if (CItemView* item = ItemViewCast(view))
        item->PickUp(pickerAgent);
}

void ItemViewPickUpDone(unsigned pickerAgent) {
    for (unsigned i = 0; i < s_itemViewPickUps.Count();) {
        // The pair is copied because its slot is overwritten by the last entry. The index then
        // stays put: taking slot 0 out of A, B, C leaves C, B, and C must still be looked at.
        const ItemViewPickUpPair pair = s_itemViewPickUps[i];
        if (pair.picker != pickerAgent) {
            ++i;
            continue;
        }
        s_itemViewPickUps[i] = s_itemViewPickUps[s_itemViewPickUps.Count() - 1];
        s_itemViewPickUps.Truncate(s_itemViewPickUps.Count() - 1);
        CItemView* view = ItemViewFind(pair.item);
        // The item's view may be gone by now; its pair is dropped all the same.
        if (!view)
            continue;
        if (pickerAgent == AgentViewGetSelectedAgent()) {
            const ItemCliData* data = ItemViewData(view->m_itemId);
            ItemViewPlaySound(ItemViewSounds(data ? data->type : ~0u).pickUp, view->Position(), true);
            FrameBroadcastMessage(AV_UI_ITEM_PICKED_UP, view->m_itemId, 0);
        }
        // The pair is already out of the list, so clearing the flag spares the destructor its
        // search. The sound and the message come first because they read the view, which is
        // deleted on the next line.
        view->SetFlags(ITEM_VIEW_FLAG_PICKED_UP, false);
        ManagerRemoveView(view);
    }
}

void ItemViewRefresh(IAgentView* view) {
    CItemView* item = ItemViewCast(view);
    if (item && (item->Flags() & ITEM_VIEW_FLAG_SHOWN))
        item->RefreshReserved();
}

unsigned ItemViewDropSound(unsigned itemType) {
    return ItemViewSounds(itemType).drop;
}

unsigned ItemViewPickUpSound(unsigned itemType) {
    return ItemViewSounds(itemType).pickUp;
}

unsigned ItemViewAnnouncedCount() {
    return s_itemViewAnnounced.Count();
}

unsigned ItemViewPickUpCount() {
    return s_itemViewPickUps.Count();
}

// The manager's shutdown calls this before it removes the views, so the destructor of an item
// still waiting finds an empty list.
void ItemViewShutdown() {
    s_itemViewAnnounced.Clear();
    s_itemViewPickUps.Clear();
}
