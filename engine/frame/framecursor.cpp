// Frame cursors and the drag frame.
//
// Art records.  A cursor art record is a 32 x 32 picture (a modifiable
// texture) with a hot spot in texels from its top-left corner, the material
// the software cursor draws it with (made on first use) and a dirty flag
// that asks for the device cursor to be sent again.  Six records belong to
// the system kinds; a frame that sets a cursor of its own gets a record of
// its own in m_cursor.  Exactly one record is active: the cursor frame's
// (the mouse focus, set through FrameCursorActivate), kind 0 for a cursor
// frame without a record, or the current system kind when there is no
// cursor frame.  Pictures reach a record either as a new handle of a source
// texture (a record without a texture) or as a blit into the texture it
// has, so a record that shows keeps its texture and only the dirty flag
// tells the device.
//
// Hardware and software cursors.  When the default device's adapter has the
// hardware-device flag 0x40, the device cursor shows the active picture:
// once per rendered frame a dirty active record is sent with
// GrDeviceSetCursor.  Otherwise a software cursor model, a textured quad of
// 32 x 32 pixels, is drawn after the interface; its world transform puts
// the hot spot's texel centre on its origin, and its view transform is the
// root's moved to the mouse position.  The show count hides both kinds
// while it is below 0.
//
// Life.  The cursor state is made with the first frame (the root) and torn
// down with the last: the default picture, the software model, the system
// records and the texture cache of cursor files live that long.  Renderer
// objects are made only in the interactive property context.
//
// The drag frame is a popup under the root (child id -2) that takes no
// mouse input; every cursor move places it at the cursor less the grab
// offset.
#include "engine/frame/framecursor.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/mem.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"

struct FrameCursor {
    int hotX, hotY;
    HGrMaterial material;
    HGrTexture texture;
    unsigned dirty;
};

