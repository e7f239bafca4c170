// The stylist: its rules and its window (see gmhairstyle.h).
//
// Counts come from the constant tables for the profession and sex of the
// current word.  That word is the server's: its profession may be 0 or
// past the table, and a row may be missing.  Such a part has no choice:
// its highest index is -1, a choice of it stays as it is, the random draw
// leaves it (no modulo by 0) and no panel would get tiles for it.
#include "qv/ui/game/gmhairstyle.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "base/rtl/array.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/composite/composite.h"
#include "qv/const/constchar.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/game/gmdye.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

const unsigned HAIR_CHAPTERS = 3;

struct HairTileRow {
    uint8_t profession, sex, style, shown;
};
const HairTileRow s_hairTileRows[] = {
    {4, 0, 19, 15}, {3, 0, 0, 3},  {3, 0, 4, 3},  {3, 0, 5, 3},  {3, 0, 6, 3},  {3, 0, 7, 3},
    {3, 0, 8, 3},   {3, 0, 17, 3}, {3, 0, 18, 3}, {3, 0, 19, 3}, {3, 1, 4, 3},  {1, 0, 0, 3},
    {1, 0, 1, 3},   {1, 0, 21, 3}, {1, 1, 20, 10}, {2, 0, 17, 4}, {2, 0, 20, 4}, {2, 1, 22, 2},
    {10, 0, 1, 0},  {10, 1, 6, 3}, {8, 0, 2, 3},  {9, 0, 3, 2},
};
static_assert(sizeof(s_hairTileRows) / sizeof(s_hairTileRows[0]) == 22, "22 substitution rows");

bool HairProfessionKnown(uint32_t profession) {
    return profession >= 1 && profession < CHAR_PROFESSIONS;
}

// The choices of an appearance part over the three chapters; 0 without a
// known profession.
unsigned HairChoices(unsigned part, uint32_t profession, uint32_t sex) {
    if (!HairProfessionKnown(profession) || sex > 1)
        return 0;
    unsigned count = 0;
    for (unsigned chapter = 0; chapter < HAIR_CHAPTERS; ++chapter)
        count += ConstCharGetAppearanceCount(part, chapter, profession, sex);
    return count;
}

int HairHighest(unsigned count) {
    return count ? (int)count - 1 : -1;
}

}  // namespace

GmHairStyleParts GmHairStyleReadParts(uint32_t appearance) {
    GmHairStyleParts parts;
    parts.face = (int)CharDataAppearanceGet(CHAR_SLOT_FACE, appearance);
    parts.hairColor = (int)CharDataAppearanceGet(CHAR_SLOT_HAIR_COLOR, appearance);
    parts.hairStyle = (int)CharDataAppearanceGet(CHAR_SLOT_HAIR_STYLE, appearance);
    parts.skinColor = (int)CharDataAppearanceGet(CHAR_SLOT_SKIN_COLOR, appearance);
    parts.height = (int)((CharDataAppearanceGet(CHAR_SLOT_HEIGHT, appearance) + 8) % 16);
    return parts;
}

uint32_t GmHairStyleProfession(uint32_t appearance) {
    return CharDataAppearanceGet(CHAR_SLOT_PROFESSION, appearance);
}

uint32_t GmHairStyleSex(uint32_t appearance) {
    return CharDataAppearanceGet(CHAR_SLOT_SEX, appearance);
}

uint32_t GmHairStyleComposeAppearance(uint32_t current, unsigned hairStyle, unsigned hairColor, unsigned skinColor,
                                      unsigned face, unsigned height, bool sexToggle) {
    uint32_t word = current;
    auto put = [&word](unsigned slot, unsigned value) {
        word = (word & ~CharDataAppearancePack(slot, 0xFFFFFFFFu)) | CharDataAppearancePack(slot, value);
    };
    if (hairStyle < 64)
        put(CHAR_SLOT_HAIR_STYLE, hairStyle);
    if (hairColor < 32)
        put(CHAR_SLOT_HAIR_COLOR, hairColor);
    if (skinColor < 32)
        put(CHAR_SLOT_SKIN_COLOR, skinColor);
    if (face < 32)
        put(CHAR_SLOT_FACE, face);
    if (height <= GM_HAIR_HEIGHT_MAX)
        put(CHAR_SLOT_HEIGHT, (height - 8) & 0xF);
    if (sexToggle)
        put(CHAR_SLOT_SEX, CharDataAppearanceGet(CHAR_SLOT_SEX, current) ^ 1);
    return word;
}

GmHairStyleParts GmHairStyleGetLimits(uint32_t current, bool sexToggle) {
    const uint32_t profession = GmHairStyleProfession(current);
    const uint32_t sex = GmHairStyleSex(current) ^ (sexToggle ? 1u : 0u);
    GmHairStyleParts limits;
    const bool known = HairProfessionKnown(profession);
    limits.hairColor = HairHighest(known ? ConstCharGetHairColorTotal(profession) : 0);
    limits.hairStyle = HairHighest(known ? ConstCharGetHairStyleTotal(profession, sex) : 0);
    limits.skinColor = HairHighest(known ? ConstCharGetSkinColorTotal(profession) : 0);
    limits.face = HairHighest(HairChoices(CHAR_SLOT_FACE, profession, sex));
    limits.height = GM_HAIR_HEIGHT_MAX;
    return limits;
}

int GmHairStyleLimit(int v, int highest, int old) {
    if (highest < 0)
        return old;
    if (v == highest + 1)
        return 0;
    if (v > highest)
        return highest;
    return v < 0 ? 0 : v;
}

