// The login screens.  Rules first (suffix codes, completeness, territory
// items, logo choice, message-of-the-day matching and dates) as tables;
// then the account login control, the login dialog and the login frame on
// the game window, driven by keys into their real edits, clicks on their
// real buttons (the forms of the development data set place them) and the
// notifications and client events their neighbours send.  (The whole
// start draws the screen: login.bmp.)
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/profile.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/event/event.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framesys.h"
#include "base/os/win32/install/osinstall.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "qv/const/consteula.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actctlloginlegacy.h"
#include "qv/ui/account/actdlgchooseacct.h"
#include "qv/ui/account/actdlglogin.h"
#include "qv/ui/account/actdlgvalidationerror.h"
#include "qv/ui/account/actfrlogin.h"
#include "qv/ui/account/actmatrixcard.h"
#include "qv/ui/account/actmotd.h"
#include "qv/ui/game/vendor/vnacctnameset.h"
#include "qv/ui/uiapi.h"
#include "support/screentest.h"
#include "support/testsupport.h"
#include "support/testcharlogin.h"
#include "support/testportal.h"
#include "support/testuidata.h"

namespace {

// ---- rules ----

TEST(QvActLoginRules, SuffixCodesCompletenessAndTerritories) {
    // Each row gives territory, language, server and the expected code. Territories 1 and 2 decide
    // by themselves here (5 and 6). Otherwise the language can decide, as with 1, 6 and 8, and
    // server 4 gives code 4 even with language 0. The last two rows match nothing and yield
    // ACT_LOGIN_SUFFIX_NONE.
    struct {
        unsigned territory, language, server, code;
    } suffixes[] = {
        {1, 0, 0, 5},  {1, 6, 3, 5},  {2, 1, 1, 6}, {0, 1, 0, 1},   {3, 6, 0, 3}, {0, 8, 0, 4},
        {0, 0, 4, 4},  {0, 0, 2, ACT_LOGIN_SUFFIX_NONE}, {3, 0, 0xFFFFFFFF, ACT_LOGIN_SUFFIX_NONE},
    };
    for (auto& c : suffixes)
        EXPECT_EQ(c.code, ActCtlLoginSuffixCode(c.territory, c.language, c.server))
            << c.territory << " " << c.language << " " << c.server;
    // These are the codes the table above yields apart from ACT_LOGIN_SUFFIX_NONE, so a code that
    // the chooser can return here also has a suffix text.
    for (unsigned code : {1u, 3u, 4u, 5u, 6u}) {
        const wchar_t* suffix = ActCtlLoginSuffix(code);
        // This check has to be fatal, because the next line reads the first character through the
        // pointer.
        ASSERT_TRUE(suffix);
        EXPECT_EQ(L'@', suffix[0]);
        EXPECT_TRUE(wcsstr(suffix, L".example"));       // reserved example domains only
    }
    EXPECT_FALSE(ActCtlLoginSuffix(ACT_LOGIN_SUFFIX_NONE));

    // Both fields are needed, except that an account with a backslash counts as complete with an
    // empty password.
    struct {
        const wchar_t* account;
        const wchar_t* password;
        bool complete;
    } credentials[] = {
        {L"name", L"", false}, {L"dom\\name", L"", true}, {L"", L"secret", false}, {L"a@b.example", L"x", true},
    };
    for (auto& c : credentials)
        EXPECT_EQ(c.complete, ActCtlLoginIsComplete(c.account, c.password)) << c.account;

    // Language 7 picks the second item whatever the server says; servers 5
    // and 6 pick theirs; the list shows for installed 5 and 6 or language 7.
    EXPECT_EQ(1u, ActDlgLoginTerritoryItem(7, 6));
    EXPECT_EQ(2u, ActDlgLoginTerritoryItem(0, 6));
    EXPECT_EQ(1u, ActDlgLoginTerritoryItem(0, 5));
    // A server value that matches no item falls back to the first one.
    EXPECT_EQ(0u, ActDlgLoginTerritoryItem(0, 0xFFFFFFFF));
    EXPECT_TRUE(ActDlgLoginTerritoryShown(-1, 7));
    EXPECT_TRUE(ActDlgLoginTerritoryShown(6, 0));
    // Installed territory 2 with language 0 meets neither condition, so the list stays hidden.
    EXPECT_FALSE(ActDlgLoginTerritoryShown(2, 0));
}

TEST(QvActLoginRules, LogoByEitherLanguageAndItsPlace) {
    // Language 6 on either side picks 164309 and language 7 on either side picks 199311. When both
    // occur, as in the row 6, 7, language 6 wins, so the order of those two tests matters.
    struct {
        unsigned text, user, art;
        float height, offset;
    } cases[] = {
        {0, 0, 134737, 128, -18}, {0, 6, 164309, 256, 0}, {6, 7, 164309, 256, 0},
        {7, 0, 199311, 256, 26},  {0, 7, 199311, 256, 26},
    };
    for (auto& c : cases) {
        ActFrLoginLogo logo = ActFrLoginChooseLogo(c.text, c.user);
        EXPECT_EQ(c.art, logo.artFile) << c.text << " " << c.user;
        EXPECT_EQ(c.height, logo.height);
        EXPECT_EQ(c.offset, logo.offset);
    }
    // The logo is 512 wide and centred: (1024 - 512) / 2 = 256 to 768. Its offset of 26 is added
    // to the window height, so it spans 768 + 26 - 256 = 538 to 794 and its far edge lies 26
    // outside the window.
    const FrameRectF rect = ActFrLoginLogoRect(ActFrLoginChooseLogo(7, 0), 1024, 768);
    EXPECT_FLOAT_EQ(256, rect.x0);
    EXPECT_FLOAT_EQ(768, rect.x1);
    EXPECT_FLOAT_EQ(26 + 768 - 256, rect.y0);
    EXPECT_FLOAT_EQ(768 + 26, rect.y1);
    // The dialog table: names and titles of the rows.
    const struct {
        // A null name in a row means that the dialog table holds no name for that dialog.
        unsigned dialog;
        const wchar_t* name;
        unsigned title;
    } rows[] = {{DLG_EULA, L"Eula", 292},       {DLG_LOGIN, L"Login", 173},
                {DLG_MATRIX_CARD, L"MatrixCard", 58760}, {DLG_CHANGE_EMAIL, L"Rename", 311},
                {DLG_VALIDATION_ERROR, L"ValidationError", 333}, {DLG_CHOOSE_ACCOUNT, L"ChooseAccount", 1},
                {DLG_SECONDARY_AUTH, nullptr, 1}};
    for (auto& r : rows) {
        const ActFrLoginDialog* row = ActFrLoginGetDialog(r.dialog);
        ASSERT_TRUE(row);
        EXPECT_EQ(r.title, row->titleTextId);
        EXPECT_EQ(0u, row->dialogStyle);
        if (r.name)
            EXPECT_STREQ(r.name, row->name);
        else
            EXPECT_FALSE(row->name);
    }
    // DIALOGS is the count, one past the last row, and the lookup must answer null for it.
    EXPECT_FALSE(ActFrLoginGetDialog(DIALOGS));
}

// ---- message of the day ----

struct MotdFile {
    // The struct owns the profile handle from construction to destruction. A copy would close the
    // same handle a second time, so keep a single instance.
    MotdFile() : profile(ProfileCreate()) {}
    ~MotdFile() { HandleClose(profile); }
    // A null exact or partial leaves that key out of the section, which then sets no condition of
    // that kind.
    void Section(const wchar_t* name, const wchar_t* exact, const wchar_t* partial, const wchar_t* header) {
        if (exact)
            ProfileSetValues(profile, name, L"exact", exact, 0);
        if (partial)
            ProfileSetValues(profile, name, L"partial", partial, 0);
        ProfileSetValues(profile, name, L"header", header, 0);
        ProfileSetValues(profile, name, L"text", L"Body", 0);
    }
    // Returns the headers in the order they were collected, so the comparisons in the tests check
    // the order of the sections as well as the matching.
    std::vector<std::wstring> Headers(int territory, unsigned language) {
        std::vector<std::wstring> out;
        // A time with no seasonal window and rotation values that match none.
        for (const ActMotdEntry& e : ActMotdCollect(profile, territory, language, ActMotdSeconds(2026, 6, 1, 12), 0, 0))
            out.push_back(e.header);
        return out;
    }
    HProfile profile;
};

TEST(QvActMotd, SectionsMatchTheMaskSkipChatFilterAndUnknownTokens) {
    // The language sets the bit of its own number and the territory sets bit 16 plus its number.
    // Territory 2 with language 0 gives 1 << 18 | 1 << 0 = 0x40001.
    EXPECT_EQ(0x40001u, ActMotdMask(2, 0));
    // Territory -1 sets bit 16 instead of shifting by a smaller amount into the language bits.
    // Language 6 adds 1 << 6 = 0x40.
    EXPECT_EQ(0x10000u | 0x40u, ActMotdMask(-1, 6));
    // Tokens are matched without regard to case and map to the same bits as the mask: bit 10 here,
    // bit 22 for the next one. An unknown token yields 0.
    EXPECT_EQ(0x400u, ActMotdTokenBit(L"langrussian"));
    EXPECT_EQ(0x400000u, ActMotdTokenBit(L"LOCCHN"));
    EXPECT_EQ(0u, ActMotdTokenBit(L"LangKlingon"));

    MotdFile file;
    // The exact list needs all its tokens in the mask, and a tab separates tokens as well as a
    // space does.
    file.Section(L"EnglishEurope", L"LangEnglish\tLocEurope", nullptr, L"A");
    // For territory 2 and language 0 the exact list matches, but neither partial token does. Both
    // conditions have to hold, so B stays out.
    file.Section(L"Never", L"LangEnglish LocEurope", L"LangFrench LangGerman", L"B");
    // This section sets no condition and would match everybody, yet it is skipped by its name,
    // whatever the case of the letters.
    file.Section(L"chatFILTER", nullptr, nullptr, L"C");
    // An unknown token in the exact list keeps the section out even though LangEnglish matches,
    // and it is logged.
    file.Section(L"Unknown", L"LangEnglish LangKlingon", nullptr, L"D");
    // One token of a partial list is enough. The double space must not produce an empty token that
    // counts as unknown or as a match.
    file.Section(L"FrenchOrGerman", nullptr, L"LangFrench  LangGerman", L"E");
    // Without conditions a section matches each mask tried below. The comma in its header must
    // come back unchanged.
    file.Section(L"Everyone", nullptr, nullptr, L"F, with a comma");

    // The queue is opened before the sections are collected, so that the line logged while
    // collecting can be read from it afterwards.
    LogQueue* log = LogQueueOpen(0);
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"F, with a comma"}), file.Headers(2, 0));
    bool logged = false;
    int severity;
    // The queue is read to its end and other lines are allowed. One line that names the unknown
    // token is enough.
    while (const wchar_t* line = LogQueueRead(log, &severity))
        logged |= wcsstr(line, L"Unknown flag token 'LangKlingon' in MotD file") != nullptr;
    LogQueueClose(log);
    EXPECT_TRUE(logged);
    // Territory 0 does not set the LocEurope bit, so A drops out and the section without
    // conditions remains.
    EXPECT_EQ((std::vector<std::wstring>{L"F, with a comma"}), file.Headers(0, 0));
    // Language 3 satisfies the partial list of E, while A still asks for LangEnglish.
    EXPECT_EQ((std::vector<std::wstring>{L"E", L"F, with a comma"}), file.Headers(2, 3));
    // The first entry is the open one.
    std::vector<ActMotdEntry> entries = ActMotdCollect(file.profile, 2, 0, ActMotdSeconds(2026, 6, 1, 12), 0, 0);
    // Fatal, because the entries are indexed below.
    ASSERT_EQ(2u, entries.size());
    EXPECT_TRUE(entries[0].open);
    EXPECT_FALSE(entries[1].open);
    // A header read from the profile is marked as literal text, where the built-in entries of the
    // next test carry text ids.
    EXPECT_EQ((unsigned)ACT_MOTD_TEXT_LITERAL, entries[0].headerId);
}

