// Connection and download status icon ("DnStat").
//
// The icon shows one of three latency images for the game connection
// (from the shared image list made when the class is registered) and,
// above it, a download picture while the download manager has work and
// for UI_DNSTAT_SHOW_SECONDS after the bytes still to fetch last changed.
// The first pending download starts the download tracker's period and the
// picture hiding ends it, so the tracker's figures cover one burst of
// downloads.  A one-second timer reads the latency; every change of
// latency or progress rebuilds the tool tip, which holds the frame rate,
// the latencies, the game server's address and the bytes still to fetch.
#include "qv/ui/uipage.h"

#include <math.h>
#include <string.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/netaddr.h"
#include "engine/controls/ctlimg.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/download/dnapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/uitip.h"

namespace {

// Apart from the STRING_ ids these are limits, timer and layer numbers, flags and sizes.
// LATENCY_LAYER is a layer number and is shifted into a mask where the content message tests it.
enum : unsigned {
    STRING_EMPTY = 1,
    STRING_BREAK = 2,
    STRING_FRAME_RATE = 47357,
    STRING_LATENCY = 47339,
    STRING_SERVER = 47338,
    STRING_PROGRESS_KB = 47336,
    STRING_PROGRESS_MB = 47337,
    STRING_LITERAL = 8,
    LATENCY_MEDIUM_MS = 250,
    LATENCY_HIGH_MS = 750,
    TIMER_LATENCY = 1,
    TEXTURE_FLAGS = 16,
    DNSTAT_IMAGE_BLEND = 7,
    LATENCY_LAYER = 0,
    MOUSE_SET = 16,
    MOUSE_CLEAR = 40,
    TIP_OWNER_FLAGS = 3,
    TIP_ANCHOR_FLAGS = 12,
    ICON_SIZE = 16,
};

const float SHOW_SECONDS = 3.0f;
const float DNSTAT_TIMER_SECONDS = 1.0f;

// One icon per frame, reachable both through the frame's storage word and through the list at
// s_icons. Destroy has to take it out of the list before freeing it.
struct DnStat {
    DnStat* next;
    unsigned frameId;
    unsigned averageMs;
    uint32_t progress;          // bytes still to fetch
    unsigned currentMs;
    bool shown;                 // the download picture
    // Values 0 to 2 double as the image index in s_latencyList; UI_DNSTAT_LATENCY_NONE draws
    // nothing.
    unsigned latencyClass;
    float sinceChange;          // seconds since the progress last changed
};

// The list lets the tip content and the public queries get from a frame id to its icon without the
// frame's message header.
DnStat* s_icons;
// Read on each tick, so a change shows on an icon at its next one.
bool s_enabled = true;
// One tracking period is shared by the icons, because the download tracker is shared too.
bool s_tracking;
HFrameImageList s_latencyList;

DnStat* DnStatFind(unsigned frameId) {
    for (DnStat* icon = s_icons; icon; icon = icon->next)
        if (icon->frameId == frameId)
            return icon;
    return nullptr;
}

// May be called at any time: without a running period it does nothing, so the tracker is not reset
// twice.
void StopTracking() {
    if (!s_tracking)
        return;
    s_tracking = false;
    DownloadTrackReset();
}

// ---- tool tip ----

const wchar_t* BuildTipText(const DnStat* icon) {
    // The frame rate is always present; each further part is added with two breaks before it, and
    // only when it has something to say.
    const wchar_t* text =
        TextEncodeIdArgs(STRING_FRAME_RATE, TEXT_PARAM_NUM1,
                         GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_WINDOW_TOTAL), 0);
    // Two zeros count as no reading, just as in UiDnStatLatencyClass.
    if (icon->currentMs || icon->averageMs) {
        text = TextAppendId(text, STRING_BREAK);
        text = TextAppendId(text, STRING_BREAK);
        text = TextAppendIdArgs(text, STRING_LATENCY, TEXT_PARAM_NUM1, icon->currentMs, TEXT_PARAM_NUM1 + 1,
                                icon->averageMs, 0);
    }
    NetAddr addr;
    static_assert(sizeof(addr) == 24, "game server address");
    MissionCliGetJoinTicket(&addr);
    // A first byte of zero is taken to mean that no server address is known, and the line is left
    // out.
    if (reinterpret_cast<const uint8_t*>(&addr)[0]) {
        wchar_t address[32];
        NetAddrToString(&addr, address, 32, NET_ADDR_FORMAT_IP);
        text = TextAppendId(text, STRING_BREAK);
        text = TextAppendId(text, STRING_BREAK);
        text = TextAppendIdArgs(text, STRING_SERVER, TEXT_PARAM_STR1, address, 0);
    }
    // With nothing left to fetch the encoder returns null and this part disappears from the tip.
    if (const wchar_t* progress = UiDnStatEncodeProgress(icon->progress)) {
        text = TextAppendId(text, STRING_BREAK);
        text = TextAppendId(text, STRING_BREAK);
        text = TextConcatCoded(text, progress);
    }
    return text;
}

