// Card-select carousel and its cards: the card path, the staggered
// fade-in, scrolling, picking by mouse and keys, and each card's models
// (the shared bevelled frame, the picture, the glow band of the selected
// card and the caption).
#include "qv/ui/uicardselect.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/gr/img/imgfmt.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uicardmesh.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uilanguage.h"

namespace {

// Runs a carousel of cards along a curved path and draws them as 3D models under its own camera.
// Each render message calls Update, which moves the fade, scroll and scale springs, places the
// cards on the path and works out which are highlighted; the custom-render message then draws
// those marked visible. Mouse, keys and class messages change the selection and the scroll goal.
// Picking reuses the world transforms that placing stored, so a card is placed before it is
// tested. The cards clone one shared frame model, which is released with the last card.
const float PI = 3.14159265f;
// At this distance a horizontal angle of 75 degrees (1.308997 radians) shows a width of exactly 2
// units at depth 0, the base case of the carousel's Layout.
const float CAMERA_DISTANCE = 1.3032253f;     // 1 / tan 37.5 degrees
const float NEAR_PLANE = 100.0f;
const float BAND_INSET = 0.0234375f;
const float CORNER_INSET = 0.18036f;
// Share of the picture's height between its centre and the caption's lower edge. The picture ends
// at 0.5, so the caption sits 1/32 of the height above the border: at 320 units high, 150 below
// the centre instead of 160.
const float CAPTION_DROP = 0.46875f;
const uint32_t NONE = 0xFFFFFFFFu;
const unsigned KEY_FIRST = 28, KEY_LAST = 31;
const unsigned TEXT_LANGUAGE_VERTICAL = 7;
const uint32_t CAPTION_ENABLED = 0xFFFFFFFFu;
const uint32_t CAPTION_DISABLED = 0xFFA0A0A0u;
const unsigned SPOT_SIZE = 32;

// Counts the cards of all carousels together. It decides when the shared frame model is closed, so
// Create and Destroy must stay paired.
unsigned s_cardCount;
HGrModel s_frameModel;

struct PictureVertex {
    float x, y, z, u, v;
};

struct CaptionRect {
    float left, top, right, bottom;
};

void FilePath(unsigned fileId, wchar_t* path) { ArchiveFileIdToPath(fileId, path); }

// Passes unique as false, so the sounds of cards that fade in shortly after one another may
// overlap.
void PlaySoundFile(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    FilePath(fileId, path);
    UiPlaySound(path, false);
}

}  // namespace

// The soft round spot of the frame's second layer: 200 at the centre,
// falling off with the square of the distance's complement.
void CardMakeSpotTexture(uint32_t* texels) {
    for (unsigned i = 0; i < SPOT_SIZE; ++i)
        for (unsigned j = 0; j < SPOT_SIZE; ++j) {
            float u = ((float)i / SPOT_SIZE - 0.5f) * 2.0f, v = ((float)j / SPOT_SIZE - 0.5f) * 2.0f;
            // The corners lie further than 1 from the centre, so the height is clamped before it
            // is squared; otherwise corner texel (0, 0), with h about -0.41, would come out as 34
            // and not black. Halfway out, at i = 16 and j = 24, h is 0.5 and the value 50.
            float h = 1.0f - sqrtf(u * u + v * v);
            if (h < 0.0f)
                h = 0.0f;
            uint32_t value = (uint32_t)floorf(200.0f * h * h);
            texels[i * SPOT_SIZE + j] = 0xFF000000u | value << 16 | value << 8 | value;
        }
}

namespace {

HGrModel CreateSharedFrameModel() {
    // Four groups with one transform each: vertex group k follows transform k, which Place stores
    // separately for each corner of the card.
    unsigned groupCounts[4] = {1, 1, 1, 1};
    unsigned groupMap[4] = {0, 1, 2, 3};
    HGrGeoset geoset = GrGeosetCreateGroups(UI_CARD_MESH_VERTICES, UI_CARD_MESH_FVF,
                                            const_cast<UiCardMeshVertex*>(g_cardFrameVertices), UI_CARD_MESH_INDICES,
                                            const_cast<uint16_t*>(g_cardFrameIndices), 4, groupCounts, 4, groupMap, 0);
    if (!geoset) {
        LogMsg(LOG_SEVERITY_WARNING, "Card select: the card frame mesh was refused");
        return nullptr;
    }
    wchar_t path[ARCHIVE_PATH_CHARS];
    FilePath(UI_CARD_TEXTURE_FRAME, path);
    static uint32_t spot[SPOT_SIZE * SPOT_SIZE];
    CardMakeSpotTexture(spot);
    void* levels[1] = {spot};
    HGrTexture textures[2] = {GrTextureCreateFromFile(path, 0),
                              GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{SPOT_SIZE, SPOT_SIZE}, 1, 16)};
    const unsigned ops[2] = {0, 3};
    const uint32_t flags[2] = {100, 3584};
    const int arrays[2] = {0, -3};
    const int transforms[2] = {-1, 0};
    HGrMaterial material = GrMaterialCreate(2, textures, ops, flags, arrays, transforms, 384, 1);
    HGrModel model = material ? GrModelCreate(1, (const void* const*)&geoset, &material, nullptr, nullptr) : nullptr;
    // Clean-up runs on success and failure alike. The local handles are closed here because the
    // caller is handed nothing but the model.
    HandleCloseSafe(material);
    HandleCloseSafe(textures[0]);
    HandleCloseSafe(textures[1]);
    HandleClose(geoset);
    return model;
}

class CUiCard {
public:
    // Algorithm of card creation; false when a model could not be made.
    bool Create(HGrMaterial picture, const float rect[4], const float tex[4]) {
        // The rectangle must be copied before CreateGlow, which builds its bands from m_rect, and
        // the glow must exist before its scroll can be stored.
        m_flags = 0;
        memcpy(m_rect, rect, sizeof(m_rect));
        m_scale = {0.1f, 1.0f, 1.0f, 0.0f};
        CreateGlow();
        m_glowScroll = 0.0f;
        StoreGlowScroll();
        m_decodedStart = NONE;
        // Counted before the remaining models are made, so a card that ends up incomplete is still
        // balanced by its Destroy.
        ++s_cardCount;
        // The vertices run bottom left, top left, bottom right, top right, and the texture's v
        // runs the other way from y: the lower edge takes tex[3], the upper tex[1]. The camera
        // looks from negative z, so -0.005 puts the picture just in front of the card plane and
        // the glow at -0.015 in front of the picture.
        PictureVertex quad[4] = {{rect[0], rect[1], -0.005f, tex[0], tex[3]},
                                 {rect[0], rect[3], -0.005f, tex[0], tex[1]},
                                 {rect[2], rect[1], -0.005f, tex[2], tex[3]},
                                 {rect[2], rect[3], -0.005f, tex[2], tex[1]}};
        uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        HGrGeoset geoset = GrGeosetCreate(4, 0x101, quad, 6, indices, 0);
        if (geoset) {
            m_picture = GrModelCreate(1, (const void* const*)&geoset, &picture, nullptr, nullptr);
            HandleClose(geoset);
        }
        // Made for the first card and tried again for a later one if it failed. The clone gives
        // each card its own place for the transforms stored in Place.
        if (!s_frameModel)
            s_frameModel = CreateSharedFrameModel();
        if (s_frameModel)
            m_frame = GrModelClone(s_frameModel);
        return m_picture && m_frame && m_glow;
    }