namespace {

enum : unsigned {
    HARDWARE_DEVICE_FLAG = 0x40,
    CURSOR_TEXTURE_FLAGS = GR_TEXTURE_CURSOR | GR_TEXTURE_ENABLE_MODIFICATION,   // 0x44
    CURSOR_TEX_OP = 7,
    CURSOR_MATERIAL_FLAGS = 0x3E0,
    CURSOR_SORT_ORDER = 11,
};

struct CacheEntry {
    unsigned hash;
    wchar_t* name;
    HGrTexture texture;
};

FrameCursor s_sysArt[FRAME_CURSORS];
FrameCursor* s_activeArt;
Frame* s_cursorFrame;
unsigned s_systemKind;
unsigned s_cursorCount;
TArray<CacheEntry> s_cache;
HGrTexture s_defaultTexture;
int s_showCount;
HGrModel s_swModel;
bool s_modelPlaced;             // bound to a transform since it was made
float s_posX, s_posY;
Frame* s_dragFrame;
float s_dragOffsetX, s_dragOffsetY;

// ---- the built-in picture ----

// The default pointer, drawn by rule: a texel (x, y), counted from the
// top-left, belongs to the pointer when x <= y and x + y <= 24 (a head with
// its tip at the hot spot (0, 0)) or when 4 <= x - y / 2 <= 7 and
// 12 <= y <= 25 (the tail).  A pointer texel with a 4-neighbour outside the
// pointer (or on the picture's edge) is black, the others white; the rest
// is transparent.  Stored as DXT1 blocks in the mode with transparency
// (colour 0 black <= colour 1 white; index 0 black, 1 white, 3 clear).
bool DefaultPointerHas(int x, int y) {
    if (x < 0 || y < 0 || x >= 32 || y >= 32)
        return false;
    if (x <= y && x + y <= 24)
        return true;
    int slant = x - y / 2;
    return slant >= 4 && slant <= 7 && y >= 12 && y <= 25;
}

unsigned DefaultPointerIndex(int x, int y) {
    if (!DefaultPointerHas(x, y))
        return 3;
    bool edge = x == 0 || y == 0 || !DefaultPointerHas(x - 1, y) || !DefaultPointerHas(x + 1, y) ||
                !DefaultPointerHas(x, y - 1) || !DefaultPointerHas(x, y + 1);
    return edge ? 0 : 1;
}

HGrTexture CreateDefaultTexture() {
    uint8_t blocks[8 * 8 * 8];
    for (int by = 0; by < 8; ++by) {
        for (int bx = 0; bx < 8; ++bx) {
            uint8_t* block = blocks + (by * 8 + bx) * 8;
            block[0] = block[1] = 0x00;     // colour 0: black
            block[2] = block[3] = 0xFF;     // colour 1: white
            for (int row = 0; row < 4; ++row) {
                unsigned bits = 0;
                for (int col = 0; col < 4; ++col)
                    bits |= DefaultPointerIndex(bx * 4 + col, by * 4 + row) << (col * 2);
                block[4 + row] = (uint8_t)bits;
            }
        }
    }
    void* levels[1] = {blocks};
    return GrTextureCreate(levels, GR_FORMAT_DXT1, Coord2u{FRAME_CURSOR_DIM, FRAME_CURSOR_DIM}, 1,
                           CURSOR_TEXTURE_FLAGS);
}

// ---- art records ----

void SetArt(FrameCursor* art, HGrTexture source, int hotX, int hotY) {
    if (art->texture) {
        if (source)
            GrTextureBlt(art->texture, Coord2u{0, 0}, source, 0);
    } else if (source) {
        art->texture = GrTextureDuplicate(source);
    }
    art->hotX = hotX;
    art->hotY = hotY;
    art->dirty = 1;
}

void CloseArt(FrameCursor* art) {
    if (art->material)
        HandleClose(art->material);
    if (art->texture)
        HandleClose(art->texture);
    art->material = nullptr;
    art->texture = nullptr;
}

HGrMaterial ArtMaterial(FrameCursor* art) {
    if (!art->material && art->texture) {
        unsigned op = CURSOR_TEX_OP;
        uint32_t flags = 0;
        art->material =
            GrMaterialCreate(1, &art->texture, &op, &flags, nullptr, nullptr, CURSOR_MATERIAL_FLAGS, CURSOR_SORT_ORDER);
    }
    return art->material;
}

HGrTexture CachedTexture(const wchar_t* filename) {
    unsigned hash = StrHashI(filename);
    for (const CacheEntry& entry : s_cache) {
        if (entry.hash == hash && !StrCmpI(entry.name, filename))
            return entry.texture;
    }
    if (!PropIsInteractive())
        return nullptr;
    HGrTexture texture = GrTextureCreateFromFile(filename, CURSOR_TEXTURE_FLAGS);
    if (!texture) {
        LogMsg(LOG_SEVERITY_WARNING, "frame cursor: cannot load '%S'", filename);
        return nullptr;
    }
    CacheEntry entry = {hash, StrDup(filename), texture};
    s_cache.Add(entry);
    return texture;
}

// ---- the software model ----

// The hot spot's texel centre on the model's origin.
void StoreHotSpot(const FrameCursor* art) {
    float pixel = FrameGetPixelSize();
    MathVec3 offset = {-((float)art->hotX + 0.5f) * pixel, -(31.5f - (float)art->hotY) * pixel, 0.0f};
    GrTransformLoadIdentity(2);
    GrTransformTranslate(2, &offset);
    GrModelStoreWorldTransform(s_swModel, 0);
}

void PlaceModel() {
    Frame* root = s_swModel ? FrameRelationRoot() : nullptr;
    if (!root)
        return;
    FrameSizeF size = FrameGetRootSize();
    FrameRectLoadProjection(root, false, 0);
    FrameRectLoadView(root, 1);
    MathVec3 move = {s_posX * size.w, s_posY * size.h, 0.0f};
    GrTransformTranslate(1, &move);
    GrModelBindTransform(s_swModel);
    s_modelPlaced = true;
}

void CreateModel() {
    float side = FRAME_CURSOR_DIM * FrameGetPixelSize();
    FrameRectF rect = {0.0f, 0.0f, side, side};
    const float texPos[2] = {0.0f, 0.0f}, texEnd[2] = {1.0f, 1.0f};
    HGrMaterial material = ArtMaterial(&s_sysArt[0]);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "frame cursor: no material for the software cursor");
        return;
    }
    s_swModel = FrameModelQuad(&rect, texPos, texEnd, material);
    s_modelPlaced = false;
    if (s_swModel)
        StoreHotSpot(&s_sysArt[0]);
}

