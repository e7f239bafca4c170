// Character value and progress messages: each stores what the server says
// about the player's own character in the context and, where the windows
// need to know, broadcasts it.  Tables by index (titles, title tiers,
// players) grow to the index up to their documented limits; an index past
// a limit is logged and dropped.  The skill-template message writes
// preferences: a value whose preference checks client values is clamped to
// its range first (with a log line when that changes it), so no server
// value reaches the preference store's own check.
#include "qv/char/cli/charclivalue.h"
#include "qv/char/cli/charclion.h"

#include "base/rtl/bitarray.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/pref/prapi.h"
#include "qv/pref/prconst.h"

namespace {

// The message carries no parameters, so listeners read the new number from the context; the store
// has to come before the broadcast. index is used unchecked, and the four handlers below pass the
// constants 0 to 3.
void CharValueSetFaction(unsigned index, uint32_t value, unsigned uiMsg) {
    CharCliGetContext()->factionValue[index] = value;
    FrameBroadcastMessage(uiMsg, 0, 0);
}

// pref indexes s_valueInfo without a range check, so pass only known preference ids, as the
// skill-template handler does.
void CharValueSetPref(unsigned pref, unsigned value) {
    const PrefValueInfo& info = s_valueInfo[pref];
    // Both conditions count: a preference without the client-check flag, or without a clamp
    // procedure, goes to PrefSetValue as received.
    if ((info.flags & PREF_VALUE_CLIENT_CHECK) && info.clampProc) {
        const unsigned clamped = info.clampProc(pref, value);
        if (clamped != value) {
            LogMsg(LOG_SEVERITY_WARNING, "CharCliOnSkillTemplatePrefs: preference %u value %u clamped to %u", pref,
                   value, clamped);
            value = clamped;
        }
    }
    PrefSetValue(pref, value);
}

}  // namespace

// Gives the tier at index, enlarging the list when needed: with 3 tiers, index 5 resizes it to 6.
// Index 4095 is the last one accepted; 4096 gives null, so callers must test the result. A later
// resize may move the entries, so don't keep the pointer across another call.
TitleTier* CharCliTitleTierGrow(CharClientContext* context, uint32_t index, const char* caller) {
    if (index >= CHAR_TITLE_TIER_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "%s: title tier %u refused: ids stay below %u", caller, index,
               (unsigned)CHAR_TITLE_TIER_LIMIT);
        return nullptr;
    }
    if (index >= context->titleTiers.size())
        context->titleTiers.resize((size_t)index + 1);
    return &context->titleTiers[index];
}

// ---- controlled character ----------------------------------------------------

void CharCliOnControlledValue(uint32_t value) {
    CharClientContext* context = CharCliGetContext();
    context->playerControlledValue = value;
    uint32_t copy = value;
    FrameBroadcastMessage(CHAR_UI_CONTROLLED_VALUE, (uintptr_t)&copy, 0);
}

void CharCliOnPlayerUiState(uint32_t value) {
    CharCliGetContext()->playerUiState = value;
}

void CharCliOnStoredValue(uint32_t) {}

void CharCliOnControlledName(const wchar_t* text) {
    // A null name is swapped for a literal, so Set never receives null.
    CharCliGetContext()->playerControlledName.Set(text ? text : L"");
}

// ---- factions, visibility, effect values -----------------------------------------

void CharCliOnFactionValueA(uint32_t value) {
    CharValueSetFaction(0, value, CHAR_UI_FACTION_A);
}

void CharCliOnFactionValueB(uint32_t value) {
    CharValueSetFaction(1, value, CHAR_UI_FACTION_B);
}

void CharCliOnFactionValueC(uint32_t value) {
    CharValueSetFaction(2, value, CHAR_UI_FACTION_C);
}

void CharCliOnFactionValueD(uint32_t value) {
    CharValueSetFaction(3, value, CHAR_UI_FACTION_D);
}

void CharCliOnVisibilityFlags(uint32_t value, uint32_t value2) {
    CharClientContext* context = CharCliGetContext();
    // value2 masks the bits to replace; old bits outside it survive. With statVisibility 0xC,
    // value 0x1 and value2 0x5, 0xC & ~0x5 leaves 0x8, and the OR with 0x1 gives 0x9. value itself
    // is not masked, so its bits outside value2 are set as well.
    context->statVisibility = value | (context->statVisibility & ~value2);
    const CharUiVisibility record = {value2, context->statVisibility};
    FrameBroadcastMessage(CHAR_UI_VISIBILITY, (uintptr_t)&record, 0);
}

