// Colour-pick control.
//
// The control owns one image list with a 32 x 32 cell per colour: each
// cell is the swatch art's image 3 tinted with the colour's transform (a
// dye colour, or a guild colour with the guild flag).  Its children are
// the swatches, child id = index, laid out in a grid of the given row count
// without spacing.  A swatch is a button (the controls library's) under a
// middle class that keeps the button's own look out, and the swatch class
// on top draws the art and the colour, scaled by a critically damped
// spring: 0.85 at rest, 1 while hot, focused, pushed or checked.
//
// The selected swatch is the checked one.  A click (the user's or message
// 71's) unchecks the old one, checks the new one, stores its index and
// tells the parent (notification 6 with the index).
#include "qv/ui/game/controls/gmctlcolorpick.h"

#include <math.h>
#include <string.h>

#include <new>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/img/imgfmt.h"
#include "qv/const/constcolor.h"
#include "qv/const/constitemcolor.h"
#include "qv/ui/game/controls/gmctlselection.h"

namespace {

// Turns a list of packed colours into tinted cell images and shows each through a child swatch
// frame. The pick control's create handler stores the colours and makes the image list and the
// swatches, and only then calls ColorPickBuild, which tints the cells, hands each swatch its art
// and sets the selection. The swatches borrow their image handles: the art list lives as long as
// the class registration, the colour list as long as the pick control. A swatch's click returns to
// the control as a child notification and goes through ColorPickChoose. On its own, a swatch steps
// its spring on every tick and picks the spring's target while drawing.
enum : unsigned {
    COLOR_PICK_ART = 175123,
    COLOR_PICK_ART_IMAGES = 4,
    COLOR_PICK_CELL = 32,
    COLOR_PICK_TINT_IMAGE = 3,
    COLOR_PICK_ITEM_COLOR_FLAGS = 0x20000000,
    COLOR_SWATCH_MID_FLAGS = 0x70000,
    COLOR_SWATCH_CHILD_SELECTION = 0,
    COLOR_SWATCH_MSG_STATE = 0x7F00,        // private: param2 receives the state
    COLOR_PICK_LIST_TEX_FLAGS = 18,         // the renderer's texture arguments of a blended layer
};

const float COLOR_SWATCH_SMOOTH = 0.075f;
// Fraction of the cell side covered at rest: a 32-unit cell shows a 27.2-unit swatch.
const float COLOR_SWATCH_REST = 0.85f;

// One list shared by all pick controls, created when the class is registered and closed when it is
// released. It is null outside that span, and ColorPickBuild has to cope with that.
HFrameImageList s_colorPickArt;

// Per-control state, owned by the frame's param slot from create to destroy. m_colorCount is fixed
// at creation; message 72 replaces the values but not their number.
struct ColorPickState {
    unsigned m_frameId = 0;
    // Signed because -1 means no selection; otherwise below m_colorCount.
    int m_selected = -1;
    unsigned m_colorCount = 0;
    HFrameImageList m_colorImages = nullptr;
    bool m_firstIsEmpty = false;
    bool m_guildColors = false;
    unsigned m_rowCount = 1;
    // An own copy, so the caller's array need not outlive the create message or message 72. The
    // values are guild or dye colours depending on m_guildColors.
    std::vector<uint32_t> m_colors;
};

// Per-swatch state. Both image list handles are borrowed, so destroying a swatch closes neither.
struct ColorSwatchState {
    unsigned m_frameId = 0;
    HFrameImageList m_art = nullptr;
    unsigned m_index = 0;
    HFrameImageList m_colorImages = nullptr;
    bool m_empty = false;
    // Starts settled: current and target are both 0.85 and the velocity is 0, so a new swatch does
    // not animate.
    MathSpring m_scale = {COLOR_SWATCH_SMOOTH, COLOR_SWATCH_REST, COLOR_SWATCH_REST, 0.0f};
    // This and m_childShown are rewritten on each draw and kept here so that
    // GmCtlColorSwatchGetState can report them.
    unsigned m_artImage = 0;
    bool m_childShown = false;
};

// Message 81.
struct ColorSwatchArt {
    HFrameImageList art;
    HFrameImageList colorImages;
    bool empty;
};

// The param slot holds the state pointer. The result is null without a slot, before the state is
// created and after destroy, so callers test it before use.
ColorPickState* ColorPickGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ColorPickState*>(*hdr->param) : nullptr;
}
ColorSwatchState* ColorSwatchGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ColorSwatchState*>(*hdr->param) : nullptr;
}

