// Score chart.
//
// The window holds the score-type drop list, the history graph and the
// scroll bar; the score type chosen last lives for the whole run.  The graph
// draws itself in the frame system's custom drawing pass, in graph units
// (x to the right, y upward, the frame's client size W x H): a translucent
// background, a dashed grid with the time axis, one band per team (its
// team colour at alpha 0xC0) and the time labels, under an orthographic
// projection of x from scroll to scroll + W.
//
// Samples are drawn 32/15 units apart, so 32 units are 15 samples, that is
// 30 seconds of the match.  Every measure of the data follows that
// spacing: the width the data needs, the first sample in view and the
// labels (every 32 units, "mm:ss" or "h:mm:ss", built once per seconds
// value and cached until the graph goes).  While the view is scrolled to
// the end it follows new samples; the position stays within the range.
//
// Team numbers and samples come from the character client's score table
// (CharCliGetScoreEntry, CharCliGetScoreRow), which the server fills; the
// graph reloads its series on 0x10000159 and extends its range on
// 0x1000015A.
#include "qv/ui/game/score/scorechart.h"

#include <math.h>
#include <stdio.h>

#include <map>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frameform.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfont.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcliscore.h"
#include "qv/const/constcolor.h"
#include "qv/ui/uictlskin.h"

namespace {

// The three SORT_ values climb from background through grid to series, and each material gets its
// own. The scroll line of 32 units is one label step (30 seconds); the page of 128 is four of them
// (two minutes).
enum : unsigned {
    HISTORY_FVF = GR_FVF_POSITION | GR_FVF_TEXCOORD0,
    HISTORY_TEX_OP = 7,
    HISTORY_LAYER_FLAGS = 18,
    HISTORY_MATERIAL_FLAGS = 0x3E0,
    SORT_BACKGROUND = 4,
    SORT_GRID = 5,
    SORT_SERIES = 6,
    SERIES_MODEL_FLAGS = 6,
    BACKGROUND_COLOUR = 0xC0000000u,
    GRID_COLOUR = 0xFF808080u,
    AXIS_COLOUR = 0xFFFFFFFFu,
    LABEL_COLOUR = 0xFFFFEAB8u,
    SCROLL_STYLE = 0x2000,
    SCROLL_LINE = 32,
    SCROLL_PAGE = 128,
    TEXT_TYPE_2 = 53736,
    TEXT_TYPE_0 = 53227,
    TEXT_TYPE_1 = 53228,
};

// Graph units measured up from the frame's bottom edge. Labels take y 0 to 7, the axis quad 7 to
// 15, and a sample of 0 is plotted at 12, just above the axis line; moving one of these means
// moving the others.
const float PLOT_BOTTOM = 12.0f;
const float BAND_HALF = 1.5f;
const float LABEL_HEIGHT = 7.0f;
const float DEFAULT_W = 512.0f;
const float DEFAULT_H = 256.0f;

// Shared by every chart window. ChartNotify writes it only after a range check, and ChartCreate
// uses it both to pick the list row and as the graph's create parameter.
unsigned s_lastScoreType = 2;

// ---- geometry helpers ----

struct Dyn {
    // Plain handles with no destructor: copying a Dyn copies the handles, not the objects, so
    // exactly one copy may go to DynRelease.
    HGrDynaset dynaset = nullptr;
    HGrModel model = nullptr;
};

// A missing texture gives a null material, which DynCreate turns into a Dyn without a model, so
// callers need no check in between.
HGrMaterial MaterialOf(HGrTexture texture, unsigned sortGroup) {
    if (!texture)
        return nullptr;
    unsigned op = HISTORY_TEX_OP;
    uint32_t flags = HISTORY_LAYER_FLAGS;
    return GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, HISTORY_MATERIAL_FLAGS, sortGroup);
}

HGrMaterial SolidMaterial(uint32_t colour, unsigned sortGroup) {
    HGrTexture texture = GrTextureCreateSolid(&colour);
    HGrMaterial material = MaterialOf(texture, sortGroup);
    // Only this function's handle is given up; the material is used after this, so it has to hold
    // its own reference to the texture. Create relies on the same for its patterns.
    if (texture)
        HandleClose(texture);
    return material;
}

// A texture of w x h texels from colour(x, y).
template <class F>
HGrTexture PatternTexture(unsigned w, unsigned h, F colour) {
    // Rows are stored from y 0 on. Quad puts v 0 on its upper edge, so row 0 of a pattern appears
    // at the top.
    std::vector<uint32_t> texels(w * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            texels[y * w + x] = colour(x, y);
    void* levels[1] = {texels.data()};
    return GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{w, h}, 1, 0);
}

