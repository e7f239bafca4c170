// Item icon control.
//
// Class resources.  The first frame of the procedure (frame message 5)
// makes the image lists of the control's art: the frame and state-overlay
// cells (52 x 64), the key labels (24 x 24), the digits and mark A (20 x
// 20), mark B, and the generic item icon's material.  The last frame's end
// (message 6) releases them.
//
// Layout.  Every piece is placed in a design box of 52 x 64 units that is
// scaled to the control's drawn height (one unit = height / 64): the frame
// and the state overlay cover the box, the icon sits inside the frame, the
// key label and the marks in the upper corners and the four digit places
// along the lower edge, 12 units apart.
//
// Content.  Every content update rebuilds the pieces of the layers it asks
// for: frame (1), icon (2), state overlay (4), marks and key label (5),
// digits (6).  The icon's material is made from the icon cache's texture of
// the item's kind at each update and released after it.
//
// Fetch overlay.  While the item's model file is missing from the archive
// a fetch overlay (child 0) covers the icon; it polls the archive every
// 0.1 s and, once the file is there, fades out over 0.75 s, destroys itself
// and tells the control to redraw.
#include "qv/ui/game/controls/gmctlitemimage.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "qv/composite/composite.h"
#include "qv/const/constitempvp.h"
#include "qv/item/cli/itemcli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmtipitem.h"
#include "qv/ui/uiicon.h"

namespace {

// The LAYER values are bit numbers, not masks: ItemImageDraw tests layer 4 as 1u << 4, which is
// 0x10 in the update's layer mask. The ART values are archive file ids that ArchiveFileIdToPath
// turns into paths.
enum : unsigned {
    ITEM_IMAGE_ART_FRAME = 108152,
    ITEM_IMAGE_ART_KEYS = 143031,
    ITEM_IMAGE_ART_GENERIC = 197730,
    ITEM_IMAGE_ART_STATE = 108154,
    ITEM_IMAGE_ART_DIGITS = 107278,
    ITEM_IMAGE_ART_MARK_B = 337391,
    ITEM_IMAGE_ART_FETCH = 257172,
    // Mark A has no art of its own. It is cell 11 of the digit sheet, beyond cells 0 to 9 that the
    // count digits use directly as cell numbers.
    ITEM_IMAGE_MARK_A_CELL = 11,
    ITEM_IMAGE_PREF_RARITY = 88,
    ITEM_IMAGE_TEXTURE_FLAGS = 48,      // art textures: full detail, one level
    ITEM_IMAGE_TEX_OP = 7,              // blended over what lies below
    ITEM_IMAGE_LIST_TEX_FLAGS = 18,     // the renderer's texture arguments of a blended layer
    ITEM_IMAGE_ICON_BLENDED = 1,        // UiIconFrameCreate: the blended variant
    ITEM_IMAGE_LAYER_FRAME = 1,
    ITEM_IMAGE_LAYER_ICON = 2,
    ITEM_IMAGE_LAYER_STATE = 4,
    ITEM_IMAGE_LAYER_MARKS = 5,
    ITEM_IMAGE_LAYER_DIGITS = 6,
    ITEM_IMAGE_TIP_FLAGS = 0xFF,
    ITEM_IMAGE_FETCH_TIMER = 0,
    ITEM_IMAGE_MSG_STATE = 0x7F00,     // private: param2 receives the state (the tests' reader)
};

const float ITEM_IMAGE_FETCH_POLL = 0.1f;
const float ITEM_IMAGE_FETCH_FADE = 0.75f;
const float ITEM_IMAGE_DESIGN_HEIGHT = 64.0f;

// Rectangles of the pieces in the 52 x 64 design box (y upwards).
const FrameRectF ITEM_IMAGE_BOX_FRAME = {0, 0, 52, 64};
// The fields run x0, y0, x1, y1, so the icon is 44 by 44 units, 4 in from the left and 10 up from
// the lower edge. The fetch overlay is placed on the same box.
const FrameRectF ITEM_IMAGE_BOX_ICON = {4, 10, 48, 54};
const FrameRectF ITEM_IMAGE_BOX_KEY = {0, 40, 24, 64};
const FrameRectF ITEM_IMAGE_BOX_MARK_A = {32, 44, 52, 64};
// At 28 by 28 units mark B is larger than mark A, and it starts at x = 24, exactly where the key
// label's box ends.
const FrameRectF ITEM_IMAGE_BOX_MARK_B = {24, 36, 52, 64};
const FrameRectF ITEM_IMAGE_BOX_DIGIT = {4, 2, 24, 22};
// The step is smaller than the 20 unit width of a digit box, so neighbouring digit cells overlap
// by 8 units.
const float ITEM_IMAGE_DIGIT_STEP = 12.0f;

// These handles are shared by every control of the class and belong to the class, not to a
// control. Any of them can be null when its art could not be made, so users test them before
// drawing.
HFrameImageList s_itemImageFrames;
HFrameImageList s_itemImageStates;
HFrameImageList s_itemImageKeys;
HFrameImageList s_itemImageDigits;
HFrameImageList s_itemImageMarkB;
HGrTexture s_itemImageGeneric;
HFrameImageList s_itemFetchArt;

// One per control, owned by the frame's data slot from the create message to the destroy message.
// An item is present only when m_itemId is non-zero and m_type is below GM_CTL_ITEM_TYPES; the
// defaults therefore mean an empty control with no count override.
struct ItemImageState {
    unsigned m_frameId = 0;
    uint32_t m_flags = 0;
    unsigned m_keyCode = 0;
    uint32_t m_itemId = 0;
    float m_size[2] = {1.0f, 1.0f};
    uint32_t m_pvpIndex = 0;
    uint32_t m_countOverride = GM_CTL_ITEM_COUNT_NONE;
    uint32_t m_type = GM_CTL_ITEM_TYPES;
    GmCtlItemDrawn m_drawn = {};
};

// State of one fetch overlay. m_create is a copy, because the creator passes a record that lives
// on its stack. m_arrived goes from false to true once and stops the polling from reporting the
// file twice.
struct ItemFetchState {
    unsigned m_frameId = 0;
    GmCtlItemFetchCreate m_create = {};
    bool m_arrived = false;
};

// w and h are the size of one cell, artW and artH that of the whole sheet. The count has to fit
// the sheet: 24 x 24 cells in 128 x 128 art give 5 columns and 5 rows, hence 25 key cells.
HFrameImageList ItemImageList(unsigned fileId, unsigned w, unsigned h, unsigned artW, unsigned artH, unsigned count,
                              unsigned format = 17, unsigned texFlags = ITEM_IMAGE_LIST_TEX_FLAGS) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return FrameImageListCreate(format, ITEM_IMAGE_TEX_OP, texFlags, Coord2u{w, h}, Coord2u{artW, artH}, path,
                                count);
}

