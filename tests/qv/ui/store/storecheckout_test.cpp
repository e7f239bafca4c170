// The store's Checkout page, its address and totals panels.
#include <wchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/rtl/array.h"
#include "engine/text/text.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "net/gamelib/gcaccount.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storecheckout.h"
#include "support/screentest.h"
#include "support/testsupport.h"

namespace {

// Checks the store checkout from outside: country codes are packed, unpacked and ordered through
// plain calls, while the panels and pages are created as real frames and driven by numbered
// messages. The fixture's helpers type text, pick list entries, send a made-up purchase answer and
// then read back the order record, the last completeness report or the log. A panel case usually
// runs create, Step, fill the fields, read the result, destroy. Message numbers belong to the
// receiving frame: 70 resets the payment panel, but makes the address panel write its record and
// gives the totals and confirmation pages their figures.
struct StoreSortEntry {
    const wchar_t* text;
    const char* code;
};

// Sorts the entries with the compare under test and returns the codes in their new order, so a
// test can compare one flat list. The sort is stable, so entries that compare as equal keep their
// input order.
std::vector<std::string> StoreSortCodes(std::vector<StoreSortEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const StoreSortEntry& a, const StoreSortEntry& b) {
        // The compare answers "does the first come after the second", while the sort wants "a
        // before b", hence b is passed first. Two equal texts must give 0 both ways round, or the
        // sort would have no valid ordering to work with.
        return StoreCountrySortCompare(b.text, StoreCountryCodePack(b.code), a.text, StoreCountryCodePack(a.code)) != 0;
    });
    std::vector<std::string> codes;
    for (const auto& e : entries)
        codes.push_back(e.code);
    return codes;
}

}  // namespace

TEST(StoreCountrySort, ListedCodesFirstInTheirOrderThenByText) {
    std::vector<StoreSortEntry> entries = {
        {L"zambia", "ZM"}, {L"United States", "US"}, {L"albania", "AL"}, {L"Germany", "DE"},
        {L"Belgium", "BE"}, {L"(none)", "__"}, {L"Canada", "CA"}, {L"United Kingdom", "GB"},
        {L"Spain", "ES"}, {L"France", "FR"}, {L"Italy", "IT"}, {L"AUSTRIA", "AT"},
    };
    // The eight codes from "__" to "US" follow a fixed order that is not alphabetical by text. The
    // other four go by text without regard to case: albania, AUSTRIA, Belgium, zambia. With case
    // counted, AUSTRIA and Belgium would come before albania.
    std::vector<std::string> expected = {"__", "CA", "FR", "DE", "IT", "ES", "GB", "US", "AL", "AT", "BE", "ZM"};
    EXPECT_EQ(StoreSortCodes(entries), expected);
}

