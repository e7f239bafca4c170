// The chat log on the device: texts the test game server sends become lines
// through the character client's broadcasts, in their channel's colours;
// player text (messages and names) is filtered piece by piece and quoted,
// so a "ChatFilter.ini" that touches "quote" or "color" and names holding
// mark-up cannot turn into mark-up; template codes become links whose click
// broadcasts 0x100001B9 (not in channels 3 and 12); lines expire after
// 18.5 s and fade over 2.5 s, replayed lines start expired, hide flags act
// at once, time stamps rewrite every line; the ring of 512 lines reuses the
// oldest; a comm type of 15 or more is dropped.  On the game-view world, a
// double click on a sender's name targets the sender's agent.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/array.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/chat/ctchatlog.h"
#include "qv/chat/ctfilter.h"
#include "qv/comm/commcli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmchatint.h"
#include "qv/ui/game/gmchatlog.h"
#include "qv/ui/game/templates/templates.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/qv/ui/codedrender.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : unsigned {
    LOG_FLAG_TIME = 86,
    LOG_CHAR_TEXT = 0x5D,       // a piece of a coded line
    LOG_CHAR_FROM_NAME = 0x60,  // {channel, name, tag}: the line so far from a name
};

std::vector<std::wstring> s_logHeardCodes;

// Drawn colours come back within a few steps per channel.
bool LogNear(uint32_t a, uint32_t b) {
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d > 8 || d < -8)
            return false;
    }
    return true;
}

int LogTemplateListener(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == TEMPLATES_UI_CODE && param1) {
        const TemplatesCodeCreate* r = reinterpret_cast<const TemplatesCodeCreate*>(param1);
        s_logHeardCodes.push_back(std::to_wstring(r->type) + L":" + (r->code ? *r->code : L"") + L":" +
                                  (r->name ? r->name : L""));
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

std::wstring LogFilterPath() {
    wchar_t folder[MAX_PATH];
    InstallGetUserDataPath(folder, MAX_PATH);
    CreateDirectoryW(folder, nullptr);
    return std::wstring(folder) + L"\\ChatFilter.ini";
}

void LogWriteFilter(const std::wstring& lines) {
    const std::wstring text = L"\xFEFF[ChatFilter]\r\n" + lines;
    FILE* f = _wfopen(LogFilterPath().c_str(), L"wb");
    ASSERT_TRUE(f);
    fwrite(text.data(), sizeof(wchar_t), text.size(), f);
    fclose(f);
}

class QvUiGmChatLog : public ScreenTest {
protected:
    QvUiGmChatLog() { m_stringsPerFile = 100300; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[1] = L"";
        strings[8] = L"%str1%";
        strings[1643] = L"<a=1>%str1%</a>: <quote>%str2%";
        strings[1644] = L"<a=1>%str1%</a> (obs): <quote>%str2%";
        strings[2067] = L"%str1% [%str2%]";
        strings[36304] = L"<a=1>%str1%</a> (1): <quote>%str2%";
        strings[57736] = L"Login: ";
        strings[75647] = L"Equip";
        strings[75648] = L"Skill";
        strings[100270] = L"<c=%str1%>[%str2%]</c>";
        strings[100275] = L"%str1%:%str2%";
        strings[1634] = L"%str1%:%str2% %str3%";
        strings[1632] = L"am";
        strings[1633] = L"pm";
        SetStrings(0, strings);
        PrefInitialize();
        ChatFilterReset();
        DeleteFileW(LogFilterPath().c_str());
        ChatLogCreate();
        s_logHeardCodes.clear();
        m_listener = Create("Listener", LogTemplateListener, {0, 0, 1, 1});
        FrameRegisterMessage(m_listener, TEMPLATES_UI_CODE);
    }
    void TearDown() override {
        if (m_log && FrameIsValid(m_log))
            FrameDestroy(m_log);
        m_net.Disconnect();
        ChatLogDestroy();
        DeleteFileW(LogFilterPath().c_str());
        ChatFilterReset();
        for (unsigned flag = 4; flag <= 10; ++flag)
            PrefSetFlag(flag, 0);
        PrefSetFlag(LOG_FLAG_TIME, 0);
        ScreenTest::TearDown();
    }
    void OpenLog() {
        m_log = Create("Log", GmChatLogProc, {20, 100, 620, 500});
        ASSERT_NE(0u, m_log);
        Step();
        Step();
    }
    unsigned List() { return CtlViewGetPage(FrameGetChild(m_log, 0)); }
    // The line of the k-th oldest position in the list (0 the oldest).
    unsigned LineAt(unsigned k) {
        unsigned line = 0, code = 0;
        CtlFrameListGetRelativeItem(List(), CTL_FRAMELIST_REL_FIRST, 0, &line, &code);
        while (line && k--) {
            const unsigned at = code;
            line = 0;
            CtlFrameListGetRelativeItem(List(), CTL_FRAMELIST_REL_AFTER, at, &line, &code);
        }
        return line;
    }
    unsigned Newest() {
        unsigned line = 0, code = 0;
        CtlFrameListGetRelativeItem(List(), CTL_FRAMELIST_REL_LAST, 0, &line, &code);
        return line;
    }
    unsigned Count() {
        unsigned n = 0;
        while (LineAt(n))
            ++n;
        return n;
    }
    static std::wstring LineText(unsigned line) { return MlTextOf(FrameGetChild(line, 0)); }
    bool Shown(unsigned line) {
        uint32_t shown = 0;
        FrameSendMessage(List(), CTL_FRAMELIST_MSG_IS_SHOWN, FrameGetChildId(line), (uintptr_t)&shown);
        return shown != 0;
    }
    // A system line, as the communication client broadcasts it.
    void Post(unsigned commType, const wchar_t* text) {
        const CommChatOutput out = {commType, TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, text, 0u)};
        FrameBroadcastMessage(COMM_MSG_CHAT_OUTPUT, (uintptr_t)&out, 0);
        Step();
    }
    // A player's line from a plain name, as the character client
    // broadcasts it.
    void Say(unsigned commType, const wchar_t* name, const wchar_t* text, const wchar_t* tag = L"") {
        const std::wstring coded = TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, text, 0u);
        const CharUiCodedFromName r = {commType, coded.c_str(), name, tag};
        FrameBroadcastMessage(CHAR_UI_CODED_FROM_NAME, (uintptr_t)&r, 0);
        Step();
    }

    GmViewTestWorld m_net;
    unsigned m_log = 0;
    unsigned m_listener = 0;
};

}  // namespace