    // Releases the card's models and, with the last card of any carousel, the shared frame model.
    // The count is tested before it is decremented, so a surplus call asserts and does not wrap
    // below zero.
    void Destroy() {
        HandleCloseSafe(m_picture);
        ReleaseCaptionModels();
        HandleCloseSafe(m_frame);
        m_picture = m_frame = nullptr;
        if (!s_cardCount)
            AssertFail("s_cardCount", __FILE__, __LINE__);
        else if (!--s_cardCount && s_frameModel) {
            HandleClose(s_frameModel);
            s_frameModel = nullptr;
        }
        m_text.Clear();
        m_glyphRects.Clear();
        m_captionModels.Clear();
        HandleCloseSafe(m_glow);
        m_glow = nullptr;
    }

    void AdvanceGlow(float dt) {
        // The scroll gains 0.5 per unit of time and wraps at 1, one trip round the card in 2
        // units. From 0.98 a step of 0.1 gives 1.03, stored as 0.03; wrapping keeps the value
        // small however long the carousel runs.
        m_glowScroll = fmodf(m_glowScroll + 0.5f * dt, 1.0f);
        StoreGlowScroll();
    }

    // Places the card on the path at t with fade value f.
    void Place(unsigned pointCount, const MathVec3* points, float t, float f, const MathVec3& captionScale) {
        // Builds the card's axes from the path's direction, tilts them by the fade and stores one
        // world transform for each model part. The transforms are kept in the models, so hit tests
        // and drawing use the last placement until the next call.
        MathVec3 p, tangent;
        CardPathEval(pointCount, points, t, &p, &tangent);
        MathVec3 T;
        float len2 = tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z;
        // The tangent is zero at t = 0, where CardPathEval finds no earlier neighbour, and on a
        // path of one point. Dividing by its length would fail there, so the card faces along the
        // x axis.
        if (len2 < 1e-8f) {
            T = {1.0f, 0.0f, 0.0f};
        } else {
            float r = len2;
            MathRsqrtEstimate(&r);
            T = {tangent.x * r, tangent.y * r, tangent.z * r};
        }
        const MathVec3 up = {0.0f, 1.0f, 0.0f};
        MathVec3 N, B;
        // The path stays in the plane y = 0, so its tangent is never parallel to up and the cross
        // product does not vanish. For a tangent of (1, 0, 0) this gives N = (0, 0, 1) and B = (0,
        // 1, 0), the unturned card.
        MathCross(&N, &T, &up);
        MathVec3Normalize(&N, &N);
        MathCross(&B, &N, &T);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformSetBasis(GR_TRANSFORM_WORLD, &T, &B, &N, &p);
        const MathVec3 xAxis = {1.0f, 0.0f, 0.0f};
        // Fade 0 turns the card by -90 degrees, edge on to its upright position; 0.5 leaves -45
        // degrees and 1 stands it upright.
        GrTransformRotateAxis(GR_TRANSFORM_WORLD, f * PI / 2.0f - PI / 2.0f, &xAxis);

        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        // Together these map coordinates from -1..1 to 0..1 with the second axis turned over: (-1,
        // -1) becomes (0, 1) and (1, 1) becomes (1, 0).
        const MathVec3 half = {0.5f, 0.5f, 0.0f}, flip = {0.5f, -0.5f, 1.0f};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &half);
        GrTransformScale(GR_TRANSFORM_TEXTURE, &flip);
        if (m_frame)
            GrModelStoreTextureTransform(m_frame, 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);

