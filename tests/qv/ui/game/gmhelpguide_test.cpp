// The help guide window on the real device: the general topics and the
// recent skills and missions as web links, refilled when the store
// broadcasts, at most 10 recent skills, a guild named twice listed once,
// a mission without a kind text logged and shown with text 3, a closed
// group staying closed in the next window, and the search opening the
// escaped search address, or URL 20 for an empty field, as the posted UI
// message (never a browser).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/services/url.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/frame/framesys.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/char/cli/charclion.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmhelpguide.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uictlurl.h"
#include "support/screentest.h"

namespace {

// Holds the opened addresses in arrival order. SetUp clears the list, so a test can use index 0
// for its own first opening.
std::vector<std::string> s_helpUrls;

// Listens for the open message as an ordinary frame would, which is how a test sees an address
// without a browser. The text is copied into a std::string, so an entry does not depend on the
// sender's buffer. A null address is kept as an empty entry, so the opening still counts.
int HelpUrlProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterMessage(hdr->frameId, UI_MSG_OPEN_URL);
    if (hdr->msgId == UI_MSG_OPEN_URL)
        s_helpUrls.push_back(param1 ? (const char*)param1 : "");
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmHelpGuide : public ScreenTest {
protected:
    // The string table must reach past the highest id SetUp writes, 91435, because strings[id] is
    // not bounds checked.
    QvUiGmHelpGuide() { m_stringsPerFile = 130000; }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before the log and strings are set up.
        if (HasFatalFailure())
            return;
        m_log = LogQueueOpen(0);
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[3] = L"Unknown";
        strings[8] = L"%str1%";
        // With text 3 as the name and 70144 as the kind this gives "Unknown (Outpost)", the link
        // text the mission checks expect.
        strings[70139] = L"%str1% (%str2%)";
        strings[70143] = L"Mission";
        strings[70144] = L"Outpost";
        strings[70138] = L"Search";
        const unsigned titles[][2] = {{69096, 0}, {70163, 1}, {69095, 2}, {70159, 3}, {70160, 4}, {70161, 5}, {70162, 6}};
        for (const auto& t : titles)
            strings[t[0]] = L"Title " + std::to_wstring(t[1]);
        for (unsigned id : {69093u, 69091u, 70158u, 69090u, 91435u})
            strings[id] = L"Topic " + std::to_wstring(id);
        // Renames up to 14 skills after their own number, so a test can work out a link's text
        // from the skill id. Skills without a name text, or with one outside the table, are passed
        // over.
        for (unsigned skill = 1; skill < SKILLS && m_skills.size() < 14; ++skill)
            if (const ConstSkill* record = ConstSkillGet(skill))
                if (record->nameTextId && record->nameTextId < m_stringsPerFile) {
                    strings[record->nameTextId] = L"Skill " + std::to_wstring(skill);
                    m_skills.push_back(skill);
                }
        SetStrings(0, strings);
        // Recreating the store keeps recent entries and closed groups of an earlier test out of
        // this one.
        HelpGuideDestroy();
        HelpGuideCreate();
        s_helpUrls.clear();
        UrlSetLanguage(0);
        // The probe has to exist before a search is made, or the opening would go unrecorded.
        Create("probe", HelpUrlProbe, {0, 0, 1, 1});
    }
    // gtest runs this even when SetUp stopped early, hence the null check on the log.
    void TearDown() override {
        HelpGuideDestroy();
        GuildCliReset();
        for (unsigned m : m_testMissions)
            ConstMissionSetTestRecord(m, nullptr);
        if (m_log)
            LogQueueClose(m_log);
        ScreenTest::TearDown();
    }
    // Callers read the links right away, so the frames are stepped before the window is returned.
    unsigned Window() {
        const unsigned w = Create("help", GmHelpGuideProc, {100, 100, 500, 700});
        Step();
        Step();
        return w;
    }
    // The texts of a group's shown links, in order.
    std::vector<std::wstring> Links(unsigned window, unsigned type) {
        std::vector<std::wstring> texts;
        const unsigned group = HelpGuideFindGroup(window, type);
        const unsigned list = group ? FrameGetChild(group, HELP_GROUP_CHILD_LIST) : 0;
        // With frame starting at 0, a list that gives no first item yields an empty result.
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            if (CtlFrameListIsItemShown(list, code))
                texts.push_back(LinkTextOf(frame));
            // The loop ends when no item follows code, which shows only if frame is zeroed before
            // each request.
            frame = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
        }
        return texts;
    }
    // Reads the queue to its end even after a match, so a second call sees only lines logged since
    // the first.
    bool Logged(const wchar_t* text) {
        bool found = false;
        int severity;
        while (const wchar_t* line = LogQueueRead(m_log, &severity))
            found |= wcsstr(line, text) != nullptr;
        return found;
    }
    LogQueue* m_log = nullptr;
    std::vector<unsigned> m_skills;
    // Missions whose records a test replaced; TearDown passes null for each so the replacements do
    // not reach later tests.
    std::vector<unsigned> m_testMissions;
};

}  // namespace