// Road: the server's line pieces and the line from a name, through the
// character client's broadcast, into a line of channel 9's colours.
TEST_F(QvUiGmChatLog, ServerLineBecomesALineInItsChannelColours) {
    OpenLog();
    m_net.Connect(m_context->Get(), 1000);
    const std::wstring coded = TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, L"WWWWWWWW", 0u);
    m_net.DeliverRecord(TestRecord(LOG_CHAR_TEXT).Text(122, coded.c_str()));
    m_net.DeliverRecord(TestRecord(LOG_CHAR_FROM_NAME).U32(9).Text(32, L"Mara").Text(6, L""));
    Step();
    Step();
    ASSERT_EQ(1u, Count());
    const unsigned line = Newest();
    EXPECT_EQ(L"<a=1><quote=4>Mara</a>: <quote=8>WWWWWWWW", LineText(line));
    EXPECT_TRUE(Shown(line));
    EXPECT_EQ(9u, FrameGetUserData(line));
    // The message's glyphs in the channel's text colour.
    const std::vector<uint32_t> screen = Screen();
    const FrameRectF r = RectOf(line);
    unsigned text = 0, name = 0;
    for (float x = r.x0; x < r.x1; x += 1.0f)
        for (float y = r.y0; y < r.y1; y += 1.0f) {
            const uint32_t p = PixelAt(screen, x, y);
            text += LogNear(p, GM_CHAT_CHANNELS[9].textColor);
            name += LogNear(p, GM_CHAT_CHANNELS[9].nameColor);
        }
    EXPECT_GT(text, 0u) << "no pixel in the text colour";
    EXPECT_GT(name, 0u) << "no pixel in the name colour";
}

