// Map manifest download and manifest cache.
//
// A manifest comes in pieces: 414 opens a phase (0: item composites, 1:
// file ids) and empties its bytes, each 412 appends bytes to the open
// phase, and 413 {type, mission, value} closes the manifest and starts its
// download.  The download decodes both phases, adds the composite files
// (all of them for a map being entered in an outpost, the item composites
// that phase 0 names for every type), notes the skill image files of a game
// map, and asks the download manager for the list with the flags of the
// manifest's type.  Types that want a completion are called back when the
// files are on hand: type 0 (the map being entered) then acknowledges with
// 143, type 3 (the background prefetch) marks the mission complete in the
// cache and asks for the next manifest.
//
// Only one download is followed at a time.  A manifest of a higher rank
// than the running one cancels it, one of a lower rank is dropped, one of
// the same rank is asked for beside it (the completion then follows the
// newer one).  Type 3 asks for low-priority files, which the download
// manager refuses while the loading screen is up: such a manifest is
// dropped.
//
// The background prefetch, in an outpost: the client sends the mask of
// complete missions (154); the server answers with 421, missions and their
// current manifest values; a mission whose stored value is current is
// marked, the others are queued and asked for one by one (155), each
// answered by a type-3 manifest.  When the queue is empty the mask goes out
// again.
//
// The cache (archive file 5): a chunk container of type 4 with chunk 0 =
// {u64 time, u32 877}, chunk 1 = the 112-byte mask, chunk 2 = the 877 u32
// values.  A mask is good for 24 hours from its time.
//
// Everything here comes from the server or a file: bad phases, bytes
// outside a phase, unknown types, missions out of range and cut manifests
// are logged and refused, never asserted.
#include "qv/mission/cli/missionmanifest.h"

#include <string.h>

#include <algorithm>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "base/services/riff.h"
#include "engine/frame/frame.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgreader.h"
#include "qv/composite/composite.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/download/dnapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"

static_assert((unsigned)MISSION_MANIFEST_MISSIONS == (unsigned)MISSIONS, "a cache value per mission");
static_assert((unsigned)MISSION_MASK_BYTES * 8 >= (unsigned)MISSIONS, "a mask bit per mission");

namespace {

enum : unsigned {
    MSG_DOWNLOADED = 143,
    MSG_MASK = 154,
    MSG_REQUEST = 155,
    UI_MSG_SKILL_FILES = 0x10000111,      // {count, ids}

    MANIFEST_BYTES_STEP = 256,
    SKILL_FILES_STEP = 64,
    MANIFEST_MSG_BYTES = 1024,            // message 412's room
    MANIFEST_MSG_RECORDS = 16,            // message 421's room
    ITEM_FILES_MAX = 64,                  // files of one item composite

