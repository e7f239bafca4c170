// Hero commander records (gmherocommander.h).
//
// Invariant: a record with slotIndex s exists exactly when entry s of the
// context's heroCommanderSlot holds its hero id.  Slots are never
// renumbered; only the displayed positions (rosterIndex) shift.  The party
// never gives one player more than seven heroes; an eighth one reported by
// the server is logged and left without a commander rather than written
// past the seven slots.
#include "qv/ui/game/gmherocommander.h"

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"

namespace {

constexpr uint32_t kNoRosterIndex = 0xFFFFFFFFu;

// The context; the records are only kept while the UI context has made it
// (a party message before that changes nothing).
GmContext* Context() {
    return GmContextPeek();
}

// The player's heroes in the own party's list order (hero ids), at most
// GM_CONTEXT_HERO_COMMANDER_SLOTS; true when more were listed (cut).
bool CollectPlayerHeroes(uint32_t (&heroes)[GM_CONTEXT_HERO_COMMANDER_SLOTS], unsigned* count) {
    *count = 0;
    bool cut = false;
    const unsigned party = PartyCliGetOwnPartyId();
    const uint32_t own = MissionCliGetPlayerId();
    for (unsigned n = 0, total = party ? PartyCliGetPartyList3Count(party) : 0; n < total; ++n) {
        const PartyHero* hero = PartyCliGetPartyList3Entry(party, n);
        if (!hero || hero->ownerPlayerId != own)
            continue;
        if (*count == GM_CONTEXT_HERO_COMMANDER_SLOTS) {
            LogMsg(LOG_SEVERITY_WARNING, "GmHeroCommander: hero %u is past the seven commander slots, ignored",
                   hero->valueC);
            cut = true;
            continue;
        }
        heroes[(*count)++] = hero->valueC;
    }
    return cut;
}

// Finds the hero's record or makes one in the lowest free slot; null when
// every slot is taken.
GmHeroCommander* FindOrMake(GmContext* context, uint32_t heroId) {
    if (GmHeroCommander* found = GmContextFindHeroCommander(heroId))
        return found;
    unsigned slot = 0;
    while (slot < GM_CONTEXT_HERO_COMMANDER_SLOTS && context->heroCommanderSlot[slot])
        ++slot;
    if (slot == GM_CONTEXT_HERO_COMMANDER_SLOTS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmHeroCommander: no free commander slot for hero %u, ignored", heroId);
        return nullptr;
    }
    TArray<GmHeroCommander>& list = context->heroCommanders;
    unsigned at = 0;
    while (at < list.Count() && list[at].heroId < heroId)
        ++at;
    if (list.Add(GmHeroCommander{kNoRosterIndex, slot, heroId}) == 0xFFFFFFFFu)
        return nullptr;
    for (unsigned i = list.Count() - 1; i > at; --i)
        list[i] = list[i - 1];
    list[at] = GmHeroCommander{kNoRosterIndex, slot, heroId};
    context->heroCommanderSlot[slot] = heroId;
    return &list[at];
}

// Clears the record's slot and removes it from the list.
void Drop(GmContext* context, unsigned index) {
    const GmHeroCommander& record = context->heroCommanders[index];
    if (record.slotIndex < GM_CONTEXT_HERO_COMMANDER_SLOTS)
        context->heroCommanderSlot[record.slotIndex] = 0;
    else
        AssertFail("slotIndex < arrsize(context->heroCommanderSlot)", __FILE__, __LINE__);
    context->heroCommanders.RemoveAt(index);
}

}  // namespace

unsigned GmHeroCommanderPref(unsigned slot) {
    return slot < 3 ? 51 + slot : 91 + slot;
}

const GmHeroCommander* GmHeroCommanderFind(uint32_t heroId) {
    return GmContextFindHeroCommander(heroId);
}

const GmHeroCommander* GmHeroCommanderGetSlot(unsigned slot) {
    GmContext* context = Context();
    if (!context || slot >= GM_CONTEXT_HERO_COMMANDER_SLOTS || !context->heroCommanderSlot[slot])
        return nullptr;
    return GmContextFindHeroCommander(context->heroCommanderSlot[slot]);
}

const GmHeroCommander* GmHeroCommanderEnum(unsigned* enumIndex) {
    if (!enumIndex) {
        AssertFail("enumIndex", __FILE__, __LINE__);
        return nullptr;
    }
    GmContext* context = Context();
    if (!context)
        return nullptr;
    for (unsigned slot = *enumIndex; slot < GM_CONTEXT_HERO_COMMANDER_SLOTS; ++slot) {
        if (!context->heroCommanderSlot[slot])
            continue;
        *enumIndex = slot + 1;
        const GmHeroCommander* commander = GmContextFindHeroCommander(context->heroCommanderSlot[slot]);
        if (!commander)
            AssertFail("commander", __FILE__, __LINE__);
        return commander;
    }
    return nullptr;
}

void GmHeroCommanderCreate(uint32_t heroId) {
    GmContext* context = Context();
    if (!context)
        return;
    const unsigned party = PartyCliGetOwnPartyId();
    const uint32_t own = MissionCliGetPlayerId();
    uint32_t index = 0;
    for (unsigned n = 0, total = party ? PartyCliGetPartyList3Count(party) : 0; n < total; ++n) {
        const PartyHero* hero = PartyCliGetPartyList3Entry(party, n);
        if (!hero || hero->ownerPlayerId != own)
            continue;
        if (hero->valueC == heroId) {
            if (GmHeroCommander* commander = FindOrMake(context, heroId))
                commander->rosterIndex = index;
            return;
        }
        ++index;
    }
    LogMsg(LOG_SEVERITY_WARNING, "GmHeroCommander: hero %u is no hero of the player, no commander", heroId);
}

void GmHeroCommanderRebuild() {
    GmContext* context = Context();
    if (!context)
        return;
    uint32_t heroes[GM_CONTEXT_HERO_COMMANDER_SLOTS];
    unsigned count = 0;
    CollectPlayerHeroes(heroes, &count);
    TArray<GmHeroCommander>& list = context->heroCommanders;
    for (unsigned i = list.Count(); i-- > 0;) {
        bool kept = false;
        for (unsigned n = 0; n < count && !kept; ++n)
            kept = heroes[n] == list[i].heroId;
        if (!kept)
            Drop(context, i);
    }
    for (unsigned n = 0; n < count; ++n) {
        GmHeroCommander* commander = FindOrMake(context, heroes[n]);
        if (!commander)
            continue;
        commander->rosterIndex = n;
        if (PrefGetWindowVisible(GmHeroCommanderPref(commander->slotIndex)))
            FrameBroadcastMessage(GM_HERO_COMMANDER_UI_OPEN, heroes[n], 0);
    }
}

void GmHeroCommanderRemove(uint32_t heroId) {
    GmContext* context = Context();
    GmHeroCommander* commander = context ? GmContextFindHeroCommander(heroId) : nullptr;
    if (!commander)
        return;
    const uint32_t removed = commander->rosterIndex;
    Drop(context, (unsigned)(commander - context->heroCommanders.Ptr()));
    for (GmHeroCommander& other : context->heroCommanders) {
        if (other.rosterIndex <= removed)
            continue;
        --other.rosterIndex;
        const HeroData* hero = CharCliFindHeroById(other.heroId);
        if (!hero || !hero->agent) {
            LogMsg(LOG_SEVERITY_WARNING, "GmHeroCommander: hero %u has no agent, not renumbered on screen",
                   other.heroId);
            continue;
        }
        FrameBroadcastMessage(GM_HERO_COMMANDER_UI_RENUMBERED, hero->agent, 0);
    }
}