uint32_t GmHairStyleAdjustForColorTile(uint32_t appearance) {
    const uint32_t profession = GmHairStyleProfession(appearance);
    const uint32_t sex = GmHairStyleSex(appearance);
    const uint32_t style = CharDataAppearanceGet(CHAR_SLOT_HAIR_STYLE, appearance);
    for (const HairTileRow& row : s_hairTileRows) {
        if (row.profession == profession && row.sex == sex && row.style == style)
            return (appearance & ~CharDataAppearancePack(CHAR_SLOT_HAIR_STYLE, 0xFFFFFFFFu)) |
                   CharDataAppearancePack(CHAR_SLOT_HAIR_STYLE, row.shown);
    }
    return appearance;
}

unsigned GmHairStyleCostKind(bool sexChange, unsigned remaining101) {
    return sexChange || !remaining101 ? GM_HAIR_KIND_SEX : GM_HAIR_KIND_STYLE;
}

unsigned GmHairStyleCostText(bool changed, bool sexChange, unsigned remaining101, unsigned remaining102) {
    if (!changed)
        return GM_HAIR_TEXT_NONE;
    return sexChange || (!remaining101 && remaining102) ? GM_HAIR_TEXT_COST_SEX : GM_HAIR_TEXT_COST;
}

unsigned GmHairStyleApplyText(bool sexChange, unsigned remaining101, unsigned remaining102, bool playerFlag) {
    const unsigned kind = GmHairStyleCostKind(sexChange, remaining101);
    const unsigned remaining = kind == GM_HAIR_KIND_STYLE ? remaining101 : remaining102;
    if (remaining || playerFlag)
        return kind == GM_HAIR_KIND_STYLE ? GM_HAIR_TEXT_CONFIRM : GM_HAIR_TEXT_CONFIRM_SEX;
    return GM_HAIR_TEXT_NO_USES;
}

GmHairStyleParts GmHairStyleRandom(uint32_t current, bool sexToggle, const GmHairStyleParts& chosen,
                                   unsigned (*draw)()) {
    const uint32_t profession = GmHairStyleProfession(current);
    const uint32_t sex = GmHairStyleSex(current) ^ (sexToggle ? 1u : 0u);
    GmHairStyleParts parts = chosen;
    struct {
        unsigned slot;
        int* part;
    } order[] = {{CHAR_SLOT_FACE, &parts.face},
                 {CHAR_SLOT_HAIR_COLOR, &parts.hairColor},
                 {CHAR_SLOT_HAIR_STYLE, &parts.hairStyle},
                 {CHAR_SLOT_SKIN_COLOR, &parts.skinColor}};
    for (const auto& o : order) {
        const unsigned count = HairChoices(o.slot, profession, sex);
        if (count)
            *o.part = (int)(draw() % count);
    }
    return parts;
}

// ---- the row of tiles, the tile frame and the fade ----

namespace {
const float HAIR_ROW_TILE = 84.0f;
const float HAIR_ROW_GAP = 4.0f;
const float HAIR_FADE_STEP = 1.0f / 60.0f;
const float HAIR_FRAME_GROW = 4.0f;
const unsigned HAIR_TILE_ART_BLEND = 7;     // alpha blended, as the skin's art
}  // namespace

void GmHairStyleRowLayout(const TArray<unsigned>* items, const FrameClientChangedRecord* record) {
    if (!items || !record)
        return;
    // The row leaves the grown frame of a selected tile room above and below.
    const float size = HAIR_ROW_TILE;
    for (unsigned i = 0; i < items->Count(); ++i) {
        const float room = size + HAIR_FRAME_GROW;
        const float top = record->clientHeight > room ? record->clientHeight - room : 0;
        const FramePointF at = {i * (size + HAIR_ROW_GAP), top};
        const FrameSizeF dims = {size, size};
        FrameSetPlacement((*items)[i], &at, &dims);
    }
}

void GmHairStyleRowMeasure(const TArray<unsigned>* items, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    const unsigned n = items ? items->Count() : 0;
    *query->result =
        FrameSizeF{n ? n * (HAIR_ROW_TILE + HAIR_ROW_GAP) - HAIR_ROW_GAP : 0.0f, HAIR_ROW_TILE + 2 * HAIR_FRAME_GROW};
}

void GmHairStyleDrawTileFrame(unsigned frameId, const FrameContentRecord* record, bool selected) {
    if (!record)
        return;
    const unsigned layer = GM_HAIR_TILE_LAYER;
    if (!(record->layerMask & GM_HAIR_TILE_LAYER_MASK))
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(selected ? GM_HAIR_ART_TILE_SELECTED : GM_HAIR_ART_TILE, path);
    const float grow = selected ? HAIR_FRAME_GROW : 0.0f;
    const FrameRectF rect = {-grow, -grow, record->width + grow, record->height + grow};
    // Blended: the frame lies over the tile's figure, which shows through
    // the art's clear middle.
    FrameAddContentArt(frameId, &rect, path, Coord2u{32, 32}, HAIR_TILE_ART_BLEND, 0, layer, nullptr);
}

bool GmHairStyleCreateCheck(const FrameMsgHdr* hdr, const char* expression, const char* sourcePath, int line) {
    if (!hdr->param)
        return false;
    if (*hdr->param) {
        AssertFail(expression, sourcePath, line);
        return false;
    }
    return true;
}

void GmHairStyleDollColour(unsigned doll, uint32_t argb) {
    const GmDollColor colour = {(uint8_t)(argb >> 16), (uint8_t)(argb >> 8), (uint8_t)argb, (uint8_t)(argb >> 24), 0};
    FrameSendMessage(doll, GM_DOLL_MSG_SET_BACKGROUND_COLOR, (uintptr_t)&colour, 0);
}

void GmHairStyleDollOpacity(unsigned doll, float opacity) {
    if (doll)
        FrameSendMessage(doll, GM_DOLL_MSG_SET_OPACITY, (uintptr_t)&opacity, 0);
}