    CHUNK_HEADER = 0,
    CHUNK_MASK = 1,
    CHUNK_VALUES = 2,
    CHUNK_HEADER_BYTES = 12,
    CHUNK_VALUES_BYTES = MISSION_MANIFEST_MISSIONS * 4,
};

struct ManifestType {
    uint32_t downloadFlags;
    unsigned rank;
    bool callback;
    bool waiterFlag;
};

const ManifestType s_types[MANIFEST_TYPES] = {
    {DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_TRACK_READY, 3, true, true},      // the map being entered
    {DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_HIGH_PRIORITY, 2, true, true},
    {DOWNLOAD_FLAG_CANCELABLE, 3, false, false},
    {DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_LOW_PRIORITY, 1, true, false},    // background prefetch
};

// ---- growable arrays of the context ---------------------------------------------------

bool ArrayReserve(MissionCliArray* array, unsigned elementBytes, unsigned count, unsigned step) {
    if (count <= array->capacity)
        return true;
    const unsigned capacity = (count + step - 1) / step * step;
    void* data = REALLOC(array->data, (size_t)capacity * elementBytes, 0);
    if (!data)
        return false;
    array->data = data;
    array->capacity = capacity;
    return true;
}

void ArrayRelease(MissionCliArray* array) {
    if (array->data)
        FREE(array->data);
    memset(array, 0, sizeof(*array));
}

bool ArrayAppend(MissionCliArray* array, unsigned elementBytes, const void* data, unsigned count, unsigned step) {
    if (!ArrayReserve(array, elementBytes, array->count + count, step))
        return false;
    memcpy((uint8_t*)array->data + (size_t)array->count * elementBytes, data, (size_t)count * elementBytes);
    array->count += count;
    return true;
}

uint32_t* Words(const MissionCliArray& array) { return (uint32_t*)array.data; }

void FreeManifestBytes(MissionClientContext* context) {
    for (MissionCliArray& bytes : context->download.manifest)
        ArrayRelease(&bytes);
}

void DownloadSetIdle(MissionClientContext* context) {
    context->download.type = MANIFEST_TYPE_NONE;
    context->download.mission = MISSIONS;
    context->download.value = 0;
}

// ---- sends ----------------------------------------------------------------------------

void Send(const void* record, unsigned bytes) {
    MsgConn* conn = GcGetGameConn();
    if (!conn) {
        uint32_t id;
        memcpy(&id, record, 4);
        LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: message %u not sent: no game connection", id);
        return;
    }
    MsgConnSendPacked(conn, bytes, record);
}

void SendDownloaded() {
    const uint32_t record[1] = {MSG_DOWNLOADED};
    Send(record, sizeof(record));
}

// Asks for the oldest queued mission's manifest, or sends the mask when
// none is queued.
void NextRequest(MissionClientContext* context) {
    MissionCliArray& queue = context->download.requestQueue;
    if (queue.count) {
        const uint32_t mission = Words(queue)[0];
        memmove(queue.data, Words(queue) + 1, (queue.count - 1) * sizeof(uint32_t));
        --queue.count;
        const uint32_t record[2] = {MSG_REQUEST, mission};
        Send(record, sizeof(record));
        return;
    }
    uint8_t record[8 + MISSION_MASK_BYTES];
    const uint32_t head[2] = {MSG_MASK, MISSION_MASK_BYTES};
    memcpy(record, head, sizeof(head));
    memcpy(record + 8, context->manifestCache.mask, MISSION_MASK_BYTES);
    Send(record, sizeof(record));
}

// ---- the cache ----------------------------------------------------------------------------

void CacheReset(MissionManifestCache* cache) {
    memset(cache->values, 0, sizeof(cache->values));
    memset(cache->mask, 0, sizeof(cache->mask));
    cache->time = 0;
    cache->flags = MANIFEST_CACHE_CHANGED;
}

uint32_t ManifestGetU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

// Reads the file's data into the cache; false when it is no cache file.
bool CacheParse(MissionManifestCache* cache, const void* data, unsigned bytes) {
    if (RiffGetType(bytes, data) != MANIFEST_CACHE_RIFF_TYPE)
        return false;
    HRiff riff = RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data);
    if (!riff)
        return false;
    unsigned headerBytes = 0, maskBytes = 0, valueBytes = 0;
    const uint8_t* header = (const uint8_t*)RiffChunkLockRead(riff, CHUNK_HEADER, &headerBytes);
    const uint8_t* mask = (const uint8_t*)RiffChunkLockRead(riff, CHUNK_MASK, &maskBytes);
    const uint8_t* values = (const uint8_t*)RiffChunkLockRead(riff, CHUNK_VALUES, &valueBytes);
    const bool ok = header && headerBytes == CHUNK_HEADER_BYTES && ManifestGetU32(header + 8) == MISSIONS && mask &&
                    maskBytes == MISSION_MASK_BYTES && values && valueBytes == CHUNK_VALUES_BYTES;
    if (ok) {
        cache->time = (uint64_t)ManifestGetU32(header) | (uint64_t)ManifestGetU32(header + 4) << 32;
        memcpy(cache->mask, mask, MISSION_MASK_BYTES);
        for (unsigned i = 0; i < MISSIONS; ++i)
            cache->values[i] = ManifestGetU32(values + 4 * i);
    }
    if (header)
        RiffChunkUnlockRead(riff, CHUNK_HEADER);
    if (mask)
        RiffChunkUnlockRead(riff, CHUNK_MASK);
    if (values)
        RiffChunkUnlockRead(riff, CHUNK_VALUES);
    HandleClose(riff);
    return ok;
}

void CacheLoadIfNeeded(MissionManifestCache* cache) {
    if (!(cache->flags & MANIFEST_CACHE_LOADED))
        MissionManifestCacheLoad();
}

void CachePath(wchar_t path[ARCHIVE_PATH_CHARS]) { ArchiveFileIdToPath(MANIFEST_CACHE_FILE_ID, path); }

// ---- the download ---------------------------------------------------------------------------