TEST(StoreCountrySort, CompareCases) {
    struct Case {
        const wchar_t* text1;
        const char* code1;
        const wchar_t* text2;
        const char* code2;
        // Nonzero when the first pair sorts after the second. Both sides are reduced to zero or
        // nonzero before comparing, so the function may return any nonzero value for "after".
        int after;
    };
    const Case cases[] = {
        {L"Zzz", "__", L"Aaa", "CA", 0},        // the first listed code decides, not the text
        {L"Aaa", "US", L"Zzz", "GB", 1},
        {L"Aaa", "AL", L"Zzz", "US", 1},        // a listed code before any other
        {L"Zzz", "US", L"Aaa", "AL", 0},
        {L"beta", "BB", L"ALPHA", "AA", 1},     // both unlisted: case-insensitive text
        {L"alpha", "AA", L"BETA", "BB", 0},
        {L"Same", "XX", L"same", "YY", 0},      // equal texts: neither after the other
        {L"Same", "US", L"same", "US", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoreCountrySortCompare(c.text1, StoreCountryCodePack(c.code1), c.text2,
                                          StoreCountryCodePack(c.code2)) != 0,
                  c.after != 0)
            << c.code1 << " / " << c.code2;
}

TEST(StoreCountrySort, CodeWords) {
    // Two letters and the terminator. Packing must keep the letter case, because "Ot" is a code of
    // its own, and a null code must unpack to an empty string.
    char code[3];
    StoreCountryCodeUnpack(StoreCountryCodePack("Ot"), code);
    EXPECT_STREQ(code, "Ot");
    StoreCountryCodeUnpack(StoreCountryCodePack(nullptr), code);
    EXPECT_STREQ(code, "");
}

// ---- the panels and pages on the screen ----

namespace {

// Child ids in the payment panel. The tests use bare numbers for the rest: 0 the holder, 1 the
// card number, 2 the security code, 3 to 5 the three fields of kind 12.
const unsigned PAY_OPTIONS = 18, PAY_BADGE = 17, PAY_NO_START = 15, PAY_START_MONTH = 13, PAY_START_YEAR = 14,
               PAY_EXPIRY_MONTH = 11, PAY_EXPIRY_YEAR = 12, PAY_ISSUE = 6, PAY_NOTE = 9;

class QvStoreCheckout : public ScreenTest {
protected:
    // Set in the constructor so that it is in place before ScreenTest::SetUp runs.
    QvStoreCheckout() { m_stringsPerFile = 80000; }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here. Leaving early keeps m_log null, which TearDown allows for.
        if (HasFatalFailure())
            return;
        m_log = LogQueueOpen(0);
    }
    void TearDown() override {
        if (m_log)
            LogQueueClose(m_log);
        ScreenTest::TearDown();
    }
    unsigned Child(unsigned panel, unsigned child) { return FrameGetChild(panel, child); }
    // Text into a labelled edit, raised as its change notification.
    void Set(unsigned panel, unsigned child, const wchar_t* text) {
        const unsigned edit = Child(panel, child);
        // ASSERT returns from this helper only, so the calling test goes on after a missing child.
        // The same holds in Choose.
        ASSERT_NE(0u, edit) << child;
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(text), 0);
        FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, 0);
    }
    // The 128-character buffer is larger than the texts typed by the tests. When 80 typed
    // characters come back as 63, it is therefore the edit that cut them, not this read.
    std::wstring Text(unsigned panel, unsigned child) {
        wchar_t text[128] = L"";
        FrameSendMessage(Child(panel, child), CTL_EDIT_MSG_GET_TEXT, 128, reinterpret_cast<uintptr_t>(text));
        return text;
    }
    // A drop list's choice by the player: selection and its notification.
    void Choose(unsigned panel, unsigned child, unsigned index) {
        const unsigned list = Child(panel, child);
        ASSERT_NE(0u, list) << child;
        CtlDropListSetSelection(list, index);
        FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, index, 0);
    }
    // Returns the position of the first entry carrying this data, or ~0u when there is none, which
    // must not be taken for a position.
    unsigned FindData(unsigned panel, unsigned child, uint32_t data) {
        const unsigned list = Child(panel, child);
        for (unsigned i = 0; i < CtlDropListGetCount(list); ++i)
            if (CtlDropListGetItemData(list, i) == data)
                return i;
        return ~0u;
    }
    // The last report (notification 6) of the frame: -1 when none.
    int Report(unsigned frame) {
        for (auto it = m_notifications.rbegin(); it != m_notifications.rend(); ++it)
            if (it->frameId == frame && it->notifyId == 6)
                return (int)it->value1;
        return -1;
    }
    // Drains the queue into m_lines before searching, so a line read by an earlier call can still
    // be found by a later one. It follows that a match may also come from an earlier case of the
    // same test.
    bool LogSaw(const std::wstring& text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_log, &severity))
            m_lines.push_back(line);
        for (const std::wstring& line : m_lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }
    unsigned Payment() { return Create("payment", StoreCheckoutPaymentProc, {20, 20, 500, 700}, 0x300, nullptr, 0, 1); }
    unsigned Address() { return Create("address", StoreCheckoutAddressProc, {520, 20, 1000, 700}, 0x300, nullptr, 0, 2); }
    // Sends message 72 with a purchase answer: kinds go into second, values into first. A missing
    // value becomes -1, meaning the option has none. The count is the full number of kinds, while
    // at most 16 are copied into the arrays.
    void Options(unsigned panel, std::vector<uint32_t> kinds, std::vector<int32_t> values) {
        GcStorePurchaseResult answer = {};
        answer.figures.value4 = 1;
        answer.count = (uint32_t)kinds.size();
        for (unsigned i = 0; i < kinds.size() && i < 16; ++i) {
            answer.second[i] = kinds[i];
            answer.first[i] = (uint32_t)(i < values.size() ? values[i] : -1);
        }
        FrameSendMessage(panel, 72, reinterpret_cast<uintptr_t>(&answer), 0);
        Step();
    }
    // Starts from a zeroed record and lets each given panel fill in its own part; a frame id of 0
    // leaves that panel out. A field that no panel writes therefore reads as 0 or an empty string.
    StoreOrderRecord Write(unsigned payment, unsigned address = 0) {
        StoreOrderRecord order = {};
        if (payment)
            FrameSendMessage(payment, 71, 0, reinterpret_cast<uintptr_t>(&order));
        if (address)
            FrameSendMessage(address, 70, 0, reinterpret_cast<uintptr_t>(&order));
        return order;
    }
    // The current year in UTC. Start dates are counted back from it, so the cases do not age.
    unsigned CurrentYear() {
        SYSTEMTIME now;
        GetSystemTime(&now);
        return now.wYear;
    }

    LogQueue* m_log = nullptr;
    std::vector<std::wstring> m_lines;
};

}  // namespace

