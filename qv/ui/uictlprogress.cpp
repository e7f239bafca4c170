// Game progress bars.
//
// The engine control (CtlProgressProc) sits below every class here and
// keeps the values; on a content build it sends message 78 with the bar
// rectangle, curr, max and the text, and on a change message 79 with change
// bits.  Both end in the game class, which draws its own layers and
// invalidates them.
//
// Shared looks, made on message 5 and released on message 6:
//   action fills    four 256 x 16 skins packed in one image list
//   stat fills      eighteen 16 x 16 looks in one image list; 10-17 are the
//                   neutral team art tinted with a team's colour transform
//   meter fills     the base and marker textures, each a material of its own
//   rate arrows     a 10 x 16 left and right arrow, shared by the meter and
//                   stat classes through a reference count
//
// Fill model: the look's texture is laid along the bar so that its column
// a sits at the edge p = round(x0 + f (x1 - x0 - e)), e = b - a; left of
// the edge shows the filled part of the look, right of it the empty part,
// the first and last texture columns stretched to the ends of the bar.
// The rounding takes halves away from zero: the edge of a bar at exactly
// .5 goes to the larger whole number.  Without a look a bar is drawn as a
// magenta filled part and a purple rest, so a missing look shows.  A bar
// taller than wide is laid out turned a quarter and its models turned back.
#include "qv/ui/uictlprogress.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlprogress.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "qv/const/constcolor.h"

namespace {

// PLACEHOLDER_FILLED and PLACEHOLDER_EMPTY are the magenta and purple of a bar without a look.
// DIMMED_ALPHA is on the 0 to 255 scale that AlphaOf also yields, so a dimmed stat bar shows at
// about 24 percent. NO_SECONDARY is the largest unsigned value and stands for "no second value
// set"; it is also what a caller sends to take the second value away.
enum : unsigned {
    PROGRESS_TEXT_STYLE = 21,
    TEXT_LAYOUT = FRAME_TEXT_CENTER | FRAME_TEXT_VCENTER | FRAME_TEXT_SINGLE_LINE,
    PROGRESS_TEXT_COLOR = 0xFFF0F0F0u,
    PLACEHOLDER_FILLED = 0xFFFF00FFu,
    PLACEHOLDER_EMPTY = 0xFF800080u,
    DIMMED_ALPHA = 60,
    NO_SECONDARY = 0xFFFFFFFFu,
    ART_TEXTURE_FLAGS = 48,
};

// Fade lengths in the unit of the tick step. Each fade counts its remaining time down from one of
// these to zero, so the same constant must be used to start a fade and to evaluate it.
const float ACTION_FADE = 0.3f, STAT_FADE = 0.2f, COLOR_FADE = 0.5f;
// Both are measured from the start of a flash: it brightens from 0 to 0.2 and dims from 0.2 to
// 1.2, so the second phase lasts 1.0, not 1.2.
const float FLASH_RISE = 0.2f, FLASH_END = 1.2f;
const float THIN_SMOOTHING = 0.5f;
const float TEXT_FIT = 0.85f;

// ---- shared looks ----

struct ListFill {
    // Stays valid only as long as the list it was allocated from; after the list is released
    // ListSource stops at the null list and never reads it.
    unsigned index;             // image in the list
    UiCtlProgressFillSource source;     // size and edge; the material is fetched when drawn
};

// One set per class, shared by every bar of it. A null list is a legal state: each bar then falls
// back to the placeholder colours instead of failing.
HFrameImageList s_actionList;
ListFill s_actionFills[UI_CTL_PROGRESS_ACTION_SKINS];
HFrameImageList s_statList;
ListFill s_statFills[FILL_SOURCE_INDICES];
// Unlike the list fills these keep their material for the life of the class, so DrawFill must not
// close the material it is given.
UiCtlProgressFillSource sm_fillBaseFillSource, sm_fillMarkerFillSource;
HFrameImageList sm_rateArrowImageList;
// Counts the registered classes that use the arrows, not the bars. The list is made when it leaves
// zero and closed when it returns to zero.
unsigned sm_referenceCount;

void ProgressArtPath(unsigned fileId, wchar_t path[ARCHIVE_PATH_CHARS]) {
    ArchiveFileIdToPath(fileId, path);
}

// Returns null after logging when the art cannot be opened; the callers carry on with an empty
// image or a null material. A texture returned here belongs to the caller, who has to close it.
HGrTexture OpenArt(unsigned fileId, unsigned flags) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ProgressArtPath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, flags);
    if (!texture)
        LogMsg(1, "UiCtlProgress: art 0x%x cannot be opened", fileId);
    return texture;
}

// One image of a list from a texture, recorded as a fill of the given size
// and edge.
void AddListFill(HFrameImageList list, HGrTexture texture, ListFill* fill, float w, float h, float a, float b) {
    // The image is allocated even when the texture is missing, so that later fills keep their
    // numbers: BuildStatFills relies on image i belonging to fill i.
    fill->index = FrameImageListAllocImage(list);
    if (texture)
        FrameImageListDraw(list, fill->index, texture, Coord2u{0, 0}, 0, 0);
    // The material stays null and the texture range is a dummy of 0 to 1; ListSource replaces both
    // on its copy for each draw. Only the size and the two edge columns here are lasting.
    fill->source = {nullptr, 0.0f, 0.0f, 1.0f, 1.0f, w, h, a, b};
}

// The fill as drawn now: the page material of its image (a new handle).
bool ListSource(HFrameImageList list, const ListFill& fill, UiCtlProgressFillSource* out) {
    // Covers both a list that could not be created and one already released; the false result
    // makes DrawListFill paint the placeholder.
    if (!list)
        return false;
    FramePointF texDims = {0, 0}, texPos = {0, 0};
    // The image occupies only part of its page, so its position and size on the page become the
    // texture range of the fill. Columns are later addressed inside this range, never across the
    // whole page.
    HGrMaterial material = FrameImageListGetImage(list, fill.index, &texDims, &texPos);
    if (!material)
        return false;
    *out = fill.source;
    out->material = material;
    out->u0 = texPos.x;
    out->v0 = texPos.y;
    out->u1 = texPos.x + texDims.x;
    out->v1 = texPos.y + texDims.y;
    return true;
}

// Runs once per class registration. A list that is still there means that no release came between,
// and it is kept rather than overwritten, which would lose its handle.
void BuildActionFills() {
    if (s_actionList) {
        AssertFail("!ptr->material", __FILE__, __LINE__);
        return;
    }
    s_actionList = FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0, Coord2u{256, 16}, 0);
    if (!s_actionList) {
        LogMsg(1, "UiCtlProgress: no image list for the action fills");
        return;
    }
    for (unsigned i = 0; i < UI_CTL_PROGRESS_ACTION_SKINS; ++i) {
        HGrTexture texture = OpenArt(UI_ART_PROGRESS_ACTION_FILL_FIRST + i, ART_TEXTURE_FLAGS);
        // In a skin of 256 columns the change from filled to empty lies between columns 180 and
        // 186, so e is 6 in the fill layout.
        AddListFill(s_actionList, texture, &s_actionFills[i], 256, 16, 180, 186);
        // The texture handle is needed only while its image is drawn into the list; closing it
        // here, once per turn, keeps one open at a time.
        if (texture)
            HandleClose(texture);
    }
}

