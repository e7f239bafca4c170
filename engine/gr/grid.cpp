// Device-dependent ids: id managers, id objects and the per-device sets.
#include "engine/gr/grid.h"
#include <new>
#include "base/os/win32/ospath.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/grint.h"

namespace {

// Per device id: the ids of each type the back end created a resource for,
// and the texture ids used since the last flush.
struct GrDeviceIdSets {
    // One bit per id: bit (id & 31) of word (id >> 5). These bits outlive a flush and go only when
    // the id is released or the device is.
    TArray<uint32_t> created[DDI_IDS];
    TArray<uint32_t> used;
    // Number of distinct ids set in used. It rises only when BitSet reports a bit that was clear,
    // so a repeated id counts once.
    unsigned usedCount = 0;
};

class GrIdModule {
public:
    // The sets are built with placement new in ALLOC memory, so each needs an explicit destructor
    // call before MemFree. Entries can be null where a device id never asked for sets.
    ~GrIdModule() {
        for (GrDeviceIdSets* sets : m_devices) {
            if (sets) {
                sets->~GrDeviceIdSets();
                MemFree(sets);
            }
        }
        m_devices.Clear();
    }
    GrIdManager m_managers[DDI_IDS];
    TArray<GrDeviceIdSets*> m_devices;      // by device id
    // Never goes back to false, so it only serves as a quick way out while no device has created
    // an id of the type.
    bool m_typeCreated[DDI_IDS] = {};       // some device created an id of the type
};

GrIdModule s_ids;

// The sets of a device id, created on demand (null only without memory).
GrDeviceIdSets* IdSetsGet(unsigned deviceId) {
    GrDeviceIdSets** slot = s_ids.m_devices.GrowToIndex(deviceId);
    if (!slot)
        return nullptr;
    // A slot gained by growing the array has to read as null here, since that is what triggers
    // building the sets.
    if (!*slot) {
        void* mem = ALLOC(sizeof(GrDeviceIdSets), 0);
        if (!mem)
            return nullptr;
        *slot = new (mem) GrDeviceIdSets;
    }
    return *slot;
}

// Unlike IdSetsGet this never creates anything. Null covers both an id past the array and a gap in
// it.
GrDeviceIdSets* IdSetsFind(unsigned deviceId) {
    return deviceId < s_ids.m_devices.Count() ? s_ids.m_devices[deviceId] : nullptr;
}

// An id past the end of the set reads as clear, so the set need not be grown before asking. Id 70,
// for example, is bit 6 of word 2.
bool BitTest(const TArray<uint32_t>& set, unsigned id) {
    unsigned word = id >> 5;
    return word < set.Count() && (set.Ptr()[word] & (1u << (id & 31)));
}

// Sets the bit; returns whether it was clear.
bool BitSet(TArray<uint32_t>* set, unsigned id) {
    uint32_t* word = set->GrowToIndex(id >> 5);
    // A failed growth also returns false, so GrIdMarkUsed does not count an id that was not
    // recorded.
    if (!word)
        return false;
    uint32_t bit = 1u << (id & 31);
    if (*word & bit)
        return false;
    *word |= bit;
    return true;
}

// Holds the section for a scope, so the early returns in the functions below leave it too.
class CritSectLock {
public:
    explicit CritSectLock(CRITICAL_SECTION* section) : m_section(section) { CritSectEnter(section); }
    ~CritSectLock() { CritSectLeave(m_section); }
private:
    CRITICAL_SECTION* m_section;
};

} // namespace

// ---------------------------------------------------------------------------
// Id managers

GrIdManager::GrIdManager() : m_refArray(64), m_freeIds(64) {
    CritSectInit(&m_critSect);
    m_refArray.Add(nullptr);                // id 0 is never handed out
}

GrIdManager::~GrIdManager() {
    m_refArray.Clear();
    m_freeIds.Clear();
    CritSectDestroy(&m_critSect);
}

// Freed ids are handed out again before the table grows, so an old id can later name a different
// object. The table keeps a plain pointer and takes no reference.
unsigned GrIdManagerCreate(GrIdManager* manager, GrIdObject* object) {
    if (!object) {
        AssertFail("object", __FILE__, __LINE__);
        return DDI_INVALID_ID;
    }
    CritSectLock lock(&manager->m_critSect);
    if (manager->m_freeIds.Count()) {
        unsigned id = manager->m_freeIds.Pop();
        manager->m_refArray[id] = object;
        return id;
    }
    // The index of the new entry is the id. Slot 0 is filled by the constructor, so a fresh
    // manager starts at 1.
    unsigned id = manager->m_refArray.Add(object);
    if (id == 0xFFFFFFFFu) {
        AssertFail("Out of memory", __FILE__, __LINE__);
        return DDI_INVALID_ID;
    }
    return id;
}

