// Attributes and their lookup by profession.  The records are generated
// (constchardata.cpp); the index by profession is sorted at start-up.
#include "qv/const/constattrib.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

namespace {

// The records sorted by profession (a stable insertion sort: attributes of
// one profession keep their id order).
struct ByProfession {
    const ConstAttrib* sorted[CHAR_ATTRIBS];
    ByProfession() {
        for (unsigned i = 0; i < CHAR_ATTRIBS; ++i) {
            const ConstAttrib* record = &g_constAttrib[i];
            unsigned j = i;
            for (; j > 0 && sorted[j - 1]->profession > record->profession; --j)
                sorted[j] = sorted[j - 1];
            sorted[j] = record;
        }
    }
};

const ByProfession s_byProfession;

const ConstAttrib* Record(unsigned attribute) {
    if (!(attribute < CONST_ARRSIZE(g_constAttrib))) {
        AssertFail("index < arrsize(s_attrib)", __FILE__, __LINE__);
        attribute = 0;
    }
    return &g_constAttrib[attribute];
}

}  // namespace

unsigned ConstAttribGet(unsigned attribute) { return Record(attribute)->descriptionTextId; }
unsigned ConstAttribGetNameTextId(unsigned attribute) { return Record(attribute)->nameTextId; }
unsigned ConstAttribIsPrimary(unsigned attribute) { return Record(attribute)->primary; }
unsigned ConstAttribGetProfession(unsigned attribute) { return Record(attribute)->profession; }

unsigned ConstAttribFindByProfession(unsigned profession, unsigned* cursor) {
    // The cursor holds one past the position last answered.
    unsigned position = *cursor;
    if (!position) {
        unsigned lo = 0, hi = CHAR_ATTRIBS;
        while (lo < hi) {
            const unsigned mid = (lo + hi) / 2;
            if (s_byProfession.sorted[mid]->profession < profession)
                lo = mid + 1;
            else
                hi = mid;
        }
        position = lo;
    }
    if (position < CHAR_ATTRIBS && s_byProfession.sorted[position]->profession == profession) {
        *cursor = position + 1;
        return s_byProfession.sorted[position]->id;
    }
    *cursor = position;
    return CHAR_ATTRIBS;
}