// Each listed option carries its index in the answer: kinds 3 and 5 are
// never listed, yet the choice and the pre-selection name the same option.
// The last option with a value is chosen with its fields; more than 14
// options are cut with a log line, and a kind-0 option is skipped.
TEST_F(QvStoreCheckout, OptionsKeepTheirIndexInTheAnswer) {
    const struct {
        std::vector<uint32_t> kinds;
        std::vector<int32_t> values;
        // For kinds 3, 1, 8 the entries carry 1 and 2: option 0 is not listed, but the others keep
        // their place in the answer. Numbering the entries from 0 would make a choice name the
        // wrong option.
        std::vector<uint32_t> entries;      // option index of each entry
        // In the first case only option 2 has a value (7), so its kind 8 is sent. In the second no
        // option has one, and the first listed entry, kind 4, is taken.
        uint32_t chosenKind;                // the kind a write sends
        bool badge;
        const wchar_t* log;
    } cases[] = {
        {{3, 1, 8}, {-1, -1, 7}, {1, 2}, 8, true, nullptr},
        {{5, 4, 2}, {-1, -1, -1}, {1, 2}, 4, false, nullptr},
        {{0, 2, 13}, {-1, 5, -1}, {1, 2}, 2, false, L"payment option 0 of kind 0 skipped"},
        {std::vector<uint32_t>(16, 1), {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 1, false,
         L"16 payment options, 14 kept"},
    };
    for (const auto& c : cases) {
        // Marks the case by count and first kind: 303, 305, 300 and 1601, all different.
        SCOPED_TRACE(c.kinds.size() * 100 + c.kinds[0]);
        const unsigned pay = Payment();
        Step();
        // Until an answer arrives there is nothing to choose, so the list must be disabled.
        EXPECT_FALSE(FrameIsEnabled(Child(pay, PAY_OPTIONS)));
        Options(pay, c.kinds, c.values);
        const unsigned list = Child(pay, PAY_OPTIONS);
        EXPECT_TRUE(FrameIsEnabled(list));
        ASSERT_EQ(c.entries.size(), CtlDropListGetCount(list));
        for (unsigned i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(c.entries[i], CtlDropListGetItemData(list, i));
        // Nothing was chosen by hand, so this reads what the pre-selection alone puts in the
        // record.
        EXPECT_EQ(c.chosenKind, Write(pay).paymentKind);
        EXPECT_EQ(c.badge, FrameIsShown(Child(pay, PAY_BADGE)));
        EXPECT_EQ(c.badge, FrameIsShown(Child(pay, PAY_START_MONTH)));
        if (c.log) {
            EXPECT_TRUE(LogSaw(c.log));
        }
        FrameDestroy(pay);
        Step();
    }
}

// The list is filled once per reset: a second answer changes nothing, the
// next one after a reset fills it again; choosing by hand reads the
// entry's option index.
TEST_F(QvStoreCheckout, OptionsFilledOncePerReset) {
    const unsigned pay = Payment();
    Step();
    Options(pay, {1, 2}, {});
    Options(pay, {4}, {});
    const unsigned list = Child(pay, PAY_OPTIONS);
    EXPECT_EQ(2u, CtlDropListGetCount(list));
    Choose(pay, PAY_OPTIONS, 1);
    EXPECT_EQ(2u, Write(pay).paymentKind);
    // Message 70 is the payment panel's reset. It empties the list at once and lets the next
    // answer fill it.
    FrameSendMessage(pay, 70, 0, 0);
    EXPECT_EQ(0u, CtlDropListGetCount(list));
    // Kind 5 is not listed, so the single entry at position 0 carries option index 1. Using the
    // position as the index would send kind 5 instead of 9.
    Options(pay, {5, 9}, {});
    ASSERT_EQ(1u, CtlDropListGetCount(list));
    Choose(pay, PAY_OPTIONS, 0);
    EXPECT_EQ(9u, Write(pay).paymentKind);
    EXPECT_TRUE(FrameIsShown(Child(pay, PAY_ISSUE)));
    EXPECT_FALSE(FrameIsShown(Child(pay, PAY_NO_START)));
    // Kind 13: no field, complete at once, its note carries the value.
    Options(pay, {}, {});
    FrameSendMessage(pay, 70, 0, 0);
    Options(pay, {13}, {42});
    // No entry was chosen and no text typed since the reset: the pre-selection itself must raise
    // the report.
    EXPECT_EQ(1, Report(pay));
    EXPECT_FALSE(FrameIsShown(Child(pay, 1)));
    EXPECT_FALSE(FrameIsShown(Child(pay, PAY_NOTE)));
}

// Payment completeness by kind: security code length, kind-12 fields, the
// start date before the expiry for kinds 8 and 9 (kind 8 may have none),
// and an issue number that must fit in 32 bits.
TEST_F(QvStoreCheckout, PaymentValidation) {
    const unsigned year = CurrentYear();
    const struct {
        uint32_t kind;
        // Kind 1 is complete with three digits, kind 4 needs four.
        const wchar_t* code;
        bool k12;
        // 4294967295 is the largest 32-bit value and passes. One more would wrap to 0 if merely
        // cut to 32 bits, and the twenty nines exceed even 64 bits, so overflow in a wider parse
        // must be refused too.
        const wchar_t* issue;
        // Only kinds 8 and 9 look at the start date: kinds 1, 4 and 12 pass with start and expiry
        // both in month 1.
        int startYear;      // years back from this one (0: this year)
        unsigned startMonth, expiryMonth;
        bool noStart;
        bool complete;
    } cases[] = {
        {1, L"12", false, L"", 0, 1, 1, false, false},
        {1, L"123", false, L"", 0, 1, 1, false, true},
        {4, L"123", false, L"", 0, 1, 1, false, false},
        {4, L"1234", false, L"", 0, 1, 1, false, true},
        {12, L"123", false, L"", 0, 1, 1, false, false},
        {12, L"123", true, L"", 0, 1, 1, false, true},
        {9, L"123", false, L"7", 1, 12, 1, false, true},       // last year: before this year's expiry
        {9, L"123", false, L"7", 0, 5, 5, false, false},       // the same month is not before
        {9, L"123", false, L"7", 0, 4, 5, false, true},
        {8, L"123", false, L"7", 0, 5, 5, true, true},         // no start date
        {8, L"123", false, L"4294967295", 1, 1, 1, false, true},
        {8, L"123", false, L"4294967296", 1, 1, 1, false, false},   // past 32 bits
        {9, L"123", false, L"99999999999999999999", 1, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << (const char*)nullptr);
        const unsigned pay = Payment();
        Step();
        Options(pay, {c.kind}, {});
        Set(pay, 0, L"A. Holder");
        Set(pay, 1, L"4111111111111111");
        if (c.k12) {
            Set(pay, 3, L"one");
            Set(pay, 4, L"two");
            Set(pay, 5, L"3");
        }
        Set(pay, PAY_ISSUE, c.issue);
        // The expiry year is left as the panel set it, and the cases count on that being this
        // year: start month 4 against expiry month 5 passes, 5 against 5 does not.
        CtlDropListSetSelection(Child(pay, PAY_START_YEAR), FindData(pay, PAY_START_YEAR, year - c.startYear));
        // List positions count from 0 and months from 1, so month 12 is entry 11.
        CtlDropListSetSelection(Child(pay, PAY_START_MONTH), c.startMonth - 1);
        CtlDropListSetSelection(Child(pay, PAY_EXPIRY_MONTH), c.expiryMonth - 1);
        if (c.noStart) {
            FrameSendMessage(Child(pay, PAY_NO_START), CTL_BTN_MSG_SET_CHECKED, 1, 0);
            FrameNotify(Child(pay, PAY_NO_START), CTL_BTN_NOTIFY_CHECKED, 0, 0);
            EXPECT_FALSE(FrameIsEnabled(Child(pay, PAY_START_MONTH)));
        }
        // The security code goes in last because Set raises a change notification. The report it
        // causes then judges the fields and list selections made above.
        Set(pay, 2, c.code);
        EXPECT_EQ(c.complete ? 1 : 0, Report(pay)) << c.kind << " " << c.issue;
        FrameDestroy(pay);
        Step();
    }
}

// The payment fields of the order record; a reset after a purchase empties
// the secrets and keeps the holder.
TEST_F(QvStoreCheckout, PaymentRecordAndReset) {
    const unsigned pay = Payment();
    Step();
    Options(pay, {8, 12}, {});
    Set(pay, 0, L"A. Holder");
    Set(pay, 1, L"4111111111111111");
    Set(pay, 2, L"123");
    Set(pay, PAY_ISSUE, L"12");
    // Entry 4 is May, written as "05/2031". The start date goes out as numbers instead: entry 2
    // gives month 3, and 2019 gives the two-digit year 19.
    CtlDropListSetSelection(Child(pay, PAY_EXPIRY_MONTH), 4);
    CtlDropListSetSelection(Child(pay, PAY_EXPIRY_YEAR), FindData(pay, PAY_EXPIRY_YEAR, 2031));
    CtlDropListSetSelection(Child(pay, PAY_START_MONTH), 2);
    CtlDropListSetSelection(Child(pay, PAY_START_YEAR), FindData(pay, PAY_START_YEAR, 2019));
    StoreOrderRecord order = Write(pay);
    EXPECT_EQ(8u, order.paymentKind);
    EXPECT_STREQ(L"05/2031", order.expiry);
    EXPECT_STREQ(L"4111111111111111", order.cardNumber);
    EXPECT_STREQ(L"123", order.securityCode);
    EXPECT_STREQ(L"A. Holder", order.holderName);
    EXPECT_EQ(12u, order.issueNumber);
    EXPECT_EQ(3u, order.startMonth);
    EXPECT_EQ(19u, order.startYear);
    // The test raises no notification here, so the write has to go by the state of the box itself.
    // The start month and year stay selected in their lists but are written as 0.
    FrameSendMessage(Child(pay, PAY_NO_START), CTL_BTN_MSG_SET_CHECKED, 1, 0);
    order = Write(pay);
    EXPECT_EQ(0u, order.startMonth);
    EXPECT_EQ(0u, order.startYear);

    // Entry 1 is kind 12. The expiry and the issue number entered for kind 8 must not leak into
    // its record, so expiry is expected empty and issueNumber 0.
    Choose(pay, PAY_OPTIONS, 1);
    Set(pay, 3, L"field one");
    Set(pay, 4, L"field two");
    Set(pay, 5, L"12345678");
    order = Write(pay);
    EXPECT_EQ(12u, order.paymentKind);
    EXPECT_STREQ(L"", order.expiry);
    EXPECT_STREQ(L"field one", order.kind12Field1);
    EXPECT_STREQ(L"12345678", order.kind12Field3);
    EXPECT_EQ(0u, order.issueNumber);

    FrameSendMessage(pay, 70, 0, 0);
    for (unsigned child : {1u, 2u, 3u, 4u, 5u, 6u})
        EXPECT_EQ(L"", Text(pay, child)) << child;
    EXPECT_EQ(L"A. Holder", Text(pay, 0));
    // The holder edit takes what the record holds.
    Set(pay, 0, std::wstring(80, L'h').c_str());
    EXPECT_EQ(63u, Text(pay, 0).size());
}

// The secrets leave the fields when the panel goes: each box holds no
// text when it is torn down.
std::vector<std::wstring>* s_storeCheckoutGone;
// Pushed onto an edit to record its text at the moment it is destroyed, before the message goes on
// to FrameDefProc. A frame procedure has no link to the test's locals, so the result goes through
// the global pointer; while that is null the probe only passes messages on.
int StoreCheckoutGoneProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_DESTROY && s_storeCheckoutGone) {
        TArray<wchar_t> text;
        // Starts as "?" so that a read which writes nothing cannot pass for an empty box.
        wchar_t buffer[32] = L"?";
        CtlEditGetText(hdr->frameId, 32, buffer);
        s_storeCheckoutGone->push_back(buffer);
    }
    return FrameDefProc(hdr, param1, param2);
}

