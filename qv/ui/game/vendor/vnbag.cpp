// The bag selection row of the player inventory view.
//
// The row holds six toggle buttons, placed left to right in creation order:
// the equipped items (bag index 21) first, then the carried bags 0-4; each
// button's child id is its bag index.  A button of a carried bag is enabled
// only while a bag lies in its slot, and starts checked from the bag's
// preference flag.  The player's click is the only thing that writes the
// preference; a bag placed or removed checks or unchecks the button and
// tells the view, but leaves the preference as the player set it.
//
// The item client reports bags of every inventory (heroes and storage
// have their own); only the player's own inventory moves these buttons.
// A bag slot past the carried bags has no button and is ignored.
//
// The buttons are check boxes of the engine's button whose box is the bag
// art (file 116978: a row of four cells per bag, 20 cells of 32 x 32); the
// image list is shared by every button of the class.
#include "qv/ui/game/vendor/vnbag.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    VNBAG_BUTTON_STYLES = CTL_BTN_STYLE_CHECK,
    VNBAG_IMAGE_FORMAT = 19,
    VNBAG_ART_WIDTH = 256,
    VNBAG_ART_HEIGHT = 128,
    VNBAG_CELLS = 20,
    VNBAG_HOVER_TEX_OP = 14,
    VNBAG_HOVER_FLAGS = 0x100000,
    VNBAG_TIP_OWNER_PLACE = 10,
    VNBAG_TIP_PLACE = 3,
    VNBAG_NAME_FLAGS = 2,               // the name for the stack
    VNBAG_TEXT_EQUIPPED = 1042,
    // Five carried bags plus the equipped group make 6; the same number sizes the order table and
    // the row's width, so a change here must be matched by the list of s_vnBagOrder.
    VNBAG_BUTTONS = VN_BAG_CARRIED + 1,
    VNBAG_NO_BAG = 0,                   // the class data of a button before message 81
};

// Bag indexes in the row's order.
const unsigned s_vnBagOrder[VNBAG_BUTTONS] = {VN_BAG_EQUIPPED, 0, 1, 2, 3, 4};

// Created when the button class is registered and closed when it is released. It may be null after
// a failed load, so drawing tests it first.
HFrameImageList s_vnBagImages = nullptr;

// Also the bounds check for the table in VnBagPrefFlag. The equipped index 21 fails it, so callers
// treat that group apart.
bool VnBagIsCarried(unsigned bag) {
    return bag < VN_BAG_CARRIED;
}

// ---- the row ----

class VnBagSelect : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    void CreateButton(unsigned bag, float x);
    void SetTip(unsigned button, unsigned bag);
    void BagPlaced(const uint32_t* record);
    void BagRemoved(const uint32_t* record);
    // The button of a carried bag slot of the player's own inventory, 0
    // for any other record.
    unsigned ButtonOfRecord(const uint32_t* record, const char* what);
};

// Works out the tip afresh from the item client each time: on creation, and again after a bag is
// placed or removed. An empty slot, an item that does not validate or one without high detail
// leaves the text null, which clears the tip.
void VnBagSelect::SetTip(unsigned button, unsigned bag) {
    const wchar_t* text = nullptr;
    if (bag == VN_BAG_EQUIPPED) {
        text = TextEncodeId(VNBAG_TEXT_EQUIPPED);
    } else {
        // Without a local inventory the slot is not asked for at all, and 0 then takes the path of
        // an empty slot.
        const unsigned bagItem = ItemCliHasLocalInventory() ? ItemCliGetBagSlotItem(bag) : 0;
        if (bagItem && ItemCliValidate(bagItem) && ItemCliIsDetailHigh(bagItem))
            text = ItemCliGetItemDetail(bagItem, VNBAG_NAME_FLAGS, 0);
    }
    if (!text) {
        FrameClearTip(button);
        return;
    }
    // The size is in bytes and counts the terminator: a text of 5 characters is passed as 6 *
    // sizeof(wchar_t).
    FrameSetTip(button, 0, UiTipTextProc, text, (StrLen(text) + 1) * sizeof(wchar_t));
    FrameSetTipPlacement(button, VNBAG_TIP_OWNER_PLACE, VNBAG_TIP_PLACE, 0, 0);
}

