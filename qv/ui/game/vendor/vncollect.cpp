// The collector page.
//
// The matching stacks are kept as an array sorted by item id and follow
// the bag messages for bags 0-4 and item changes; the missing count is the
// number needed minus their quantities.  A trophy matches when it has the
// sample's definition: loot definitions when the sample's data flag 0x40
// is set, item definitions otherwise (an item whose details have not come
// yet matches nothing).  Collecting takes the stacks smallest first, each
// whole or in part, until the number needed is reached; whole stacks go
// without a count (81 when every stack goes whole).
//
// Server data is checked at the page: the collector's text is shown only
// when it is a valid coded string (else nothing is shown, logged); an item
// placed twice is logged and counted once; a collect without enough
// trophies (the button prevents it) is logged and sends nothing.
#include "qv/ui/game/vendor/vncollect.h"

#include <algorithm>

#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/game/vendor/vnlayout.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uiicon.h"

namespace {

// Runs the page on which a player hands over trophies for one chosen reward. OnCreate builds the
// children from the service record, then ScanTrophies fills m_stacks; afterwards BagMessage keeps
// that array current and UpdateCount turns it into the missing count, the VNCOLL_ENOUGH bit and
// the button state. The chosen reward is not a field of the page: ListNotify puts it into the
// detail entry, and UpdateCollect and Collect read it back from there. Collect reads the
// quantities afresh, lets VnCollectChooseTrophies pick the amounts and passes them to m_protocol.
// m_stacks must stay sorted and free of duplicates, because BagMessage searches it by bisection.
enum : unsigned {
    VNCOLL_SAMPLE_STYLES = 0x100,
    VNCOLL_NEEDED_STYLES = 0x28100,
    VNCOLL_MISSING_STYLES = 0x18100,
    VNCOLL_TEXT_STYLES = 0x100,
    VNCOLL_BTN_STYLES = 0x20100,
    VNCOLL_DETAIL_STYLES = 0x3100,
    VNCOLL_LIST_STYLES = 0x20100,
    VNCOLL_LIST_CONTENT_STYLES = 0x18100,
    VNCOLL_ROW_STYLES = VN_ITEM_STYLE_FORM,
    VNCOLL_NEEDED_TEXT_STYLE = 9,
    VNCOLL_MISSING_TEXT_STYLE = 2,
    VNCOLL_IMAGE_FLAGS = 2,
    VNCOLL_SAMPLE_SIZE = 32,
    VNCOLL_LINE_HEIGHT = 18,
    VNCOLL_DETAIL_HEIGHT = 104,
    VNCOLL_LIST_MIN_HEIGHT = 90,

    VNCOLL_TEXT_NUMBER = 4,
    VNCOLL_TEXT_MISSING = 969,
    VNCOLL_TEXT_COLLECT = 970,
    VNCOLL_TEXT_TAKE = 971,
    VNCOLL_TEXT_EXIT = 967,
    VNCOLL_FLAG_LOOT = 0x40,
    VNCOLL_BAGS = 5,

    // Set while the stacks cover m_needed. It is also set when nothing is needed, so a page
    // without a sample waits for a chosen reward alone.
    VNCOLL_ENOUGH = 0x1,
    VNCOLL_PENDING = 0x2,
    // Selects the lookup for the sample and for the bag items alike; comparing a loot definition
    // with an item definition would match unrelated things.
    VNCOLL_BY_LOOT = 0x4,
};

class VnCollectPage : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    unsigned List() const;
    void Layout(float width, float height);
    bool Matches(uint32_t item) const;
    void ScanTrophies();
    void UpdateCount();
    void UpdateCollect();
    void Collect();
    void BagMessage(unsigned msgId, const uint32_t* record);
    void ListNotify(const FrameNotifyRecord* n);

    VnPageTransaction m_protocol;
    unsigned m_flags = 0;
    // Stays 0 without a usable sample, which makes UpdateCount find nothing missing.
    uint32_t m_needed = 0;
    uint32_t m_definition = 0;
    // 0 when the record names no sample or names one that ItemCliValidate rejects; both cases then
    // run as a collection that asks for no trophies.
    uint32_t m_sample = 0;
    std::vector<uint32_t> m_stacks;     // ascending item ids
};

