// The store's account creation pages and its phone payment page on the
// game window, fields typed by keys: the rules and their indicators, the
// age from the event context's date, the telephone filter, the account
// record in the creation request's wire order, the fields emptied when the
// store goes; the phone page from the pay-by-phone broadcast through the
// details answer, the sliding number panel and the phone purchase, its web
// links and its failed answers.
#include <winsock2.h>
#include <windows.h>

#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/rtl/rtltime.h"
#include "base/services/url.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "net/gamelib/gcconn.h"
#include "qv/main/maincli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storecheckout.h"
#include "qv/ui/store/storecreate.h"
#include "qv/ui/store/storeshopcart.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictllabeledit.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "support/testloginsrv.h"

namespace {

// Both colours are opaque, so the exact pixel comparison on the screenshot holds without any
// blending with what lies behind the image.
const uint32_t STORE_CREATE_TEST_MET = 0xFF20C040u;     // image 1 of the indicator art
const uint32_t STORE_CREATE_TEST_UNMET = 0xFFD02020u;   // image 3

// Points at the running fixture's m_opened and is null otherwise. A plain function is handed to
// UrlSetShellOpen, so it has no other way to reach the fixture.
std::vector<std::string>* s_storeCreateOpened;
// Takes the place of the shell's open call: it keeps the address and answers true, so the caller
// sees success and no browser starts.
bool StoreCreateTestOpen(const wchar_t* address) {
    if (s_storeCreateOpened) {
        std::string narrow;
        // Keeps the low byte of each character, which is exact for the ASCII addresses the tests
        // compare.
        for (const wchar_t* p = address; *p; ++p)
            narrow.push_back((char)*p);
        s_storeCreateOpened->push_back(narrow);
    }
    return true;
}

// The text an edit holds when it is destroyed.
std::vector<std::wstring>* s_storeCreateGone;
// Pushed onto an edit with FramePushClass. It reads the text before FrameDefProc passes the
// destroy message on, while the edit can still answer.
int StoreCreateGoneProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_DESTROY && s_storeCreateGone) {
        // The preset "?" is not empty, so a read that fills nothing cannot pass for an emptied
        // field.
        wchar_t text[64] = L"?";
        CtlEditGetText(hdr->frameId, 64, text);
        s_storeCreateGone->push_back(text);
    }
    return FrameDefProc(hdr, param1, param2);
}

