// Costume sets.  The sets are generated (constchardata.cpp).
#include "qv/const/constcostume.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

namespace {

bool CheckProfession(unsigned profession) {
    if (!(profession < CHAR_PROFESSIONS)) {
        AssertFail("profession < CHAR_PROFESSIONS", __FILE__, __LINE__);
        return false;
    }
    return true;
}

const ConstCostumeBody* Body(unsigned set) {
    // Set numbers start at 1. For set 0 the unsigned subtraction wraps to the largest value, so
    // this one comparison refuses both 0 and numbers above the count.
    if (!(set - 1 < COSTUME_BODY_COUNT)) {
        AssertFail("set - 1 < COSTUME_BODY_COUNT", __FILE__, __LINE__);
        return nullptr;
    }
    return &g_constCostumeBody[set - 1];
}

const ConstCostumeHat* Hat(unsigned set) {
    if (!(set - 1 < COSTUME_HAT_COUNT)) {
        AssertFail("set - 1 < COSTUME_HAT_COUNT", __FILE__, __LINE__);
        return nullptr;
    }
    return &g_constCostumeHat[set - 1];
}

}  // namespace

unsigned ConstCostumeBodyGet(unsigned set) {
    const ConstCostumeBody* body = Body(set);
    // A refused set gives 0 here, so callers of the public functions never meet the null pointer.
    return body ? body->value : 0;
}

unsigned ConstCostumeHatGet(unsigned set) {
    const ConstCostumeHat* hat = Hat(set);
    return hat ? hat->value : 0;
}

unsigned ConstCostumeGetBody(unsigned set, unsigned slot, unsigned profession) {
    const ConstCostumeBody* body = Body(set);
    // The set is tested first; if it fails, the profession is not checked and only one assertion
    // is raised.
    if (!body || !CheckProfession(profession))
        return 0;
    if (!(slot < COSTUME_BODY_SLOTS)) {
        AssertFail("slot < COSTUME_BODY_SLOTS", __FILE__, __LINE__);
        return 0;
    }
    return body->keys[profession][slot];
}

unsigned ConstCostumeGetHat(unsigned set, unsigned profession) {
    const ConstCostumeHat* hat = Hat(set);
    if (!hat || !CheckProfession(profession))
        return 0;
    return hat->keys[profession];
}

unsigned ConstCostumeBodyFind(unsigned key, unsigned profession) {
    if (!CheckProfession(profession))
        return 0;
    for (unsigned set = 0; set < COSTUME_BODY_COUNT; ++set) {
        // Only slot 0 identifies a body set, so a key from another slot of the set is not found
        // through it. If two sets share the key, the lower number wins.
        if (g_constCostumeBody[set].keys[profession][0] == key)
            return set + 1;
    }
    // No set has the number 0, so it can stand for not found.
    return 0;
}

unsigned ConstCostumeHatFind(unsigned key, unsigned profession) {
    if (!CheckProfession(profession))
        return 0;
    for (unsigned set = 0; set < COSTUME_HAT_COUNT; ++set) {
        // The index is turned back into a set number: a match at index 4 returns 5, which Hat maps
        // to index 4 again.
        if (g_constCostumeHat[set].keys[profession] == key)
            return set + 1;
    }
    return 0;
}