// The tip's content is built when the tip frame opens, from the icon as
// it is then; a rebuild hands the frame system a fresh description.
struct TipParam {
    // This must stay the first member: TipFactory receives a pointer to it and casts that back to
    // the whole TipParam.
    UiTipCreateParam base;
    unsigned frameId;
};

// Holds the frame id and not the icon's address. If the icon is destroyed while the tip still
// exists, the lookup finds nothing and the text is empty, where a kept pointer would reach freed
// memory.
class CTipContent final : public IUiTipContent {
public:
    explicit CTipContent(unsigned frameId) : m_frameId(frameId) {}
    // The object was allocated by TipFactory and frees itself here, so it must not be used after
    // this call.
    void Delete(unsigned) override { delete this; }
    const wchar_t* Text() override {
        const DnStat* icon = DnStatFind(m_frameId);
        return icon ? BuildTipText(icon) : TextEncodeId(STRING_EMPTY);
    }
    bool Message(const FrameMsgHdr*, uintptr_t, int*) override { return false; }
    void WatchedMessages(TArray<unsigned>*) override {}

private:
    unsigned m_frameId;
};

IUiTipContent* TipFactory(const UiTipCreateParam* param) {
    return new CTipContent(reinterpret_cast<const TipParam*>(param)->frameId);
}

void RebuildTip(const DnStat* icon) {
    TipParam param = {{TipFactory}, icon->frameId};
    FrameSetTip(icon->frameId, 0, UiTipFactoryProc, &param, sizeof(param));
    FrameSetTipPlacement(icon->frameId, TIP_OWNER_FLAGS, TIP_ANCHOR_FLAGS, 0, 0);
}

// The frame is redrawn only when the class changes, but the tip shows the figures and is rebuilt
// at each reading. Going from 100 to 200 ms updates just the tip; going from 240 to 260 ms also
// redraws the icon.
void ReadLatency(DnStat* icon) {
    GcGetLatency(&icon->currentMs, &icon->averageMs);
    const unsigned latencyClass = UiDnStatLatencyClass(icon->currentMs, icon->averageMs);
    if (latencyClass != icon->latencyClass) {
        icon->latencyClass = latencyClass;
        FrameInvalidate(icon->frameId);
    }
    RebuildTip(icon);
}

// ---- life ----