// Fills out for one packed colour; the same number gives a different transform in guild mode than
// in dye mode.
void ColorPickTransform(const ColorPickState* s, uint32_t colour, ConstColorTransform* out) {
    if (s->m_guildColors)
        ConstColorGetPackedGuildColor(colour, out);
    else
        ConstItemColorGetTransform(colour, COLOR_PICK_ITEM_COLOR_FLAGS, 0, out);
}

// Accepts -1 as "no swatch", so callers can pass m_selected or a requested selection without
// testing it. It changes the button's look only; m_selected is left to the caller.
void ColorPickSetChecked(ColorPickState* s, int index, bool on) {
    if (index < 0)
        return;
    if (const unsigned swatch = FrameGetChild(s->m_frameId, (unsigned)index))
        FrameSendMessage(swatch, GM_CTL_COLOR_SWATCH_MSG_CHECK, on ? 1 : 0, 0);
}

// Used at creation and by message 72. Expects m_colors, the image list and the child frames to
// exist already, since it draws into the list and sends messages to the children.
void ColorPickBuild(ColorPickState* s, int selected) {
    // The untinted swatch: image 3 of the art in a modifiable texture.
    HGrTexture base = nullptr;
    if (s_colorPickArt) {
        FramePointF texDims, texPos;
        HGrTexture image = FrameImageListGetDims(s_colorPickArt, COLOR_PICK_TINT_IMAGE, &texDims, &texPos);
        // The source texture is needed only for the copy into base, so its handle is closed right
        // after it.
        if (image) {
            base = GrTextureCreateEmpty(GR_FORMAT_DXT3, Coord2u{COLOR_PICK_CELL, COLOR_PICK_CELL}, 0,
                                        GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_MIPMAPS);
            if (base)
                GrTextureBlt(base, Coord2u{0, 0}, image, 0);
            HandleClose(image);
        }
    }
    // Without a base the cells are left undrawn, but the swatches still get their art handles and
    // the selection still works.
    if (!base)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GmCtlColorPick: no swatch art; colours not tinted");
    // The old swatch is unchecked before the new selection is known; if both are the same, the
    // check further down sets it again.
    ColorPickSetChecked(s, s->m_selected, false);
    for (unsigned i = 0; i < s->m_colorCount; ++i) {
        if (base && s->m_colorImages) {
            // Every colour starts from a fresh copy because GrTextureAdjustColors changes the
            // texture it is given. Adjusting base itself would stack each tint on the one before.
            HGrTexture tinted = GrTextureCreateEmpty(GR_FORMAT_DXT3, Coord2u{COLOR_PICK_CELL, COLOR_PICK_CELL}, 0,
                                                     GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_MIPMAPS);
            if (tinted) {
                GrTextureBlt(tinted, Coord2u{0, 0}, base, 0);
                // The no-dye colour keeps the art as it is.
                if (s->m_guildColors || !ConstItemColorIsIdentity(s->m_colors[i], COLOR_PICK_ITEM_COLOR_FLAGS)) {
                    ConstColorTransform t;
                    ColorPickTransform(s, s->m_colors[i], &t);
                    GrTextureAdjustColors(tinted, t.offset, t.contrast, t.hue, t.saturation, t.luminance);
                }
                // Colour i goes to image i, the same index the swatch later draws with. The
                // temporary texture's handle is then closed in each round.
                FrameImageListDraw(s->m_colorImages, i, tinted, Coord2u{0, 0}, 0, 0);
                HandleClose(tinted);
            }
        }
        if (const unsigned swatch = FrameGetChild(s->m_frameId, i)) {
            // Lives on the stack for the duration of the message only; the swatch copies the three
            // fields out. Only index 0 can be marked empty, and its cell is tinted all the same
            // but not drawn by the swatch.
            const ColorSwatchArt art = {s_colorPickArt, s->m_colorImages, i == 0 && s->m_firstIsEmpty};
            FrameSendMessage(swatch, GM_CTL_COLOR_SWATCH_MSG_SET_ART, (uintptr_t)&art, 0);
        }
    }
    if (base)
        HandleClose(base);
    // Too large an index falls back to no selection: 12 with 10 colours becomes -1. Negative
    // values pass this test, skip the check and are stored as -1.
    if (selected >= (int)s->m_colorCount) {
        LogMsg(LOG_SEVERITY_WARNING, "GmCtlColorPick: selection %d beyond %u colours; none selected", selected,
               s->m_colorCount);
        selected = -1;
    }
    ColorPickSetChecked(s, selected, true);
    s->m_selected = selected < 0 ? -1 : selected;
}