// A failure may leave a dynaset without a model. That state is usable: DynWrite can still fill it,
// Render skips it and DynRelease frees it, which is why callers ignore the result.
bool DynCreate(Dyn* d, HGrMaterial material, unsigned modelFlags) {
    d->dynaset = GrDynasetCreate(HISTORY_FVF, 0);
    if (!d->dynaset || !material)
        return false;
    const void* geometry = d->dynaset;
    d->model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    if (!d->model)
        return false;
    if (modelFlags)
        GrModelSetFlags(d->model, modelFlags);
    // The geometry is in graph units already.
    GrTransformPush(GR_TRANSFORM_WORLD);
    // Pushed and popped around the store so that the caller's world transform survives while the
    // model receives the identity.
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelStoreWorldTransform(d->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    return true;
}

// Resetting the struct afterwards makes a second release do nothing.
void DynRelease(Dyn* d) {
    if (d->model)
        HandleClose(d->model);
    if (d->dynaset)
        HandleClose(d->dynaset);
    *d = Dyn();
}

// Replaces the whole geometry. Empty vectors are passed on too: the index count becomes 0, so a
// team without enough samples loses its old band instead of keeping it.
void DynWrite(Dyn* d, const std::vector<ScoreHistoryVertex>& v, const std::vector<uint16_t>& idx, float x0, float x1,
              float h) {
    if (!d->dynaset)
        return;
    if (void* out = GrDynasetLockVertices(d->dynaset, (unsigned)v.size())) {
        if (!v.empty())
            memcpy(out, v.data(), v.size() * sizeof(ScoreHistoryVertex));
        // The bounds come from the caller's x range and height, not from the vertices, so they
        // must move along with the scroll position.
        const MathVec3 lo = {x0, 0, 0}, hi = {x1, h, 1};
        GrDynasetUnlockVertices(d->dynaset, &lo, &hi);
    }
    GrDynasetSetIndices(d->dynaset, (unsigned)idx.size(), idx.empty() ? nullptr : idx.data());
}

// A quad from (x0, y0) to (x1, y1) with texture u from u0 to u1, v 0 to 1.
void Quad(std::vector<ScoreHistoryVertex>* v, std::vector<uint16_t>* idx, float x0, float y0, float x1, float y1,
          float u0, float u1) {
    // Indices count from the vertices already present, so several quads can share one buffer: the
    // three dashed lines of BuildGrid start at 0, 4 and 8.
    const uint16_t base = (uint16_t)v->size();
    v->push_back({x0, y0, 0, u0, 1});
    v->push_back({x1, y0, 0, u1, 1});
    v->push_back({x1, y1, 0, u1, 0});
    v->push_back({x0, y1, 0, u0, 0});
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
        idx->push_back((uint16_t)(base + i));
}

// ---- graph ----

struct Series {
    // The position in History::series is the index that SCORE_CHART_MSG_SERIES uses. Reloading
    // builds new entries, so every team is enabled again after LoadSeries.
    unsigned team = 0;
    bool enabled = true;
    Dyn line;
};

// State of one graph frame, held through the frame's param slot from the create message to the
// destroy message.
struct History {
    unsigned frameId = 0;
    float w = DEFAULT_W, h = DEFAULT_H;
    unsigned scroll = 0;
    unsigned scoreType = 2;
    // Covers the team bands only: they are rebuilt at the next FRAME_MSG_RENDER, while background,
    // grid and labels are rebuilt at once by Scroll.
    bool redraw = true;
    // Set at the first client size message. Until then w and h are defaults, and a needed width
    // worked out from them would be meaningless.
    bool laidOut = false;
    HGrFont font = nullptr;
    Dyn background, dashes, axis;
    std::vector<Series> series;
    // Owns the label models; Destroy closes them. A null entry records a failed build, so it is
    // not tried again.
    std::map<unsigned, HGrModel> labelCache;    // by seconds
    // Borrowed from labelCache: clear this list freely, but never close its handles.
    std::vector<HGrModel> labels;               // in view
};

// Maps 0 to 255 onto the plot from PLOT_BOTTOM to the top edge. With h 256, 0 lands at 12, 128 at
// about 134.5 and 255 at 256.
float PlotY(float h, uint32_t value) {
    return PLOT_BOTTOM + (h - PLOT_BOTTOM) * (float)value / 255.0f;
}

// The projection starts at the scroll position, so the quad has to move with it to stay still on
// the screen.
void BuildBackground(History* g) {
    std::vector<ScoreHistoryVertex> v;
    std::vector<uint16_t> idx;
    const float x0 = (float)g->scroll;
    Quad(&v, &idx, x0, 0, x0 + g->w, g->h, 0, 1);
    DynWrite(&g->background, v, idx, x0, x0 + g->w, g->h);
}

void BuildGrid(History* g) {
    // From the scroll position rounded down to 32, over W + 32.
    const float x0 = (float)(g->scroll / SCORE_CHART_LABEL_STEP * SCORE_CHART_LABEL_STEP);
    // The extra step covers what rounding down took from the left. With scroll 50 and w 512 the
    // grid runs from 32 to 576, while the view ends at 562.
    const float x1 = x0 + g->w + SCORE_CHART_LABEL_STEP;
    std::vector<ScoreHistoryVertex> v;
    std::vector<uint16_t> idx;
    for (float f : {0.25f, 0.5f, 0.75f}) {
        const float y = PLOT_BOTTOM + (g->h - PLOT_BOTTOM) * f;
        // Texture u follows the graph x at one texel per unit, not the quad's own start, so the
        // dashes travel with the data when the view scrolls.
        Quad(&v, &idx, x0, y - 2, x1, y + 2, x0 / 8, x1 / 8);
    }
    DynWrite(&g->dashes, v, idx, x0, x1, g->h);
    v.clear();
    idx.clear();
    // The tick texture is 32 x 8 texels and is drawn at its own size: a tick at every multiple of
    // 32, where the labels also start, and the axis line between y 10 and 11.
    Quad(&v, &idx, x0, 7, x1, 15, x0 / SCORE_CHART_LABEL_STEP, x1 / SCORE_CHART_LABEL_STEP);
    DynWrite(&g->axis, v, idx, x0, x1, g->h);
}

// Needs the current scroll position and width, and fills labels from the cache, building only the
// texts not met before.
void BuildLabels(History* g) {
    g->labels.clear();
    if (!g->font)
        return;
    const unsigned start = g->scroll / SCORE_CHART_LABEL_STEP * SCORE_CHART_LABEL_STEP;
    // The end is exclusive. Scroll 50 and width 512 give start 32 and end 576, so labels stand at
    // 32, 64 and on to 544.
    const unsigned end = start + (unsigned)floorf(g->w) + SCORE_CHART_LABEL_STEP;
    for (unsigned x = start; x < end; x += SCORE_CHART_LABEL_STEP) {
        // x is a multiple of 32, so the division is exact: x 64 is 60 seconds, x 544 is 510
        // seconds.
        const unsigned seconds = x * 30 / SCORE_CHART_LABEL_STEP;
        auto it = g->labelCache.find(seconds);
        if (it == g->labelCache.end()) {
            const std::wstring text = ScoreHistoryLabel(seconds);
            // The position is built into the model. That suits a cache keyed by seconds, because
            // each seconds value belongs to a single x; the view moves over the labels, not the
            // labels themselves.
            const float position[3] = {(float)x, 0, 0};
            // Split from the lowest byte up, so the array holds B8, EA, FF, FF.
            const uint8_t colour[4] = {(uint8_t)LABEL_COLOUR, (uint8_t)(LABEL_COLOUR >> 8),
                                       (uint8_t)(LABEL_COLOUR >> 16), (uint8_t)(LABEL_COLOUR >> 24)};
            // Wide enough to leave the text uncut; what lies outside the view is left to the
            // projection.
            const float clip[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
            HGrModel model = GrFontBuildModel(g->font, text.c_str(), (unsigned)text.size(), LABEL_HEIGHT, position,
                                              clip, colour, 0);
            it = g->labelCache.emplace(seconds, model).first;
        }
        if (it->second)
            g->labels.push_back(it->second);
    }
}

void ReadSamples(unsigned team, unsigned type, TArray<uint32_t>* out) {
    // Emptied first, so a row that adds nothing counts as no samples.
    out->Truncate(0);
    CharCliGetScoreRow(team, type, out);
}

// Builds the band from the first sample at or left of the scroll position. When
// ScoreHistoryBuildLine fails, both vectors are empty, and the write below blanks the line.
void BuildSeries(History* g, Series* s) {
    TArray<uint32_t> samples;
    ReadSamples(s->team, g->scoreType, &samples);
    std::vector<ScoreHistoryVertex> v;
    std::vector<uint16_t> idx;
    if (!ScoreHistoryBuildLine(samples.Count() ? samples.Ptr() : nullptr, samples.Count(),
                               ScoreHistoryFirstSample(g->scroll), g->w, g->h, &v, &idx))
        AssertFail("pi == piTerm", __FILE__, __LINE__);
    DynWrite(&s->line, v, idx, (float)g->scroll, (float)g->scroll + g->w, g->h);
}

void ReleaseSeries(History* g) {
    for (Series& s : g->series)
        DynRelease(&s.line);
    g->series.clear();
}

// Replaces all series with one per score entry, in entry order. The new bands hold no geometry
// until the redraw flag set at the end is served.
void LoadSeries(History* g) {
    ReleaseSeries(g);
    unsigned cursor = 0;
    for (;;) {
        const unsigned before = cursor;
        const unsigned team = CharCliGetScoreEntry(&cursor);
        // The end is known by a cursor that did not advance, not by the team number, since 0 is a
        // valid entry here.
        if (cursor == before)
            break;
        Series s;
        s.team = team;
        uint32_t colour = 0;
        // Team numbers are team colour ids; 0 has no colour.
        if (team)
            ConstColorGetTeamArgb(&colour, team);
        else
            colour = 0xFFFFFFFFu;
        // Whatever alpha the lookup gave is replaced, so overlapping bands show through one
        // another.
        colour = (colour & 0x00FFFFFFu) | 0xC0000000u;
        HGrMaterial material = SolidMaterial(colour, SORT_SERIES);
        DynCreate(&s.line, material, SERIES_MODEL_FLAGS);
        if (material)
            HandleClose(material);
        // The copy in the vector becomes the owner of the handles. It is added even when DynCreate
        // failed, which keeps the series indices in step with the score entries.
        g->series.push_back(s);
    }
    g->redraw = true;
}

// Tells the chart window how far the data reaches beyond the view; ChartNotify may answer with a
// scroll message to this graph.
void Notify(History* g, unsigned samples) {
    FrameNotify(g->frameId, SCORE_HISTORY_NOTIFY_WIDTH, ScoreHistoryNeededWidth(samples, g->w), 0);
}

// The first team stands for all when the range is worked out; without teams the count is 0.
unsigned FirstSeriesSamples(History* g) {
    if (g->series.empty())
        return 0;
    TArray<uint32_t> samples;
    ReadSamples(g->series[0].team, g->scoreType, &samples);
    return samples.Count();
}

// Sets an even position (33 becomes 32) and rebuilds what depends on it. The same call with an
// unchanged position serves a resize, because background, grid and labels also depend on w and h.
void Scroll(History* g, unsigned position) {
    g->scroll = position & ~1u;
    g->redraw = true;
    BuildLabels(g);
    BuildBackground(g);
    BuildGrid(g);
}

void Create(History* g, unsigned type) {
    // An unknown score type falls back to 2, the same default as the member's.
    g->scoreType = type < CHAR_SCORES_TEAM ? type : 2;
    static const uint32_t metrics[2] = {7, 7};
    g->font = GrFontCreate(1, metrics);
    if (g->font) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(SCORE_CHART_FONT_FILE, path);
        GrFontAddRange(g->font, SCORE_CHART_FONT_FIRST, SCORE_CHART_FONT_TERM, path);
    }
    HGrMaterial background = SolidMaterial(BACKGROUND_COLOUR, SORT_BACKGROUND);
    DynCreate(&g->background, background, 0);
    if (background)
        HandleClose(background);
    // Four opaque texels, then four clear ones: dashes and gaps of 4 units each.
    HGrTexture dash = PatternTexture(8, 4, [](unsigned x, unsigned) { return x < 4 ? GRID_COLOUR : 0u; });
    HGrMaterial dashes = MaterialOf(dash, SORT_GRID);
    DynCreate(&g->dashes, dashes, 0);
    // The tick is column 0 from the top row down to row 6; row 4 is the axis line.
    HGrTexture tick = PatternTexture(32, 8, [](unsigned x, unsigned y) {
        return (x == 0 && y <= 6) || y == 4 ? AXIS_COLOUR : 0u;
    });
    HGrMaterial axis = MaterialOf(tick, SORT_GRID);
    DynCreate(&g->axis, axis, 0);
    for (void* h : {(void*)dash, (void*)dashes, (void*)tick, (void*)axis})
        if (h)
            HandleClose(h);
    LoadSeries(g);
    // Builds the first background, grid and labels, so the font and the three Dyns must exist by
    // now.
    Scroll(g, 0);
    FrameRegisterMessage(g->frameId, FRAME_MSG_RENDER);
    FrameRegisterMessage(g->frameId, CHAR_UI_SCORE_HISTORY);
    FrameRegisterMessage(g->frameId, CHAR_UI_SCORE_SLICE);
    FrameRegisterMessage(g->frameId, FRAME_MSG_CUSTOM_RENDER);
}

// Frees everything the graph owns except the History itself, which ScoreHistoryProc deletes
// afterwards.
void Destroy(History* g) {
    ReleaseSeries(g);
    DynRelease(&g->background);
    DynRelease(&g->dashes);
    DynRelease(&g->axis);
    for (auto& label : g->labelCache)
        if (label.second)
            HandleClose(label.second);
    g->labelCache.clear();
    g->labels.clear();
    if (g->font)
        HandleClose(g->font);
    g->font = nullptr;
}

// Gathers the models in the order background, grid, labels, bands. Parts whose creation failed and
// disabled teams are left out here; their geometry is not touched.
void Render(History* g) {
    std::vector<HGrModel> models;
    for (Dyn* d : {&g->background, &g->dashes, &g->axis})
        if (d->model)
            models.push_back(d->model);
    models.insert(models.end(), g->labels.begin(), g->labels.end());
    for (const Series& s : g->series)
        if (s.enabled && s.line.model)
            models.push_back(s.line.model);
    // Must stay ahead of the pushes, or the transform stacks would be left unbalanced.
    if (models.empty())
        return;
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    // The models lie at z 0: the view puts them half-way into the depth range.
    const MathVec3 shift = {0, 0, 0.5f};
    GrTransformTranslate(GR_TRANSFORM_VIEW, &shift);
    // Scrolling happens here: the models keep their graph coordinates, and the box picks the part
    // from scroll to scroll + W.
    const GrRect box = {(float)g->scroll, 0, (float)g->scroll + g->w, g->h};
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &box, 1.0f);
    GrModelBindTransforms((unsigned)models.size(), models.data());
    GrDeviceRenderModels(nullptr, (unsigned)models.size(), models.data(), 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

// ---- window ----

void ChartScrollTo(unsigned id, int position) {
    const unsigned bar = FrameGetChild(id, SCORE_CHART_CHILD_SCROLLBAR);
    if (!bar)
        return;
    // The position is set and then read back, so the scroll bar decides what is in range and the
    // graph receives the value the bar really holds.
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POS, (uintptr_t)position, 0);
    int clamped = 0;
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POS, 0, (uintptr_t)&clamped);
    // The graph asserts on a negative position, hence the floor at 0.
    if (unsigned graph = FrameGetChild(id, SCORE_CHART_CHILD_HISTORY))
        FrameSendMessage(graph, SCORE_HISTORY_MSG_SCROLL, (uintptr_t)(clamped > 0 ? clamped : 0), 0);
}

