// The automated tournament window's rules.
//
// The tournament records come from the server: a type or a period outside
// the known ones shows neutral text (logged) rather than reaching an
// assertion.
#include "qv/ui/game/autotourn/atnmain.h"

#include <algorithm>

#include "base/rtl/log.h"

namespace {

enum : unsigned {
    ATN_TEXT_Q_TYPE_1 = 88057,
    ATN_TEXT_A_TYPE_0 = 76871,
    ATN_TEXT_Q_TYPE_0 = 76873,
    ATN_TEXT_P_TYPE_0 = 76875,
    ATN_MONTH_OTHER = 10666,
};

// P, R, S, A, C by month 1-12.
const unsigned s_atnMonthNames[12][5] = {
    {10666, 10690, 10696, 41160, 39732}, {10696, 22078, 22072, 39738, 22084}, {10690, 39732, 41564, 10660, 10666},
    {39738, 22084, 22078, 10702, 41564}, {10666, 10690, 22072, 39738, 22078}, {39732, 22078, 10690, 22066, 22084},
    {39738, 41564, 39732, 10660, 22078}, {41160, 10666, 22072, 10702, 10690}, {39732, 22066, 41160, 41564, 10696},
    {41564, 10702, 22084, 22072, 39732}, {22084, 22072, 10678, 41160, 22078}, {39732, 10666, 10690, 10660, 10696},
};

const unsigned s_atnPeriodTexts[ATN_PERIODS] = {59861, 59862, 73510, 73510, 73511, 59879};

}  // namespace

unsigned AtnTournamentState(uint32_t period, uint32_t limit, uint32_t progress) {
    if (period == 1)
        return 0;
    if (progress == 0)
        return 1;
    return progress < limit ? 2 : 3;
}

bool AtnGeneratedNameParts(uint32_t type, unsigned month, AtnNameParts* out) {
    if (type == 0) {
        *out = {ATN_TEXT_A_TYPE_0, ATN_TEXT_Q_TYPE_0, {0, 0, 0}, ATN_TEXT_P_TYPE_0};
        return true;
    }
    if (type != 1) {
        LogMsg(LOG_SEVERITY_WARNING, "AutoTourn: tournament type %u is not known; no generated name", type);
        return false;
    }
    unsigned p = ATN_MONTH_OTHER, r = ATN_MONTH_OTHER, s = ATN_MONTH_OTHER, a = ATN_MONTH_OTHER,
             c = ATN_MONTH_OTHER;
    if (month >= 1 && month <= 12) {
        const unsigned* row = s_atnMonthNames[month - 1];
        p = row[0];
        r = row[1];
        s = row[2];
        a = row[3];
        c = row[4];
    }
    *out = {a, ATN_TEXT_Q_TYPE_1, {c, s, r}, p};
    return true;
}

uint32_t AtnChooseInstance(uint32_t remembered, uint32_t instanceCount, uint32_t playerInstance) {
    if (remembered && remembered < instanceCount)
        return remembered;
    return playerInstance ? playerInstance : 1;
}

void AtnSortList(std::vector<AtnListKey>* keys) {
    std::sort(keys->begin(), keys->end(), [](const AtnListKey& x, const AtnListKey& y) {
        return x.start != y.start ? x.start < y.start : x.id < y.id;
    });
}

unsigned AtnTypeText(uint32_t type) {
    if (type < ATN_TYPES)
        return type == 0 ? 59856u : 61748u;
    LogMsg(LOG_SEVERITY_WARNING, "AutoTourn: tournament type %u shown as none", type);
    return ATN_TEXT_NONE;
}

unsigned AtnPeriodText(uint32_t period) {
    if (period < ATN_PERIODS)
        return s_atnPeriodTexts[period];
    LogMsg(LOG_SEVERITY_WARNING, "AutoTourn: tournament period %u shown as none", period);
    return ATN_TEXT_NONE;
}
