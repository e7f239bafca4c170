// Skill bars and owned skills of the character client.
#include "qv/char/cli/charcliskill.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "engine/model/mdlpreload.h"
#include "qv/agentview/avapi.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/const/constfx.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"

namespace {

// The first two are map kinds as MissionCliGetMap gives them. SKILL_RECHARGE_HELD is a mark stored
// in rechargeEnd, where 0 means ready and other values are an end time in milliseconds.
// SKILL_ADRENALINE_SPEND is what the other skills of a bar lose when one is spent.
enum : uint32_t {
    SKILL_MAP_OUTPOST = 0,
    SKILL_MAP_GAME = 1,
    SKILL_RECHARGE_HELD = 0xFFFFFFFF,
    SKILL_ADRENALINE_SPEND = 25,
};

// Binary search, so the records must stay sorted by agent with one bar each; SkillBarLoad inserts
// at the right place to keep this. The pointer goes into the vector and is good only until a bar
// is inserted or erased.
HotKeyState* SkillBarFind(CharClientContext* context, uint32_t agent) {
    std::vector<HotKeyState>& bars = context->skillBarState.records;
    auto it = std::lower_bound(bars.begin(), bars.end(), agent,
                               [](const HotKeyState& bar, uint32_t key) { return bar.agent < key; });
    return it != bars.end() && it->agent == agent ? &*it : nullptr;
}

HotKeyState* SkillBarGet(uint32_t agent) { return SkillBarFind(CharCliGetContext(), agent); }

// For the operations' own callers: a bad hot key is an assertion, after which the caller backs
// out. Hot keys sent by the server are tested earlier, by SkillHotKeyFromServer, and only logged.
bool SkillHotKeyValid(unsigned hotKey, const char* expression) {
    if (hotKey < CHAR_SKILL_HOTKEYS)
        return true;
    AssertFail(expression, __FILE__, __LINE__);
    return false;
}

// The first hot key holding the skill copy, or -1.
int SkillBarFindCopy(const HotKeyState* bar, uint32_t skill, uint32_t copy) {
    for (int i = 0; i < (int)CHAR_SKILL_HOTKEYS; ++i)
        if (bar->hotKey[i].skillId == skill && bar->hotKey[i].skillCopy == copy)
            return i;
    return -1;
}

// The record lives on the stack, as in the two broadcasts below, so receivers must copy what they
// need before they return.
void SkillBroadcastAgent(unsigned msgId, uint32_t agent) {
    CharUiSkillAgent record = {agent};
    FrameBroadcastMessage(msgId, (uintptr_t)&record, 0);
}

void SkillBroadcastState(unsigned msgId, uint32_t agent, uint32_t skill, uint32_t copy, uint32_t value) {
    CharUiSkillState record = {agent, skill, copy, value};
    FrameBroadcastMessage(msgId, (uintptr_t)&record, 0);
}

void SkillBroadcastCopy(unsigned msgId, uint32_t skill, uint32_t copy, int32_t extra) {
    CharUiSkillCopy record = {skill, copy, extra};
    FrameBroadcastMessage(msgId, (uintptr_t)&record, 0);
}

// now + ms, moved past the two values that mean "ready" and "held".
uint32_t SkillRechargeEnd(uint32_t now, uint32_t ms) {
    uint32_t end = now + ms;
    // A loop, since the two marks are neighbours across the wrap: an end of 0xFFFFFFFF steps to 0
    // and then to 1. Without it a running recharge could read as held or ready.
    while (end == 0 || end == SKILL_RECHARGE_HELD)
        ++end;
    return end;
}

// Both adrenaline words of the hot key become 0, announced when the shown
// value changes.
void SkillHotKeyResetAdrenaline(uint32_t agent, CharHotKey* entry) {
    // Read before the words are cleared. Adrenaline gained but not yet published is dropped
    // without a broadcast, because the shown value was already 0.
    const bool shown = entry->adrenalineShown != 0;
    entry->adrenaline = 0;
    entry->adrenalineShown = 0;
    if (shown)
        SkillBroadcastAgent(CHAR_UI_SKILL_ADRENALINE, agent);
}

// The map kind is written in both cases, since the editing calls return it as their refusal. A
// refusal is thus never 0: kind 0 is the outpost, where editing is allowed.
bool SkillEditAllowed(uint32_t* mapKind) {
    *mapKind = MissionCliGetMap();
    return *mapKind == SKILL_MAP_OUTPOST || (CharCliGetContext()->clientFlags & CHAR_CLIENT_FLAG_SYNTH);
}

// Orders by skill, then by copy, so that SkillBarLoad can look up an exact copy in its sorted old
// bar.
bool SkillHotKeyLess(const CharHotKey& a, const CharHotKey& b) {
    return a.skillId != b.skillId ? a.skillId < b.skillId : a.skillCopy < b.skillCopy;
}

// A null result does not mean that the skill is not owned: a single copy may be held by the owned
// bit alone. SkillCopiesGet combines the two.
CharSkillCount* SkillCountFind(CharSkillCopies* copies, uint32_t skill) {
    std::vector<CharSkillCount>& counts = copies->m_inventoryCountSortArray;
    auto it = std::lower_bound(counts.begin(), counts.end(), skill,
                               [](const CharSkillCount& c, uint32_t key) { return c.skill < key; });
    return it != counts.end() && it->skill == skill ? &*it : nullptr;
}

// Overwrites the count or inserts at the lower bound, which keeps one record per skill in
// ascending order; the binary searches here depend on that.
void SkillCountSet(CharSkillCopies* copies, uint32_t skill, uint32_t count) {
    std::vector<CharSkillCount>& counts = copies->m_inventoryCountSortArray;
    auto it = std::lower_bound(counts.begin(), counts.end(), skill,
                               [](const CharSkillCount& c, uint32_t key) { return c.skill < key; });
    if (it != counts.end() && it->skill == skill)
        it->copies = count;
    else
        counts.insert(it, CharSkillCount{skill, count});
}

void SkillCountRemove(CharSkillCopies* copies, uint32_t skill) {
    std::vector<CharSkillCount>& counts = copies->m_inventoryCountSortArray;
    auto it = std::lower_bound(counts.begin(), counts.end(), skill,
                               [](const CharSkillCount& c, uint32_t key) { return c.skill < key; });
    if (it != counts.end() && it->skill == skill)
        counts.erase(it);
}

}  // namespace

