// Weapon-set bar (gmweaponbar.h).
//
// The bar keeps the current set and at most one pending switch: a switch
// request (game message 57) is sent only while none awaits the server's
// answer, and the answer (0x100000E7 the current set changed, 0x100000E8 a
// switch refused) ends it.  0x100000E7 always sets the current set, also
// when the server switched on its own, so the bar never shows a stale set.
// Tiles exist exactly while their preference flag is set and draw
// themselves: one model per tile size of two quads, the tile (background
// halves and the set's item icons, in one material) and the key label.
// The current tile grows to full size and lights its background's second
// half; the others shrink to three quarters, animated over half a second.
#include "qv/ui/game/gmweaponbar.h"

#include <math.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "base/os/win32/osinput.h"
#include "engine/frame/framesys.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/item/cli/itemcli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/game/gmtipitem.h"
#include "qv/ui/uiicon.h"

namespace {

enum : unsigned {
    // Marks that no switch is pending. It is above every valid set index, so it also fails the
    // range checks.
    WEAPON_NO_SET = (unsigned)-1,
    WEAPON_TEX_FLAGS = 16,
    WEAPON_TEX_OP = 7,
    WEAPON_LAYER_FLAGS = 2432,
    WEAPON_LAYER_FLAGS_HIGHLIGHT = 2458,
    WEAPON_MATERIAL_FLAGS = 992,
    WEAPON_SORT_TILE = 11,
    WEAPON_SORT_KEY = 15,
    WEAPON_MODEL_FLAGS = 6,
    WEAPON_MAX_LAYERS = 6,
    WEAPON_QUAD_FVF = 0x101,
    // These four numbers tie two places together: the material names one per layer, and
    // WeaponTileTransforms stores a texture transform under the same number. Both icon layers
    // share number 3.
    WEAPON_TRANSFORM_BG = 0,
    WEAPON_TRANSFORM_HIGHLIGHT = 1,
    WEAPON_TRANSFORM_KEY = 2,
    WEAPON_TRANSFORM_ICON = 3,
    WEAPON_CONTENT_LAYER = 4,
    WEAPON_TILE_MOUSE = 8,
    WEAPON_ITEM_EQUIP_WEAPONS = 0x3,
    WEAPON_TIP_FLAGS = 0xFF,
};

// Share of a tile covered by its neighbour, so n tiles in a row span n - 0.25 * (n - 1) tile
// sides: two tiles take 1.75, four take 3.25.
constexpr float WEAPON_OVERLAP = 0.25f;
// Highlight change per second: a change of 0.25 takes 0.125 seconds.
constexpr float WEAPON_ANIM_RATE = 2.0f;
constexpr float WEAPON_KEY_SCALE = 0.1875f;
constexpr float WEAPON_KEY_INSET = 0.0390625f;

// Background art shared by the tiles. The bar loads it on creation and closes it on destruction;
// tiles borrow it and must not close it.
HGrTexture s_bgTex;

struct WeaponBarState {
    unsigned frameId;
    // The last set confirmed by the client's item data or a server message. A request still under
    // way does not change it, which lets a refusal put the tiles back.
    unsigned current;
    unsigned pending;
};

// One per tile frame, held through the frame's param slot from create to destroy.
struct WeaponTileState {
    unsigned frameId;
    unsigned set;
    // Item ids, first and second item of the set; 0 for an empty place.
    uint32_t items[2];
    // Follows what the bar last told the tile, so it can run ahead of the server while a switch is
    // pending.
    bool current;
    // Frame side divided by GM_WEAPON_TILE_SIZE, refreshed with each content pass and read by the
    // hit test.
    float scale;
    // Drives both the drawn size, as a factor of the frame, and the strength of the lit
    // background. It runs between GM_WEAPON_HIGHLIGHT_OTHER and 1.
    float highlight;
    FrameSizeF size;
    HGrModel model;
    unsigned key;
    // True while the tick message is registered; it keeps registering and unregistering paired.
    bool animating;
};

// The server makes the player's inventory after the heads-up display may
// be up: until then there are no sets to read (set 0, empty).
unsigned WeaponCurrentSet() {
    if (!ItemCliHasLocalInventory())
        return 0;
    const unsigned set = ItemCliGetActiveEquipSet();
    // An active set outside the bar's range counts as set 0, so callers can use the result as an
    // index without a check.
    return set < GM_WEAPON_BAR_SETS ? set : 0;
}

bool WeaponSetShown(unsigned set) {
    return set < GM_WEAPON_BAR_SETS && PrefGetFlag(GM_WEAPON_BAR_PREF_FIRST + set) != 0;
}

// ---- tile model ----

void WeaponQuad(float (*v)[5], float x0, float y0, float x1, float y1) {
    // Each vertex is x, y, z, u, v. The order is lower left, lower right, upper left, upper right;
    // v runs against y, so the top of the picture lands on the upper edge.
    const float q[4][5] = {{x0, y0, 0, 0, 1}, {x1, y0, 0, 1, 1}, {x0, y1, 0, 0, 0}, {x1, y1, 0, 1, 0}};
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned k = 0; k < 5; ++k)
            v[i][k] = q[i][k];
}