void GmHairStyleFadeStart(unsigned frameId, GmHairStyleFade* fade) {
    if (!fade)
        return;
    fade->elapsed = 0;
    fade->running = true;
    FrameSetTimer(frameId, GM_HAIR_FADE_TIMER, HAIR_FADE_STEP);
}

bool GmHairStyleFadeStep(unsigned frameId, GmHairStyleFade* fade, float step) {
    if (!fade || !fade->running)
        return false;
    fade->elapsed += step > 0 ? step : HAIR_FADE_STEP;
    if (fade->elapsed >= fade->duration) {
        fade->elapsed = fade->duration;
        fade->running = false;
        FrameKillTimer(frameId, GM_HAIR_FADE_TIMER);
        return true;
    }
    FrameSetTimer(frameId, GM_HAIR_FADE_TIMER, HAIR_FADE_STEP);
    return true;
}

// ---- the window ----
//
// The window keeps the character's word as it was at opening, the chosen
// parts, the sex toggle and the highest index of every part.  Every choice
// goes through GmHairStyleLimit, then to the preview and to the part's
// panel; the cost line and "Apply" follow every change.  "Apply" asks (a
// message box, child 19) and, once confirmed, sends the composed word with
// message 92 and closes.  The option panels show one tile per choice of
// their part, each a small doll of the base word with that choice.


namespace {

enum : unsigned {
    HAIR_CHECK_STYLE = 0x8100,
    HAIR_BUTTON_STYLE = 0x20000,
    HAIR_DOLL_STYLE = 0x1040,
    HAIR_TILE_SIZE = 84,
    HAIR_TILE_COLOUR = 0xFF100060,
    HAIR_TILE_COLOUR_SELECTED = 0xFFF0D050,
    HAIR_PREVIEW_BACKGROUND = 0xFF808080,
    HAIR_TEXT_INFO = 87540,
    HAIR_TEXT_INFO_NONE = 87739,
    HAIR_BOX_CONFIRM_STYLE = 0x254000,
    HAIR_BOX_NOTICE_STYLE = 0x88000,
    HAIR_PREVIEW_MSG_FACE = 85,
    HAIR_PREVIEW_MSG_SEX = 86,
    HAIR_PREVIEW_MSG_COLOR = 87,
    HAIR_PREVIEW_MSG_STYLE = 88,
    HAIR_PREVIEW_MSG_HEIGHT = 89,
    HAIR_PREVIEW_MSG_SKIN = 90,
    HAIR_PREVIEW_MSG_HELM = 91,
    HAIR_MAX_TILES = 64,
    HAIR_PREVIEW_MOUSE_FLAGS = 9,
    HAIR_ITEM_UI_EQUIP_A = 0x100000ED,  // the player's equipment changed
    HAIR_ITEM_UI_EQUIP_B = 0x100000F0,
    HAIR_VIEW_STYLE = CTL_VIEW_STYLE_BOTTOM_ALIGN | CTL_VIEW_STYLE_SCROLL_ON_BOTTOM,
};

uint32_t HairCurrentWord() {
    CompositeSummary summary = {};
    CompositeGetSummary(nullptr, &summary);
    return summary.appearance;
}

// A doll gets a word only with a profession the tables know: the word is
// the server's, and the figure of an unknown one cannot be built.
void HairDollAppearance(unsigned doll, uint32_t word) {
    if (!HairProfessionKnown(GmHairStyleProfession(word))) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GmHairStyle: profession %u unknown, no figure shown",
                    GmHairStyleProfession(word));
        return;
    }
    FrameSendMessage(doll, GM_DOLL_MSG_SET_APPEARANCE, word, 0);
}

void HairPlaceFill(unsigned child, const FrameClientChangedRecord* r) {
    if (!child || !r)
        return;
    const FramePointF at = {0, 0};
    const FrameSizeF size = {r->clientWidth, r->clientHeight};
    FrameSetPlacement(child, &at, &size);
}

// ---- option panel and tiles ----

struct HairPanelState {
    unsigned frameId;
    int selected;
    uint32_t base;
    unsigned slot;
    int highest;
    GmHairStyleFade fade;
};

struct HairTileState {
    unsigned frameId;
    unsigned index;
    bool selected;
};

// The panel's scrolling view and the frame list that is its page.
unsigned HairPanelView(unsigned panel) {
    return FrameGetChild(panel, 0);
}

unsigned HairPanelRow(unsigned panel) {
    unsigned page = 0;
    if (unsigned view = HairPanelView(panel))
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&page);
    return page;
}

uint32_t HairTileAppearance(const HairPanelState* s, unsigned index) {
    const unsigned limit = s->slot == CHAR_SLOT_HAIR_STYLE ? 64u : 32u;
    uint32_t word = s->base;
    if (index < limit)
        word = (word & ~CharDataAppearancePack(s->slot, 0xFFFFFFFFu)) | CharDataAppearancePack(s->slot, index);
    return s->slot == CHAR_SLOT_HAIR_COLOR ? GmHairStyleAdjustForColorTile(word) : word;
}

void HairPanelRefresh(HairPanelState* s) {
    const unsigned row = HairPanelRow(s->frameId);
    for (unsigned tile = row ? FrameGetRelation(row, FRAME_REL_CHILD_FIRST, 0) : 0; tile;
         tile = FrameGetRelation(row, FRAME_REL_CHILD_NEXT, tile)) {
        HairDollAppearance(tile, HairTileAppearance(s, FrameGetChildId(tile)));
        FrameSendMessage(tile, GM_DOLL_MSG_SET_FOCUS, 3, 1);
        GmHairStyleDollOpacity(tile, 0);
    }
    GmHairStyleFadeStart(s->frameId, &s->fade);
}