// Fixture for the pages created alone, without store or server. It supplies the strings, the
// indicator art and a log queue, and its helpers act as the player would and read back what the
// page shows and reports.
class QvStoreCreatePages : public ScreenTest {
protected:
    // Set in the constructor because ScreenTest::SetUp runs later. The count matches the string
    // vectors below, whose highest id in use is 78153.
    QvStoreCreatePages() { m_stringsPerFile = 80000; }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal assertion leaves just the function it stands in, so a failed base set-up has to
        // be noticed here before going on.
        if (HasFatalFailure())
            return;
        m_log = LogQueueOpen(0);
        // The index is the string id; ids that are not filled in stay empty.
        std::vector<std::wstring> strings(80000);
        strings[4] = L"%num1%";
        strings[8] = L"%str1%";
        strings[79] = L"(choose)";
        // The 196 country names take the ids 203 to 398. The language test fills the same range
        // for its second language.
        for (unsigned i = 0; i < 196; ++i)
            strings[203 + i] = L"Country " + std::to_wstring(i);
        const struct {
            unsigned id;
            const wchar_t* text;
        } texts[] = {
            {34867, L"First name"}, {34868, L"Last name"}, {34872, L"Address"}, {36095, L"City"},
            {34887, L"Postal code"}, {40399, L"Other state"}, {34874, L"Telephone"}, {34876, L"E-mail"},
            {36097, L"Country"}, {34871, L"Born"}, {40398, L"You must be 13 or older."}, {34873, L"New store account"},
            {34875, L"Newsletter"}, {36096, L"State"}, {420, L"Yes"}, {421, L"No"},
            {41043, L"Your name"}, {44248, L"13 or older"}, {41046, L"Your address"}, {41045, L"A telephone number"},
            {41044, L"An e-mail address"}, {34877, L"Account name"}, {34878, L"Password"}, {36098, L"Repeat"},
            {34869, L"Question"}, {34870, L"Answer"}, {40397, L"Send me offers"}, {36300, L"Account name"},
            {36301, L"Password"}, {36302, L"Question and answer"}, {31, L"Submit"}, {77599, L"Call %str1%"},
            {63437, L"<a=1>Rates</a>"}, {68152, L"<a=1>Terms</a>"}, {63436, L"<a=1>Help</a>"},
            {63046, L"Charged to your telephone bill"}, {78153, L"Enter your number"}, {41250, L"Please wait"},
            {33142, L"$%str1%"},
        };
        for (const auto& t : texts)
            strings[t.id] = t.text;
        SetStrings(0, strings);
        // The indicator art: image 1 (met) green, image 3 (not met) red.
        ASSERT_TRUE(TestWriteCellArt(STORE_REQUIREMENT_ART, 64, 64, 32, 32, [](unsigned cell) {
            // A 64 by 64 sheet of 32 by 32 cells has four images, 0 to 3. The grey of the other
            // two matches neither test colour, so a wrong image fails the pixel check.
            return cell == STORE_REQUIREMENT_IMAGE_MET     ? STORE_CREATE_TEST_MET
                   : cell == STORE_REQUIREMENT_IMAGE_UNMET ? STORE_CREATE_TEST_UNMET
                                                           : 0xFF808080u;
        }));
    }
    void TearDown() override {
        // Cleared before the frames go down: a probe still on an edit would otherwise write into a
        // test's local vector that no longer exists.
        s_storeCreateGone = nullptr;
        // Null when the base set-up failed before the queue was opened.
        if (m_log)
            LogQueueClose(m_log);
        ScreenTest::TearDown();
    }

    // The event context's date becomes (year, month, day), noon UTC.  The
    // context's time only moves forward; whole spans of 2^32 ms leave its
    // millisecond counter where it was.
    void SetToday(unsigned year, unsigned month, unsigned day) {
        SYSTEMTIME st = {};
        st.wYear = (WORD)year, st.wMonth = (WORD)month, st.wDay = (WORD)day, st.wHour = 12;
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
        // A FILETIME counts units of 100 ns, split into two 32-bit halves.
        const uint64_t target = (uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
        const uint64_t now = TimeGetFileTime();
        // Guards the unsigned subtraction below, which would wrap to a huge span if the target
        // were not in the future.
        ASSERT_GT(target, now);
        // 10000 units of 100 ns make one millisecond.
        uint64_t ms = (target - now) / 10000;
        // A span of 2^32 ms does not fit the unsigned argument, so it is advanced as two halves of
        // 2^31. For example 100 days are 8640000000 ms: two spans take 8589934592 and leave
        // 50065408 for the last call.
        for (; ms >= (1ull << 32); ms -= 1ull << 32) {
            TimeAdvance(0x80000000u);
            TimeAdvance(0x80000000u);
        }
        TimeAdvance((unsigned)ms);
    }
    unsigned Child(unsigned frame, unsigned child) { return FrameGetChild(frame, child); }
    // Clicks into a labelled edit's box and types the text.
    void TypeInto(unsigned labelled, const wchar_t* text) {
        ASSERT_NE(0u, labelled);
        const unsigned box = FrameGetChild(labelled, UI_CTL_LABELEDIT_CHILD_EDIT);
        // The click goes to a place on the screen, so a hidden field would fail in a confusing way
        // later; this stops the helper at once.
        ASSERT_TRUE(FrameIsShown(labelled));
        Click(box);
        Step();
        ASSERT_TRUE(FrameHasFocus(box)) << "the click gives the box the focus";
        Type(text);
        Step();
    }
    // Empties a field as the player's deleting does: the text goes, the
    // field reports the change.
    void Clear(unsigned labelled) {
        // The notification is sent by hand after the text is set, so that the page applies its
        // rules to the now empty field.
        FrameSendMessage(labelled, CTL_EDIT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(L""), 0);
        FrameNotify(labelled, CTL_EDIT_NOTIFY_CHANGED, 0, 0);
    }
    std::wstring Text(unsigned edit) {
        // Starts empty, so an edit that writes nothing reads as an empty text.
        wchar_t text[300] = L"";
        FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, 300, reinterpret_cast<uintptr_t>(text));
        return text;
    }
    // A drop list's choice by the player: selection and its notification.
    void Choose(unsigned list, unsigned index) {
        ASSERT_NE(0u, list);
        // Checks the index against the list as it stands now, since the page may have rebuilt it
        // after an earlier choice.
        ASSERT_LT(index, CtlDropListGetCount(list));
        CtlDropListSetSelection(list, index);
        FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, index, 0);
    }
    // Returns the index of the first entry that carries the data, or ~0u when there is none;
    // ChooseCode asserts on that value before it selects.
    unsigned FindData(unsigned list, uint32_t data) {
        for (unsigned i = 0; i < CtlDropListGetCount(list); ++i)
            if (CtlDropListGetItemData(list, i) == data)
                return i;
        return ~0u;
    }
    // Serves the country list and the state list alike, as both carry packed two-letter codes as
    // item data.
    void ChooseCode(unsigned list, const char* code) {
        const unsigned index = FindData(list, StoreCountryCodePack(code));
        ASSERT_NE(~0u, index) << code;
        Choose(list, index);
    }
    // The image an indicator shows.
    int Image(unsigned indicator) {
        // -7 is no image index, so a message that goes unanswered fails the comparisons with 1 and
        // 3.
        int32_t index = -7;
        FrameSendMessage(Child(indicator, STORE_REQUIREMENT_CHILD_IMAGE), CTL_IMGLIST_MSG_GET_INDEX, 0,
                         reinterpret_cast<uintptr_t>(&index));
        return index;
    }
    // The last report (notification 6) of the frame: -1 when none.
    int Report(unsigned frame) {
        // Searches from the newest notification back. The value is 1 when the page is complete and
        // 0 when it is not, so -1 stays distinct as "never reported".
        for (auto it = m_notifications.rbegin(); it != m_notifications.rend(); ++it)
            if (it->frameId == frame && it->notifyId == 6)
                return (int)it->value1;
        return -1;
    }
    // Counts the reports so far. Comparing two counts shows that a step caused no report, which
    // the last value alone could not tell.
    unsigned Reports(unsigned frame) {
        unsigned count = 0;
        for (const auto& n : m_notifications)
            count += n.frameId == frame && n.notifyId == 6;
        return count;
    }
    // Reading takes the lines out of the queue, so they are kept in m_lines and a later call can
    // still find what an earlier one read. The kept lines last for the whole test.
    bool LogSaw(const std::wstring& text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_log, &severity))
            m_lines.push_back(line);
        for (const std::wstring& line : m_lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }

    // Opened in SetUp once the base fixture is up, closed in TearDown before the base goes.
    LogQueue* m_log = nullptr;
    std::vector<std::wstring> m_lines;
};

}  // namespace