TEST_F(QvStoreCheckout, SecretsEmptiedWhenThePanelGoes) {
    const unsigned pay = Payment();
    Step();
    Set(pay, 0, L"A. Holder");
    Set(pay, 1, L"4111111111111111");
    Set(pay, 2, L"123");
    std::vector<std::wstring> gone;
    s_storeCheckoutGone = &gone;
    // The probe goes on child 0 inside each labelled edit, the frame that CtlEditGetText is then
    // called on.
    for (unsigned child : {0u, 1u, 2u})
        FramePushClass(FrameGetChild(Child(pay, child), 0), StoreCheckoutGoneProbe, 0);
    FrameDestroy(pay);
    Step();
    // Cleared before the ASSERT below can leave the test, since gone is a local and the pointer
    // would outlive it.
    s_storeCheckoutGone = nullptr;
    ASSERT_EQ(3u, gone.size());
    // The order in which the boxes are destroyed is not part of the test. Sorting puts the two
    // emptied secrets first and the holder's name, which may stay, last.
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(L"", gone[0]);
    EXPECT_EQ(L"", gone[1]);
    EXPECT_EQ(L"A. Holder", gone[2]);
}

// Address completeness and the record: the state code only for "US", the
// other-state field for the state "Ot", the other country for "Ot", line 2
// after a line feed and never past the record's 63 characters.
TEST_F(QvStoreCheckout, AddressValidationAndRecord) {
    const uint32_t US = StoreCountryCodePack("US"), FR = StoreCountryCodePack("FR"), OT = StoreCountryCodePack("Ot"),
                   NONE = StoreCountryCodePack("__");
    // The line feed between the lines counts as well: 32 + 1 + 31 = 64 is one too many, 31 + 1 +
    // 31 = 63 just fits.
    const std::wstring line32(32, L'a'), line31(31, L'b');
    const struct {
        uint32_t country;
        uint32_t state;             // 0: not chosen
        const wchar_t* line1;
        // An empty second line adds no line feed: "1 Rue" stays as it is, while "1 Main" and "Apt
        // 2" become "1 Main\nApt 2".
        const wchar_t* line2;
        const wchar_t* other;       // other country or other state
        bool complete;
        // Null means any two-character code. For "US" with no state chosen, the panel must supply
        // one itself and still count as complete.
        const wchar_t* stateCode;
        const wchar_t* address;
    } cases[] = {
        {FR, 0, L"1 Rue", L"", nullptr, true, L"Ot", L"1 Rue"},
        {NONE, 0, L"1 Rue", L"", nullptr, false, L"Ot", L"1 Rue"},
        {US, 0, L"1 Main", L"Apt 2", nullptr, true, nullptr, L"1 Main\nApt 2"},
        {US, OT, L"1 Main", L"", nullptr, false, L"Ot", L"1 Main"},
        {US, OT, L"1 Main", L"", L"Guam-ish", true, L"Ot", L"1 Main"},
        {OT, 0, L"1 Road", L"", nullptr, false, L"Ot", L"1 Road"},
        {OT, 0, L"1 Road", L"", L"Atlantis", true, L"Ot", L"1 Road"},
        {FR, 0, line32.c_str(), line31.c_str(), nullptr, false, L"Ot", nullptr},      // 64: does not fit
        {FR, 0, line31.c_str(), line31.c_str(), nullptr, true, L"Ot", nullptr},       // 63 fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.country << " " << c.state);
        const unsigned addr = Address();
        Step();
        EXPECT_FALSE(FrameIsShown(Child(addr, 10)));
        Set(addr, 0, c.line1);
        Set(addr, 1, c.line2);
        Set(addr, 2, L"Paris");
        Set(addr, 5, L"75001");
        for (const auto& listCode : {std::make_pair(9u, c.country), std::make_pair(10u, c.state)}) {
            // A code missing from its list would give ~0u, so this stops the test before Choose
            // gets such a position. State 0 means none is chosen and is skipped.
            if (listCode.second) {
                ASSERT_NE(~0u, FindData(addr, listCode.first, listCode.second)) << "listed";
            }
        }
        // The country comes before the state and the "other" texts, since it decides whether the
        // state list is shown. Its notification also brings the report up to date when nothing
        // more is entered.
        Choose(addr, 9, FindData(addr, 9, c.country));
        EXPECT_EQ(c.country == US, FrameIsShown(Child(addr, 10)));
        EXPECT_EQ(c.country == US, FrameIsShown(Child(addr, 8)));
        if (c.state)
            Choose(addr, 10, FindData(addr, 10, c.state));
        if (c.other)
            Set(addr, c.country == OT ? 4 : 3, c.other);
        EXPECT_EQ(c.complete ? 1 : 0, Report(addr));
        const StoreOrderRecord order = Write(0, addr);
        if (c.stateCode) {
            EXPECT_STREQ(c.stateCode, order.stateCode);
        } else {
            EXPECT_EQ(2u, wcslen(order.stateCode));
        }
        if (c.address) {
            EXPECT_STREQ(c.address, order.address);
        }
        // Checked in the 64-character case too: an address that is refused as incomplete must
        // still be written within its limit.
        EXPECT_LE(wcslen(order.address), 63u);
        // Each "other" text may reach the record only under the choice it belongs to, and the
        // field that does not apply must be empty.
        EXPECT_STREQ(c.country == OT && c.other ? c.other : L"", order.otherCountry);
        EXPECT_STREQ(c.country == US && c.state == OT && c.other ? c.other : L"", order.otherState);
        EXPECT_STREQ(L"Paris", order.city);
        EXPECT_STREQ(L"75001", order.postalCode);
        FrameDestroy(addr);
        Step();
    }
}