// The list child is a view, and the rows belong to the page inside it, so row calls need this
// frame and not the child itself. Returns 0 while the view does not exist.
unsigned VnCollectPage::List() const {
    const unsigned view = Child(VN_COLLECT_CHILD_LIST);
    return view ? CtlViewGetPage(view) : 0;
}

// Compares by the kind of definition OnCreate settled on, so m_flags and m_definition must be set
// before the first call. Without a sample nothing matches.
bool VnCollectPage::Matches(uint32_t item) const {
    if (!m_sample || !item || !ItemCliValidate(item))
        return false;
    unsigned definition = 0;
    const bool known = (m_flags & VNCOLL_BY_LOOT) ? ItemCliGetKindIdOut(item, &definition)
                                                  : ItemCliGetKindIdIfKnown(item, &definition);
    return known && definition == m_definition;
}

void VnCollectPage::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    // The create parameter points to a pointer to the record, hence the extra dereference.
    const VnServiceRecord* record =
        createParam ? *reinterpret_cast<const VnServiceRecord* const*>(createParam) : nullptr;
    if (!m_protocol.Begin(id, record, CHAR_TRANSACTION_COLLECT, VN_COLLECT_CHILD_ERROR, VN_COLLECT_SOUND_DONE))
        return;
    const uint32_t sample = record->list.first;
    if (sample && ItemCliValidate(sample)) {
        m_sample = sample;
        m_needed = ItemCliGetItemQuantity(sample);
        // The bit has to be set before the definition is read below, since it picks the lookup.
        if (ItemCliGetData(sample).flags & VNCOLL_FLAG_LOOT)
            m_flags |= VNCOLL_BY_LOOT;
        unsigned definition = 0;
        const bool known = (m_flags & VNCOLL_BY_LOOT) ? ItemCliGetKindIdOut(sample, &definition)
                                                      : ItemCliGetKindIdIfKnown(sample, &definition);
        if (!known)
            LogMsg(LOG_SEVERITY_WARNING, "VnCollectPageProc: trophy sample %u has no %s definition", sample,
                   (m_flags & VNCOLL_BY_LOOT) ? "loot" : "item");
        // When the lookup failed this is the initial 0; the page is still built and the failure
        // has been logged.
        m_definition = definition;
        GmCtlItemCreate image = {VNCOLL_IMAGE_FLAGS, 0, sample, 0};
        FrameCreate(id, VNCOLL_SAMPLE_STYLES, VN_COLLECT_CHILD_SAMPLE, GmCtlItemImageProc, &image, L"ImgTrophy");
        if (unsigned needed = FrameCreate(id, VNCOLL_NEEDED_STYLES, VN_COLLECT_CHILD_NEEDED, CtlTextProc, nullptr,
                                          L"TxtNeeded")) {
            CtlTextSetCodedText(needed, TextEncodeIdArgs(VNCOLL_TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1, m_needed, 0u));
            CtlSetValue75(needed, VNCOLL_NEEDED_TEXT_STYLE);
        }
        if (unsigned missing =
                FrameCreate(id, VNCOLL_MISSING_STYLES, VN_COLLECT_CHILD_MISSING, CtlTextProc, nullptr, L"TxtMissing"))
            CtlSetValue75(missing, VNCOLL_MISSING_TEXT_STYLE);
    } else if (sample) {
        LogMsg(LOG_SEVERITY_WARNING, "VnCollectPageProc: trophy sample %u is unknown, none taken", sample);
    }
    if (unsigned text = FrameCreate(id, VNCOLL_TEXT_STYLES, VN_COLLECT_CHILD_TEXT, CtlTextMlProc, nullptr,
                                    L"TxtCollector")) {
        const wchar_t* coded = record->list.text;
        if (coded && *coded && TextValidateCoded(coded))
            CtlTextMlSetCodedText(text, coded);
        else if (coded && *coded)
            LogMsg(LOG_SEVERITY_WARNING, "VnCollectPageProc: the collector's text is no valid coded string, not shown");
    }
    // The label follows m_sample and not the raw record, so a rejected sample also gives the
    // "take" text 971.
    if (unsigned collect =
            FrameCreate(id, VNCOLL_BTN_STYLES, VN_COLLECT_CHILD_COLLECT, UiCtlBtnProc, nullptr, L"BtnCollect"))
        CtlBtnSetCodedText(collect, TextEncodeId(m_sample ? VNCOLL_TEXT_COLLECT : VNCOLL_TEXT_TAKE));
    if (unsigned exit = FrameCreate(id, VNCOLL_BTN_STYLES, VN_COLLECT_CHILD_EXIT, UiCtlBtnProc, nullptr, L"BtnExit"))
        CtlBtnSetCodedText(exit, TextEncodeId(VNCOLL_TEXT_EXIT));
    FrameCreate(id, VNCOLL_DETAIL_STYLES, VN_COLLECT_CHILD_DETAIL, VnItemProc, nullptr, L"Detail");
    CtlViewCreate content = {VNCOLL_LIST_CONTENT_STYLES, CtlFrameListSelectableProc, nullptr};
    if (unsigned view =
            FrameCreate(id, VNCOLL_LIST_STYLES, VN_COLLECT_CHILD_LIST, UiCtlViewProc, &content, L"ListItems"))
        FramePushClass(view, UiArtPanelProc, 0);
    if (const unsigned list = List()) {
        for (uint32_t i = 0; record->list.values && i < record->list.count; ++i) {
            const uint32_t item = record->list.values[i];
            // The item id serves as the row's code in the list, so it must be unique and not 0;
            // ListNotify later finds the row by that same code.
            if (!item || CtlFrameListGetItemFrameId(list, item)) {
                LogMsg(LOG_SEVERITY_WARNING, "VnCollectPageProc: reward %u listed twice or null, left out", item);
                continue;
            }
            VnItemInfo info = {item};
            CtlFrameListAddItem(list, VNCOLL_ROW_STYLES, item, VnItemProc, &info);
        }
    }
    // Comes after the children are created: the scan ends in UpdateCount and UpdateCollect, which
    // write to the missing text and read the detail to set the button.
    ScanTrophies();
    // Without a sample m_stacks stays empty, so bag changes cannot matter and the messages are not
    // asked for.
    if (m_sample) {
        FrameRegisterMessage(id, ITEM_UI_ITEM_PLACED);
        FrameRegisterMessage(id, ITEM_UI_ITEM_REMOVED);
        FrameRegisterMessage(id, ITEM_UI_ITEM_CHANGED);
        FrameRegisterMessage(id, UI_MSG_ITEM_ICON_DROPPED);
    }
}

