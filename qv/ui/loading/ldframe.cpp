// Loading screen.
//
// The frame lives while the client enters a map.  Creating it cancels the
// downloads that can wait, boosts the rest and starts the download
// tracker's loading-screen period; every tick it reads the tracker and,
// when what is shown would change and at least LD_LINE_MIN_MS have passed
// since the last change, moves the bar and rewrites the status and
// files-remaining lines.  The game server's address appears once the
// mission client knows it and then stays.  The owner sends message 70 when
// the map is ready (the frame fades out) and destroys the frame; only one
// exists at a time, and while it does the device's frame-rate cap is 60.
#include "qv/ui/loading/ldframe.h"

#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "base/services/netaddr.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/map/map.h"
#include "engine/map/mapmission.h"
#include "engine/text/text.h"
#include "qv/const/constmission.h"
#include "qv/download/dnapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/uictlprogress.h"

namespace {

enum : unsigned {
    ART_TITLE = 205453,
    CAPS_SNAPSHOT = 0x80000,
    FRAME_RATE_LOADING = 60,
    STRING_EMPTY = 1,
    STRING_LITERAL = 8,
    STRING_CONNECTING = 680,
    STRING_DOWNLOADING_KB = 681,
    STRING_DOWNLOADING_MB = 682,
    STRING_EXPANDING = 683,
    STRING_LOADING = 684,
    STRING_FAILED = 685,
    STRING_FILES_REMAINING = 686,
    FLAG_CHILDREN = 0x1,
    FLAG_FADING = 0x2,
    SERVER_TEXT_STYLE = 2,
    SERVER_LAYER = 2,
};

const unsigned REGION_PICTURES[LD_REGION_PICTURES] = {
    134761, 134767, 134771, 134773, 134769, 134763, 134775, 134765, 164522, 164516, 164520, 164518, 205497, 205495,
    205491, 205493, 205499, 283969, 283975, 283971, 283973, 293929, 337363, 337357, 337361, 337359, 369352,
};

const int PICTURE_LAYER = -1;
const float FADE_SECONDS = 1.5f;
const float TITLE_SHARE = 125.0f / 960.0f;
const float STATUS_GAP = 4.0f;

struct LdState {
    unsigned count;
    unsigned frameId;
    unsigned flags;
    unsigned mapId;
    unsigned savedFrameRate;
    uint32_t shownSignature;
    unsigned shownMs;
};

LdState s_ld;

HGrTexture LoadArt(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, 0);
    if (!texture)
        LogMsg(LOG_SEVERITY_WARNING, "Loading screen: picture %u cannot be opened", fileId);
    return texture;
}

// Shows a texture over the whole image control.  The half-texel inset of
// the region pictures waits for a size query on textures, which the
// renderer does not offer yet (their sizes are known only once loaded).
void SetPicture(unsigned child, HGrTexture texture) {
    FramePointF origin = {0, 0};
    FramePointF size = {1, 1};
    FrameSizeF imageSize = {1, 1};
    CtlImgSetImage(child, texture, &imageSize, &size, &origin);
    if (texture)
        HandleClose(texture);
}

// The map's snapshot: the map drawn once from its loading camera (up
// (0, 0, -1), a 1.308997-radian field of view, 48000 deep, the back
// buffer's aspect) into the back buffer, read back as ARGB 8888 and
// resampled into a texture whose sides are the buffer's rounded up to
// powers of two, at most 1024.  Null when the buffer cannot be read.
const float SNAPSHOT_FOV = 1.308997f;
const float SNAPSHOT_DEPTH = 48000.0f;
const unsigned SNAPSHOT_SIDE_MAX = 1024;

unsigned SnapshotSide(unsigned side) {
    unsigned p = 1;
    while (p < side && p < SNAPSHOT_SIDE_MAX)
        p <<= 1;
    return p;
}