void CharCliOnEffectsValues(uint32_t value, uint32_t value2) {
    CharClientContext* context = CharCliGetContext();
    context->effectValueA = value;
    context->effectValueB = value2;
    const CharUiEffectsValues record = {value, value2};
    FrameBroadcastMessage(CHAR_UI_EFFECTS_VALUES, (uintptr_t)&record, 0);
}

// ---- titles ----------------------------------------------------------------------

void CharCliOnTitleTierSet(uint32_t value, const uint32_t* pair, const wchar_t* text) {
    TitleTier* tier = CharCliTitleTierGrow(CharCliGetContext(), value, "CharCliOnTitleTierSet");
    if (!tier)
        return;
    tier->flags = pair[0];
    tier->rank = pair[1];
    tier->text.Set(text);
}

void CharCliOnTitleSet(uint32_t value, const uint32_t* record, const wchar_t* text, const wchar_t* text2) {
    TitleEntry* title = CharCliTitleGrow(CharCliGetContext(), value, "CharCliOnTitleSet");
    if (!title)
        return;
    // record must hold eight words: the title id, the value, then record[2] to record[7], which
    // fill words[0] to words[5].
    title->titleId = record[0];
    title->value = record[1];
    for (unsigned i = 0; i < 6; ++i)
        title->words[i] = record[2 + i];
    title->name.Set(text);
    title->description.Set(text2);
    // Sent last, once every field is in place, with the index itself rather than a pointer.
    FrameBroadcastMessage(CHAR_UI_TITLE, value, 0);
}

void CharCliOnTitleValue(uint32_t value, uint32_t value2) {
    CharClientContext* context = CharCliGetContext();
    // An update never creates a title: an index past the list, or an entry whose description is
    // absent, such as one made only by growth, is dropped without a log line. The size is tested
    // first so that no entry is read out of range.
    if (value >= context->titles.size() || context->titles[value].description.IsAbsent())
        return;
    context->titles[value].value = value2;
    FrameBroadcastMessage(CHAR_UI_TITLE, value, 0);
}

void CharCliOnPlayerTitle(uint32_t value, uint32_t value2) {
    PlayerEntry* player = CharCliPlayerGrow(CharCliGetContext(), value, "CharCliOnPlayerTitle");
    if (!player)
        return;
    player->titleValue = value2;
    const CharUiPlayerTitle record = {value, value2};
    FrameBroadcastMessage(CHAR_UI_PLAYER_TITLE, (uintptr_t)&record, 0);
}

// ---- progress bits ----------------------------------------------------------------

void CharCliOnProgressBits(uint32_t bytes, const uint32_t* values, uint32_t bytes2, const uint32_t* values2,
                           uint32_t bytes3, const uint32_t* values3, uint32_t bytes4, const uint32_t* values4,
                           uint32_t bytes5, const uint32_t* values5) {
    TBitArray* bits = CharCliGetContext()->progressBits;
    // Each count is in bytes and belongs to the pointer after it. All five arrays are written
    // before the single broadcast, so its listeners never see a mix of old and new.
    BitArraySetBytes(&bits[0], values, bytes);
    BitArraySetBytes(&bits[1], values2, bytes2);
    BitArraySetBytes(&bits[2], values3, bytes3);
    BitArraySetBytes(&bits[3], values4, bytes4);
    BitArraySetBytes(&bits[4], values5, bytes5);
    FrameBroadcastMessage(CHAR_UI_PROGRESS_BITS, 0, 0);
}

void CharCliOnProgressBitPair(uint32_t value, uint32_t value2) {
    TBitArray* bits = CharCliGetContext()->progressBits;
    // Bit 2 of value2 picks the arrays, 0 and 1 or 2 and 3; bit 0 then sets or clears the bit in
    // the first, and bit 1 in the second. With value2 5 it is set in array 2 and cleared in array
    // 3.
    TBitArray& first = bits[(value2 & 0x4) ? 2 : 0];
    TBitArray& second = bits[(value2 & 0x4) ? 3 : 1];
    if (value2 & 0x1)
        BitArraySet(&first, value);
    else
        BitArrayClear(&first, value);
    if (value2 & 0x2)
        BitArraySet(&second, value);
    else
        BitArrayClear(&second, value);
    FrameBroadcastMessage(CHAR_UI_PROGRESS_BITS, 0, 0);
}