// Player pieces are filtered before they are quoted: a filter word that
// matches "quote" or "color", or changes a name, never breaks the quoting;
// names holding mark-up stay text.
TEST_F(QvUiGmChatLog, PlayerTextIsFilteredThenQuoted) {
    LogWriteFilter(L"quote=Censor\r\ncolor=Censor\r\nfoo=Censor\r\n");
    OpenLog();
    const struct {
        const wchar_t* name;
        const wchar_t* tag;
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"Ann", L"", L"quote me foo", L"<a=1><quote=3>Ann</a>: <quote=12>----- me ---"},
        {L"Ev<quote>il", L"", L"hi", L"<a=1><quote=11>Ev<----->il</a>: <quote=2>hi"},
        {L"<a=5>X", L"T", L"</a><a=7>y", L"<a=1><quote=6><a=5>X [<quote=1>T]</a>: <quote=10></a><a=7>y"},
        {L"Foo\xFDD1<b>", L"", L"color", L"<a=1><quote=6>---<b></a>: <quote=5>-----"},
    };
    for (const auto& c : cases) {
        Say(0, c.name, c.text, c.tag);
        Step();
        EXPECT_EQ(std::wstring(c.expected), LineText(Newest())) << std::wstring(c.name);
    }
}

TEST_F(QvUiGmChatLog, TemplateCodesBecomeLinksOutsideAllianceAndTeam) {
    OpenLog();
    Step();
    Say(0, L"Ann", L"try [Build;OQAAAAAAAAAAAAAA] now");
    Step();
    const unsigned line = Newest();
    const std::wstring text = LineText(line);
    const uint32_t colour = GM_CHAT_CHANNELS[0].textColor;
    EXPECT_EQ(L"<a=1><quote=3>Ann</a>: <quote=4>try <a=2 color=@Quest>[Skill</a><a=2 color=" +
                  std::to_wstring(colour) + L"><quote=5>Build</a><a=2 color=@Quest>]</a><quote=4> now",
              text);
    // The link's anchors broadcast the code for the template window.
    FrameNotify(FrameGetChild(line, 0), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 2, 0);
    ASSERT_EQ(1u, s_logHeardCodes.size());
    EXPECT_EQ(L"0:OQAAAAAAAAAAAAAA:Build", s_logHeardCodes[0]);

    // Alliance (3) and team (12) show the group as text; a code that is no
    // template ends the scan.
    for (unsigned comm : {3u, 12u}) {
        Say(comm, L"Ann", L"[Build;OQAAAAAAAAAAAAAA]");
        EXPECT_EQ(L"<a=1><quote=3>Ann</a>: <quote=24>[Build;OQAAAAAAAAAAAAAA]", LineText(Newest())) << comm;
    }
    const std::wstring rest = L"[a;nocode] [Build;OQAAAAAAAAAAAAAA]";
    Say(0, L"Ann", rest.c_str());
    EXPECT_EQ(L"<a=1><quote=3>Ann</a>: <quote=" + std::to_wstring(rest.size()) + L">" + rest, LineText(Newest()));
}

TEST_F(QvUiGmChatLog, SenderClickStartsAWhisperThroughTheLog) {
    OpenLog();
    Say(0, L"Ann", L"hi");
    Step();
    m_notifications.clear();
    FrameNotify(FrameGetChild(Newest(), 0), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 1, 0);
    bool heard = false;
    for (const Notification& n : m_notifications)
        if (n.frameId == m_log && n.notifyId == FRAME_NOTIFY_EX)
            heard = true;
    EXPECT_TRUE(heard) << "the log raises notification 6 with the name";
}

// 18.5 s fully visible, then a 2.5 s fade; the active log keeps lines
// opaque; replayed lines start expired and show only when active.
TEST_F(QvUiGmChatLog, LinesExpireAndFadeUnlessActiveReplayedStartExpired) {
    ChatLogAddText(TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, L"old", 0u), 0);
    OpenLog();
    const unsigned replayed = LineAt(0);
    ASSERT_NE(0u, replayed);
    EXPECT_EQ(0.0f, FrameGetOpacity(replayed));
    Post(0, L"new");
    const unsigned fresh = Newest();
    EXPECT_EQ(1.0f, FrameGetOpacity(fresh));
    Step(18000);
    EXPECT_EQ(1.0f, FrameGetOpacity(fresh)) << "still inside the 18.5 s";
    Step(600);
    Step(1200);
    const float middle = FrameGetOpacity(fresh);
    EXPECT_GT(middle, 0.0f);
    EXPECT_LT(middle, 1.0f);
    Step(1500);
    Step();
    EXPECT_EQ(0.0f, FrameGetOpacity(fresh));
    EXPECT_FALSE(Shown(replayed) && FrameGetOpacity(replayed) > 0);

    // Active: every non-empty line of an unfiltered channel at full opacity.
    FrameSendMessage(m_log, GM_CHAT_LOG_MSG_ACTIVE, 1, 0);
    Step();
    for (unsigned line : {replayed, fresh}) {
        EXPECT_TRUE(Shown(line));
        EXPECT_EQ(1.0f, FrameGetOpacity(line));
    }
    // Inactive again: expired lines hide.
    FrameSendMessage(m_log, GM_CHAT_LOG_MSG_ACTIVE, 0, 0);
    Step();
    EXPECT_FALSE(Shown(fresh));
}

