// The skill list's tables: the group of a skill under each of the eight
// sort methods (code, sort code, title) for the constant table's fixture
// skills and ids of the table's rule, the type grouping's 32-bit code, and
// the menu buttons' entries and menu orders.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "qv/char/cli/charcliprof.h"
#include "qv/const/constattrib.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/controls/gmctlskillstat.h"
#include "qv/ui/game/controls/gmskill.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/ui/codedrender.h"

namespace {

std::string GmListTestId(unsigned id) { return std::to_string(id); }

class QvUiGmSkillList : public ::testing::Test {
protected:
    void SetUp() override { PrefInitialize(); }
    EventTestContext m_context;
};

}  // namespace

TEST_F(QvUiGmSkillList, GroupsOfEachSortMethod) {
    const unsigned kAgent = 12;
    ProfessionSet(kAgent, 1, 2, 0);
    const ConstSkill* attributeSkill = ConstSkillGet(3412);
    ASSERT_LT(attributeSkill->attribute, (unsigned)CHAR_ATTRIBS);
    const uint32_t energy = *ConstSkillGetEnergy(ConstSkillGet(3418)->energyIndex);
    const uint32_t typeCode = (2u << 28) + (185u << 16) + (14u << 8) + 11u;
    struct {
        unsigned method, skill;
        uint32_t agent;
        uint32_t code, sortCode;
        std::string title;          // rendered; a trailing '*' matches a prefix
    } cases[] = {
        // Attribute, else title, else neither.
        {0, 3412, 0, attributeSkill->attribute, 0, GmListTestId(ConstAttribGetNameTextId(attributeSkill->attribute))},
        {0, 3409, 0, 40 + 52, 1, GmListTestId(ConstTitleGet(40)->nameTextId)},
        {0, 3410, 0, 51, 2, "886"},
        // Chapter byte (the rule's i % 6); chapter 0 is string 888.
        {1, 3400, 0, 4, 4, GmListTestId(ConstChapterGetTextId2(4))},
        {1, 3402, 0, 0, 0, "888"},
        // Energy, else adrenaline strikes (100 / 25), else none.
        {2, 3418, 0, 0x20000 + energy, 0x20000 + energy, "58916(1=" + std::to_string(energy) + ")"},
        {2, 3416, 0, 0x10004, 0x10004, "58915(1=4)"},
        {2, 3415, 0, 0, 0, "892"},
        // Elite first.
        {3, 3401, 0, 0, 0, "59869"},
        {3, 3400, 0, 1, 1, "59870"},
        // Profession: none, the agent's primary and secondary, another,
        // and without an agent the profession's name.
        {4, 3421, kAgent, 0, 0, "57818"},
        {4, 3400, kAgent, 1, 1, "57820"},
        {4, 3401, kAgent, 2, 2, "57822"},
        {4, 3402, kAgent, 3, 3, "57819"},
        {4, 3403, kAgent, 4, 3, "57819"},
        {4, 3400, 0, 1, 4, "57821(10=" + GmListTestId(ConstCharGetProfessionName(1)) + ")"},
        // Recharge seconds; none; the largest 32-bit signed value.
        {5, 3417, 0, 10, 10, "58919(1=10)"},
        {5, 3415, 0, 0, 0, "58917(1=0)"},
        {5, 3416, 0, 0x7FFFFFFF, 0x7FFFFFFF, "58918"},
        // Type: every group sorts by title alone.
        {6, 3406, 0, typeCode, 0, Render(GmSkillGetTypeText(3406))},
        // Activation in milliseconds, the title in quarter seconds.
        {7, 3417, 0, 250, 250, "58921(10=*"},
        {7, 3415, 0, 0, 0, "58920"},
    };
    for (const auto& c : cases) {
        GmSkillListGroupInfo info = {};
        ASSERT_TRUE(GmCtlSkillListGetGroup(c.method, c.skill, c.agent, &info)) << c.method << " " << c.skill;
        EXPECT_EQ(c.code, info.groupCode) << c.method << " " << c.skill;
        EXPECT_EQ(c.sortCode, info.sortCode) << c.method << " " << c.skill;
        const std::string title = Render(info.title);
        if (!c.title.empty() && c.title.back() == '*')
            EXPECT_EQ(0u, title.find(c.title.substr(0, c.title.size() - 1))) << c.method << " " << c.skill << title;
        else
            EXPECT_EQ(c.title, title) << c.method << " " << c.skill;
    }
    ProfessionRemove(kAgent);
}

