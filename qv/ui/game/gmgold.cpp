// Gold display (gmgold.h).  The display keeps the amount it shows; with the
// carried or storage style it starts from the item client's gold and
// follows the item client's broadcasts (0x100000EA carried, 0x100000EB
// stored, the new amount in the record's second word).  With an
// affordability style it recolours the amount on either broadcast against
// the gold the player has now.
//
// The icons are drag sources of carried (drag kind 3) or stored gold (4)
// while that gold is not 0: a press builds the drag model, a 32 x 32 quad
// textured with the icon's image that the renderer draws in the drag
// frame, and starts the drag; its end closes the model and tells the
// display's parent the drop result (notification 6).
#include "qv/ui/game/gmgold.h"

#include <initializer_list>
#include <wchar.h>

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    GM_GOLD_NUMBER_STYLES = 0xA8300,
    // The text style that GmGoldCreateNumber gives a number after creating its frame.
    GM_GOLD_NUMBER_TEXT_STYLE = 16,
    // The only gap in the row: it stands between the platinum icon and the gold number.
    GM_GOLD_GAP = 4,
    // The two layers are bit numbers: the content handlers test 1u << layer in the record's layer
    // mask, so an icon and a drag frame each draw in their own pass.
    GM_GOLD_ICON_LAYER = 0,
    GM_GOLD_DRAG_LAYER = 1,
    GM_GOLD_QUAD_FVF = 0x101,          // position and one texture coordinate set
    GM_GOLD_QUAD_MODEL_FLAGS = 6,      // the interface's render category
    // Hot spot of the grab cursor; the accept and refuse cursors shown during a drag use 0, 0.
    GM_GOLD_CURSOR_HOT_X = 7,
    GM_GOLD_CURSOR_HOT_Y = 14,
    GM_GOLD_IMAGE_FORMAT = 17,
    GM_GOLD_IMAGE_TEX_OP = 7,
};

uint32_t GmGoldMin(uint32_t a, uint32_t b) { return a < b ? a : b; }

// The path buffer must hold ARCHIVE_PATH_CHARS characters, as the callers' local arrays do.
void GmGoldArtPath(unsigned fileId, wchar_t* path) { ArchiveFileIdToPath(fileId, path); }

// ---- the icon ----

struct GmGoldIconState {
    unsigned frameId;
    unsigned imageIndex;
    HFrameImageList imageList;   // own reference
    // Null between drags. The press builds it, the drag end closes it, and the destroy message
    // closes it if a drag is still open; the drag frame holds a duplicate of its own.
    HGrModel dragModel;          // while a drag from this icon runs
};

// Null before the create message has stored the state and after the destroy message has cleared
// it, so handlers test the result.
GmGoldIconState* GmGoldIconGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmGoldIconState*>(*hdr->param) : nullptr;
}

// The gold an icon style drags: carried for 0x1000, stored for 0x2000.
// The player's gold, 0 until the server has sent the player's inventory
// (a window the server opens first shows none).
uint32_t GmGoldCarried() {
    return ItemCliHasLocalInventory() ? ItemCliGetGold() : 0;
}

uint32_t GmGoldStored() {
    return ItemCliHasLocalInventory() ? ItemCliGetGoldStorage() : 0;
}

// Carried wins if both style bits are set, the same order GmGoldIconPress uses for the drag kind.
// A result of 0 means there is nothing to drag, whether the style or the gold is missing.
uint32_t GmGoldIconSource(unsigned styles) {
    if (styles & GM_GOLD_ICON_STYLE_CARRIED)
        return GmGoldCarried();
    if (styles & GM_GOLD_ICON_STYLE_STORED)
        return GmGoldStored();
    return 0;
}