void VnCollectPage::OnResized(uintptr_t record) {
    if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record))
        Layout(r->clientWidth, r->clientHeight);
}

// Works inwards from both ends: fixed parts are taken from the top and the bottom, and the list
// gets what remains. The order of the calls is therefore the order on screen.
void VnCollectPage::Layout(float width, float height) {
    VnColumn column(m_frameId, width, height);
    // The sample's picture with the number needed beside it.
    if (const unsigned sample = Child(VN_COLLECT_CHILD_SAMPLE)) {
        // y is measured from the bottom edge, so the used top part and the picture are subtracted.
        // With a height of 400 and Top() at 8 the picture stands at 400 - 8 - 32 = 360.
        const float y = height - column.Top() - VNCOLL_SAMPLE_SIZE;
        VnColumn::Place(sample, VN_LAYOUT_MARGIN, y, VNCOLL_SAMPLE_SIZE, VNCOLL_SAMPLE_SIZE);
        VnColumn::Place(Child(VN_COLLECT_CHILD_NEEDED), VN_LAYOUT_MARGIN + VNCOLL_SAMPLE_SIZE + VN_LAYOUT_GAP, y,
                        column.Inner() - VNCOLL_SAMPLE_SIZE - VN_LAYOUT_GAP, VNCOLL_SAMPLE_SIZE);
        column.AddTop(VN_COLLECT_CHILD_SAMPLE, VNCOLL_SAMPLE_SIZE);
    }
    column.AddTop(VN_COLLECT_CHILD_TEXT, column.Wanted(VN_COLLECT_CHILD_TEXT, VNCOLL_LINE_HEIGHT));
    column.AddButtons(VN_COLLECT_CHILD_EXIT, VN_COLLECT_CHILD_COLLECT);
    column.AddBottom(VN_COLLECT_CHILD_MISSING, VNCOLL_LINE_HEIGHT);
    // The detail gives way to the list when the list would get too short.
    const bool detail = column.Left() - VNCOLL_DETAIL_HEIGHT - VN_LAYOUT_GAP >= VNCOLL_LIST_MIN_HEIGHT;
    // The detail is hidden and not destroyed, because it still holds the chosen reward that
    // Collect reads. It needs 104 + 90 = 194 plus one gap of free height to be shown.
    FrameShow(Child(VN_COLLECT_CHILD_DETAIL), detail);
    if (detail)
        column.AddBottom(VN_COLLECT_CHILD_DETAIL, VNCOLL_DETAIL_HEIGHT);
    // Must come last, after the other parts have taken their heights.
    column.Fill(VN_COLLECT_CHILD_LIST);
}

