// The map label's guild texts from the game server's guild messages: a
// guild hall (display state 4) names the guild the server flagged (message
// 291, flag bit 1) by name and tag, and shows no upper text while no guild
// is flagged; a map a guild holds (mission word 10 set, location records
// 285/286) adds the holder after the state's own text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctltext.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmlabel.h"
#include "tests/qv/ui/game/map/gmmaptest.h"

namespace {

enum : unsigned { LABEL_TEST_NAME = 600 };

class QvUiGmMapLabel : public GmMapScreenTest {
protected:
    QvUiGmMapLabel() { m_stringsPerFile = 34000; }
    void SetUp() override {
        GmMapScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(33100, L"");
        strings[LABEL_TEST_NAME] = L"Old Keep";
        strings[510] = L"%str1% [%str2%]";
        strings[23681] = L"Explorable";
        strings[33061] = L"%str1%, held by ";
        SetStrings(0, strings);
        MissionClientContext* mission = MissionCliGetContext();
        m_missionId = mission->missionId;
        m_mapKind = mission->mapKind;
    }
    void TearDown() override {
        GmLabelClearAll();
        MissionClientContext* mission = MissionCliGetContext();
        mission->missionId = m_missionId;
        mission->mapKind = m_mapKind;
        GmMapScreenTest::TearDown();
    }
    // The upper text of the label shown for a mission in an outpost.
    std::wstring UpperFor(unsigned missionId) {
        GmLabelClearAll();
        MissionClientContext* mission = MissionCliGetContext();
        mission->missionId = missionId;
        mission->mapKind = MISSION_MAP_OUTPOST;
        // A parent of its own: cleared labels stay while they fade.
        if (m_parent)
            FrameDestroy(m_parent);
        m_parent = Create("parent", FrameDefProc, {0, 0, WIDTH, HEIGHT});
        const unsigned before = GmLabelShownCount();
        GmLabelShowMissionState(m_parent);
        EXPECT_EQ(before + 1, GmLabelShownCount());
        const unsigned label = FrameGetChild(m_parent, 0);
        const unsigned upper = label ? FrameGetChild(label, GM_LABEL_CHILD_UPPER) : 0;
        if (!upper)
            return L"(none)";
        std::wstring shown;
        StepUntil([&] {
            shown = TextOf(upper);
            return !shown.empty();
        }, 40);
        return shown;
    }
    void StoreGuild(uint32_t index, const wchar_t* name, const wchar_t* tag, uint32_t messageFlags) {
        uint8_t key[16] = {(uint8_t)index};
        TestRecord guild(291);
        guild.U32(index).Blob(16, key).Text(32, name).Text(6, tag).U32(20);
        for (uint32_t w : {1u, 2u, 3u, 4u, 5u, 6u, 7u})
            guild.U32(w);
        guild.U32(1).U32(0).U32(messageFlags);
        FencedRecord(guild);
    }
    uint32_t m_missionId = 0, m_mapKind = 0;
    unsigned m_parent = 0;
};

// The first mission of any world with a display state.
unsigned LabelTestMission(unsigned type) {
    for (unsigned world = 0; world < 8; ++world) {
        const unsigned m = GmMapTestFindMission(world, type);
        if (m < MISSIONS)
            return m;
    }
    return MISSIONS;
}

}  // namespace

TEST_F(QvUiGmMapLabel, GuildHallNamesTheFlaggedGuild) {
    const unsigned hall = LabelTestMission(4);
    ASSERT_LT(hall, (unsigned)MISSIONS);
    Replace(hall)->nameTextId = LABEL_TEST_NAME;
    PutRecords();
    // No guild flagged yet: the label shows without an upper text.
    EXPECT_EQ(L"", UpperFor(hall));
    // A guild without the flag changes nothing; the flagged one is named.
    StoreGuild(4, L"Quiet Order", L"QO", 0);
    EXPECT_EQ(L"", UpperFor(hall));
    StoreGuild(7, L"Iron Pact", L"IP", 2);
    ASSERT_EQ(7u, GuildCliGetFlaggedGuildIndex());
    EXPECT_EQ(L"Iron Pact [IP]", UpperFor(hall));
}

TEST_F(QvUiGmMapLabel, HeldMapAddsTheHolder) {
    const unsigned place = LabelTestMission(2);
    ASSERT_LT(place, (unsigned)MISSIONS);
    Replace(place)->nameTextId = LABEL_TEST_NAME;
    PutRecords();
    EXPECT_EQ(L"Explorable", UpperFor(place)) << "word 10 clear: the state's text";
    Replace(place)->data10[0] = 1;
    PutRecords();
    EXPECT_EQ(L"Explorable", UpperFor(place)) << "no holder known yet";
    FencedRecord(TestRecord(285).U32(place).U32(12).U32(1).U32(0).Text(32, L"Stone Wardens").Text(6, L"SW")
                     .U32(0).U32(0).U32(0).U32(0).U32(0).U32(3).U32(0));
    FencedRecord(TestRecord(286).U32(1).U32(1));
    ASSERT_NE(nullptr, GuildCliFindLocation(place));
    EXPECT_EQ(L"Explorable, held by Stone Wardens [SW]", UpperFor(place));
}