// Run on create, on gold broadcasts and after a drag, so that the grab cursor shows only while a
// press could start a drag.
void GmGoldIconSetCursor(unsigned frameId, unsigned styles) {
    if (GmGoldIconSource(styles)) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        GmGoldArtPath(GM_GOLD_CURSOR_GRAB, path);
        FrameSetCursorFile(frameId, path, GM_GOLD_CURSOR_HOT_X, GM_GOLD_CURSOR_HOT_Y);
    } else {
        FrameReleaseCursor(frameId);
    }
}

// The drag frame: draws the drag model over its whole rectangle.
int GmGoldDragProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The create message carries the address of the create parameter, so the model handle is one
    // more pointer away.
    if (hdr->msgId == FRAME_MSG_CREATE && hdr->param) {
        *hdr->param = param1 ? *reinterpret_cast<void* const*>(param1) : nullptr;
        // The frame takes its own handle. The icon closes its handle at the drag end, and the
        // frame can go before or after that without leaving either with a closed one.
        if (*hdr->param)
            *hdr->param = HandleDuplicate(*hdr->param);
    } else if (hdr->msgId == FRAME_MSG_DESTROY && hdr->param && *hdr->param) {
        HandleClose(*hdr->param);
        *hdr->param = nullptr;
    } else if (hdr->msgId == FRAME_MSG_CONTENT && hdr->param && *hdr->param) {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & (1u << GM_GOLD_DRAG_LAYER))) {
            HGrModel model = static_cast<HGrModel>(*hdr->param);
            // Push and pop keep the world transform of whatever is drawn next unchanged.
            GrTransformPush(GR_TRANSFORM_WORLD);
            GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
            // The quad has sides of 1, so scaling by the frame's size fills it: in a 32 x 32 frame
            // the corner (1, 1) lands on (32, 32).
            const MathVec3 scale = {record->width, record->height, 1.0f};
            GrTransformScale(GR_TRANSFORM_WORLD, &scale);
            // Must come before the pop, while the scaled transform is still the current one.
            GrModelStoreWorldTransform(model, 0);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
            FrameSetContentModels(hdr->frameId, 1, &model, GM_GOLD_DRAG_LAYER);
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

// A unit quad textured with the icon's image (scaled to the drag frame).
HGrModel GmGoldBuildDragModel(const GmGoldIconState* s) {
    // The image is one cell of a shared texture, so its position and size there are needed as well
    // as the material.
    FramePointF texDims = {0, 0}, texPos = {0, 0};
    HGrMaterial material = s->imageList ? FrameImageListGetImage(s->imageList, s->imageIndex, &texDims, &texPos)
                                        : nullptr;
    if (!material)
        return nullptr;
    const float u = texPos.x, v = texPos.y, du = texDims.x, dv = texDims.y;
    // Each vertex is x, y, z, u, v, as the vertex format asks. The v coordinate runs against y: y
    // = 0 takes v + dv and y = 1 takes v. For a cell at (0.5, 0) of size (0.5, 1) the corner (0,
    // 0) reads texture point (0.5, 1) and the corner (1, 1) reads (1, 0).
    float vertices[4][5] = {
        {0.0f, 0.0f, 0.0f, u, v + dv},
        {1.0f, 0.0f, 0.0f, u + du, v + dv},
        {0.0f, 1.0f, 0.0f, u, v},
        {1.0f, 1.0f, 0.0f, u + du, v},
    };
    // Two triangles that share the edge from vertex 1 to vertex 2. Both run in the same direction,
    // so they face the same way; a changed order in one would turn that half around.
    uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    // Stays null if the geoset cannot be made; the press then starts its drag without a drag
    // frame.
    HGrModel model = nullptr;
    if (HGrGeoset geoset = GrGeosetCreate(4, GM_GOLD_QUAD_FVF, vertices, 6, indices, 0)) {
        const void* geometry = geoset;
        model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        HandleClose(geoset);
    }
    // The geoset and material handles are given up here on success and failure alike, which leaves
    // the caller just the model to close.
    HandleClose(material);
    if (model)
        GrModelSetFlags(model, GM_GOLD_QUAD_MODEL_FLAGS);
    return model;
}

// Takes the amount at the moment of the press; gold that arrives during the drag does not change
// what the drag carries.
void GmGoldIconPress(GmGoldIconState* s, unsigned styles, const FrameMouseRecord* m) {
    const unsigned kind = (styles & GM_GOLD_ICON_STYLE_CARRIED)  ? (unsigned)GM_GOLD_DRAG_CARRIED
                          : (styles & GM_GOLD_ICON_STYLE_STORED) ? (unsigned)GM_GOLD_DRAG_STORED
                                                                 : 0u;
    const uint32_t source = GmGoldIconSource(styles);
    // While the global counter is not 0 no drag starts; GmGoldIconProc leaves the cursor alone
    // under the same condition.
    if (!kind || !source || FrameGetGlobalCounter())
        return;
    // A model left from an earlier drag is reported and closed, since the assignment below would
    // otherwise lose its handle.
    if (s->dragModel) {
        AssertFail("!m_dragModel", __FILE__, __LINE__);
        HandleClose(s->dragModel);
        s->dragModel = nullptr;
    }
    s->dragModel = GmGoldBuildDragModel(s);
    // A drag frame another source left behind would refuse this drag its own.
    FrameDragDestroyFrame();
    if (s->dragModel)
        FrameDragCreateFrame(0, GmGoldDragProc, s->dragModel, GM_GOLD_ICON_SIZE, GM_GOLD_ICON_SIZE, m->x, m->y);
    // The amount itself travels in the pointer argument: a drag of 250 gold passes the value 250,
    // not an address, so a receiver must cast it back and not dereference it.
    FrameDragStart(s->frameId, m->button, 0, kind, (void*)(uintptr_t)source, 0);
}

// Undoes what the press and the drag moves set up, then reports. The notification comes last, so
// the parent hears of the result when the model is closed and the cursor reset.
void GmGoldIconDragEnd(GmGoldIconState* s, unsigned styles, const FrameDragRecord* record) {
    // Replaces the accept or refuse cursor of the last move. The gold is read again, so an icon
    // whose gold has all gone loses its grab cursor here.
    GmGoldIconSetCursor(s->frameId, styles);
    FrameCursorRefresh();
    if (!s->dragModel) {
        AssertFail("m_dragModel", __FILE__, __LINE__);
    } else {
        HandleClose(s->dragModel);
        s->dragModel = nullptr;
    }
    FrameNotify(s->frameId, GM_GOLD_NOTIFY_DRAG_END, record ? (uintptr_t)record->dropResult : 0, 0);
}

// A result other than 0 means the place under the cursor takes the drop. A missing record counts
// as refused.
void GmGoldIconDragMove(unsigned frameId, const FrameDragRecord* record) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    if (record && record->dropResult) {
        GmGoldArtPath(GM_GOLD_CURSOR_ACCEPT, path);
        FrameSetCursorFile(frameId, path, 0, 0);
    } else {
        GmGoldArtPath(GM_GOLD_CURSOR_REFUSE, path);
        FrameSetCursorFile(frameId, path, 0, 0);
        GmGoldArtPath(GM_GOLD_CURSOR_REFUSE_NAME, path);
        FrameSetCursorFileName(frameId, path);
    }
}