void ChartCreate(unsigned id) {
    // Pairs of score type and text id, in display order. Type 2 comes first, so a row index is not
    // a score type; ChartNotify translates it back through the row's data.
    static const uint32_t rows[CHAR_SCORES_TEAM][2] = {{2, TEXT_TYPE_2}, {0, TEXT_TYPE_0}, {1, TEXT_TYPE_1}};
    // A row index, not a type: with the last type 2 it stays 0, with type 0 it becomes 1.
    unsigned selected = 0;
    if (unsigned list = FrameCreate(id, 0, SCORE_CHART_CHILD_DROPLIST, UiCtlDropListProc, nullptr,
                                    L"ScoreDroplist")) {
        for (unsigned i = 0; i < CHAR_SCORES_TEAM; ++i) {
            CtlDropListAdd row = {TextEncodeId(rows[i][1]), rows[i][0]};
            FrameSendMessage(list, CTL_DROPLIST_MSG_ADD, (uintptr_t)&row, 0);
            if (rows[i][0] == s_lastScoreType)
                selected = i;
        }
    }
    // The type travels as the create parameter, so the graph starts with the right one without
    // waiting for a selection message.
    FrameCreate(id, 0, SCORE_CHART_CHILD_HISTORY, ScoreHistoryProc, (void*)(uintptr_t)s_lastScoreType, L"History");
    if (unsigned bar = FrameCreate(id, SCROLL_STYLE, SCORE_CHART_CHILD_SCROLLBAR, UiCtlScrollProc, nullptr,
                                   L"Scrollbar")) {
        // Nothing can be scrolled until the graph reports its needed width.
        const CtlScrollRange range = {0, 0};
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, (uintptr_t)&range, 0);
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POS, 0, 0);
    }
    // Sent after the graph is created, so that a selection notification, should the list send one,
    // finds it.
    if (unsigned list = FrameGetChild(id, SCORE_CHART_CHILD_DROPLIST))
        FrameSendMessage(list, CTL_DROPLIST_MSG_SELECT, selected, 0);
    FrameApplyForm(id, L"ScoreChart");
}

