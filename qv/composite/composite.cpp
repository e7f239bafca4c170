// Composites: the base class every composite shares (main model, link
// models for held items at four action points, nine item slots with their
// costume substitutions), monster composites, the handle functions and the
// per-frame update pump.
//
// Changes never rebuild at once: they mark links invalid (or, on a player
// composite, components dirty) and list the composite for the next
// CompositeUpdate, which runs each listed composite's update and keeps
// those that are not complete yet.
#include "qv/composite/compint.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grtex.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdltex.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constcostume.h"
#include "qv/const/constitemcolor.h"
#include "qv/mission/cli/missionclock.h"

namespace {

// Action point keys of links 0-3.
const uint32_t s_actionPoint[COMPOSITE_LINKS] = {0x0932B878, 0x5F19EA9B, 0x00009A20, 0x002AE38F};

enum : unsigned {
    LINK_MODEL_FLAGS = MODEL_CREATE_NO_IMPOSTOR,
    COMPOSITE_IDS_MAX = 8,
    MONSTER_PROFESSION = 11,
    BLIT_MASK_ALPHA = 4,
    BLIT_TINTED = 3,
    SLOT_HAT = 4,
    SLOT_COSTUME_BODY = 7,
    SLOT_COSTUME_HAT = 8,
};

// The two global lists, each a ring through its sentinel.
struct CompositeList {
    // An empty ring is the sentinel pointing at itself, so Append and Remove need no null checks
    // for the first or last element. The constructor must therefore run before any link is added.
    CompositeLink head;
    unsigned count = 0;
    CompositeList() { head.prev = head.next = &head; }
    void Append(CompositeLink* link) {
        link->prev = head.prev;
        link->next = &head;
        head.prev->next = link;
        head.prev = link;
        ++count;
    }
    void Remove(CompositeLink* link) {
        // A link outside any ring is left alone, which keeps count right when a composite is
        // removed twice or was never listed. The test cannot tell the two lists apart, so a link
        // must only be passed to the list it was appended to.
        if (!link->Linked())
            return;
        link->prev->next = link->next;
        link->next->prev = link->prev;
        // Clearing both pointers marks the link as unlisted. CompositeUpdate relies on this when
        // it asks Linked() after an update.
        link->prev = link->next = nullptr;
        --count;
    }
};

// Holds each composite from its constructor to its destructor, while s_update holds just those
// with changes pending. A composite can be in both at once because it carries a separate link for
// each.
CompositeList s_all;
CompositeList s_update;
// Carries a reference of its own, taken and dropped in CompositeSetControlledPlayer.
// CompositeResolve and CompositeControlledPlayer hand the pointer out without adding another.
CIComposite* s_controlledPlayer = nullptr;

// The links of an item type (bit i = link i).
unsigned LinksOfType(unsigned type) {
    // Type 32 is the one case that occupies two links, 0 and 1, with the same slot. Types that are
    // not listed give an empty set, so applying such an item lists the composite but links no
    // model.
    switch (type) {
    case 5: case 12: case 15: case 35:
        return 0x1;
    case 1: case 2: case 6: case 22: case 26: case 27: case 28: case 36: case 42:
        return 0x2;
    case 16:
        return 0x4;
    case 24:
        return 0x8;
    case 32:
        return 0x3;
    default:
        return 0;
    }
}

// The scale of a link model: the main model's file scale, or, for a file
// scale of 1, the main model's height against 72 units when it lies
// outside 48-96, kept within 0.8-1.2.
float LinkScale(HModel main) {
    float s = ModelGetFileScale(main);
    // A file scale of 0 counts as 1 and so goes on to the height test. Any other value than 0 or 1
    // is returned as it is, without limits.
    if (s == 0.0f)
        s = 1.0f;
    if (s != 1.0f)
        return s;
    float x = 0, y = 0, z = 0;
    ModelGetFilePoint(main, 0, &x, &y, &z);
    const float h = (y - z) * ModelGetScale(main);
    // Heights of 48 to 96 inclusive keep scale 1. Outside that band the quotient is already below
    // 0.667 or above 1.333, so the limits decide: a height of 40 gives 0.556 and becomes 0.8, and
    // 100 gives 1.389 and becomes 1.2.
    if (h < 48.0f || h > 96.0f) {
        s = h / 72.0f;
        s = s < 0.8f ? 0.8f : (s > 1.2f ? 1.2f : s);
    }
    return s;
}

// Dyes a link model's armour texture, through its mask when it has one.
void DyeLinkModel(HModel model, const ItemCliData& data) {
    // Both results are handles this function must close, and either can be null. Each path below
    // closes what it received, including a mask that came without a texture.
    HGrTexture texture = nullptr, mask = nullptr;
    ModelGetBlitTexture(model, 1, &texture, &mask);
    if (!texture) {
        LogMsg(LOG_SEVERITY_WARNING,
               "Linked item specifies a custom color but uses a model file %xthat does not define an armor texture.",
               data.fileId);
        if (mask)
            HandleClose(mask);
        return;
    }
    // With a mask, the dye goes onto a duplicate so that the original keeps its undyed pixels as
    // the base for the final blit. Without one, work is the texture itself, which is dyed in place
    // and must be closed only once.
    HGrTexture work = mask ? GrTextureDuplicate(texture) : texture;
    ConstColorTransform t;
    ConstItemColorGetTransform(data.dyeColor, data.flags, data.material, &t);
    GrTextureAdjustColors(work, t.offset, t.contrast, t.hue, t.saturation, t.luminance);
    if (mask) {
        // The order matters: the mask is put into the dyed copy first, and only then is the copy
        // painted over the original. Swapping the two blits would paint the copy before it carries
        // the mask.
        GrTextureBlt(work, Coord2u{0, 0}, mask, BLIT_MASK_ALPHA);
        GrTextureBlt(texture, Coord2u{0, 0}, work, BLIT_TINTED);
        HandleClose(work);
        HandleClose(mask);
    }
    HandleClose(texture);
}

}  // namespace