// Order matters in the loop: UiCtlProgressStatFillIndex returns numbers that are used directly as
// indexes into s_statFills, so slot i has to receive the art meant for number i.
void BuildStatFills() {
    if (s_statList) {
        AssertFail("!fillSource->material", __FILE__, __LINE__);
        return;
    }
    s_statList = FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0, Coord2u{16, 16}, 0);
    if (!s_statList) {
        LogMsg(1, "UiCtlProgress: no image list for the stat fills");
        return;
    }
    for (unsigned i = 0; i < FILL_SOURCE_INDICES; ++i) {
        HGrTexture texture;
        if (i < 9) {
            texture = OpenArt(UI_ART_PROGRESS_STAT_FILL_FIRST + i, ART_TEXTURE_FLAGS);
        } else if (i == 9) {
            texture = OpenArt(UI_ART_PROGRESS_STAT_FILL_9, ART_TEXTURE_FLAGS);
        } else {
            // Team health: the neutral art tinted with the team's colour;
            // the first slot (colour id 0) takes team 7's.
            unsigned team = i - FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST;
            // Each team slot opens the neutral art afresh, because the tint changes the texture
            // itself; a texture shared between teams would pile up one tint on the next. The
            // modification flag is passed only here, where the colours are adjusted.
            texture = OpenArt(UI_ART_PROGRESS_TEAM_HEALTH, ART_TEXTURE_FLAGS | GR_TEXTURE_ENABLE_MODIFICATION);
            const ConstColorTransform* tint = ConstColorGetTeamInfo(team ? team : COLOR_ID_LAST);
            // Without a transform for the team the slot keeps the neutral art, so the bar still
            // has a usable look.
            if (texture && tint)
                GrTextureAdjustColors(texture, tint->offset, tint->contrast, tint->hue, tint->saturation,
                                      tint->luminance);
        }
        AddListFill(s_statList, texture, &s_statFills[i], 16, 16, 5, 4);
        // Checks that the list hands out image numbers in step with the loop.
        if (s_statFills[i].index != i)
            AssertFail("imageIndexToFillSourceIndexLut.Count() == imageIndex", __FILE__, __LINE__);
        if (texture)
            HandleClose(texture);
    }
}

// The caller owns the material returned and gets null when the art is missing. The texture handle
// is closed here in either outcome of the material creation.
HGrMaterial TextureMaterial(unsigned fileId) {
    HGrTexture texture = OpenArt(fileId, ART_TEXTURE_FLAGS);
    if (!texture)
        return nullptr;
    const unsigned texOp = 7;
    const uint32_t texFlags = 410;
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &texFlags, nullptr, nullptr, 0x3E0, 0);
    HandleClose(texture);
    return material;
}

// Both guards come before anything is assigned, so a repeated call leaves the pair as it was. A
// material that could not be made stays null in its source, and DrawFill then shows the
// placeholder for that layer.
void BuildMeterFills() {
    if (sm_fillBaseFillSource.material) {
        AssertFail("!sm_fillBaseFillSource.material", __FILE__, __LINE__);
        return;
    }
    if (sm_fillMarkerFillSource.material) {
        AssertFail("!sm_fillMarkerFillSource.material", __FILE__, __LINE__);
        return;
    }
    sm_fillBaseFillSource = {TextureMaterial(UI_ART_PROGRESS_METER_BASE), 0, 0, 1, 1, 16, 16, 6, 5};
    sm_fillMarkerFillSource = {TextureMaterial(UI_ART_PROGRESS_METER_MARKER), 0, 0, 1, 1, 16, 16, 6, 5};
}

// The count goes up before the list is made, so a user is counted even if the creation fails and
// its later ReleaseArrowReference stays in balance. With the meter and stat classes both
// registered the count is 2 and the list was created once.
void AddArrowReference() {
    if (sm_referenceCount++)
        return;
    if (sm_rateArrowImageList) {
        AssertFail("!sm_rateArrowImageList", __FILE__, __LINE__);
        return;
    }
    wchar_t path[ARCHIVE_PATH_CHARS];
    ProgressArtPath(UI_ART_PROGRESS_RATE_ARROWS, path);
    sm_rateArrowImageList = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, 7, 0,
                                                 Coord2u{10, 16}, Coord2u{32, 16}, path, 2);
}

// The zero check has to precede the decrement: the count is unsigned and would wrap to its largest
// value, after which the list would never be released.
void ReleaseArrowReference() {
    if (!sm_referenceCount) {
        AssertFail("sm_referenceCount", __FILE__, __LINE__);
        return;
    }
    if (--sm_referenceCount)
        return;
    if (sm_rateArrowImageList)
        HandleClose(sm_rateArrowImageList);
    // Cleared so that the next first reference finds no list and builds a new one, and so that
    // DrawArrows draws nothing in the meantime.
    sm_rateArrowImageList = nullptr;
}

// Nulling the pointer is what lets the Build functions run again after a later registration; with
// the old value left in place they would stop at their guard.
void ReleaseList(HFrameImageList* list) {
    if (*list)
        HandleClose(*list);
    *list = nullptr;
}

void ReleaseMaterial(HGrMaterial* material) {
    if (*material)
        HandleClose(*material);
    *material = nullptr;
}

// ---- models of a bar ----

// The models a bar placed, per content layer; released when the layer is
// rebuilt and when the bar goes.
struct Models {
    // Every handle stored here is owned by the bar and closed exactly once, by Release. Index i
    // matches bit i of a layer mask, so mask 0x30 means layers 4 and 5.
    std::vector<HGrModel> layer[FRAME_CONTENT_LAYERS];

    void Release(unsigned index) {
        for (HGrModel m : layer[index])
            HandleClose(m);
        // Emptying the vector right after closing the handles keeps a later alpha or colour pass
        // from touching closed models.
        layer[index].clear();
    }
    void ReleaseMask(unsigned mask) {
        for (unsigned i = 0; i < FRAME_CONTENT_LAYERS; ++i)
            if (mask & 1u << i)
                Release(i);
    }
    void ReleaseAll() { ReleaseMask(0xFFFFFFFFu); }
    // Affects only the models present now. Models made by a later draw start without it, which is
    // why every draw ends by applying its alphas or colours again.
    void Alpha(unsigned index, unsigned alpha) {
        for (HGrModel m : layer[index])
            GrModelSetAlpha(m, alpha);
    }
    void Color(unsigned index, uint32_t color) {
        for (HGrModel m : layer[index])
            GrModelSetColor(m, &color);
    }
};

unsigned AlphaOf(float v) {
    // Written as a negated comparison so that a NaN also gives 0 rather than reaching the
    // conversion to unsigned. In between, the value is cut off: 0.5 gives 127.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return (unsigned)(v * 255.0f);
}

// Takes over the handle for the bar. A failed creation leaves a null model, which is dropped here
// so that the loops in Models need no check.
void Keep(Models* models, unsigned layer, HGrModel model) {
    if (model)
        models->layer[layer].push_back(model);
}

void Solid(unsigned frameId, const FrameRectF& rect, uint32_t color, unsigned layer, Models* models) {
    // An empty part, such as the filled part at curr 0, makes no model at all. The negated form
    // also rejects NaN coordinates.
    if (!(rect.x1 > rect.x0 && rect.y1 > rect.y0))
        return;
    HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 0);
    if (!material) {
        LogMsg(1, "UiCtlProgress: cannot create a solid material");
        return;
    }
    const FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
    HGrModel model = nullptr;
    FrameSetContentModel(frameId, &rect, material, &texSize, &texPos, layer, &model);
    // Closed whether or not a model came back; only the model handle outlives the call.
    HandleClose(material);
    Keep(models, layer, model);
}

// Accepts a rectangle of zero width or height, but not an inverted one, and not one with a NaN.
bool ValidRect(const FrameRectF& r) {
    return r.x1 >= r.x0 && r.y1 >= r.y0;
}

