// The account creation and edit wizards and their pages.  Rules first, as
// tables (the e-mail page's four field rules, the page backgrounds, the
// address page's required fields and country order, the edit wizard's
// start states, the content catalogue); then the wizards and pages on the
// game window, driven by keys typed into their real edits and clicks on
// their real buttons (the development data set's forms place them), with
// the client events of the login server's answers posted as the client
// API posts them, and the web links recorded as they are broadcast.
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/services/url.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/event/event.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framereg.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "qv/const/constcountry.h"
#include "qv/const/constmission.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actcraddress.h"
#include "qv/ui/account/actcreate.h"
#include "qv/ui/account/actcremail.h"
#include "qv/ui/account/actedcontent.h"
#include "qv/ui/account/actedit.h"
#include "qv/ui/store/storecheckout.h"
#include "qv/main/maincli.h"
#include "qv/ui/account/actctlloginlegacy.h"
#include "qv/ui/account/actdlglogin.h"
#include "qv/ui/account/actfrlogin.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uigame.h"
#include "qv/ui/uierror.h"
#include "qv/ui/uiinterfacestate.h"
#include "base/os/win32/install/osinstall.h"
#include "support/screentest.h"
#include "support/testloginsrv.h"
#include "support/testportal.h"
#include "support/testsupport.h"
#include "support/testuidata.h"

