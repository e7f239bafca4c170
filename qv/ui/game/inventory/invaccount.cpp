// Account storage (invaccount.h).
//
// The window builds every tab and page at creation and keeps only its
// frame id, the extra-pane flag and the usable pane count; the pages
// follow their bags through the item client's broadcasts as in the
// inventory window.  Fourteen storage tabs always exist: a pane whose bag
// slot holds no bag gets an empty, disabled page (bag slot "none"), so an
// account without storage bags opens with every pane disabled.  Panes at
// the usable count and above are shown but disabled, their icons at half
// opacity.
//
// Gold moves only through request 131 {new carried, new stored}.  A
// dialog's amount was bounded when it opened; the gold on both sides may
// change while it is open, so the amount is clamped again to the limits of
// the moment it is confirmed, and nothing is sent when nothing may move.
#include "qv/ui/game/inventory/invaccount.h"

#include <algorithm>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlpage.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/account/cli/acctcli.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/gmgoldsplit.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invelementbag.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    ACCOUNT_TABS_STYLES = 0x22300,
    ACCOUNT_GOLD_STYLES = 0x10300,
    ACCOUNT_BUTTON_STYLES = 0x20300,
    ACCOUNT_PAGE_NO_TITLE = 0x1000,
    ACCOUNT_TABS_BASE_FLAGS = 0x8000,
    ACCOUNT_MATERIAL_BAG = 5,
    ACCOUNT_TEXT_EXTRA = 100279,
    ACCOUNT_ICON_EXTRA = 16,
    ACCOUNT_TIP_OWNER = 10,
    ACCOUNT_TIP_PLACE = 5,
    ACCOUNT_SPLIT_MODIFIER = 0x4,
    ACCOUNT_ICON_LAYER = 5,
    ACCOUNT_TAB_DROP = 5,
};

// The hover time is the delay given to FrameSetTimer when a drag enters a tab; the other two are a
// fixed height and a least width for AccountStack.
constexpr float ACCOUNT_GOLD_H = 24.0f, ACCOUNT_BUTTON_MIN_W = 120.0f, ACCOUNT_TAB_HOVER = 0.5f;

struct AccountTabRow {
    unsigned text, icon;
};
// Indexed by tab code, but GmInvAccountTabArt shifts the index when there is an extra pane, so the
// order of the rows matters. The row before the last holds the same pair as ACCOUNT_TEXT_EXTRA and
// ACCOUNT_ICON_EXTRA.
const AccountTabRow ACCOUNT_TAB_ROWS[INV_ACCOUNT_TABS] = {
    {47760, 0},  {47761, 1},  {47762, 2},   {47763, 3},   {87534, 8},   {87535, 9},   {87536, 10}, {87537, 11},
    {87538, 4},  {100282, 5}, {100283, 6},  {100284, 7},  {100285, 12}, {100279, 16}, {18435, 17},
};

// One icon list serves the tabs of all windows. The count goes up in AccountTabSetUp and down in
// TabRelease; the list is loaded by the first tab and closed with the last.
HFrameImageList s_accountIconList;
unsigned s_accountIconUsers;

// Owned by the window's frame through *hdr->param: made in FRAME_MSG_CREATE, deleted in
// FRAME_MSG_DESTROY. The extra-pane flag and the usable count are set once, in AccountCreate.
struct CInvAccount {
    unsigned frameId;
    bool extraPane;
    unsigned usable;
};

// The argument is the frame id of a tab button, not a pane number.
void AccountTabSetUp(unsigned tab);

CInvAccount* AccountGet(const FrameMsgHdr* hdr) {
    // Null until FRAME_MSG_CREATE has stored the object and again after FRAME_MSG_DESTROY, so
    // callers must test it.
    return hdr->param ? static_cast<CInvAccount*>(*hdr->param) : nullptr;
}

unsigned AccountChild(const CInvAccount* w, unsigned code) {
    return FrameGetChild(w->frameId, code);
}

// The gold amounts; none before the server has sent the player's
// inventory (the server may open the window first).
void AccountGold(uint32_t* carried, uint32_t* stored) {
    const bool known = ItemCliHasLocalInventory();
    *carried = known ? ItemCliGetGold() : 0;
    *stored = known ? ItemCliGetGoldStorage() : 0;
}

