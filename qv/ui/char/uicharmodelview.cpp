// The character model view.  The composite gives the model; the view picks
// its idle animations, fades it and collects what it draws.
#include "qv/ui/char/uicharmodelview.h"

#include <math.h>
#include <string.h>

#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/gr/grbound.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdlseq.h"
#include "qv/char/chardata.h"
#include "qv/composite/composite.h"
#include "qv/const/constitem.h"
#include "qv/const/constitemcolor.h"
#include "qv/ui/uicharmodel.h"

namespace {

// Borrowed pointer, no reference is taken. The destructor clears it when the preview itself goes
// away, so it does not outlive its object.
UiCharModel* s_charModelPreview = nullptr;

// Starter item types dressed on a character without its own equipment:
// chest, legs, hands and feet.
const unsigned CHAR_MODEL_STARTER_TYPES[UI_CHAR_MODEL_STARTER_SLOTS] = {1, 2, 3, 4};
// Used by UiCharModelPlaySequence when list 1 itself has been emptied; the same hash is what the
// constructor puts into list 1.
const uint32_t CHAR_MODEL_LIST1_IDLE = 0x8985FC38;

// Each entry is a duplicate made in UiCharModelUpdate, so it is closed exactly once here. Lists
// filled by Update or UiCharModelCollectModels receive these same handles without a further
// duplicate, so callers must not keep using them past the next release.
void CharModelReleaseModels(UiCharModel* m) {
    for (HGrModel model : m->m_models)
        HandleClose(model);
    m->m_models.Clear();
}

// Does nothing without a model. The placement stays in the object, and UiCharModelSetAppearance
// applies it again to a newly created model.
void CharModelPlace(UiCharModel* m) {
    if (m->m_model)
        ModelSetPosition(m->m_model, &m->m_position, &m->m_facing);
}

}  // namespace

UiCharModel::UiCharModel() {
    // A zero leaves the list empty: lists 0 and 2 start without a group, and playing them falls
    // back to the first group of list 1.
    static const uint32_t s_initial[UI_CHAR_MODEL_LISTS] = {0, 0x8985FC38, 0, 0x7F6FAA22, 0xC2420D5A, 0xD0EB63A4,
                                                            0x372E7A83};
    for (unsigned i = 0; i < UI_CHAR_MODEL_LISTS; ++i) {
        m_sequence[i] = TArray<uint32_t>(64);
        if (s_initial[i])
            m_sequence[i].Add(s_initial[i]);
    }
}

UiCharModel::~UiCharModel() {
    // The controlled player is reset before the composite is closed below, so it does not keep a
    // closed handle.
    if (s_charModelPreview == this) {
        CompositeSetControlledPlayer(nullptr);
        s_charModelPreview = nullptr;
    }
    CharModelReleaseModels(this);
    if (m_linked) {
        // Undoes the link under the same file key that UiCharModelLinkFile used. Both handles must
        // still be open here, so this comes before either is closed.
        if (m_model)
            ModelUnlink(m_model, m_linked, ModelGetFileKey(m_linked));
        HandleClose(m_linked);
        m_linked = nullptr;
    }
    if (m_composite)
        HandleClose(m_composite);
    if (m_model)
        HandleClose(m_model);
    m_composite = nullptr;
    m_model = nullptr;
}

UiCharModel* UiCharModelCreate() {
    return new UiCharModel();
}

UiCharModel* UiCharModelGetPreview() {
    return s_charModelPreview;
}