// A fill (or the placeholder without a source) into the layer.
void DrawFill(unsigned frameId, const FrameRectF& bar, const UiCtlProgressFillSource* source, unsigned curr,
              unsigned max, unsigned layer, Models* models) {
    if (!ValidRect(bar))
        return;
    FrameRectF r = bar;
    // All layout below runs along x. A vertical bar is flipped to lie flat first, and the finished
    // models are turned back at the end, so neither the placeholder nor the fill layout needs a
    // vertical case.
    bool vertical = CtlProgressRectIsVertical(r);
    if (vertical)
        CtlProgressRectFlip(&r);
    // Remembers where this call's models begin, since only those may be rotated at the end,
    // whatever the layer already holds.
    size_t first = models->layer[layer].size();
    if (!source || !source->material) {
        // A max of 0 counts as empty and avoids the division, and a curr above max is held at
        // full. With curr 30, max 120 and a bar 200 wide from 0, split is 50.
        float f = max ? (float)curr / (float)max : 0.0f;
        f = f > 1.0f ? 1.0f : f;
        float split = r.x0 + f * (r.x1 - r.x0);
        Solid(frameId, {r.x0, r.y0, split, r.y1}, PLACEHOLDER_FILLED, layer, models);
        Solid(frameId, {split, r.y0, r.x1, r.y1}, PLACEHOLDER_EMPTY, layer, models);
    } else {
        UiCtlProgressFillSegment segments[3];
        unsigned count = UiCtlProgressFillLayout(r, *source, curr, max, segments);
        for (unsigned i = 0; i < count; ++i) {
            // Segments share the full height of the bar and differ only in x and u; one that has
            // shrunk to nothing is skipped.
            const UiCtlProgressFillSegment& s = segments[i];
            if (!(s.x1 > s.x0))
                continue;
            FrameRectF q = {s.x0, r.y0, s.x1, r.y1};
            // The content call takes a position and a size in the texture, whereas a segment holds
            // start and end, hence the differences.
            FramePointF texPos = {s.u0, source->v0}, texSize = {s.u1 - s.u0, source->v1 - source->v0};
            HGrModel model = nullptr;
            FrameSetContentModel(frameId, &q, source->material, &texSize, &texPos, layer, &model);
            Keep(models, layer, model);
        }
    }
    size_t count = models->layer[layer].size() - first;
    // The count check also protects the address: with nothing added, first equals the size of the
    // vector and is no valid index.
    if (vertical && count)
        CtlProgressRotateModels((unsigned)count, &models->layer[layer][first]);
}

// A shared list fill: fetches the material for the draw.
void DrawListFill(unsigned frameId, const FrameRectF& bar, HFrameImageList list, const ListFill* fill, unsigned curr,
                  unsigned max, unsigned layer, Models* models) {
    UiCtlProgressFillSource source = {};
    // Success hands over a new material handle, closed below once the models are made. An unknown
    // look and a missing list both fall through to the placeholder.
    if (fill && ListSource(list, *fill, &source)) {
        DrawFill(frameId, bar, &source, curr, max, layer, models);
        HandleClose(source.material);
        return;
    }
    DrawFill(frameId, bar, nullptr, curr, max, layer, models);
}

void DrawArt(unsigned frameId, const FrameRectF& rect, unsigned art, unsigned size, float corner, unsigned layer,
             Models* models) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ProgressArtPath(art, path);
    HGrModel model = nullptr;
    // The same corner size is used on all four sides; callers pass half or a third of the art
    // size, for example 16 for the 32 unit action frame.
    FrameBordersF borders = {corner, corner, corner, corner};
    FrameSetContentArtRect(frameId, &rect, borders, path, Coord2u{size, size}, 7, 0, layer, &model);
    Keep(models, layer, model);
}

// Adds signed offsets to the edges, so growing outwards takes negative values for left and bottom
// and positive ones for right and top.
FrameRectF Grow(const FrameRectF& r, float left, float bottom, float right, float top) {
    return {r.x0 + left, r.y0 + bottom, r.x1 + right, r.y1 + top};
}

// Rate arrows around the centre of rect, leaving textWidth free.
void DrawArrows(unsigned frameId, const FrameRectF& rect, unsigned layer, int arrows, float arrowHeight,
                float textWidth, Models* models) {
    // The sign of arrows picks the direction and its size the number. Zero has no direction, so
    // callers test for it before the call.
    if (arrows == 0) {
        AssertFail("0 != arrows", __FILE__, __LINE__);
        return;
    }
    if (!(arrowHeight > 0.0f)) {
        AssertFail("arrowHeight > 0.0f", __FILE__, __LINE__);
        return;
    }
    if (!(textWidth >= 0.0f)) {
        AssertFail("textWidth >= 0.0f", __FILE__, __LINE__);
        return;
    }
    if (layer >= FRAME_CONTENT_LAYERS) {
        AssertFail("contentLayer < FRAME_CONTENT_LAYERS", __FILE__, __LINE__);
        return;
    }
    if (!ValidRect(rect)) {
        AssertFail("MathRectIsValid(boundingRect)", __FILE__, __LINE__);
        return;
    }
    if (!sm_rateArrowImageList)
        return;
    // Keeps the 10 to 16 shape of the arrow art: a height of 16 gives a width of 10.
    float w = arrowHeight * 10.0f / 16.0f;
    float c = (rect.x0 + rect.x1) / 2;
    // Distance from the centre to the near side of the first arrow. Text 40 wide with arrows 10
    // wide gives 30: half the text plus a gap of one arrow. Without text it is one and a half
    // arrows.
    float g = textWidth > 0.0f ? (textWidth + 2 * w) / 2 : 1.5f * w;
    float y0 = (rect.y0 + rect.y1) / 2 - arrowHeight / 2;
    unsigned n = (unsigned)(arrows > 0 ? arrows : -arrows);
    for (unsigned i = 0; i < n; ++i) {
        FrameRectF a;
        if (arrows > 0) {
            // Starts beside the text but moves back towards the centre when the row would come too
            // close to the right end. The n + 1 keeps one arrow width free there: with x1 at 100,
            // w at 10 and 3 arrows the row starts at 60 at the latest and ends at 90.
            float start = fminf(rect.x1 - w * (float)(n + 1), c + g) + w * (float)i;
            a = {start, y0, start + w, y0 + arrowHeight};
        } else {
            // Mirror image of the case above: the row grows leftwards from its near end and keeps
            // one arrow width free at the left end.
            float end = fmaxf(rect.x0 + w * (float)(n + 1), c - g) - w * (float)i;
            a = {end - w, y0, end, y0 + arrowHeight};
        }
        // A bar narrower than n + 1 arrows already fails for the first one and gets none. With a
        // width of 30 and 3 arrows of 10, the first right arrow would start at -10.
        if (a.x0 < rect.x0 || a.x1 > rect.x1)
            break;
        HGrModel model = nullptr;
        // Image 1 of the list points right and image 0 left, matching the sign of arrows.
        FrameAddContentModel(frameId, &a, sm_rateArrowImageList, arrows > 0 ? 1 : 0, layer, &model);
        Keep(models, layer, model);
    }
}

// A text in rect moved down one unit; returns its measured width.
float DrawText(unsigned frameId, const wchar_t* text, FrameRectF rect, unsigned effects, unsigned layer,
               Models* models) {
    // The rectangle is a copy, so the shift does not reach the caller's bar.
    rect.y0 -= 1.0f;
    rect.y1 -= 1.0f;
    float w = 0.0f, h = 0.0f;
    // Measured with the same rectangle, layout, style and effects as the drawing below, so that
    // the returned width fits the text shown; StatDraw places its arrows by it.
    FrameMeasureText(frameId, text, 0xFFFFFFFFu, &rect, TEXT_LAYOUT, PROGRESS_TEXT_STYLE, effects, nullptr, &w, &h);
    TArray<HGrModel> lines;
    FrameSetText(frameId, text, 0xFFFFFFFFu, &rect, TEXT_LAYOUT, PROGRESS_TEXT_STYLE, effects, PROGRESS_TEXT_COLOR, nullptr, &lines,
                 layer);
    // The text yields several models; each goes to the bar so that the layer's next rebuild
    // releases them all.
    for (HGrModel m : lines)
        Keep(models, layer, m);
    return w;
}