HGrGeoset WeaponGeoset(float x0, float y0, float x1, float y1) {
    float vertices[4][5];
    WeaponQuad(vertices, x0, y0, x1, y1);
    // Two triangles share the edge between vertices 1 and 2 and wind the same way. Changing the
    // vertex order in WeaponQuad needs a matching change here.
    uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    return GrGeosetCreate(4, WEAPON_QUAD_FVF, vertices, 6, indices, 0);
}

HGrMaterial WeaponKeyMaterial() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(GM_WEAPON_BAR_ART_KEYS, path);
    HGrTexture texture = GrTextureCreateFromFile(path, WEAPON_TEX_FLAGS);
    if (!texture)
        return nullptr;
    const unsigned op = WEAPON_TEX_OP;
    const uint32_t flags = WEAPON_LAYER_FLAGS;
    const int transform = WEAPON_TRANSFORM_KEY;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &flags, nullptr, &transform, WEAPON_MATERIAL_FLAGS, WEAPON_SORT_KEY);
    // The local handle is given up whether or not the material was made; the caller has only the
    // material to close.
    HandleClose(texture);
    return material;
}

// Stacks the tile's picture in one material: background, lit background, then the icons. Returns
// null without background art, otherwise a handle the caller closes. With only a first item there
// are three layers, with both items four, within the limit of six.
HGrMaterial WeaponTileMaterial(const WeaponTileState* t) {
    if (!s_bgTex)
        return nullptr;
    HGrTexture textures[WEAPON_MAX_LAYERS] = {};
    unsigned ops[WEAPON_MAX_LAYERS] = {};
    uint32_t flags[WEAPON_MAX_LAYERS] = {};
    int transforms[WEAPON_MAX_LAYERS] = {};
    unsigned n = 0;
    auto add = [&](HGrTexture texture, uint32_t layerFlags, int transform) {
        if (n >= WEAPON_MAX_LAYERS) {
            AssertFail("layerCount < MAX_LAYERS", __FILE__, __LINE__);
            return;
        }
        textures[n] = texture;
        ops[n] = WEAPON_TEX_OP;
        flags[n] = layerFlags;
        transforms[n] = transform;
        ++n;
    };
    add(s_bgTex, WEAPON_LAYER_FLAGS, WEAPON_TRANSFORM_BG);
    add(s_bgTex, WEAPON_LAYER_FLAGS_HIGHLIGHT, WEAPON_TRANSFORM_HIGHLIGHT);
    HGrTexture icons[2] = {};
    for (unsigned k = 0; k < 2; ++k) {
        const uint32_t item = t->items[1 - k];    // the second item under the first
        // An empty place, an item the client no longer knows or an icon that can't be had just
        // leaves its layer out; the tile is still drawn.
        if (item && ItemCliValidate(item) && (icons[k] = UiIconGetItemIcon(item)) != nullptr)
            add(icons[k], WEAPON_LAYER_FLAGS, WEAPON_TRANSFORM_ICON);
    }
    HGrMaterial material = GrMaterialCreate(n, textures, ops, flags, nullptr, transforms, WEAPON_MATERIAL_FLAGS,
                                            WEAPON_SORT_TILE);
    // Only the icon handles were obtained here. Closing the background too would take it from the
    // other tiles.
    for (HGrTexture icon : icons)
        if (icon)
            HandleClose(icon);
    return material;
}

