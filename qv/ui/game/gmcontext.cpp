// Game-UI context and the game view's preference tables.
//
// The context is a singleton of the client context's thread: the UI
// context creates it at UI start, destroys it at UI end and resets it when
// an account login completes.  Beside its own record it owns the life
// cycle of the game windows' sub-contexts (tournament, guild, help guide,
// observer mode, person notifications), which are created after the
// record and destroyed before it, always in that order; a reset also
// clears the per-user skill-list states.
//
// Mapping tables: the skill list and the tournament list keep their
// settings in the account's preference data in the form the list controls
// number them, which differs from the order the client shows them in (the
// sort methods in particular); each table gives {client value, stored
// value} pairs with the default first.
#include "qv/ui/game/gmcontext.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/ui/game/autotourn/atncontext.h"
#include "qv/ui/game/autotourn/atnviewparties.h"
#include "qv/ui/game/controls/gmskilllistctx.h"
#include "qv/ui/game/gmhelpguide.h"
#include "qv/ui/game/gmperson.h"
#include "qv/ui/game/guild/guildcontext.h"
#include "qv/ui/game/observe/obcontext.h"

namespace {

GmContext* s_context;

const GmTypeIndex s_skillListFilterRarity[] = {{2, 2}, {0, 0}, {1, 1}};
const GmTypeIndex s_skillListSortMethod[] = {{0, 0}, {1, 1}, {2, 2}, {3, 7},
                                             {4, 3}, {5, 4}, {6, 5}, {7, 6}};
const GmTypeIndex s_skillListViewMode[] = {{2, 2}, {0, 0}, {1, 1}};

template <unsigned N>
bool Answer(const GmTypeIndex (&rows)[N], const GmTypeIndex** table, unsigned* size) {
    *table = rows;
    *size = N;
    return true;
}

// An empty battle name: the array holds just its terminator.
void GmContextEmptyName(TArray<uint16_t>* name) {
    name->Truncate(0);
    name->Add(0);
}

void GmContextResetRecord(GmContext* context) {
    for (uint32_t& view : context->deckBuilderView)
        view = 0;
    for (uint32_t& slot : context->heroCommanderSlot)
        slot = 0;
    context->heroCommanders.Truncate(0);
    context->worldMapZoom = 1.0f;
    context->partyBattleType = GM_CONTEXT_PARTY_BATTLE_NONE;
    GmContextEmptyName(&context->battleNameWord15);
    GmContextEmptyName(&context->battleNameWord4);
    context->partySearchTab = 0;
}

}  // namespace

void GmContextCreate() {
    if (s_context) {
        AssertFail("!s_context", __FILE__, __LINE__);
        return;
    }
    GmContext* context = new GmContext();
    context->heroCommanders.Reserve(GM_CONTEXT_HERO_COMMANDER_SLOTS);
    GmContextResetRecord(context);
    s_context = context;
    AtnContextCreate();
    GuildContextCreate();
    HelpGuideCreate();
    ObContextCreate();
    PersonContextCreate();
}

void GmContextDestroy() {
    AtnContextDestroy();
    GuildContextDestroy();
    HelpGuideDestroy();
    ObContextDestroy();
    PersonContextDestroy();
    if (!s_context)
        return;
    s_context->heroCommanders.Clear();
    s_context->battleNameWord15.Clear();
    s_context->battleNameWord4.Clear();
    delete s_context;
    s_context = nullptr;
}

void GmContextReset() {
    AtnContextReset();
    GuildContextReset();
    HelpGuideClear();
    ObContextCheck();
    PersonClear();
    SkillListContextReset();
    if (!s_context) {
        AssertFail("s_context", __FILE__, __LINE__);
        return;
    }
    GmContextResetRecord(s_context);
}

GmContext* GmContextGet() {
    if (!s_context)
        AssertFail("s_context", __FILE__, __LINE__);
    return s_context;
}

GmContext* GmContextPeek() {
    return s_context;
}

GmHeroCommander* GmContextFindHeroCommander(uint32_t heroId) {
    if (!s_context)
        return nullptr;
    TArray<GmHeroCommander>& list = s_context->heroCommanders;
    unsigned low = 0, high = list.Count();
    while (low < high) {
        const unsigned mid = low + (high - low) / 2;
        if (list[mid].heroId < heroId)
            low = mid + 1;
        else
            high = mid;
    }
    return low < list.Count() && list[low].heroId == heroId ? &list[low] : nullptr;
}

bool GmGetTypeIndexList(unsigned prefId, const GmTypeIndex** table, unsigned* size) {
    *table = nullptr;
    *size = 0;
    switch (prefId) {
        case 0:
            AtnGetDefaultList(0, table, size);
            return true;
        case 16: return Answer(s_skillListFilterRarity, table, size);
        case 17: return Answer(s_skillListSortMethod, table, size);
        case 18: return Answer(s_skillListViewMode, table, size);
        default: return false;
    }
}