// ---- skill bar ----

void SkillPreloadEffects(uint32_t skill) {
    if (skill >= SKILLS) {
        LogMsg(LOG_SEVERITY_WARNING, "SkillPreloadEffects(%u): no such skill", skill);
        return;
    }
    const ConstSkill* record = ConstSkillGet(skill);
    // Loads the models of the skill's effects ahead of use. Ids from SKILL_EFFECT_NONE up are
    // unused places and must not reach ConstEffectGet; an effect with file id 0 has no model to
    // load.
    for (uint32_t effect : record->effects) {
        if (effect >= SKILL_EFFECT_NONE)
            continue;
        const uint32_t fileId = ConstEffectGet(effect)->fileId;
        if (!fileId)
            continue;
        wchar_t path[8];
        ArchiveFileIdToPath(fileId, path);
        if (path[0])
            ModelPreload(path);
    }
}

// With create set, the bar is made if needed and starts fresh. Without it only an existing bar is
// reloaded, and a skill copy that was already on it keeps its recharge and adrenaline even if it
// moves to another hot key.
void SkillBarLoad(uint32_t agent, unsigned count, const uint32_t* skills, const uint32_t* copies, bool create) {
    CharClientContext* context = CharCliGetContext();
    std::vector<HotKeyState>& bars = context->skillBarState.records;
    auto it = std::lower_bound(bars.begin(), bars.end(), agent,
                               [](const HotKeyState& bar, uint32_t key) { return bar.agent < key; });
    const bool found = it != bars.end() && it->agent == agent;
    if (!found) {
        if (!create)
            return;
        // Inserting at the lower bound keeps the bars sorted by agent. The iterator is taken anew
        // because the insertion can move the storage, which is also why the bar pointer is formed
        // only afterwards.
        it = bars.insert(it, HotKeyState());
        it->agent = agent;
    }
    HotKeyState* bar = &*it;

    CharHotKey kept[CHAR_SKILL_HOTKEYS];
    const bool keep = !create;
    if (keep) {
        // The old hot keys have to be saved before the memset below wipes them; they are sorted
        // for the binary search in the loop.
        memcpy(kept, bar->hotKey, sizeof(kept));
        std::sort(kept, kept + CHAR_SKILL_HOTKEYS, SkillHotKeyLess);
    }

    bar->activeHotKey = CHAR_SKILL_NO_HOTKEY;
    bar->hotKeyFlags = 0;
    memset(bar->hotKey, 0, sizeof(bar->hotKey));
    const bool game = MissionCliGetMap() == SKILL_MAP_GAME;
    // Hot keys past the count stay zeroed, that is, empty; entries past the eighth are ignored.
    const unsigned n = std::min(count, (unsigned)CHAR_SKILL_HOTKEYS);
    for (unsigned i = 0; i < n; ++i) {
        CharHotKey* entry = &bar->hotKey[i];
        entry->skillId = skills[i];
        entry->skillCopy = copies[i];
        if (keep) {
            // Skill 40 copy 0, recharging on hot key 2 and now loaded on hot key 5, finds its old
            // entry and takes it over whole. A match needs both skill and copy, as the lower bound
            // may land on a neighbour.
            const CharHotKey* match = std::lower_bound(kept, kept + CHAR_SKILL_HOTKEYS, *entry, SkillHotKeyLess);
            if (match != kept + CHAR_SKILL_HOTKEYS && match->skillId == entry->skillId &&
                match->skillCopy == entry->skillCopy)
                *entry = *match;
        }
        if (game)
            SkillPreloadEffects(entry->skillId);
    }
    SkillBroadcastAgent(CHAR_UI_SKILL_BAR, agent);
}

// Returns the map kind when editing is refused, else 0, which also covers a missing bar or a bad
// hot key. The change is sent and then made locally at once, without waiting for the server.
uint32_t SkillBarSetHotKey(uint32_t agent, unsigned hotKey, uint32_t skill, uint32_t copy) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || !SkillHotKeyValid(hotKey, "hotKey < arrsize(hotKeyState->hotKey)"))
        return 0;
    uint32_t mapKind;
    if (!SkillEditAllowed(&mapKind))
        return mapKind;
    CharMsgSendSkillBarSet(agent, hotKey, skill, copy);
    CharHotKey* entry = &bar->hotKey[hotKey];
    // The new skill starts ready and without adrenaline; nothing of the former skill on this hot
    // key carries over.
    memset(entry, 0, sizeof(*entry));
    entry->skillId = skill;
    entry->skillCopy = copy;
    // The flag belonged to the skill that was replaced, so only this hot key's bit is cleared.
    bar->hotKeyFlags &= ~(1u << hotKey);
    SkillBroadcastAgent(CHAR_UI_SKILL_BAR, agent);
    return 0;
}

