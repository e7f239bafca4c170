// The merchant quantity edit.
//
// The value lives in the controller; the edit shows it.  What the player
// types is read back on every change and clamped, while the edit keeps
// the text as typed until it loses the focus, when it shows the value
// again; only a number past the maximum is replaced by the maximum at
// once, so the field never shows more than the value the page takes.  The
// arrows step by the step.  Only the player's changes raise notification
// 6: a page that sets the maximum or the value hears nothing back.
//
// The edit is numeric (it takes digits only); a text without digits reads
// as 0, a number past 32 bits as the largest value, and the clamp keeps
// either within the bounds.  A step of 0 is refused, so the clamp never
// divides by zero.
#include "qv/ui/game/vendor/vnquantity.h"

#include <stdio.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    VNQUANTITY_LABEL_STYLES = 0x28000,
    VNQUANTITY_EDIT_STYLES = 0x800000,
    VNQUANTITY_SPINNER_STYLES = 0x8000,
    // Digits, and the terminator the edit counts.
    VNQUANTITY_BUFFER_CHARS = VN_QUANTITY_EDIT_CHARS + 1,
};

class VnQuantity : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    void WriteValue();
    // Stores a clamped value; true when it changed.
    bool Store(uint32_t value);
    void SetStep(uint32_t step);

    uint32_t m_step = 1;
    uint32_t m_maximum = 1;
    uint32_t m_value = 1;
};

void VnQuantity::SetStep(uint32_t step) {
    if (!step) {
        LogMsg(LOG_SEVERITY_WARNING, "VnQuantityProc: step 0 refused, the step stays %u", m_step);
        return;
    }
    m_step = step;
}

bool VnQuantity::Store(uint32_t value) {
    const uint32_t clamped = VnQuantityClamp(value, m_step, m_maximum);
    if (clamped == m_value)
        return false;
    m_value = clamped;
    return true;
}

void VnQuantity::WriteValue() {
    wchar_t text[VNQUANTITY_BUFFER_CHARS];
    const int written = swprintf(text, VNQUANTITY_BUFFER_CHARS, L"%u", m_value);
    if (written < 0) {
        AssertFail("charsWritten != (unsigned)-1", __FILE__, __LINE__);
        return;
    }
    if (unsigned edit = FrameGetChild(m_frameId, VN_QUANTITY_CHILD_EDIT))
        CtlEditSetText(edit, text);
}

void VnQuantity::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    FrameCreate(id, VNQUANTITY_LABEL_STYLES, VN_QUANTITY_CHILD_LABEL, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(VN_QUANTITY_TEXT_LABEL)), L"TxtLabel");
    if (unsigned edit = FrameCreate(id, VNQUANTITY_EDIT_STYLES, VN_QUANTITY_CHILD_EDIT, UiCtlEditProc, nullptr, L"Edit"))
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, VNQUANTITY_BUFFER_CHARS, 0);
    if (unsigned spinner =
            FrameCreate(id, VNQUANTITY_SPINNER_STYLES, VN_QUANTITY_CHILD_SPINNER, UiCtlSpinProc, nullptr, L"Spinner")) {
        const CtlScrollRange range = {0, 1};
        FrameSendMessage(spinner, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
    }
    const VnQuantityCreate* create =
        createParam ? *reinterpret_cast<const VnQuantityCreate* const*>(createParam) : nullptr;
    if (create) {
        SetStep(create->step);
        m_maximum = create->maximum;
        m_value = VnQuantityClamp(create->value, m_step, m_maximum);
    }
    WriteValue();
    FrameApplyForm(id, L"VnQuantity");
}

void VnQuantity::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    if (n->childId == VN_QUANTITY_CHILD_EDIT) {
        switch (n->notifyId) {
        case CTL_EDIT_NOTIFY_CHANGED: {
            wchar_t text[VNQUANTITY_BUFFER_CHARS] = {};
            CtlEditGetText(n->frameId, VNQUANTITY_BUFFER_CHARS, text);
            const uint32_t typed = StrToUnsignedW(text, nullptr, 10);
            const bool changed = Store(typed);
            // A number past the maximum shows the maximum at once: the
            // field never names more than a purchase takes.
            if (typed > m_maximum)
                WriteValue();
            if (changed)
                FrameNotify(m_frameId, VN_QUANTITY_NOTIFY_CHANGED, m_value, 0);
            break;
        }
        case CTL_EDIT_NOTIFY_FOCUS_LOST:
            WriteValue();
            break;
        case CTL_EDIT_NOTIFY_ENTER:
        case CTL_EDIT_NOTIFY_ESCAPE:
        case CTL_EDIT_NOTIFY_TAB:
            FrameSetFocus(0);
            break;
        default:
            break;
        }
    } else if (n->childId == VN_QUANTITY_CHILD_SPINNER) {
        uint32_t value;
        if (n->notifyId == CTL_SCROLL_NOTIFY_LINE_FWD)
            value = m_value < m_step ? m_step : m_value - m_step;
        else if (n->notifyId == CTL_SCROLL_NOTIFY_LINE_BACK)
            value = m_value > UINT32_MAX - m_step ? m_maximum : m_value + m_step;
        else
            return;
        if (Store(value)) {
            WriteValue();
            FrameNotify(m_frameId, VN_QUANTITY_NOTIFY_CHANGED, m_value, 0);
        }
    }
}

bool VnQuantity::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_QUANTITY_MSG_GET_VALUE:
        if (param2)
            *reinterpret_cast<uint32_t*>(param2) = m_value;
        return true;
    case VN_QUANTITY_MSG_SET_STEP:
        SetStep((uint32_t)param1);
        return true;
    case VN_QUANTITY_MSG_SET_MAXIMUM:
        m_maximum = (uint32_t)param1;
        if (Store(m_value))
            WriteValue();
        return true;
    case VN_QUANTITY_MSG_SET_VALUE:
        if (Store((uint32_t)param1))
            WriteValue();
        return true;
    default:
        return false;
    }
}

}  // namespace

uint32_t VnQuantityClamp(uint32_t value, uint32_t step, uint32_t maximum) {
    if (!step) {
        LogMsg(LOG_SEVERITY_WARNING, "VnQuantityClamp: step 0 refused, counted as 1");
        step = 1;
    }
    if (value > maximum)
        return maximum;
    if (value < step)
        return step < maximum ? step : maximum;
    return value - value % step;
}

int VnQuantityProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnQuantity>(hdr, param1, param2);
}

uint32_t VnQuantityGetValue(unsigned frameId) {
    uint32_t value = 0;
    FrameSendMessage(frameId, VN_QUANTITY_MSG_GET_VALUE, 0, reinterpret_cast<uintptr_t>(&value));
    return value;
}
