// Effects, heroes and morale.
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclion.h"

#include <math.h>
#include <string.h>
#include <algorithm>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/const/constchar.h"
#include "qv/const/constcostume.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"

namespace {

// Applies the server's effect, hero and morale messages to the character context and broadcasts
// changes to the windows. Effects hang on a per-agent state holding two lists, and heroes live in
// a pool keyed by hero id with a second list, keyed by agent, of those now active. These are
// sorted vectors searched by SortedFind, so every insert goes in at the place it returned. A
// hero's data has to be added before it can be activated, and the setters that take an agent work
// only between activation and deactivation. Morale sits apart in a table of heap nodes. The
// handlers at the end map message arguments onto these functions.
const char kBuffSource[] = "qv\\char\\cli\\chclibuff";
// Bounds a zero-based index, so 0 to 10 are valid and a profession number has 1 taken off before
// the comparison.
const unsigned kHeroProfessions = 11;       // costume tables per profession

// Message parameters travel as integers, so a window casts this back to the type listed beside the
// message id. The address points at a local or into a vector and must not be kept after the
// broadcast.
template <class T>
uintptr_t BuffPtr(const T* p) {
    return reinterpret_cast<uintptr_t>(p);
}

// Sorted-array search: the element with key, or the place to insert it.
template <class T, class KeyOf>
typename std::vector<T>::iterator SortedFind(std::vector<T>& v, uint32_t key, KeyOf keyOf, bool* found) {
    // Gives the first element whose key is not below the wanted one. With keys 3 and 7, asking for
    // 5 yields the element 7 and found false, and inserting there gives 3, 5, 7. Past the last key
    // it yields end(), which is why found tests for end() before reading the element.
    auto it = std::lower_bound(v.begin(), v.end(), key, [&](const T& e, uint32_t k) { return keyOf(e) < k; });
    *found = it != v.end() && keyOf(*it) == key;
    return it;
}

// These key functions name the field each vector is sorted by. Writing to such a field in a stored
// record would break the order and make later searches miss it.
uint32_t BuffStateKey(const BuffState& s) { return s.agent; }
uint32_t BuffSourceKey(const BuffSource& s) { return s.buffId; }
uint32_t BuffTargetKey(const BuffTarget& t) { return t.buffId; }
uint32_t ActiveHeroKey(const ActiveHero& h) { return h.agent; }
uint32_t HeroDataKey(const HeroData& h) { return h.hero; }

// The pointer leads into the records vector, so adding or removing any agent's state can
// invalidate it. Look the state up again after such a change.
BuffState* BuffStateFind(uint32_t agent) {
    bool found;
    auto& records = CharCliGetContext()->buffState.records;
    auto it = SortedFind(records, agent, BuffStateKey, &found);
    return found ? &*it : nullptr;
}

// Used by the add paths alone: the first effect on an agent creates its state, while remove,
// extend and enumerate go through BuffStateFind and create nothing.
BuffState* BuffStateGet(uint32_t agent) {
    bool found;
    auto& records = CharCliGetContext()->buffState.records;
    auto it = SortedFind(records, agent, BuffStateKey, &found);
    if (!found) {
        BuffState state;
        state.agent = agent;
        // The insert may move the whole vector, so the iterator is taken afresh from its result.
        it = records.insert(it, std::move(state));
    }
    return &*it;
}

// Searches the pool by hero id, whether or not the hero is active. The pointer holds until the
// next insert into the pool.
HeroData* HeroDataFind(uint32_t hero) {
    bool found;
    auto& data = CharCliGetContext()->heroPool.data;
    auto it = SortedFind(data, hero, HeroDataKey, &found);
    return found ? &*it : nullptr;
}

// Searches by agent, not by hero id; the record's hero field then leads to the pool entry through
// HeroDataFind.
ActiveHero* ActiveHeroFind(uint32_t agent) {
    bool found;
    auto& active = CharCliGetContext()->heroPool.active;
    auto it = SortedFind(active, agent, ActiveHeroKey, &found);
    return found ? &*it : nullptr;
}

// Copies at most CHAR_HERO_NAME_CHARS - 1 characters and then ends the string, so a longer name is
// cut and a null one becomes empty. Characters after the terminator keep their old content.
void HeroCopyName(HeroData* data, const wchar_t* name) {
    unsigned i = 0;
    for (; name && name[i] && i < CHAR_HERO_NAME_CHARS - 1; ++i)
        data->name[i] = name[i];
    data->name[i] = 0;
}

// Ends the link between hero and agent but leaves the hero in the pool, ready to be activated
// again. The quiet flag silences just the warning about an agent without a hero; a successful
// removal is broadcast either way.
bool HeroDeactivateCommon(uint32_t agent, bool quiet) {
    auto& active = CharCliGetContext()->heroPool.active;
    bool found;
    auto it = SortedFind(active, agent, ActiveHeroKey, &found);
    if (!found) {
        if (!quiet)
            LogMsg(LOG_SEVERITY_WARNING, "HeroDeactivate (agent %d): Hero not activated", (int)agent);
        return false;
    }
    // The erase below destroys the stored record, while the broadcast still has to describe it, so
    // it is copied first.
    const ActiveHero copy = *it;
    // Activation stored the agent in the pool entry and nothing here takes entries out of the
    // pool, so a missing entry means the two lists disagree.
    HeroData* data = HeroDataFind(copy.hero);
    if (data)
        data->agent = 0;
    else
        AssertFail("charHeroData", __FILE__, __LINE__);
    active.erase(it);
    // Sent after the erase, so a window that asks for the agent's hero during the broadcast
    // already finds none.
    FrameBroadcastMessage(CHAR_UI_HERO_DEACTIVATE, BuffPtr(&copy), 0);
    return true;
}

}  // namespace