// Totals: rows 1 and 5 always, rows 2 to 4 only for amounts above 0; a
// purchase answer without a known currency shows no amount.
TEST_F(QvStoreCheckout, TotalsRows) {
    const struct {
        float amounts[5];
        uint32_t currency;
        // Children are not in row order. In the second case only the third amount, -2, is not
        // above 0, and only child 0 is hidden. Currency word 7 hides no row, since showing depends
        // on the amounts.
        bool shown[5];      // value children 0 to 4
    } cases[] = {
        {{9.99f, 0, 0, 0, 9.99f}, 1, {false, false, true, false, true}},
        {{9.99f, 1, -2, 0.5f, 8.49f}, 1, {false, true, true, true, true}},
        {{9.99f, 1, 2, 1, 8.49f}, 7, {true, true, true, true, true}},
    };
    // One panel serves all three cases, so a row hidden by one answer must come back with the
    // next: children 1 and 3 are hidden in the first case and shown in the second.
    const unsigned totals = Create("totals", StoreTotalsProc, {600, 400, 1000, 700}, 0x300);
    for (const auto& c : cases) {
        GcStoreFigures figures = {};
        figures.value4 = c.currency;
        // Copied as raw bytes, so both arrays must hold the same float type, with room for five in
        // the figures.
        memcpy(figures.figures, c.amounts, sizeof(c.amounts));
        FrameSendMessage(totals, 70, reinterpret_cast<uintptr_t>(&figures), 0);
        Step();
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_EQ(c.shown[i], FrameIsShown(Child(totals, i))) << i;
        // Labels are children 5 to 9, each shown or hidden together with its value.
        const unsigned labelOf[5] = {5, 6, 7, 8, 9};
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_EQ(FrameIsShown(Child(totals, i)), FrameIsShown(Child(totals, labelOf[i])));
    }
}

