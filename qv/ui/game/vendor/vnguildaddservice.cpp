// The guild service purchase page (vnguildaddservice.h).
//
// The page keeps the owned mask (it only grows while the page lives) and
// the one pending purchase.  The list holds one entry per offered service,
// from the lowest bit up; the detail entry mirrors the selection.  Buy is
// enabled only for a selected service that is not owned, that the gold
// carried pays for, and while nothing is pending; its tool tip says why
// not.  A purchase is pending only when the request went out (a dead
// character sends nothing).
//
// The offered mask comes from the server: bits 15-31 name no service and
// are ignored with a log line, so the price table is never asked beyond
// its last service.
#include "qv/ui/game/vendor/vnguildaddservice.h"

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/comm/commcli.h"
#include "qv/const/constguild.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    SVC_TEXT_STYLES = 0x100,
    SVC_BUTTON_STYLES = 0x20100,
    SVC_VIEW_STYLES = 0x20000,
    SVC_LIST_STYLES = 0x18000,
    SVC_DETAIL_STYLES = 0x1100,
    SVC_TEXT_HEADER = 985,
    SVC_TEXT_BUY = 982,
    SVC_TEXT_CLOSE = 967,
    SVC_TEXT_OWNED = 981,
    SVC_TEXT_TIP_OWNED = 984,
    SVC_TEXT_TIP_GOLD = 983,
    SVC_TEXT_NONE = 100298,
    SVC_NAME_STYLES = 0x20000,
    SVC_OWNED_STYLES = 0xA0100,
    SVC_PRICE_STYLES = 0x20100,
    SVC_DESC_STYLES = 0x20000,
    SVC_COLOR = 0xFFF0F0F0,
    SVC_COLOR_SELECTED = 0xFFFFEAB8,
    SVC_ICONS = 14,
    // A list entry sends this code on a double click, and the page finds it inside the record that
    // CTL_FRAMELIST_NOTIFY_ITEM carries, so the sender and the receiver have to agree on the
    // value.
    SVC_ITEM_NOTIFY_DOUBLE = 8,
};
const float SVC_BUTTON_WIDTH = 120.0f;
const float SVC_BUTTON_HEIGHT = 24.0f;
// The page layout and the size answer of a detail entry both use this height, so a change here
// moves both together.
const float SVC_DETAIL_HEIGHT = 150.0f;
const float SVC_GAP = 4.0f;

// One image list serves the list entries and the detail entry alike. The first entry created opens
// it, s_iconUsers counts the living entries, and the last one destroyed closes it.
HFrameImageList s_iconImageList;
unsigned s_iconUsers;

// State of one page frame, allocated in SvcPageCreate, kept in the frame's param slot and deleted
// on FRAME_MSG_DESTROY.
struct VnGuildSvcPage {
    unsigned frameId;
    // Bit s set means that service s is owned. Bits from GUILD_SERVICES up may arrive from the
    // record, but SvcOwned never looks at them.
    uint32_t owned;
    // GUILD_SERVICES means that nothing is pending. Any other value blocks Buy and lets the
    // transaction messages through to the transaction object.
    uint32_t pendingService;
    VnPageTransaction transaction;
};

// The result is null before the create message has stored a page and after the destroy message has
// cleared the slot, so callers test it.
VnGuildSvcPage* SvcPageGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<VnGuildSvcPage*>(*hdr->param) : nullptr;
}

bool SvcOwned(const VnGuildSvcPage* p, unsigned service) {
    // The range test comes first because "none" is a legal argument here, and it also keeps the
    // shift below the 32 bits of the mask.
    return service < GUILD_SERVICES && ((p->owned >> service) & 1);
}