// ---- effects -----------------------------------------------------------------

void BuffSourceAdd(uint32_t otherAgent, uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId) {
    // The state belongs to the second parameter, the agent that keeps the entry; otherAgent is
    // merely stored in it.
    BuffState* state = BuffStateGet(agent);
    bool found;
    auto it = SortedFind(state->sources, buffId, BuffSourceKey, &found);
    if (found) {
        LogMsg(LOG_SEVERITY_WARNING, "BuffSourceAdd (agent %d, skill %d): BuffId exists on agent already", (int)agent,
               (int)skill);
        return;
    }
    // The order is by buffId, not by skill, so one agent can hold the same skill several times
    // under different ids.
    it = state->sources.insert(it, BuffSource{skill, value, buffId, otherAgent});
    const uintptr_t record[2] = {agent, BuffPtr(&*it)};
    FrameBroadcastMessage(CHAR_UI_BUFF_SOURCE_ADD, BuffPtr(record), 0);
}

// The agent's state stays even when its last source goes; BuffStateRemoveAgent is what drops it.
void BuffSourceRemove(uint32_t agent, uint32_t buffId) {
    BuffState* state = BuffStateFind(agent);
    if (!state) {
        LogMsg(LOG_SEVERITY_WARNING, "BuffSourceRemove (agent %d, buffId %d): No BuffState exists for agent",
               (int)agent, (int)buffId);
        return;
    }
    bool found;
    auto it = SortedFind(state->sources, buffId, BuffSourceKey, &found);
    if (!found) {
        LogMsg(LOG_SEVERITY_WARNING, "BuffSourceRemove (agent %d, buffId %d): BuffId is not on agent", (int)agent,
               (int)buffId);
        return;
    }
    state->sources.erase(it);
    // The entry is gone by now, so the windows get its id by value where the add message carried a
    // pointer.
    const uintptr_t record[2] = {agent, buffId};
    FrameBroadcastMessage(CHAR_UI_BUFF_SOURCE_REMOVE, BuffPtr(record), 0);
}

