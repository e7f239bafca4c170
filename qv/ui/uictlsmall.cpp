// The game's small controls.
//
// Each control is one frame procedure.  Most are skins that name an engine
// control or a game skin as their base in the class query and answer its
// drawing and metric requests with the game's art; the shy text, the
// animated selection and the stat line keep a small state record in their
// class data slot (made on message 9, freed on message 11); the group
// header is a controller on the UiCtlInstance template.  A message a
// control handles goes on down the class chain afterwards unless the
// control's own comment says it ends there; the divider is the exception
// and passes nothing on at all, not even the class query.
//
// Image lists shared by every frame of a control are made when the frame
// system registers the procedure (message 5) and closed when it releases
// it (message 6).
#include "qv/ui/uictlsmall.h"

#include <math.h>
#include <stdlib.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/text/text.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    BLEND = 7,
    LIST_TEX_FLAGS = 18,
    // FrameSetMouseFlags takes the bits to set and then the bits to clear. Passing this mask as
    // the second set takes away every mouse flag, which is how the passive frames below give up
    // mouse input.
    ALL_MOUSE_FLAGS = 0xFFFFFFFFu,
};

// Builds an archive path in its own buffer. It is used as a temporary inside a call, so the text
// lives until that whole statement ends; a callee's use of the pointer has to finish within the
// call, and the pointer must not be stored.
struct SmallArtPath {
    explicit SmallArtPath(unsigned fileId) { ArchiveFileIdToPath(fileId, text); }
    wchar_t text[ARCHIVE_PATH_CHARS];
};

// image is the size of one picture and artDims the size of the whole art file, both in texels: the
// bullet, for instance, cuts two 13 x 13 pictures out of a 32 x 16 file. A failure is logged and
// comes back as null, so users of a list must cope with an empty one.
HFrameImageList SmallMakeList(unsigned format, unsigned art, Coord2u image, Coord2u artDims, unsigned count) {
    HFrameImageList list = FrameImageListCreate(format, BLEND, LIST_TEX_FLAGS, image, artDims, SmallArtPath(art).text, count);
    if (!list)
        LogMsg(LOG_SEVERITY_WARNING, "Small controls: no image list from art %u", art);
    return list;
}

// A shared list made once per run; a second registration is a programming
// error and keeps the first list.
void MakeSharedList(HFrameImageList* list, const char* assertText, unsigned format, unsigned art, Coord2u image,
                    Coord2u artDims, unsigned count) {
    // The slot itself is the record of whether the list exists. A failed creation leaves it null,
    // so a later registration tries again without tripping the assertion.
    if (*list) {
        AssertFail(assertText, __FILE__, __LINE__);
        return;
    }
    *list = SmallMakeList(format, art, image, artDims, count);
}

void SmallCloseList(HFrameImageList* list) {
    // The slot is cleared even when it was already empty, because MakeSharedList asserts on
    // anything non-null when the class is registered again.
    if (*list)
        HandleClose(*list);
    *list = nullptr;
}

// The record carries the address of the requester's model handle as a plain value. Passing it on
// as the art call's output argument gives the drawn model straight to whoever asked for the
// element.
HGrModel* ElementOut(const FrameElementRecord* element) {
    return reinterpret_cast<HGrModel*>(element->model);
}

// ---- divider ----