// Folds three cases into GUILD_SERVICES: no list frame, no selection, and an item code that is no
// service. Item codes are service numbers because SvcPageCreate adds each item under its service.
unsigned SvcSelection(const VnGuildSvcPage* p) {
    unsigned code = GUILD_SERVICES;
    const unsigned list = VnGuildServiceList(p->frameId);
    if (!list || !CtlFrameListGetSelection(list, &code))
        return GUILD_SERVICES;
    return code < GUILD_SERVICES ? code : (unsigned)GUILD_SERVICES;
}

// A null text removes the tip, so every branch of SvcUpdateBuy can set the state of the tip
// outright and no old reason stays behind.
void SvcSetTip(unsigned button, const wchar_t* coded) {
    if (!coded) {
        FrameClearTip(button);
        return;
    }
    // The size is in bytes and includes the terminator: a coded text of 5 characters passes 6 * 2
    // = 12 bytes with the 2-byte wchar_t of Windows.
    FrameSetTip(button, 0, UiTipTextProc, coded, (StrLen(coded) + 1) * sizeof(wchar_t));
}

// Recomputes the button and its tip from the selection, the owned mask, the pending purchase and
// the gold. Whatever changes one of these has to call it afterwards, since nothing else refreshes
// the button.
void SvcUpdateBuy(VnGuildSvcPage* p) {
    const unsigned buy = FrameGetChild(p->frameId, VN_GUILD_SVC_CHILD_BUY);
    if (!buy)
        return;
    const unsigned s = SvcSelection(p);
    // These two cases give no reason in a tip. They are tested before the others because the texts
    // below need a real service to name.
    if (p->pendingService != GUILD_SERVICES || s == GUILD_SERVICES) {
        FrameEnable(buy, false);
        SvcSetTip(buy, nullptr);
        return;
    }
    // Ownership is tested before the gold, so an owned service that is also too expensive shows
    // the owned tip.
    if (SvcOwned(p, s)) {
        FrameEnable(buy, false);
        SvcSetTip(buy, TextEncodeIdArgs(SVC_TEXT_TIP_OWNED, TEXT_PARAM_CODED1,
                                     TextEncodeId(VnGuildServiceNameText(s)), 0));
        return;
    }
    const uint32_t price = VnGuildServicePrice(s), gold = VnGoldCarried();
    // Within this branch the subtraction below cannot wrap. With a price of 500 and 320 gold
    // carried, the tip names the missing 180; with exactly 500 carried the branch is skipped and
    // Buy is enabled.
    if (gold < price) {
        FrameEnable(buy, false);
        const wchar_t* name = TextEncodeId(VnGuildServiceNameText(s));
        SvcSetTip(buy, TextEncodeIdArgs(SVC_TEXT_TIP_GOLD, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED1 + 1,
                                     ItemCliFormatGold(price - gold, 0), 0));
        return;
    }
    FrameEnable(buy, true);
    SvcSetTip(buy, nullptr);
}

// Sends the selected service to the detail entry through the same messages a list entry
// understands. Without a selection it returns early, so the detail keeps the service it showed
// last.
void SvcUpdateDetail(VnGuildSvcPage* p) {
    const unsigned s = SvcSelection(p);
    if (s == GUILD_SERVICES)
        return;
    const unsigned detail = FrameGetChild(p->frameId, VN_GUILD_SVC_CHILD_DETAIL);
    // The service and the owned flag travel separately because the entry skips a service it
    // already shows; the flag must still arrive when only the ownership has changed.
    FrameSendMessage(detail, VN_GUILD_ENTRY_MSG_SET_SERVICE, s, 0);
    FrameSendMessage(detail, VN_GUILD_ENTRY_MSG_SET_OWNED, SvcOwned(p, s) ? 1 : 0, 0);
}

// The controlled character alive: a request can go out.
bool SvcCanSend() {
    const CharClientBase* character = CharCliGetContext()->playerControlledChar;
    return character && !(character->m_status & CHAR_STATUS_DEAD);
}