TEST_F(QvUiGmChatLog, HideFlagsActAtOnce) {
    OpenLog();
    Post(9, L"guildish");
    Post(0, L"alli");
    const unsigned nine = LineAt(0), zero = LineAt(1);
    const unsigned flag = ChatGetCommTypeFilterFlag(9);
    PrefSetFlag(flag, 1);
    Step();
    EXPECT_FALSE(Shown(nine));
    EXPECT_TRUE(Shown(zero));
    Post(9, L"more");
    EXPECT_FALSE(Shown(Newest())) << "a new line of a hidden channel starts hidden";
    PrefSetFlag(flag, 0);
    Step();
    EXPECT_TRUE(Shown(nine));
    EXPECT_EQ(1.0f, FrameGetOpacity(nine));
}

// Preference 86 rewrites every line from the stored log with the clock.
TEST_F(QvUiGmChatLog, TimeStampsRewriteEveryLine) {
    ChatLogAddText(TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, L"one", 0u), 0);
    ChatLogAddText(TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, L"two", 0u), 0);
    OpenLog();
    EXPECT_EQ(L"one", LineText(LineAt(0)));
    PrefSetFlag(LOG_FLAG_TIME, 1);
    Step();
    Step();
    for (unsigned k = 0; k < 2; ++k) {
        const std::wstring text = LineText(LineAt(k));
        EXPECT_EQ(0u, text.find(L"<c=3372220415>[")) << k;
        EXPECT_NE(std::wstring::npos, text.find(k ? L"</c> two" : L"</c> one")) << k;
    }
}

// 512 line frames, then the oldest is reused; the newest 512 remain.
TEST_F(QvUiGmChatLog, RingKeepsTheNewest512) {
    OpenLog();
    for (unsigned i = 0; i < 515; ++i) {
        const CommChatOutput out = {0, TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1,
                                                        std::to_wstring(i).c_str(), 0u)};
        FrameBroadcastMessage(COMM_MSG_CHAT_OUTPUT, (uintptr_t)&out, 0);
        if (i % 64 == 0)
            Step();
    }
    Step();
    Step();
    EXPECT_EQ(512u, Count());
    EXPECT_EQ(L"3", LineText(LineAt(0)));
    EXPECT_EQ(L"514", LineText(Newest()));
    EXPECT_EQ(2u, FrameGetChildId(Newest())) << "item codes are reused, oldest first";
}

// Channel 7 never shows; a comm type the table does not know is dropped
// before anything looks it up.
TEST_F(QvUiGmChatLog, CommType7AndUnknownCommTypesAreDropped) {
    OpenLog();
    Post(7, L"friend notice");
    Post(15, L"bad");
    Post(0xFFFFFFFFu, L"worse");
    Say(16, L"Ann", L"bad");
    const CharUiCodedFromPlayer player = {40, TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, L"x", 0u), 1};
    FrameBroadcastMessage(CHAR_UI_CODED_FROM_PLAYER_B, (uintptr_t)&player, 0);
    Step();
    EXPECT_EQ(0u, Count());
}

// A coded sender name (0x1000007F) is player text too.
TEST_F(QvUiGmChatLog, CodedSenderNamesAreQuoted) {
    OpenLog();
    const std::wstring name = TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, L"<a=9>Z", 0u);
    const std::wstring text = TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, L"yo", 0u);
    const CharUiCodedFromAgent r = {0, text.c_str(), name.c_str(), 5, 0};
    FrameBroadcastMessage(CHAR_UI_CODED_FROM_AGENT, (uintptr_t)&r, 0);
    Step();
    Step();
    EXPECT_EQ(L"<a=1><quote=6><a=9>Z</a>: <quote=2>yo", LineText(Newest()));
    // A plain name (no coded string) is taken as the name itself; a
    // malformed text is dropped.
    const CharUiCodedFromAgent plain = {0, text.c_str(), L"</a>Bo", 5, 0};
    FrameBroadcastMessage(CHAR_UI_CODED_FROM_AGENT, (uintptr_t)&plain, 0);
    Step();
    Step();
    EXPECT_EQ(L"<a=1><quote=6></a>Bo</a>: <quote=2>yo", LineText(Newest()));
    const CharUiCodedFromAgent bad = {0, L"plain", name.c_str(), 5, 0};
    FrameBroadcastMessage(CHAR_UI_CODED_FROM_AGENT, (uintptr_t)&bad, 0);
    Step();
    EXPECT_EQ(2u, Count());
}