void SeparatorContent(const FrameMsgHdr* hdr, const FrameContentRecord* record) {
    // Bit n of the layer mask stands for layer n, here and in the other content handlers. The
    // divider draws on layer 0 alone, so requests for other layers are ignored.
    if (!record || !(record->layerMask & 0x1))
        return;
    const FrameRectF& r = record->frameRect;
    // The test is written as a negated "is ordered" check so that a NaN coordinate, for which
    // every comparison is false, is rejected together with a reversed rectangle. A rectangle of
    // zero width or height passes.
    if (!(r.x0 <= r.x1 && r.y0 <= r.y1)) {
        AssertFail("MathRectIsValid(rect)", __FILE__, __LINE__);
        return;
    }
    const bool vertical = (hdr->styles & UI_CTL_SEPARATOR_STYLE_VERTICAL) != 0;
    // A vertical divider is drawn lying down and turned upright by its
    // world transform.
    FrameRectF d = r;
    // Width and height change places while the corner at x0, y0 stays. A frame of {10, 20, 13,
    // 120}, 3 wide and 100 high, becomes {10, 20, 110, 23}, 100 wide and 3 high, so the same
    // horizontal art serves both directions.
    if (vertical)
        d = {r.x0, r.y0, r.x0 + (r.y1 - r.y0), r.y0 + (r.x1 - r.x0)};
    HGrModel model = nullptr;
    if (hdr->styles & UI_CTL_SEPARATOR_STYLE_HEAVY) {
        // The heavy line is drawn longer than its frame, by 7 at the start and 8 at the end: a
        // span of 0 to 100 becomes -7 to 108. This is done on the lying-down rectangle, so for a
        // vertical divider the extra length ends up along its height.
        d.x0 -= 7;
        d.x1 += 8;
        FrameSetContentArtRect(hdr->frameId, &d, FrameBordersF{5, 0, 5, 0}, SmallArtPath(UI_ART_SEPARATOR_HEAVY).text,
                               Coord2u{32, 16}, BLEND, 0, 0, &model);
    } else {
        // The alternative art is considered only for the thin line; with both style bits set the
        // heavy look has already been chosen above.
        const unsigned art = (hdr->styles & UI_CTL_SEPARATOR_STYLE_ALT) ? UI_ART_SEPARATOR_ALT : UI_ART_SEPARATOR;
        // Only a strip of 32 x 1 texels, starting at the corner of the 32 x 4 art, is used for the
        // line.
        FrameSetContentArt(hdr->frameId, &d, SmallArtPath(art).text, Coord2u{32, 4}, FramePointF{0, 0},
                           FramePointF{32, 1}, BLEND, 0, 0, &model);
    }
    // Without a model there is nothing to turn and no handle to close.
    if (!model)
        return;
    if (vertical) {
        // The first two rows exchange the x and y axes, and the last column adds half a unit to
        // each of them; z is left alone.
        static const float row0[4] = {0, 1, 0, 0.5f};
        static const float row1[4] = {1, 0, 0, 0.5f};
        static const float row2[4] = {0, 0, 1, 0};
        // The turned transform is needed just long enough to be stored in the model. The push and
        // pop around it leave the world stack as it was, so frames drawn later are not turned as
        // well.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformMultiplyBasis(GR_TRANSFORM_WORLD, row0, row1, row2);
        GrModelStoreWorldTransform(model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    // The art call handed out a handle to the model, and this function has to give it back on both
    // the upright and the turned path.
    HandleClose(model);
}

// ---- hint panel ----

HFrameImageList s_closeStandardImgList;
HFrameImageList s_closeAltImgList;
HFrameImageList s_closeWarningImgList;

// The warning flag wins when both look flags are set. HintBodyArt tests the flags in the same
// order, and the two must stay in step or a panel would pair one look's body with another look's
// close button.
HFrameImageList HintCloseList(unsigned flags) {
    if (flags & UI_CTL_HINT_WARNING)
        return s_closeWarningImgList;
    if (flags & UI_CTL_HINT_ALT)
        return s_closeAltImgList;
    return s_closeStandardImgList;
}

unsigned HintBodyArt(unsigned flags) {
    if (flags & UI_CTL_HINT_WARNING)
        return UI_ART_HINT_BODY_WARNING;
    if (flags & UI_CTL_HINT_ALT)
        return UI_ART_HINT_BODY_ALT;
    return UI_ART_HINT_BODY;
}

void HintContent(const FrameMsgHdr* hdr, const FrameContentRecord* record) {
    const unsigned id = hdr->frameId;
    const FrameRectF& r = record->frameRect;
    // The body lives on layer 1 and the close button on layer 2. Keeping them apart lets a change
    // of the button's look redraw layer 2 without touching the body.
    if (record->layerMask & 0x2)
        FrameAddContentArt(id, &r, SmallArtPath(HintBodyArt(hdr->classFlags)).text, Coord2u{32, 32}, BLEND, 0, 1,
                           nullptr);
    if ((record->layerMask & 0x4) && (hdr->classFlags & UI_CTL_HINT_CLOSABLE)) {
        HFrameImageList list = HintCloseList(hdr->classFlags);
        // The list is null if its art failed to load; the panel then simply shows no close
        // picture, while the hit test goes on reporting the part.
        if (!list)
            return;
        // Both stay 0 when the frame record cannot be found.
        unsigned click = 0, track = 0;
        if (Frame* frame = FrameGetRecord(id))
            FrameNonClientGetElements(frame, &click, &track);
        // Picture 1 is the lit one. It is shown while the close part is either the clicked or the
        // tracked non-client element, so the button stays lit during a press even if the mouse
        // slides off it.
        const unsigned image = (click == UI_CTL_HINT_PART_CLOSE || track == UI_CTL_HINT_PART_CLOSE) ? 1 : 0;
        // A 16 x 16 box, the size of one list picture, measured from the right and top edges,
        // since y grows upwards. For a frame from 0, 0 to 200, 100 it is x 182 to 198 and y 74 to
        // 90. UiCtlHintProc repeats these numbers in its hit test, so both places must change
        // together.
        const FrameRectF box = {r.x1 - 18, r.y1 - 26, r.x1 - 2, r.y1 - 10};
        FrameAddContentModel(id, &box, list, image, 2, nullptr);
    }
}

// ---- bullet ----

HFrameImageList s_bulletImageList;

// ---- shy text ----

struct ShyState {
    // The shy text's own frame; the watched frame is one of its siblings and is looked up through
    // their common parent.
    unsigned frameId;
    unsigned watchedId;     // child id, ~0u none
};

// Gives null when the class has no data slot or when the state was never made or is already freed.
// Callers test for it, so a text without state just does not fade.
ShyState* Shy(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ShyState*>(*hdr->param) : nullptr;
}

// Whether the mouse frame is the watched frame or lies inside it.
bool Inside(unsigned watched, unsigned mouse) {
    // Id 0 means no frame on either side, so a missing child, or a mouse over no frame at all,
    // counts as outside.
    return watched && mouse && FrameIsAncestor(watched, mouse);
}

// Called only when the inside state really changes. Both callers compare old and new first, so
// moving the mouse between two frames inside the watched one does not start another fade.
void ShyFade(unsigned frameId, bool entering) {
    if (entering)
        FrameFadeOpacity(frameId, 1.0f, 0.2f, 0.2f, 0);
    else
        FrameFadeOpacity(frameId, 0.2f, 1.0f, 0.6f, 0);
}

void ShyWatch(ShyState* st, unsigned newId) {
    // Watching the same child again changes nothing, so callers may repeat the message freely.
    if (newId == st->watchedId)
        return;
    const unsigned parent = FrameGetParentId(st->frameId);
    // The id ~0u and an id with no child behind it both end up as frame 0, which Inside treats as
    // outside. A text can thus start or stop watching through the same comparison below.
    const unsigned oldFrame = st->watchedId == ~0u ? 0 : FrameGetChild(parent, st->watchedId);
    const unsigned newFrame = newId == ~0u ? 0 : FrameGetChild(parent, newId);
    const unsigned mouse = FrameGetMouseFrame();
    // The mouse has not moved, but its relation to the watched frame may have. With the mouse over
    // child 3, a switch from 3 to 4 goes from inside to outside and fades as if the mouse had
    // left, although no mouse focus message would arrive to say so.
    const bool wasInside = Inside(oldFrame, mouse);
    const bool isInside = Inside(newFrame, mouse);
    if (wasInside != isInside)
        ShyFade(st->frameId, isInside);
    // Stored last, because the old id is needed above to find the frame watched until now.
    st->watchedId = newId;
}

void ShyMouseFocus(ShyState* st, const FrameMouseFocusRecord* record) {
    const unsigned parent = FrameGetParentId(st->frameId);
    // The watched child is found through the parent, so a shy text cannot work as a frame without
    // one.
    if (!parent) {
        AssertFail("parent", __FILE__, __LINE__);
        return;
    }
    if (!record || st->watchedId == ~0u)
        return;
    // The id is resolved again at each focus change instead of keeping a frame id, so a child that
    // was destroyed and made again under the same id is still followed. Until such a child exists
    // the message is ignored.
    const unsigned watched = FrameGetChild(parent, st->watchedId);
    if (!watched)
        return;
    // Compares where the mouse goes with where it came from. A move between two frames inside the
    // watched one gives true twice, and nothing fades.
    const bool newInside = Inside(watched, record->newId);
    const bool oldInside = Inside(watched, record->oldId);
    if (newInside != oldInside)
        ShyFade(st->frameId, newInside);
}

// ---- animated selection ----

enum : unsigned {
    RING_FVF = GR_FVF_POSITION | GR_FVF_TEXCOORD0,
    RING_TEXTURE_FLAGS = 32,
    RING_TEX_OP = 4,
    RING_LAYER_FLAGS = 0x31A,
    RING_MATERIAL_FLAGS = 0x1E0,
    RING_SORT_ORDER = 15,
    RING_LAYER = 9,
    RING_TIMER = 0,
};
const float RING_TICK = 0.01666f;
// Band thickness as a share of the unit square, not in screen units: 10/77 is about 0.13.
// RingContent stretches the square to the frame, so the band is 10 wide on a frame of 77 and 20
// wide on one of 154, and differs between the sides of a frame that is not square.
const float RING_THICK = 10.0f / 77.0f;
const float RING_THIN = 4.0f / 77.0f;

// The field order must match RING_FVF: three floats of position, then one pair of texture
// coordinates. GrGeosetCreate gets these records as raw memory.
struct RingVertex {
    float x, y, z, u, v;
};

// Null before creation, after destruction, or when the state could not be allocated; the handlers
// then do nothing.
UiCtlAnimSelectionRing* Ring(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<UiCtlAnimSelectionRing*>(*hdr->param) : nullptr;
}

// Writes the current offset into the model's texture transform 0. The shift lies along u, which
// runs around the outline, so the picture travels along the band. An offset of 0.25 is exactly one
// side, as RingGeoset gives each side a quarter of the texture.
void RingStoreOffset(UiCtlAnimSelectionRing* ring) {
    if (!ring->model)
        return;
    const MathVec3 shift = {-ring->offset, 0, 0};
    // The identity is loaded over the pushed entry, so whatever the caller had on the texture
    // stack does not leak into the model and is back in place after the pop.
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &shift);
    GrModelStoreTextureTransform(ring->model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

// One band of the outline: the outer and the inner corners, top-left,
// top-right, bottom-right, bottom-left and top-left again, with the texture
// running once around; two triangles per side join the edges.
HGrGeoset RingGeoset(float t, float vOuter, float vInner) {
    // The fifth corner repeats the first so that it can carry u = 1. If the last side reused
    // vertex 0, its u would run from 0.75 back to 0 and squeeze the texture in reverse along that
    // side.
    const float outer[5][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}};
    const float inner[5][2] = {{t, 1 - t}, {1 - t, 1 - t}, {1 - t, t}, {t, t}, {t, 1 - t}};
    RingVertex vertices[10];
    for (unsigned i = 0; i < 5; ++i) {
        // The corners get u = 0, 0.25, 0.5, 0.75 and 1, the same for outer and inner, so each side
        // shows a quarter of the texture whatever its length on screen.
        const float u = 0.25f * (float)i;
        vertices[i] = {outer[i][0], outer[i][1], 0, u, vOuter};
        vertices[5 + i] = {inner[i][0], inner[i][1], 0, u, vInner};
    }
    uint16_t indices[24];
    // Outer corners are vertices 0 to 4 and inner ones 5 to 9. Side 1, for example, takes outer 1
    // and 2 and inner 6 and 7 and makes the triangles 1, 2, 6 and 6, 2, 7.
    for (unsigned side = 0; side < 4; ++side) {
        const uint16_t o0 = (uint16_t)side, o1 = (uint16_t)(side + 1);
        const uint16_t i0 = (uint16_t)(5 + side), i1 = (uint16_t)(6 + side);
        uint16_t* k = &indices[side * 6];
        k[0] = o0, k[1] = o1, k[2] = i0;
        k[3] = i0, k[4] = o1, k[5] = i1;
    }
    // Ten vertices, and 24 indices from four sides of two triangles each.
    return GrGeosetCreate(10, RING_FVF, vertices, 24, indices, 0);
}

// Makes the outline as two geosets of the same shape laid over each other, each with its own
// material. On failure it logs and returns null, and the ring state then lives on without a model.
// The caller owns the returned handle.
HGrModel RingModel(float t) {
    HGrTexture texture = GrTextureCreateFromFile(SmallArtPath(UI_ART_SELECTION_RING).text, RING_TEXTURE_FLAGS);
    if (!texture) {
        LogMsg(LOG_SEVERITY_WARNING, "Selection ring: no texture from art %u", UI_ART_SELECTION_RING);
        return nullptr;
    }
    // Starts out all null so that the clean-up below can tell what was made and what was not.
    HGrMaterial materials[2] = {};
    const unsigned op = RING_TEX_OP;
    // Only the second material applies the texture transform. The first band therefore stands
    // still, while the second moves as RingStoreOffset changes the shift.
    const uint32_t layerFlags[2] = {RING_LAYER_FLAGS, RING_LAYER_FLAGS | GR_TEXFLAG_TRANSFORM};
    const int transform = 0;
    for (unsigned i = 0; i < 2; ++i)
        materials[i] = GrMaterialCreate(1, &texture, &op, &layerFlags[i], nullptr, &transform, RING_MATERIAL_FLAGS,
                                        RING_SORT_ORDER);
    // The materials have been made by now, so the function's own texture handle can go, also when
    // one of them failed.
    HandleClose(texture);
    // The two bands take different halves of the texture: v from 0.5 to 1 for the still one and
    // from 0 to 0.5 for the moving one.
    HGrGeoset geosets[2] = {RingGeoset(t, 0.5f, 1.0f), RingGeoset(t, 0.0f, 0.5f)};
    HGrModel model = nullptr;
    // Both bands are needed; if any one of the four parts is missing, no model is made.
    if (materials[0] && materials[1] && geosets[0] && geosets[1]) {
        const void* geometries[2] = {geosets[0], geosets[1]};
        model = GrModelCreate(2, geometries, materials, nullptr, nullptr);
    }
    // Runs on success as well as on failure. These are the function's own handles, and only the
    // model handle leaves it.
    for (unsigned i = 0; i < 2; ++i) {
        if (materials[i])
            HandleClose(materials[i]);
        if (geosets[i])
            HandleClose(geosets[i]);
    }
    if (!model)
        LogMsg(LOG_SEVERITY_WARNING, "Selection ring: the outline model could not be made");
    return model;
}

void RingTimer(const FrameMsgHdr* hdr, const FrameTimerRecord* timer) {
    UiCtlAnimSelectionRing* ring = Ring(hdr);
    if (!ring || !timer)
        return;
    // Each tick sets the timer for the next one. The animation thus ends by itself once the state
    // is gone, because the early return above skips this line.
    FrameSetTimer(hdr->frameId, RING_TIMER, RING_TICK);
    // Moves by elapsed time, not by a fixed step, so the speed does not depend on how punctual the
    // ticks are. The remainder keeps the offset below 1: 0.95 with speed 0.5 and 0.2 elapsed gives
    // 1.05 and is stored as 0.05, which looks the same on a texture that runs once around.
    ring->offset = fmodf(ring->offset + ring->speed * timer->elapsed, 1.0f);
    // fmodf keeps the sign of its input, so a negative speed would leave a negative offset; -0.25
    // becomes 0.75, the same place on the outline.
    if (ring->offset < 0)
        ring->offset += 1.0f;
    RingStoreOffset(ring);
    FrameInvalidate(hdr->frameId);
}

void RingContent(const FrameMsgHdr* hdr, const FrameContentRecord* record) {
    UiCtlAnimSelectionRing* ring = Ring(hdr);
    if (!ring || !ring->model || !record)
        return;
    // The outline is built in a unit square, so scaling by the frame's width and height fits it
    // exactly. It is stored anew at each content request, which makes the outline follow a change
    // of size.
    const MathVec3 scale = {record->width, record->height, 1};
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformScale(GR_TRANSFORM_WORLD, &scale);
    GrModelStoreWorldTransform(ring->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // The state keeps its own handle to the model and passes the same one each time. It is closed
    // only when the frame is destroyed.
    FrameSetContentModels(hdr->frameId, 1, &ring->model, RING_LAYER);
}

// ---- stat line ----

struct StatState {
    unsigned frameId;
};

enum : unsigned {
    STAT_NAME_STYLES = 0x80300,
    STAT_VALUE_STYLES = 0x300,
    STAT_VALUE_EXTRA_STYLES = 0xA4000,
    STAT_VALUE_MARGINS = 138,
    STAT_NAME_MARGINS = 134,
    STAT_GAP_FLAGS = 8,
    STAT_VALUE_TEXT_STYLE = 64,
    SECTION_TEXT_FLAGS = 20,
    SECTION_TEXT_STYLE = 1,
    SECTION_TEXT_EFFECTS = 0x40,
    SECTION_TITLE_LAYER = 3,
    TITLED_PANEL_KEY_FLAGS = 22,        // the section's text flags, right-aligned
};
// Space kept between name and value when the line works out its size.
const float STAT_GAP = 5;
// Keeps the boxes of short values equally wide, so a one-digit number does not get a narrower box
// than a two-digit one as long as both fit in 23.
const float STAT_VALUE_MIN_WIDTH = 23;
const float STAT_PLUS_EXTRA_WIDTH = 16;
const uint32_t COLOR_NAME = 0xFFFFEAB8u;
const uint32_t COLOR_NAME_HOVER = 0xFFFFF5DFu;
const uint32_t COLOR_VALUE = 0xFFF0F0F0u;
const uint32_t COLOR_SECTION_TITLE = 0xFFDCDCDCu;

// Coded text travels in a message parameter as a plain integer; this turns it back into the string
// pointer. A null stays null, and the callers check for it.
const wchar_t* CodedParam(uintptr_t param) {
    return reinterpret_cast<const wchar_t*>(param);
}

}  // namespace

// ---- divider ----

int UiCtlSeparatorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // A divider is decoration, so it gives up all mouse input.
        FrameSetMouseFlags(hdr->frameId, 0, ALL_MOUSE_FLAGS);
        break;
    case FRAME_MSG_CONTENT:
        SeparatorContent(hdr, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            // The insets are counted in pixels and converted to frame units, so the margin around
            // the thin line stays a whole number of pixels at any interface scale. The heavy style
            // is tested first and has no insets, also when it is vertical.
            const float p = FrameGetPixelSize();
            if (hdr->styles & UI_CTL_SEPARATOR_STYLE_HEAVY)
                *insets = {0, 0, 0, 0};
            else if (hdr->styles & UI_CTL_SEPARATOR_STYLE_VERTICAL)
                *insets = {3 * p, 0, 3 * p, 0};
            else
                *insets = {0, 3 * p, 0, 4 * p};
        }
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            const float p = FrameGetPixelSize();
            // Only the thickness is answered, as the width of a vertical divider or the height of
            // a horizontal one. The other dimension of the result keeps whatever the asker put
            // there, so the length is for the layout to decide.
            const float thickness = (hdr->styles & UI_CTL_SEPARATOR_STYLE_HEAVY) ? 12 * p : p;
            if (hdr->styles & UI_CTL_SEPARATOR_STYLE_VERTICAL)
                query->result->w = thickness;
            else
                query->result->h = thickness;
        }
        break;
    }
    default:
        break;
    }
    // The same answer for handled and unhandled messages, since nothing is handed to another
    // class.
    return 0;
}