// ---- base class ----

CIComposite::CIComposite() {
    // Slot 0 is a valid slot, so a zeroed table would claim that all four links show it. The
    // marker value says that a link has no slot.
    memset(m_linkSlot, COMPOSITE_LINK_NONE, sizeof(m_linkSlot));
    m_allLink.owner = this;
    m_updateLink.owner = this;
    s_all.Append(&m_allLink);
}

// Held models are unlinked while the main model's handle is still open, and their own handles are
// closed after that. A composite without a main model skips the unlinking, since nothing was ever
// linked.
CIComposite::~CIComposite() {
    if (m_model) {
        for (unsigned i = 0; i < COMPOSITE_LINKS; ++i)
            if (m_linkModels[i])
                ModelUnlink(m_model, m_linkModels[i], s_actionPoint[i]);
        HandleClose(m_model);
        m_model = nullptr;
    }
    for (HModel& link : m_linkModels) {
        if (link)
            HandleClose(link);
        link = nullptr;
    }
    // The last composite to go also empties the shared caches, so they do not outlive their users.
    s_all.Remove(&m_allLink);
    if (!s_all.count)
        CompositeCacheClear();
    // A composite may die with changes still pending. Left in the ring, its link would have
    // CompositeUpdate walk into freed memory.
    s_update.Remove(&m_updateLink);
    if (m_refCount)
        AssertFail("!m_refCount", __FILE__, __LINE__);
}

// Requires a filled slot, because the links follow from the type of the stored item. Callers that
// may meet an empty slot test fileId first; otherwise this asserts and gives no links.
unsigned CIComposite::GetSlotLinks(unsigned slot) const {
    if (slot >= COMPOSITE_SLOTS) {
        AssertFail("slot < arrsize(m_slotItemData)", __FILE__, __LINE__);
        return 0;
    }
    if (!m_slotItemData[slot].fileId) {
        AssertFail("GetSlotItemData(slot).fileId", __FILE__, __LINE__);
        return 0;
    }
    return LinksOfType(m_slotItemData[slot].type);
}

uint32_t CIComposite::GetSlotClassFlags(unsigned slot) {
    if (slot >= COMPOSITE_SLOTS || !m_slotItemData[slot].fileId)
        return 0;
    const unsigned links = GetSlotLinks(slot);
    if (!links)
        return 0;
    unsigned link = 0;
    // The set is not empty here, so the search ends. It finds the lowest link: an item of type 32
    // has links 0x3 and is answered from link 0.
    while (!(links & (1u << link)))
        ++link;
    return m_linkModels[link] ? ModelGetDataFlags(m_linkModels[link]) : 0;
}