void UiCharModelSetAppearance(UiCharModel* m, uint32_t appearance) {
    m->m_appearance = appearance;
    // When the composite takes the word in place, the model, its running sequence, the placement
    // and the collected models all stay as they are. The first call has no composite and goes on
    // to create one.
    if (m->m_composite && CompositeSetAppearance(m->m_composite, appearance, nullptr))
        return;
    if (m->m_composite)
        HandleClose(m->m_composite);
    const float position[3] = {m->m_position.x, m->m_position.y, m->m_position.z};
    HModel model = nullptr;
    m->m_composite = CompositePlayerCreate(UI_CHAR_MODEL_COMPOSITE_FLAGS, 0, appearance, position, &model, nullptr);
    if (!model)
        // The composite data lacks a skeleton for this look: the character
        // stays without a figure rather than ending the program.
        LogMsg(LOG_SEVERITY_WARNING, "UiCharModel: no model for appearance 0x%08X", appearance);
    // The handle registered before was closed above, so the new one has to be passed on.
    if (s_charModelPreview == m)
        CompositeSetControlledPlayer(m->m_composite);
    // A replacement starts its sequence without a crossfade and is drawn once with a zero step and
    // no output list; a first model just starts playing. The member is set before the play call
    // because UiCharModelPlaySequence works on m_model.
    if (m->m_model) {
        HandleClose(m->m_model);
        m->m_model = model;
        if (model) {
            UiCharModelPlaySequence(m, 1, MODEL_SEQ_NO_CROSSFADE);
            ModelDraw(model, 0, nullptr, 0);
        }
    } else {
        m->m_model = model;
        if (model)
            UiCharModelPlaySequence(m, 1, 0);
    }
    CharModelPlace(m);
    // The collected entries came from the former model. Until the next update the list is empty,
    // and UiCharModelGetHeightRange gives zeros.
    CharModelReleaseModels(m);
}

void UiCharModelUpdate(UiCharModel* m, float seconds, TArray<HGrModel>* outModels) {
    CharModelReleaseModels(m);
    if (!m->m_model)
        return;
    if (m->m_opacity != m->m_targetOpacity) {
        // Four units per second make a full fade last a quarter of a second. The step is cut off
        // at the target: from 0.9 towards 1 with seconds 0.05 the sum 1.1 becomes exactly 1, so
        // the exact comparisons of opacities here and below work.
        const float step = 4.0f * seconds;
        if (m->m_opacity < m->m_targetOpacity)
            m->m_opacity = m->m_opacity + step < m->m_targetOpacity ? m->m_opacity + step : m->m_targetOpacity;
        else
            m->m_opacity = m->m_opacity - step > m->m_targetOpacity ? m->m_opacity - step : m->m_targetOpacity;
        ModelSetOpacity(m->m_model, (uint8_t)lroundf(m->m_opacity * 255.0f));
    }
    m->m_time += seconds;
    // The time has already advanced, but a pending random start is kept until the model is visible
    // again.
    if (m->m_opacity == 0)
        return;
    float step = seconds;
    if (m->m_flags & UI_CHAR_MODEL_FLAG_RANDOM_START) {
        m->m_flags &= ~UI_CHAR_MODEL_FLAG_RANDOM_START;
        // The factor runs from 0 to 0.49, so the start lies in the first half of the sequence: a
        // draw of 25 with a duration of 4 seconds gives 1 second. It replaces the frame's own
        // step. The duration comes from the last UiCharModelPlaySequence.
        step = (float)(RandUnsigned() % 50) * 0.01f * m->m_duration;
        m->m_time = step;
    }
    TArray<HGrModel> drawn(64);
    ModelDraw(m->m_model, step, &drawn, 0);
    for (HGrModel model : drawn)
        m->m_models.Add((HGrModel)HandleDuplicate(model));
    if (outModels)
        outModels->Append(m->m_models.Ptr(), m->m_models.Count());
}

void UiCharModelPlaySequence(UiCharModel* m, unsigned list, uint32_t flags) {
    if (list >= UI_CHAR_MODEL_LISTS) {
        AssertFail("list < arrsize(m_sequence)", __FILE__, __LINE__);
        return;
    }
    if (!m->m_model)
        return;
    // The choice is made twice: first a group name from the list, then a sequence within the group
    // the model has under that name.
    const TArray<uint32_t>& names = m->m_sequence[list];
    uint32_t name;
    if (names.Count())
        name = names[RandUnsigned() % names.Count()];
    else
        name = m->m_sequence[1].Count() ? m->m_sequence[1][0] : CHAR_MODEL_LIST1_IDLE;
    uint32_t count = 0, first = 0;
    ModelGetSequenceRange(m->m_model, name, &count, &first);
    // A range with first 10 and count 3 gives an index from 10 to 12. A model without the group
    // plays its sequence 0.
    const uint32_t index = count ? first + RandUnsigned() % count : 0;
    ModelSequenceInfo info = {};
    ModelQuerySequence(m->m_model, index, &info);
    m->m_duration = info.duration;
    m->m_sequenceIndex = index;
    m->m_time = 0;
    ModelPlaySequenceIndex(m->m_model, index, flags);
}