// A move needs gold on the giving side and room on the taking side. With no carried gold, for
// instance, Deposit is off however much room the storage has.
void AccountEnableButtons(const CInvAccount* w) {
    uint32_t carried, stored;
    AccountGold(&carried, &stored);
    FrameEnable(AccountChild(w, INV_ACCOUNT_CHILD_DEPOSIT), carried > 0 && stored < GM_GOLD_MAX_STORED ? 1 : 0);
    FrameEnable(AccountChild(w, INV_ACCOUNT_CHILD_WITHDRAW), stored > 0 && carried < GM_GOLD_MAX_CARRIED ? 1 : 0);
}

// The request carries the two new totals, not the amount: with 500 carried and 2000 stored,
// depositing 200 sends 300 and 2200. The subtraction is unsigned and would wrap, so callers must
// first limit the amount to what may move.
void AccountSendGold(bool deposit, uint32_t amount) {
    uint32_t carried, stored;
    AccountGold(&carried, &stored);
    if (deposit)
        ItemCliSendMsg131(carried - amount, stored + amount);
    else
        ItemCliSendMsg131(carried + amount, stored - amount);
}

void AccountOpenDialog(CInvAccount* w, bool deposit) {
    // Each direction has its own child code, so a deposit dialog and a withdrawal dialog can be
    // open together, while a second one of the same direction replaces the first.
    const unsigned code = deposit ? INV_ACCOUNT_CHILD_DEPOSIT_DIALOG : INV_ACCOUNT_CHILD_WITHDRAW_DIALOG;
    if (unsigned old = AccountChild(w, code))
        FrameDestroy(old);
    const GmGoldSplitCreate create = {
        TextEncodeId(deposit ? INV_ACCOUNT_TEXT_DEPOSIT_PROMPT : INV_ACCOUNT_TEXT_WITHDRAW_PROMPT),
        TextEncodeId(deposit ? INV_ACCOUNT_TEXT_DEPOSIT_OK : INV_ACCOUNT_TEXT_WITHDRAW_OK)};
    const unsigned style = deposit ? GM_GOLD_SPLIT_STYLE_DEPOSIT : GM_GOLD_SPLIT_STYLE_WITHDRAW;
    if (unsigned dialog = FrameCreate(w->frameId, style, code, GmGoldSplitProc, (void*)&create, L"GoldSplit"))
        FramePushClass(dialog, UiCtlDlgProc, 0);
    else
        LogMsg(LOG_SEVERITY_WARNING, "GmInvAccount: the gold dialog was not created");
}

void AccountMove(CInvAccount* w, bool deposit) {
    // The limit is read afresh at each click, because the buttons' enabled state only tells that
    // something could move when it was last set.
    const uint32_t most = deposit ? GmGoldGetMaxDeposit() : GmGoldGetMaxWithdraw();
    if (!most) {
        // The button was enabled when the gold last changed; a click that
        // comes before the buttons follow moves nothing.
        LogMsg(LOG_SEVERITY_WARNING, "GmInvAccount: no gold can be %s now", deposit ? "deposited" : "withdrawn");
        AccountEnableButtons(w);
        return;
    }
    // With a single coin there is no amount to choose, so it is sent without a dialog.
    if (most == 1)
        AccountSendGold(deposit, 1);
    else
        AccountOpenDialog(w, deposit);
}

void AccountConfirm(bool deposit, uint32_t amount) {
    // If 500 is confirmed but the limit has fallen to 300, then 300 is sent and the difference is
    // logged. An answer of 0 stays 0 and sends nothing.
    const uint32_t moved = deposit ? GmInvAccountClampDeposit(amount) : GmInvAccountClampWithdraw(amount);
    if (moved != amount)
        LogMsg(LOG_SEVERITY_WARNING, "GmInvAccount: %u gold asked for, %u can move now", amount, moved);
    if (moved)
        AccountSendGold(deposit, moved);
}

// ---- creation ----