// Expects the slot's new data to be stored already, since the links are worked out from it. A link
// that another slot held passes to this one, so the slot applied last is the one shown.
void CIComposite::ApplySlot(unsigned slot) {
    const unsigned links = GetSlotLinks(slot);
    for (unsigned i = 0; i < COMPOSITE_LINKS; ++i) {
        if (links & (1u << i)) {
            m_linkSlot[i] = (uint8_t)slot;
            m_linkInvalid |= 1u << i;
        }
    }
    MarkForUpdate();
}

// Must run while the old item data is still in the slot, because its type tells which links to
// free. The models themselves stay linked until RebuildLinks handles the invalid bits.
void CIComposite::RemoveSlot(unsigned slot) {
    const unsigned links = GetSlotLinks(slot);
    for (unsigned i = 0; i < COMPOSITE_LINKS; ++i) {
        if (links & (1u << i)) {
            m_linkSlot[i] = COMPOSITE_LINK_NONE;
            m_linkInvalid |= 1u << i;
        }
    }
    MarkForUpdate();
}

// Looks for links by the slot they show, not by item type, so it also accepts an empty slot
// without asserting. A new colour rebuilds the whole link model, as the dye is painted into the
// model's texture when it is created.
void CIComposite::ApplySlotColors(unsigned slot) {
    for (unsigned i = 0; i < COMPOSITE_LINKS; ++i)
        if (m_linkSlot[i] == slot)
            m_linkInvalid |= 1u << i;
    MarkForUpdate();
}

// RebuildLinks reports completion each time, so with this version a composite leaves the update
// list after one pass.
bool CIComposite::Update() {
    return RebuildLinks();
}

// A refusal makes RebuildLinks close the new model and leave the link empty. The link's invalid
// bit is used up all the same, so it must be marked again for another try.
bool CIComposite::AcceptLinkModel(HModel) {
    return true;
}

// The value 11 lies just outside the 1-10 range that SetSlotItem tests, which keeps monster
// composites out of the costume rule.
unsigned CIComposite::GetProfession() {
    return MONSTER_PROFESSION;
}

void CIComposite::MarkForUpdate() {
    // Removing first prevents a double entry when several changes arrive before one update; a
    // composite already listed simply moves to the end.
    s_update.Remove(&m_updateLink);
    s_update.Append(&m_updateLink);
}

bool CIComposite::RebuildLinks() {
    // The mask is shifted down as the links are walked, so bit 0 always belongs to link i. With
    // 0x5, link 0 is rebuilt, link 1 skipped and link 2 rebuilt, after which the mask is 0. Each
    // continue still passes through the shift, so a link that could not be built is not retried by
    // itself.
    for (unsigned i = 0; m_linkInvalid; ++i, m_linkInvalid >>= 1) {
        if (!(m_linkInvalid & 1))
            continue;
        // The old model goes before anything is known about the new one, so an emptied slot or a
        // missing file leaves the link bare instead of showing the previous item.
        if (m_linkModels[i]) {
            if (m_model)
                ModelUnlink(m_model, m_linkModels[i], s_actionPoint[i]);
            HandleClose(m_linkModels[i]);
            m_linkModels[i] = nullptr;
        }
        const unsigned slot = m_linkSlot[i];
        if (slot == COMPOSITE_LINK_NONE)
            continue;
        if (slot >= COMPOSITE_SLOTS) {
            AssertFail("slot < arrsize(m_slotItemData)", __FILE__, __LINE__);
            continue;
        }
        const ItemCliData& data = m_slotItemData[slot];
        // A file still downloading shows nothing until the slot is applied
        // again.
        if (!m_model || !data.fileId || !CompositeModelFilePresent(data.fileId))
            continue;
        wchar_t path[4];
        CompositeFilePath(data.fileId, path);
        const MathVec3 origin = {0, 0, 0};
        HModel link = ModelCreate(path, &origin, LINK_MODEL_FLAGS, nullptr);
        if (!link) {
            AssertFail("*modelPtr", __FILE__, __LINE__);
            continue;
        }
        if (!AcceptLinkModel(link)) {
            HandleClose(link);
            continue;
        }
        ModelSetScale(link, LinkScale(m_model));
        ModelLink(m_model, link, s_actionPoint[i], 0);
        // From here the composite owns the handle; the next rebuild of this link or the destructor
        // closes it. The paths that give up earlier never store a handle, so a non-null entry
        // means a model that was linked.
        m_linkModels[i] = link;
        if (!ConstItemColorIsIdentity(data.dyeColor, data.flags))
            DyeLinkModel(link, data);
    }
    return true;
}