void HairPanelFade(HairPanelState* s) {
    const unsigned row = HairPanelRow(s->frameId);
    for (unsigned tile = row ? FrameGetRelation(row, FRAME_REL_CHILD_FIRST, 0) : 0; tile;
         tile = FrameGetRelation(row, FRAME_REL_CHILD_NEXT, tile))
        GmHairStyleDollOpacity(tile, s->fade.Value());
}

// Message 88: the selected tile goes to the left edge of the view.
void HairPanelScroll(HairPanelState* s) {
    const unsigned view = HairPanelView(s->frameId);
    const unsigned row = HairPanelRow(s->frameId);
    const unsigned tile = row && s->selected >= 0 ? FrameGetChild(row, (unsigned)s->selected) : 0;
    const unsigned content = view ? FrameGetChild(view, CTL_VIEW_CHILD_CONTENT) : 0;
    if (!tile || !content)
        return;
    const FramePointF corner = {0, 0};
    FramePointF at = {0, 0};
    FrameMapPoint(&at, tile, &corner, content);
    CtlViewScrollInfo info = {};
    FrameSendMessage(view, CTL_VIEW_MSG_HSCROLL_INFO, 0, (uintptr_t)&info);
    FrameSendMessage(view, CTL_VIEW_MSG_SET_HPOS, (uintptr_t)(intptr_t)(info.pos + (int)at.x), 0);
}

