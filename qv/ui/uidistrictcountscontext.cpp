// District counts.
//
// The context is a list of query records, created with the UI context and
// bound to the posted results (event 35) of the client context's thread.
// A request finds or makes the record of (map, region) and, unless one is
// pending or the last answer is fresh, sends the district query through
// the client API (logging in again first when the login connection is
// down).  The answer (result code 27 without error) names the map and the
// region; it fills that record, stamps it with TimeGetMs and tells the
// windows.  Answers for records that are gone (cleared on an account
// change) are ignored.  A purge ages a record by its answer, or, while its
// request is still out, by that request, so a record waiting for its
// first answer is not dropped at once.  Times compare as unsigned 32-bit differences, so a
// wrapping millisecond counter does no harm.
#include "qv/ui/uidistrictcountscontext.h"

#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "net/gamelib/gcapi.h"
#include "qv/mission/cli/missioncli.h"

namespace DistrictCounts {
struct Context {
    std::vector<QueryRecord*> records;
};
Context* s_districtCountsContext;
}  // namespace DistrictCounts

using namespace DistrictCounts;

namespace {

const uint32_t NO_ANSWER = 0xFFFFFFFFu;

QueryRecord* DistrictCountsFind(unsigned mapId, unsigned region) {
    if (!s_districtCountsContext)
        return nullptr;
    for (QueryRecord* record : s_districtCountsContext->records) {
        if (record->mapId == mapId && record->region == region)
            return record;
    }
    return nullptr;
}

void FreeRecords() {
    for (QueryRecord* record : s_districtCountsContext->records)
        delete record;
    s_districtCountsContext->records.clear();
}

void OnPostedResult(const EventHdr& hdr, const void* data) {
    if (hdr.bytes < sizeof(EventPostedRecord))
        return;
    const EventPostedRecord* posted = static_cast<const EventPostedRecord*>(data);
    if (posted->code != GC_CODE_DISTRICT)
        return;
    if (posted->bytes < sizeof(GcDistrictResult) ||
        hdr.bytes < sizeof(EventPostedRecord) + sizeof(GcDistrictResult)) {
        LogMsg(LOG_SEVERITY_WARNING, "District counts: answer of %u bytes is too short", posted->bytes);
        return;
    }
    GcDistrictResult result;
    memcpy(&result, posted + 1, sizeof(result));
    if (result.error)
        return;
    QueryRecord* record = DistrictCountsFind(result.b, result.c);
    if (!record)
        return;
    memcpy(record->districtCounts, result.counts, sizeof(record->districtCounts));
    record->answered = true;
    record->pending = false;
    record->answerMs = TimeGetMs();
    uint32_t message[2] = {record->mapId, record->region};
    FrameBroadcastMessage(UI_MSG_DISTRICT_COUNTS, (uintptr_t)message, 0);
}

}  // namespace

void DistrictCountsCreate() {
    if (s_districtCountsContext) {
        AssertFail("!DistrictCounts::s_context", __FILE__, __LINE__);
        return;
    }
    s_districtCountsContext = new Context;
    EventSetHandler(EVENT_POSTED, OnPostedResult, 0);
}

void DistrictCountsDestroy() {
    if (!s_districtCountsContext)
        return;
    EventRemoveHandler(EVENT_POSTED, OnPostedResult);
    FreeRecords();
    delete s_districtCountsContext;
    s_districtCountsContext = nullptr;
}

void DistrictCountsClear() {
    if (s_districtCountsContext)
        FreeRecords();
}

void DistrictCountsPurge() {
    if (!s_districtCountsContext)
        return;
    unsigned now = TimeGetMs();
    std::vector<QueryRecord*>& records = s_districtCountsContext->records;
    for (size_t i = records.size(); i-- > 0;) {
        const QueryRecord* record = records[i];
        uint32_t since = record->pending ? record->requestMs : record->answerMs;
        if ((uint32_t)(now - since) > DISTRICT_COUNTS_EXPIRE_MS) {
            delete records[i];
            records.erase(records.begin() + i);
        }
    }
}

void DistrictCountsRequest(unsigned mapId, unsigned region) {
    if (!s_districtCountsContext) {
        AssertFail("DistrictCounts::s_context", __FILE__, __LINE__);
        return;
    }
    QueryRecord* record = DistrictCountsFind(mapId, region);
    if (!record) {
        record = new QueryRecord();
        record->mapId = mapId;
        record->region = region;
        record->answerMs = NO_ANSWER;
        s_districtCountsContext->records.push_back(record);
    }
    if (record->pending)
        return;
    if (record->answerMs != NO_ANSWER && (uint32_t)(TimeGetMs() - record->answerMs) < DISTRICT_COUNTS_FRESH_MS)
        return;
    if (!GcIsLoggedIn())
        GcLogin(nullptr, nullptr, nullptr, nullptr);
    GcChangeDistrict(MissionCliGetGameType(mapId, 0), mapId, region);
    record->pending = true;
    record->requestMs = TimeGetMs();
}

unsigned DistrictCountsGet(unsigned mapId, unsigned region) {
    const QueryRecord* record = DistrictCountsFind(mapId, region);
    if (!record)
        return 0;
    if (record->answered && !record->pending && (uint32_t)(TimeGetMs() - record->answerMs) >= DISTRICT_COUNTS_FRESH_MS)
        return 2;
    return 1;
}

unsigned DistrictCountsQuery(unsigned mapId, unsigned region, unsigned language) {
    const QueryRecord* record = DistrictCountsFind(mapId, region);
    if (!record) {
        AssertFail("queryRecord", __FILE__, __LINE__);
        return 0;
    }
    if (language >= DISTRICT_COUNT_LANGUAGES) {
        AssertFail("language < DISTRICT_COUNT_LANGUAGES", __FILE__, __LINE__);
        return 0;
    }
    return record->districtCounts[language];
}