void ActivateArt(FrameCursor* art) {
    if (art == s_activeArt)
        return;
    s_activeArt = art;
    if (s_swModel) {
        if (HGrMaterial material = ArtMaterial(art))
            GrModelSetMaterial(s_swModel, 0, material);
        StoreHotSpot(art);
        PlaceModel();
    } else {
        art->dirty = 1;
    }
}

// The default device's adapter (a device without a back end has none).
bool HasHardwareCursor() {
    unsigned flags = 0;
    if (!GrDeviceGetAdapterInfo(GrDeviceGetInterface(nullptr), 0, 0, nullptr, &flags, nullptr))
        flags = 0;
    return (flags & HARDWARE_DEVICE_FLAG) != 0;
}

void Start() {
    s_activeArt = nullptr;
    s_cursorFrame = nullptr;
    if (PropIsInteractive()) {
        s_defaultTexture = CreateDefaultTexture();
        for (unsigned kind = 0; kind < FRAME_CURSORS; ++kind) {
            FrameCursor* art = &s_sysArt[kind];
            if (art->texture)
                GrTextureBlt(art->texture, Coord2u{0, 0}, s_defaultTexture, 0);
            else if (s_defaultTexture)
                art->texture = GrTextureDuplicate(s_defaultTexture);
            art->hotX = art->hotY = 0;
            art->dirty = 1;
        }
        // Without a device there is neither cursor; one is made when the
        // device is reset.
        if (GrDeviceHasDefault() && !HasHardwareCursor()) {
            CreateModel();
            PlaceModel();
        }
    }
    ActivateArt(&s_sysArt[s_systemKind]);
}

void Stop() {
    if (s_swModel)
        HandleClose(s_swModel);
    s_swModel = nullptr;
    for (FrameCursor& art : s_sysArt)
        CloseArt(&art);
    for (CacheEntry& entry : s_cache) {
        HandleClose(entry.texture);
        FREE(entry.name);
    }
    s_cache.Clear();
    if (s_defaultTexture)
        HandleClose(s_defaultTexture);
    s_defaultTexture = nullptr;
    s_activeArt = nullptr;
    s_cursorFrame = nullptr;
    s_systemKind = 0;
    s_showCount = 0;
    s_dragFrame = nullptr;
}

// The frame's own record, made empty when it has none.
FrameCursor* OwnArt(Frame* frame) {
    if (!frame->m_cursor) {
        void* mem = ALLOC(sizeof(FrameCursor), 0);
        if (!mem)
            return nullptr;
        frame->m_cursor = static_cast<FrameCursor*>(mem);
        memset(frame->m_cursor, 0, sizeof(FrameCursor));
    }
    return frame->m_cursor;
}

// A cursor frame that showed kind 0 for want of a record shows its new one.
void ActivateNewRecord(Frame* frame, bool hadRecord) {
    if (frame == s_cursorFrame && !hadRecord && frame->m_cursor)
        ActivateArt(frame->m_cursor);
}

// A new picture on a frame's record (made from kind 0 when missing).
void SetPicture(Frame* frame, HGrTexture picture) {
    bool hadRecord = frame->m_cursor != nullptr;
    FrameCursor* art = frame->m_cursor;
    if (!art) {
        art = OwnArt(frame);
        if (!art)
            return;
        SetArt(art, s_sysArt[0].texture, s_sysArt[0].hotX, s_sysArt[0].hotY);
    }
    if (!art->texture) {
        AssertFail("m_texture", __FILE__, __LINE__);
    } else if (picture) {
        GrTextureBlt(art->texture, Coord2u{0, 0}, picture, 1);
    }
    art->dirty = 1;
    ActivateNewRecord(frame, hadRecord);
}

}  // namespace

