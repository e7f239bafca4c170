// Item tables.  The records are generated (constitemdata.cpp).
#include "qv/const/constitem.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

namespace {

// Reads the item tables by index. The one-index getters go through Checked, which reports a bad
// index and turns it into 0, so they answer with entry 0. The bound text has to come from the
// caller, since the reported line is the same for all of them. The starter lookup instead refuses
// bad arguments and returns the value 0.
unsigned Checked(unsigned index, unsigned count, const char* bound) {
    if (!(index < count)) {
        AssertFail(bound, __FILE__, __LINE__);
        return 0;
    }
    return index;
}

}  // namespace

unsigned ConstItemGetAttributeTextId(unsigned attribute) {
    return g_constItemAttributeText[Checked(attribute, ITEM_ATTRIBUTES, "attribute < ITEM_ATTRIBUTES")];
}

const ConstItemBook* ConstItemGetBook(unsigned book) {
    return &g_constItemBook[Checked(book, ITEM_BOOKS, "book < ITEM_BOOKS")];
}

unsigned ConstItemGetDescriptionTextId(unsigned description) {
    return g_constItemDescriptionText[Checked(description, ITEM_DESCRIPTIONS, "description < ITEM_DESCRIPTIONS")];
}

const ConstItemElement* ConstItemGetElement(unsigned element) {
    return &g_constItemElement[Checked(element, ITEM_ELEMENTS, "element < ITEM_ELEMENTS")];
}

const ConstItemFormula* ConstItemGetFormula(unsigned formula) {
    return &g_constItemFormula[Checked(formula, ITEM_FORMULAS, "formula < ITEM_FORMULAS")];
}

unsigned ConstItemGetStarter(unsigned chapter, unsigned profession, unsigned type, unsigned* second) {
    // Cleared before the checks, so a refused call leaves 0 here and not an old value.
    if (second)
        *second = 0;
    if (!chapter) {
        AssertFail("chapter", __FILE__, __LINE__);
        return 0;
    }
    if (!(chapter <= MISSION_CHAPTER_COUNT)) {
        AssertFail("chapter <= MISSION_CHAPTER_COUNT", __FILE__, __LINE__);
        return 0;
    }
    if (!(profession < CHAR_PROFESSIONS)) {
        AssertFail("profession < CHAR_PROFESSIONS", __FILE__, __LINE__);
        return 0;
    }
    if (!(type < ITEM_STARTER_TYPES)) {
        AssertFail("type < ITEM_STARTER_TYPES", __FILE__, __LINE__);
        return 0;
    }
    // Chapter is the outermost part and profession the innermost. With 11 professions, chapter 2,
    // type 3, profession 4 gives (2 * 6 + 3) * 11 + 4 = 169; the highest index is (5 * 6 + 5) * 11
    // + 10 = 395.
    const unsigned index = (chapter * ITEM_STARTER_TYPES + type) * CHAR_PROFESSIONS + profession;
    if (second)
        *second = g_constItemStarter2[index];
    return g_constItemStarter[index];
}