// ---- the display ----

struct GmGoldState {
    unsigned frameId;
    // The amount last shown. Colour, layout and size work from this copy, not from the item
    // client.
    uint32_t amount;
    // The display's own reference, null if the art failed to load; the icons duplicate it.
    HFrameImageList imageList;
};

GmGoldState* GmGoldGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmGoldState*>(*hdr->param) : nullptr;
}

// The unit style never splits off platinum, even with the show-platinum style. Otherwise platinum
// appears from GM_GOLD_PER_PLATINUM upwards, or for smaller amounts too if that style is set.
// GmGoldShow and GmGoldParts both ask here, so visibility and layout agree.
bool GmGoldPlatinumShown(unsigned styles, uint32_t amount) {
    return !(styles & GM_GOLD_STYLE_UNIT) &&
           (amount / GM_GOLD_PER_PLATINUM != 0 || (styles & GM_GOLD_STYLE_SHOW_PLATINUM));
}

void GmGoldColour(const GmGoldState* s, unsigned styles) {
    const bool afford = (styles & GM_GOLD_STYLE_AFFORD) != 0;
    const bool account = (styles & GM_GOLD_STYLE_AFFORD_ACCOUNT) != 0;
    // The two styles exclude each other; if both are set and the code runs on, the account sum is
    // used.
    if (afford && account)
        AssertFail("!(showAffordability && showAffordabilityWithAccount)", __FILE__, __LINE__);
    // Carried plus stored gold can pass 32 bits only with a server's
    // nonsense; counted in 64 bits it still compares right.
    const uint64_t available =
        account ? (uint64_t)GmGoldCarried() + GmGoldStored() : (uint64_t)GmGoldCarried();
    // An exact match is affordable. With 300 carried and 250 stored, an amount of 500 is short
    // against carried gold alone but not against the account's 550.
    const uint32_t colour = available < s->amount ? GM_GOLD_COLOR_SHORT : GM_GOLD_COLOR;
    // The unit label exists only with the unit style, so a child that is not found is skipped.
    for (unsigned child : {GM_GOLD_CHILD_PLATINUM, GM_GOLD_CHILD_GOLD, GM_GOLD_CHILD_UNIT})
        if (const unsigned id = FrameGetChild(s->frameId, child))
            CtlTextSetColor(id, colour);
}