void CIComposite::SetSlotItem(unsigned slot, unsigned itemId, unsigned colour) {
    if (slot >= COMPOSITE_SLOTS) {
        AssertFail("slot < arrsize(m_slotItemId)", __FILE__, __LINE__);
        return;
    }
    // The windows and views pass items the item client knows; one it has
    // dropped meanwhile empties the slot.
    if (itemId && !ItemCliValidate(itemId)) {
        LogMsg(LOG_SEVERITY_WARNING, "CompositeSetSlotItem: item %u is not known; slot %u emptied", itemId, slot);
        itemId = 0;
    }
    const ItemCliData none = {};
    const ItemCliData& item = itemId ? ItemCliGetData(itemId) : none;

    // 1. The costume rule (player professions 1-10 only).
    bool costumeChanged = false;
    const unsigned p = GetProfession();
    // The range test also makes p - 1 a valid zero-based index, 0 to 9, for the costume lookups
    // below.
    if (p > 0 && p < 11) {
        unsigned costume = 0;
        switch (slot) {
        case 2: case 3: case 5: case 6:
            // These four armour slots take their look from the costume in slot 7. The table turns
            // the slot into a costume part: 5 gives 0, 3 gives 1, 6 gives 2 and 2 gives 3. For
            // slot 6 and profession 4 the lookup is part 2, index 3.
            if (m_slotItemId[SLOT_COSTUME_BODY]) {
                const unsigned set = ConstCostumeBodyFind(m_slotItemData[SLOT_COSTUME_BODY].fileId, 0);
                if (set) {
                    static const unsigned s_part[COMPOSITE_SLOTS] = {0, 0, 3, 1, 0, 0, 2, 0, 0};
                    costume = ConstCostumeGetBody(set, s_part[slot], p - 1);
                }
            }
            break;
        case SLOT_HAT:
            if (m_slotItemId[SLOT_COSTUME_HAT]) {
                const unsigned set = ConstCostumeHatFind(m_slotItemData[SLOT_COSTUME_HAT].fileId, 0);
                if (set)
                    costume = ConstCostumeGetHat(set, p - 1);
            }
            break;
        case SLOT_COSTUME_BODY: case SLOT_COSTUME_HAT:
            costume = item.fileId;
            break;
        default:
            break;
        }
        // False only if the slot had no costume file and still has none. Setting the same costume
        // again thus counts as a change, so a new dye on a costume slot skips the colour shortcut
        // below and reaches the slots that depend on it.
        costumeChanged = costume != m_slotCostumeFileId[slot] || costume != 0;
        m_slotCostumeFileId[slot] = costume;
    }

    // 2. Nothing to show.
    if (!itemId && !m_slotCostumeFileId[slot]) {
        if (m_slotItemId[slot] || costumeChanged) {
            // RemoveSlot reads the item type, so it has to come before the memset. The refresh
            // comes after the item id is cleared, so that the dependent slots find no costume and
            // go back to their own items.
            if (m_slotItemData[slot].fileId)
                RemoveSlot(slot);
            memset(&m_slotItemData[slot], 0, sizeof(m_slotItemData[slot]));
            m_slotItemId[slot] = 0;
            if (costumeChanged)
                RefreshCostumeSlots(slot);
        }
        return;
    }

    // 3. The new slot data.
    ItemCliData data = item;
    // The costume replaces the item's file but keeps its type. A covered slot ignores the colour
    // argument and takes dye and material from its costume slot; only the costume slots themselves
    // accept a colour here.
    if (m_slotCostumeFileId[slot]) {
        data.fileId = m_slotCostumeFileId[slot];
        data.flags |= COMPOSITE_COSTUME_FLAGS;
        if (slot == SLOT_HAT) {
            data.dyeColor = m_slotItemData[SLOT_COSTUME_HAT].dyeColor;
            data.material = m_slotItemData[SLOT_COSTUME_HAT].material;
        } else if (slot == SLOT_COSTUME_BODY || slot == SLOT_COSTUME_HAT) {
            if (colour)
                data.dyeColor = (uint16_t)colour;
        } else {
            data.dyeColor = m_slotItemData[SLOT_COSTUME_BODY].dyeColor;
            data.material = m_slotItemData[SLOT_COSTUME_BODY].material;
        }
    } else if (colour) {
        data.dyeColor = (uint16_t)colour;
        data.flags |= ITEM_FLAG_CUSTOM_COLOR;
    }

    // 4-5. The same item: only what changed.
    const ItemCliData& stored = m_slotItemData[slot];
    // The exclusive or leaves the custom colour bit set only if old and new differ in it, so
    // gaining or losing a custom colour counts even when the dye value is equal. It is computed
    // before the stored data is overwritten, since stored refers to that same slot.
    const bool colourChanged = ((data.flags ^ stored.flags) & ITEM_FLAG_CUSTOM_COLOR) || data.dyeColor != stored.dyeColor;
    // An identical call returns without listing the composite, so repeating the same equipment
    // costs no rebuild.
    if (itemId == m_slotItemId[slot] && !costumeChanged) {
        if (!colourChanged)
            return;
        m_slotItemData[slot] = data;
        ApplySlotColors(slot);
        return;
    }

    // 6. Another item (or the costume changed).
    if (m_slotItemData[slot].fileId)
        RemoveSlot(slot);
    m_slotItemId[slot] = itemId;
    m_slotItemData[slot] = data;
    ApplySlot(slot);
    // Comes last because the dependent slots copy dye and material from the data just stored in
    // this slot.
    if (costumeChanged)
        RefreshCostumeSlots(slot);
}

