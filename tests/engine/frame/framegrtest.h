// Frame tests with renderer objects: an interactive property context and a
// default device whose queues stay readable (no back end), and a root of
// 1024 x 768 units.
#pragma once
#include <algorithm>

#include "base/rtl/handle.h"
#include "base/os/win32/exe/exetime.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmodel.h"
#include "frametest.h"

class FrameGrTest : public FrameTest {
protected:
    void SetUp() override {
        m_prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
        PropContextSet(m_prop);
        static unsigned s_run;
        unsigned run = ++s_run;
        TimeSetContextTime(TIME_FILETIME_2001 + 10000000ull * 86400 * run, ExeTimeGetMs() + 100000000u + 10000000u * run);
        TimeEnableContextTime();
        m_device = new GrDevice;
        m_device->AddRef();
        m_device->m_interfaceId = GR_INTERFACE_UNAVAILABLE;
        m_device->m_pendingState = 0;
        m_handle = static_cast<HGrDevice>(HandleCreate(m_device, "HGrDevice", HandleKey("grdv")));
        GrDeviceSetDefault(m_handle);
        FrameTest::SetUp();
        FrameRectComputeRootSize(1024, 768);
        SetRect(m_root, {0, 0, 1024, 768});
    }
    void TearDown() override {
        IGrDeviceFlushQueues(m_device);
        FrameTest::TearDown();
        FrameContentShutdown();
        IGrDeviceFlushQueues(m_device);
        HandleClose(m_handle);
        m_device->Release();
        TimeDisableContextTime();
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
    }
    // Draws the interface and sends the queued models to the (absent) back
    // end, as the end of a device frame does.
    void Draw(float dt) {
        FrameCacheDraw(dt);
        IGrDeviceFlushQueues(m_device);
    }
    // Places a frame as the layout pass would: the client rectangle is the
    // frame rectangle, clipped like the parent unless the frame clips.
    static void SetRect(unsigned id, FrameRectF rect) {
        Frame* frame = FrameGetRecord(id);
        frame->m_rect.m_frameRect = rect;
        frame->m_rect.m_clientRect = rect;
        const Frame* parent = frame->Parent();
        FrameRectF clip = rect;
        if (parent && ((frame->m_styles & FRAME_STYLE_CLIP) || frame->state.Test(FRAME_STATE_CLIP))) {
            const FrameRectF& p = parent->m_rect.m_clipRect;
            clip = {std::max(rect.x0, p.x0), std::max(rect.y0, p.y0), std::min(rect.x1, p.x1),
                    std::min(rect.y1, p.y1)};
        } else if (parent && (frame->m_styles & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))) {
            clip = FrameCacheScreenRect();
        } else if (parent) {
            clip = parent->m_rect.m_clipRect;
        }
        frame->m_rect.m_clipRect = clip;
    }
    // A frame whose message 8 draws one element quad into each of the layers.
    unsigned Drawn(const char* name, unsigned parent, FrameRectF rect, std::vector<unsigned> layers,
                   unsigned styles = 0) {
        unsigned id = Make(name, parent, styles);
        SetRect(id, rect);
        Script(name)->logBroadcasts = false;
        Script(name)->handler = [layers](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
            if (hdr->msgId != FRAME_MSG_CONTENT)
                return false;
            const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
            for (unsigned layer : layers) {
                if (!(rec->layerMask & 1u << layer))
                    continue;
                FrameElementRecord element = {0, 0, rec->clientRect, layer, nullptr};
                FrameMsgHdr h = *hdr;
                h.msgId = FRAME_MSG_DRAW_ELEMENT;
                FrameElementProc(&h, (uintptr_t)&element, 0);
            }
            return true;
        };
        return id;
    }

    PropContext* m_prop = nullptr;
    GrDevice* m_device = nullptr;
    HGrDevice m_handle = nullptr;
};