TEST(QvActMotd, SeasonalWindowsAreStrictlyInsideAndRotationsAddTheirWeek) {
    struct {
        // The offset moves the time by single seconds around an hour, to reach the edges of a
        // window. Row 0 runs from 24 January 2026 20:00:00 to 7 February 2026 20:00:00, and
        // neither of those two seconds belongs to it.
        unsigned year, month, day, hour;
        int offsetSeconds;
        unsigned row;
        bool shown;
    } cases[] = {
        {2027, 1, 1, 10, 0, 4, true},      // 1 January 10:00: row 4 ...
        {2027, 1, 1, 10, 0, 3, false},     // ... not row 3, which starts on 12 December of this year
        {2026, 12, 20, 0, 0, 3, true},
        {2026, 1, 24, 20, 0, 0, false},    // the start second itself
        {2026, 1, 24, 20, 1, 0, true},
        {2026, 2, 7, 20, 0, 0, false},     // the end second
        {2026, 2, 7, 20, -1, 0, true},
        {2028, 2, 29, 12, 0, 0, false},
    };
    for (auto& c : cases) {
        // Adding the offset of -1 to the unsigned 64-bit count wraps around and subtracts one
        // second, as intended.
        const uint64_t now = ActMotdSeconds(c.year, c.month, c.day, c.hour) + c.offsetSeconds;
        EXPECT_EQ(c.shown, ActMotdSeasonShown(c.row, now)) << c.year << "-" << c.month << "-" << c.day << " row "
                                                            << c.row;
    }
    // The count starts at midnight on 1 January 2001, with months and days numbered from 1.
    EXPECT_EQ(0u, ActMotdSeconds(2001, 1, 1, 0));
    // 2001 has 365 days, so 1 January 2002 at 01:00 is 365 * 86400 + 3600 = 31539600 seconds.
    EXPECT_EQ(86400ull * 365 + 3600, ActMotdSeconds(2002, 1, 1, 1));

    // 1 January 10:00, this week's rotation values 128 (A) and 14 (B).
    std::vector<ActMotdEntry> entries = ActMotdCollect(nullptr, 0, 0, ActMotdSeconds(2027, 1, 1, 10), 128, 14);
    // No profile is given, so the three entries come from the time and the two rotation values
    // alone. The count is fatal because the entries are indexed below.
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(99859u, entries[0].headerId);
    EXPECT_TRUE(entries[0].open);
    EXPECT_EQ(100085u, entries[1].headerId);
    EXPECT_EQ(100086u, entries[1].bodyId);
    EXPECT_EQ(100063u, entries[2].headerId);
}