namespace {

// ---- rules ----

TEST(QvActWizardRules, EmailPageFieldRules) {
    struct {
        const wchar_t *email, *emailRepeat, *password, *passwordRepeat;
        bool valid[4];
    } cases[] = {
        {L"new@player.example", L"new@player.example", L"Seven77", L"Seven77", {true, true, true, true}},
        // Six characters fail, seven pass.
        {L"new@player.example", L"new@player.example", L"Six666", L"Six666", {true, true, false, false}},
        // The repeats compare exactly, case too.
        {L"new@player.example", L"New@player.example", L"Seven77", L"seven77", {true, false, true, false}},
        // Not an address: no dot after the at sign, or no at sign; a repeat
        // of an invalid field fails however well it matches.
        {L"new@player", L"new@player", L"Seven77", L"Seven77", {false, false, true, true}},
        {L"player.example", L"player.example", L"", L"", {false, false, false, false}},
        {L"", L"", L"", L"", {false, false, false, false}},
    };
    for (auto& c : cases) {
        bool valid[4] = {};
        ActCrEmailCheck(c.email, c.emailRepeat, c.password, c.passwordRepeat, valid);
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ(c.valid[k], valid[k]) << "rule " << k + 1 << " of " << std::wstring(c.email).size() << " "
                                            << std::wstring(c.password).size();
    }
    // A 64-character address does not fit the 64-character field.
    std::wstring longAddress = L"a@" + std::wstring(58, L'b') + L".com";
    ASSERT_EQ(64u, longAddress.size());
    bool valid[4] = {};
    ActCrEmailCheck(longAddress.c_str(), longAddress.c_str(), L"Seven77", L"Seven77", valid);
    EXPECT_FALSE(valid[0]);
}

TEST(QvActWizardRules, SimplifiedChineseNetworksMakeAccountsOnTheWebSite) {
    struct {
        unsigned language;
        int installed;
        bool web;
    } cases[] = {{7, 5, true}, {7, 6, true}, {7, 3, false}, {7, -1, false}, {0, 5, false}, {6, 6, false}};
    for (auto& c : cases)
        EXPECT_EQ(c.web, ActCreateOnWebSite(c.language, c.installed)) << c.language << " " << c.installed;
}

TEST(QvActWizardRules, BackgroundByParityAndBits) {
    struct {
        unsigned p, art;
        float hue, saturation;
    } cases[] = {
        {0, 191398, 0, 1}, {4, 191398, -3, 1}, {12, 191398, -3, 1}, {8, 191398, -1.6f, 0.46f},
        {1, 191400, 0, 1}, {5, 191400, -3, 1}, {9, 191400, -2.5f, 1},
    };
    for (auto& c : cases) {
        const ActPageBackgroundLook look = ActPageBackgroundArt(c.p);
        EXPECT_EQ(c.art, look.artFile) << c.p;
        EXPECT_FLOAT_EQ(c.hue, look.hue) << c.p;
        EXPECT_FLOAT_EQ(c.saturation, look.saturation) << c.p;
    }
}

TEST(QvActWizardRules, AddressRequiredFieldsAndEditStartStates) {
    struct {
        const wchar_t *first, *last, *line1, *line2, *postal, *city;
        bool complete;
    } addresses[] = {
        {L"Ann", L"Lee", L"1 Road", L"", L"12345", L"Town", true},
        {L"Ann", L"Lee", L"", L"Flat 2", L"12345", L"Town", true},      // line 2 alone will do
        {L"Ann", L"Lee", L"", L"", L"12345", L"Town", false},
        {L"", L"Lee", L"1 Road", L"", L"12345", L"Town", false},
        {L"Ann", L"", L"1 Road", L"", L"12345", L"Town", false},
        {L"Ann", L"Lee", L"1 Road", L"", L"", L"Town", false},
        {L"Ann", L"Lee", L"1 Road", L"", L"12345", L"", false},
    };
    for (auto& a : addresses) {
        ActAddressRecord r;
        memset(&r, 0, sizeof(r));
        wcscpy(r.firstName, a.first);
        wcscpy(r.lastName, a.last);
        wcscpy(r.line1, a.line1);
        wcscpy(r.line2, a.line2);
        wcscpy(r.postalCode, a.postal);
        wcscpy(r.city, a.city);
        EXPECT_EQ(a.complete, ActAddressComplete(r)) << std::wstring(a.first) << "|" << a.line1 << "|" << a.line2;
    }

    struct {
        unsigned styles, type, state;
        const wchar_t* form;
    } starts[] = {
        {0x4000, 12, 23, nullptr},  {0x2000, 12, 13, nullptr}, {0x6000, 0, 23, nullptr},
        {0, 4, 19, L"ActEdit-TypeVantri"}, {0, 13, 19, L"ActEdit-TypeVantri"},
        {0, 8, 21, L"ActEdit-TypeLumora"},  {0, 9, 18, L"ActEdit-TypeVantri"},
        {0, 10, 16, nullptr},               {0, 12, 16, nullptr},
        {0, 0, 15, L"ActEdit-TypeDefault"}, {0, 7, 15, L"ActEdit-TypeDefault"},
    };
    for (auto& s : starts) {
        const unsigned state = ActEditStartState(s.styles, s.type);
        EXPECT_EQ(s.state, state) << std::hex << s.styles << std::dec << " type " << s.type;
        const wchar_t* form = ActEditStateForm(state);
        EXPECT_EQ(std::wstring(s.form ? s.form : L"-"), std::wstring(form ? form : L"-")) << s.type;
    }
}

// The account's counts of features for the content tests.
unsigned s_contentFeatures[ACT_CONTENT_FEATURES + 2];
unsigned ContentTestFeature(unsigned id) {
    return id <= ACT_CONTENT_FEATURES + 1 ? s_contentFeatures[id] : 0;
}

std::vector<unsigned> ContentTexts(const TArray<ActContentItem>& items) {
    std::vector<unsigned> texts;
    for (unsigned i = 0; i < items.Count(); ++i)
        texts.push_back(items[i].textId);
    return texts;
}

TEST(QvActWizardRules, ContentListsOfTheCatalogue) {
    struct Case {
        const char* name;
        unsigned territory, type;
        uint64_t flags, flagsEx;
        unsigned featureId, featureCount;
        std::vector<unsigned> major, minor;
        bool billing;
    };
    const Case cases[] = {
        {"flags 0x3: chapters 1 and 2", 0, 0, 0x3, 0, 0, 0, {91, 92}, {124}, false},
        {"the fourth campaign by the extended flags", 0, 0, 0, 0x20000, 0, 0, {57877}, {124}, false},
        {"type 12 without a campaign: the billing texts", 0, 12, 0, 0, 0, 0, {59770}, {124}, true},
        {"type 10 too", 0, 10, 0x1, 0, 0, 0, {91}, {124}, true},
        {"feature 68 without a campaign", 0, 0, 0, 0, 68, 1, {82857}, {124}, false},
        {"feature 70 without a campaign", 0, 0, 0, 0, 70, 2, {91381}, {124}, false},
        {"feature 1 counted 3", 0, 0, 0x1, 0, 1, 3, {91}, {120}, false},
        {"feature 3 listed", 0, 0, 0x1, 0, 3, 1, {91}, {40826}, false},
        {"feature 132 listed", 0, 0, 0x1, 0, 132, 1, {91}, {97856}, false},
        {"feature 133 not listed", 0, 0, 0x1, 0, 133, 1, {91}, {124}, false},
        {"extra 0x80 in territory 1", 1, 0, 0x1, 0x80, 0, 0, {91}, {118}, false},
        {"extra 0x80 in territory 4", 4, 0, 0x1, 0x80, 0, 0, {91}, {8812}, false},
        {"extra 0x80 in territory 3", 3, 0, 0x1, 0x80, 0, 0, {91}, {8813}, false},
        {"extra 0x80 in territory 0", 0, 0, 0x1, 0x80, 0, 0, {91}, {31829}, false},
        {"extra 0x80 in territory 7 (none): nothing", 7, 0, 0x1, 0x80, 0, 0, {91}, {124}, false},
        {"upgrade row 1 owned", 0, 0, 0x1, 0x0800000008000000ull, 0, 0, {91}, {111}, false},
        {"upgrade row 1 offered without a campaign", 0, 0, 0, 0x8000000ull, 0, 0, {125}, {110}, false},
        {"an owned upgrade alone gives no 125", 0, 0, 0, 0x0800000008000000ull, 0, 0, {123}, {111}, false},
        {"masks above 32 bits", 0, 0, 0, 0x200000000ull | 0x400000000ull, 0, 0, {125}, {72576, 79469}, false},
        {"nothing at all", 0, 0, 0, 0, 0, 0, {123}, {124}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memset(s_contentFeatures, 0, sizeof(s_contentFeatures));
        if (c.featureId)
            s_contentFeatures[c.featureId] = c.featureCount;
        ActContentLists lists;
        ActContentCollect({c.territory, c.type, c.flags, c.flagsEx, ContentTestFeature}, &lists);
        EXPECT_EQ(c.major, ContentTexts(lists.major));
        EXPECT_EQ(c.minor, ContentTexts(lists.minor));
        EXPECT_EQ(c.billing, lists.billingLink);
    }
    // The counted item carries its count and the feature's text; campaign
    // items the chapter name.
    memset(s_contentFeatures, 0, sizeof(s_contentFeatures));
    s_contentFeatures[1] = 3;
    ActContentLists lists;
    ActContentCollect({0, 0, 0x2, 0, ContentTestFeature}, &lists);
    ASSERT_EQ(1u, lists.minor.Count());
    EXPECT_EQ(3u, lists.minor[0].count);
    EXPECT_EQ(121u, lists.minor[0].countedText);
    ASSERT_EQ(1u, lists.major.Count());
    EXPECT_EQ(ConstChapterGetTextId3(2), lists.major[0].chapterText);

    // The catalogue's edges.
    EXPECT_FALSE(ActContentFeature(0));
    EXPECT_FALSE(ActContentFeature(135));
    ASSERT_TRUE(ActContentFeature(134));
    EXPECT_EQ(100281u, ActContentFeature(134)->textId);
    EXPECT_TRUE(ActContentFeature(134)->counted);
    EXPECT_EQ(0u, ActContentFeature(133)->textId);
    EXPECT_FALSE(ActContentForEach(2, 0, ~0ull, ~0ull, 0, [](const ActContentRow*, void*) { return true; }, nullptr));
    EXPECT_FALSE(ActContentForEach(4, 0, ~0ull, ~0ull, 0, [](const ActContentRow*, void*) { return true; }, nullptr));
    // The login client answers 0 for features the account lacks.
    GcAccountSetFeatures(0, nullptr);
    EXPECT_EQ(0u, GcGetAccountFeature(134));
}

// ---- on the game window ----

std::vector<std::string> s_wizardUrls;   // addresses broadcast to be opened
int WizardUrlListenProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == UI_MSG_OPEN_URL && param1)
        s_wizardUrls.push_back(reinterpret_cast<const char*>(param1));
    return FrameDefProc(hdr, param1, param2);
}

