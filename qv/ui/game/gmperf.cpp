// Performance overlay and colour flash.
//
// Every overlay frame keeps a record in the module's list.  The first one
// creates the sound graph and arms the update timer, the last one to go
// takes both with it.  The timer builds one coded line per second (frame
// and traffic figures, then the server's load) and hands it to every
// overlay, which decodes it and draws the result; on each render the graph
// gets the sound statistics.
#include "qv/ui/game/gmperf.h"

#include <stddef.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/rtl/str.h"
#include "engine/event/event.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grperfgraph.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "net/msg/msgperf.h"
#include "qv/ui/game/gmwindows.h"

namespace {

// Draws a line of performance figures on overlay frames and fades a coloured flash over the view.
// The overlays share one list, one graph and one timer, and the list decides how long the other
// two live: they start with its first record and stop with its last. Text takes a round trip, from
// the timer's coded line through the frame system's decoder and back as a message, before it is
// stored and drawn. The flash keeps no module state; its material lives in the frame's own
// parameter slot.
enum : unsigned {
    GM_PERF_TEXT_FLAGS = 16,
    GM_PERF_TEXT_COLOUR = 0xFFFFFFFFu,
    GM_PERF_COUNTER_FRAME = 12,         // over the last finished frame
    GM_PERF_COUNTER_SECOND = 4,         // over the counters' window
    GM_PERF_DECODE_SLOT = 0,
    GM_PERF_LOAD_CHARS = 32,
    GM_FLASH_STYLE = 0x80,
    GM_FLASH_TEX_OP = 7,
    GM_FLASH_TEX_FLAGS = 0x12,
    GM_FLASH_MATERIAL_FLAGS = 992,
    GM_FLASH_FADE_MODE = FRAME_FADE_DESTROY | FRAME_FADE_FROM_SOURCE,
};
const float GM_PERF_UPDATE_SECONDS = 1.0f;
// Turns bytes into megabytes, so that memory fits the graph's range of 0 to 100.
const float GM_PERF_MEMORY_SCALE = 1.0f / (1024.0f * 1024.0f);
const float GM_FLASH_OPACITY = 0.5f;
const float GM_FLASH_SECONDS = 0.25f;

// One record per overlay frame, made on its create message, reached through the frame's parameter
// slot and deleted on its destroy message. Both strings are private copies owned by the record.
// The coded line is kept beside the decoded one so that it can be decoded again when the language
// changes.
struct GmPerfOverlay {
    wchar_t* coded;     // the current coded line, or null
    wchar_t* display;   // its decoded text, or null
    unsigned frameId;
    TLink<GmPerfOverlay> link;
};

// Records are chained through their own link member, hence the offset.
TList<GmPerfOverlay> s_perfOverlays(offsetof(GmPerfOverlay, link));
HGrPerfGraph s_perfGraph;

// Frees the old string before copying the new one, so text must not point into the slot's present
// string. Null just clears the slot.
void GmPerfSetString(wchar_t** slot, const wchar_t* text) {
    if (*slot)
        MemFree(*slot);
    *slot = text ? StrDup(text) : nullptr;
}

// Declared early because GmPerfStart and GmPerfStop both name it as the timer's callback.
void GmPerfUpdate(const EventHdr&, const void*);

void GmPerfStart() {
    static const wchar_t* const GM_PERF_SERIES[GM_PERF_GRAPH_SERIES] = {L"Sounds", L"Streams", L"Scripts", L"Memory",
                                                                        L"Cache Misses"};
    static const unsigned GM_PERF_COLOURS[GM_PERF_GRAPH_SERIES] = {0xFF00FF00u, 0xFFFFFF40u, 0xFF8080FFu,
                                                                   0xFFFF0000u, 0xFFFF00FFu};
    static const float GM_PERF_RANGE[2] = {0.0f, 100.0f};
    s_perfGraph = GrPerfGraphCreate(L"Sounds", GM_PERF_GRAPH_SERIES, GM_PERF_SERIES, GM_PERF_COLOURS, GM_PERF_RANGE,
                                    0, nullptr);
    // A missing graph is only logged: the text line works without it, and the render message skips
    // a null graph.
    if (!s_perfGraph)
        LogMsg(LOG_SEVERITY_WARNING, "GmPerf: the sound graph was not created");
    // A delay of 0 brings the first line without waiting a full second.
    EventSetTimer(0.0f, GmPerfUpdate, 0);
}

void GmPerfStop() {
    // The callback and the 0 must match those given to EventSetTimer.
    EventKillTimer(GmPerfUpdate, 0);
    if (s_perfGraph) {
        HandleClose(s_perfGraph);
        // Cleared so that the render message and GmPerfGetGraph see no stale handle.
        s_perfGraph = nullptr;
    }
}

// Once a second: the new line for every overlay.
void GmPerfUpdate(const EventHdr&, const void*) {
    if (s_perfOverlays.IsEmpty())
        return;
    // Each run arms the next one; returning above on an empty list therefore also ends the chain.
    EventSetTimer(GM_PERF_UPDATE_SECONDS, GmPerfUpdate, 0);
    // One traffic figure stands for both directions, the larger: 1200 received and 300 sent gives
    // 1200.
    const unsigned traffic = MsgPerfGetRate(MSGPERF_RECV) > MsgPerfGetRate(MSGPERF_SEND) ? MsgPerfGetRate(MSGPERF_RECV)
                                                                                          : MsgPerfGetRate(MSGPERF_SEND);
    const wchar_t* line = TextEncodeIdArgs(
        GM_PERF_TEXT_FIGURES, TEXT_PARAM_NUM1, GrPerfGetCounter(GM_PERF_COUNTER_FRAME, GR_PERIOD_LAST_FRAME),
        TEXT_PARAM_NUM1 + 1, GrPerfGetCounter(GM_PERF_COUNTER_SECOND, GR_PERIOD_WINDOW_TOTAL), TEXT_PARAM_NUM1 + 2,
        traffic, 0);
    // Starts at 0 so that the line still has a defined load if the call leaves it untouched.
    float load = 0.0f;
    GcGetServerLoad(&load);
    wchar_t loadText[GM_PERF_LOAD_CHARS];
    GmPerfFormatLoad(load, loadText, GM_PERF_LOAD_CHARS);
    line = TextAppendIdArgs(line, GM_PERF_TEXT_SERVER, TEXT_PARAM_STR1, L" SrvCpu", TEXT_PARAM_STR1 + 1, loadText, 0);
    for (GmPerfOverlay* o = s_perfOverlays.Head(); o; o = s_perfOverlays.Next(o)) {
        // Each overlay gets its own copy, because each frees its string separately.
        GmPerfSetString(&o->coded, line);
        // The decoded text comes back as FRAME_MSG_DECODED_TEXT; until then the overlay keeps
        // showing its previous text.
        FrameDecodeText(o->frameId, o->coded, GM_PERF_DECODE_SLOT);
    }
}

// Fetches the frame's record and checks that it belongs to that frame. Null can mean no record yet
// or a mismatch, so callers must test the result.
GmPerfOverlay* GmPerfRecord(const FrameMsgHdr* hdr) {
    GmPerfOverlay* prop = hdr->param ? (GmPerfOverlay*)*hdr->param : nullptr;
    if (prop && !(hdr->frameId == prop->frameId)) {
        AssertFail("frameId == prop->frameId", __FILE__, __LINE__);
        return nullptr;
    }
    return prop;
}

}  // namespace