// Shared by the plain and the timed add, which differ just in how they fill the entry. A buffId
// already in the agent's targets is refused, so an existing duration can't be restarted this way;
// BuffTargetExtendTimed does that.
static void BuffTargetInsert(uint32_t agent, uint32_t skill, const BuffTarget& target) {
    BuffState* state = BuffStateGet(agent);
    bool found;
    auto it = SortedFind(state->targets, target.buffId, BuffTargetKey, &found);
    if (found) {
        LogMsg(LOG_SEVERITY_WARNING, "BuffTargetAdd (agent %d, skill %d, buffId %d): BuffId exists on agent already",
               (int)agent, (int)skill, (int)target.buffId);
        return;
    }
    it = state->targets.insert(it, target);
    // The address is read from the iterator the insert returned, since an earlier one may point
    // into freed storage.
    const uintptr_t record[2] = {agent, BuffPtr(&*it)};
    FrameBroadcastMessage(CHAR_UI_BUFF_TARGET_ADD, BuffPtr(record), 0);
}

// A plain target names its source agent and leaves duration and start time at 0.
void BuffTargetAdd(uint32_t agent, uint32_t sourceAgent, uint32_t skill, uint32_t value, uint32_t buffId) {
    BuffTargetInsert(agent, skill, BuffTarget{skill, value, buffId, sourceAgent, 0, 0});
}

// A source agent of 0 is what marks a timed target; BuffTargetExtendTimed tests that field and
// refuses entries where it is set. The start time is the local clock at arrival, so the time left
// has to be worked out against TimeGetMs.
void BuffTargetAddTimed(uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId, float duration) {
    BuffTargetInsert(agent, skill, BuffTarget{skill, value, buffId, 0, duration, TimeGetMs()});
}

void BuffTargetExtendTimed(uint32_t agent, uint32_t value, uint32_t buffId, float duration) {
    BuffState* state = BuffStateFind(agent);
    if (!state) {
        LogMsg(LOG_SEVERITY_WARNING, "BuffTargetExtendTimed (agent %d, buffId %d): No BuffState exists for agent",
               (int)agent, (int)buffId);
        return;
    }
    bool found;
    auto it = SortedFind(state->targets, buffId, BuffTargetKey, &found);
    if (!found) {
        LogMsg(LOG_SEVERITY_WARNING, "BuffTargetExtendTimed (agent %d, buffId %d): BuffId not found for agent",
               (int)agent, (int)buffId);
        return;
    }
    if (it->sourceAgent) {
        // Only a timed effect has a time to extend; the server named another.
        LogMsg(LOG_SEVERITY_WARNING, "BuffTargetExtendTimed (agent %d, buffId %d): effect is not timed, ignored",
               (int)agent, (int)buffId);
        return;
    }
    // The new duration replaces the old one and counts from now; nothing is added up. An effect of
    // 10 extended by 4 after 7 have passed ends up with 4 left, not 7.
    it->duration = duration;
    it->startTime = TimeGetMs();
    // The third word starts at 0 because the copy below fills only four bytes, which would leave
    // the rest undefined where a word has eight.
    uintptr_t record[3] = {buffId, value, 0};
    static_assert(sizeof(float) <= sizeof(uintptr_t), "float in a record word");
    // The float travels as its bit pattern, not as a converted number: 1.5 arrives as 0x3FC00000.
    // A window has to copy the bits back into a float, as a plain cast would give a huge number.
    memcpy(&record[2], &duration, sizeof(float));
    FrameBroadcastMessage(CHAR_UI_BUFF_TARGET_EXTEND, BuffPtr(record), 0);
}

// Serves plain and timed targets alike, as both share one list.
void BuffTargetRemove(uint32_t agent, uint32_t buffId) {
    BuffState* state = BuffStateFind(agent);
    if (!state) {
        LogMsg(LOG_SEVERITY_WARNING, "BuffTargetRemove (agent %d, buffId %d): No BuffState exists for agent",
               (int)agent, (int)buffId);
        return;
    }
    bool found;
    auto it = SortedFind(state->targets, buffId, BuffTargetKey, &found);
    if (!found) {
        LogMsg(LOG_SEVERITY_WARNING, "BuffTargetRemove (agent %d, buffId %d): BuffId is not on agent", (int)agent,
               (int)buffId);
        return;
    }
    state->targets.erase(it);
    // The id itself is the parameter here, not a pointer to a record, and the agent is not named.
    FrameBroadcastMessage(CHAR_UI_BUFF_TARGET_REMOVE, buffId, 0);
}

