// UI API.
//
// Web links never open anything here: every way of naming a page ends in
// the global message UI_MSG_OPEN_URL with the page's UTF-8 address, which
// the root frame receives and opens (asking the user first where the
// preferences say so).  So a window that wants a page only needs a link id
// or an address, and the one place that talks to the browser can check
// what it opens.
//
// Banner: one model of three quads, left, middle and right, over the top
// 128 units of the frame.  The art is 1024 x 256 texels; its left three
// quarters show over the left 384 units, the same part mirrored over the
// right 384 units, and the one column at the share 0.75 is stretched over
// the middle.  A frame narrower than 768 units has no middle: both inner
// edges lie at its centre, and each side shows as much of the art as its
// width covers at the same scale, so the art does not jump as the frame
// narrows past 768.
#include "qv/ui/uiapi.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"

namespace {

enum : unsigned {
    BANNER_TEXTURE_FLAGS = 0x20,
    BANNER_TEX_OP = 7,
    BANNER_LAYER_FLAGS = 0x12,
    BANNER_MATERIAL_FLAGS = 0x3E0,
    BANNER_FVF = GR_FVF_POSITION | GR_FVF_TEXCOORD0,
    WORLD_TRANSFORM = 2,
    TILED_MAX_SETS = 8,
    PANEL_ART_SIZE = 128,
    UI_SOUND_FLAGS = SND_FLAG_PRIORITY | SND_FLAG_NO_HANDLE | 2,   // 0x2042
};

const float BANNER_HEIGHT = 128.0f;
const float BANNER_SIDE = 384.0f;      // units of a side piece
const float BANNER_SHARE = 0.75f;      // art share of a side piece
const float BANNER_ART_WIDTH = 1024.0f;
const float BANNER_ART_HEIGHT = 256.0f;

// Client-area insets of the panel, {left, bottom, right, top}.
const FrameRectF PANEL_INSETS = {8.0f, 14.0f, 16.0f, 10.0f};

struct BannerVertex {
    float x, y, z, u, v;
};

void BroadcastUrl(const char* url) { FrameBroadcastMessage(UI_MSG_OPEN_URL, (uintptr_t)url, 0); }

void ArtPath(unsigned fileId, wchar_t path[ARCHIVE_PATH_CHARS]) { ArchiveFileIdToPath(fileId, path); }

}  // namespace

// ---- web links ----

void UiOpenUrl(unsigned urlId) {
    if (urlId == URL_ID_NONE) {
        AssertFail("urlId != URL_ID_NONE", __FILE__, __LINE__);
        return;
    }
    if (!(urlId < URL_IDS)) {
        AssertFail("urlId < URL_IDS", __FILE__, __LINE__);
        return;
    }
    char url[UI_URL_CHARS];
    url[0] = 0;
    UrlGet(urlId, UI_URL_CHARS, url);
    if (!url[0]) {
        AssertFail("url[0]", __FILE__, __LINE__);
        return;
    }
    BroadcastUrl(url);
}

void UiOpenUrlText(const char* url) {
    if (!url) {
        AssertFail("url", __FILE__, __LINE__);
        return;
    }
    if (!url[0]) {
        AssertFail("url[0]", __FILE__, __LINE__);
        return;
    }
    BroadcastUrl(url);
}

void UiOpenUrlWide(const wchar_t* url) {
    if (!url) {
        AssertFail("url", __FILE__, __LINE__);
        return;
    }
    if (!url[0]) {
        AssertFail("url[0]", __FILE__, __LINE__);
        return;
    }
    unsigned bytes = StrUtf8Bytes(url);
    char* utf8 = (char*)ALLOC(bytes, 0);
    StrWideToUtf8(utf8, url, bytes);
    BroadcastUrl(utf8);
    FREE(utf8);
}

bool UiUrlIsWiki(const char* url) {
    if (!url) {
        AssertFail("url", __FILE__, __LINE__);
        return false;
    }
    return strstr(url, "wiki.") != nullptr;
}

// ---- sounds ----

HSound UiPlaySound(const wchar_t* name, bool unique) {
    return SoundPlay(name, unique ? UI_SOUND_FLAGS | SND_FLAG_UNIQUE : UI_SOUND_FLAGS);
}

// ---- anchoring ----

unsigned UiRectAnchorFlags(const Coord2f& position, const Coord2f& size, const Coord2f& parentSize,
                           bool noCentring) {
    float left = fabsf(position.x);
    float right = fabsf(position.x + size.x - parentSize.x);
    unsigned horizontal = left > right ? 8u : 2u;
    if (!noCentring && fabsf(position.x + size.x / 2 - parentSize.x / 2) < (left < right ? left : right))
        horizontal = 0;
    float bottom = fabsf(position.y);
    float top = fabsf(position.y + size.y - parentSize.y);
    unsigned vertical = bottom > top ? 16u : 4u;
    if (!noCentring && fabsf(position.y + size.y / 2 - parentSize.y / 2) < (bottom < top ? bottom : top))
        vertical = 0;
    return horizontal | vertical;
}

// ---- art ----