void UiCharModelSetSequenceList(UiCharModel* m, unsigned list, unsigned count, const uint32_t* hashes) {
    if (list >= UI_CHAR_MODEL_LISTS) {
        AssertFail("list < arrsize(m_sequence)", __FILE__, __LINE__);
        return;
    }
    // Null hashes pass a count of 0 whatever count says. The running sequence is not touched; the
    // list matters at the next play call.
    m->m_sequence[list].Set(hashes, hashes ? count : 0);
}

void UiCharModelRandomizeStart(UiCharModel* m) {
    m->m_flags |= UI_CHAR_MODEL_FLAG_RANDOM_START;
}

void UiCharModelSetPlacement(UiCharModel* m, const MathVec3* position, const MathVec3* facing) {
    m->m_position = *position;
    m->m_facing = *facing;
    CharModelPlace(m);
}

// The flag lives in the model, not in this object, so after changing m_highlight or getting a new
// model the caller has to call this again.
void UiCharModelSetHighlight(UiCharModel* m) {
    if (!m->m_model)
        return;
    if (CModel* model = ModelResolve(m->m_model)) {
        if (m->m_highlight)
            model->m_state |= UI_CHAR_MODEL_HIGHLIGHT_FLAG;
        else
            model->m_state &= ~(uint32_t)UI_CHAR_MODEL_HIGHLIGHT_FLAG;
    }
}

void UiCharModelSetItem(UiCharModel* m, unsigned compositeId, unsigned color, unsigned flags) {
    if (!m->m_composite) {
        AssertFail("m_composite", __FILE__, __LINE__);
        return;
    }
    CompositeSetItem(m->m_composite, compositeId, color, flags);
}

void UiCharModelClearItems(UiCharModel* m) {
    if (m->m_composite)
        CompositeClearComponents(m->m_composite);
}

// The old items are removed first, so a set or profession that is refused below leaves the
// character undressed.
void UiCharModelDressStarter(UiCharModel* m, unsigned set, unsigned colorHint) {
    UiCharModelClearItems(m);
    unsigned colors[16];
    unsigned count = 0;
    bool hinted = false;
    // The offered colours end at the first slot that gives 0, or after 16 of them, the size of the
    // array.
    for (unsigned slot = 0; count < 16; ++slot) {
        const unsigned color = ConstItemColorGetSlotColor(slot);
        if (!color)
            break;
        colors[count++] = color;
        hinted = hinted || color == colorHint;
    }
    // With no colours offered the hint is used unchecked, which also keeps the modulo from
    // dividing by zero.
    const unsigned color = hinted || !count ? colorHint : colors[RandUnsigned() % count];
    if (!m->m_composite)
        return;
    const unsigned profession = CharDataGetSlotValue(CHAR_SLOT_PROFESSION, m->m_appearance);
    if (!set || set > MISSION_CHAPTER_COUNT || profession >= CHAR_PROFESSIONS) {
        // The chapter comes from a character's stored summary.
        LogMsg(LOG_SEVERITY_WARNING, "UiCharModel: no starter equipment for set %u, profession %u", set,
               profession);
        return;
    }
    for (unsigned type : CHAR_MODEL_STARTER_TYPES)
        if (const unsigned item = ConstItemGetStarter(set, profession, type, nullptr))
            CompositeSetItem(m->m_composite, item, color, 0);
}

