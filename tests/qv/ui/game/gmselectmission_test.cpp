// The select-mission window: Accept with the random item and the random
// option reports a mission of the list and a value of the options (seeded
// generator), a chosen item and option are reported as they are, a double
// click on an item accepts at once, Cancel reports nothing; and
// "select_mission.bmp".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/random.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlframelist.h"
#include "qv/const/constmission.h"
#include "qv/ui/game/gmselectmission.h"
#include "qv/ui/uictl.h"
#include "support/screentest.h"

namespace {

// Drives the select-mission window through mouse input and a droplist message, and checks what it
// notifies. The fixture builds a string table and one parameter block of missions and foes. Each
// test opens the window on that block, acts on its child frames, steps the frames and then reads
// the recorded notifications through Chosen(), which also empties the record.
const uint32_t MISSIONS_LISTED[] = {1, 2, 3};
// Each row is the value reported for the option, then the text ids of its name and description.
// 11, 22 and 33 differ from the row positions, so a reported index would fail the tests.
const GmSelectMissionFoe FOES[] = {{11, 900, 901}, {22, 902, 903}, {33, 904, 905}};

class QvUiGmSelectMission : public ScreenTest {
protected:
    // Runs before SetUp, which sizes the string table from m_stringsPerFile. The table must reach
    // past the highest mission text id: an id of 32000 would raise the size to 32001. Missions 1
    // to 3 must exist, as their records are read without a null check.
    QvUiGmSelectMission() {
        m_stringsPerFile = 32000;
        for (uint32_t mission : MISSIONS_LISTED)
            for (unsigned id : {ConstMissionGet(mission)->nameTextId, ConstMissionGet(mission)->descriptionTextId})
                if (id >= m_stringsPerFile)
                    m_stringsPerFile = id + 1;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[24] = L"Cancel";
        strings[31436] = L"Accept";
        strings[837] = L"Foes:";
        strings[838] = L"Random foes";
        strings[839] = L"The foes are chosen at random.";
        strings[840] = L"A mission of the list, chosen at random.";
        strings[841] = L"Random mission";
        const wchar_t* names[] = {L"Ashen Gate", L"Bitter Ford", L"Cinder Keep"};
        for (unsigned i = 0; i < 3; ++i) {
            strings[ConstMissionGet(MISSIONS_LISTED[i])->nameTextId] = names[i];
            strings[ConstMissionGet(MISSIONS_LISTED[i])->descriptionTextId] =
                std::wstring(L"Hold ") + names[i] + L" until the relief arrives.";
        }
        for (unsigned i = 0; i < 3; ++i) {
            strings[FOES[i].nameText] = L"Foe band " + std::to_wstring(i + 1);
            strings[FOES[i].descriptionText] = L"Band " + std::to_wstring(i + 1) + L" fights in the open.";
        }
        SetStrings(0, strings);
        for (uint32_t mission : MISSIONS_LISTED)
            m_param.missions.Add(mission);
        for (const GmSelectMissionFoe& foe : FOES)
            m_param.foes.Add(foe);
    }
    // Accept, Cancel and a double click already close the window, so the validity test keeps it
    // from being destroyed twice.
    void TearDown() override {
        if (m_window && FrameIsValid(m_window))
            FrameDestroy(m_window);
        ScreenTest::TearDown();
    }
    void Open() {
        m_window = Create("SelectMission", GmSelectMissionProc, {150, 100, 850, 600}, 0, &m_param);
        ASSERT_NE(0u, m_window);
        Step();
        Step();
    }
    unsigned Child(unsigned id) { return FrameGetChild(m_window, id); }
    // With the missions listed here, codes 1 to 3 lead to missions 1 to 3.
    unsigned Item(unsigned code) {
        return CtlFrameListGetItemFrameId(Child(GM_SELECT_MISSION_CHILD_LIST), code);
    }
    // The window's notifications 6 as {mission, option}.
    std::vector<std::pair<uint32_t, uint32_t>> Chosen() {
        // Matching by m_window still works once the window is gone, because the id is kept. Call
        // this before the next Open(), which overwrites the id.
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& n : m_notifications)
            if (n.frameId == m_window && n.notifyId == GM_SELECT_MISSION_NOTIFY_CHOSEN)
                out.push_back({(uint32_t)n.value1, (uint32_t)n.value2});
        m_notifications.clear();
        return out;
    }