// Takes the address of the handle so that it can null it. A second call then does nothing, and
// ItemImageAddCell skips a list that has been released.
void ItemImageCloseList(HFrameImageList* list) {
    if (*list) {
        HandleClose(*list);
        *list = nullptr;
    }
}

// Runs once for the class, before any control draws. The digit sheet holds 6 columns and 3 rows of
// 20 x 20 cells in 128 x 64 art, which makes its 18 cells.
void ItemImageClassInit() {
    s_itemImageFrames = ItemImageList(ITEM_IMAGE_ART_FRAME, 52, 64, 128, 128, 4);
    s_itemImageStates = ItemImageList(ITEM_IMAGE_ART_STATE, 52, 64, 128, 128, 4);
    s_itemImageKeys = ItemImageList(ITEM_IMAGE_ART_KEYS, 24, 24, 128, 128, 25);
    s_itemImageDigits = ItemImageList(ITEM_IMAGE_ART_DIGITS, 20, 20, 128, 64, 18);
    s_itemImageMarkB = ItemImageList(ITEM_IMAGE_ART_MARK_B, 32, 32, 32, 32, 1);
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(ITEM_IMAGE_ART_GENERIC, path);
    s_itemImageGeneric = GrTextureCreateFromFile(path, ITEM_IMAGE_TEXTURE_FLAGS);
}

void ItemImageClassEnd() {
    ItemImageCloseList(&s_itemImageFrames);
    ItemImageCloseList(&s_itemImageStates);
    ItemImageCloseList(&s_itemImageKeys);
    ItemImageCloseList(&s_itemImageDigits);
    ItemImageCloseList(&s_itemImageMarkB);
    if (s_itemImageGeneric) {
        HandleClose(s_itemImageGeneric);
        s_itemImageGeneric = nullptr;
    }
}

// Returns null when the frame has no slot or its create message made no state, so each message
// handler tests the result before using it.
ItemImageState* ItemImageGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ItemImageState*>(*hdr->param) : nullptr;
}

// Both halves are needed: ItemImageSetItem zeroes the id of a refused item but still stores its
// kind, and a cleared control has kind GM_CTL_ITEM_TYPES.
bool ItemImageHasItem(const ItemImageState* s) {
    return s->m_itemId != 0 && s->m_type < GM_CTL_ITEM_TYPES;
}