HGrTexture MakeSnapshot() {
    const unsigned w = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), h = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    if (!w || !h)
        return nullptr;
    MathVec3 eye, target;
    MapGetLoadingCamera(&eye, &target);
    const MathVec3 up = {0, 0, -1};
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, SNAPSHOT_FOV, SNAPSHOT_DEPTH, (float)w / (float)h,
                              GR_PERSPECTIVE_HORIZONTAL);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    MapRenderLoadingView(&eye, &target, &up, nullptr);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    std::vector<uint32_t> shot((size_t)w * h);
    if (!GrDeviceReadPixels(nullptr, GR_FORMAT_ARGB_8888, Coord2u{w, h}, shot.data())) {
        LogMsg(LOG_SEVERITY_WARNING, "Loading screen: the back buffer (%ux%u) cannot be read", w, h);
        return nullptr;
    }
    const unsigned tw = SnapshotSide(w), th = SnapshotSide(h);
    std::vector<uint32_t> texels((size_t)tw * th);
    for (unsigned y = 0; y < th; ++y)
        for (unsigned x = 0; x < tw; ++x)
            texels[(size_t)y * tw + x] = shot[(size_t)(y * h / th) * w + x * w / tw];
    void* levels[1] = {texels.data()};
    return GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{tw, th}, 1, 0);
}

void MakeMapPicture(unsigned frameId, const LdFrameParam* param) {
    if (unsigned old = FrameGetChild(frameId, LD_CHILD_PICTURE))
        FrameDestroy(old);
    unsigned child = FrameCreate(frameId, FRAME_STYLE_FILL_PARENT, LD_CHILD_PICTURE, CtlImgProc, nullptr, nullptr);
    if (!child)
        return;
    FrameSetLayer(child, PICTURE_LAYER);   // below every other child
    unsigned mapId = param ? param->mapId : LD_MAP_NONE;
    bool snapshot = param && param->snapshot && mapId != LD_MAP_NONE &&
                    (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_SNAPSHOT);
    if (snapshot) {
        // The owner asks for a snapshot only once the map exists; a map
        // that is not there (a server's order out of turn) is logged and
        // the region picture shown instead.
        if (!MapIsCreated()) {
            LogMsg(LOG_SEVERITY_WARNING, "Loading screen: map %u is not created; showing its region picture", mapId);
        } else if (HGrTexture shot = MakeSnapshot()) {
            SetPicture(child, shot);
            return;
        }
    }
    unsigned region = mapId < MISSIONS ? ConstMissionGet(mapId)->region : 0;
    SetPicture(child, LoadArt(LdRegionPicture(region)));
}

unsigned CreateText(unsigned frameId, unsigned childId, const wchar_t* name, unsigned styles, const wchar_t* coded) {
    unsigned child = FrameCreate(frameId, styles, childId, CtlTextProc, (void*)coded, name);
    if (child)
        FrameSetMouseFlags(child, 0, 0xFFFFFFFFu);
    return child;
}

void Create(unsigned frameId, const LdFrameParam* param) {
    FrameSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
    s_ld.savedFrameRate = GrDeviceGetModeMetric(nullptr, 2, GR_METRIC_FRAME_RATE_MAX);
    GrDeviceSetModeMetric(nullptr, 0, GR_METRIC_FRAME_RATE_MAX, FRAME_RATE_LOADING);
    GrDeviceSetModeMetric(nullptr, 2, GR_METRIC_FRAME_RATE_MAX, FRAME_RATE_LOADING);

    if (unsigned server = CreateText(frameId, LD_CHILD_SERVER, L"ServerIp", FRAME_STYLE_HIDDEN, nullptr)) {
        FrameSetLayer(server, SERVER_LAYER);
        CtlSetValue75(server, SERVER_TEXT_STYLE);
    }

    s_ld.frameId = frameId;
    s_ld.flags = FLAG_CHILDREN;
    s_ld.mapId = param ? param->mapId : LD_MAP_NONE;
    MakeMapPicture(frameId, param);

    FrameRegisterMessage(frameId, FRAME_MSG_TICK);

    DownloadCancelAll();
    DownloadBoostPriority();
    s_ld.shownSignature = 0;
    s_ld.shownMs = TimeGetMs() - LD_LINE_MIN_MS;   // the first report shows at once
    DownloadTrackUpdate(param && param->waiting, true);

    unsigned nameId = s_ld.mapId < MISSIONS ? ConstMissionGet(s_ld.mapId)->nameTextId : STRING_EMPTY;
    CreateText(frameId, LD_CHILD_MISSION, L"Mission", CTLTEXT_STYLE_CENTER, TextEncodeId(nameId));
    unsigned bar = FrameCreate(frameId, 0, LD_CHILD_PROGRESS, UiCtlProgressActionProc, nullptr, nullptr);
    if (bar)
        CtlSetValue74(bar, 100);
    CreateText(frameId, LD_CHILD_STATUS, nullptr, CTLTEXT_STYLE_SINGLE_LINE, TextEncodeId(STRING_CONNECTING));
    CreateText(frameId, LD_CHILD_FILES, nullptr, CTLTEXT_STYLE_SINGLE_LINE | CTLTEXT_STYLE_RIGHT,
               TextEncodeId(STRING_CONNECTING));
    FrameCreate(frameId, 0, LD_CHILD_DECORATION, FrameDefProc, nullptr, nullptr);
    if (unsigned title = FrameCreate(frameId, 0, LD_CHILD_TITLE, CtlImgProc, nullptr, nullptr)) {
        // Over the map picture, under the bar and the lines it frames.
        FrameSetLayer(title, PICTURE_LAYER);
        SetPicture(title, LoadArt(ART_TITLE));
    }
    FrameApplyForm(frameId, L"Loading");
}