// ---- small button look ----

int UiCtlMenuBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        // Names the game's button as the base. This look replaces its background, box and insets,
        // and leaves the rest, such as the label, to it.
        FrameAnswerClassQuery(param1, UiCtlBtnProc);
        return 0;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        // A request without a record has nothing to draw and counts as answered, so it does not
        // reach the base either.
        if (!element)
            return 1;
        const unsigned id = hdr->frameId;
        if (element->element == CTL_BTN_ELEMENT_BACKGROUND) {
            unsigned art = 0;
            // The pushed look wins over the hover look, since the mouse is normally over a button
            // while it is pressed.
            if (CtlGetValue73(id))
                art = UI_ART_MENU_BTN_PUSHED;
            else if (FrameIsMouseOver(id))
                art = UI_ART_MENU_BTN_HOVER;
            // At rest no art is drawn, yet the request is still answered with 1. Passing it on
            // would let the base button paint its own background behind the label.
            if (art)
                FrameAddContentArt(id, &element->rect, SmallArtPath(art).text, Coord2u{32, 32}, BLEND, 0, 0,
                                   ElementOut(element));
            return 1;
        }
        if (element->element == CTL_BTN_ELEMENT_BOX) {
            // The check picture is the 32 x 32 part at 32, 0 of a 64 x 64 file. An unchecked
            // button draws nothing here and still answers, which keeps the base's box out of
            // sight.
            if (CtlGetValue72(id))
                FrameSetContentArt(id, &element->rect, SmallArtPath(UI_ART_MENU_BTN_CHECK).text, Coord2u{64, 64},
                                   FramePointF{32, 0}, FramePointF{32, 32}, BLEND, 0, 4, ElementOut(element));
            return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_CLIENT_INSETS:
        // Both sets add up to 20 across and 20 in height, so the button never changes size when
        // pressed. With y0 as the bottom inset, {12, 8, 8, 12} moves the label 2 to the right and
        // 2 down.
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = CtlGetValue73(hdr->frameId) ? FrameRectF{12, 8, 8, 12} : FrameRectF{10, 10, 10, 10};
        return 1;
    case CTL_BTN_MSG_BOX_METRICS:
        // The first two numbers match the 32 x 32 check picture drawn for the box element.
        if (CtlBtnBoxMetrics* box = reinterpret_cast<CtlBtnBoxMetrics*>(param2))
            *box = {32, 32, 8};
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// ---- hint panel ----

int UiCtlHintProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const bool closable = (hdr->classFlags & UI_CTL_HINT_CLOSABLE) != 0;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        MakeSharedList(&s_closeStandardImgList, "!s_closeStandardImgList", 0, UI_ART_HINT_CLOSE, Coord2u{16, 16},
                       Coord2u{32, 16}, 2);
        if (!s_closeAltImgList)
            s_closeAltImgList = SmallMakeList(0, UI_ART_HINT_CLOSE_WARNING, Coord2u{16, 16}, Coord2u{32, 16}, 2);
        MakeSharedList(&s_closeWarningImgList, "!s_closeWarningImgList", 0, UI_ART_HINT_CLOSE_WARNING,
                       Coord2u{16, 16}, Coord2u{32, 16}, 2);
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        // Goes with the registration case: all three slots are emptied, so that the class can be
        // registered again.
        SmallCloseList(&s_closeStandardImgList);
        SmallCloseList(&s_closeAltImgList);
        SmallCloseList(&s_closeWarningImgList);
        return 0;
    case FRAME_MSG_CONTENT:
        if (param1)
            HintContent(hdr, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_CLIENT_INSETS:
        // A closable panel keeps 26 free at the top instead of 12. The close box reaches 26 below
        // the top edge, so the content starts exactly beneath it.
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {10, 12, 10, closable ? 26.0f : 12.0f};
        return 1;
    case FRAME_MSG_HIT_NONCLIENT: {
        const FrameHitRecord* hit = reinterpret_cast<const FrameHitRecord*>(param1);
        // The same box as in HintContent, in coordinates counted from the frame's corner. The
        // upper bounds are exclusive: on a 200 x 100 frame x = 182 hits and x = 198 does not. A
        // miss leaves the element as it was and lets the rest of the chain decide.
        if (closable && hit && hit->element && hit->x >= hit->width - 18 && hit->x < hit->width - 2 &&
            hit->y >= hit->height - 26 && hit->y < hit->height - 10)
            *hit->element = UI_CTL_HINT_PART_CLOSE;
        break;
    }
    case FRAME_MSG_NONCLIENT: {
        const FrameNonClientRecord* nc = reinterpret_cast<const FrameNonClientRecord*>(param1);
        // The changed field holds one bit per non-client part. Only a change of the close part
        // redraws, and then only layer 2, where its picture lies.
        if (nc && (nc->changed & (1u << UI_CTL_HINT_PART_CLOSE)))
            FrameInvalidateLayers(hdr->frameId, 0x4);
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- bullet ----

int UiCtlBulletProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlImageListProc);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        // Made before any bullet frame is created, so the created case below can hand the same
        // list to each of them.
        MakeSharedList(&s_bulletImageList, "!s_bulletImageList", 2, UI_ART_BULLET, Coord2u{13, 13}, Coord2u{32, 16},
                       2);
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        SmallCloseList(&s_bulletImageList);
        return 0;
    case FRAME_MSG_CREATED:
        // Gives this frame the shared list. The frame only borrows it; the list is closed on class
        // release, not when a frame goes away.
        CtlSetPair73(hdr->frameId, reinterpret_cast<uintptr_t>(s_bulletImageList), 0);
        break;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {0, 0, 2, 0};
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        // A bullet reports 10 x 10 whatever room is offered, and the base is not asked.
        if (query && query->result)
            *query->result = {10, 10};
        return 1;
    }
    case UI_CTL_BULLET_MSG_SET_STATE:
        // The sense is inverted: a parameter of 0 selects picture 1, and any other value picture
        // 0.
        FrameSendMessage(hdr->frameId, CTL_IMGLIST_MSG_SET_INDEX, param1 == 0 ? 1 : 0, 0);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- tip check box ----

int UiCtlTipCheckProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    // The child is looked up afresh for each message and is 0 for class messages without a frame
    // and before creation. The cases below test for it, so they also work while the box is
    // missing.
    const unsigned box = id ? FrameGetChild(id, UI_CTL_TIP_CHECK_CHILD_BOX) : 0;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            query->baseProc = UiCtlTipProc;
            query->baseFlags = 0;
        }
        return 0;
    case FRAME_MSG_CREATE: {
        // The creation parameter points to a slot that holds the label pointer; without it the box
        // is made with no label.
        void* label = param1 ? *reinterpret_cast<void* const*>(param1) : nullptr;
        // The box inherits the tip's style bits above the low 12, while the low 12 are replaced by
        // 0x280. Styles of 0x80305, for example, give 0x80280.
        const unsigned child = FrameCreate(id, (hdr->styles & ~0xFFFu) | 0x280, UI_CTL_TIP_CHECK_CHILD_BOX,
                                           UiCtlBtnProc, label, L"CheckBox");
        // The compact look is a class flag of the button skin, not a frame style, so it can only
        // be set once the child exists.
        if (child)
            FrameSetSubclassFlags(child, UiCtlBtnProc, UI_CTL_BTN_COMPACT, 0);
        return 0;
    }
    case FRAME_MSG_ENABLED: {
        const bool enabled = param1 != 0;
        if (box)
            FrameEnable(box, enabled ? 1 : 0);
        // When enabled, the bits of 17 are set and nothing is cleared; when disabled, nothing is
        // set and everything is cleared. Tip and box get the same flags, so neither takes the
        // mouse while the control is disabled.
        const unsigned set = enabled ? 17u : 0u, clear = enabled ? 0u : (unsigned)ALL_MOUSE_FLAGS;
        FrameSetMouseFlags(id, set, clear);
        if (box)
            FrameSetMouseFlags(box, set, clear);
        return 0;
    }
    case FRAME_MSG_CLIENT_INSETS: {
        // The tip skin fills in its insets first, and each side is then reduced by 2. Doing it the
        // other way round would let the base overwrite the change.
        int result = FrameDefProc(hdr, param1, param2);
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            insets->x0 -= 2;
            insets->y0 -= 2;
            insets->x1 -= 2;
            insets->y1 -= 2;
        }
        return result;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The box's notifications are raised again as the tip's own, so the owner need not know
        // about the inner child. Ids up to and including the mouse notification stop here.
        if (n && n->notifyId > FRAME_NOTIFY_MOUSE)
            FrameNotify(id, n->notifyId, n->param1, n->param2);
        return 0;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        // The control is as large as its box wants to be for the same offer. Without a box the
        // result is left untouched.
        if (query && query->result && box) {
            const FrameSizeF proposal = {query->availWidth, query->availHeight};
            *query->result = FrameCalcDims(box, &proposal);
        }
        return 1;
    }
    default:
        // Messages from FRAME_MSG_EX upwards belong to controls, not to the frame system. They are
        // passed to the box together with its return value, so the owner can treat the tip like a
        // plain check box.
        if (hdr->msgId >= FRAME_MSG_EX)
            return box ? FrameSendMessage(box, hdr->msgId, param1, param2) : 0;
        return FrameDefProc(hdr, param1, param2);
    }
}

