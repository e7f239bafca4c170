// CtlInstance: a frame procedure over a class T.
//
// The object is made on frame message 9 and kept in the class data slot
// until message 11; its m_frameId is set before the derived constructor
// runs.  T derives from CCtlInstanceBase: its first virtual
// operation BuildLayout fills the object's layout, which then answers the
// frame's size query (52) and places the children when the rectangle
// changes (51).  Messages from 70 up go to T's OnMessage.
#pragma once
#include <stdint.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/controls/ctllayout.h"
#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

// The frame whose instance object is being constructed (0 outside a
// construction): a derived constructor can register frame messages with it.
unsigned CtlInstanceCreatingFrame();
void CtlInstanceSetCreatingFrame(unsigned frameId);

class CCtlInstanceBase {
public:
    CCtlInstanceBase() : m_frameId(CtlInstanceCreatingFrame()) {}
    virtual void BuildLayout(Ui::CLayout* layout) { (void)layout; }
    // Messages from 70 up; the frame system's default handling follows.
    virtual void OnMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
        (void)hdr, (void)param1, (void)param2;
    }
    virtual ~CCtlInstanceBase() {}

    unsigned m_frameId;
    Ui::CLayout m_layout;
};

// The object in the class data slot (asserts "hdr.param", "*hdr.param").
CCtlInstanceBase* CtlInstanceGetBase(const FrameMsgHdr* hdr);
// Allocation and release of instance objects (source "engine\controls\ctlinstance").
void* CtlInstanceAlloc(size_t bytes);
void CtlInstanceFree(void* block);
// The shared handling of every message but the create message.
int CtlInstanceDispatch(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

template <class T>
T* CtlInstanceGet(const FrameMsgHdr* hdr) {
    return static_cast<T*>(CtlInstanceGetBase(hdr));
}

template <class T>
int CtlInstance(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        ASSERT_MSG(hdr->param && !*hdr->param, "!*hdr.param");
        if (hdr->param && !*hdr->param) {
            void* block = CtlInstanceAlloc(sizeof(T));
            CtlInstanceSetCreatingFrame(hdr->frameId);
            T* object = new (block) T();
            CtlInstanceSetCreatingFrame(0);
            *hdr->param = static_cast<CCtlInstanceBase*>(object);
            ASSERT_MSG(CtlInstanceGetBase(hdr) == object, "Ptr(hdr) == ptr");
            object->m_frameId = hdr->frameId;
            object->m_layout.SetFrameId(hdr->frameId);
            object->BuildLayout(&object->m_layout);
        }
        return FrameDefProc(hdr, param1, param2);
    }
    return CtlInstanceDispatch(hdr, param1, param2);
}