// Vertical bars take no text. For others the height must reach 0.85 of the font height: with a
// font of 20 a bar of 17 still shows its text and one of 16 does not.
bool TextFits(unsigned frameId, const FrameRectF& r) {
    return !CtlProgressRectIsVertical(r) && r.y1 - r.y0 >= TEXT_FIT * FrameGetFontHeight(frameId);
}

// The rectangle here carries four border widths, not coordinates.
void ProgressInsets(uintptr_t param2, float left, float bottom, float right, float top) {
    if (!param2) {
        AssertFail("clientBorder", __FILE__, __LINE__);
        return;
    }
    *reinterpret_cast<FrameRectF*>(param2) = {left, bottom, right, top};
}

// Only the height is fixed by the bar; the width is whatever is available, so bars stretch across
// their parent.
void PreferredSize(uintptr_t param1, float height) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
    if (q && q->result)
        *q->result = {q->availWidth, height};
}

// A tick without a record counts as a step of zero, which leaves the fades where they are.
float TickStep(uintptr_t param1) {
    return param1 ? reinterpret_cast<const FrameTimeStepRecord*>(param1)->step : 0.0f;
}

// Gives null both before the create message has stored a state and after the destroy message has
// cleared it; the procedures pass such messages straight to FrameDefProc. T must be the type that
// the same procedure stored, as nothing checks it.
template <class T>
T* StateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}

// Messages of the engine control's class chain that end in the game class.
bool EndsHere(unsigned msgId) {
    return msgId == FRAME_MSG_CLIENT_INSETS || msgId == FRAME_MSG_SIZE_QUERY ||
           (msgId >= CTL_PROGRESS_MSG_DRAW && msgId <= 85);
}

// ---- action bar ----

enum : unsigned { FLASH_IDLE = 2 };

// A skin equal to UI_CTL_PROGRESS_ACTION_SKINS means none is chosen. fadeLeft runs from
// ACTION_FADE to 0 while the old skin on layer 5 fades out over the new one on layer 4. flash is 0
// or 1 for the art of a running flash, or FLASH_IDLE.
struct ActionState {
    unsigned frameId;
    Models models;
    float opacity = 1.0f;
    float fadeLeft = 0.0f;
    unsigned previousSkin = UI_CTL_PROGRESS_ACTION_SKINS;
    unsigned skin = UI_CTL_PROGRESS_ACTION_SKINS;
    float flashTime = 0.0f;
    float flashIntensity = 0.0f;
    unsigned flash = FLASH_IDLE;
};

void ActionAlphas(ActionState* s) {
    // First the common opacity on all layers, then the two layers with a factor of their own. The
    // order matters, as the loop overwrites layers 5 and 9 too.
    for (unsigned i = 0; i < FRAME_CONTENT_LAYERS; ++i)
        s->models.Alpha(i, AlphaOf(s->opacity));
    // At the start of a fade the smooth value is 0 and the old skin is fully shown; at the end it
    // is 1 and the old skin is invisible.
    s->models.Alpha(5, AlphaOf(s->opacity * (1.0f - UiCtlProgressSmooth(s->fadeLeft, ACTION_FADE))));
    s->models.Alpha(9, AlphaOf(s->opacity * s->flashIntensity));
}

const ListFill* ActionFill(unsigned skin) {
    return skin < UI_CTL_PROGRESS_ACTION_SKINS ? &s_actionFills[skin] : nullptr;
}

void ActionDraw(ActionState* s, const CtlProgressDraw* d) {
    unsigned id = s->frameId;
    // Only the layers about to be rebuilt lose their models; the others keep theirs and are still
    // reached by ActionAlphas below.
    s->models.ReleaseMask(d->layerMask);
    const FrameRectF& r = d->rect;
    if (d->layerMask & 0x10)
        DrawListFill(id, r, s_actionList, ActionFill(s->skin), d->curr, d->max, 4, &s->models);
    // Once the fade is over this draws nothing, and since the layer's models were released above,
    // the old skin is gone.
    if ((d->layerMask & 0x20) && s->fadeLeft > 0.0f)
        DrawListFill(id, r, s_actionList, ActionFill(s->previousSkin), d->curr, d->max, 5, &s->models);
    if ((d->layerMask & 0x40) && d->text && d->text[0] && ValidRect(r) && TextFits(id, r))
        DrawText(id, d->text, r, 64, 6, &s->models);
    FrameRectF frame = Grow(r, -3, -3, 4, 2);
    if (d->layerMask & 0x100)
        DrawArt(id, frame, UI_ART_PROGRESS_ACTION_FRAME, 32, 16, 8, &s->models);
    // Released but not redrawn when idle, which is how the invalidation at the end of a flash
    // clears the layer.
    if ((d->layerMask & 0x200) && s->flash != FLASH_IDLE)
        DrawArt(id, frame, s->flash ? UI_ART_PROGRESS_ACTION_FLASH1 : UI_ART_PROGRESS_ACTION_FLASH0, 32, 16, 9,
                &s->models);
    // New models know nothing of the current opacity, fade or flash, so all alphas are set again
    // after every draw.
    ActionAlphas(s);
}

void ActionTick(ActionState* s, float dt) {
    if (s->fadeLeft > 0.0f) {
        // Lands on exactly 0 in the last step, so the comparison with 0 below is dependable and
        // true in just one tick per fade.
        s->fadeLeft = s->fadeLeft > dt ? s->fadeLeft - dt : 0.0f;
        if (s->fadeLeft == 0.0f)
            FrameInvalidateLayers(s->frameId, 0x30);
    }
    if (s->flash != FLASH_IDLE) {
        s->flashTime += dt;
        // Uses the time after this step. At 0.1 the intensity is 0.5 on the way up, at 0.2 it is
        // 1, and at 0.7 it is 0.5 again on the way down.
        float t = s->flashTime;
        if (t < FLASH_RISE) {
            // The smooth function falls as its first argument grows, so the time still to go gives
            // a rise, while the elapsed time in the next branch gives a fall. Both meet at 1 when
            // t is FLASH_RISE.
            s->flashIntensity = UiCtlProgressSmooth(FLASH_RISE - t, FLASH_RISE);
        } else if (t < FLASH_END) {
            s->flashIntensity = UiCtlProgressSmooth(t - FLASH_RISE, FLASH_END - FLASH_RISE);
        } else {
            // Set to idle before the layer is invalidated, so that the redraw finds no flash and
            // leaves the layer empty.
            s->flash = FLASH_IDLE;
            s->flashIntensity = 0.0f;
            FrameInvalidateLayers(s->frameId, 0x200);
        }
    }
    ActionAlphas(s);
}

// ---- meter ----

struct ColorFade {
    float left = 0.0f;
    uint32_t from = 0xFFFFFFFFu, to = 0xFFFFFFFFu;
};

uint32_t FadeColor(const ColorFade& f) {
    if (f.left <= 0.0f)
        return f.to;
    if (f.left >= COLOR_FADE)
        return f.from;
    // Mixes each of the four bytes on its own, alpha included. Halfway from 255 to 0 a byte is
    // 127, the fraction being cut off.
    float s = UiCtlProgressSmooth(f.left, COLOR_FADE);
    uint32_t out = 0;
    for (unsigned k = 0; k < 32; k += 8) {
        float a = (float)((f.from >> k) & 0xFF), b = (float)((f.to >> k) & 0xFF);
        out |= (uint32_t)floorf(a + s * (b - a)) << k;
    }
    return out;
}

void StartFade(ColorFade* f, uint32_t color) {
    // Takes the colour as shown now as the new start, so a change in the middle of a fade does not
    // jump. This must come first: the next two lines overwrite what FadeColor reads.
    f->from = FadeColor(*f);
    f->to = color;
    f->left = COLOR_FADE;
}

// Base and marker share the one fill colour; the border has its own. A negative arrows value means
// left, a positive one right and 0 none.
struct MeterState {
    unsigned frameId;
    Models models;
    int arrows = 0;
    ColorFade border, fill;
};

