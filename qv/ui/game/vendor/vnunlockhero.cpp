// The hero unlock page.
//
// The offer (0x100000B5) adds one entry per hero and marks the heroes it
// names unlocked in the page's set of unlocked heroes; a successful unlock
// (0x100000B9 of service 14 while a hero is pending) adds the pending hero.
// The set is a bit set over the hero table: a hero index from the server
// at or past the table (38) is logged and left out, so the set never grows
// past it.  The Unlock button needs a selected hero that is not unlocked,
// no unlock in flight and enough unlock points (stat 11); the unlock goes
// out only for a living character and the page is pending only then.
#include "qv/ui/game/vendor/vnunlockhero.h"

#include <string>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charclimerchant.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constchar.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnlayout.h"
#include "qv/ui/game/vendor/vnunlockherolist.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Runs one page object per frame: child notifications and registered messages change a small
// state, and the Update methods redraw from it. Offers and finished unlocks both feed the set of
// unlocked heroes, while the list reports which hero is selected. An unlock passes from the button
// through Unlock(), which records the pending hero, to Answer(), which clears it again. Hero 0
// means "none" for the selection as well as for the pending hero. The Update methods read the stat
// and the set afresh, so they have to run after each change of state.
enum : unsigned {
    VNUH_TEXT_STYLES = 0x100,
    VNUH_BTN_STYLES = 0x20100,
    VNUH_POINTS_COLOR = 0xFFFFEAB8,
    VNUH_STAT_POINTS = 11,
    VNUH_LINE_HEIGHT = 18,
    VNUH_SOUND_DONE = 144759,
    VNUH_TEXT_HELP = 54517,
    VNUH_TEXT_POINTS = 1070,
    VNUH_TEXT_UNLOCK = 35046,
    VNUH_TEXT_CLOSE = 967,
    VNUH_TEXT_UNLOCKED = 54559,
    VNUH_TEXT_PRICE = 54516,
};

// Page object behind VnUnlockHeroProc. Its Update methods keep no cached result and can be called
// in any order once the children exist.
class VnUnlockHero : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    bool IsUnlocked(uint32_t hero) const;
    void SetUnlocked(uint32_t hero);
    uint32_t Price(uint32_t hero) const;
    void UpdatePoints();
    void UpdateSelection();
    void UpdateUnlock();
    void Offer(const CharUiHeroUnlockList* offer);
    void Unlock();
    void Answer(unsigned msgId, uintptr_t param1);

    VnPageTransaction m_protocol;
    // Hero of the unlock in flight, 0 when there is none. It is kept apart from m_selection
    // because the player can select another hero before the answer arrives.
    uint32_t m_pendingHero = 0;
    uint32_t m_selection = 0;
    // One bit per hero, 32 to a word: hero 37 is bit 5 of word 1. Bits are set here and not
    // cleared again.
    TArray<uint32_t> m_unlocked{64};
};

// The word count is tested first, so a hero whose word has not been added yet reads as locked.
// With one word present, hero 37 needs word 1 and the result is false without touching the array.
bool VnUnlockHero::IsUnlocked(uint32_t hero) const {
    return hero / 32 < m_unlocked.Count() && (m_unlocked[hero / 32] & (1u << (hero % 32)));
}

// Adds words until the hero's own word exists, then sets its bit. Heroes at or past HEROES are
// ignored, which bounds the growth, and a failed Grow leaves the hero unmarked.
void VnUnlockHero::SetUnlocked(uint32_t hero) {
    if (hero >= HEROES)
        return;
    while (m_unlocked.Count() <= hero / 32) {
        if (!m_unlocked.Grow(1))
            return;
        // A new word has to start at zero, or other heroes sharing it would read as unlocked.
        m_unlocked[m_unlocked.Count() - 1] = 0;
    }
    m_unlocked[hero / 32] |= 1u << (hero % 32);
}

// Gives 0 for hero 0 and for an index past the table, so ConstHeroGet is reached only with a valid
// index. Since 0 also passes a comparison with the points, callers test the selection separately.
uint32_t VnUnlockHero::Price(uint32_t hero) const {
    return hero && hero < HEROES ? ConstHeroGet(hero)->value : 0;
}