void DnStatCreate(unsigned frameId, void** slot) {
    // The parentheses zero the fields that are not set below, such as shown and both latencies.
    DnStat* icon = new DnStat();
    icon->frameId = frameId;
    icon->latencyClass = UI_DNSTAT_LATENCY_NONE;
    // Infinity means no recent change. It stays infinite when ticks add to it, so a new icon does
    // not show the picture for its first three seconds.
    icon->sinceChange = INFINITY;
    icon->next = s_icons;
    s_icons = icon;
    *slot = icon;
    FrameSetMouseFlags(frameId, MOUSE_SET, MOUSE_CLEAR);
    // Starting from the present figure keeps bytes that were already waiting from counting as a
    // change on the first tick.
    DownloadGetProgress(&icon->progress);
    FrameRegisterMessage(frameId, FRAME_MSG_TICK);

    if (unsigned picture = FrameCreate(frameId, FRAME_STYLE_HIDDEN | FRAME_STYLE_FILL_PARENT,
                                       UI_DNSTAT_CHILD_DOWNLOAD, CtlImgProc, nullptr, nullptr)) {
        // All mouse flags of the picture are cleared, since it covers the icon whose tip the mouse
        // should reach.
        FrameSetMouseFlags(picture, 0, 0xFFFFFFFFu);
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(UI_DNSTAT_ART_DOWNLOAD, path);
        HGrTexture texture = GrTextureCreateFromFile(path, TEXTURE_FLAGS);
        // A missing picture is only logged; the child is still made and the latency part of the
        // icon works without it.
        if (!texture)
            LogMsg(LOG_SEVERITY_WARNING, "Status icon: the download picture %u cannot be opened",
                   UI_DNSTAT_ART_DOWNLOAD);
        const FrameSizeF size = {ICON_SIZE, ICON_SIZE};
        const FramePointF unit = {1, 1}, origin = {0, 0};
        CtlImgSetImage(picture, texture, &size, &unit, &origin);
        if (texture)
            HandleClose(texture);
    }
    FrameSetTimer(frameId, TIMER_LATENCY, DNSTAT_TIMER_SECONDS);
    // The first reading is taken at once, so the icon and its tip need not wait for the timer.
    ReadLatency(icon);
}

void Destroy(DnStat* icon) {
    FrameUnregisterMessage(icon->frameId, FRAME_MSG_TICK);
    FrameKillTimer(icon->frameId, TIMER_LATENCY);
    // Walking by the address of each link treats the head of the list and later entries alike.
    for (DnStat** link = &s_icons; *link; link = &(*link)->next)
        if (*link == icon) {
            *link = icon->next;
            break;
        }
    delete icon;
    // The last icon going ends a tracking period it started: the tracker
    // would otherwise keep the archive's automatic flush off.
    if (!s_icons)
        StopTracking();
}

// Decides from the elapsed time, the busy state and the progress whether the picture shows, and
// starts or ends the tracking period on the way.
void Tick(DnStat* icon, float seconds) {
    icon->sinceChange += seconds;
    // These defaults are what a disabled icon ends up with: the picture is hidden and the progress
    // is left as it was.
    bool show = false, changed = false;
    uint32_t progress = icon->progress;
    if (s_enabled) {
        const bool busy = DownloadIsBusy();
        bool check = true;
        if (!s_tracking) {
            // Without a period or a pending download the progress is not read at all, so the
            // picture stays hidden.
            if (!busy) {
                check = false;
            } else {
                // A new burst counts as a change, so even one that finishes at once keeps the
                // picture up for SHOW_SECONDS.
                icon->sinceChange = 0;
                s_tracking = true;
                DownloadTrackUpdate(false, false);
            }
        }
        if (check) {
            DownloadGetProgress(&progress);
            changed = progress != icon->progress;
            // When downloads are idle, 2.9 seconds after the last change still shows the picture
            // and 3.1 seconds hides it. A change has to be tested separately, because sinceChange
            // is only reset further down.
            show = changed || icon->sinceChange <= SHOW_SECONDS || busy;
        }
    }
    // The child is touched only when the state flips, not on each tick.
    if (show != icon->shown) {
        icon->shown = show;
        if (unsigned picture = FrameGetChild(icon->frameId, UI_DNSTAT_CHILD_DOWNLOAD))
            FrameShow(picture, show);
        if (!show)
            StopTracking();
    }
    if (changed) {
        icon->sinceChange = 0;
        icon->progress = progress;
        RebuildTip(icon);
    }
}

}  // namespace

