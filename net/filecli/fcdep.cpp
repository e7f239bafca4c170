// File client, dependency table.
//
// The table file is a 0 word followed by records: file id, base id, the
// base ids of the files it depends on, and a 0 ending the record.  Loaded
// records live in one hash table keyed by base id (which also keeps them in
// load order), their dependency lists in one shared array; records come from
// a block pool, so a table of many thousand records makes few allocations.
//
// Resolving walks the requested base ids depth first with an explicit stack:
// a record is pushed again marked "emit" before its dependencies, so it
// comes out after all of them; an emitted table keyed by base id keeps each
// file once and lists them in emission order.  The table is server data and
// is not trusted: a dependency missing from it, and a dependency that is
// already being expanded further up the walk (a cycle, which would otherwise
// expand without end), are left out with a log line and the resolve reports
// failure; the files around them still come out in order.
//
// One lock guards the table.  It is the innermost lock of the file client:
// nothing is called while it is held, so the request and archive layers may
// take it under their own.  A resolve scratch belongs to one caller.
#include "net/filecli/fcdep.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/blockpool.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "net/filecli/fclock.h"

namespace {

const unsigned_ptr EMIT_FLAG = 1;   // stack entry: emit without expanding

struct LookupFileDepend : THashTableNode<LookupFileDepend, THashKeyVal<unsigned>> {
    unsigned fileId = 0;
    unsigned depCount = 0;
    unsigned depFirst = 0;          // index in s_depArray
    bool expanding = false;         // on the path of the resolve in progress
};

struct SortFileDepend : THashTableNode<SortFileDepend, THashKeyVal<unsigned>> {
    unsigned fileId = 0;
};

CFcLock s_lock(FCLOCK_RANK_DEPEND, false);
THashTable<LookupFileDepend, THashKeyVal<unsigned>> s_fileDeps;
TArray<uint32_t> s_depArray(1024);
CBlockPool s_recordPool;

typedef unsigned (*RecordProc)(void* user, unsigned fileId, unsigned baseId, unsigned count,
                               const uint32_t* deps);

// Walks the records of a table file; stops at the first error, or at the
// first non-zero result of proc.
unsigned ParseTable(unsigned size, const uint32_t* data, RecordProc proc, void* user) {
    if (size < 4)
        return FCDEP_ERROR_SHORT;
    if (data[0] != 0)
        return FCDEP_ERROR_HEADER;
    unsigned words = size / 4;
    unsigned pos = 1;
    while ((uint64_t)pos * 4 < size) {
        if (size - pos * 4 < 8)
            return FCDEP_ERROR_SHORT;
        unsigned fileId = data[pos];
        unsigned baseId = data[pos + 1];
        if (!fileId)
            return FCDEP_ERROR_FILE_ID;
        if (!baseId)
            return FCDEP_ERROR_BASE_ID;
        unsigned first = pos + 2;
        unsigned end = first;
        while (end < words && data[end])
            ++end;
        if (end >= words)
            return FCDEP_ERROR_UNTERMINATED;
        if (unsigned result = proc(user, fileId, baseId, end - first, data + first))
            return result;
        pos = end + 1;
    }
    return FCDEP_OK;
}

bool AddLocked(unsigned baseId, unsigned fileId, unsigned count, const uint32_t* deps) {
    if (s_fileDeps.Find(baseId)) {
        LogMsg(LOG_SEVERITY_WARNING, "FcDep: base id %#x listed twice (file %#x)", baseId, fileId);
        return false;
    }
    if (!s_fileDeps.Buckets())
        s_fileDeps.SetBuckets(FCDEP_TABLE_BUCKETS);
    void* block = BlockPoolAlloc(&s_recordPool, sizeof(LookupFileDepend), "FcDep");
    if (!block)
        return false;
    LookupFileDepend* dep = new (block) LookupFileDepend;
    ASSERT_MSG(((unsigned_ptr)dep & EMIT_FLAG) == 0, "((unsigned_ptr) dep & PTRFLAGBIT) == 0");
    dep->SetValue(baseId);
    dep->fileId = fileId;
    dep->depCount = count;
    dep->depFirst = s_depArray.Count();
    s_depArray.Append(deps, count);
    s_fileDeps.Add(dep);
    return true;
}

unsigned LoadRecord(void*, unsigned fileId, unsigned baseId, unsigned count, const uint32_t* deps) {
    return AddLocked(baseId, fileId, count, deps) ? FCDEP_OK : FCDEP_ERROR_DUPLICATE;
}

unsigned PairRecord(void* user, unsigned fileId, unsigned baseId, unsigned, const uint32_t*) {
    static_cast<TArray<FcDepPair>*>(user)->Add(FcDepPair{fileId, baseId});
    return FCDEP_OK;
}

} // namespace

struct FcDepScratch {
    TArray<unsigned_ptr> stack{64};
    CBlockPool pool;
    THashTable<SortFileDepend, THashKeyVal<unsigned>> emitted;
};

