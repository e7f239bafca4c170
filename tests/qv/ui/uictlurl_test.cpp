// URL labels and web links on the game window: each link kind opens its
// page (wiki pages by name, guild names with blanks as underscores, UTF-8
// and escaped), the tool tip shows the address without its scheme and of a
// wiki only the host, bad ids are refused and keep the link, and a click on
// a URL label broadcasts its page for the root frame.
#include <string>
#include <vector>

#include "base/services/url.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/frame/frametip.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictlurl.h"
#include "support/screentest.h"
#include "support/testsupport.h"

namespace {

std::vector<std::string> s_ctlUrlOpened;   // addresses broadcast to be opened
int UrlListenProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == UI_MSG_OPEN_URL && param1)
        s_ctlUrlOpened.push_back(reinterpret_cast<const char*>(param1));
    return FrameDefProc(hdr, param1, param2);
}

std::string UrlOf(unsigned urlId) {
    char url[UI_URL_CHARS] = {};
    UrlGet(urlId, UI_URL_CHARS, url);
    return url;
}

std::string WikiPage(const char* page) {
    char url[UI_URL_CHARS] = {};
    UrlBuildFromTable(UI_URL_WIKI, page, UI_URL_CHARS, url);
    return url;
}

// The first mission whose record's map type is (or is not) 2.
unsigned MissionOfType(bool explorable) {
    for (unsigned m = 0; m < MISSIONS; ++m)
        if ((ConstMissionGet(m)->type == 2) == explorable)
            return m;
    return MISSIONS;
}

class QvUiCtlUrl : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();
        UrlSetLanguage(0);
        s_ctlUrlOpened.clear();
        unsigned listener = Create("urls", UrlListenProc, {0, 0, 1, 1});
        FrameRegisterMessage(listener, UI_MSG_OPEN_URL);
    }
    // Clicks the link's button from code and answers what was broadcast.
    std::string Open(unsigned link) {
        s_ctlUrlOpened.clear();
        unsigned button = FrameGetChild(link, UI_CTL_WEBLINK_CHILD_BUTTON);
        FrameSendMessage(button ? button : link, CTL_TEXTBTN_MSG_CLICK, 0, 0);
        return s_ctlUrlOpened.empty() ? "<none>" : s_ctlUrlOpened.size() == 1 ? s_ctlUrlOpened[0] : "<several>";
    }
};

}  // namespace

TEST_F(QvUiCtlUrl, WebLinksOpenThePageOfTheirObject) {
    const unsigned explorable = MissionOfType(true), mission = MissionOfType(false);
    ASSERT_LT(explorable, (unsigned)MISSIONS);
    ASSERT_LT(mission, (unsigned)MISSIONS);
    const UiWebLinkMission explorableGame = {explorable, MISSION_MAP_GAME};
    const UiWebLinkMission explorableOutpost = {explorable, MISSION_MAP_OUTPOST};
    const UiWebLinkMission missionGame = {mission, MISSION_MAP_GAME};
    const std::string e = std::to_string(explorable), m = std::to_string(mission);

    unsigned link = Create("link", UiCtlWebLinkProc, {20, 500, 300, 530});
    ASSERT_NE(0u, link);
    // A new link opens the game's home page.
    EXPECT_EQ(UrlOf(4), Open(link));

    struct Case {
        unsigned msg;
        uintptr_t param;
        std::string url;
    } cases[] = {
        {UI_CTL_WEBLINK_MSG_SET_GUILD, (uintptr_t)L"Tall Trees", WikiPage("Guild:Tall_Trees")},
        {UI_CTL_WEBLINK_MSG_SET_GUILD, (uintptr_t)L"Caf\u00e9 & Co", WikiPage("Guild:Caf%C3%A9_%26_Co")},
        {UI_CTL_WEBLINK_MSG_SET_CHALLENGE, 17, WikiPage("Game_link:Quest_17")},
        {UI_CTL_WEBLINK_MSG_SET_MISSION, (uintptr_t)&explorableGame, WikiPage(("Game_link:Explorable_" + e).c_str())},
        {UI_CTL_WEBLINK_MSG_SET_MISSION, (uintptr_t)&explorableOutpost, WikiPage(("Game_link:Outpost_" + e).c_str())},
        {UI_CTL_WEBLINK_MSG_SET_MISSION, (uintptr_t)&missionGame, WikiPage(("Game_link:Mission_" + m).c_str())},
        {UI_CTL_WEBLINK_MSG_SET_SKILL, 3432, WikiPage("Game_link:Skill_3432")},
        {UI_CTL_WEBLINK_MSG_SET_PROFESSION, 10, WikiPage("Game_link:Skills_for_profession_10")},
        {UI_CTL_WEBLINK_MSG_SET_URL, 51, UrlOf(51)},
    };
    for (const Case& c : cases) {
        FrameSendMessage(link, c.msg, c.param, 0);
        EXPECT_EQ(c.url, Open(link)) << "message " << c.msg;
        EXPECT_TRUE(FrameHasTip(FrameGetChild(link, UI_CTL_WEBLINK_CHILD_BUTTON)));
    }

    uint32_t available = 0;
    FrameSendMessage(link, UI_CTL_WEBLINK_MSG_GET_AVAILABLE, (uintptr_t)&available, 0);
    EXPECT_EQ(1u, available);
    TArray<wchar_t> text;
    FrameSendMessage(link, UI_CTL_WEBLINK_MSG_GET_TEXT, (uintptr_t)&text, 0);
    ASSERT_GT(text.Count(), 0u);
}

