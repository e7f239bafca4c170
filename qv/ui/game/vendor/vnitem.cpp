// The merchant item entry.
//
// The entry holds no reference to its item, only the id: the owning list
// removes the entry when the item goes.  Everything shown is composed from
// the item client when the item is set, when the display count changes and
// when the client announces that the item's details changed; the picture
// marks also follow the icon cache's notice that the item's picture is
// ready.  An item the client does not hold, or whose details have not come
// yet, shows no name (and no description) until its details arrive: the
// ids come from the server, and the composer is never asked about them.
#include "qv/ui/game/vendor/vnitem.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/gmtipitem.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uiicon.h"

namespace {

// Turns an item id into a picture, a name and a description on the entry's child frames, and turns
// mouse presses into notifications for the parent. The item id and the display count are the
// entry's own state; SetItem and the class messages change them, and Refresh recomposes the texts
// from them. Child frames are looked up by child id at each use, so a child that does not exist
// just skips its step. OnCreate has to build the children before it sets the item, because SetItem
// sends to them.
enum : unsigned {
    VNITEM_CHILD_STYLES = 0x300,
    VNITEM_DESC_STYLES = CTL_VIEW_STYLE_SCROLL_ON_RIGHT,
    VNITEM_DESC_CONTENT_STYLES = 0x40000,
    VNITEM_IMAGE_FLAGS = 2,
    VNITEM_TIP_PLACE_RIGHT_OWNER = 3,
    VNITEM_TIP_PLACE_RIGHT_TIP = 12,
    VNITEM_TIP_PLACE_LEFT_OWNER = 5,
    VNITEM_TIP_PLACE_LEFT_TIP = 10,
};

// Whether the item client holds the item with its details.
bool VnItemKnown(uint32_t itemId) {
    // The order matters: id 0 stops before any client call, and the detail query only sees an id
    // that passed ItemCliValidate.
    return itemId && ItemCliValidate(itemId) && ItemCliIsDetailHigh(itemId);
}

}  // namespace

// ---- the controller ----

bool VnItemEntry::IsDetail() const {
    return FrameTestStyles(m_frameId, VN_ITEM_STYLE_DETAIL) != 0;
}

// The base version leaves the flags unchanged. An override that changes them affects the name
// only, since Refresh then composes the description again with the plain flags.
void VnItemEntry::AdjustNameFlags(unsigned* flags) {
    if (!flags)
        AssertFail("itemShowFlags", __FILE__, __LINE__);
}

// The tip is built for the id held at this moment, so SetItem attaches it again for each new item.
void VnItemEntry::AttachTip() {
    const GmTipItemCreate tip = {m_itemId, VN_ITEM_TIP_FLAGS};
    FrameSetTip(m_frameId, 0, GmTipItemProc, &tip, sizeof(tip));
}

void VnItemEntry::UpdatePictureMarks() {
    unsigned marks = VN_ITEM_MARKS;
    // An equip slot equal to ITEM_EQUIP_SLOTS counts as no slot. An item without details keeps the
    // plain marks, which is why the marks are computed again on every refresh.
    if (VnItemKnown(m_itemId) &&
        (ItemCliGetItemEquipSetMask(m_itemId) != 0 || ItemCliGetItemEquipSlot(m_itemId) != ITEM_EQUIP_SLOTS))
        marks = VN_ITEM_MARKS_EQUIPPED;
    if (unsigned image = FrameGetChild(m_frameId, VN_ITEM_CHILD_IMAGE))
        FrameSendMessage(image, GM_CTL_ITEM_MSG_SET_FLAGS, marks, 0);
}

// The base ignores the argument: SetItem passes true, while a new count or changed details pass
// false, so a derived entry can tell the cases apart.
void VnItemEntry::Refresh(bool) {
    UpdatePictureMarks();
    // A count of 0 selects 0x4D and any other count 0x4F; the two differ only in bit 0x02.
    const unsigned plain = m_displayCount ? (unsigned)VN_ITEM_NAME_FLAGS_COUNT : (unsigned)VN_ITEM_NAME_FLAGS;
    unsigned flags = plain;
    AdjustNameFlags(&flags);
    const bool known = VnItemKnown(m_itemId);
    const wchar_t* name = nullptr;
    const wchar_t* desc = nullptr;
    // For an unknown item both pointers stay null, and the texts below fall back to the empty
    // text, replacing what an earlier item left there.
    if (known)
        ItemCliGetItemName2(m_itemId, flags, m_displayCount, &name, &desc);
    if (unsigned text = FrameGetChild(m_frameId, VN_ITEM_CHILD_NAME))
        CtlTextMlSetCodedText(text, name ? name : TextEncodeId(VN_ITEM_TEXT_EMPTY));
    if (!IsDetail())
        return;
    // The first call used the adjusted flags for both texts, so its description is dropped and
    // only the description is asked for again.
    if (known && flags != plain) {
        desc = nullptr;
        ItemCliGetItemName2(m_itemId, plain, m_displayCount, nullptr, &desc);
    }
    if (!desc || !desc[0])
        desc = TextEncodeId(VN_ITEM_TEXT_EMPTY);
    // The description child is a scrolling view; the text control that takes the string is its
    // page.
    const unsigned view = FrameGetChild(m_frameId, VN_ITEM_CHILD_DESC);
    if (unsigned text = view ? CtlViewGetPage(view) : 0)
        CtlTextMlSetCodedText(text, desc);
}