// The message carries skill ids only, so copy numbers are worked out here. All eight hot keys are
// rewritten: those past the given count become empty, and flags, recharges and adrenaline are
// cleared.
uint32_t SkillBarSetAll(uint32_t agent, unsigned count, const uint32_t* skills) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return 0;
    uint32_t mapKind;
    if (!SkillEditAllowed(&mapKind))
        return mapKind;
    const unsigned n = std::min(count, (unsigned)CHAR_SKILL_HOTKEYS);
    CharMsgSendSkillBarLoad(agent, n, skills);
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
        CharHotKey* entry = &bar->hotKey[i];
        memset(entry, 0, sizeof(*entry));
        if (i >= n)
            continue;
        entry->skillId = skills[i];
        // The copy number is how many earlier hot keys hold the same skill: skills 7, 9, 7 get
        // copies 0, 0, 1.
        for (unsigned j = 0; j < i; ++j)
            if (skills[j] == skills[i])
                ++entry->skillCopy;
    }
    bar->hotKeyFlags = 0;
    SkillBroadcastAgent(CHAR_UI_SKILL_BAR, agent);
    return 0;
}

void SkillBarSwapHotKeys(uint32_t agent, unsigned hotKey1, unsigned hotKey2) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || !SkillHotKeyValid(hotKey1, "hotKey1 < arrsize(hotKeyState->hotKey)") ||
        !SkillHotKeyValid(hotKey2, "hotKey2 < arrsize(hotKeyState->hotKey)"))
        return;
    CharHotKey* a = &bar->hotKey[hotKey1];
    CharHotKey* b = &bar->hotKey[hotKey2];
    // Two filled hot keys are sent as a swap, and one filled with one empty as a move to the empty
    // place. Two empty ones send nothing. The messages must be built before the entries change
    // places.
    if (a->skillId && b->skillId)
        CharMsgSendSkillBarSwap(agent, a->skillId, a->skillCopy, b->skillId, b->skillCopy);
    else if (a->skillId)
        CharMsgSendSkillBarMove(agent, a->skillId, a->skillCopy, hotKey2);
    else if (b->skillId)
        CharMsgSendSkillBarMove(agent, b->skillId, b->skillCopy, hotKey1);
    // Whole entries change places, so recharge and adrenaline travel with the skill.
    std::swap(*a, *b);
    // Flags are kept per hot key outside the entries and have to be exchanged separately. Swapping
    // hot keys 0 and 3 turns flags 0001 into 1000: both bits are read, both cleared, then each is
    // set at the other's place.
    const uint32_t bit1 = (bar->hotKeyFlags >> hotKey1) & 1, bit2 = (bar->hotKeyFlags >> hotKey2) & 1;
    bar->hotKeyFlags &= ~((1u << hotKey1) | (1u << hotKey2));
    bar->hotKeyFlags |= (bit2 << hotKey1) | (bit1 << hotKey2);
    SkillBroadcastAgent(CHAR_UI_SKILL_BAR, agent);
}

// The server's counterpart of SkillBarSetHotKey: no map check and no message back. In a game map
// the effects are preloaded, since the skill may be used straight away.
void SkillBarSetHotKeyFromServer(uint32_t agent, unsigned hotKey, uint32_t skill, uint32_t copy) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || !SkillHotKeyValid(hotKey, "hotKey < arrsize(hotKeyState->hotKey)"))
        return;
    CharHotKey* entry = &bar->hotKey[hotKey];
    memset(entry, 0, sizeof(*entry));
    entry->skillId = skill;
    entry->skillCopy = copy;
    if (MissionCliGetMap() == SKILL_MAP_GAME)
        SkillPreloadEffects(skill);
    SkillBroadcastAgent(CHAR_UI_SKILL_BAR, agent);
}

// Puts the target skill, as copy 0, where the given source copy was, and closes the gap in the
// copy numbers. SkillCopiesReplace calls this for the controlled character once the owned skills
// are updated.
void SkillBarReplaceSkill(uint32_t agent, uint32_t targetSkill, uint32_t sourceSkill, int sourceSkillCopy) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    if (targetSkill == sourceSkill) {
        AssertFail("targetSkill != sourceSkill", __FILE__, __LINE__);
        return;
    }
    if (sourceSkillCopy < 0) {
        AssertFail("sourceSkillCopy >= 0", __FILE__, __LINE__);
        return;
    }
    for (CharHotKey& entry : bar->hotKey) {
        if (entry.skillId != sourceSkill)
            continue;
        if (entry.skillCopy == (uint32_t)sourceSkillCopy) {
            memset(&entry, 0, sizeof(entry));
            entry.skillId = targetSkill;
        } else if (entry.skillCopy > (uint32_t)sourceSkillCopy) {
            // Copies above the replaced one move down by one. With copies 0, 1 and 2 on the bar
            // and copy 1 replaced, copy 0 stays, copy 1 becomes the target skill and copy 2
            // becomes copy 1, in step with the lower owned count.
            --entry.skillCopy;
        }
    }
    SkillPreloadEffects(targetSkill);
    SkillBroadcastAgent(CHAR_UI_SKILL_BAR, agent);
}

// Only asks the server: the message goes out in a game map alone, and neither recharge nor
// adrenaline changes here. Those follow from the server's own messages.
uint32_t SkillBarUseHotKey(uint32_t agent, unsigned hotKey) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || !SkillHotKeyValid(hotKey, "hotKey < arrsize(hotKeyState->hotKey)"))
        return 0;
    const uint32_t mapKind = MissionCliGetMap();
    if (mapKind != SKILL_MAP_GAME)
        return mapKind;
    CharMsgSendUseSkill(agent, bar->hotKey[hotKey].skillId, bar->hotKey[hotKey].skillCopy);
    return 0;
}

uint32_t SkillBarUseHotKeyOnTarget(uint32_t agent, unsigned hotKey, uint32_t target) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || !SkillHotKeyValid(hotKey, "hotKey < arrsize(hotKeyState->hotKey)"))
        return 0;
    const uint32_t mapKind = MissionCliGetMap();
    if (mapKind != SKILL_MAP_GAME)
        return mapKind;
    CharMsgSendUseSkillOnTarget(agent, bar->hotKey[hotKey].skillId, bar->hotKey[hotKey].skillCopy, target);
    return 0;
}