TEST(StoreCreateRules, AgeOnTheDay) {
    // Today is 2025-06-15 throughout. The birthday itself counts (13), the day after it does not
    // (12). 31 May passes although 31 is greater than 15, and 1 July fails although 1 is smaller,
    // so the month is compared before the day. 2011-12-31 gives 14 less 1, and a birth in the
    // future gives 0 rather than a wrapped number.
    const struct {
        unsigned birth[3];
        unsigned age;
    } cases[] = {
        {{2012, 6, 15}, 13}, {{2012, 6, 16}, 12}, {{2012, 5, 31}, 13}, {{2012, 7, 1}, 12},
        {{2011, 12, 31}, 13}, {{2025, 6, 15}, 0},  {{2026, 1, 1}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.age, StoreCreateAge(2025, 6, 15, c.birth[0], c.birth[1], c.birth[2]))
            << c.birth[0] << "-" << c.birth[1] << "-" << c.birth[2];
}

// Looks up the addresses without any frame. Tables 0, 1 and 2 hold the rates, terms and help
// pages, and country 0 and 1 select the "intl" and "de" addresses. Several products may share an
// address, as 37 and 42 do.
TEST(StorePhoneLinks, EntryByProductCountryAndOption) {
    const struct {
        unsigned table, product, country, option;
        const char* address;    // null: nothing to open
    } cases[] = {
        {0, 19, 0, 1, "https://store.halcyra.com/phone/rates/intl/1"},
        {1, 37, 0, 1, "https://store.halcyra.com/phone/terms/intl/0"},
        {1, 42, 0, 1, "https://store.halcyra.com/phone/terms/intl/0"},
        {2, 55, 0, 1, "https://store.halcyra.com/phone/help/intl/2"},
        {0, 53, 1, 1, "https://store.halcyra.com/phone/rates/de/7"},     // entry 16 + c for "DE"
        {1, 49, 1, 0, "https://store.halcyra.com/phone/terms/de/3"},
        {2, 50, 1, 1, nullptr},                                          // an empty entry
        {0, 51, 0, 0, nullptr},                                          // option 0's entries are empty
        {0, 0, 0, 1, nullptr},                                           // products outside the table
        {0, 54, 0, 1, nullptr},
        {0, 100, 1, 1, nullptr},
        {3, 19, 0, 1, nullptr},
    };
    for (const auto& c : cases) {
        // The result must be a null pointer where nothing is to be opened; an empty string would
        // fail the check.
        const char* address = StorePhoneLinkAddress(c.table, c.product, c.country, c.option);
        if (c.address)
            EXPECT_STREQ(c.address, address) << c.table << " " << c.product;
        else
            EXPECT_EQ(nullptr, address) << c.table << " " << c.product;
    }
}

// CreateNew on 2025-06-15: the year list ends at 2012; the five rules and
// their indicators by typed keys and chosen lists; the record.
TEST_F(QvStoreCreatePages, NewPageRulesIndicatorsAndRecord) {
    // The date is set before the page is created, because the year list checked below depends on
    // it: 2025 less 13 is 2012.
    SetToday(2025, 6, 15);
    const unsigned page = Create("new", StoreCreateNewProc, {0, 0, 1024, 768}, 0x300);
    Step();
    // Children 23 to 27 show the rules for the names, the birth date, the address, the telephone
    // and the e-mail address, in that order.
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(3, Image(Child(page, 23 + i))) << "not met at creation";
    EXPECT_EQ(0, Report(page));
    const unsigned months = Child(page, 2), days = Child(page, 3), years = Child(page, 4);
    // 1900 to 2012 inclusive makes 113 entries, so the last index is 112.
    ASSERT_EQ(113u, CtlDropListGetCount(years));
    EXPECT_EQ(1900u, CtlDropListGetItemData(years, 0));
    EXPECT_EQ(2012u, CtlDropListGetItemData(years, 112));
    // No date is preselected; the age rule cannot be met until the player has chosen all three
    // parts.
    for (unsigned list : {months, days, years})
        EXPECT_EQ((unsigned)CTL_DROPLIST_INDEX_NULL, CtlDropListGetSelection(list));
    // The state list stays hidden until the country is the United States.
    EXPECT_FALSE(FrameIsShown(Child(page, 5)));

    // One name alone leaves the rule unmet; the indicator turns with the second.
    TypeInto(Child(page, 8), L"Ada");
    EXPECT_EQ(3, Image(Child(page, 23)));
    TypeInto(Child(page, 9), L"Lovelace");
    EXPECT_EQ(1, Image(Child(page, 23)));

    // Repeats the edge dates of the age test through the lists. The last row stays chosen, and the
    // record read further down is checked against it.
    const struct {
        unsigned year, month, day;
        bool met;
    } births[] = {
        {2012, 6, 16, false}, {2012, 6, 15, true}, {2012, 7, 1, false}, {2012, 5, 31, true}, {1900, 1, 1, true},
    };
    Choose(months, 0);
    EXPECT_EQ(3, Image(Child(page, 24))) << "the day and year are missing";
    for (const auto& b : births) {
        // List indices start at 0: the year 2012 is index 112, June is 5 and the 15th is 14. The
        // day comes last, so its index is checked against the day list as it stands for that year
        // and month; 31 May needs index 30.
        Choose(years, b.year - 1900);
        Choose(months, b.month - 1);
        Choose(days, b.day - 1);
        EXPECT_EQ(b.met ? 1 : 3, Image(Child(page, 24))) << b.year << "-" << b.month << "-" << b.day;
    }

    // The filter drops letters other than x and the full stops, but keeps spaces, signs, brackets
    // and slashes. The rule counts digits alone: eight are too few, nine are enough. In the last
    // row "call" and the stops vanish and the space stays, which gives " 123456789" with its
    // leading space; the record repeats it.
    const struct {
        const wchar_t* typed;
        const wchar_t* kept;
        bool met;
    } phones[] = {
        {L"+1 (555) 123-4567", L"+1 (555) 123-4567", true},     // 11 digits
        {L"555-12ab", L"555-12", false},                         // 5 digits
        {L"0x12\\34/56 X789", L"0x12\\34/56 X789", true},       // 9 digits and every other allowed character
        {L"12 345 678", L"12 345 678", false},                   // 8 digits
        {L"call 1.2.3.4.5.6.7.8.9", L" 123456789", true},
    };
    const unsigned phone = Child(page, 15);
    for (const auto& p : phones) {
        Clear(phone);
        TypeInto(phone, p.typed);
        EXPECT_EQ(p.kept, Text(phone)) << "typed " << p.typed;
        EXPECT_EQ(p.met ? 1 : 3, Image(Child(page, 26)));
    }

    TypeInto(Child(page, 16), L"buyer");
    EXPECT_EQ(3, Image(Child(page, 27)));
    TypeInto(Child(page, 16), L"@example.com");
    EXPECT_EQ(1, Image(Child(page, 27)));

    // The address: a country other than "__", and for the US with the
    // state "Ot" the other state.
    TypeInto(Child(page, 10), L"1 Main St");
    // Child 11, the second address line, is left empty throughout; the rule is met without it and
    // the record carries it as an empty text.
    TypeInto(Child(page, 12), L"Springfield");
    TypeInto(Child(page, 13), L"12345");
    EXPECT_EQ(3, Image(Child(page, 25))) << "no country chosen";
    ChooseCode(Child(page, 1), "US");
    EXPECT_TRUE(FrameIsShown(Child(page, 5)));
    EXPECT_TRUE(FrameIsShown(Child(page, 22)));
    // Choosing the country completes the address while the other state is not yet asked for. The
    // state "Ot" shows child 14 and makes its text part of the rule, so the indicator falls back
    // to 3.
    EXPECT_EQ(1, Image(Child(page, 25)));
    ChooseCode(Child(page, 5), "Ot");
    EXPECT_TRUE(FrameIsShown(Child(page, 14)));
    EXPECT_EQ(3, Image(Child(page, 25)));
    EXPECT_EQ(0, Report(page));

    // Met and unmet indicators, in their colours.
    Step();
    // Taken at a moment when the names are met and the address is not, so one picture holds both
    // colours.
    const std::vector<uint32_t> screen = Screen();
    ASSERT_TRUE(SaveScreen(screen, "store_create.bmp"));
    const FramePointF met = CentreOf(Child(Child(page, 23), STORE_REQUIREMENT_CHILD_IMAGE));
    const FramePointF unmet = CentreOf(Child(Child(page, 25), STORE_REQUIREMENT_CHILD_IMAGE));
    EXPECT_EQ(STORE_CREATE_TEST_MET, PixelAt(screen, met.x, met.y));
    EXPECT_EQ(STORE_CREATE_TEST_UNMET, PixelAt(screen, unmet.x, unmet.y));

    TypeInto(Child(page, 14), L"Guam");
    EXPECT_EQ(1, Image(Child(page, 25)));
    // All five rules hold for the first time here; one bit for each of them adds up to 1 + 2 + 4 +
    // 8 + 16 = 31.
    EXPECT_EQ(1, Report(page)) << "complete at 31";
    // Child 6 feeds the record's optionChecked. It is checked by message, after completion, and no
    // rule depends on it.
    FrameSendMessage(Child(page, 6), CTL_BTN_MSG_SET_CHECKED, 1, 0);

    // Zeroed first, because the page writes its own fields and leaves the rest alone. That is what
    // lets both creation pages fill the same record in turn.
    StoreAccountRecord record = {};
    FrameSendMessage(page, 70, 0, reinterpret_cast<uintptr_t>(&record));
    EXPECT_EQ(1900u, record.birthYear);
    EXPECT_EQ(1u, record.birthMonth);
    EXPECT_EQ(1u, record.birthDay);
    EXPECT_EQ(1u, record.optionChecked);
    EXPECT_STREQ(L"Ada", record.name1);
    EXPECT_STREQ(L"Lovelace", record.name2);
    EXPECT_STREQ(L"1 Main St", record.address1);
    EXPECT_STREQ(L"", record.address2);
    EXPECT_STREQ(L"Springfield", record.city);
    EXPECT_STREQ(L"Ot", record.stateCode);
    EXPECT_STREQ(L"Guam", record.otherState);
    EXPECT_STREQ(L"US", record.countryCode);
    EXPECT_STREQ(L"", record.otherCountry);
    EXPECT_STREQ(L"12345", record.postalCode);
    EXPECT_STREQ(L" 123456789", record.telephone);
    EXPECT_STREQ(L"buyer@example.com", record.furtherName);
    EXPECT_EQ(0u, record.accountName[0]) << "CreateLogin's fields stay as zeroed";

    // Another country: the state code "Ot", no other state, the state list
    // hidden again.
    ChooseCode(Child(page, 1), "FR");
    EXPECT_FALSE(FrameIsShown(Child(page, 5)));
    EXPECT_FALSE(FrameIsShown(Child(page, 14)));
    EXPECT_EQ(1, Report(page));
    // "Guam" was typed into child 14 earlier, yet the record must hold no other state: the country
    // decides whether that text counts.
    StoreAccountRecord other = {};
    FrameSendMessage(page, 70, 0, reinterpret_cast<uintptr_t>(&other));
    EXPECT_STREQ(L"Ot", other.stateCode);
    EXPECT_STREQ(L"", other.otherState);
    EXPECT_STREQ(L"FR", other.countryCode);
}

// A language change rebuilds the country list: a chosen country is chosen
// again (the list without its "__" entry); with none chosen the list keeps
// "__" selected rather than showing a country the address rule does not
// count.
TEST_F(QvStoreCreatePages, LanguageChangeKeepsTheChosenCountry) {
    // The texts of the second language, registered before the page exists. The ids are those of
    // the first language, so the same country has another name but the same code.
    std::vector<std::wstring> strings(80000);
    strings[79] = L"(aucun)";
    for (unsigned i = 0; i < 196; ++i)
        strings[203 + i] = L"Pays " + std::to_wstring(i);
    SetStrings(1, strings);
    const unsigned page = Create("new", StoreCreateNewProc, {0, 0, 1024, 768}, 0x300);
    Step();
    const unsigned countries = Child(page, 1);
    SetLanguage(1);
    Step();
    // 196 countries and the "__" entry. The selection is compared by its code, since its index can
    // move when the list is rebuilt.
    ASSERT_EQ(197u, CtlDropListGetCount(countries));
    EXPECT_EQ(StoreCountryCodePack("__"), CtlDropListGetItemData(countries, CtlDropListGetSelection(countries)));

    ChooseCode(countries, "FR");
    SetLanguage(0);
    Step();
    // One entry fewer than before: once a country has been chosen, the rebuilt list leaves "__"
    // out.
    EXPECT_EQ(196u, CtlDropListGetCount(countries));
    EXPECT_EQ(StoreCountryCodePack("FR"), CtlDropListGetItemData(countries, CtlDropListGetSelection(countries)));
}

// CreateLogin's rules: the account name, the password (the repeat compared
// exactly) and the two texts; while the page is disabled neither the
// indicators nor the store frame hear of a change.
TEST_F(QvStoreCreatePages, LoginPageRulesReportOnlyWhileEnabled) {
    const unsigned page = Create("login", StoreCreateLoginProc, {0, 0, 1024, 768}, 0x300);
    Step();
    // Children 11, 12 and 13 show the rules for the account name, the password with its repeat,
    // and the two texts.
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(3, Image(Child(page, 11 + i)));
    EXPECT_EQ(0, Report(page));

    // A name needs five characters and a letter at its start: "abcd" is one short, and "1abcd" is
    // long enough but begins with a digit.
    const struct {
        const wchar_t* name;
        bool met;
    } names[] = {{L"abcd", false}, {L"1abcd", false}, {L"abcde", true}, {L"Zx123", true}};
    for (const auto& n : names) {
        Clear(Child(page, 2));
        TypeInto(Child(page, 2), n.name);
        EXPECT_EQ(n.met ? 1 : 3, Image(Child(page, 11))) << n.name;
    }

    // Each refused row breaks one part of the rule while the others hold as far as possible, so a
    // failure points at that part. The last row is accepted and stays in the fields for the record
    // check at the end.
    const struct {
        const wchar_t* password;
        const wchar_t* repeated;
        bool met;
    } passwords[] = {
        {L"Secret12", L"Secret12", true},
        {L"Secret12", L"secret12", false},      // differs only in case: not the same password
        {L"Secret12", L"SECRET12", false},
        {L"Secretab", L"Secretab", false},      // no character that is not a letter
        {L"1ecret12", L"1ecret12", false},      // does not begin with a letter
        {L"Sec1", L"Sec1", false},              // too short
        {L"abcdefg1", L"abcdefg1", true},
    };
    for (const auto& p : passwords) {
        // Both fields are emptied before either is typed into, as typing adds to the text of the
        // row before.
        Clear(Child(page, 3));
        Clear(Child(page, 4));
        TypeInto(Child(page, 3), p.password);
        TypeInto(Child(page, 4), p.repeated);
        EXPECT_EQ(p.met ? 1 : 3, Image(Child(page, 12)));
    }

    // Two characters are too few for the first text and three are enough, while a single character
    // does for the second.
    TypeInto(Child(page, 5), L"ab");
    TypeInto(Child(page, 6), L"x");
    EXPECT_EQ(3, Image(Child(page, 13)));
    Clear(Child(page, 5));
    TypeInto(Child(page, 5), L"abc");
    EXPECT_EQ(1, Image(Child(page, 13)));
    EXPECT_EQ(1, Report(page));

    // Disabled: the rule word changes silently.
    FrameEnable(page, 0);
    // Counted after the page has been disabled, so a report caused by the disabling itself would
    // not be mistaken for one caused by the change.
    const unsigned before = Reports(page);
    // The second text is now empty and its rule broken, but the indicator still shows the old
    // state because the page is disabled.
    Clear(Child(page, 6));
    EXPECT_EQ(before, Reports(page));
    EXPECT_EQ(1, Image(Child(page, 13)));
    FrameEnable(page, 1);
    EXPECT_EQ(before, Reports(page)) << "nothing on enabling";
    // Enabling does not catch up on its own; a change does. "abcdef" is a valid account name, so
    // the report of 0 can come only from the text emptied while the page was disabled.
    FrameSendMessage(Child(page, 2), CTL_EDIT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(L"abcdef"), 0);
    FrameNotify(Child(page, 2), CTL_EDIT_NOTIFY_CHANGED, 0, 0);
    EXPECT_EQ(0, Report(page)) << "the next change while enabled reports the emptied text";
    EXPECT_EQ(3, Image(Child(page, 13)));

    TypeInto(Child(page, 6), L"y");
    FrameSendMessage(Child(page, 1), CTL_BTN_MSG_SET_CHECKED, 1, 0);
    // Filled through the same message 70 as on the other page, here with the login fields, while
    // the birth date stays zero.
    StoreAccountRecord record = {};
    FrameSendMessage(page, 70, 0, reinterpret_cast<uintptr_t>(&record));
    EXPECT_STREQ(L"abcdef", record.accountName);
    EXPECT_STREQ(L"abcdefg1", record.password);
    EXPECT_STREQ(L"abc", record.text5);
    EXPECT_STREQ(L"y", record.text6);
    EXPECT_EQ(1u, record.checkChecked);
    EXPECT_EQ(0u, record.birthYear) << "CreateNew's fields stay as zeroed";
}

// ---- through the store frame and the test login server ----

namespace {

const uint32_t STORE_CREATE_TEST_OPEN = 0x5150;
const unsigned STORE_CREATE_TEST_NOTIFY_OPEN = 10;
// A product inside the link table, used for the purchase and for the failed answers.
const unsigned STORE_CREATE_TEST_PHONE_PRODUCT = 19;

// The listener is a plain frame procedure without access to the fixture, so it reaches the list
// and the server through these two. TearDown clears them before the objects go.
std::vector<unsigned>* s_storeCreateSending;
TestLoginServer* s_storeCreateServer;
// Notes at each phone broadcast how many purchases (message 51) the server had received by then. A
// 0 proves that the broadcast came before the purchase.
int StoreCreateListenerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == STORE_MSG_PHONE_SENDING && s_storeCreateSending && s_storeCreateServer) {
        // What the server had of phone purchases when the broadcast went out.
        s_storeCreateSending->push_back(s_storeCreateServer->Count(51));
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Runs the whole game window against a login server in the test process. Pages are reached as a
// player reaches them, and what the client sent is read from the server.
class QvStoreCreateFlow : public QvStoreCreatePages {
protected:
    void SetUp() override {
        QvStoreCreatePages::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        InstallReset();
        InstallInit(nullptr, GUID{});
        MainCliStartRecord record = {};
        UiSetStartRecord(&record);
        // The mission context is global, so a copy is kept here and written back in TearDown for
        // the tests that follow.
        m_mission = *MissionCliGetContext();
        m_server.reset(new TestLoginServer);
        // The login state and any connection from an earlier test go first; the new server must be
        // named before GcStartup connects.
        GcAuthResetForTests();
        GcDisconnect();
        GcSetAuthServer(m_server->Address().c_str());
        m_server->ScriptWelcome(0x1234567, 0);
        m_script.items = TestShopCatalogue(78);
        m_script.amounts[0] = 9.99f;
        m_script.amounts[4] = 9.99f;
        m_script.orderNumber = 77;
        m_server->ScriptShop(m_script);
        ASSERT_TRUE(GcStartup(6112));
        ASSERT_TRUE(Until([] { return GcIsAuthConnected() == 0; }));
        // Flags and features start empty, whatever an earlier test left behind.
        const uint32_t none[2] = {0, 0};
        GcAccountSetFlags(none, none, 0);
        GcAccountSetFeatures(0, nullptr);
        // The store's overlay art: clear, so that the pages show.
        ASSERT_TRUE(TestWriteCellArt(200556, 256, 256, 256, 256, [](unsigned) { return 0x00000000u; }));
        // The listener registers before the game window exists, so it misses no broadcast of the
        // store.
        m_listener = Create("Listener", StoreCreateListenerProc, {0, 0, 1, 1});
        FrameRegisterMessage(m_listener, STORE_MSG_PHONE_SENDING);
        s_storeCreateSending = &m_sending;
        s_storeCreateServer = m_server.get();
        s_storeCreateOpened = &m_opened;
        // In place before the game window is created, so no link in these tests can reach a real
        // browser.
        UrlSetShellOpen(StoreCreateTestOpen);
        m_game = Create("Game", UiGameProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    }
    void TearDown() override {
        // The order matters: the hook goes before the list it writes to, the window goes while the
        // network library is still up, and the library shuts down before its server is destroyed.
        UrlSetShellOpen(nullptr);
        s_storeCreateOpened = nullptr;
        s_storeCreateSending = nullptr;
        s_storeCreateServer = nullptr;
        // The window is missing when set-up stopped early.
        if (m_game && FrameIsValid(m_game))
            FrameDestroy(m_game);
        GcShutdown();
        ParamSetFlag(PARAM_FLAG_FQDN, 0);
        m_server.reset();
        *MissionCliGetContext() = m_mission;
        InstallReset();
        QvStoreCreatePages::TearDown();
    }
    // Runs the frames until the condition holds. The limit counts stepped time, not the clock:
    // 8000 ms are 400 turns of 20 ms. The short Sleep gives the server's thread a chance to
    // answer, and the condition is tested once more after the last turn.
    bool Until(const std::function<bool()>& cond, unsigned ms = 8000) {
        for (unsigned waited = 0; waited < ms; waited += 20) {
            if (cond())
                return true;
            Step(20);
            Sleep(1);
        }
        return cond();
    }
    // Changes to m_script reach the server only through this call, so tests edit the script first
    // and then call it.
    void Script() { m_server->ScriptShop(m_script); }
    unsigned Store() const { return FrameGetChild(m_game, UI_GAME_CHILD_STORE); }
    unsigned Page(unsigned child) const { return Store() ? FrameGetChild(Store(), child) : 0; }
    // Despite the name this asks whether the page exists and is enabled, not whether it is
    // visible. A page that waits for an answer is therefore not yet "shown".
    bool Shown(unsigned child) { return Page(child) && FrameIsEnabled(Page(child)); }
    // Asks by broadcast, and returns null when nothing answers, as when no store is open.
    CStoreShopCart* Cart() {
        CStoreShopCart* cart = nullptr;
        FrameBroadcastMessage(STORE_MSG_GET_CART, 0, (uintptr_t)&cart);
        return cart;
    }
    // Opens the store with a notification in the name of the pregame child, and tells whether the
    // start page was enabled within the time limit.
    bool OpenToStartPage() {
        const uint32_t request[3] = {STORE_CREATE_TEST_OPEN, 0, 0};
        FrameNotify(FrameGetChild(m_game, UI_GAME_CHILD_PREGAME), STORE_CREATE_TEST_NOTIFY_OPEN, (uintptr_t)request,
                    0);
        return Until([this] { return Shown(STORE_CHILD_START_PAGE); });
    }
    // The pages where the store's forms put them (the test archive holds
    // no forms).
    void PlacePages() {
        const float w = (float)WIDTH, h = (float)HEIGHT;
        // Pages that do not exist yet are skipped, which is why Settle places them anew after each
        // change of page. Positions count from the bottom left corner.
        auto place = [&](unsigned child, float x, float y, float pw, float ph) {
            if (const unsigned page = Page(child)) {
                const FramePointF at = {x, y};
                const FrameSizeF size = {pw, ph};
                FrameSetPlacementEx(page, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
            }
        };
        place(STORE_CHILD_LINK_EXISTING, 100, 100, w - 200, h - 200);
        // The page begins at height 60 and the buttons end at 10 + 40 = 50, so a click on a button
        // cannot land on the page. The two "next" buttons share one place.
        place(STORE_CHILD_CREATE_NEW, 100, 60, w - 200, h - 80);
        place(STORE_CHILD_CREATE_LOGIN, 100, 60, w - 200, h - 80);
        // The phone page fills the window; the check of the centred panel relies on this.
        place(STORE_CHILD_PHONE_PAYMENT, 0, 0, w, h);
        place(STORE_CHILD_BTN_NEXT, w - 180, 10, 160, 40);
        place(STORE_CHILD_NEW_NEXT, w - 180, 10, 160, 40);
        place(STORE_CHILD_BTN_PREV, 20, 10, 160, 40);
    }
    // Places the pages before it steps, so that clicks afterwards hit the new positions. The
    // default of 40 frames of 16 ms gives slides 640 ms to finish.
    void Settle(unsigned frames = 40) {
        PlacePages();
        for (unsigned i = 0; i < frames; ++i)
            Step(16);
    }

    std::unique_ptr<TestLoginServer> m_server;
    TestShopScript m_script;
    unsigned m_game = 0, m_listener = 0;
    MissionClientContext m_mission;
    // Written by the listener and by the open hook through the static pointers, so both must live
    // until TearDown has cleared those.
    std::vector<unsigned> m_sending;
    std::vector<std::string> m_opened;
};

// The text of a field of the creation request: fields of 64, 16, 256, 32,
// 28, 28, 32, 32, 28, 4, 32, 4, 28, 12, 20 and 64 characters after the
// transaction and the five values.
std::wstring StoreCreateSentText(const TestLoginMsg& msg, unsigned field) {
    // The lengths count characters of two bytes. The texts begin at 28, after five values of four
    // bytes at 8 to 24. Field 2, for example, starts at 28 + 2 * (64 + 16) = 188.
    static const unsigned chars[16] = {64, 16, 256, 32, 28, 28, 32, 32, 28, 4, 32, 4, 28, 12, 20, 64};
    unsigned offset = 28;
    for (unsigned i = 0; i < field; ++i)
        offset += 2 * chars[i];
    return msg.Text(offset);
}

}  // namespace

// Without a store account: the link page's "create", CreateNew, CreateLogin
// and NewNext send the creation request with the record's fields in the
// wire order (the check button fifth of the values); the typed details go
// with the store.
TEST_F(QvStoreCreateFlow, AccountCreatedFromBothPages) {
    // With this answer to the opening of the shop the checkout leads to the page for linking an
    // account, where the creation starts.
    m_script.openError = 176;
    Script();
    ASSERT_TRUE(OpenToStartPage());
    // An item is put into the cart before the checkout is asked for.
    StoreCartAdd(Cart(), 0);
    Step();
    FrameNotify(Page(STORE_CHILD_NAV_BAR), 70, 0, 0);
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_LINK_EXISTING); }));
    Settle();
    const unsigned link = Page(STORE_CHILD_LINK_EXISTING);
    Click(Child(link, 2));
    Settle(10);
    ASSERT_TRUE(FrameIsEnabled(Page(STORE_CHILD_BTN_NEXT)));
    Click(Page(STORE_CHILD_BTN_NEXT));
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_CREATE_NEW); }));
    Settle();

    const unsigned page = Page(STORE_CHILD_CREATE_NEW);
    TypeInto(Child(page, 8), L"Ada");
    TypeInto(Child(page, 9), L"Lovelace");
    // The lists count from 0 and the request from 1 or the year itself: index 11 goes out as 12,
    // index 9 as 10 and index 100 as 2000.
    Choose(Child(page, 2), 11);             // December
    Choose(Child(page, 3), 9);              // the 10th
    Choose(Child(page, 4), 2000 - 1900);
    TypeInto(Child(page, 10), L"12 Queen Street");
    TypeInto(Child(page, 12), L"London");
    TypeInto(Child(page, 13), L"W1 1AA");
    ChooseCode(Child(page, 1), "GB");
    TypeInto(Child(page, 15), L"+44 20 7946 0000");
    TypeInto(Child(page, 16), L"ada@example.com");
    // Child 7 is clicked and child 6 is not, so the request's fourth value must be 0.
    Click(Child(page, 7));
    Settle(10);
    ASSERT_TRUE(FrameIsEnabled(Page(STORE_CHILD_BTN_NEXT))) << "CreateNew is complete";
    Click(Page(STORE_CHILD_BTN_NEXT));
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_CREATE_LOGIN); }));
    Settle();

    const unsigned login = Page(STORE_CHILD_CREATE_LOGIN);
    ASSERT_TRUE(Page(STORE_CHILD_NEW_NEXT));
    EXPECT_FALSE(FrameIsEnabled(Page(STORE_CHILD_NEW_NEXT)));
    TypeInto(Child(login, 2), L"ada1815");
    TypeInto(Child(login, 3), L"Engine42");
    TypeInto(Child(login, 4), L"Engine42");
    TypeInto(Child(login, 5), L"First pet");
    TypeInto(Child(login, 6), L"Cat");
    Click(Child(login, 1));
    Settle(10);
    ASSERT_TRUE(FrameIsEnabled(Page(STORE_CHILD_NEW_NEXT)));
    // Emptied right before the click, so the message 31 found below is the one this click sent.
    m_server->ClearMessages();
    Click(Page(STORE_CHILD_NEW_NEXT));
    ASSERT_TRUE(Until([&] { return m_server->Has(31); }));
    const TestLoginMsg sent = m_server->Last(31);
    EXPECT_EQ(2000u, sent.U32(8));
    EXPECT_EQ(12u, sent.U32(12));
    EXPECT_EQ(10u, sent.U32(16));
    EXPECT_EQ(0u, sent.U32(20)) << "option button 6 was not chosen";
    EXPECT_EQ(1u, sent.U32(24)) << "the check button is the fifth value";
    // In wire order, with the login page's four texts first. Outside the United States the state
    // code goes out as "Ot" with no other state; the second address line and the other country are
    // empty.
    const wchar_t* expected[16] = {L"ada1815", L"Engine42", L"First pet", L"Cat", L"Ada", L"Lovelace",
                                   L"12 Queen Street", L"", L"London", L"Ot", L"", L"GB", L"", L"W1 1AA",
                                   L"+44 20 7946 0000", L"ada@example.com"};
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], StoreCreateSentText(sent, i)) << "text " << i;
    // The password has been typed and sent by now, and no line of the log may contain it.
    EXPECT_FALSE(LogSaw(L"Engine42"));

    // The answer links the account: the catalogue again, then the checkout.
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_CHECKOUT); }));

    // The fields go with the store, their texts first.
    std::vector<std::wstring> gone;
    // Set just before the store is destroyed and cleared right after, because the list is local to
    // this test.
    s_storeCreateGone = &gone;
    // The edit itself is child 0 of the labelled field. The probes cover a name and the telephone
    // here, and the password and its repeat on the login page; both pages still exist behind the
    // checkout.
    for (unsigned child : {8u, 15u})
        FramePushClass(Child(Child(page, child), 0), StoreCreateGoneProbe, 0);
    for (unsigned child : {3u, 4u})
        FramePushClass(Child(Child(login, child), 0), StoreCreateGoneProbe, 0);
    FrameDestroy(Store());
    Step();
    s_storeCreateGone = nullptr;
    // Four probes must have fired; without this check an empty list would pass the loop below.
    ASSERT_EQ(4u, gone.size());
    for (const std::wstring& text : gone)
        EXPECT_EQ(L"", text);
}

