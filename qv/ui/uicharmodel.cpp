// Character models in interface views.
//
// The light: one zone with two directional lights, shared by every view
// that holds it (reference count).  Its strength is halved under the
// models' material variant, read at each acquisition.
//
// The idle pose: each item type tries the idle sequences of seven pose
// letters in its own order, then the generic idle, then the model's first
// sequence.
#include "qv/ui/uicharmodel.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/model/mdlseq.h"
#include "engine/model/mdltex.h"
#include "qv/composite/composite.h"
#include "qv/item/cli/itemcli.h"

namespace {

enum : unsigned {
    UI_CHAR_MODEL_NO_ITEM = 46,             // the item type of empty hands
    UI_CHAR_MODEL_GENERIC_IDLE = 0x33E46F23,
    UI_CHAR_MODEL_PLAY_LOOP = 18,
    UI_CHAR_MODEL_PLAY_ONCE = 16,
};

// One static instance serves every view. It starts zeroed, and viewParam lies outside the
// reference count: acquiring and releasing the light leave it as it was.
struct CharLight {
    unsigned refCount;
    HGrLightZone zone;
    HGrLight lights[2];
    uint32_t materialVariant;
    uint32_t viewParam;
};
CharLight s_charLight;
unsigned& s_charLightRefCount = s_charLight.refCount;

// The scale multiplies the directional intensity here but goes to GrLightSetAmbient as a separate
// argument. A failed creation yields null, which the caller stores in its slot without a further
// test.
HGrLight MakeLight(HGrLightZone zone, uint32_t colour, float intensity, uint32_t ambient, float scale,
                   const MathVec3& direction) {
    HGrLight light = GrLightCreateInZone(zone, GR_LIGHT_DIRECTIONAL, &colour, intensity * scale);
    if (!light)
        return nullptr;
    GrLightSetAmbient(light, &ambient, scale);
    GrLightSetDirection(light, &direction, 0);
    return light;
}

}  // namespace

void UiCharModelLightAcquire() {
    // Read before the count is tested, so later holders refresh the stored variant too. The
    // strength of the existing lights still comes from the acquisition that made them.
    s_charLight.materialVariant = ModelGetMaterialVariant();
    // The count rises even if the zone cannot be created below, so each acquisition needs its
    // release whatever the outcome.
    if (s_charLightRefCount++)
        return;
    // Under a material variant the first light gets 0.347 * 0.5 = 0.1735, without one the full
    // 0.347.
    const float s = s_charLight.materialVariant ? 0.5f : 1.0f;
    s_charLight.zone = GrLightZoneCreate(0);
    if (!s_charLight.zone)
        return;
    s_charLight.lights[0] = MakeLight(s_charLight.zone, 0xFF86A4D1, 0.347f, 0xFF706262, s,
                                      MathVec3{0.2194650f, -0.8458410f, 0.4843080f});
    s_charLight.lights[1] =
        MakeLight(s_charLight.zone, 0xFFFFCD7D, 0.323232f, 0xFF000000, s, MathVec3{0.0f, -1.0f, 0.0f});
}

void UiCharModelLightRelease() {
    if (!s_charLightRefCount) {
        AssertFail("s_charLightRefCount", __FILE__, __LINE__);
        return;
    }
    if (--s_charLightRefCount)
        return;
    // Slots are nulled after closing because an acquisition that fails to create its zone returns
    // before writing them; they would otherwise keep closed handles.
    for (HGrLight& light : s_charLight.lights) {
        HandleCloseSafe(light);
        light = nullptr;
    }
    HandleCloseSafe(s_charLight.zone);
    s_charLight.zone = nullptr;
}

void UiCharModelLightApply(unsigned count, const HGrModel* models) {
    if (!count || !models || !s_charLightRefCount) {
        AssertFail("count && models", __FILE__, __LINE__);
        return;
    }
    GrModelBindLightZone(count, models, s_charLight.zone);
}

HGrLightZone UiCharModelLightGetZone() {
    return s_charLightRefCount ? s_charLight.zone : nullptr;
}

void UiCharModelSetViewParam(uint32_t value) {
    s_charLight.viewParam = value;
}

uint32_t UiCharModelGetViewParam() {
    return s_charLight.viewParam;
}

// ---- idle pose ----

uint32_t UiCharModelIdleSequenceId(char letter) {
    // 23 letters: k counts as j, v as q, z as x; the ids run a-j, l-u, w, x, y.
    if (letter == 'k')
        letter = 'j';
    else if (letter == 'v')
        letter = 'q';
    else if (letter == 'z')
        letter = 'x';
    // The letter must be 'a' to 'z' in lower case; nothing here checks it. For 'w' the position is
    // 22, less one for k and one for v, which gives 20 and the id 0x8985FC39.
    unsigned pos = (unsigned)(letter - 'a');
    if (letter > 'k')
        --pos;      // after k
    if (letter > 'v')
        --pos;      // after v
    return 0x8985FC25u + pos;
}