// Each cell comes from the child's index, not from a running position, so a missing swatch leaves
// a gap and does not shift the others.
void ColorPickLayout(ColorPickState* s, float w, float h) {
    for (unsigned j = 0; j < s->m_colorCount; ++j) {
        const unsigned swatch = FrameGetChild(s->m_frameId, j);
        if (!swatch)
            continue;
        const GmCtlColorPickCell cell = GmCtlColorPickCellOf(j, s->m_colorCount, s->m_rowCount, w, h);
        const FramePointF position = {cell.x, cell.y};
        const FrameSizeF size = {cell.side, cell.side};
        FrameSetPlacement(swatch, &position, &size);
    }
}

// An index out of range changes nothing and sends no notification.
void ColorPickChoose(ColorPickState* s, unsigned index) {
    if (index >= s->m_colorCount)
        return;
    // Choosing the current swatch again skips the uncheck, but it is checked once more and the
    // parent is still notified.
    if ((int)index != s->m_selected)
        ColorPickSetChecked(s, s->m_selected, false);
    ColorPickSetChecked(s, (int)index, true);
    // Stored before the parent is told, so a parent that asks for the selection (message 70) while
    // handling the notification gets the new index.
    s->m_selected = (int)index;
    FrameNotify(s->m_frameId, GM_CTL_COLOR_PICK_NOTIFY_CHOSEN, index, 0);
}

// The middle class of a swatch: keeps the button's own look out.
int ColorSwatchMidProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
                query->baseProc = CtlBtnProc;
                query->baseCreateParam = nullptr;   // a button without a label
            }
            return 0;
        // Answering here, without FrameDefProc, is what stops these messages; all others in this
        // class go on to it.
        case FRAME_MSG_DRAW_ELEMENT:
        case 19:    // client insets: none
            return 0;
        default:
            return FrameDefProc(hdr, param1, param2);
    }
}

// Chooses the spring's target, art image and layer from the button's present state, then adds the
// models at the spring's current scale. As each tick invalidates the swatch, a change of hover,
// focus or check is picked up here without a message of its own.
void ColorSwatchDraw(ColorSwatchState* s, const FrameContentRecord* record) {
    // Start at 0 so that an unanswered query counts as unchecked and not pushed.
    int checked = 0, pushed = 0;
    FrameSendMessage(s->m_frameId, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    FrameSendMessage(s->m_frameId, CTL_BTN_MSG_GET_PUSHED, 0, (uintptr_t)&pushed);
    const unsigned selection = FrameGetChild(s->m_frameId, COLOR_SWATCH_CHILD_SELECTION);
    // Only a checked or pushed swatch shows the selection child. A hot or focused one grows and
    // changes its art image in the same way, but without the child.
    if (checked || pushed) {
        s->m_childShown = true;
        s->m_scale.target = 1.0f;
        s->m_artImage = 2;
        FrameSetLayer(s->m_frameId, 1);
    } else {
        s->m_childShown = false;
        if (FrameIsMouseOver(s->m_frameId) || FrameHasFocus(s->m_frameId)) {
            s->m_scale.target = 1.0f;
            s->m_artImage = 2;
            FrameSetLayer(s->m_frameId, 1);
        } else {
            s->m_scale.target = COLOR_SWATCH_REST;
            s->m_artImage = 0;
            FrameSetLayer(s->m_frameId, 0);
        }
    }
    if (selection)
        FrameShow(selection, s->m_childShown ? 1 : 0);
    // The largest centred square, then scaled. For a 40 x 32 area at 0.85: side 32, drawn 27.2, x0
    // = 6.4 and y0 = 2.4.
    const float side = record->width < record->height ? record->width : record->height;
    const float drawn = side * s->m_scale.current;
    const float x0 = (record->width - drawn) * 0.5f, y0 = (record->height - drawn) * 0.5f;
    const FrameRectF rect = {x0, y0, x0 + drawn, y0 + drawn};
    if (s->m_art && (record->layerMask & 0x2))
        FrameAddContentModel(s->m_frameId, &rect, s->m_art, s->m_artImage, 1, nullptr);
    // An empty swatch keeps its art but gets no colour. Each of the two models is added only if
    // the record's layer mask has its bit.
    if (!s->m_empty && s->m_colorImages && (record->layerMask & 0x1))
        FrameAddContentModel(s->m_frameId, &rect, s->m_colorImages, s->m_index, 0, nullptr);
}

}  // namespace

