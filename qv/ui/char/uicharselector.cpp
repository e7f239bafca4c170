// Character selector cards.
#include "qv/ui/char/uicharselector.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdlplace.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constmission.h"
#include "qv/ui/char/uicharmodelview.h"
#include "qv/ui/char/uicharname.h"
#include "qv/ui/char/uicharrename.h"
#include "qv/ui/char/uicharsummary.h"
#include "qv/ui/uicardselect.h"
#include "qv/ui/uictl.h"

namespace {

// Keeps one card per character slot and draws each character's figure into an off-screen texture
// that a carousel child shows. Class messages add, remove, rename and select cards, and a card's
// position in the list is also its index in the carousel, so both sides must change together. On
// each render message, the cards the carousel reports on its path are drawn into a rotating set of
// shared render targets, and the resulting material is sent to the carousel. A choice in the
// carousel goes up to the parent as a notification with the card's name and index. Without render
// target support the cards keep one plain picture.
const unsigned SELECTOR_REGION_TEXTURES[UI_CHAR_SELECTOR_REGIONS] = {
    164400, 164406, 164414, 164418, 164410, 164402, 164422, 164404, 164420, 164408, 164416, 164412, 256676, 256674,
    256670, 256672, 256678, 283980, 283986, 283982, 283984, 293931, 256674, 283984, 164412, 164400, 164400,
};

enum : unsigned {
    SELECTOR_CAPS_RENDER_TARGET = 0x80000,  // device metric 19, bit 19
    SELECTOR_TARGET_MATERIAL_FLAGS = 384,
    SELECTOR_BACKGROUND_FLAGS = 0x1C0,
    SELECTOR_BACKGROUND_SORT = 1,
    SELECTOR_EMPTY_TEXTURE_FLAGS = 32,
    SELECTOR_BAR_TEXTURE_FLAGS = 48,
    SELECTOR_BAR_TEX_OP = 7,
    SELECTOR_BAR_LAYER_FLAGS = 402,
    SELECTOR_BAR_MATERIAL_FLAGS = 0x3E0,
    SELECTOR_CAROUSEL_STYLES = 0x80,
    SELECTOR_VISIBLE_CARDS = 8,
    // Sent to the carousel as the selection when no name is given, and the value reported when the
    // carousel writes no index.
    SELECTOR_NO_INDEX = 0xFFFFFFFFu,
};

// Offsets from the aimed point to the eye. With -z as up, the positive z offset puts the eye
// slightly below the aim. The eye distance is sqrt(77.08² + 27.73²), about 81.9 units.
const float SELECTOR_EYE_OFFSET_Y = 77.07708f;
const float SELECTOR_EYE_OFFSET_Z = 27.72773f;
// Full view angle in radians, about 12 degrees. At the eye distance of 81.9 the view spans 2 *
// 81.9 * tan(0.105), about 17.3 units, which frames a small part of the figure.
const float SELECTOR_FOV = 0.21055f;
const float SELECTOR_FAR = 1000.0f;
// Height to aim at when the figure yields no attach point. It is negative because up is -z.
const float SELECTOR_DEFAULT_TARGET_Z = -60.0f;
const float SELECTOR_BAR_U_CAP = 0.98046875f;

// Counts cards across all selectors. It goes up in SelectorCreateCard, not in the constructor, and
// down in the destructor, so a card made any other way would unbalance it.
unsigned s_selectorLiveCards;

// Builds a one-layer material that the caller must close. A null texture gives a null material, so
// a failed load can be passed straight in and tested once on the result.
HGrMaterial SelectorMaterial(HGrTexture texture, uint32_t materialFlags, unsigned sortOrder) {
    if (!texture)
        return nullptr;
    const unsigned op = 0;
    const uint32_t flags = 0;
    return GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, materialFlags, sortOrder);
}

HGrTexture SelectorArtTexture(unsigned fileId, unsigned flags) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return GrTextureCreateFromFile(path, flags);
}

