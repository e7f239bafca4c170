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
#include <stddef.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/hashmix.h"
#include "base/os/win32/oswindow.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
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
#include "qv/alert/alert.h"
#include "qv/const/consttextemb.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uicontext.h"
#include "qv/ui/uilanguage.h"
#include "qv/ui/uiroot.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framesys.h"
#include "engine/map/map.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdltex.h"
#include "engine/services/postproc/postprocmanager.h"
#include "qv/agentview/avapi.h"
#include "qv/const/constfont.h"
#include "qv/const/constkey.h"
#include "qv/const/consttxtstyle.h"
#include "qv/ui/game/gmcam.h"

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

static UiPlaySoundHook s_uiPlaySoundHook;

void UiSetPlaySoundHook(UiPlaySoundHook hook) { s_uiPlaySoundHook = hook; }

HSound UiPlaySound(const wchar_t* name, bool unique) {
    if (s_uiPlaySoundHook)
        s_uiPlaySoundHook(name, unique);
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
//
// The device is created before anything else of the interface, since the
// frame system, the fonts and the form file all live on it.  Its mode comes
// from the preferences, checked against the modes the adapter offers; the
// driver check then asks the user before running on a display adapter
// known to draw the game badly.  After that the UI keeps its own copy of
// the start record; the password in it is wiped at shut-down.

namespace {

enum : unsigned {
    FPS_NONE = 400,               // the event engine's ceiling: no limit wanted
    FPS_MIN = 15,
    FPS_DEFAULT_REFRESH = 60,
    SAFE_WIDTH = 800,
    SAFE_HEIGHT = 600,
    MODE_BITS = 24,               // what the back end reports for X8R8G8B8
    TEXT_EMB_NO_DEVICE = 59,
    TEXT_EMB_DRIVER_ERROR = 58,
    TEXT_EMB_UNSUPPORTED = 57,
    TEXT_EMB_CONTINUE = 56,
    URL_NO_DEVICE = 1,
    URL_UNSUPPORTED = 2,
    URL_DRIVER_ERROR = 6,
    BORDERLESS_WHOLE_MONITOR = 2,
    UI_LANGUAGES = 11,              // languages 0-10 are tried in turn
    UI_NO_SHADER_CAPS = 0xC08000,   // device capabilities the noshaders switch takes away
    // Sound types.
    UI_SOUND_BACKGROUND = 0,
    UI_SOUND_EFFECT = 1,
    UI_SOUND_UI = 2,
    UI_SOUND_MUSIC = 3,
    UI_SOUND_DIALOG = 4,
};

const wchar_t UI_WINDOW_TITLE[] = L"Halcyra";

MainCliStartRecord s_startRecord;

// ---- display modes ----

struct UiModeKey {
    struct Lookup {
        uint32_t width, height, bits;
    };
    Lookup m_key;
    bool Equals(const Lookup& key) const {
        return m_key.width == key.width && m_key.height == key.height && m_key.bits == key.bits;
    }
    static unsigned Hash(const Lookup& key) { return HashMix(&key, sizeof(key)); }
    unsigned KeyHash() const { return Hash(m_key); }
};
static_assert(sizeof(UiModeKey::Lookup) == 12, "mode key");

struct UiMode : THashTableNode<UiMode, UiModeKey> {
    std::vector<unsigned> refreshRates;   // ascending, no duplicates
};

typedef THashTable<UiMode, UiModeKey> UiModeTable;

void ModeTableFill(UiModeTable* table, int interfaceId) {
    unsigned width, height, bits, refresh;
    for (unsigned index = 0; GrDeviceGetDisplayMode(interfaceId, 0, index, &width, &height, &bits, &refresh);
         ++index) {
        UiModeKey::Lookup key = {width, height, bits};
        unsigned hash = UiModeKey::Hash(key);
        UiMode* mode = table->Find(hash, key);
        if (!mode) {
            mode = new UiMode;
            mode->m_key = key;
            table->Add(mode, hash);
        }
        std::vector<unsigned>& rates = mode->refreshRates;
        auto at = std::lower_bound(rates.begin(), rates.end(), refresh);
        if (at == rates.end() || *at != refresh)
            rates.insert(at, refresh);
    }
}

void ModeTableFree(UiModeTable* table) {
    while (UiMode* mode = table->Head())
        delete mode;   // the node's links come out with it
    table->Destroy();
}

bool TryMode(HGrDevice device, unsigned width, unsigned height, unsigned bits) {
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, width);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, height);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, bits);
    return GrDeviceValidate(device);
}

