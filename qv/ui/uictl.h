// Game window building blocks: the controller template, the dialog frame
// and the tool-tip frame.
//
// A controller class T derives from CUiCtl and is bound to a frame through
// the frame procedure UiCtlInstance<T>: the object is made on frame
// message 9, lives in the class data slot of its class entry and is
// destroyed after message 11.  In between every frame message with a
// handler slot reaches T's virtual handler, then always FrameDefProc.
// Messages T handles itself (its control messages from 70 up, the global
// messages it subscribed to) go to T's non-virtual OnClassMessage and end
// there when it returns true.
//
// UiCtlDlgProc turns a frame into a game window (body art, title bar with
// the title and key label, close box, size grip, colour band, Escape);
// UiCtlTipProc gives a frame the tool-tip look, optionally with a close box.
#pragma once
#include <stdint.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "engine/frame/frame.h"

class CUiCtl {
public:
    // Slots 0-30, in this order.
    virtual void OnTimeStep(uintptr_t) {}
    virtual void OnTick(uintptr_t) {}
    virtual void OnDrawElement(uintptr_t) {}
    virtual void OnCharInput(uintptr_t) {}
    virtual void OnCloseQuery(uintptr_t) {}
    virtual void OnBuildContent(uintptr_t) {}
    virtual void OnCreate(uintptr_t) {}
    virtual void OnReserved7() {}
    virtual void OnDestroy() {}
    virtual void OnEnableChanged(uintptr_t) {}
    virtual void OnClientInsets(uintptr_t) {}
    virtual void OnReserved11(uintptr_t) {}
    virtual void OnReserved12(uintptr_t) {}
    virtual void OnKey(uintptr_t) {}
    virtual void OnKeyMapChanged() {}
    virtual void OnLanguageChanged(uintptr_t) {}
    virtual void OnMouseDown(uintptr_t) {}
    virtual void OnMouseOver(uintptr_t) {}
    virtual void OnMouseMove(uintptr_t) {}
    virtual void OnMouseUp(uintptr_t) {}
    virtual void OnPostedEvent(uintptr_t) {}
    virtual void OnChildNotify(uintptr_t) {}
    virtual void OnNotify(uintptr_t, uintptr_t) {}
    virtual void OnMoved(uintptr_t) {}
    virtual void OnRender(uintptr_t) {}
    virtual void OnCustomDraw(uintptr_t) {}
    virtual void OnShowChanged(uintptr_t) {}
    virtual void OnResized(uintptr_t) {}
    virtual void OnSizeQuery(uintptr_t) {}
    virtual void OnTextDecoded(uintptr_t) {}
    virtual void OnTimer(uintptr_t) {}

    // The class's own messages; true when handled (nothing else sees it).
    bool OnClassMessage(const FrameMsgHdr*, uintptr_t, uintptr_t) { return false; }

    unsigned m_frameId = 0;

protected:
    CUiCtl() = default;
    ~CUiCtl() = default;
};

// The controller in the header's class data slot (asserts "hdr.param" and
// "ptr"; null then).
CUiCtl* UiCtlInstanceGet(const FrameMsgHdr* hdr);
// Calls the handler of the message's slot, then FrameDefProc.
int UiCtlInstanceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

template <class T>
int UiCtlInstance(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        void* block = MemAlloc(sizeof(T), 0, __FILE__, __LINE__);
        if (!block)
            return 0;
        T* object = new (block) T();
        *hdr->param = static_cast<CUiCtl*>(object);
        CUiCtl* back = UiCtlInstanceGet(hdr);
        if (!back)
            return 0;
        back->m_frameId = hdr->frameId;
    }
    if (!hdr->param || !*hdr->param)
        return 0;
    T* object = static_cast<T*>(static_cast<CUiCtl*>(*hdr->param));
    if ((hdr->msgId >= FRAME_MSG_EX) && object->OnClassMessage(hdr, param1, param2))
        return 0;
    int result = UiCtlInstanceProc(hdr, param1, param2);
    if (hdr->msgId == FRAME_MSG_DESTROY && *hdr->param == static_cast<CUiCtl*>(object)) {
        object->~T();
        MemFree(object);
        *hdr->param = nullptr;
    }
    return result;
}

// ---- dialog frame ----
enum : unsigned {
    UI_DLG_STYLE_CLOSE = 0x01,
    UI_DLG_STYLE_NO_ESCAPE = 0x02,
    UI_DLG_STYLE_NO_MOVE_NOTIFY = 0x04,
    UI_DLG_STYLE_SIZE_WIDTH = 0x08,
    UI_DLG_STYLE_SIZE_HEIGHT = 0x10,
    UI_DLG_STYLE_THIN = 0x20,
    UI_DLG_STYLE_TITLE = 0x40,
    UI_DLG_STYLE_TINT = 0x80,
};

enum : unsigned {
    // Sent to a dialog or tip: param1 points to the band's ARGB colour.
    UI_CTL_MSG_SET_BAND_COLOR = 0x7FFFFFFF,
    // Broadcast with &frameId when the user ends moving or sizing a window.
    UI_MSG_WINDOW_MOVED = 0x10000083,
};

// Art files of the dialog and the tool tip (archive file ids).
enum : unsigned {
    UI_DLG_ART_BODY = 134710,
    UI_DLG_ART_BODY_TITLED = 134712,
    UI_DLG_ART_BODY_BAND = 158484,
    UI_DLG_ART_BODY_SIZE_WIDTH = 293020,
    UI_DLG_ART_BODY_SIZE_HEIGHT = 293021,
    UI_DLG_ART_BODY_SIZE_BOTH = 134711,
    UI_DLG_ART_TITLE = 134731,
    UI_DLG_ART_CLOSE = 134733,
    UI_TIP_ART_BODY = 143005,
    UI_TIP_ART_BODY_BAND = 284000,
};

int UiCtlDlgProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Registers Escape (frame key 9) for the frame when closable and
// escapeAllowed hold and the "disable close" preference flag is clear;
// otherwise removes the registration.
void UiCtlDlgRegisterKeys(unsigned frameId, bool closable, bool escapeAllowed);
// A dialog window that neither a form record nor a placement of its own
// places would take only the size its contents ask for, at the parent's
// bottom left: for a window the user sizes that is its border alone.  This
// gives such a window a place: centred in its parent's client area; along
// an axis the user sizes (dialog style 0x08, 0x10) two thirds of the
// parent, raised to the window's minimum size and to the size its content
// asks for when offered those two thirds; along the other axes the size the
// window asks for; never larger than the parent.  A window that
// is placed is left alone.  True when it placed the window.
bool UiCtlDlgPlaceUnplaced(unsigned frameId, unsigned dialogStyle);

// ---- tool-tip frame ----
enum : unsigned { UI_TIP_FLAG_CLOSE = 0x01 };

int UiCtlTipProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