void Destroy(unsigned frameId) {
    GrDeviceSetModeMetric(nullptr, 0, GR_METRIC_FRAME_RATE_MAX, s_ld.savedFrameRate);
    GrDeviceSetModeMetric(nullptr, 2, GR_METRIC_FRAME_RATE_MAX, s_ld.savedFrameRate);
    DownloadTrackReset();
    FrameUnregisterMessage(frameId, FRAME_MSG_TICK);
    s_ld.frameId = 0;
    s_ld.flags = 0;
}

void ShowServer(unsigned frameId) {
    unsigned server = FrameGetChild(frameId, LD_CHILD_SERVER);
    if (!server || FrameIsShown(server))
        return;
    NetAddr addr;
    static_assert(sizeof(addr) == 24, "game server address");
    MissionCliGetJoinTicket(&addr);
    if (!reinterpret_cast<const uint8_t*>(&addr)[0])
        return;
    wchar_t text[32];
    NetAddrToString(&addr, text, 32, NET_ADDR_FORMAT_IP_PORT);
    CtlTextSetCodedText(server, TextEncodeIdArgs(STRING_LITERAL, TEXT_PARAM_STR1, text, 0));
    FrameShow(server, 1);
}

void ShowProgress(unsigned frameId) {
    uint32_t signature = 0, percent = 0, phase = 0, bytes = 0, rate = 0;
    int32_t remaining = -1;
    DownloadGetProgressEx(&signature, &percent, &phase, &bytes, &rate, &remaining);
    unsigned now = TimeGetMs();
    if ((unsigned)(now - s_ld.shownMs) < LD_LINE_MIN_MS || signature == s_ld.shownSignature)
        return;
    const wchar_t* status;
    switch (phase) {
    case DOWNLOAD_PHASE_CONNECTING:
        status = TextEncodeId(STRING_CONNECTING);
        break;
    case DOWNLOAD_PHASE_DOWNLOADING:
        if (bytes < 1024000)
            status = TextEncodeIdArgs(STRING_DOWNLOADING_KB, TEXT_PARAM_NUM1, bytes / 1024, TEXT_PARAM_NUM1 + 1,
                                      (rate + 512) / 1024, 0);
        else
            status = TextEncodeIdArgs(STRING_DOWNLOADING_MB, TEXT_PARAM_NUM1, bytes / 1024000, TEXT_PARAM_NUM1 + 1,
                                      (bytes / 102400) % 10, TEXT_PARAM_NUM1 + 2, (rate + 512) / 1024, 0);
        break;
    case DOWNLOAD_PHASE_EXPANDING:
        status = TextEncodeId(STRING_EXPANDING);
        break;
    case DOWNLOAD_PHASE_DONE:
        status = TextEncodeId(STRING_LOADING);
        break;
    case DOWNLOAD_PHASE_FAILED:
        status = TextEncodeId(STRING_FAILED);
        break;
    default:
        AssertFail("No valid case for switch variable 'progress'", __FILE__, __LINE__);
        return;
    }
    s_ld.shownSignature = signature;
    s_ld.shownMs = now;
    if (unsigned bar = FrameGetChild(frameId, LD_CHILD_PROGRESS))
        CtlSetValue75(bar, percent);
    if (unsigned line = FrameGetChild(frameId, LD_CHILD_STATUS))
        CtlTextSetCodedText(line, status);
    if (unsigned files = FrameGetChild(frameId, LD_CHILD_FILES)) {
        if (remaining == -1)
            CtlTextSetCodedText(files, TextEncodeId(STRING_EMPTY));
        else
            CtlTextSetCodedText(files, TextEncodeIdArgs(STRING_FILES_REMAINING, TEXT_PARAM_NUM1, (unsigned)remaining, 0));
    }
}