// ---- driver check ----

struct DeviceRange {
    unsigned vendor, first, last;
};

// Adapters that are warned about on every start.
const DeviceRange ALWAYS_WARNED[] = {
    {0x10DE, 0x0020, 0x0020}, {0x10DE, 0x0028, 0x002D}, {0x10DE, 0x002E, 0x002F},
    {0x10DE, 0x00A0, 0x00A0}, {0x5333, 0x8A26, 0x8A26}, {0x5333, 0x8D04, 0x8D04},
};
// Adapters of the supported vendors that are warned about once.
const DeviceRange WARNED_ONCE[] = {
    {0x1002, 0x4337, 0x4337}, {0x1002, 0x4C59, 0x4C5A}, {0x1002, 0x4C57, 0x4C57}, {0x1002, 0x5159, 0x515A},
    {0x1002, 0x5144, 0x5144}, {0x1002, 0x5157, 0x5157}, {0x8086, 0x7800, 0x7800}, {0x8086, 0x7120, 0x712A},
    {0x8086, 0x1132, 0x1132}, {0x8086, 0x2562, 0x2562}, {0x8086, 0x3582, 0x3582}, {0x8086, 0x2572, 0x2572},
    {0x10DE, 0x0100, 0x010F}, {0x10DE, 0x0110, 0x011F}, {0x10DE, 0x0150, 0x015F},
};
const unsigned SUPPORTED_VENDORS[] = {0x1002, 0x10DE, 0x8086};

template <size_t N>
bool InRanges(const DeviceRange (&ranges)[N], unsigned vendor, unsigned device) {
    for (const DeviceRange& r : ranges)
        if (r.vendor == vendor && device >= r.first && device <= r.last)
            return true;
    return false;
}

}  // namespace

bool UiDriverWarningDue(unsigned vendor, unsigned device) {
    if (InRanges(ALWAYS_WARNED, vendor, device))
        return true;
    if (device == PrefGetValue(PREF_VALUE_LAST_DEVICE))
        return false;
    // Written before asking, so a declined or crashed start does not ask
    // again for the same adapter.
    PrefSetValue(PREF_VALUE_LAST_DEVICE, device);
    bool supportedVendor = false;
    for (unsigned v : SUPPORTED_VENDORS)
        supportedVendor |= v == vendor;
    return !supportedVendor || InRanges(WARNED_ONCE, vendor, device);
}

bool UiCheckDriver(HGrDevice device) {
    unsigned deviceId = GrDeviceGetMetric(device, GR_METRIC_DEVICE_ID);
    unsigned vendorId = GrDeviceGetMetric(device, GR_METRIC_VENDOR_ID);
    if (!UiDriverWarningDue(vendorId, deviceId))
        return true;
    LogMsg(2, "Display adapter %04x:%04x is not supported", vendorId, deviceId);
    HWND window = GrDeviceGetWindow(device);
    OsWindowMinimize(window);
    if (!AlertAsk(ConstTextEmbGet(TEXT_EMB_UNSUPPORTED), ConstTextEmbGet(TEXT_EMB_CONTINUE), URL_UNSUPPORTED))
        return false;
    OsWindowRestore(window);
    return GrDeviceValidate(device);
}

