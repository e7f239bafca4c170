// Character models in interface views: the light they share and the idle
// pose for what they hold.
#pragma once
#include <stdint.h>

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HModel__;
typedef HModel__* HModel;
struct HGrLightZone__;
typedef HGrLightZone__* HGrLightZone;
struct HComposite__;
typedef HComposite__* HComposite;

// The light of the interface's character models, made by the first view
// that acquires it and destroyed when the last releases it.
void UiCharModelLightAcquire();
void UiCharModelLightRelease();
// Binds the light to the models of a view (a light must be held).
void UiCharModelLightApply(unsigned count, const HGrModel* models);
// The light's zone while one is held, else null.
HGrLightZone UiCharModelLightGetZone();
// One view parameter kept for the interface's model views.
void UiCharModelSetViewParam(uint32_t value);
uint32_t UiCharModelGetViewParam();

// Plays the idle pose for the held item (0: none); loop: keep repeating it.
void UiCharModelPlayIdle(HModel model, unsigned itemId, bool loop);
// The same for an item type (46: empty hands).
void UiCharModelPlayIdleOfType(HModel model, unsigned itemType, bool loop);
// The idle sequence id of the letter of a pose ('a' to 'z').
uint32_t UiCharModelIdleSequenceId(char letter);
// The order in which the idle poses are tried for an item type.
const char* UiCharModelIdleOrder(unsigned itemType);

// Flags of UiCharModelApplyEquipSlot.
enum : unsigned {
    UI_CHAR_MODEL_EQUIP_EMPTY_SLOT4 = 0x1,
    UI_CHAR_MODEL_EQUIP_LOOP_IDLE = 0x2,
    UI_CHAR_MODEL_EQUIP_EMPTY_SLOT7 = 0x4,
    UI_CHAR_MODEL_EQUIP_EMPTY_SLOT8 = 0x8,
};
// Dresses one slot of a character model's composite from an equipment
// array (one item id per composite slot; dyes one value per slot, or null
// for 0).  Slots 0 (main hand) and 1 (off hand) are applied together: a
// main-hand item held in both hands empties the off hand.  The model (may
// be null) takes the idle pose of what its hands hold.
void UiCharModelApplyEquipSlot(HComposite composite, HModel model, const uint32_t* itemIds, const uint32_t* dyes,
                               unsigned slot, unsigned flags);