// One character's card.
struct CharCard {
    // Gives up the background handle and the reference taken on the figure in SelectorCreateCard.
    // m_lastMaterial belongs to the selector and is left alone.
    ~CharCard() {
        HandleCloseSafe(m_background);
        if (m_charModel)
            m_charModel->Release();
        --s_selectorLiveCards;
    }
    HGrModel m_background = nullptr;
    UiCharModel* m_charModel = nullptr;
    // The card's own copy of the record. Its name is the key for select, remove and rename, so a
    // rename has to be written here.
    GcCharSummary m_info = {};
    // Scratch lists, refilled on each draw and kept in the card so their storage can be reused.
    TArray<HGrModel> m_models{64};
    TArray<MathVec3> m_points{21};
    HGrMaterial m_lastMaterial = nullptr;   // the target it last went into (not owned)
};

// Copies the record and takes a reference on the figure, so the card depends on neither the
// caller's record nor the caller's reference. The background is optional: if its art or model
// can't be made, the card is still returned and only a warning is logged.
CharCard* SelectorCreateCard(const GcCharSummary* info, UiCharModel* model) {
    CharCard* card = new CharCard;
    ++s_selectorLiveCards;
    card->m_info = *info;
    card->m_charModel = model;
    model->AddRef();
    // The byte count comes from the record, so it is capped at the size of the summary array to
    // keep the decoder from reading past it.
    const unsigned region =
        UiCharSelectorRegionOf(info->summaryBytes < GC_CHAR_SUMMARY_BYTES ? info->summaryBytes : GC_CHAR_SUMMARY_BYTES,
                               info->summary);
    HGrTexture texture = SelectorArtTexture(UiCharSelectorRegionTexture(region), 0);
    HGrMaterial material = SelectorMaterial(texture, SELECTOR_BACKGROUND_FLAGS, SELECTOR_BACKGROUND_SORT);
    HandleCloseSafe(texture);
    const GrRect rect = {-1, -1, 1, 1};
    if (material) {
        // Depth 0.999 puts the picture behind the figure, and the rectangle from -1 to 1 fills the
        // whole target under the matching orthographic projection below.
        card->m_background = GrBuildRectModel(&rect, 0.999f, 1, material);
        HandleClose(material);
    }
    if (card->m_background) {
        // The background's transforms are bound once, here, with identity view and world.
        // RenderCard relies on this: it adds the background only after binding the figure's
        // models, so the picture doesn't pick up the figure's camera. The pops restore the
        // caller's matrices in reverse order.
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &rect, 1.0f);
        GrModelStoreWorldTransform(card->m_background, 0);
        GrModelBindTransforms(1, &card->m_background);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "UiCharSelector: no background for region %u", region);
    }
    return card;
}

// Field order must match the position plus one texture coordinate format given to GrGeosetCreate,
// since the array is passed as raw vertices.
struct SelectorBarVertex {
    float x, y, z, u, v;
};

// The control behind the selector frame. It owns the cards, the shared render targets with their
// materials, and the plain material; the carousel is a child frame reached by messages.
class CUiCharSelector : public CUiCtl {
public:
    ~CUiCharSelector();
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    void OnBuildContent(uintptr_t record) override;
    void OnShowChanged(uintptr_t shown) override;
    void OnRender(uintptr_t) override { Render(); }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void Render();

    // Parallel to the carousel's cards. A null entry is an empty slot and must stay in place, or
    // later indices would no longer match.
    TArray<CharCard*> m_cards{64};
    HGrMaterial m_emptyMaterial = nullptr;
    // The target used last. It carries over from one render pass to the next, so a card isn't tied
    // to a fixed target.
    uint32_t m_nextTarget = 0;
    HGrMaterial m_targetMaterials[UI_CHAR_SELECTOR_TARGETS] = {};
    HGrTexture m_targets[UI_CHAR_SELECTOR_TARGETS] = {};
    // Nonzero only when every target and its material was created; Render does nothing otherwise.
    uint32_t m_canRender = 0;

private:
    unsigned Carousel() const { return FrameGetChild(m_frameId, UI_CHAR_SELECTOR_CHILD_CAROUSEL); }
    void ReleaseTargets();
    void ClearCards();
    void RenderCard(CharCard* card, unsigned target);
};