// Drops the sources and targets of one agent together. Unlike the single removals it neither
// broadcasts nor warns, and an agent without a state is accepted.
void BuffStateRemoveAgent(uint32_t agent) {
    auto& records = CharCliGetContext()->buffState.records;
    bool found;
    auto it = SortedFind(records, agent, BuffStateKey, &found);
    if (found)
        records.erase(it);
}

void BuffStateClear() {
    CharCliGetContext()->buffState.Clear();
}

// Start with a cursor of 0; entries come in rising buffId order. The cursor is a plain index, so a
// change to the list during the walk shifts it: with ids 10, 20 and 30, removing 10 after reading
// it makes the next call return 30 and skip 20.
const BuffSource* BuffEnumSources(uint32_t agent, unsigned* cursor) {
    const BuffState* state = BuffStateFind(agent);
    if (!state || !cursor || *cursor >= state->sources.size())
        return nullptr;
    return &state->sources[(*cursor)++];
}

// Walks the targets under the same cursor rules as BuffEnumSources; use a separate cursor for each
// list.
const BuffTarget* BuffEnumTargets(uint32_t agent, unsigned* cursor) {
    const BuffState* state = BuffStateFind(agent);
    if (!state || !cursor || *cursor >= state->targets.size())
        return nullptr;
    return &state->targets[(*cursor)++];
}

const BuffSource* CharCliGetEffectEntry(uint32_t agent, unsigned* cursor) {
    return BuffEnumSources(agent, cursor);
}

const BuffTarget* CharCliTestEffectEntry(uint32_t agent, unsigned* cursor) {
    return BuffEnumTargets(agent, cursor);
}

// ---- heroes ------------------------------------------------------------------

void HeroDataAdd(uint32_t hero, uint32_t level, const uint32_t values[5], uint32_t disabled, uint32_t appearance,
                 const uint32_t equip[5], const uint32_t colors[5], const wchar_t* name) {
    // The windows name a hero and its professions from the constant tables:
    // a hero past the hero table is refused, a profession past its table
    // kept as none.
    if (hero >= HEROES) {
        LogMsg(LOG_SEVERITY_WARNING, "HeroDataAdd (hero %u, level %u): not in the hero table; ignored", hero, level);
        return;
    }
    // The caller's array is const, so corrections go into a local copy.
    uint32_t checked[5];
    memcpy(checked, values, sizeof(checked));
    for (unsigned which : {(unsigned)HERO_VALUE_PRIMARY, (unsigned)HERO_VALUE_SECONDARY}) {
        if (checked[which] >= CHAR_PROFESSIONS) {
            LogMsg(LOG_SEVERITY_WARNING, "HeroDataAdd (hero %u): profession %u past the table; kept as none", hero,
                   checked[which]);
            checked[which] = 0;
        }
    }
    // From here the parameter names the corrected copy, so the record built below can't pick up
    // the unchecked professions.
    values = checked;
    auto& data = CharCliGetContext()->heroPool.data;
    bool found;
    // The duplicate test comes before any change to the pool: a second add leaves level, values
    // and flags as they were.
    auto it = SortedFind(data, hero, HeroDataKey, &found);
    if (found) {
        LogMsg(LOG_SEVERITY_WARNING, "HeroDataAdd (hero %d, level %d): Hero already added", (int)hero, (int)level);
        return;
    }
    // Zeroing leaves the hero without an agent and with an empty name until something sets them.
    HeroData record = {};
    record.hero = hero;
    record.level = level;
    memcpy(record.values, values, sizeof(record.values));
    // Only the lowest bit counts, so 2 reads as enabled and 3 as disabled. HeroDisable and
    // HeroEnable later change the same bit.
    record.flags = disabled & 1;
    record.appearance = appearance;
    memcpy(record.equip, equip, sizeof(record.equip));
    memcpy(record.colors, colors, sizeof(record.colors));
    // A name is taken only along with a nonzero appearance; otherwise the one sent is ignored and
    // the field stays empty.
    if (appearance)
        HeroCopyName(&record, name);
    it = data.insert(it, record);
    FrameBroadcastMessage(CHAR_UI_HERO_ADD, BuffPtr(&*it), 0);
}