// Raises only the stored adrenaline. The shown value follows in SkillBarPublishAdrenaline, which
// is handed to AgentViewRunAfterActions, so until then the two words may differ.
void SkillBarAddAdrenaline(uint32_t agent, uint32_t amount) {
    CharClientContext* context = CharCliGetContext();
    HotKeyState* bar = SkillBarFind(context, agent);
    if (!bar)
        return;
    bool changed = false;
    for (CharHotKey& entry : bar->hotKey) {
        // A recharging skill gains nothing, and rechargeEnd counts as recharging until it is set
        // back to 0, even once its time has passed. The SKILLS test guards the lookup below.
        if (entry.rechargeEnd || !entry.skillId || entry.skillId >= SKILLS)
            continue;
        const uint32_t cost = ConstSkillGet(entry.skillId)->adrenaline;
        if (!cost)
            continue;
        // The sum is taken in 64 bits so that a large amount cannot wrap, then capped at the
        // skill's cost: 90 stored plus 25 with a cost of 100 gives 100.
        const uint64_t sum = (uint64_t)entry.adrenaline + amount;
        const uint32_t value = sum < cost ? (uint32_t)sum : cost;
        if (value != entry.adrenaline) {
            entry.adrenaline = value;
            changed = true;
        }
    }
    if (!changed)
        return;
    CharUiSkillAdrenalineGain record = {agent, 25.0f};
    FrameBroadcastMessage(CHAR_UI_SKILL_ADRENALINE_GAIN, (uintptr_t)&record, 0);
    // One entry per call that changed something, paired with the one publish run scheduled below.
    // The same agent may be queued several times.
    context->skillAdrenalineUpdateArray.Add(agent);
    AgentViewRunAfterActions(SkillBarPublishAdrenaline);
}

// Handles one agent per run, oldest first, which matches the one entry that SkillBarAddAdrenaline
// queues for each run. An empty queue means that this pairing was broken.
void SkillBarPublishAdrenaline() {
    CharClientContext* context = CharCliGetContext();
    TArray<uint32_t>& pending = context->skillAdrenalineUpdateArray;
    if (!pending.Count()) {
        AssertFail("context->skillAdrenalineUpdateArray.Count()", __FILE__, __LINE__);
        return;
    }
    const uint32_t agent = pending.Ptr()[0];
    // Taken off before the bar is looked up, so an agent whose bar was removed in the meantime
    // does not block the ones queued behind it.
    pending.RemoveAt(0);
    HotKeyState* bar = SkillBarFind(context, agent);
    if (!bar)
        return;
    for (CharHotKey& entry : bar->hotKey)
        entry.adrenalineShown = entry.adrenaline;
    SkillBroadcastAgent(CHAR_UI_SKILL_ADRENALINE, agent);
}

void SkillBarClearAdrenaline(uint32_t agent) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    for (CharHotKey& entry : bar->hotKey)
        entry.adrenaline = entry.adrenalineShown = 0;
    SkillBroadcastAgent(CHAR_UI_SKILL_ADRENALINE, agent);
}

// Sets stored and shown value together, so it takes effect at once instead of waiting for a
// publish run. A skill copy that is not on the bar is ignored.
void SkillBarSetAdrenaline(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t value) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    const int hotKey = SkillBarFindCopy(bar, skill, copy);
    if (hotKey < 0)
        return;
    bar->hotKey[hotKey].adrenaline = bar->hotKey[hotKey].adrenalineShown = value;
    SkillBroadcastAgent(CHAR_UI_SKILL_ADRENALINE, agent);
}

// The used copy drops to 0 and each other skill on the bar loses 25, stopping at 0: 60 becomes 35,
// 20 becomes 0. Another copy of the same skill counts as another skill.
void SkillBarSpendAdrenaline(uint32_t agent, uint32_t skill, uint32_t copy) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    if (!skill) {
        AssertFail("skill", __FILE__, __LINE__);
        return;
    }
    for (CharHotKey& entry : bar->hotKey) {
        if (!entry.skillId)
            continue;
        if (entry.skillId == skill && entry.skillCopy == copy) {
            entry.adrenaline = entry.adrenalineShown = 0;
            continue;
        }
        // Compared before subtracting, because the words are unsigned and would wrap below 0. The
        // shown value is lowered on its own, as it may still lag behind the stored one.
        entry.adrenaline = entry.adrenaline > SKILL_ADRENALINE_SPEND ? entry.adrenaline - SKILL_ADRENALINE_SPEND : 0;
        entry.adrenalineShown =
            entry.adrenalineShown > SKILL_ADRENALINE_SPEND ? entry.adrenalineShown - SKILL_ADRENALINE_SPEND : 0;
    }
    SkillBroadcastAgent(CHAR_UI_SKILL_ADRENALINE, agent);
}

void SkillBarStartRecharge(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t seconds) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    const int hotKey = SkillBarFindCopy(bar, skill, copy);
    if (hotKey < 0)
        return;
    CharHotKey* entry = &bar->hotKey[hotKey];
    SkillHotKeyResetAdrenaline(agent, entry);
    // Zero seconds means ready at once and has to store 0 itself; passed through SkillRechargeEnd
    // it would give a current time, which reads as still recharging.
    entry->rechargeEnd = seconds ? SkillRechargeEnd(TimeGetMs(), seconds * 1000u) : 0;
    CharUiSkillRecharge record = {agent, skill, copy, (float)seconds, (float)seconds};
    FrameBroadcastMessage(CHAR_UI_SKILL_RECHARGE, (uintptr_t)&record, 0);
}