void VnBagSelect::CreateButton(unsigned bag, float x) {
    const unsigned button = FrameCreate(m_frameId, VNBAG_BUTTON_STYLES, bag, VnBagButtonProc, nullptr, nullptr);
    if (!button)
        return;
    // The child id alone does not reach the drawing code, which reads the button's class data.
    // Until this message has stored the bag there, the button draws as the equipped group.
    FrameSendMessage(button, VN_BAG_BUTTON_MSG_SET_BAG, bag, 0);
    const FramePointF position = {x, 0};
    const FrameSizeF size = {VN_BAG_BUTTON_SIZE, VN_BAG_BUTTON_SIZE};
    FrameSetPlacement(button, &position, &size);
    SetTip(button, bag);
    if (bag == VN_BAG_EQUIPPED) {
        // The equipped group has no preference flag, so its start state comes from the row's
        // create style, and the button is never disabled here.
        FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, FrameTestStyles(m_frameId, VN_BAG_SELECT_STYLE_EQUIPPED) != 0,
                         0);
        return;
    }
    // With no local inventory yet, all five carried buttons start disabled and unchecked; a later
    // bag placed record enables them one by one.
    const bool present = ItemCliHasLocalInventory() && ItemCliGetBagIdAtSlot((int)bag) != 0;
    FrameEnable(button, present);
    if (present)
        FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, PrefGetFlag(VnBagPrefFlag(bag)) != 0, 0);
}

void VnBagSelect::OnCreate(uintptr_t) {
    float x = 0;
    // The x positions run 0, 32, 64, 96, 128, 160, with the equipped group at 0 and bag 4 at 160.
    for (unsigned bag : s_vnBagOrder) {
        CreateButton(bag, x);
        x += VN_BAG_BUTTON_SIZE;
    }
    // Registered after the loop, when the buttons that the bag records look up by child id have
    // been created.
    FrameRegisterMessage(m_frameId, ITEM_UI_BAG_ADDED);
    FrameRegisterMessage(m_frameId, ITEM_UI_BAG_REMOVED);
}

void VnBagSelect::OnSizeQuery(uintptr_t query) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(query);
    // Six buttons of 32 give a row of 192 x 32, the extent that the positions set in OnCreate fill
    // exactly.
    if (q && q->result)
        *q->result = FrameSizeF{(float)(VNBAG_BUTTONS * VN_BAG_BUTTON_SIZE), (float)VN_BAG_BUTTON_SIZE};
}

void VnBagSelect::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n || (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED))
        return;
    const unsigned bag = n->childId;
    const bool on = n->notifyId == CTL_BTN_NOTIFY_CHECKED;
    // VnBagPrefFlag answers 93 for the equipped index, which means no flag; this test keeps that
    // value from being written as if it were one.
    if (VnBagIsCarried(bag))
        PrefSetFlag(VnBagPrefFlag(bag), on ? 1 : 0);
    // Sent for the equipped group as well, and after the preference is stored, so a parent that
    // reads the flag in its handler finds the new value.
    FrameNotify(m_frameId, on ? VN_BAG_SELECT_NOTIFY_ON : VN_BAG_SELECT_NOTIFY_OFF, bag, 0);
}

// Shared filter of BagPlaced and BagRemoved. record[0] is compared with the local inventory's id
// and record[1] is the bag slot; the null test must stay first because both are read afterwards.
// Foreign inventories and other slots are dropped silently, while a carried slot without a button
// is logged.
unsigned VnBagSelect::ButtonOfRecord(const uint32_t* record, const char* what) {
    if (!record || !ItemCliHasLocalInventory() || record[0] != ItemCliGetLocalInventoryId())
        return 0;
    if (!VnBagIsCarried(record[1]))
        return 0;
    const unsigned button = FrameGetChild(m_frameId, record[1]);
    if (!button)
        LogMsg(LOG_SEVERITY_WARNING, "VnBagSelectProc: %s at bag slot %u without a button", what, record[1]);
    return button;
}

// The button is checked whatever the preference says, so a newly placed bag shows even if the
// player had its group switched off. The parent is notified each time, also when the button was
// checked before.
void VnBagSelect::BagPlaced(const uint32_t* record) {
    const unsigned button = ButtonOfRecord(record, "bag placed");
    if (!button)
        return;
    FrameEnable(button, 1);
    FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, 1, 0);
    SetTip(button, record[1]);
    FrameNotify(m_frameId, VN_BAG_SELECT_NOTIFY_ON, record[1], 0);
}