// The confirmation shows the whole unsigned order number.
TEST_F(QvStoreCheckout, ConfirmOrderNumberUnsigned) {
    std::vector<std::wstring> strings(80000);
    strings[34894] = L"Order %str1%";
    SetStrings(0, strings);
    const unsigned page = Create("confirm", StoreConfirmProc, {0, 0, 1024, 768}, 0x300);
    GcStoreFigures answer = {};
    // 0xFFFFFFF0 is 4294967280 unsigned, but would print as -16 if formatted as a signed number.
    answer.value3 = 0xFFFFFFF0u;
    answer.value4 = 1;
    answer.figures[0] = 5;
    FrameSendMessage(page, 70, reinterpret_cast<uintptr_t>(&answer), 0);
    EXPECT_EQ(L"Order 4294967280", TextOf(Child(page, 2)));
    // Drops what was raised while the page was set up, so that exactly the two notifications below
    // are counted. The page passes them on under its own numbers: 7 for child 0, 6 for child 1.
    m_notifications.clear();
    FrameNotify(Child(page, 0), 6, 0, 0);
    FrameNotify(Child(page, 1), 6, 0, 0);
    ASSERT_EQ(2u, m_notifications.size());
    EXPECT_EQ(7u, m_notifications[0].notifyId);
    EXPECT_EQ(6u, m_notifications[1].notifyId);
}

