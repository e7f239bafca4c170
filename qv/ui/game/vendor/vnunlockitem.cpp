// The item unlock page.
//
// Twelve type buttons (a radio group) choose the item type; checking one
// empties the list and asks the server for that type's components.  Each
// answer (0x100000B6) replaces the list: components with a 603 modifier go
// to group 0 without a header, the others to the group of their profession
// byte (0 for none), whose header starts open for no profession and for
// the character's primary one.  At most one component is selected on the
// page: a group that selects tells the page's list, which deselects the
// group selected before.  The selected component's price (its 614
// modifier; 0 means unlocked) and price kind go to the price display and
// the summary; the Unlock button needs a locked component, no unlock in
// flight and a price the account can pay (a free unlock or points).  The
// server's replacement (0x100000BA) puts the unlocked form in the old
// entry's place, still selected.
//
// Server data is checked at the page: a listed item that is no component,
// or whose 603 modifier names no target of the price table, is logged and
// left out (or priced as nothing to pay); a profession byte past the
// professions counts as none.  The listing and the unlock go out only for
// a living character; the page is pending only when the unlock was sent.
#include "qv/ui/game/vendor/vnunlockitem.h"

#include <string>
#include <utility>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "net/const/itemtype.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charclipool.h"
#include "qv/const/constchar.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmapi.h"
#include "qv/ui/game/gmtipitem.h"
#include "qv/ui/game/vendor/vnaccountfeaturessummary.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/game/vendor/vnlayout.h"
#include "qv/ui/game/vendor/vnprofessionbutton.h"
#include "qv/ui/game/vendor/vnrewardpoints.h"
#include "qv/ui/game/vendor/vntradebuy.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uitip.h"

namespace {

// The detail, the price and the tag are created hidden. Layout(), Select() and
// VnUnlockItemEntry::Refresh() show them once a component is there to describe.
enum : unsigned {
    VNUI_SUMMARY_STYLES = 0x1100,
    VNUI_BTN_STYLES = 0x20100,
    VNUI_DETAIL_STYLES = 0x1100 | FRAME_STYLE_HIDDEN,
    VNUI_LIST_STYLES = 0x20100,
    VNUI_LIST_CONTENT_STYLES = 0x18000,
    VNUI_POINTS_STYLES = 0x2100,
    VNUI_PRICE_STYLES = 0x1100 | FRAME_STYLE_HIDDEN,
    VNUI_TEXT_STYLES = 0x100,
    VNUI_TYPE_STYLES = 0x40000,
    VNUI_TYPE_STYLES_FIRST = 0xC0000,
    VNUI_GROUP_STYLES = 0x300,
    VNUI_TAG_STYLES = 0x88000 | FRAME_STYLE_HIDDEN,
    VNUI_INSET_FLAGS = 8,
    VNUI_NAME_COLOR = 0xFFF0F0F0,
    VNUI_HEADER_HEIGHT = 24,
    VNUI_LINE_HEIGHT = 18,
    VNUI_DETAIL_HEIGHT = 82,
    VNUI_LIST_MIN_HEIGHT = 60,
    VNUI_TIP_FLAGS = 95,

    VNUI_TEXT_UNLOCK = 1072,
    VNUI_TEXT_CLOSE = 967,
    VNUI_TEXT_HELP = 1073,
    VNUI_TEXT_TAG = 1076,
    VNUI_TEXT_NO_PROFESSION = 61766,
    VNUI_TEXT_TIP_PART = 54505,
    VNUI_TEXT_TIP_TWO = 54506,
    VNUI_TEXT_NONE = 100298,
};

// The two tables run in parallel: button i offers s_vnUnlockTypes[i] and draws
// s_vnUnlockPictures[i], so an entry moved in one must move in the other. Button 3, for example,
// offers type 15 with picture 6. The pictures don't simply rise with the index: the last three are
// 20, 22 and 18.
const unsigned s_vnUnlockTypes[VN_UITEM_TYPE_BUTTONS] = {0, 27, 2, 15, 5, 26, 32, 35, 36, 12, 22, 40};
const unsigned s_vnUnlockPictures[VN_UITEM_TYPE_BUTTONS] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 20, 22, 18};

// Returns 0 for no item and for an id that fails validation as well as for an unlocked component.
// A caller that must tell "unlocked" from "nothing there" tests the id too, as Refresh() and
// UpdateUnlock() do.
uint32_t VnUnlockPrice(uint32_t item) {
    return item && ItemCliValidate(item) ? ItemCliGetItemColor(item) : 0;
}

// ---- the type button ----

