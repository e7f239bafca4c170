// Character messages handed to services outside the character client: the
// party client's member list and the character's preference block.
#include "qv/char/cli/charclion.h"

#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"

void CharCliOnPartyMemberList(uint32_t value, uint32_t agent) {
    PartyCliUpdateMemberList(value, agent);
}

void CharCliOnPrefBlob(uint32_t count, const uint8_t* data) {
    // An empty block goes over as (0, no data).
    PrefSetCharacterData(count, count ? data : nullptr);
}
