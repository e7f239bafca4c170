// Stack split dialog (gmitemsplit.h).
//
// The dialog keeps the stack's item id, the count chosen so far (1 at
// first) and the stack's quantity as the maximum, read at creation and
// again whenever the item client says the item changed.  A count is chosen
// by typing, by the spinner (one step, never to 0 nor past the maximum) or
// by "BtnMax"; "BtnOk" answers with the count and is usable exactly while
// the count is not 0.  A typed number above the maximum is refused and the
// count kept; after every change of its text the edit shows the count
// ("%d", empty for 0), so "010" becomes "8".
//
// The stack comes from the creator, which only splits real stacks: a stack
// of fewer than two items, or one the item client no longer holds, is
// logged and the dialog closes without an answer.
#include "qv/ui/game/gmitemsplit.h"

#include <stdio.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    ITEM_SPLIT_EDIT_STYLES = 0x800000,
    ITEM_SPLIT_SPINNER_STYLES = 0x8000,
    ITEM_SPLIT_OK_STYLES = 0x224000,
    ITEM_SPLIT_MAX_STYLES = 0x220000,
    ITEM_SPLIT_CANCEL_STYLES = 0x222000,
    ITEM_SPLIT_BTN_CLASS_FLAGS = 1,
    ITEM_SPLIT_CLASS_STYLES = 0x30,
    ITEM_SPLIT_TIMER_CLOSE = 0,
};

class GmItemSplit : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    void OnTimer(uintptr_t) override { Close(); }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    void ReadMaximum();
    void SetCount(uint32_t count);
    void Close();

    uint32_t m_itemId = 0;
    uint32_t m_count = 1;
    uint32_t m_maxCount = (uint32_t)-1;
    GmItemSplitPlace m_place = {};
    bool m_writing = false;
};

unsigned ItemSplitButton(unsigned parent, unsigned styles, unsigned child, const wchar_t* text, const wchar_t* name) {
    const unsigned id = FrameCreate(parent, styles, child, UiCtlBtnProc, nullptr, name);
    if (id) {
        FrameSetSubclassFlags(id, UiCtlBtnProc, ITEM_SPLIT_BTN_CLASS_FLAGS, 0);
        if (text)
            CtlBtnSetCodedText(id, text);
    }
    return id;
}

void GmItemSplit::Close() {
    FrameDestroy(m_frameId);
}

void GmItemSplit::ReadMaximum() {
    const uint32_t quantity = ItemCliValidate(m_itemId) ? ItemCliGetItemQuantity(m_itemId) : 0;
    if (quantity == m_maxCount)
        return;
    m_maxCount = quantity;
    if (unsigned max = FrameGetChild(m_frameId, GM_ITEM_SPLIT_CHILD_MAX))
        CtlBtnSetCodedText(max, TextEncodeIdArgs(GM_ITEM_SPLIT_TEXT_MAX, TEXT_PARAM_NUM1, quantity, 0));
    if (m_count > m_maxCount)
        SetCount(m_maxCount);
}

void GmItemSplit::SetCount(uint32_t count) {
    m_count = count;
    if (unsigned edit = FrameGetChild(m_frameId, GM_ITEM_SPLIT_CHILD_EDIT)) {
        wchar_t text[16] = {};
        if (count)
            swprintf(text, sizeof(text) / sizeof(text[0]), L"%u", count);
        m_writing = true;
        CtlEditSetText(edit, text);
        m_writing = false;
    }
    if (unsigned ok = FrameGetChild(m_frameId, GM_ITEM_SPLIT_CHILD_OK))
        FrameEnable(ok, count != 0);
}

