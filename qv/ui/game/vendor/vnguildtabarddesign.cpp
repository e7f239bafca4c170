// The tabard designer (vnguildtabarddesign.h).
//
// Each designer keeps a small state record in its frame's class data from
// frame message 9 to 11 and talks to its children only through their
// control messages; the page collects the record with message 71 after
// every notification 6.  Randomising draws from the context's generator
// (RandUnsigned), so a scripted generator gives a known design.
//
// The emblem strip is a frame list in a horizontal view: the first half of
// the tiles in the top row, the rest below.  The selected tile is scrolled
// to the left edge once the view has a scroll range (a frame timer polls
// for it after creation, because the view learns its page size only from
// its first layout).
#include "qv/ui/game/vendor/vnguildtabarddesign.h"

#include <algorithm>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "qv/const/constcolor.h"
#include "qv/const/constguild.h"
#include "qv/ui/game/controls/gmctlcolorpick.h"
#include "qv/ui/uictlskin.h"

namespace {

// ARROW_IMAGES is five selectors times two states, the range 0 to 9 that VnArrowButtonImage
// returns. TABARD_TILE_ART_IMAGES covers the images 0 to 2 that TileDraw uses.
enum : unsigned {
    TABARD_DEFAULT_BRIGHTNESS = 8,
    TABARD_TEXT_EMBLEM = 1029,
    TABARD_TEXT_BACKGROUND = 1030,
    TABARD_TEXT_PATTERN = 1031,
    TABARD_TEXT_PATTERN_LABEL = 1028,
    TABARD_RADIO_FIRST_STYLES = 0xC0000,
    TABARD_RADIO_STYLES = 0x40000,
    TABARD_EMBLEM_VIEW_STYLES = 0xA000,
    TABARD_PATTERN_TEXT_STYLES = 0x4000,
    TABARD_ARROW_STYLES = 0x20000,
    TABARD_TILE_ART_IMAGES = 3,
    TABARD_TILE_TINT_COLOR = 15,
    TABARD_EMBLEM_TEX_FLAGS = 0x50,
    TABARD_EMBLEM_TEX_OP = 7,
    TABARD_EMBLEM_LAYER_FLAGS = 0x812,
    TABARD_EMBLEM_MATERIAL_FLAGS = 0x3E0,
    ARROW_IMAGES = 10,
    ARROW_SIZE = 21,
};
// Interval of the emblem picker's poll for a scroll range; the handler arms it again after each
// miss.
const float TABARD_EMBLEM_TIMER = 0.1f;

// ---- validation ----

void TabardDefault(GuildTabard* t) {
    *t = GuildTabard{};
    const unsigned packed = ConstColorPackGuild(ConstGuildColorId{0, TABARD_DEFAULT_BRIGHTNESS});
    t->words[VN_TABARD_WORD_BACKGROUND] = packed;
    t->words[VN_TABARD_WORD_PATTERN_COLOR] = packed;
    t->words[VN_TABARD_WORD_EMBLEM_COLOR] = packed;
}

// The record to show: the given one, or the default design (logged) when
// it cannot be shown.
const GuildTabard* TabardChecked(const GuildTabard* in, GuildTabard* fallback, const char* who) {
    // A null record passes through as null, so callers must rule it out before they read the
    // result.
    if (!in || VnGuildTabardIsValid(in))
        return in;
    LogMsg(LOG_SEVERITY_WARNING, "%s: tabard {%u, %u, %u, %u, %u, %u} out of range; default design shown", who,
           in->words[0], in->words[1], in->words[2], in->words[3], in->words[4], in->words[5]);
    // The default is built in the caller's buffer, so the returned pointer is good only as long as
    // that buffer lives.
    TabardDefault(fallback);
    return fallback;
}

// ---- colour designer ----

struct ColorDesign {
    unsigned frameId;
    // Indexed by the VN_TABARD_COLOR_ values. The click handler uses the child ids of the three
    // radio buttons as the same index, so the two sets of numbers must agree.
    ConstGuildColorId m_colors[VN_TABARD_COLORS];
    unsigned m_currColor;
};

ColorDesign* ColorOf(const FrameMsgHdr* hdr) {
    return static_cast<ColorDesign*>(*hdr->param);
}

// Paints each swatch at the edited colour's brightness and marks that colour's swatch. Needed
// after a change of the edited colour, its brightness or the loaded record.
void ColorRebuildPalette(ColorDesign* d) {
    uint32_t colors[COLOR_COUNT_GUILD];
    const ConstGuildColorId cur = d->m_colors[d->m_currColor];
    for (unsigned c = 0; c < COLOR_COUNT_GUILD; ++c)
        colors[c] = ConstColorPackGuild(ConstGuildColorId{c, cur.brightness});
    // The record and its colours live on this function's stack, so the pointers sent below are
    // good only during the call.
    const GmCtlColorPickColors record = {colors, (int)cur.color};
    FrameSendMessage(FrameGetChild(d->frameId, VN_TABARD_COLOR_CHILD_PICK), GM_CTL_COLOR_PICK_MSG_SET_COLORS,
                     (uintptr_t)&record, 0);
}

// Moves the slider to the brightness of the edited colour; called when another colour is chosen or
// a record is loaded.
void ColorSetBrightnessControl(ColorDesign* d) {
    FrameSendMessage(FrameGetChild(d->frameId, VN_TABARD_COLOR_CHILD_BRIGHTNESS), CTL_SLIDER_MSG_SET_VALUE,
                     d->m_colors[d->m_currColor].brightness, 0);
}

// Loads the three colours from a record and refreshes the controls without telling the page. The
// choice of the edited colour is kept. The caller must pass a record that is not null.
void ColorRead(ColorDesign* d, const GuildTabard* in) {
    GuildTabard fallback;
    const GuildTabard* t = TabardChecked(in, &fallback, "VnGuildTabardColor");
    d->m_colors[VN_TABARD_COLOR_BACKGROUND] = ConstColorUnpackGuild(t->words[VN_TABARD_WORD_BACKGROUND]);
    d->m_colors[VN_TABARD_COLOR_EMBLEM] = ConstColorUnpackGuild(t->words[VN_TABARD_WORD_EMBLEM_COLOR]);
    d->m_colors[VN_TABARD_COLOR_PATTERN] = ConstColorUnpackGuild(t->words[VN_TABARD_WORD_PATTERN_COLOR]);
    // The controls read the colours just stored, so they are refreshed after all three are in
    // place.
    ColorSetBrightnessControl(d);
    ColorRebuildPalette(d);
}

// Returns 0 when the button could not be created, and the caller then leaves out the checked
// state.
unsigned ColorMakeButton(unsigned parent, unsigned styles, unsigned child, unsigned text, const wchar_t* name) {
    const unsigned button = FrameCreate(parent, styles, child, UiCtlBtnProc, nullptr, name);
    if (button)
        CtlBtnSetCodedText(button, TextEncodeId(text));
    return button;
}

void ColorCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const unsigned id = hdr->frameId;
    // Editing starts with the emblem colour, which is why the emblem button is the one checked
    // below. The two must be changed together.
    ColorDesign* d = new ColorDesign{id, {}, VN_TABARD_COLOR_EMBLEM};
    *hdr->param = d;
    // A usable state for the case where no record is given; ColorRead overwrites it otherwise.
    for (auto& c : d->m_colors)
        c = ConstGuildColorId{0, TABARD_DEFAULT_BRIGHTNESS};
    if (const unsigned b = ColorMakeButton(id, TABARD_RADIO_FIRST_STYLES, VN_TABARD_COLOR_CHILD_EMBLEM,
                                           TABARD_TEXT_EMBLEM, L"BtnEmblem"))
        FrameSendMessage(b, CTL_BTN_MSG_SET_CHECKED, 1, 0);
    ColorMakeButton(id, TABARD_RADIO_STYLES, VN_TABARD_COLOR_CHILD_BACKGROUND, TABARD_TEXT_BACKGROUND,
                    L"BtnBackground");
    ColorMakeButton(id, TABARD_RADIO_STYLES, VN_TABARD_COLOR_CHILD_PATTERN, TABARD_TEXT_PATTERN, L"BtnPattern");
    uint32_t colors[COLOR_COUNT_GUILD];
    // Colours the picker at creation; ColorRebuildPalette sends the final set, with the selected
    // colour, before this function ends.
    for (unsigned c = 0; c < COLOR_COUNT_GUILD; ++c)
        colors[c] = ConstColorPackGuild(ConstGuildColorId{c, TABARD_DEFAULT_BRIGHTNESS});
    GmCtlColorPickCreate pick = {colors, true, false, COLOR_COUNT_GUILD, 4, -1};
    FrameCreate(id, 0, VN_TABARD_COLOR_CHILD_PICK, GmCtlColorPickProc, &pick, L"ColorPick");
    if (const unsigned slider =
            FrameCreate(id, 0, VN_TABARD_COLOR_CHILD_BRIGHTNESS, UiCtlSliderProc, nullptr, L"Brightness")) {
        // Both ends count, so the highest value is the count minus one, which agrees with the test
        // on values coming back from the slider. The range is set before the first value is sent
        // further down.
        const CtlSliderRange range = {0, (int32_t)COLOR_COUNT_GUILD_BRIGHTNESS - 1};
        FrameSendMessage(slider, CTL_SLIDER_MSG_SET_RANGE, (uintptr_t)&range, 0);
    }
    // param1 points to a slot that holds the record pointer. The pointer is null when the page has
    // no tabard to start from, and the defaults above then stay.
    const GuildTabard* create = param1 ? *reinterpret_cast<const GuildTabard* const*>(param1) : nullptr;
    if (create) {
        ColorRead(d, create);
    } else {
        ColorSetBrightnessControl(d);
        ColorRebuildPalette(d);
    }
    FrameApplyForm(id, L"VnGuildTabardColor");
}