        // The corners get the scale inside a push of their own. After the pop the same scale is
        // applied once more for the picture and the glow, so all parts grow alike and nothing is
        // scaled twice.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, m_scale.current);
        // The order must match the mesh's vertex groups: top left, top right, bottom left, bottom
        // right. Each group moves as a rigid piece, so another card size stretches the spans
        // between the corners and leaves the corners' shape alone.
        const MathVec3 corners[4] = {{m_rect[0] + CORNER_INSET, m_rect[3] - CORNER_INSET, 0.0f},
                                     {m_rect[2] - CORNER_INSET, m_rect[3] - CORNER_INSET, 0.0f},
                                     {m_rect[0] + CORNER_INSET, m_rect[1] + CORNER_INSET, 0.0f},
                                     {m_rect[2] - CORNER_INSET, m_rect[1] + CORNER_INSET, 0.0f}};
        for (unsigned k = 0; k < 4; ++k) {
            GrTransformPush(GR_TRANSFORM_WORLD);
            GrTransformTranslate(GR_TRANSFORM_WORLD, &corners[k]);
            if (m_frame)
                GrModelStoreWorldTransform(m_frame, k);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
        }
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, m_scale.current);
        if (m_picture)
            GrModelStoreWorldTransform(m_picture, 0);
        if (m_glow)
            GrModelStoreWorldTransform(m_glow, 0);

        if (m_captionModels.Count()) {
            // From here on units are caption units, not card units, so m_captionOffset and the
            // glyph heights can be applied as LayoutCaption measured them.
            GrTransformScale(GR_TRANSFORM_WORLD, &captionScale);
            if (m_flags & UI_CARD_FLAG_VERTICAL_CAPTION) {
                if (UiGetLanguageForUse(0) == TEXT_LANGUAGE_VERTICAL && m_glyphRects.Count()) {
                    GrTransformTranslate(GR_TRANSFORM_WORLD, &m_captionOffset);
                    const MathVec3 centre = {(m_glyphRects[0].right - m_glyphRects[0].left) / 2.0f, 0.0f, 0.0f};
                    GrTransformTranslate(GR_TRANSFORM_WORLD, &centre);
                    for (unsigned k = 0; k < m_captionModels.Count(); ++k) {
                        // Glyphs stack downwards: each moves down by its own height before its
                        // transform is stored, and the moves add up. The offset starts higher by
                        // the sum of the heights, so the last glyph ends at the level where a
                        // horizontal caption would sit.
                        float height = k < m_glyphRects.Count() ? m_glyphRects[k].bottom - m_glyphRects[k].top : 0;
                        const MathVec3 step = {0.0f, -height, 0.0f};
                        GrTransformTranslate(GR_TRANSFORM_WORLD, &step);
                        GrModelStoreWorldTransform(m_captionModels[k], 0);
                    }
                } else {
                    const MathVec3 zAxis = {0.0f, 0.0f, 1.0f};
                    // A quarter turn makes the line of text run along the card's height. The
                    // offset is applied after it and is therefore measured along the turned axes.
                    GrTransformRotateAxis(GR_TRANSFORM_WORLD, -1.5707964f, &zAxis);
                    GrTransformTranslate(GR_TRANSFORM_WORLD, &m_captionOffset);
                    StoreCaptionModels();
                }
            } else {
                GrTransformTranslate(GR_TRANSFORM_WORLD, &m_captionOffset);
                StoreCaptionModels();
            }
        }
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }

    // The list borrows the handles; the card still owns and closes them. Missing models are
    // skipped, so an incomplete card draws what it has.
    void AppendModels(TArray<HGrModel>* list, bool selected) const {
        if (m_picture)
            list->Add(m_picture);
        for (unsigned i = 0; i < m_captionModels.Count(); ++i)
            list->Add(m_captionModels[i]);
        if (selected && m_glow)
            list->Add(m_glow);
        if (m_frame)
            list->Add(m_frame);
    }

    // Tests the picture alone, using the world transform from the last Place; neither the frame
    // nor the caption takes clicks.
    bool HitTest(const MathVec3& origin, const MathVec3& direction) const {
        if (!m_picture)
            return false;
        float nearest = 1e30f;
        return GrModelIntersectRay(m_picture, &origin, &direction, 0.01f, &nearest, 0) != 0;
    }

    void SetCaption(const wchar_t* text, uint32_t flags) {
        // m_text holds the coded caption with its terminator, followed by the decoded text once
        // that has arrived. A null caption is stored as a single terminator, so the count is
        // non-zero after every call and HasCaption reports true.
        m_text.Truncate(0);
        if (text)
            m_text.Append(text, (unsigned)wcslen(text) + 1);
        else
            m_text.Add(0);
        m_decodedStart = NONE;
        if (flags & 1)
            m_flags |= UI_CARD_FLAG_VERTICAL_CAPTION;
        else
            m_flags &= ~UI_CARD_FLAG_VERTICAL_CAPTION;
    }
    void SetMaterial(HGrMaterial material) {
        if (m_picture)
            GrModelSetMaterial(m_picture, 0, material);
    }
    const wchar_t* CodedCaption() const { return m_text.Count() ? m_text.Ptr() : nullptr; }
    bool HasCaption() const { return m_text.Count() != 0; }

    void SetDecoded(const wchar_t* text) {
        // An earlier decoding is cut off first, which leaves just the coded caption. For a coded
        // text of 3 characters the count is 4, so the decoded text starts at index 4 and
        // m_decodedStart becomes 4.
        DropDecoded();
        if (!text || !m_text.Count())
            return;
        m_decodedStart = m_text.Count();
        m_text.Append(text, (unsigned)wcslen(text) + 1);
    }
    void DropDecoded() {
        if (m_decodedStart != NONE && m_decodedStart <= m_text.Count())
            m_text.Truncate(m_decodedStart);
        m_decodedStart = NONE;
    }

    void LayoutCaption(unsigned frameId, const float pixels[2]) {
        // Layout needs both the decoded text and a known size, and either may come first; the
        // handlers for both call this method. On an early return the models of the previous layout
        // stay, so a caption remains on show while a new language is being decoded.
        if (m_decodedStart == NONE || pixels[0] <= 0.0f || pixels[1] <= 0.0f)
            return;
        const wchar_t* text = m_text.Ptr() + m_decodedStart;
        unsigned length = (unsigned)wcslen(text);
        // The colour is fixed in the models when they are laid out, which is why enabling or
        // disabling a card has to lay its caption out again.
        uint32_t colour = (m_flags & UI_CARD_FLAG_ENABLED) ? CAPTION_ENABLED : CAPTION_DISABLED;
        m_captionColor = colour;
        ReleaseCaptionModels();
        m_glyphRects.Truncate(0);
        const float across = pixels[0], down = pixels[1];
        if (!(m_flags & UI_CARD_FLAG_VERTICAL_CAPTION)) {
            CaptionRect bounds = Layout(frameId, text, length, across, down, colour, &m_captionModels);
            // Centres the line across the card and puts its lower edge CAPTION_DROP below the
            // middle. With bounds from 0 to 80 across and down = 320 the offset is -40 across and
            // -150 minus the lower bound.
            m_captionOffset = {-(bounds.right + bounds.left) / 2.0f, -bounds.top - CAPTION_DROP * down, 0.0f};
        } else if (UiGetLanguageForUse(0) != TEXT_LANGUAGE_VERTICAL) {
            // Width and height change places, because the text is laid out along the card's height
            // and turned in Place.
            CaptionRect bounds = Layout(frameId, text, length, down, across, colour, &m_captionModels);
            m_captionOffset = {-bounds.left - CAPTION_DROP * down, -bounds.top - CAPTION_DROP * across, 0.0f};
        } else {
            float total = 0.0f;
            CaptionRect last = {0, 0, 0, 0};
            for (unsigned i = 0; i < length; ++i) {
                // Each character is laid out by itself, so its height is known and Place can stack
                // the glyphs. The handles move on to m_captionModels, which closes them later.
                TArray<HGrModel> glyph;
                last = Layout(frameId, text + i, 1, down, across, colour, &glyph);
                m_captionModels.Append(glyph.Ptr(), glyph.Count());
                m_glyphRects.Add(last);
                total += last.bottom - last.top;
            }
            m_captionOffset = {-(last.right + last.left) / 2.0f, total - last.top - CAPTION_DROP * down, 0.0f};
        }
    }

    MathSpring m_scale = {0.1f, 1.0f, 1.0f, 0.0f};
    uint32_t m_flags = 0;
    uint32_t m_captionColor = 0;

