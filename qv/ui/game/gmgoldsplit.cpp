// Gold split dialog (gmgoldsplit.h).
//
// The dialog is a gold editor with a prompt and three buttons.  The editor
// keeps the amount and its maximum (following the player's gold as the
// dialog's style says); the dialog only mirrors it: "BtnOk" is usable once
// the amount is not 0, "BtnMax" names the maximum, and the dialog closes
// without an answer when the editor reports that its maximum fell below
// its minimum (nothing left to move).
#include "qv/ui/game/gmgoldsplit.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/gmgoldedit.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    GOLD_SPLIT_MAX_STYLES = 0x20000,
    GOLD_SPLIT_OK_STYLES = 0x24000,
    GOLD_SPLIT_CANCEL_STYLES = 0x22000,
    GOLD_SPLIT_CLASS_STYLES = 0x30,
    GOLD_SPLIT_TEXT_CANCEL = 24,
};

class GmGoldSplit : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void ShowMaximum(uint32_t maximum);
};

unsigned GoldSplitButton(unsigned parent, unsigned styles, unsigned child, const wchar_t* text, const wchar_t* name) {
    const unsigned id = FrameCreate(parent, styles, child, UiCtlBtnProc, nullptr, name);
    if (id && text)
        CtlBtnSetCodedText(id, text);
    return id;
}

void GmGoldSplit::ShowMaximum(uint32_t maximum) {
    if (unsigned max = Child(GM_GOLD_SPLIT_CHILD_MAX))
        CtlBtnSetCodedText(max, TextEncodeIdArgs(GM_GOLD_SPLIT_TEXT_MAX, TEXT_PARAM_CODED1,
                                                 ItemCliFormatGold(maximum, 1), 0));
}

void GmGoldSplit::OnCreate(uintptr_t createParam) {
    const GmGoldSplitCreate* create =
        createParam ? *reinterpret_cast<const GmGoldSplitCreate* const*>(createParam) : nullptr;
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    const unsigned id = m_frameId;
    FrameCreate(id, 0, GM_GOLD_SPLIT_CHILD_PROMPT, CtlTextProc,
                const_cast<wchar_t*>(create->promptText ? create->promptText : TextEncodeId(1)), L"TxtPrompt");
    GoldSplitButton(id, GOLD_SPLIT_MAX_STYLES, GM_GOLD_SPLIT_CHILD_MAX, nullptr, L"BtnMax");
    if (unsigned ok = GoldSplitButton(id, GOLD_SPLIT_OK_STYLES, GM_GOLD_SPLIT_CHILD_OK, create->buttonText, L"BtnOk"))
        FrameEnable(ok, 0);
    GoldSplitButton(id, GOLD_SPLIT_CANCEL_STYLES, GM_GOLD_SPLIT_CHILD_CANCEL, TextEncodeId(GOLD_SPLIT_TEXT_CANCEL),
                    L"BtnCancel");
    const unsigned styles = FrameTestStyles(id, GM_GOLD_SPLIT_STYLE_DEPOSIT | GM_GOLD_SPLIT_STYLE_WITHDRAW);
    const unsigned editStyles = (styles & GM_GOLD_SPLIT_STYLE_DEPOSIT)    ? GM_GOLD_EDIT_STYLE_DEPOSIT
                                : (styles & GM_GOLD_SPLIT_STYLE_WITHDRAW) ? GM_GOLD_EDIT_STYLE_WITHDRAW
                                                                          : GM_GOLD_EDIT_STYLE_SPEND;
    const unsigned edit = FrameCreate(id, editStyles, GM_GOLD_SPLIT_CHILD_EDIT, GmGoldEditProc, nullptr, L"GoldEdit");
    FrameApplyForm(id, L"GmGoldSplit");
    uint32_t maximum = 0;
    if (edit)
        FrameSendMessage(edit, GM_GOLD_EDIT_MSG_GET_MAX, reinterpret_cast<uintptr_t>(&maximum), 0);
    ShowMaximum(maximum);
    if (edit)
        FrameSetFocus(FrameGetChild(edit, GM_GOLD_EDIT_CHILD_GOLD) ? FrameGetChild(edit, GM_GOLD_EDIT_CHILD_GOLD)
                                                                  : edit);
}

void GmGoldSplit::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
        case GM_GOLD_SPLIT_CHILD_EDIT:
            if (n->notifyId == GM_GOLD_EDIT_NOTIFY_VALUE) {
                if (unsigned ok = Child(GM_GOLD_SPLIT_CHILD_OK))
                    FrameEnable(ok, n->param1 != 0);
            } else if (n->notifyId == GM_GOLD_EDIT_NOTIFY_MAX) {
                ShowMaximum((uint32_t)n->param1);
            } else if (n->notifyId == GM_GOLD_EDIT_NOTIFY_BELOW_MIN) {
                FrameDestroy(m_frameId);
            }
            return;
        case GM_GOLD_SPLIT_CHILD_MAX:
            if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
                return;
            if (unsigned edit = Child(GM_GOLD_SPLIT_CHILD_EDIT))
                FrameSendMessage(edit, GM_GOLD_EDIT_MSG_SET_VALUE_MAX, 0, 0);
            if (unsigned ok = Child(GM_GOLD_SPLIT_CHILD_OK))
                FrameEnable(ok, 1);
            return;
        case GM_GOLD_SPLIT_CHILD_OK: {
            if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
                return;
            uint32_t value = 0;
            if (unsigned edit = Child(GM_GOLD_SPLIT_CHILD_EDIT))
                FrameSendMessage(edit, GM_GOLD_EDIT_MSG_GET_VALUE, reinterpret_cast<uintptr_t>(&value), 0);
            FrameNotify(m_frameId, GM_GOLD_SPLIT_NOTIFY_ANSWER, value, 0);
            FrameDestroy(m_frameId);
            return;
        }
        case GM_GOLD_SPLIT_CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameDestroy(m_frameId);
            return;
        default:
            return;
    }
}

}  // namespace

int GmGoldSplitProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc, GOLD_SPLIT_CLASS_STYLES);
        return 0;
    }
    return UiCtlInstance<GmGoldSplit>(hdr, param1, param2);
}