// Links a pooled hero to an agent in both directions: the active record holds the hero id and the
// pool entry the agent. Both checks come before the first write, so a refused activation leaves
// neither side changed.
void HeroActivate(uint32_t hero, uint32_t agent, uint32_t inventoryId, uint32_t aiMode) {
    auto& active = CharCliGetContext()->heroPool.active;
    bool found;
    auto it = SortedFind(active, agent, ActiveHeroKey, &found);
    if (found) {
        LogMsg(LOG_SEVERITY_WARNING,
               "HeroActivate (hero %d, agent %d, inventoryId %d, aiMode %d): Hero already activated", (int)hero,
               (int)agent, (int)inventoryId, (int)aiMode);
        return;
    }
    HeroData* data = HeroDataFind(hero);
    if (!data) {
        // The server activates a hero before (or without) adding its data.
        LogMsg(LOG_SEVERITY_WARNING,
               "HeroActivate (hero %d, agent %d, inventoryId %d, aiMode %d): Hero data not added, ignored", (int)hero,
               (int)agent, (int)inventoryId, (int)aiMode);
        return;
    }
    data->agent = agent;
    // The command point starts with infinite coordinates, so no finite point is on record until
    // CommandMoveToPoint stores one.
    ActiveHero record = {hero, agent, inventoryId, aiMode, {INFINITY, INFINITY, 0, 0}, 0};
    it = active.insert(it, record);
    FrameBroadcastMessage(CHAR_UI_HERO_ACTIVATE, BuffPtr(&*it), 0);
}

void HeroDeactivate(uint32_t agent) {
    HeroDeactivateCommon(agent, false);
}

// For callers that can't know whether the agent has a hero at all.
void HeroDeactivateQuiet(uint32_t agent) {
    HeroDeactivateCommon(agent, true);
}

// Touches only the flag in the pool entry; a hero that is active stays active. The message goes
// out even if the hero was disabled already.
void HeroDisable(uint32_t hero) {
    HeroData* data = HeroDataFind(hero);
    if (!data) {
        LogMsg(LOG_SEVERITY_WARNING, "HeroDisable (hero %d): Hero not in hero pool", (int)hero);
        return;
    }
    data->flags |= 1;
    FrameBroadcastMessage(CHAR_UI_HERO_DISABLE, BuffPtr(data), 0);
}

void HeroEnable(uint32_t hero) {
    HeroData* data = HeroDataFind(hero);
    if (!data) {
        LogMsg(LOG_SEVERITY_WARNING, "HeroEnable (hero %d): Hero not in hero pool", (int)hero);
        return;
    }
    data->flags &= ~1u;
    FrameBroadcastMessage(CHAR_UI_HERO_ENABLE, BuffPtr(data), 0);
}