private:
    static CaptionRect Layout(unsigned frameId, const wchar_t* text, unsigned length, float width, float height,
                              uint32_t colour, TArray<HGrModel>* models) {
        FrameRectF box = {0.0f, 0.0f, width, height};
        FrameRectF bounds = {0, 0, 0, 0};
        FrameTextParams params = {};
        params.flags = FRAME_TEXT_PARAM_BOUNDS;
        params.bounds = &bounds;
        FrameLayoutText(frameId, text, length, &box, 1, -1, 64, colour, &params, models);
        // top receives y0 and bottom y1, so bottom minus top is the positive height that the
        // callers add up.
        return {bounds.x0, bounds.y0, bounds.x1, bounds.y1};
    }

    void StoreCaptionModels() {
        for (unsigned k = 0; k < m_captionModels.Count(); ++k)
            GrModelStoreWorldTransform(m_captionModels[k], 0);
    }

    void ReleaseCaptionModels() {
        for (unsigned i = 0; i < m_captionModels.Count(); ++i)
            HandleCloseSafe(m_captionModels[i]);
        m_captionModels.Truncate(0);
    }

    void StoreGlowScroll() {
        if (!m_glow)
            return;
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        // The transform reaches the second band alone, since the first band's material is created
        // without one; one half of the glow stands still while the other runs round the card.
        const MathVec3 offset = {-m_glowScroll, 0.0f, 0.0f};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &offset);
        GrModelStoreTextureTransform(m_glow, 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    }

    void CreateGlow() {
        const float x0 = m_rect[0], y0 = m_rect[1], x1 = m_rect[2], y1 = m_rect[3];
        const float a = BAND_INSET;
        // The first corner is repeated at the end because it needs two texture positions: u = 0
        // where the band starts and u = 1 where it closes. With four columns the last side would
        // run back from 0.75 to 0.
        const float outer[5][2] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}, {x0, y1}};
        const float inner[5][2] = {{x0 + a, y1 - a}, {x1 - a, y1 - a}, {x1 - a, y0 + a}, {x0 + a, y0 + a}, {x0 + a, y1 - a}};
        const float us[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
        // Both bands use the same shape but different halves of the texture's height.
        const float bandV[2][2] = {{0.5f, 1.0f}, {0.0f, 0.5f}};
        // Columns 0-4 are the outer edge and 5-9 the inner one. Two triangles for each of the four
        // sides give 24 indices.
        uint16_t indices[24] = {0, 1, 6, 0, 6, 5, 6, 1, 2, 6, 2, 7, 8, 7, 2, 8, 2, 3, 4, 9, 8, 4, 8, 3};
        HGrGeoset bands[2] = {nullptr, nullptr};
        for (unsigned b = 0; b < 2; ++b) {
            PictureVertex verts[10];
            for (unsigned k = 0; k < 5; ++k) {
                verts[k] = {outer[k][0], outer[k][1], -0.015f, us[k], bandV[b][0]};
                verts[5 + k] = {inner[k][0], inner[k][1], -0.015f, us[k], bandV[b][1]};
            }
            bands[b] = GrGeosetCreate(10, 0x101, verts, 24, indices, 0);
        }
        wchar_t path[ARCHIVE_PATH_CHARS];
        FilePath(UI_CARD_TEXTURE_GLOW, path);
        HGrTexture texture = GrTextureCreateFromFile(path, 32);
        const unsigned op = 3;
        const uint32_t flagsA = 0x300, flagsB = 0xB00;
        const int transform = 0;
        HGrMaterial materials[2] = {GrMaterialCreate(1, &texture, &op, &flagsA, nullptr, nullptr, 384, 15),
                                    GrMaterialCreate(1, &texture, &op, &flagsB, nullptr, &transform, 384, 15)};
        // The glow is made when both bands and both materials exist, else m_glow stays null and
        // the code that uses it skips it. The parts are closed either way.
        if (bands[0] && bands[1] && materials[0] && materials[1])
            m_glow = GrModelCreate(2, (const void* const*)bands, materials, nullptr, nullptr);
        for (unsigned b = 0; b < 2; ++b) {
            HandleCloseSafe(bands[b]);
            HandleCloseSafe(materials[b]);
        }
        HandleCloseSafe(texture);
    }

    HGrModel m_frame = nullptr;
    HGrModel m_picture = nullptr;
    float m_rect[4] = {0, 0, 0, 0};
    float m_glowScroll = 0.0f;
    HGrModel m_glow = nullptr;
    TArray<wchar_t> m_text{128};
    TArray<CaptionRect> m_glyphRects{16};
    TArray<HGrModel> m_captionModels;
    uint32_t m_decodedStart = NONE;
    MathVec3 m_captionOffset = {0, 0, 0};
};

class CUiCardSelect;
// Live controls, entered by the constructor and removed by the destructor. Find searches the list
// to get from a frame id to its control.
TArray<CUiCardSelect*> s_carousels;

class CUiCardSelect : public CUiCtl {
public:
    CUiCardSelect() { s_carousels.Add(this); }
    ~CUiCardSelect() {
        ClearCards();
        for (unsigned i = 0; i < s_carousels.Count(); ++i)
            if (s_carousels[i] == this) {
                s_carousels.RemoveAt(i);
                break;
            }
    }