// The item's flag word: rarity and the like.
uint32_t ItemImageItemFlags(const ItemImageState* s) {
    // Unlocks, and ids that their table does not know, give 0, which GmCtlItemRarityColor turns
    // into plain white. Both lookups are guarded by a range or validity test first.
    switch (s->m_type) {
        case GM_CTL_ITEM_TYPE_ITEM:
            return ItemCliValidate(s->m_itemId) ? ItemCliGetData(s->m_itemId).flags : 0;
        case GM_CTL_ITEM_TYPE_PVP:
            return s->m_itemId < ITEM_PVP_ITEM_COUNT ? ConstItemPvpGet(s->m_itemId)->itemFlags : 0;
        default: return 0;
    }
}

// The model file of the item (0: none known).
uint32_t ItemImageModelFile(uint32_t itemId, uint32_t type) {
    // A result of 0 has two uses: ItemImageDraw then creates no fetch overlay, and
    // ItemImageSetItem refuses a PvP item.
    switch (type) {
        case GM_CTL_ITEM_TYPE_ITEM: {
            if (!ItemCliValidate(itemId))
                return 0;
            const ItemCliData& data = ItemCliGetData(itemId);
            // For a composite item the file id in the item data is not the model file itself; it
            // is the key from which the composite code finds the geometry file.
            return (data.flags & ITEM_FLAG_COMPOSITE) ? CompositeGetItemGeometry(data.fileId) : data.fileId;
        }
        case GM_CTL_ITEM_TYPE_PVP:
            return itemId < ITEM_PVP_ITEM_COUNT ? ConstItemPvpGet(itemId)->fileId : 0;
        // An unlock record names no model file (its words hold what the
        // PvP lists filter by), so there is nothing to fetch.
        case GM_CTL_ITEM_TYPE_UNLOCK: return 0;
        default: return 0;
    }
}

unsigned ItemImageCount(const ItemImageState* s) {
    // The override wins even when no item is set, and an override of 0 counts as a real value.
    // Only GM_CTL_ITEM_COUNT_NONE falls through to the item's own quantity.
    if (s->m_countOverride != GM_CTL_ITEM_COUNT_NONE)
        return s->m_countOverride;
    if (!ItemImageHasItem(s))
        return 0;
    // PvP items and unlocks do not stack. A count of 1 yields no digits, so they show a number
    // only through an override.
    if (s->m_type != GM_CTL_ITEM_TYPE_ITEM)
        return 1;
    return ItemCliValidate(s->m_itemId) ? ItemCliGetItemQuantity(s->m_itemId) : 0;
}

// dx is in design units and is added before scaling. At a drawn height of 128 the unit is 2, so
// the second digit (dx = 12) spans x = (4 + 12) * 2 = 32 to (24 + 12) * 2 = 72.
FrameRectF ItemImageScaled(const FrameRectF& box, float unit, float dx = 0.0f) {
    return FrameRectF{(box.x0 + dx) * unit, box.y0 * unit, (box.x1 + dx) * unit, box.y1 * unit};
}

// Reads the item, kind and override from the state, so callers store the new values first and call
// this last.
void ItemImageRefreshTip(ItemImageState* s) {
    // GM_CTL_ITEM_FLAG_NO_TIP is two bits, 0x400 and 0x8, and 0x8 is also GM_CTL_ITEM_FLAG_DIMMED.
    // The comparison with the full value keeps a control that is merely dimmed from losing its
    // tip.
    if ((s->m_flags & GM_CTL_ITEM_FLAG_NO_TIP) == GM_CTL_ITEM_FLAG_NO_TIP)
        return;
    if (!ItemImageHasItem(s)) {
        FrameClearTip(s->m_frameId);
        return;
    }
    switch (s->m_type) {
        case GM_CTL_ITEM_TYPE_ITEM:
            // An overridden count needs the tip that carries a quantity; the other one is given
            // only the item id. This is why changing the override must refresh the tip too.
            if (s->m_countOverride != GM_CTL_ITEM_COUNT_NONE) {
                const GmTipItemQuantityCreate tip = {s->m_itemId, s->m_countOverride, ITEM_IMAGE_TIP_FLAGS};
                FrameSetTip(s->m_frameId, 0, GmTipItemQuantityProc, &tip, sizeof(tip));
            } else {
                const GmTipItemCreate tip = {s->m_itemId, ITEM_IMAGE_TIP_FLAGS};
                FrameSetTip(s->m_frameId, 0, GmTipItemProc, &tip, sizeof(tip));
            }
            break;
        case GM_CTL_ITEM_TYPE_PVP: {
            const GmTipItemPvpCreate tip = {s->m_itemId, ITEM_IMAGE_TIP_FLAGS};
            FrameSetTip(s->m_frameId, 0, GmTipItemPvpProc, &tip, sizeof(tip));
            break;
        }
        default: {
            const GmTipItemUnlockCreate tip = {s->m_itemId, ITEM_IMAGE_TIP_FLAGS};
            FrameSetTip(s->m_frameId, 0, GmTipItemUnlockProc, &tip, sizeof(tip));
            break;
        }
    }
}