// A nonzero appearance dresses the hero in what the local player wears: armor first, then costume
// and hat over it, then the name. Later steps overwrite earlier ones, so the order decides what
// shows. No message is sent from here.
void HeroSetAppearance(uint32_t hero, uint32_t appearance) {
    HeroData* data = HeroDataFind(hero);
    if (!data) {
        LogMsg(LOG_SEVERITY_WARNING, "HeroEnable (hero %d): Hero not in hero pool", (int)hero);
        return;
    }
    data->appearance = appearance;
    // Appearance 0 drops the borrowed look but leaves the stored name alone.
    if (!appearance) {
        memset(data->equip, 0, sizeof(data->equip));
        memset(data->colors, 0, sizeof(data->colors));
        return;
    }
    // Without a local inventory there is nothing to copy, so the new appearance number is kept
    // with the old equipment, colors and name.
    if (!ItemCliHasLocalInventory())
        return;
    const unsigned inventory = ItemCliGetLocalInventoryId();
    unsigned shown = 0;
    // Slots 2 to 6 fill array places 0 to 4, hence the subtraction of 2 throughout. An empty slot
    // is written as 0 so that no piece of an earlier look remains.
    for (unsigned slot = 2; slot <= 6; ++slot) {
        const unsigned item = ItemCliGetEquippedItem(inventory, slot, &shown);
        if (!item) {
            data->equip[slot - 2] = 0;
            data->colors[slot - 2] = 0;
            continue;
        }
        const ItemCliData& itemData = ItemCliGetData(item);
        // The file id takes the low half and the material the high half: file 0x1234 with material
        // 2 gives 0x21234. The cast widens the material before the shift.
        data->equip[slot - 2] = itemData.fileId | ((uint32_t)itemData.material << 16);
        data->colors[slot - 2] = itemData.dyeColor;
    }
    const CharClientContext* context = CharCliGetContext();
    const uint32_t controlled = context->playerControlledChar ? context->playerControlledChar->m_agent : 0;
    // A profession of 0 wraps to the largest unsigned value here and so fails the range test
    // below, which spares a separate check for zero. The warning adds the 1 back and prints 0
    // again.
    const unsigned profession = CharCliGetPrimaryProfession(controlled) - 1;
    // Costume parts are kept per profession; a profession the server gave
    // as 0 (or past the table) has none.
    const bool costumes = profession < kHeroProfessions;
    if (!costumes && (context->statVisibility & 0x50))
        LogMsg(LOG_SEVERITY_WARNING, "HeroSetAppearance (hero %d): profession %u has no costumes", (int)hero,
               profession + 1);
    // Bit 0x10 lets the body costume from slot 7 show, and bit 0x40 further down does the same for
    // the hat in slot 8. With the bit clear the armor copied above stays visible.
    if (costumes && (context->statVisibility & 0x10)) {
        const unsigned item = ItemCliGetEquippedItem(inventory, 7, &shown);
        if (item) {
            const ItemCliData& costume = ItemCliGetData(item);
            const unsigned set = ConstCostumeBodyFind(costume.fileId, 0);
            if (set) {
                // Slots 2, 3, 5 and 6 wear body parts 3, 1, 0 and 2.
                static const unsigned kSlots[4] = {2, 3, 5, 6};
                static const unsigned kParts[4] = {3, 1, 0, 2};
                for (unsigned i = 0; i < 4; ++i) {
                    // For i = 2 this writes slot 5, array place 3, with body part 0. Slot 4 is
                    // absent from the table because the hat fills it.
                    data->equip[kSlots[i] - 2] =
                        ConstCostumeGetBody(set, kParts[i], profession) | ((uint32_t)costume.material << 16);
                    data->colors[kSlots[i] - 2] = costume.dyeColor;
                }
            }
        }
    }
    // Independent of the body costume: either can show without the other, and a hat the table
    // doesn't know leaves the armor piece in place.
    if (costumes && (context->statVisibility & 0x40)) {
        const unsigned item = ItemCliGetEquippedItem(inventory, 8, &shown);
        if (item) {
            const ItemCliData& hat = ItemCliGetData(item);
            const unsigned set = ConstCostumeHatFind(hat.fileId, 0);
            if (set) {
                data->equip[4 - 2] = ConstCostumeGetHat(set, profession) | ((uint32_t)hat.material << 16);
                data->colors[4 - 2] = hat.dyeColor;
            }
        }
    }
    HeroCopyName(data, CharCliGetPlayerAltName2(MissionCliGetPlayerId()));
}

// Writes the fourth of the five values that HeroDataAdd stored. An unknown hero is passed over
// without a warning.
void HeroSetValue(uint32_t hero, uint32_t value) {
    HeroData* data = HeroDataFind(hero);
    if (!data)
        return;
    data->values[3] = value;
    FrameBroadcastMessage(CHAR_UI_HERO_VALUE, BuffPtr(data), 0);
}