void HairPanelRebuild(HairPanelState* s, int highest) {
    if (highest == s->highest)
        return;
    // The index comes from the tables: never more tiles than a slot holds.
    if (highest >= (int)HAIR_MAX_TILES) {
        LogMsg(LOG_SEVERITY_WARNING, "GmHairStyle: %d choices cut to %u", highest + 1, (unsigned)HAIR_MAX_TILES);
        highest = (int)HAIR_MAX_TILES - 1;
    }
    s->highest = highest;
    const unsigned row = HairPanelRow(s->frameId);
    if (!row)
        return;
    FrameSendMessage(row, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    for (int i = 0; i <= highest; ++i)
        CtlFrameListAddItem(row, HAIR_DOLL_STYLE, (unsigned)i, GmHairStyleOptionTileProc, (void*)(uintptr_t)i);
    if (s->selected > highest)
        s->selected = -1;
    FrameRelayout(row);
    HairPanelRefresh(s);
}

void HairPanelSelect(HairPanelState* s, int index) {
    const unsigned row = HairPanelRow(s->frameId);
    if (s->selected >= 0)
        if (unsigned old = FrameGetChild(row, (unsigned)s->selected))
            FrameSendMessage(old, GM_HAIR_TILE_MSG_SELECTED, 0, 0);
    s->selected = index;
    if (index >= 0)
        if (unsigned tile = FrameGetChild(row, (unsigned)index))
            FrameSendMessage(tile, GM_HAIR_TILE_MSG_SELECTED, 1, 0);
}

// ---- preview ----

struct HairPreviewState {
    unsigned frameId;
    uint32_t current;
    GmHairStyleParts parts;
    bool sexToggle;
    bool helm;
    GmHairStyleFade fade;
};

void HairPreviewRefresh(HairPreviewState* s, bool fading) {
    const unsigned doll = s->frameId;     // the preview is a doll itself
    // Dressed as the dye preview dresses; without the helm the slots of
    // the head pieces (item types 45 and 16) stay empty.
    uint32_t empty = 0;
    if (!s->helm)
        for (unsigned type : {45u, 16u}) {
            const unsigned slot = ItemCliGetTypeEquipSlot(type);
            if (slot < 32)
                empty |= 1u << slot;
        }
    GmDyeDressDoll(doll, 32, empty);
    const uint32_t word = GmHairStyleComposeAppearance(s->current, (unsigned)s->parts.hairStyle,
                                                       (unsigned)s->parts.hairColor, (unsigned)s->parts.skinColor,
                                                       (unsigned)s->parts.face, (unsigned)s->parts.height, s->sexToggle);
    HairDollAppearance(doll, word);
    if (fading) {
        GmHairStyleDollOpacity(doll, 0);
        GmHairStyleFadeStart(s->frameId, &s->fade);
    }
}

// ---- window ----

struct HairWindowState {
    unsigned frameId;
    uint32_t current;
    GmHairStyleParts chosen;
    GmHairStyleParts limits;
    bool sexToggle;
};

const unsigned s_hairPanels[4][2] = {
    {GM_HAIR_CHILD_STYLE_PICKER, CHAR_SLOT_HAIR_STYLE},
    {GM_HAIR_CHILD_COLOR_PICKER, CHAR_SLOT_HAIR_COLOR},
    {GM_HAIR_CHILD_FACE_PICKER, CHAR_SLOT_FACE},
    {GM_HAIR_CHILD_SKIN_PICKER, CHAR_SLOT_SKIN_COLOR},
};

void HairSend(unsigned window, unsigned child, unsigned msg, uintptr_t value) {
    if (unsigned frame = FrameGetChild(window, child))
        FrameSendMessage(frame, msg, value, 0);
}

bool HairChanged(const HairWindowState* s) {
    const GmHairStyleParts now = GmHairStyleReadParts(s->current);
    return s->sexToggle || s->chosen.face != now.face || s->chosen.hairColor != now.hairColor ||
           s->chosen.hairStyle != now.hairStyle || s->chosen.skinColor != now.skinColor ||
           s->chosen.height != now.height;
}

void HairUpdateCost(HairWindowState* s) {
    const unsigned r101 = AcctCliGetUnlockRemaining(GM_HAIR_KIND_STYLE);
    const unsigned r102 = AcctCliGetUnlockRemaining(GM_HAIR_KIND_SEX);
    const bool changed = HairChanged(s);
    const unsigned text = GmHairStyleCostText(changed, s->sexToggle, r101, r102);
    if (unsigned cost = FrameGetChild(s->frameId, GM_HAIR_CHILD_COST)) {
        if (text != GM_HAIR_TEXT_NONE)
            CtlTextMlSetCodedText(cost, TextEncodeId(text));
        FrameShow(cost, text != GM_HAIR_TEXT_NONE);
    }
    if (unsigned apply = FrameGetChild(s->frameId, GM_HAIR_CHILD_APPLY))
        FrameEnable(apply, changed);
}

// Sets one part to v (the wrap rule) and tells the preview and the panel.
void HairSetPart(HairWindowState* s, int* part, int highest, int v, unsigned previewMsg, unsigned panel) {
    const int value = GmHairStyleLimit(v, highest, *part);
    if (part == &s->chosen.height && value == *part)
        return;
    *part = value;
    HairSend(s->frameId, GM_HAIR_CHILD_PREVIEW, previewMsg, (uintptr_t)(intptr_t)value);
    if (panel)
        HairSend(s->frameId, panel, GM_HAIR_PANEL_MSG_SELECT, (uintptr_t)(intptr_t)value);
    else
        HairSend(s->frameId, GM_HAIR_CHILD_SLIDER, CTL_SLIDER_MSG_SET_VALUE, (uintptr_t)(intptr_t)value);
}

void HairSetAll(HairWindowState* s, const GmHairStyleParts& parts) {
    HairSetPart(s, &s->chosen.hairStyle, s->limits.hairStyle, parts.hairStyle, HAIR_PREVIEW_MSG_STYLE,
                GM_HAIR_CHILD_STYLE_PICKER);
    HairSetPart(s, &s->chosen.hairColor, s->limits.hairColor, parts.hairColor, HAIR_PREVIEW_MSG_COLOR,
                GM_HAIR_CHILD_COLOR_PICKER);
    HairSetPart(s, &s->chosen.face, s->limits.face, parts.face, HAIR_PREVIEW_MSG_FACE, GM_HAIR_CHILD_FACE_PICKER);
    HairSetPart(s, &s->chosen.skinColor, s->limits.skinColor, parts.skinColor, HAIR_PREVIEW_MSG_SKIN,
                GM_HAIR_CHILD_SKIN_PICKER);
    HairSetPart(s, &s->chosen.height, s->limits.height, parts.height, HAIR_PREVIEW_MSG_HEIGHT, 0);
}

void HairHandLimits(HairWindowState* s) {
    s->limits = GmHairStyleGetLimits(s->current, s->sexToggle);
    const uint32_t sex = GmHairStyleSex(s->current) ^ (s->sexToggle ? 1u : 0u);
    const uint32_t base = (s->current & ~CharDataAppearancePack(CHAR_SLOT_SEX, 1)) |
                          CharDataAppearancePack(CHAR_SLOT_SEX, sex);
    const int highest[4] = {s->limits.hairStyle, s->limits.hairColor, s->limits.face, s->limits.skinColor};
    for (unsigned i = 0; i < 4; ++i) {
        HairSend(s->frameId, s_hairPanels[i][0], GM_HAIR_PANEL_MSG_HIGHEST, (uintptr_t)(intptr_t)highest[i]);
        HairSend(s->frameId, s_hairPanels[i][0], GM_HAIR_PANEL_MSG_BASE, base);
    }
}

unsigned HairButton(unsigned window, unsigned child, unsigned style, unsigned textId, const wchar_t* name) {
    const unsigned button = FrameCreate(window, style, child, UiCtlBtnProc, nullptr, name);
    if (button)
        CtlBtnSetCodedText(button, TextEncodeId(textId));
    return button;
}

void HairLabel(unsigned window, unsigned child, unsigned textId, const wchar_t* name) {
    FrameCreate(window, 0, child, CtlTextProc, (void*)TextEncodeId(textId), name);
}

void HairCreate(const FrameMsgHdr* hdr) {
    HairWindowState* s = new (std::nothrow) HairWindowState();
    if (!s)
        return;
    *hdr->param = s;
    const unsigned id = hdr->frameId;
    s->frameId = id;
    s->current = HairCurrentWord();
    // The choices start as the word is; the height is set again below (it
    // ignores an unchanged value), so that the slider shows it.
    s->chosen = GmHairStyleReadParts(s->current);
    s->chosen.height = -1;
    HairButton(id, GM_HAIR_CHILD_GENDER, HAIR_CHECK_STYLE, 84439, L"CheckboxGender");
    HairButton(id, GM_HAIR_CHILD_HELM, HAIR_CHECK_STYLE, 84440, L"CheckboxHelm");
    HairButton(id, GM_HAIR_CHILD_APPLY, HAIR_BUTTON_STYLE, 87740, L"Apply");
    HairButton(id, GM_HAIR_CHILD_CANCEL, HAIR_BUTTON_STYLE, 24, L"Cancel");
    HairButton(id, GM_HAIR_CHILD_RANDOM, HAIR_BUTTON_STYLE, 34, L"Random");
    FrameCreate(id, HAIR_DOLL_STYLE, GM_HAIR_CHILD_PREVIEW, GmHairStylePreviewProc, nullptr, L"Preview");
    HairLabel(id, 9, 84436, L"FaceLabel");
    HairLabel(id, 6, 84434, L"StyleLabel");
    HairLabel(id, 5, 84435, L"ColorLabel");
    HairLabel(id, 8, 84438, L"ScaleLabel");
    HairLabel(id, 8, 84437, L"SkinColorLabel");
    if (unsigned info = FrameCreate(id, 0, GM_HAIR_CHILD_INFO, CtlTextMlProc, nullptr, L"InfoText")) {
        const unsigned r101 = AcctCliGetUnlockRemaining(GM_HAIR_KIND_STYLE);
        const unsigned r102 = AcctCliGetUnlockRemaining(GM_HAIR_KIND_SEX);
        CtlTextMlSetCodedText(info, TextEncodeIdArgs(r101 || r102 ? HAIR_TEXT_INFO : HAIR_TEXT_INFO_NONE,
                                                     TEXT_PARAM_NUM1, r101, TEXT_PARAM_NUM1 + 1, r102, 0));
    }
    if (unsigned cost = FrameCreate(id, 0, GM_HAIR_CHILD_COST, CtlTextMlProc, nullptr, L"CostText")) {
        CtlTextMlSetCodedText(cost, TextEncodeId(GM_HAIR_TEXT_COST));
        FrameShow(cost, 0);
    }
    static const wchar_t* const panelNames[4] = {L"HairStylePicker", L"HairColorPicker", L"FacePicker",
                                                 L"SkinColorPicker"};
    for (unsigned i = 0; i < 4; ++i)
        if (unsigned panel = FrameCreate(id, 0, s_hairPanels[i][0], GmHairStyleOptionsProc, nullptr, panelNames[i]))
            FrameSendMessage(panel, GM_HAIR_PANEL_MSG_SLOT, s_hairPanels[i][1], 0);
    if (unsigned slider = FrameCreate(id, 0, GM_HAIR_CHILD_SLIDER, UiCtlSliderProc, nullptr, L"SizeSlider")) {
        const CtlSliderRange range = {0, GM_HAIR_HEIGHT_MAX};
        FrameSendMessage(slider, CTL_SLIDER_MSG_SET_RANGE, (uintptr_t)&range, 0);
    }
    FrameApplyForm(id, L"GmView-Hair");
    HairSend(id, GM_HAIR_CHILD_GENDER, CTL_BTN_MSG_SET_CHECKED, 0);
    HairSend(id, GM_HAIR_CHILD_PREVIEW, HAIR_PREVIEW_MSG_SEX, 0);
    HairHandLimits(s);
    HairSetAll(s, GmHairStyleReadParts(s->current));
    HairUpdateCost(s);
    for (unsigned i = 0; i < 4; ++i)
        HairSend(id, s_hairPanels[i][0], GM_HAIR_PANEL_MSG_REFRESH, 0);
}

void HairAskApply(HairWindowState* s) {
    const unsigned r101 = AcctCliGetUnlockRemaining(GM_HAIR_KIND_STYLE);
    const unsigned r102 = AcctCliGetUnlockRemaining(GM_HAIR_KIND_SEX);
    const unsigned text = GmHairStyleApplyText(s->sexToggle, r101, r102, MissionCliIsGameMaster() != 0);
    if (unsigned old = FrameGetChild(s->frameId, GM_HAIR_CHILD_BOX))
        FrameDestroy(old);
    const bool confirm = text != GM_HAIR_TEXT_NO_USES;
    const unsigned box = FrameCreate(s->frameId, confirm ? HAIR_BOX_CONFIRM_STYLE : HAIR_BOX_NOTICE_STYLE,
                                     GM_HAIR_CHILD_BOX, UiMsgBoxProc, nullptr, L"Question");
    if (!box)
        return;
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT, (uintptr_t)TextEncodeId(text), 0);
    if (confirm) {
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, (uintptr_t)TextEncodeId(25), 0);
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, (uintptr_t)TextEncodeId(26), 0);
    } else {
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_5, (uintptr_t)TextEncodeId(23), 0);
    }
}