bool SkillSetContains(const MissionCliArray& set, uint32_t id) {
    const uint32_t* begin = Words(set);
    const uint32_t* end = begin + set.count;
    return set.count && std::binary_search(begin, end, id);
}

}  // namespace

void MissionManifestDownloadDone() {
    MissionClientContext* context = MissionCliGetContext();
    MissionCliDownload& download = context->download;
    if (download.type == 3) {
        MissionManifestCacheMark(download.mission, download.value);
        MissionManifestCacheSave();
        NextRequest(context);
    } else if (download.type == 0) {
        if (context->mapKind == MISSION_MAP_GAME) {
            MissionManifestCacheMark(download.mission, download.value);
            MissionManifestCacheSave();
            MissionCliArray& found = download.skillFilesFound;
            if (found.count) {
                TArray<uint32_t> record;
                record.Add(found.count);
                record.Append(Words(found), found.count);
                FrameBroadcastMessage(UI_MSG_SKILL_FILES, 0, (uintptr_t)record.Ptr());
                ArrayRelease(&found);
            }
        }
        SendDownloaded();
    }
    DownloadSetIdle(context);
}

namespace {

void StartDownload(MissionClientContext* context, unsigned type, unsigned mission, uint32_t value) {
    MissionCliDownload& download = context->download;
    if (context->mapKind >= MISSION_MAPS || type >= MANIFEST_TYPES || mission >= MISSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: manifest type %u of mission %u refused (map kind %u)", type,
               mission, context->mapKind);
        FreeManifestBytes(context);
        download.phase = MANIFEST_PHASE_NONE;
        return;
    }
    const ManifestType& row = s_types[type];
    if ((row.downloadFlags & DOWNLOAD_FLAG_LOW_PRIORITY) && DownloadIsLoadingScreenActive()) {
        FreeManifestBytes(context);
        return;
    }
    if (download.type != MANIFEST_TYPE_NONE) {
        const unsigned running = s_types[download.type].rank;
        if (row.rank > running) {
            DownloadCancelCallback(MissionManifestDownloadDone);
            DownloadCancelAll();
            DownloadSetIdle(context);
        } else if (row.rank < running) {
            FreeManifestBytes(context);
            return;
        }
    }

    TArray<uint32_t> files, items;
    MissionCliArray& phase1 = download.manifest[1];
    MissionCliArray& phase0 = download.manifest[0];
    MissionManifestDecode((const uint8_t*)phase1.data, phase1.count, &files);
    MissionManifestDecode((const uint8_t*)phase0.data, phase0.count, &items);
    if (type == 0 && context->mapKind == MISSION_MAP_OUTPOST)
        CompositeCollectFiles(&files);
    for (uint32_t item : items) {
        uint32_t itemFiles[ITEM_FILES_MAX];
        unsigned n = 0;
        CompositeCollectItemFiles(1, &item, itemFiles, ITEM_FILES_MAX, &n);
        files.Append(itemFiles, std::min(n, (unsigned)ITEM_FILES_MAX));
    }
    if (context->mapKind == MISSION_MAP_GAME && type != 2) {
        for (uint32_t id : files)
            if (SkillSetContains(context->skillFileSet, id))
                ArrayAppend(&download.skillFilesFound, 4, &id, 1, SKILL_FILES_STEP);
    }

    download.value = value;
    download.mission = mission;
    download.phase = MANIFEST_PHASE_NONE;
    download.type = type;
    DownloadRequestFiles(files.Count(), files.Ptr(), row.downloadFlags);
    // May run at once when nothing is left to fetch.
    if (row.callback)
        DownloadCallWhenDone(MissionManifestDownloadDone, row.waiterFlag);
    FreeManifestBytes(context);
}

}  // namespace

// ---- decoding -----------------------------------------------------------------------------

bool MissionManifestDecode(const uint8_t* bytes, unsigned count, TArray<uint32_t>* out) {
    if (!count)
        return true;
    if (!bytes || count < 6) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: a manifest of %u bytes is too short", count);
        return false;
    }
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + count;
    const unsigned hint = (unsigned)p[0] | (unsigned)p[1] << 8;
    p += 2;
    if (!hint)
        return true;
    uint32_t id = ManifestGetU32(p);
    p += 4;
    out->Reserve(out->Count() + hint);
    out->Add(id);
    while (p < end) {
        const uint8_t step = *p++;
        if (step < 254) {
            id += step + 1u;
        } else if (step == 254) {
            if (end - p < 2)
                break;
            id += ((unsigned)p[0] | (unsigned)p[1] << 8) + 255u;
            p += 2;
        } else {
            if (end - p < 4)
                break;
            id += ManifestGetU32(p);
            p += 4;
        }
        out->Add(id);
    }
    if (p < end) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: a manifest step is cut short at byte %u of %u; the list ends there",
               (unsigned)(p - 1 - bytes), count);
        return false;
    }
    return true;
}