// ---- emblem picker ----

struct EmblemPicker {
    unsigned frameId;
    unsigned selected;
};

EmblemPicker* EmblemOf(const FrameMsgHdr* hdr) {
    return static_cast<EmblemPicker*>(*hdr->param);
}

// The frame list is the page inside the scrolling view, not a direct child of the picker. Returns
// 0 while there is no view.
unsigned EmblemList(unsigned picker) {
    const unsigned view = FrameGetChild(picker, VN_TABARD_EMBLEM_CHILD_VIEW);
    return view ? CtlViewGetPage(view) : 0;
}

// Puts the selected tile at the left edge of the strip. Does nothing when the view, the tile or
// the content frame is missing.
void EmblemScrollTo(EmblemPicker* p) {
    const unsigned view = FrameGetChild(p->frameId, VN_TABARD_EMBLEM_CHILD_VIEW);
    const unsigned list = EmblemList(p->frameId);
    const unsigned tile = list ? CtlFrameListGetItemFrameId(list, p->selected) : 0;
    if (!tile)
        return;
    const unsigned content = FrameGetChild(view, CTL_VIEW_CHILD_CONTENT);
    if (!content)
        return;
    CtlViewScrollInfo info = {};
    CtlViewGetScrollInfo2(view, &info);
    const FramePointF corner = {0, 0};
    FramePointF at = {};
    FrameMapPoint(&at, tile, &corner, content);
    // The mapped x is the tile's offset from the left edge of the content frame as it is scrolled
    // now, so the current position is added. At position 120, a tile at x 64 gives 184, and one at
    // x -40 gives 80.
    FrameSendMessage(view, CTL_VIEW_MSG_SET_HPOS, (uintptr_t)(int32_t)(info.pos + (int32_t)at.x), 0);
}