unsigned UiDnStatLatencyClass(unsigned current, unsigned average) {
    if (!current && !average)
        return UI_DNSTAT_LATENCY_NONE;
    // The class goes by the current figure alone; the average only matters for telling that there
    // is a reading. So 249 gives 0, 250 and 749 give 1, and 750 gives 2.
    return current < LATENCY_MEDIUM_MS ? 0 : current < LATENCY_HIGH_MS ? 1 : 2;
}

const wchar_t* UiDnStatEncodeProgress(uint32_t bytes) {
    if (!bytes)
        return nullptr;
    // The limit is 1000 KB, so the KB figure stops at 999: 1023999 / 1024 is 999. Fewer than 1024
    // bytes show as 0.
    if (bytes < 1024000)
        return TextEncodeIdArgs(STRING_PROGRESS_KB, TEXT_PARAM_NUM1, bytes / 1024, 0);
    // A megabyte counts as 1000 KB here, and the second number is the tenths digit. For 2560000
    // bytes, 2560000 / 1024000 gives 2 and 2560000 / 102400 is 25, whose last digit is 5.
    return TextEncodeIdArgs(STRING_PROGRESS_MB, TEXT_PARAM_NUM1, bytes / 1024000, TEXT_PARAM_NUM1 + 1,
                            (bytes / 102400) % 10, 0);
}

void UiDnStatEnable(bool enable) {
    // Disabling ends the tracking period at once, while a visible picture goes at the icon's next
    // tick.
    s_enabled = enable;
    if (!enable)
        StopTracking();
}

unsigned UiDnStatGetLatencyClass(unsigned frameId) {
    // An unknown frame id is no error and reads as having no latency.
    const DnStat* icon = DnStatFind(frameId);
    return icon ? icon->latencyClass : UI_DNSTAT_LATENCY_NONE;
}

bool UiDnStatIsDownloadShown(unsigned frameId) {
    const DnStat* icon = DnStatFind(frameId);
    return icon && icon->shown;
}

int UiDnStatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        // The class messages are answered before the test for a frame and its storage, since they
        // concern the shared image list and not one icon.
        if (!s_latencyList) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(UI_DNSTAT_ART_LATENCY, path);
            s_latencyList = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, DNSTAT_IMAGE_BLEND,
                                                 0, Coord2u{ICON_SIZE, ICON_SIZE}, Coord2u{64, 16}, path, 3);
            if (!s_latencyList)
                LogMsg(LOG_SEVERITY_WARNING, "Status icon: no image list from art %u", UI_DNSTAT_ART_LATENCY);
        }
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        if (s_latencyList)
            HandleClose(s_latencyList);
        // Clearing the handle lets a later registration make the list again.
        s_latencyList = nullptr;
        return 0;
    default:
        break;
    }
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    // Read before the message is handled, so it does not yet hold the new icon during
    // FRAME_MSG_CREATE; that case works through the slot instead.
    DnStat* icon = static_cast<DnStat*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        DnStatCreate(hdr->frameId, hdr->param);
        break;
    case FRAME_MSG_DESTROY:
        if (icon) {
            Destroy(icon);
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_TICK:
        if (icon && param1)
            Tick(icon, reinterpret_cast<const FrameTimeStepRecord*>(param1)->step);
        return 0;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        if (icon && timer && timer->code == TIMER_LATENCY) {
            // The timer is set again at each firing, which keeps the readings coming one second
            // apart.
            FrameSetTimer(hdr->frameId, TIMER_LATENCY, DNSTAT_TIMER_SECONDS);
            ReadLatency(icon);
            return 0;
        }
        break;
    }
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        // An icon without a reading adds no model, and the test also keeps the class within the
        // images of the list.
        if (icon && record && (record->layerMask & (1u << LATENCY_LAYER)) && s_latencyList &&
            icon->latencyClass < UI_DNSTAT_LATENCY_NONE)
            FrameAddContentModel(hdr->frameId, &record->frameRect, s_latencyList, icon->latencyClass, LATENCY_LAYER,
                                 nullptr);
        break;
    }
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (query->result)
                *query->result = {ICON_SIZE, ICON_SIZE};
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