// The icon texture of the item (a new reference), or null.
HGrTexture ItemImageIconTexture(const ItemImageState* s) {
    // The shared generic texture is duplicated so that the caller can close whatever it gets,
    // without asking which branch it came from, and the class keeps its own handle.
    if (s->m_flags & GM_CTL_ITEM_FLAG_GENERIC_ICON) {
        return s_itemImageGeneric ? static_cast<HGrTexture>(HandleDuplicate(s_itemImageGeneric)) : nullptr;
    }
    switch (s->m_type) {
        case GM_CTL_ITEM_TYPE_ITEM: return UiIconGetItemIcon(s->m_itemId);
        // The PvP icon depends on the pair of item id and m_pvpIndex. ItemImageDropIcon has to
        // name the same pair to drop the same icon.
        case GM_CTL_ITEM_TYPE_PVP: return UiIconGetPvpItemIcon(s->m_itemId, s->m_pvpIndex);
        default: return UiIconGetUnlockIcon(s->m_itemId);
    }
}

// Adds one cell as a model in the given layer. Without a colour, or with alpha 255, the model
// keeps what it was created with. The model handle is needed only for these two settings and is
// closed here.
void ItemImageAddCell(unsigned frameId, const FrameRectF& rect, HFrameImageList list, unsigned cell, unsigned layer,
                      const uint32_t* colour = nullptr, unsigned alpha = 255) {
    if (!list)
        return;
    HGrModel model = nullptr;
    FrameAddContentModel(frameId, &rect, list, cell, layer, &model);
    if (!model)
        return;
    if (colour)
        GrModelSetColor(model, colour);
    if (alpha != 255)
        GrModelSetAlpha(model, alpha);
    HandleClose(model);
}

