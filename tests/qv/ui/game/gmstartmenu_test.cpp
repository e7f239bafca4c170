// The start menu's rules and the key commands' pure parts, without a
// screen: which items are enabled by map kind, observer, party, score
// entry and mission record; the keys of the items; where a dropped icon
// anchors; the two agent-view masks; the examine command's text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qv/char/cli/charcliint.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmstartmenubase.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmviewkeys.h"
#include "engine/frame/framerect.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

class QvUiGameStartMenuRules : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = *MissionCliGetContext();
        m_scores = CharCliGetContext()->scoreTable.columns;
    }
    void TearDown() override {
        *MissionCliGetContext() = m_saved;
        CharCliGetContext()->scoreTable.columns = m_scores;
        PartyCliReset();
    }
    // The first mission whose record passes the test (MISSIONS when none).
    static unsigned FindMission(const std::function<bool(const ConstMission&)>& test) {
        for (unsigned id = 0; id < MISSIONS; ++id)
            if (const ConstMission* m = ConstMissionGet(id))
                if (test(*m))
                    return id;
        return MISSIONS;
    }
    static void SetParty(bool on) {
        PartyCliReset();
        if (!on)
            return;
        ASSERT_TRUE(PartyCliBeginParty(5));
        PartyCliAddMember(5, 11, 0x7);
        ASSERT_TRUE(PartyCliEndParty(5));
        ASSERT_TRUE(PartyCliSetOwnParty(5, 1));
    }
    static std::string Enabled() {
        std::string out;
        for (unsigned item = 0; item < START_MENU_ITEMS; ++item)
            if (GmStartMenuIsItemEnabled(item))
                out += std::to_string(item) + " ";
        return out;
    }

    EventTestContext m_context;
    MissionClientContext m_saved;
    std::vector<std::vector<uint32_t>> m_scores;
};

enum MissionKind { PLAIN, TYPE4, FLAG40000, FLAG80000, DATA5 };

}  // namespace

// Enabled items by map kind, observer, party, score entry and mission
// record.  Observers get item 11 instead of 10 and lose the items that
// need a player; party search needs a party even where it is shown.
TEST_F(QvUiGameStartMenuRules, EnabledByMapObserverPartyAndMission) {
    auto plain = [](const ConstMission& m) {
        return m.type != 4 && !(m.flags & 0xC0000) && m.data0 != 5;
    };
    const unsigned missions[] = {
        FindMission(plain),
        FindMission([](const ConstMission& m) { return m.type == 4 && !(m.flags & 0xC0000) && m.data0 != 5; }),
        FindMission([](const ConstMission& m) { return m.type != 4 && (m.flags & 0x40000) && m.data0 != 5; }),
        FindMission([](const ConstMission& m) { return m.type != 4 && (m.flags & 0x80000) && m.data0 != 5; }),
        FindMission([](const ConstMission& m) { return m.type != 4 && !(m.flags & 0x40000) && m.data0 == 5; }),
    };
    // The constant table may have no mission of a kind (no plain one with
    // flag 0x40000 today): its rows are skipped.
    ASSERT_LT(missions[PLAIN], (unsigned)MISSIONS);
    struct Case {
        unsigned mapKind;
        bool observing, party, score;
        MissionKind mission;
        const char* enabled;
    } cases[] = {
        {0, false, false, false, PLAIN, "0 1 2 3 4 5 6 7 8 9 10 12 15 "},
        {0, false, true, false, PLAIN, "0 1 2 3 4 5 6 7 8 9 10 12 14 15 "},
        {0, false, true, false, FLAG80000, "0 1 2 3 4 5 6 7 8 9 10 12 15 "},
        {0, false, false, false, TYPE4, "0 1 2 3 4 5 6 7 8 10 12 15 "},
        {0, true, true, false, PLAIN, "3 4 5 6 8 9 11 12 14 "},
        {1, false, true, false, PLAIN, "0 1 2 3 4 5 6 7 8 9 12 13 15 "},
        {1, false, false, true, PLAIN, "0 1 2 3 4 5 6 7 8 9 12 13 15 16 "},
        {1, false, false, false, FLAG40000, "0 1 2 3 4 5 6 7 8 9 12 13 15 16 "},
        {1, false, false, false, DATA5, "2 3 4 5 6 8 9 12 13 15 "},
        {1, true, false, false, PLAIN, "3 4 5 6 8 9 11 12 13 "},
        {0, false, false, false, DATA5, "0 1 2 3 4 5 6 7 8 9 10 12 15 "},
    };
    for (const Case& c : cases) {
        if (missions[c.mission] >= MISSIONS)
            continue;
        MissionClientContext* mc = MissionCliGetContext();
        mc->mapKind = c.mapKind;
        mc->missionId = missions[c.mission];
        mc->playerFlags = c.observing ? (uint32_t)PLAYER_FLAG_OBSERVER : 0u;
        SetParty(c.party);
        CharCliGetContext()->scoreTable.columns.clear();
        if (c.score)
            CharCliGetContext()->scoreTable.columns = {{7}};
        EXPECT_EQ(c.enabled, Enabled()) << "map " << c.mapKind << " observing " << c.observing << " party "
                                         << c.party << " score " << c.score << " mission kind " << c.mission;
        EXPECT_EQ(c.mission == DATA5 ? 78943u : 35893u, GmStartMenuGetText(START_MENU_DECK_BUILDER));
    }
}