// Takes the time left as a fraction of a second, with the full duration passed on to the windows
// beside it. Unlike SkillBarStartRecharge it leaves the adrenaline alone.
void SkillBarStartRechargeExact(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t full, float seconds) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    const int hotKey = SkillBarFindCopy(bar, skill, copy);
    if (hotKey < 0)
        return;
    CharHotKey* entry = &bar->hotKey[hotKey];
    if (seconds == 0.0f) {
        entry->rechargeEnd = 0;
    } else {
        // A negative or non-finite time from the server ends at once.
        const double ms = seconds > 0.0f && seconds < 4.0e6f ? floor((double)seconds * 1000.0 + 0.5) : 0.0;
        // Rounded to the nearest millisecond: 0.0625 s is 62.5 ms and becomes 63. The bound of
        // 4.0e6 seconds keeps the product below 2^32, so the conversion is defined; NaN fails both
        // comparisons and takes the 0 branch.
        entry->rechargeEnd = SkillRechargeEnd(TimeGetMs(), (uint32_t)ms);
    }
    CharUiSkillRecharge record = {agent, skill, copy, (float)full, seconds};
    FrameBroadcastMessage(CHAR_UI_SKILL_RECHARGE, (uintptr_t)&record, 0);
}

// Recharge with no end time: the mark stays until a clear, a new recharge or a reset of the hot
// key replaces it. The windows are given infinity for both durations.
void SkillBarHoldRecharge(uint32_t agent, uint32_t skill, uint32_t copy) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    const int hotKey = SkillBarFindCopy(bar, skill, copy);
    if (hotKey < 0)
        return;
    CharHotKey* entry = &bar->hotKey[hotKey];
    SkillHotKeyResetAdrenaline(agent, entry);
    entry->rechargeEnd = SKILL_RECHARGE_HELD;
    CharUiSkillRecharge record = {agent, skill, copy, INFINITY, INFINITY};
    FrameBroadcastMessage(CHAR_UI_SKILL_RECHARGE, (uintptr_t)&record, 0);
}

// Makes the skill ready without a broadcast; SkillBarGetRechargeLeft gives 0 from here on, and the
// skill can gain adrenaline again.
void SkillBarClearRecharge(uint32_t agent, uint32_t skill, uint32_t copy) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    const int hotKey = SkillBarFindCopy(bar, skill, copy);
    if (hotKey >= 0)
        bar->hotKey[hotKey].rechargeEnd = 0;
}

// Milliseconds left: 0 when ready, 0x7FFFFFFF when held, and otherwise at least 1.
uint32_t SkillBarGetRechargeLeft(uint32_t agent, unsigned hotKey) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || !SkillHotKeyValid(hotKey, "hotKey < arrsize(hotKeyState->hotKey)"))
        return 0;
    const uint32_t end = bar->hotKey[hotKey].rechargeEnd;
    if (!end)
        return 0;
    if (end == SKILL_RECHARGE_HELD)
        return 0x7FFFFFFF;
    // The signed difference stays right when the millisecond clock wraps: an end of 100 at time
    // 0xFFFFFF9C gives 200.
    const int32_t left = (int32_t)(end - TimeGetMs());
    // A recharge whose time has run out still reports 1, since the skill is ready only when
    // rechargeEnd is set to 0, as the server's clear message does.
    return left > 0 ? (uint32_t)left : 1;
}

void SkillBarSetFlag(uint32_t agent, unsigned hotKey, uint32_t value) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || !SkillHotKeyValid(hotKey, "hotKey < arrsize(hotKeyState->hotKey)"))
        return;
    if (value)
        bar->hotKeyFlags |= 1u << hotKey;
    else
        bar->hotKeyFlags &= ~(1u << hotKey);
    CharUiSkillBarFlag record = {agent, hotKey, value};
    FrameBroadcastMessage(CHAR_UI_SKILL_BAR_FLAG, (uintptr_t)&record, 0);
}

// Replaces all flags but announces only the hot keys that differ. Going from 0011 to 0110 reports
// hot key 0 as off and hot key 2 as on, and says nothing of hot key 1.
void SkillBarSetFlags(uint32_t agent, uint32_t bits) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    const uint32_t changed = bar->hotKeyFlags ^ bits;
    bar->hotKeyFlags = bits;
    for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
        if (!(changed & (1u << i)))
            continue;
        CharUiSkillBarFlag record = {agent, i, (bits >> i) & 1};
        FrameBroadcastMessage(CHAR_UI_SKILL_BAR_FLAG, (uintptr_t)&record, 0);
    }
}

// A bar has at most one active hot key. The former one is announced as off before the new one as
// on, so receivers do not see two at once. A skill that is not on the bar, or is already active,
// changes nothing.
void SkillBarSetActive(uint32_t agent, uint32_t skill, uint32_t copy) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    const int hotKey = SkillBarFindCopy(bar, skill, copy);
    if (hotKey < 0 || bar->activeHotKey == (uint32_t)hotKey)
        return;
    if (bar->activeHotKey < CHAR_SKILL_HOTKEYS) {
        const CharHotKey& old = bar->hotKey[bar->activeHotKey];
        SkillBroadcastState(CHAR_UI_SKILL_ACTIVE, agent, old.skillId, old.skillCopy, 0);
    }
    bar->activeHotKey = (uint32_t)hotKey;
    SkillBroadcastState(CHAR_UI_SKILL_ACTIVE, agent, skill, copy, 1);
}

// An activeHotKey at or past the number of hot keys means that none is active, so a second clear
// sends nothing.
void SkillBarClearActive(uint32_t agent) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || bar->activeHotKey >= CHAR_SKILL_HOTKEYS)
        return;
    const CharHotKey& old = bar->hotKey[bar->activeHotKey];
    bar->activeHotKey = CHAR_SKILL_NO_HOTKEY;
    SkillBroadcastState(CHAR_UI_SKILL_ACTIVE, agent, old.skillId, old.skillCopy, 0);
}