// Makes the whole model anew. The old one goes first, so after a failure t->model is null and the
// next content pass tries again.
void WeaponTileBuildModel(WeaponTileState* t) {
    if (t->model) {
        HandleClose(t->model);
        t->model = nullptr;
    }
    HGrGeoset tile = WeaponGeoset(0, 0, GM_WEAPON_TILE_SIZE, GM_WEAPON_TILE_SIZE);
    // The key label sits in the tile's upper left corner.
    HGrGeoset key = WeaponGeoset(2, GM_WEAPON_TILE_SIZE - 2 - GM_WEAPON_KEY_SIZE, 2 + GM_WEAPON_KEY_SIZE,
                                 GM_WEAPON_TILE_SIZE - 2);
    // The order matters: entry 0 is the tile and entry 1 the key label, and
    // WeaponTileRefreshMaterial replaces entry 0 by number.
    HGrMaterial materials[2] = {WeaponTileMaterial(t), WeaponKeyMaterial()};
    if (tile && key && materials[0] && materials[1]) {
        const void* geometries[2] = {tile, key};
        t->model = GrModelCreate(2, geometries, materials, nullptr, nullptr);
        if (t->model)
            GrModelSetFlags(t->model, WEAPON_MODEL_FLAGS);
    }
    // Runs on success and failure alike, so a partly made set of parts does not leak.
    for (HGrMaterial m : materials)
        if (m)
            HandleClose(m);
    if (tile)
        HandleClose(tile);
    if (key)
        HandleClose(key);
}

// Swaps the tile picture after an item or icon change and keeps geometry and key label. Without a
// model there is nothing to do, as the later build reads t->items itself. If no material can be
// made, the old picture stays.
void WeaponTileRefreshMaterial(WeaponTileState* t) {
    if (!t->model)
        return;
    if (HGrMaterial material = WeaponTileMaterial(t)) {
        GrModelSetMaterial(t->model, 0, material);
        HandleClose(material);
    }
}

void WeaponTileTransforms(WeaponTileState* t, float w, float h) {
    if (!t->model)
        return;
    // World: uniform scale about the frame's centre.
    const float k = (w < h ? w : h) * t->highlight / GM_WEAPON_TILE_SIZE;
    // The transform stacks are shared with other drawing, so each push here needs its pop before
    // returning.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 scale = {k, k, 1.0f};
    // Half of the space left by shrinking goes on each side. For a 64 by 64 frame at highlight
    // 0.75 the tile is 48 wide and starts at 8, ending at 56.
    const MathVec3 offset = {(1.0f - t->highlight) * w / 2.0f, (1.0f - t->highlight) * h / 2.0f, 0.0f};
    GrTransformScaleTranslate(GR_TRANSFORM_WORLD, &scale, &offset);
    GrModelStoreWorldTransform(t->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // Texture: the background's left half, its right half, the key's cell
    // and the icons unchanged.
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    const MathVec3 half = {0.5f, 1.0f, 1.0f}, none = {0, 0, 0}, right = {0.5f, 0, 0};
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    // Maps u from 0..1 to 0..0.5; the next transform adds 0.5 to reach the other half of the same
    // texture.
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, &half, &none);
    GrModelStoreTextureTransform(t->model, WEAPON_TRANSFORM_BG);
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, &half, &right);
    GrModelStoreTextureTransform(t->model, WEAPON_TRANSFORM_HIGHLIGHT);
    const unsigned cell = GmWeaponBarKeyCell(t->key);
    const MathVec3 keyScale = {WEAPON_KEY_SCALE, WEAPON_KEY_SCALE, 1.0f};
    // Cells run five to a row. Cell 7 is column 2, row 1, so its corner is at (2.0390625 * 0.1875,
    // 1.0390625 * 0.1875), about (0.382, 0.195). The inset moves the sampled square off the cell's
    // edge.
    const MathVec3 keyOffset = {((float)(cell % 5) + WEAPON_KEY_INSET) * WEAPON_KEY_SCALE,
                                ((float)(cell / 5) + WEAPON_KEY_INSET) * WEAPON_KEY_SCALE, 0.0f};
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, &keyScale, &keyOffset);
    GrModelStoreTextureTransform(t->model, WEAPON_TRANSFORM_KEY);
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    GrModelStoreTextureTransform(t->model, WEAPON_TRANSFORM_ICON);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    // Turns the last quarter of highlight into the full alpha range. With a resting value of 0.75,
    // a highlight of 0.875 gives 127.5, cut to 127, and 1 gives 255. The clamp keeps the
    // conversion to unsigned in range.
    const float alpha = (t->highlight - GM_WEAPON_HIGHLIGHT_OTHER) * 4.0f * 255.0f;
    const uint32_t colour = ((uint32_t)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << 24) | 0xFFFFFFu;
    GrModelSetColor(t->model, &colour);
}