void VnUnlockTypeTip(unsigned button, unsigned type) {
    // Both halves of the tip start as "no text", so a branch that fills just one, as for type 40,
    // leaves the other to be skipped below.
    unsigned parts[2] = {VNUI_TEXT_NONE, VNUI_TEXT_NONE};
    if (type == 40) {
        parts[0] = 39906;
    } else if (type == 12) {
        parts[0] = 39659;
        parts[1] = 39661;
    } else {
        // The same type is looked up under two flags, which can give two different names. Type 0
        // shows them in the opposite order.
        parts[0] = GmItemGetTypeTextId(type, 0x10000);
        parts[1] = GmItemGetTypeTextId(type, 0x100000);
        if (type == 0)
            std::swap(parts[0], parts[1]);
    }
    std::wstring coded[2];
    // n counts the names found and is also the next free slot, so a lone second name still lands
    // in coded[0]. Type 12 has two names and gets the two-part text; type 40 has one and uses
    // coded[0] as it stands.
    unsigned n = 0;
    for (unsigned id : parts)
        if (id && id != VNUI_TEXT_NONE) {
            const std::wstring named = TextEncodeId(id);
            coded[n++] = TextEncodeIdArgs(VNUI_TEXT_TIP_PART, (unsigned)TEXT_PARAM_CODED1, named.c_str(), 0u);
        }
    // With no name at all, a tip left from an earlier type must go, or the button would describe
    // the wrong type.
    if (!n) {
        FrameClearTip(button);
        return;
    }
    const std::wstring tip = n == 1 ? coded[0]
                                    : std::wstring(TextEncodeIdArgs(VNUI_TEXT_TIP_TWO, (unsigned)TEXT_PARAM_CODED1,
                                                                    coded[0].c_str(), (unsigned)TEXT_PARAM_CODED1 + 1,
                                                                    coded[1].c_str(), 0u));
    // The size is in bytes and includes the terminating null: with two-byte characters a coded
    // text of 10 characters is passed as 22 bytes.
    FrameSetTip(button, 0, UiTipTextProc, tip.c_str(), (unsigned)((tip.size() + 1) * sizeof(wchar_t)));
    FrameSetTipPlacement(button, 8, 1, 0, 0);
}

// Binds the shared picture button to this page's lookups. ITEM_TYPES is the "no type" value here:
// VnUnlockItemButtonType() returns it for a bad index, and VnUnlockItemTypePicture() accepts it
// with the picture number VN_UITEM_TYPE_PICTURES.
VnPictureButtonClass s_vnUnlockTypeClass = {VN_UITEM_TYPE_ART, VN_PROF_BUTTON_ART_CHECK, VN_UITEM_TYPE_ART_HIGHLIGHT,
                                            VN_UITEM_TYPE_PICTURES, ITEM_TYPES, VnUnlockItemTypePicture,
                                            VnUnlockTypeTip, "itemType", nullptr, nullptr, nullptr};

// ---- the entry ----

class VnUnlockItemEntry : public VnItemEntry {
public:
    // One class serves both the rows in the groups and the page's detail child; IsDetail() tells
    // them apart where the form differs.
    void AdjustNameFlags(unsigned* flags) override;
    void Refresh(bool itemChanged) override;
    void AttachTip() override;
    void OnCreate(uintptr_t createParam) override;
};

void VnUnlockItemEntry::OnCreate(uintptr_t createParam) {
    // The tag is made before the entry gets an item, because Refresh() looks it up on an item
    // change and asserts when it is missing.
    FrameCreate(m_frameId, VNUI_TAG_STYLES, VN_UITEM_ENTRY_CHILD_TAG, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(VNUI_TEXT_TAG)), L"TxtTag");
    CreateChildren();
    if (unsigned name = FrameGetChild(m_frameId, VN_ITEM_CHILD_NAME))
        CtlTextMlSetFontColor(name, VNUI_NAME_COLOR);
    // createParam is the address of the creator's pointer, hence the extra dereference. The page
    // creates its detail entry with a null pointer; that entry stays empty until
    // VN_ITEM_MSG_SET_ITEM arrives.
    const VnItemInfo* info = createParam ? *reinterpret_cast<const VnItemInfo* const*>(createParam) : nullptr;
    if (info && info->itemId)
        SetItem(info->itemId);
}

void VnUnlockItemEntry::AdjustNameFlags(unsigned* flags) {
    if (!flags) {
        AssertFail("itemShowFlags", __FILE__, __LINE__);
        return;
    }
    // Clears bit 0 and leaves the others alone when there is nothing to pay: flags of 5 become 4.
    if (!VnUnlockPrice(m_itemId))
        *flags &= ~1u;
}

void VnUnlockItemEntry::Refresh(bool itemChanged) {
    // The tag and the form depend on the item alone, so they are redone just on an item change;
    // the base refresh runs every time, after the form is applied.
    if (itemChanged) {
        // An empty entry counts as locked: without the id test its price of 0 would bring up the
        // "unlocked" tag.
        const bool unlocked = m_itemId && !VnUnlockPrice(m_itemId);
        if (unsigned tag = FrameGetChild(m_frameId, VN_UITEM_ENTRY_CHILD_TAG))
            FrameShow(tag, unlocked);
        else
            AssertFail("tagFrameId", __FILE__, __LINE__);
        FrameApplyForm(m_frameId, unlocked ? (IsDetail() ? L"VnUnlockItem-Item-Unlocked-Detail" : L"VnUnlockItem-Item-Unlocked")
                                           : (IsDetail() ? L"VnUnlockItem-Item-Detail" : L"VnUnlockItem-Item"));
    }
    VnItemEntry::Refresh(itemChanged);
}

void VnUnlockItemEntry::AttachTip() {
    // The tip takes the item id as it is at this call, so an entry that changes its item needs
    // AttachTip() again.
    const GmTipItemCreate tip = {m_itemId, VNUI_TIP_FLAGS};
    FrameSetTip(m_frameId, 0, GmTipItemProc, &tip, sizeof(tip));
}

