// Material constants: a registry of names (hashed with StrHashA, compared
// case-sensitively) to indices handed out from 0.  Records live until the
// program exits.
#include "engine/gr/grmatconst.h"
#include "base/rtl/array.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

namespace {

// Case-sensitive narrow name key owning its copy.
class CMatConstKey {
public:
    typedef const char* Lookup;
    CMatConstKey() : m_name(nullptr) {}
    ~CMatConstKey() { MemFree(m_name); }
    // Copying is ruled out because two keys holding one m_name would both free it.
    CMatConstKey(const CMatConstKey&) = delete;
    CMatConstKey& operator=(const CMatConstKey&) = delete;
    bool Equals(const char* key) const { return !StrCmpA(m_name, key); }
    static unsigned Hash(const char* key) { return StrHashA(key); }
    unsigned KeyHash() const { return Hash(m_name); }
    char* m_name;
};

struct MatConst : THashTableNode<MatConst, CMatConstKey> {
    unsigned index;
    unsigned registerCount;
};

struct MatConstRegistry {
    // Both members point at the same records: table finds one by name, byIndex by number. byIndex
    // is the owner, and the destructor deletes through it.
    THashTable<MatConst, CMatConstKey> table;
    TArray<MatConst*> byIndex;
    ~MatConstRegistry() {
        for (MatConst* record : byIndex)
            delete record;
        byIndex.Clear();
    }
};

MatConstRegistry& Registry() {
    // Built on the first call, so static initialisers elsewhere can register names whatever their
    // order.
    static MatConstRegistry s_registry;
    return s_registry;
}

} // namespace

unsigned GrMatConstLookup(const char* name, unsigned registerCount) {
    if (!name) {
        AssertFail("name", __FILE__, __LINE__);
        name = "";
    }
    MatConstRegistry& registry = Registry();
    if (MatConst* record = registry.table.Find(name)) {
        // The count can only shrink: registered with 4, a request for 2 logs and leaves 2, and a
        // later request for 3 logs and still leaves 2.
        if (record->registerCount != registerCount) {
            LogMsg(LOG_SEVERITY_WARNING, "Constant %s already specified as %u registers not %u.", name,
                   record->registerCount, registerCount);
            if (registerCount < record->registerCount)
                record->registerCount = registerCount;
        }
        return record->index;
    }
    MatConst* record = new MatConst;
    record->m_name = StrDupA(name);
    // Taken before Grow, the count equals the position of the new slot, so byIndex[index] is this
    // record; the first name gets 0.
    record->index = registry.byIndex.Count();
    record->registerCount = registerCount;
    MatConst** slot = registry.byIndex.Grow(1);
    if (!slot) {
        delete record;
        return 0;
    }
    *slot = record;
    // Added last: hashing reads m_name, which must be set by now, and a failed Grow deletes a
    // record the table never held.
    registry.table.Add(record);
    return record->index;
}

unsigned GrMatConstFind(const char* name) {
    // An unknown name is registered here with one register, not reported as missing.
    return GrMatConstLookup(name, 1);
}

const char* GrMatConstGetName(unsigned index) {
    MatConstRegistry& registry = Registry();
    if (index >= registry.byIndex.Count())
        return "";
    // The string stays owned by the record; callers must not free it.
    return registry.byIndex.Ptr()[index]->m_name;
}

unsigned GrMatConstGetRegisterCount(unsigned index) {
    MatConstRegistry& registry = Registry();
    if (index >= registry.byIndex.Count())
        return 0;
    return registry.byIndex.Ptr()[index]->registerCount;
}