void WeaponTileTip(WeaponTileState* t) {
    if (t->items[0] && t->items[1]) {
        const GmTipItemPairCreate pair = {t->items[0], t->items[1], WEAPON_TIP_FLAGS};
        FrameSetTip(t->frameId, 0, GmTipItemPairProc, &pair, sizeof(pair));
    } else if (t->items[0] || t->items[1]) {
        // A set with one item gets the single-item tip, whichever of the two places it is in.
        const GmTipItemCreate one = {t->items[0] ? t->items[0] : t->items[1], WEAPON_TIP_FLAGS};
        FrameSetTip(t->frameId, 0, GmTipItemProc, &one, sizeof(one));
    } else {
        FrameClearTip(t->frameId);
    }
}

void WeaponSetItems(unsigned index, ItemCliEquipSet* set) {
    *set = {};
    if (ItemCliHasLocalInventory())
        ItemCliGetEquipSetItems(index, set);
}

// Copies the set's ids into the tile. Tip and material are both made from this copy, so it must be
// refreshed before either of them.
void WeaponTileReadItems(WeaponTileState* t) {
    ItemCliEquipSet set = {};
    WeaponSetItems(t->set, &set);
    t->items[0] = set.primary;
    t->items[1] = set.secondary;
}

void WeaponTileFindKey(WeaponTileState* t) {
    unsigned table[KEYS];
    FrameGetKeyRemapTable(KEYS, table);
    t->key = GM_WEAPON_BAR_NO_KEY;
    for (unsigned i = 0; i < KEYS; ++i) {
        // The table is indexed by key and holds the command bound to it. If several keys switch to
        // this set, the lowest key number gives the label.
        if (table[i] == GM_WEAPON_BAR_KEY_COMMAND + t->set) {
            t->key = i;
            break;
        }
    }
    // The label is chosen by a texture transform at draw time, so a redraw is enough and the model
    // can stay.
    FrameInvalidate(t->frameId);
}

void WeaponTileSetCurrent(WeaponTileState* t, bool current) {
    t->current = current;
    // Neighbouring tiles overlap, so the current one gets a layer of its own apart from the rest.
    FrameSetLayer(t->frameId, current ? 1 : 0);
    // A second change during an animation only turns its direction; the tick is already
    // registered. If the tile is at its target already, the first tick ends the animation again.
    if (!t->animating) {
        t->animating = true;
        FrameRegisterMessage(t->frameId, FRAME_MSG_TICK);
    }
}

void WeaponTileTick(WeaponTileState* t, float dt) {
    const float target = t->current ? 1.0f : GM_WEAPON_HIGHLIGHT_OTHER;
    // The clamp lands exactly on the target, which makes the equality test below reliable. From
    // 0.75 with steps of 0.05 seconds the values are about 0.85, 0.95, then 1.
    if (t->current)
        t->highlight = fminf(target, t->highlight + WEAPON_ANIM_RATE * dt);
    else
        t->highlight = fmaxf(target, t->highlight - WEAPON_ANIM_RATE * dt);
    if (t->highlight == target && t->animating) {
        t->animating = false;
        FrameUnregisterMessage(t->frameId, FRAME_MSG_TICK);
    }
    FrameInvalidate(t->frameId);
}

void WeaponTileContent(WeaponTileState* t, const FrameContentRecord* record) {
    if (!record || !(record->layerMask & (1u << WEAPON_CONTENT_LAYER)))
        return;
    // Builds on first use, after a failed build and when the frame's size changes. Other passes
    // only store new transforms, which is what the animation needs.
    if (!t->model || record->width != t->size.w || record->height != t->size.h) {
        t->size = {record->width, record->height};
        if (record->width == 0 || record->height == 0) {
            AssertFail("dims.x != 0", __FILE__, __LINE__);
            return;
        }
        WeaponTileBuildModel(t);
    }
    t->scale = (record->width < record->height ? record->width : record->height) / GM_WEAPON_TILE_SIZE;
    WeaponTileTransforms(t, record->width, record->height);
    if (t->model)
        FrameSetContentModels(t->frameId, 1, &t->model, WEAPON_CONTENT_LAYER);
}

bool WeaponTileAccepts(const FrameDragRecord* drag) {
    if (!drag || drag->kind != GM_WEAPON_BAR_DRAG_ITEM)
        return false;
    // The drag's data field carries the item id itself, not a pointer to it.
    const uint32_t item = (uint32_t)(uintptr_t)drag->data;
    // One of the two weapon slot bits is enough. The id is checked before the item's properties
    // are asked for.
    return item && ItemCliValidate(item) && ItemCliCanUse(item) &&
           (ItemCliGetItemSlotMask(item) & WEAPON_ITEM_EQUIP_WEAPONS) != 0;
}