// ---- the group ----

class VnUnlockItemGroup : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;
    void OnResized(uintptr_t) override { Layout(); }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void Layout();
    void Replace(const CharUiMerchantService* record);
};

void VnUnlockItemGroup::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    // As with the entries, createParam leads to a pointer, here to the group parameter. Without
    // one the group gets VN_UITEM_GROUP_NONE and has no header. Parameter 0 is different: it does
    // get a header, with the "no profession" name.
    const uintptr_t* given = createParam ? *reinterpret_cast<const uintptr_t* const*>(createParam) : nullptr;
    const unsigned parameter = given ? (unsigned)*given : (unsigned)VN_UITEM_GROUP_NONE;
    // The list is created before the header because the header's open state is applied to it just
    // below.
    const unsigned list = FrameCreate(id, VNUI_GROUP_STYLES, VN_UITEM_GROUP_CHILD_LIST, CtlFrameListSelectableProc,
                                      nullptr, L"List");
    if (parameter != VN_UITEM_GROUP_NONE) {
        // The string is kept in a local so that the pointer handed to the header stays valid
        // throughout FrameCreate.
        const std::wstring name =
            TextEncodeId(parameter ? ConstCharGetProfessionName(parameter) : (unsigned)VNUI_TEXT_NO_PROFESSION);
        const wchar_t* namePtr = name.c_str();
        if (unsigned header = FrameCreate(id, VNUI_GROUP_STYLES, VN_UITEM_GROUP_CHILD_HEADER, UiCtlGroupHeaderProc,
                                          const_cast<wchar_t*>(namePtr), L"Header")) {
            // With a primary profession of 3, groups 0 and 3 start open and group 5 starts
            // collapsed. The header's state and the list's visibility are set together so that
            // they agree from the start.
            const bool open =
                parameter == 0 || parameter == CharCliGetPrimaryProfession(CharCliGetControlledAgent());
            FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, open, 0);
            FrameShow(list, open);
        }
    }
    // Each group listens for replacements itself; the page doesn't pass them on. Replace() ignores
    // a record whose old item is not in its own list.
    FrameRegisterMessage(id, CHAR_UI_MERCHANT_SERVICE);
    Layout();
}

void VnUnlockItemGroup::Layout() {
    const FrameSizeF size = VnClientSize(m_frameId);
    const unsigned header = FrameGetChild(m_frameId, VN_UITEM_GROUP_CHILD_HEADER);
    // Positions are measured from the bottom edge. A group 200 high with a header puts the header
    // at y = 176 and gives the list the 176 below it. Without a header the list takes the full
    // height.
    const float top = header ? (float)VNUI_HEADER_HEIGHT : 0.0f;
    if (header) {
        const FramePointF at = {0, size.h - top};
        const FrameSizeF dims = {size.w, top};
        FrameSetPlacement(header, &at, &dims);
    }
    if (unsigned list = FrameGetChild(m_frameId, VN_UITEM_GROUP_CHILD_LIST)) {
        const FramePointF at = {0, 0};
        // A group lower than its header gives the list a height of 0 instead of a negative one.
        const FrameSizeF dims = {size.w, size.h > top ? size.h - top : 0};
        FrameSetPlacement(list, &at, &dims);
    }
}

void VnUnlockItemGroup::OnSizeQuery(uintptr_t query) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(query);
    if (!q || !q->result)
        return;
    // The height is the header plus the list while the list is shown. An open list of 90 makes the
    // group 114 high, and a collapsed one leaves just the 24 of the header. The width is whatever
    // is offered.
    float height = FrameGetChild(m_frameId, VN_UITEM_GROUP_CHILD_HEADER) ? (float)VNUI_HEADER_HEIGHT : 0.0f;
    const unsigned list = FrameGetChild(m_frameId, VN_UITEM_GROUP_CHILD_LIST);
    if (list && FrameIsShown(list)) {
        const FrameSizeF limits = {q->availWidth, q->availHeight};
        height += FrameCalcDims(list, &limits).h;
    }
    *q->result = FrameSizeF{q->availWidth, height};
}

void VnUnlockItemGroup::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    // The header reports a toggle with param1 equal to 1 for open. The relayout is needed because
    // hiding or showing the list changes the height that OnSizeQuery() answers.
    if (n->childId == VN_UITEM_GROUP_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
        FrameShow(FrameGetChild(m_frameId, VN_UITEM_GROUP_CHILD_LIST), n->param1 == 1);
        FrameRelayout(m_frameId);
        return;
    }
    if (n->childId != VN_UITEM_GROUP_CHILD_LIST)
        return;
    switch (n->notifyId) {
    // The list wraps an entry's own notification: the outer param1 points to the entry's record.
    // Just the double click is passed up, under the group's own code.
    case CTL_FRAMELIST_NOTIFY_ITEM: {
        const FrameNotifyRecord* inner = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (inner && inner->notifyId == VN_ITEM_NOTIFY_DOUBLE_CLICKED)
            FrameNotify(m_frameId, VN_UITEM_GROUP_NOTIFY_DOUBLE, 0, 0);
        break;
    }
    case CTL_FRAMELIST_NOTIFY_DESELECTED:
        FrameNotify(m_frameId, VN_UITEM_GROUP_NOTIFY_CLEARED, 0, 0);
        break;
    // SELECT must go out before ITEM. It lets the page's list switch to this group and drop the
    // old one, whose CLEARED makes the page run ClearDetail(). ITEM then fills the detail and the
    // price through Select(). In the other order the late CLEARED would wipe what Select() had
    // just set, and SelectedItem() would still look at the old group.
    case CTL_FRAMELIST_NOTIFY_SELECTED:
        FrameNotify(m_frameId, VN_UITEM_GROUP_NOTIFY_SELECT, 0, 0);
        FrameNotify(m_frameId, VN_UITEM_GROUP_NOTIFY_ITEM, n->param1, 0);
        break;
    default:
        break;
    }
}