void VnUnlockHero::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    // createParam is the address of a pointer to the record, hence the extra dereference; a
    // missing createParam gives a null record.
    const VnServiceRecord* record =
        createParam ? *reinterpret_cast<const VnServiceRecord* const*>(createParam) : nullptr;
    // The offer comes as its own message; the record only binds the kind.
    m_protocol.Begin(id, record, CHAR_MERCHANT_HERO_UNLOCK, VN_UHERO_CHILD_ERROR, VNUH_SOUND_DONE);
    if (unsigned text = FrameCreate(id, VNUH_TEXT_STYLES, VN_UHERO_CHILD_TEXT, CtlTextMlProc, nullptr, L"TxtHelp"))
        CtlTextMlSetCodedText(text, TextEncodeId(VNUH_TEXT_HELP));
    if (unsigned points = FrameCreate(id, VNUH_TEXT_STYLES, VN_UHERO_CHILD_POINTS, CtlTextProc, nullptr, L"TxtPoints"))
        CtlTextSetColor(points, VNUH_POINTS_COLOR);
    if (unsigned selection =
            FrameCreate(id, VNUH_TEXT_STYLES, VN_UHERO_CHILD_SELECTION, CtlTextProc, nullptr, L"TxtSelection"))
        FrameSetLayer(selection, 1);
    if (unsigned unlock = FrameCreate(id, VNUH_BTN_STYLES, VN_UHERO_CHILD_UNLOCK, UiCtlBtnProc, nullptr, L"BtnUnlock"))
        CtlBtnSetCodedText(unlock, TextEncodeId(VNUH_TEXT_UNLOCK));
    if (unsigned close = FrameCreate(id, VNUH_BTN_STYLES, VN_UHERO_CHILD_CLOSE, UiCtlBtnProc, nullptr, L"BtnClose"))
        CtlBtnSetCodedText(close, TextEncodeId(VNUH_TEXT_CLOSE));
    FrameCreate(id, 0, VN_UHERO_CHILD_LIST, VnUnlockHeroListProc, nullptr, L"Heroes");
    // These need the children created above. With nothing selected yet, they hide the selection
    // text and disable the Unlock button.
    UpdatePoints();
    UpdateSelection();
    UpdateUnlock();
    FrameRegisterMessage(id, CHAR_UI_STAT_CHANGED);
    FrameRegisterMessage(id, CHAR_UI_HERO_UNLOCK_LIST);
}

// From the top: the text and a line of space, the points and a line; from
// the bottom: the buttons and, half a line above them, the selection text;
// the hero list takes the rest.
void VnUnlockHero::OnResized(uintptr_t record) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record);
    if (!r)
        return;
    VnColumn column(m_frameId, r->clientWidth, r->clientHeight);
    const float line = VNUH_LINE_HEIGHT;
    column.AddTop(VN_UHERO_CHILD_TEXT, column.Wanted(VN_UHERO_CHILD_TEXT, line), line);
    column.AddTop(VN_UHERO_CHILD_POINTS, column.Wanted(VN_UHERO_CHILD_POINTS, line), line);
    column.AddButtons(VN_UHERO_CHILD_CLOSE, VN_UHERO_CHILD_UNLOCK);
    // The bottom part is stacked upwards, so the buttons go in before this text. The gap is 18 / 2
    // = 9. Fill comes last because it can only take what the other calls have left.
    column.AddBottom(VN_UHERO_CHILD_SELECTION, column.Wanted(VN_UHERO_CHILD_SELECTION, line), line / 2);
    column.Fill(VN_UHERO_CHILD_LIST);
}

void VnUnlockHero::UpdatePoints() {
    CtlTextSetCodedText(Child(VN_UHERO_CHILD_POINTS),
                        TextEncodeIdArgs(VNUH_TEXT_POINTS, (unsigned)TEXT_PARAM_NUM1,
                                         CharCliGetStat(VNUH_STAT_POINTS), 0u));
}

// Picks one of three displays: hidden without a selection, the "unlocked" text with the hero's
// name, or the price. The colour is set in both visible cases because the same text frame is
// reused and would otherwise keep the colour of the previous hero.
void VnUnlockHero::UpdateSelection() {
    const unsigned text = Child(VN_UHERO_CHILD_SELECTION);
    FrameShow(text, m_selection != 0);
    if (!m_selection || m_selection >= HEROES)
        return;
    if (IsUnlocked(m_selection)) {
        // Held in a local so that the pointer from c_str() stays valid during the call below.
        const std::wstring name = TextEncodeId(ConstHeroGet(m_selection)->textIds[0]);
        CtlTextSetCodedText(text, TextEncodeIdArgs(VNUH_TEXT_UNLOCKED, (unsigned)TEXT_PARAM_CODED1, name.c_str(), 0u));
        CtlTextSetColor(text, VN_UHERO_COLOR_UNLOCKED);
        return;
    }
    const uint32_t price = Price(m_selection);
    CtlTextSetCodedText(text, TextEncodeIdArgs(VNUH_TEXT_PRICE, (unsigned)TEXT_PARAM_NUM1, price, 0u));
    // With 4 points a price of 5 gets the "short" colour; with 5 points it gets the normal one.
    // This matches the >= test in UpdateUnlock.
    CtlTextSetColor(text, CharCliGetStat(VNUH_STAT_POINTS) < price ? VN_UHERO_COLOR_SHORT : VN_UHERO_COLOR);
}

// The one place that compares price and unlocked state for the button. It depends on the
// selection, the pending hero, the unlocked set and the points, so a change to any of them must be
// followed by a call.
void VnUnlockHero::UpdateUnlock() {
    FrameEnable(Child(VN_UHERO_CHILD_UNLOCK), m_selection && !m_pendingHero && !IsUnlocked(m_selection) &&
                                                  CharCliGetStat(VNUH_STAT_POINTS) >= Price(m_selection));
}