bool UiCreateDevice(HGrDevice* out, bool safeMode) {
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_DEFAULT, 0, nullptr);
    *out = device;
    if (!device)
        return false;

    unsigned width = PrefGetValue(PREF_VALUE_SCREEN_SIZE_X);
    unsigned height = PrefGetValue(PREF_VALUE_SCREEN_SIZE_Y);
    unsigned refresh = PrefGetValue(PREF_VALUE_REFRESH);
    {
        UiModeTable modes;
        ModeTableFill(&modes, GrDeviceGetInterface(device));
        UiModeKey::Lookup key = {width, height, MODE_BITS};
        const UiMode* mode = modes.Find(UiModeKey::Hash(key), key);
        if (!mode || safeMode) {
            width = SAFE_WIDTH;
            height = SAFE_HEIGHT;
            refresh = 0;
        } else if (!std::binary_search(mode->refreshRates.begin(), mode->refreshRates.end(), refresh)) {
            refresh = 0;
        }
        ModeTableFree(&modes);
    }

    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, PrefGetValue(PREF_VALUE_WINDOW_POS_X));
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, PrefGetValue(PREF_VALUE_WINDOW_POS_Y));
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, PrefGetValue(PREF_VALUE_WINDOW_SIZE_X));
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, PrefGetValue(PREF_VALUE_WINDOW_SIZE_Y));
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, width);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, height);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, refresh);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, MODE_BITS);
    for (unsigned mode : {GR_MODE_WINDOWED, GR_MODE_FULLSCREEN}) {
        GrDeviceSetModeMetric(device, mode, GR_METRIC_GAMMA, PrefGetValue(PREF_VALUE_FULLSCREEN_GAMMA));
        GrDeviceSetModeMetric(device, mode, GR_METRIC_VSYNC, PrefGetFlag(PREF_FLAG_VERTICAL_SYNC));
        GrDeviceSetModeMetric(device, mode, GR_METRIC_ANTIALIAS, (unsigned)PrefGetEnum(PREF_ENUM_MULTI_SAMPLE));
        GrDeviceSetModeMetric(device, mode, GR_METRIC_SHADER_QUALITY,
                              (unsigned)PrefGetEnum(PREF_ENUM_SHADER_QUALITY));
        GrDeviceSetModeMetric(device, mode, GR_METRIC_QUALITY_HIGH, PrefGetValue(PREF_VALUE_TEX_FILTER_MODE));
    }
    GrDeviceSetTitle(device, UI_WINDOW_TITLE);

    if (ParamGetFlag(PARAM_FLAG_MCE) ||
        (!PrefGetFlag(PREF_FLAG_WINDOWED) && !ParamGetFlag(PARAM_FLAG_WINDOWED))) {
        GrDeviceSetMode(device, GR_MODE_FULLSCREEN);
        if (GrDeviceValidate(device))
            return true;
    } else {
        if (PrefGetFlag(PREF_FLAG_WINDOWED_FULLSCREEN)) {
            PrefSetValue(PREF_VALUE_SCREEN_BORDERLESS, BORDERLESS_WHOLE_MONITOR);
            PrefSetFlag(PREF_FLAG_WINDOWED_FULLSCREEN, 0);
        }
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FILL,
                              PrefGetValue(PREF_VALUE_SCREEN_BORDERLESS));
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        if (GrDeviceValidate(device))
            return true;
    }

    // Nothing the preferences asked for works: common full-screen modes
    // without multi-sampling, at the display's own refresh rate.
    LogMsg(2, "Display mode %ux%u refused; trying the common modes", width, height);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_ANTIALIAS, 0);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_ANTIALIAS, 0);
    GrDeviceSetMode(device, GR_MODE_FULLSCREEN);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, 0);
    static const unsigned FALLBACKS[][3] = {
        {1024, 768, 32}, {1024, 768, 16}, {800, 600, 32}, {800, 600, 16}, {640, 480, 16},
    };
    for (const auto& m : FALLBACKS)
        if (TryMode(device, m[0], m[1], m[2]))
            return true;
    return false;
}

void UiSetFrameRateLimit(unsigned fps) {
    if (!fps)
        fps = FPS_NONE;
    bool hasDevice = GrDeviceHasDefault();
    unsigned refresh = hasDevice ? GrDeviceGetMetric(nullptr, GR_METRIC_DESKTOP_REFRESH) : 0;
    if (!refresh)
        refresh = FPS_DEFAULT_REFRESH;
    bool clamp = true;
    if (unsigned most = ParamGetValue(PARAM_VALUE_FPS)) {
        fps = std::min(fps, most);
    } else {
        switch (PrefGetEnum(PREF_ENUM_FPS_LIMIT)) {
        case 1:
            if (fps >= 30) {
                fps = 30;
                clamp = false;
            }
            break;
        case 2:
            if (fps >= 60) {
                fps = 60;
                clamp = false;
            }
            break;
        case 3:
            fps = std::min(fps, refresh);
            break;
        default:
            break;
        }
    }
    if (clamp) {
        if (!fps || fps > FPS_NONE)
            fps = FPS_NONE;
        else if (fps < FPS_MIN)
            fps = FPS_MIN;
    }
    // Vertical sync already holds the rate to the display's.
    if (hasDevice && fps >= refresh && GrDeviceGetMetric(nullptr, GR_METRIC_VSYNC))
        fps = 0;
    EventSetFrameRateLimit(fps);
}