void HairApply(HairWindowState* s) {
    const uint32_t word = GmHairStyleComposeAppearance(s->current, (unsigned)s->chosen.hairStyle,
                                                       (unsigned)s->chosen.hairColor, (unsigned)s->chosen.skinColor,
                                                       (unsigned)s->chosen.face, (unsigned)s->chosen.height,
                                                       s->sexToggle);
    CharCliSendMsg92(word);
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(GM_HAIR_SOUND, path);
    UiPlaySound(path, false);
    FrameDestroy(s->frameId);
}

void HairGender(HairWindowState* s, bool toggle) {
    s->sexToggle = toggle;
    HairSend(s->frameId, GM_HAIR_CHILD_PREVIEW, HAIR_PREVIEW_MSG_SEX, toggle);
    HairHandLimits(s);
    const GmHairStyleParts chosen = s->chosen;
    s->chosen.height = -1;      // set again (the height ignores an unchanged value)
    HairSetAll(s, chosen);
    const uint32_t base = GmHairStyleComposeAppearance(s->current, (unsigned)s->chosen.hairStyle,
                                                       (unsigned)s->chosen.hairColor, (unsigned)s->chosen.skinColor,
                                                       (unsigned)s->chosen.face, 8, toggle);
    for (unsigned i = 0; i < 4; ++i)
        HairSend(s->frameId, s_hairPanels[i][0], GM_HAIR_PANEL_MSG_BASE, base);
}