void GmGoldShow(GmGoldState* s, unsigned styles, uint32_t amount) {
    // Stored before anything else, because GmGoldColour compares against this field.
    s->amount = amount;
    const unsigned f = s->frameId;
    const unsigned plat = FrameGetChild(f, GM_GOLD_CHILD_PLATINUM), platIcon = FrameGetChild(f, GM_GOLD_CHILD_PLATINUM_ICON);
    const unsigned gold = FrameGetChild(f, GM_GOLD_CHILD_GOLD), goldIcon = FrameGetChild(f, GM_GOLD_CHILD_GOLD_ICON);
    const bool platinum = GmGoldPlatinumShown(styles, amount);
    FrameShow(plat, platinum);
    FrameShow(platIcon, platinum);
    FrameShow(gold, true);
    FrameShow(goldIcon, true);
    if (styles & GM_GOLD_STYLE_UNIT) {
        CtlTextSetCodedText(gold, TextEncodeIdArgs(GM_GOLD_TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1, amount, 0u));
    } else {
        // An amount of 3 * GM_GOLD_PER_PLATINUM + 25 puts 25 beside the gold icon and 3 beside the
        // platinum icon. The platinum number is set even while hidden.
        CtlTextSetCodedText(gold, TextEncodeIdArgs(GM_GOLD_TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1,
                                                   amount % GM_GOLD_PER_PLATINUM, 0u));
        CtlTextSetCodedText(plat, TextEncodeIdArgs(GM_GOLD_TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1,
                                                   amount / GM_GOLD_PER_PLATINUM, 0u));
    }
    if (styles & (GM_GOLD_STYLE_AFFORD | GM_GOLD_STYLE_AFFORD_ACCOUNT))
        GmGoldColour(s, styles);
    FrameInvalidateRect(f);
}

unsigned GmGoldCreateNumber(unsigned frameId, unsigned child) {
    const unsigned id = FrameCreate(frameId, GM_GOLD_NUMBER_STYLES, child, CtlTextProc, nullptr, nullptr);
    if (id) {
        FrameSendMessage(id, CTLTEXT_MSG_SET_STYLE, GM_GOLD_NUMBER_TEXT_STYLE, 0);
        CtlTextSetColor(id, GM_GOLD_COLOR);
    }
    return id;
}

