// What the login server stores in the client is read safely by the screens
// that show it: the development login server (support/testdevaccount.h)
// serves an account whose game accounts, features (flag sets, free slots,
// renames), characters (names, packed summaries, play states) and
// message-of-the-day file hold boundary and seeded values; the client logs
// in through its real messages, then the character select screen (the card
// strip, the info panel) and the login screen's news panel open, draw a
// frame and close.  An account of several game accounts stops the login
// for the player's choice: the choose-account dialog opens over the
// portal's list, is read, scrolled and drawn, one account (the first or the
// last row) is chosen as the login frame does (qv/ui/account/actfrlogin.cpp),
// and the login goes on to the screens.  As in the game fuzz
// (tests/qv/ui/game/gmstoredfuzz_test.cpp) a fault is any assertion, heap
// damage, or a rise of more than LOGIN_FUZZ_PEAK_BOUND bytes in the peak
// commit over one case; a case that takes over LOGIN_FUZZ_HANG_MS ends the
// program, naming it (support/testfuzz.h).  A login the client refuses is no
// fault (it says why in its log); what it kept is read all the same.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frame.h"
#include "engine/frame/framesys.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actdlgchooseacct.h"
#include "qv/ui/account/actmotd.h"
#include "qv/ui/char/uicharselect.h"
#include "qv/ui/char/uicharselector.h"
#include "support/screentest.h"
#include "support/testcharlogin.h"
#include "support/testcharsummary.h"
#include "support/testdevaccount.h"
#include "support/testfuzz.h"
#include "support/testportal.h"
#include "support/testsupport.h"

namespace {

// The game fuzz's seeds (tests/qv/ui/game/gmstoredfuzz_test.cpp).
const uint32_t LOGIN_FUZZ_SEEDS[] = {0x5EED147u, 0x0BADF00Du, 0x7E57AB1Eu};

enum : uint32_t {
    LOGIN_FUZZ_RANDOM_CASES = 4,
    LOGIN_FUZZ_CHOICE_CASES = 2,        // seeded ones of several game accounts
    // The game accounts the portal (the stand-in's development protocol)
    // lists at most.
    LOGIN_FUZZ_GAME_ACCOUNTS = 16,
    LOGIN_FUZZ_HANG_MS = 20000,
    LOGIN_FUZZ_PEAK_BOUND = 64u << 20,
    LOGIN_FUZZ_SUMMARY_BYTES = 64,      // the login server's packed summary
    LOGIN_FUZZ_NAME_CHARS = 19,         // a character's name, terminator aside
    LOGIN_FUZZ_SELECT_CHILD = 41,
    LOGIN_FUZZ_FEATURES = GC_FEATURE_LIST_BYTES / 4,    // {id, value} pairs the account record holds
};

// The seeded values: the linear congruential steps of support/testfuzz.h.
struct LoginFuzzSource {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8 | (state << 24);
    }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
    wchar_t Char() {
        static const wchar_t kChars[] = {0, 1, 0x7F, 0xFFFF, 0xFFFE, 0xD800, 0xDC00, 0x100, 0x8101, '[', ']', '=',
                                         '\r', '\n', ';', '%', 'a', 'Z', 0x4E2D};
        return Below(3) ? (wchar_t)(0x20 + Below(0x5F)) : kChars[Below(sizeof kChars / sizeof kChars[0])];
    }
    std::wstring Text(unsigned maxChars) {
        std::wstring text;
        for (unsigned n = Below(maxChars + 1); n; --n)
            if (const wchar_t c = Char())
                text += c;
        return text;
    }
};

// The message of the day: a profile text of sections (the development
// realm's has "[Motd]"-like sections with header and body keys).
std::wstring LoginFuzzMotd(LoginFuzzSource& s) {
    static const wchar_t* const kKeys[] = {L"Header", L"Body", L"Flags", L"HeaderId", L"BodyId", L"Season",
                                           L"Week", L"Rotation"};
    std::wstring text;
    for (unsigned sections = s.Below(40); sections; --sections) {
        text += L"[" + s.Text(12) + L"]\r\n";
        for (unsigned keys = s.Below(8); keys; --keys) {
            text += kKeys[s.Below(sizeof kKeys / sizeof kKeys[0])];
            text += L"=";
            text += s.Below(4) ? s.Text(300) : std::to_wstring(s.Next());
            text += L"\r\n";
        }
    }
    return text;
}