// Works out the full look of the control on every call, but adds models only for the layers named
// in the mask. The record kept in m_drawn is thus complete even when an update asks for a single
// layer.
void ItemImageDraw(ItemImageState* s, const FrameContentRecord* record) {
    const unsigned mask = record->layerMask;
    // Only the height sets the scale; the width of the record is not used, so the pieces keep
    // their proportions in a control of another shape.
    const float unit = record->height / ITEM_IMAGE_DESIGN_HEIGHT;
    const bool hasItem = ItemImageHasItem(s);
    GmCtlItemDrawn drawn = {};
    drawn.keyCell = -1;

    // Frame.
    drawn.frameShown = !(s->m_flags & (GM_CTL_ITEM_FLAG_NO_FRAME_A | GM_CTL_ITEM_FLAG_NO_FRAME_B));
    // The alternative frame takes precedence over the pushed one. With both flags set the cell is
    // 2, not 3.
    drawn.frameCell = (s->m_flags & GM_CTL_ITEM_FLAG_ALT_FRAME) ? 2 : (s->m_flags & GM_CTL_ITEM_FLAG_PUSHED) ? 3 : 0;
    drawn.frameColor = 0xFFFFFFFFu;
    // The rarity colour goes only on the normal frame, cell 0. The pushed and alternative frames
    // stay white whatever the item is.
    if (PrefGetFlag(ITEM_IMAGE_PREF_RARITY) && hasItem && drawn.frameCell == 0)
        drawn.frameColor = GmCtlItemRarityColor(ItemImageItemFlags(s));
    if (drawn.frameShown && (mask & (1u << ITEM_IMAGE_LAYER_FRAME)))
        ItemImageAddCell(s->m_frameId, ItemImageScaled(ITEM_IMAGE_BOX_FRAME, unit), s_itemImageFrames,
                         drawn.frameCell, ITEM_IMAGE_LAYER_FRAME, &drawn.frameColor);

    // State overlay.
    drawn.stateCell = (s->m_flags & GM_CTL_ITEM_FLAG_PUSHED)      ? 3
                      : (s->m_flags & GM_CTL_ITEM_FLAG_DIMMED)    ? 2
                      : (s->m_flags & GM_CTL_ITEM_FLAG_HIGHLIGHT) ? 1
                                                                  : 0;
    if (mask & (1u << ITEM_IMAGE_LAYER_STATE))
        ItemImageAddCell(s->m_frameId, ItemImageScaled(ITEM_IMAGE_BOX_FRAME, unit), s_itemImageStates,
                         drawn.stateCell, ITEM_IMAGE_LAYER_STATE);

    if (hasItem) {
        // Icon.
        drawn.iconShown = true;
        drawn.iconAlpha = (s->m_flags & GM_CTL_ITEM_FLAG_DIMMED) ? 192 : 255;
        if (mask & (1u << ITEM_IMAGE_LAYER_ICON)) {
            HGrTexture texture = ItemImageIconTexture(s);
            // A missing icon leaves the layer empty and does not stop the rest of the drawing. The
            // warning uses the once-only log call because this code runs on every content update.
            if (!texture) {
                LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GmCtlItemImage: no icon for item %u (kind %u)",
                            s->m_itemId, s->m_type);
            } else {
                // One image of the icon over the texture, blended.
                HFrameImageList icon = UiIconFrameCreate(texture, ITEM_IMAGE_ICON_BLENDED);
                // The texture handle is closed as soon as the list has been asked for, on success
                // and on failure alike, so no path below has to remember it.
                HandleClose(texture);
                if (icon) {
                    ItemImageAddCell(s->m_frameId, ItemImageScaled(ITEM_IMAGE_BOX_ICON, unit), icon, 0,
                                     ITEM_IMAGE_LAYER_ICON, nullptr, drawn.iconAlpha);
                    HandleClose(icon);
                }
            }
        }
        // Marks.
        if (s->m_flags & GM_CTL_ITEM_FLAG_MARK_B)
            drawn.mark = 5;
        else if (s->m_flags & GM_CTL_ITEM_FLAG_MARK_A)
            drawn.mark = 4;
        if (mask & (1u << ITEM_IMAGE_LAYER_MARKS)) {
            if (drawn.mark == 5)
                ItemImageAddCell(s->m_frameId, ItemImageScaled(ITEM_IMAGE_BOX_MARK_B, unit), s_itemImageMarkB, 0,
                                 ITEM_IMAGE_LAYER_MARKS);
            else if (drawn.mark == 4)
                ItemImageAddCell(s->m_frameId, ItemImageScaled(ITEM_IMAGE_BOX_MARK_A, unit), s_itemImageDigits,
                                 ITEM_IMAGE_MARK_A_CELL, ITEM_IMAGE_LAYER_MARKS);
        }
    }

    // Key label.
    drawn.keyCell = GmCtlItemKeyCell(s->m_keyCode);
    if (drawn.keyCell >= 0 && (mask & (1u << ITEM_IMAGE_LAYER_MARKS)))
        ItemImageAddCell(s->m_frameId, ItemImageScaled(ITEM_IMAGE_BOX_KEY, unit), s_itemImageKeys,
                         (unsigned)drawn.keyCell, ITEM_IMAGE_LAYER_MARKS);

    // Stack count.
    if ((s->m_flags & GM_CTL_ITEM_FLAG_COUNT) && hasItem) {
        drawn.digitCount = GmCtlItemCountDigits(ItemImageCount(s), drawn.digits);
        if (mask & (1u << ITEM_IMAGE_LAYER_DIGITS))
            for (unsigned i = 0; i < drawn.digitCount; ++i)
                ItemImageAddCell(s->m_frameId, ItemImageScaled(ITEM_IMAGE_BOX_DIGIT, unit, ITEM_IMAGE_DIGIT_STEP * i),
                                 s_itemImageDigits, drawn.digits[i], ITEM_IMAGE_LAYER_DIGITS);
    }
    s->m_drawn = drawn;

    // The fetch overlay while the model file is missing.
    if (hasItem && !FrameGetChild(s->m_frameId, GM_CTL_ITEM_CHILD_FETCH)) {
        const uint32_t file = ItemImageModelFile(s->m_itemId, s->m_type);
        if (file && !ArchiveFileExists(nullptr, file, 0)) {
            GmCtlItemFetchCreate create = {s->m_itemId, s->m_type, file};
            if (const unsigned fetch =
                    FrameCreate(s->m_frameId, 128, GM_CTL_ITEM_CHILD_FETCH, GmCtlItemFetchProc, &create, nullptr)) {
                FrameSetLayer(fetch, 1);
                // The overlay lies over the icon; its mouse flags are set here so that this stays
                // a matter for the control beneath and not for the overlay's own procedure.
                FrameSetMouseFlags(fetch, 0, 0xFFFFFFFFu);
                FrameRectF rect = ItemImageScaled(ITEM_IMAGE_BOX_ICON, unit);
                // With y running upwards, x0 and y0 are the lower left corner of the icon box. At
                // a height of 64 the overlay is put at (4, 10) with a size of 44 by 44.
                const FramePointF position = {rect.x0, rect.y0};
                const FrameSizeF size = {rect.x1 - rect.x0, rect.y1 - rect.y0};
                FrameSetPlacement(fetch, &position, &size);
            }
        }
    }
}