unsigned AccountAddPage(unsigned tabs, int code, unsigned styles, FRAMEPROC proc, unsigned createParam) {
    CtlPageItem item = {nullptr, styles, code, proc, (void*)(uintptr_t)createParam};
    unsigned page = 0;
    // The page control answers through the last parameter; page stays 0 if it adds nothing, and
    // that is the failure test below.
    FrameSendMessage(tabs, CTL_PAGE_MSG_ADD, (uintptr_t)&item, (uintptr_t)&page);
    if (!page) {
        LogMsg(LOG_SEVERITY_WARNING, "GmInvAccount: the page of tab %d was not created", code);
        return 0;
    }
    // A tab button's child id is the bitwise complement of its page's code: page 3 has the button
    // 0xFFFFFFFC. TabPageCode and GmInvAccountTabsProc undo this the same way.
    if (unsigned tab = FrameGetChild(tabs, ~(unsigned)code)) {
        // The class must go on together with the set-up: the set-up counts a user of the icon
        // list, and only this class's destroy message takes that count back.
        FramePushClass(tab, GmInvAccountTabProc, 0);
        AccountTabSetUp(tab);
    }
    return page;
}

void AccountCreatePages(CInvAccount* w, unsigned tabs, bool materialPane) {
    // Until the player's inventory has arrived no bag is looked up, and every storage pane is made
    // as one without a bag.
    const bool inventory = ItemCliHasLocalInventory();
    const unsigned bagCount = inventory ? ItemCliCountStorageBags() : 0;
    if (!bagCount)
        LogMsg(LOG_SEVERITY_WARNING, "GmInvAccount: the account has no storage bags; every pane is disabled");
    // The value is 0 only when there is no material pane and at most one storage bag; the loop
    // below tests the same value to decide whether a page gets a title text.
    const unsigned s = materialPane || bagCount > 1 ? (unsigned)ACCOUNT_PAGE_NO_TITLE : 0u;
    // Read before the first page is added: AccountNotify writes this preference whenever a
    // selection is reported, so reading it inside the loop could return a pane chosen during
    // creation.
    const unsigned last = PrefGetValue(INV_ACCOUNT_PREF_PANE);
    for (unsigned i = 0; i < INV_ACCOUNT_PANES; ++i) {
        const unsigned bagSlot = ITEM_BAG_SLOT_STORAGE_FIRST + i;
        const bool hasBag = inventory && ItemCliGetBagSize(bagSlot) > 0;
        // A pane without a bag shows the empty page of its own bag slot
        // (a page of bag slot 0 would show a carried bag).
        const unsigned page = AccountAddPage(tabs, (int)i, s, GmInvBagProc, bagSlot);
        // The pane number is also the page code, so it names the page to disable. A pane needs
        // both a bag and a place below the usable count.
        if (!hasBag || i >= w->usable)
            FrameSendMessage(tabs, CTL_PAGE_MSG_DISABLE, i, 0);
        if (page && !s)
            FrameSetTitle(page, TextEncodeId(INV_ACCOUNT_TEXT_NO_BAG));
        // The remembered pane is opened only if it can still be used; otherwise the selection is
        // left to the page control.
        if (hasBag && i < w->usable && i == last)
            FrameSendMessage(tabs, CTL_PAGE_MSG_SELECT, i, 0);
    }
    // The material pane stands outside the usable count: it is neither disabled nor checked for a
    // bag here.
    if (materialPane) {
        AccountAddPage(tabs, INV_ACCOUNT_TAB_MATERIAL, ACCOUNT_PAGE_NO_TITLE, GmInvElementBagProc, ACCOUNT_MATERIAL_BAG);
        if (last == INV_ACCOUNT_TAB_MATERIAL)
            FrameSendMessage(tabs, CTL_PAGE_MSG_SELECT, INV_ACCOUNT_TAB_MATERIAL, 0);
    }
}