    void OnCreate(uintptr_t param1) override {
        // param1 points to a record whose first field is the pointer to the parameters, hence the
        // double indirection. Without parameters the path keeps no points, a case CardPathEval
        // answers with the origin.
        const UiCardSelectParams* params = param1 ? *reinterpret_cast<const UiCardSelectParams* const*>(param1) : nullptr;
        if (!params) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            return;
        }
        m_params = *params;
        // The spacing of cards divides by visibleCards - 1, so fewer than two would divide by
        // zero.
        if (m_params.visibleCards < 2) {
            AssertFail("m_params.visibleCards >= 2", __FILE__, __LINE__);
            m_params.visibleCards = 2;
        }
        // The card face takes 7/8 of the nominal size, centred on the origin: a card width of 1
        // gives -0.4375 to 0.4375.
        m_rect[0] = -0.875f * m_params.cardWidth / 2.0f;
        m_rect[1] = -0.875f * m_params.cardHeight / 2.0f;
        m_rect[2] = 0.875f * m_params.cardWidth / 2.0f;
        m_rect[3] = 0.875f * m_params.cardHeight / 2.0f;
        // The window size is not known yet; aspect 1 gives a usable path until the first resize.
        Layout(1.0f);
        FrameRegisterMessage(m_frameId, FRAME_MSG_LANGUAGE);
        FrameRegisterMessage(m_frameId, FRAME_MSG_RENDER);
        FrameRegisterMessage(m_frameId, FRAME_MSG_CUSTOM_RENDER);
        for (unsigned key = KEY_FIRST; key <= KEY_LAST; ++key)
            FrameRegisterKey(m_frameId, key, 4);
    }

    void OnResized(uintptr_t param1) override {
        const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1);
        if (!rec)
            return;
        m_size[0] = rec->clientWidth;
        m_size[1] = rec->clientHeight;
        // The order matters: Layout sets the camera angle, ComputeCaptionScale projects with it,
        // and the captions are then laid out at the resulting size.
        Layout(m_size[1] > 0.0f ? m_size[0] / m_size[1] : 1.0f);
        ComputeCaptionScale();
        for (unsigned i = 0; i < m_cards.Count(); ++i)
            m_cards[i]->LayoutCaption(m_frameId, m_captionPixels);
    }

    void OnMouseMove(uintptr_t param1) override {
        if (const FrameMouseRecord* rec = reinterpret_cast<const FrameMouseRecord*>(param1)) {
            m_mouse[0] = rec->x;
            m_mouse[1] = rec->y;
        }
    }

    void OnTextDecoded(uintptr_t param1) override {
        const FrameDecodedText* rec = reinterpret_cast<const FrameDecodedText*>(param1);
        // The slot is the card's index when decoding was requested. An answer for an index that no
        // longer exists is dropped.
        if (!rec || rec->slot >= m_cards.Count())
            return;
        m_cards[rec->slot]->SetDecoded(rec->text);
        m_cards[rec->slot]->LayoutCaption(m_frameId, m_captionPixels);
    }

    void OnLanguageChanged(uintptr_t) override {
        for (unsigned i = 0; i < m_cards.Count(); ++i)
            if (m_cards[i]->HasCaption()) {
                m_cards[i]->DropDecoded();
                FrameDecodeText(m_frameId, m_cards[i]->CodedCaption(), i);
            }
    }

    void OnRender(uintptr_t param1) override {
        const FrameRenderRecord* rec = reinterpret_cast<const FrameRenderRecord*>(param1);
        Update(rec ? rec->elapsed : 0.0f);
    }

    void OnCustomDraw(uintptr_t) override { Draw(); }

    void OnMouseDown(uintptr_t param1) override {
        const FrameMouseRecord* rec = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (!rec)
            return;
        MathVec3 origin, direction;
        // The pick ray is taken under the control's own camera; with the caller's matrices the
        // mouse position would map to another ray.
        WithCamera([&] { PickRay(rec->x, rec->y, &origin, &direction); });
        for (unsigned i = 0; i < m_cards.Count(); ++i) {
            float t = PathPosition(i);
            if (t < 0.0f || t > 1.0f)
                continue;
            // Placing first brings the stored transform up to date with the current scroll. The
            // first hit in index order wins, without comparing depths, and a disabled card also
            // ends the search.
            PlaceCard(i, t);
            if (!m_cards[i]->HitTest(origin, direction))
                continue;
            if (m_cards[i]->m_flags & UI_CARD_FLAG_ENABLED)
                Select(i, rec->flag & 1);
            else
                FrameNotify(m_frameId, UI_CARDSELECT_NOTIFY_DISABLED, i, 0);
            return;
        }
    }

    void OnKey(uintptr_t param1) override {
        const FrameKeyRecord* rec = reinterpret_cast<const FrameKeyRecord*>(param1);
        if (!rec || !m_cards.Count() || rec->key < KEY_FIRST || rec->key > KEY_LAST)
            return;
        const unsigned n = m_cards.Count();
        const bool forwards = rec->key >= 30;
        // With nothing selected the start is chosen so that the first step lands on an end: card 0
        // going forwards, the last card going backwards. Steps wrap, so with 4 cards going
        // forwards from 3 reaches 0. Adding n before subtracting 1 keeps the unsigned index from
        // wrapping below zero.
        unsigned index = m_selected < n ? m_selected : (forwards ? n - 1 : 0);
        for (unsigned step = 0; step < n; ++step) {
            index = forwards ? (index + 1) % n : (index + n - 1) % n;
            if (m_cards[index]->m_flags & UI_CARD_FLAG_ENABLED) {
                Select(index, 0);
                return;
            }
        }
    }

    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    // Position of card i on the path, where 0 to 1 is on show. Neighbours are 1 / (visibleCards -
    // 1) apart and the row is centred at 0.5 when the scroll is 0: 3 cards with 5 visible lie at
    // 0.25, 0.5 and 0.75. A positive scroll moves the cards towards 1.
    float PathPosition(unsigned i) const {
        const float v = (float)(m_params.visibleCards - 1);
        const float n = (float)m_cards.Count();
        return (0.5f - (n - 1.0f) * 0.5f / v) + ((float)i / v + m_scroll.current);
    }

    uint32_t CardFlags(unsigned i) const { return i < m_cards.Count() ? m_cards[i]->m_flags : 0; }
    uint32_t CaptionColor(unsigned i) const { return i < m_cards.Count() ? m_cards[i]->m_captionColor : 0; }