// Counts overlapping uses of one skill copy and announces only the first; SkillBarRemovePending
// announces only the end of the last. Two adds and two removes thus give one broadcast of 1 and
// one of 0.
void SkillBarAddPending(uint32_t agent, uint32_t skill, uint32_t copy) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    // Skill in the high half, copy in the low half: skill 5 copy 1 is 0x50001. Both must fit 16
    // bits for keys to stay distinct, and the same packing is used wherever pendingUses is
    // searched.
    const uint32_t key = skill << 16 | copy;
    auto it = std::lower_bound(bar->pendingUses.begin(), bar->pendingUses.end(), key,
                               [](const CharPendingUse& p, uint32_t k) { return p.key < k; });
    if (it != bar->pendingUses.end() && it->key == key) {
        ++it->refCount;
        return;
    }
    // Inserted at the lower bound, because the searches need the uses sorted by key.
    bar->pendingUses.insert(it, CharPendingUse{key, 1});
    SkillBroadcastState(CHAR_UI_SKILL_PENDING, agent, skill, copy, 1);
}

void SkillBarRemovePending(uint32_t agent, uint32_t skill, uint32_t copy) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar)
        return;
    const uint32_t key = skill << 16 | copy;
    auto it = std::lower_bound(bar->pendingUses.begin(), bar->pendingUses.end(), key,
                               [](const CharPendingUse& p, uint32_t k) { return p.key < k; });
    if (it == bar->pendingUses.end() || it->key != key) {
        LogMsg(LOG_SEVERITY_WARNING, "Pending skill %u copy %d not found", skill, (int)copy);
        return;
    }
    // A stored use has a count of at least 1. Should it be 0, the record is dropped here, before
    // the decrement could wrap it to a huge count.
    if (!it->refCount) {
        AssertFail("pending->refCount", __FILE__, __LINE__);
        bar->pendingUses.erase(it);
        return;
    }
    if (--it->refCount)
        return;
    bar->pendingUses.erase(it);
    SkillBroadcastState(CHAR_UI_SKILL_PENDING, agent, skill, copy, 0);
}

// Erasing shifts the bars behind it, so pointers from SkillBarFind or CharCliGetHotKeyEntry must
// not be held across this call.
void SkillBarRemove(uint32_t agent) {
    CharClientContext* context = CharCliGetContext();
    std::vector<HotKeyState>& bars = context->skillBarState.records;
    if (HotKeyState* bar = SkillBarFind(context, agent))
        bars.erase(bars.begin() + (bar - bars.data()));
}

// ---- owned skills ----

void SkillCopiesSetOwnedBits(unsigned wordCount, const uint32_t* words) {
    TBitArray& owned = CharCliGetContext()->skillCopies.ownedSkills;
    owned.Set(reinterpret_cast<const unsigned*>(words), wordCount);
    BitArrayTrim(&owned, owned.Count());
    FrameBroadcastMessage(CHAR_UI_SKILL_OWNED, 0, 0);
}

void SkillCopiesSetDataBlock(unsigned bytes, const void* data) {
    CharCliGetContext()->skillCopies.skillDataBlock.Set(static_cast<const uint8_t*>(data), bytes);
}

// Copies is the new total, not an amount to add: it replaces the stored count. The broadcast names
// the highest copy number, so a total of 3 announces copy 2.
void SkillCopiesAdd(uint32_t skill, uint32_t copies) {
    if (!copies) {
        AssertFail("copies", __FILE__, __LINE__);
        return;
    }
    CharSkillCopies* owned = &CharCliGetContext()->skillCopies;
    BitArraySet(&owned->ownedSkills, skill);
    SkillCountSet(owned, skill, copies);
    SkillBroadcastCopy(CHAR_UI_SKILL_COPY_ADD, skill, copies - 1, -1);
}

// Sets the total without a broadcast. Zero clears the bit and the count, one keeps the bit alone,
// and more than one also stores a count.
void SkillCopiesSet(uint32_t skill, uint32_t copies) {
    CharSkillCopies* owned = &CharCliGetContext()->skillCopies;
    if (copies)
        BitArraySet(&owned->ownedSkills, skill);
    else
        BitArrayClear(&owned->ownedSkills, skill);
    if (copies > 1)
        SkillCountSet(owned, skill, copies);
    else
        SkillCountRemove(owned, skill);
}

void SkillCopiesRemove(uint32_t skill) {
    CharSkillCopies* owned = &CharCliGetContext()->skillCopies;
    // Read first: once the owned bit is cleared, SkillCopiesGet gives 0 and no copy would be
    // announced.
    const uint32_t copies = SkillCopiesGet(skill);
    BitArrayClear(&owned->ownedSkills, skill);
    SkillCountRemove(owned, skill);
    // Counts down from the highest copy: a skill owned three times announces copies 2, 1 and 0.
    // The test before the decrement ends the loop cleanly for 0 copies as well.
    for (uint32_t copy = copies; copy-- > 0;)
        SkillBroadcastCopy(CHAR_UI_SKILL_COPY_REMOVE, skill, copy, 0);
}

