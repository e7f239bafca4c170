// Game-data tables: the counts and named values the tables must hold, the
// content made by rule checked against the facts it must agree with, and
// the algorithms (value scaling, bar checks, sealed decks, attribute lookup,
// weekly rotations, dyes, guild colours, store categories, manifests).
#include <gtest/gtest.h>

#include <math.h>
#include <stddef.h>
#include <string.h>

#include <functional>

#include <algorithm>
#include <set>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "qv/const/constaccount.h"
#include "qv/const/constattrib.h"
#include "qv/const/constchar.h"
#include "qv/const/constcolor.h"
#include "qv/const/constcomposite.h"
#include "qv/const/constcostume.h"
#include "qv/const/consteula.h"
#include "qv/const/constfx.h"
#include "qv/const/constguild.h"
#include "qv/const/constitem.h"
#include "qv/const/constitemcolor.h"
#include "qv/const/constitempvp.h"
#include "qv/const/constmanifest.h"
#include "qv/const/constmission.h"
#include "qv/const/constobserve.h"
#include "qv/const/constsealeddeck.h"
#include "qv/const/constskill.h"
#include "qv/const/conststore.h"
#include "support/testsupport.h"

// ---- skills ----

TEST(QvConstSkill, EnergyStepsAndValueScaling) {
    // The table holds steps 0 to 18; step 18 is the last, and its value has all bits set rather
    // than being a plain cost.
    EXPECT_EQ(0u, *ConstSkillGetEnergy(0));
    EXPECT_EQ(15u, *ConstSkillGetEnergy(11));
    EXPECT_EQ(0xFFFFFFFFu, *ConstSkillGetEnergy(18));
    // Linear from lo at level 0 to hi at level 15, rounded to nearest. Level 7 of 10..50: 10 + 40
    // * 7 / 15 = 28.67, so 29. Level 1 of 0..7 gives 0.47, so 0, while 0..8 gives 0.53, so 1.
    const struct {
        unsigned level, lo, hi, result;
    } cases[] = {{15, 10, 50, 50}, {0, 10, 50, 10}, {7, 10, 50, 29}, {8, 0, 15, 8}, {1, 0, 7, 0}, {1, 0, 8, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.result, ConstSkillScaleValue(c.level, c.lo, c.hi)) << c.level << " " << c.lo << " " << c.hi;
    AssertCapture capture;
    // A falling range: 10 + (-30) * 12 / 15 = -14. The bounds are unsigned, so the sign is seen by
    // the cast in the assert, and the result becomes 0.
    EXPECT_EQ(0u, ConstSkillScaleValue(12, 10, (unsigned)-20));
    EXPECT_TRUE(capture.saw("(int)result >= 0"));
    // Compares addresses, not values: an index past the table hands back entry 0 itself, so
    // callers can dereference the result.
    EXPECT_EQ(ConstSkillGetEnergy(0), ConstSkillGetEnergy(19));
    EXPECT_TRUE(capture.saw("index < arrsize(s_energyTable)"));
}

TEST(QvConstSkill, RecordsAgreeWithTheirReferences) {
    // Word 35 is byte 140. A field added or resized ahead of artFileId stops the build here
    // instead of shifting the record silently.
    static_assert(offsetof(ConstSkill, artFileId) == 35 * 4, "art in word 35");
    std::set<unsigned> elitePerProfession;
    for (unsigned s = 0; s < SKILLS; ++s) {
        const ConstSkill* k = ConstSkillGet(s);
        SCOPED_TRACE(s);
        ASSERT_LE(k->profession, 10u);
        ASSERT_LT(k->energyIndex, SKILL_ENERGY_STEPS);
        ASSERT_LT(k->type, 30u);
        // EFFECTS itself passes, although it is one past the last index ConstEffectGet accepts;
        // check for it before using an effect as an index.
        for (uint32_t e : k->effects)
            ASSERT_LE(e, (uint32_t)EFFECTS);
        // A skill's attribute is one of its profession's.
        if (k->attribute != SKILL_ATTRIBUTE_NONE) {
            ASSERT_EQ(k->profession, ConstAttribGetProfession(k->attribute));
        }
        if (k->flags & SKILL_FLAG_ELITE)
            elitePerProfession.insert(k->profession);
    }
    // Professions run from 0 to 10, so a count of 10 means exactly one of the eleven values has no
    // elite skill.
    EXPECT_EQ(10u, elitePerProfession.size());
    for (unsigned type = 0; type < 30; ++type)
        EXPECT_EQ(type == 3 || type == 15 || type == 16 || type == 20, ConstSkillIsTypeA(type)) << type;
}

namespace {

// The first skills of the table with the given flag (and none of `without`).
std::vector<uint32_t> SkillsWith(uint32_t flag, uint32_t without, unsigned n) {
    std::vector<uint32_t> out;
    // Scans in table order and stops at n matches or at the table's end, so the result can be
    // shorter than n and callers must check its size. A flag of 0 matches each skill, which leaves
    // the choice to `without`. Skills with a title are left out so that the title rule cannot
    // disturb the other bar cases.
    for (unsigned s = 0; s < SKILLS && out.size() < n; ++s) {
        const ConstSkill* k = ConstSkillGet(s);
        if ((k->flags & flag) == flag && !(k->flags & without) && k->title == SKILL_TITLE_NONE)
            out.push_back(s);
    }
    return out;
}

}  // namespace

// ConstSkillCheckBar takes a skill, the slot it is meant for and the eight skills of the bar, and
// returns a mask with one bit per conflicting slot. Each case refills the bar with plain skills or
// builds on the slots set just before it, so the order of the cases matters.
TEST(QvConstSkill, BarCheck) {
    // Filler skills carry none of these flags, so a bit in the mask comes from a slot the case set
    // on purpose.
    const uint32_t plainFlags = SKILL_FLAG_ELITE | SKILL_FLAG_LIMIT_THREE | SKILL_FLAG_REPEATABLE;
    const std::vector<uint32_t> plain = SkillsWith(0, plainFlags, 8);
    const std::vector<uint32_t> three = SkillsWith(SKILL_FLAG_LIMIT_THREE, SKILL_FLAG_ELITE | SKILL_FLAG_REPEATABLE, 4);
    const std::vector<uint32_t> elite = SkillsWith(SKILL_FLAG_ELITE, SKILL_FLAG_LIMIT_THREE | SKILL_FLAG_REPEATABLE, 2);
    const std::vector<uint32_t> repeatable = SkillsWith(SKILL_FLAG_REPEATABLE, SKILL_FLAG_ELITE, 1);
    // The vectors are indexed without bounds checks below, so a table with too few matches must
    // end the test here.
    ASSERT_EQ(8u, plain.size());
    ASSERT_EQ(4u, three.size());
    ASSERT_EQ(2u, elite.size());
    ASSERT_EQ(1u, repeatable.size());

    uint32_t bar[8];
    std::copy(plain.begin(), plain.end(), bar);
    // Two other limited skills: nothing; three: the third from slot 7 down.
    bar[6] = three[1];
    bar[4] = three[2];
    EXPECT_EQ(0u, ConstSkillCheckBar(three[0], 0, bar));
    bar[2] = three[3];
    // Going down from slot 7 the limited skills are met in slots 6, 4 and 2; the third is slot 2,
    // so the mask is 4.
    EXPECT_EQ(1u << 2, ConstSkillCheckBar(three[0], 0, bar));
    // Elite: any other slot with an elite skill.
    std::copy(plain.begin(), plain.end(), bar);
    bar[5] = elite[1];
    EXPECT_EQ(1u << 5, ConstSkillCheckBar(elite[0], 1, bar));
    // The same bar, but the new skill now goes into slot 5 and replaces the elite there, so that
    // slot does not count as a conflict.
    EXPECT_EQ(0u, ConstSkillCheckBar(elite[0], 5, bar));
    // The same skill twice, unless it may repeat.
    bar[3] = plain[0];
    // Unlike the elite rule, the duplicate rule also reports the slot being filled: slot 0 gives 1
    // and slot 3 gives 8, together 9.
    EXPECT_EQ(1u << 0 | 1u << 3, ConstSkillCheckBar(plain[0], 3, bar));
    bar[3] = repeatable[0];
    bar[1] = repeatable[0];
    // Both slot 1 and the target slot 3 hold the skill, yet the repeatable flag keeps the mask at
    // 0.
    EXPECT_EQ(0u, ConstSkillCheckBar(repeatable[0], 3, bar));
    // Titles 5 and 6 exclude each other.
    unsigned title5 = SKILLS, title6 = SKILLS;
    // SKILLS is one past the last skill and stands for "not found"; testing for it also keeps the
    // first match of each title.
    for (unsigned s = 0; s < SKILLS; ++s) {
        if (ConstSkillGet(s)->title == 5 && title5 == SKILLS)
            title5 = s;
        if (ConstSkillGet(s)->title == 6 && title6 == SKILLS)
            title6 = s;
    }
    ASSERT_NE(SKILLS, title5);
    ASSERT_NE(SKILLS, title6);
    std::copy(plain.begin(), plain.end(), bar);
    bar[7] = title6;
    // Masked to slot 7 because the skill found for title 5 may have other flags that conflict
    // elsewhere; just the title rule is under test.
    EXPECT_EQ(1u << 7, ConstSkillCheckBar(title5, 0, bar) & (1u << 7));
    // A bar from the server naming no skill conflicts with nothing there.
    AssertCapture capture;
    bar[7] = SKILLS + 5;
    // The unknown id raises the assert but sets no bit for its slot, so a bad bar entry does not
    // block a valid skill.
    EXPECT_EQ(0u, ConstSkillCheckBar(plain[1], 0, bar) & (1u << 7));
    EXPECT_TRUE(capture.saw("hotkeySkills[hotkey] < arrsize(s_skill)"));
}

// ---- missions, worlds, sealed decks ----

TEST(QvConstMission, WorldListsChaptersAndWorlds) {
    const unsigned counts[WORLD_MISSION_LISTS] = {362, 15, 168, 183, 123, 24};
    // Shared by all the worlds, so a mission listed twice fails its insert, whether within one
    // list or across two.
    std::set<uint32_t> listed;
    for (unsigned w = 0; w < WORLD_MISSION_LISTS; ++w) {
        unsigned n = 0;
        const uint32_t* ids = ConstMissionGetWorldMissions(w, &n);
        ASSERT_EQ(counts[w], n) << w;
        for (unsigned i = 0; i < n; ++i) {
            EXPECT_EQ(w, ConstMissionGet(ids[i])->world) << ids[i];
            EXPECT_TRUE(listed.insert(ids[i]).second) << ids[i];
        }
    }
    // Each chapter's missions lie in one of the chapter's worlds.
    const unsigned firsts[CHAPTERS] = {248, 55, 194, 449, MISSIONS, MISSIONS};
    for (unsigned c = 0; c < CHAPTERS; ++c) {
        const ConstMissionChapter* chapter = ConstMissionGetChapter(c);
        EXPECT_EQ(firsts[c], chapter->missions[0]) << c;
        for (uint32_t m : chapter->missions) {
            // The filler is one past the last mission and must be skipped before it is used as an
            // index.
            if (m == MISSIONS)
                continue;
            const uint32_t world = ConstMissionGet(m)->world;
            // std::find returns the end pointer when nothing matches, so inequality means the
            // mission's world is one of the first worldCount entries.
            EXPECT_NE(chapter->worlds + chapter->worldCount,
                      std::find(chapter->worlds, chapter->worlds + chapter->worldCount, world))
                << "chapter " << c << " mission " << m;
        }
    }
    EXPECT_EQ(3u, ConstMissionGetChapter(5)->worldCount);
    // Most maps: parties of 8, levels 1..20, 1440; one map needs four.
    unsigned partyOf8 = 0, needFour = 0;
    for (unsigned m = 0; m < MISSIONS; ++m) {
        const ConstMission* r = ConstMissionGet(m);
        // The comparison adds 1 or 0, so these sums count matching records.
        partyOf8 += r->partyMax == 8;
        needFour += r->partyMin == 4;
        EXPECT_LE(r->levelMin, r->levelMax);
        EXPECT_LE(r->partyMin, r->partyMax);
    }
    EXPECT_GT(partyOf8, MISSIONS / 2);
    EXPECT_EQ(1u, needFour);
    EXPECT_EQ(8192u, ConstWorldGet(0)->width);
    EXPECT_EQ(ConstWorldGet(3)->width, ConstWorldGet(8)->width);
    EXPECT_EQ(286u, ConstWorldGet(1)->offsetX);
}

TEST(QvConstMission, WorldMapTilesAndChapterTexts) {
    // Tile counts are the worlds' tile grids; every tile names its own file.
    std::set<unsigned> ids;
    for (unsigned w = 0; w < WORLD_MAP_WORLDS; ++w) {
        const ConstWorld* world = ConstWorldGet(w);
        for (unsigned y = 0; y < world->chunkCY; ++y) {
            for (unsigned x = 0; x < world->chunkCX; ++x) {
                const wchar_t* path = ConstWorldMapGetChunkFile(w, {x, y});
                ASSERT_TRUE(path);
                // The path is turned into its archive id before the insert. The set is not reset
                // between worlds, so a tile that reuses a file of another world fails as well.
                ASSERT_TRUE(ids.insert(ExtractArchiveFileId(path, nullptr)).second);
            }
        }
        // The far corner, the last coordinate pair the grid should accept on both axes.
        EXPECT_TRUE(ConstWorldMapGetSatelliteFile(w, {world->satelliteCX - 1, world->satelliteCY - 1}));
    }
    // The terms add up to 1120 distinct files. As repeated ids have already ended the test, this
    // also equals the number of tiles visited.
    EXPECT_EQ(512u + 32 + 192 + 32 + 192 + 32 + 128, ids.size());
    // A world without such a map answers nullptr, the same result as a coordinate outside the grid
    // below; what tells them apart is the assert.
    EXPECT_EQ(nullptr, ConstWorldMapGetParchmentFile(7, {0, 0}));
    EXPECT_EQ(nullptr, ConstWorldMapGetChunkFile(8, {0, 0}));
    AssertCapture capture;
    EXPECT_EQ(nullptr, ConstWorldMapGetParchmentFile(1, {1, 0}));
    EXPECT_TRUE(capture.saw("parchment.x < worldData.parchmentCX"));
    // Row 32 is the first one past world 0's grid, while column 0 is valid, so the y check must be
    // the one that fires.
    EXPECT_EQ(nullptr, ConstWorldMapGetChunkFile(0, {0, 32}));
    EXPECT_TRUE(capture.saw("chunk.y < worldData.chunkCY"));
    // Drops the messages so far, so that a later saw() cannot be satisfied by an earlier assert.
    capture.clear();

    EXPECT_EQ(41844u, ConstChapterGetTextId1(0));
    EXPECT_EQ(72578u, ConstChapterGetTextId2(5));
    EXPECT_EQ(40923u, ConstChapterGetTextId3(1));
    // Chapter 6 is the first invalid one and reads as chapter 0, hence the same text id as in the
    // first check.
    EXPECT_EQ(41844u, ConstChapterGetTextId1(6));
    EXPECT_TRUE(capture.saw("chapter < CHAPTERS"));
}

TEST(QvConstSealedDeck, MapsAndSeededPools) {
    for (unsigned m : {796u, 823u, 830u, 836u})
        EXPECT_TRUE(ConstMapIsSealedDeck(m)) << m;
    // Neighbours of the accepted ids: 796 stands alone, with 795 and 797 refused, and 822 and 837
    // lie just outside 823 and 836.
    for (unsigned m : {795u, 797u, 822u, 837u})
        EXPECT_FALSE(ConstMapIsSealedDeck(m)) << m;
    EXPECT_TRUE(ConstMapIsGroup721(721));
    // The group is 721 to 725 with both ends included; 726 is the first id outside it.
    EXPECT_TRUE(ConstMapIsGroup721(725));
    EXPECT_FALSE(ConstMapIsGroup721(726));

    // a = 20: fixed skills, then the stated main and elite counts per
    // profession, then the two common skills.
    const unsigned main20[10] = {17, 19, 16, 20, 20, 20, 17, 16, 17, 17};
    const unsigned elite20[10] = {3, 4, 4, 5, 5, 5, 3, 4, 3, 3};
    // Starts with the two common skills. The sum is 2 + 11 fixed + 179 main + 39 elite = 231; the
    // fixed part is 11 because profession 2 has two fixed skills and the other nine have one.
    unsigned expected = 2;
    for (unsigned p = 0; p < 10; ++p)
        expected += (p == 1 ? 2 : 1) + main20[p] + elite20[p];
    std::vector<uint32_t> pool, again, other;
    // The arguments are the output, the seed, the per-profession count, the profession or
    // SEALED_DECK_ALL, and whether elites are left out.
    ConstSealedDeckBuild(&pool, 1234, 20, SEALED_DECK_ALL, false);
    ConstSealedDeckBuild(&again, 1234, 20, SEALED_DECK_ALL, false);
    ConstSealedDeckBuild(&other, 1235, 20, SEALED_DECK_ALL, false);
    EXPECT_EQ(expected, pool.size());
    // Equal in order as well as content: a seed must rebuild the same pool, since
    // ConstSealedDeckPickSkills is given the seed and not the pool.
    EXPECT_EQ(pool, again);
    EXPECT_NE(pool, other);
    // A set of the same size as the pool means no skill was dealt twice.
    EXPECT_EQ(std::set<uint32_t>(pool.begin(), pool.end()).size(), pool.size());
    // The profession order: 7 first.
    EXPECT_EQ(7u, ConstSkillGet(pool[0])->profession);
    // The common skills, 0 and 2, close the pool; the index arithmetic in the cases below relies
    // on them being the last two.
    EXPECT_EQ(0u, pool[pool.size() - 2]);
    EXPECT_EQ(2u, pool.back());

    // One profession without elites; a per-profession count of 8.
    std::vector<uint32_t> one;
    ConstSealedDeckBuild(&one, 1234, 20, 4, true);
    EXPECT_EQ(1u + 20 + 2, one.size());
    // Stops before the two common skills. Written as i + 2 < size because size - 2 would wrap
    // around on a pool shorter than two.
    for (unsigned i = 0; i + 2 < one.size(); ++i) {
        EXPECT_EQ(4u, ConstSkillGet(one[i])->profession);
        // The lookup works from seed and profession alone, so it must agree with the pool built
        // from the same two values.
        EXPECT_TRUE(ConstSealedDeckPickSkills(one[i], 1234, 4, false)) << one[i];
    }
    std::vector<uint32_t> small;
    ConstSealedDeckBuild(&small, 99, 8, 2, false);
    EXPECT_EQ(2u + 4 + 2 + 2, small.size());   // fixed 2, 8 - 2 - 2, 8 / 4, common
    // Picks: the elite pool, and the common skills for profession 0.
    std::vector<uint32_t> withElite;
    ConstSealedDeckBuild(&withElite, 1234, 20, 4, false);
    // Elites come after the main skills and before the two common ones, so the third entry from
    // the end is the last elite dealt.
    const uint32_t anElite = withElite[withElite.size() - 3];
    EXPECT_TRUE(ConstSkillGet(anElite)->flags & SKILL_FLAG_ELITE);
    // The last argument selects the elite picks: the same skill is found with true and not with
    // false.
    EXPECT_TRUE(ConstSealedDeckPickSkills(anElite, 1234, 4, true));
    EXPECT_FALSE(ConstSealedDeckPickSkills(anElite, 1234, 4, false));
    // Skill 2 is one of the common pair and skill 1 is not; here the seed differs from the one
    // used above.
    EXPECT_TRUE(ConstSealedDeckPickSkills(2, 5, 0, false));
    EXPECT_FALSE(ConstSealedDeckPickSkills(1, 5, 0, false));
}

// ---- characters ----

TEST(QvConstChar, ProfessionsTextsAndAttributes) {
    EXPECT_EQ(31549u, ConstCharGetProfessionName(10));
    EXPECT_EQ(2058u, ConstCharGetProfessionText(0));
    EXPECT_EQ(31553u, ConstCharGetProfessionAbbrev(9));
    EXPECT_EQ(2u, ConstCharGetProfessionChapter(7));
    EXPECT_EQ(35u, ConstCharGetSlotTextId(7));
    EXPECT_EQ(2009u, ConstCharGetDamageTextId(13));
    EXPECT_EQ(33634u, ConstCharGetMissionMedal(3));
    EXPECT_EQ(95122u, ConstCharGetFactionName(3));
    // From here the return values are dropped; what is checked is that each bad argument trips its
    // own assert.
    AssertCapture capture;
    ConstCharGetSlotTextId(8);
    EXPECT_TRUE(capture.saw("id < 8"));
    // Medal 0 is the "none" value and is refused, although 3 above is an ordinary medal.
    ConstCharGetMissionMedal(0);
    EXPECT_TRUE(capture.saw("missionMedal != CHAR_MISSION_MEDAL_NONE"));
    ConstCharGetKindSlayingTextId(12);
    EXPECT_TRUE(capture.saw("kind < arrsize(s_charKindSlaying)"));
    capture.clear();

    // Attributes: the rows the table names and the lookup by profession.
    EXPECT_EQ(2079u, ConstAttribGet(0));
    EXPECT_EQ(100265u, ConstAttribGetNameTextId(50));
    EXPECT_EQ(1u, ConstAttribIsPrimary(44));
    EXPECT_EQ(11u, ConstAttribGetProfession(26));
    const struct {
        unsigned profession;
        std::vector<unsigned> ids;
    } cases[] = {
        {4, {4, 5, 6, 7}}, {1, {17, 18, 19, 20, 21}}, {7, {29, 30, 31, 35}}, {10, {41, 42, 43, 44}}, {0, {}},
        {12, {}},
    };
    // The cursor starts at 0 and each call resumes after the last match until CHAR_ATTRIBS signals
    // the end. Profession 7 owns 29, 30, 31 and 35, so the search must go on past a gap;
    // professions 0 and 12 own nothing and end at once.
    for (const auto& c : cases) {
        unsigned cursor = 0;
        std::vector<unsigned> got;
        for (unsigned id; (id = ConstAttribFindByProfession(c.profession, &cursor)) != CHAR_ATTRIBS;)
            got.push_back(id);
        EXPECT_EQ(c.ids, got) << c.profession;
    }
    unsigned primaries = 0;
    for (unsigned a = 0; a < CHAR_ATTRIBS; ++a)
        primaries += ConstAttribIsPrimary(a);
    // ConstAttribIsPrimary gives 1 or 0, so the sum is the number of primary attributes over the
    // whole table.
    EXPECT_EQ(10u, primaries);
    EXPECT_EQ(88535u, ConstTitleGet(47)->nameTextId);
    EXPECT_EQ(27516u, ConstTitleGet(1)->nameTextId);
    EXPECT_EQ(100298u, ConstHeroGet(0)->textIds[2]);
    EXPECT_EQ(157942u, ConstHeroGet(37)->fileId);
}

// Appearance: the counts and stored values agree with the colour slices and
// with the totals per profession; every stored value maps back.
TEST(QvConstChar, AppearanceNumbering) {
    EXPECT_EQ(9u, ConstCharGetAppearanceCount(CHAR_APPEARANCE_FACE, 0, 1, 0));
    EXPECT_EQ(11u, ConstCharGetAppearanceCount(CHAR_APPEARANCE_FACE, 0, 2, 0));
    for (unsigned prop = 3; prop <= 6; ++prop)
        EXPECT_EQ(0u, ConstCharGetAppearanceCount(prop, 0, 1, 0));
    // Starts at 1 because profession 0 is refused with an assert, as the end of this test shows.
    for (unsigned p = 1; p < CHAR_PROFESSIONS; ++p) {
        SCOPED_TRACE(p);
        std::set<unsigned> hair, skin;
        for (unsigned c = 0; c < CHAR_APPEARANCE_CHAPTERS; ++c) {
            unsigned sliceHair = 0, sliceSkin = 0;
            ConstColorHairGet(c, 0, p, &sliceHair);
            ConstColorSkinGet(c, 1, p, &sliceSkin);
            EXPECT_EQ(sliceHair, ConstCharGetAppearanceCount(CHAR_APPEARANCE_HAIR_COLOR, c, p, 0));
            EXPECT_EQ(sliceSkin, ConstCharGetAppearanceCount(CHAR_APPEARANCE_SKIN_COLOR, c, p, 1));
            for (unsigned k = 0; k < sliceHair; ++k) {
                const unsigned v = ConstCharMapHairColor(k, c, p);
                if (c == 0) {
                    // Chapter 0 comes first in the numbering, so its hair colours are stored
                    // unchanged; other chapters may map to other numbers.
                    EXPECT_EQ(k, v);
                }
                // The set merges equal stored values, so a colour offered by two chapters counts
                // once, as it must to match the total.
                hair.insert(v);
                unsigned choice, chapter;
                ConstCharUnmapHairColor(v, p, &choice, &chapter);
                // Compares the stored value rather than k and c, so a value that several chapters
                // can produce may unmap to any of them.
                EXPECT_EQ(v, ConstCharMapHairColor(choice, chapter, p));
            }
            for (unsigned k = 0; k < sliceSkin; ++k)
                skin.insert(ConstCharMapSkinColor(k, c, p));
            for (unsigned s = 0; s < 2; ++s) {
                for (unsigned k = 0; k < ConstCharGetAppearanceCount(CHAR_APPEARANCE_HAIR_STYLE, c, p, s); ++k) {
                    const unsigned v = ConstCharMapHairStyle(k, c, p, s);
                    EXPECT_LT(v, ConstCharGetHairStyleTotal(p, s));
                    unsigned choice, chapter;
                    ConstCharUnmapHairStyle(v, p, s, &choice, &chapter);
                    EXPECT_EQ(v, ConstCharMapHairStyle(choice, chapter, p, s));
                }
            }
        }
        // Together with the check that the highest value is total - 1, this shows the hair colours
        // fill 0 to total - 1 without gaps.
        EXPECT_EQ(ConstCharGetHairColorTotal(p), hair.size());
        EXPECT_EQ(ConstCharGetSkinColorTotal(p), skin.size());
        EXPECT_EQ(ConstCharGetHairColorTotal(p) - 1, *hair.rbegin());
    }
    // Values of 32 and more read as 0.
    unsigned choice = 9, chapter = 9;
    ConstCharUnmapSkinColor(40, 1, &choice, &chapter);
    EXPECT_EQ(0u, choice);
    EXPECT_EQ(0u, chapter);
    AssertCapture capture;
    EXPECT_EQ(0u, ConstCharGetAppearanceCount(8, 0, 1, 0));
    EXPECT_TRUE(capture.saw("appearance < CHAR_APPEARANCES"));
    EXPECT_EQ(0u, ConstCharGetHairColorTotal(0));
    EXPECT_TRUE(capture.saw("profession"));
}

TEST(QvConstChar, HairAndSkinListsCostumesAndRotations) {
    unsigned n = 0;
    const ConstColorEntry* first = ConstColorHairGet(0, 0, 1, &n);
    EXPECT_EQ(8u, n);
    // The slices lie in one shared array: chapter 2 of profession 10 begins 225 entries after the
    // first slice.
    EXPECT_EQ(ConstColorHairGet(2, 0, 10, &n), first + 225);
    EXPECT_EQ(16u, n);
    ConstColorSkinGet(3, 1, 2, &n);
    EXPECT_EQ(2u, n);
    ConstColorHairGet(0, 0, 7, &n);
    // An empty slice is a valid answer; n held 2 from the previous call, so the 0 was written by
    // this one.
    EXPECT_EQ(0u, n);
    EXPECT_EQ(1u, *ConstColorHairGetFlags(0) & 1);
    AssertCapture capture;
    ConstColorSkinGetFlags(CHAR_SKIN_COLORS);
    EXPECT_TRUE(capture.saw("index < arrsize(s_flags)"));
    ConstColorHairGet(4, 0, 1, &n);
    EXPECT_TRUE(capture.saw("race < arrsize(s_colorInfo)"));
    EXPECT_EQ(0u, n);
    capture.clear();

    EXPECT_EQ(44u, ConstCostumeBodyGet(1));
    // Costume sets are numbered from 1, so the count itself is the last valid set and not one past
    // the end.
    EXPECT_EQ(44u, ConstCostumeHatGet(COSTUME_HAT_COUNT));
    // A round trip from set to file and back for the first, a middle and the last set, with the
    // same final argument in both calls.
    for (unsigned set : {1u, 12u, (unsigned)COSTUME_BODY_COUNT})
        EXPECT_EQ(set, ConstCostumeBodyFind(ConstCostumeGetBody(set, 0, 3), 3));
    EXPECT_EQ(40u, ConstCostumeHatFind(ConstCostumeGetHat(40, 10), 10));
    EXPECT_EQ(0u, ConstCostumeBodyFind(ConstCostumeGetBody(5, 1, 3), 3));   // slot 1 is not looked up
    // 0 can mean "not found" because no set has that number.
    EXPECT_EQ(0u, ConstCostumeHatFind(0x12345, 2));
    ConstCostumeBodyGet(0);
    // For set 0 the unsigned subtraction wraps to the largest value, so this one comparison
    // refuses both 0 and numbers above the count.
    EXPECT_TRUE(capture.saw("set - 1 < COSTUME_BODY_COUNT"));
}

TEST(QvConstChar, WeeklyRotationsFollowTheContextTime) {
    // The factor 600000000 is one minute in 100 ns ticks. 12096000 minutes are 8400 days, or 1200
    // weeks, and 10080 minutes are one week. The minute before midnight gives the same pair as
    // midnight, so the weekly change does not fall on that boundary.
    const struct {
        uint64_t fileTime;
        unsigned a, b;
    } cases[] = {
        {TIME_FILETIME_2001 + 12096000ull * 600000000ull, 9, 132},                     // 2024-01-01 00:00 UTC
        {TIME_FILETIME_2001 + (12096000ull + 10080) * 600000000ull, 14, 128},          // a week later
        {TIME_FILETIME_2001 + (12096000ull - 1) * 600000000ull, 9, 132},               // a minute before
        {TIME_FILETIME_2001 + 222660ull * 600000000ull, 28, 12},                       // week 0
    };
    for (const auto& c : cases) {
        // The context is made current before its time is set and enabled. Teardown runs the other
        // way, and the context is detached before it is destroyed so that no current pointer to it
        // remains.
        PropContext* context = PropContextCreate(PROP_CREATE_INTERACTIVE);
        PropContextSet(context);
        TimeSetContextTime(c.fileTime, 1000);
        TimeEnableContextTime();
        EXPECT_EQ(c.a, ConstCharDateWindowA()) << c.fileTime;
        EXPECT_EQ(c.b, ConstCharDateWindowB()) << c.fileTime;
        TimeDisableContextTime();
        PropContextSet(nullptr);
        PropContextDestroy(context);
    }
}

// ---- colours ----

namespace {

// The order is offset, contrast, hue, saturation, luminance. The tolerance is absolute and tight
// enough to tell 0.999871 from 1.
void ExpectTransform(const ConstColorTransform& t, float o, float c, float h, float s, float l) {
    EXPECT_NEAR(o, t.offset, 1e-5f);
    EXPECT_NEAR(c, t.contrast, 1e-5f);
    EXPECT_NEAR(h, t.hue, 1e-5f);
    EXPECT_NEAR(s, t.saturation, 1e-5f);
    EXPECT_NEAR(l, t.luminance, 1e-5f);
}

}  // namespace

TEST(QvConstItemColor, DyeCodesAndIdentity) {
    ConstColorTransform t;
    ConstItemColorGetTransform(0, 0, 0, &t);
    ExpectTransform(t, -0.25f, 0.5f, 0.0f, 0.0f, 1.0f);
    // With all bits set, all five values are higher than for code 0: offset rises from -0.25 to 0
    // and luminance from 1 to 1.3.
    ConstItemColorGetTransform(0xFFFF, 0, 0, &t);
    ExpectTransform(t, 0.0f, 1.25f, 6.2831855f, 2.214f, 1.3f);
    // 57400 is the code of no dye; its fourth field decodes to 14/31 of
    // 2.214, not exactly 1.
    ConstItemColorGetTransform(ITEM_COLOR_CODE_IDENTITY, 0, 3, &t);
    ExpectTransform(t, 0.0f, 1.0f, 0.0f, 0.999871f, 1.0f);
    EXPECT_TRUE(ConstItemColorIsIdentity(ITEM_COLOR_CODE_IDENTITY, 0));
    // The flag changes what the word means. As colour ids, 0 is no dye; as a code, 0 is a real
    // transform and 57400 is no dye. The value must therefore be kept together with its flags.
    EXPECT_TRUE(ConstItemColorIsIdentity(0, ITEM_COLOR_FLAG_IDS));
    EXPECT_FALSE(ConstItemColorIsIdentity(0, 0));
    EXPECT_FALSE(ConstItemColorIsIdentity(ITEM_COLOR_CODE_IDENTITY, ITEM_COLOR_FLAG_IDS));

    // One colour id: its entry for the material; materials past the table
    // read as material 1.
    ConstColorTransform direct;
    ConstColorUnpackHsl(ConstItemGetColorMaterial(5, 7), &direct);
    ConstItemColorGetTransform(5, ITEM_COLOR_FLAG_IDS, 7, &t);
    // Bitwise equality, not a tolerance: a single id must go through the same unpacking as a
    // direct call and not through the mixing arithmetic.
    EXPECT_EQ(0, memcmp(&direct, &t, sizeof t));
    ConstColorUnpackHsl(ConstItemGetColorMaterial(5, 1), &direct);
    ConstItemColorGetTransform(5, ITEM_COLOR_FLAG_IDS, 60, &t);
    EXPECT_EQ(0, memcmp(&direct, &t, sizeof t));
    // Colour 0 of every material is the identity entry.
    ConstColorUnpackHsl(ConstItemGetColorMaterial(0, 49), &t);
    ExpectTransform(t, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);

    // A mix of the same colour twice is that colour's entry remade; 0 asserts.
    ConstItemColorGetTransform(0x55, ITEM_COLOR_FLAG_IDS, 7, &t);
    EXPECT_NEAR(ConstItemGetColorMaterial(5, 7)->b[0] - 128, t.offset * 255.0f, 1e-3f);
    // A mix adds 10 to the contrast byte, which puts it 10 * 4 / 256 = 0.15625 above the contrast
    // the entry has when it is used alone.
    EXPECT_NEAR((10 + ConstItemGetColorMaterial(5, 7)->b[1]) * 4.0f / 256.0f, t.contrast, 1e-6f);
    AssertCapture capture;
    // Callers are expected to test for identity first. The assert fires, but t still receives the
    // exact identity, with saturation 1 and not 0.999871.
    ConstItemColorGetTransform(0, ITEM_COLOR_FLAG_IDS, 7, &t);
    EXPECT_TRUE(capture.saw("packed != ITEM_COLOR_IDENTITY"));
    ExpectTransform(t, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    // Five non-zero digits are five colour ids, more than the mixing array takes.
    ConstItemColorGetTransform(0x12345, ITEM_COLOR_FLAG_IDS, 7, &t);
    EXPECT_TRUE(capture.saw("colorCount < arrsize(colors)"));
    capture.clear();

    EXPECT_EQ(9u, ConstItemColorGetSlotColor(0));
    EXPECT_EQ(8u, ConstItemColorGetSlotColor(7));
    EXPECT_EQ(0u, ConstItemColorGetSlotColor(8));
    EXPECT_EQ(92318u, ConstItemGetColorValue(13));
}

TEST(QvConstItemColor, EntryUnpacking) {
    // Traced by byte: (255 - 128) / 255 = 0.498039 offset, 64 / 64 = 1 contrast, 128 / 256 of a
    // full turn = pi hue, 192 / 64 = 3 saturation, 255 / 128 = 1.9921875 luminance.
    const ConstColorEntry e = {{255, 64, 128, 192, 255}};
    ConstColorTransform t;
    ConstColorUnpackHsl(&e, &t);
    ExpectTransform(t, 0.498039f, 1.0f, 3.1415927f, 3.0f, 1.9921875f);
    // Hue 0, full saturation, lightness 0.5: pure red as blue, green, red.
    const ConstColorEntry red = {{0, 0, 0, 64, 127}};
    uint8_t bgr[3];
    ConstColorUnpackDye(&red, bgr);
    EXPECT_EQ(0, bgr[0]);
    EXPECT_EQ(0, bgr[1]);
    EXPECT_EQ(255, bgr[2]);
    float f[3];
    // The hue is in hundredths of a turn, 2 * pi / 100 = 0.06283186 each, and a non-negative byte
    // is used as it is. The other two are signed percentages around 1: (100 - 50) / 100 = 0.5 and
    // (100 + 100) / 100 = 2.
    ConstColorUnpackTransform(10, (uint8_t)-50, 100, f);
    EXPECT_NEAR(10 * 0.06283186f, f[0], 1e-6f);
    EXPECT_NEAR(0.5f, f[1], 1e-6f);
    EXPECT_NEAR(2.0f, f[2], 1e-6f);
    ConstColorUnpackTransform(0xF0, 0, 0, f);   // -16: (240 + 100) mod 256 = 84
    EXPECT_NEAR(84 * 0.06283186f, f[0], 1e-6f);
    ConstColorUnpackTransform(0xB0, 0, 0, f);   // -80: (176 + 100) mod 256 = 20
    EXPECT_NEAR(20 * 0.06283186f, f[0], 1e-6f);
}

TEST(QvConstColor, GuildColours) {
    ConstColorTransform t;
    // The high four bits are the colour and the low four the brightness, so 0x1F is colour 1 at
    // brightness 15.
    ConstColorGetPackedGuildColor(0x1F, &t);
    EXPECT_NEAR(0.3f, t.offset, 1e-6f);
    EXPECT_NEAR(0.6f, t.hue, 1e-6f);
    ConstColorGetGuildColorRecord({4, 0}, &t);
    EXPECT_NEAR(-1.0f, t.offset, 1e-6f);
    EXPECT_NEAR(1.41f, t.hue, 1e-6f);
    ConstColorGetGuildColorRecord({0, 15}, &t);
    EXPECT_NEAR(0.4f, t.offset, 1e-6f);
    // 12 * 16 + 7 = 199 = 0xC7; the unpacking below must return the same two numbers.
    EXPECT_EQ(0xC7u, ConstColorPackGuild({12, 7}));
    const ConstGuildColorId id = ConstColorUnpackGuild(0xC7);
    EXPECT_EQ(12u, id.color);
    EXPECT_EQ(7u, id.brightness);
    AssertCapture capture;
    ConstColorGetGuildColorRecord({1, 1}, nullptr);
    EXPECT_TRUE(capture.saw("result"));
    // 256 is the first value that does not fit into the two four-bit fields.
    ConstColorGetPackedGuildColor(256, &t);
    EXPECT_TRUE(capture.saw("packed < 256"));
}

TEST(QvConstComposite, BlitListsAndTextures) {
    const ConstCompositeDims* dims = ConstCompositeGetDims(1);
    EXPECT_EQ(512u, dims->width);
    EXPECT_EQ(512u, dims->height);
    // A width of 0 marks a blit id without a texture; the loop below relies on it.
    EXPECT_EQ(0u, ConstCompositeGetDims(4)->width);
    EXPECT_EQ(15u, ConstCompositeGetFormat(0));
    EXPECT_EQ(19u, ConstCompositeGetFormat(2));
    EXPECT_EQ(23u, ConstCompositeGetFormat(5));
    EXPECT_EQ(8u, ConstCompositeGetComponent(0));
    EXPECT_EQ(1u, ConstCompositeGetComponent(19));
    // Every blit lies inside its texture; blit ids without a texture and
    // profession 0 have none.
    for (unsigned p = 0; p < 11; ++p) {
        for (unsigned s = 0; s < 2; ++s) {
            for (unsigned b = 0; b < MODEL_NUM_TEX_BLITIDS; ++b) {
                for (unsigned c = 0; c < COMPOSITE_COMPONENTS; ++c) {
                    // Starts at 9 so that a call which has no blits must be seen to write 0.
                    unsigned n = 9;
                    const ConstCompositeBlit* blit = ConstCompositeGetBlits(p, s, b, c, &n);
                    const ConstCompositeDims* d = ConstCompositeGetDims(b);
                    // Exactly one blit where the profession is not 0 and the texture exists,
                    // otherwise none, whatever the sex or component.
                    EXPECT_EQ(p && d->width ? 1u : 0u, n) << p << " " << s << " " << b << " " << c;
                    for (unsigned i = 0; i < n; ++i) {
                        EXPECT_LE((unsigned)(blit[i].x + blit[i].width), d->width);
                        EXPECT_LE((unsigned)(blit[i].y + blit[i].height), d->height);
                    }
                }
            }
        }
    }
    AssertCapture capture;
    // The count pointer is required even for valid arguments, because the list has no other end
    // mark; without it the result is nullptr.
    EXPECT_EQ(nullptr, ConstCompositeGetBlits(1, 0, 0, 0, nullptr));
    EXPECT_TRUE(capture.saw("count"));
    ConstCompositeGetComponent(20);
    EXPECT_TRUE(capture.saw("type < arrsize(s_components)"));
}

// ---- items, store and others ----

TEST(QvConstItem, RecordsAndBounds) {
    for (unsigned i = 0; i < ITEM_PVP_ITEM_COUNT; ++i) {
        const ConstItemPvp* pvp = ConstItemPvpGet(i);
        ASSERT_LE(pvp->profession, 11u);
        ASSERT_TRUE(pvp->fileId);
        // codes may be null as long as codeCount is 0.
        ASSERT_TRUE(pvp->codeCount == 0 || pvp->codes);
    }
    EXPECT_EQ(ITEM_PVP_UNLOCK_COUNT - 1, ConstItemPvpGetUnlock(ITEM_PVP_UNLOCK_COUNT - 1)->unlockId);
    EXPECT_EQ(55763u, ConstItemGetDescriptionTextId(1));
    // A book is the half-open range from first to end, and none of them is empty.
    for (unsigned b = 0; b < ITEM_BOOKS; ++b)
        EXPECT_LT(ConstItemGetBook(b)->first, ConstItemGetBook(b)->end);
    unsigned second = 0;
    // Two starter items come out of one call: the first is returned and the second is written
    // through the pointer, which may be nullptr when it is not wanted.
    const unsigned first = ConstItemGetStarter(5, 10, 5, &second);
    EXPECT_NE(0u, first);
    EXPECT_NE(first, second);
    EXPECT_NE(first, ConstItemGetStarter(1, 0, 0, nullptr));
    // Pairs each getter's first invalid index with the text of its assert. The lambdas cast to
    // const void* so that getters of unrelated record types fit one loop.
    const struct {
        unsigned index;
        const char* bound;
        std::function<const void*(unsigned)> get;
    } bounded[] = {
        {ITEM_PVP_ITEM_COUNT, "index < ITEM_PVP_ITEM_COUNT", [](unsigned i) { return (const void*)ConstItemPvpGet(i); }},
        {ITEM_PVP_UNLOCK_COUNT, "unlockIndex < ITEM_PVP_UNLOCK_COUNT",
         [](unsigned i) { return (const void*)ConstItemPvpGetUnlock(i); }},
        {ITEM_BOOKS, "book < ITEM_BOOKS", [](unsigned i) { return (const void*)ConstItemGetBook(i); }},
        {ITEM_ELEMENTS, "element < ITEM_ELEMENTS", [](unsigned i) { return (const void*)ConstItemGetElement(i); }},
        {ITEM_FORMULAS, "formula < ITEM_FORMULAS", [](unsigned i) { return (const void*)ConstItemGetFormula(i); }},
        {EFFECTS, "index < arrsize(s_effect)", [](unsigned i) { return (const void*)ConstEffectGet(i); }},
        {CONST_GLOWS, "index < arrsize(s_glow)", [](unsigned i) { return (const void*)ConstGlowGet(i); }},
        {CONST_FEATS, "index < arrsize(s_featData)", [](unsigned i) { return (const void*)ConstFeatGet(i); }},
        {CONST_STORE_ITEMS, "index < arrsize(s_store)", [](unsigned i) { return (const void*)ConstStoreGet(i); }},
    };
    for (const auto& b : bounded) {
        // A fresh capture per row, so that a message from an earlier getter cannot stand in for a
        // missing one.
        AssertCapture capture;
        // The server's index past the table reads entry 0, never past it.
        EXPECT_EQ(b.get(0), b.get(b.index)) << b.bound;
        EXPECT_TRUE(capture.saw(b.bound)) << b.bound;
    }
    AssertCapture capture;
    // Chapters count from 1 here: 0 and 6 are both refused, each by its own assert.
    ConstItemGetStarter(0, 1, 1, &second);
    EXPECT_TRUE(capture.saw("chapter"));
    ConstItemGetStarter(6, 1, 1, &second);
    EXPECT_TRUE(capture.saw("chapter <= MISSION_CHAPTER_COUNT"));
    EXPECT_EQ(0u, second);
}

TEST(QvConstItem, AccountObserverGuildAndEffects) {
    const struct {
        unsigned feature, text;
    } features[] = {{1, 2073}, {2, 2074}, {44, 2074}, {3, 2075}, {45, 2075}, {4, 2077}, {5, 2076}, {36, 78987},
                    {0, 100298}, {131, 100298}};
    // Some features share a text, such as 2 with 44 and 3 with 45; 0 and 131 get the fallback text
    // 100298, which ConstObserveGetCategoryText also gives for 0 and 25.
    for (const auto& f : features)
        EXPECT_EQ(f.text, ConstAccountGetFeature(f.feature)) << f.feature;
    EXPECT_EQ(82764u, ConstAccountGetPromotionField(3, 79));
    EXPECT_EQ(88082u, ConstAccountGetPromotionValue(3, 82));
    EXPECT_EQ(82405u, ConstAccountGetFieldText(97));
    EXPECT_EQ(81955u, ConstAccountGetFieldText(98));
    EXPECT_EQ(82800u, ConstAccountGetFieldTextB(78));
    EXPECT_EQ(344388u, ConstAccountGetPromotionPicture(80));
    EXPECT_EQ(0u, ConstAccountGetPromotionPicture(83));

    EXPECT_EQ(100298u, ConstObserveGetCategoryText(25));
    EXPECT_EQ(2698u, ConstObserveGetCategoryText(101));
    EXPECT_EQ(2696u, ConstObserveGetCategoryText(13));
    EXPECT_EQ(59962u, ConstObserveGetCategoryText(24));
    EXPECT_EQ(100298u, ConstObserveGetCategoryText(0));
    EXPECT_EQ(69104u, ConstObserveGetCategoryName(9));
    EXPECT_EQ(81921u, ConstTournamentGetTicketName(31));
    EXPECT_EQ(1u, ConstStoreGetTypeSpan(1, 3));
    EXPECT_EQ(2u, ConstStoreGetTypeSpan(2, 7));
    EXPECT_EQ(6u, ConstStoreGetTypeSpan(2, 5));

    // Both sides are pointers, so this checks that id 200 lands on entry 0 itself and not on an
    // entry with an equal value. The pattern checks for 9 and 32 work the same way.
    EXPECT_EQ(ConstGuildEmblemGetFileId(0), ConstGuildEmblemGetFileId(200));
    EXPECT_EQ(64335u, *ConstGuildEmblemGetFileId(0));
    EXPECT_EQ(172u, ConstGuildGetValidEmblemCount());
    EXPECT_EQ(170923u, ConstGuildPatternGetFileIds(8)->fileIds[1]);
    EXPECT_EQ(ConstGuildPatternGetFileIds(0), ConstGuildPatternGetFileIds(9));
    EXPECT_EQ(65794u, *ConstGuildPatternGetVariantFileId(2));
    EXPECT_EQ(ConstGuildPatternGetVariantFileId(0), ConstGuildPatternGetVariantFileId(32));
    // Starts at 7 so that the 0 below shows the service call filled in its second result.
    uint32_t value = 7;
    EXPECT_EQ(100000u, *ConstGuildGetService(2, &value));
    EXPECT_EQ(0u, value);

    EXPECT_EQ(0x606000u, ConstGlowGet(10)->rgb);
    EXPECT_TRUE(ConstIsNoneCode(0x6E6F6E63));
    EXPECT_TRUE(ConstIsNoneCode(0x6E6F6E6E));
    EXPECT_FALSE(ConstIsNoneCode(0x6E6F6E64));
    unsigned points = 0;
    for (unsigned f = 0; f < CONST_FEATS; ++f)
        points += ConstFeatGet(f)->points == 10 || ConstFeatGet(f)->points == 50 || ConstFeatGet(f)->points == 100;
    // One point is counted per feat worth 10, 50 or 100, so equality with the table size means no
    // feat has another value.
    EXPECT_EQ((unsigned)CONST_FEATS, points);
    for (unsigned t = 0; t < CONST_EULA_TERRITORIES; ++t)
        EXPECT_EQ(t, ConstEulaGet(t)->territory);
    AssertCapture capture;
    ConstEulaGet(7);
    EXPECT_TRUE(capture.saw("index < arrsize(s_eula)"));
}

// The categories cover every store item once, in ascending category order,
// and end with the empty category.
TEST(QvConstStore, CategoriesAfterTheStartUpSort) {
    const unsigned n = ConstStoreGetCategoryCount();
    ASSERT_GT(n, 1u);
    unsigned items = 0;
    // Lies below any category, so the first one passes; the cast to int below keeps the comparison
    // signed, as -1 would otherwise turn into the largest value.
    int lastCategory = -1;
    std::set<const ConstStoreItem*> seen;
    for (unsigned c = 0; c < n; ++c) {
        const ConstStoreCategory* cat = ConstStoreGetCategory(c);
        // An empty range must end the test here because the next lines dereference first.
        ASSERT_LT(cat->first, cat->end);
        EXPECT_GT((int)(*cat->first)->category, lastCategory);
        lastCategory = (*cat->first)->category;
        // A category is a range of pointers to items, not of items, so the sort can reorder the
        // pointers while the records stay where they are.
        for (const ConstStoreItem* const* p = cat->first; p != cat->end; ++p) {
            EXPECT_EQ((*p)->category, (*cat->first)->category);
            EXPECT_TRUE(seen.insert(*p).second);
            ++items;
        }
    }
    // No item was seen twice, so reaching the table size means that none was left out either.
    EXPECT_EQ((unsigned)CONST_STORE_ITEMS, items);
    // Index n is still valid and names the closing empty category; n + 1 is the first refused
    // index and reads as empty too.
    EXPECT_EQ(nullptr, ConstStoreGetCategory(n)->first);
    AssertCapture capture;
    EXPECT_EQ(nullptr, ConstStoreGetCategory(n + 1)->first);
    EXPECT_TRUE(capture.saw("category < s_categories"));
}

TEST(QvConstManifest, LookupByKey) {
    // Records of one key come one by one, then none; an absent key gives none.
    unsigned cursor = 0;
    const ConstManifestRecord* first = ConstManifestFind(107, &cursor);
    ASSERT_TRUE(first);
    EXPECT_EQ(107u, first->key);
    unsigned count = 1;
    // The cursor carries the position between calls, so the same variable must be passed until
    // nullptr ends the run.
    while (const ConstManifestRecord* r = ConstManifestFind(107, &cursor)) {
        EXPECT_EQ(107u, r->key);
        // Records of one key lie next to each other, so the run can be addressed from its first
        // record.
        EXPECT_EQ(first + count, r);
        ++count;
    }
    EXPECT_EQ(3u, count);
    // Each new search needs the cursor back at 0, as it still holds the position where the last
    // one stopped.
    cursor = 0;
    EXPECT_EQ(nullptr, ConstManifestFind(108, &cursor));
    cursor = 0;
    // The largest possible key: the search must end at the table's end when no record has it.
    EXPECT_EQ(nullptr, ConstManifestFind(0xFFFFFFFF, &cursor));
}