void AccountCreate(CInvAccount* w, const GmInvAccountCreate* create) {
    // Both fields must be set before the tab row is made, since the tab information and
    // AccountCreatePages are built from them.
    w->extraPane = create->extraPane != 0;
    w->usable = GmInvAccountUsablePanes(MissionCliGetComputedValueC(), AcctCliGetUnlockSlot(INV_ACCOUNT_UNLOCK_PANES),
                                        w->extraPane);
    // The tab row has to hold these values before any page is added, because AccountTabSetUp asks
    // the row for them to choose each tab's text, icon and opacity.
    const GmInvAccountTabInfo info = {w->usable, w->extraPane ? 1u : 0u};
    const unsigned tabs = FrameCreate(w->frameId, ACCOUNT_TABS_STYLES, INV_ACCOUNT_CHILD_TABS, GmInvAccountTabsProc,
                                      (void*)&info, L"Tabs");
    // Without a tab row the window still gets its gold line and buttons; AccountStack skips a
    // child that does not exist.
    if (tabs)
        AccountCreatePages(w, tabs, create->materialPane != 0);
    else
        LogMsg(LOG_SEVERITY_WARNING, "GmInvAccount: the tab row was not created");
    if (unsigned gold = FrameCreate(w->frameId, ACCOUNT_GOLD_STYLES, INV_ACCOUNT_CHILD_GOLD, GmGoldProc, nullptr,
                                    L"Gold"))
        FramePushClass(gold, UiCtlPanelProc, 0);
    const struct {
        unsigned code, text;
        const wchar_t* name;
    } buttons[] = {{INV_ACCOUNT_CHILD_DEPOSIT, INV_ACCOUNT_TEXT_DEPOSIT, L"Deposit"},
                   {INV_ACCOUNT_CHILD_WITHDRAW, INV_ACCOUNT_TEXT_WITHDRAW, L"Withdraw"}};
    for (auto& b : buttons)
        if (unsigned btn = FrameCreate(w->frameId, ACCOUNT_BUTTON_STYLES, b.code, UiCtlBtnProc, nullptr, b.name)) {
            FrameSetSubclassFlags(btn, UiCtlBtnProc, UI_CTL_BTN_COMPACT, 0);
            CtlBtnSetCodedText(btn, TextEncodeId(b.text));
        }
    // Makes the window itself a drop target, for carried gold; each tab sets the same flag for
    // items.
    FrameSetMouseFlags(w->frameId, FRAME_MOUSE_DROP, 0);
    // Both broadcasts come back to GmInvAccountProc, which then sets the buttons again. Either
    // amount can change the state of both buttons, so both are needed.
    FrameRegisterMessage(w->frameId, ITEM_UI_GOLD);
    FrameRegisterMessage(w->frameId, ITEM_UI_GOLD_STORAGE);
    // The broadcasts report later changes only, so the first state is set here, once the buttons
    // exist.
    AccountEnableButtons(w);
}

// ---- layout ----

FrameSizeF AccountPreferred(unsigned child, float width) {
    // A missing or hidden child asks for no room.
    if (!child || !FrameIsShown(child))
        return FrameSizeF{0, 0};
    // The width is a real limit; the large height in effect lets the child choose its own.
    const FrameSizeF limits = {width, 4096.0f};
    return FrameCalcDims(child, &limits);
}

// Stacks the children from the bottom up; places them when place is set.
FrameSizeF AccountStack(const CInvAccount* w, float width, bool place) {
    // One routine serves both the size query and the placement, so the size the window asks for
    // matches the layout it makes. The y coordinate grows upwards from the bottom edge.
    const float font = FrameGetFontHeight(w->frameId);
    float y = 0, occupied = 0;
    // A height above 0 replaces the child's preferred height, and minWidth only ever widens it.
    // Both apply after measuring, so a hidden gold line still keeps its fixed height; a missing
    // child adds nothing.
    auto put = [&](unsigned code, float height, float minWidth) {
        const unsigned child = AccountChild(w, code);
        if (!child)
            return;
        FrameSizeF size = AccountPreferred(child, width);
        size.w = std::max(size.w, minWidth);
        if (height > 0)
            size.h = height;
        occupied = std::max(occupied, size.w);
        if (place) {
            // Centres the child: at width 400 a button of 120 starts at x 140. A child wider than
            // the window starts at 0 instead of a negative x.
            const FramePointF at = {std::max(0.0f, (width - size.w) / 2), y};
            FrameSetPlacement(child, &at, &size);
        }
        y += size.h;
    };
    put(INV_ACCOUNT_CHILD_GOLD, ACCOUNT_GOLD_H, 0);
    // With a font height of 16 and buttons 20 high, the gold line fills 0 to 24, Deposit starts at
    // 32, Withdraw at 52 and the tabs at 88. The gaps are added even if a child is missing.
    y += font / 2;
    put(INV_ACCOUNT_CHILD_DEPOSIT, 0, ACCOUNT_BUTTON_MIN_W);
    put(INV_ACCOUNT_CHILD_WITHDRAW, 0, ACCOUNT_BUTTON_MIN_W);
    y += font;
    put(INV_ACCOUNT_CHILD_TABS, 0, 0);
    return FrameSizeF{occupied, y};
}