void GmPerfFormatLoad(float load, wchar_t* out, unsigned chars) {
    // The load is a fraction: 0.25 becomes "25.00%".
    StrPrintf(out, chars, L"%.2f%%", (double)(load * 100.0f));
}

int GmPerfProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            if (!hdr->param)
                break;
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
            // The render message is what feeds the graph, so the overlay has to ask for it.
            FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
            GmPerfOverlay* prop = new GmPerfOverlay();
            prop->coded = prop->display = nullptr;
            prop->frameId = hdr->frameId;
            // Has to be read before the record is linked; afterwards the list is never empty.
            const bool first = s_perfOverlays.IsEmpty();
            s_perfOverlays.LinkTail(prop);
            *hdr->param = prop;
            // Started only once the record is in the list, because GmPerfUpdate gives up on an
            // empty one.
            if (first)
                GmPerfStart();
            break;
        }
        case FRAME_MSG_DESTROY:
            if (GmPerfOverlay* prop = hdr->param ? (GmPerfOverlay*)*hdr->param : nullptr) {
                // Unlinked before it is deleted, so the timer never walks over a freed record; the
                // emptiness test further down relies on this too.
                s_perfOverlays.Unlink(prop);
                GmPerfSetString(&prop->coded, nullptr);
                GmPerfSetString(&prop->display, nullptr);
                delete prop;
                *hdr->param = nullptr;
                if (s_perfOverlays.IsEmpty())
                    GmPerfStop();
            }
            break;
        case FRAME_MSG_CONTENT: {
            const GmPerfOverlay* prop = GmPerfRecord(hdr);
            const FrameContentRecord* record = (const FrameContentRecord*)param1;
            // Nothing is drawn before the first text has been decoded, or when the text layer is
            // not among those being rebuilt.
            if (!prop || !record || !prop->display || !(record->layerMask & (1u << FRAME_TEXT_LAYER)))
                break;
            const FrameRectF rect = {0, 0, record->width, record->height};
            FrameSetText(hdr->frameId, prop->display, StrLen(prop->display), &rect, GM_PERF_TEXT_FLAGS,
                         FRAME_TEXT_STYLE_DEFAULT, 0, GM_PERF_TEXT_COLOUR, nullptr, nullptr, FRAME_TEXT_LAYER);
            break;
        }
        case FRAME_MSG_TEXT_STYLE:
            FrameInvalidate(hdr->frameId);
            break;
        case FRAME_MSG_DECODED_TEXT: {
            GmPerfOverlay* prop = GmPerfRecord(hdr);
            const FrameDecodedText* decoded = (const FrameDecodedText*)param1;
            if (!prop || !decoded)
                break;
            GmPerfSetString(&prop->display, decoded->text);
            // Only the text layer is marked, which leads back to the content case above with the
            // new text.
            FrameInvalidateLayers(hdr->frameId, 1u << FRAME_TEXT_LAYER);
            break;
        }
        case FRAME_MSG_LANGUAGE:
            if (const GmPerfOverlay* prop = GmPerfRecord(hdr))
                if (prop->coded)
                    FrameDecodeText(hdr->frameId, prop->coded, GM_PERF_DECODE_SLOT);
            break;
        case FRAME_MSG_RENDER:
            if (s_perfGraph) {
                // The order must match the series names in GmPerfStart: sounds, streams, scripts,
                // memory, cache misses. Memory of 52428800 bytes is plotted as 50.
                const float values[GM_PERF_GRAPH_SERIES] = {
                    (float)SoundGetStat(SOUND_STAT_ACTIVE), (float)SoundGetStat(SOUND_STAT_STREAMING),
                    (float)SoundGetStat(SOUND_STAT_SCRIPTS),
                    (float)SoundGetStat(SOUND_STAT_CACHE_BYTES) * GM_PERF_MEMORY_SCALE,
                    (float)SoundGetStat(SOUND_STAT_DECODES)};
                GrPerfGraphSetValues(s_perfGraph, values);
            }
            // Returns at once, so the default handler does not see render messages.
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmFlashProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // param1 points to a record that begins with the create parameter, here the address of
            // the colour passed by GmPerfOnUiMessage.
            const uint32_t* colour = param1 ? *(const uint32_t* const*)param1 : nullptr;
            if (!colour) {
                AssertFail("msg.createParam", __FILE__, __LINE__);
                break;
            }
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
            HGrMaterial material = nullptr;
            if (HGrTexture texture = GrTextureCreateSolid(colour)) {
                const unsigned texOp = GM_FLASH_TEX_OP;
                const uint32_t texFlags = GM_FLASH_TEX_FLAGS;
                material = GrMaterialCreate(1, &texture, &texOp, &texFlags, nullptr, nullptr, GM_FLASH_MATERIAL_FLAGS, 0);
                // The local texture handle is closed whether or not the material was made.
                HandleClose(texture);
            }
            // Without a material the flash frame still exists and fades, but the content case
            // finds nothing to draw.
            if (!material)
                LogMsg(LOG_SEVERITY_WARNING, "GmFlash: no material for colour 0x%08X", *colour);
            if (hdr->param)
                *hdr->param = material;
            break;
        }
        case FRAME_MSG_DESTROY:
            // The slot is emptied after closing, so the material is released only once.
            if (hdr->param && *hdr->param) {
                HandleClose(*hdr->param);
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* record = (const FrameContentRecord*)param1;
            HGrMaterial material = hdr->param ? (HGrMaterial)*hdr->param : nullptr;
            if (!record || !material || !(record->layerMask & (1u << GM_FLASH_CONTENT_LAYER)))
                break;
            // The quad covers the whole frame, so the flash follows the size given in the content
            // record.
            const FrameRectF quad = {0, 0, record->width, record->height};
            const FramePointF texSize = {1, 1};
            const FramePointF texPos = {0, 0};
            FrameSetContentModel(hdr->frameId, &quad, material, &texSize, &texPos, GM_FLASH_CONTENT_LAYER, nullptr);
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

void GmPerfCreate(unsigned frame) {
    // Does nothing unless the performance flag is set, and a second call for the same frame leaves
    // the existing overlay in place.
    if (!ParamGetFlag(PARAM_FLAG_PERF) || FrameGetChild(frame, GM_VIEW_CODE_PERF))
        return;
    const unsigned perf = FrameCreate(frame, 0, GM_VIEW_CODE_PERF, GmPerfProc, nullptr, L"Perf");
    if (!perf) {
        LogMsg(LOG_SEVERITY_WARNING, "GmPerf: the overlay was not created");
        return;
    }
    FrameSetLayer(perf, GM_PERF_LAYER);
    // A non-zero mask means the control is hidden at present, so the new overlay starts hidden
    // too.
    if (ControlGetMask(frame, GM_VIEW_CODE_PERF))
        FrameShow(perf, 0);
}

void GmPerfRegister(unsigned frame) {
    FrameRegisterMessage(frame, GM_VIEW_UI_FLASH);
}

// The result tells whether the message was the flash, not whether it worked: true comes back even
// when the frame could not be created.
bool GmPerfOnUiMessage(unsigned frame, unsigned msg, uintptr_t param1) {
    if (msg != GM_VIEW_UI_FLASH)
        return false;
    // A flash while the last one still fades takes its place.
    if (const unsigned old = FrameGetChild(frame, GM_VIEW_CODE_FLASH))
        FrameDestroy(old);
    // A local copy gives the create parameter an address. It lasts only for this call, which is
    // why GmFlashProc reads it in its create message.
    const uint32_t colour = (uint32_t)param1;
    const unsigned flash = FrameCreate(frame, GM_FLASH_STYLE, GM_VIEW_CODE_FLASH, GmFlashProc, (void*)&colour, L"Flash");
    if (!flash) {
        AssertFail("flash", __FILE__, __LINE__);
        return true;
    }
    FrameSetLayer(flash, GM_FLASH_LAYER);
    // Fades from half opacity to nothing in a quarter of a second; the mode includes destroying
    // the frame at the end, so nothing else has to remove it.
    FrameFadeOpacity(flash, GM_FLASH_OPACITY, 0.0f, GM_FLASH_SECONDS, GM_FLASH_FADE_MODE);
    return true;
}

// Null while no overlay exists or when creating the graph failed. The module keeps ownership and
// closes the graph with the last overlay, so callers should not hold on to the handle.
HGrPerfGraph GmPerfGetGraph() {
    return s_perfGraph;
}

// Null for a frame without a record and also before its first decoded text. The string belongs to
// the record and is freed when the next text arrives, so use it at once or copy it.
const wchar_t* GmPerfGetDisplayText(unsigned frame) {
    for (GmPerfOverlay* o = s_perfOverlays.Head(); o; o = s_perfOverlays.Next(o))
        if (o->frameId == frame)
            return o->display;
    return nullptr;
}