// Keys: two items share the observe key; a key whose items are all
// disabled is dropped, one with an enabled item is not, and a control of
// no item is never dropped.
TEST_F(QvUiGameStartMenuRules, ItemsByKey) {
    unsigned cursor = 0;
    EXPECT_EQ(10u, GmStartMenuFindByKey(194, &cursor));
    EXPECT_EQ(11u, GmStartMenuFindByKey(194, &cursor));
    EXPECT_EQ((unsigned)START_MENU_ITEMS, GmStartMenuFindByKey(194, &cursor));
    cursor = 0;
    EXPECT_EQ((unsigned)START_MENU_ITEMS, GmStartMenuFindByKey(147, &cursor));

    MissionClientContext* mc = MissionCliGetContext();
    mc->mapKind = 1;
    mc->missionId = FindMission([](const ConstMission& m) { return m.type == 4; });
    mc->playerFlags = 0;
    EXPECT_TRUE(GmStartMenuKeyIsDisabled(182)) << "the world map in a map of type word 4";
    EXPECT_TRUE(GmStartMenuKeyIsDisabled(194)) << "observing is chosen in outposts only";
    EXPECT_FALSE(GmStartMenuKeyIsDisabled(139)) << "the inventory";
    EXPECT_FALSE(GmStartMenuKeyIsDisabled(147)) << "a key of no item";
    mc->mapKind = 0;
    EXPECT_FALSE(GmStartMenuKeyIsDisabled(194));
}

// The icon's anchor on each axis: the nearer edge, unless the centre is
// nearer still (y grows upward; the view is 1000 x 800, the icon 24).
TEST_F(QvUiGameStartMenuRules, DropAnchors) {
    struct Case {
        float x, y;
        unsigned anchors;
    } cases[] = {
        {10, 10, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM},
        {970, 770, FRAME_PLACE_RIGHT | FRAME_PLACE_TOP},
        {488, 388, 0},
        {100, 400, FRAME_PLACE_LEFT},
        {700, 700, FRAME_PLACE_TOP},                          // the centre is nearer than the right edge
        {900, 700, FRAME_PLACE_TOP | FRAME_PLACE_RIGHT},
        {400, 5, FRAME_PLACE_BOTTOM},
        {-30, 900, FRAME_PLACE_LEFT | FRAME_PLACE_TOP},     // dropped past the edges
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.anchors, GmStartMenuDropAnchors(c.x, c.y, 24, 24, 1000, 800)) << c.x << ", " << c.y;
}

// The first mask: the foe mask with group B, the kind-A set with group A
// (by map kind and observer); the second mask only in a map of kind 1
// with mission flag 0x40000 and preference flag 59.
TEST_F(QvUiGameStartMenuRules, AgentViewMasks) {
    const unsigned A = GM_VIEW_FLAG_KIND_GROUP_A, B = GM_VIEW_FLAG_KIND_GROUP_B;
    struct CaseA {
        unsigned flags, mapKind;
        bool observing;
        unsigned mask;
    } a[] = {
        {0, 1, false, 0},
        {B, 1, false, 0x2008},
        {B, 0, false, 0x2000001},
        {A, 0, false, 0x6A0},
        {A, 1, false, 0xA000693},
        {A, 1, true, 0x8000693},
        {A | B, 1, false, 0xA000693 | 0x2008},
        {A | B, 2, true, 0x6A0 | 0x2000001},
    };
    for (const CaseA& c : a)
        EXPECT_EQ(c.mask, GmViewAgentMaskA(c.flags, c.mapKind, c.observing)) << c.flags << " " << c.mapKind;
    struct CaseB {
        unsigned mapKind;
        uint32_t missionFlags;
        bool observing, pref;
        unsigned mask;
    } b[] = {
        {1, 0x40000, false, true, 0xA00249F}, {1, 0x40000, true, true, 0x800249F}, {1, 0x40000, false, false, 0x404},
        {1, 0, false, true, 0x404},           {0, 0x40000, false, true, 0x404},
    };
    for (const CaseB& c : b)
        EXPECT_EQ(c.mask, GmViewAgentMaskB(c.mapKind, c.missionFlags, c.observing, c.pref)) << c.mapKind;

    MissionCliGetContext()->mapKind = 1;
    EXPECT_EQ(0x2008u, GmViewFoeMask());
    MissionCliGetContext()->mapKind = 0;
    EXPECT_EQ(0x2000001u, GmViewFoeMask());
}

// Agent ids reach 0xFFFFFF: the examine command names any of them whole
// (sixteen characters would cut "/.examine 1193046" to another agent).
TEST_F(QvUiGameStartMenuRules, ExamineNamesTheWholeAgentId) {
    for (uint32_t id : {5u, 99999u, 0x123456u, 0xFFFFFFu}) {
        wchar_t text[GM_VIEW_EXAMINE_CHARS];
        GmViewFormatExamine(id, text, GM_VIEW_EXAMINE_CHARS);
        EXPECT_EQ(L"/.examine " + std::to_wstring(id), std::wstring(text));
    }
}
