// Person notifications and the help guide's store of viewed missions and
// skills, without a window: notes about one character in any letter case
// merge into one notice per type, notices dispatch after 2 s of frame time
// and a later note starts a new one; the store keeps 5 missions and 18
// skills newest first and broadcasts only on a change.
#include <gtest/gtest.h>

#include <string>

#include "engine/frame/frame.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/gmhelpguide.h"
#include "qv/ui/game/gmperson.h"
#include "support/screentest.h"

TEST(QvUiGmPerson, NotesMergeAndDispatch) {
    PersonContextDestroy();
    PersonContextCreate();
    PersonNoteFriend(L"Buddy", L"Ann Smith");
    PersonNoteGuildMember(L"Guildie", L"ANN SMITH");
    PersonNoteFriendType1(L"Buddy", L"ann smith");
    PersonNoteFriend(L"Pal", L"Ann Smith");     // replaces the friend name
    PersonNotice n = {};
    ASSERT_TRUE(PersonGetNotice(0, &n));
    EXPECT_EQ(0u, n.type);
    EXPECT_EQ(std::wstring(L"Ann Smith"), n.characterName);
    EXPECT_EQ(std::wstring(L"Pal"), n.friendName);
    EXPECT_EQ(std::wstring(L"Guildie"), n.guildMemberName);
    ASSERT_TRUE(PersonGetNotice(1, &n));
    EXPECT_EQ(1u, n.type);
    EXPECT_FALSE(PersonGetNotice(2, &n)) << "one notice per type and character";

    PersonUpdate(1.0f);
    PersonNoteGuildMember(L"Other", L"Bob");
    PersonUpdate(1.0f);   // the first two are due: dispatched and freed while walking
    EXPECT_EQ(2u, PersonGetDispatchCount());
    ASSERT_TRUE(PersonGetNotice(0, &n));
    EXPECT_EQ(std::wstring(L"Bob"), n.characterName);
    EXPECT_FALSE(PersonGetNotice(1, &n));

    PersonNoteFriend(L"Buddy", L"Ann Smith");   // after the dispatch: a new notice
    ASSERT_TRUE(PersonGetNotice(1, &n));
    EXPECT_FLOAT_EQ(2.0f, n.secondsUntilDispatch);
    PersonClear();
    EXPECT_FALSE(PersonGetNotice(0, &n));
    EXPECT_EQ(2u, PersonGetDispatchCount()) << "cleared notices are not dispatched";
    PersonContextDestroy();
}

namespace {

unsigned s_helpBroadcasts[2];

int QvUiHelpStoreProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE) {
        FrameRegisterMessage(hdr->frameId, HELP_GUIDE_UI_MISSIONS);
        FrameRegisterMessage(hdr->frameId, HELP_GUIDE_UI_SKILLS);
    }
    if (hdr->msgId == HELP_GUIDE_UI_MISSIONS)
        ++s_helpBroadcasts[0];
    if (hdr->msgId == HELP_GUIDE_UI_SKILLS)
        ++s_helpBroadcasts[1];
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmHelpStore : public ScreenTest {};

}  // namespace

TEST_F(QvUiGmHelpStore, RecentMissionsAndSkills) {
    const unsigned probe = Create("probe", QvUiHelpStoreProbe, {0, 0, 10, 10});
    ASSERT_NE(0u, probe);
    s_helpBroadcasts[0] = s_helpBroadcasts[1] = 0;
    HelpGuideDestroy();
    HelpGuideCreate();
    HelpGuideShowSkill(5);
    HelpGuideShowSkill(5);
    EXPECT_EQ(1u, s_helpBroadcasts[1]) << "the newest again changes nothing";
    HelpGuideShowSkill(6);
    HelpGuideShowSkill(5);
    EXPECT_EQ(3u, s_helpBroadcasts[1]);
    EXPECT_EQ(5u, HelpGuideGetSkill(0));
    EXPECT_EQ(6u, HelpGuideGetSkill(1));
    EXPECT_EQ(0u, HelpGuideGetSkill(2)) << "moved, not copied";
    for (unsigned s = 100; s < 118; ++s)
        HelpGuideShowSkill(s);
    EXPECT_EQ(117u, HelpGuideGetSkill(0));
    EXPECT_EQ(100u, HelpGuideGetSkill(17));
    EXPECT_EQ(0u, HelpGuideGetSkill(18)) << "18 kept";
    HelpGuideShowSkill(SKILLS);   // out of range from the server: logged, dropped
    EXPECT_EQ(117u, HelpGuideGetSkill(0));

    for (unsigned m = 1; m <= 6; ++m)
        HelpGuideShowMission(m, m & 1);
    unsigned mission = 0, kind = 0;
    ASSERT_TRUE(HelpGuideGetMission(0, &mission, &kind));
    EXPECT_EQ(6u, mission);
    EXPECT_EQ(0u, kind);
    ASSERT_TRUE(HelpGuideGetMission(4, &mission, &kind));
    EXPECT_EQ(2u, mission) << "the sixth dropped the oldest";
    EXPECT_FALSE(HelpGuideGetMission(5, &mission, &kind));
    HelpGuideShowMission(6, 1);     // another map kind: a new node
    ASSERT_TRUE(HelpGuideGetMission(0, &mission, &kind));
    EXPECT_EQ(1u, kind);
    EXPECT_EQ(7u, s_helpBroadcasts[0]);
    HelpGuideDestroy();
}
