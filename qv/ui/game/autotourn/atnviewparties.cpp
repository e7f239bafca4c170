// The tournament party view's orders and rows.
#include "qv/ui/game/autotourn/atnviewparties.h"

#include "base/rtl/log.h"
#include "qv/ui/game/gmcontext.h"

namespace {

const GmTypeIndex s_atnPartySort[] = {{1, 0}, {0, 1}};

const unsigned s_atnStatusTexts[14] = {100298, 61760, 61761, 61762, 61763, 63121, 63126,
                                       61764,  61765, 63123, 63122, 100298, 63125, 63247};

bool AtnCategoryShows(const AtnParty& party, unsigned category) {
    return !(category == 1 && !party.flag);
}

}  // namespace

void AtnGetDefaultList(unsigned flag, const GmTypeIndex** list, unsigned* count) {
    if (flag)
        return;
    *list = s_atnPartySort;
    *count = sizeof(s_atnPartySort) / sizeof(s_atnPartySort[0]);
}

std::vector<AtnRow> AtnBuildRows(const std::vector<AtnParty>& parties, unsigned category, bool matches) {
    std::vector<AtnRow> rows;
    const unsigned count = (unsigned)parties.size();
    if (!matches) {
        for (unsigned p = 0; p < count; ++p)
            if (AtnCategoryShows(parties[p], category))
                rows.push_back({p, ATN_ROW_ALONE});
        return rows;
    }
    std::vector<bool> paired(count, false), alone(count, false);
    unsigned k = ATN_ROW_MATCH_A;
    for (unsigned p = 0; p < count; ++p) {
        if (!AtnCategoryShows(parties[p], category) || paired[p])
            continue;
        const int32_t o = parties[p].opponent;
        if (o != -1 && (o < 0 || (unsigned)o >= count)) {
            LogMsg(LOG_SEVERITY_WARNING, "AtnBuildRows: party %u names opponent %d of %u; shown alone", p, o, count);
        } else if (o != -1 && (unsigned)o != p && parties[o].opponent == (int32_t)p &&
                   !(parties[p].statusCode == ATN_STATUS_CODE_NO_MATCH &&
                     parties[o].statusCode == ATN_STATUS_CODE_NO_MATCH)) {
            rows.push_back({p, k});
            rows.push_back({(unsigned)o, k + 1});
            paired[p] = paired[o] = true;
            k = k == ATN_ROW_MATCH_A ? ATN_ROW_MATCH_B : ATN_ROW_MATCH_A;
            continue;
        }
        alone[p] = true;
    }
    for (unsigned p = 0; p < count; ++p)
        if (alone[p] && !paired[p])
            rows.push_back({p, ATN_ROW_ALONE});
    return rows;
}

unsigned AtnPartyStatusText(uint32_t statusCode) {
    return statusCode < sizeof(s_atnStatusTexts) / sizeof(s_atnStatusTexts[0]) ? s_atnStatusTexts[statusCode]
                                                                                : 100298u;
}
