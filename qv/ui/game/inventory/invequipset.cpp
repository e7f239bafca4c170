// Equipment-set options (invequipset.h).  The window keeps nothing: the
// boxes are set from the preferences when it opens and every change is
// written back at once.
#include "qv/ui/game/inventory/invequipset.h"

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framenc.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uictlskin.h"

namespace {

// Box n takes name n - 1, as the boxes count from 1 while the array counts from 0.
const wchar_t* const BOX_NAMES[INV_EQUIP_SET_BOXES] = {L"CheckF1", L"CheckF2", L"CheckF3", L"CheckF4"};

// Boxes are created and labelled, then placed by the form, then checked from the preferences.
void EquipSetCreate(unsigned id) {
    FrameSetTitle(id, TextEncodeId(INV_EQUIP_SET_TEXT_TITLE));
    FrameCreate(id, 0, INV_EQUIP_SET_CHILD_TEXT, CtlTextProc, const_cast<wchar_t*>(TextEncodeId(INV_EQUIP_SET_TEXT)),
                L"Text");
    // One number serves as child id, label number and preference offset: box 3 is child 3, is
    // labelled with 3 and mirrors preference 12 + 3 = 15. A box that fails is logged and skipped,
    // and the others still work.
    for (unsigned n = 1; n <= INV_EQUIP_SET_BOXES; ++n) {
        const unsigned box =
            FrameCreate(id, INV_EQUIP_SET_BOX_STYLES, n, UiCtlBtnProc, nullptr, BOX_NAMES[n - 1]);
        if (!box) {
            LogMsg(LOG_SEVERITY_WARNING, "GmInvEquipSet: box %u was not created", n);
            continue;
        }
        CtlBtnSetCodedText(box, TextEncodeIdArgs(INV_EQUIP_SET_TEXT_BOX, (unsigned)TEXT_PARAM_NUM1, n, 0u));
    }
    FrameApplyForm(id, L"Inventory-EquipSet");
    // The boxes are set after the form, so their first notifications
    // write back what the preferences already hold.
    for (unsigned n = 1; n <= INV_EQUIP_SET_BOXES; ++n)
        if (unsigned box = FrameGetChild(id, n))
            FrameSendMessage(box, CTL_BTN_MSG_SET_CHECKED, PrefGetFlag(INV_EQUIP_SET_PREF_BASE + n) ? 1 : 0, 0);
    FramePushClass(id, CtlDefDlgProc, 0);
}

}  // namespace

// Needs no object of its own: the child id in a notification is enough to find the preference.
// Each message goes on to FrameDefProc afterwards.
int GmInvEquipSetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (hdr->frameId)
            EquipSetCreate(hdr->frameId);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The lower bound keeps out the text, which is child 0, and the upper bound keeps the
        // index within preferences 13 to 16. Notifications other than checked and unchecked write
        // nothing.
        if (n && n->childId >= 1 && n->childId <= INV_EQUIP_SET_BOXES &&
            (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED))
            PrefSetFlag(INV_EQUIP_SET_PREF_BASE + n->childId, n->notifyId == CTL_BTN_NOTIFY_CHECKED ? 1 : 0);
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