// ---------------------------------------------------------------------------
// Frame API
// ---------------------------------------------------------------------------

void FrameSetSystemCursorArt(unsigned kind, const wchar_t* filename, int hotX, int hotY) {
    if (kind >= FRAME_CURSORS) {
        AssertFail("cursor < FRAME_CURSORS", __FILE__, __LINE__);
        return;
    }
    if (!filename) {
        AssertFail("filename", __FILE__, __LINE__);
        return;
    }
    SetArt(&s_sysArt[kind], CachedTexture(filename), hotX, hotY);
}

void FrameSetCursorKind(unsigned frameId, unsigned kind) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    if (kind >= FRAME_CURSORS) {
        AssertFail("cursor < arrsize(s_sysArt)", __FILE__, __LINE__);
        return;
    }
    bool hadRecord = frame->m_cursor != nullptr;
    FrameCursor* art = OwnArt(frame);
    if (!art)
        return;
    SetArt(art, s_sysArt[kind].texture, s_sysArt[kind].hotX, s_sysArt[kind].hotY);
    ActivateNewRecord(frame, hadRecord);
}

void FrameSetCursorFile(unsigned frameId, const wchar_t* filename, int hotX, int hotY) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    if (!filename) {
        AssertFail("filename", __FILE__, __LINE__);
        return;
    }
    FrameCursor* art = OwnArt(frame);
    if (!art)
        return;
    SetArt(art, CachedTexture(filename), hotX, hotY);
    s_cursorFrame = frame;
    ActivateArt(art);
}

void FrameSetCursorFileName(unsigned frameId, const wchar_t* filename) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    if (!filename) {
        AssertFail("filename", __FILE__, __LINE__);
        return;
    }
    SetPicture(frame, CachedTexture(filename));
}

void FrameSetCursorTexture(unsigned frameId, HGrTexture texture) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    if (!texture) {
        AssertFail("texture", __FILE__, __LINE__);
        return;
    }
    SetPicture(frame, texture);
}

void FrameReleaseCursor(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    if (!frame || !frame->m_cursor)
        return;
    FrameCursor* art = frame->m_cursor;
    if (s_activeArt == art)
        ActivateArt(&s_sysArt[0]);
    CloseArt(art);
    FREE(art);
    frame->m_cursor = nullptr;
}

bool FrameCursorSetVisible(bool show) {
    bool wasShown = s_showCount >= 0;
    s_showCount += show ? 1 : -1;
    bool shown = s_showCount >= 0;
    if (!s_swModel && wasShown != shown && PropIsInteractive()) {
        if (!shown)
            GrDeviceSetCursor(nullptr, nullptr, nullptr);
        else if (s_activeArt)
            s_activeArt->dirty = 1;
    }
    return show;
}

void FrameDragDestroyFrame() {
    if (Frame* drag = s_dragFrame)
        FrameDestroy(drag->Id());
}