// Uses the dropped item, switching to this tile's set first if needed. Callers must have passed
// the drag through WeaponTileAccepts, since it is read here without a null check.
void WeaponTileDrop(WeaponTileState* t, const FrameDragRecord* drag) {
    const uint32_t item = (uint32_t)(uintptr_t)drag->data;
    if (!t->current) {
        FrameNotify(t->frameId, GM_WEAPON_SLOT_NOTIFY_SWITCH, t->set, 0);
        // The notification reaches WeaponBarSwitch, which tells the tiles and so updates
        // t->current before the call returns. If it is still false the bar turned the switch down,
        // for example because another is pending, and the item is not used on the wrong set.
        if (!t->current)
            return;
    }
    // Lives on the stack, so receivers of the broadcast can read it only during the call.
    const uint32_t use[2] = {item, CharCliGetControlledAgent()};
    FrameBroadcastMessage(GM_WEAPON_BAR_UI_USE_ITEM, (uintptr_t)use, 0);
}

// ---- bar ----

unsigned WeaponBarTile(const WeaponBarState* b, unsigned set) {
    // Returns 0 for a hidden set, which callers take as "no tile".
    return FrameGetChild(b->frameId, GM_WEAPON_BAR_TILE_CHILD + set);
}

void WeaponBarTellTiles(const WeaponBarState* b, unsigned set) {
    // Tiles read only the second word, the same place where ITEM_UI_SET_CURRENT carries its set.
    const uint32_t record[2] = {0, set};
    for (unsigned i = 0; i < GM_WEAPON_BAR_SETS; ++i)
        if (unsigned tile = WeaponBarTile(b, i))
            FrameSendMessage(tile, GM_WEAPON_SLOT_MSG_CURRENT, (uintptr_t)record, 0);
}

void WeaponBarCreateTile(WeaponBarState* b, unsigned set) {
    if (WeaponBarTile(b, set))
        return;
    // Gives "Slot1" for set 0 up to "Slot4" for set 3; a set index above 8 would run past the
    // digits.
    wchar_t name[8] = {L'S', L'l', L'o', L't', (wchar_t)(L'1' + set), 0};
    unsigned index = set;
    FrameCreate(b->frameId, 0, GM_WEAPON_BAR_TILE_CHILD + set, GmWeaponSlotProc, &index, name);
}

// Common path for keys, tile presses, drops and stepping. It shows the new set at once and asks
// the server; b->current waits for the answer.
void WeaponBarSwitch(WeaponBarState* b, unsigned set) {
    if (set >= GM_WEAPON_BAR_SETS) {
        // Class message 70 comes from the key map and other windows.
        LogMsg(LOG_SEVERITY_WARNING, "GmWeaponBar: weapon set %u does not exist", set);
        return;
    }
    // Dropped, not queued: a request during a pending switch or for a hidden set has no effect,
    // and is not announced either.
    if (b->pending != WEAPON_NO_SET || !WeaponSetShown(set))
        return;
    if (set != b->current) {
        WeaponBarTellTiles(b, set);
        b->pending = set;
        CharCliSendWeaponSlot(set);
    } else if (CharCliGetAgentActionValue(CharCliGetControlledAgent())) {
        CharCliCancelAction();
    }
    // Also reached when the set was already current, so the announce key works without a switch.
    // An empty set is not announced.
    if (ChatIsAnnounceKeyDown()) {
        ItemCliEquipSet items = {};
        WeaponSetItems(set, &items);
        if (items.primary || items.secondary)
            CharCliSendWeaponSet(CharCliGetControlledAgent(), items.primary, items.secondary);
    }
}

void WeaponBarStep(WeaponBarState* b, bool next) {
    unsigned start = b->current;
    if (start == WEAPON_NO_SET)
        start = WeaponCurrentSet();
    if (start >= GM_WEAPON_BAR_SETS) {
        AssertFail("currSlot < ITEM_PLAYER_EQUIP_SETS", __FILE__, __LINE__);
        return;
    }
    unsigned set = start;
    do {
        // Stepping back adds 3 instead of subtracting 1, which keeps the unsigned value from
        // wrapping: from set 0, (0 + 3) % 4 is 3. Hidden sets are passed over, and coming round to
        // the start ends the loop when no other set is shown.
        set = (set + (next ? 1 : GM_WEAPON_BAR_SETS - 1)) % GM_WEAPON_BAR_SETS;
    } while (set != start && !WeaponSetShown(set));
    WeaponBarSwitch(b, set);
}