// Colours are put on existing models, so a fade needs no rebuild of the layers. Layers 4 and 5
// hold the fill and layer 8 the border.
void MeterColors(MeterState* s) {
    uint32_t fill = FadeColor(s->fill), border = FadeColor(s->border);
    s->models.Color(4, fill);
    s->models.Color(5, fill);
    s->models.Color(8, border);
}

void MeterDraw(MeterState* s, const CtlProgressDraw* d) {
    unsigned id = s->frameId;
    s->models.ReleaseMask(d->layerMask);
    const FrameRectF& r = d->rect;
    if (d->layerMask & 0x10)
        DrawFill(id, r, &sm_fillBaseFillSource, d->curr, d->max, 4, &s->models);
    if (d->layerMask & 0x20)
        DrawFill(id, r, &sm_fillMarkerFillSource, d->curr, d->max, 5, &s->models);
    // This class draws no text, so the width passed is 0 and the arrows start one and a half arrow
    // widths from the centre.
    if ((d->layerMask & 0x40) && s->arrows && ValidRect(r))
        DrawArrows(id, r, 6, s->arrows, FrameGetFontHeight(id), 0.0f, &s->models);
    if (d->layerMask & 0x100) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ProgressArtPath(UI_ART_PROGRESS_METER_BORDER, path);
        FrameRectF b = Grow(r, -3, -3, 3, 3);
        HGrModel model = nullptr;
        FrameAddContentArt(id, &b, path, Coord2u{16, 16}, 7, 0, 8, &model);
        Keep(&s->models, 8, model);
    }
    // Rebuilt models have lost the current colours, so they are applied after every draw, also in
    // the middle of a fade.
    MeterColors(s);
}

// ---- thin bar ----

struct ThinState {
    unsigned frameId;
    float smoothing = THIN_SMOOTHING;
    float highlight = 0.0f, target = 0.0f, velocity = 0.0f;
    float opacity = 1.0f;
    HGrModel m_backgroundModel = nullptr;
    HGrModel m_foregroundModel = nullptr;
    uint32_t color = 0xFFFFFFFFu;
    uint32_t drawnBackground = 0, drawnForeground = 0;
    float width = 0.0f, height = 0.0f;
    unsigned curr = 0, max = 100;
    bool ticking = false;
};

void Place(HGrModel model, float x, float y, float w, float h) {
    if (!model)
        return;
    MathVec3 scale = {w, h, 1.0f}, offset = {x, y, 0.0f};
    // The matrix is built on a pushed copy and popped after it is stored in the model, so the
    // world transform of the caller is unchanged.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    if (w > 0.0f && h > 0.0f)
        GrTransformScaleTranslate(GR_TRANSFORM_WORLD, &scale, &offset);
    GrModelStoreWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

float RoundToPixel(float v, float q) {
    // Rounds to the nearest multiple of q, which must not be 0. With q 0.5, 7.3 becomes 14.6
    // pixels, then 15, and returns as 7.5.
    return floorf(v / q + 0.5f) * q;
}

// Background and foreground colours for the opacity and the highlight.
void ThinColorValues(const ThinState* s, uint32_t* background, uint32_t* foreground) {
    // The opacity is squared, so it drops faster than the number given: 0.5 yields an alpha of 64,
    // not 128. The background is black with this alpha.
    unsigned alpha = (unsigned)floorf(s->opacity * s->opacity * 255.0f + 0.5f);
    alpha = alpha > 255 ? 255 : alpha;
    *background = alpha << 24;
    *foreground = alpha << 24;
    // The highlight moves each colour byte towards white: with k 0.5 a byte of 64 becomes 159. The
    // top byte of the set colour is not read; alpha comes from the opacity alone.
    float k = s->highlight < 0.0f ? 0.0f : s->highlight > 1.0f ? 1.0f : s->highlight;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        float c = (float)((s->color >> shift) & 0xFF);
        unsigned v = (unsigned)(c + k * (255.0f - c));
        *foreground |= (v > 255 ? 255u : v) << shift;
    }
}

// The colours live in the models' materials: a change of the colours
// rebuilds both layers.
void ThinColors(ThinState* s) {
    uint32_t background, foreground;
    ThinColorValues(s, &background, &foreground);
    // Compares the finished 8 bit colours, so ticks that change the highlight by less than one
    // step cost no rebuild. The draw message stores the new values, which ends the difference.
    if (background != s->drawnBackground || foreground != s->drawnForeground)
        FrameInvalidateLayers(s->frameId, 0x3);
}

// A unit rectangle in a solid colour, placed by its world transform.
HGrModel ThinModel(uint32_t color) {
    HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 26);
    if (!material) {
        LogMsg(1, "UiCtlProgress: no material for a thin bar");
        return nullptr;
    }
    const FrameRectF unit = {0.0f, 0.0f, 1.0f, 1.0f};
    const float texPos[2] = {0.0f, 0.0f}, texEnd[2] = {1.0f, 1.0f};
    // The square is 1 by 1 at the origin; Place later scales it to the bar, so a new size or value
    // does not need new geometry.
    HGrModel model = FrameModelQuad(&unit, texPos, texEnd, material);
    HandleClose(material);
    return model;
}

// Places both models for the frame's size and the value.
void ThinGeometry(ThinState* s) {
    if (!(s->width > 0.0f) || !(s->height > 0.0f))
        return;
    // Also keeps RoundToPixel from dividing by zero.
    float q = FrameGetPixelSize();
    if (!(q > 0.0f))
        return;
    float W = RoundToPixel(s->width, q), H = RoundToPixel(s->height, q);
    float f = s->max ? (float)s->curr / (float)s->max : 0.0f;
    f = f > 1.0f ? 1.0f : f;
    // The foreground lies one pixel inside the background on all sides, so only W - 2q is
    // available to it. With W 100, q 1 and a quarter full, 24.5 rounds to 25.
    float fw = RoundToPixel((W - 2 * q) * f, q);
    // An empty bar still gets a tiny positive width. At 0 Place would skip the scaling and the
    // foreground would appear as the untouched unit square. The height below is guarded in the
    // same way.
    if (fw < 0.001f * q)
        fw = 0.001f * q;
    float fh = H - 2 * q;
    Place(s->m_backgroundModel, 0.0f, 0.0f, W, H);
    Place(s->m_foregroundModel, q, q, fw, fh > 0.0f ? fh : 0.001f * q);
}

void ThinTick(ThinState* s, float dt) {
    // A critically damped spring that pulls highlight towards target without swinging back and
    // forth. With a smoothing of 0.5, w is 4.
    float w = 2.0f / s->smoothing;
    float x = w * dt;
    // The divisor is the series of e to the x up to the third power, so k stands in for e to the
    // -x without calling exp.
    float k = 1.0f / (1.0f + x + x * x / 2 + x * x * x / 6);
    float change = s->highlight - s->target;
    // Needs the old velocity, so it is computed before the next line replaces it. From highlight 1
    // at rest with target 0 and dt 0.1, temp is 0.4, velocity becomes about -1.07 and highlight
    // about 0.94.
    float temp = (s->velocity + w * change) * dt;
    s->velocity = (s->velocity - w * temp) * k;
    s->highlight = s->target + (change + temp) * k;
    ThinColors(s);
}

// ---- stat bar ----

struct ProgressStatState {
    unsigned frameId;
    Models models;
    float fadeLeft = 0.0f;
    unsigned previousFill = FILL_SOURCE_INDICES;
    unsigned fill = FILL_SOURCE_INDICES;
    unsigned secondary = NO_SECONDARY;
    int arrows = 0;
    unsigned skin = UI_CTL_PROGRESS_STAT_SKINS;
    unsigned m_teamColorId = COLOR_IDS;
    float widestText = 0.0f;
    unsigned flags = 0;
};