void UiCharModelSetEquipValue(UiCharModel* m, uint32_t value, unsigned slot) {
    if (slot >= UI_CHAR_MODEL_EQUIP_SLOTS) {
        AssertFail("slot < arrsize(m_equipValues)", __FILE__, __LINE__);
        return;
    }
    // Tested before the value is stored, so a call without a figure leaves m_equipValues
    // unchanged.
    if (!m->m_composite || !m->m_model) {
        AssertFail("m_composite && m_model", __FILE__, __LINE__);
        return;
    }
    m->m_equipValues[slot] = value;
    UiCharModelApplyEquipSlot(m->m_composite, m->m_model, m->m_equipValues, nullptr, slot, 0);
}

void UiCharModelLinkFile(UiCharModel* m, unsigned fileId) {
    if (m->m_linked) {
        AssertFail("!m_linked", __FILE__, __LINE__);
        return;
    }
    if (!m->m_model)
        return;
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    const MathVec3 origin = {0, 0, 0};
    HModel linked = ModelCreate(path, &origin, 0, nullptr);
    if (!linked)
        return;
    // A model that is not ready at once is closed and m_linked stays null, so a later call may try
    // again.
    if (ModelIsReady(linked)) {
        m->m_linked = linked;
        ModelLink(m->m_model, linked, ModelGetFileKey(linked), 0);
    } else {
        HandleClose(linked);
    }
}

void UiCharModelGetAttachPoints(UiCharModel* m, uint32_t pointId, TArray<MathVec3>* positions,
                                TArray<MathVec3>* directions) {
    if (m->m_model && ModelIsReady(m->m_model))
        ModelGetActionPoints(m->m_model, pointId, positions, directions);
}

float UiCharModelGetScale(UiCharModel* m) {
    return m->m_model ? ModelGetScale(m->m_model) : 1.0f;
}

void UiCharModelGetHeightRange(UiCharModel* m, float out[2], float* outHeight) {
    out[0] = out[1] = 0;
    if (outHeight)
        *outHeight = 0;
    if (!m->m_composite || !m->m_model || !ModelIsReady(m->m_model) || !m->m_models.Count())
        return;
    // Clears the height field of the word, so that the heights 8 and 7 can be put in while the
    // rest of the look stays.
    const uint32_t base = m->m_appearance & ~CharDataAppearancePack(CHAR_SLOT_HEIGHT, 0xFFFFFFFFu);
    float h8 = 0, h7 = 0;
    CompositeSetAppearance(m->m_composite, base | CharDataAppearancePack(CHAR_SLOT_HEIGHT, 8), &h8);
    CompositeSetAppearance(m->m_composite, base | CharDataAppearancePack(CHAR_SLOT_HEIGHT, 7), &h7);
    // The two calls above changed the composite just to read their scales; this one puts the
    // character's real look back.
    CompositeSetAppearance(m->m_composite, m->m_appearance, nullptr);
    float reach = 0, zRange[2] = {0, 0};
    GrBoundModelsAroundPoint(m->m_models.Count(), m->m_models.Ptr(), &m->m_position, &reach, zRange);
    const float height = zRange[1] - zRange[0];
    // Models without bounding spheres give an empty range: no height.
    if (!(height > 0) || !isfinite(height))
        return;
    const float scale = ModelGetScale(m->m_model);
    if (!(scale > 0))
        return;
    // Dividing by the current scale gives the unscaled height. With a drawn height of 90, a scale
    // of 0.9 and h8 of 0.8 the result is 80.
    out[0] = h8 * height / scale;
    out[1] = h7 * height / scale;
    if (outHeight)
        *outHeight = height;
}

void UiCharModelCollectModels(UiCharModel* m, TArray<HGrModel>* out) {
    if (!out) {
        AssertFail("out", __FILE__, __LINE__);
        return;
    }
    out->Append(m->m_models.Ptr(), m->m_models.Count());
}

// Works before the composite exists too: UiCharModelSetAppearance registers the new composite for
// the preview model.
void UiCharModelSetPreview(UiCharModel* m) {
    s_charModelPreview = m;
    CompositeSetControlledPlayer(m->m_composite);
}