// Reached from the Buy notification, which a double click on a list entry also triggers by
// clicking the button. The conditions of SvcUpdateBuy are tested again here, so the request does
// not rest on the button state alone.
void SvcBuy(VnGuildSvcPage* p) {
    const unsigned s = SvcSelection(p);
    if (p->pendingService != GUILD_SERVICES || s == GUILD_SERVICES || SvcOwned(p, s) ||
        VnGuildServicePrice(s) > VnGoldCarried()) {
        // The Buy button is disabled in all these states.
        LogMsg(LOG_SEVERITY_WARNING, "VnGuildAddService: service %u cannot be bought now", s);
        return;
    }
    // This test stands before any state changes. If pendingService were set without a request
    // going out, no answer would come to clear it and Buy would stay disabled.
    if (!SvcCanSend()) {
        LogMsg(LOG_SEVERITY_WARNING, "VnGuildAddService: no living character to buy service %u", s);
        return;
    }
    const uint32_t price = VnGuildServicePrice(s);
    // The pending service and the issued mark are set before the request is sent, so the page is
    // ready for the answer and a second click finds the purchase pending.
    p->pendingService = s;
    p->transaction.MarkIssued();
    // Disables Buy at once, since pendingService is no longer GUILD_SERVICES.
    SvcUpdateBuy(p);
    CharCliSendGiveItems(s, price, 0, nullptr);
}

// Returns 0 when the frame cannot be created; the caller that goes on to use the button tests for
// that.
unsigned SvcMakeButton(unsigned page, unsigned child, unsigned text, const wchar_t* name) {
    const unsigned button = FrameCreate(page, SVC_BUTTON_STYLES, child, UiCtlBtnProc, nullptr, name);
    if (button)
        CtlBtnSetCodedText(button, TextEncodeId(text));
    return button;
}

// Builds the page in a fixed order: state, transaction, child frames, list items, first refresh,
// and last the registration for gold changes. The refresh needs the Buy button, the list and the
// detail to exist.
void SvcPageCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // The create parameter is the address of a pointer to the record, so it takes one extra
    // dereference; a zero parameter gives a null record.
    const VnServiceRecord* record = param1 ? *reinterpret_cast<const VnServiceRecord* const*>(param1) : nullptr;
    // The page is stored in the slot before anything can fail, so the destroy message frees it
    // even when the transaction does not begin.
    VnGuildSvcPage* p = new VnGuildSvcPage{hdr->frameId, 0, GUILD_SERVICES, {}};
    *hdr->param = p;
    // When this fails the page has no text, buttons, list or detail, and it does not register for
    // gold changes.
    if (!p->transaction.Begin(hdr->frameId, record, CHAR_TRANSACTION_GUILD_ADD_SERVICE, VN_GUILD_SVC_CHILD_ERROR, 0))
        return;
    uint32_t offered = record->pair.a;
    // Taken as it comes, without the trimming the offered mask gets below, since the readers of
    // this mask test only bits below GUILD_SERVICES.
    p->owned = record->pair.b;
    // With GUILD_SERVICES at 15, a mask of 0x00018006 shifts to 3, so 0x00018000 is logged and
    // 0x0006 remains, which offers services 1 and 2.
    if (offered >> GUILD_SERVICES) {
        LogMsg(LOG_SEVERITY_WARNING, "VnGuildAddService: offered services 0x%08X beyond service 14 ignored",
               offered & ~((1u << GUILD_SERVICES) - 1));
        offered &= (1u << GUILD_SERVICES) - 1;
    }
    FrameCreate(hdr->frameId, SVC_TEXT_STYLES, VN_GUILD_SVC_CHILD_TEXT, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(SVC_TEXT_HEADER)), L"TxtHeader");
    if (const unsigned buy = SvcMakeButton(hdr->frameId, VN_GUILD_SVC_CHILD_BUY, SVC_TEXT_BUY, L"BtnBuy"))
        FrameSetTipPlacement(buy, 8, 1, 0, 0);
    SvcMakeButton(hdr->frameId, VN_GUILD_SVC_CHILD_CLOSE, SVC_TEXT_CLOSE, L"BtnClose");
    // Tells the view what to create as its content: the selectable list. VnGuildServiceList later
    // asks the view for that inner frame.
    CtlViewCreate content = {SVC_LIST_STYLES, CtlFrameListSelectableProc, nullptr};
    if (const unsigned view = FrameCreate(hdr->frameId, SVC_VIEW_STYLES, VN_GUILD_SVC_CHILD_LIST, UiCtlViewProc,
                                          &content, L"List"))
        FramePushClass(view, UiArtInsetProc, 0);
    // The detail runs the same procedure as the list entries. The style bit 0x1000 within
    // SVC_DETAIL_STYLES is VN_GUILD_ENTRY_STYLE_DETAIL and selects the larger form. No create
    // parameter is passed, so it stays without a service until SvcUpdateDetail sends one.
    FrameCreate(hdr->frameId, SVC_DETAIL_STYLES, VN_GUILD_SVC_CHILD_DETAIL, VnGuildServiceEntryProc, nullptr,
                L"Detail");
    const unsigned list = VnGuildServiceList(hdr->frameId);
    for (unsigned s = 0; s < GUILD_SERVICES; ++s) {
        if (!((offered >> s) & 1) || !list)
            continue;
        // Lives only for this pass of the loop; SvcEntryCreate reads it while the item is being
        // created.
        VnGuildServiceEntryCreate entry = {s, (p->owned >> s) & 1};
        // The service number serves as the item code, which is what SvcSelection and SvcPageDone
        // rely on to get from an item to its service and back.
        CtlFrameListAddItem(list, 0, s, VnGuildServiceEntryProc, &entry);
    }
    SvcUpdateBuy(p);
    SvcUpdateDetail(p);
    FrameRegisterMessage(hdr->frameId, ITEM_UI_GOLD);
}