void CharCliOnProgressBit(uint32_t value, uint32_t value2) {
    // This path can only set a bit; value2 is not stored and travels in the broadcast alone.
    BitArraySet(&CharCliGetContext()->progressBits[4], value);
    const CharUiProgressBit record = {value, value2};
    FrameBroadcastMessage(CHAR_UI_PROGRESS_BIT, (uintptr_t)&record, 0);
}

void CharCliOnMapTagBitsB(uint32_t bytes, const uint32_t* values) {
    BitArraySetBytes(&CharCliGetContext()->mapTagBitsB, values, bytes);
}

void CharCliOnMapTagBitB(uint32_t value, uint32_t value2, uint32_t value3) {
    BitArraySet(&CharCliGetContext()->mapTagBitsB, value);
    // entry and record are locals and record points at entry, so a listener must copy what it
    // wants to keep.
    const CharRecord8 entry = {{CHAR_COMPLETION_KIND_NOTICE, value2, 0, value3, 0, 0, 0, 0}};
    const CharUiCompletion record = {nullptr, 1, &entry, 0, 0};
    FrameBroadcastMessage(CHAR_UI_COMPLETION_TAG, (uintptr_t)&record, 0);
}

// ---- key values, value texts, notices -------------------------------------------------

void CharCliOnKeyValue(uint32_t agent, uint32_t value) {
    TArray<CharKeyValue>& pairs = CharCliGetContext()->keyValueArray;
    for (CharKeyValue& pair : pairs)
        if (pair.key == agent)
            pair.value = value;
    pairs.Add({agent, value});
    const CharKeyValue record = {agent, value};
    FrameBroadcastMessage(CHAR_UI_KEY_VALUE, (uintptr_t)&record, 0);
}

void CharCliOnValueTextAdd(const wchar_t* text, uint32_t value) {
    std::vector<CharValueText>& list = CharCliGetContext()->valueTextList;
    list.emplace_back();
    list.back().value = value;
    list.back().text.Set(text);
    const CharUiValueText record = {text, value};
    FrameBroadcastMessage(CHAR_UI_VALUE_TEXT_ADD, (uintptr_t)&record, 0);
}

void CharCliOnValueTextClear() {
    // Swapping with an empty vector releases the storage too, which clear() would keep.
    std::vector<CharValueText>().swap(CharCliGetContext()->valueTextList);
    FrameBroadcastMessage(CHAR_UI_VALUE_TEXT_CLEAR, 0, 0);
}

void CharCliOnStatusNotice() {
    const CharUiStatusNotice record = {0, 0, 1};
    FrameBroadcastMessage(CHAR_UI_STATUS_NOTICE, (uintptr_t)&record, 0);
}

// ---- preferences -------------------------------------------------------------------

void CharCliOnSkillTemplatePrefs(uint32_t agent, uint32_t value) {
    // Tested before anything is written: without loaded preferences, no value is stored and
    // neither broadcast goes out.
    if (!PrefIsInitialized()) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnSkillTemplatePrefs(%u, %u): the preferences are not loaded, dropped",
               agent, value);
        return;
    }
    CharValueSetPref(CHAR_PREF_TEMPLATE_VALUE, value);
    CharValueSetPref(CHAR_PREF_TEMPLATE_COUNT, CHAR_PREF_TEMPLATE_COUNT_VALUE);
    // The range includes its last id: 73 to 77, five flags.
    for (unsigned pref = CHAR_PREF_TEMPLATE_FLAG_FIRST; pref <= CHAR_PREF_TEMPLATE_FLAG_LAST; ++pref)
        PrefSetFlag(pref, 1);
    // Sent after the preferences are written, so a listener can read them; the parameter is value
    // as received, before any clamping.
    FrameBroadcastMessage(CHAR_UI_SKILL_TEMPLATE, value, 0);
    uint32_t copy = agent;
    FrameBroadcastMessage(CHAR_UI_SKILL_BAR, (uintptr_t)&copy, 0);
}