// ---- rules ----

GmCtlColorPickCell GmCtlColorPickCellOf(unsigned index, unsigned count, unsigned rows, float width, float height) {
    // Zero rows count as one, and zero colours below give one column, so neither division can be
    // by zero.
    if (!rows)
        rows = 1;
    // Rounds up: 10 colours in 3 rows give (10 + 2) / 3 = 4 columns, filled 4, 4 and 2.
    const unsigned columns = count ? (count + rows - 1) / rows : 1;
    const float byWidth = width / (float)columns;
    const float side = height < byWidth ? height : byWidth;
    const unsigned row = index / columns, column = index % columns;
    // y is the cell's lower edge, measured upwards, so row 0 has the largest value. Index 7 of 10
    // in 3 rows, 200 x 150: side 50, row 1, column 3, hence x = 150 and y = 150 - 50 - 50 = 50.
    return GmCtlColorPickCell{(float)column * side, height - side - (float)row * side, side};
}

// The class is tested first because the private state message has its meaning only for a swatch.
// On false, out is left untouched.
bool GmCtlColorSwatchGetState(unsigned swatchFrame, GmCtlColorSwatchState* out) {
    if (!FrameIsValid(swatchFrame) || !FrameHasClass(swatchFrame, GmCtlColorSwatchProc))
        return false;
    // Stays null if the swatch has no state. Otherwise it points at the live state, which is
    // copied at once and not kept.
    ColorSwatchState* s = nullptr;
    FrameSendMessage(swatchFrame, COLOR_SWATCH_MSG_STATE, 0, (uintptr_t)&s);
    if (!s)
        return false;
    *out = GmCtlColorSwatchState{s->m_scale.current, s->m_scale.target, s->m_scale.velocity, s->m_artImage,
                                 s->m_childShown, s->m_empty};
    return true;
}

// ---- the frame procedures ----

int GmCtlColorPickProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED: {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(COLOR_PICK_ART, path);
            s_colorPickArt = FrameImageListCreate(17, 7, COLOR_PICK_LIST_TEX_FLAGS, Coord2u{32, 32}, Coord2u{128, 32}, path,
                                                  COLOR_PICK_ART_IMAGES);
            return 0;
        }
        case FRAME_MSG_CLASS_RELEASED:
            if (s_colorPickArt) {
                HandleClose(s_colorPickArt);
                s_colorPickArt = nullptr;
            }
            return 0;
        case FRAME_MSG_CREATE: {
            if (!hdr->param)
                break;
            // A filled slot means the frame already has a state; overwriting it would leak the
            // first one.
            if (*hdr->param) {
                AssertFail("!*hdr.param", __FILE__, __LINE__);
                break;
            }
            ColorPickState* s = new (std::nothrow) ColorPickState();
            if (!s)
                break;
            // The state goes into the slot before the parameters are checked, so the destroy
            // message frees it even if creation stops below.
            s->m_frameId = hdr->frameId;
            *hdr->param = s;
            // param1 points to the create pointer, not to the structure itself, hence the double
            // indirection.
            const GmCtlColorPickCreate* create =
                param1 ? *reinterpret_cast<const GmCtlColorPickCreate* const*>(param1) : nullptr;
            // The control then lives on with zero colours: its loops do nothing and message 71
            // rejects every index. Null colours are accepted when the count is 0.
            if (!create || (create->colorCount && !create->colors)) {
                LogMsg(LOG_SEVERITY_WARNING, "GmCtlColorPick: created without colours");
                break;
            }
            s->m_guildColors = create->guildColors;
            s->m_firstIsEmpty = create->firstIsEmpty;
            s->m_colorCount = create->colorCount;
            s->m_rowCount = create->rowCount ? create->rowCount : 1;
            s->m_colors.assign(create->colors, create->colors + create->colorCount);
            if (s->m_colorCount) {
                s->m_colorImages = FrameImageListCreateFromTexture(17, 7, COLOR_PICK_LIST_TEX_FLAGS, Coord2u{32, 32}, s->m_colorCount);
                // Reserves one image per colour, so that image index and colour index agree when
                // ColorPickBuild draws by index.
                for (unsigned i = 0; s->m_colorImages && i < s->m_colorCount; ++i)
                    FrameImageListAllocImage(s->m_colorImages);
            }
            // The index serves twice: as child id, by which the control finds the swatch, and as
            // create parameter, which the swatch keeps as its image index.
            for (unsigned i = 0; i < s->m_colorCount; ++i)
                FrameCreate(hdr->frameId, 0, i, GmCtlColorSwatchProc, (void*)(uintptr_t)i, nullptr);
            ColorPickBuild(s, create->selected);
            // Asked for once the swatches exist, as ColorPickLayout places only the children it
            // finds.
            FrameRelayout(hdr->frameId);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (ColorPickState* s = ColorPickGet(hdr)) {
                // The swatches hold the handle of m_colorImages, so they go before the list is
                // closed.
                FrameDestroyChildren(hdr->frameId);
                if (s->m_colorImages)
                    HandleClose(s->m_colorImages);
                delete s;
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_CLIENT_CHANGED: {
            const FrameClientChangedRecord* size = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            ColorPickState* s = ColorPickGet(hdr);
            if (size && s)
                ColorPickLayout(s, size->clientWidth, size->clientHeight);
            break;
        }
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            ColorPickState* s = ColorPickGet(hdr);
            // Only clicks from a valid swatch index are consumed; every other notification goes on
            // to FrameDefProc.
            if (s && n && n->notifyId == CTL_BTN_NOTIFY_CLICKED && n->childId < s->m_colorCount) {
                ColorPickChoose(s, n->childId);
                return 1;
            }
            break;
        }
        case GM_CTL_COLOR_PICK_MSG_GET_SELECTED:
            if (ColorPickState* s = ColorPickGet(hdr))
                if (param2)
                    *reinterpret_cast<int*>(param2) = s->m_selected;
            return 1;
        case GM_CTL_COLOR_PICK_MSG_SELECT:
            if (ColorPickState* s = ColorPickGet(hdr)) {
                // param1 is unsigned, so a -1 passed here becomes a huge value and is rejected.
                // Message 72 with a selected of -1 is the way to clear the selection.
                if (param1 >= s->m_colorCount) {
                    AssertFail("colorIndex < m_colorCount", __FILE__, __LINE__);
                    return 0;
                }
                // Goes through the button's click rather than ColorPickChoose, so a selection by
                // message takes the same path as the user's and notifies the parent too.
                if (const unsigned swatch = FrameGetChild(hdr->frameId, (unsigned)param1))
                    FrameSendMessage(swatch, GM_CTL_COLOR_SWATCH_MSG_CLICK, 0, 0);
                // Recorded here as well, so the index holds even when the swatch frame does not
                // exist.
                s->m_selected = (int)param1;
            }
            return 1;
        case GM_CTL_COLOR_PICK_MSG_SET_COLORS:
            if (ColorPickState* s = ColorPickGet(hdr)) {
                const GmCtlColorPickColors* colors = reinterpret_cast<const GmCtlColorPickColors*>(param1);
                // The message carries no count: the array must hold at least m_colorCount values,
                // or the copy below reads past its end.
                if (!colors || (s->m_colorCount && !colors->colors)) {
                    LogMsg(LOG_SEVERITY_WARNING, "GmCtlColorPick: message 72 without colours");
                    return 0;
                }
                s->m_colors.assign(colors->colors, colors->colors + s->m_colorCount);
                ColorPickBuild(s, colors->selected);
                for (unsigned i = 0; i < s->m_colorCount; ++i)
                    FrameInvalidate(FrameGetChild(hdr->frameId, i));
            }
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmCtlColorSwatchProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
                // Builds the chain swatch, middle class, button. The check and click messages have
                // no case in this procedure and are passed down through FrameDefProc.
                query->baseProc = ColorSwatchMidProc;
                query->baseFlags = COLOR_SWATCH_MID_FLAGS;
                query->baseCreateParam = nullptr;
            }
            return 0;
        case FRAME_MSG_CREATE: {
            if (!hdr->param || *hdr->param)
                break;
            ColorSwatchState* s = new (std::nothrow) ColorSwatchState();
            if (!s)
                break;
            s->m_frameId = hdr->frameId;
            // param1 points to the create parameter, which is the index itself cast to a pointer,
            // so it is read as a number and never followed.
            s->m_index = param1 ? (unsigned)*reinterpret_cast<const uintptr_t*>(param1) : 0;
            *hdr->param = s;
            if (const unsigned selection =
                    FrameCreate(hdr->frameId, 0, COLOR_SWATCH_CHILD_SELECTION, GmCtlSelectionProc, nullptr, nullptr)) {
                // Hidden at first, although marked as selected for good below; from here on
                // ColorSwatchDraw controls its visibility alone.
                FrameShow(selection, 0);
                FrameSetLayer(selection, 2);
                FrameSetMouseFlags(selection, 0, 0xFFFFFFFFu);
                FrameSendMessage(selection, GM_CTL_SELECTION_MSG_SELECTED, 1, 0);
            }
            // The spring moves only in the tick handler, so without this registration the scale
            // would stay at 0.85.
            FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (ColorSwatchState* s = ColorSwatchGet(hdr)) {
                delete s;
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_TICK: {
            ColorSwatchState* s = ColorSwatchGet(hdr);
            const FrameTimeStepRecord* step = reinterpret_cast<const FrameTimeStepRecord*>(param1);
            if (s && step) {
                // Moves the current scale towards the target set by the last draw; the
                // invalidation then brings the next draw, which shows the new scale and sets the
                // target anew.
                MathSpringDamp1(&s->m_scale, step->step);
                FrameInvalidate(hdr->frameId);
            }
            break;
        }
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
            ColorSwatchState* s = ColorSwatchGet(hdr);
            if (record && s)
                ColorSwatchDraw(s, record);
            break;
        }
        case FRAME_MSG_CLIENT_CHANGED: {
            const FrameClientChangedRecord* size = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            // The selection child covers the whole client area and does not follow the spring's
            // scale.
            if (size)
                if (const unsigned selection = FrameGetChild(hdr->frameId, COLOR_SWATCH_CHILD_SELECTION)) {
                    const FramePointF position = {0, 0};
                    const FrameSizeF dims = {size->clientWidth, size->clientHeight};
                    FrameSetPlacement(selection, &position, &dims);
                }
            break;
        }
        case GM_CTL_COLOR_SWATCH_MSG_SET_ART:
            // Copies the handles without taking ownership. A null param1 keeps the present art and
            // only redraws.
            if (ColorSwatchState* s = ColorSwatchGet(hdr)) {
                if (const ColorSwatchArt* art = reinterpret_cast<const ColorSwatchArt*>(param1)) {
                    s->m_art = art->art;
                    s->m_colorImages = art->colorImages;
                    s->m_empty = art->empty;
                }
                FrameInvalidate(hdr->frameId);
            }
            return 1;
        case COLOR_SWATCH_MSG_STATE:
            // Hands out the live pointer, or null when the swatch has no state; it remains the
            // swatch's own.
            if (param2)
                *reinterpret_cast<ColorSwatchState**>(param2) = ColorSwatchGet(hdr);
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
