// The categories of observable games (obgamecategory.h).
#include "qv/ui/game/observe/obgamecategory.h"

#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constobserve.h"

namespace {

enum : unsigned {
    OB_TEXT_SPECIAL_EVENTS = 2663,
    OB_TEXT_SUB_KIND = 2670,
    OB_TEXT_OTHER = 3,
    OB_TEXT_NONE = 100298,
};

const unsigned s_kindCategory[] = {0, 7, 3, 4, 5, 8, 9, 6, 2, 1};

}  // namespace

unsigned ObGameGetCategory(uint32_t kind, uint32_t subKind) {
    if (kind == 0)
        return ObGameIsSpecialEvent(subKind) ? 0u : subKind == 0 ? 10u : 12u;
    if (kind < sizeof(s_kindCategory) / sizeof(s_kindCategory[0]))
        return s_kindCategory[kind];
    return OB_CATEGORY_OTHER;
}

const wchar_t* ObGameGetCategoryTitle(unsigned category, uint32_t kind, uint32_t subKind) {
    if (category == 0)
        return TextEncodeId(OB_TEXT_SPECIAL_EVENTS);
    if (category >= 10 && category <= 12) {
        const unsigned text = ConstObserveGetCategoryText(subKind);
        if (text != OB_TEXT_NONE)
            return TextEncodeId(text);
        return TextEncodeIdArgs(OB_TEXT_SUB_KIND, (unsigned)TEXT_PARAM_NUM1, (unsigned)subKind, 0u);
    }
    if (category >= 1 && category <= 9 && kind < OBSERVE_CATEGORIES)
        return TextEncodeId(ConstObserveGetCategoryName(kind));
    return TextEncodeId(OB_TEXT_OTHER);
}