// ---- tip button ----

int UiCtlTipButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    const unsigned button = id ? FrameGetChild(id, UI_CTL_TIP_BUTTON_CHILD_BUTTON) : 0;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlTipProc);
        return 0;
    case FRAME_MSG_CREATE: {
        void* label = param1 ? *reinterpret_cast<void* const*>(param1) : nullptr;
        // The style bits are derived as in the tip check box, but the button keeps its full-size
        // look.
        FrameCreate(id, (hdr->styles & ~0xFFFu) | 0x280, UI_CTL_TIP_BUTTON_CHILD_BUTTON, UiCtlBtnProc, label,
                    L"Button");
        return 0;
    }
    case FRAME_MSG_ENABLED:
        // The inner button follows the tip's state, and the message then continues down the chain
        // so that the tip skin sees it too.
        if (button)
            FrameEnable(button, param1 ? 1 : 0);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Only a click of the inner button gets out, translated to the control's own notification
        // id and without parameters. Other child notifications end here.
        if (n && n->childId == UI_CTL_TIP_BUTTON_CHILD_BUTTON && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(id, UI_CTL_TIP_BUTTON_NOTIFY_CLICK, 0, 0);
        return 0;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result && button) {
            const FrameSizeF proposal = {query->availWidth, query->availHeight};
            *query->result = FrameCalcDims(button, &proposal);
        }
        return 1;
    }
    default:
        // As in the tip check box, control messages go to the inner button and its answer is
        // returned, or 0 if there is no button.
        if (hdr->msgId >= FRAME_MSG_EX)
            return button ? FrameSendMessage(button, hdr->msgId, param1, param2) : 0;
        return FrameDefProc(hdr, param1, param2);
    }
}