// ---- the screens ----

class QvActLoginScreen : public ScreenTest {
protected:
    // Set in the constructor, because ScreenTest::SetUp runs after it and has to find the value in
    // place.
    QvActLoginScreen() { m_stringsPerFile = 1024; }
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();
        // The forms of the development data set place every control.
        std::wstring forms = m_dir.file(L"forms.txt");
        // The form file is UTF-16 after U+FEFF. wchar_t has two bytes on Windows, so the string's
        // memory can be written as it stands.
        std::wstring text = std::wstring(1, (wchar_t)0xFEFF) + TestUiForms();
        HANDLE f = CreateFileW(forms.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        WriteFile(f, text.data(), (DWORD)(text.size() * sizeof(wchar_t)), &wrote, nullptr);
        // The file was opened with share mode 0, so it has to be closed before FrameLoadFormFile
        // can open it.
        CloseHandle(f);
        FrameLoadFormFile(forms.c_str());
        // The client API keeps the home territory outside the fixture, so a value chosen by an
        // earlier test would otherwise carry over into this one.
        GcSetHomeTerritoryForTests(0xFFFFFFFF);
        // The installed territory is read from the install key.
        InstallReset();
        InstallInit(nullptr, GUID{});
        // Requests the screens start go to a loopback port nobody answers.
        GcSetAuthServer(L"127.0.0.1:1");
    }
    // The screen goes first, while the forms, preferences and client API it uses are still in
    // place. The requests it left running are cancelled next, then the connection is closed, and
    // the window of the base class goes last.
    void TearDown() override {
        // A test may have created no frame, or the frame may be gone already, so the id is checked
        // before it is destroyed.
        if (m_frame && FrameIsValid(m_frame))
            FrameDestroy(m_frame);
        FormResetAll();
        // Tests turn this flag on. Left on, it would fill the account field of a later test from
        // the stored address.
        PrefSetFlag(PREF_FLAG_EMAIL_ADDRESS, 0);
        GcCancelRequests(0xFFFFFFFF);
        GcDisconnect();
        InstallReset();
        ScreenTest::TearDown();
    }

    // A client event as the client API posts it.
    static void PostEvent(unsigned code, const void* data, unsigned bytes) {
        // The header and the payload lie in one block. For a payload of 4 bytes, posted->bytes is
        // 4 while the size in the event header is sizeof(EventPostedRecord) + 4.
        std::vector<uint8_t> record(sizeof(EventPostedRecord) + bytes);
        EventPostedRecord* posted = (EventPostedRecord*)record.data();
        posted->code = code;
        posted->word = 0;
        posted->bytes = bytes;
        // An event without payload may come with a null pointer, which memcpy must not be given.
        if (bytes)
            memcpy(posted + 1, data, bytes);
        EventHdr hdr = {0, EVENT_POSTED, (unsigned)record.size(), nullptr, nullptr};
        // The frame system's handler is called directly, and the record lives just until this call
        // returns.
        FrameOnPostedEvent(hdr, record.data());
    }
    static void PostWord(unsigned code, uint32_t word) { PostEvent(code, &word, 4); }

    static std::wstring Text(unsigned edit) {
        // The buffer starts empty, so an edit that writes nothing reads as an empty string. Texts
        // longer than the buffer are not expected here.
        wchar_t buffer[256] = L"";
        CtlEditGetText(edit, 256, buffer);
        return buffer;
    }
    // Gives the number of characters without reading the text, which is all the tests need to know
    // about a password field. The answer is written through the second parameter.
    static unsigned Length(unsigned edit) {
        uint32_t length = 0;
        FrameSendMessage(edit, CTL_EDIT_MSG_GET_LENGTH, 0, (uintptr_t)&length);
        return length;
    }
    // Types into an edit as the player does: a click to focus it, then keys.
    void TypeInto(unsigned edit, const wchar_t* text) {
        Click(edit);
        Step();
        // The focus is set again after the click, so the keys go to this edit wherever the click
        // left the focus.
        FrameSetFocus(edit);
        Type(text);
        Step();
    }

    // Zero means that no screen is open and TearDown has nothing to destroy.
    unsigned m_frame = 0;
};

unsigned CtlChild(unsigned ctl, unsigned child) {
    return FrameGetChild(ctl, child);
}