struct LoginFuzzCase {
    std::string kind;
    TestDevAccount account;
    bool chooseLast = false;            // of several game accounts, the last row
    // What the portal library lists once the login stopped for the choice
    // (its list may change): empty, the portal's own.
    std::vector<std::wstring> libraryList;
};

// Game accounts for the choice: count seeded names (an empty one, one of
// the longest, a duplicate among them when there is room).
std::vector<std::wstring> LoginFuzzGameAccounts(LoginFuzzSource& s, unsigned count) {
    std::vector<std::wstring> names;
    for (unsigned i = 0; i < count; ++i) {
        switch (s.Below(6)) {
        case 0:
            names.push_back(L"");
            break;
        case 1:
            names.push_back(std::wstring(TEST_PORTAL_TEXT_MAX - 1, (wchar_t)(L'a' + s.Below(26))));
            break;
        case 2:
            names.push_back(names.empty() ? L"dup" : names[s.Below((uint32_t)names.size())]);
            break;
        default:
            names.push_back(s.Text(TEST_PORTAL_TEXT_MAX - 1));
            break;
        }
    }
    return names;
}

// The fixed seeds, or the one of QV_TEST_FUZZ_SEED.
std::vector<uint32_t> LoginFuzzSeeds() {
    if (const char* seed = getenv("QV_TEST_FUZZ_SEED"))
        return {(uint32_t)strtoul(seed, nullptr, 0)};
    const size_t count = sizeof LOGIN_FUZZ_SEEDS / sizeof LOGIN_FUZZ_SEEDS[0];
    return std::vector<uint32_t>(LOGIN_FUZZ_SEEDS, LOGIN_FUZZ_SEEDS + count);
}