// ---- header text ----

int UiCtlHeaderTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlTextProc);
        return 0;
    case FRAME_MSG_CREATE: {
        // The text control finishes its own creation first; the header style comes after it and so
        // cannot be overridden by a default set there.
        const int result = FrameDefProc(hdr, param1, param2);
        FrameSetTextStyle(hdr->frameId, UI_CTL_HEADER_TEXT_STYLE);
        return result;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// ---- group header ----

void UiCtlGroupHeader::OnCreate(uintptr_t createParam) {
    // The parameter points to a slot holding the coded name. It may be missing, and the name can
    // then be set later by message.
    const wchar_t* coded = createParam ? *reinterpret_cast<const wchar_t* const*>(createParam) : nullptr;
    const unsigned id = m_frameId;
    // Testing against all bits reads back the complete style word, which is needed for the two
    // style checks below.
    const unsigned styles = FrameTestStyles(id, ~0u);
    // The check button is made for every header, also a fixed one, because it is what stores the
    // open state that the messages read and write.
    const unsigned check =
        FrameCreate(id, 0, UI_CTL_GROUP_HEADER_CHILD_CHECK, UiCtlExpandBtnProc, nullptr, L"CheckOpen");
    const unsigned label = FrameCreate(id, 0xA0000, UI_CTL_GROUP_HEADER_CHILD_NAME, CtlTextBtnProc,
                                       const_cast<wchar_t*>(coded), L"TxtName");
    if (label) {
        FrameSendMessage(label, CTL_TEXTBTN_MSG_SET_COLOR, COLOR_NAME, 0);
        FrameSendMessage(label, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, COLOR_NAME_HOVER, 0);
        CtlSendArgs76(label, 16);
        FrameSetTextStyle(label, 8);
        if (styles & UI_CTL_GROUP_HEADER_STYLE_NO_MOUSE)
            FrameSetMouseFlags(label, 0, ALL_MOUSE_FLAGS);
    }
    // The form is applied once both children exist. Hiding and disabling come after it, so the
    // fixed style has the last word.
    FrameApplyForm(id, L"UiCtlGroupHeader");
    // A fixed header cannot be opened or closed by the user: the check button is hidden and the
    // name disabled. Code can still do it with the set-open message.
    if (styles & UI_CTL_GROUP_HEADER_STYLE_FIXED) {
        if (check)
            FrameShow(check, 0);
        if (label)
            FrameEnable(label, 0);
    }
}

void UiCtlGroupHeader::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    // Both changes of the check button become one notification whose parameter tells open, 1, from
    // closed, 0.
    if (n->childId == UI_CTL_GROUP_HEADER_CHILD_CHECK) {
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
            FrameNotify(m_frameId, UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 1, 0);
        else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            FrameNotify(m_frameId, UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 0, 0);
    } else if (n->childId == UI_CTL_GROUP_HEADER_CHILD_NAME) {
        if (n->notifyId == FRAME_NOTIFY_MOUSE) {
            // Only the left button opens or closes the group.
            const FrameMouseRecord* press = reinterpret_cast<const FrameMouseRecord*>(n->param1);
            // The press is passed to the check button instead of changing anything here. The
            // button's own checked or unchecked notification then arrives in the branch above, so
            // the owner hears of a change the same way whichever child was clicked.
            if (press && press->button == 0)
                CtlSend70(FrameGetChild(m_frameId, UI_CTL_GROUP_HEADER_CHILD_CHECK));
        } else if (n->notifyId == CTL_TEXTBTN_NOTIFY_DECODED) {
            FrameNotify(m_frameId, UI_CTL_GROUP_HEADER_NOTIFY_DECODED, n->param1, 0);
        }
    }
}