// Swaps item record->a for item record->b in this group's list. Records of another service, or for
// an item not listed here, change nothing.
void VnUnlockItemGroup::Replace(const CharUiMerchantService* record) {
    const unsigned list = FrameGetChild(m_frameId, VN_UITEM_GROUP_CHILD_LIST);
    if (!record || record->service != CHAR_TRANSACTION_UNLOCK_ITEM || !list || !record->a ||
        !CtlFrameListGetItemFrameId(list, record->a))
        return;
    const uint32_t old = record->a, fresh = record->b;
    // The place is remembered by a neighbour, since the old item's own position is gone once it is
    // removed. In A, B, C, replacing B finds A and puts the new item after it. Replacing A finds
    // nothing before, so it takes B and puts the new item before that. A sole item has no
    // neighbour and needs no move.
    unsigned neighbour = 0, code = 0, relation = CTL_FRAMELIST_REL_AFTER;
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_BEFORE, old, &neighbour, &code);
    if (!neighbour) {
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, old, &neighbour, &code);
        relation = CTL_FRAMELIST_REL_BEFORE;
    }
    unsigned selected = 0;
    // The selection has to be read before the removal as well, or there would be no telling
    // afterwards whether the old item held it.
    const bool wasSelected = CtlFrameListGetSelection(list, &selected) && selected == old;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, old, 0);
    // With no new item, or one already in the list, the exchange ends as a plain removal, so an
    // item does not get a second entry.
    if (!fresh || CtlFrameListGetItemFrameId(list, fresh))
        return;
    VnItemInfo info = {fresh};
    CtlFrameListAddItem(list, 0, fresh, VnUnlockItemEntryProc, &info);
    if (neighbour)
        CtlFrameListMoveItem(list, fresh, relation, code);
    if (wasSelected)
        CtlFrameListSelectItem(list, fresh);
}

bool VnUnlockItemGroup::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned list = FrameGetChild(m_frameId, VN_UITEM_GROUP_CHILD_LIST);
    switch (hdr->msgId) {
    // Drops the selection but keeps the entries.
    case VN_UITEM_GROUP_MSG_CLEAR:
        if (list)
            CtlFrameListClearSelection(list);
        return true;
    case VN_UITEM_GROUP_MSG_ADD: {
        const VnItemInfo* info = reinterpret_cast<const VnItemInfo*>(param1);
        // Item ids are the keys of the list, so a component sent twice gets one entry, and an id
        // of 0 is ignored.
        if (list && info && info->itemId && !CtlFrameListGetItemFrameId(list, info->itemId)) {
            VnItemInfo copy = *info;
            CtlFrameListAddItem(list, 0, info->itemId, VnUnlockItemEntryProc, &copy);
        }
        return true;
    }
    // The page's SelectedItem() asks this of the selected group. The answer is written even when
    // there is no list or no selection, as 0.
    case VN_UITEM_GROUP_MSG_SELECTED: {
        uint32_t* out = reinterpret_cast<uint32_t*>(param2);
        if (!out) {
            AssertFail("itemId", __FILE__, __LINE__);
            return true;
        }
        unsigned selected = 0;
        *out = list && CtlFrameListGetSelection(list, &selected) ? selected : 0;
        return true;
    }
    case CHAR_UI_MERCHANT_SERVICE:
        Replace(reinterpret_cast<const CharUiMerchantService*>(param1));
        return true;
    default:
        return false;
    }
}

// ---- the page ----

class VnUnlockItemPage : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    void Layout(float width, float height);
    void Relayout();
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    unsigned List() const;
    uint32_t SelectedItem() const;
    void ChooseType(unsigned type);
    void ComponentList(const CharUiIdList* list);
    void Select(uint32_t item);
    void ClearDetail();
    void UpdateUnlock();
    void Unlock();
    void Answer(unsigned msgId, uintptr_t param1);

    VnPageTransaction m_protocol;
    // Set by Unlock() once the request is out and cleared by Answer(). While it is set, the Unlock
    // button is disabled and Unlock() refuses to run.
    bool m_transactionPending = false;
};

unsigned VnUnlockItemPage::List() const {
    // The child is the scrolling view; the list that holds the groups is the page inside it. Calls
    // that add or select groups need the inner one.
    const unsigned view = Child(VN_UITEM_CHILD_LIST);
    return view ? CtlViewGetPage(view) : 0;
}