void UiArtDrawBanner(unsigned frameId, const Coord2f& size, unsigned layer) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArtPath(UI_BANNER_ART_FILE, path);
    HGrTexture texture = GrTextureCreateFromFile(path, BANNER_TEXTURE_FLAGS);
    if (!texture) {
        LogMsg(LOG_SEVERITY_WARNING, "Banner: cannot create the texture of art %u", UI_BANNER_ART_FILE);
        return;
    }
    unsigned texOp = BANNER_TEX_OP;
    uint32_t layerFlags = BANNER_LAYER_FLAGS;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, BANNER_MATERIAL_FLAGS, 0);
    HandleClose(texture);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "Banner: cannot create the material");
        return;
    }

    float top = FrameSnapToPixel(size.y);
    float bottom = FrameSnapToPixel(size.y - BANNER_HEIGHT);
    float xs[4] = {FrameSnapToPixel(0.0f), BANNER_SIDE, size.x - BANNER_SIDE, FrameSnapToPixel(size.x)};
    float share = BANNER_SHARE;
    if (size.x - BANNER_SIDE < BANNER_SIDE) {
        xs[1] = xs[2] = size.x / 2;
        share = BANNER_SHARE * (size.x / 2) / BANNER_SIDE;
    }
    const float us[4] = {1.0f / BANNER_ART_WIDTH, share, share, 0.0f};
    // Even vertices on the top edge, odd ones on the bottom edge; column k
    // holds vertices 2k and 2k + 1.
    BannerVertex vertices[8];
    for (unsigned k = 0; k < 4; ++k) {
        vertices[2 * k] = {xs[k], top, 0.0f, us[k], 1.0f / BANNER_ART_HEIGHT};
        vertices[2 * k + 1] = {xs[k], bottom, 0.0f, us[k], 255.0f / BANNER_ART_HEIGHT};
    }
    uint16_t indices[18] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5};
    HGrGeoset geoset = GrGeosetCreate(8, BANNER_FVF, vertices, 18, indices, 0);
    HGrModel model = nullptr;
    if (geoset) {
        const void* geometry = geoset;
        model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        HandleClose(geoset);
    }
    HandleClose(material);
    if (!model) {
        LogMsg(LOG_SEVERITY_WARNING, "Banner: cannot create the model");
        return;
    }
    GrTransformLoadIdentity(WORLD_TRANSFORM);
    GrModelStoreWorldTransform(model, 0);
    FrameSetContentModels(frameId, 1, &model, layer);
    HandleClose(model);
}

HGrGeoset UiArtDrawTiled(const Coord2f& size, unsigned count, const Coord2f* sizes, const Coord2f* origins) {
    if (!count || count > TILED_MAX_SETS) {
        AssertFail("count && count <= TILED_MAX_SETS", __FILE__, __LINE__);
        return nullptr;
    }
    if (!sizes || !origins) {
        AssertFail("sizes && origins", __FILE__, __LINE__);
        return nullptr;
    }
    // Vertex (0, h), (w, h), (0, 0), (w, 0): position, then count (u, v).
    const unsigned stride = 3 + 2 * count;
    float vertices[4 * (3 + 2 * TILED_MAX_SETS)];
    const float corners[4][2] = {{0.0f, size.y}, {size.x, size.y}, {0.0f, 0.0f}, {size.x, 0.0f}};
    const float steps[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (unsigned v = 0; v < 4; ++v) {
        float* out = vertices + v * stride;
        out[0] = corners[v][0];
        out[1] = corners[v][1];
        out[2] = 0.0f;
        for (unsigned i = 0; i < count; ++i) {
            out[3 + 2 * i] = origins[i].x + steps[v][0] * sizes[i].x;
            out[4 + 2 * i] = origins[i].y + steps[v][1] * sizes[i].y;
        }
    }
    uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    return GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(count), vertices, 6, indices, 0);
}

// ---- banner panels ----

int UiPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
            if (record && (record->layerMask & 1)) {
                wchar_t path[ARCHIVE_PATH_CHARS];
                ArtPath(UI_PANEL_ART_FILE, path);
                FrameRectF rect = {0.0f, 0.0f, record->width, record->height};
                FrameAddContentArt(hdr->frameId, &rect, path, Coord2u{PANEL_ART_SIZE, PANEL_ART_SIZE}, 7, 0, 0,
                                   nullptr);
            }
            return 0;
        }
        case FRAME_MSG_CLIENT_INSETS:
            if (param2)
                *reinterpret_cast<FrameRectF*>(param2) = PANEL_INSETS;
            return 0;
        case FRAME_MSG_HIT_NONCLIENT:
            return 0;
        default:
            return FrameDefProc(hdr, param1, param2);
    }
}

// ---- start-up and shut-down ----

bool UiStartup(const MainCliStartRecord*) {
    LogMsg(2, "UiStartup: not built");
    EventContextPostQuit();
    return false;
}

void UiShutdown() { LogMsg(2, "UiShutdown: not built"); }

bool UiCreateDevice(HGrDevice* device, bool) {
    *device = nullptr;
    LogMsg(2, "UiCreateDevice: not built");
    return false;
}

void UiCreateRoot() { LogMsg(2, "UiCreateRoot: not built"); }

void UiSetFrameRateLimit(unsigned) { LogMsg(2, "UiSetFrameRateLimit: not built"); }

const MainCliStartRecord* UiGetStartRecord() { return nullptr; }

void UiOnDriverError(const EventHdr&, const void*) {
    LogMsg(2, "UiOnDriverError: not built");
    EventContextPostQuit();
}
