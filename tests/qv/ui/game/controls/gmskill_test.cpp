// Skill texts as the string ids and parameters they are made of: scaled
// values in single precision with their colour tags and ranges, the type
// and attack prefixes with their qualifiers, requirements, quarter
// seconds; and where a skill may be used (mission bars, elite areas, the
// tutorial group, sealed decks).  The skills are the constant table's
// fixture ids 3400-3424 and ids the table's rule gives the wanted fields.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "qv/const/constattrib.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/const/constsealeddeck.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmskill.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/ui/codedrender.h"

namespace {

std::string GmSkillTestGrow(const std::string& number) {
    return "8(7='<c=#8fff8f>') + " + number + " + 8(7='</c>')";
}

std::string GmSkillTestNum(unsigned id) { return std::to_string(id); }

// The first mission with the property, MISSIONS when none.
unsigned GmSkillTestFindMission(const std::function<bool(const ConstMission&)>& property) {
    for (unsigned id = 1; id < MISSIONS; ++id)
        if (!ConstMapIsGroup721(id) && !ConstMapIsSealedDeck(id) && property(*ConstMissionGet(id)))
            return id;
    return MISSIONS;
}

class QvUiGmSkill : public ::testing::Test {
protected:
    void SetUp() override {
        PrefInitialize();
        m_concise = PrefGetFlag(GM_SKILL_PREF_FLAG_CONCISE);
        m_seed = PrefGetValue(PREF_VALUE_SEALED_SEED);
        m_mission = MissionCliGetContext()->missionId;
        PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE, 0);
        MissionCliGetContext()->missionId = MISSIONS;
    }
    void TearDown() override {
        PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE, m_concise);
        PrefSetValue(PREF_VALUE_SEALED_SEED, m_seed);
        MissionCliGetContext()->missionId = m_mission;
    }
    EventTestContext m_context;
    unsigned m_concise = 0, m_seed = 0, m_mission = 0;
};

}  // namespace

// (10, 46) gives 10, 39 and 46 at ranks 0, 12 and 15; equal pairs are plain
// numbers; a pair that shrinks below 0 shows 0; the body, the prefix and
// the requirement nest as 876 {prefix, body, requirement} or 877.
TEST_F(QvUiGmSkill, DescriptionsAsIdsAndParameters) {
    const ConstSkill* scaled = ConstSkillGet(3414);
    ASSERT_EQ((std::vector<uint32_t>{10, 46, 20, 20, 30, 0}),
              (std::vector<uint32_t>{scaled->valuePair1[0], scaled->valuePair1[1], scaled->valuePair2[0],
                                     scaled->valuePair2[1], scaled->valuePair3[0], scaled->valuePair3[1]}));
    const std::string attribute = "878(10=" + GmSkillTestNum(ConstAttribGetNameTextId(scaled->attribute)) + ")";
    auto whole = [&](unsigned body, const std::string& v1, const std::string& v3) {
        return "876(10=931,11=" + GmSkillTestNum(body) + "(10=" + v1 + ",11=4(1=20),12=" + v3 + "),12=" + attribute +
               ")";
    };
    const unsigned full = scaled->descriptionTextId, concise = scaled->conciseTextId;
    struct {
        unsigned low, high;
        bool concise;
        std::string expected;
    } cases[] = {
        {0, 0, false, whole(full, GmSkillTestGrow("4(1=10)"), GmSkillTestGrow("4(1=30)"))},
        {12, 12, false, whole(full, GmSkillTestGrow("4(1=39)"), GmSkillTestGrow("4(1=6)"))},
        {15, 15, true, whole(concise, GmSkillTestGrow("4(1=46)"), GmSkillTestGrow("4(1=0)"))},
        {0, 12, false, whole(full, GmSkillTestGrow("859(1=10,2=39)"), GmSkillTestGrow("859(1=30,2=6)"))},
        // Beyond the top rank the value keeps growing; the shrinking one
        // stops at 0.
        {20, 20, false, whole(full, GmSkillTestGrow("4(1=58)"), GmSkillTestGrow("4(1=0)"))},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.expected, Render(GmSkillFormatDescription(3414, k.low, k.high, k.concise)))
            << k.low << ".." << k.high;

    // General descriptions: ranks 0..12, a title skill 0..15 with the
    // title as its requirement; a skill of type 17 has no prefix.
    EXPECT_EQ(Render(GmSkillFormatDescription(3414, 0, 12, false)), Render(GmSkillGetDescription(3414)));
    const ConstSkill* title = ConstSkillGet(3409);
    ASSERT_EQ((std::vector<uint32_t>{14, 42}), (std::vector<uint32_t>{title->valuePair1[0], title->valuePair1[1]}));
    EXPECT_EQ("876(10=73526,11=" + GmSkillTestNum(title->descriptionTextId) + "(10=" +
                  GmSkillTestGrow("859(1=14,2=42)") + ",11=4(1=0),12=4(1=0)),12=97702(10=" +
                  GmSkillTestNum(ConstTitleGet(40)->nameTextId) + "))",
              Render(GmSkillGetDescription(3409)));
    const ConstSkill* plain = ConstSkillGet(3412);
    EXPECT_EQ("877(10=" + GmSkillTestNum(plain->conciseTextId) + "(10=" + GmSkillTestGrow("4(1=44)") +
                  ",11=4(1=0),12=4(1=0)),11=878(10=" + GmSkillTestNum(ConstAttribGetNameTextId(plain->attribute)) +
                  "))",
              Render(GmSkillFormatDescription(3412, 12, 12, true)));

    // Concise by the preference; a skill of type 8 and one without an
    // attribute have the empty requirement.
    PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE, 1);
    EXPECT_EQ(Render(GmSkillFormatDescription(3414, 7, 7, true)), Render(GmSkillGetDescriptionAtRank(3414, 7)));
    for (unsigned skill = 1; skill < 3400; ++skill) {
        const ConstSkill* s = ConstSkillGet(skill);
        if (s->type == 8 && s->attribute != SKILL_ATTRIBUTE_NONE && s->title == SKILL_TITLE_NONE) {
            EXPECT_NE(std::string::npos, Render(GmSkillGetDescription(skill)).find("),12=1)")) << skill;
            break;
        }
    }
    // An id from outside past the table is no skill, logged.
    TestLogLines log;
    EXPECT_EQ("1", Render(GmSkillGetDescription(SKILLS)));
    EXPECT_TRUE(log.Saw(L"no skill 3433"));
}