std::string WizardUrl(unsigned urlId) {
    char url[UI_URL_CHARS] = {};
    UrlGet(urlId, UI_URL_CHARS, url);
    return url;
}

// Log lines that hold a text (the passwords must reach none).
struct WizardLog {
    WizardLog() : queue(LogQueueOpen(0)) {}
    ~WizardLog() { LogQueueClose(queue); }
    bool Saw(const wchar_t* text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(queue, &severity))
            lines.push_back(line);
        for (const std::wstring& line : lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }
    LogQueue* queue;
    std::vector<std::wstring> lines;
};

// A page that fills the reset record, over the account web page.
int WizardResetFillProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == ACT_PAGE_MSG_READ && param1) {
        wcscpy(reinterpret_cast<wchar_t*>(param1), L"me@player.example");
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

const uint32_t MARK_COLOURS[4] = {0xFF808080u, 0xFF20C040u, 0xFF2040C0u, 0xFFD02020u};

class QvActWizardScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();
        UrlSetLanguage(0);
        std::wstring forms = m_dir.file(L"forms.txt");
        std::wstring text = std::wstring(1, (wchar_t)0xFEFF) + TestUiAccountWizardForms();
        HANDLE f = CreateFileW(forms.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        WriteFile(f, text.data(), (DWORD)(text.size() * sizeof(wchar_t)), &wrote, nullptr);
        CloseHandle(f);
        FrameLoadFormFile(forms.c_str());
        // The marks' sheet: grey, green (valid), blue, red (error).
        ASSERT_TRUE(TestWriteCellArt(ACT_MARK_ART, 64, 64, 32, 32, [](unsigned cell) { return MARK_COLOURS[cell]; }));
        GcSetHomeTerritoryForTests(0);
        // Requests go to a loopback port nobody answers; the answers are
        // posted by the tests.
        GcSetAuthServer(L"127.0.0.1:1");
        s_wizardUrls.clear();
        m_listener = Create("urls", WizardUrlListenProc, {0, 0, 1, 1});
        FrameRegisterMessage(m_listener, UI_MSG_OPEN_URL);
    }
    void TearDown() override {
        if (m_wizard && FrameIsValid(m_wizard))
            FrameDestroy(m_wizard);
        FormResetAll();
        GcCancelRequests(0xFFFFFFFF);
        GcDisconnect();
        GcAccountClearFlags();
        GcAccountSetFeatures(0, nullptr);
        ScreenTest::TearDown();
    }

    // A client event as the client API posts it.
    static void PostEvent(unsigned code, const void* data, unsigned bytes) {
        std::vector<uint8_t> record(sizeof(EventPostedRecord) + bytes);
        EventPostedRecord* posted = (EventPostedRecord*)record.data();
        posted->code = code;
        posted->word = 0;
        posted->bytes = bytes;
        if (bytes)
            memcpy(posted + 1, data, bytes);
        EventHdr hdr = {0, EVENT_POSTED, (unsigned)record.size(), nullptr, nullptr};
        FrameOnPostedEvent(hdr, record.data());
    }
    // A click into the field (which selects its text), End, then the keys.
    void TypeInto(unsigned edit, const wchar_t* text) {
        Click(edit);
        Step();
        FrameSetFocus(edit);
        Key(SCAN_END);
        Type(text);
        Step();
    }
    void ClearAndType(unsigned edit, const wchar_t* text) {
        CtlEditSetText(edit, L"");
        TypeInto(edit, text);
    }
    // Every string the pages show reads "Text <id>"; those with parameters
    // carry them after it.
    void SetAllStrings() {
        std::vector<std::wstring> strings(m_stringsPerFile);
        for (unsigned i = 0; i < strings.size(); ++i)
            strings[i] = L"Text " + std::to_wstring(i);
        for (unsigned id : {91u, 92u, 110u, 111u, 118u})
            strings[id] += L" %str1%";
        strings[120] = L"Text 120 %num1% %str1%";
        SetStrings(0, strings);
    }
    unsigned Child(unsigned code) const { return FrameGetChild(m_wizard, code); }
    unsigned PageChild(unsigned page, unsigned code) const { return FrameGetChild(Child(page), code); }
    static int MarkImage(unsigned mark) {
        int32_t index = -1;
        FrameSendMessage(mark, CTL_IMGLIST_MSG_GET_INDEX, 0, (uintptr_t)&index);
        return index;
    }
    // The mark's colour on the screen, at its centre.
    uint32_t MarkColour(const std::vector<uint32_t>& screen, unsigned mark) const {
        const FramePointF p = CentreOf(mark);
        return PixelAt(screen, p.x, p.y) | 0xFF000000u;
    }

    unsigned m_wizard = 0;
    unsigned m_listener = 0;
};

}  // namespace