void ChartNotify(unsigned id, const FrameNotifyRecord* n) {
    switch (n->childId) {
        case SCORE_CHART_CHILD_DROPLIST: {
            if (n->notifyId != CTL_DROPLIST_NOTIFY_SELECTED)
                return;
            // param1 is the selected row; the list fills in the score type stored with it.
            CtlDropListData data = {(uint32_t)n->param1, 0};
            FrameSendMessage(FrameGetChild(id, SCORE_CHART_CHILD_DROPLIST), CTL_DROPLIST_MSG_GET_DATA,
                             (uintptr_t)&data, 0);
            if (!(data.data < CHAR_SCORES_TEAM)) {
                AssertFail("s_lastScoreType < CHAR_SCORES_TEAM", __FILE__, __LINE__);
                return;
            }
            s_lastScoreType = data.data;
            if (unsigned graph = FrameGetChild(id, SCORE_CHART_CHILD_HISTORY))
                FrameSendMessage(graph, SCORE_HISTORY_MSG_TYPE, s_lastScoreType, 0);
            return;
        }
        case SCORE_CHART_CHILD_SCROLLBAR: {
            const unsigned bar = FrameGetChild(id, SCORE_CHART_CHILD_SCROLLBAR);
            int position = 0;
            // The line and page notifications are relative, so they start from the bar's current
            // position. The sum may leave the range; ChartScrollTo corrects that.
            FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POS, 0, (uintptr_t)&position);
            switch (n->notifyId) {
                case CTL_SCROLL_NOTIFY_LINE_FWD: position += SCROLL_LINE; break;
                case CTL_SCROLL_NOTIFY_LINE_BACK: position -= SCROLL_LINE; break;
                case CTL_SCROLL_NOTIFY_PAGE_FWD: position += SCROLL_PAGE; break;
                case CTL_SCROLL_NOTIFY_PAGE_BACK: position -= SCROLL_PAGE; break;
                case CTL_SCROLL_NOTIFY_POS: position = (int)n->param1; break;
                default: return;
            }
            ChartScrollTo(id, position);
            return;
        }
        case SCORE_CHART_CHILD_HISTORY: {
            if (n->notifyId != SCORE_HISTORY_NOTIFY_WIDTH)
                return;
            const unsigned bar = FrameGetChild(id, SCORE_CHART_CHILD_SCROLLBAR);
            if (!bar)
                return;
            CtlScrollRange range = {0, 0};
            FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, 0, (uintptr_t)&range);
            int position = 0;
            FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POS, 0, (uintptr_t)&position);
            int newMax = 0, newPosition = -1;
            if (!ScoreChartFollow((unsigned)n->param1, range.max, position, &newMax, &newPosition))
                return;
            const CtlScrollRange next = {0, newMax};
            // The range goes first: a position beyond the old maximum would otherwise be judged
            // against the old range.
            FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, (uintptr_t)&next, 0);
            if (newPosition >= 0)
                ChartScrollTo(id, newPosition);
            return;
        }
        default:
            return;
    }
}

}  // namespace

