// Observer categories and tournament texts.  The tables are generated
// (constitemdata.cpp).
#include "qv/const/constobserve.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/text/text.h"
#include "qv/const/constdata.h"

namespace {
// Turns observer categories, ticket types and tournament types into string ids, and the tournament
// type further into an encoded text with two values. The name getters assert an index out of range
// and use entry 0. The category text and the type text take unknown numbers without an assertion
// and answer a fallback text.
const unsigned OBSERVE_TEXT_NONE = 100298;
const unsigned HIGH_FIRST = 100;
const unsigned TYPE_TEXT[] = {73504, 73499, 73500, 73501, 73497};
const unsigned TYPE_TEXT_OTHER = 73496;
}  // namespace

unsigned ConstObserveGetCategoryName(unsigned category) {
    if (!(category < CONST_ARRSIZE(g_constObserveName))) {
        AssertFail("category < arrsize(s_categoryName)", __FILE__, __LINE__);
        category = 0;
    }
    return g_constObserveName[category];
}

unsigned ConstObserveGetCategoryText(unsigned category) {
    if (category < CONST_ARRSIZE(g_constObserveText))
        return g_constObserveText[category];
    // The high table starts at category 100, so category 102 reads its entry 2; a number in
    // neither table gets OBSERVE_TEXT_NONE.
    if (category >= HIGH_FIRST && category - HIGH_FIRST < CONST_ARRSIZE(g_constObserveTextHigh))
        return g_constObserveTextHigh[category - HIGH_FIRST];
    return OBSERVE_TEXT_NONE;
}

unsigned ConstTournamentGetTicketName(unsigned ticketType) {
    if (!(ticketType < CONST_ARRSIZE(g_constTicketName))) {
        AssertFail("ticketType < arrsize(s_ticketName)", __FILE__, __LINE__);
        ticketType = 0;
    }
    return g_constTicketName[ticketType];
}

const wchar_t* ConstTournamentGetTypeText(const ConstTournamentRecord* record) {
    // Types 0 to 4 have a text of their own; 5 and above share TYPE_TEXT_OTHER.
    const unsigned text = record->type < CONST_ARRSIZE(TYPE_TEXT) ? TYPE_TEXT[record->type] : TYPE_TEXT_OTHER;
    return TextEncodeIdArgs(text, TEXT_PARAM_NUM1, record->values[0], TEXT_PARAM_NUM1 + 1, record->values[1], 0);
}