void GrIdManagerFree(GrIdManager* manager, unsigned id) {
    CritSectLock lock(&manager->m_critSect);
    if (!(id < manager->m_refArray.Count())) {
        AssertFail("index < m_refArray.Count()", __FILE__, __LINE__);
        return;
    }
    // Catches an id freed twice before its reuse, and id 0, whose slot stays null. Neither can
    // then reach the free list.
    if (!manager->m_refArray[id]) {
        AssertFail("m_refArray[index]", __FILE__, __LINE__);
        return;
    }
    manager->m_refArray[id] = nullptr;
    manager->m_freeIds.Add(id);
}

bool GrIdManagerIsValid(GrIdManager* manager, unsigned id) {
    CritSectLock lock(&manager->m_critSect);
    return id < manager->m_refArray.Count() && manager->m_refArray[id];
}

// Id 0 quietly gives null, while a freed id asserts and then gives null. The object's type is not
// checked; GrIdLookup does that.
GrIdObject* GrIdManagerLookup(GrIdManager* manager, unsigned id) {
    CritSectLock lock(&manager->m_critSect);
    if (!(id < manager->m_refArray.Count())) {
        AssertFail("index < m_refArray.Count()", __FILE__, __LINE__);
        return nullptr;
    }
    GrIdObject* object = manager->m_refArray[id];
    if (!(!id || object))
        AssertFail("!index || m_refArray[index]", __FILE__, __LINE__);
    return object;
}

GrIdManager* GrIdGetManager(unsigned type) {
    if (!(type < DDI_IDS)) {
        AssertFail("type < DDI_IDS", __FILE__, __LINE__);
        return nullptr;
    }
    return &s_ids.m_managers[type];
}

// Stricter than GrIdManagerLookup: a null entry, id 0 included, is logged and asserted, and so is
// an object of another type. The lock covers only the table read and no reference is added, so the
// caller must keep the object alive.
GrIdObject* GrIdLookup(unsigned type, unsigned id) {
    GrIdManager* manager = GrIdGetManager(type);
    if (!manager)
        return nullptr;
    GrIdObject* ptr = nullptr;
    {
        CritSectLock lock(&manager->m_critSect);
        if (id < manager->m_refArray.Count())
            ptr = manager->m_refArray[id];
    }
    if (!ptr) {
        LogMsg(LOG_SEVERITY_WARNING, "Dereferenced id object of type %u is null.\n", type);
        AssertFail("ptr", __FILE__, __LINE__);
        return nullptr;
    }
    if (ptr->m_type != type) {
        LogMsg(LOG_SEVERITY_WARNING, "Unexpected type on id object.  Expected %u, got %u.\n", type, ptr->m_type);
        AssertFail("ptr->m_type == type", __FILE__, __LINE__);
        return nullptr;
    }
    return ptr;
}

// ---------------------------------------------------------------------------
// Id objects

GrIdObject::GrIdObject(unsigned type) : m_id(DDI_INVALID_ID), m_type(DDI_IDS) {
    // A type of DDI_IDS or above leaves the object without an id; AssignId can give it one later.
    if (type < DDI_IDS)
        AssignId(type);
}

GrIdObject::~GrIdObject() {
    // Id and type are set together and cleared together, so an object has both or neither.
    ASSERT((m_id != DDI_INVALID_ID) == (m_type < DDI_IDS));
    ReleaseId();
}

unsigned GrIdObjectGetId(const GrIdObject* object) {
    return object->m_id;
}

void GrIdObject::AssignId(unsigned type) {
    if (!(m_id == DDI_INVALID_ID)) {
        AssertFail("m_id == DDI_INVALID_ID", __FILE__, __LINE__);
        return;
    }
    if (!(m_type == DDI_IDS)) {
        AssertFail("m_type == DDI_IDS", __FILE__, __LINE__);
        return;
    }
    GrIdManager* manager = GrIdGetManager(type);
    if (!manager)
        return;
    unsigned id = GrIdManagerCreate(manager, this);
    // On failure neither field has been touched, so the object still counts as having no id.
    if (id == DDI_INVALID_ID)
        return;
    m_id = id;
    m_type = type;
}

// Does nothing on an object without an id, so a second call, or the destructor after an explicit
// release, is harmless.
void GrIdObject::ReleaseId() {
    if (m_id == DDI_INVALID_ID)
        return;
    if (!(m_type < DDI_IDS)) {
        AssertFail("m_type < DDI_IDS", __FILE__, __LINE__);
        return;
    }
    // The devices come first: once the manager has the id back, a new object may receive it, and
    // the created bits must no longer stand for the old one.
    GrIdReleaseDevices(m_type, m_id);
    GrIdManagerFree(&s_ids.m_managers[m_type], m_id);
    m_id = DDI_INVALID_ID;
    m_type = DDI_IDS;
}

// ---------------------------------------------------------------------------
// Per-device sets

void GrDdiIdMarkCreated(unsigned deviceId, unsigned type, unsigned id) {
    if (!(type < DDI_IDS)) {
        AssertFail("type < DDI_IDS", __FILE__, __LINE__);
        return;
    }
    if (id == DDI_INVALID_ID)
        return;
    GrDeviceIdSets* sets = IdSetsGet(deviceId);
    if (!sets)
        return;
    BitSet(&sets->created[type], id);
    s_ids.m_typeCreated[type] = true;
}