void Place(unsigned child, float x, float y, float w, float h) {
    FramePointF pos = {x, y};
    FrameSizeF size = {w, h};
    FrameSetPlacement(child, &pos, &size);
}

// Frame units run upwards from the bottom; the bar hangs h / 48 below the
// top edge with the two lines under it.
void Layout(unsigned frameId, float w, float h) {
    unsigned bar = FrameGetChild(frameId, LD_CHILD_PROGRESS);
    if (!bar)
        return;
    FrameSizeF limits = {w * 0.8f, h};
    float barH = FrameCalcDims(bar, &limits).h;
    float barX = w * 0.1f;
    float barTop = h - h / 48.0f;
    Place(bar, barX, barTop - barH, w * 0.8f, barH);
    float lineTop = barTop - barH - STATUS_GAP;
    float statusW = 0;
    if (unsigned status = FrameGetChild(frameId, LD_CHILD_STATUS)) {
        FrameSizeF avail = {w * 0.8f, h};
        FrameSizeF size = FrameCalcDims(status, &avail);
        statusW = size.w;
        Place(status, barX, lineTop - size.h, size.w, size.h);
    }
    if (unsigned files = FrameGetChild(frameId, LD_CHILD_FILES)) {
        FrameSizeF avail = {w * 0.8f, h};
        FrameSizeF size = FrameCalcDims(files, &avail);
        float x = barX + w * 0.8f - size.w;
        Place(files, x, lineTop - size.h, size.w, size.h);
        FrameShow(files, x >= barX + statusW ? 1 : 0);
    }
    if (unsigned title = FrameGetChild(frameId, LD_CHILD_TITLE))
        Place(title, 0, h - h * TITLE_SHARE, w, h * TITLE_SHARE);
}

}  // namespace

unsigned LdRegionPicture(unsigned region) {
    return REGION_PICTURES[region >= 1 && region <= 26 ? region : 0];
}

int LdFrameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The class data slot marks the frame that holds the one instance.
        *hdr->param = nullptr;
        if (s_ld.count) {
            AssertFail("!count++", __FILE__, __LINE__);
            break;
        }
        ++s_ld.count;
        *hdr->param = &s_ld;
        const LdFrameParam* param = param1 ? *reinterpret_cast<const LdFrameParam* const*>(param1) : nullptr;
        Create(frameId, param);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (*hdr->param) {
            if (s_ld.count != 1)
                AssertFail("!--count", __FILE__, __LINE__);
            s_ld.count = 0;
            Destroy(frameId);
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_TICK:
        if (*hdr->param && !(s_ld.flags & FLAG_FADING)) {
            ShowServer(frameId);
            ShowProgress(frameId);
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED: {
        const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1);
        if (rec && *hdr->param)
            Layout(frameId, rec->clientWidth, rec->clientHeight);
        break;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        // A line whose text arrived changes size: place it again.
        const FrameNotifyRecord* rec = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (rec && rec->notifyId == CTLTEXT_NOTIFY_DECODED && *hdr->param) {
            FrameSizeF size = {0, 0};
            FrameGetViewport(frameId, nullptr, &size, nullptr, nullptr);
            Layout(frameId, size.w, size.h);
        }
        break;
    }
    case LD_FRAME_MSG_FADE_OUT:
        if (*hdr->param) {
            s_ld.flags |= FLAG_FADING;
            if (s_ld.flags & FLAG_CHILDREN)
                FrameFadeOpacity(frameId, 1.0f, 0.0f, FADE_SECONDS, 0);
        }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