// The boundary cases, then LOGIN_FUZZ_RANDOM_CASES seeded ones of each seed.
std::vector<LoginFuzzCase> LoginFuzzCases() {
    std::vector<LoginFuzzCase> cases;
    auto add = [&](const std::string& kind, const std::function<void(TestDevAccount&)>& fill) {
        LoginFuzzCase c;
        c.kind = kind;
        fill(c.account);
        cases.push_back(std::move(c));
    };
    add("no characters and no message", [](TestDevAccount& a) {
        a.characters.clear();
        a.messageOfTheDay = L"";
    });
    add("zero summaries", [](TestDevAccount& a) {
        for (TestDevCharacter& c : a.characters)
            c.summary.assign(LOGIN_FUZZ_SUMMARY_BYTES, 0);
    });
    add("summaries of all ones", [](TestDevAccount& a) {
        for (TestDevCharacter& c : a.characters)
            c.summary.assign(LOGIN_FUZZ_SUMMARY_BYTES, 0xFF);
    });
    add("summaries cut short", [](TestDevAccount& a) {
        for (size_t i = 0; i < a.characters.size(); ++i)
            a.characters[i].summary.resize(i * 3);
    });
    add("largest fields", [](TestDevAccount& a) {
        TestCharSummary s;
        s.appearance = 0xFFFFFFFFu;
        s.chapter = 15;
        s.level = 31;
        s.mapId = 0xFFFF;
        s.mapValue = 0xFFFFFFFFu;
        s.profSecondary = 15;
        s.statVisibility3 = 1;
        s.items.assign(11, TestCharSummaryItem{0xFFFF, 0xFFFF, 0xFF});
        std::vector<uint8_t> packed = TestCharSummaryPack(s);
        packed.resize(std::min<size_t>(packed.size(), LOGIN_FUZZ_SUMMARY_BYTES));
        a.characters = {TestDevCharacter(std::wstring(LOGIN_FUZZ_NAME_CHARS, L'W').c_str(), packed, 107)};
        a.gameAccounts = {std::wstring(TEST_PORTAL_TEXT_MAX - 1, L'g')};
    });
    add("old summary versions", [](TestDevAccount& a) {
        TestCharSummary s;
        s.appearance = 0xFFFFFFFFu;
        s.mapId = 0xFFFF;
        s.items.assign(12, TestCharSummaryItem{0xFFFF, 0xFFFF, 0});
        a.characters.clear();
        for (unsigned version : {3u, 4u, 5u, 7u, 0u}) {
            std::vector<uint8_t> packed = TestCharSummaryPack(s, version >= 3 && version <= 6 ? version : 6);
            packed[0] = (uint8_t)version;
            packed[1] = 0;
            packed.resize(std::min<size_t>(packed.size(), LOGIN_FUZZ_SUMMARY_BYTES));
            a.characters.push_back(TestDevCharacter((L"Old" + std::to_wstring(version)).c_str(), packed));
        }
    });
    // Several game accounts: the most the portal lists, of the boundary
    // names (empty, longest, duplicates, control and unpaired surrogate
    // characters), chosen first and last; one past the most, which the
    // portal refuses.
    auto boundaryNames = [](unsigned count) {
        static const wchar_t kOdd[] = {1, 0x7F, 0xD800, L'x', 0xDC00, L'\r', L'\n', 0xFFFF, 0};
        std::vector<std::wstring> names = {L"", L"", std::wstring(TEST_PORTAL_TEXT_MAX - 1, L'g'),
                                           std::wstring(TEST_PORTAL_TEXT_MAX - 1, L'g'), kOdd,
                                           std::wstring(TEST_PORTAL_TEXT_MAX - 1, 0xD800)};
        for (unsigned i = (unsigned)names.size(); i < count; ++i)
            names.push_back(L"Game" + std::to_wstring(count - i));
        names.resize(count);
        return names;
    };
    for (bool last : {false, true}) {
        add(last ? "most game accounts, the last chosen" : "most game accounts, the first chosen",
            [&](TestDevAccount& a) { a.gameAccounts = boundaryNames(LOGIN_FUZZ_GAME_ACCOUNTS); });
        cases.back().chooseLast = last;
    }
    add("one game account past the most", [&](TestDevAccount& a) {
        a.gameAccounts = boundaryNames(LOGIN_FUZZ_GAME_ACCOUNTS + 1);
    });
    add("two game accounts of one empty name", [](TestDevAccount& a) { a.gameAccounts = {L"", L""}; });
    // The account's features, flag sets and renames at their largest (the
    // free slots and paid renames the character select screen counts; a
    // longer feature list is refused where messages are read, net/msg).
    add("largest features", [](TestDevAccount& a) {
        a.features = {{1, 0xFFFF}, {89, 0xFFFF}};
        for (uint16_t id = 0; a.features.size() < LOGIN_FUZZ_FEATURES; ++id)
            if (id != 1 && id != 89)
                a.features.push_back({id, 0xFFFF});
        a.flagsA = a.flagsB = ~0ull;
        a.renamesUsed = 0xFFFFFFFFu;
    });
    // The library's list one past what the client takes of it.
    add("a library list past the most taken", [&](TestDevAccount& a) { a.gameAccounts = boundaryNames(2); });
    cases.back().libraryList = boundaryNames(GC_GAME_ACCOUNTS_MAX + 1);
    cases.back().chooseLast = true;
    for (uint32_t seed : LoginFuzzSeeds()) {
        LoginFuzzSource s = {seed};
        for (unsigned k = 0; k < LOGIN_FUZZ_RANDOM_CASES; ++k) {
            char kind[48];
            snprintf(kind, sizeof kind, "random %u of seed 0x%08X", k, (unsigned)seed);
            add(kind, [&](TestDevAccount& a) {
                // One game account: with several the login waits for the
                // player's choice of one.
                a.gameAccounts = {s.Text(TEST_PORTAL_TEXT_MAX - 1)};
                a.characters.clear();
                for (unsigned n = s.Below(9); n; --n) {
                    std::wstring name = s.Text(LOGIN_FUZZ_NAME_CHARS);
                    if (name.empty())
                        name = L"N" + std::to_wstring(n);
                    std::vector<uint8_t> packed;
                    if (s.Below(2)) {
                        TestCharSummary summary;
                        summary.appearance = s.Next();
                        summary.chapter = s.Below(16);
                        summary.level = s.Below(32);
                        summary.mapId = (uint16_t)s.Next();
                        summary.profSecondary = s.Below(16);
                        for (unsigned i = s.Below(12); i; --i)
                            summary.items.push_back({(uint16_t)s.Next(), (uint16_t)s.Next(), (uint8_t)s.Next()});
                        packed = TestCharSummaryPack(summary);
                        packed.resize(std::min<size_t>(packed.size(), LOGIN_FUZZ_SUMMARY_BYTES));
                    } else {
                        for (unsigned b = s.Below(LOGIN_FUZZ_SUMMARY_BYTES + 1); b; --b)
                            packed.push_back((uint8_t)s.Next());
                    }
                    a.characters.push_back(TestDevCharacter(name.c_str(), packed, s.Below(4) ? 0 : s.Next()));
                }
                a.messageOfTheDay = LoginFuzzMotd(s);
            });
        }
        for (unsigned k = 0; k < LOGIN_FUZZ_CHOICE_CASES; ++k) {
            char kind[64];
            snprintf(kind, sizeof kind, "random choice %u of seed 0x%08X", k, (unsigned)seed);
            add(kind, [&](TestDevAccount& a) {
                a.gameAccounts = LoginFuzzGameAccounts(s, 2 + s.Below(LOGIN_FUZZ_GAME_ACCOUNTS - 1));
                for (unsigned n = s.Below(LOGIN_FUZZ_FEATURES + 1); n; --n)
                    a.features.push_back({(uint16_t)(s.Below(2) ? s.Below(100) : s.Next()), (uint16_t)s.Next()});
                a.flagsA = (uint64_t)s.Next() << 32 | s.Next();
                a.flagsB = (uint64_t)s.Next() << 32 | s.Next();
                a.renamesUsed = s.Below(2) ? s.Below(4) : s.Next();
            });
            cases.back().chooseLast = s.Below(2) != 0;
        }
    }
    return cases;
}