TEST_F(QvUiGmHelpGuide, GroupsFollowTheStore) {
    // The loop below indexes twelve skills, two more than the list may show.
    ASSERT_GE(m_skills.size(), 12u);
    const unsigned window = Window();
    ASSERT_NE(0u, window);
    const auto general = Links(window, HELP_GROUP_GENERAL);
    ASSERT_EQ(5u, general.size());
    EXPECT_EQ(L"Topic 69093", general[0]);
    EXPECT_EQ(L"Topic 91435", general[4]);
    EXPECT_TRUE(Links(window, HELP_GROUP_SKILLS).empty());

    for (unsigned i = 0; i < 12; ++i)
        HelpGuideShowSkill(m_skills[i]);
    Step();
    const auto skills = Links(window, HELP_GROUP_SKILLS);
    ASSERT_EQ(10u, skills.size()) << "at most 10 recent skills";
    EXPECT_EQ(L"Skill " + std::to_wstring(m_skills[11]), skills[0]) << "newest first";

    // A mission kind with a text, and one without: logged, text 3.
    ConstMission outpost = *ConstMissionGet(1), noKind = *ConstMissionGet(2);
    outpost.type = 0;
    noKind.type = 2;          // a mission type with no outpost text
    // Both names are text 3, so mission 2, whose kind also falls back to text 3, reads "Unknown
    // (Unknown)".
    outpost.nameTextId = 3, noKind.nameTextId = 3;
    ConstMissionSetTestRecord(1, &outpost);
    ConstMissionSetTestRecord(2, &noKind);
    m_testMissions = {1, 2};
    HelpGuideShowMission(1, 0);
    HelpGuideShowMission(2, 0);
    Step();
    EXPECT_TRUE(Logged(L"There's no type string for missionId 2 and missionMap (0)"));
    const auto missions = Links(window, HELP_GROUP_MISSIONS);
    ASSERT_EQ(2u, missions.size());
    // Mission 2 was shown last and therefore comes first.
    EXPECT_EQ(L"Unknown (Unknown)", missions[0]);
    EXPECT_EQ(L"Unknown (Outpost)", missions[1]);
    // The lookup itself answers 0 for a kind without text; the link's text 3 is put in afterwards.
    EXPECT_EQ(0u, HelpGuideMissionKindText(2, 0));
    EXPECT_EQ(70143u, HelpGuideMissionKindText(0, 1));

    // Guild names: an invitation's guild named twice is listed once.
    for (unsigned k = 0; k < 2; ++k) {
        GuildInviteIn in = {};
        // The two invitations differ in key and kind, so only the equal name can merge them.
        in.key[0] = (uint8_t)(k + 1);
        in.guildName = L"Iron Fist";
        in.guildTag = L"IF";
        in.inviterName = L"Someone";
        in.kind = k;
        EXPECT_TRUE(GuildCliAddInvite(in));
    }
    FrameBroadcastMessage(0x100000C6, 0, 0);
    Step();
    const auto guilds = Links(window, HELP_GROUP_GUILDS);
    ASSERT_EQ(1u, guilds.size());
    EXPECT_EQ(L"Iron Fist", guilds[0]);

    // The own guild (also the inviting one) and an allied guild: each once,
    // sorted by name.
    const struct {
        unsigned index;
        const wchar_t* name;
    } known[] = {{1, L"Iron Fist"}, {2, L"Amber Hold"}};
    for (const auto& k : known) {
        GuildRecordIn in = {};
        // Gives keys starting 0x11 and 0x12, the rest zero; own and ally below must match them.
        in.key[0] = (uint8_t)(0x10 + k.index);
        in.name = k.name;
        in.tag = L"T";
        in.status = 20;
        ASSERT_TRUE(GuildCliStoreGuild(k.index, in, false));
    }
    uint8_t own[16] = {0x11}, ally[16] = {0x12};
    ASSERT_TRUE(GuildCliSetOwnGuild(1, own, 5));
    ASSERT_TRUE(GuildCliAllianceAdd(2, ally, 2, 0));
    Step();
    // Iron Fist now comes from two invitations and the own guild, yet appears once. Amber Hold was
    // stored second but sorts first.
    EXPECT_EQ((std::vector<std::wstring>{L"Amber Hold", L"Iron Fist"}), Links(window, HELP_GROUP_GUILDS));
}