// The level lives in the pool entry, so the agent is first resolved to its hero; it therefore
// outlasts a deactivation. No message announces the change.
void HeroSetLevel(uint32_t agent, uint32_t level) {
    const ActiveHero* active = ActiveHeroFind(agent);
    if (!active)
        return;
    HeroData* data = HeroDataFind(active->hero);
    if (!data) {
        AssertFail("charHeroData", __FILE__, __LINE__);
        return;
    }
    data->level = level;
}

// The mode belongs to the active record, so it is lost on deactivation and set anew by the next
// HeroActivate.
void HeroSetAiMode(uint32_t agent, uint32_t aiMode) {
    ActiveHero* active = ActiveHeroFind(agent);
    if (!active)
        return;
    active->aiMode = aiMode;
    FrameBroadcastMessage(CHAR_UI_HERO_AI_MODE, BuffPtr(active), 0);
}

void HeroSetPair(uint32_t agent, uint32_t value) {
    ActiveHero* active = ActiveHeroFind(agent);
    if (!active)
        return;
    active->pairValue = value;
    FrameBroadcastMessage(CHAR_UI_HERO_PAIR, BuffPtr(active), 0);
}

// Records the point and tells the windows; no order is sent to the server from here.
void CommandMoveToPoint(uint32_t agent, const CharPosition& point) {
    ActiveHero* active = ActiveHeroFind(agent);
    if (!active) {
        LogMsg(LOG_SEVERITY_WARNING, "CommandMoveToPoint (agent %d, point %f, %f): Hero not activated", (int)agent,
               (double)point.x, (double)point.y);
        return;
    }
    active->commandPoint = point;
    // The coordinates are filled in below as raw float bits, since placing them in this list would
    // convert them to whole numbers.
    uintptr_t record[5] = {agent, 0, 0, point.plane, point.value};
    memcpy(&record[1], &point.x, sizeof(float));
    memcpy(&record[2], &point.y, sizeof(float));
    FrameBroadcastMessage(CHAR_UI_HERO_COMMAND_POINT, BuffPtr(record), 0);
}

// Runs in order of agent id and returns null past the end, so a loop can stop on null. An index
// means something else once a hero is activated or deactivated.
const ActiveHero* CharCliEnumHeroes(unsigned index) {
    const auto& active = CharCliGetContext()->heroPool.active;
    return index < active.size() ? &active[index] : nullptr;
}

// Covers the whole pool in order of hero id, inactive and disabled heroes included.
const HeroData* CharCliEnumHeroes2(unsigned index) {
    const auto& data = CharCliGetContext()->heroPool.data;
    return index < data.size() ? &data[index] : nullptr;
}

unsigned CharCliGetHeroCount() {
    return (unsigned)CharCliGetContext()->heroPool.active.size();
}

unsigned CharCliGetHeroPoolCount() {
    return (unsigned)CharCliGetContext()->heroPool.data.size();
}

const HeroData* CharCliFindHeroById(uint32_t hero) {
    return HeroDataFind(hero);
}

const ActiveHero* CharCliFindHeroByAgent(uint32_t agent) {
    return ActiveHeroFind(agent);
}

// An unknown hero also gives 0, so this can't tell an enabled hero from a missing one.
unsigned CharCliIsHeroDisabled(uint32_t hero) {
    const HeroData* data = HeroDataFind(hero);
    return data ? (data->flags & 1) : 0;
}

uint32_t CharCliGetAgentHero(uint32_t agent) {
    const ActiveHero* active = ActiveHeroFind(agent);
    return active ? active->hero : 0;
}

// ---- morale ------------------------------------------------------------------

void CharMoraleTable::Clear() {
    // Takes the head until none is left. Each node is unlinked before it is freed, so the table
    // never refers to released memory.
    while (CharMoraleNode* node = table.Head()) {
        table.Unlink(node);
        // The node was built by placement new on MemAlloc storage, so it needs an explicit
        // destructor call and MemFree; delete would use the wrong heap functions.
        node->~CharMoraleNode();
        MemFree(node);
    }
    table.Destroy();
}

