// Sealed-deck maps and their seeded skill pools.
#pragma once
#include <stdint.h>

#include <vector>

enum : unsigned {
    SEALED_DECK_ALL = 11,   // profession argument: every profession
};

bool ConstMapIsSealedDeck(unsigned mapId);
bool ConstMapIsGroup721(unsigned mapId);
// Appends the seeded pool of `perProfession` skills per profession (or of
// every profession for SEALED_DECK_ALL) to *out; then the common skills.
void ConstSealedDeckBuild(std::vector<uint32_t>* out, unsigned seed, unsigned perProfession, unsigned profession,
                          bool withoutElite);
// Whether `skill` is in the seeded pool of the profession (0: whether it is
// one of the common skills); `elite` asks the elite pool.
bool ConstSealedDeckPickSkills(unsigned skill, unsigned seed, unsigned profession, bool elite);