    GmSelectMissionParam m_param;
    unsigned m_window = 0;
};

}  // namespace

TEST_F(QvUiGmSelectMission, RandomItemAndOptionReportListedValues) {
    std::vector<uint32_t> missions, options;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // Seeding comes before Open(), so a draw made either at opening or on Accept is
        // repeatable.
        RandSeed(seed, seed * 7 + 1);
        Open();
        Click(Child(GM_SELECT_MISSION_CHILD_ACCEPT));
        Step();
        EXPECT_FALSE(FrameIsValid(m_window));
        const auto chosen = Chosen();
        ASSERT_EQ(1u, chosen.size()) << "seed " << seed;
        missions.push_back(chosen[0].first);
        options.push_back(chosen[0].second);
    }
    for (uint32_t m : missions)
        EXPECT_TRUE(std::find(std::begin(MISSIONS_LISTED), std::end(MISSIONS_LISTED), m) !=
                    std::end(MISSIONS_LISTED))
            << m;
    for (uint32_t v : options)
        EXPECT_TRUE(v == 11 || v == 22 || v == 33) << v;
    // Six seeds: the random choice is not stuck on one value.
    EXPECT_GT(std::count(missions.begin(), missions.end(), missions[0]), 0);
    // A count of 6 would mean that every seed gave the same mission; one differing result is
    // enough to pass.
    EXPECT_NE(std::count(missions.begin(), missions.end(), missions[0]), 6);
}

TEST_F(QvUiGmSelectMission, ChosenItemAndOptionAreReported) {
    Open();
    Click(Item(2));
    Step();
    // The selection counts the foes from 1 here: 3 gives the third row, reported as 33.
    FrameSendMessage(FrameGetChild(Child(GM_SELECT_MISSION_CHILD_FOE), GM_SELECT_MISSION_FOE_LIST),
                     CTL_DROPLIST_MSG_SELECT, 3, 0);
    Step();
    Click(Child(GM_SELECT_MISSION_CHILD_ACCEPT));
    Step();
    const auto chosen = Chosen();
    ASSERT_EQ(1u, chosen.size());
    EXPECT_EQ(2u, chosen[0].first);
    EXPECT_EQ(33u, chosen[0].second);
}

TEST_F(QvUiGmSelectMission, DoubleClickAcceptsAndCancelReportsNothing) {
    Open();
    const FramePointF at = CentreOf(Item(3));
    MouseDown(0, at.x, at.y);
    MouseUp(0, at.x, at.y);
    Step();
    // A single click must leave the window open, or the double click below would prove nothing.
    EXPECT_TRUE(FrameIsValid(m_window));
    // Windows sends this message in place of the second button press, so it is sent explicitly.
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, at.x, at.y);
    MouseUp(0, at.x, at.y);
    Step();
    EXPECT_FALSE(FrameIsValid(m_window));
    auto chosen = Chosen();
    ASSERT_EQ(1u, chosen.size());
    // Only the mission is checked, since the option was left on its random entry.
    EXPECT_EQ(3u, chosen[0].first);

    Open();
    Click(Child(GM_SELECT_MISSION_CHILD_CANCEL));
    Step();
    EXPECT_FALSE(FrameIsValid(m_window));
    EXPECT_TRUE(Chosen().empty());
}

TEST_F(QvUiGmSelectMission, Screenshot) {
    Open();
    // This test neither accepts nor cancels, so the window stays open for the picture and TearDown
    // destroys it.
    FramePushClass(m_window, UiCtlDlgProc, 0);
    Click(Item(1));
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(SaveScreen(Screen(), "select_mission.bmp"));
}