// ---- notifications and messages ----

void AccountNotify(CInvAccount* w, const FrameNotifyRecord* n) {
    switch (n->childId) {
    // A selection is remembered for the next time the window is made; a page notification lays the
    // window out again, since AccountStack measures the tab row anew.
    case INV_ACCOUNT_CHILD_TABS:
        if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED)
            PrefSetValue(INV_ACCOUNT_PREF_PANE, (unsigned)n->param1);
        else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE)
            FrameRelayout(w->frameId);
        break;
    case INV_ACCOUNT_CHILD_GOLD:
        // Stored gold dragged out and accepted somewhere (the inventory
        // window): a withdrawal.
        if (n->notifyId == GM_GOLD_NOTIFY_DRAG_END && n->param1)
            FrameSendMessage(AccountChild(w, INV_ACCOUNT_CHILD_WITHDRAW), CTL_BTN_MSG_CLICK, 0, 0);
        break;
    // Clicks and gold drags meet here: a drag only sends a click to the matching button, so both
    // go through the limits in AccountMove.
    case INV_ACCOUNT_CHILD_DEPOSIT:
    case INV_ACCOUNT_CHILD_WITHDRAW:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            AccountMove(w, n->childId == INV_ACCOUNT_CHILD_DEPOSIT);
        break;
    // The dialog's child code tells the direction, and param1 is the amount entered.
    case INV_ACCOUNT_CHILD_DEPOSIT_DIALOG:
    case INV_ACCOUNT_CHILD_WITHDRAW_DIALOG:
        if (n->notifyId == GM_GOLD_SPLIT_NOTIFY_ANSWER)
            AccountConfirm(n->childId == INV_ACCOUNT_CHILD_DEPOSIT_DIALOG, (uint32_t)n->param1);
        break;
    default:
        break;
    }
}

// ---- tabs ----

struct AccountTabsRecord {
    // The tab row's own copy of the window's values, fixed at creation. Tabs read it through
    // INV_ACCOUNT_TABS_MSG_INFO and store none of it.
    unsigned usable;
    unsigned extraPane;
};

}  // namespace

unsigned GmInvAccountUsablePanes(uint32_t chapterMask, unsigned purchased, bool extraPane) {
    // Bit 0 of the mask is left out because the constant 1 below already stands for the first
    // pane. Each m &= m - 1 clears the lowest set bit, so the loop runs once per bit. If no cap is
    // reached, mask 0xB, two purchased panes and the extra pane give 1 + 2 + 2 + 1 = 6.
    unsigned bits = 0;
    for (uint32_t m = chapterMask & ~1u; m; m &= m - 1)
        ++bits;
    return std::min(1 + bits, (unsigned)INV_ACCOUNT_MAX_CHAPTER_PANES) +
           std::min(purchased, (unsigned)INV_ACCOUNT_MAX_PURCHASED) + (extraPane ? 1 : 0);
}

void GmInvAccountTabArt(unsigned tab, unsigned usable, bool extraPane, unsigned* text, unsigned* icon) {
    // A tab code outside the table takes the material row, so the table is never read past its
    // end.
    unsigned row = tab < INV_ACCOUNT_TABS ? tab : INV_ACCOUNT_TAB_MATERIAL;
    // The extra pane is the last usable one and pushes the ordinary art one tab along. With 5
    // usable panes, tab 3 keeps row 3, tab 4 shows the extra art and tab 5 shows row 4. The test
    // for usable > 0 keeps usable - 1 from wrapping.
    if (extraPane && usable > 0 && tab < INV_ACCOUNT_TAB_MATERIAL) {
        if (tab == usable - 1) {
            *text = ACCOUNT_TEXT_EXTRA;
            *icon = ACCOUNT_ICON_EXTRA;
            return;
        }
        if (tab > usable - 1)
            row = tab - 1;
    }
    *text = ACCOUNT_TAB_ROWS[row].text;
    *icon = ACCOUNT_TAB_ROWS[row].icon;
}