unsigned FrameDragCreateFrame(unsigned styles, FRAMEPROC frameProc, void* createParam, float width, float height,
                              float grabX, float grabY) {
    if (!frameProc || s_dragFrame) {
        AssertFail("frameProc && !s_dragFrame", __FILE__, __LINE__);
        return 0;
    }
    unsigned frameId =
        FrameCreate(0, styles | FRAME_STYLE_POPUP, FRAME_CURSOR_DRAG_CHILD_ID, frameProc, createParam, nullptr);
    Frame* frame = FrameFind(frameId);
    if (!frame)
        return 0;
    FrameSetMouseFlags(frameId, 0, ~0u);
    s_dragFrame = frame;
    s_dragOffsetX = grabX;
    s_dragOffsetY = grabY;
    FrameSizeF root = FrameGetRootSize();
    FramePointF position = {s_posX * root.w - grabX, s_posY * root.h - grabY};
    FrameSizeF size = {width, height};
    FrameSetPlacementEx(frameId, &position, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    return frameId;
}

// ---------------------------------------------------------------------------
// Frame system
// ---------------------------------------------------------------------------

void FrameCursorMoved(float x, float y) {
    s_posX = x;
    s_posY = y;
    PlaceModel();
    if (Frame* drag = s_dragFrame) {
        FrameSizeF root = FrameGetRootSize();
        FramePointF position = {x * root.w - s_dragOffsetX, y * root.h - s_dragOffsetY};
        FrameSetPosition(drag->Id(), &position);
    }
}

void FrameCursorActivate(Frame* cursorFrame) {
    s_cursorFrame = cursorFrame;
    if (cursorFrame)
        ActivateArt(cursorFrame->m_cursor ? cursorFrame->m_cursor : &s_sysArt[0]);
    else
        ActivateArt(&s_sysArt[s_systemKind]);
}

void FrameCursorRefresh() {
    FrameCursorActivate(s_cursorFrame);
}

void FrameCursorSetSystemKind(unsigned kind) {
    if (kind >= FRAME_CURSORS) {
        AssertFail("cursor < arrsize(s_sysArt)", __FILE__, __LINE__);
        return;
    }
    s_systemKind = kind;
    if (!s_cursorFrame)
        ActivateArt(&s_sysArt[kind]);
}

unsigned FrameCursorGetSystemKind() {
    return s_systemKind;
}

void FrameCursorUpdate(float) {
    if (s_swModel || s_showCount < 0 || !s_activeArt || !s_activeArt->dirty)
        return;
    if (!s_activeArt->texture) {
        AssertFail("m_texture", __FILE__, __LINE__);
        s_activeArt->dirty = 0;
        return;
    }
    int hotSpot[2] = {s_activeArt->hotX, s_activeArt->hotY};
    // The game view has drawn the world by now, and the device takes a new
    // cursor picture only between sub-frames: what is queued goes out first.
    GrDeviceFlush(nullptr);
    GrDeviceSetCursor(nullptr, s_activeArt->texture, hotSpot);
    s_activeArt->dirty = 0;
}

void FrameCursorDraw(float) {
    if (!s_swModel || s_showCount < 0)
        return;
    if (!s_modelPlaced)
        PlaceModel();
    GrDeviceRenderModels(nullptr, 1, &s_swModel, 1);
}

void FrameCursorDeviceReset() {
    if (!s_swModel)
        return;
    HandleClose(s_swModel);
    s_swModel = nullptr;
    if (!s_activeArt) {
        AssertFail("s_activeArt", __FILE__, __LINE__);
        return;
    }
    FrameCursor* active = s_activeArt;
    CreateModel();
    s_activeArt = nullptr;
    ActivateArt(active);
}

void FrameCursorConstruct(Frame*) {
    if (s_cursorCount++ == 0)
        Start();
}

void FrameCursorDestruct(Frame* frame) {
    if (frame == s_dragFrame)
        s_dragFrame = nullptr;
    if (frame == s_cursorFrame) {
        s_cursorFrame = nullptr;
        ActivateArt(&s_sysArt[s_systemKind]);
    }
    if (FrameCursor* art = frame->m_cursor) {
        if (s_activeArt == art)
            ActivateArt(&s_sysArt[s_systemKind]);
        CloseArt(art);
        FREE(art);
        frame->m_cursor = nullptr;
    }
    if (!s_cursorCount) {
        AssertFail("s_cursorCount", __FILE__, __LINE__);
        return;
    }
    if (--s_cursorCount == 0)
        Stop();
}

Frame* FrameCursorGetDragFrame() {
    return s_dragFrame;
}

HGrModel FrameCursorGetSoftwareModel() {
    return s_swModel;
}