// Moves the highlight and stores the choice; it does not notify the page, so a caller acting on a
// click does that itself.
void EmblemSelect(EmblemPicker* p, unsigned emblem, bool scroll) {
    if (emblem != p->selected) {
        const unsigned list = EmblemList(p->frameId);
        // The old tile is looked up through p->selected, so this has to come before the new number
        // is stored.
        if (const unsigned old = list ? CtlFrameListGetItemFrameId(list, p->selected) : 0)
            FrameSendMessage(old, VN_TABARD_EMBLEM_TILE_MSG_SELECT, 0, 0);
        if (const unsigned tile = list ? CtlFrameListGetItemFrameId(list, emblem) : 0)
            FrameSendMessage(tile, VN_TABARD_EMBLEM_TILE_MSG_SELECT, 1, 0);
        p->selected = emblem;
    }
    // Scrolling is separate from the change of selection: loading the emblem that is already
    // selected still brings it to the left edge.
    if (scroll)
        EmblemScrollTo(p);
}

// Two rows: the first floor(n / 2) tiles on top, the rest below.
void EmblemLayout(const TArray<unsigned>* items, const FrameClientChangedRecord* record) {
    const unsigned n = items->Count();
    // With 5 tiles, top is 2: tiles 0 and 1 fill columns 0 and 1 of the upper row, and tiles 2, 3
    // and 4 fill columns 0 to 2 of the lower one.
    const unsigned top = n / 2;
    const float side = VN_TABARD_EMBLEM_TILE_SIZE;
    for (unsigned i = 0; i < n; ++i) {
        const bool upper = i < top;
        const unsigned column = upper ? i : i - top;
        // Positions count from the bottom edge, so the upper row has the larger y. In a client
        // area two tiles high, the upper row sits at one tile size and the lower row at 0.
        const FramePointF at = {column * side, upper ? record->clientHeight - side : record->clientHeight - 2 * side};
        const FrameSizeF size = {side, side};
        FrameSetPlacementEx((*items)[i], &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
}

void EmblemMeasure(const TArray<unsigned>* items, const FrameSizeQuery* query) {
    const unsigned n = items->Count();
    // The lower row takes the odd tile and sets the width: 5 tiles give 5 - 2 = 3 columns. This
    // must follow the split in EmblemLayout, or tiles would fall outside the measured size.
    const unsigned wider = n - n / 2;
    if (query->result)
        *query->result = FrameSizeF{wider * (float)VN_TABARD_EMBLEM_TILE_SIZE, 2.0f * VN_TABARD_EMBLEM_TILE_SIZE};
}

// Selects the record's emblem and scrolls to it. A record out of range selects emblem 0 through
// the default design.
void EmblemRead(EmblemPicker* p, const GuildTabard* in) {
    GuildTabard fallback;
    const GuildTabard* t = TabardChecked(in, &fallback, "VnGuildTabardEmblem");
    EmblemSelect(p, t->words[VN_TABARD_WORD_EMBLEM], true);
}

void EmblemCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const unsigned id = hdr->frameId;
    EmblemPicker* p = new EmblemPicker{id, 0};
    *hdr->param = p;
    CtlViewCreate content = {0, CtlFrameListProc, nullptr};
    FrameCreate(id, TABARD_EMBLEM_VIEW_STYLES, VN_TABARD_EMBLEM_CHILD_VIEW, UiCtlViewProc, &content, L"Emblems");
    if (const unsigned list = EmblemList(id)) {
        // The handlers are installed before the tiles are added, so the list already has the
        // two-row arrangement when they arrive.
        FrameSendMessage(list, CTL_FRAMELIST_MSG_LAYOUT_HANDLER, (uintptr_t)EmblemLayout, 0);
        CtlFrameListSetMeasureHandler(list, EmblemMeasure);
        const unsigned count = ConstGuildGetValidEmblemCount();
        // The emblem number is the item id and also, cast to a pointer, the create parameter. The
        // tile reads it back as a number and never follows it.
        for (unsigned e = 0; e < count; ++e)
            CtlFrameListAddItem(list, 0, e, VnGuildTabardEmblemTileProc, reinterpret_cast<void*>((uintptr_t)e));
        // The picker starts with emblem 0 stored as selected. EmblemSelect would see no change and
        // leave the tile unmarked, so the tile is told directly.
        if (const unsigned first = CtlFrameListGetItemFrameId(list, 0))
            FrameSendMessage(first, VN_TABARD_EMBLEM_TILE_MSG_SELECT, 1, 0);
    }
    FrameApplyForm(id, L"VnGuildTabardEmblem");
    if (const GuildTabard* create = param1 ? *reinterpret_cast<const GuildTabard* const*>(param1) : nullptr)
        EmblemRead(p, create);
    // EmblemRead may have scrolled before the view had a range. The timer repeats the scroll once
    // there is one.
    FrameSetTimer(id, 0, TABARD_EMBLEM_TIMER);
}

// ---- emblem tile ----

HFrameImageList s_tileArt;
unsigned s_tileUsers;

// State of one tile. The tile owns its material and closes it at FRAME_MSG_DESTROY.
struct EmblemTile {
    unsigned emblem;
    bool selected;
    HGrMaterial material;
};

// Builds the picture of one emblem from its texture file, recoloured with a fixed guild colour.
// The result belongs to the caller. Null means there is no file id or no texture, and the tile is
// then drawn without an emblem.
HGrMaterial TileEmblemMaterial(unsigned emblem) {
    const uint32_t* fileId = ConstGuildEmblemGetFileId(emblem);
    if (!fileId || !*fileId)
        return nullptr;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(*fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, TABARD_EMBLEM_TEX_FLAGS);
    if (!texture)
        return nullptr;
    ConstColorTransform t;
    ConstColorGetGuildColorRecord(ConstGuildColorId{TABARD_TILE_TINT_COLOR, TABARD_TILE_TINT_COLOR}, &t);
    // The preview colour is fixed, so the tiles do not follow the emblem colour chosen in the
    // colour designer.
    GrTextureAdjustColors(texture, t.offset, t.contrast, t.hue, t.saturation, t.luminance);
    unsigned texOp = TABARD_EMBLEM_TEX_OP;
    uint32_t layerFlags = TABARD_EMBLEM_LAYER_FLAGS;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, TABARD_EMBLEM_MATERIAL_FLAGS, 0);
    // Closes the handle opened here; the material is what the tile keeps.
    HandleClose(texture);
    return material;
}