unsigned GmInvAccountGoldDropResult(unsigned kind) {
    // Only carried gold is accepted, and only while some of it can be deposited. Stored gold
    // dragged over its own window gets 0.
    return kind == GM_GOLD_DRAG_CARRIED && GmGoldGetMaxDeposit() ? (unsigned)INV_DROP_GOLD : 0u;
}

unsigned GmInvAccountTabDropResult(unsigned tab, unsigned kind, uint32_t item) {
    // The item id is validated before anything is asked about the item, as the item may have gone
    // during the drag.
    if (kind != INV_DRAG_ITEM || !item || !ItemCliValidate(item))
        return 0;
    // The material tab takes only items whose value here lies below ITEM_ELEMENTS; the other tabs
    // have no such limit.
    if (tab == INV_ACCOUNT_TAB_MATERIAL && ItemCliGetItemMod592(item) >= ITEM_ELEMENTS)
        return 0;
    return ACCOUNT_TAB_DROP;
}

uint32_t GmInvAccountClampDeposit(uint32_t amount) {
    return std::min(amount, GmGoldGetMaxDeposit());
}

uint32_t GmInvAccountClampWithdraw(uint32_t amount) {
    return std::min(amount, GmGoldGetMaxWithdraw());
}

int GmInvAccountProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Past this point hdr->param can be dereferenced, which the create and destroy cases rely on.
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    CInvAccount* w = AccountGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (w) {
            AssertFail("!obj", __FILE__, __LINE__);
            return 0;
        }
        // The parameter points to a pointer to the create record, hence the two steps; either may
        // be null.
        const GmInvAccountCreate* create =
            param1 ? *reinterpret_cast<const GmInvAccountCreate* const*>(param1) : nullptr;
        if (!create) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            return 0;
        }
        // The object is stored in *hdr->param before AccountCreate runs, so messages that reach
        // the window while its children are being made already find it. If the allocation fails
        // the slot stays null, and the later cases test for that.
        w = new (std::nothrow) CInvAccount{hdr->frameId, false, 0};
        if (!w)
            return 0;
        *hdr->param = w;
        AccountCreate(w, create);
        break;
    }
    case FRAME_MSG_DESTROY:
        // Deleting null does nothing, so this also holds after a failed creation. Clearing the
        // slot keeps later messages from using the freed object.
        delete w;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (w)
                AccountNotify(w, n);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (w)
                AccountStack(w, r->clientWidth, true);
        break;
    // Answered here only when there is an object and a place for the result; otherwise the default
    // procedure answers.
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (w && q->result) {
                *q->result = AccountStack(w, q->availWidth, false);
                return 0;
            }
        break;
    case FRAME_MSG_DRAG_OVER:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1))
            if (int* out = reinterpret_cast<int*>(drag->dropResult))
                *out = (int)GmInvAccountGoldDropResult(drag->kind);
        return 0;
    // The drop carries no amount that is used here: it acts as a click on Deposit, so AccountMove
    // decides whether to send one coin or ask.
    case FRAME_MSG_DROP:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1))
            if (w && drag->kind == GM_GOLD_DRAG_CARRIED)
                FrameSendMessage(AccountChild(w, INV_ACCOUNT_CHILD_DEPOSIT), CTL_BTN_MSG_CLICK, 0, 0);
        return 0;
    case ITEM_UI_GOLD:
    case ITEM_UI_GOLD_STORAGE:
        if (w)
            AccountEnableButtons(w);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The tab row: the game's page control with the storage tabs on its tab