TEST_F(QvActWizardScreen, CreationWalksThePagesAndSendsTheTypedAccount) {
    SetAllStrings();
    WizardLog log;
    int32_t territory = -1;
    const int32_t* territoryAddress = &territory;
    m_wizard = Create("create", ActCreateProc, {0, 0, WIDTH, HEIGHT}, 0, (void*)territoryAddress);
    Step();
    EXPECT_EQ((unsigned)ACT_CREATE_STATE_FIRST, ActCreateGetState(m_wizard));
    // Next is disabled until the first page's create button was pressed.
    const unsigned next = Child(ACT_CREATE_CHILD_NEXT);
    ASSERT_NE(0u, next);
    EXPECT_FALSE(FrameIsEnabled(next));
    Click(next);
    Step();
    EXPECT_EQ((unsigned)ACT_CREATE_STATE_FIRST, ActCreateGetState(m_wizard));
    const unsigned choose = PageChild(ACT_CREATE_CHILD_LOGIN, ACT_CREATE_LOGIN_CHILD_CREATE);
    ASSERT_NE(0u, choose);
    Click(choose);
    Step();
    EXPECT_TRUE(FrameIsEnabled(next));
    Click(next);
    Step();
    EXPECT_EQ((unsigned)ACT_CREATE_STATE_EMAIL, ActCreateGetState(m_wizard));
    EXPECT_FALSE(FrameIsShown(Child(ACT_CREATE_CHILD_LOGIN)));
    const unsigned page = Child(ACT_CREATE_CHILD_EMAIL);
    ASSERT_NE(0u, page);
    EXPECT_TRUE(FrameIsShown(page));

    // Create follows the page's validity at every change.
    const unsigned create = Child(ACT_CREATE_CHILD_CREATE);
    ASSERT_NE(0u, create);
    EXPECT_FALSE(FrameIsEnabled(create));
    auto edit = [&](unsigned code) { return FrameGetChild(page, code); };
    auto marks = [&] {
        std::vector<int> images;
        for (unsigned k = 0; k < 4; ++k)
            images.push_back(MarkImage(FrameGetChild(page, ACT_CR_EMAIL_CHILD_MARK_FIRST + k)));
        return images;
    };
    EXPECT_EQ((std::vector<int>{3, 3, 3, 3}), marks());
    TypeInto(edit(ACT_CR_EMAIL_CHILD_EMAIL), L"new@player.example");
    EXPECT_EQ((std::vector<int>{1, 3, 3, 3}), marks());
    TypeInto(edit(ACT_CR_EMAIL_CHILD_EMAIL_VERIFY), L"New@player.example");
    EXPECT_EQ((std::vector<int>{1, 3, 3, 3}), marks());      // case counts
    ClearAndType(edit(ACT_CR_EMAIL_CHILD_EMAIL_VERIFY), L"new@player.example");
    TypeInto(edit(ACT_CR_EMAIL_CHILD_PASSWORD), L"Zq7#pw");
    TypeInto(edit(ACT_CR_EMAIL_CHILD_PASSWORD_VERIFY), L"Zq7#pw");
    EXPECT_EQ((std::vector<int>{1, 1, 3, 3}), marks());      // six characters
    EXPECT_FALSE(FrameIsEnabled(create));
    TypeInto(edit(ACT_CR_EMAIL_CHILD_PASSWORD), L"!");
    EXPECT_EQ((std::vector<int>{1, 1, 1, 3}), marks());
    TypeInto(edit(ACT_CR_EMAIL_CHILD_PASSWORD_VERIFY), L"!");
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), marks());
    EXPECT_TRUE(FrameIsEnabled(create));
    // A valid repeat turns invalid when the password changes afterwards.
    TypeInto(edit(ACT_CR_EMAIL_CHILD_PASSWORD), L"x");
    EXPECT_EQ((std::vector<int>{1, 1, 1, 3}), marks());
    EXPECT_FALSE(FrameIsEnabled(create));
    Key(SCAN_BACKSPACE);
    Step();
    EXPECT_TRUE(FrameIsEnabled(create));

    // The marks as drawn, at their rectangles.
    std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "account_create.bmp");
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_EQ(MARK_COLOURS[ACT_MARK_VALID], MarkColour(screen, FrameGetChild(page, ACT_CR_EMAIL_CHILD_MARK_FIRST + k)))
            << std::hex << "mark " << k;
    TypeInto(edit(ACT_CR_EMAIL_CHILD_PASSWORD), L"x");
    screen = Screen();
    EXPECT_EQ(MARK_COLOURS[ACT_MARK_ERROR],
              MarkColour(screen, FrameGetChild(page, ACT_CR_EMAIL_CHILD_MARK_FIRST + 3)));
    Key(SCAN_BACKSPACE);
    Step();

    // The page's record: the e-mail and the password.
    ActCrEmailRecord record;
    FrameSendMessage(page, ACT_PAGE_MSG_READ, (uintptr_t)&record, 0);
    EXPECT_STREQ(L"new@player.example", record.email);
    EXPECT_STREQ(L"Zq7#pw!", record.password);

    // Back returns to the first page; Next comes back with the fields kept.
    Click(Child(ACT_CREATE_CHILD_PREV));
    Step();
    EXPECT_EQ((unsigned)ACT_CREATE_STATE_FIRST, ActCreateGetState(m_wizard));
    Click(next);
    Step();
    EXPECT_EQ((unsigned)ACT_CREATE_STATE_EMAIL, ActCreateGetState(m_wizard));
    EXPECT_TRUE(FrameIsEnabled(create));

    // Create: everything disabled, the wait box, the request; a cancelled
    // answer (1) gives the page back at once.
    Click(create);
    Step();
    EXPECT_NE(0u, Child(ACT_CREATE_CHILD_WAIT));
    EXPECT_FALSE(FrameIsEnabled(create));
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_CREATE_CHILD_PREV)));
    GcAccountCreateResult answer = {};
    answer.error = 1;
    PostEvent(GC_CODE_ACCOUNT_CREATE, &answer, sizeof(answer));
    Step();
    EXPECT_EQ(0u, Child(ACT_CREATE_CHILD_WAIT));
    EXPECT_TRUE(FrameIsEnabled(create));
    EXPECT_TRUE(FrameIsEnabled(Child(ACT_CREATE_CHILD_PREV)));

    // A refused creation shows the error box; the page comes back when it
    // is closed.
    Click(create);
    Step();
    answer.error = 22;
    wcscpy(answer.name, L"new@player.example");
    PostEvent(GC_CODE_ACCOUNT_CREATE, &answer, sizeof(answer));
    Step();
    ASSERT_NE(0u, Child(ACT_CREATE_CHILD_ERROR));
    EXPECT_FALSE(FrameIsEnabled(create));
    FrameNotify(Child(ACT_CREATE_CHILD_ERROR), 6, 0, 0);
    Step();
    EXPECT_TRUE(FrameIsEnabled(create));
    EXPECT_EQ((unsigned)ACT_CREATE_STATE_EMAIL, ActCreateGetState(m_wizard));

    // Success: the confirmation; its OK fades the wizard out and tells the
    // owner.
    Click(create);
    Step();
    answer.error = 0;
    PostEvent(GC_CODE_ACCOUNT_CREATE, &answer, sizeof(answer));
    Step();
    const unsigned confirm = Child(ACT_CREATE_CHILD_CONFIRM);
    ASSERT_NE(0u, confirm);
    Trace();
    FrameNotify(confirm, 6, 0, 0);
    EXPECT_EQ("create:6:0:0", Trace());
    EXPECT_TRUE(StepUntil([&] { return !FrameIsValid(m_wizard); }, 60));
    m_wizard = 0;
    EXPECT_FALSE(log.Saw(L"Zq7#pw!"));
}