// Trades one copy of the source skill for the target skill, in the owned bits, the counts and the
// controlled character's bar. All checks come before the first change, so a refusal leaves
// everything as it was.
void SkillCopiesReplace(uint32_t targetSkill, uint32_t sourceSkill, int sourceSkillCopy) {
    CharSkillCopies* owned = &CharCliGetContext()->skillCopies;
    // The server names every value here: a broken message is refused whole.
    if (targetSkill == sourceSkill || sourceSkillCopy < 0) {
        LogMsg(LOG_SEVERITY_WARNING, "SkillCopiesReplace(%u, %u, %d): not a replacement", targetSkill, sourceSkill,
               sourceSkillCopy);
        return;
    }
    if (SkillCountFind(owned, targetSkill)) {
        LogMsg(LOG_SEVERITY_WARNING, "SkillCopiesReplace(%u, %u, %d): the target is owned more than once",
               targetSkill, sourceSkill, sourceSkillCopy);
        return;
    }
    const uint32_t copies = SkillCopiesGet(sourceSkill);
    // Copy numbers run from 0 to copies - 1. This also refuses a source that is not owned, whose
    // count is 0, so at least one copy is left to take below.
    if ((unsigned)sourceSkillCopy >= copies) {
        LogMsg(LOG_SEVERITY_WARNING, "SkillCopiesReplace(%u, %u, %d): the source owns %u copies", targetSkill,
               sourceSkill, sourceSkillCopy, copies);
        return;
    }
    BitArraySet(&owned->ownedSkills, targetSkill);
    SkillBroadcastCopy(CHAR_UI_SKILL_COPY_ADD, targetSkill, 0, -1);
    if (copies == 1) {
        SkillCountRemove(owned, sourceSkill);
        BitArrayClear(&owned->ownedSkills, sourceSkill);
    } else if (copies == 2) {
        SkillCountRemove(owned, sourceSkill);     // one copy left: the bit alone
    } else {
        // With three copies or more the count goes down by one: 3 becomes 2.
        SkillCountSet(owned, sourceSkill, copies - 1);
    }
    SkillBroadcastCopy(CHAR_UI_SKILL_COPY_REMOVE, sourceSkill, (uint32_t)sourceSkillCopy, 0);
    // Last, so that the bar's copy numbers are closed up against owned counts that are already
    // final.
    SkillBarReplaceSkill(CharCliAgentGetControlled(), targetSkill, sourceSkill, sourceSkillCopy);
}

// Gives the next owned skill at or after the cursor with its number of copies, and moves the
// cursor just past it. At the end it returns 0 with both outputs 0 and leaves the cursor alone.
unsigned SkillCopiesEnum(unsigned* cursor, uint32_t* skill, uint32_t* copies) {
    const TBitArray& owned = CharCliGetContext()->skillCopies.ownedSkills;
    const unsigned word = *cursor / 32;
    // The mask hides the bits below the cursor in its own word: cursor 37 starts at word 1 without
    // bits 0-4. The word is checked against the array first, so a cursor past the end simply
    // finishes.
    const int bit = word < owned.Count() ? BitArrayFindFirstSet(&owned, word, ~0u << (*cursor % 32)) : -1;
    if (bit < 0) {
        *skill = 0;
        *copies = 0;
        return 0;
    }
    *skill = (uint32_t)bit;
    *copies = SkillCopiesGet(*skill);
    // Skill 0 stands for an empty hot key and is not expected among the owned bits.
    ASSERT(*skill);
    ASSERT(*copies);
    *cursor = *skill + 1;
    return 1;
}

// The bit decides whether the skill is owned; a count record matters only when the bit is set. An
// owned skill without a record has one copy.
uint32_t SkillCopiesGet(uint32_t skill) {
    CharSkillCopies* owned = &CharCliGetContext()->skillCopies;
    if (!BitArrayTest(&owned->ownedSkills, skill))
        return 0;
    const CharSkillCount* count = SkillCountFind(owned, skill);
    return count ? count->copies : 1;
}

// ---- read side ----

const CharHotKey* CharCliGetHotKeyEntry(uint32_t agent, unsigned hotKey) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || !SkillHotKeyValid(hotKey, "hotKey < arrsize(hotKeyState->hotKey)"))
        return nullptr;
    return &bar->hotKey[hotKey];
}

unsigned CharCliIsSkillBarFlagSet(uint32_t agent, unsigned hotKey) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || !SkillHotKeyValid(hotKey, "hotKey < arrsize(hotKeyState->hotKey)"))
        return 0;
    return (bar->hotKeyFlags >> hotKey) & 1;
}

// Tells whether the skill copy on the hot key has a pending use, by building the key that
// SkillBarAddPending stores. It returns 1 or 0, not an entry.
unsigned CharCliGetSkillBarEntry(uint32_t agent, unsigned hotKey) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || !SkillHotKeyValid(hotKey, "hotKeyIndex < arrsize(hotKeyState->hotKey)"))
        return 0;
    const uint32_t key = bar->hotKey[hotKey].skillId << 16 | bar->hotKey[hotKey].skillCopy;
    auto it = std::lower_bound(bar->pendingUses.begin(), bar->pendingUses.end(), key,
                               [](const CharPendingUse& p, uint32_t k) { return p.key < k; });
    return it != bar->pendingUses.end() && it->key == key;
}

// Tells whether this is the bar's active hot key, as set by SkillBarSetActive; a filled but
// inactive hot key gives 0.
unsigned CharCliIsSkillEquipped(uint32_t agent, unsigned hotKey) {
    HotKeyState* bar = SkillBarGet(agent);
    if (!bar || !SkillHotKeyValid(hotKey, "hotKey < arrsize(hotKeyState->hotKey)"))
        return 0;
    return bar->activeHotKey == hotKey;
}

unsigned CharCliIsHotKeyQueued(uint32_t agent, unsigned hotKey) { return CharCliIsSkillEquipped(agent, hotKey); }

// Returns the recharge time left in milliseconds, not a skill id; CharCliGetSkillBarSlot gives the
// skill.
uint32_t CharCliGetHotKeySkill(uint32_t agent, unsigned hotKey) { return SkillBarGetRechargeLeft(agent, hotKey); }

// Both outputs are zeroed first, so a missing bar or bad hot key reads like an empty hot key.
void CharCliGetSkillBarSlot(uint32_t agent, unsigned hotKey, uint32_t* skill, uint32_t* copy) {
    *skill = 0;
    *copy = 0;
    if (const CharHotKey* entry = CharCliGetHotKeyEntry(agent, hotKey)) {
        *skill = entry->skillId;
        *copy = entry->skillCopy;
    }
}

unsigned CharCliEnumSkillCopies(unsigned* cursor, uint32_t* skill, uint32_t* copies) {
    return SkillCopiesEnum(cursor, skill, copies);
}