// Null for "none" leads DrawListFill to the placeholder.
const ListFill* StatFill(unsigned index) {
    return index < FILL_SOURCE_INDICES ? &s_statFills[index] : nullptr;
}

void StatAlphas(ProgressStatState* s, unsigned styles) {
    // Dimming takes precedence: every layer gets the same alpha and the fade is left out.
    if (styles & UI_CTL_PROGRESS_STAT_STYLE_DIMMED) {
        for (unsigned i = 0; i < FRAME_CONTENT_LAYERS; ++i)
            s->models.Alpha(i, DIMMED_ALPHA);
        return;
    }
    // Layer 5 holds either the old look during a fade or the second value. The alpha falls only in
    // the first case, so a second value is not faded along with it.
    if (s->fadeLeft > 0.0f && s->secondary == NO_SECONDARY)
        s->models.Alpha(5, AlphaOf(1.0f - UiCtlProgressSmooth(s->fadeLeft, STAT_FADE)));
}

void StatDraw(ProgressStatState* s, unsigned styles, const CtlProgressDraw* d) {
    unsigned id = s->frameId;
    s->models.ReleaseMask(d->layerMask);
    const FrameRectF& r = d->rect;
    if (d->layerMask & 0x10)
        DrawListFill(id, r, s_statList, StatFill(s->fill), d->curr, d->max, 4, &s->models);
    if (d->layerMask & 0x20) {
        // The second value has priority over the fade on this layer and must lie below max to be
        // drawn.
        if (s->secondary != NO_SECONDARY && s->secondary < d->max)
            DrawListFill(id, r, s_statList, StatFill(FILL_SOURCE_INDEX_SECONDARY), s->secondary, d->max, 5,
                         &s->models);
        else if (s->fadeLeft > 0.0f)
            DrawListFill(id, r, s_statList, StatFill(s->previousFill), d->curr, d->max, 5, &s->models);
    }
    if (d->layerMask & 0x40) {
        if (styles & UI_CTL_PROGRESS_STAT_STYLE_WIDE_FRAME)
            DrawArt(id, Grow(r, -7, -2, 7, 2), UI_ART_PROGRESS_STAT_FRAME_WIDE, 32, 32.0f / 3, 6, &s->models);
        else
            DrawArt(id, Grow(r, -2, -2, 2, 2), UI_ART_PROGRESS_STAT_FRAME, 16, 16.0f / 3, 6, &s->models);
    }
    if ((d->layerMask & 0x100) && ValidRect(r)) {
        bool always = (styles & UI_CTL_PROGRESS_STAT_STYLE_TEXT_ALWAYS) != 0;
        bool shown = d->text && d->text[0] && (always || TextFits(id, r));
        if (shown) {
            // Widening both sides equally leaves the centre in place, so the text stays centred on
            // the bar but may run far beyond its ends.
            FrameRectF t = always ? Grow(r, -5000, 0, 5000, 0) : r;
            float w = DrawText(id, d->text, t, 16, 8, &s->models);
            // Updated before the arrows are drawn, so they already keep clear of the present text.
            if (w > s->widestText)
                s->widestText = w;
        }
        // Arrows share layer 8 with the text and are rebuilt together with it. If no text is shown
        // the width is 0 and they move to the narrow gap.
        if (s->arrows)
            DrawArrows(id, r, 8, s->arrows, FrameGetFontHeight(id), shown ? s->widestText : 0.0f, &s->models);
    }
    if ((d->layerMask & 0x200) && (s->flags & 0x3)) {
        // Both bits together have an art of their own, so that case is tested before the single
        // bits.
        unsigned art = (s->flags & 0x3) == 0x3 ? UI_ART_PROGRESS_STAT_FLAG_BOTH
                       : (s->flags & 0x1)     ? UI_ART_PROGRESS_STAT_FLAG1
                                              : UI_ART_PROGRESS_STAT_FLAG2;
        DrawArt(id, Grow(r, -2, -2, 2, 2), art, 16, 16.0f / 3, 9, &s->models);
    }
    StatAlphas(s, styles);
}

// Called after either the skin or the team colour has changed. The two arrive in separate
// messages, so the pair in between counts as well: going from skin 3 to skin 5 with colour 2, the
// colour first gives no look for a moment and hence no fade, the skin first fades 3 to 5 and then
// 5 to 12.
void StatSetFill(ProgressStatState* s, unsigned styles) {
    unsigned fill = UiCtlProgressStatFillIndex(s->skin, s->m_teamColorId);
    if (fill == s->fill)
        return;
    unsigned old = s->fill;
    s->previousFill = old;
    s->fill = fill;
    // A fade needs a real look on both ends. A dimmed bar switches at once, since StatAlphas would
    // give the old look the same alpha as the new.
    if (old < FILL_SOURCE_INDICES && fill < FILL_SOURCE_INDICES && !(styles & UI_CTL_PROGRESS_STAT_STYLE_DIMMED)) {
        s->fadeLeft = STAT_FADE;
        FrameRegisterMessage(s->frameId, FRAME_MSG_TICK);
    } else {
        s->fadeLeft = 0.0f;
    }
    // Both layers are rebuilt: 4 for the new look, 5 to show the old one or to drop it.
    FrameInvalidateLayers(s->frameId, 0x30);
}

}  // namespace

// ---- public functions ----