TEST(QvUiWebLinkTip, AddressWithoutSchemeAndOfAWikiOnlyTheHost) {
    struct Case {
        const char* url;
        const char* shown;
    } cases[] = {
        {"https://wiki.example.invalid/wiki/Guild:Tall_Trees", "wiki.example.invalid"},
        {"http://wiki.example.invalid/wiki/Main_Page", "wiki.example.invalid"},
        {"HTTPS://www.example.invalid/news?id=2&lang=en", "www.example.invalid/news?id=2&lang=en"},
        {"https://help.example.invalid/hc/en-us/networknews", "help.example.invalid/hc/en-us/networknews"},
        {"www.example.invalid/a", "www.example.invalid/a"},
    };
    for (const Case& c : cases) {
        char shown[UI_URL_CHARS];
        UiWebLinkTipAddress(c.url, shown, UI_URL_CHARS);
        EXPECT_STREQ(c.shown, shown) << c.url;
    }
    // The wiki's own addresses: its host alone.
    UrlSetLanguage(0);
    char shown[UI_URL_CHARS];
    UiWebLinkTipAddress(WikiPage("Guild:Tall_Trees").c_str(), shown, UI_URL_CHARS);
    EXPECT_EQ(std::string::npos, std::string(shown).find('/')) << shown;
}