// Takes the records one by one and skips bad ones without dropping the rest. A later offer can
// only add to the unlocked set, and the list itself ignores heroes it already has.
void VnUnlockHero::Offer(const CharUiHeroUnlockList* offer) {
    if (!offer || !offer->entries)
        return;
    const unsigned list = Child(VN_UHERO_CHILD_LIST);
    for (uint32_t i = 0; i < offer->count; ++i) {
        const CharHeroUnlockEntry& entry = offer->entries[i];
        const uint32_t hero = entry.words[0];
        // Hero 0 is refused along with indexes past the table, because 0 stands for "no hero" in
        // the selection and the pending state.
        if (!hero || hero >= HEROES) {
            LogMsg(LOG_SEVERITY_WARNING, "VnUnlockHeroProc: offered hero %u is past the hero table, left out", hero);
            continue;
        }
        // Only bit 0x2 counts here: flags of 3 mark the hero unlocked, flags of 1 do not.
        if (entry.words[8] & VN_UHERO_FLAG_UNLOCKED)
            SetUnlocked(hero);
        FrameSendMessage(list, VN_UHERO_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&entry), 0);
    }
    // Refreshed once after the loop, since the offer may have marked the currently selected hero
    // as unlocked.
    UpdateSelection();
    UpdateUnlock();
}

// Expects a selection and no unlock in flight, and asserts otherwise. The state changes only after
// the request has gone out, so a refused send leaves the page ready for another try.
void VnUnlockHero::Unlock() {
    if (m_pendingHero || !m_selection) {
        AssertFail(m_pendingHero ? "!m_pendingHero" : "m_selection", __FILE__, __LINE__);
        return;
    }
    // Hero indexes lie below HEROES and do not overlap the request bits: hero 5 is sent as
    // 0x0E000005.
    if (!CharCliSendIfAlive(m_selection | VN_UHERO_REQUEST)) {
        LogMsg(LOG_SEVERITY_NOTE, "VnUnlockHeroProc: no living character, hero %u not unlocked", m_selection);
        return;
    }
    m_pendingHero = m_selection;
    m_protocol.MarkIssued();
    // Disables the button, as m_pendingHero is now set, until Answer() clears it.
    UpdateUnlock();
}

// Ends the unlock in flight. Messages that come while no hero is pending are dropped before
// m_protocol sees them, and ANSWER_NONE leaves the unlock pending. Any other answer ends it, but
// only ANSWER_DONE marks the hero.
void VnUnlockHero::Answer(unsigned msgId, uintptr_t param1) {
    if (!m_pendingHero)
        return;
    const VnPageTransaction::Answer answer = m_protocol.OnMessage(msgId, param1);
    if (answer == VnPageTransaction::ANSWER_NONE)
        return;
    if (answer == VnPageTransaction::ANSWER_DONE) {
        // Uses the pending hero and not the selection, which may have moved on since the request.
        SetUnlocked(m_pendingHero);
        FrameSendMessage(Child(VN_UHERO_CHILD_LIST), VN_UHERO_LIST_MSG_UNLOCKED, m_pendingHero, 0);
    }
    // Must be cleared before UpdateUnlock(), which keeps the button disabled while a hero is
    // pending.
    m_pendingHero = 0;
    UpdateSelection();
    UpdateUnlock();
}

void VnUnlockHero::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case VN_UHERO_CHILD_LIST:
        if (n->notifyId == VN_UHERO_LIST_NOTIFY_SELECTION) {
            // The list sends the hero index, or 0 when the selection is gone, so the value can be
            // stored as it is.
            m_selection = (uint32_t)n->param1;
            UpdateUnlock();
            UpdateSelection();
        } else if (n->notifyId == VN_UHERO_LIST_NOTIFY_DOUBLE) {
            // A double click goes to the Unlock button instead of calling Unlock() directly; the
            // unlock then starts from the button's clicked notification below.
            CtlSend70(Child(VN_UHERO_CHILD_UNLOCK));
        }
        break;
    case VN_UHERO_CHILD_UNLOCK:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Unlock();
        break;
    case VN_UHERO_CHILD_CLOSE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        break;
    default:
        break;
    }
}

bool VnUnlockHero::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case VN_MSG_TRANSACTION_FAILED:
    case VN_MSG_TRANSACTION_DONE:
        Answer(hdr->msgId, param1);
        return true;
    case CHAR_UI_HERO_UNLOCK_LIST:
        Offer(reinterpret_cast<const CharUiHeroUnlockList*>(param1));
        return true;
    case CHAR_UI_STAT_CHANGED:
        // Other stats affect nothing on this page. A change in points can alter the number shown,
        // the price colour and the button, so all three are refreshed.
        if (param1 == VNUH_STAT_POINTS) {
            UpdatePoints();
            UpdateSelection();
            UpdateUnlock();
        }
        return true;
    case VN_PAGE_MSG_SWITCHED:
        return true;
    default:
        return false;
    }
}

}  // namespace

int VnUnlockHeroProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnUnlockHero>(hdr, param1, param2);
}