void WeaponBarLayoutTiles(const WeaponBarState* b, float w, float h) {
    const GmWeaponBarLayout l = GmWeaponBarComputeLayout(w, h);
    for (unsigned i = 0; i < GM_WEAPON_BAR_SETS; ++i) {
        const unsigned tile = WeaponBarTile(b, i);
        if (!tile)
            continue;
        // Positions count from the lower left, while sets fill rows from the top. In a 175 by 175
        // bar tiles are 100 wide, so set 0 is at (0, 75), set 1 at (75, 75) and set 2 at (0, 0).
        // Hidden sets leave their place empty.
        const FramePointF pos = {(float)(i % l.columns) * (1.0f - WEAPON_OVERLAP) * l.tile,
                                 h - (float)(i / l.columns) * (1.0f - WEAPON_OVERLAP) * l.tile - l.tile};
        const FrameSizeF size = {l.tile, l.tile};
        FrameSetPlacementEx(tile, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
}

void WeaponBarCreate(WeaponBarState* b) {
    // One texture serves one bar at a time; a second bar would find it taken.
    if (s_bgTex) {
        AssertFail("!s_bgTex", __FILE__, __LINE__);
    } else {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(GM_WEAPON_BAR_ART_BACKGROUND, path);
        s_bgTex = GrTextureCreateFromFile(path, WEAPON_TEX_FLAGS);
    }
    FrameRegisterMessage(b->frameId, PREF_MSG_FLAG_CHANGED);
    FrameRegisterMessage(b->frameId, ITEM_UI_SET_CURRENT);
    FrameRegisterMessage(b->frameId, ITEM_UI_319);
    FrameSetMouseFlags(b->frameId, 0, ~0u);
    for (unsigned set = 0; set < GM_WEAPON_BAR_SETS; ++set)
        if (WeaponSetShown(set))
            WeaponBarCreateTile(b, set);
}

// Returns 1 for a message dealt with, which ends it in GmWeaponBarProc, and 0 to pass it on to the
// default handling.
int WeaponBarMessage(WeaponBarState* b, const FrameMsgHdr* hdr, uintptr_t param1) {
    switch (hdr->msgId) {
        case GM_WEAPON_BAR_MSG_SWITCH:
            WeaponBarSwitch(b, (unsigned)param1);
            return 1;
        case GM_WEAPON_BAR_MSG_STEP:
            WeaponBarStep(b, param1 != 0);
            return 1;
        case ITEM_UI_SET_CURRENT: {
            const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
            if (!w)
                return 1;
            // The server may switch on its own (or name a set past the
            // four); the current set always follows what it says.
            const unsigned set = w[1];
            // Cleared before the range check, so even an answer that is then ignored lets the
            // player switch again.
            b->pending = WEAPON_NO_SET;
            if (set >= GM_WEAPON_BAR_SETS) {
                LogMsg(LOG_SEVERITY_WARNING, "GmWeaponBar: current weapon set %u out of range, ignored", set);
                return 1;
            }
            b->current = set;
            WeaponBarTellTiles(b, set);
            return 1;
        }
        case ITEM_UI_319:
            b->pending = WEAPON_NO_SET;
            // WeaponBarSwitch has already lit the requested tile; this moves the light back to the
            // set still in use.
            WeaponBarTellTiles(b, b->current);
            return 1;
        case PREF_MSG_FLAG_CHANGED: {
            const unsigned pref = (unsigned)param1;
            // The message comes for other preferences too; only the bar's own range is handled.
            if (pref < GM_WEAPON_BAR_PREF_FIRST || pref >= GM_WEAPON_BAR_PREF_FIRST + GM_WEAPON_BAR_SETS)
                return 1;
            const unsigned set = pref - GM_WEAPON_BAR_PREF_FIRST;
            const unsigned tile = WeaponBarTile(b, set);
            if (WeaponSetShown(set) && !tile)
                WeaponBarCreateTile(b, set);
            else if (!WeaponSetShown(set) && tile)
                FrameDestroy(tile);
            // A tile made here has no position yet; WeaponBarLayoutTiles gives it one when the
            // client area is laid out.
            FrameRelayout(b->frameId);
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace

GmWeaponBarLayout GmWeaponBarComputeLayout(float w, float h) {
    // Keeps the divisions below from a zero height, and still returns a column count that callers
    // can divide by.
    if (h <= 0.0f)
        return {4, 1, 0.0f};
    const float ratio = w / h;
    static const unsigned columns[3] = {1, 2, 4};
    unsigned best = columns[0];
    // Four tiles in c columns make 4 / c rows, a shape of about c * c / 4: 0.25, 1 or 4. The
    // nearest to the given ratio wins, and on a tie the fewer columns stay.
    float bestDistance = fabsf((float)(best * best) / 4.0f - ratio);
    for (unsigned c : columns) {
        const float distance = fabsf((float)(c * c) / 4.0f - ratio);
        if (distance < bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    const unsigned rows = GM_WEAPON_BAR_SETS / best;
    // The tile side at which the overlapped row just fills the width; the smaller of both sides
    // fits. For 300 by 100 the ratio 3 gives 4 columns, 300 / 3.25 = 92.3 by width and 100 by
    // height, so 92.3.
    const float byWidth = w / ((float)best - WEAPON_OVERLAP * (float)(best - 1));
    const float byHeight = h / ((float)rows - WEAPON_OVERLAP * (float)(rows - 1));
    return {best, rows, byWidth < byHeight ? byWidth : byHeight};
}

// Maps a key number to its cell in the key art. Two ranges share cells, so keys 50 and 97 both
// give cell 1; key 34 gives cell 12, which is column 2, row 2.
unsigned GmWeaponBarKeyCell(unsigned key) {
    if (key >= 32 && key <= 43)
        return key - 32 + 10;
    if (key >= 49 && key <= 57)
        return key - 49;
    if (key >= 96 && key <= 104)
        return key - 96;
    if (key == 48 || key == 95)
        return 9;
    return GM_WEAPON_BAR_BLANK_CELL;
}

int GmWeaponBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    WeaponBarState* b = static_cast<WeaponBarState*>(*hdr->param);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (b) {
                AssertFail("!obj", __FILE__, __LINE__);
                return 0;
            }
            b = new (std::nothrow) WeaponBarState{hdr->frameId, WeaponCurrentSet(), WEAPON_NO_SET};
            if (!b)
                return 0;
            *hdr->param = b;
            // The state is already in the param slot here, so messages that arrive while the tiles
            // are being created find it.
            WeaponBarCreate(b);
            break;
        case FRAME_MSG_DESTROY:
            if (s_bgTex) {
                HandleClose(s_bgTex);
                s_bgTex = nullptr;
            }
            delete b;
            *hdr->param = nullptr;
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            // Both tile presses and drops come this way. Notifications from other children go on
            // to the default handling.
            if (b && n && n->notifyId == GM_WEAPON_SLOT_NOTIFY_SWITCH && n->childId >= GM_WEAPON_BAR_TILE_CHILD) {
                WeaponBarSwitch(b, (unsigned)n->param1);
                return 0;
            }
            break;
        }
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (b)
                    WeaponBarLayoutTiles(b, r->clientWidth, r->clientHeight);
            break;
        case FRAME_MSG_SIZE_QUERY:
            if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
                if (q->result) {
                    // Offered 1920 by 1080, the ratio 1.78 picks 2 columns and a side of about
                    // 617, which the cap below cuts to GM_WEAPON_TILE_SIZE; the answer is then
                    // 1.75 tiles each way.
                    GmWeaponBarLayout l = GmWeaponBarComputeLayout(q->availWidth, q->availHeight);
                    // Asked without a placement of its own (the whole view
                    // offered), the bar keeps its tiles at their drawn size.
                    if (l.tile > GM_WEAPON_TILE_SIZE)
                        l.tile = GM_WEAPON_TILE_SIZE;
                    q->result->w = ((float)l.columns - WEAPON_OVERLAP * (float)(l.columns - 1)) * l.tile;
                    q->result->h = ((float)l.rows - WEAPON_OVERLAP * (float)(l.rows - 1)) * l.tile;
                    return 0;
                }
            }
            break;
        default:
            if (b && hdr->msgId >= FRAME_MSG_EX && WeaponBarMessage(b, hdr, param1))
                return 0;
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmWeaponSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    WeaponTileState* t = static_cast<WeaponTileState*>(*hdr->param);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            if (t) {
                AssertFail("!obj", __FILE__, __LINE__);
                return 0;
            }
            // On create, param1 points to a pointer to the data given to FrameCreate, here the set
            // index, hence the double indirection.
            const unsigned* set = param1 ? *reinterpret_cast<const unsigned* const*>(param1) : nullptr;
            t = new (std::nothrow) WeaponTileState{};
            if (!t)
                return 0;
            *hdr->param = t;
            t->frameId = hdr->frameId;
            t->set = set && *set < GM_WEAPON_BAR_SETS ? *set : 0;
            t->current = t->set == WeaponCurrentSet();
            // Starts at its target, so a new tile appears at its final size without animation.
            t->highlight = t->current ? 1.0f : GM_WEAPON_HIGHLIGHT_OTHER;
            t->scale = 1.0f;
            FrameSetLayer(hdr->frameId, t->current ? 1 : 0);
            FrameSetMouseFlags(hdr->frameId, WEAPON_TILE_MOUSE, 0);
            FrameSetTipPlacement(hdr->frameId, 10, 3, 0, 0);
            WeaponTileReadItems(t);
            WeaponTileTip(t);
            FrameRegisterMessage(hdr->frameId, UI_MSG_ITEM_ICON_DROPPED);
            FrameRegisterMessage(hdr->frameId, ITEM_UI_SET_CHANGED);
            FrameRegisterMessage(hdr->frameId, FRAME_MSG_KEY_REMAP);
            WeaponTileFindKey(t);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (t) {
                if (t->model)
                    HandleClose(t->model);
                delete t;
            }
            *hdr->param = nullptr;
            break;
        case FRAME_MSG_CONTENT:
            if (t)
                WeaponTileContent(t, reinterpret_cast<const FrameContentRecord*>(param1));
            break;
        case FRAME_MSG_TICK:
            if (t && param1)
                WeaponTileTick(t, reinterpret_cast<const FrameTimeStepRecord*>(param1)->step);
            return 0;
        case FRAME_MSG_KEY_REMAP:
            if (t)
                WeaponTileFindKey(t);
            break;
        case FRAME_MSG_HIT_CLIENT: {
            const FrameHitRecord* hit = reinterpret_cast<const FrameHitRecord*>(param1);
            if (t && hit && hit->element) {
                // The same size and centring as the drawing, so the free rim around a shrunken
                // tile does not count as a hit. With a 64 frame at 0.75, x hits from 8 up to but
                // not including 56.
                const float side = GM_WEAPON_TILE_SIZE * t->scale * t->highlight;
                const float x0 = (hit->width - side) / 2.0f, y0 = (hit->height - side) / 2.0f;
                *hit->element = hit->x >= x0 && hit->x < x0 + side && hit->y >= y0 && hit->y < y0 + side ? 1 : 0;
                return 0;
            }
            break;
        }
        case FRAME_MSG_BUTTON_DOWN: {
            const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
            if (t && m && m->button == 0) {
                // The tile only asks; its own state changes when the bar sends
                // GM_WEAPON_SLOT_MSG_CURRENT back.
                FrameNotify(hdr->frameId, GM_WEAPON_SLOT_NOTIFY_SWITCH, t->set, 0);
                return 0;
            }
            break;
        }
        case FRAME_MSG_DRAG_OVER: {
            const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
            if (t && WeaponTileAccepts(drag)) {
                // The drag source may pass no place for an answer; the drag still counts as
                // handled.
                if (int* answer = reinterpret_cast<int*>(drag->dropResult))
                    *answer = GM_WEAPON_BAR_DROP_ANSWER;
                return 0;
            }
            break;
        }
        case FRAME_MSG_DROP: {
            const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
            // Checked again at the drop, since the item may have changed or gone after the last
            // drag-over.
            if (t && WeaponTileAccepts(drag)) {
                WeaponTileDrop(t, drag);
                return 0;
            }
            break;
        }
        case GM_WEAPON_SLOT_MSG_CURRENT: {
            const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
            if (t && w)
                WeaponTileSetCurrent(t, w[1] == t->set);
            return 0;
        }
        case ITEM_UI_SET_CHANGED: {
            const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
            if (t && w && w[1] == t->set) {
                // The ids must be read first, as the material and the tip are made from them.
                WeaponTileReadItems(t);
                WeaponTileRefreshMaterial(t);
                WeaponTileTip(t);
                FrameInvalidate(hdr->frameId);
            }
            return 0;
        }
        case UI_MSG_ITEM_ICON_DROPPED:
            // The ids are unchanged here, so only the picture is made again, fetching the icon
            // anew; the tip can stay.
            if (t && param1 && ((uint32_t)param1 == t->items[0] || (uint32_t)param1 == t->items[1])) {
                WeaponTileRefreshMaterial(t);
                FrameInvalidate(hdr->frameId);
            }
            return 0;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