void GmGoldCreate(const FrameMsgHdr* hdr) {
    // A second create would overwrite the first state and leak it with its image list.
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    const unsigned styles = hdr->styles, f = hdr->frameId;
    GmGoldState* s = new GmGoldState{f, 0, GmGoldCreateImageList()};
    *hdr->param = s;
    GmGoldCreateNumber(f, GM_GOLD_CHILD_PLATINUM);
    GmGoldCreateNumber(f, GM_GOLD_CHILD_GOLD);
    if (styles & GM_GOLD_STYLE_UNIT) {
        const unsigned unit = GmGoldCreateNumber(f, GM_GOLD_CHILD_UNIT);
        CtlTextSetCodedText(unit, TextEncodeId(GM_GOLD_TEXT_UNIT));
    }
    // Style 0 makes a plain picture: the icon hears no gold broadcasts and is disabled.
    unsigned iconStyle = 0;
    if (!(styles & GM_GOLD_STYLE_NO_DRAG)) {
        if (styles & GM_GOLD_STYLE_CARRIED)
            iconStyle = GM_GOLD_ICON_STYLE_CARRIED;
        else if (styles & GM_GOLD_STYLE_STORED)
            iconStyle = GM_GOLD_ICON_STYLE_STORED;
    }
    // These records live on the stack. That suffices because the icon copies the index and
    // duplicates the list while handling its create message.
    GmGoldIconCreate platinum = {GM_GOLD_IMAGE_PLATINUM, s->imageList};
    GmGoldIconCreate gold = {GM_GOLD_IMAGE_GOLD, s->imageList};
    FrameCreate(f, iconStyle, GM_GOLD_CHILD_PLATINUM_ICON, GmGoldIconProc, &platinum, nullptr);
    FrameCreate(f, iconStyle, GM_GOLD_CHILD_GOLD_ICON, GmGoldIconProc, &gold, nullptr);
    // The account style registers for both messages, since its sum changes with either; the plain
    // affordability style needs carried gold alone.
    if (styles & (GM_GOLD_STYLE_CARRIED | GM_GOLD_STYLE_AFFORD | GM_GOLD_STYLE_AFFORD_ACCOUNT))
        FrameRegisterMessage(f, ITEM_UI_GOLD);
    if (styles & (GM_GOLD_STYLE_STORED | GM_GOLD_STYLE_AFFORD_ACCOUNT))
        FrameRegisterMessage(f, ITEM_UI_GOLD_STORAGE);
    // Carried comes before stored, as in GmGoldOnBroadcast. A display with neither style starts at
    // 0 and waits for GM_GOLD_MSG_SET_AMOUNT.
    const uint32_t start = (styles & GM_GOLD_STYLE_CARRIED)  ? GmGoldCarried()
                           : (styles & GM_GOLD_STYLE_STORED) ? GmGoldStored()
                                                             : 0;
    // Comes after the children are created, as it fills, shows and colours them.
    GmGoldShow(s, styles, start);
}

// The broadcasts: a display that shows the gold the message is about takes
// the new amount; one that only colours recolours.  (A carried-gold display
// with the account style hears the storage message too, and must not show
// the stored amount for that.)
void GmGoldOnBroadcast(GmGoldState* s, unsigned styles, unsigned msgId, const uint32_t* words) {
    const bool mine = (msgId == ITEM_UI_GOLD && (styles & GM_GOLD_STYLE_CARRIED)) ||
                      (msgId == ITEM_UI_GOLD_STORAGE && (styles & GM_GOLD_STYLE_STORED) &&
                       !(styles & GM_GOLD_STYLE_CARRIED));
    if (mine && words)
        GmGoldShow(s, styles, words[1]);
    else if (styles & (GM_GOLD_STYLE_AFFORD | GM_GOLD_STYLE_AFFORD_ACCOUNT))
        GmGoldColour(s, styles);
}