// The quests group lists the current mission only while the character
// holds keyed texts; a keyed text arriving refills the group.
TEST_F(QvUiGmHelpGuide, QuestsShowTheMissionWithKeyedTexts) {
    ConstMission outpost = *ConstMissionGet(1);
    outpost.type = 0;
    outpost.nameTextId = 3;
    ConstMissionSetTestRecord(1, &outpost);
    m_testMissions = {1};
    MissionClientContext* mission = MissionCliGetContext();
    // The context is shared client state, so its values are saved here and put back at the end.
    // The checks between are EXPECTs, which do not return early and skip that.
    const uint32_t missionId = mission->missionId, mapKind = mission->mapKind;
    mission->missionId = 1;
    mission->mapKind = MISSION_MAP_OUTPOST;
    // Drops keyed texts left from before, since the first check needs a character without them.
    CharCliOnMapReset();
    const unsigned window = Window();
    EXPECT_TRUE(Links(window, HELP_GROUP_QUESTS).empty()) << "no keyed texts: no mission";
    // The note's wording never shows in the link; its presence is what brings the mission in.
    CharCliOnKeyedTextAdd(5, 0, L"note");
    Step();
    EXPECT_EQ(std::vector<std::wstring>{L"Unknown (Outpost)"}, Links(window, HELP_GROUP_QUESTS));
    CharCliOnMapReset();
    mission->missionId = missionId;
    mission->mapKind = mapKind;
}

TEST_F(QvUiGmHelpGuide, ClosedGroupStaysClosedAndSearchOpensItsUrl) {
    unsigned window = Window();
    ASSERT_NE(0u, window);
    unsigned group = HelpGuideFindGroup(window, HELP_GROUP_SKILLS);
    ASSERT_NE(0u, group);
    unsigned header = FrameGetChild(group, HELP_GROUP_CHILD_HEADER);
    ASSERT_NE(0u, header);
    // The first parameter is the new state: 0 closes the group here, 1 opens it again below.
    FrameNotify(header, UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 0, 0);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(group, HELP_GROUP_CHILD_LIST)));
    FrameDestroy(window);
    Step();
    window = Window();
    // The new window has its own frames, so the group must be looked up again.
    group = HelpGuideFindGroup(window, HELP_GROUP_SKILLS);
    ASSERT_NE(0u, group);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(group, HELP_GROUP_CHILD_LIST))) << "kept across windows";
    FrameNotify(FrameGetChild(group, HELP_GROUP_CHILD_HEADER), UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 1, 0);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(group, HELP_GROUP_CHILD_LIST)));

    const unsigned field = FrameGetChild(window, HELP_GUIDE_CHILD_FIELD);
    ASSERT_NE(0u, field);
    CtlEditSetText(field, L"fire & ice");
    FrameNotify(field, CTL_EDIT_NOTIFY_ENTER, 0, 0);    // Enter presses the search button
    char expected[UI_URL_CHARS] = {};
    ASSERT_TRUE(UrlBuildSearch(L"fire & ice", sizeof(expected), expected));
    ASSERT_EQ(1u, s_helpUrls.size());
    EXPECT_EQ(std::string(expected), s_helpUrls[0]);
    // The expected address comes from the same builder, so equality alone would not show escaping;
    // this check does.
    EXPECT_EQ(std::string::npos, s_helpUrls[0].find(" & ")) << "escaped";

    CtlEditSetText(field, L"");
    FrameSendMessage(FrameGetChild(window, HELP_GUIDE_CHILD_SEARCH), CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(UrlGet(HELP_URL_SEARCH, sizeof(expected), expected));
    // The list still holds the first search, so this opening is entry 1.
    ASSERT_EQ(2u, s_helpUrls.size());
    EXPECT_EQ(std::string(expected), s_helpUrls[1]);

    HelpGuideShowSkill(m_skills.empty() ? 1 : m_skills[0]);
    Step();
    // The picture is only saved, not compared with anything.
    SaveScreen(Screen(), "help_guide.bmp");
}