private:
    void Layout(float aspect) {
        const float b = 1.2f * m_params.cardHeight;
        // At the base width of 2 the visible height is 2 / aspect. When that does not exceed 1.2
        // card heights the view is widened until it equals them: card height 1 and aspect 2 give a
        // width of 2.4 and an angle of about 85 degrees.
        if (2.0f / aspect <= b) {
            m_visibleWidth = aspect * b;
            m_fov = 2.0f * atanf(0.3836635f * aspect * b);
        } else {
            m_visibleWidth = 2.0f;
            m_fov = 1.308997f;
        }
        const unsigned count = m_params.visibleCards - 1;
        // The path ends half a card beyond each visible edge, so cards enter and leave at the
        // sides and do not appear in view.
        const float e = m_visibleWidth / 2.0f + m_params.cardWidth / 2.0f;
        m_points.Truncate(0);
        for (unsigned k = 0; k < count; ++k) {
            // A single point (two visible cards) has no angle of its own: 0,
            // never 0 / 0.
            const float g = count > 1 ? (float)k / (float)(count - 1) * PI : 0.0f;
            // The points follow a half ellipse from -e to e. With 5 visible cards there are 4
            // points, at 0, 60, 120 and 180 degrees, so x is -e, -e/2, e/2 and e.
            m_points.Add(MathVec3{-e * cosf(g), 0.0f,
                                  m_params.pathDepthEnd + e * (m_params.pathDepthBow - m_params.pathDepthEnd) * sinf(g)});
        }
    }

    // Runs fn under the control's camera, the caller's camera put back after.
    template <class F>
    void WithCamera(F fn) {
        // The pushes and pops must stay balanced round fn. What fn unprojects, projects or draws
        // is valid for this camera alone, so it has to do that work inside the call.
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        SetCamera();
        fn();
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }

    void SetCamera() {
        const MathVec3 eye = {0.0f, 0.0f, -CAMERA_DISTANCE}, target = {0.0f, 0.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        const float aspect = (m_size[0] > 0.0f && m_size[1] > 0.0f) ? m_size[0] / m_size[1] : 1.0f;
        // m_fov is the horizontal angle and the height follows from the window's shape: at aspect
        // 2 hh is half of hw. Without a size the view is square.
        const float hw = NEAR_PLANE * tanf(m_fov / 2.0f), hh = hw / aspect;
        const GrRect rect = {-hw, -hh, hw, hh};
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, NEAR_PLANE);
    }

    // Takes the mouse point at depths 0 and 1 and normalises the line between them. Must run
    // inside WithCamera, as both unprojections use the current matrices.
    void PickRay(float x, float y, MathVec3* origin, MathVec3* direction) {
        MathVec3 farPoint;
        GrTransformUnprojectPoint(origin, x, y, 0);
        GrTransformUnprojectPoint(&farPoint, x, y, 1);
        *direction = {farPoint.x - origin->x, farPoint.y - origin->y, farPoint.z - origin->z};
        MathNormalize3InPlace(direction);
    }

    void ComputeCaptionScale() {
        if (m_size[0] <= 0.0f || m_size[1] <= 0.0f || m_params.textScale <= 0.0f)
            return;
        const float z = m_params.pathDepthBow;
        // Three corners are enough: lower left to lower right gives the width on screen, lower
        // left to upper left the height.
        MathVec3 pts[3] = {{m_rect[0], m_rect[1], z}, {m_rect[2], m_rect[1], z}, {m_rect[0], m_rect[3], z}};
        float proj[3][4];
        WithCamera([&] {
            GrTransformPoints(GR_TRANSFORM_VIEW, 0, 3, pts);
            for (unsigned i = 0; i < 3; ++i) {
                proj[i][0] = pts[i].x;
                proj[i][1] = pts[i].y;
                proj[i][2] = pts[i].z;
                proj[i][3] = 1.0f;
            }
            GrTransformProjectPoints(3, proj);
        });
        float sx[3], sy[3];
        for (unsigned i = 0; i < 3; ++i) {
            float w = proj[i][3] != 0.0f ? proj[i][3] : 1.0f;
            sx[i] = proj[i][0] / w;
            sy[i] = proj[i][1] / w;
        }
        // Projected coordinates span 2 across the window, hence the factor 0.5. In a window 800
        // wide, a card from -0.2 to 0.2 is 160 pixels; at text scale 2 that leaves 80 caption
        // units, so the same text appears twice as large.
        m_captionPixels[0] = m_size[0] * (sx[1] - sx[0]) * 0.5f / m_params.textScale;
        m_captionPixels[1] = (sy[2] - sy[0]) * 0.5f * m_size[1] / m_params.textScale;
        // A size that is not positive keeps the previous scale, which avoids a division by zero;
        // LayoutCaption refuses such a size too.
        if (m_captionPixels[0] > 0.0f && m_captionPixels[1] > 0.0f)
            m_captionScale = {(m_rect[2] - m_rect[0]) / m_captionPixels[0],
                              (m_rect[3] - m_rect[1]) / m_captionPixels[1], 1.0f};
    }

    void PlaceCard(unsigned i, float t) {
        m_cards[i]->Place(m_points.Count(), m_points.Ptr(), t, m_fadeIn[i].current, m_captionScale);
    }

    void Update(float dt) {
        // The first two updates after creation or a fade restart advance the phase alone, so the
        // fade clock starts with the third and their elapsed time is not counted.
        if (m_phase < 2)
            ++m_phase;
        else
            m_fadeClock += dt;
        const unsigned n = m_cards.Count();
        for (unsigned i = 0; i < n; ++i) {
            // The start is spread over 0.5 units of time whatever the number of cards: 5 cards
            // begin at 0, 0.125, 0.25, 0.375 and 0.5. A single card has no spread, which also
            // avoids dividing by zero.
            float delay = n > 1 ? 0.5f * (float)i / (float)(n - 1) : 0.0f;
            if (m_fadeClock > delay) {
                MathSpringDamp1(&m_fadeIn[i], dt);
                // The flag makes the sound play once for each fade; UI_CARDSELECT_MSG_RESTART_FADE
                // clears it.
                if (!(m_cards[i]->m_flags & UI_CARD_FLAG_SOUND_PLAYED)) {
                    m_cards[i]->m_flags |= UI_CARD_FLAG_SOUND_PLAYED;
                    PlaySoundFile(UI_CARD_SOUND_FADE_IN);
                }
            }
        }
        MathVec3 origin, direction;
        WithCamera([&] { PickRay(m_mouse[0], m_mouse[1], &origin, &direction); });
        MathSpringDamp1(&m_scroll, dt);
        const bool over = FrameIsMouseOver(m_frameId);
        const float v = (float)m_params.visibleCards;
        // Scrolling at the edges waits until the spring has settled, so it does not fight a move
        // that KeepInView started. Moving current and target together keeps it settled for the
        // next update.
        if (over && fabsf(m_scroll.current - m_scroll.target) < 0.001f) {
            float scroll = m_scroll.current;
            if (m_mouse[0] < -0.75f) {
                // s grows from 0 at x = -0.75 to 1 at -1 and is squared, for a gentle start. With
                // 5 visible cards the full speed is 1.6 path lengths per unit of time, and at
                // -0.875 a quarter of that, 0.4.
                float s = (-0.75f - m_mouse[0]) * 4.0f;
                scroll += 8.0f / v * dt * s * s;
            } else if (m_mouse[0] > 0.75f) {
                float s = (m_mouse[0] - 0.75f) * 4.0f;
                scroll -= 8.0f / v * dt * s * s;
            }
            m_scroll.current = m_scroll.target = scroll;
        }
        // Clamped before the cards are placed, so this update already shows the limited scroll.
        ClampScroll();
        for (unsigned i = 0; i < n; ++i) {
            CUiCard* card = m_cards[i];
            float t = PathPosition(i);
            // A card off the path is hidden and skipped; its scale, glow and highlight flag stand
            // still until it returns. CardPathEval would assert on such a position.
            if (t < 0.0f || t > 1.0f) {
                card->m_flags &= ~UI_CARD_FLAG_VISIBLE;
                continue;
            }
            // A card whose fade has not begun is kept out of the drawing but is still placed.
            if (m_fadeIn[i].current > 0.0f)
                card->m_flags |= UI_CARD_FLAG_VISIBLE;
            else
                card->m_flags &= ~UI_CARD_FLAG_VISIBLE;
            card->m_scale.target = (card->m_flags & UI_CARD_FLAG_SELECTED)      ? 1.2f
                                   : (card->m_flags & UI_CARD_FLAG_HIGHLIGHTED) ? 1.1f
                                                                                : 1.0f;
            MathSpringDamp1(&card->m_scale, dt);
            card->AdvanceGlow(dt);
            PlaceCard(i, t);
            const bool under = over && card->HitTest(origin, direction);
            // The selected card counts as highlighted with or without the mouse, so moving the
            // mouse over it changes nothing and sends no notification. The event's value tells
            // whether the mouse was the cause.
            const bool highlighted = under || i == m_selected;
            if (highlighted != ((card->m_flags & UI_CARD_FLAG_HIGHLIGHTED) != 0)) {
                card->m_flags ^= UI_CARD_FLAG_HIGHLIGHTED;
                UiCardSelectEvent ev = {under ? 1u : 0u, i};
                FrameNotify(m_frameId, UI_CARDSELECT_NOTIFY_HIGHLIGHT, (uintptr_t)&ev, 0);
                // Phase 1 is the first update after creation or a fade restart; a card that is
                // already selected or under the mouse is then highlighted silently.
                if (m_phase != 1)
                    PlaySoundFile(UI_CARD_SOUND_HIGHLIGHT);
            }
        }
    }

    void ClampScroll() {
        const float n = (float)m_cards.Count(), v = (float)m_params.visibleCards;
        // The limit grows with the cards that do not fit: 9 cards with 5 visible give (4 - 0.5) /
        // 4 = 0.875, at which the first card has come to 0.375. A row of at most visibleCards - 2
        // cards stays centred and does not scroll.
        const float m = ((n - 1.0f) * 0.5f - (0.5f * v - 2.0f)) / (v - 1.0f);
        if (m < 0.0f || n <= v - 2.0f)
            m_scroll.current = m_scroll.target = 0.0f;
        else {
            if (m_scroll.current < -m) m_scroll.current = -m;
            if (m_scroll.current > m) m_scroll.current = m;
            if (m_scroll.target < -m) m_scroll.target = -m;
            if (m_scroll.target > m) m_scroll.target = m;
        }
    }

    void Draw() {
        // The member list is reused to save allocations and emptied again at the end, so it holds
        // no handles of cards that are destroyed later.
        m_renderList.Truncate(0);
        for (unsigned i = 0; i < m_cards.Count(); ++i)
            if (m_cards[i]->m_flags & UI_CARD_FLAG_VISIBLE)
                m_cards[i]->AppendModels(&m_renderList, i == m_selected);
        WithCamera([&] {
            if (m_renderList.Count())
                GrModelBindTransforms(m_renderList.Count(), m_renderList.Ptr());
            const unsigned zero = 0;
            // Clearing depth keeps whatever was drawn earlier from hiding the cards, which then
            // sort against one another by depth.
            GrDeviceClear(nullptr, DDI_CLEAR_DEPTH, &zero);
            if (m_renderList.Count())
                GrDeviceRenderModels(nullptr, m_renderList.Count(), m_renderList.Ptr(), 0);
        });
        m_renderList.Truncate(0);
    }

    // Sets a scroll goal when the selected card lies near an end of the path or beyond it; between
    // 0.1 and 0.9 nothing moves. The spring in Update makes the move and ClampScroll limits it
    // there.
    void KeepInView() {
        if (m_selected >= m_cards.Count())
            return;
        int first = -1;
        for (unsigned i = 0; i < m_cards.Count(); ++i) {
            float t = PathPosition(i);
            if (t >= 0.0f && t <= 1.0f) {
                first = (int)i;
                break;
            }
        }
        const float c = PathPosition(m_selected);
        int reference;
        if (c > 0.9f)
            reference = (int)m_params.visibleCards + first - 3;
        else if (c < 0.1f)
            reference = first + 1;
        else
            return;
        const float v = (float)(m_params.visibleCards - 1);
        // t(r) from its formula: the reference card need not exist.
        const float tr = (0.5f - ((float)m_cards.Count() - 1.0f) * 0.5f / v) + ((float)reference / v + m_scroll.current);
        m_scroll.target = m_scroll.current - (c - tr);
    }

    void Select(unsigned index, uint32_t activate) {
        PlaySoundFile(UI_CARD_SOUND_SELECT);
        m_selected = index;
        // The receiver can change the event's value through the pointer. If it is still non-zero
        // afterwards, Select stops before the flags and the scroll; a double use as activation
        // thus leaves the row still, though m_selected is already set.
        UiCardSelectEvent ev = {activate, index};
        FrameNotify(m_frameId, UI_CARDSELECT_NOTIFY_SELECT, (uintptr_t)&ev, 0);
        if (ev.value)
            return;
        for (unsigned i = 0; i < m_cards.Count(); ++i)
            m_cards[i]->m_flags &= ~UI_CARD_FLAG_SELECTED;
        // The index is checked again because the notified window may have cleared the cards in the
        // meantime.
        if (index < m_cards.Count())
            m_cards[index]->m_flags |= UI_CARD_FLAG_SELECTED;
        KeepInView();
    }

    void AddCard(const UiCardSelectCard* rec) {
        CUiCard* card = new CUiCard;
        const float tex[4] = {rec->uLeft, rec->vTop, rec->uRight, rec->vBottom};
        // A card with missing models is kept, so the indices still match the order in which the
        // cards were added.
        if (!card->Create(rec->material, m_rect, tex))
            LogMsg(LOG_SEVERITY_WARNING, "Card select %u: card %u has models missing", m_frameId, m_cards.Count());
        if (rec->enabled)
            card->m_flags |= UI_CARD_FLAG_ENABLED;
        m_cards.Add(card);
        // m_fadeIn runs parallel to m_cards and must grow and shrink with it. The clock is not
        // reset, so a card added after its delay has passed starts to fade at the next update.
        m_fadeIn.Add(MathSpring{0.2f, 0.0f, 1.0f, 0.0f});
    }

    // The selection, the scroll and the fade clock survive. m_selected may then be out of range,
    // which its users check for.
    void ClearCards() {
        for (unsigned i = 0; i < m_cards.Count(); ++i) {
            m_cards[i]->Destroy();
            delete m_cards[i];
        }
        m_cards.Truncate(0);
        m_fadeIn.Truncate(0);
    }

    float m_rect[4] = {0, 0, 0, 0};
    TArray<CUiCard*> m_cards{64};
    float m_size[2] = {0, 0};
    TArray<MathSpring> m_fadeIn{16};
    float m_fov = 1.308997f;
    float m_mouse[2] = {0, 0};
    UiCardSelectParams m_params = {1, 1, 0, 0, 1, 2};
    TArray<HGrModel> m_renderList{64};
    // NONE, or any other index past the end, means that no card is selected.
    unsigned m_selected = NONE;
    MathSpring m_scroll = {0.5f, 0.0f, 0.0f, 0.0f};
    TArray<MathVec3> m_points;
    unsigned m_phase = 0;
    float m_captionPixels[2] = {0, 0};
    MathVec3 m_captionScale = {1, 1, 1};
    float m_fadeClock = 0.0f;
    float m_visibleWidth = 2.0f;

    friend bool CardSelectMessage(CUiCardSelect*, const FrameMsgHdr*, uintptr_t, uintptr_t);
};