TEST_F(QvActLoginScreen, ControlFillsTheRecordFromTheFieldsAndCompletesTheAccount) {
    // Neither an account nor a character is given, which is why the focus starts on the account
    // field.
    ActCtlLoginCreate create = {nullptr, nullptr};
    m_frame = Create("Ctl", ActCtlLoginProc, {200, 200, 480, 410}, 0, &create);
    // The form gives the children their places, and the Step after it lets the layout settle
    // before they are used.
    FrameApplyForm(m_frame, L"ActCtlLogin");
    Step();
    const unsigned account = CtlChild(m_frame, ACT_CTL_LOGIN_CHILD_ACCOUNT);
    const unsigned password = CtlChild(m_frame, ACT_CTL_LOGIN_CHILD_PASSWORD);
    ASSERT_TRUE(account && password);
    EXPECT_TRUE(FrameHasFocus(account));        // no default account: the account first
    Type(L"player");
    Step();
    // Starts at 9, which is neither possible answer, so a message that nobody handles fails the
    // check for 0.
    uint32_t complete = 9;
    FrameSendMessage(m_frame, ACT_CTL_LOGIN_MSG_COMPLETE, (uintptr_t)&complete, 0);
    EXPECT_EQ(0u, complete);
    Key(SCAN_TAB);                              // to the password
    EXPECT_TRUE(FrameHasFocus(password));
    Type(L"Zq7#pw");
    Step();
    FrameSendMessage(m_frame, ACT_CTL_LOGIN_MSG_COMPLETE, (uintptr_t)&complete, 0);
    EXPECT_EQ(1u, complete);

    // Login territory 1: the suffix of code 5 follows the typed text.
    FrameSendMessage(m_frame, ACT_CTL_LOGIN_MSG_TERRITORY, 1, 0);
    // The suffix is a label inside the account edit and not part of its text. Its user data holds
    // the suffix code.
    const unsigned label = FrameGetChild(account, ACT_LOGIN_EDIT_CHILD_SUFFIX);
    ASSERT_TRUE(label);
    EXPECT_EQ(5u, FrameGetUserData(label));
    ActLoginCredentials record;
    // Reading joins the typed text and the suffix: player and @cn1.example. The edit itself still
    // holds player, as the check after the backspaces shows.
    FrameSendMessage(m_frame, ACT_CTL_LOGIN_MSG_READ, (uintptr_t)&record, 0);
    EXPECT_STREQ(L"player@cn1.example", record.account);
    EXPECT_STREQ(L"Zq7#pw", record.password);
    EXPECT_STREQ(L"", record.unused);
    // An at sign typed removes the suffix; deleting it brings it back.
    FrameSetFocus(account);
    // The caret goes behind the typed text, so the address part is appended and not inserted.
    Key(SCAN_END);
    Type(L"@home.example");
    Step();
    EXPECT_EQ(0u, FrameGetChild(account, ACT_LOGIN_EDIT_CHILD_SUFFIX));
    FrameSendMessage(m_frame, ACT_CTL_LOGIN_MSG_READ, (uintptr_t)&record, 0);
    EXPECT_STREQ(L"player@home.example", record.account);
    // @home.example has 13 characters, so 13 backspaces leave exactly the original name.
    for (int i = 0; i < 13; ++i)
        Key(SCAN_BACKSPACE);
    Step();
    EXPECT_EQ(L"player", Text(account));
    EXPECT_NE(0u, FrameGetChild(account, ACT_LOGIN_EDIT_CHILD_SUFFIX));
    // The record holds the typed password in plain text, so it is wiped once it is no longer
    // needed.
    ActLoginCredentialsWipe(&record);

    // 1072 clears the password: incomplete again, unless a backslash.
    FrameSendMessage(m_frame, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, 0, 0);
    // The account is still player, which has no backslash, so the empty password makes the fields
    // incomplete again.
    EXPECT_EQ(0u, Length(password));
    FrameSendMessage(m_frame, ACT_CTL_LOGIN_MSG_COMPLETE, (uintptr_t)&complete, 0);
    EXPECT_EQ(0u, complete);
    FrameSendMessage(m_frame, ACT_CTL_LOGIN_MSG_CLEAR, 0, 0);
    EXPECT_EQ(L"", Text(account));
    EXPECT_TRUE(FrameHasFocus(account));
}

TEST_F(QvActLoginScreen, PasswordFieldTakesWhatTheRecordHolds) {
    ActCtlLoginCreate create = {L"player@example.com", L"Aria"};
    m_frame = Create("Ctl", ActCtlLoginProc, {200, 200, 480, 410}, 0, &create);
    FrameApplyForm(m_frame, L"ActCtlLogin");
    Step();
    const unsigned password = CtlChild(m_frame, ACT_CTL_LOGIN_CHILD_PASSWORD);
    EXPECT_TRUE(FrameHasFocus(password));       // an account given: the password first
    std::wstring typed;
    // The letters run from a to z and repeat, so the comparison below shows whether the first 100
    // characters were kept or some other part of the 150.
    for (int i = 0; i < 150; ++i)
        typed += (wchar_t)(L'a' + i % 26);
    Type(typed.c_str());
    Step();
    EXPECT_EQ(100u, Length(password));
    ActLoginCredentials record;
    FrameSendMessage(m_frame, ACT_CTL_LOGIN_MSG_READ, (uintptr_t)&record, 0);
    EXPECT_EQ(typed.substr(0, 100), std::wstring(record.password));
    EXPECT_STREQ(L"Aria", record.character);
    ActLoginCredentialsWipe(&record);
    // Goes through the whole array and not just up to the first zero, since characters left behind
    // a terminator would still be part of the password.
    for (wchar_t c : record.password)
        EXPECT_EQ(0, c);
}

TEST_F(QvActLoginScreen, ControlStylesKeepTheirFieldsDisabled) {
    ActCtlLoginCreate create = {L"player@example.com", nullptr};
    m_frame = Create("Ctl", ActCtlLoginProc, {200, 200, 480, 410},
                     ACT_CTL_LOGIN_STYLE_NO_ACCOUNT | ACT_CTL_LOGIN_STYLE_NO_SECURITY | ACT_CTL_LOGIN_STYLE_NO_REMEMBER,
                     &create);
    // The whole control is switched off and on again, because enabling it must not bring back the
    // fields that its styles keep disabled.
    FrameEnable(m_frame, false);
    FrameEnable(m_frame, true);
    Step();
    EXPECT_FALSE(FrameIsEnabled(CtlChild(m_frame, ACT_CTL_LOGIN_CHILD_ACCOUNT)));
    EXPECT_FALSE(FrameIsEnabled(CtlChild(m_frame, ACT_CTL_LOGIN_CHILD_SECURITY)));
    EXPECT_TRUE(FrameIsEnabled(CtlChild(m_frame, ACT_CTL_LOGIN_CHILD_PASSWORD)));
    // The remember style leaves its child out altogether, so there is no frame to ask about.
    EXPECT_EQ(0u, CtlChild(m_frame, ACT_CTL_LOGIN_CHILD_REMEMBER));
}

// ---- the dialog ----

class QvActLoginDialog : public QvActLoginScreen {
protected:
    // Without an argument the account field is filled from the stored address if the e-mail flag
    // is set. A test therefore sets the flag before it calls this.
    void Open(const wchar_t* account = L"") {
        m_param.accountText = account;
        m_frame = Create("Login", ActDlgLoginProc, {362, 100, 662, 500}, 0, &m_param);
        FrameApplyForm(m_frame, L"ActDlgLogin");
        Record(m_frame);
        Step();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_frame, id); }
    // Walks from the credentials child to the frame inside it and asks that one for its page with
    // message 74. It is asked anew at each use, so a reopened dialog is handled without a stale
    // id.
    unsigned Page() const {
        unsigned pages = FrameGetChild(Child(ACT_DLG_LOGIN_CHILD_CREDENTIALS), 0);
        unsigned page = 0;
        FrameSendMessage(pages, 74, 0, (uintptr_t)&page);
        return page;
    }
    unsigned Field(unsigned id) const { return FrameGetChild(Page(), id); }
    // A login answer as the server would give it: zero apart from the error and the two names.
    static GcLoginResult Result(unsigned error) {
        GcLoginResult r = {};
        r.error = error;
        wcscpy(r.accountName, L"player@example.com");
        wcscpy(r.charName, L"Aria");
        return r;
    }
    ActFrLoginParam m_param = {nullptr};
};