const MainCliStartRecord* UiGetStartRecord() { return &s_startRecord; }

void UiSetStartRecord(const MainCliStartRecord* record) {
    s_startRecord = *record;
}

void UiStartRecordWipePassword() {
    SecureZeroMemory(s_startRecord.password, sizeof(s_startRecord.password));
}

void UiOnDriverError(const EventHdr&, const void*) {
    AlertShow(ConstTextEmbGet(TEXT_EMB_DRIVER_ERROR), URL_DRIVER_ERROR);
    LogMsg(2, "Driver internal error encountered.");
    EventContextPostQuit();
}

// Text language: the preference when it can be shown, else the first that
// can.  Audio language: the preference (or the text's, when the two are to
// match), else the first that can be heard.
static void UiChooseLanguages() {
    unsigned reason = 0;
    if (!UiLanguageTrySet(PrefGetValue(PREF_VALUE_LANGUAGE), LANGUAGE_USE_TEXT, &reason))
        for (unsigned language = 0; language < UI_LANGUAGES; ++language)
            if (UiLanguageTrySet(language, LANGUAGE_USE_TEXT, &reason))
                break;
    unsigned audio = PrefGetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT) ? PrefGetValue(PREF_VALUE_LANGUAGE)
                                                                      : PrefGetValue(PREF_VALUE_LANGUAGE_AUDIO);
    if (!UiLanguageTrySet(audio, LANGUAGE_USE_AUDIO, &reason))
        for (unsigned language = 0; language < UI_LANGUAGES; ++language)
            if (UiLanguageTrySet(language, LANGUAGE_USE_AUDIO, &reason))
                break;
    UiLanguageRegisterFiles();
}

// The preferences the start record carries, into the modules that use them.
static void UiApplyStartPrefs(const MainCliStartRecord* record) {
    if (record->postProcess)
        PostProcInitialize();
    MapSetPref(MAP_PREF_REFLECTIONS, record->reflections);
    MapSetPref(MAP_PREF_TEX_QUALITY, record->terrainQuality);
    MapSetPref(MAP_PREF_FULL_DETAIL, record->noLod != 0);
    MapApplyTerrainPrefs();
    GmCamSetFov((float)PrefGetValue(PREF_VALUE_CAMERA_FOV));
    GmCamSetRotationSpeed((float)PrefGetValue(PREF_VALUE_CAMERA_ROTATION_SPEED) / 100.0f);
    AgentViewSetPref(AGENT_VIEW_PREF_SHADOW, record->shadowQuality);
    SoundSetMasterVolume((float)record->volMaster / 100.0f);
    const struct {
        unsigned type;
        uint32_t volume;
    } volumes[] = {
        {UI_SOUND_MUSIC, record->volMusic},   {UI_SOUND_BACKGROUND, record->volBackground},
        {UI_SOUND_EFFECT, record->volEffect}, {UI_SOUND_DIALOG, record->volDialog},
        {UI_SOUND_UI, record->volUi},
    };
    for (const auto& v : volumes)
        SoundSetVolume(v.type, (float)v.volume / 100.0f);
    SoundSetQuality((int)record->soundQuality);
    SoundSetForceStereo(record->soundOptimizeStereo != 0);
    SoundSetHardwareEnabled(record->soundHardware3d != 0);
    SoundSetEaxEnabled(record->soundEax != 0);
    SoundSetPlayInBackground(record->soundGlobalFocus != 0);
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_QUALITY_LOW, record->textureLod);
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_QUALITY_LOW, record->textureLod);
}

static_assert(sizeof(ConstFontRange) == sizeof(FrameFontRange) &&
                  offsetof(ConstFontRange, last) == offsetof(FrameFontRange, last),
              "one range table for both");

