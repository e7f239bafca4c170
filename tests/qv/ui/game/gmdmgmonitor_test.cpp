// The damage monitor on the real device, with the frame time the test
// steps: hits of one skill sum into one entry and count, a skill-less hit
// changes nothing, every hit reaches the help guide's recent skills, a new
// skill takes a row while the element holds one more, else replaces the
// oldest entry, and shrinking the element drops the entries beyond its
// rows + 1.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/gmdamageentry.h"
#include "qv/ui/game/gmdmgmonitor.h"
#include "qv/ui/game/gmhelpguide.h"
#include "support/screentest.h"

namespace {

class QvUiGmDmgMonitor : public ScreenTest {
protected:
    QvUiGmDmgMonitor() { m_stringsPerFile = 130000; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[GM_DAMAGE_ENTRY_TEXT_COUNT] = L"%num1%";
        for (unsigned skill = 1; skill < SKILLS && m_skills.size() < 3; ++skill)
            if (const ConstSkill* record = ConstSkillGet(skill))
                if (record->nameTextId && record->nameTextId < m_stringsPerFile) {
                    strings[record->nameTextId] = L"Skill " + std::to_wstring(m_skills.size());
                    m_skills.push_back(skill);
                }
        ASSERT_EQ(3u, m_skills.size());
        SetStrings(0, strings);
        HelpGuideDestroy();
        HelpGuideCreate();
    }
    void TearDown() override {
        HelpGuideDestroy();
        ScreenTest::TearDown();
    }
    void Hit(uint32_t amount, uint32_t skill) {
        FrameBroadcastMessage(GM_DMG_MONITOR_UI_DAMAGE, amount, skill);
        Step(50);
    }
    std::vector<GmDmgMonitorRow> Rows(unsigned monitor) {
        std::vector<GmDmgMonitorRow> rows;
        GmDmgMonitorRow row = {};
        for (unsigned i = 0; GmDmgMonitorGetRow(monitor, i, &row); ++i)
            rows.push_back(row);
        return rows;
    }
    // Places the monitor with room for rows rows (and a little).
    void Resize(unsigned monitor, float rows) {
        const FramePointF at = {100, 100};
        const FrameSizeF size = {300, rows * RowHeight(monitor) + 1};
        FrameSetPlacementEx(monitor, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        Step();
        Step();
    }
    float RowHeight(unsigned monitor) { return FrameGetFontHeight(monitor) * 0.5f + 32.0f; }
    std::vector<unsigned> m_skills;
};

}  // namespace

TEST_F(QvUiGmDmgMonitor, HitsOfOneSkillSumInOneEntry) {
    const unsigned monitor = Create("monitor", GmDmgMonitorProc, {100, 100, 400, 400});
    ASSERT_NE(0u, monitor);
    Step();
    Resize(monitor, 4);
    const unsigned skill = m_skills[0];
    Hit(10, skill);
    Hit(12, skill);
    Hit(8, skill);
    auto rows = Rows(monitor);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(skill, rows[0].skillId);
    EXPECT_EQ(3u, rows[0].hits);
    EXPECT_EQ(30u, rows[0].amount);
    EXPECT_EQ(skill, HelpGuideGetSkill(0)) << "every hit tells the help guide";

    // A hit without a skill changes nothing and does not reach the guide.
    HelpGuideClear();
    Hit(50, 0);
    rows = Rows(monitor);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(30u, rows[0].amount);
    EXPECT_EQ(0u, HelpGuideGetSkill(0));

    // A second skill takes a row of its own.
    Hit(7, m_skills[1]);
    rows = Rows(monitor);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(m_skills[1], rows[1].skillId);
    EXPECT_EQ(1u, rows[1].hits);
    EXPECT_EQ(7u, rows[1].amount);
    EXPECT_EQ(m_skills[1], HelpGuideGetSkill(0));

    // Once faded, the entry is free: the next new skill reuses it with a
    // fresh count and sum.
    for (unsigned t = 0; t < 5500; t += 50)
        Step(50);
    Hit(4, m_skills[2]);
    rows = Rows(monitor);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(m_skills[2], rows[0].skillId);
    EXPECT_EQ(1u, rows[0].hits);
    EXPECT_EQ(4u, rows[0].amount);
}

TEST_F(QvUiGmDmgMonitor, NoRoomReplacesTheOldestAndShrinkingDropsRows) {
    const unsigned monitor = Create("monitor", GmDmgMonitorProc, {100, 100, 400, 400});
    ASSERT_NE(0u, monitor);
    Step();
    const float row = RowHeight(monitor);
    EXPECT_GT(row, 32.0f) << "half the font height on top of the icon";
    Resize(monitor, 2);
    Hit(10, m_skills[0]);
    Step(500);
    Hit(20, m_skills[1]);
    Step(500);
    Hit(30, m_skills[2]);
    auto rows = Rows(monitor);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(m_skills[2], rows[0].skillId) << "the older entry took the third skill";
    EXPECT_EQ(30u, rows[0].amount);
    EXPECT_EQ(1u, rows[0].hits);
    EXPECT_EQ(m_skills[1], rows[1].skillId);

    // Four entries, then a height of two rows: three stay.
    const unsigned wide = Create("wide", GmDmgMonitorProc, {500, 100, 800, 400});
    ASSERT_NE(0u, wide);
    Step();
    Resize(wide, 4);
    for (unsigned i = 0; i < 3; ++i)
        Hit(1, m_skills[i]);
    FrameBroadcastMessage(GM_DMG_MONITOR_UI_DAMAGE, 1, m_skills[0] + 0);   // a repeat adds no row
    EXPECT_EQ(3u, Rows(wide).size());
    Resize(wide, 2);
    EXPECT_EQ(3u, Rows(wide).size());
}