// Live selectors, so the free functions at the end can find the object from a frame id. OnCreate
// adds an entry and the destructor removes it.
TArray<CUiCharSelector*> s_selectors{4};

CUiCharSelector* SelectorOf(unsigned frameId) {
    for (CUiCharSelector* s : s_selectors)
        if (s->m_frameId == frameId)
            return s;
    return nullptr;
}

// Materials are closed before the textures they use. The handles are nulled because this also runs
// on a failed OnCreate, and the destructor then calls it again.
void CUiCharSelector::ReleaseTargets() {
    for (unsigned i = 0; i < UI_CHAR_SELECTOR_TARGETS; ++i) {
        HandleCloseSafe(m_targetMaterials[i]);
        HandleCloseSafe(m_targets[i]);
        m_targetMaterials[i] = nullptr;
        m_targets[i] = nullptr;
    }
}

void CUiCharSelector::ClearCards() {
    // Null entries for empty slots are fine here, as deleting a null pointer does nothing.
    for (CharCard* card : m_cards)
        delete card;
    m_cards.Truncate(0);
}

CUiCharSelector::~CUiCharSelector() {
    ClearCards();
    HandleCloseSafe(m_emptyMaterial);
    ReleaseTargets();
    for (unsigned i = 0; i < s_selectors.Count(); ++i) {
        if (s_selectors[i] == this) {
            // Fills the gap with the last entry, so the list's order isn't kept. If this is the
            // last entry, it is copied onto itself and then cut off.
            s_selectors[i] = s_selectors[s_selectors.Count() - 1];
            s_selectors.Truncate(s_selectors.Count() - 1);
            break;
        }
    }
}

// Rendering is all or nothing: one failed target releases the whole set and clears m_canRender,
// since Render cycles through every target without checking for null. The carousel and the plain
// material are created either way.
void CUiCharSelector::OnCreate(uintptr_t) {
    s_selectors.Add(this);
    m_canRender = (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & SELECTOR_CAPS_RENDER_TARGET) ? 1 : 0;
    if (m_canRender) {
        bool failed = !GrDeviceFlush(nullptr);
        for (unsigned i = 0; i < UI_CHAR_SELECTOR_TARGETS && !failed; ++i) {
            m_targets[i] = GrTextureCreateRenderTarget(
                Coord2u{UI_CHAR_SELECTOR_TARGET_SIZE, UI_CHAR_SELECTOR_TARGET_SIZE}, false);
            if (!m_targets[i]) {
                failed = true;
                break;
            }
            // Binding the new target and flushing tests it at once, so an unusable target is found
            // here and not during the first draw.
            GrDeviceSetRenderTarget(nullptr, m_targets[i], false);
            if (!GrDeviceFlush(nullptr)) {
                failed = true;
                break;
            }
            m_targetMaterials[i] = SelectorMaterial(m_targets[i], SELECTOR_TARGET_MATERIAL_FLAGS, 0);
            if (!m_targetMaterials[i])
                failed = true;
        }
        // Runs after failures too, so the device doesn't stay bound to a target that is about to
        // be released.
        GrDeviceSetRenderTarget(nullptr, nullptr, true);
        if (!GrDeviceFlush(nullptr))
            failed = true;
        if (failed) {
            LogMsg(LOG_SEVERITY_WARNING, "UiCharSelector: no render targets; the cards show the plain picture");
            ReleaseTargets();
            m_canRender = 0;
        }
    }
    HGrTexture empty = SelectorArtTexture(UI_CHAR_SELECTOR_EMPTY_TEXTURE, SELECTOR_EMPTY_TEXTURE_FLAGS);
    m_emptyMaterial = SelectorMaterial(empty, SELECTOR_TARGET_MATERIAL_FLAGS, 0);
    HandleCloseSafe(empty);
    UiCardSelectParams params = {0.4f, 0.4f, 0.0f, 1.0f, 1.0f, SELECTOR_VISIBLE_CARDS};
    FrameCreate(m_frameId, SELECTOR_CAROUSEL_STYLES, UI_CHAR_SELECTOR_CHILD_CAROUSEL, UiCardSelectProc, &params,
                nullptr);
    // Asks for the render message that leads to OnRender; the cards are drawn from there.
    FrameRegisterMessage(m_frameId, FRAME_MSG_RENDER);
}