bool CUiCardSelect::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return CardSelectMessage(this, hdr, param1, param2);
}

// Returns true for a message of the control's own, also when its arguments were refused, and false
// for those it does not know.
bool CardSelectMessage(CUiCardSelect* self, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned count = self->m_cards.Count();
    switch (hdr->msgId) {
        case UI_CARDSELECT_MSG_ADD:
            if (param1)
                self->AddCard(reinterpret_cast<const UiCardSelectCard*>(param1));
            return true;
        case UI_CARDSELECT_MSG_CLEAR:
            self->ClearCards();
            return true;
        case UI_CARDSELECT_MSG_DISABLE:
            if (param1 >= count) {
                AssertFail("cardIndex < m_cards.Count()", __FILE__, __LINE__);
                return true;
            }
            self->m_cards[param1]->m_flags &= ~UI_CARD_FLAG_ENABLED;
            self->m_cards[param1]->LayoutCaption(self->m_frameId, self->m_captionPixels);
            if (param1 == self->m_selected)
                for (unsigned step = 1; step <= count; ++step) {
                    unsigned next = (unsigned)((param1 + step) % count);
                    if (self->m_cards[next]->m_flags & UI_CARD_FLAG_ENABLED) {
                        self->Select(next, 0);
                        break;
                    }
                }
            return true;
        case UI_CARDSELECT_MSG_ENABLE:
            if (param1 >= count) {
                AssertFail("cardIndex < m_cards.Count()", __FILE__, __LINE__);
                return true;
            }
            self->m_cards[param1]->m_flags |= UI_CARD_FLAG_ENABLED;
            self->m_cards[param1]->LayoutCaption(self->m_frameId, self->m_captionPixels);
            return true;
        case UI_CARDSELECT_MSG_GET_SELECTED:
            if (param2)
                *reinterpret_cast<uint32_t*>(param2) = self->m_selected;
            return true;
        case UI_CARDSELECT_MSG_IS_ON_PATH:
            if (param2) {
                float t = param1 < count ? self->PathPosition((unsigned)param1) : -1.0f;
                *reinterpret_cast<uint32_t*>(param2) = t >= 0.0f && t <= 1.0f;
            }
            return true;
        case UI_CARDSELECT_MSG_RESTART_FADE:
            // Phase and clock start again with the springs, which brings back the staggered start
            // and the silent first highlight.
            self->m_phase = 0;
            self->m_fadeClock = 0.0f;
            for (unsigned i = 0; i < count; ++i) {
                self->m_fadeIn[i].current = 0.0f;
                self->m_fadeIn[i].target = 1.0f;
                self->m_cards[i]->m_flags &= ~UI_CARD_FLAG_SOUND_PLAYED;
            }
            return true;
        case UI_CARDSELECT_MSG_SET_SELECTED:
            // Changes the index and the scroll goal without a sound or a notification. An index
            // past the end clears the selection, as KeepInView then returns at once.
            self->m_selected = (unsigned)param1;
            self->KeepInView();
            return true;
        case UI_CARDSELECT_MSG_SET_MATERIAL: {
            const UiCardSelectMaterial* rec = reinterpret_cast<const UiCardSelectMaterial*>(param1);
            if (!rec || rec->index >= count) {
                AssertFail("msg.index < m_cards.Count()", __FILE__, __LINE__);
                return true;
            }
            self->m_cards[rec->index]->SetMaterial(rec->material);
            return true;
        }
        case UI_CARDSELECT_MSG_SET_CAPTION: {
            const UiCardSelectCaption* rec = reinterpret_cast<const UiCardSelectCaption*>(param1);
            if (!rec || rec->index >= count) {
                AssertFail("msg.index < m_cards.Count()", __FILE__, __LINE__);
                return true;
            }
            self->m_cards[rec->index]->SetCaption(rec->text, rec->flags);
            // The card's index goes along as the slot, by which OnTextDecoded finds the card
            // again.
            FrameDecodeText(self->m_frameId, self->m_cards[rec->index]->CodedCaption(), rec->index);
            return true;
        }
        default:
            return false;
    }
}