void GmItemSplit::OnCreate(uintptr_t createParam) {
    const GmItemSplitCreate* create =
        createParam ? *reinterpret_cast<const GmItemSplitCreate* const*>(createParam) : nullptr;
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    if (!create->itemId) {
        AssertFail("param->itemId", __FILE__, __LINE__);
        return;
    }
    m_itemId = create->itemId;
    const unsigned id = m_frameId;
    FrameCreate(id, 0, GM_ITEM_SPLIT_CHILD_PROMPT, CtlTextProc,
                const_cast<wchar_t*>(create->promptText ? create->promptText : TextEncodeId(1)), L"TxtPrompt");
    if (unsigned edit = FrameCreate(id, ITEM_SPLIT_EDIT_STYLES, GM_ITEM_SPLIT_CHILD_EDIT, UiCtlEditProc, nullptr,
                                    L"EditValue"))
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, GM_ITEM_SPLIT_EDIT_CHARS, 0);
    if (unsigned spinner = FrameCreate(id, ITEM_SPLIT_SPINNER_STYLES, GM_ITEM_SPLIT_CHILD_SPINNER, UiCtlSpinProc,
                                       nullptr, L"Spinner")) {
        const CtlScrollRange range = {0, 1};
        FrameSendMessage(spinner, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
    }
    ItemSplitButton(id, ITEM_SPLIT_OK_STYLES, GM_ITEM_SPLIT_CHILD_OK, create->buttonText, L"BtnOk");
    ItemSplitButton(id, ITEM_SPLIT_MAX_STYLES, GM_ITEM_SPLIT_CHILD_MAX, nullptr, L"BtnMax");
    ItemSplitButton(id, ITEM_SPLIT_CANCEL_STYLES, GM_ITEM_SPLIT_CHILD_CANCEL, TextEncodeId(GM_ITEM_SPLIT_TEXT_CANCEL),
                    L"BtnCancel");
    FrameApplyForm(id, L"GmItemSplit");
    FrameRegisterMessage(id, ITEM_UI_ITEM_CHANGED);
    FrameRegisterMessage(id, ITEM_UI_ITEM_REMOVED);
    ReadMaximum();
    if (m_maxCount < 2) {
        // Only a stack is split: the creator checked, but the server may
        // have changed the stack since.
        LogMsg(LOG_SEVERITY_WARNING, "GmItemSplit: item %u holds %u, no stack to split; closed", m_itemId,
               m_maxCount);
        FrameSetTimer(id, ITEM_SPLIT_TIMER_CLOSE, 0.0f);
        SetCount(0);
        return;
    }
    SetCount(1);
    if (unsigned edit = FrameGetChild(id, GM_ITEM_SPLIT_CHILD_EDIT))
        FrameSetFocus(edit);
}

void GmItemSplit::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
        case GM_ITEM_SPLIT_CHILD_EDIT: {
            if (n->notifyId != CTL_EDIT_NOTIFY_CHANGED || m_writing)
                return;
            wchar_t text[GM_ITEM_SPLIT_EDIT_CHARS + 1] = {};
            CtlEditGetText(n->frameId, GM_ITEM_SPLIT_EDIT_CHARS + 1, text);
            const uint32_t count = GmItemSplitParse(text);
            SetCount(count > m_maxCount ? m_count : count);
            return;
        }
        case GM_ITEM_SPLIT_CHILD_SPINNER: {
            int delta;
            if (n->notifyId == CTL_SCROLL_NOTIFY_LINE_BACK)
                delta = 1;
            else if (n->notifyId == CTL_SCROLL_NOTIFY_LINE_FWD)
                delta = -1;
            else
                return;
            const uint32_t count = m_count + (uint32_t)delta;
            if (count != 0 && count <= m_maxCount)
                SetCount(count);
            return;
        }
        case GM_ITEM_SPLIT_CHILD_OK:
            if (n->notifyId != CTL_BTN_NOTIFY_CLICKED || !m_count)
                return;
            FrameNotify(m_frameId, GM_ITEM_SPLIT_NOTIFY_ANSWER, m_itemId, m_count);
            Close();
            return;
        case GM_ITEM_SPLIT_CHILD_MAX:
            if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
                return;
            SetCount(m_maxCount);
            if (unsigned edit = FrameGetChild(m_frameId, GM_ITEM_SPLIT_CHILD_EDIT))
                FrameSetFocus(edit);
            return;
        case GM_ITEM_SPLIT_CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Close();
            return;
        default:
            return;
    }
}

bool GmItemSplit::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case GM_ITEM_SPLIT_MSG_GET_PLACE:
            if (!param1) {
                AssertFail("inventorySlot", __FILE__, __LINE__);
                return true;
            }
            *reinterpret_cast<GmItemSplitPlace*>(param1) = m_place;
            return true;
        case GM_ITEM_SPLIT_MSG_SET_PLACE:
            if (param1)
                m_place = *reinterpret_cast<const GmItemSplitPlace*>(param1);
            return true;
        case ITEM_UI_ITEM_CHANGED: {
            const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
            if (w && w[0] == m_itemId)
                ReadMaximum();
            return true;
        }
        case ITEM_UI_ITEM_REMOVED: {
            // {inventory, item, bag slot, slot}: the stack left its bag.
            const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
            if (w && w[1] == m_itemId)
                Close();
            return true;
        }
        default:
            (void)param2;
            return false;
    }
}

}  // namespace

uint32_t GmItemSplitParse(const wchar_t* text) {
    return text ? StrToUnsignedW(text, nullptr, 0) : 0;
}

int GmItemSplitProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc, ITEM_SPLIT_CLASS_STYLES);
        return 0;
    }
    return UiCtlInstance<GmItemSplit>(hdr, param1, param2);
}
