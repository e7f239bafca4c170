// The character model view: the animated figure of one character outside
// the game world.  Character select makes one per listed character, the
// pre-game scene stands them in its row of slots, the selector cards draw
// them into their pictures and character creation previews with one.  It
// wraps a player composite built from the packed appearance word, plays
// random idle animations out of named sequence groups, fades in and out
// and hands over the renderer models to draw each frame.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/mathutil.h"

struct HModel__;
typedef HModel__* HModel;
struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HComposite__;
typedef HComposite__* HComposite;

enum : unsigned {
    UI_CHAR_MODEL_LISTS = 7,                // animation lists
    UI_CHAR_MODEL_EQUIP_SLOTS = 9,
    UI_CHAR_MODEL_STARTER_SLOTS = 4,
    UI_CHAR_MODEL_FLAG_RANDOM_START = 0x1,  // m_flags: random time at the next update
    UI_CHAR_MODEL_HIGHLIGHT_FLAG = 0x4,     // the model flag the highlight sets
    UI_CHAR_MODEL_CARD_POINT = 39456,       // the action point the cards read
    UI_CHAR_MODEL_COMPOSITE_FLAGS = 3,      // creation flags of the composite
};

// Reference-counted: Create gives a count of 0 and the creator adds the
// first reference (AddRef); the last Release deletes the object.
class UiCharModel : public CRefObject {
public:
    UiCharModel();
    ~UiCharModel() override;

    uint32_t m_appearance = 0;
    HComposite m_composite = nullptr;
    uint32_t m_flags = 0;
    MathVec3 m_facing = {0, 1, 0};
    TArray<HGrModel> m_models{64};          // each entry holds its own handle
    uint32_t m_highlight = 0;
    uint32_t m_equipValues[UI_CHAR_MODEL_EQUIP_SLOTS] = {};
    HModel m_linked = nullptr;
    HModel m_model = nullptr;
    float m_targetOpacity = 1.0f;
    float m_opacity = 1.0f;
    MathVec3 m_position = {0, 0, 0};
    TArray<uint32_t> m_sequence[UI_CHAR_MODEL_LISTS];
    float m_time = 0;
    float m_duration = 0;
    uint32_t m_sequenceIndex = 0;
};

UiCharModel* UiCharModelCreate();

// Takes the appearance word: in place when the composite accepts it,
// otherwise with a new composite and model (list 1 played from time 0).
// The creator calls it before anything that needs the composite.
void UiCharModelSetAppearance(UiCharModel* m, uint32_t appearance);
// Once per frame: fades, advances the animation by seconds and collects
// the renderer models to draw into m_models, appended to outModels when
// given.  A model faded out is not animated and gives nothing.
void UiCharModelUpdate(UiCharModel* m, float seconds, TArray<HGrModel>* outModels);
// Plays a random sequence of a random group of the list (list 1's first
// group when the list is empty) with the model's play flags.
void UiCharModelPlaySequence(UiCharModel* m, unsigned list, uint32_t flags);
// Replaces an animation list (list below UI_CHAR_MODEL_LISTS) by the hashes.
void UiCharModelSetSequenceList(UiCharModel* m, unsigned list, unsigned count, const uint32_t* hashes);
// The next update starts the animation at a random time.
void UiCharModelRandomizeStart(UiCharModel* m);
void UiCharModelSetPlacement(UiCharModel* m, const MathVec3* position, const MathVec3* facing);
// Applies m_highlight to the model.
void UiCharModelSetHighlight(UiCharModel* m);
// Dresses a composite item (the composite must exist).
void UiCharModelSetItem(UiCharModel* m, unsigned compositeId, unsigned color, unsigned flags);
void UiCharModelClearItems(UiCharModel* m);
// Starter equipment of a set (chapter 1..5) for the appearance's
// profession, dyed colorHint when it is one of the offered dye colours,
// else a random one of them.
void UiCharModelDressStarter(UiCharModel* m, unsigned set, unsigned colorHint);
// Stores one equipment slot's value (slot below 9) and dresses that slot.
void UiCharModelSetEquipValue(UiCharModel* m, uint32_t value, unsigned slot);
// Links the model of an archive file to the character (once).
void UiCharModelLinkFile(UiCharModel* m, unsigned fileId);
// The positions and directions of the model's action points of a key
// (nothing while the model is not ready).
void UiCharModelGetAttachPoints(UiCharModel* m, uint32_t pointId, TArray<MathVec3>* positions,
                                TArray<MathVec3>* directions);
float UiCharModelGetScale(UiCharModel* m);
// The heights of the shortest and tallest character of this look (out[0],
// out[1]) and the drawn height of this one; zeros until the model is
// ready and has been drawn.
void UiCharModelGetHeightRange(UiCharModel* m, float out[2], float* outHeight);
// Appends the models collected at the last update (out must be given).
void UiCharModelCollectModels(UiCharModel* m, TArray<HGrModel>* out);
// This model's composite becomes the program's preview composite.
void UiCharModelSetPreview(UiCharModel* m);
// The preview model, or null.
UiCharModel* UiCharModelGetPreview();