// The result of a login the test drives itself (client event 14).
bool s_loginFuzzEnded;
uint32_t s_loginFuzzError;

int LoginFuzzResultProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLIENT_EVENT) {
        const FramePostedRecord* posted = (const FramePostedRecord*)param1;
        if (posted && posted->code == GC_CODE_LOGIN && posted->data && posted->bytes >= sizeof(GcLoginResult)) {
            s_loginFuzzError = ((const GcLoginResult*)posted->data)->error;
            s_loginFuzzEnded = true;
        }
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiStoredFuzzLogin : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!PrefIsInitialized())
            PrefInitialize();
    }
    void TearDown() override {
        Step();
        PrefSetString(PREF_STRING_SLOT_ORDER, L"");
        ScreenTest::TearDown();
    }
    // The readers of what the login stored: the character select screen,
    // then the news panel, each drawn once.
    void ReadAll() {
        const unsigned select =
            Create("select", UiCharSelectProc, {0, 0, 1024, 768}, 0, nullptr, 0, LOGIN_FUZZ_SELECT_CHILD);
        Step();
        Step();
        if (select && FrameIsValid(select))
            FrameDestroy(select);
        Step();
        const unsigned motd = Create("motd", ActMotdProc, {600, 100, 400, 560});
        Step();
        Step();
        if (motd && FrameIsValid(motd))
            FrameDestroy(motd);
        Step();
    }
    // A login of several game accounts: it stops for the choice (error
    // 245), the choose-account dialog opens over the portal's list, its
    // rows are read once decoded, it scrolls to the end and back, each
    // drawn; a click selects the first or the last row and the choose
    // button hands its name on as the login frame does (GcSetAccountName);
    // then the login ends.  False when it ended without the choice or did
    // not end.  The dialog's part is watched; a list that lost rows is a
    // fault.
    bool ChooseAndLogin(TestDevLogin& login, const LoginFuzzCase& c, TestFuzzWatchdog& watchdog,
                        std::vector<std::string>* faults) {
        if (!login.Start([this] { Step(); }))
            return false;
        s_loginFuzzEnded = false;
        const unsigned results = Create("results", LoginFuzzResultProc, {0, 0, 1, 1});
        FrameRegisterMessage(results, FRAME_MSG_CLIENT_EVENT);
        GcLogin(login.Account().account.c_str(), TestDevLoginPassword(), nullptr, nullptr);
        StepUntil([] { return s_loginFuzzEnded; }, 1200);
        FrameDestroy(results);
        if (!s_loginFuzzEnded || s_loginFuzzError != GC_LOGIN_ERROR_SEVERAL_ACCOUNTS)
            return false;
        watchdog.Arm(c.kind + ", the choice");
        std::vector<const wchar_t*> scripted;
        for (const std::wstring& name : c.libraryList)
            scripted.push_back(name.c_str());
        if (!scripted.empty())
            TestPortalSetGameAccounts(scripted);
        const size_t listed = scripted.empty() ? c.account.gameAccounts.size()
                                               : std::min<size_t>(scripted.size(), GC_GAME_ACCOUNTS_MAX);
        unsigned dialog = 0;
        std::wstring chosen;
        bool handedOut = false;
        m_onNotify = [&](const FrameNotifyRecord& n) {
            if (n.frameId == dialog && n.notifyId == ACT_DLG_CHOOSE_ACCT_NOTIFY_CHOSEN && n.param1) {
                chosen = (const wchar_t*)n.param1;
                handedOut = true;
            }
        };
        dialog = Create("choose", ActDlgChooseAcctProc, {200, 150, 600, 420});
        Step();
        Step();
        const unsigned view = FrameGetChild(dialog, ACT_DLG_CHOOSE_ACCT_CHILD_LIST);
        const unsigned list = view ? CtlViewGetPage(view) : 0;
        SettleTexts();
        size_t rows = 0;
        unsigned row = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &row, &code);
        while (row) {
            TArray<wchar_t> name;
            FrameSendMessage(row, ACT_DLG_CHOOSE_ACCT_ROW_MSG_GET_NAME, 0, (uintptr_t)&name);
            ++rows;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &row, &code);
        }
        if (rows != listed)
            faults->push_back(c.kind + ": the choice lists " + std::to_string(rows) + " of " +
                              std::to_string(listed) + " game accounts");
        CtlViewScrollInfo scroll = {};
        CtlViewGetScrollInfo3(view, &scroll);
        if (scroll.max > scroll.min) {
            CtlViewSetScrollValue3(view, scroll.max);
            Step();
            if (!c.chooseLast) {
                CtlViewSetScrollValue3(view, scroll.min);
                Step();
            }
        }
        CtlFrameListGetRelativeItem(list, c.chooseLast ? CTL_FRAMELIST_REL_LAST : CTL_FRAMELIST_REL_FIRST, 0, &row,
                                    &code);
        if (row) {
            Click(row);
            Step();
            unsigned selected = 0;
            if (!CtlFrameListGetSelection(list, &selected) || selected != code)
                faults->push_back(c.kind + ": a click on the " + (c.chooseLast ? "last" : "first") +
                                  " row did not select it");
        }
        Click(FrameGetChild(dialog, ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE));
        Step();
        m_onNotify = nullptr;
        FrameDestroy(dialog);
        TestPortalResetGameAccounts();
        Step();
        watchdog.Disarm();
        if (!handedOut)
            return false;
        GcSetAccountName(chosen.c_str());
        return login.Finish([this] { Step(); });
    }
};

}  // namespace

