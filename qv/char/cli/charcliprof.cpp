// Professions of character agents.
#include "qv/char/cli/charcliprof.h"

#include <string.h>

#include <algorithm>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"
#include "qv/const/constchar.h"

namespace {

CharProfession* ProfessionLowerBound(TArray<CharProfession>& records, uint32_t agent) {
    return std::lower_bound(records.begin(), records.end(), agent,
                            [](const CharProfession& r, uint32_t key) { return r.agent < key; });
}

CharProfession* ProfessionFind(uint32_t agent) {
    TArray<CharProfession>& records = CharCliGetContext()->professionArray;
    CharProfession* it = ProfessionLowerBound(records, agent);
    return it != records.end() && it->agent == agent ? it : nullptr;
}

}  // namespace

void ProfessionSet(uint32_t agent, uint32_t primary, uint32_t secondary, uint32_t value) {
    TArray<CharProfession>& records = CharCliGetContext()->professionArray;
    CharProfession* it = ProfessionLowerBound(records, agent);
    if (it == records.end() || it->agent != agent) {
        const unsigned index = (unsigned)(it - records.begin());
        if (records.Add(CharProfession{}) == 0xFFFFFFFFu)
            return;
        CharProfession* base = records.Ptr();
        memmove(base + index + 1, base + index, (records.Count() - 1 - index) * sizeof(CharProfession));
        it = base + index;
        *it = CharProfession{agent, 0, 0, 0, 0};
    }
    it->primary = primary;
    it->secondary = secondary;
    it->value = value;
    CharUiProfession record = {agent, primary, secondary};
    FrameBroadcastMessage(CHAR_UI_PROFESSION, (uintptr_t)&record, 0);
}

void OnProfessionSecondaryBits(uint32_t agent, uint32_t bits) {
    CharProfession* record = ProfessionFind(agent);
    if (!record) {
        LogMsg(LOG_SEVERITY_WARNING,
               "OnProfessionSecondaryBits (agent %d, secondaryBits %d): Agent not found in sort array", (int)agent,
               (int)bits);
        return;
    }
    record->secondaryBits = bits;
    CharUiProfession ui = {agent, bits, 0};
    FrameBroadcastMessage(CHAR_UI_PROFESSION_BITS, (uintptr_t)&ui, 0);
}

void ProfessionRemove(uint32_t agent) {
    TArray<CharProfession>& records = CharCliGetContext()->professionArray;
    if (CharProfession* record = ProfessionFind(agent))
        records.RemoveAt((unsigned)(record - records.begin()));
}

unsigned ProfessionHas(uint32_t agent, uint32_t profession) {
    const CharProfession* record = ProfessionFind(agent);
    return record && (record->primary == profession || record->secondary == profession);
}

uint32_t ProfessionGetPrimary(uint32_t agent) {
    const CharProfession* record = ProfessionFind(agent);
    return record ? record->primary : PROFESSION_NONE;
}

uint32_t CharCliGetSecondaryProfession(uint32_t agent) {
    const CharProfession* record = ProfessionFind(agent);
    return record ? record->secondary : PROFESSION_NONE;
}

uint32_t CharCliFindSkillEntry3(uint32_t agent) {
    const CharProfession* record = ProfessionFind(agent);
    return record ? record->secondaryBits : 0;
}

uint32_t ProfessionGetValue(uint32_t agent) {
    const CharProfession* record = ProfessionFind(agent);
    return record ? record->value : 0;
}

unsigned ProfessionGetChapter(uint32_t profession) {
    return profession < PROFESSION_NONE ? ConstCharGetProfessionChapter(profession) : 0;
}

// ---- message handlers ----

void CharCliOnProfessionBits(uint32_t agent, uint32_t value) { OnProfessionSecondaryBits(agent, value); }

void CharCliOnProfessionSet(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    ProfessionSet(agent, value, value2, value3 ? 1 : 0);
    // Attributes follow the professions (an agent without attributes has
    // nothing to revalidate).
    if (AttribHasState(agent))
        AttribRevalidate(agent);
}