// Adds up to four pieces, numbered 0 to 3: tile image 2, the emblem, image 1 only on the selected
// tile, and image 0. Without tile art the emblem alone is still drawn.
void TileDraw(const FrameMsgHdr* hdr, const EmblemTile* t) {
    const FrameRectF r = FrameGetClientRect(hdr->frameId);
    // Moves the client rectangle to the origin, keeping its size: corners 10,20 and 74,84 become
    // 0,0 and 64,64.
    const FrameRectF rect = {0, 0, r.x1 - r.x0, r.y1 - r.y0};
    if (s_tileArt)
        FrameAddContentModel(hdr->frameId, &rect, s_tileArt, 2, 0, nullptr);
    if (t->material) {
        const FramePointF texSize = {1, 1}, texPos = {0, 0};
        FrameSetContentModel(hdr->frameId, &rect, t->material, &texSize, &texPos, 1, nullptr);
    }
    if (s_tileArt && t->selected)
        FrameAddContentModel(hdr->frameId, &rect, s_tileArt, 1, 2, nullptr);
    if (s_tileArt)
        FrameAddContentModel(hdr->frameId, &rect, s_tileArt, 0, 3, nullptr);
}

// ---- pattern picker ----

struct PatternPicker {
    unsigned frameId;
    unsigned group, pattern;
};

PatternPicker* PatternOf(const FrameMsgHdr* hdr) {
    return static_cast<PatternPicker*>(*hdr->param);
}