// Handles the selector's own messages and returns false for others. Names are compared with
// UiCharNameCompare, where zero means equal, and the first match wins.
bool CUiCharSelector::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned carousel = Carousel();
    switch (hdr->msgId) {
    case UI_CHAR_SELECTOR_MSG_ADD: {
        const UiCharSelectorSlot* slot = reinterpret_cast<const UiCharSelectorSlot*>(param1);
        CharCard* card = slot && slot->info && slot->model ? SelectorCreateCard(slot->info, slot->model) : nullptr;
        // A null card is added as well when the slot, its record or its figure is missing. The
        // carousel gets a card in both cases, which keeps the indices equal.
        m_cards.Add(card);
        // Each card starts with the plain picture; Render replaces it once the card is drawn.
        UiCardSelectCard add = {1, m_emptyMaterial, 0, 0, 1, 1};
        FrameSendMessage(carousel, UI_CARDSELECT_MSG_ADD, (uintptr_t)&add, 0);
        return true;
    }
    case UI_CHAR_SELECTOR_MSG_CLEAR:
        FrameSendMessage(carousel, UI_CARDSELECT_MSG_CLEAR, 0, 0);
        ClearCards();
        return true;
    case UI_CHAR_SELECTOR_MSG_SELECT: {
        const wchar_t* name = reinterpret_cast<const wchar_t*>(param1);
        uint32_t index = SELECTOR_NO_INDEX;
        if (name) {
            unsigned i = 0;
            for (; i < m_cards.Count(); ++i)
                if (m_cards[i] && !UiCharNameCompare(m_cards[i]->m_info.name, name))
                    break;
            if (i == m_cards.Count())
                return true;    // a name without a card changes nothing
            // With a null name the index stays at SELECTOR_NO_INDEX, and that is what the carousel
            // receives.
            index = i;
        }
        FrameSendMessage(carousel, UI_CARDSELECT_MSG_SET_SELECTED, index, 0);
        return true;
    }
    case UI_CHAR_SELECTOR_MSG_GET_INDEX: {
        uint32_t index = SELECTOR_NO_INDEX;
        FrameSendMessage(carousel, UI_CARDSELECT_MSG_GET_SELECTED, 0, (uintptr_t)&index);
        if (param2)
            *reinterpret_cast<uint32_t*>(param2) = index;
        return true;
    }
    case UI_CHAR_SELECTOR_MSG_REMOVE: {
        const wchar_t* name = reinterpret_cast<const wchar_t*>(param1);
        for (unsigned i = 0; name && i < m_cards.Count(); ++i) {
            if (m_cards[i] && !UiCharNameCompare(m_cards[i]->m_info.name, name)) {
                delete m_cards[i];
                // The slot is emptied, not taken out: removing card 2 of 5 leaves cards 3 and 4 at
                // their indices, and the carousel still has five.
                m_cards[i] = nullptr;
                // The carousel must stop showing the shared target, which will soon hold another
                // card's picture.
                UiCardSelectMaterial set = {i, m_emptyMaterial};
                FrameSendMessage(carousel, UI_CARDSELECT_MSG_SET_MATERIAL, (uintptr_t)&set, 0);
                break;
            }
        }
        return true;
    }
    case UI_CHAR_SELECTOR_MSG_RENAME: {
        const UiCharRenameRecord* record = reinterpret_cast<const UiCharRenameRecord*>(param1);
        for (unsigned i = 0; record && i < m_cards.Count(); ++i) {
            if (m_cards[i] && !UiCharNameCompare(m_cards[i]->m_info.name, record->oldName)) {
                // Only the key changes. The figure, the background and the carousel's card stay as
                // they are.
                UiCharNameCopy(m_cards[i]->m_info.name, UI_CHAR_NAME_CHARS, record->newName, UI_CHAR_NAME_CHARS);
                break;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

void CUiCharSelector::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || n->childId != UI_CHAR_SELECTOR_CHILD_CAROUSEL || n->notifyId != UI_CARDSELECT_NOTIFY_SELECT)
        return;
    const UiCardSelectEvent* event = reinterpret_cast<const UiCardSelectEvent*>(n->param1);
    if (!event)
        return;
    // Checked before the lookup, as an index past the list means the carousel and m_cards have
    // gone out of step.
    if (event->index >= m_cards.Count()) {
        AssertFail("index < m_cards.Count()", __FILE__, __LINE__);
        return;
    }
    const CharCard* card = m_cards[event->index];
    // The name points into the card and is null for an empty slot. The record itself is on the
    // stack, so a receiver must copy what it needs before returning.
    UiCharSelectorChoice choice = {card ? card->m_info.name : nullptr, event->value, event->index};
    FrameNotify(m_frameId, UI_CHAR_SELECTOR_NOTIFY_CHOSEN, (uintptr_t)&choice, 0);
}

void CUiCharSelector::OnShowChanged(uintptr_t shown) {
    if (shown)
        FrameSendMessage(Carousel(), UI_CARDSELECT_MSG_RESTART_FADE, 0, 0);
}

// The bar: three quads of one art in a band along the top edge, 256 units
// tall or the frame's height when the form makes it lower (the band never
// reaches past the strip, over the figure below it), the caps 502 wide
// (half the width each when narrower), the middle stretching the art's
// column at u = 0.98046875.
void CUiCharSelector::OnBuildContent(uintptr_t param) {
    const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param);
    // The bar belongs to content layer 0, so builds that don't ask for that layer add nothing.
    if (!record || !(record->layerMask & 1))
        return;
    const float w = record->width, h = record->height;
    HGrTexture texture = SelectorArtTexture(UI_CHAR_SELECTOR_BAR_TEXTURE, SELECTOR_BAR_TEXTURE_FLAGS);
    const unsigned op = SELECTOR_BAR_TEX_OP;
    const uint32_t layerFlags = SELECTOR_BAR_LAYER_FLAGS;
    HGrMaterial material =
        texture ? GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, SELECTOR_BAR_MATERIAL_FLAGS, 0)
                : nullptr;
    HandleCloseSafe(texture);
    if (!material)
        return;
    // The four vertical edges of the three quads. At a width of 1200 they are 0, 502, 698 and
    // 1200.
    float xs[4] = {0, (float)UI_CHAR_SELECTOR_BAR_CAP, w - UI_CHAR_SELECTOR_BAR_CAP, w};
    float inner = SELECTOR_BAR_U_CAP;
    // True below a width of 1004, where the caps would overlap. At 800 both inner edges move to
    // 400 and the middle quad has no width.
    if (w - UI_CHAR_SELECTOR_BAR_CAP < UI_CHAR_SELECTOR_BAR_CAP) {
        xs[1] = xs[2] = w / 2;
        inner = (w / 2) / UI_CHAR_SELECTOR_BAR_CAP;
    }
    // The right cap runs from the inner column back towards 0, so it is the left cap's art
    // mirrored. Equal values on the inner edges make the middle quad repeat one column.
    const float us[4] = {1.0f / 1024, inner, inner, 0};
    const float band = h < UI_CHAR_SELECTOR_BAR_HEIGHT ? h : (float)UI_CHAR_SELECTOR_BAR_HEIGHT;
    // y grows upwards here, so the band hangs from h down. A frame 300 high has it from 300 to 44;
    // one 200 high has it from 200 to 0.
    const float top = h, bottom = h - band;
    SelectorBarVertex vertices[8];
    for (unsigned k = 0; k < 4; ++k) {
        vertices[2 * k] = {xs[k], top, 0, us[k], 1.0f / 512};
        vertices[2 * k + 1] = {xs[k], bottom, 0, us[k], 511.0f / 512};
    }
    // Two triangles per quad. Even vertices lie on the top edge and odd ones on the bottom, so
    // each quad uses the pairs at its left and right edges.
    uint16_t indices[18] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5};
    HGrGeoset geoset = GrGeosetCreate(8, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 18, indices, 0);
    HGrModel model = nullptr;
    if (geoset) {
        const void* geometry = geoset;
        model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        HandleClose(geoset);
    }
    HandleClose(material);
    if (!model)
        return;
    // An identity world transform leaves the vertices in the frame's own units; the push and pop
    // keep the caller's matrix.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelStoreWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    FrameSetContentModels(m_frameId, 1, &model, 0);
    HandleClose(model);
}