uint32_t VnUnlockItemPage::SelectedItem() const {
    // The selection has two levels: the page's list knows the group, and the group knows the item.
    // Nothing is cached, so the answer follows the lists. Group 0 is a real key, so "none" is told
    // by the return value of CtlFrameListGetSelection and not by the group number.
    const unsigned list = List();
    unsigned group = 0;
    if (!list || !CtlFrameListGetSelection(list, &group))
        return 0;
    uint32_t item = 0;
    if (unsigned frame = CtlFrameListGetItemFrameId(list, group))
        FrameSendMessage(frame, VN_UITEM_GROUP_MSG_SELECTED, 0, reinterpret_cast<uintptr_t>(&item));
    return item;
}

void VnUnlockItemPage::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    const VnServiceRecord* record =
        createParam ? *reinterpret_cast<const VnServiceRecord* const*>(createParam) : nullptr;
    // If the protocol doesn't accept the record, the page stays without children and registers for
    // no messages.
    if (!m_protocol.Begin(id, record, CHAR_TRANSACTION_UNLOCK_ITEM, VN_UITEM_CHILD_ERROR, VN_UITEM_SOUND_DONE))
        return;
    if (unsigned summary =
            FrameCreate(id, VNUI_SUMMARY_STYLES, VN_UITEM_CHILD_SUMMARY, VnAccountFeaturesSummaryProc, nullptr, L"Summary"))
        FramePushClass(summary, UiArtInsetProc, VNUI_INSET_FLAGS);
    if (unsigned unlock = FrameCreate(id, VNUI_BTN_STYLES, VN_UITEM_CHILD_UNLOCK, UiCtlBtnProc, nullptr, L"BtnUnlock"))
        CtlBtnSetCodedText(unlock, TextEncodeId(VNUI_TEXT_UNLOCK));
    if (unsigned close = FrameCreate(id, VNUI_BTN_STYLES, VN_UITEM_CHILD_CLOSE, UiCtlBtnProc, nullptr, L"BtnClose"))
        CtlBtnSetCodedText(close, TextEncodeId(VNUI_TEXT_CLOSE));
    FrameCreate(id, VNUI_DETAIL_STYLES, VN_UITEM_CHILD_DETAIL, VnUnlockItemEntryProc, nullptr, L"Detail");
    // The view creates its content from this record, which makes the inner frame a selectable list
    // of groups.
    CtlViewCreate content = {VNUI_LIST_CONTENT_STYLES, CtlFrameListSelectableProc, nullptr};
    if (unsigned view = FrameCreate(id, VNUI_LIST_STYLES, VN_UITEM_CHILD_LIST, UiCtlViewProc, &content, L"ListGroups"))
        FramePushClass(view, UiArtPanelProc, 0);
    FrameCreate(id, VNUI_POINTS_STYLES, VN_UITEM_CHILD_POINTS, VnRewardPointsProc, nullptr, L"Points");
    FrameCreate(id, VNUI_PRICE_STYLES, VN_UITEM_CHILD_PRICE, VnRewardPointsProc, nullptr, L"Price");
    if (unsigned text = FrameCreate(id, VNUI_TEXT_STYLES, VN_UITEM_CHILD_TEXT, CtlTextMlProc, nullptr, L"TxtHelp"))
        CtlTextMlSetCodedText(text, TextEncodeId(VNUI_TEXT_HELP));
    // Runs downwards: the test sees 21 and the body 20, and the last round has child 9. The type
    // buttons come after the other children because checking one leads to ChooseType(), which
    // works on the list, the detail, the price and the summary.
    for (unsigned child = VN_UITEM_CHILD_TYPE_LAST + 1; child-- > VN_UITEM_CHILD_TYPE_FIRST;) {
        wchar_t name[16];
        StrPrintf(name, sizeof(name) / sizeof(name[0]), L"BtnType%u", child - VN_UITEM_CHILD_TYPE_FIRST);
        // The button created first, child 20, gets the additional style bit 0x80000; the other
        // eleven share the plain style.
        const unsigned styles = child == VN_UITEM_CHILD_TYPE_LAST ? (unsigned)VNUI_TYPE_STYLES_FIRST : (unsigned)VNUI_TYPE_STYLES;
        if (unsigned button = FrameCreate(id, styles, child, VnUnlockItemTypeButtonProc, nullptr, name)) {
            // The type is stored before the button is checked, since the page reads it back from
            // the button to know what to list. Child 9 comes last, so its check finds all the
            // other buttons in place.
            FrameSendMessage(button, VN_PROF_BUTTON_MSG_SET, VnUnlockItemButtonType(child - VN_UITEM_CHILD_TYPE_FIRST), 0);
            if (child == VN_UITEM_CHILD_TYPE_FIRST)
                FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, 1, 0);
        }
    }
    // Nothing is selected yet, so this leaves the Unlock button disabled.
    UpdateUnlock();
    FrameRegisterMessage(id, ACCT_UI_FEATURE);
    FrameRegisterMessage(id, CHAR_UI_STAT_CHANGED);
    FrameRegisterMessage(id, CHAR_UI_UNLOCK_ITEM_LIST);
}

void VnUnlockItemPage::OnResized(uintptr_t record) {
    if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record))
        Layout(r->clientWidth, r->clientHeight);
}

// For changes in what is shown, such as a new selection or a new count of free unlocks, where the
// page's own size stays the same and OnResized() is not called.
void VnUnlockItemPage::Relayout() {
    const FrameSizeF size = VnClientSize(m_frameId);
    Layout(size.w, size.h);
}