// Rounds down, so the band starts at or left of the view's edge. Scroll 64 gives sample 30; scroll
// 50 gives 23, which lies at about x 49. The 64-bit product cannot overflow.
unsigned ScoreHistoryFirstSample(unsigned scroll) {
    return (unsigned)((uint64_t)scroll * 15 / 32);
}

// The part of the data that does not fit in the view, not its full width. 300 samples span 299 *
// 32 / 15, rounded up to 638; with a width of 512 the result is 126. Data that fits gives 0.
unsigned ScoreHistoryNeededWidth(unsigned samples, float width) {
    if (samples < 2)
        return 0;
    const double data = ceil((double)(samples - 1) * 32.0 / 15.0);
    const double needed = data - floor(width);
    return needed > 0 ? (unsigned)needed : 0;
}

void ScoreHistoryLineCounts(unsigned samples, unsigned first, float width, unsigned* vertices, unsigned* indices) {
    *vertices = *indices = 0;
    // A line needs two samples from first on; otherwise both counts stay 0.
    if (!(first + 1 < samples))
        return;
    // k points make 3k - 2 vertices: two at each end and three at each inner joint. The width
    // allows one point per unit, more than the view can show at 32/15 units apart. For 512 that is
    // 1534 vertices and 4596 indices.
    const long long byWidth = 3LL * (long long)floorf(width) - 2;
    const long long bySamples = 3LL * (samples - first) - 2;
    const long long v = byWidth < bySamples ? byWidth : bySamples;
    if (v < 4)
        return;
    *vertices = (unsigned)v;
    *indices = 3 * *vertices - 6;
}