TEST_F(QvActLoginDialog, AnAccountWithoutAtSignIsRefusedHereAndKept) {
    // With the flag off no stored address is filled in, so the account field starts empty.
    PrefSetFlag(PREF_FLAG_EMAIL_ADDRESS, 0);
    Open();
    ASSERT_TRUE(Page());
    EXPECT_EQ(L"", Text(Field(ACT_CTL_LOGIN_CHILD_ACCOUNT)));
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_DLG_LOGIN_CHILD_BTN_LOGIN)));
    TypeInto(Field(ACT_CTL_LOGIN_CHILD_ACCOUNT), L"player");
    TypeInto(Field(ACT_CTL_LOGIN_CHILD_PASSWORD), L"Zq7#pw");
    // Completeness does not look for an at sign, so the button is enabled and the account is
    // refused on the click.
    EXPECT_TRUE(FrameIsEnabled(Child(ACT_DLG_LOGIN_CHILD_BTN_LOGIN)));
    Click(Child(ACT_DLG_LOGIN_CHILD_BTN_LOGIN));
    Step();
    const unsigned box = Child(ACT_DLG_LOGIN_CHILD_ERROR);
    ASSERT_TRUE(box);                           // text 1276, never the server
    // No wait box means that no login was started.
    EXPECT_EQ(0u, Child(ACT_DLG_LOGIN_CHILD_WAIT));
    EXPECT_FALSE(FrameIsEnabled(m_frame));
    // Notification 6 is what the OK of the box sends. It is sent directly, without a click on the
    // button.
    FrameNotify(box, 6, 0, 0);
    Step();
    EXPECT_EQ(0u, Child(ACT_DLG_LOGIN_CHILD_ERROR));
    EXPECT_TRUE(FrameIsEnabled(m_frame));
    EXPECT_EQ(L"player", Text(Field(ACT_CTL_LOGIN_CHILD_ACCOUNT)));
    // The account stays for correction, while the password has to be typed again.
    EXPECT_EQ(0u, Length(Field(ACT_CTL_LOGIN_CHILD_PASSWORD)));
}

TEST_F(QvActLoginDialog, ResultsOfTheLoginServer) {
    // The first opening covers the stored address, and the second one, with the flag off, an
    // address handed in by the caller.
    PrefSetFlag(PREF_FLAG_EMAIL_ADDRESS, 1);
    PrefSetString(PREF_STRING_EMAIL, L"remembered@example.com");
    Open();
    EXPECT_EQ(L"remembered@example.com", Text(Field(ACT_CTL_LOGIN_CHILD_ACCOUNT)));
    PrefSetFlag(PREF_FLAG_EMAIL_ADDRESS, 0);
    // The comma expression destroys the old dialog and then yields 0, so m_frame does not name a
    // destroyed frame while the next one is opened.
    m_frame = (FrameDestroy(m_frame), 0);
    Open(L"player@example.com");
    EXPECT_EQ(L"player@example.com", Text(Field(ACT_CTL_LOGIN_CHILD_ACCOUNT)));

    // Error 12 shows the ordinary box and blocks the dialog until it is closed. Error 3039 has a
    // box of its own and leaves the dialog enabled. Error 1 shows no box, which the 0 stands for.
    struct {
        unsigned error;
        unsigned box;           // child of the error box
        bool enabledAtOnce;
    } cases[] = {{12, ACT_DLG_LOGIN_CHILD_ERROR, false},
                 {3039, ACT_DLG_LOGIN_CHILD_ERROR_3039, true},
                 {1, 0, true}};
    for (auto& c : cases) {
        // The three errors run through the same dialog. A started login empties the password
        // field, so the password is typed again in each round.
        TypeInto(Field(ACT_CTL_LOGIN_CHILD_PASSWORD), L"Zq7#pw");
        Click(Child(ACT_DLG_LOGIN_CHILD_BTN_LOGIN));
        Step();
        ASSERT_TRUE(Child(ACT_DLG_LOGIN_CHILD_WAIT)) << c.error;
        // The field's copy went as the login started.
        EXPECT_EQ(0u, Length(Field(ACT_CTL_LOGIN_CHILD_PASSWORD)));
        GcLoginResult result = Result(c.error);
        // The event takes the place of the server's answer, since the request itself went to a
        // port where nobody answers.
        PostEvent(GC_CODE_LOGIN, &result, sizeof(result));
        Step();
        EXPECT_EQ(0u, Child(ACT_DLG_LOGIN_CHILD_WAIT));
        if (c.box) {
            EXPECT_TRUE(Child(c.box)) << c.error;
        }
        EXPECT_EQ(c.enabledAtOnce, FrameIsEnabled(m_frame)) << c.error;
        // Whichever box is open is closed. For error 1 neither exists and nothing is sent.
        if (unsigned box = Child(ACT_DLG_LOGIN_CHILD_ERROR))
            FrameNotify(box, 6, 0, 0);
        if (unsigned box = Child(ACT_DLG_LOGIN_CHILD_ERROR_3039))
            FrameNotify(box, 6, 0, 0);
        Step();
        EXPECT_TRUE(FrameIsEnabled(m_frame));
        EXPECT_EQ(L"player@example.com", Text(Field(ACT_CTL_LOGIN_CHILD_ACCOUNT)));
    }

    // Success: the e-mail status of event 15 goes with the result, and with
    // the account not remembered the stored one is emptied.
    PrefSetString(PREF_STRING_EMAIL, L"old@example.com");
    // The values are copied inside the callback, so the checks do not depend on the result pointer
    // staying valid after the notification.
    std::vector<std::pair<unsigned, uint32_t>> seen;
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.frameId == m_frame && n.notifyId == ACT_DLG_LOGIN_NOTIFY_OK) {
            const ActDlgLoginResult* r = (const ActDlgLoginResult*)n.param1;
            seen.push_back({r->login->error, r->emailStatus});
        }
    };
    TypeInto(Field(ACT_CTL_LOGIN_CHILD_PASSWORD), L"Zq7#pw");
    Click(Child(ACT_DLG_LOGIN_CHILD_BTN_LOGIN));
    Step();
    // The status has to arrive before the login result, because the dialog reports both in the one
    // notification that the result causes.
    PostWord(15, 3);
    GcLoginResult ok = Result(0);
    PostEvent(GC_CODE_LOGIN, &ok, sizeof(ok));
    Step();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(3u, seen[0].second);
    // The e-mail flag has been off since the second opening, so the successful login empties the
    // stored address.
    EXPECT_STREQ(L"", PrefGetString(PREF_STRING_EMAIL));
    // The callback refers to the local vector, so it is removed before that goes out of scope and
    // TearDown destroys the dialog.
    m_onNotify = nullptr;
}

// ---- the frame ----