// Called once the transaction reports success, while pendingService still names the bought
// service. It is copied first because the member is reset before the last refreshes.
void SvcPageDone(VnGuildSvcPage* p) {
    const unsigned s = p->pendingService;
    // The list entry is marked directly, because SvcUpdateDetail only reaches the detail entry.
    if (const unsigned entry = CtlFrameListGetItemFrameId(VnGuildServiceList(p->frameId), s))
        FrameSendMessage(entry, VN_GUILD_ENTRY_MSG_SET_OWNED, 1, 0);
    CommCliPostCodedText(VN_GUILD_SVC_CHAT, TextEncodeIdArgs(VN_GUILD_SVC_TEXT_DONE, TEXT_PARAM_CODED1,
                                                             TextEncodeId(VnGuildServiceNameText(s)), 0));
    // The owned bit has to be set before the refreshes below, as both read it through SvcOwned.
    // Buying service 3 adds 0x8 to the mask.
    if (s < GUILD_SERVICES)
        p->owned |= 1u << s;
    p->pendingService = GUILD_SERVICES;
    // The player may have selected another service while the answer was on its way. The detail
    // then shows that other one and needs no new owned flag.
    if (SvcSelection(p) == s)
        SvcUpdateDetail(p);
    SvcUpdateBuy(p);
}