// Removes the icon of the current item from the icon cache, so that the next content update has it
// made anew. The cases mirror those of ItemImageIconTexture.
void ItemImageDropIcon(const ItemImageState* s) {
    if (!ItemImageHasItem(s))
        return;
    switch (s->m_type) {
        case GM_CTL_ITEM_TYPE_ITEM: UiIconDropItem(s->m_itemId); break;
        case GM_CTL_ITEM_TYPE_PVP: UiIconDropPvpItem(s->m_itemId, s->m_pvpIndex); break;
        default: UiIconDropUnlock(s->m_itemId); break;
    }
}

void ItemImageDestroyFetch(ItemImageState* s) {
    if (const unsigned fetch = FrameGetChild(s->m_frameId, GM_CTL_ITEM_CHILD_FETCH))
        FrameDestroy(fetch);
}

// The single way to change the item, used by the create message and message 75. A null set clears
// the control. The count override is not touched, so it carries over to the next item until
// message 72 changes it.
void ItemImageSetItem(ItemImageState* s, const GmCtlItemSet* set) {
    uint32_t item = set ? set->itemId : 0;
    const uint32_t type = set ? set->kind : GM_CTL_ITEM_TYPES;
    if (item && type >= GM_CTL_ITEM_TYPES) {
        AssertFail("m_type < GM_CTL_ITEM_TYPES", __FILE__, __LINE__);
        item = 0;
    }
    // ItemImageModelFile returns 0 both for an id beyond the PvP table and for an entry without a
    // file, so one test covers both cases.
    if (item && type == GM_CTL_ITEM_TYPE_PVP && !ItemImageModelFile(item, type)) {
        // An index beyond the table or a PvP item without a model shows nothing.
        LogMsg(LOG_SEVERITY_NOTE, "GmCtlItemImage: PvP item %u has no model file; no item shown", item);
        item = 0;
    }
    // Unlock ids are checked here because the icon and tip code for unlocks passes them on without
    // a range test. Ids of kind 0 are not checked here; their users call ItemCliValidate each
    // time.
    if (item && type == GM_CTL_ITEM_TYPE_UNLOCK && item >= ITEM_PVP_UNLOCK_COUNT) {
        LogMsg(LOG_SEVERITY_WARNING, "GmCtlItemImage: unlock %u beyond the table; no item shown", item);
        item = 0;
    }
    s->m_pvpIndex = set ? set->pvpIndex : 0;
    s->m_itemId = item;
    s->m_type = type;
    FrameInvalidate(s->m_frameId);
    // An existing overlay waits for the previous item's file, so it has to go. If the new item's
    // file is missing as well, the next content update creates a fresh one.
    ItemImageDestroyFetch(s);
    ItemImageRefreshTip(s);
}

}  // namespace

// ---- rules ----

int GmCtlItemKeyCell(unsigned keyCode) {
    // Codes 49 to 57 give cells 0 to 8, and 48 gives cell 9, so the digit 0 comes after 9 on the
    // sheet. Codes 96 to 104 share cells 0 to 8; codes 32 to 43 give cells 10 to 21, for example
    // 35 gives 13.
    if (keyCode >= 49 && keyCode <= 57)
        return (int)(keyCode - 49);
    if (keyCode == 48 || keyCode == 95)
        return 9;
    if (keyCode >= 32 && keyCode <= 43)
        return (int)(keyCode - 32 + 10);
    if (keyCode >= 96 && keyCode <= 104)
        return (int)(keyCode - 96);
    return -1;
}

unsigned GmCtlItemCountDigits(unsigned count, unsigned digits[4]) {
    // Four places are all there is, so larger counts show as 9999.
    if (count > 9999)
        count = 9999;
    // Each place is tested against the whole count, so inner zeros are kept: 1005 gives 1, 0, 0,
    // 5. The last test is count > 1, so counts of 0 and 1 give no digits at all. Entries past the
    // returned number are not written.
    unsigned n = 0;
    if (count >= 1000)
        digits[n++] = count / 1000 % 10;
    if (count >= 100)
        digits[n++] = count / 100 % 10;
    if (count > 9)
        digits[n++] = count / 10 % 10;
    if (count > 1)
        digits[n++] = count % 10;
    return n;
}

uint32_t GmCtlItemRarityColor(uint32_t itemFlags) {
    // The order decides when several bits are set. The pair of bits must be tested before 0x10
    // alone, or it would never be reached; a word of 0x420000 gives 0xFFAF78FF because 0x400000 is
    // tested before 0x20000.
    if ((itemFlags & 0x10) && (itemFlags & 0x10000000))
        return 0xFFED1C24u;
    if (itemFlags & 0x10)
        return 0xFF00FF00u;
    if (itemFlags & 0x400000)
        return 0xFFAF78FFu;
    if (itemFlags & 0x20000)
        return 0xFFFFD232u;
    return 0xFFFFFFFFu;
}