// The number of copies owned, 0 when the skill is not owned.
uint32_t CharCliGetSkillData(uint32_t skill) { return SkillCopiesGet(skill); }

// ---- message handlers ----
// What the server names is checked before it reaches the operations'
// assertions: hot keys below 8, skills below SKILLS, a spent skill not 0.

namespace {

// The handler's name is passed in so that the log tells which message was bad; the handler then
// drops that message.
bool SkillHotKeyFromServer(const char* handler, uint32_t agent, uint32_t hotKey) {
    if (hotKey < CHAR_SKILL_HOTKEYS)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "%s (agent %u, hot key %u): no such hot key", handler, agent, hotKey);
    return false;
}

bool SkillIdFromServer(const char* handler, uint32_t agent, uint32_t skill) {
    if (skill < SKILLS)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "%s (agent %u, skill %u): no such skill", handler, agent, skill);
    return false;
}

}  // namespace

void CharCliOnSkillBarFlag(uint32_t agent, uint32_t value, uint32_t value2) {
    if (SkillHotKeyFromServer("CharCliOnSkillBarFlag", agent, value))
        SkillBarSetFlag(agent, value, value2);
}

void CharCliOnSkillBarFlags(uint32_t agent, uint32_t value) { SkillBarSetFlags(agent, value); }

void CharCliOnSkillBarActive(uint32_t agent, uint32_t value, uint32_t value2) {
    SkillBarSetActive(agent, value, value2);
}

void CharCliOnSkillBarActiveClear(uint32_t agent) { SkillBarClearActive(agent); }

void CharCliOnAdrenalineAdd(uint32_t agent, uint32_t value) { SkillBarAddAdrenaline(agent, value); }

void CharCliOnAdrenalineClear(uint32_t agent) { SkillBarClearAdrenaline(agent); }

void CharCliOnAdrenalineSet(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    SkillBarSetAdrenaline(agent, value, value2, value3);
}

void CharCliOnAdrenalineSpend(uint32_t agent, uint32_t value, uint32_t value2) {
    // Skill 0 would trip the assertion in SkillBarSpendAdrenaline, so it is logged and dropped
    // here.
    if (!value) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnAdrenalineSpend (agent %u, skill 0, copy %u): no skill", agent, value2);
        return;
    }
    SkillBarSpendAdrenaline(agent, value, value2);
}

// The first value counts bytes, while CharCliOnOwnedSkills is given a count of 32-bit words.
void CharCliOnSkillDataBlock(uint32_t bytes, const uint32_t* values) { SkillCopiesSetDataBlock(bytes, values); }

void CharCliOnSkillCaptureNotice() { FrameBroadcastMessage(0x10000053, 0, 0); }

void CharCliOnSkillCopiesReplace(uint32_t value, uint32_t value2, uint32_t value3) {
    // SkillCopiesReplace refuses (and logs) what breaks its invariants.
    SkillCopiesReplace(value, value2, (int)value3);
    FrameBroadcastMessage(0x10000054, value, 0);
}

void CharCliOnSkillBarHotKey(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    if (SkillHotKeyFromServer("CharCliOnSkillBarHotKey", agent, value) &&
        SkillIdFromServer("CharCliOnSkillBarHotKey", agent, value2))
        SkillBarSetHotKeyFromServer(agent, value, value2, value3);
}

void CharCliOnSkillBarLoad(uint32_t agent, uint32_t count, const uint32_t* skills, const uint32_t* values,
                           uint32_t value) {
    const unsigned n = count < CHAR_SKILL_HOTKEYS ? count : CHAR_SKILL_HOTKEYS;
    // Every skill that will be used is checked before the load starts, so one bad id refuses the
    // whole bar instead of leaving it half filled. Ids past the eighth are not looked at, as
    // SkillBarLoad ignores them too.
    for (unsigned i = 0; i < n; ++i)
        if (!SkillIdFromServer("CharCliOnSkillBarLoad", agent, skills[i]))
            return;
    SkillBarLoad(agent, count, skills, values, value != 0);
}

void CharCliOnOwnedSkills(uint32_t count, const uint32_t* values) { SkillCopiesSetOwnedBits(count, values); }

void CharCliOnSkillCopiesAdd(uint32_t value, uint32_t value2) {
    // Zero copies would trip the assertion in SkillCopiesAdd; taking a skill away goes through the
    // set or remove message.
    if (!value2) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnSkillCopiesAdd (skill %u, 0 copies): refused", value);
        return;
    }
    SkillCopiesAdd(value, value2);
}

void CharCliOnSkillCopiesSet(uint32_t value, uint32_t value2) { SkillCopiesSet(value, value2); }

void CharCliOnSkillCopiesRemove(uint32_t value) { SkillCopiesRemove(value); }

void CharCliOnSkillPendingRemove(uint32_t agent, uint32_t value, uint32_t value2) {
    SkillBarRemovePending(agent, value, value2);
}

void CharCliOnSkillPendingAdd(uint32_t agent, uint32_t value, uint32_t value2) {
    // Pending uses are added for other agents only; the controlled character's are left out.
    if (agent != CharCliAgentGetControlled())
        SkillBarAddPending(agent, value, value2);
}

void CharCliOnRechargeStart(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    SkillBarStartRecharge(agent, value, value2, value3);
}

void CharCliOnRechargeClear(uint32_t agent, uint32_t value, uint32_t value2) {
    SkillBarClearRecharge(agent, value, value2);
}

void CharCliOnRechargeHold(uint32_t agent, uint32_t value, uint32_t value2) {
    SkillBarHoldRecharge(agent, value, value2);
}

void CharCliOnRechargeStartExact(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3, float value4) {
    // The whole-number value is the full duration and the float the time left, both in seconds.
    SkillBarStartRechargeExact(agent, value, value2, value3, value4);
}