// Calls back into SetSlotItem with each slot's current item, which makes it look up its costume
// again. The recursion stops after one level, since the slots refreshed are 2 to 6 and this
// function does nothing for those. Passing colour 0 gives a slot that is no longer covered its
// item's own dye.
void CIComposite::RefreshCostumeSlots(unsigned slot) {
    if (slot == SLOT_COSTUME_BODY) {
        static const unsigned s_bodySlots[] = {5, 3, 6, 2};
        for (unsigned s : s_bodySlots)
            SetSlotItem(s, m_slotItemId[s], 0);
        if (MissionCliGetNamedValue("CostumeRefreshFix", 1))
            SetSlotItem(SLOT_HAT, m_slotItemId[SLOT_HAT], 0);
    } else if (slot == SLOT_COSTUME_HAT) {
        SetSlotItem(SLOT_HAT, m_slotItemId[SLOT_HAT], 0);
    }
}

// ---- handles ----

CIComposite* CompositeResolve(HComposite composite, bool orControlled) {
    // The result is a borrowed pointer with no reference added, so it must not be kept beyond the
    // call without AddRef. A null handle asserts unless the caller allows the controlled player
    // and there is one.
    if (!composite) {
        if (orControlled && s_controlledPlayer)
            return s_controlledPlayer;
        AssertFail("composite", __FILE__, __LINE__);
        return nullptr;
    }
    CIComposite* object = static_cast<CIComposite*>(HandleGetObject(composite, COMPOSITE_ACCESS_KEY));
    if (!object)
        AssertFail("ptr", __FILE__, __LINE__);
    return object;
}

HComposite CompositeMakeHandle(CIComposite* composite) {
    // The access key must be the one CompositeResolve passes to HandleGetObject.
    return (HComposite)HandleCreate(composite, composite->IsPlayer() ? "HCompositePlayer" : "HComposite",
                                    COMPOSITE_ACCESS_KEY);
}

CIComposite* CompositeControlledPlayer() {
    return s_controlledPlayer;
}

unsigned CompositeGetCount() {
    return s_all.count;
}

unsigned CompositeGetPendingCount() {
    return s_update.count;
}

// ---- monster composites ----

namespace {

HComposite MakeMonster(HModel model, HModel* outModel) {
    if (!model)
        AssertFail("model", __FILE__, __LINE__);
    CICompositeMonster* composite = new CICompositeMonster;
    // The composite takes over the caller's model handle and closes it in its destructor. The
    // handle given out through outModel is a separate duplicate that its receiver has to close.
    composite->m_model = model;
    HComposite handle = CompositeMakeHandle(composite);
    if (outModel)
        *outModel = model ? (HModel)HandleDuplicate(model) : nullptr;
    return handle;
}

}  // namespace

HComposite CompositeCreateMonster(unsigned fileId, unsigned extraGeometryId, const MathVec3* position, HModel* model,
                                  float* scale) {
    HComposite handle = MakeMonster(CompositeCreateMonsterModel(fileId, extraGeometryId, position), model);
    if (scale)
        *scale = 1.0f;
    return handle;
}