TEST_F(QvActWizardScreen, CreationAnswersThatAreShortOrCancelledByTheWaitBox) {
    m_wizard = Create("create", ActCreateProc, {0, 0, WIDTH, HEIGHT});
    Step();
    // Cancel on the first page closes the wizard.
    Trace();
    Click(Child(ACT_CREATE_CHILD_CANCEL));
    Step();
    EXPECT_EQ("create:6:0:0", Trace());
    EXPECT_TRUE(StepUntil([&] { return !FrameIsValid(m_wizard); }, 60));

    // A short answer record is an error shown from a zero-filled copy; an
    // empty one re-enables with a log line.
    m_wizard = Create("create", ActCreateProc, {0, 0, WIDTH, HEIGHT});
    Step();
    const uint32_t word = 7;
    PostEvent(GC_CODE_ACCOUNT_CREATE, &word, sizeof(word));
    Step();
    EXPECT_NE(0u, Child(ACT_CREATE_CHILD_ERROR));
    FrameNotify(Child(ACT_CREATE_CHILD_ERROR), 6, 0, 0);
    WizardLog log;
    PostEvent(GC_CODE_ACCOUNT_CREATE, nullptr, 0);
    Step();
    EXPECT_TRUE(log.Saw(L"creation answer of 0 bytes"));
}

TEST_F(QvActWizardScreen, EditChooserOpensTheWebPageAndRequestsRegisterOnlyWhileTheyRun) {
    m_wizard = Create("edit", ActEditProc, {0, 0, WIDTH, HEIGHT});
    Step();
    EXPECT_EQ((unsigned)ACT_EDIT_STATE_CHOOSER, ActEditGetState(m_wizard));
    const unsigned next = Child(ACT_EDIT_CHILD_NEXT);
    ASSERT_NE(0u, next);
    EXPECT_FALSE(FrameIsEnabled(next));
    // Each choice leads to the web site: Next opens the account page and
    // the state stays.
    const struct {
        unsigned button, next;
    } choices[] = {{ACT_EDIT_CHILD_TYPE_ACCOUNT_NAME, 11}, {ACT_EDIT_CHILD_TYPE_PASSWORD, 3},
                   {ACT_EDIT_CHILD_TYPE_ADDRESS, 2}};
    for (auto& c : choices) {
        s_wizardUrls.clear();
        Click(Child(c.button));
        Step();
        EXPECT_EQ(c.next, ActEditGetNext(m_wizard));
        EXPECT_TRUE(FrameIsEnabled(next));
        Click(next);
        Step();
        EXPECT_EQ((unsigned)ACT_EDIT_STATE_CHOOSER, ActEditGetState(m_wizard));
        EXPECT_EQ(std::vector<std::string>{WizardUrl(ACT_EDIT_URL_ACCOUNT)}, s_wizardUrls);
    }
    // The explanation's link opens URL 34.
    s_wizardUrls.clear();
    FrameNotify(Child(ACT_EDIT_CHILD_EXPLAIN), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 1, 0);
    EXPECT_EQ(std::vector<std::string>{WizardUrl(ACT_EDIT_URL_EXPLAIN)}, s_wizardUrls);

    // The password reset: its page is the web page, which gives no address,
    // so nothing is sent; a reset answered 84 (the login server's answer of
    // a request in flight) ends on state 14 and opens the web page.
    FrameDestroy(m_wizard);
    m_wizard = Create("edit", ActEditProc, {0, 0, WIDTH, HEIGHT}, ACT_EDIT_STYLE_RESET);
    Step();
    EXPECT_EQ((unsigned)ACT_EDIT_STATE_RESET, ActEditGetState(m_wizard));
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_EDIT_CHILD_RESET)));
    // The reset page's answers 6-11 move the wizard.
    FrameNotify(Child(ACT_EDIT_CHILD_PASSWORD_RESET), 7, 0, 0);
    EXPECT_EQ((unsigned)ACT_EDIT_STATE_RESET, ActEditGetState(m_wizard));
    EXPECT_EQ((unsigned)ACT_EDIT_NEXT_READY, ActEditGetNext(m_wizard));
    EXPECT_TRUE(FrameIsEnabled(Child(ACT_EDIT_CHILD_RESET)));
    WizardLog log;
    Click(Child(ACT_EDIT_CHILD_RESET));
    Step();
    EXPECT_TRUE(log.Saw(L"the reset page gave no address"));
    EXPECT_EQ(0u, Child(ACT_EDIT_CHILD_WAIT_RESET));

    // A page that fills the record (a stand-in class over the web page):
    // the request runs with its wait box, and the answer reaches the wizard
    // while it runs; answer 84 (the login server's answer of a request in
    // flight).
    FramePushClass(Child(ACT_EDIT_CHILD_PASSWORD_RESET), WizardResetFillProc, 0);
    {
        AssertCapture noServer;
        Click(Child(ACT_EDIT_CHILD_RESET));
        Step();
    }
    EXPECT_NE(0u, Child(ACT_EDIT_CHILD_WAIT_RESET));
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_EDIT_CHILD_RESET)));
    s_wizardUrls.clear();
    GcAccountTextResult text = {};
    text.error = 84;
    PostEvent(GC_CODE_ACCOUNT_04, &text, sizeof(text));
    Step();
    EXPECT_EQ((unsigned)ACT_EDIT_STATE_RESET_NEXT, ActEditGetState(m_wizard));
    EXPECT_EQ(10u, ActEditGetNext(m_wizard));
    EXPECT_EQ(std::vector<std::string>{WizardUrl(ACT_EDIT_URL_ACCOUNT)}, s_wizardUrls);
    EXPECT_EQ(0u, Child(ACT_EDIT_CHILD_WAIT_RESET));
    EXPECT_TRUE(FrameIsEnabled(Child(ACT_EDIT_CHILD_NEXT)));
    // An answer that comes while nothing runs reaches nobody.
    text.error = 0;
    PostEvent(GC_CODE_ACCOUNT_04, &text, sizeof(text));
    Step();
    EXPECT_EQ(0u, Child(ACT_EDIT_CHILD_MESSAGE));
}