// Rebuilds m_stacks from nothing, reading at most VN_COLLECT_SCAN_ITEMS items; without a local
// inventory the array ends up empty.
void VnCollectPage::ScanTrophies() {
    m_stacks.clear();
    if (m_sample && ItemCliHasLocalInventory()) {
        uint32_t items[VN_COLLECT_SCAN_ITEMS] = {};
        unsigned count = 0;
        ItemCliListInventoryItems(ItemCliGetLocalInventoryId(), VN_COLLECT_SCAN_ITEMS, items, &count);
        // The sample has the wanted definition too, so it is excluded by id or it would count as a
        // held trophy.
        for (unsigned i = 0; i < count && i < VN_COLLECT_SCAN_ITEMS; ++i)
            if (items[i] != m_sample && Matches(items[i]))
                m_stacks.push_back(items[i]);
        // Sorting comes before unique, which removes adjacent equals only, and it sets up the
        // order that lower_bound and binary_search rely on.
        std::sort(m_stacks.begin(), m_stacks.end());
        m_stacks.erase(std::unique(m_stacks.begin(), m_stacks.end()), m_stacks.end());
    }
    UpdateCount();
}

// Counts down from m_needed and stops at 0. For 5 needed and stacks of 2 and 4, missing goes 5, 3,
// 0. It also refreshes the button, so a caller that changed m_stacks needs no further call.
void VnCollectPage::UpdateCount() {
    uint32_t missing = m_needed;
    for (uint32_t item : m_stacks) {
        if (!missing)
            break;
        const uint32_t quantity = ItemCliValidate(item) ? ItemCliGetItemQuantity(item) : 0;
        // Clamped before subtracting: the values are unsigned, and a stack larger than the rest
        // would wrap to a huge missing count.
        missing = quantity >= missing ? 0 : missing - quantity;
    }
    if (missing)
        m_flags &= ~VNCOLL_ENOUGH;
    else
        m_flags |= VNCOLL_ENOUGH;
    if (unsigned text = Child(VN_COLLECT_CHILD_MISSING)) {
        FrameShow(text, missing > 0);
        if (missing) {
            const wchar_t* name = ItemCliGetItemDetail(m_sample, 0, 1);
            // Held in a wstring so that the pointer passed to TextEncodeIdArgs stays valid during
            // the call.
            const std::wstring sample = name ? name : TextEncodeId(VNCOLL_TEXT_NUMBER);
            CtlTextSetCodedText(text, TextEncodeIdArgs(VNCOLL_TEXT_MISSING, (unsigned)TEXT_PARAM_NUM1, missing,
                                                       (unsigned)TEXT_PARAM_CODED1, sample.c_str(), 0u));
        }
    }
    UpdateCollect();
}