class QvActLoginFrame : public QvActLoginScreen {
protected:
    void Open() {
        ActFrLoginParam param = {L"player@example.com"};
        m_frame = Create("Frame", ActFrLoginProc, {0, 0, (float)WIDTH, (float)HEIGHT}, 0, &param);
        // Set after Create has returned, so m_frame already holds the id that the callback
        // compares with.
        m_onNotify = [this](const FrameNotifyRecord& n) {
            if (n.frameId == m_frame && n.notifyId == ACT_FR_LOGIN_NOTIFY_LOGGED_IN) {
                // The parameter points to a pointer to the result, one level more than the login
                // dialog's notification has.
                const GcLoginResult* const* copy = (const GcLoginResult* const*)n.param1;
                m_loggedIn.push_back((*copy)->accountName);
            }
        };
        Step();
    }
    void TearDown() override {
        // Removed first, so that destroying the frame reports nothing more to this fixture.
        m_onNotify = nullptr;
        GcSetHomeTerritoryForTests(0xFFFFFFFF);
        QvActLoginScreen::TearDown();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_frame, id); }
    // The login dialog reports success.
    void LoginSucceeds(uint32_t emailStatus, uint32_t card, const uint32_t cells[3] = nullptr,
                       uint32_t accepted = 0) {
        // The result and the notice are members, so the pointers handed over stay valid after this
        // method returns, while the frame goes through its further dialogs.
        m_result = {};
        wcscpy(m_result.accountName, L"player@example.com");
        // The value of the agreement that the account accepted last. The frame compares it with
        // the value of the home territory's agreement.
        m_result.byte17 = accepted;
        // Nonzero says that the result carries a card challenge. The three cells copied below take
        // 3 * 4 = 12 bytes.
        m_result.have34 = card;
        if (cells)
            memcpy(m_result.data34, cells, 12);
        m_notice = {&m_result, emailStatus};
        FrameNotify(Child(ACT_FR_LOGIN_CHILD_LOGIN), ACT_DLG_LOGIN_NOTIFY_OK, (uintptr_t)&m_notice, 0);
        Step();
    }
    bool LoginShown() const { return FrameIsShown(Child(ACT_FR_LOGIN_CHILD_LOGIN)); }

    GcLoginResult m_result = {};
    ActDlgLoginResult m_notice = {};
    std::vector<std::wstring> m_loggedIn;
};

TEST_F(QvActLoginFrame, PlainLoginEndsInNotification6WithTheCopy) {
    Open();
    EXPECT_TRUE(Child(ACT_FR_LOGIN_CHILD_LOGIN));
    EXPECT_TRUE(Child(ACT_FR_LOGIN_CHILD_MOTD));
    EXPECT_TRUE(Child(ACT_FR_LOGIN_CHILD_OPTIONS));
    EXPECT_TRUE(Child(ACT_FR_LOGIN_CHILD_BOTTOM_BAR));
    EXPECT_TRUE(Child(ACT_FR_LOGIN_CHILD_HIDE_UI));
    // With status 0, no card challenge and no home territory set, no dialog comes between the
    // login and its end.
    LoginSucceeds(0, 0);
    ASSERT_EQ(1u, m_loggedIn.size());
    EXPECT_EQ(L"player@example.com", m_loggedIn[0]);
    EXPECT_FALSE(FrameIsEnabled(m_frame));
}

TEST_F(QvActLoginFrame, ValidationAgreementAndCardComeInTurn) {
    Open();
    unsigned territory = 0;
    // Looks for the first territory whose agreement exists and has a nonzero value, so the test
    // does not depend on which one that is.
    while (territory < 7 && !(ConstEulaGet(territory) && ConstEulaGet(territory)->value))
        ++territory;
    ASSERT_LT(territory, 7u);
    GcSetHomeTerritoryForTests(territory);
    const uint32_t cells[3] = {1, 40, 80};
    // The accepted value is one above the current one, and the agreement is still asked for: it
    // has to be equal, a higher number is not enough. Cell 80 is valid, while 81 is refused in the
    // next test.
    LoginSucceeds(NET_MAIL_VALIDATION_REJECTED, 1, cells, ConstEulaGet(territory)->value + 1);
    ASSERT_TRUE(Child(ACT_FR_LOGIN_CHILD_VALIDATION_ERROR));
    EXPECT_FALSE(LoginShown());
    FrameNotify(Child(ACT_FR_LOGIN_CHILD_VALIDATION_ERROR), 8, 0, 0);      // go on without validating
    Step();
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_VALIDATION_ERROR));
    ASSERT_TRUE(Child(ACT_FR_LOGIN_CHILD_EULA));
    // The accepted value travels as the first parameter, as the agreement dialog itself sends it.
    FrameNotify(Child(ACT_FR_LOGIN_CHILD_EULA), 6, ConstEulaGet(territory)->value, 0);
    Step();
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_EULA));
    ASSERT_TRUE(Child(ACT_FR_LOGIN_CHILD_MATRIX_CARD));
    // The login is reported after the last step, so nothing may have been reported while the card
    // is open.
    EXPECT_TRUE(m_loggedIn.empty());
    // A rejected answer: the box over the card, which stays enabled.
    FrameNotify(Child(ACT_FR_LOGIN_CHILD_MATRIX_CARD), ACT_MATRIX_CARD_NOTIFY_ANSWER, (uintptr_t)L"123", 0);
    // The card is disabled while its answer is being checked, so a second answer cannot be entered
    // meanwhile.
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_FR_LOGIN_CHILD_MATRIX_CARD)));
    // Event 191 carries the outcome of the card: 17 is a rejection here, and 0 further down is
    // acceptance.
    PostWord(191, 17);
    Step();
    EXPECT_TRUE(Child(ACT_FR_LOGIN_CHILD_CARD_ERROR));
    EXPECT_TRUE(FrameIsEnabled(Child(ACT_FR_LOGIN_CHILD_MATRIX_CARD)));
    // Its OK returns to the login dialog.
    FrameNotify(Child(ACT_FR_LOGIN_CHILD_CARD_ERROR), 6, 0, 0);
    Step();
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_CARD_ERROR));
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_MATRIX_CARD));
    EXPECT_TRUE(LoginShown());
    // Again, accepted this time (the agreement accepted already).
    LoginSucceeds(0, 1, cells, ConstEulaGet(territory)->value);
    // With status 0 and an equal agreement value, both earlier dialogs are skipped and the card
    // comes at once.
    ASSERT_TRUE(Child(ACT_FR_LOGIN_CHILD_MATRIX_CARD));
    FrameNotify(Child(ACT_FR_LOGIN_CHILD_MATRIX_CARD), ACT_MATRIX_CARD_NOTIFY_ANSWER, (uintptr_t)L"123", 0);
    PostWord(191, 0);
    Step();
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_MATRIX_CARD));
    // One report for both attempts together: the rejected one must not have added any.
    EXPECT_EQ(1u, m_loggedIn.size());
}