CUiCardSelect* Find(unsigned frameId) {
    for (unsigned i = 0; i < s_carousels.Count(); ++i)
        if (s_carousels[i]->m_frameId == frameId)
            return s_carousels[i];
    return nullptr;
}

}  // namespace

void CardPathEval(unsigned count, const MathVec3* points, float t, MathVec3* position, MathVec3* tangent) {
    // Written as a negated range so that a NaN fails it as well and becomes 0.
    if (!(t >= 0.0f && t <= 1.0f)) {
        AssertFail("t >= 0.0f && t <= 1.0f", __FILE__, __LINE__);
        t = t > 1.0f ? 1.0f : 0.0f;
    }
    if (!count || !points) {
        *position = {0, 0, 0};
        *tangent = {0, 0, 0};
        return;
    }
    // Picks the segment and its two neighbours for a Catmull-Rom curve. With 4 points and t = 0.5,
    // b is 1.5, so the curve runs from point 1 to point 2 with s = 0.5 and uses all four points.
    const float b = t * (float)(count - 1);
    unsigned i0 = (unsigned)floorf(b), i1 = (unsigned)ceilf(b);
    if (!(i0 < count)) {
        AssertFail("i0 < count", __FILE__, __LINE__);
        i0 = count - 1;
    }
    if (!(i1 < count)) {
        AssertFail("i1 < count", __FILE__, __LINE__);
        i1 = count - 1;
    }
    // At the ends the missing neighbour is replaced by the end point itself. When b is a whole
    // number q1 and q2 are the same point and s is 0, so the position is exactly that point.
    const MathVec3& q0 = points[i0 ? i0 - 1 : 0];
    const MathVec3& q1 = points[i0];
    const MathVec3& q2 = points[i1];
    const MathVec3& q3 = points[i1 + 1 < count ? i1 + 1 : i1];
    const float s = b - (float)i0;
    const float* Q0 = &q0.x;
    const float* Q1 = &q1.x;
    const float* Q2 = &q2.x;
    const float* Q3 = &q3.x;
    float* P = &position->x;
    float* D = &tangent->x;
    for (unsigned k = 0; k < 3; ++k) {
        const float ca = 0.5f * (-Q0[k] + 3.0f * Q1[k] - 3.0f * Q2[k] + Q3[k]);
        const float cb = Q0[k] - 2.5f * Q1[k] + 2.0f * Q2[k] - 0.5f * Q3[k];
        const float cc = 0.5f * (Q2[k] - Q0[k]);
        const float cd = Q1[k];
        P[k] = ((ca * s + cb) * s + cc) * s + cd;
        // The derivative of the same cubic with respect to s. Its length depends on the spacing of
        // the points, so Place normalises it.
        D[k] = (3.0f * ca * s + 2.0f * cb) * s + cc;
    }
}

int UiCardSelectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The class query is answered without a control object, since it asks about the class; the
    // style bit is added to those already set.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            if (query->styles)
                *query->styles |= 0x40;
        return 0;
    }
    return UiCtlInstance<CUiCardSelect>(hdr, param1, param2);
}

unsigned UiCardSelectLiveCards() { return s_cardCount; }
bool UiCardSelectHasFrameModel() { return s_frameModel != nullptr; }

uint32_t UiCardSelectGetCardFlags(unsigned frameId, unsigned index) {
    // An unknown frame gives 0, the same answer as an index out of range.
    CUiCardSelect* self = Find(frameId);
    return self ? self->CardFlags(index) : 0;
}

float UiCardSelectGetPathPosition(unsigned frameId, unsigned index) {
    CUiCardSelect* self = Find(frameId);
    return self ? self->PathPosition(index) : 0.0f;
}

uint32_t UiCardSelectGetCaptionColor(unsigned frameId, unsigned index) {
    CUiCardSelect* self = Find(frameId);
    return self ? self->CaptionColor(index) : 0;
}