// From the top: the text, the points, the type buttons; from the bottom:
// the buttons, the price, the detail entry and the summary (only while the
// account holds free unlocks); the groups take the rest.  When the groups
// would get less than 60, the summary goes first, then the detail.
void VnUnlockItemPage::Layout(float width, float height) {
    // The column hands out space in the order of the calls, so Fill() has to come last to give the
    // groups what is left.
    VnColumn column(m_frameId, width, height);
    column.AddTop(VN_UITEM_CHILD_TEXT, column.Wanted(VN_UITEM_CHILD_TEXT, VNUI_LINE_HEIGHT));
    column.AddTop(VN_UITEM_CHILD_POINTS, column.Wanted(VN_UITEM_CHILD_POINTS, VNUI_LINE_HEIGHT));
    column.AddRow(VN_UITEM_CHILD_TYPE_FIRST, VN_UITEM_CHILD_TYPE_LAST, VN_PROF_BUTTON_SIZE);
    column.AddButtons(VN_UITEM_CHILD_CLOSE, VN_UITEM_CHILD_UNLOCK);
    column.AddBottom(VN_UITEM_CHILD_PRICE, column.Wanted(VN_UITEM_CHILD_PRICE, VNUI_LINE_HEIGHT));
    const unsigned summary = Child(VN_UITEM_CHILD_SUMMARY);
    // Starts as true so that a missing summary counts as having nothing to show and takes no
    // space.
    bool depleted = true;
    if (summary)
        FrameSendMessage(summary, VN_SUMMARY_MSG_DEPLETED, 0, reinterpret_cast<uintptr_t>(&depleted));
    // These heights include the gap because they are compared with the space left; the calls to
    // AddBottom get the height without it.
    const float summaryHeight = depleted ? 0.0f : column.Wanted(VN_UITEM_CHILD_SUMMARY, VNUI_LINE_HEIGHT) + VN_LAYOUT_GAP;
    const float detailHeight = VNUI_DETAIL_HEIGHT + VN_LAYOUT_GAP;
    bool showSummary = !depleted, showDetail = true;
    // Suppose the gap were 4, the summary took 40 in all and 180 were left. The detail needs 86,
    // so both would leave the groups 54, less than 60: the summary goes and the groups keep 94.
    // With 140 left, even the detail alone leaves 54, and both go.
    if (showSummary && column.Left() - summaryHeight - detailHeight < VNUI_LIST_MIN_HEIGHT)
        showSummary = false;
    if (column.Left() - detailHeight < VNUI_LIST_MIN_HEIGHT)
        showDetail = false;
    if (showDetail)
        column.AddBottom(VN_UITEM_CHILD_DETAIL, VNUI_DETAIL_HEIGHT);
    if (showSummary)
        column.AddBottom(VN_UITEM_CHILD_SUMMARY, summaryHeight - VN_LAYOUT_GAP);
    // Space for the detail is set aside even while nothing is selected, so the list doesn't change
    // its height merely because a component is picked.
    FrameShow(Child(VN_UITEM_CHILD_DETAIL), showDetail && SelectedItem() != 0);
    FrameShow(summary, showSummary);
    column.Fill(VN_UITEM_CHILD_LIST);
}

void VnUnlockItemPage::ChooseType(unsigned type) {
    // The old entries go at once, without waiting for the answer, so components of the former type
    // can't be selected under the new button.
    if (const unsigned list = List())
        CtlSend70(list);
    ClearDetail();
    // The mask keeps the type out of the top byte, which marks the request: type 27 is sent as
    // 0x0F00001B. If nothing is sent, the list stays empty.
    if (!CharCliSendIfAlive((type & 0xFFFFFF) | VN_UITEM_LIST_REQUEST))
        LogMsg(LOG_SEVERITY_NOTE, "VnUnlockItemProc: no living character, type %u not listed", type);
}

void VnUnlockItemPage::ComponentList(const CharUiIdList* components) {
    const unsigned list = List();
    if (!components || components->kind != CHAR_TRANSACTION_UNLOCK_ITEM || !list)
        return;
    // Emptied here again, although ChooseType() did so: after two quick type changes two answers
    // can arrive, and the second must replace the first, not add to it.
    CtlSend70(list);
    ClearDetail();
    for (uint32_t i = 0; components->values && i < components->count; ++i) {
        const uint32_t item = components->values[i];
        // The id is validated before its data is read, and a bad entry is skipped without giving
        // up the rest of the answer.
        if (!item || !ItemCliValidate(item) || ItemCliGetData(item).type != ITEM_TYPE_COMPONENT) {
            LogMsg(LOG_SEVERITY_WARNING, "VnUnlockItemProc: listed item %u is no component, left out", item);
            continue;
        }
        // group is the key in the page's list, and parameter tells a new group which header to
        // make. Both are needed because key 0 is used with a header and without one. The parameter
        // is read just when a group is created, so the first component to reach key 0 settles its
        // header.
        unsigned group, parameter;
        if (ItemCliGetItemMod603(item) != 0) {
            group = 0;
            parameter = VN_UITEM_GROUP_NONE;
        } else {
            unsigned profession = VnItemSubtype(item);
            // Profession 3 gives key 3 and 11 gives key 0. A value such as 12 is logged, taken as
            // 11 and so ends in key 0 too.
            if (profession > VN_UITEM_GROUP_NONE) {
                LogMsg(LOG_SEVERITY_WARNING, "VnUnlockItemProc: component %u of profession %u taken as none", item,
                       profession);
                profession = VN_UITEM_GROUP_NONE;
            }
            group = profession == VN_UITEM_GROUP_NONE ? 0 : profession;
            parameter = group;
        }
        // Groups are created when their first component turns up, so a profession without
        // components has no header in the list.
        unsigned frame = CtlFrameListGetItemFrameId(list, group);
        if (!frame) {
            uintptr_t param = parameter;
            frame = CtlFrameListAddItem(list, VNUI_GROUP_STYLES, group, VnUnlockItemGroupProc, &param);
        }
        if (!frame) {
            AssertFail("itemListFrameId", __FILE__, __LINE__);
            continue;
        }
        const VnItemInfo info = {item};
        FrameSendMessage(frame, VN_UITEM_GROUP_MSG_ADD, reinterpret_cast<uintptr_t>(&info), 0);
    }
    UpdateUnlock();
}