void VnItemEntry::CreateChildren() {
    const unsigned id = m_frameId;
    const bool detail = IsDetail();
    // The picture starts without an item; SetItem sends it one later.
    GmCtlItemCreate image = {VNITEM_IMAGE_FLAGS, 0, 0, 0};
    FrameCreate(id, VNITEM_CHILD_STYLES, VN_ITEM_CHILD_IMAGE, GmCtlItemImageProc, &image, L"ImgItem");
    if (unsigned name = FrameCreate(id, VNITEM_CHILD_STYLES, VN_ITEM_CHILD_NAME, CtlTextMlProc, nullptr, L"TxtName")) {
        FrameSetMouseFlags(name, 0, 0xFFFFFFFFu);
        FrameSendMessage(name, CTL_TEXTML_MSG_TEXT_FLAGS, VN_ITEM_NAME_FORMAT, 0);
        if (detail)
            FrameSetTextStyle(name, VN_ITEM_DETAIL_TEXT_STYLE);
    }
    if (unsigned selection =
            FrameCreate(id, VNITEM_CHILD_STYLES, VN_ITEM_CHILD_SELECTION, GmCtlSelectionProc, nullptr, L"Selection"))
        FrameSetLayer(selection, -1);
    if (detail) {
        CtlViewCreate content = {VNITEM_DESC_CONTENT_STYLES, CtlTextMlProc, nullptr};
        FrameCreate(id, VNITEM_DESC_STYLES, VN_ITEM_CHILD_DESC, UiCtlViewProc, &content, L"TxtDesc");
    }
    FrameSetMouseFlags(id, FRAME_MOUSE_FLAGS_INITIAL, 0);
    // The form is applied last, once all the children have been created.
    if (FrameTestStyles(id, VN_ITEM_STYLE_FORM))
        FrameApplyForm(id, detail ? L"VnItem-Detail" : L"VnItem");
}

// The id is stored first because AttachTip and Refresh read it from the member. An id of 0 is
// accepted here and leads to empty texts.
void VnItemEntry::SetItem(uint32_t itemId) {
    m_itemId = itemId;
    if (unsigned image = FrameGetChild(m_frameId, VN_ITEM_CHILD_IMAGE)) {
        const GmCtlItemSet set = {0, itemId, GM_CTL_ITEM_TYPE_ITEM};
        FrameSendMessage(image, GM_CTL_ITEM_MSG_SET_ITEM, reinterpret_cast<uintptr_t>(&set), 0);
    }
    if (!IsDetail())
        AttachTip();
    Refresh(true);
}

void VnItemEntry::OnCreate(uintptr_t createParam) {
    FrameRegisterMessage(m_frameId, UI_MSG_ITEM_ICON_DROPPED);
    FrameRegisterMessage(m_frameId, ITEM_UI_ITEM_CHANGED);
    CreateChildren();
    // The create parameter points to a pointer to the record, unlike message 75, which passes the
    // record's address directly.
    const VnItemInfo* info = createParam ? *reinterpret_cast<const VnItemInfo* const*>(createParam) : nullptr;
    if (info && info->itemId)
        SetItem(info->itemId);
}

void VnItemEntry::OnMouseDown(uintptr_t record) {
    const FrameMouseRecord* r = reinterpret_cast<const FrameMouseRecord*>(record);
    if (!r || r->button != 0)
        return;
    // The notification carries no item id; the receiver can ask for it with VnItemGetItemId.
    FrameNotify(m_frameId, (r->flag & 1) ? VN_ITEM_NOTIFY_DOUBLE_CLICKED : VN_ITEM_NOTIFY_CLICKED, 0, 0);
}