// Stores the values without a notification; the picker has no control that displays them, so
// nothing needs a refresh.
void PatternRead(PatternPicker* p, const GuildTabard* in) {
    GuildTabard fallback;
    const GuildTabard* t = TabardChecked(in, &fallback, "VnGuildTabardPattern");
    p->group = t->words[VN_TABARD_WORD_GROUP];
    p->pattern = t->words[VN_TABARD_WORD_PATTERN];
}

// The two large arrows change the group and keep the pattern. The small arrows walk through the
// patterns and carry into the neighbouring group at either end.
void PatternStep(PatternPicker* p, unsigned child) {
    const unsigned groups = VN_TABARD_PATTERN_GROUPS, patterns = VN_TABARD_PATTERNS;
    switch (child) {
    case VN_TABARD_PATTERN_CHILD_LEFT_LARGE:
        // Adding groups - 1 steps back by one without taking an unsigned number below zero. With 4
        // groups, 0 becomes (0 + 3) % 4 = 3, and 2 becomes 5 % 4 = 1.
        p->group = (p->group + groups - 1) % groups;
        break;
    case VN_TABARD_PATTERN_CHILD_LEFT:
        // Stepping left from the first pattern goes to the last pattern of the previous group.
        // From group 0 that is the last group, so the walk is a closed ring.
        if (p->pattern == 0) {
            p->pattern = patterns - 1;
            p->group = (p->group + groups - 1) % groups;
        } else {
            --p->pattern;
        }
        break;
    case VN_TABARD_PATTERN_CHILD_RIGHT:
        // The mirror of the left step: past the last pattern it continues at pattern 0 of the next
        // group, and after the last group at group 0.
        if (++p->pattern == patterns) {
            p->pattern = 0;
            p->group = (p->group + 1) % groups;
        }
        break;
    case VN_TABARD_PATTERN_CHILD_RIGHT_LARGE:
        p->group = (p->group + 1) % groups;
        break;
    default:
        // A click from a child that is not an arrow changes nothing, so the notification below is
        // skipped.
        return;
    }
    // Sent after the new values are stored, because the page answers by collecting them from this
    // picker.
    FrameNotify(p->frameId, VN_TABARD_NOTIFY_CHANGED, 0, 0);
}

void PatternCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const unsigned id = hdr->frameId;
    PatternPicker* p = new PatternPicker{id, 0, 0};
    *hdr->param = p;
    FrameCreate(id, TABARD_PATTERN_TEXT_STYLES, VN_TABARD_PATTERN_CHILD_TEXT, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(TABARD_TEXT_PATTERN_LABEL)), L"TxtPattern");
    // Each row joins a child id, which PatternStep switches on, with the selector that tells
    // VnArrowButtonProc which images to draw.
    static const struct {
        unsigned child, selector;
        const wchar_t* name;
    } arrows[] = {{VN_TABARD_PATTERN_CHILD_LEFT_LARGE, VN_ARROW_UP, L"BtnLeftLarge"},
                  {VN_TABARD_PATTERN_CHILD_LEFT, VN_ARROW_LEFT, L"BtnLeft"},
                  {VN_TABARD_PATTERN_CHILD_RIGHT, VN_ARROW_RIGHT, L"BtnRight"},
                  {VN_TABARD_PATTERN_CHILD_RIGHT_LARGE, VN_ARROW_RIGHT_LARGE, L"BtnRightLarge"}};
    // The arrow class is pushed on top of a normal button, which keeps the button's clicks. The
    // selector given here comes back in the low byte of classFlags when the arrow is drawn.
    for (const auto& a : arrows)
        if (const unsigned b = FrameCreate(id, TABARD_ARROW_STYLES, a.child, UiCtlBtnProc, nullptr, a.name))
            FramePushClass(b, VnArrowButtonProc, a.selector);
    if (const GuildTabard* create = param1 ? *reinterpret_cast<const GuildTabard* const*>(param1) : nullptr)
        PatternRead(p, create);
    FrameApplyForm(id, L"VnGuldTabardPattern");
}

// ---- arrow buttons ----

HFrameImageList s_arrowArt;

template <class T>
bool DesignerCreateGuard(const FrameMsgHdr* hdr) {
    // A filled slot means the frame was already created. Refusing here keeps the first record from
    // being overwritten and lost.
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return false;
    }
    return true;
}

template <class T>
void DesignerDestroy(const FrameMsgHdr* hdr) {
    // T must be the type that the matching create function allocated, since the slot is an untyped
    // pointer. An empty slot is fine, and clearing it makes later messages see that there is no
    // state.
    delete static_cast<T*>(*hdr->param);
    *hdr->param = nullptr;
}

// Asserts on a missing output record and returns null, so the callers still test the result before
// writing.
GuildTabard* TabardOut(uintptr_t param2) {
    GuildTabard* out = reinterpret_cast<GuildTabard*>(param2);
    if (!out)
        AssertFail("tabard", __FILE__, __LINE__);
    return out;
}

}  // namespace