// Each string holds seven letters, most preferred first, and UiCharModelPlayIdleOfType walks it to
// the terminator. Type 46, the empty hands, has no case of its own and takes the default order
// starting with 'u'.
const char* UiCharModelIdleOrder(unsigned itemType) {
    switch (itemType) {
        case 1:
        case 2:
        case 12:
        case 27:
            return "wstuhcr";
        case 5:
            return "bswuhcr";
        case 6:
            return "phbuscr";
        case 15:
            return "hbwsucr";
        case 22:
            return "rswcubh";
        case 24:
            return "stuhbcr";
        case 26:
            return "crswuhb";
        case 28:
            return "tsrcubh";
        case 32:
            return "dswtuhc";
        case 35:
            return "yhcwsur";
        case 36:
            return "atrswch";
        default:
            return "usthbcr";
    }
}

void UiCharModelPlayIdle(HModel model, unsigned itemId, bool loop) {
    UiCharModelPlayIdleOfType(model, itemId ? (unsigned)ItemCliGetData(itemId).type : (unsigned)UI_CHAR_MODEL_NO_ITEM,
                              loop);
}

// The first letter with a sequence in the model wins. Type 5 tries 'b', then 's', and so on; a
// model that has only the 's' idle plays that one.
void UiCharModelPlayIdleOfType(HModel model, unsigned type, bool loop) {
    uint32_t index = 0;     // the model's first sequence when no idle is found
    bool found = false;
    for (const char* letter = UiCharModelIdleOrder(type); *letter && !found; ++letter) {
        uint32_t count = 0, first = 0;
        // A count of zero means the model lacks this sequence, so first is used only when count is
        // not zero.
        ModelGetSequenceRange(model, UiCharModelIdleSequenceId(*letter), &count, &first);
        if (count) {
            index = first;
            found = true;
        }
    }
    if (!found) {
        uint32_t count = 0, first = 0;
        ModelGetSequenceRange(model, UI_CHAR_MODEL_GENERIC_IDLE, &count, &first);
        if (count)
            index = first;
    }
    // This takes an index within the model, not a sequence id, which is why the range lookups
    // above come first.
    ModelPlaySequenceIndex(model, index, loop ? UI_CHAR_MODEL_PLAY_LOOP : UI_CHAR_MODEL_PLAY_ONCE);
}

// ---- equipment slots ----

namespace {

enum : unsigned {
    SLOT_MAIN_HAND = 0,
    SLOT_OFF_HAND = 1,
};

// An id that fails validation becomes 0, so the composite and the idle pose both treat the slot as
// empty.
unsigned ExistingItem(unsigned itemId) {
    return itemId && ItemCliValidate(itemId) ? itemId : 0;
}

void PlayIdleIfModel(HModel model, unsigned itemId, unsigned flags) {
    if (model)
        UiCharModelPlayIdle(model, itemId, (flags & UI_CHAR_MODEL_EQUIP_LOOP_IDLE) != 0);
}

}  // namespace

void UiCharModelApplyEquipSlot(HComposite composite, HModel model, const uint32_t* itemIds, const uint32_t* dyes,
                               unsigned slot, unsigned flags) {
    if (!itemIds || slot >= COMPOSITE_SLOTS) {
        AssertFail("itemIds && slot < COMPOSITE_SLOTS", __FILE__, __LINE__);
        return;
    }
    auto dye = [dyes](unsigned s) { return dyes ? (unsigned)dyes[s] : 0u; };
    // These flags win over the equipment array: the slot is emptied even when itemIds names an
    // item for it.
    if ((slot == 4 && (flags & UI_CHAR_MODEL_EQUIP_EMPTY_SLOT4)) ||
        (slot == 7 && (flags & UI_CHAR_MODEL_EQUIP_EMPTY_SLOT7)) ||
        (slot == 8 && (flags & UI_CHAR_MODEL_EQUIP_EMPTY_SLOT8))) {
        CompositeSetSlotItem(composite, slot, 0, 0);
        return;
    }
    if (slot != SLOT_MAIN_HAND && slot != SLOT_OFF_HAND) {
        CompositeSetSlotItem(composite, slot, ExistingItem(itemIds[slot]), dye(slot));
        return;
    }
    // Both hands are read whichever of them was asked for, since a two-handed main item also
    // decides what the off hand shows.
    const unsigned mainItem = ExistingItem(itemIds[SLOT_MAIN_HAND]);
    const unsigned offItem = ExistingItem(itemIds[SLOT_OFF_HAND]);
    if (mainItem && (ItemCliGetData(mainItem).flags & ITEM_FLAG_TWO_HANDED)) {
        CompositeSetSlotItem(composite, SLOT_OFF_HAND, 0, 0);
        CompositeSetSlotItem(composite, SLOT_MAIN_HAND, mainItem, dye(SLOT_MAIN_HAND));
        PlayIdleIfModel(model, mainItem, flags);
        return;
    }
    CompositeSetSlotItem(composite, SLOT_OFF_HAND, offItem, dye(SLOT_OFF_HAND));
    CompositeSetSlotItem(composite, SLOT_MAIN_HAND, mainItem, dye(SLOT_MAIN_HAND));
    // With slot 0 the main hand alone sets the pose, and an empty one gives the empty-hands idle.
    // With slot 1 the off hand's idle is started first, then replaced by the main item's if there
    // is one.
    PlayIdleIfModel(model, slot == SLOT_MAIN_HAND ? mainItem : offItem, flags);
    if (slot == SLOT_OFF_HAND && mainItem)
        PlayIdleIfModel(model, mainItem, flags);
}
