// Game view context and the game view's preference tables.
//
// The context is a singleton of the client context's thread: the UI
// context creates it at UI start, destroys it at UI end and resets it when
// the account changes.  Only its life cycle exists so far; the game view's
// caches join it as they are built.
//
// Mapping tables: the skill list and the tournament list keep their
// settings in the account's preference data in the form the list controls
// number them, which differs from the order the client shows them in (the
// sort methods in particular); each table gives {client value, stored
// value} pairs with the default first.
#include "qv/ui/game/gmcontext.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

GmContext* s_gmContext;

const GmTypeIndex s_autoTournPartySort[] = {{1, 0}, {0, 1}};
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

}  // namespace

void GmContextCreate() {
    ASSERT(!s_gmContext);
    if (s_gmContext)
        return;
    s_gmContext = new GmContext();
}

void GmContextDestroy() {
    delete s_gmContext;
    s_gmContext = nullptr;
}

void GmContextReset() {
    ASSERT(s_gmContext);
    if (s_gmContext)
        ++s_gmContext->accountResets;
}

GmContext* GmContextGet() { return s_gmContext; }

bool GmGetTypeIndexList(unsigned prefId, const GmTypeIndex** table, unsigned* size) {
    *table = nullptr;
    *size = 0;
    switch (prefId) {
        case 0: return Answer(s_autoTournPartySort, table, size);
        case 16: return Answer(s_skillListFilterRarity, table, size);
        case 17: return Answer(s_skillListSortMethod, table, size);
        case 18: return Answer(s_skillListViewMode, table, size);
        default: return false;
    }
}