// Turns samples into a band 3 units thick. Too few samples give true with empty vectors; false
// means the counts were too large or did not match, again with empty vectors.
bool ScoreHistoryBuildLine(const uint32_t* samples, unsigned count, unsigned first, float width, float height,
                           std::vector<ScoreHistoryVertex>* vertices, std::vector<uint16_t>* indices) {
    vertices->clear();
    indices->clear();
    unsigned vCount = 0, iCount = 0;
    ScoreHistoryLineCounts(count, first, width, &vCount, &iCount);
    if (!vCount)
        return true;
    // The indices are 16 bits wide.
    if (vCount > 0xFFFF)
        return false;
    // Inverts 3k - 2: 1534 vertices are 512 points, 4 vertices are 2.
    const unsigned k = (vCount + 2) / 3;
    const float s = SCORE_HISTORY_SPACING;
    std::vector<MathVec2> p(k);
    for (unsigned i = 0; i < k; ++i)
        p[i] = {(float)(first + i) * s, PlotY(height, samples[first + i])};
    // Each segment's offset edges: upper (left of the direction) and lower.
    struct Edge {
        MathVec2 u0, u1, l0, l1;
    };
    std::vector<Edge> e(k - 1);
    for (unsigned i = 0; i + 1 < k; ++i) {
        const float dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
        const float len = sqrtf(dx * dx + dy * dy);
        // The unit normal to the left, scaled to half the thickness. Samples are a fixed distance
        // apart in x, so len is never 0 and the left side is always the upper one.
        const MathVec2 n = {-dy / len * BAND_HALF, dx / len * BAND_HALF};
        e[i] = {{p[i].x + n.x, p[i].y + n.y}, {p[i + 1].x + n.x, p[i + 1].y + n.y},
                {p[i].x - n.x, p[i].y - n.y}, {p[i + 1].x - n.x, p[i + 1].y - n.y}};
    }
    auto add = [&](const MathVec2& q) {
        vertices->push_back({q.x, q.y, 0, 0, 0});
        return (uint16_t)(vertices->size() - 1);
    };
    // Vertex indices of each segment's corners.
    std::vector<uint16_t> su(k - 1), sl(k - 1), eu(k - 1), el(k - 1);
    su[0] = add(e[0].u0);
    sl[0] = add(e[0].l0);
    std::vector<uint16_t> bevel;
    for (unsigned j = 1; j + 1 < k; ++j) {
        const Edge& a = e[j - 1];
        const Edge& b = e[j];
        const float dyA = p[j].y - p[j - 1].y, dyB = p[j + 1].y - p[j].y;
        // Both segments have the same dx, so comparing dy is enough to tell the bend. Flat and
        // then rising by 10 gives 10: the line bends up and its upper edges are on the inner side.
        const float turn = dyB - dyA;
        const bool upperInner = turn > 0;
        const MathVec2& a0 = upperInner ? a.u0 : a.l0;
        const MathVec2& a1 = upperInner ? a.u1 : a.l1;
        const MathVec2& b0 = upperInner ? b.u0 : b.l0;
        const MathVec2& b1 = upperInner ? b.u1 : b.l1;
        MathVec2 inner = a1;
        // At a gentle bend the end of segment a's inner edge serves as the shared corner, without
        // an intersection.
        if (fabsf(turn) >= s) {
            // Cut where the inner edges meet (on segment a, clamped).
            const MathVec2 da = {a1.x - a0.x, a1.y - a0.y}, db = {b1.x - b0.x, b1.y - b0.y};
            float ta = 1, tb = 0;
            // Without an intersection the edge's own end is kept; the clamp below stops a sharp
            // bend from placing the corner outside segment a.
            if (!MathIntersectLines2d(a0, da, b0, db, &ta, &tb))
                ta = 1;
            ta = ta < 0 ? 0 : (ta > 1 ? 1 : ta);
            inner = {a0.x + da.x * ta, a0.y + da.y * ta};
        }
        // One inner vertex is shared by both segments, while the outer side gets one for each. The
        // gap between those two is closed by the bevel triangle.
        const uint16_t in = add(inner);
        const uint16_t outA = add(upperInner ? a.l1 : a.u1);
        const uint16_t outB = add(upperInner ? b.l0 : b.u0);
        if (upperInner) {
            eu[j - 1] = in, su[j] = in, el[j - 1] = outA, sl[j] = outB;
        } else {
            el[j - 1] = in, sl[j] = in, eu[j - 1] = outA, su[j] = outB;
        }
        bevel.insert(bevel.end(), {in, outA, outB});
    }
    eu[k - 2] = add(e[k - 2].u1);
    el[k - 2] = add(e[k - 2].l1);
    // Two triangles per segment, 6(k - 1) indices, followed by 3(k - 2) for the bevels: 9k - 12 in
    // total, as ScoreHistoryLineCounts predicts.
    for (unsigned i = 0; i + 1 < k; ++i)
        indices->insert(indices->end(), {su[i], sl[i], el[i], su[i], el[i], eu[i]});
    indices->insert(indices->end(), bevel.begin(), bevel.end());
    if (vertices->size() != vCount || indices->size() != iCount) {
        vertices->clear();
        indices->clear();
        return false;
    }
    return true;
}