// Creates the agent's node on first use and overwrites its value afterwards, so a repeated message
// is normal and is broadcast again.
void MoraleSet(uint32_t agent, uint32_t value) {
    auto& table = CharCliGetContext()->moraleTable.table;
    CharMoraleNode* node = table.Find(agent);
    if (!node) {
        node = new (MemAlloc(sizeof(CharMoraleNode), MEM_FLAG_ZERO, kBuffSource, __LINE__)) CharMoraleNode;
        // The key is set before the node joins the table, because Find looks it up by agent.
        node->SetValue(agent);
        table.Add(node);
    }
    node->value = value;
    const uintptr_t record[2] = {agent, value};
    FrameBroadcastMessage(CHAR_UI_MORALE, BuffPtr(record), 0);
}

// Reading never creates a node. An agent without one gives 0, the same as a stored 0.
uint32_t MoraleGet(uint32_t agent) {
    const CharMoraleNode* node = CharCliGetContext()->moraleTable.table.Find(agent);
    return node ? node->value : 0;
}

uint32_t CharCliFindMorale(uint32_t agent) {
    return MoraleGet(agent);
}

// ---- handlers ----------------------------------------------------------------

void CharCliOnBuffSourceAdd(uint32_t agent, uint32_t agent2, uint32_t value, uint32_t value2, uint32_t value3) {
    // The first agent is the other agent, the second the one that keeps it.
    BuffSourceAdd(agent, agent2, value, value2, value3);
}

void CharCliOnBuffSourceRemove(uint32_t agent, uint32_t value) {
    BuffSourceRemove(agent, value);
}

// Here the first agent is the one that keeps the entry, the reverse of the source message above.
void CharCliOnBuffTargetAdd(uint32_t agent, uint32_t agent2, uint32_t value, uint32_t value2, uint32_t value3) {
    BuffTargetAdd(agent, agent2, value, value2, value3);
}

void CharCliOnBuffTargetAddTimed(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3, float value4) {
    BuffTargetAddTimed(agent, value, value2, value3, value4);
}

void CharCliOnBuffTargetExtendTimed(uint32_t agent, uint32_t value, uint32_t value2, float value3) {
    BuffTargetExtendTimed(agent, value, value2, value3);
}

void CharCliOnBuffTargetRemove(uint32_t agent, uint32_t value) {
    BuffTargetRemove(agent, value);
}

// A map point has no fourth field, so the value of the position is sent as 0.
void CharCliOnHeroMoveToPoint(uint32_t agent, const MapPoint& point) {
    CommandMoveToPoint(agent, CharPosition{point.x, point.y, point.plane, 0});
}

void CharCliOnHeroActivate(uint32_t value, uint32_t agent, uint32_t value2, uint32_t value3) {
    HeroActivate(value, agent, value2, value3);
}

// The arguments after the hero id are the level, the five values, the disabled flag and the
// appearance, in that order. The two arrays are read as five words each: equipment, then colors.
void CharCliOnHeroDataAdd(uint32_t heroId, uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4,
                          uint32_t value5, uint32_t value6, uint32_t value7, uint32_t value8, const uint32_t* recordA,
                          const uint32_t* recordB, const wchar_t* name) {
    const uint32_t values[5] = {value2, value3, value4, value5, value6};
    HeroDataAdd(heroId, value, values, value7, value8, recordA, recordB, name);
}

void CharCliOnHeroDeactivate(uint32_t agent) {
    HeroDeactivate(agent);
}

void CharCliOnHeroDisable(uint32_t value) {
    HeroDisable(value);
}

void CharCliOnHeroEnable(uint32_t value) {
    HeroEnable(value);
}

void CharCliOnHeroValue(uint32_t value, uint32_t value2) {
    HeroSetValue(value, value2);
}

void CharCliOnMoraleValue(uint32_t agent, uint32_t value) {
    MoraleSet(agent, value);
}