float UiCtlProgressSmooth(float x, float d) {
    if (d <= 0.0f)
        return 1.0f;
    // x is the time left out of d, between 0 and d. The result climbs from 0 at x = d to 1 at x =
    // 0 along 3c² - 2c³, level at both ends; x at half of d gives 0.5.
    float c = 1.0f - x / d;
    float v = 3 * c * c - 2 * c * c * c;
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// Returns how many of the up to three segments were written; the rest of out is untouched. Example
// with the action look (a 180, b 186, width 256) on a bar from 0 to 206 at half: e is 6, the edge
// 100, start -80 and end 176. There is no left piece, the middle runs from 0 to 176 starting at
// column 80, and the last column fills 176 to 206.
unsigned UiCtlProgressFillLayout(const FrameRectF& rect, const UiCtlProgressFillSource& source, unsigned curr,
                                 unsigned max, UiCtlProgressFillSegment out[3]) {
    double f = max ? (double)curr / (double)max : 0.0;
    f = f > 1.0 ? 1.0 : f;
    double e = (double)source.edgeEnd - source.edgeStart;
    // Taking e off the length keeps the transition inside the bar: with the action look, an empty
    // bar begins at column 180 and a full one ends at column 186. The sums are done in double and
    // narrowed only for the output.
    double edge = rect.x0 + f * ((double)rect.x1 - rect.x0 - e);
    // Halves away from zero.
    double p = edge >= 0.0 ? floor(edge + 0.5) : ceil(edge - 0.5);
    double start = (p < p + e ? p : p + e) - source.edgeStart;
    double end = start + source.width;
    // Width of one texture column in u; a source without width gives 0 instead of a division by
    // zero.
    double du = source.width > 0.0f ? ((double)source.u1 - source.u0) / source.width : 0.0;
    unsigned n = 0;
    // Reached when the texture begins inside the bar, as with long bars or high values. The gap is
    // filled by stretching the first column alone.
    if (start > rect.x0)
        out[n++] = {rect.x0, (float)start, source.u0, (float)(source.u0 + du)};
    // The middle piece is the texture at its own scale, cut at both ends of the bar; the same cut
    // is carried over to u so that the picture is not squeezed.
    double a = start > rect.x0 ? start : rect.x0;
    double b = end < rect.x1 ? end : rect.x1;
    if (b > a)
        out[n++] = {(float)a, (float)b, (float)(source.u0 + (a - start) * du), (float)(source.u0 + (b - start) * du)};
    if (end < rect.x1)
        out[n++] = {(float)end, rect.x1, (float)(source.u1 - du), source.u1};
    return n;
}

unsigned UiCtlProgressStatFillIndex(unsigned skin, unsigned colorId) {
    // Without a team colour the skin alone decides. The numbers do not run in parallel: skins 0 to
    // 6 map to themselves, 7 to 8 and 8 to 9, so no skin leads to look 7.
    if (colorId >= COLOR_IDS) {
        if (skin <= 6)
            return skin;
        if (skin == 7)
            return 8;
        if (skin == 8)
            return 9;
        return FILL_SOURCE_INDICES;
    }
    // Only skin 5 has team versions; any other skin with a colour set has no look and is drawn as
    // the placeholder.
    if (skin != 5)
        return FILL_SOURCE_INDICES;
    if (!(colorId < FILL_SOURCE_INDEX_TEAM_HEALTH_TERM - FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST)) {
        AssertFail("m_teamColorId < (FILL_SOURCE_INDEX_TEAM_HEALTH_TERM - FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST)",
                   __FILE__, __LINE__);
        return FILL_SOURCE_INDICES;
    }
    // Colour 3 gives look 13, the slot that BuildStatFills tinted for team 3.
    return FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST + colorId;
}

int UiCtlProgressActionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // These messages are handled before the state is fetched, because the class messages need none
    // and the create message has yet to make it.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlProgressProc;
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        BuildActionFills();
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLASS_RELEASED:
        ReleaseList(&s_actionList);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CREATE: {
        ActionState* s = new ActionState();
        // The state is filled and stored before the message goes on, so anything arriving during
        // the base's own creation finds it.
        s->frameId = hdr->frameId;
        *hdr->param = s;
        FrameSetStateBit0400(hdr->frameId, true);
        return FrameDefProc(hdr, param1, param2);
    }
    default:
        break;
    }
    ActionState* s = StateOf<ActionState>(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        // Models are released while the frame still exists, then the slot is cleared; the message
        // still goes on to FrameDefProc, and later ones find no state.
        s->models.ReleaseAll();
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_INSETS:
        ProgressInsets(param2, 4, 2, 4, 2);
        return 0;
    case 33:
        // Carries a pointer to the opacity. It takes effect at once through the alphas, without
        // rebuilding a layer, and the message then continues to the base.
        if (param1) {
            s->opacity = *reinterpret_cast<const float*>(param1);
            ActionAlphas(s);
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        PreferredSize(param1, FrameGetFontHeight(hdr->frameId) + 2);
        return 1;
    case FRAME_MSG_TICK:
        ActionTick(s, TickStep(param1));
        break;
    case CTL_PROGRESS_MSG_DRAW:
        if (param1)
            ActionDraw(s, reinterpret_cast<const CtlProgressDraw*>(param1));
        return 0;
    case CTL_PROGRESS_MSG_REDRAW: {
        // Either of the two low bits rebuilds both fill layers, as the old look of a running fade
        // follows the value too. Bit 0x4 rebuilds the text on layer 6.
        unsigned layers = ((param1 & 0x3) ? 0x30u : 0u) | ((param1 & 0x4) ? 0x40u : 0u);
        if (layers)
            FrameInvalidateLayers(hdr->frameId, layers);
        return 0;
    }
    case UI_CTL_PROGRESS_ACTION_MSG_FLASH0:
    case UI_CTL_PROGRESS_ACTION_MSG_FLASH1:
        // A flash that is still running is restarted from darkness, with the art of the newer
        // message.
        s->flash = hdr->msgId == UI_CTL_PROGRESS_ACTION_MSG_FLASH0 ? 0 : 1;
        s->flashTime = 0.0f;
        s->flashIntensity = 0.0f;
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
        FrameInvalidateLayers(hdr->frameId, 0x200);
        return 0;
    case UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN: {
        unsigned skin = (unsigned)param1;
        // The count itself is allowed and removes the skin; only larger numbers are refused.
        if (skin > UI_CTL_PROGRESS_ACTION_SKINS) {
            AssertFail("skin <= UI_CTL_PROGRESS_ACTION_SKINS", __FILE__, __LINE__);
            return 0;
        }
        if (skin == s->skin)
            return 0;
        s->previousSkin = s->skin;
        s->skin = skin;
        // A fade is possible only between two real skins. To or from "none" the change is
        // immediate, and a fade still running is ended.
        if (s->previousSkin < UI_CTL_PROGRESS_ACTION_SKINS && skin < UI_CTL_PROGRESS_ACTION_SKINS) {
            s->fadeLeft = ACTION_FADE;
            FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
        } else {
            s->fadeLeft = 0.0f;
        }
        FrameInvalidateLayers(hdr->frameId, 0x30);
        return 0;
    }
    default:
        if (EndsHere(hdr->msgId))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiCtlProgressMeterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlProgressProc;
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        // Both resources are built here and given back together in the release message below,
        // which keeps the arrow count in balance.
        BuildMeterFills();
        AddArrowReference();
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLASS_RELEASED:
        ReleaseMaterial(&sm_fillBaseFillSource.material);
        ReleaseMaterial(&sm_fillMarkerFillSource.material);
        ReleaseArrowReference();
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CREATE: {
        MeterState* s = new MeterState();
        s->frameId = hdr->frameId;
        *hdr->param = s;
        // Ticks run from the start, so the colour messages need not register for them.
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
        return FrameDefProc(hdr, param1, param2);
    }
    default:
        break;
    }
    MeterState* s = StateOf<MeterState>(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        s->models.ReleaseAll();
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_INSETS:
        ProgressInsets(param2, 2, 2, 2, 2);
        return 0;
    case FRAME_MSG_SIZE_QUERY:
        PreferredSize(param1, FrameGetFontHeight(hdr->frameId) + 2);
        return 1;
    case FRAME_MSG_TICK: {
        float dt = TickStep(param1);
        if (s->border.left > 0.0f || s->fill.left > 0.0f) {
            // Border and fill count down independently; one that is already at 0 stays there while
            // the other finishes.
            s->border.left = s->border.left > dt ? s->border.left - dt : 0.0f;
            s->fill.left = s->fill.left > dt ? s->fill.left - dt : 0.0f;
            MeterColors(s);
        }
        break;
    }
    case CTL_PROGRESS_MSG_DRAW:
        if (param1)
            MeterDraw(s, reinterpret_cast<const CtlProgressDraw*>(param1));
        return 0;
    case CTL_PROGRESS_MSG_REDRAW:
        if (param1 & 0x3)
            FrameInvalidateLayers(hdr->frameId, 0x30);
        return 0;
    case UI_CTL_PROGRESS_METER_MSG_BORDER_COLOR:
    case UI_CTL_PROGRESS_METER_MSG_FILL_COLOR: {
        bool border = hdr->msgId == UI_CTL_PROGRESS_METER_MSG_BORDER_COLOR;
        if (!param1) {
            AssertFail(border ? "borderColor" : "fillColor", __FILE__, __LINE__);
            return 0;
        }
        // The colour is passed by pointer and read at once. The fade begins with the colour now
        // shown, so this call changes nothing visible until the next tick.
        StartFade(border ? &s->border : &s->fill, *reinterpret_cast<const uint32_t*>(param1));
        MeterColors(s);
        return 0;
    }
    case UI_CTL_PROGRESS_METER_MSG_RATE_ARROWS:
        // The cast goes through a signed type so that negative counts survive; -2 means two left
        // arrows.
        if ((int)(intptr_t)param1 != s->arrows) {
            s->arrows = (int)(intptr_t)param1;
            FrameInvalidateLayers(hdr->frameId, 0x40);
        }
        return 0;
    default:
        if (EndsHere(hdr->msgId))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiCtlProgressThinProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlProgressProc;
        return 0;
    case FRAME_MSG_CREATE: {
        ThinState* s = new ThinState();
        s->frameId = hdr->frameId;
        *hdr->param = s;
        FrameSetStateBit0400(hdr->frameId, true);
        return FrameDefProc(hdr, param1, param2);
    }
    default:
        break;
    }
    ThinState* s = StateOf<ThinState>(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        // Both models are tested because either may be missing if its creation failed or no draw
        // has come yet.
        if (s->m_backgroundModel)
            HandleClose(s->m_backgroundModel);
        if (s->m_foregroundModel)
            HandleClose(s->m_foregroundModel);
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_INSETS:
        ProgressInsets(param2, 0, 0, 0, 0);
        return 0;
    case 33:
        if (param1) {
            s->opacity = *reinterpret_cast<const float*>(param1);
            ThinColors(s);
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (param1) {
            const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            // The size is only noted here; the models are placed by the draw that the invalidation
            // brings.
            s->width = r->clientWidth;
            s->height = r->clientHeight;
            FrameInvalidateLayers(hdr->frameId, 0x3);
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        // Three pixels is the least that leaves one row for the foreground between the one pixel
        // margins of ThinGeometry.
        PreferredSize(param1, 3.0f * FrameGetPixelSize());
        return 1;
    case FRAME_MSG_TICK:
        ThinTick(s, TickStep(param1));
        break;
    case CTL_PROGRESS_MSG_DRAW:
        if (param1) {
            const CtlProgressDraw* d = reinterpret_cast<const CtlProgressDraw*>(param1);
            s->curr = d->curr;
            s->max = d->max;
            s->width = d->rect.x1 - d->rect.x0;
            s->height = d->rect.y1 - d->rect.y0;
            uint32_t background, foreground;
            ThinColorValues(s, &background, &foreground);
            // Recorded here and not in ThinColors, so that they describe what was last drawn and
            // not what was last asked for.
            s->drawnBackground = background;
            s->drawnForeground = foreground;
            if (d->layerMask & 0x1) {
                // The old model is closed before the pointer is replaced, otherwise its handle
                // would be lost.
                if (s->m_backgroundModel)
                    HandleClose(s->m_backgroundModel);
                s->m_backgroundModel = ThinModel(background);
            }
            if (d->layerMask & 0x2) {
                if (s->m_foregroundModel)
                    HandleClose(s->m_foregroundModel);
                s->m_foregroundModel = ThinModel(foreground);
            }
            // Runs after the rebuild, because a new model is still the unit square, and before the
            // models are handed to the frame. It places a model that was not rebuilt as well.
            ThinGeometry(s);
            if ((d->layerMask & 0x1) && s->m_backgroundModel)
                FrameSetContentModels(hdr->frameId, 1, &s->m_backgroundModel, 0);
            if ((d->layerMask & 0x2) && s->m_foregroundModel)
                FrameSetContentModels(hdr->frameId, 1, &s->m_foregroundModel, 1);
        }
        return 0;
    case CTL_PROGRESS_MSG_REDRAW:
        if (param1 & 0x3)
            FrameInvalidateLayers(hdr->frameId, 0x3);
        return 0;
    case UI_CTL_PROGRESS_THIN_MSG_HIGHLIGHT:
        s->highlight = 1.0f;
        // Registers for ticks once in the life of the bar; further highlights only set the value
        // back to 1 and let ThinTick bring it down again.
        if (!s->ticking) {
            s->ticking = true;
            FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
        }
        ThinColors(s);
        return 0;
    case UI_CTL_PROGRESS_THIN_MSG_SET_COLOR:
        s->color = (uint32_t)param1;
        ThinColors(s);
        return 0;
    default:
        if (EndsHere(hdr->msgId))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiCtlProgressStatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlProgressProc;
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        BuildStatFills();
        AddArrowReference();
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLASS_RELEASED:
        ReleaseList(&s_statList);
        ReleaseArrowReference();
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CREATE: {
        ProgressStatState* s = new ProgressStatState();
        s->frameId = hdr->frameId;
        *hdr->param = s;
        return FrameDefProc(hdr, param1, param2);
    }
    default:
        break;
    }
    ProgressStatState* s = StateOf<ProgressStatState>(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    unsigned styles = hdr->styles;
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        s->models.ReleaseAll();
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_INSETS:
        // With the wide frame the insets are left as the sender set them.
        if (!(styles & UI_CTL_PROGRESS_STAT_STYLE_WIDE_FRAME))
            ProgressInsets(param2, 2, 2, 2, 2);
        return 0;
    case FRAME_MSG_SIZE_QUERY:
        PreferredSize(param1, FrameGetFontHeight(hdr->frameId) + 2);
        return 1;
    case FRAME_MSG_TICK:
        if (s->fadeLeft > 0.0f) {
            float dt = TickStep(param1);
            s->fadeLeft = s->fadeLeft > dt ? s->fadeLeft - dt : 0.0f;
            // Only layer 5 needs rebuilding at the end, since layer 4 has shown the new look from
            // the start of the fade.
            if (s->fadeLeft == 0.0f)
                FrameInvalidateLayers(hdr->frameId, 0x20);
            StatAlphas(s, styles);
        }
        break;
    case CTL_PROGRESS_MSG_DRAW:
        if (param1)
            StatDraw(s, styles, reinterpret_cast<const CtlProgressDraw*>(param1));
        return 0;
    case CTL_PROGRESS_MSG_REDRAW: {
        // Bit 0x2 rebuilds both fill layers, bit 0x1 alone just the main fill on layer 4. The text
        // is on layer 8 in this class, hence 0x100 where the action bar uses 0x40.
        unsigned layers = (param1 & 0x2) ? 0x30u : (param1 & 0x1) ? 0x10u : 0u;
        if (param1 & 0x4)
            layers |= 0x100;
        if (layers)
            FrameInvalidateLayers(hdr->frameId, layers);
        return 0;
    }
    case UI_CTL_PROGRESS_STAT_MSG_FLAG1:
    case UI_CTL_PROGRESS_STAT_MSG_FLAG2: {
        unsigned bit = hdr->msgId == UI_CTL_PROGRESS_STAT_MSG_FLAG1 ? 0x1u : 0x2u;
        // param1 is a plain on or off for the one bit. Layer 9 is rebuilt only if the flags really
        // change, and StatDraw then picks the art for the combination.
        unsigned flags = param1 ? s->flags | bit : s->flags & ~bit;
        if (flags != s->flags) {
            s->flags = flags;
            FrameInvalidateLayers(hdr->frameId, 0x200);
        }
        return 0;
    }
    case UI_CTL_PROGRESS_STAT_MSG_SECONDARY:
        // Sending NO_SECONDARY removes the second value. Layer 5 alone is rebuilt, as the main
        // fill does not depend on it.
        if ((unsigned)param1 != s->secondary) {
            s->secondary = (unsigned)param1;
            FrameInvalidateLayers(hdr->frameId, 0x20);
        }
        return 0;
    case UI_CTL_PROGRESS_STAT_MSG_RATE_ARROWS:
        if ((int)(intptr_t)param1 != s->arrows) {
            s->arrows = (int)(intptr_t)param1;
            FrameInvalidateLayers(hdr->frameId, 0x100);
        }
        return 0;
    case UI_CTL_PROGRESS_STAT_MSG_SET_SKIN:
        if ((unsigned)param1 > UI_CTL_PROGRESS_STAT_SKINS) {
            AssertFail("skin <= UI_CTL_PROGRESS_STAT_SKINS", __FILE__, __LINE__);
            return 0;
        }
        s->skin = (unsigned)param1;
        StatSetFill(s, styles);
        return 0;
    case UI_CTL_PROGRESS_STAT_MSG_SET_COLOR_ID:
        // COLOR_IDS itself is accepted and takes the team colour away, which brings the plain
        // skins back.
        if ((unsigned)param1 > COLOR_IDS) {
            AssertFail("colorId <= COLOR_IDS", __FILE__, __LINE__);
            return 0;
        }
        s->m_teamColorId = (unsigned)param1;
        StatSetFill(s, styles);
        return 0;
    default:
        if (EndsHere(hdr->msgId))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