// Draws one figure over its background into the given target. The camera is set first, then the
// figure's models are bound to it, and only then does the device switch targets. Each push of a
// transform or view has its pop at the end.
void CUiCharSelector::RenderCard(CharCard* card, unsigned target) {
    UiCharModel* model = card->m_charModel;
    card->m_points.Truncate(0);
    TArray<MathVec3> directions{21};
    UiCharModelGetAttachPoints(model, UI_CHAR_MODEL_CARD_POINT, &card->m_points, &directions);
    // The camera follows the figure's first card point, so the framing moves with the pose.
    const MathVec3 aim = card->m_points.Count() ? card->m_points[0] : MathVec3{0, 0, SELECTOR_DEFAULT_TARGET_Z};
    const MathVec3 eye = {aim.x, aim.y + SELECTOR_EYE_OFFSET_Y, aim.z + SELECTOR_EYE_OFFSET_Z};
    const MathVec3 up = {0, 0, -1};
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &aim, &up);
    // The frustum rectangle is given at the far distance: tan(0.105275) * 1000 is about 105.7, so
    // it reaches from -105.7 to 105.7 both ways. The square shape suits the square target.
    const float half = tanf(SELECTOR_FOV / 2) * SELECTOR_FAR;
    const GrRect rect = {-half, -half, half, half};
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, SELECTOR_FAR);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    // The level of detail follows the card's eye while it draws; the
    // scene's own view comes back after.
    MathVec3 look = {aim.x - eye.x, aim.y - eye.y, aim.z - eye.z};
    MathVec3Normalize(&look, &look);
    ModelViewPushCopy();
    ModelViewSet(&eye, &look);

    card->m_models.Truncate(0);
    UiCharModelCollectModels(model, &card->m_models);
    // Must come before the background is added, because binding gives the listed models the
    // current camera, and the background has to keep its own full-target transforms.
    if (card->m_models.Count())
        GrModelBindTransforms(card->m_models.Count(), card->m_models.Ptr());
    if (card->m_background)
        card->m_models.Add(card->m_background);
    // Submits work queued for the previous target before switching; the flush after the draw does
    // the same for this card before the next one.
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, m_targets[target], true);
    const unsigned clear = 0;
    // Only depth is cleared, since the background rectangle covers the colour of the whole target.
    // Without the depth clear, the last picture's depths could hide parts of this one.
    GrDeviceClear(nullptr, DDI_CLEAR_DEPTH, &clear);
    if (card->m_models.Count())
        GrDeviceRenderModels(nullptr, card->m_models.Count(), card->m_models.Ptr(), 0);
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDeviceFlush(nullptr);
    // Empties the scratch list so the card doesn't hold on to model handles between draws.
    card->m_models.Truncate(0);

    ModelViewPop();
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