HComposite CompositeCreateForClass(uint32_t agentId, uint32_t classId, const MathVec3* position, HModel* model,
                                   float* scale) {
    HModel created = MonsterModelCacheGet(agentId, classId, position);
    // The percentage is the top byte of the appearance word: 0x50 there is 80 and gives scale 0.8.
    // Values from 6 up to 255 are used as they are, so the scale can reach 2.55.
    unsigned percent = CharCliGetPlayerAppearance(agentId) >> 24;
    // A percentage this small would shrink the model to nothing and make
    // the model system refuse its scale.
    if (percent <= 5) {
        LogMsg(LOG_SEVERITY_WARNING, "CompositeCreateForClass: agent %u has scale %u%%; 100%% used", agentId,
               percent);
        percent = 100;
    }
    const float s = (float)percent * 0.01f;
    if (percent != 100 && created)
        ModelSetScale(created, s);
    if (scale)
        *scale = s;
    return MakeMonster(created, model);
}

// ---- queries and changes ----

HModel CompositeGetModel(HComposite composite) {
    CIComposite* c = CompositeResolve(composite, false);
    return c && c->m_model ? (HModel)HandleDuplicate(c->m_model) : nullptr;
}

void CompositeSetSlotItem(HComposite composite, unsigned slot, unsigned itemId, unsigned colour) {
    if (CIComposite* c = CompositeResolve(composite, false))
        c->SetSlotItem(slot, itemId, colour);
}

unsigned CompositeGetSlotItem(HComposite composite, unsigned slot) {
    CIComposite* c = CompositeResolve(composite, false);
    if (!c)
        return 0;
    if (slot >= COMPOSITE_SLOTS) {
        AssertFail("slot < arrsize(m_slotItemId)", __FILE__, __LINE__);
        return 0;
    }
    return c->m_slotItemId[slot];
}

HModel CompositeGetSlotModel(HComposite composite, unsigned slot) {
    CIComposite* c = CompositeResolve(composite, false);
    if (!c)
        return nullptr;
    if (slot >= COMPOSITE_SLOTS) {
        AssertFail("equipSlot < ITEM_EQUIP_SLOTS", __FILE__, __LINE__);
        return nullptr;
    }
    // Returns the lowest matching link, so an item on links 0 and 1 gives the model of link 0.
    // After a slot change and before the next CompositeUpdate, the link can already name the new
    // slot while still holding the earlier item's model.
    for (unsigned i = 0; i < COMPOSITE_LINKS; ++i)
        if (c->m_linkSlot[i] == slot && c->m_linkModels[i])
            return (HModel)HandleDuplicate(c->m_linkModels[i]);
    return nullptr;
}

uint32_t CompositeGetSlotClassFlags(HComposite composite, unsigned slot) {
    CIComposite* c = CompositeResolve(composite, false);
    if (!c)
        return 0;
    if (slot >= COMPOSITE_SLOTS) {
        AssertFail("equipSlot < ITEM_EQUIP_SLOTS", __FILE__, __LINE__);
        return 0;
    }
    return c->GetSlotClassFlags(slot);
}

// Reads up to max composite ids of the agent's character; asks for one
// more than it keeps so that only a longer list is called truncated.
unsigned CompositeReadCharacterIds(uint32_t agentId, unsigned* ids, unsigned max) {
    unsigned cursor = 0, count = 0;
    uint32_t id = 0;
    bool more = false;
    while (CharCliCharacterEnumCompositeData(agentId, &cursor, &id)) {
        // The check comes after an id was fetched, so exactly max ids end the loop without a note.
        // With max 8, a ninth id is read, dropped and reported.
        if (count == max) {
            more = true;
            break;
        }
        ids[count++] = id;
    }
    if (more)
        LogMsg(LOG_SEVERITY_NOTE,
               "CharCliCharacterEnumCompositeData() returned more than %u composite ids and the model geometry was "
               "truncated.",
               max);
    return count;
}