// Tells whether the designers can show a record. The style word is not tested, because no designer
// edits it. Null is not valid here, although TabardChecked lets null through.
bool VnGuildTabardIsValid(const GuildTabard* t) {
    if (!t)
        return false;
    // A packed colour must be smaller than the number of colour and brightness pairs.
    for (unsigned w : {VN_TABARD_WORD_BACKGROUND, VN_TABARD_WORD_PATTERN_COLOR, VN_TABARD_WORD_EMBLEM_COLOR})
        if (t->words[w] >= COLOR_COUNT_GUILD * COLOR_COUNT_GUILD_BRIGHTNESS)
            return false;
    return t->words[VN_TABARD_WORD_GROUP] < VN_TABARD_PATTERN_GROUPS &&
           t->words[VN_TABARD_WORD_PATTERN] < VN_TABARD_PATTERNS &&
           t->words[VN_TABARD_WORD_EMBLEM] < ConstGuildGetValidEmblemCount();
}

int VnGuildTabardColorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    ColorDesign* d = ColorOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (DesignerCreateGuard<ColorDesign>(hdr))
            ColorCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        DesignerDestroy<ColorDesign>(hdr);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || !d)
            break;
        // The three radio buttons have the lowest child ids, and the id is the index of the colour
        // to edit. Choosing one changes no colour, so the page is not notified.
        if (n->childId < VN_TABARD_COLORS && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            d->m_currColor = n->childId;
            ColorSetBrightnessControl(d);
            ColorRebuildPalette(d);
        } else if (n->childId == VN_TABARD_COLOR_CHILD_PICK && n->notifyId == GM_CTL_COLOR_PICK_NOTIFY_CHOSEN) {
            // The picked number goes into the packed colour word, so a value outside the palette
            // is dropped.
            if (n->param1 < COLOR_COUNT_GUILD) {
                d->m_colors[d->m_currColor].color = (unsigned)n->param1;
                FrameNotify(hdr->frameId, VN_TABARD_NOTIFY_CHANGED, 0, 0);
            }
        } else if (n->childId == VN_TABARD_COLOR_CHILD_BRIGHTNESS &&
                   (n->notifyId == CTL_SLIDER_NOTIFY_CHANGED || n->notifyId == CTL_SLIDER_NOTIFY_RELEASED)) {
            const unsigned value = (unsigned)n->param1;
            // A report that only repeats the stored brightness, such as a release after the last
            // change, is no change. A negative value turns into a large unsigned one and fails the
            // range test.
            if (value < COLOR_COUNT_GUILD_BRIGHTNESS && value != d->m_colors[d->m_currColor].brightness) {
                d->m_colors[d->m_currColor].brightness = value;
                // The swatches are painted at this brightness, so the palette is rebuilt as well.
                // Picking a colour above needs no rebuild.
                ColorRebuildPalette(d);
                FrameNotify(hdr->frameId, VN_TABARD_NOTIFY_CHANGED, 0, 0);
            }
        }
        break;
    }
    case VN_TABARD_MSG_RANDOMIZE:
        if (d) {
            // Six draws in array order, brightness before colour. The mask keeps the low four
            // bits: a draw of 43 gives 11. A scripted generator depends on this order.
            for (auto& c : d->m_colors) {
                c.brightness = RandUnsigned() & 15;
                c.color = RandUnsigned() & 15;
            }
            ColorRebuildPalette(d);
        }
        return 0;
    case VN_TABARD_MSG_WRITE:
        // Writes the three colour words and leaves the rest of the shared record to the other two
        // designers.
        if (GuildTabard* out = TabardOut(param2))
            if (d) {
                out->words[VN_TABARD_WORD_BACKGROUND] = ConstColorPackGuild(d->m_colors[VN_TABARD_COLOR_BACKGROUND]);
                out->words[VN_TABARD_WORD_EMBLEM_COLOR] = ConstColorPackGuild(d->m_colors[VN_TABARD_COLOR_EMBLEM]);
                out->words[VN_TABARD_WORD_PATTERN_COLOR] = ConstColorPackGuild(d->m_colors[VN_TABARD_COLOR_PATTERN]);
            }
        return 0;
    case VN_TABARD_MSG_READ:
        // Loads a record into the controls; the page gets no notification for it.
        if (d && param1)
            ColorRead(d, reinterpret_cast<const GuildTabard*>(param1));
        return 0;
    case VN_TABARD_MSG_STATE:
        if (VnTabardDesignState* s = reinterpret_cast<VnTabardDesignState*>(param2))
            if (d) {
                for (unsigned c = 0; c < VN_TABARD_COLORS; ++c) {
                    s->colors[c][0] = d->m_colors[c].color;
                    s->colors[c][1] = d->m_colors[c].brightness;
                }
                s->currColor = d->m_currColor;
            }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int VnGuildTabardEmblemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    EmblemPicker* p = EmblemOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (DesignerCreateGuard<EmblemPicker>(hdr))
            EmblemCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        // The timer is stopped before the record it works on is deleted.
        FrameKillTimer(hdr->frameId, 0);
        DesignerDestroy<EmblemPicker>(hdr);
        break;
    case FRAME_MSG_TIMER:
        if (p) {
            CtlViewScrollInfo info = {};
            CtlViewGetScrollInfo2(FrameGetChild(hdr->frameId, VN_TABARD_EMBLEM_CHILD_VIEW), &info);
            // A maximum of 0 means the view has no scroll range yet, so the scroll would have no
            // effect and the timer is armed again. Once a range exists, the tile is scrolled into
            // place and the polling ends.
            if (info.max != 0)
                EmblemScrollTo(p);
            else
                FrameSetTimer(hdr->frameId, 0, TABARD_EMBLEM_TIMER);
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // A tile's click arrives wrapped: the list reports an item notification through the view,
        // and its param1 points to the tile's own record.
        if (!n || !p || n->childId != VN_TABARD_EMBLEM_CHILD_VIEW || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM)
            break;
        const FrameNotifyRecord* inner = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (!inner || inner->notifyId != VN_TABARD_NOTIFY_CHANGED)
            break;
        // The tile's child id is the emblem number it was added with.
        const unsigned emblem = FrameGetChildId(inner->frameId);
        if (!(emblem < ConstGuildGetValidEmblemCount())) {
            AssertFail("index < ConstGuildGetValidEmblemCount()", __FILE__, __LINE__);
            break;
        }
        // A clicked tile is already visible, so the strip is not scrolled under the mouse.
        EmblemSelect(p, emblem, false);
        FrameNotify(hdr->frameId, VN_TABARD_NOTIFY_CHANGED, 0, 0);
        break;
    }
    case VN_TABARD_MSG_RANDOMIZE:
        if (p) {
            const unsigned count = ConstGuildGetValidEmblemCount();
            // Makes sure the emblem changes when there is more than one. With 10 emblems and 3
            // selected, a draw of 23 gives 3 and moves on to 4; with 9 selected, a draw of 19
            // gives 9 and wraps to 0.
            unsigned b = RandUnsigned() % count;
            if (b == p->selected)
                b = (b + 1) % count;
            EmblemSelect(p, b, true);
        }
        return 0;
    case VN_TABARD_MSG_WRITE:
        if (GuildTabard* out = TabardOut(param2))
            if (p)
                out->words[VN_TABARD_WORD_EMBLEM] = p->selected;
        return 0;
    case VN_TABARD_MSG_READ:
        if (p && param1)
            EmblemRead(p, reinterpret_cast<const GuildTabard*>(param1));
        return 0;
    case VN_TABARD_MSG_STATE:
        if (VnTabardDesignState* s = reinterpret_cast<VnTabardDesignState*>(param2))
            if (p)
                s->emblem = p->selected;
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int VnGuildTabardEmblemTileProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    // Class messages are handled ahead of the frame test below, because they concern the shared
    // art and not a single tile.
    case FRAME_MSG_CLASS_REGISTERED: {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(VN_TABARD_EMBLEM_TILE_ART, path);
        s_tileArt = FrameImageListCreate(17, 7, 18, Coord2u{VN_TABARD_EMBLEM_TILE_SIZE, VN_TABARD_EMBLEM_TILE_SIZE},
                                         Coord2u{256, 64}, path, TABARD_TILE_ART_IMAGES);
        break;
    }
    case FRAME_MSG_CLASS_RELEASED:
        if (s_tileArt) {
            HandleClose(s_tileArt);
            s_tileArt = nullptr;
        }
        break;
    default:
        break;
    }
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    EmblemTile* t = static_cast<EmblemTile*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The slot holds the emblem number itself, not a pointer to a record; without a slot the
        // tile shows emblem 0.
        const unsigned emblem = (unsigned)(param1 ? *reinterpret_cast<const uintptr_t*>(param1) : 0);
        t = new EmblemTile{emblem, false, nullptr};
        *hdr->param = t;
        // A number beyond the emblem table gets no material, and the tile is drawn without an
        // emblem.
        if (emblem < ConstGuildEmblemGetCount())
            t->material = TileEmblemMaterial(emblem);
        ++s_tileUsers;
        break;
    }
    case FRAME_MSG_DESTROY:
        if (t) {
            if (t->material)
                HandleClose(t->material);
            delete t;
            *hdr->param = nullptr;
            if (s_tileUsers)
                --s_tileUsers;
        }
        break;
    case FRAME_MSG_CONTENT:
        if (t)
            TileDraw(hdr, t);
        break;
    case FRAME_MSG_BUTTON_DOWN:
        // Button 0 only. The tile does not mark itself: the notification travels up to the picker,
        // which sends the select message back to the old and the new tile.
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (m->button == 0)
                FrameNotify(hdr->frameId, VN_TABARD_NOTIFY_CHANGED, 0, 0);
        break;
    case VN_TABARD_EMBLEM_TILE_MSG_SELECT:
        // Both sides are compared as plain true or false, so any param1 other than 0 means
        // selected, and a repeated message causes no redraw.
        if (t && t->selected != (param1 != 0)) {
            t->selected = param1 != 0;
            FrameInvalidate(hdr->frameId);
        }
        return 0;
    case FRAME_MSG_SIZE_QUERY:
        // Gives the fixed tile size and ends the query with 1. Without a place for the result, the
        // default procedure answers.
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{VN_TABARD_EMBLEM_TILE_SIZE, VN_TABARD_EMBLEM_TILE_SIZE};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int VnGuildTabardPatternProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    PatternPicker* p = PatternOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (DesignerCreateGuard<PatternPicker>(hdr))
            PatternCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        DesignerDestroy<PatternPicker>(hdr);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The arrows are told apart by child id in PatternStep, which also notifies the page.
        if (n && p && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            PatternStep(p, n->childId);
        break;
    }
    case VN_TABARD_MSG_RANDOMIZE:
        if (p) {
            // Two draws, the group first; the remainder keeps each below its count.
            p->group = RandUnsigned() % VN_TABARD_PATTERN_GROUPS;
            p->pattern = RandUnsigned() % VN_TABARD_PATTERNS;
        }
        return 0;
    case VN_TABARD_MSG_WRITE:
        if (GuildTabard* out = TabardOut(param2))
            if (p) {
                out->words[VN_TABARD_WORD_GROUP] = p->group;
                out->words[VN_TABARD_WORD_PATTERN] = p->pattern;
                // No designer edits the style word, so it is carried over from the guild's current
                // tabard, or set to 0 without one. This keeps an unchanged design equal to the
                // current tabard when the page compares all the words.
                const GuildTabard* current = GuildCliGetOwnGuildIndex() ? GuildCliGetGuildTabard(0) : nullptr;
                out->words[VN_TABARD_WORD_STYLE] = current ? current->words[VN_TABARD_WORD_STYLE] : 0;
            }
        return 0;
    case VN_TABARD_MSG_READ:
        if (p && param1)
            PatternRead(p, reinterpret_cast<const GuildTabard*>(param1));
        return 0;
    case VN_TABARD_MSG_STATE:
        if (VnTabardDesignState* s = reinterpret_cast<VnTabardDesignState*>(param2))
            if (p) {
                s->group = p->group;
                s->pattern = p->pattern;
            }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The art holds two images per selector, normal and then pushed, so the result is an even base