// Needs both conditions, so it is called after a change of either: from UpdateCount for the stacks
// and from ListNotify for the reward.
void VnCollectPage::UpdateCollect() {
    const unsigned detail = Child(VN_COLLECT_CHILD_DETAIL);
    const bool chosen = detail && VnItemGetItemId(detail) != 0;
    FrameEnable(Child(VN_COLLECT_CHILD_COLLECT), chosen && (m_flags & VNCOLL_ENOUGH));
}

void VnCollectPage::Collect() {
    if (m_protocol.IsPending()) {
        LogMsg(LOG_SEVERITY_NOTE, "VnCollectPageProc: a collection is pending, nothing sent");
        return;
    }
    const unsigned detail = Child(VN_COLLECT_CHILD_DETAIL);
    const uint32_t reward = detail ? VnItemGetItemId(detail) : 0;
    if (!reward) {
        AssertFail("recvItem", __FILE__, __LINE__);
        return;
    }
    uint32_t result;
    if (m_sample) {
        std::vector<VnCollectTake> stacks;
        // Quantities are read at this moment, since m_stacks holds ids alone; an item that no
        // longer validates counts as 0 and is skipped by the choice.
        for (uint32_t item : m_stacks)
            stacks.push_back(VnCollectTake{item, ItemCliValidate(item) ? ItemCliGetItemQuantity(item) : 0});
        const std::vector<VnCollectTake> taken = VnCollectChooseTrophies(stacks, m_needed);
        // An empty choice means too few trophies, except when the sample's quantity is 0: then
        // nothing has to be given and the collection goes on.
        if (taken.empty() && m_needed) {
            LogMsg(LOG_SEVERITY_WARNING, "VnCollectPageProc: fewer than %u trophies held, nothing sent", m_needed);
            return;
        }
        // Parallel arrays: amounts[i] belongs to ids[i], so both must grow together.
        std::vector<uint32_t> ids, amounts;
        for (const VnCollectTake& t : taken) {
            ids.push_back(t.item);
            amounts.push_back(t.amount);
        }
        result = m_protocol.Transact(0, (unsigned)ids.size(), ids.data(), amounts.data(), 0, 1, &reward, nullptr);
    } else {
        result = m_protocol.Transact(0, 0, nullptr, nullptr, 0, 1, &reward, nullptr);
    }
    if (result != 0)
        LogMsg(LOG_SEVERITY_NOTE, "VnCollectPageProc: the collection of %u was not sent (%u)", reward, result);
}

// The record's layout depends on the message. For a changed item, record[0] is the item; for
// placed and removed ones, record[0] is the inventory, record[1] the item and record[2] the bag.
void VnCollectPage::BagMessage(unsigned msgId, const uint32_t* record) {
    if (!record)
        return;
    if (msgId == ITEM_UI_ITEM_CHANGED) {
        // A change to an item outside m_stacks cannot alter the count, so it is passed over.
        if (std::binary_search(m_stacks.begin(), m_stacks.end(), record[0]))
            UpdateCount();
        return;
    }
    if (!ItemCliHasLocalInventory() || record[0] != ItemCliGetLocalInventoryId() || record[2] >= VNCOLL_BAGS)
        return;
    const uint32_t item = record[1];
    auto at = std::lower_bound(m_stacks.begin(), m_stacks.end(), item);
    const bool present = at != m_stacks.end() && *at == item;
    if (msgId == ITEM_UI_ITEM_PLACED) {
        if (item == m_sample || !Matches(item))
            return;
        if (present) {
            LogMsg(LOG_SEVERITY_WARNING, "VnCollectPageProc: trophy %u placed twice, counted once", item);
            return;
        }
        m_stacks.insert(at, item);
        // One more stack cannot undo "enough", so the count is worked out again only while
        // trophies are missing.
        if (!(m_flags & VNCOLL_ENOUGH))
            UpdateCount();
    } else if (present) {
        // Removal goes by the id alone and does not ask Matches, so it does not depend on the
        // item's details still being there.
        m_stacks.erase(at);
        UpdateCount();
    }
}