// Returns true for the header's own messages, also when their arguments are rejected, and false
// for everything else, so that the caller can treat those as not handled.
bool UiCtlGroupHeader::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned check = FrameGetChild(m_frameId, UI_CTL_GROUP_HEADER_CHILD_CHECK);
    const unsigned label = FrameGetChild(m_frameId, UI_CTL_GROUP_HEADER_CHILD_NAME);
    switch (hdr->msgId) {
    case UI_CTL_GROUP_HEADER_MSG_IS_OPEN: {
        int* out = reinterpret_cast<int*>(param2);
        if (!out) {
            AssertFail("isOpen", __FILE__, __LINE__);
            return true;
        }
        *out = check ? (int)CtlGetValue72(check) : 0;
        return true;
    }
    case UI_CTL_GROUP_HEADER_MSG_GET_NAME: {
        TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(param2);
        if (!out) {
            AssertFail("decodedName", __FILE__, __LINE__);
            return true;
        }
        // Stays 0 without a label, so the request still yields a valid empty string.
        uint32_t length = 0;
        if (label)
            FrameSendMessage(label, CTL_TEXTBTN_MSG_GET_LENGTH, reinterpret_cast<uintptr_t>(&length), 0);
        // One more element than the name has characters, for the terminator: a name of 5 gives a
        // count of 6. Callers that read the array's count must allow for it. The terminator at
        // index 0 is written before the label is asked, so the array is a proper string even if
        // nothing is copied.
        out->SetCount(length + 1);
        (*out)[0] = 0;
        // The capacity includes the terminator and matches the count set above; the text is
        // written straight into the caller's array.
        CtlTextBtnBuffer buffer = {out->Ptr(), length + 1};
        if (label)
            FrameSendMessage(label, CTL_TEXTBTN_MSG_GET_TEXT, reinterpret_cast<uintptr_t>(&buffer), 0);
        return true;
    }
    case UI_CTL_GROUP_HEADER_MSG_SET_OPEN:
        if (check)
            CtlSetValue71(check, param1);
        return true;
    case UI_CTL_GROUP_HEADER_MSG_SET_NAME: {
        const wchar_t* coded = CodedParam(param1);
        if (!coded) {
            AssertFail("codedName", __FILE__, __LINE__);
            return true;
        }
        if (label)
            CtlTextBtnSetCodedText(label, coded);
        return true;
    }
    default:
        return false;
    }
}

// Lays the shown children out downwards in the given order, each as wide as the frame. With a
// height of 100 and children 30 and 20 high, they are placed at y = 70 and y = 50.
void UiCtlGroupStack(unsigned frameId, const unsigned* children, size_t count, float width, float height) {
    const FrameSizeF limits = {width, 0};
    // Frame positions count up from the bottom edge: the first child goes
    // at the top.
    float top = height;
    for (size_t n = 0; n < count; ++n) {
        const unsigned frame = FrameGetChild(frameId, children[n]);
        // Missing and hidden children take no room, so the ones after them move up.
        if (!frame || !FrameIsShown(frame))
            continue;
        // The child is asked for its size at this width, but only its height is used; the width is
        // forced to the full one.
        const FrameSizeF size = {width, FrameCalcDims(frame, &limits).h};
        top -= size.h;
        // The position is the child's bottom edge, which is why its height is subtracted first. If
        // the children are higher in total than the frame, the last ones get negative positions
        // and hang out below.
        const FramePointF at = {0, top};
        FrameSetPlacement(frame, &at, &size);
    }
}