// Places the children from the bottom edge, so y grows upwards: buttons at 0, then the detail,
// then the list, and the header text at the top.
void SvcPageLayout(unsigned page, float w, float h) {
    auto place = [](unsigned child, float x, float y, float cw, float ch) {
        if (!child)
            return;
        const FramePointF at = {x, y};
        // In a very small window the differences below can turn negative, so sizes are held at 0.
        const FrameSizeF size = {std::max(0.0f, cw), std::max(0.0f, ch)};
        FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    };
    const unsigned text = FrameGetChild(page, VN_GUILD_SVC_CHILD_TEXT);
    const FrameSizeF limits = {w, 0};
    // The text is measured at the full page width, so its height follows the wrapping, with at
    // least 16 kept.
    const float th = text ? std::max(16.0f, FrameCalcDims(text, &limits).h) : 0.0f;
    place(text, 0, h - th, w, th);
    place(FrameGetChild(page, VN_GUILD_SVC_CHILD_CLOSE), w - SVC_BUTTON_WIDTH, 0, SVC_BUTTON_WIDTH,
          SVC_BUTTON_HEIGHT);
    // Buy stands left of Close with one gap between them: at w = 400, Close starts at 280 and Buy
    // at 400 - 240 - 4 = 156, ending at 276.
    place(FrameGetChild(page, VN_GUILD_SVC_CHILD_BUY), w - 2 * SVC_BUTTON_WIDTH - SVC_GAP, 0, SVC_BUTTON_WIDTH,
          SVC_BUTTON_HEIGHT);
    float bottom = SVC_BUTTON_HEIGHT + SVC_GAP;
    // The height left for the detail and the list together. With h = 400 and th = 16 it is 400 -
    // 16 - 4 - 28 = 352; half of that is 176, so the detail of 150 fits and the list gets 198.
    const float between = h - th - SVC_GAP - bottom;
    if (const unsigned detail = FrameGetChild(page, VN_GUILD_SVC_CHILD_DETAIL)) {
        // A short window hides the detail rather than the list.
        const bool fits = SVC_DETAIL_HEIGHT <= between / 2;
        FrameShow(detail, fits);
        if (fits) {
            place(detail, 0, bottom, w, SVC_DETAIL_HEIGHT);
            // Raises the floor of the list only when the detail is visible; otherwise the list
            // takes the whole space down to the buttons.
            bottom += SVC_DETAIL_HEIGHT + SVC_GAP;
        }
    }
    place(FrameGetChild(page, VN_GUILD_SVC_CHILD_LIST), 0, bottom, w, h - th - SVC_GAP - bottom);
}

// ---- the service entry ----

void SvcEntryShowService(unsigned entry, unsigned s) {
    // The user data of an entry holds the service it shows. SvcEntryCreate starts it at
    // GUILD_SERVICES, so a first call with service 0 is not mistaken for a repeat.
    if (FrameGetUserData(entry) == s)
        return;
    FrameSetUserData(entry, s);
    const bool detail = FrameTestStyles(entry, VN_GUILD_ENTRY_STYLE_DETAIL) != 0;
    if (const unsigned icon = FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_ICON)) {
        const int index = VnGuildServiceIcon(s);
        // A service without a picture hides the icon, so the image of the service shown before
        // does not remain.
        FrameShow(icon, index >= 0);
        if (index >= 0)
            CtlImageListSetImage(icon, s_iconImageList, index);
    }
    CtlTextSetCodedText(FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_NAME), TextEncodeId(VnGuildServiceNameText(s)));
    FrameSendMessage(FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_PRICE), GM_GOLD_MSG_SET_AMOUNT,
                     VnGuildServicePrice(s), 0);
    if (detail) {
        // The description sits inside a scroll view, so the text frame has to be asked from the
        // view before its text can be set.
        const unsigned view = FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_DESCRIPTION);
        unsigned text = 0;
        if (view)
            FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&text);
        if (text)
            CtlTextSetCodedText(text, TextEncodeId(VnGuildServiceDescriptionText(s)));
    }
    // The new name and description may need other sizes than the old ones.
    FrameRelayout(entry);
}

// The owned mark and the price share one place in the layout, and this is where they are swapped
// so that only one of them shows. The visibility of the mark itself serves as the stored state,
// and a repeated value does nothing.
void SvcEntrySetOwned(unsigned entry, bool owned) {
    const unsigned mark = FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_OWNED);
    if (!mark || (FrameIsShown(mark) != 0) == owned)
        return;
    FrameShow(mark, owned);
    FrameShow(FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_PRICE), !owned);
    FrameRelayout(entry);
}

void SvcEntryCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const unsigned id = hdr->frameId;
    const bool detail = FrameTestStyles(id, VN_GUILD_ENTRY_STYLE_DETAIL) != 0;
    // Set before SvcEntryShowService can run, which compares against it.
    FrameSetUserData(id, GUILD_SERVICES);
    if (!s_iconImageList) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(VN_GUILD_SVC_ART, path);
        s_iconImageList = FrameImageListCreate(17, 7, 18, Coord2u{64, 64}, Coord2u{256, 256}, path, SVC_ICONS);
    }
    // Counted for every entry, whether or not it opened the image list, because the destroy
    // message counts down for every entry too.
    ++s_iconUsers;
    if (const unsigned icon = FrameCreate(id, 0, VN_GUILD_ENTRY_CHILD_ICON, CtlImageListProc, nullptr, nullptr))
        FrameShow(icon, 0);
    if (const unsigned name = FrameCreate(id, SVC_NAME_STYLES, VN_GUILD_ENTRY_CHILD_NAME, CtlTextProc, nullptr,
                                          nullptr)) {
        FrameSetUserData(name, GUILD_SERVICES);
        FrameSendMessage(name, CTLTEXT_MSG_SET_STYLE, 64, 0);
        if (detail)
            FrameSetTextStyle(name, 7);
        CtlTextSetColor(name, SVC_COLOR);
    }
    if (const unsigned owned = FrameCreate(id, SVC_OWNED_STYLES, VN_GUILD_ENTRY_CHILD_OWNED, CtlTextProc,
                                           const_cast<wchar_t*>(TextEncodeId(SVC_TEXT_OWNED)), nullptr)) {
        FrameSetTextStyle(owned, 4);
        // Hidden from the start to match an unowned entry; SvcEntrySetOwned reads this visibility
        // to decide whether anything changes.
        FrameShow(owned, 0);
    }
    if (const unsigned price = FrameCreate(id, SVC_PRICE_STYLES, VN_GUILD_ENTRY_CHILD_PRICE, GmGoldProc, nullptr,
                                           nullptr))
        FrameSetMouseFlags(price, 0, 0xFFFFFFFFu);
    // The two forms differ here: the detail gets a scrollable description, a list entry gets a
    // highlight instead. Code that looks for the missing child gets 0 and skips it.
    if (detail) {
        CtlViewCreate content = {0, CtlTextProc, nullptr};
        FrameCreate(id, SVC_DESC_STYLES, VN_GUILD_ENTRY_CHILD_DESCRIPTION, UiCtlViewProc, &content, nullptr);
    } else if (const unsigned highlight =
                   FrameCreate(id, 0, VN_GUILD_ENTRY_CHILD_HIGHLIGHT, GmCtlSelectionProc, nullptr, nullptr)) {
        FrameSetLayer(highlight, -1);
    }
    const VnGuildServiceEntryCreate* create =
        param1 ? *reinterpret_cast<const VnGuildServiceEntryCreate* const*>(param1) : nullptr;
    if (create) {
        SvcEntrySetOwned(id, create->owned != 0);
        SvcEntryShowService(id, create->service);
    }
}