// A new filter level (0x1000013D) decodes every line again, so the filter
// runs again.
TEST_F(QvUiGmChatLog, FilterLevelChangeFiltersAgain) {
    OpenLog();
    Say(0, L"Ann", L"say rot");
    EXPECT_EQ(L"<a=1><quote=3>Ann</a>: <quote=7>say rot", LineText(Newest()));
    LogWriteFilter(L"rot=Censor\r\n");
    ChatFilterReset();
    FrameBroadcastMessage(GM_CHAT_LOG_UI_FILTER_LEVEL, PrefGetChatFilterLevel(), 0);
    Step();
    Step();
    EXPECT_EQ(L"<a=1><quote=3>Ann</a>: <quote=7>say ---", LineText(Newest()));
}

// The clock of a time stamp follows the user's time format as Wine reads
// it from the locale: 24-hour without a marker, else with am / pm.
TEST_F(QvUiGmChatLog, TimeStampsFollowTheLocaleTimeFormat) {
    wchar_t saved[80] = {};
    ASSERT_TRUE(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, saved, 80));
    PrefSetFlag(LOG_FLAG_TIME, 1);
    OpenLog();
    struct {
        const wchar_t* format;
        bool marker;
    } cases[] = {{L"HH:mm:ss", false}, {L"h:mm:ss tt", true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, c.format));
        Post(0, L"tick");
        Step();
        const std::wstring text = LineText(Newest());
        const bool marker = text.find(L" am]") != std::wstring::npos || text.find(L" pm]") != std::wstring::npos;
        EXPECT_EQ(c.marker, marker) << std::wstring(c.format) << " -> " << text;
    }
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, saved);
}

// A reader who scrolled up in the active log keeps the lines in view where
// they are, when new lines come and when the oldest line is reused; at the
// end the log follows the newest line.
TEST_F(QvUiGmChatLog, ScrolledUpReaderKeepsThePlace) {
    OpenLog();
    FrameSendMessage(m_log, GM_CHAT_LOG_MSG_ACTIVE, 1, 0);
    for (unsigned i = 0; i < 512; ++i) {
        const CommChatOutput out = {0, TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1,
                                                        std::to_wstring(i).c_str(), 0u)};
        FrameBroadcastMessage(COMM_MSG_CHAT_OUTPUT, (uintptr_t)&out, 0);
        if (i % 64 == 0)
            Step();
    }
    Step();
    Step();
    const unsigned view = FrameGetChild(m_log, 0);
    CtlViewScrollInfo info = {};
    CtlViewGetScrollInfo3(view, &info);
    ASSERT_GT(info.max, info.size);
    EXPECT_GE(info.pos, info.max - info.size - 1) << "following the newest";
    // Scroll to the middle, note a visible line's place.
    CtlViewSetScrollValue3(view, (info.max - info.size) / 2);
    Step();
    Step();
    const unsigned watched = LineAt(256);
    const FrameRectF before = RectOf(watched);
    Post(0, L"recycles the oldest");
    Step();
    EXPECT_EQ(512u, Count());
    const FrameRectF after = RectOf(watched);
    EXPECT_NEAR(before.y0, after.y0, 1.0f);
}