TEST_F(QvActWizardScreen, EditAnswersShowTheirBoxes) {
    m_wizard = Create("edit", ActEditProc, {0, 0, WIDTH, HEIGHT});
    Step();
    auto run = [&](unsigned wait) {
        FrameCreate(m_wizard, 0, wait, FrameDefProc, nullptr, nullptr);
        FrameRegisterMessage(m_wizard, FRAME_MSG_CLIENT_EVENT);
    };
    // A refused password change (code 22) shows the e-mail change's box,
    // formatted from the answer's own 132-byte record.
    run(ACT_EDIT_CHILD_WAIT_PASSWORD);
    GcAccountTextResult password = {};
    password.error = 22;
    wcscpy(password.text, L"me@player.example");
    AssertCapture asserts;
    PostEvent(GC_CODE_ACCOUNT_PASSWORD, &password, sizeof(password));
    Step();
    const unsigned box = Child(ACT_EDIT_CHILD_ERROR);
    ASSERT_NE(0u, box);
    GcAccountEmailResult asEmail = {};
    asEmail.error = 22;
    wcscpy(asEmail.oldName, L"me@player.example");
    unsigned code = 0;
    const std::wstring expected = UiErrorGetResultText(GC_CODE_ACCOUNT_EMAIL, &asEmail, &code);
    EXPECT_EQ(22u, code);
    EXPECT_NE(std::wstring::npos, expected.find(L"me@player.example"));
    EXPECT_EQ(0u, asserts.count());
    // The answer's own record, exactly 132 bytes, formats the same text.
    std::vector<uint8_t> own(sizeof(GcAccountTextResult));
    memcpy(own.data(), &password, own.size());
    EXPECT_EQ(expected, std::wstring(UiErrorGetResultText(GC_CODE_ACCOUNT_EMAIL, own.data(), &code)));
    // Its OK destroys it.
    EXPECT_EQ(0u, Child(ACT_EDIT_CHILD_WAIT_PASSWORD));
    FrameNotify(box, 6, 0, 0);
    Step();
    EXPECT_EQ(0u, Child(ACT_EDIT_CHILD_ERROR));

    // A changed e-mail: the message with both addresses; its OK closes.
    run(ACT_EDIT_CHILD_WAIT_EMAIL);
    GcAccountEmailResult email = {};
    wcscpy(email.oldName, L"old@player.example");
    wcscpy(email.newName, L"new@player.example");
    PostEvent(GC_CODE_ACCOUNT_EMAIL, &email, sizeof(email));
    Step();
    ASSERT_NE(0u, Child(ACT_EDIT_CHILD_MESSAGE));
    // A cancelled answer (1) shows nothing.
    FrameDestroy(Child(ACT_EDIT_CHILD_MESSAGE));
    run(ACT_EDIT_CHILD_WAIT_PASSWORD);
    password.error = 1;
    PostEvent(GC_CODE_ACCOUNT_PASSWORD, &password, sizeof(password));
    Step();
    EXPECT_EQ(0u, Child(ACT_EDIT_CHILD_MESSAGE));
    EXPECT_EQ(0u, Child(ACT_EDIT_CHILD_ERROR));
    // A changed password: message 323, whose OK closes the wizard.
    run(ACT_EDIT_CHILD_WAIT_PASSWORD);
    password.error = 0;
    PostEvent(GC_CODE_ACCOUNT_PASSWORD, &password, sizeof(password));
    Step();
    ASSERT_NE(0u, Child(ACT_EDIT_CHILD_MESSAGE));
    Trace();
    FrameNotify(Child(ACT_EDIT_CHILD_MESSAGE), 6, 0, 0);
    EXPECT_EQ("edit:6:0:0", Trace());
}

TEST_F(QvActWizardScreen, AddressPageListsCountriesAndReportsChangesOnly) {
    SetAllStrings();
    m_wizard = Create("address", ActCrAddressProc, {200, 100, 740, 640});
    Step();
    const unsigned list = FrameGetChild(m_wizard, ACT_ADDRESS_CHILD_COUNTRY);
    ASSERT_NE(0u, list);
    const unsigned count = CtlDropListGetCount(list);
    unsigned countries = 0;
    while (ConstCountryGetCode(countries))
        ++countries;
    ASSERT_EQ(countries + 1, count);
    EXPECT_EQ(0u, CtlDropListGetSelection(list));
    // Each decoded name sorts the list again.
    EXPECT_TRUE(StepUntil([&] {
        for (unsigned i = 0; i < count; ++i) {
            wchar_t text[64] = {};
            CtlDropListGetItemText(list, i, 64, text);
            if (!text[0])
                return false;
        }
        return true;
    }));
    // The no-country item, the priority codes in their order, then by name.
    const std::vector<std::string> first = {"__", "CA", "FR", "DE", "IT", "ES", "GB", "US"};
    for (unsigned i = 0; i < first.size(); ++i) {
        char code[3];
        StoreCountryCodeUnpack(CtlDropListGetItemData(list, i), code);
        EXPECT_EQ(first[i], code) << i;
    }
    for (unsigned i = (unsigned)first.size() + 1; i < count; ++i) {
        wchar_t a[64] = {}, b[64] = {};
        CtlDropListGetItemText(list, i - 1, 64, a);
        CtlDropListGetItemText(list, i, 64, b);
        EXPECT_LE(_wcsicmp(a, b), 0) << i;
    }

    // A written record fills the fields, selects its country whatever the
    // letter case and reports 7 until the player changes a field.
    wchar_t canada[64] = {};
    CtlDropListGetItemText(list, 1, 64, canada);
    ActAddressRecord record;
    memset(&record, 0, sizeof(record));
    record.reserved = 0xABCD;
    wcscpy(record.firstName, L"Ann");
    wcscpy(record.lastName, L"Lee");
    wcscpy(record.line2, L"Flat 2");
    wcscpy(record.postalCode, L"K1A");
    wcscpy(record.city, L"Ottawa");
    std::wstring country = canada;
    for (wchar_t& ch : country)
        ch = (wchar_t)towupper(ch);
    wcsncpy(record.country, country.c_str(), ACT_ADDRESS_COUNTRY_CHARS - 1);
    Trace();
    FrameSendMessage(m_wizard, ACT_PAGE_MSG_WRITE, (uintptr_t)&record, 0);
    Step();
    EXPECT_EQ(1u, CtlDropListGetSelection(list));
    EXPECT_EQ("address:7:0:0", Trace());
    EXPECT_EQ(ACT_MARK_VALID, MarkImage(FrameGetChild(m_wizard, ACT_ADDRESS_CHILD_MARK)));
    TypeInto(FrameGetChild(m_wizard, ACT_ADDRESS_CHILD_LINE1), L"1 Road");
    const std::string typed = Trace();
    EXPECT_NE(std::string::npos, typed.find("address:6:0:0")) << typed;
    ActAddressRecord read;
    memset(&read, 0, sizeof(read));
    read.reserved = 0x1234;
    FrameSendMessage(m_wizard, ACT_PAGE_MSG_READ, (uintptr_t)&read, 0);
    EXPECT_EQ(0x1234u, read.reserved);
    EXPECT_STREQ(L"1 Road", read.line1);
    EXPECT_STREQ(L"Flat 2", read.line2);
    EXPECT_STREQ(canada, read.country);

    // An unknown country keeps the selection; the no-country item is never
    // valid.
    wcscpy(record.country, L"Atlantis");
    FrameSendMessage(m_wizard, ACT_PAGE_MSG_WRITE, (uintptr_t)&record, 0);
    EXPECT_EQ(1u, CtlDropListGetSelection(list));
    CtlDropListSetSelection(list, 0);
    FrameNotify(list, 6, 0, 0);
    EXPECT_EQ(ACT_MARK_ERROR, MarkImage(FrameGetChild(m_wizard, ACT_ADDRESS_CHILD_MARK)));
    EXPECT_NE(std::string::npos, Trace().find("address:7:0:0"));
    // A record without terminators is read within its fields.
    memset(&record, 0x41, sizeof(record));
    FrameSendMessage(m_wizard, ACT_PAGE_MSG_WRITE, (uintptr_t)&record, 0);
    memset(&read, 0, sizeof(read));
    FrameSendMessage(m_wizard, ACT_PAGE_MSG_READ, (uintptr_t)&read, 0);
    EXPECT_EQ(std::wstring(ACT_ADDRESS_NAME_CHARS - 1, (wchar_t)0x4141), read.firstName);
    EXPECT_EQ(std::wstring(ACT_ADDRESS_POSTAL_CHARS - 1, (wchar_t)0x4141), read.postalCode);
}