// Ids out of range are the caller's error: asserted, and the link stays as
// it was.  Guild names come from the server: an empty one is logged and
// ignored, and one whose page name cannot fit an address opens nothing.
TEST_F(QvUiCtlUrl, BadLinksKeepThePreviousOne) {
    unsigned link = Create("link", UiCtlWebLinkProc, {20, 500, 300, 530});
    FrameSendMessage(link, UI_CTL_WEBLINK_MSG_SET_SKILL, 5, 0);
    const std::string skill = WikiPage("Game_link:Skill_5");
    ASSERT_EQ(skill, Open(link));

    const UiWebLinkMission badMission = {MISSIONS, MISSION_MAP_GAME};
    const UiWebLinkMission badMap = {0, MISSION_MAPS};
    struct Case {
        unsigned msg;
        uintptr_t param;
        const char* assertion;
    } cases[] = {
        {UI_CTL_WEBLINK_MSG_SET_URL, 0, "urlId != URL_ID_NONE"},
        {UI_CTL_WEBLINK_MSG_SET_URL, URL_IDS, "urlId < URL_IDS"},
        {UI_CTL_WEBLINK_MSG_SET_CHALLENGE, CHALLENGES, "challengeId < CHALLENGES"},
        {UI_CTL_WEBLINK_MSG_SET_GUILD, 0, "guildName"},
        {UI_CTL_WEBLINK_MSG_SET_MISSION, (uintptr_t)&badMission, "msg.missionId < MISSIONS"},
        {UI_CTL_WEBLINK_MSG_SET_MISSION, (uintptr_t)&badMap, "msg.missionMap < MISSION_MAPS"},
        {UI_CTL_WEBLINK_MSG_SET_SKILL, 3433, "skillId < SKILLS"},
        {UI_CTL_WEBLINK_MSG_SET_PROFESSION, CHAR_PROFESSIONS, "professionId < CHAR_PROFESSIONS"},
    };
    for (const Case& c : cases) {
        AssertCapture capture;
        FrameSendMessage(link, c.msg, c.param, 0);
        EXPECT_TRUE(capture.saw(c.assertion)) << c.assertion;
        EXPECT_EQ(skill, Open(link)) << c.assertion;
    }

    {
        AssertCapture capture;
        FrameSendMessage(link, UI_CTL_WEBLINK_MSG_SET_GUILD, (uintptr_t)L"", 0);
        EXPECT_EQ(skill, Open(link));
        // 120 ideographs: nine escaped bytes each, far past an address.
        std::wstring longName(120, L'\u6797');
        FrameSendMessage(link, UI_CTL_WEBLINK_MSG_SET_GUILD, (uintptr_t)longName.c_str(), 0);
        EXPECT_EQ("<none>", Open(link));
        EXPECT_FALSE(FrameHasTip(FrameGetChild(link, UI_CTL_WEBLINK_CHILD_BUTTON)));
        EXPECT_EQ(0u, capture.count());
    }
}

TEST_F(QvUiCtlUrl, UrlLabelsOpenTheirRow) {
    unsigned label = Create("label", UiCtlUrlProc, {20, 400, 300, 430}, 0, (void*)(uintptr_t)13);
    ASSERT_NE(0u, label);
    EXPECT_EQ(UrlOf(17), Open(label));
    FrameSendMessage(label, UI_CTL_URL_MSG_SET_ROW, 25, 0);
    EXPECT_EQ(UrlOf(51), Open(label));
    FrameSendMessage(label, UI_CTL_URL_MSG_SET_ROW, 0, 0);
    EXPECT_EQ(UrlOf(26), Open(label));

    AssertCapture capture;
    FrameSendMessage(label, UI_CTL_URL_MSG_SET_ROW, UI_URL_LABELS, 0);
    EXPECT_TRUE(capture.saw("url < arrsize(s_urlInfo)"));
    EXPECT_EQ(UrlOf(26), Open(label));
}

// A real click on a URL label broadcasts its page for the root frame,
// which hands it to the URL layer (the root's own tests follow it there).
// A full root frame here would leave its Game frame's work running into
// later suites.
TEST_F(QvUiCtlUrl, ClickOnALabelBroadcastsItsPage) {
    unsigned label = Create("label", UiCtlUrlProc, {100, 300, 400, 340}, 0, (void*)(uintptr_t)12);
    Step();
    s_ctlUrlOpened.clear();
    ASSERT_TRUE(ClickUntil(label, [] { return !s_ctlUrlOpened.empty(); }, 20));
    ASSERT_EQ(1u, s_ctlUrlOpened.size());
    EXPECT_EQ(UrlOf(8), s_ctlUrlOpened[0]);
}

// The link's label decodes in the button; the link raises the decode as
// its own notification 7 and hands the decoded label out.
TEST_F(QvUiCtlUrl, LabelDecodesAndIsRaisedFromTheLink) {
    SetStrings(0, {L"", L"", L"", L"Wiki page", L"", L"", L"", L"", L"To %str1%"});
    // A label already in the text cache is decoded while the link is made,
    // one read in the background some frames later (many on a busy
    // machine): both arrivals count.
    m_notifications.clear();
    unsigned link = Create("link", UiCtlWebLinkProc, {20, 500, 300, 530});
    ASSERT_TRUE(StepUntil([&] {
        for (const Notification& n : m_notifications)
            if (n.frameId == link && n.notifyId == UI_CTL_WEBLINK_NOTIFY_DECODED)
                return true;
        return false;
    }));
    EXPECT_EQ(L"Wiki page", LinkTextOf(link));
}