unsigned FcDepLoad(unsigned size, const uint32_t* data) {
    FcLockHold hold(s_lock);
    s_depArray.Reserve(s_depArray.Count() + size / 4);
    unsigned result = ParseTable(size, data, LoadRecord, nullptr);
    if (result)
        LogMsg(LOG_SEVERITY_WARNING, "FcDep: dependency table refused (%u), %u records kept", result,
               s_fileDeps.Count());
    return result;
}

bool FcDepAdd(unsigned baseId, unsigned fileId, unsigned count, const uint32_t* deps) {
    FcLockHold hold(s_lock);
    return AddLocked(baseId, fileId, count, deps);
}

unsigned FcDepReadPairs(unsigned size, const uint32_t* data, TArray<FcDepPair>* pairs) {
    unsigned result = ParseTable(size, data, PairRecord, pairs);
    if (result)
        LogMsg(LOG_SEVERITY_WARNING, "FcDep2: malformed dependency table (%u)", 256 - result);
    return result;
}

void FcDepListAll(TArray<FcDepPair>* pairs) {
    FcLockHold hold(s_lock);
    for (LookupFileDepend* dep = s_fileDeps.Head(); dep; dep = s_fileDeps.Next(dep))
        pairs->Add(FcDepPair{dep->fileId, dep->GetValue()});
}

bool FcDepResolve(TArray<FcDepPair>* pairs, FcDepScratch** scratch, bool withoutDependencies) {
    if (!*scratch) {
        *scratch = new FcDepScratch;
        (*scratch)->emitted.SetBuckets(FCDEP_SCRATCH_BUCKETS);
    }
    FcDepScratch* sc = *scratch;
    bool ok = true;
    {
        FcLockHold hold(s_lock);
        sc->stack.Truncate(0);
        for (unsigned i = pairs->Count(); i-- > 0;) {
            if (LookupFileDepend* dep = s_fileDeps.Find((*pairs)[i].baseId))
                sc->stack.Add((unsigned_ptr)dep | (withoutDependencies ? EMIT_FLAG : 0));
        }
        while (unsigned count = sc->stack.Count()) {
            unsigned_ptr entry = sc->stack[count - 1];
            sc->stack.Truncate(count - 1);
            LookupFileDepend* dep = (LookupFileDepend*)(entry & ~EMIT_FLAG);
            unsigned baseId = dep->GetValue();
            if ((entry & EMIT_FLAG) || !dep->depCount) {
                if (entry & EMIT_FLAG)
                    dep->expanding = false;
                if (!sc->emitted.Find(baseId)) {
                    void* block = BlockPoolAlloc(&sc->pool, sizeof(SortFileDepend), "FcDepSort");
                    if (!block)
                        continue;
                    SortFileDepend* out = new (block) SortFileDepend;
                    out->SetValue(baseId);
                    out->fileId = dep->fileId;
                    sc->emitted.Add(out);
                }
                continue;
            }
            // Everything below an emitted record is emitted already.
            if (sc->emitted.Find(baseId) || dep->expanding)
                continue;
            dep->expanding = true;
            sc->stack.Add(entry | EMIT_FLAG);
            const uint32_t* list = s_depArray.Ptr() + dep->depFirst;
            for (unsigned i = 0; i < dep->depCount; ++i) {
                LookupFileDepend* need = s_fileDeps.Find(list[i]);
                if (!need) {
                    LogMsg(LOG_SEVERITY_WARNING, "FcDep (%#x, %#x:%#x): dependency missing", list[i],
                           dep->fileId, baseId);
                    ok = false;
                } else if (need->expanding) {
                    LogMsg(LOG_SEVERITY_WARNING, "FcDep: dependency cycle, %#x:%#x needs %#x", dep->fileId,
                           baseId, list[i]);
                    ok = false;
                } else if (!sc->emitted.Find(list[i])) {
                    sc->stack.Add((unsigned_ptr)need);
                }
            }
        }
    }
    pairs->Clear();
    while (SortFileDepend* out = sc->emitted.Head()) {
        pairs->Add(FcDepPair{out->fileId, out->GetValue()});
        out->~SortFileDepend();
        BlockPoolFree(&sc->pool, out);
    }
    return ok;
}

void FcDepFree(FcDepScratch* scratch) {
    if (!scratch)
        return;
    while (SortFileDepend* out = scratch->emitted.Head()) {
        out->~SortFileDepend();
        BlockPoolFree(&scratch->pool, out);
    }
    scratch->emitted.Destroy();
    BlockPoolClear(&scratch->pool);
    delete scratch;
}

void FcDepClear() {
    FcLockHold hold(s_lock);
    while (LookupFileDepend* dep = s_fileDeps.Head()) {
        dep->~LookupFileDepend();
        BlockPoolFree(&s_recordPool, dep);
    }
    s_depArray.Clear();
}