// The sign-in fields hold what the buffer takes, the password leaves its
// field once read, and the fields follow the chosen option.
TEST_F(QvStoreCheckout, LinkPageFieldsAndPassword) {
    const unsigned page = Create("link", StoreLinkExistingProc, {0, 0, 1024, 768}, 0x300);
    Step();
    // With neither option chosen yet, both sign-in fields are disabled.
    EXPECT_FALSE(FrameIsEnabled(Child(page, 3)));
    EXPECT_FALSE(FrameIsEnabled(Child(page, 4)));
    FrameSendMessage(Child(page, 1), CTL_BTN_MSG_SET_CHECKED, 1, 0);
    FrameNotify(Child(page, 1), CTL_BTN_NOTIFY_CHECKED, 0, 0);
    EXPECT_TRUE(FrameIsEnabled(Child(page, 3)));
    EXPECT_EQ(0, Report(page));
    // Both texts are longer than their fields: 50 characters are cut to 35 for the name, 30 to 15
    // for the password.
    Set(page, 3, std::wstring(50, L'n').c_str());
    Set(page, 4, std::wstring(30, L'p').c_str());
    EXPECT_EQ(1, Report(page));
    EXPECT_EQ(35u, Text(page, 3).size());
    EXPECT_EQ(15u, Text(page, 4).size());
    wchar_t buffer[STORE_SIGN_IN_CHARS] = {};
    // Message 71 fills one buffer with both texts, the password starting at
    // STORE_SIGN_IN_NAME_CHARS. Each part must end with its own terminator for the comparisons
    // below to hold. The same message empties the password field, so a second read would not
    // return it.
    FrameSendMessage(page, 71, 0, reinterpret_cast<uintptr_t>(buffer));
    EXPECT_EQ(std::wstring(35, L'n'), buffer);
    EXPECT_EQ(std::wstring(15, L'p'), buffer + STORE_SIGN_IN_NAME_CHARS);
    EXPECT_EQ(L"", Text(page, 4));
    // Switching to "create" greys the fields but keeps the name.
    FrameNotify(Child(page, 2), CTL_BTN_NOTIFY_CHECKED, 0, 0);
    EXPECT_FALSE(FrameIsEnabled(Child(page, 3)));
    EXPECT_EQ(35u, Text(page, 3).size());
}