// ---- the cache ----------------------------------------------------------------------------

void MissionManifestCacheLoad() {
    MissionManifestCache* cache = &MissionCliGetContext()->manifestCache;
    wchar_t path[ARCHIVE_PATH_CHARS];
    CachePath(path);
    bool ok = false;
    unsigned error = 0;
    if (HFile file = FileOpen(path, FILE_OPEN_READ, &error)) {
        unsigned bytes = 0;
        if (const void* data = FileReadLock(file, &bytes)) {
            ok = CacheParse(cache, data, bytes);
            FileReadRelease(file, data);
        }
        HandleClose(file);
        if (!ok)
            LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: the manifest cache is damaged; it starts empty");
    }
    if (!ok) {
        // The mask of a new cache counts from now: from time 0 it would be
        // cleared again at every load, and no mission would stay complete.
        CacheReset(cache);
        cache->time = TimeGetFileTime();
    } else {
        cache->flags &= ~(uint32_t)MANIFEST_CACHE_CHANGED;
        const uint64_t now = TimeGetFileTime();
        if (cache->time > now || now - cache->time > MANIFEST_MASK_LIFETIME) {
            memset(cache->mask, 0, sizeof(cache->mask));
            cache->time = now;
            cache->flags |= MANIFEST_CACHE_CHANGED;
        }
    }
    cache->flags |= MANIFEST_CACHE_LOADED;
}

bool MissionManifestCacheSave() {
    MissionManifestCache* cache = &MissionCliGetContext()->manifestCache;
    if ((cache->flags & (MANIFEST_CACHE_LOADED | MANIFEST_CACHE_CHANGED)) !=
        (MANIFEST_CACHE_LOADED | MANIFEST_CACHE_CHANGED))
        return true;
    cache->flags &= ~(uint32_t)MANIFEST_CACHE_CHANGED;

    HRiff riff = RiffCreate(MANIFEST_CACHE_RIFF_TYPE);
    uint8_t header[CHUNK_HEADER_BYTES];
    PutU32(header, (uint32_t)cache->time);
    PutU32(header + 4, (uint32_t)(cache->time >> 32));
    PutU32(header + 8, MISSIONS);
    if (TArray<uint8_t>* chunk = RiffChunkWriteBegin(riff, CHUNK_HEADER)) {
        chunk->Append(header, sizeof(header));
        RiffChunkWriteEnd(riff, CHUNK_HEADER);
    }
    if (TArray<uint8_t>* chunk = RiffChunkWriteBegin(riff, CHUNK_MASK)) {
        chunk->Append(cache->mask, MISSION_MASK_BYTES);
        RiffChunkWriteEnd(riff, CHUNK_MASK);
    }
    if (TArray<uint8_t>* chunk = RiffChunkWriteBegin(riff, CHUNK_VALUES)) {
        uint8_t* values = chunk->Grow(CHUNK_VALUES_BYTES);
        for (unsigned i = 0; i < MISSIONS; ++i)
            PutU32(values + 4 * i, cache->values[i]);
        RiffChunkWriteEnd(riff, CHUNK_VALUES);
    }
    TArray<uint8_t> bytes;
    RiffWrite(riff, &bytes);
    HandleClose(riff);

    wchar_t path[ARCHIVE_PATH_CHARS];
    CachePath(path);
    unsigned error = 0;
    HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
    if (!file) {
        // Kept changed: the next save tries again.
        cache->flags |= MANIFEST_CACHE_CHANGED;
        LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: the manifest cache was not saved (error %u)", error);
        return false;
    }
    FileWrite(file, bytes.Ptr(), bytes.Count());
    HandleClose(file);
    return true;
}

void MissionManifestCacheMark(unsigned mission, uint32_t value) {
    MissionManifestCache* cache = &MissionCliGetContext()->manifestCache;
    CacheLoadIfNeeded(cache);
    if (mission >= MISSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: mission %u is no mission; not marked", mission);
        return;
    }
    const uint8_t bit = (uint8_t)(1u << (mission & 7));
    if ((cache->mask[mission / 8] & bit) && cache->values[mission] == value)
        return;
    cache->mask[mission / 8] |= bit;
    cache->values[mission] = value;
    cache->flags |= MANIFEST_CACHE_CHANGED;
}