void CUiCharSelector::Render() {
    if (!m_canRender || !FrameIsVisible(m_frameId))
        return;
    const unsigned carousel = Carousel();
    for (unsigned i = 0; i < m_cards.Count(); ++i) {
        CharCard* card = m_cards[i];
        if (!card)
            continue;
        uint32_t onPath = 0;
        // onPath starts at zero, so a card the carousel gives no answer for is skipped. Skipped
        // cards cost no draw and keep their last material.
        FrameSendMessage(carousel, UI_CARDSELECT_MSG_IS_ON_PATH, i, (uintptr_t)&onPath);
        if (!onPath)
            continue;
        // Advances before use, so the first card drawn goes into target 1, and target 0 comes
        // after the last one. One pass can hold at most UI_CHAR_SELECTOR_TARGETS different
        // pictures; one more card would overwrite the first.
        m_nextTarget = (m_nextTarget + 1) % UI_CHAR_SELECTOR_TARGETS;
        RenderCard(card, m_nextTarget);
        card->m_lastMaterial = m_targetMaterials[m_nextTarget];
        // Sent on every pass, because the card's target usually changes from one pass to the next.
        UiCardSelectMaterial set = {i, m_targetMaterials[m_nextTarget]};
        FrameSendMessage(carousel, UI_CARDSELECT_MSG_SET_MATERIAL, (uintptr_t)&set, 0);
    }
}

}  // namespace