// Icons are square and shrink with a low row but never grow past their art: a height of 20 gives
// 20, a height of 48 gives 32.
float GmGoldIconSide(float height) { return height < GM_GOLD_ICON_SIZE ? height : (float)GM_GOLD_ICON_SIZE; }

// A number that is missing or hidden takes no room.
FrameSizeF GmGoldNumberSize(unsigned frameId, unsigned child) {
    const unsigned id = FrameGetChild(frameId, child);
    return id && FrameIsShown(id) ? FrameCalcDims(id, nullptr) : FrameSizeF{0, 0};
}

// The row's parts in order from the left: {child, width}.
struct GmGoldPart {
    unsigned child;
    float width;
    // Space to the right of the part, whichever side the row is aligned to.
    float gapAfter;
};

// Fills two parts for gold alone, three with the unit label and four with platinum. Unit and
// platinum exclude each other, so the callers' arrays of five suffice.
unsigned GmGoldParts(unsigned frameId, unsigned styles, uint32_t amount, float icon, GmGoldPart* parts) {
    unsigned n = 0;
    if (GmGoldPlatinumShown(styles, amount)) {
        parts[n++] = {GM_GOLD_CHILD_PLATINUM, GmGoldNumberSize(frameId, GM_GOLD_CHILD_PLATINUM).w, 0};
        parts[n++] = {GM_GOLD_CHILD_PLATINUM_ICON, icon, GM_GOLD_GAP};
    }
    parts[n++] = {GM_GOLD_CHILD_GOLD, GmGoldNumberSize(frameId, GM_GOLD_CHILD_GOLD).w, 0};
    parts[n++] = {GM_GOLD_CHILD_GOLD_ICON, icon, 0};
    if (styles & GM_GOLD_STYLE_UNIT)
        parts[n++] = {GM_GOLD_CHILD_UNIT, GmGoldNumberSize(frameId, GM_GOLD_CHILD_UNIT).w, 0};
    return n;
}

// Places the parts one by one, each cutting its width off the remaining rectangle. Aligned right
// in a width of 200, with numbers 20 and 30 wide and icons of 32, the gold icon takes 168 to 200,
// the gold number 138 to 168, the gap 134 to 138, the platinum icon 102 to 134 and the platinum
// number 82 to 102.
void GmGoldLayout(const GmGoldState* s, unsigned styles, const FrameClientChangedRecord* size) {
    if (!size)
        return;
    const float icon = GmGoldIconSide(size->clientHeight);
    GmGoldPart parts[5];
    const unsigned n = GmGoldParts(s->frameId, styles, s->amount, icon, parts);
    FrameRectF rect = {0, 0, size->clientWidth, size->clientHeight};
    const bool left = (styles & GM_GOLD_STYLE_LEFT) != 0;
    for (unsigned k = 0; k < n; ++k) {
        // A right-aligned row is filled from its last part backwards, which keeps the reading
        // order the same for both alignments.
        const GmGoldPart& p = parts[left ? k : n - 1 - k];
        // Going leftwards the gap is met before its part, so it is cut off first; going rightwards
        // it is cut off after the part is placed.
        if (!left && p.gapAfter)
            FrameMarginsOffset(p.gapAfter, FRAME_MARGINS_RIGHT, &rect);
        const bool isIcon = p.child == GM_GOLD_CHILD_GOLD_ICON || p.child == GM_GOLD_CHILD_PLATINUM_ICON;
        FrameMarginsParams params = {};
        params.inputMask = isIcon ? 0x9u : 0x1u;   // icons: width and height given; numbers: width
        params.width = p.width;
        params.height = icon;
        FrameSetMargins(FrameGetChild(s->frameId, p.child),
                        (left ? FRAME_MARGINS_LEFT : FRAME_MARGINS_RIGHT) | FRAME_MARGINS_CENTER |
                            FRAME_MARGINS_TAKE_WIDTH,
                        &rect, &params);
        if (left && p.gapAfter)
            FrameMarginsOffset(p.gapAfter, FRAME_MARGINS_LEFT, &rect);
    }
}