void GrIdReleaseDevices(unsigned type, unsigned id) {
    if (!(type < DDI_IDS)) {
        AssertFail("type < DDI_IDS", __FILE__, __LINE__);
        return;
    }
    if (!s_ids.m_typeCreated[type])
        return;
    // Counts down and stops after 1, so device id 0 is skipped. With a count of 3 it visits 2 and
    // then 1; with 0 or 1 it visits none.
    for (unsigned deviceId = s_ids.m_devices.Count(); deviceId-- > 1;) {
        GrDeviceIdSets* sets = s_ids.m_devices[deviceId];
        if (!sets || !BitTest(sets->created[type], id))
            continue;
        // With the bit cleared, this device gets no further release for the id until
        // GrDdiIdMarkCreated sets it again.
        sets->created[type].Ptr()[id >> 5] &= ~(1u << (id & 31));
        GrDdiCmdReleaseId* cmd =
            IGrDeviceAllocRecord<GrDdiCmdReleaseId>(deviceId, GR_QUEUE_RELEASE, DDI_CMD_RELEASE_ID);
        if (cmd) {
            cmd->type = type;
            cmd->id = id;
        }
    }
}

// Bit i of mask selects ids[i]: with count 3 and mask 5, ids[0] and ids[2] are marked. From 32 ids
// upwards the mask is ignored and every valid id is marked.
void GrIdMarkUsed(unsigned deviceId, unsigned count, const unsigned* ids, unsigned mask, int depth) {
    ASSERT(depth >= 0);
    GrDeviceIdSets* sets = IdSetsGet(deviceId);
    if (!sets)
        return;
    unsigned selector = 1;
    for (unsigned i = 0; i < count; ++i) {
        unsigned id = ids[i];
        if (id != DDI_INVALID_ID && (count >= 32 || (mask & selector))) {
            if (BitSet(&sets->used, id))
                ++sets->usedCount;
        }
        selector = (selector << 1) | (selector >> 31);
    }
}

// Sends the whole bit set rather than a list of ids: if 70 is the highest id ever marked, at least
// 3 words (12 bytes) follow the command. The set is not cleared here; that is left to
// GrIdClearUsed.
void GrIdSendUsed(unsigned deviceId) {
    GrDeviceIdSets* sets = IdSetsFind(deviceId);
    if (!sets || !sets->used.Count())
        return;
    unsigned words = sets->used.Count();
    GrDdiCmdUsedIds* cmd =
        IGrDeviceAllocRecord<GrDdiCmdUsedIds>(deviceId, GR_QUEUE_RESOURCE, DDI_CMD_USED_IDS, words * 4);
    if (!cmd)
        return;
    cmd->count = words;
    MemCopy(cmd->Words(), sets->used.Ptr(), (size_t)words * 4);
}

void GrIdClearUsed(unsigned deviceId) {
    GrDeviceIdSets* sets = IdSetsFind(deviceId);
    if (!sets)
        return;
    // Zeroes the words but keeps the array's length, so marking the same ids again needs no
    // growth. A later GrIdSendUsed still sends those words, even if all are zero.
    if (sets->used.Count())
        MemZero(sets->used.Ptr(), sets->used.Bytes());
    sets->usedCount = 0;
}

unsigned GrIdGetUsedCount(unsigned deviceId) {
    GrDeviceIdSets* sets = IdSetsFind(deviceId);
    return sets ? sets->usedCount : 0;
}

// Only devices whose created bit is set for the texture get the command. One that gets no record
// is passed over and the rest are still served.
void GrIdSendTextureUpdate(unsigned textureId, const unsigned rect[4]) {
    if (!s_ids.m_typeCreated[DDI_TYPE_TEXTURE])
        return;
    for (unsigned deviceId = s_ids.m_devices.Count(); deviceId-- > 1;) {
        GrDeviceIdSets* sets = s_ids.m_devices[deviceId];
        if (!sets || !BitTest(sets->created[DDI_TYPE_TEXTURE], textureId))
            continue;
        GrDdiCmdTextureUpdate* cmd = IGrDeviceAllocRecord<GrDdiCmdTextureUpdate>(deviceId, GR_QUEUE_RESOURCE,
                                                                                DDI_CMD_TEXTURE_UPDATE);
        if (!cmd)
            continue;
        cmd->textureId = textureId;
        for (unsigned i = 0; i < 4; ++i)
            cmd->rect[i] = rect[i];
    }
}

// Empties the sets but keeps their entry in m_devices, so the device id can be used again. Nothing
// is queued to the device, and later releases of its former ids find clear bits and skip it.
void GrIdDeviceRelease(unsigned deviceId) {
    GrDeviceIdSets* sets = IdSetsFind(deviceId);
    if (!sets)
        return;
    for (TArray<uint32_t>& set : sets->created)
        set.Clear();
    sets->used.Clear();
    sets->usedCount = 0;
}