// Prefix ids by type, elite, touch and half range (named only in concise
// texts), attack pairs, global skills and the types without a prefix.
TEST_F(QvUiGmSkill, TypeAndAttackPrefixes) {
    ASSERT_EQ(5u, ConstMissionGet(5)->type);
    struct {
        unsigned skill;
        bool concise, ignore;
        unsigned mission;
        unsigned expected;
        const wchar_t* logged;
    } cases[] = {
        {3400, true, false, MISSIONS, 64890, nullptr},       // type 4, half range
        {3400, false, false, MISSIONS, 948, nullptr},        // ... not named in full texts
        {3401, true, false, MISSIONS, 64889, nullptr},       // type 4, elite touch
        {3401, false, false, MISSIONS, 949, nullptr},
        {3401, true, true, MISSIONS, 948, nullptr},          // qualifiers ignored
        {3402, false, false, MISSIONS, 92313, nullptr},      // type 6, second wording
        {3403, false, false, MISSIONS, 927, nullptr},        // attack 8, combo 1
        {3404, true, false, MISSIONS, 64883, nullptr},       // attack 2, half range
        {3404, false, false, MISSIONS, 915, nullptr},
        {3405, true, false, MISSIONS, 71974, nullptr},       // attack 64, elite touch
        {3405, false, false, MISSIONS, 36633, nullptr},
        {3406, false, false, MISSIONS, 919, nullptr},        // attack 185, any combo
        {3407, false, false, MISSIONS, 3, L"attackCompat flags of 0x000e. (skill 3407)"},
        {3408, false, false, MISSIONS, 3, L"provides combo state 2 and has attackCompat flags of 0x000e"},
        {3409, false, false, MISSIONS, 73526, nullptr},      // global, title 40
        {3410, false, false, MISSIONS, 3, L"associated with profession 5 and title 48. (skill 3410)"},
        {3411, false, false, MISSIONS, 935, nullptr},        // global, profession 8, elite
        {3412, false, false, MISSIONS, 1, nullptr},          // type 17
        {3413, false, false, MISSIONS, 51773, nullptr},      // type 29
        {3413, false, false, 5, 1, nullptr},                 // ... none in a mission of type 5
        {30, false, false, MISSIONS, 3, L"describe skill 30's type"},   // type 0
    };
    for (const auto& k : cases) {
        PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE, k.concise);
        MissionCliGetContext()->missionId = k.mission;
        TestLogLines log;
        EXPECT_EQ(k.expected, GmSkillGetTypeTextId(k.skill, k.ignore)) << k.skill << " " << k.concise;
        if (k.logged) {
            EXPECT_TRUE(log.Saw(k.logged)) << k.skill;
        }
    }
    PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE, 1);
    MissionCliGetContext()->missionId = MISSIONS;
    EXPECT_EQ("948", Render(GmSkillGetTypeText(3401)));
    // A qualifier that the row has no text for is dropped with a log line
    // rather than asserting on the table's data.
    for (unsigned skill = 11; skill < 3400; ++skill) {
        const ConstSkill* s = ConstSkillGet(skill);
        if (s->type == 1 && (s->flags & SKILL_FLAG_ELITE)) {
            TestLogLines log;
            EXPECT_EQ(34036u, GmSkillGetTypeTextId(skill, false));
            EXPECT_TRUE(log.Saw(L"!(skillFlags & SKILLFLAG_ELITE)"));
            break;
        }
    }
}