void HairNotify(HairWindowState* s, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case GM_HAIR_CHILD_APPLY:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            HairAskApply(s);
        return;
    case GM_HAIR_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameDestroy(s->frameId);
        return;
    case GM_HAIR_CHILD_RANDOM:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            HairSetAll(s, GmHairStyleRandom(s->current, s->sexToggle, s->chosen, RandUnsigned));
            break;
        }
        return;
    case GM_HAIR_CHILD_GENDER:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            int checked = 0;
            FrameSendMessage(n->frameId, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
            HairGender(s, checked != 0);
            break;
        }
        return;
    case GM_HAIR_CHILD_HELM:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            int checked = 0;
            FrameSendMessage(n->frameId, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
            HairSend(s->frameId, GM_HAIR_CHILD_PREVIEW, HAIR_PREVIEW_MSG_HELM, checked != 0);
        }
        return;
    case GM_HAIR_CHILD_STYLE_PICKER:
    case GM_HAIR_CHILD_COLOR_PICKER:
    case GM_HAIR_CHILD_FACE_PICKER:
    case GM_HAIR_CHILD_SKIN_PICKER: {
        if (n->notifyId != GM_HAIR_PANEL_NOTIFY_TILE)
            return;
        const int v = (int)n->param1;
        if (n->childId == GM_HAIR_CHILD_STYLE_PICKER)
            HairSetPart(s, &s->chosen.hairStyle, s->limits.hairStyle, v, HAIR_PREVIEW_MSG_STYLE, n->childId);
        else if (n->childId == GM_HAIR_CHILD_COLOR_PICKER)
            HairSetPart(s, &s->chosen.hairColor, s->limits.hairColor, v, HAIR_PREVIEW_MSG_COLOR, n->childId);
        else if (n->childId == GM_HAIR_CHILD_FACE_PICKER)
            HairSetPart(s, &s->chosen.face, s->limits.face, v, HAIR_PREVIEW_MSG_FACE, n->childId);
        else
            HairSetPart(s, &s->chosen.skinColor, s->limits.skinColor, v, HAIR_PREVIEW_MSG_SKIN, n->childId);
        break;
    }
    case GM_HAIR_CHILD_SLIDER:
        if (n->notifyId != CTL_SLIDER_NOTIFY_CHANGED && n->notifyId != CTL_SLIDER_NOTIFY_RELEASED)
            return;
        HairSetPart(s, &s->chosen.height, s->limits.height, (int)n->param1, HAIR_PREVIEW_MSG_HEIGHT, 0);
        break;
    case GM_HAIR_CHILD_BOX:
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_6)
            HairApply(s);
        return;
    default:
        return;
    }
    HairUpdateCost(s);
}

}  // namespace

int GmHairStyleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    HairWindowState* s = GmHairStyleStateOf<HairWindowState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (GmHairStyleCreateCheck(hdr))
            HairCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<HairWindowState>(hdr);
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (s) {
                HairNotify(s, n);
                return 1;
            }
        }
        break;
    case GM_HAIR_MSG_STATE:
        if (s && param2) {
            *reinterpret_cast<GmHairStyleState*>(param2) = {s->current, s->chosen, s->limits, s->sexToggle};
            return 1;
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmHairStyleOptionsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    HairPanelState* s = GmHairStyleStateOf<HairPanelState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if ((s = GmHairStyleCreateState<HairPanelState>(hdr)) != nullptr) {
            s->selected = -1;
            s->highest = -1;
            // The tiles stand in one row of a frame list, the page of a
            // view that scrolls it sideways.
            CtlViewCreate page = {0, CtlFrameListProc, nullptr};
            FrameCreate(hdr->frameId, HAIR_VIEW_STYLE, 0, UiCtlViewProc, &page, L"Icons");
            if (unsigned row = HairPanelRow(hdr->frameId)) {
                FrameSendMessage(row, CTL_FRAMELIST_MSG_LAYOUT_HANDLER, (uintptr_t)GmHairStyleRowLayout, 0);
                FrameSendMessage(row, CTL_FRAMELIST_MSG_MEASURE_HANDLER, (uintptr_t)GmHairStyleRowMeasure, 0);
            }
            FrameApplyForm(hdr->frameId, L"GmView-StylistOptions");
        }
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<HairPanelState>(hdr);
        break;
    case GM_HAIR_PANEL_MSG_BASE:
        if (s) {
            s->base = (uint32_t)param1;
            HairPanelRefresh(s);
        }
        return 1;
    case GM_HAIR_PANEL_MSG_SELECT:
        if (s)
            HairPanelSelect(s, (int)(intptr_t)param1);
        return 1;
    case GM_HAIR_PANEL_MSG_HIGHEST:
        if (s)
            HairPanelRebuild(s, (int)(intptr_t)param1);
        return 1;
    case GM_HAIR_PANEL_MSG_SLOT:
        if (s)
            s->slot = (unsigned)param1;
        return 1;
    case GM_HAIR_PANEL_MSG_REFRESH:
        if (s) {
            HairPanelRefresh(s);
            HairPanelScroll(s);
        }
        return 1;
    case GM_HAIR_MSG_OPACITY:
        if (s && param2) {
            *reinterpret_cast<float*>(param2) = s->fade.Value();
            return 1;
        }
        return 0;
    case FRAME_MSG_TIMER:
        if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1)) {
            if (s && t->code == GM_HAIR_FADE_TIMER && GmHairStyleFadeStep(hdr->frameId, &s->fade, t->elapsed))
                HairPanelFade(s);
            return 1;
        }
        break;
    case GM_HAIR_PANEL_MSG_TILES:
        if (s && param2) {
            *reinterpret_cast<unsigned*>(param2) = s->highest < 0 ? 0u : (unsigned)s->highest + 1;
            return 1;
        }
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // A tile's notification comes out of the list (and its view)
            // as the list's item notification.
            const FrameNotifyRecord* item = n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM
                                                ? reinterpret_cast<const FrameNotifyRecord*>(n->param1)
                                                : nullptr;
            if (s && item && item->notifyId == GM_HAIR_PANEL_NOTIFY_TILE) {
                if ((int)item->param1 > s->highest) {
                    AssertFail("index <= m_iconCount", __FILE__, __LINE__);
                    return 1;
                }
                FrameNotify(hdr->frameId, GM_HAIR_PANEL_NOTIFY_TILE, item->param1, 0);
            }
            return 1;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        HairPlaceFill(HairPanelView(hdr->frameId), reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmHairStyleTileProcess(const GmHairStyleTileKind& kind, const FrameMsgHdr* hdr, uintptr_t param1,
                           uintptr_t param2) {
    HairTileState* s = GmHairStyleStateOf<HairTileState>(hdr);
    if (hdr->msgId == kind.selectMsg) {
        if (s && s->selected != (param1 != 0)) {
            s->selected = param1 != 0;
            GmHairStyleDollColour(hdr->frameId, s->selected ? kind.colourSelected : kind.colour);
            FrameInvalidateLayers(hdr->frameId, GM_HAIR_TILE_LAYER_MASK);
        }
        return 1;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if ((s = GmHairStyleCreateState<HairTileState>(hdr)) != nullptr) {
            s->index = param1 ? (unsigned)*reinterpret_cast<const uintptr_t*>(param1) : 0;
            // The tile is a doll itself: its frame art draws over the figure.
            FramePushClass(hdr->frameId, GmDollProc, 0);
            const GmDollMode mode = {0, 0, kind.focus};
            FrameSendMessage(hdr->frameId, GM_DOLL_MSG_SET_MODE, (uintptr_t)&mode, 0);
            GmHairStyleDollColour(hdr->frameId, kind.colour);
        }
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<HairTileState>(hdr);
        break;
    case FRAME_MSG_CONTENT:
        if (s && param1)
            GmHairStyleDrawTileFrame(hdr->frameId, reinterpret_cast<const FrameContentRecord*>(param1), s->selected);
        return 1;
    case FRAME_MSG_BUTTON_DOWN:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1)) {
            if (s && m->button == 0)
                FrameNotify(hdr->frameId, kind.notifyId, s->index, 0);
            return 1;
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                *q->result = {(float)kind.size, (float)kind.size};
                return 1;
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmHairStyleOptionTileProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    static const GmHairStyleTileKind kind = {DOLL_FOCUS_NONE, HAIR_TILE_COLOUR, HAIR_TILE_COLOUR_SELECTED,
                                             GM_HAIR_TILE_MSG_SELECTED, GM_HAIR_PANEL_NOTIFY_TILE, HAIR_TILE_SIZE};
    return GmHairStyleTileProcess(kind, hdr, param1, param2);
}

int GmHairStylePreviewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    HairPreviewState* s = GmHairStyleStateOf<HairPreviewState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if ((s = GmHairStyleCreateState<HairPreviewState>(hdr)) != nullptr) {
            s->current = HairCurrentWord();
            s->parts = GmHairStyleReadParts(s->current);
            FramePushClass(hdr->frameId, UiArtInsetProc, 1);
            FramePushClass(hdr->frameId, GmDollProc, 0);
            FrameSetMouseFlags(hdr->frameId, HAIR_PREVIEW_MOUSE_FLAGS, ~(unsigned)HAIR_PREVIEW_MOUSE_FLAGS);
            GmHairStyleDollColour(hdr->frameId, HAIR_PREVIEW_BACKGROUND);
            const GmDollMode mode = {1, 1, 3};
            FrameSendMessage(hdr->frameId, GM_DOLL_MSG_SET_MODE, (uintptr_t)&mode, 0);
            FrameSendMessage(hdr->frameId, GM_DOLL_MSG_SET_FOCUS, 3, 1);
            FrameRegisterMessage(hdr->frameId, HAIR_ITEM_UI_EQUIP_A);
            FrameRegisterMessage(hdr->frameId, HAIR_ITEM_UI_EQUIP_B);
            HairPreviewRefresh(s, true);
        }
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<HairPreviewState>(hdr);
        break;
    case HAIR_PREVIEW_MSG_FACE:
    case HAIR_PREVIEW_MSG_SEX:
    case HAIR_PREVIEW_MSG_COLOR:
    case HAIR_PREVIEW_MSG_STYLE:
    case HAIR_PREVIEW_MSG_HEIGHT:
    case HAIR_PREVIEW_MSG_SKIN:
    case HAIR_PREVIEW_MSG_HELM:
        if (s) {
            const int v = (int)(intptr_t)param1;
            switch (hdr->msgId) {
            case HAIR_PREVIEW_MSG_FACE: s->parts.face = v; break;
            case HAIR_PREVIEW_MSG_SEX: s->sexToggle = v != 0; break;
            case HAIR_PREVIEW_MSG_COLOR: s->parts.hairColor = v; break;
            case HAIR_PREVIEW_MSG_STYLE: s->parts.hairStyle = v; break;
            case HAIR_PREVIEW_MSG_HEIGHT: s->parts.height = v; break;
            case HAIR_PREVIEW_MSG_SKIN: s->parts.skinColor = v; break;
            default: s->helm = v != 0; break;
            }
            HairPreviewRefresh(s, hdr->msgId != HAIR_PREVIEW_MSG_HEIGHT);
        }
        return 1;
    case HAIR_ITEM_UI_EQUIP_A:
    case HAIR_ITEM_UI_EQUIP_B:
        if (s)
            HairPreviewRefresh(s, true);
        break;
    case GM_HAIR_MSG_OPACITY:
        if (s && param2) {
            *reinterpret_cast<float*>(param2) = s->fade.Value();
            return 1;
        }
        return 0;
    case FRAME_MSG_TIMER:
        if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1)) {
            if (s && t->code == GM_HAIR_FADE_TIMER && GmHairStyleFadeStep(hdr->frameId, &s->fade, t->elapsed))
                GmHairStyleDollOpacity(hdr->frameId, s->fade.Value());
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