// The height UiCtlGroupStack needs for the same children and width. Both skip the same children
// and ask with the same limits; if one changes and the other does not, the stack no longer ends at
// the bottom edge.
float UiCtlGroupStackHeight(unsigned frameId, const unsigned* children, size_t count, float width) {
    const FrameSizeF limits = {width, 0};
    float height = 0;
    for (size_t n = 0; n < count; ++n) {
        const unsigned frame = FrameGetChild(frameId, children[n]);
        if (frame && FrameIsShown(frame))
            height += FrameCalcDims(frame, &limits).h;
    }
    return height;
}

int UiCtlGroupHeaderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<UiCtlGroupHeader>(hdr, param1, param2);
}

// ---- shy text ----

int UiCtlTextShyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlTextProc);
        return 0;
    case FRAME_MSG_CREATE: {
        // Without a slot or memory the frame still works as an ordinary text, since the other
        // cases check the state before using it.
        if (!hdr->param)
            return 0;
        ShyState* st = static_cast<ShyState*>(ALLOC(sizeof(ShyState), 0));
        if (!st)
            return 0;
        *st = {hdr->frameId, ~0u};
        *hdr->param = st;
        // Asks for mouse focus messages, which concern other frames as well; the fade depends on
        // hearing of moves over a sibling. The state is already in its slot here, with nothing
        // watched yet.
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_MOUSE_FOCUS);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        // The slot is emptied after the free, so a message arriving later finds no state instead
        // of a dead pointer.
        if (ShyState* st = Shy(hdr)) {
            FREE(st);
            *hdr->param = nullptr;
        }
        return 0;
    case UI_CTL_TEXT_SHY_MSG_WATCH:
        // The parameter is the child id of a sibling, and ~0u ends the watching.
        if (ShyState* st = Shy(hdr))
            ShyWatch(st, (unsigned)param1);
        return 0;
    case FRAME_MSG_MOUSE_FOCUS:
        if (ShyState* st = Shy(hdr))
            ShyMouseFocus(st, reinterpret_cast<const FrameMouseFocusRecord*>(param1));
        return 0;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// ---- animated selection ----

int UiCtlAnimSelectionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!hdr->param)
            break;
        // A state already in the slot is kept, as replacing it would lose its memory and its
        // model.
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        if (UiCtlAnimSelectionRing* ring =
                static_cast<UiCtlAnimSelectionRing*>(ALLOC(sizeof(UiCtlAnimSelectionRing), 0))) {
            // The thin style has a narrower band and also a slower run, 0.2 of the outline per
            // unit of time instead of 0.5.
            const bool thin = (hdr->styles & UI_CTL_ANIM_SELECTION_STYLE_THIN) != 0;
            *ring = {hdr->frameId, 0.0f, thin ? 0.2f : 0.5f, RingModel(thin ? RING_THIN : RING_THICK)};
            // Gives the model a texture transform for offset 0 at once, so it can be drawn
            // correctly before the first tick.
            RingStoreOffset(ring);
            *hdr->param = ring;
            // Starts the chain of ticks that RingTimer keeps going, also when the model could not
            // be made.
            FrameSetTimer(hdr->frameId, RING_TIMER, RING_TICK);
        }
        break;
    case FRAME_MSG_TIMER:
        RingTimer(hdr, reinterpret_cast<const FrameTimerRecord*>(param1));
        break;
    case FRAME_MSG_CONTENT:
        RingContent(hdr, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_DESTROY:
        // The model handle is closed before the record that holds it is freed; the message then
        // goes on so the base can clean up too.
        if (UiCtlAnimSelectionRing* ring = Ring(hdr)) {
            if (ring->model)
                HandleClose(ring->model);
            FREE(ring);
            *hdr->param = nullptr;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

const UiCtlAnimSelectionRing* UiCtlAnimSelectionGetRing(unsigned frameId) {
    Frame* frame = FrameGetRecord(frameId);
    if (!frame)
        return nullptr;
    // The state belongs to one class on the frame, so it is found by its procedure in the frame's
    // class chain. The result is null for a frame without this class. The frame still owns the
    // record, and the pointer is good only until the frame is destroyed.
    TArray<FrameClass>& classes = frame->m_classChain.m_classes;
    for (unsigned i = 0; i < classes.Count(); ++i)
        if (classes[i].proc == UiCtlAnimSelectionProc)
            return static_cast<const UiCtlAnimSelectionRing*>(classes[i].param);
    return nullptr;
}

// ---- stat line ----

int UiCtlStatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    // Both children are looked up by id for each message. The cases below test them one by one, so
    // a line that lacks one still handles the other.
    const unsigned name = id ? FrameGetChild(id, UI_CTL_STAT_CHILD_NAME) : 0;
    const unsigned value = id ? FrameGetChild(id, UI_CTL_STAT_CHILD_VALUE) : 0;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param)
            return 0;
        StatState* st = static_cast<StatState*>(ALLOC(sizeof(StatState), 0));
        if (!st)
            return 0;
        st->frameId = id;
        *hdr->param = st;
        const unsigned nameId = FrameCreate(id, STAT_NAME_STYLES, UI_CTL_STAT_CHILD_NAME, CtlTextProc, nullptr,
                                            L"TxtName");
        if (nameId) {
            // The name gets its colour from here, while the value sets its own in
            // UiCtlStatValueProc. Both give up the mouse, so that neither child takes it away from
            // the line.
            FrameSendMessage(nameId, CTLTEXT_MSG_SET_COLOR, COLOR_NAME, 0);
            FrameSetMouseFlags(nameId, 0, ALL_MOUSE_FLAGS);
        }
        const unsigned valueId = FrameCreate(id, STAT_VALUE_STYLES, UI_CTL_STAT_CHILD_VALUE, UiCtlStatValueProc,
                                             nullptr, L"TxtValue");
        if (valueId)
            FrameSetMouseFlags(valueId, 0, ALL_MOUSE_FLAGS);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        if (hdr->param && *hdr->param) {
            FREE(*hdr->param);
            *hdr->param = nullptr;
        }
        return 0;
    case FRAME_MSG_CLIENT_INSETS: {
        FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2);
        if (!insets) {
            AssertFail("clientBorder", __FILE__, __LINE__);
            return 0;
        }
        *insets = {0, 2, 0, 2};
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED: {
        const FrameClientChangedRecord* changed = reinterpret_cast<const FrameClientChangedRecord*>(param1);
        if (!changed)
            return 0;
        // The value docks at the right; the name takes what is left.
        FrameRectF rect = {0, 0, changed->clientWidth, changed->clientHeight};
        // The order matters: placing the value reduces the rectangle, and the name is then placed
        // in the remainder. Name first would leave the value what the name did not need.
        if (value)
            FrameSetMargins(value, STAT_VALUE_MARGINS, &rect, nullptr);
        if (name)
            FrameSetMargins(name, STAT_NAME_MARGINS, &rect, nullptr);
        return 0;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!query || !query->result)
            return 0;
        FrameSizeF occupied = {0, 0};
        FrameRectF rect = {0, 0, query->availWidth, query->availHeight};
        // Goes through the children in the same order as the layout above, gathering the room they
        // take. The gap is added between the two calls, and it counts even when one child is
        // missing.
        if (value)
            FrameSetMarginsOccupied(value, STAT_VALUE_MARGINS, &rect, &occupied, nullptr);
        FrameMarginsOffsetOccupied(STAT_GAP, STAT_GAP_FLAGS, &rect, &occupied);
        if (name)
            FrameSetMarginsOccupied(name, STAT_NAME_MARGINS, &rect, &occupied, nullptr);
        *query->result = occupied;
        return 1;
    }
    case UI_CTL_STAT_MSG_SET_NAME:
        // A null text is reported and the old one stays; a missing child is silently ignored.
        if (!param1)
            AssertFail("codedName", __FILE__, __LINE__);
        else if (name)
            CtlTextSetCodedText(name, CodedParam(param1));
        return 0;
    case UI_CTL_STAT_MSG_SET_VALUE:
        if (!param1)
            AssertFail("codedText", __FILE__, __LINE__);
        else if (value)
            CtlTextSetCodedText(value, CodedParam(param1));
        return 0;
    case UI_CTL_STAT_MSG_SET_NUMBER: {
        const int n = (int)(intptr_t)param1;
        // The magnitude as an unsigned number, so the most negative value
        // keeps its digits.
        const unsigned magnitude = n < 0 ? 0u - (unsigned)n : (unsigned)n;
        // The sign comes from the choice of string and the number itself is passed without one: -5
        // uses the negative string with 5, and -2147483648 uses it with 2147483648, which an int
        // could not hold.
        const unsigned stringId = n < 0 ? UI_CTL_STAT_STRING_NEGATIVE : UI_CTL_STAT_STRING_NUMBER;
        if (value)
            CtlTextSetCodedText(value, TextEncodeIdArgs(stringId, 1u, magnitude, 0u));
        return 0;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlStatValueProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        // The extra styles are handed over with the class query, so they apply wherever this class
        // is used and not only on the stat line.
        FrameAnswerClassQuery(param1, CtlTextProc, STAT_VALUE_EXTRA_STYLES);
        return 0;
    case FRAME_MSG_CREATE:
        FrameSendMessage(hdr->frameId, CTLTEXT_MSG_SET_COLOR, COLOR_VALUE, 0);
        FrameSendMessage(hdr->frameId, CTLTEXT_MSG_SET_STYLE, STAT_VALUE_TEXT_STYLE, 0);
        // Puts the panel look on top of this class at creation, so each value text draws its own
        // box.
        FramePushClass(hdr->frameId, UiCtlStatValuePanelProc, 0);
        break;
    case FRAME_MSG_SIZE_QUERY: {
        // The base measures the text first and the result is only ever widened: 9 becomes 23,
        // while 40 stays 40.
        int result = FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result && query->result->w < STAT_VALUE_MIN_WIDTH)
            query->result->w = STAT_VALUE_MIN_WIDTH;
        return result;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiCtlStatValuePanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The panel skin does all the work, and its insets are adjusted after it has filled them in.
    // Taking 2 off the bottom inset gives the text a little more room below.
    int result = UiCtlPanelProc(hdr, param1, param2);
    if (hdr->msgId == FRAME_MSG_CLIENT_INSETS)
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            insets->y0 -= 2;
    return result;
}

int UiCtlStatSectionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (!record)
            break;
        const FrameRectF& r = record->frameRect;
        if (record->layerMask & 0x1) {
            // The band is 32 high, the height of its art: 20 below the frame's top edge and 12
            // above it, so it reaches out of the frame. A frame of 200 x 100 gives x 5 to 195 and
            // y 80 to 112.
            const FrameRectF band = {r.x0 + 5, r.y1 - 20, r.x1 - 5, r.y1 + 12};
            FrameAddContentArt(hdr->frameId, &band, SmallArtPath(UI_ART_STAT_SECTION).text, Coord2u{128, 32}, BLEND, 0,
                               0, nullptr);
        }
        if (record->layerMask & 0x8) {
            const wchar_t* title = FrameGetTitle(hdr->frameId);
            // The title uses just the part of the band inside the frame and stays 32 away from
            // both sides. At a width of 64 or less nothing is left, and the title is not drawn.
            const FrameRectF box = {r.x0 + 32, r.y1 - 20, r.x1 - 32, r.y1};
            if (title && *title && box.x0 < box.x1)
                FrameSetText(hdr->frameId, title, ~0u, &box, SECTION_TEXT_FLAGS, SECTION_TEXT_STYLE,
                             SECTION_TEXT_EFFECTS, COLOR_SECTION_TITLE, nullptr, nullptr, SECTION_TITLE_LAYER);
        }
        break;
    }
    case FRAME_MSG_CLIENT_INSETS:
        // Keeps the content below the 20 units of the title band. The insets are replaced, not
        // added to, and the message ends here.
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {0, 0, 0, 20};
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiTitledPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (!record || !(record->layerMask & 0x8))
            break;
        const FrameRectF& r = record->frameRect;
        // The same 20-unit strip at the top as the section uses, but only 4 in from the sides.
        // Frames 8 wide or less draw no text at all.
        const FrameRectF band = {r.x0 + 4, r.y1 - 20, r.x1 - 4, r.y1};
        if (band.x0 >= band.x1)
            break;
        const wchar_t* title = FrameGetTitle(hdr->frameId);
        if (title && *title)
            FrameSetText(hdr->frameId, title, ~0u, &band, SECTION_TEXT_FLAGS, SECTION_TEXT_STYLE,
                         SECTION_TEXT_EFFECTS, COLOR_SECTION_TITLE, nullptr, nullptr, SECTION_TITLE_LAYER);
        // The key name shares the band and the layer with the title. Each is drawn only if it has
        // text, so either may appear alone.
        const wchar_t* hotkey = FrameGetHotkey(hdr->frameId);
        if (hotkey && *hotkey)
            FrameSetText(hdr->frameId, hotkey, ~0u, &band, TITLED_PANEL_KEY_FLAGS, SECTION_TEXT_STYLE,
                         SECTION_TEXT_EFFECTS, COLOR_SECTION_TITLE, nullptr, nullptr, SECTION_TITLE_LAYER);
        break;
    }
    case FRAME_MSG_CLIENT_INSETS:
        // Adds to the insets already in the rectangle, unlike the section header, which overwrites
        // them. The title strip thus comes on top of whatever was there before.
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            insets->y1 += 20;
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiCtlStatPlusBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            // The style word is optional in the query; when present, the bit is added and the
            // styles chosen by the creator are kept.
            if (query->styles)
                *query->styles |= CTL_BTN_STYLE_NO_BOX;
            query->baseProc = UiCtlBtnProc;
            query->baseFlags = UI_CTL_BTN_COMPACT;
            // The label is supplied with the class query, so the creator need not pass a text. The
            // cast is there because the field takes a non-const pointer.
            query->baseCreateParam =
                const_cast<wchar_t*>(TextEncodeIdArgs(UI_CTL_STAT_STRING_PLUS, 7u, L"+", 0u));
        }
        return 0;
    case FRAME_MSG_SIZE_QUERY: {
        // The width is added after the base has measured the label, so the button is always 16
        // wider than its text alone would make it.
        int result = FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result)
            query->result->w += STAT_PLUS_EXTRA_WIDTH;
        return result;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}
