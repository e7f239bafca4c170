// Character messages handed to services outside the character client: the
// party client's member list and the character's preference block.
#include "qv/char/cli/charclion.h"

#include "base/rtl/log.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"

void CharCliOnPartyMemberList(uint32_t value, uint32_t agent) {
    PartyCliUpdateMemberList(value, agent);
}

void CharCliOnPrefBlob(uint32_t count, const uint8_t* data) {
    if (!PrefIsInitialized()) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnPrefBlob(%u bytes): the preferences are not loaded, dropped", count);
        return;
    }
    // An empty block goes over as (0, no data).
    PrefSetCharacterData(count, count ? data : nullptr);
}