// The phone page: reached by the pay-by-phone broadcast, it asks for the
// details of option 1, stays disabled behind its wait box until the answer,
// slides the panel in from below, takes at most 17 digits and sends the
// phone purchase after broadcasting that it does; the purchase answer
// empties the number.
TEST_F(QvStoreCreateFlow, PhonePaymentFromDetailsToPurchase) {
    m_script.phoneTextA = L"0800 555 0100";
    Script();
    ASSERT_TRUE(OpenToStartPage());
    // The answer waits until the page has been looked at.
    std::shared_ptr<bool> release = std::make_shared<bool>(false);
    // Sets the flag on any way out of the test. A failed ASSERT returns early, and the server's
    // handler would otherwise wait for ever. The flag is shared, so the handler can still read it
    // after the test body has ended.
    struct Release {
        std::shared_ptr<bool> flag;
        ~Release() { *flag = true; }
    } guard{release};
    TestShopScript script = m_script;
    // Replaces the scripted answer to message 52. The handler holds copies of the script and the
    // flag's pointer, as it runs on the server's side and not in step with the test.
    m_server->On(52, [script, release](TestLoginServer& s, const TestLoginMsg& m) {
        while (!*release)
            Sleep(5);
        // Both records carry the transaction taken from the request at offset 4. The details go
        // first and record 3 with error 0 closes the request.
        s.Send(TestRecord(36).U32(m.U32(4)).U32(script.phoneCurrency).U32(0).Text(4, L"GB")
                   .Text(20, script.phoneTextA.c_str()).Text(16, L""));
        s.Send(TestRecord(3).U32(m.U32(4)).U32(0));
    });
    // Setting the product on the cart is enough to start the flow: the page opens and asks for its
    // details without a click.
    StoreCartSetPhoneProduct(Cart(), STORE_CREATE_TEST_PHONE_PRODUCT);
    ASSERT_TRUE(Until([&] { return m_server->Has(52); }));
    const unsigned page = Page(STORE_CHILD_PHONE_PAYMENT);
    ASSERT_NE(0u, page);
    Settle(5);
    const TestLoginMsg request = m_server->Last(52);
    EXPECT_EQ(StoreGetProductCode(STORE_CREATE_TEST_PHONE_PRODUCT), request.U32(8));
    EXPECT_EQ(0u, request.U32(12)) << "option 1";
    EXPECT_FALSE(FrameIsEnabled(page)) << "disabled while the details are asked for";
    EXPECT_NE(0u, Child(page, STORE_PHONE_CHILD_WAIT));
    EXPECT_FALSE(FrameIsShown(Child(page, STORE_PHONE_CHILD_TILE0)));
    EXPECT_FALSE(FrameIsShown(Child(page, STORE_PHONE_CHILD_TILE1)));

    *release = true;
    ASSERT_TRUE(Until([&] { return Child(page, STORE_PHONE_CHILD_WAIT) == 0; }));
    EXPECT_TRUE(FrameIsEnabled(page));
    const unsigned panel = Child(page, STORE_PHONE_CHILD_PANEL1);
    Step();
    const FrameRectF start = RectOf(panel);
    // Heights grow upwards, so a top edge below 0 means that the whole panel is out of sight.
    EXPECT_LT(start.y1, 0.0f) << "the panel starts below the screen";
    Settle(90);     // well past the 0.25 s springs
    const FrameRectF rest = RectOf(panel);
    // Centred in the window: half of what a panel of 575 by 406 leaves free on each side.
    EXPECT_NEAR((WIDTH - 575) / 2.0f, rest.x0, 1.0f);
    EXPECT_NEAR((HEIGHT - 406) / 2.0f, rest.y0, 1.0f);
    EXPECT_NEAR(575.0f, rest.x1 - rest.x0, 0.5f);
    EXPECT_NEAR(406.0f, rest.y1 - rest.y0, 0.5f);
    EXPECT_GT(RectOf(Child(page, STORE_PHONE_CHILD_PANEL0)).y0, (float)HEIGHT) << "option 0's panel stays above";
    TArray<wchar_t> details;
    // The loop waits for more than the terminating zero. The text is the string "Call %str1%" with
    // the number from the details answer put in.
    ASSERT_TRUE(Until([&] {
        FrameSendMessage(Child(panel, STORE_PHONE_PANEL_CHILD_DETAILS), CTL_TEXTML_MSG_GET_TEXT, 0,
                         (uintptr_t)&details);
        return details.Count() > 1;
    }));
    EXPECT_STREQ(L"Call 0800 555 0100", details.Ptr());
    EXPECT_FALSE(FrameIsShown(Child(panel, STORE_PHONE_PANEL_CHILD_TEXT10)));
    EXPECT_FALSE(FrameIsShown(Child(panel, STORE_PHONE_PANEL_CHILD_PICTURE4)));

    const unsigned submit = Child(panel, STORE_PHONE_PANEL_CHILD_SUBMIT);
    const unsigned number = Child(panel, STORE_PHONE_PANEL_CHILD_NUMBER);
    EXPECT_FALSE(FrameIsEnabled(submit)) << "nothing typed yet";
    Click(number);
    Step();
    ASSERT_TRUE(FrameHasFocus(number));
    // 22 digits are typed among other characters. The letter, the spaces and the dash are dropped,
    // the first 17 digits stay and the last five, "01234", are refused.
    Type(L"07a700 900-123 45678901234");
    Step();
    EXPECT_EQ(L"07700900123456789", Text(number)) << "digits only, at most 17";
    EXPECT_TRUE(FrameIsEnabled(submit));
    Settle(5);
    ASSERT_TRUE(SaveScreen(Screen(), "store_phone.bmp"));

    m_server->ClearMessages();
    Click(submit);
    Step();
    ASSERT_EQ(1u, m_sending.size());
    EXPECT_EQ(0u, m_sending[0]) << "the broadcast goes out before the purchase";
    // The button and the field are locked while the purchase is under way, so it cannot be sent
    // twice or changed.
    EXPECT_FALSE(FrameIsEnabled(submit));
    EXPECT_FALSE(FrameIsEnabled(number));
    ASSERT_TRUE(Until([&] { return m_server->Has(51); }));
    const TestLoginMsg purchase = m_server->Last(51);
    EXPECT_EQ(StoreGetProductCode(STORE_CREATE_TEST_PHONE_PRODUCT), purchase.U32(8));
    EXPECT_EQ(0u, purchase.U32(12)) << "panel 3";
    EXPECT_EQ(1u, purchase.U32(16));
    EXPECT_EQ(L"07700900123456789", purchase.Text(20));

    // The purchase answer: the confirmation, and the number emptied.
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_CONFIRM); }));
    // The field is usable again but empty, and an empty number keeps the submit button disabled.
    EXPECT_EQ(L"", Text(number));
    EXPECT_TRUE(FrameIsEnabled(number));
    EXPECT_FALSE(FrameIsEnabled(submit));
}