// Answers with the room GmGoldLayout would use: the sum of widths and gaps, and the icon's height
// or that of the tallest number if greater. Numbers of 20 and 30 with two icons of 32 and the gap
// of 4 give a width of 118.
void GmGoldSize(const GmGoldState* s, unsigned styles, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    const float icon = GmGoldIconSide(query->availHeight);
    GmGoldPart parts[5];
    const unsigned n = GmGoldParts(s->frameId, styles, s->amount, icon, parts);
    float w = 0, h = icon;
    for (unsigned k = 0; k < n; ++k) {
        w += parts[k].width + parts[k].gapAfter;
        if (parts[k].child != GM_GOLD_CHILD_GOLD_ICON && parts[k].child != GM_GOLD_CHILD_PLATINUM_ICON) {
            const float nh = GmGoldNumberSize(s->frameId, parts[k].child).h;
            h = nh > h ? nh : h;
        }
    }
    *query->result = FrameSizeF{w, h};
}

}  // namespace

// The most that fits: with 50 left below the storage limit and 200 carried the answer is 50.
// Before the inventory has arrived both sources read 0, and so does the result.
uint32_t GmGoldGetMaxDeposit() {
    const uint32_t stored = GmGoldStored();
    // Catches storage at or above its limit; without it the unsigned subtraction below could wrap
    // to a huge allowance.
    if (stored > GM_GOLD_MAX_STORED - 1)
        return 0;
    return GmGoldMin(GmGoldCarried(), GM_GOLD_MAX_STORED - stored);
}

// The mirror of the deposit: stored gold, bounded by the room left under the carried limit, with
// the same guard against wrapping.
uint32_t GmGoldGetMaxWithdraw() {
    const uint32_t carried = GmGoldCarried();
    if (carried > GM_GOLD_MAX_CARRIED - 1)
        return 0;
    return GmGoldMin(GmGoldStored(), GM_GOLD_MAX_CARRIED - carried);
}

// The caller owns the returned handle and must close it. The result may be null, which the display
// and the icons accept.
HFrameImageList GmGoldCreateImageList() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    GmGoldArtPath(GM_GOLD_ART, path);
    // The art is 64 x 32: two cells of 32 x 32 side by side, picked by image index.
    HFrameImageList list = FrameImageListCreate(GM_GOLD_IMAGE_FORMAT, GM_GOLD_IMAGE_TEX_OP, 0,
                                                Coord2u{GM_GOLD_ICON_SIZE, GM_GOLD_ICON_SIZE},
                                                Coord2u{2 * GM_GOLD_ICON_SIZE, GM_GOLD_ICON_SIZE}, path, 2);
    if (!list)
        LogMsg(LOG_SEVERITY_WARNING, "GmGold: no image list from art %u; the icons draw nothing", (unsigned)GM_GOLD_ART);
    return list;
}

int GmGoldIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        const GmGoldIconCreate* create = param1 ? *reinterpret_cast<const GmGoldIconCreate* const*>(param1) : nullptr;
        GmGoldIconState* s = new GmGoldIconState{hdr->frameId, create ? create->imageIndex : 0, nullptr, nullptr};
        // A reference of its own lets the icon outlast the display's handle, whichever is closed
        // first.
        if (create && create->imageList)
            s->imageList = static_cast<HFrameImageList>(HandleDuplicate(create->imageList));
        *hdr->param = s;
        const unsigned textId = s->imageIndex == GM_GOLD_IMAGE_PLATINUM ? GM_GOLD_TEXT_PLATINUM_TIP : GM_GOLD_TEXT_GOLD_TIP;
        const wchar_t* tip = TextEncodeId(textId);
        // The size is in bytes and includes the terminator: a coded text of 3 characters counts 4
        // * sizeof(wchar_t).
        FrameSetTip(hdr->frameId, 0, UiTipTextProc, tip, (unsigned)((wcslen(tip) + 1) * sizeof(wchar_t)));
        if (hdr->styles & (GM_GOLD_ICON_STYLE_CARRIED | GM_GOLD_ICON_STYLE_STORED)) {
            FrameRegisterMessage(hdr->frameId, ITEM_UI_GOLD);
            FrameRegisterMessage(hdr->frameId, ITEM_UI_GOLD_STORAGE);
            GmGoldIconSetCursor(hdr->frameId, hdr->styles);
        } else {
            FrameEnable(hdr->frameId, 0);
        }
        break;
    }
    case FRAME_MSG_DESTROY:
        if (GmGoldIconState* s = GmGoldIconGet(hdr)) {
            // Reached with a model if the icon is destroyed before its drag end message arrives.
            if (s->dragModel)
                HandleClose(s->dragModel);
            if (s->imageList)
                HandleClose(s->imageList);
            delete s;
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_CONTENT:
        if (const GmGoldIconState* s = GmGoldIconGet(hdr)) {
            const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
            // Draws in its own layer's pass and skips a missing image list, so failed art leaves
            // the icon empty.
            if (record && (record->layerMask & (1u << GM_GOLD_ICON_LAYER)) && s->imageList)
                FrameAddContentModel(hdr->frameId, &record->frameRect, s->imageList, s->imageIndex,
                                     GM_GOLD_ICON_LAYER, nullptr);
        }
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (GmGoldIconState* s = GmGoldIconGet(hdr))
            if (param1)
                GmGoldIconPress(s, hdr->styles, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_DRAG_MOVE:
        GmGoldIconDragMove(hdr->frameId, reinterpret_cast<const FrameDragRecord*>(param1));
        return 1;
    case FRAME_MSG_DRAG_END:
        if (GmGoldIconState* s = GmGoldIconGet(hdr))
            GmGoldIconDragEnd(s, hdr->styles, reinterpret_cast<const FrameDragRecord*>(param1));
        return 1;
    case ITEM_UI_GOLD:
    case ITEM_UI_GOLD_STORAGE:
        // A drag's accept or refuse cursor need not be restored here, since GmGoldIconDragEnd sets
        // the cursor from the gold held by then.
        if (!FrameGetGlobalCounter())
            GmGoldIconSetCursor(hdr->frameId, hdr->styles);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Works in two steps: the first switch creates or deletes the state, the second handles messages
// that need it. After a destroy the state reads null, so the second switch is not entered and the
// default handler finishes the message.
int GmGoldProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        GmGoldCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        if (GmGoldState* s = GmGoldGet(hdr)) {
            if (s->imageList)
                HandleClose(s->imageList);
            delete s;
            *hdr->param = nullptr;
        }
        break;
    default:
        break;
    }
    GmGoldState* s = GmGoldGet(hdr);
    if (!s)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    // The amount is passed by value and works with every style, but a display that follows carried
    // or stored gold replaces it at its next matching broadcast.
    case GM_GOLD_MSG_SET_AMOUNT:
        GmGoldShow(s, hdr->styles, (uint32_t)param1);
        return 1;
    case ITEM_UI_GOLD:
    case ITEM_UI_GOLD_STORAGE:
        GmGoldOnBroadcast(s, hdr->styles, hdr->msgId, reinterpret_cast<const uint32_t*>(param1));
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        GmGoldLayout(s, hdr->styles, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY:
        GmGoldSize(s, hdr->styles, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The icon notifies this display, which is its parent; the drop result is passed one level
        // up under the same notification number. Other notifications go to the default handler.
        if (n && n->notifyId == GM_GOLD_NOTIFY_DRAG_END &&
            (n->childId == GM_GOLD_CHILD_GOLD_ICON || n->childId == GM_GOLD_CHILD_PLATINUM_ICON)) {
            FrameNotify(s->frameId, GM_GOLD_NOTIFY_DRAG_END, n->param1, 0);
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