// buttons.  A tab hands a stored item to its page.
int GmInvAccountTabsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    AccountTabsRecord* t = hdr->param ? static_cast<AccountTabsRecord*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlPageProc, ACCOUNT_TABS_BASE_FLAGS);
        return 0;
    case FRAME_MSG_CREATE: {
        // A second create message keeps the existing record and is simply passed on.
        if (!hdr->param || t)
            break;
        // The window hands the usable pane count and the extra-pane flag.
        const GmInvAccountTabInfo* info = param1 ? *reinterpret_cast<const GmInvAccountTabInfo* const*>(param1) : nullptr;
        // Without information the usable count is 0, which makes every storage tab look locked.
        t = new (std::nothrow) AccountTabsRecord{info ? info->usable : 0, info ? info->extraPane : 0};
        *hdr->param = t;
        break;
    }
    case FRAME_MSG_DESTROY:
        delete t;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Pages are children of this row as well; IsBtnCode picks out the tab buttons, whose ids
        // are complements.
        if (n && IsBtnCode((int)n->childId) && n->notifyId == INV_ACCOUNT_TAB_NOTIFY_STORE) {
            // Turns the button's id back into the page code, 0xFFFFFFFC into 3. The page then gets
            // the item in param1 and the split flag in param2, just as the tab sent them.
            const unsigned code = ~n->childId;
            if (unsigned page = FrameGetChild(hdr->frameId, code))
                FrameSendMessage(page, INV_BAG_MSG_MOVE_IN, n->param1, n->param2);
            return 0;
        }
        break;
    }
    case INV_ACCOUNT_TABS_MSG_INFO:
        if (GmInvAccountTabInfo* out = reinterpret_cast<GmInvAccountTabInfo*>(param1)) {
            // Zeros are answered while there is no record, so the caller's structure is always
            // filled.
            out->usable = t ? t->usable : 0;
            out->extraPane = t ? t->extraPane : 0;
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

namespace {

unsigned TabPageCode(unsigned frameId) {
    return ~FrameGetChildId(frameId);
}

GmInvAccountTabInfo TabInfo(unsigned frameId) {
    GmInvAccountTabInfo info = {0, 0};
    // Works only for a direct child of the tab row. The zeros set above stand if the parent does
    // not answer.
    FrameSendMessage(FrameGetParentId(frameId), INV_ACCOUNT_TABS_MSG_INFO, (uintptr_t)&info, 0);
    return info;
}

void TabArt(unsigned frameId, unsigned* text, unsigned* icon) {
    const GmInvAccountTabInfo info = TabInfo(frameId);
    GmInvAccountTabArt(TabPageCode(frameId), info.usable, info.extraPane != 0, text, icon);
}

}  // namespace

namespace {

void AccountTabSetUp(unsigned frameId) {
    unsigned text = 0, icon = 0;
    TabArt(frameId, &text, &icon);
    const wchar_t* coded = TextEncodeId(text);
    // The size is in bytes and includes the terminator: 10 characters of two bytes each give 22.
    FrameSetTip(frameId, 0, UiTipTextProc, coded, (unsigned)((StrLen(coded) + 1) * sizeof(wchar_t)));
    FrameSetTipPlacement(frameId, ACCOUNT_TIP_OWNER, ACCOUNT_TIP_PLACE, 0, 0);
    FrameSetMouseFlags(frameId, FRAME_MOUSE_DROP, 0);
    // A locked pane's icon is half visible.
    const unsigned tab = TabPageCode(frameId);
    // The material tab is told by its icon and keeps full opacity, because the usable count does
    // not apply to it.
    if (tab < INV_ACCOUNT_TABS && tab >= TabInfo(frameId).usable && icon != INV_ACCOUNT_TAB_ICON_MATERIAL)
        FrameSetOpacity(frameId, 0.5f);
    // The count rises even if loading fails, so each tab's destroy still balances it. A failed
    // load is not tried again until the count has returned to 0.
    if (!s_accountIconUsers++) {
        if (s_accountIconList) {
            AssertFail("!s_iconImageList", __FILE__, __LINE__);
            return;
        }
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(INV_ACCOUNT_ART_TAB_ICONS, path);
        s_accountIconList =
            FrameImageListCreate(17, 7, 18, Coord2u{32, 32}, Coord2u{256, 256}, path, INV_ACCOUNT_TAB_ICONS);
        if (!s_accountIconList)
            LogMsg(LOG_SEVERITY_WARNING, "GmInvAccount: the tab icons (art %u) are missing",
                   (unsigned)INV_ACCOUNT_ART_TAB_ICONS);
    }
}

void TabRelease() {
    // The test for a non-zero count keeps the unsigned counter from wrapping below 0.
    if (s_accountIconUsers && !--s_accountIconUsers && s_accountIconList) {
        HandleClose(s_accountIconList);
        s_accountIconList = nullptr;
    }
}

void TabDrawIcon(unsigned frameId, const FrameContentRecord* r) {
    // Draws only when the icon's own layer, bit 5 of the mask, is being rebuilt. Without an icon
    // list the tab stays plain.
    if (!r || !(r->layerMask & (1u << ACCOUNT_ICON_LAYER)) || !s_accountIconList)
        return;
    unsigned text = 0, icon = 0;
    TabArt(frameId, &text, &icon);
    // The shorter side keeps the icon square. In a content area of 40 by 32 with its origin at 0,
    // it covers x 10 to 42 and y 4 to 36.
    const float side = std::min(r->width, r->height);
    const FrameRectF rect = {r->clientRect.x0 + 10, r->clientRect.y0 + 4, r->clientRect.x0 + 10 + side,
                             r->clientRect.y0 + 4 + side};
    FrameAddContentModel(frameId, &rect, s_accountIconList, icon, ACCOUNT_ICON_LAYER, nullptr);
}

}  // namespace

int GmInvAccountTabProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    // The icon is added, and the message then goes on to the default procedure.
    case FRAME_MSG_CONTENT:
        TabDrawIcon(hdr->frameId, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_DESTROY:
        TabRelease();
        break;
    case FRAME_MSG_CLIENT_INSETS:
        // Zero insets give the client area the whole button; the 1 reports that the insets were
        // supplied.
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            *insets = FrameRectF{0, 0, 0, 0};
            return 1;
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{(float)INV_ACCOUNT_TAB_SIZE_W, (float)INV_ACCOUNT_TAB_SIZE_H};
                return 0;
            }
        break;
    case FRAME_MSG_DRAG_OVER:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1)) {
            if (int* out = reinterpret_cast<int*>(drag->dropResult))
                *out = (int)GmInvAccountTabDropResult(TabPageCode(hdr->frameId), drag->kind,
                                                      (uint32_t)(uintptr_t)drag->data);
        }
        return 0;
    case FRAME_MSG_DRAG_TARGET:
        // A non-zero param1 starts the hover timer and zero stops it, so a drag that rests on a
        // tab opens its page and the item can be dropped in a chosen place there.
        if (param1)
            FrameSetTimer(hdr->frameId, INV_ACCOUNT_TAB_TIMER, ACCOUNT_TAB_HOVER);
        else
            FrameKillTimer(hdr->frameId, INV_ACCOUNT_TAB_TIMER);
        return 0;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        // Timers with another code are left to the default procedure.
        if (!timer || timer->code != INV_ACCOUNT_TAB_TIMER)
            break;
        // Stopped before the click, so one hover opens the page once.
        FrameKillTimer(hdr->frameId, INV_ACCOUNT_TAB_TIMER);
        if (FrameIsEnabled(hdr->frameId))
            FrameSendMessage(hdr->frameId, CTL_BTN_MSG_CLICK, 0, 0);
        return 0;
    }
    case FRAME_MSG_DROP:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1)) {
            const bool split = (drag->modifiers & ACCOUNT_SPLIT_MODIFIER) != 0;
            // With the split modifier the page is opened first, so it is already selected when the
            // store notification below reaches it.
            if (split && FrameIsEnabled(hdr->frameId))
                FrameSendMessage(hdr->frameId, CTL_BTN_MSG_CLICK, 0, 0);
            // GmInvAccountTabDropResult looks only at the kind and the item, so the enabled state
            // is tested here: a disabled tab stores nothing.
            if (drag->kind == INV_DRAG_ITEM && FrameIsEnabled(hdr->frameId))
                FrameNotify(hdr->frameId, INV_ACCOUNT_TAB_NOTIFY_STORE, (uintptr_t)drag->data, split ? 1 : 0);
            // A timer left running would open this tab's page after the drop has ended.
            FrameKillTimer(hdr->frameId, INV_ACCOUNT_TAB_TIMER);
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