TEST_F(QvUiStoredFuzzLogin, AccountsSummariesAndTheMessageOfTheDay) {
    std::vector<std::string> faults;
    unsigned cases = 0;
    std::string unfinished;
    std::string seeds;
    for (uint32_t seed : LoginFuzzSeeds()) {
        char text[16];
        snprintf(text, sizeof text, " 0x%08X", (unsigned)seed);
        seeds += text;
    }
    printf("login stored-value fuzz: seeds%s\n", seeds.c_str());
    AssertCapture capture;
    TestFuzzWatchdog watchdog("login stored-value fuzz", LOGIN_FUZZ_HANG_MS);
    // The readers once over the development account first: what they cost
    // the first time in the process is not a stored value's doing.
    {
        watchdog.Arm("the development account");
        TestDevLogin login;
        ASSERT_TRUE(login.Login([this] { Step(); }));
        ReadAll();
        watchdog.Disarm();
    }
    ASSERT_EQ(0u, capture.count()) << "a reader asserted over the development account";
    for (LoginFuzzCase& c : LoginFuzzCases()) {
        ++cases;
        const size_t seen = capture.count();
        const size_t peak = TestFuzzPeakCommit();
        {
            // The login's own wait is bounded (support/testcharlogin.h);
            // the readers are watched.
            TestDevLogin login(c.account);
            const bool finished = c.account.gameAccounts.size() > 1 ? ChooseAndLogin(login, c, watchdog, &faults)
                                                                     : login.Login([this] { Step(); });
            if (!finished)
                unfinished += "\n  " + c.kind;
            watchdog.Arm(c.kind);
            ReadAll();
            watchdog.Disarm();
        }
        Step();
        for (size_t a = seen; a < capture.count(); ++a)
            faults.push_back(c.kind + ": assertion \"" + capture.entries()[a].expression + "\" at " +
                             capture.entries()[a].path + ":" + std::to_string(capture.entries()[a].line));
        if (TestFuzzPeakGrowth(peak) > LOGIN_FUZZ_PEAK_BOUND)
            faults.push_back(c.kind + ": raised the peak commit by " +
                             std::to_string(TestFuzzPeakGrowth(peak) >> 20) + " MB");
        ASSERT_TRUE(ImgFuzzHeapsSound()) << "heap damaged by " << c.kind;
    }
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << cases << " cases:\n" << all;
    printf("login stored-value fuzz: %u cases; logins the client did not finish:%s\n", cases,
           unfinished.empty() ? " none" : unfinished.c_str());
}
