// CtlInstance: the shared handling of instance objects.  The template in
// ctlinstance.h makes the object on frame message 9; everything after that
// runs here, so every instance class shares one body.
#include "engine/controls/ctlinstance.h"

#include "base/os/win32/exe/exeheap.h"
#include "engine/frame/framerect.h"

namespace {
// Controls run on the thread of the interactive context only.
unsigned s_creatingFrame;
}  // namespace

// The instance class is built with a constructor that takes no arguments, so the frame id reaches
// CCtlInstanceBase through this variable. It has to be set before the placement new.
unsigned CtlInstanceCreatingFrame() {
    return s_creatingFrame;
}

void CtlInstanceSetCreatingFrame(unsigned frameId) {
    s_creatingFrame = frameId;
}

// Gives raw storage only. The template constructs the object in it, and the destroy message runs
// the destructor by hand before CtlInstanceFree; a plain delete would not match this allocation.
void* CtlInstanceAlloc(size_t bytes) {
    return MemAlloc(bytes, MEM_FLAG_ZERO, "engine\\controls\\ctlinstance", 0);
}

void CtlInstanceFree(void* block) {
    MemFree(block);
}

// Callers must check for null, since the function goes on after the assertion. The slot holds a
// CCtlInstanceBase pointer, so the cast back from void must name that same type and not the
// derived class.
CCtlInstanceBase* CtlInstanceGetBase(const FrameMsgHdr* hdr) {
    if (!hdr->param) {
        AssertFail("hdr.param", __FILE__, __LINE__);
        return nullptr;
    }
    if (!*hdr->param) {
        AssertFail("*hdr.param", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<CCtlInstanceBase*>(*hdr->param);
}

int CtlInstanceDispatch(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // These class messages skip the object lookup, which would assert on an empty slot.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
    case FRAME_MSG_CLASS_REGISTERED:
    case FRAME_MSG_CLASS_RELEASED:
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DESTROY:
        if (hdr->param && *hdr->param) {
            // The slot is emptied before the destructor runs, so a message dispatched during
            // destruction does not reach a half-destroyed object. The destructor is virtual, so
            // the derived part is destroyed too.
            CCtlInstanceBase* object = static_cast<CCtlInstanceBase*>(*hdr->param);
            *hdr->param = nullptr;
            object->~CCtlInstanceBase();
            CtlInstanceFree(object);
        }
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }
    CCtlInstanceBase* object = CtlInstanceGetBase(hdr);
    if (!object)
        return FrameDefProc(hdr, param1, param2);
    if (hdr->msgId >= FRAME_MSG_EX) {
        object->OnMessage(hdr, param1, param2);
        return FrameDefProc(hdr, param1, param2);
    }
    if (hdr->msgId == FRAME_MSG_CLIENT_CHANGED) {
        // The children are placed in the client area, in client coordinates.
        if (const FrameClientChangedRecord* changed = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            FrameRectF rect = {0.0f, 0.0f, changed->clientWidth, changed->clientHeight};
            object->m_layout.Apply(&rect);
        }
        return FrameDefProc(hdr, param1, param2);
    }
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY) {
        // Default handling runs first, so its answer stands when the layout has no nodes and
        // measures 0 x 0. Otherwise the layout's answer replaces both dimensions.
        int result = FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            FrameSizeF measured = object->m_layout.Measure({query->availWidth, query->availHeight});
            if (measured.w != 0.0f || measured.h != 0.0f)
                *query->result = measured;
        }
        return result;
    }
    return FrameDefProc(hdr, param1, param2);
}