TEST_F(QvActWizardScreen, ContentPageListsTheAccountsContent) {
    SetAllStrings();
    const uint32_t flagsA[2] = {0x3, 0}, flagsB[2] = {0x80 | 0x8000000, 0x08000000};
    GcAccountSetFlags(flagsA, flagsB, 0);
    const uint16_t features[2] = {1, 3};
    GcAccountSetFeatures(sizeof(features), features);
    GcSetHomeTerritoryForTests(1);
    m_wizard = Create("edit", ActEditProc, {0, 0, WIDTH, HEIGHT}, ACT_EDIT_STYLE_CONTENT);
    Step();
    EXPECT_EQ((unsigned)ACT_EDIT_STATE_CONTENT_FIRST, ActEditGetState(m_wizard));
    const unsigned content = Child(ACT_EDIT_CHILD_CONTENT);
    ASSERT_NE(0u, content);
    auto items = [&](unsigned code) {
        std::vector<std::wstring> texts;
        const unsigned list = CtlViewGetPage(FrameGetChild(content, code));
        unsigned frame = 0, item = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &item);
        while (frame) {
            texts.push_back(TextOf(frame));
            unsigned nextFrame = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, item, &nextFrame, &item);
            frame = nextFrame;
        }
        return texts;
    };
    StepUntil([&] { return !items(ACT_CONTENT_CHILD_LIST_MAJOR).empty() && !items(ACT_CONTENT_CHILD_LIST_MAJOR)[0].empty(); });
    const std::vector<std::wstring> major = items(ACT_CONTENT_CHILD_LIST_MAJOR);
    const std::vector<std::wstring> minor = items(ACT_CONTENT_CHILD_LIST_MINOR);
    ASSERT_EQ(2u, major.size());
    EXPECT_EQ(0u, major[0].find(L"Text 91"));
    EXPECT_EQ(0u, major[1].find(L"Text 92"));
    ASSERT_EQ(3u, minor.size());
    EXPECT_EQ(0u, minor[0].find(L"Text 118"));
    EXPECT_EQ(0u, minor[1].find(L"Text 111"));
    EXPECT_EQ(0u, minor[2].find(L"Text 120"));
    EXPECT_NE(0u, FrameGetChild(content, ACT_CONTENT_CHILD_STORE));
    EXPECT_EQ(0u, FrameGetChild(content, ACT_CONTENT_CHILD_CHINA_BILLING));
    SaveScreen(Screen(), "account_content.bmp");
    // The store link asks the wizard's owner for the store.
    Trace();
    FrameNotify(FrameGetChild(content, ACT_CONTENT_CHILD_STORE), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 0, 0);
    EXPECT_EQ("edit:7:0:0", Trace());
}

// ---- the create-account road of the login screen ----