// 3599 gives "59:59", 3600 gives "1:00:00" and 3750 gives "1:02:30".
std::wstring ScoreHistoryLabel(unsigned seconds) {
    wchar_t text[16];
    if (seconds > 3599)
        swprintf(text, 16, L"%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        swprintf(text, 16, L"%02u:%02u", seconds / 60, seconds % 60);
    return text;
}

// n is the needed width; the range ends one label step after it. On false newMax is left
// unwritten; a newPosition of -1 means the position should stay.
bool ScoreChartFollow(unsigned n, int oldMax, int position, int* newMax, int* newPosition) {
    const int m = (int)n + SCORE_CHART_LABEL_STEP;
    *newPosition = -1;
    if (m == oldMax)
        return false;
    *newMax = m;
    // At the end of the old range and left behind by the new one: follow,
    // to the end of the new range.
    const int step = SCORE_CHART_LABEL_STEP;
    // Old maximum 190, position 158: a new maximum of 190 or less moves nothing, 191 jumps to 191.
    // The view thus follows in jumps of about a step, while a reader further back is left alone.
    if (position >= oldMax - step && m > position + step)
        *newPosition = m;
    return true;
}

int ScoreHistoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The custom drawing pass reaches only frames with the clip style.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            if (query->styles)
                *query->styles |= FRAME_STYLE_CLIP;
        return 0;
    }
    // From here on the frame's param slot is needed, as it holds the History pointer.
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    History* g = static_cast<History*>(*hdr->param);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // A second create message leaves the existing graph alone.
            if (g)
                break;
            g = new (std::nothrow) History();
            if (!g)
                break;
            *hdr->param = g;
            g->frameId = hdr->frameId;
            // param1 points at the create parameter, the score type.
            const uintptr_t type = param1 ? *reinterpret_cast<const uintptr_t*>(param1) : 2;
            Create(g, (unsigned)type);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (g)
                Destroy(g);
            delete g;
            *hdr->param = nullptr;
            break;
        case SCORE_CHART_MSG_SERIES:
            if (g) {
                if (!(param1 < g->series.size())) {
                    AssertFail("msg.series < m_teamEnable.Count()", __FILE__, __LINE__);
                    return 1;
                }
                // Only Render looks at this flag, so no geometry has to be rebuilt.
                g->series[param1].enabled = param2 != 0;
            }
            return 1;
        case SCORE_HISTORY_MSG_TYPE:
            if (g && param1 < CHAR_SCORES_TEAM) {
                // The teams stay the same; only their samples are read anew at the next
                // FRAME_MSG_RENDER.
                g->scoreType = (unsigned)param1;
                g->redraw = true;
                BuildLabels(g);
            }
            return 1;
        case SCORE_HISTORY_MSG_SCROLL:
            if (g) {
                if ((int)param1 < 0) {
                    AssertFail("(int)scroll >= 0", __FILE__, __LINE__);
                    return 1;
                }
                Scroll(g, (unsigned)param1);
            }
            return 1;
        case CHAR_UI_SCORE_HISTORY:
            if (g)
                LoadSeries(g);
            return 1;
        case CHAR_UI_SCORE_SLICE:
            if (g) {
                g->redraw = true;
                // The new sample count may come with the message; without it the first team's row
                // is counted.
                const uint32_t* count = reinterpret_cast<const uint32_t*>(param1);
                Notify(g, count ? *count : FirstSeriesSamples(g));
            }
            return 1;
        case FRAME_MSG_RENDER:
            // Several changes between two passes cost a single rebuild. The flag is cleared first.
            if (g && g->redraw) {
                g->redraw = false;
                for (Series& s : g->series)
                    BuildSeries(g, &s);
            }
            break;
        case FRAME_MSG_CUSTOM_RENDER:
            if (g)
                Render(g);
            break;
        case FRAME_MSG_CLIENT_CHANGED: {
            const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            if (!r || !g)
                return 1;
            // Scroll is called with the old position for its rebuilding, now with the new size.
            if (r->clientWidth != g->w || r->clientHeight != g->h) {
                g->w = r->clientWidth;
                g->h = r->clientHeight;
                Scroll(g, g->scroll);
            }
            // The first real size is also the first moment at which a needed width can be
            // reported, so the scroll range gets its initial value here.
            if (!g->laidOut) {
                g->laidOut = true;
                g->redraw = true;
                Notify(g, FirstSeriesSamples(g));
            }
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Creation still goes on to FrameDefProc, while child notifications end here with 1, including
// those that ChartNotify ignores.
int GmScoreChartProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ChartCreate(hdr->frameId);
            break;
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
                ChartNotify(hdr->frameId, n);
                return 1;
            }
            break;
        case SCORE_CHART_MSG_SERIES:
            // Passed on unchanged; the graph checks the series index.
            if (unsigned graph = FrameGetChild(hdr->frameId, SCORE_CHART_CHILD_HISTORY))
                FrameSendMessage(graph, SCORE_CHART_MSG_SERIES, param1, param2);
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