// Unlike BagPlaced, this tells the parent only if the group was being shown: removing a bag whose
// button is unchecked just disables the button and renews its tip.
void VnBagSelect::BagRemoved(const uint32_t* record) {
    const unsigned button = ButtonOfRecord(record, "bag removed");
    if (!button)
        return;
    FrameEnable(button, 0);
    SetTip(button, record[1]);
    // Preset to 0, so a query that goes unanswered counts as unchecked and ends the method without
    // a notification.
    int checked = 0;
    FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, 0, reinterpret_cast<uintptr_t>(&checked));
    if (!checked)
        return;
    FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, 0, 0);
    // Sent after the button is unchecked, so a parent that asks VnBagSelectIsBagShown from its
    // handler gets false.
    FrameNotify(m_frameId, VN_BAG_SELECT_NOTIFY_OFF, record[1], 0);
}

bool VnBagSelect::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_BAG_SELECT_MSG_IS_SHOWN: {
        bool* shown = reinterpret_cast<bool*>(param2);
        if (!shown) {
            AssertFail("isSelected", __FILE__, __LINE__);
            return true;
        }
        // Stays 0 when the bag index has no button, so such an index is answered with false and
        // not with an assertion.
        int checked = 0;
        if (unsigned button = FrameGetChild(m_frameId, (unsigned)param1))
            FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, 0, reinterpret_cast<uintptr_t>(&checked));
        *shown = checked != 0;
        return true;
    }
    case ITEM_UI_BAG_ADDED:
        BagPlaced(reinterpret_cast<const uint32_t*>(param1));
        return true;
    case ITEM_UI_BAG_REMOVED:
        BagRemoved(reinterpret_cast<const uint32_t*>(param1));
        return true;
    default:
        return false;
    }
}

// ---- the button ----

void VnBagButtonDraw(const FrameMsgHdr* hdr, const FrameElementRecord* element) {
    const unsigned frameId = hdr->frameId;
    const uintptr_t stored = reinterpret_cast<uintptr_t>(*hdr->param);
    // Undoes the offset of message 81: a stored 1 is bag 0, a stored 22 is the equipped index 21,
    // and 0 falls back to the equipped art.
    const unsigned bag = stored == VNBAG_NO_BAG ? (unsigned)VN_BAG_EQUIPPED : (unsigned)(stored - 1);
    int checked = 0, pushed = 0;
    FrameSendMessage(frameId, CTL_BTN_MSG_GET_CHECKED, 0, reinterpret_cast<uintptr_t>(&checked));
    FrameSendMessage(frameId, CTL_BTN_MSG_GET_PUSHED, 0, reinterpret_cast<uintptr_t>(&pushed));
    const unsigned cell = VnBagButtonCell(bag, FrameIsEnabled(frameId), checked != 0, pushed != 0);
    if (s_vnBagImages)
        FrameAddContentModel(frameId, &element->rect, s_vnBagImages, cell, element->layer,
                             reinterpret_cast<HGrModel*>(element->model));
    // An overlay on the same rectangle and layer as the cell, added after it. The hover look
    // therefore needs no cells of its own in the image list.
    if (FrameIsMouseOver(frameId)) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(VN_BAG_ART_HOVER, path);
        FrameSetContentArt(frameId, &element->rect, path, Coord2u{VN_BAG_BUTTON_SIZE, VN_BAG_BUTTON_SIZE},
                           FramePointF{0, 0}, FramePointF{VN_BAG_BUTTON_SIZE, VN_BAG_BUTTON_SIZE},
                           VNBAG_HOVER_TEX_OP, VNBAG_HOVER_FLAGS, element->layer, nullptr);
    }
}

}  // namespace

unsigned VnBagPrefFlag(unsigned bag) {
    // A table because the flags are not consecutive: 61 + bag would give 65 for bag 4, whose flag
    // is 79.
    static const unsigned flags[VN_BAG_CARRIED] = {61, 62, 63, 64, 79};
    return VnBagIsCarried(bag) ? flags[bag] : (unsigned)VN_BAG_PREF_NONE;
}