namespace {

// The login screen on the Game frame with the client API started: the
// portal stand-in as its portal library and the test login server as its
// login server.
class QvActCreateRoad : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();
        InstallReset();
        InstallInit(nullptr, GUID{});
        std::wstring forms = m_dir.file(L"forms.txt");
        std::wstring text =
            std::wstring(1, (wchar_t)0xFEFF) + TestUiForms() + TestUiAccountWizardForms();
        HANDLE f = CreateFileW(forms.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        WriteFile(f, text.data(), (DWORD)(text.size() * sizeof(wchar_t)), &wrote, nullptr);
        CloseHandle(f);
        FrameLoadFormFile(forms.c_str());
        ASSERT_TRUE(TestWriteCellArt(ACT_MARK_ART, 64, 64, 32, 32, [](unsigned cell) { return MARK_COLOURS[cell]; }));
        std::vector<std::wstring> strings(m_stringsPerFile);
        for (unsigned i = 0; i < strings.size(); ++i)
            strings[i] = L"Text " + std::to_wstring(i);
        SetStrings(0, strings);
        m_server.reset(new TestLoginServer);
        m_server->ScriptWelcome();
        ASSERT_TRUE(TestPortalTrustStandIn(m_portal.path()));
        GcSetAuthServer(m_server->Address().c_str());
        ASSERT_TRUE(GcStartup(6112));
        TestPortalTakeCalls();
        MainCliStartRecord record = {};
        UiSetStartRecord(&record);
    }
    void TearDown() override {
        if (m_game && FrameIsValid(m_game))
            FrameDestroy(m_game);
        FormResetAll();
        GcShutdown();
        ParamSetFlag(PARAM_FLAG_FQDN, 0);   // the start turned it on
        TestPortalForget();
        GcSetAuthServer(L"");
        m_server.reset();
        InstallReset();
        ScreenTest::TearDown();
    }
    unsigned LoginDialog() const {
        const unsigned pregame = FrameGetChild(m_game, UI_GAME_CHILD_PREGAME);
        const unsigned login = pregame ? FrameGetChild(pregame, PREGAME_CHILD_LOGIN) : 0;
        return login ? FrameGetChild(login, ACT_FR_LOGIN_CHILD_LOGIN) : 0;
    }
    void TypeInto(unsigned edit, const wchar_t* text) {
        Click(edit);
        Step();
        FrameSetFocus(edit);
        Key(SCAN_END);
        Type(text);
        Step();
    }

    TempDir m_portal;
    std::unique_ptr<TestLoginServer> m_server;
    unsigned m_game = 0;
};

}  // namespace

TEST_F(QvActCreateRoad, ANewPlayerCreatesAnAccountFromTheLoginScreenAndLogsIn) {
    WizardLog log;
    m_server->ScriptAccountAnswer(3, 0);
    m_game = Create("Game", UiGameProc, {0, 0, WIDTH, HEIGHT});
    Step();
    unsigned dialog = LoginDialog();
    ASSERT_NE(0u, dialog);
    // The login screen's create button opens the wizard over it.
    Click(FrameGetChild(dialog, ACT_DLG_LOGIN_CHILD_BTN_CREATE));
    Step();
    const unsigned wizard = FrameGetChild(m_game, UI_GAME_CHILD_ACCOUNT_CREATE);
    ASSERT_NE(0u, wizard);
    const unsigned loginFrame = FrameGetChild(FrameGetChild(m_game, UI_GAME_CHILD_PREGAME), PREGAME_CHILD_LOGIN);
    EXPECT_FALSE(FrameIsShown(loginFrame));
    Step();
    Click(FrameGetChild(FrameGetChild(wizard, ACT_CREATE_CHILD_LOGIN), ACT_CREATE_LOGIN_CHILD_CREATE));
    Step();
    Click(FrameGetChild(wizard, ACT_CREATE_CHILD_NEXT));
    Step();
    const unsigned page = FrameGetChild(wizard, ACT_CREATE_CHILD_EMAIL);
    ASSERT_NE(0u, page);
    TypeInto(FrameGetChild(page, ACT_CR_EMAIL_CHILD_EMAIL), L"Fresh.Player@Example.com");
    TypeInto(FrameGetChild(page, ACT_CR_EMAIL_CHILD_EMAIL_VERIFY), L"Fresh.Player@Example.com");
    TypeInto(FrameGetChild(page, ACT_CR_EMAIL_CHILD_PASSWORD), L"Gl4ss-Bridge");
    TypeInto(FrameGetChild(page, ACT_CR_EMAIL_CHILD_PASSWORD_VERIFY), L"Gl4ss-Bridge");
    const unsigned create = FrameGetChild(wizard, ACT_CREATE_CHILD_CREATE);
    ASSERT_TRUE(FrameIsEnabled(create));
    Click(create);
    // The login server gets the new account (its name in lower case, the
    // password only as a digest) and answers 0: the confirmation.
    unsigned confirm = 0;
    EXPECT_TRUE(StepUntil([&] { return (confirm = FrameGetChild(wizard, ACT_CREATE_CHILD_CONFIRM)) != 0; }, 600));
    ASSERT_TRUE(m_server->Has(3));
    const TestLoginMsg sent = m_server->Last(3);
    EXPECT_EQ(L"fresh.player@example.com", sent.Text(8));
    ASSERT_NE(0u, confirm);
    EXPECT_EQ(0u, FrameGetChild(wizard, ACT_CREATE_CHILD_WAIT));
    // Its OK closes the wizard and gives the login back.
    FrameNotify(confirm, 6, 0, 0);
    EXPECT_TRUE(StepUntil([&] { return !FrameIsValid(wizard); }, 60));
    EXPECT_EQ((unsigned)UI_STATE_PREGAME_LOGIN, UiGetState());
    EXPECT_TRUE(FrameIsShown(FrameGetChild(FrameGetChild(m_game, UI_GAME_CHILD_PREGAME), PREGAME_CHILD_LOGIN)));

    // Now the login, typed as the new player does, goes to the portal.
    dialog = LoginDialog();
    ASSERT_NE(0u, dialog);
    // The login control is the page of the credentials' page control.
    unsigned credentials = 0;
    FrameSendMessage(FrameGetChild(FrameGetChild(dialog, ACT_DLG_LOGIN_CHILD_CREDENTIALS), 0), CTL_PAGE_MSG_FRAME, 0,
                     (uintptr_t)&credentials);
    ASSERT_NE(0u, credentials);
    TypeInto(FrameGetChild(credentials, ACT_CTL_LOGIN_CHILD_ACCOUNT), L"fresh.player@example.com");
    TypeInto(FrameGetChild(credentials, ACT_CTL_LOGIN_CHILD_PASSWORD), L"Gl4ss-Bridge");
    Click(FrameGetChild(dialog, ACT_DLG_LOGIN_CHILD_BTN_LOGIN));
    std::wstring calls;
    EXPECT_TRUE(StepUntil([&] {
        calls += TestPortalTakeCalls();
        return calls.find(L"PortalLogin(") != std::wstring::npos;
    }, 300));
    EXPECT_NE(std::wstring::npos, calls.find(L"PortalLogin(fresh.player@example.com,***")) << calls;
    EXPECT_FALSE(log.Saw(L"Gl4ss-Bridge"));
}