// Quarter seconds: 0 is the empty text, 0.01 at least a quarter, 2.5 the
// number and the half, 3 the number alone.
TEST_F(QvUiGmSkill, QuarterSeconds) {
    struct {
        float value;
        const char* expected;
        wchar_t fraction;
    } cases[] = {
        {0.0f, "1", 0},
        {0.01f, "1 + 8(7='?')", 0x00BC},
        {0.25f, "1 + 8(7='?')", 0x00BC},
        {0.75f, "1 + 8(7='?')", 0x00BE},
        {2.5f, "4(1=2) + 8(7='?')", 0x00BD},
        {3.0f, "4(1=3)", 0},
        {1.1f, "4(1=1)", 0},
    };
    for (const auto& k : cases) {
        const wchar_t* text = GmSkillFormatQuarters(k.value);
        EXPECT_EQ(k.expected, Render(text)) << k.value;
        const std::wstring words(text);
        for (wchar_t ch : {(wchar_t)0x00BC, (wchar_t)0x00BD, (wchar_t)0x00BE})
            EXPECT_EQ(ch == k.fraction, words.find(ch) != std::wstring::npos) << k.value << " " << (unsigned)ch;
    }
    EXPECT_EQ("4(1=2) + 8(7='?')", Render(GmSkillFormatQuarters(GmSkillGetActivationTime(3416) + 0.5f)));
}

// Mission bars, elite areas, the tutorial group and sealed decks.
TEST_F(QvUiGmSkill, UsableHere) {
    // No mission of the table bars skills (flag 0x40000): that branch has
    // no data to show it here; flagged skills are usable elsewhere.
    const unsigned eliteArea = GmSkillTestFindMission([](const ConstMission& m) {
        return m.type == 1 && m.levelMin != 20 && !(m.flags & 0x40000);
    });
    const unsigned open = GmSkillTestFindMission([](const ConstMission& m) { return m.type != 1 && !(m.flags & 0x40000); });
    ASSERT_LT(eliteArea, (unsigned)MISSIONS);
    ASSERT_LT(open, (unsigned)MISSIONS);
    ASSERT_TRUE(ConstSkillGet(7)->flags & 0x80000);
    ASSERT_TRUE(ConstSkillGet(3401)->flags & SKILL_FLAG_ELITE);
    struct {
        unsigned mission, skill;
        bool usable;
    } cases[] = {
        {open, 0, true},      {open, 3420, true},    {open, 3415, true},
        {eliteArea, 3401, false}, {eliteArea, 3415, true}, {open, 3401, true}, {open, 7, true},
        {MISSIONS, 3420, true}, {721, 3415, true},
    };
    for (const auto& k : cases) {
        MissionCliGetContext()->missionId = k.mission;
        EXPECT_EQ(k.usable, SkillIsUsableHere(k.skill)) << k.mission << " " << k.skill;
    }

    // Sealed decks: without a seed every skill; with one, the seeded pool
    // of the skill's profession or the common pool, and no elite skill of
    // another profession than the character's (none here).
    MissionCliGetContext()->missionId = 796;
    PrefSetValue(PREF_VALUE_SEALED_SEED, 0);
    EXPECT_TRUE(SkillIsUsableHere(3415));
    PrefSetValue(PREF_VALUE_SEALED_SEED, 12345);
    unsigned picked = 0, left = 0;
    for (unsigned skill = 11; skill < 3400 && (!picked || !left); ++skill) {
        const ConstSkill* s = ConstSkillGet(skill);
        if (s->flags & (SKILL_FLAG_ELITE | 0x400000))
            continue;
        (ConstSealedDeckPickSkills(skill, 12345, s->profession, false) ? picked : left) = skill;
    }
    ASSERT_TRUE(picked && left);
    EXPECT_TRUE(SkillIsUsableHere(picked));
    EXPECT_FALSE(SkillIsUsableHere(left));
    EXPECT_FALSE(SkillIsUsableHere(3401));
    // The alternate stands for a skill flagged 0x400000.
    EXPECT_EQ(SkillIsUsableHere(3420), SkillIsUsableHere(3419));

    TestLogLines log;
    EXPECT_FALSE(SkillIsUsableHere(5000));
    EXPECT_TRUE(log.Saw(L"SkillIsUsableHere: no skill 5000"));
}