// Mirrors the list's selection into the detail. Cases that break end in UpdateCollect, since the
// chosen reward may have changed; other notifications return early.
void VnCollectPage::ListNotify(const FrameNotifyRecord* n) {
    const unsigned detail = Child(VN_COLLECT_CHILD_DETAIL);
    switch (n->notifyId) {
    case CTL_FRAMELIST_NOTIFY_DESELECTED:
        if (detail)
            FrameSendMessage(detail, VN_ITEM_MSG_FORGET, 0, 0);
        break;
    case CTL_FRAMELIST_NOTIFY_SELECTED: {
        const unsigned list = List();
        // param1 is the row's code, which is the reward's item id given in OnCreate.
        const unsigned row = list ? CtlFrameListGetItemFrameId(list, (unsigned)n->param1) : 0;
        if (row && detail) {
            VnItemInfo info = {0};
            VnItemGetItemInfo(row, &info);
            FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, reinterpret_cast<uintptr_t>(&info), 0);
        }
        break;
    }
    case CTL_FRAMELIST_NOTIFY_ITEM: {
        const FrameNotifyRecord* row = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        // Goes to the button's frame instead of calling Collect() directly, so the purchase still
        // runs through the button's click notification.
        if (row && row->notifyId == VN_ITEM_NOTIFY_DOUBLE_CLICKED)
            CtlSend70(Child(VN_COLLECT_CHILD_COLLECT));
        break;
    }
    default:
        return;
    }
    UpdateCollect();
}

void VnCollectPage::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case VN_COLLECT_CHILD_COLLECT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Collect();
        break;
    case VN_COLLECT_CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        break;
    case VN_COLLECT_CHILD_LIST:
        ListNotify(n);
        break;
    default:
        break;
    }
}

bool VnCollectPage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case VN_MSG_TRANSACTION_FAILED:
    case VN_MSG_TRANSACTION_DONE:
        m_protocol.OnMessage(hdr->msgId, param1);
        return true;
    case ITEM_UI_ITEM_PLACED:
    case ITEM_UI_ITEM_REMOVED:
    case ITEM_UI_ITEM_CHANGED:
        BagMessage(hdr->msgId, reinterpret_cast<const uint32_t*>(param1));
        return true;
    case UI_MSG_ITEM_ICON_DROPPED:
        // The dropped icon may be the sample's own, in which case the picture is drawn again.
        if (param1 == m_sample)
            FrameInvalidate(Child(VN_COLLECT_CHILD_SAMPLE));
        return true;
    // Claimed as handled although the page has nothing to do on a switch.
    case VN_PAGE_MSG_SWITCHED:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Takes the stacks by value, so sorting leaves the caller's list alone. For 6 needed from stacks
// of 10, 3 and 5, it takes 3 whole and then 3 of the 5; the 10 is untouched. The amounts returned
// add up to exactly the number needed, or the result is empty.
std::vector<VnCollectTake> VnCollectChooseTrophies(std::vector<VnCollectTake> stacks, uint32_t needed) {
    // The stable sort keeps equal amounts in the caller's order, which for Collect is ascending
    // item id, so the same bags give the same choice.
    std::stable_sort(stacks.begin(), stacks.end(),
                     [](const VnCollectTake& a, const VnCollectTake& b) { return a.amount < b.amount; });
    std::vector<VnCollectTake> taken;
    for (const VnCollectTake& s : stacks) {
        if (!needed)
            break;
        if (!s.amount)
            continue;
        const uint32_t take = s.amount < needed ? s.amount : needed;
        taken.push_back(VnCollectTake{s.item, take});
        needed -= take;
    }
    // No partial result is returned: stacks of 2 and 3 for 6 needed give an empty list, which
    // Collect takes as a refusal.
    if (needed)
        taken.clear();
    return taken;
}

int VnCollectPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnCollectPage>(hdr, param1, param2);
}