// Brings the summary, the price display and the detail in line with the item. The kind and the
// price are sent first because UpdateUnlock() at the end asks the price display whether the
// account can pay.
void VnUnlockItemPage::Select(uint32_t item) {
    const uint32_t price = VnUnlockPrice(item);
    // An unlocked component has no price and so no kind; VnUnlockItemPriceKind() is not even
    // asked, which also avoids its warning.
    const unsigned kind = price ? VnUnlockItemPriceKind(item) : (unsigned)VN_PRICE_NONE;
    FrameSendMessage(Child(VN_UITEM_CHILD_SUMMARY), VN_SUMMARY_MSG_KIND, kind, 0);
    const unsigned display = Child(VN_UITEM_CHILD_PRICE);
    FrameSendMessage(display, VN_REWARD_POINTS_MSG_KIND, kind, 0);
    if (kind != VN_PRICE_NONE)
        FrameSendMessage(display, VN_REWARD_POINTS_MSG_PRICE, price, 0);
    FrameShow(display, kind != VN_PRICE_NONE);
    if (unsigned detail = Child(VN_UITEM_CHILD_DETAIL)) {
        const VnItemInfo info = {item};
        FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, reinterpret_cast<uintptr_t>(&info), 0);
    }
    // Needed for more than the price line: Layout() also decides whether the detail is shown, and
    // that depends on the selection.
    Relayout();
    UpdateUnlock();
}

// The counterpart of Select() for when no component is selected. The display is told the kind as
// well as hidden, so that it doesn't go on answering for the former price.
void VnUnlockItemPage::ClearDetail() {
    FrameSendMessage(Child(VN_UITEM_CHILD_SUMMARY), VN_SUMMARY_MSG_KIND, VN_PRICE_NONE, 0);
    const unsigned display = Child(VN_UITEM_CHILD_PRICE);
    FrameSendMessage(display, VN_REWARD_POINTS_MSG_KIND, VN_PRICE_NONE, 0);
    FrameShow(display, 0);
    if (unsigned detail = Child(VN_UITEM_CHILD_DETAIL))
        FrameSendMessage(detail, VN_ITEM_MSG_FORGET, 0, 0);
    Relayout();
    UpdateUnlock();
}

// Works the button's state out afresh from the selection, the price, the pending flag and the
// price display. Any change to one of these must be followed by a call. Without a display,
// affordable stays false and the button is disabled.
void VnUnlockItemPage::UpdateUnlock() {
    const uint32_t item = SelectedItem();
    bool affordable = false;
    if (unsigned display = Child(VN_UITEM_CHILD_PRICE))
        FrameSendMessage(display, VN_REWARD_POINTS_MSG_AFFORDABLE, 0, reinterpret_cast<uintptr_t>(&affordable));
    FrameEnable(Child(VN_UITEM_CHILD_UNLOCK), !m_transactionPending && item && VnUnlockPrice(item) && affordable);
}

void VnUnlockItemPage::Unlock() {
    if (m_transactionPending) {
        AssertFail("!m_transactionPending", __FILE__, __LINE__);
        return;
    }
    const uint32_t item = SelectedItem();
    // The button is enabled just with a component selected, so an empty selection here means that
    // the button and the lists disagree.
    if (!item) {
        AssertFail("selectedItemId", __FILE__, __LINE__);
        return;
    }
    // The count belonging to the single item id; the two are passed as parallel arrays of length
    // 1.
    const uint32_t one = 1;
    const uint32_t result = m_protocol.Transact(0, 0, nullptr, nullptr, 0, 1, &item, &one);
    // The flag is set after a successful send. If it were set on a failed one, no answer would
    // come to clear it and the button would stay disabled.
    if (result != 0) {
        LogMsg(LOG_SEVERITY_NOTE, "VnUnlockItemProc: the unlock of %u was not sent (%u)", item, result);
        return;
    }
    m_transactionPending = true;
    UpdateUnlock();
}