// Records the list cannot group: an id past the table (server data) and a
// rule skill with both an attribute and a title (i % 200 == 17).
TEST_F(QvUiGmSkillList, SkillsWithoutAGroup) {
    TestLogLines log;
    GmSkillListGroupInfo info = {};
    EXPECT_FALSE(GmCtlSkillListGetGroup(0, SKILLS, 0, &info));
    EXPECT_FALSE(GmCtlSkillListGetGroup(0, 0, 0, &info));
    const ConstSkill* both = ConstSkillGet(217);
    ASSERT_LT(both->attribute, (unsigned)CHAR_ATTRIBS);
    ASSERT_NE((unsigned)SKILL_TITLE_NONE, both->title);
    ASSERT_TRUE(GmCtlSkillListGetGroup(0, 217, 0, &info));
    EXPECT_EQ(0xFFFFFFFFu, info.groupCode);
    EXPECT_TRUE(log.Saw(L"no valid group"));
}

TEST_F(QvUiGmSkillList, TypeGroupCodes) {
    struct {
        unsigned type, combo;
        uint32_t mask, flags;
        unsigned profession;
        uint32_t code;
    } cases[] = {
        {14, 2, 0x1234, 0, 0, 0x32340E0Bu},         // attacks: combo and weapon mask
        {14, 3, 0xABCD1234u, 0, 0, 0x42340E0Bu},    // only the mask's low 16 bits; 32-bit wrap
        {16, 0, 0, 0, 0, 0x40000A0Bu},              // type 16 counts as 10
        {6, 0, 0, 0x800000, 0, 0x4001060Bu},        // stances: flag bit 23
        {6, 0, 0, 0, 0, 0x4000060Bu},
        {22, 0, 0, 0, 7, 0x40001607u},              // by profession
        {2, 5, 0xFF, 0x800000, 3, 0x4000020Bu},     // the rest ignore combo, mask and bit 23
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, GmCtlSkillListTypeGroupCode(c.type, c.combo, c.mask, c.flags, c.profession))
            << c.type << " " << c.combo;
}

TEST_F(QvUiGmSkillList, MenuEntriesAndOrders) {
    struct {
        unsigned mode;
        std::vector<uint32_t> order;
    } orders[] = {
        {GM_CTL_SKILL_LIST_MENU_RARITY, {2, 1, 0}},
        {GM_CTL_SKILL_LIST_MENU_TOGGLE, {0, 1}},
        {GM_CTL_SKILL_LIST_MENU_SORT, {0, 4, 6, 2, 7, 5, 3, 1}},
        {GM_CTL_SKILL_LIST_MENU_VIEW, {2, 1, 0}},
        {GM_CTL_SKILL_LIST_MENU_SEALED, {1, 0}},
        {GM_CTL_SKILL_LIST_MENU_NONE, {}},
    };
    for (const auto& o : orders) {
        const uint32_t* values = nullptr;
        const unsigned count = GmCtlSkillListMenuGetOrder(o.mode, &values);
        EXPECT_EQ(o.order, std::vector<uint32_t>(values, values + count)) << o.mode;
    }
    struct {
        unsigned mode, value;
        uint32_t icon, label, tip;
    } entries[] = {
        {GM_CTL_SKILL_LIST_MENU_SORT, 0, 5, 901, 57811},      {GM_CTL_SKILL_LIST_MENU_SORT, 3, 2, 59867, 59868},
        {GM_CTL_SKILL_LIST_MENU_SORT, 7, 11, 57827, 57828},   {GM_CTL_SKILL_LIST_MENU_VIEW, 0, 12, 57753, 57754},
        {GM_CTL_SKILL_LIST_MENU_VIEW, 2, 14, 57751, 57752},   {GM_CTL_SKILL_LIST_MENU_SEALED, 0, 16, 89072, 89073},
        {GM_CTL_SKILL_LIST_MENU_SEALED, 1, 15, 89070, 89071}, {GM_CTL_SKILL_LIST_MENU_TOGGLE, 1, 3, 57747, 57748},
        {GM_CTL_SKILL_LIST_MENU_TOGGLE, 0, 4, 57749, 57750},  {GM_CTL_SKILL_LIST_MENU_RARITY, 1, 1, 57740, 57741},
    };
    for (const auto& e : entries) {
        GmSkillListMenuEntry entry = {};
        ASSERT_TRUE(GmCtlSkillListMenuGetEntry(e.mode, e.value, &entry)) << e.mode << " " << e.value;
        EXPECT_EQ(e.icon, entry.iconIndex) << e.mode << " " << e.value;
        EXPECT_EQ(e.label, entry.labelId) << e.mode << " " << e.value;
        EXPECT_EQ(e.tip, entry.tipId) << e.mode << " " << e.value;
    }
    GmSkillListMenuEntry none = {};
    EXPECT_FALSE(GmCtlSkillListMenuGetEntry(GM_CTL_SKILL_LIST_MENU_VIEW, 3, &none));
    EXPECT_FALSE(GmCtlSkillListMenuGetEntry(GM_CTL_SKILL_LIST_MENU_SORT, 8, &none));
}