// Regions outside the table use the entry for no region, so that constant must itself be a valid
// index.
unsigned UiCharSelectorRegionTexture(unsigned region) {
    return SELECTOR_REGION_TEXTURES[region < UI_CHAR_SELECTOR_REGIONS ? region : UI_CHAR_SELECTOR_REGION_NONE];
}

// Finds the region of the map stored in a character summary. A summary that can't be decoded, a
// map id past the mission table or a region without art all give the no-region value.
unsigned UiCharSelectorRegionOf(unsigned summaryBytes, const void* summary) {
    UiCharSummary decoded;
    UiCharSummaryInit(&decoded);
    // The decode comes first and the map id is checked before ConstMissionGet uses it as an index.
    if (!UiCharSummaryDecode(&decoded, summaryBytes, summary, nullptr) || decoded.mapId >= MISSIONS)
        return UI_CHAR_SELECTOR_REGION_NONE;
    const unsigned region = ConstMissionGet(decoded.mapId)->region;
    return region < UI_CHAR_SELECTOR_REGIONS ? region : UI_CHAR_SELECTOR_REGION_NONE;
}

// False for a frame that isn't a live selector, as well as for one without render targets.
bool UiCharSelectorCanRender(unsigned frameId) {
    CUiCharSelector* s = SelectorOf(frameId);
    return s && s->m_canRender;
}

// Null for an unknown frame, an empty slot or a card not drawn yet. The caller doesn't own the
// material, and its target may since have been reused for another card.
HGrMaterial UiCharSelectorCardMaterial(unsigned frameId, unsigned index) {
    CUiCharSelector* s = SelectorOf(frameId);
    if (!s || index >= s->m_cards.Count() || !s->m_cards[index])
        return nullptr;
    return s->m_cards[index]->m_lastMaterial;
}

// Null when the selector has no render targets, as their handles are cleared on failure. The
// selector keeps ownership.
HGrTexture UiCharSelectorTarget(unsigned frameId, unsigned target) {
    CUiCharSelector* s = SelectorOf(frameId);
    return s && target < UI_CHAR_SELECTOR_TARGETS ? s->m_targets[target] : nullptr;
}

// Covers all selectors together; empty slots hold no card and aren't counted.
unsigned UiCharSelectorLiveCards() {
    return s_selectorLiveCards;
}

int UiCharSelectorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CUiCharSelector>(hdr, param1, param2);
}