// plus 0 or 1: VN_ARROW_RIGHT pushed gives 4 + 1 = 5. An unknown selector falls back to the left
// arrow.
unsigned VnArrowButtonImage(unsigned selector, bool pushed) {
    unsigned base = 0;
    switch (selector) {
    case VN_ARROW_UP: base = 0; break;
    case VN_ARROW_LEFT: base = 2; break;
    case VN_ARROW_RIGHT: base = 4; break;
    case VN_ARROW_RIGHT_LARGE: base = 6; break;
    case VN_ARROW_ZOOM: base = 8; break;
    default: base = 2; break;
    }
    return base + (pushed ? 1 : 0);
}

int VnArrowButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    // Loads the art once for the class. The count of 10 images must cover the highest index, 8 + 1
    // for a pushed zoom button.
    case FRAME_MSG_CLASS_REGISTERED: {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(VN_ARROW_ART, path);
        s_arrowArt = FrameImageListCreate(17, 7, 18, Coord2u{ARROW_SIZE, ARROW_SIZE}, Coord2u{128, 64}, path,
                                          ARROW_IMAGES);
        break;
    }
    case FRAME_MSG_CLASS_RELEASED:
        // Clearing the pointer after closing lets the draw code see that there is no art.
        if (s_arrowArt) {
            HandleClose(s_arrowArt);
            s_arrowArt = nullptr;
        }
        break;
    case FRAME_MSG_DRAW_ELEMENT:
        if (hdr->frameId)
            if (const FrameElementRecord* e = reinterpret_cast<const FrameElementRecord*>(param1))
                if (e->element == CTL_BTN_ELEMENT_BACKGROUND) {
                    // The button class underneath knows whether it is pressed, so it is asked at
                    // each draw and no copy is kept here.
                    int pushed = 0;
                    FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_PUSHED, 0, (uintptr_t)&pushed);
                    if (s_arrowArt)
                        FrameAddContentModel(hdr->frameId, &e->rect, s_arrowArt,
                                             VnArrowButtonImage(hdr->classFlags & 0xFF, pushed != 0), 0, nullptr);
                    // The background counts as drawn even without the art, so the normal button
                    // background does not appear. Other elements go on to the default procedure.
                    return 1;
                }
        break;
    case FRAME_MSG_CLIENT_INSETS:
        // Ends the query here: the arrow fills the button.
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = FrameRectF{0, 0, 0, 0};
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