void CompositeApplyCharacterGeometry(HComposite composite, uint32_t agentId) {
    if (!agentId) {
        AssertFail("agentId", __FILE__, __LINE__);
        return;
    }
    CIComposite* c = CompositeResolve(composite, false);
    if (!c || !c->m_model)
        return;
    const uint32_t* record = CharCliGetPlayerCharRecord(agentId);
    if (!record || !(record[4] & 0x4))
        return;
    unsigned ids[COMPOSITE_IDS_MAX];
    const unsigned count = CompositeReadCharacterIds(agentId, ids, COMPOSITE_IDS_MAX);
    // With no ids the model keeps its present geometry instead of being given an empty list.
    if (count)
        ModelSetGeometryFileIds(c->m_model, count, ids, nullptr);
}

void CompositeSetControlledPlayer(HComposite composite) {
    CIComposite* next = composite ? CompositeResolve(composite, false) : nullptr;
    // The new reference is taken before the old one is dropped, so setting the same composite
    // again cannot let its count reach zero in between. The global is also switched before
    // Release, so it no longer points at a composite that may be destroyed there.
    if (next)
        next->AddRef();
    CIComposite* previous = s_controlledPlayer;
    s_controlledPlayer = next;
    if (previous)
        previous->Release();
}

void CompositeRefreshItem(unsigned itemId) {
    if (!itemId) {
        AssertFail("itemId", __FILE__, __LINE__);
        return;
    }
    if (!ItemCliValidate(itemId)) {
        LogMsg(LOG_SEVERITY_WARNING, "CompositeRefreshItem: item %u is not known", itemId);
        return;
    }
    const ItemCliData& item = ItemCliGetData(itemId);
    // The loop body changes only slot data, link marks and the s_update ring, so the walk over
    // s_all is not disturbed.
    for (CompositeLink* l = s_all.head.next; l != &s_all.head; l = l->next) {
        CIComposite* c = l->owner;
        for (unsigned slot = 0; slot < COMPOSITE_SLOTS; ++slot) {
            if (c->m_slotItemId[slot] != itemId)
                continue;
            ItemCliData& data = c->m_slotItemData[slot];
            // The copy overwrites everything in the slot, including the costume's file and flags,
            // which is why they are put back right after it.
            data = item;
            if (c->m_slotCostumeFileId[slot]) {
                data.fileId = c->m_slotCostumeFileId[slot];
                data.flags |= COMPOSITE_COSTUME_FLAGS;
                auto follow = [c](unsigned to, unsigned from) {
                    c->m_slotItemData[to].dyeColor = c->m_slotItemData[from].dyeColor;
                    c->m_slotItemData[to].material = c->m_slotItemData[from].material;
                };
                // A costume's new dye must spread to the slots it covers, so they copy it and are
                // marked too. The reverse cases below handle a covered item: its own dye has just
                // been copied in and is replaced by the costume's again.
                if (slot == SLOT_COSTUME_HAT) {
                    follow(SLOT_HAT, SLOT_COSTUME_HAT);
                    if (c->m_slotItemData[SLOT_HAT].fileId)
                        c->ApplySlotColors(SLOT_HAT);
                } else if (slot == SLOT_COSTUME_BODY) {
                    static const unsigned s_bodySlots[] = {5, 3, 6, 2};
                    for (unsigned s : s_bodySlots) {
                        follow(s, SLOT_COSTUME_BODY);
                        if (c->m_slotItemData[s].fileId)
                            c->ApplySlotColors(s);
                    }
                } else if (slot == SLOT_HAT) {
                    follow(SLOT_HAT, SLOT_COSTUME_HAT);
                } else if (slot == 2 || slot == 3 || slot == 5 || slot == 6) {
                    follow(slot, SLOT_COSTUME_BODY);
                }
            }
            c->ApplySlotColors(slot);
        }
    }
}

void CompositeUpdate() {
    CompositeLink* l = s_update.head.next;
    while (l != &s_update.head) {
        // Saved beforehand because Remove clears the link's pointers once the update is complete.
        // A link that stays listed reads its neighbour afresh afterwards, since the update may
        // have altered the ring.
        CompositeLink* next = l->next;
        CIComposite* c = l->owner;
        // The update may not destroy the composite: hold it meanwhile.
        c->AddRef();
        if (c->Update())
            s_update.Remove(l);
        next = l->Linked() ? l->next : next;
        // Must follow the last use of l, which is a member of the composite: this may drop the
        // final reference and destroy both.
        c->Release();
        l = next;
    }
}

void CompositeReleaseAll() {
    CompositeSetControlledPlayer(nullptr);
    // Needed even though the destructor of the last composite clears the caches, because other
    // composites may still be alive here.
    CompositeCacheClear();
}