// The web links open the fixed addresses by product and country ("DE":
// entries 16 + c); an empty entry and a product outside the table open
// nothing, logged.  A failed details answer and one whose currency names no
// price column return the store with error box 31.
TEST_F(QvStoreCreateFlow, PhoneLinksAndFailedAnswers) {
    // The first case finds all three pages, the second has an empty entry for help, and the third
    // lies outside the table, so none of its links opens.
    const struct {
        unsigned product;
        const wchar_t* country;
        const char* links[3];       // children 13, 14, 15
    } cases[] = {
        {19, L"GB", {"https://store.halcyra.com/phone/rates/intl/1", "https://store.halcyra.com/phone/terms/intl/1",
                     "https://store.halcyra.com/phone/help/intl/1"}},
        {52, L"DE", {"https://store.halcyra.com/phone/rates/de/6", "https://store.halcyra.com/phone/terms/de/6",
                     nullptr}},
        {0, L"GB", {nullptr, nullptr, nullptr}},
    };
    ASSERT_TRUE(OpenToStartPage());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        m_script.phoneCountry = c.country;
        Script();
        // The phone page may be left over from the case before. With the messages emptied, the
        // wait below ends on this product's request and not on the last one's.
        m_server->ClearMessages();
        StoreCartSetPhoneProduct(Cart(), c.product);
        ASSERT_TRUE(Until([&] { return m_server->Has(52) && Page(STORE_CHILD_PHONE_PAYMENT) &&
                                       !Child(Page(STORE_CHILD_PHONE_PAYMENT), STORE_PHONE_CHILD_WAIT); }));
        Settle(5);
        const unsigned panel = Child(Page(STORE_CHILD_PHONE_PAYMENT), STORE_PHONE_CHILD_PANEL1);
        for (unsigned i = 0; i < 3; ++i) {
            m_opened.clear();
            // The click on the anchor is sent as a notification with the value 1, the number in
            // the strings' "<a=1>" tags.
            FrameNotify(Child(panel, STORE_PHONE_PANEL_CHILD_LINK0 + i), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 1, 0);
            if (c.links[i]) {
                ASSERT_EQ(1u, m_opened.size()) << i;
                EXPECT_EQ(c.links[i], m_opened[0]);
            } else {
                EXPECT_EQ(0u, m_opened.size()) << i;
            }
        }
        if (!c.links[0] || !c.links[1] || !c.links[2]) {
            EXPECT_TRUE(LogSaw(L"has no page for product")) << "empty entries and other products are logged";
        }
        // Back to the start page for the next product.
        Click(Page(STORE_CHILD_BTN_PREV));
        // The next product must start from the start page, so the way back has to be finished
        // first.
        ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_START_PAGE); }));
    }

    // First the server answers with an error, then without one but with a currency that has no
    // price column. Both must end the same way.
    for (const bool badCurrency : {false, true}) {
        SCOPED_TRACE(badCurrency);
        m_script.phoneCountry = L"GB";
        m_script.phoneError = badCurrency ? 0 : 5;
        m_script.phoneCurrency = badCurrency ? 4 : 1;
        Script();
        // A box left from the first round would satisfy the wait below at once, before the second
        // answer has arrived.
        if (const unsigned box = Page(STORE_CHILD_ERROR_PHONE))
            FrameDestroy(box);
        Step();
        StoreCartSetPhoneProduct(Cart(), STORE_CREATE_TEST_PHONE_PRODUCT);
        ASSERT_TRUE(Until([&] { return Page(STORE_CHILD_ERROR_PHONE) != 0; }));
        EXPECT_TRUE(Until([&] { return Shown(STORE_CHILD_START_PAGE); })) << "the store returned";
        // The wait box must be gone after a failure as well, or the page would stay blocked.
        EXPECT_EQ(0u, Child(Page(STORE_CHILD_PHONE_PAYMENT), STORE_PHONE_CHILD_WAIT));
        // Only the second round has a currency to complain about; the log names its number.
        if (badCurrency) {
            EXPECT_TRUE(LogSaw(L"currency 4"));
        }
    }
}