void VnItemEntry::OnMouseOver(uintptr_t over) {
    if (IsDetail())
        return;
    if (unsigned selection = FrameGetChild(m_frameId, VN_ITEM_CHILD_SELECTION))
        FrameSendMessage(selection, GM_CTL_SELECTION_MSG_HOVER, over, 0);
}

// The tip opens on the side of the screen with more room.
void VnItemEntry::OnMoved(uintptr_t record) {
    const FramePlacedRecord* r = reinterpret_cast<const FramePlacedRecord*>(record);
    if (!r)
        return;
    // The entry's centre is mapped to root coordinates and compared with half the root width. On a
    // root 1600 wide, a centre at 1000 takes the first branch, while 800 or less takes the second.
    const FramePointF centre = {r->width / 2, r->height / 2};
    FramePointF onRoot = {0, 0};
    FrameMapPoint(&onRoot, m_frameId, &centre, 0);
    FrameSizeF root = {0, 0};
    FrameGetViewport(0, nullptr, &root, nullptr, nullptr);
    if (onRoot.x > root.w / 2)
        FrameSetTipPlacement(m_frameId, VNITEM_TIP_PLACE_RIGHT_OWNER, VNITEM_TIP_PLACE_RIGHT_TIP, 0, 0);
    else
        FrameSetTipPlacement(m_frameId, VNITEM_TIP_PLACE_LEFT_OWNER, VNITEM_TIP_PLACE_LEFT_TIP, 0, 0);
}

bool VnItemEntry::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_ITEM_MSG_DESELECT:
    case VN_ITEM_MSG_SELECT:
        if (unsigned selection = FrameGetChild(m_frameId, VN_ITEM_CHILD_SELECTION))
            FrameSendMessage(selection, GM_CTL_SELECTION_MSG_SELECTED, hdr->msgId == VN_ITEM_MSG_SELECT ? 1 : 0, 0);
        return true;
    // The display count stays. With the id at 0, the two item notices below no longer match this
    // entry.
    case VN_ITEM_MSG_FORGET:
        m_itemId = 0;
        return true;
    case VN_ITEM_MSG_GET_INFO:
        if (!param2)
            AssertFail("itemInfo", __FILE__, __LINE__);
        else
            reinterpret_cast<VnItemInfo*>(param2)->itemId = m_itemId;
        return true;
    case VN_ITEM_MSG_GET_ITEM:
        if (!param2)
            AssertFail("itemId", __FILE__, __LINE__);
        else
            *reinterpret_cast<uint32_t*>(param2) = m_itemId;
        return true;
    case VN_ITEM_MSG_SET_ITEM:
        if (const VnItemInfo* info = reinterpret_cast<const VnItemInfo*>(param1))
            SetItem(info->itemId);
        return true;
    case VN_ITEM_MSG_SET_COUNT:
        // An unchanged count costs no refresh. SetItem does not reset the count, so a new item is
        // composed with the previous one until this message changes it.
        if ((uint32_t)param1 != m_displayCount) {
            m_displayCount = (uint32_t)param1;
            Refresh(false);
        }
        return true;
    // Here param1 points to the id of the changed item, while the icon notice below carries the id
    // itself in param1.
    case ITEM_UI_ITEM_CHANGED: {
        const uint32_t* record = reinterpret_cast<const uint32_t*>(param1);
        if (record && m_itemId && *record == m_itemId)
            Refresh(false);
        return true;
    }
    case UI_MSG_ITEM_ICON_DROPPED:
        if (m_itemId && (uint32_t)param1 == m_itemId) {
            // Only the marks and the picture are renewed; the texts do not depend on the icon.
            UpdatePictureMarks();
            if (unsigned image = FrameGetChild(m_frameId, VN_ITEM_CHILD_IMAGE))
                FrameInvalidate(image);
        }
        return true;
    default:
        return false;
    }
}

// ---- procedure and senders ----

int VnItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnItemEntry>(hdr, param1, param2);
}

uint32_t VnItemGetItemId(unsigned entry) {
    // Starting from 0 means a frame that leaves the message unanswered reads as holding no item.
    uint32_t itemId = 0;
    FrameSendMessage(entry, VN_ITEM_MSG_GET_ITEM, 0, reinterpret_cast<uintptr_t>(&itemId));
    return itemId;
}

void VnItemGetItemInfo(unsigned entry, VnItemInfo* info) {
    FrameSendMessage(entry, VN_ITEM_MSG_GET_INFO, 0, reinterpret_cast<uintptr_t>(info));
}