bool MissionManifestCacheIsMarked(unsigned mission) {
    const MissionManifestCache& cache = MissionCliGetContext()->manifestCache;
    return mission < MISSIONS && (cache.mask[mission / 8] & (1u << (mission & 7)));
}

// ---- the module's steps -----------------------------------------------------------------------

void MissionManifestCancel() {
    MissionClientContext* context = MissionCliGetContext();
    if (context->download.type != MANIFEST_TYPE_NONE) {
        DownloadCancelCallback(MissionManifestDownloadDone);
        DownloadCancelAll();
        DownloadSetIdle(context);
    }
    MissionManifestCacheSave();
    CacheReset(&context->manifestCache);
}

void MissionManifestBuildSkillFileSet() {
    MissionCliArray& set = MissionCliGetContext()->skillFileSet;
    if (set.count)
        return;
    for (unsigned skill = 0; skill < SKILLS; ++skill) {
        const ConstSkill* record = ConstSkillGet(skill);
        const uint32_t ids[2] = {record->artFileId, record->artFileIdAlt};
        for (uint32_t id : ids)
            if (id)
                ArrayAppend(&set, 4, &id, 1, SKILL_FILES_STEP);
    }
    uint32_t* begin = Words(set);
    std::sort(begin, begin + set.count);
    set.count = (uint32_t)(std::unique(begin, begin + set.count) - begin);
}

void MissionManifestStartBackground() {
    MissionClientContext* context = MissionCliGetContext();
    CacheLoadIfNeeded(&context->manifestCache);
    NextRequest(context);
}

void MissionManifestLanguageChanged() {
    MissionManifestCache* cache = &MissionCliGetContext()->manifestCache;
    CacheLoadIfNeeded(cache);
    memset(cache->mask, 0, sizeof(cache->mask));
    cache->time = TimeGetFileTime();
    cache->flags |= MANIFEST_CACHE_CHANGED;
    MissionManifestCacheSave();
}

// ---- received messages ---------------------------------------------------------------------

// 412: bytes of the open phase.
int MissionCliRecv412(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader in(msg);
    const uint32_t bytes = in.U32();
    const uint8_t* data = in.Bytes(MANIFEST_MSG_BYTES);
    MissionCliDownload& download = context->download;
    if (download.phase >= MANIFEST_PHASE_NONE || bytes > MANIFEST_MSG_BYTES) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: %u manifest bytes outside a phase ignored", bytes);
        return 1;
    }
    if (!ArrayAppend(&download.manifest[download.phase], 1, data, bytes, MANIFEST_BYTES_STEP))
        LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: no memory for %u manifest bytes", bytes);
    return 1;
}

// 413 {type, mission, value}: the manifest is complete.
int MissionCliRecv413(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader in(msg);
    const uint32_t type = in.U32();
    const uint32_t mission = in.U32();
    const uint32_t value = in.U32();
    StartDownload(context, type, mission, value);
    return 1;
}

// 414 {phase}: opens a phase and empties its bytes.
int MissionCliRecv414(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader in(msg);
    const uint32_t phase = in.U32();
    if (phase > 1) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: invalid manifest phase %u ignored", phase);
        return 1;
    }
    ArrayRelease(&context->download.manifest[phase]);
    context->download.phase = phase;
    return 1;
}

// 421 {up to 16 of {mission, value}}: the current manifest values.
int MissionCliRecv421(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader in(msg);
    uint32_t count = in.U32();
    if (count > MANIFEST_MSG_RECORDS) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: %u manifest values cut to %u", count,
               (unsigned)MANIFEST_MSG_RECORDS);
        count = MANIFEST_MSG_RECORDS;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t mission = in.U32();
        const uint32_t value = in.U32();
        if (mission >= MISSIONS) {
            LogMsg(LOG_SEVERITY_WARNING, "MissionManifest: value of mission %u refused", mission);
            continue;
        }
        CacheLoadIfNeeded(&context->manifestCache);
        if (context->manifestCache.values[mission] == value)
            MissionManifestCacheMark(mission, value);
        else
            ArrayAppend(&context->download.requestQueue, 4, &mission, 1, SKILL_FILES_STEP);
    }
    MissionManifestCacheSave();
    NextRequest(context);
    return 1;
}