TEST_F(QvActLoginFrame, ServerDataNeverReachesAnAssertion) {
    Open();
    // A challenge cell outside the card ends like a rejected answer.
    const uint32_t cells[3] = {1, 81, 2};
    LoginSucceeds(0, 1, cells);
    // The card is not opened at all for such a cell. The error box appears directly, and its OK
    // leads back to the login dialog.
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_MATRIX_CARD));
    ASSERT_TRUE(Child(ACT_FR_LOGIN_CHILD_CARD_ERROR));
    EXPECT_TRUE(m_loggedIn.empty());
    FrameNotify(Child(ACT_FR_LOGIN_CHILD_CARD_ERROR), 6, 0, 0);
    Step();
    EXPECT_TRUE(LoginShown());
    // A second further-step event replaces the first one's dialog.
    FrameNotify(Child(ACT_FR_LOGIN_CHILD_LOGIN), ACT_DLG_LOGIN_NOTIFY_STEP, 4, 0);
    const unsigned first = Child(ACT_FR_LOGIN_CHILD_SECONDARY_AUTH);
    ASSERT_TRUE(first);
    FrameNotify(Child(ACT_FR_LOGIN_CHILD_LOGIN), ACT_DLG_LOGIN_NOTIFY_STEP, 5, 0);
    const unsigned second = Child(ACT_FR_LOGIN_CHILD_SECONDARY_AUTH);
    EXPECT_TRUE(second);
    // A different id shows that a new dialog was created and the old one was not reused, and the
    // next check shows that the old one is gone.
    EXPECT_NE(first, second);
    EXPECT_FALSE(FrameIsValid(first));
    // The game-account choice opens on notification 9 and closes it.
    FrameNotify(Child(ACT_FR_LOGIN_CHILD_LOGIN), ACT_DLG_LOGIN_NOTIFY_CHOOSE_ACCOUNT, 0, 0);
    EXPECT_TRUE(Child(ACT_FR_LOGIN_CHILD_CHOOSE_ACCOUNT));
    // The further-step dialog still open from above has to make way for the chooser.
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_SECONDARY_AUTH));
    FrameNotify(Child(ACT_FR_LOGIN_CHILD_CHOOSE_ACCOUNT), 7, 0, 0);
    // Checked without a Step in between, so the chooser has to be gone once the notification has
    // been handled.
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_CHOOSE_ACCOUNT));
    EXPECT_TRUE(LoginShown());
}

TEST_F(QvActLoginFrame, RatingNoticeFollowsTheTerritory) {
    Open();
    // Event 10 carries the switch for the notice: 1 shows it with its reason and text, 0 removes
    // them.
    PostWord(10, 1);
    Step();
    const unsigned notice = Child(ACT_FR_LOGIN_CHILD_RATING);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(Child(ACT_FR_LOGIN_CHILD_RATING_REASON));
    EXPECT_TRUE(Child(ACT_FR_LOGIN_CHILD_RATING_TEXT));
    PostWord(10, 1);                            // the same value rebuilds nothing
    Step();
    // The same frame id proves that the notice was kept and not destroyed and built again.
    EXPECT_EQ(notice, Child(ACT_FR_LOGIN_CHILD_RATING));
    PostWord(10, 0);
    Step();
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_RATING));
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_RATING_TEXT));
}

// The login frame against the development account's servers, the client
// API started and the login left to the screens.
class QvActLoginFrameDev : public QvActLoginFrame {
protected:
    void TearDown() override {
        if (m_frame && FrameIsValid(m_frame))
            FrameDestroy(m_frame);
        // The frame is destroyed here while the development login still exists. Zero tells the
        // inherited TearDown that nothing is left to destroy.
        m_frame = 0;
        m_dev.reset();
        QvActLoginFrame::TearDown();
    }
    // Held by pointer, so that TearDown can end it after the frame and before the client API
    // disconnects.
    std::unique_ptr<TestDevLogin> m_dev;
};

// A portal account with two game accounts: the login ends with error 245,
// which opens the game-account chooser (no error box); the chosen account
// goes to the portal library and the same login ends logged in.
TEST_F(QvActLoginFrameDev, SeveralGameAccountsAreChosenBetween) {
    TestDevAccount account;
    // Given in reverse order, so the check for Second in the second row shows that the chooser
    // sorts the names.
    account.gameAccounts = {L"Second", L"First"};
    m_dev.reset(new TestDevLogin(account));
    ASSERT_TRUE(m_dev->Start([this] { Step(16); }));
    ActFrLoginParam param = {account.account.c_str()};
    m_frame = Create("Frame", ActFrLoginProc, {0, 0, (float)WIDTH, (float)HEIGHT}, 0, &param);
    m_onNotify = [this](const FrameNotifyRecord& n) {
        if (n.frameId == m_frame && n.notifyId == ACT_FR_LOGIN_NOTIFY_LOGGED_IN) {
            const GcLoginResult* const* copy = (const GcLoginResult* const*)n.param1;
            m_loggedIn.push_back((*copy)->accountName);
        }
    };
    Step();
    // The calls recorded during the start are taken and dropped, so the search at the end covers
    // this login alone.
    TestPortalTakeCalls();
    const unsigned login = Child(ACT_FR_LOGIN_CHILD_LOGIN);
    ASSERT_TRUE(login);
    // The password goes in with the message and not through the field. The account comes from the
    // frame's parameter.
    FrameSendMessage(login, ACT_DLG_LOGIN_MSG_LOGIN, (uintptr_t)TestDevLoginPassword(), 0);
    ASSERT_TRUE(StepUntil([&] { return Child(ACT_FR_LOGIN_CHILD_CHOOSE_ACCOUNT) != 0; }, 1200))
        << "no chooser";
    EXPECT_EQ(0u, FrameGetChild(login, ACT_DLG_LOGIN_CHILD_ERROR)) << "no error box";
    EXPECT_EQ(0u, FrameGetChild(login, ACT_DLG_LOGIN_CHILD_WAIT));
    EXPECT_FALSE(LoginShown());
    EXPECT_TRUE(m_loggedIn.empty());

    // The chooser lists both names sorted; the second row is chosen.
    const unsigned chooser = Child(ACT_FR_LOGIN_CHILD_CHOOSE_ACCOUNT);
    Step();
    const unsigned list = CtlViewGetPage(FrameGetChild(chooser, ACT_DLG_CHOOSE_ACCT_CHILD_LIST));
    unsigned row = 0, code = 0;
    // The first call finds the first row and its code, and the second call uses that code to move
    // one row on. With First and Second sorted, this ends on Second.
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &row, &code);
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &row, &code);
    ASSERT_TRUE(row);
    TArray<wchar_t> name;
    FrameSendMessage(row, ACT_DLG_CHOOSE_ACCT_ROW_MSG_GET_NAME, 0, (uintptr_t)&name);
    // The row writes its name without a terminator, which the comparison as a C string needs.
    name.Add(0);
    EXPECT_STREQ(L"Second", name.Ptr());
    Click(row);
    Step();
    Click(FrameGetChild(chooser, ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE));
    ASSERT_TRUE(StepUntil([&] { return !m_loggedIn.empty(); }, 1200)) << "not logged in";
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_CHOOSE_ACCOUNT));
    // The login reports the portal account, not the name of the chosen game account.
    EXPECT_EQ(account.account, m_loggedIn[0]);
    EXPECT_NE(std::wstring::npos, TestPortalTakeCalls().find(L"PortalRequestGameToken(qv1,Second)"));
}