// Bag 2 checked and pressed gives 8 + 2 + 1 = 11; the same bag disabled gives 9 whatever the other
// two states are. The highest result is 16 + 3 = 19, the last of the 20 cells.
unsigned VnBagButtonCell(unsigned bag, bool enabled, bool checked, bool pressed) {
    // Indexes 5 to 20 and those above 21 have no art of their own and fall back to the cells at 0,
    // so the result stays inside the image list.
    const unsigned base = bag == VN_BAG_EQUIPPED ? 16u : bag == 4 ? 0u : bag < 4 ? bag * 4 : 0u;
    if (!enabled)
        return base + 1;
    return base + (checked ? 2 : 0) + (pressed ? 1 : 0);
}

int VnBagSelectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnBagSelect>(hdr, param1, param2);
}

// Keeps one value per button, the bag plus 1, in the frame's class data. Cases that break go on to
// FrameDefProc, while those that return answer the message here, so the choice between the two
// matters when a case is added.
int VnBagButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlBtnProc, CTL_BTN_STYLE_CHECK);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        // A second registration keeps the list that exists; overwriting the pointer would lose the
        // only handle to it.
        if (s_vnBagImages) {
            AssertFail("!s_imageList", __FILE__, __LINE__);
            break;
        }
        {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(VN_BAG_ART, path);
            s_vnBagImages = FrameImageListCreate(VNBAG_IMAGE_FORMAT, 0, 0,
                                                 Coord2u{VN_BAG_BUTTON_SIZE, VN_BAG_BUTTON_SIZE},
                                                 Coord2u{VNBAG_ART_WIDTH, VNBAG_ART_HEIGHT}, path, VNBAG_CELLS);
            if (!s_vnBagImages)
                LogMsg(LOG_SEVERITY_WARNING, "VnBagButtonProc: no image list from art %u", (unsigned)VN_BAG_ART);
        }
        break;
    case FRAME_MSG_CLASS_RELEASED:
        if (s_vnBagImages) {
            HandleClose(s_vnBagImages);
            // Cleared so that a later registration finds null and builds the list again.
            s_vnBagImages = nullptr;
        }
        break;
    // Runs inside FrameCreate, hence before CreateButton sends the bag index, so this reset cannot
    // wipe it.
    case FRAME_MSG_CREATE:
        *hdr->param = reinterpret_cast<void*>((uintptr_t)VNBAG_NO_BAG);
        break;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        // Only the box is taken over; other elements fall through to FrameDefProc.
        if (element && element->element == CTL_BTN_ELEMENT_BOX) {
            VnBagButtonDraw(hdr, element);
            return 0;
        }
        break;
    }
    // Both are inputs of VnBagButtonDraw: enabled selects the cell and the mouse adds the overlay.
    // Without the redraw the old picture would stay.
    case FRAME_MSG_MOUSE_OVER:
    case FRAME_MSG_ENABLED:
        FrameInvalidate(hdr->frameId);
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q && q->result)
            *q->result = FrameSizeF{VN_BAG_BUTTON_SIZE, VN_BAG_BUTTON_SIZE};
        return 1;
    }
    case VN_BAG_BUTTON_MSG_METRICS: {
        CtlBtnBoxMetrics* metrics = reinterpret_cast<CtlBtnBoxMetrics*>(param2);
        if (!metrics) {
            AssertFail("metrics", __FILE__, __LINE__);
            return 0;
        }
        metrics->boxHeight = VN_BAG_BUTTON_SIZE;
        metrics->boxWidth = VN_BAG_BUTTON_SIZE;
        return 0;
    }
    case VN_BAG_BUTTON_MSG_SET_BAG:
        *hdr->param = reinterpret_cast<void*>((uintptr_t)param1 + 1);
        FrameInvalidate(hdr->frameId);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Safe defaults carry the answer: shown stays false for a row of 0 and for a message nobody
// answers.
bool VnBagSelectIsBagShown(unsigned row, unsigned bag) {
    bool shown = false;
    if (row)
        FrameSendMessage(row, VN_BAG_SELECT_MSG_IS_SHOWN, bag, reinterpret_cast<uintptr_t>(&shown));
    return shown;
}