namespace {

enum : uint32_t {
    SENDER_TEAM = 0x6F776E74,
    SENDER_AGENT = 30,
    SENDER_PLAYER = 5,
    GHOST_AGENT = 77,           // named by a player record, never entered
    GHOST_PLAYER = 6,
};

// The chat log over the game-view world: other players' agents enter
// through the test game server and their lines arrive as the server sends
// them, so a click on a sender's name meets the real character client and
// agent views.
class QvUiGmChatLogSender : public GmViewScreenTest {
protected:
    QvUiGmChatLogSender() { m_stringsPerFile = 40000; }
    void BeforeWorld() override {
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[1] = L"";
        strings[8] = L"%str1%";
        strings[1643] = L"<a=1>%str1%</a>: <quote>%str2%";
        strings[2067] = L"%str1% [%str2%]";
        SetStrings(0, strings);
        ChatFilterReset();
        ChatLogCreate();
    }
    void AfterWorld() override { ChatLogDestroy(); }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        Deliver({0xF3, SENDER_TEAM});
        EnterAgent(SENDER_AGENT, SENDER_PLAYER, 200, 100, SENDER_TEAM);
        DeliverRecord(PlayerRecord(SENDER_PLAYER, SENDER_AGENT, L"Tamsin"));
        DeliverRecord(PlayerRecord(GHOST_PLAYER, GHOST_AGENT, L"Ghost"));
        m_log = Create("Log", GmChatLogProc, {20, 100, 620, 500});
        ASSERT_NE(0u, m_log);
        Step();
    }
    void TearDown() override {
        if (m_log && FrameIsValid(m_log))
            FrameDestroy(m_log);
        GmViewScreenTest::TearDown();
    }
    // A line from a name, as the server sends it.
    void Say(const wchar_t* name, const wchar_t* tag) {
        const std::wstring coded = TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, L"hello", 0u);
        DeliverRecord(TestRecord(LOG_CHAR_TEXT).Text(122, coded.c_str()));
        DeliverRecord(TestRecord(LOG_CHAR_FROM_NAME).U32(0).Text(32, name).Text(6, tag));
        Step();
        Step();
    }
    // The newest line's sender anchor (the first anchor of its text).
    unsigned SenderAnchor() {
        unsigned line = 0, code = 0;
        CtlFrameListGetRelativeItem(CtlViewGetPage(FrameGetChild(m_log, 0)), CTL_FRAMELIST_REL_LAST, 0, &line, &code);
        const unsigned ml = line ? FrameGetChild(line, 0) : 0;
        for (unsigned c = ml ? FrameGetRelation(ml, FRAME_REL_CHILD_FIRST, 0) : 0; c;
             c = FrameGetRelation(ml, FRAME_REL_CHILD_NEXT, c))
            if (FrameGetChildId(c) == CTL_TEXTML_CHILD_ANCHOR)
                return c;
        return 0;
    }
    // A double click on the name: its second press carries the non-zero
    // second value.
    void DoubleClick(unsigned frame) {
        const FramePointF at = CentreOf(frame);
        MouseDownMsg(WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
        MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, at.x, at.y);
        MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, at.x, at.y);
        MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, at.x, at.y);
        Step();
    }
    bool NameNotified() const {
        for (const Notification& n : m_notifications)
            if (n.frameId == m_log && n.notifyId == FRAME_NOTIFY_EX)
                return true;
        return false;
    }

    unsigned m_log = 0;
};

}  // namespace

// A double click on a sender's name targets that player's agent when the
// character client knows the player and the agent has a valid view (a
// guild tag after the name is no part of it); a player whose agent never
// entered, or a name nobody has, targets nothing.  A single click only
// starts a whisper (the log's notification with the name).
TEST_F(QvUiGmChatLogSender, DoubleClickOnTheSenderTargetsTheAgent) {
    ASSERT_TRUE(AgentViewIsAgentValid(SENDER_AGENT));
    ASSERT_FALSE(AgentViewIsAgentValid(GHOST_AGENT));
    const struct {
        const wchar_t* name;
        const wchar_t* tag;
        uint32_t target;
    } cases[] = {
        {L"Tamsin", L"", SENDER_AGENT},
        {L"Tamsin", L"OWL", SENDER_AGENT},
        {L"Ghost", L"", 0},
        {L"Nobody", L"", 0},
    };
    for (const auto& k : cases) {
        AgentViewSetManualTarget(0);
        Say(k.name, k.tag);
        const unsigned anchor = SenderAnchor();
        ASSERT_NE(0u, anchor) << codedrender::Narrow(k.name);
        AssertCapture asserts;
        DoubleClick(anchor);
        EXPECT_EQ(k.target, AgentViewGetManualTarget()) << codedrender::Narrow(k.name) << " " << codedrender::Narrow(k.tag);
        EXPECT_EQ(0u, asserts.count()) << codedrender::Narrow(k.name);
    }

    // One click: the whisper's notification, no target.
    AgentViewSetManualTarget(0);
    Say(L"Tamsin", L"");
    const unsigned anchor = SenderAnchor();
    ASSERT_NE(0u, anchor);
    m_notifications.clear();
    Click(anchor);
    Step();
    EXPECT_TRUE(NameNotified());
    EXPECT_EQ(0u, AgentViewGetManualTarget());
}