void SvcEntryLayout(unsigned entry, float w, float h) {
    const bool detail = FrameTestStyles(entry, VN_GUILD_ENTRY_STYLE_DETAIL) != 0;
    const float icon = detail ? 64.0f : 24.0f;
    auto place = [](unsigned child, float x, float y, float cw, float ch) {
        if (!child)
            return;
        const FramePointF at = {x, y};
        const FrameSizeF size = {std::max(0.0f, cw), std::max(0.0f, ch)};
        FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    };
    // The detail icon touches the top edge, while a list icon is centred: at h = 32 it gives 32 -
    // 24 - 4 = 4. For a detail of height 150 it gives 86.
    const float top = h - icon - (detail ? 0.0f : (h - icon) / 2);
    place(FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_ICON), 2, top, icon, icon);
    const float priceWidth = 100.0f;
    const float x = icon + 8;
    // In a list entry the name, mark and price span the full height; in the detail they form a
    // line of 24 at the top, with the description below.
    const float lineH = detail ? 24.0f : h;
    const float lineY = detail ? h - lineH : 0.0f;
    place(FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_NAME), x, lineY, w - x - priceWidth, lineH);
    place(FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_OWNED), w - priceWidth, lineY, priceWidth, lineH);
    place(FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_PRICE), w - priceWidth, lineY, priceWidth, lineH);
    if (detail)
        place(FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_DESCRIPTION), x, 0, w - x, h - lineH);
    else
        place(FrameGetChild(entry, VN_GUILD_ENTRY_CHILD_HIGHLIGHT), 0, 0, w, h);
}

}  // namespace

unsigned VnGuildServiceNameText(unsigned service) {
    // Names and descriptions alternate in two separate blocks of text ids, so a service advances
    // by 2. Service 3 gives 986 + 4 = 990, service 13 gives 79112 + 2 = 79114, and service 0 gets
    // the "none" text.
    if (service >= 1 && service <= 11)
        return 986 + 2 * (service - 1);
    if (service >= 12 && service <= 14)
        return 79112 + 2 * (service - 12);
    return SVC_TEXT_NONE;
}

unsigned VnGuildServiceDescriptionText(unsigned service) {
    const unsigned name = VnGuildServiceNameText(service);
    // The description follows its name directly: 991 for service 3. The "none" text has no such
    // partner and is returned unchanged.
    return name == SVC_TEXT_NONE ? SVC_TEXT_NONE : name + 1;
}

int VnGuildServiceIcon(unsigned service) {
    // Indexed by service. The pictures run in step up to service 11, which uses image 10, but
    // service 12 uses image 13 while 13 and 14 use 11 and 12.
    static const int icons[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 11, 12};
    return service < GUILD_SERVICES ? icons[service] : -1;
}

// Gives 0 both for a number out of range and for a service without a price entry, so callers get
// no separate sign of failure.
uint32_t VnGuildServicePrice(unsigned service) {
    if (service >= GUILD_SERVICES)
        return 0;
    uint32_t unused = 0;
    const uint32_t* price = ConstGuildGetService(service, &unused);
    return price ? *price : 0;
}

// The list is created by the view, not by the page, so it is fetched through the view each time.
// The result is 0 when the view is not there or has not filled in the answer.
unsigned VnGuildServiceList(unsigned page) {
    const unsigned view = FrameGetChild(page, VN_GUILD_SVC_CHILD_LIST);
    unsigned list = 0;
    if (view)
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&list);
    return list;
}

int VnGuildAddServiceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    VnGuildSvcPage* p = SvcPageGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // A filled slot means that the page was already created; building a second one would lose
        // the pointer to the first.
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        SvcPageCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete p;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                SvcPageLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || !p)
            break;
        if (n->childId == VN_GUILD_SVC_CHILD_BUY && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            SvcBuy(p);
        else if (n->childId == VN_GUILD_SVC_CHILD_CLOSE && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(hdr->frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        else if (n->childId == VN_GUILD_SVC_CHILD_LIST) {
            // An entry's own notification arrives wrapped: the list is the sender, and param1
            // points to the record of the entry. A double click is passed on as a click on Buy, so
            // it takes the same way as the button.
            if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->param1 &&
                reinterpret_cast<const FrameNotifyRecord*>(n->param1)->notifyId == SVC_ITEM_NOTIFY_DOUBLE)
                FrameSendMessage(FrameGetChild(hdr->frameId, VN_GUILD_SVC_CHILD_BUY), CTL_BTN_MSG_CLICK, 0, 0);
            else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED || n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED) {
                // Deselecting comes here as well, which disables Buy when no service is left
                // selected.
                SvcUpdateBuy(p);
                SvcUpdateDetail(p);
            }
        }
        break;
    }
    case VN_MSG_TRANSACTION_FAILED:
    case VN_MSG_TRANSACTION_DONE:
        // Without a pending purchase the answer is not examined. An answer that is neither failed
        // nor done leaves the purchase pending.
        if (p && p->pendingService != GUILD_SERVICES) {
            const VnPageTransaction::Answer answer = p->transaction.OnMessage(hdr->msgId, param1);
            if (answer == VnPageTransaction::ANSWER_FAILED) {
                p->pendingService = GUILD_SERVICES;
                SvcUpdateBuy(p);
            } else if (answer == VnPageTransaction::ANSWER_DONE) {
                SvcPageDone(p);
            }
        }
        return 0;
    case ITEM_UI_GOLD:
        if (p)
            SvcUpdateBuy(p);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int VnGuildServiceEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        SvcEntryCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        // The count reaches 0 with the last living entry; clearing the handle lets the next entry
        // created open the list again.
        if (s_iconUsers && --s_iconUsers == 0 && s_iconImageList) {
            HandleClose(s_iconImageList);
            s_iconImageList = nullptr;
        }
        break;
    case FRAME_MSG_CLIENT_INSETS:
        if (!FrameTestStyles(hdr->frameId, VN_GUILD_ENTRY_STYLE_DETAIL))
            if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
                *insets = {0, 2, 0, 2};
                return 1;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                SvcEntryLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                if (FrameTestStyles(hdr->frameId, VN_GUILD_ENTRY_STYLE_DETAIL)) {
                    *q->result = {q->availWidth, SVC_DETAIL_HEIGHT};
                } else {
                    // Room for two text lines, at least the 24 of the icon, plus 4 for the insets
                    // above. A line height of 14 gives 28 + 4 = 32; one of 10 gives 24 + 4 = 28.
                    const float line = FrameGetFontHeight(FrameGetChild(hdr->frameId, VN_GUILD_ENTRY_CHILD_NAME));
                    *q->result = {q->availWidth, std::max(24.0f, 2 * line) + 4};
                }
                return 1;
            }
        break;
    case VN_GUILD_ENTRY_MSG_DESELECT:
    case VN_GUILD_ENTRY_MSG_SELECT: {
        const bool selected = hdr->msgId == VN_GUILD_ENTRY_MSG_SELECT;
        // Missing in the detail form, which has no highlight child.
        if (const unsigned highlight = FrameGetChild(hdr->frameId, VN_GUILD_ENTRY_CHILD_HIGHLIGHT))
            FrameSendMessage(highlight, 71, selected ? 1 : 0, 0);
        CtlTextSetColor(FrameGetChild(hdr->frameId, VN_GUILD_ENTRY_CHILD_NAME),
                        selected ? SVC_COLOR_SELECTED : SVC_COLOR);
        return 1;
    }
    case VN_GUILD_ENTRY_MSG_SET_OWNED:
        SvcEntrySetOwned(hdr->frameId, param1 != 0);
        return 1;
    case VN_GUILD_ENTRY_MSG_SET_SERVICE:
        SvcEntryShowService(hdr->frameId, (unsigned)param1);
        return 1;
    case FRAME_MSG_BUTTON_DOWN:
        // The left button asks the list for the selection; a double click
        // buys.
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (m->button == 0)
                FrameNotify(hdr->frameId, m->flag ? (unsigned)SVC_ITEM_NOTIFY_DOUBLE : 7u, 0, 0);
        break;
    case FRAME_MSG_MOUSE_OVER:
        if (const unsigned highlight = FrameGetChild(hdr->frameId, VN_GUILD_ENTRY_CHILD_HIGHLIGHT))
            FrameSendMessage(highlight, 70, param1, 0);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
