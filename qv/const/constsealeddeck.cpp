// Sealed-deck maps and their seeded skill pools.
//
// A pool is drawn with the platform's seedable generator: one generator
// seeded with the deck's seed gives twenty values, the main seeds of the
// professions in the deck order and then their elite seeds; each list is
// drawn with a generator of its own seeded with its value.
#include "qv/const/constsealeddeck.h"

#include "base/rtl/random.h"
#include "qv/const/constdata.h"

namespace {

// Works out a sealed deck's skills from its seed and the generated lists, so the same seed gives
// the same pool and no pool is stored. ConstSealedDeckBuild lists the pools, and
// ConstSealedDeckPickSkills draws one list again to look for a single skill. Both go through
// DrawSeeds and Draw. The order of the generator calls and of the pool entries is part of the
// result: an added, dropped or moved draw changes the picks that follow.
const unsigned DECK_PROFESSIONS = 10;
const unsigned POOL_STANDARD = 20;

// Both arrays are indexed by the position in the deck order, not by the profession number.
struct Seeds {
    unsigned main[DECK_PROFESSIONS];
    unsigned elite[DECK_PROFESSIONS];
};

// All twenty values are drawn even when one profession is wanted, so its seeds do not depend on
// which professions were asked for.
Seeds DrawSeeds(unsigned seed) {
    CRandomPm rand;
    RandInit(&rand, seed);
    Seeds seeds;
    for (unsigned& s : seeds.main)
        s = RandNext(&rand);
    for (unsigned& s : seeds.elite)
        s = RandNext(&rand);
    return seeds;
}

// k skills from the lists: one of forced list A and one of B each take a
// place, their other entries and the main list form the pool, and the rest
// is drawn from the pool.
void Draw(std::vector<uint32_t>* out, int k, unsigned seed, const uint32_t* main, unsigned mainCount,
          const uint32_t* forcedA, unsigned forcedACount, const uint32_t* forcedB, unsigned forcedBCount) {
    CRandomPm rand;
    RandInit(&rand, seed);
    std::vector<uint32_t> pool;
    const uint32_t* forced[2] = {forcedA, forcedB};
    const unsigned forcedCount[2] = {forcedACount, forcedBCount};
    for (unsigned f = 0; f < 2; ++f) {
        // An empty list must be skipped before the modulo, which would divide by zero; it also
        // uses up no random number.
        if (!forcedCount[f])
            continue;
        const unsigned pick = RandNext(&rand) % forcedCount[f];
        out->push_back(forced[f][pick]);
        --k;
        for (unsigned i = 0; i < forcedCount[f]; ++i) {
            if (i != pick)
                pool.push_back(forced[f][i]);
        }
    }
    // The main list goes behind the leftovers of A and B; another order would make the same random
    // index pick another skill.
    pool.insert(pool.end(), main, main + mainCount);
    // k is signed because the forced picks can take it below zero: k = 1 with two forced lists
    // gives two skills and leaves -1. A pool that runs empty ends the draw with fewer skills than
    // asked.
    while (k > 0 && !pool.empty()) {
        const unsigned pick = RandNext(&rand) % (unsigned)pool.size();
        out->push_back(pool[pick]);
        // Erasing stops the entry from being drawn twice and keeps the order of the rest, on which
        // the later picks depend.
        pool.erase(pool.begin() + pick);
        --k;
    }
}

unsigned FixedCount(const ConstSealedDeckProfession& deck) {
    return (deck.fixed[0] != SKILLS) + (deck.fixed[1] != SKILLS);
}

void BuildProfession(std::vector<uint32_t>* out, const Seeds& seeds, unsigned position, unsigned perProfession,
                     bool withoutElite) {
    // The order table holds profession numbers from 1, the deck table starts with profession 1 at
    // index 0.
    const ConstSealedDeckProfession& deck = g_constSealedDeck[g_constSealedDeckOrder[position] - 1];
    for (uint32_t skill : deck.fixed) {
        if (skill != SKILLS)
            out->push_back(skill);
    }
    int mainCount, eliteCount;
    // The standard size takes its counts from the record. Other sizes give a quarter, rounded
    // down, to the elites, and the fixed skills count towards the rest: 16 with two fixed skills
    // makes 4 elite and 10 main draws.
    if (perProfession == POOL_STANDARD) {
        mainCount = (int)deck.mainPick20;
        eliteCount = (int)deck.elitePick20;
    } else {
        mainCount = (int)(perProfession - perProfession / 4) - (int)FixedCount(deck);
        eliteCount = (int)(perProfession / 4);
    }
    Draw(out, mainCount, seeds.main[position], deck.main, deck.mainCount, deck.forcedA, deck.forcedACount,
         deck.forcedB, deck.forcedBCount);
    // Leaving out the elites does not raise the main count, so the pool just gets smaller.
    if (!withoutElite)
        Draw(out, eliteCount, seeds.elite[position], deck.elite, deck.eliteCount, nullptr, 0, nullptr, 0);
}

bool Contains(const std::vector<uint32_t>& list, unsigned skill) {
    for (uint32_t s : list) {
        if (s == skill)
            return true;
    }
    return false;
}

}  // namespace

bool ConstMapIsSealedDeck(unsigned mapId) {
    for (uint32_t map : g_constSealedDeckMaps) {
        if (map == mapId)
            return true;
    }
    return false;
}

bool ConstMapIsGroup721(unsigned mapId) {
    for (uint32_t map : g_constGroup721Maps) {
        if (map == mapId)
            return true;
    }
    return false;
}

void ConstSealedDeckBuild(std::vector<uint32_t>* out, unsigned seed, unsigned perProfession, unsigned profession,
                          bool withoutElite) {
    const Seeds seeds = DrawSeeds(seed);
    for (unsigned position = 0; position < DECK_PROFESSIONS; ++position) {
        if (profession == SEALED_DECK_ALL || profession == g_constSealedDeckOrder[position])
            BuildProfession(out, seeds, position, perProfession, withoutElite);
    }
    // The two common skills are added once per call, whatever the profession argument matched.
    out->insert(out->end(), g_constSealedDeckCommon, g_constSealedDeckCommon + 2);
}

bool ConstSealedDeckPickSkills(unsigned skill, unsigned seed, unsigned profession, bool elite) {
    if (profession == 0)
        return skill == g_constSealedDeckCommon[0] || skill == g_constSealedDeckCommon[1];
    for (unsigned position = 0; position < DECK_PROFESSIONS; ++position) {
        if (g_constSealedDeckOrder[position] != profession)
            continue;
        const Seeds seeds = DrawSeeds(seed);
        const ConstSealedDeckProfession& deck = g_constSealedDeck[profession - 1];
        std::vector<uint32_t> picked;
        // The counts are those of the standard size, so the answer agrees with a pool built with
        // 20 skills per profession.
        if (elite) {
            Draw(&picked, (int)deck.elitePick20, seeds.elite[position], deck.elite, deck.eliteCount, nullptr, 0,
                 nullptr, 0);
        } else {
            // Copies from the front, so a single fixed skill has to stand in the first slot.
            picked.assign(deck.fixed, deck.fixed + FixedCount(deck));
            Draw(&picked, (int)deck.mainPick20, seeds.main[position], deck.main, deck.mainCount, deck.forcedA,
                 deck.forcedACount, deck.forcedB, deck.forcedBCount);
        }
        return Contains(picked, skill);
    }
    return false;
}