void VnUnlockItemPage::Answer(unsigned msgId, uintptr_t param1) {
    // Transaction messages that arrive while this page waits for nothing are dropped before the
    // protocol sees them.
    if (!m_transactionPending)
        return;
    // ANSWER_NONE means that the message didn't settle this transaction, so the page goes on
    // waiting. Any other result ends the wait, whether the unlock succeeded or failed.
    if (m_protocol.OnMessage(msgId, param1) == VnPageTransaction::ANSWER_NONE)
        return;
    m_transactionPending = false;
    UpdateUnlock();
}

void VnUnlockItemPage::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    if (n->childId >= VN_UITEM_CHILD_TYPE_FIRST && n->childId <= VN_UITEM_CHILD_TYPE_LAST) {
        // In a radio group one button loses its check as another gains it; just the gain starts a
        // listing. The type comes from the button itself, not from its child id.
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
            ChooseType(VnProfessionButtonGet(Child(n->childId)));
        return;
    }
    switch (n->childId) {
    case VN_UITEM_CHILD_UNLOCK:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Unlock();
        break;
    case VN_UITEM_CHILD_CLOSE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        break;
    case VN_UITEM_CHILD_LIST:
        // Records are nested: the list's param1 points to the group's record, whose param1 is the
        // item id. A double click therefore passes from entry to group to list to page, and goes
        // on to the Unlock button instead of straight to Unlock(), which asserts on an empty
        // selection or a pending transaction. The group's SELECT code needs nothing here.
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
            const FrameNotifyRecord* inner = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
            if (!inner)
                break;
            if (inner->notifyId == VN_UITEM_GROUP_NOTIFY_ITEM)
                Select((uint32_t)inner->param1);
            else if (inner->notifyId == VN_UITEM_GROUP_NOTIFY_CLEARED)
                ClearDetail();
            else if (inner->notifyId == VN_UITEM_GROUP_NOTIFY_DOUBLE)
                CtlSend70(Child(VN_UITEM_CHILD_UNLOCK));
        }
        break;
    default:
        break;
    }
}

bool VnUnlockItemPage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case VN_MSG_TRANSACTION_FAILED:
    case VN_MSG_TRANSACTION_DONE:
        Answer(hdr->msgId, param1);
        return true;
    case CHAR_UI_UNLOCK_ITEM_LIST:
        ComponentList(reinterpret_cast<const CharUiIdList*>(param1));
        return true;
    // The number of free unlocks decides whether the summary is shown, so an account change needs
    // a new layout as well as a new button state.
    case ACCT_UI_FEATURE:
        Relayout();
        UpdateUnlock();
        return true;
    // Of the character's stats just the unlock points affect what can be paid; the others are
    // accepted without any work.
    case CHAR_UI_STAT_CHANGED:
        if (param1 == VN_UNLOCK_STAT_POINTS)
            UpdateUnlock();
        return true;
    case VN_PAGE_MSG_SWITCHED:
        return true;
    default:
        return false;
    }
}

}  // namespace

// An index past the table gives ITEM_TYPES, which the button class takes as "no type", so callers
// need no range check of their own.
unsigned VnUnlockItemButtonType(unsigned button) {
    return button < VN_UITEM_TYPE_BUTTONS ? s_vnUnlockTypes[button] : (unsigned)ITEM_TYPES;
}

// Finds the type's index in one table and reads the other: type 15 is at index 3 and gives picture
// 6. picture must not be null, as it is written in both outcomes.
bool VnUnlockItemTypePicture(unsigned itemType, unsigned* picture) {
    for (unsigned i = 0; i < VN_UITEM_TYPE_BUTTONS; ++i) {
        if (s_vnUnlockTypes[i] == itemType) {
            *picture = s_vnUnlockPictures[i];
            return true;
        }
    }
    *picture = VN_UITEM_TYPE_PICTURES;
    // ITEM_TYPES returns true with the number past the pictures, while an unknown type gets the
    // same number but returns false.
    return itemType == ITEM_TYPES;
}

unsigned VnUnlockItemPriceKind(uint32_t item) {
    if (!item || !ItemCliValidate(item) || ItemCliGetData(item).type != ITEM_TYPE_COMPONENT)
        return VN_PRICE_NONE;
    const unsigned target = ItemCliGetItemMod603(item);
    // The nonzero types of the buttons are all among these cases, along with 24, 37, 38, 39 and
    // 41, which have no button. A new target type must be added here too, or Select() hides the
    // price of its components.
    switch (target) {
    case 0:
        return VN_PRICE_ITEM_FIRST;
    case 2: case 5: case 12: case 15: case 22: case 24: case 26: case 27: case 32:
    case 35: case 36: case 37: case 38: case 39: case 40: case 41:
        return VN_PRICE_ITEM_SECOND;
    default:
        LogMsg(LOG_SEVERITY_WARNING, "VnUnlockItemProc: component %u targets item type %u, no price", item, target);
        return VN_PRICE_NONE;
    }
}

int VnUnlockItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnUnlockItemPage>(hdr, param1, param2);
}

// Goes through the shared picture button with this page's class record, where the other three
// procedures create an instance of their own class.
int VnUnlockItemTypeButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPictureButtonProc(&s_vnUnlockTypeClass, hdr, param1, param2);
}

int VnUnlockItemGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnUnlockItemGroup>(hdr, param1, param2);
}

// Used for the rows of the groups and for the page's detail child, so a change to the entry class
// shows in both places.
int VnUnlockItemEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnUnlockItemEntry>(hdr, param1, param2);
}