// Every UI font of every family and size step; the frame system creates
// each one's renderer font on its first use.
static void UiCreateFonts() {
    const FrameFontRange* ranges = reinterpret_cast<const FrameFontRange*>(ConstFontGetTable());
    for (unsigned i = 0; i < CONST_FONTS; ++i) {
        const ConstFontRecord* font = ConstFontGet(i);
        // The record gives the cell as height, width; the frame system takes
        // it as x (width), y (height).
        FrameFontExtents extents = {font->width, font->height};
        FrameFontCreate((int)font->family, (int)font->style, font->variant, font->reserved, &extents,
                        CONST_FONT_RANGES, font->pages, ranges);
    }
}

static void UiSetTextStyles() {
    for (unsigned i = 0; i < CONST_TEXT_STYLES; ++i) {
        const ConstTextStyleRecord* style = ConstTextStyleGet(i);
        uint32_t color = 0xFF000000u | (style->red & 0xFF) << 16 | (style->green & 0xFF) << 8 | (style->blue & 0xFF);
        FrameTextSetStyleData(style->index, style->font, style->flags, color, style->name);
    }
}

// The mark-up text's list bullet: a 16 x 16 cell of its sheet, set at
// start-up and released at shut-down.
static void UiSetMarkupImages(bool set) {
    if (!set) {
        CtlTextMlSetBullet(nullptr, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(UI_MARKUP_IMAGE_FILE, path);
    const FrameSizeF artSize = {16.0f, 16.0f};
    const FramePointF viewPos = {0.0f, 0.0f};
    const FrameSizeF size = {16.0f, 16.0f};
    const FramePointF offset = {0.0f, 3.0f};
    CtlTextMlSetBullet(path, &artSize, &viewPos, &size, &offset);
}

bool UiStartup(const MainCliStartRecord* record) {
    UiContextCreate();
    UiSetStartRecord(record);
    HGrDevice device = nullptr;
    if (!UiCreateDevice(&device, record->safeMode != 0)) {
        AlertShow(ConstTextEmbGet(TEXT_EMB_NO_DEVICE), URL_NO_DEVICE);
        if (device)
            HandleClose(device);
        EventContextPostQuit();
        return false;
    }
    if (!UiCheckDriver(device)) {
        HandleClose(device);
        EventContextPostQuit();
        return false;
    }
    EventSetHandler(EVENT_DEVICE_ERROR, UiOnDriverError, 0);
    GrDeviceSetDefault(device);
    if (ParamGetFlag(PARAM_FLAG_NOSHADERS))
        GrDeviceDisableCaps(device, UI_NO_SHADER_CAPS);
    FrameInitialize(device);
    UiChooseLanguages();

    FrameSetFontScale(PrefGetEnum(PREF_ENUM_UI_SCALE));
    SoundSetWindow(GrDeviceGetWindow(device));
    HandleClose(device);   // it lives on as the default device

    if (ParamGetFlag(PARAM_FLAG_NOUI)) {
        FrameShowInterface(false);
        AgentViewSelectionDisable();
    }
    FrameSetKeyRemapTable(CONST_KEY_CODES, ConstKeyGetDefaultBindings());
    UiApplyStartPrefs(record);

    ModelImpostorsRestore();
    ModelEffectsLoad(UI_MODEL_EFFECTS_FILE, nullptr);
    UiCreateFonts();
    UiSetTextStyles();
    UiSetMarkupImages(true);
    wchar_t form[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(UI_FORM_FILE, form);
    FrameLoadFormFile(form);
    return true;
}

void UiShutdown() {
    UiSetMarkupImages(false);
    EventRemoveHandler(EVENT_DEVICE_ERROR, UiOnDriverError);
    SoundSetWindow(nullptr);
    PostProcShutdown();
    ModelImpostorsReset();
    FrameShutdown();
    UiContextDestroy();
    // The password's one use is behind us (or never comes).
    SecureZeroMemory(s_startRecord.password, sizeof(s_startRecord.password));
}

void UiCreateRoot() {
    FrameCreate(0, 0, 0, UiRootProc, nullptr, L"Root");
    FrameApplyForm(0, L"SCREEN");
}