bool GmCtlItemGetDrawn(unsigned frameId, GmCtlItemDrawn* out) {
    // The class test matters: only this control's procedure is known to answer the private message
    // by writing a state pointer through param2.
    if (!FrameIsValid(frameId) || !FrameHasClass(frameId, GmCtlItemImageProc))
        return false;
    ItemImageState* s = nullptr;
    // The pointer received is the live state, still owned by the control, so the record is copied
    // out at once and the pointer is not kept.
    FrameSendMessage(frameId, ITEM_IMAGE_MSG_STATE, 0, (uintptr_t)&s);
    if (!s)
        return false;
    *out = s->m_drawn;
    return true;
}

// ---- the frame procedures ----

int GmCtlItemImageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED:
            ItemImageClassInit();
            return 0;
        case FRAME_MSG_CLASS_RELEASED:
            ItemImageClassEnd();
            return 0;
        // A slot that is already filled is left alone, since overwriting it would leak the first
        // state. If the allocation fails the slot stays null and the later messages find no state.
        case FRAME_MSG_CREATE: {
            if (!hdr->param)
                break;
            if (*hdr->param) {
                AssertFail("!*hdr.param", __FILE__, __LINE__);
                break;
            }
            ItemImageState* s = new (std::nothrow) ItemImageState();
            if (!s)
                break;
            s->m_frameId = hdr->frameId;
            *hdr->param = s;
            // param1 points to the creator's pointer, not to the record itself, hence the double
            // indirection. A null record leaves an empty control.
            const GmCtlItemCreate* create = param1 ? *reinterpret_cast<const GmCtlItemCreate* const*>(param1) : nullptr;
            if (create) {
                // The flags must be stored before ItemImageSetItem, which sets the tip and looks
                // at the no-tip bits. m_frameId is set earlier for the same reason.
                s->m_flags = create->flags;
                const GmCtlItemSet set = {create->pvpIndex, create->itemId, create->kind};
                ItemImageSetItem(s, &set);
            }
            break;
        }
        case FRAME_MSG_DESTROY:
            if (ItemImageState* s = ItemImageGet(hdr)) {
                delete s;
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
            ItemImageState* s = ItemImageGet(hdr);
            if (record && s)
                ItemImageDraw(s, record);
            break;
        }
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (n && n->childId == GM_CTL_ITEM_CHILD_FETCH && n->notifyId == GM_CTL_ITEM_FETCH_NOTIFY_ARRIVED) {
                // The icon made while the model was missing is the stand-in:
                // drawn again from the file that came.
                if (ItemImageState* s = ItemImageGet(hdr))
                    ItemImageDropIcon(s);
                // The cached icon is dropped before the redraw is requested, so that the redraw
                // cannot pick up the old one.
                FrameInvalidate(hdr->frameId);
                return 1;
            }
            break;
        }
        // Answers with the size from message 76, which is 1 by 1 until one has been set.
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            ItemImageState* s = ItemImageGet(hdr);
            if (query && query->result && s)
                *query->result = FrameSizeF{s->m_size[0], s->m_size[1]};
            return 1;
        }
        case FRAME_MSG_CLIENT_CHANGED:
            // Every piece is scaled from the drawn height, so a change of the client area makes
            // all of the placed models out of date.
            FrameInvalidate(hdr->frameId);
            break;
        // Returns 1 even when there is no state or no param2, and then writes nothing. Callers
        // should initialise their variable. Message 71 behaves the same way.
        case GM_CTL_ITEM_MSG_GET_ITEM:
            if (ItemImageState* s = ItemImageGet(hdr))
                if (param2)
                    *reinterpret_cast<unsigned*>(param2) = s->m_itemId;
            return 1;
        case ITEM_IMAGE_MSG_STATE:
            // The state, for the tests' reader.
            if (param2)
                *reinterpret_cast<ItemImageState**>(param2) = ItemImageGet(hdr);
            return 1;
        case GM_CTL_ITEM_MSG_GET_COUNT:
            if (ItemImageState* s = ItemImageGet(hdr))
                if (param2)
                    *reinterpret_cast<unsigned*>(param2) = ItemImageCount(s);
            return 1;
        case GM_CTL_ITEM_MSG_SET_COUNT:
            if (ItemImageState* s = ItemImageGet(hdr)) {
                const uint32_t count = (uint32_t)param1;
                // Checked before it is stored, so a refused count such as 251 leaves the old
                // override in place and returns 0. The value for none is far above the limit and
                // needs its own exception.
                if (count > ITEM_STACK_SIZE_MAX && count != GM_CTL_ITEM_COUNT_NONE) {
                    AssertFail("m_stackCountOverride <= ITEM_STACK_SIZE_MAX || m_stackCountOverride == (unsigned)-1",
                               __FILE__, __LINE__);
                    return 0;
                }
                s->m_countOverride = count;
                FrameInvalidate(hdr->frameId);
                ItemImageRefreshTip(s);
            }
            return 1;
        case GM_CTL_ITEM_MSG_SET_FLAGS:
            if (ItemImageState* s = ItemImageGet(hdr)) {
                // Replaces the whole flag word. To change one flag the sender has to pass all the
                // others again.
                s->m_flags = (uint32_t)param1;
                FrameInvalidate(hdr->frameId);
            }
            return 1;
        case GM_CTL_ITEM_MSG_SET_KEY:
            if (ItemImageState* s = ItemImageGet(hdr)) {
                s->m_keyCode = (unsigned)param1;
                FrameInvalidate(hdr->frameId);
            }
            return 1;
        case GM_CTL_ITEM_MSG_SET_ITEM:
            if (ItemImageState* s = ItemImageGet(hdr))
                ItemImageSetItem(s, reinterpret_cast<const GmCtlItemSet*>(param1));
            return 1;
        case GM_CTL_ITEM_MSG_SET_SIZE:
            if (ItemImageState* s = ItemImageGet(hdr)) {
                // The two floats are copied, and the relayout makes the frame system ask for the
                // size again. A null param1 changes nothing.
                if (const float* size = reinterpret_cast<const float*>(param1)) {
                    s->m_size[0] = size[0];
                    s->m_size[1] = size[1];
                    FrameRelayout(hdr->frameId);
                }
            }
            return 1;
        default:
            break;
    }
    // Cases that break instead of returning also pass through the default procedure, create and
    // destroy included.
    return FrameDefProc(hdr, param1, param2);
}

int GmCtlItemFetchProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED:
            s_itemFetchArt = ItemImageList(ITEM_IMAGE_ART_FETCH, 56, 56, 64, 64, 1, 19);
            return 0;
        case FRAME_MSG_CLASS_RELEASED:
            ItemImageCloseList(&s_itemFetchArt);
            return 0;
        case FRAME_MSG_CREATE: {
            if (!hdr->param || *hdr->param)
                break;
            ItemFetchState* f = new (std::nothrow) ItemFetchState();
            if (!f)
                break;
            f->m_frameId = hdr->frameId;
            if (const GmCtlItemFetchCreate* create =
                    param1 ? *reinterpret_cast<const GmCtlItemFetchCreate* const*>(param1) : nullptr)
                f->m_create = *create;
            *hdr->param = f;
            // The first archive check comes one poll interval after creation; from then on each
            // timer message that finds no file sets the timer again.
            FrameSetTimer(hdr->frameId, ITEM_IMAGE_FETCH_TIMER, ITEM_IMAGE_FETCH_POLL);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (hdr->param && *hdr->param) {
                delete static_cast<ItemFetchState*>(*hdr->param);
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_TIMER: {
            ItemFetchState* f = hdr->param ? static_cast<ItemFetchState*>(*hdr->param) : nullptr;
            if (!f || f->m_arrived)
                break;
            // A file id of 0 counts as arrived, so an overlay with nothing to wait for goes away
            // at its first poll instead of polling for ever.
            if (!f->m_create.fileId || ArchiveFileExists(nullptr, f->m_create.fileId, 0)) {
                f->m_arrived = true;
                // The fade takes over the destruction of the frame and no new timer is set. The
                // parent is told at once, so it redraws the icon beneath while the overlay is
                // still fading.
                FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, ITEM_IMAGE_FETCH_FADE, FRAME_FADE_DESTROY);
                FrameNotify(hdr->frameId, GM_CTL_ITEM_FETCH_NOTIFY_ARRIVED, f->m_create.itemId, 0);
            } else {
                FrameSetTimer(hdr->frameId, ITEM_IMAGE_FETCH_TIMER, ITEM_IMAGE_FETCH_POLL);
            }
            return 1;
        }
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
            // The overlay has one piece in layer 0, stretched over its whole area. It passes no
            // model pointer, so there is no handle to close.
            if (record && (record->layerMask & 1u) && s_itemFetchArt) {
                const FrameRectF rect = {0, 0, record->width, record->height};
                FrameAddContentModel(hdr->frameId, &rect, s_itemFetchArt, 0, 0, nullptr);
            }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