// A home territory past the agreements (the login server's account record)
// has no agreement to accept: the login goes on to the end.
TEST_F(QvActLoginFrameDev, AHomeTerritoryWithoutAnAgreementLogsIn) {
    TestDevAccount account;
    // With 7 agreements this is territory 9, the number in the log line expected below. If the
    // count of agreements changes, that text has to change with it.
    account.territory = CONST_EULA_TERRITORIES + 2;
    m_dev.reset(new TestDevLogin(account));
    ASSERT_TRUE(m_dev->Start([this] { Step(16); }));
    ActFrLoginParam param = {account.account.c_str()};
    m_frame = Create("Frame", ActFrLoginProc, {0, 0, (float)WIDTH, (float)HEIGHT}, 0, &param);
    m_onNotify = [this](const FrameNotifyRecord& n) {
        if (n.frameId == m_frame && n.notifyId == ACT_FR_LOGIN_NOTIFY_LOGGED_IN)
            m_loggedIn.push_back((*(const GcLoginResult* const*)n.param1)->accountName);
    };
    Step();
    // The assertion and log captures start before the login, so they cover all of its steps.
    AssertCapture asserts;
    TestLogLines log;
    const unsigned login = Child(ACT_FR_LOGIN_CHILD_LOGIN);
    ASSERT_TRUE(login);
    FrameSendMessage(login, ACT_DLG_LOGIN_MSG_LOGIN, (uintptr_t)TestDevLoginPassword(), 0);
    ASSERT_TRUE(StepUntil([&] { return !m_loggedIn.empty(); }, 1200)) << "not logged in";
    EXPECT_EQ(0u, Child(ACT_FR_LOGIN_CHILD_EULA));
    EXPECT_TRUE(log.Saw(L"ActFrLogin: home territory 9 has no agreement"));
    EXPECT_EQ(0u, asserts.count());
}

// A message-of-the-day entry toggles on a click of its expand button with the
// interface's click sound (archive file 175328) and shows its body exactly
// while open.
std::vector<std::wstring> s_motdSounds;
// The hook is a plain function and has no fixture to write to, so the names go into a list at file
// level. A null name is stored as an empty string and still counts as a sound.
void MotdSoundHook(const wchar_t* name, bool) { s_motdSounds.push_back(name ? name : L""); }

TEST_F(QvActLoginScreen, MotdEntryTogglesWithTheClickSound) {
    ActMotdEntryRecord record = {L"Head", L"Body", ACT_MOTD_TEXT_LITERAL, ACT_MOTD_TEXT_LITERAL, false};
    const unsigned entry = Create("Entry", ActMotdEntryProc, {100, 100, 410, 300}, 0, &record);
    Step();
    // Emptied after the entry has been built, so the list compared below holds the sounds of the
    // two clicks.
    s_motdSounds.clear();
    UiSetPlaySoundHook(MotdSoundHook);
    wchar_t click[ARCHIVE_PATH_CHARS];
    // The hook receives file names, so the archive number is turned into its path for the
    // comparison.
    ArchiveFileIdToPath(175328, click);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_BODY)));
    Click(FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_EXPAND));
    Step();
    EXPECT_TRUE(FrameIsShown(FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_BODY)));
    Click(FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_EXPAND));
    Step();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_BODY)));
    EXPECT_EQ((std::vector<std::wstring>{click, click}), s_motdSounds);
    // The hook is global and would otherwise go on recording the sounds of later tests.
    UiSetPlaySoundHook(nullptr);
    // The entry is not kept in m_frame, so TearDown does not destroy it.
    FrameDestroy(entry);
}

// An open entry in a list narrower than the texts' widest wrap (310 past
// the indent of 20): the body wraps within the entry, so no line runs past
// its right edge and loses its last words there.
TEST_F(QvActLoginScreen, MotdTextsWrapWithinANarrowEntry) {
    ActMotdEntryRecord record = {L"News of the realm",
                                 L"The login server and the portal of this realm run on your own machine, "
                                 L"and so do its game server and its file server.",
                                 ACT_MOTD_TEXT_LITERAL, ACT_MOTD_TEXT_LITERAL, true};
    std::vector<std::wstring> strings(m_stringsPerFile);
    strings[8] = L"%str1%";             // the literal texts' carrier
    SetStrings(0, strings);
    // The entry is 388 - 100 = 288 wide. The widest wrap would reach 20 + 310 = 330, so the body
    // has to wrap at about 268 to stay inside.
    const unsigned entry = Create("Entry", ActMotdEntryProc, {100, 100, 388, 400}, 0, &record);
    const unsigned body = FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_BODY);
    const unsigned header = FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_HEADER);
    // The texts arrive some steps after the creation. The layout is repeated once both are there,
    // so the rectangles measured below belong to the loaded texts.
    ASSERT_TRUE(StepUntil([&] { return !MlTextOf(body).empty() && !MlTextOf(header).empty(); }));
    FrameRelayout(entry);
    Step();
    const FrameRectF box = RectOf(entry), text = RectOf(body);
    EXPECT_NEAR(text.x0 - box.x0, (float)ACT_MOTD_TEXT_X, 0.5f);
    EXPECT_LE(text.x1, box.x1 + 0.5f) << "the body runs " << text.x1 - box.x1 << " past the entry";
    // A body without height would pass the edge check above without having shown a line.
    EXPECT_GT(text.y1 - text.y0, 0.0f);
    EXPECT_LE(RectOf(header).x1, box.x1 + 0.5f);
    FrameDestroy(entry);
}

// Names by frame id, because the row procedure is a plain function and knows its row by that id
// alone.
std::map<unsigned, std::wstring> s_rowNames;

int NameRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answers the one message that the sort function needs and leaves the rest to the default
    // procedure.
    if (hdr->msgId == VN_ACCT_NAME_MSG_GET_NAME && param2) {
        TArray<wchar_t>* name = (TArray<wchar_t>*)param2;
        // Characters are added without a terminator. A frame with no entry yet gets an empty name,
        // because the map's index operator inserts one.
        for (wchar_t c : s_rowNames[hdr->frameId])
            name->Add(c);
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

TEST_F(QvActLoginScreen, AccountNamesCompareWhole) {
    const wchar_t* names[] = {L"Aria", L"Ariadne", L"aria", L"Aria"};
    unsigned rows[4];
    for (unsigned i = 0; i < 4; ++i) {
        rows[i] = Create("Row", NameRowProc, {0, 0, 10, 10}, 0, nullptr, 0, 100 + i);
        s_rowNames[rows[i]] = names[i];
    }
    // The function returns 1 when the first row belongs after the second and 0 otherwise, so 0
    // alone does not mean equal. Trying both orders tells the cases apart: 0 and 1 here, 0 and 0
    // for equal names.
    EXPECT_EQ(0, VnAcctNameSortFunc(rows[0], rows[1]));     // a prefix sorts first, never equal
    EXPECT_EQ(1, VnAcctNameSortFunc(rows[1], rows[0]));
    EXPECT_EQ(0, VnAcctNameSortFunc(rows[0], rows[2]));     // case counts: upper case first
    EXPECT_EQ(1, VnAcctNameSortFunc(rows[2], rows[0]));
    EXPECT_EQ(0, VnAcctNameSortFunc(rows[0], rows[3]));     // equal names
    EXPECT_EQ(0, VnAcctNameSortFunc(rows[3], rows[0]));
    for (unsigned row : rows)
        FrameDestroy(row);
    // The ids belong to destroyed frames, so their names must not remain for later rows that might
    // get the same ids.
    s_rowNames.clear();
}

}  // namespace
