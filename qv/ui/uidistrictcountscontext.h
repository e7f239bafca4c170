// District counts: how many players are in each district of a map, per
// district language, as the login server last answered.  One record per
// (map, district region) asked for; answers arrive as posted results and
// are announced with UI_MSG_DISTRICT_COUNTS {map, region}.
#pragma once
#include <stdint.h>

enum : unsigned {
    UI_MSG_DISTRICT_COUNTS = 0x1000016E,
    DISTRICT_COUNT_LANGUAGES = 11,
    DISTRICT_COUNTS_FRESH_MS = 31000,     // a younger answer is not asked again
    DISTRICT_COUNTS_EXPIRE_MS = 300999,   // PurgeDistrictCounts drops older records
};

namespace DistrictCounts {
struct QueryRecord {
    uint32_t mapId;
    uint32_t region;
    uint32_t districtCounts[DISTRICT_COUNT_LANGUAGES];
    bool answered;
    bool pending;
    uint32_t answerMs;                    // TimeGetMs of the last answer; -1 before it
    uint32_t requestMs;                   // TimeGetMs of the last request sent
};
}  // namespace DistrictCounts

// Life cycle (the UI context creates and destroys; the state machine purges).
void DistrictCountsCreate();
void DistrictCountsDestroy();
void DistrictCountsClear();
void DistrictCountsPurge();

// Asks the login server for a map's counts, unless a request is pending or
// the last answer is younger than DISTRICT_COUNTS_FRESH_MS.
void DistrictCountsRequest(unsigned mapId, unsigned region);
// 0 no record, 1 a record answered recently or still pending, 2 answered
// more than 30999 ms ago.
unsigned DistrictCountsGet(unsigned mapId, unsigned region);
// The count of one language (0 after an assertion for no record or a
// language above 10).
unsigned DistrictCountsQuery(unsigned mapId, unsigned region, unsigned language);
