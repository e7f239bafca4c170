// Map data: loading, creating, unloading and bloating maps, and opening map
// files (see mapdata.h for the design; the layer catalogue is in
// maplayers.cpp).
#include "engine/map/mapdata.h"

#include <string.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/riff.h"
#include "engine/event/event.h"
#include "engine/gr/grmat.h"
#include "engine/map/collision/collision.h"
#include "engine/map/mappath.h"
#include "engine/map/props/props.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/terrain/terraintex.h"
#include "engine/map/zones/zones.h"
#include "engine/model/mdltex.h"

namespace {

// Runs the layer lists of s_mapTypes over chunk containers: loading fills a Map record in list
// order, bloating writes a second container chunk by chunk, and unloading calls the destroy
// handlers in reverse. MapOpen picks the source (the caller's bytes, the empty-map name, an
// archive file or a disk file) and ends in MapDataLoad or MapDataCreate. When an archive file
// fails, MapBloatStore rebuilds its working stream through MapDataBloat and the load runs once
// more. Layers find each other through the Map or the MapBloatState, so list order decides what a
// handler can use. A returned Map is the caller's until MapDataUnload.
const wchar_t* const s_stageText[] = {L"Raw", L"Stripped", L"Bloated"};
// Indexed by chunk kind, so the order has to follow MAP_CHUNK_DATA (0) and MAP_CHUNK_DEPENDENCIES
// (1).
const wchar_t* const s_typeText[] = {L"Data", L"Dependencies"};

// The printable form of a file name, freed by the caller.
wchar_t* Printable(const wchar_t* fileName) {
    return FileNameFromPath(fileName ? fileName : L"");
}

// Reads a layer's dependency list into names (a multi-string); false when
// the list is corrupt.  *present: whether the layer has one.
bool ReadDependencies(HRiff riff, unsigned id, unsigned stage, TArray<wchar_t>* names, bool* present) {
    *present = false;
    // Layer, kind and stage share one id: layer 3, stage 2, kind 1 gives 3 | 1 << 24 | 2 << 28 =
    // 0x21000003.
    const uint32_t chunkId = MapChunkId(id, stage, MAP_CHUNK_DEPENDENCIES);
    unsigned size = 0;
    const void* deps = RiffChunkLockRead(riff, chunkId, &size);
    // A layer without a list is normal: the result is true and *present stays false, so callers
    // can tell absent from corrupt.
    if (!deps)
        return true;
    bool ok = MapPath(size, deps, names);
    // Released before the result is looked at, so the corrupt path leaves no lock behind.
    RiffChunkUnlockRead(riff, chunkId);
    if (!ok)
        return false;
    // The rename loop of MapDataBloat stops at an empty name, so this extra zero ends the list:
    // names a and b are held as a, 0, b, 0, 0.
    const wchar_t end = 0;
    names->Add(end);
    *present = true;
    return true;
}

}  // namespace


// The arguments L"corrupt", L"Zones", stage 2 and kind 1 end the line with: corrupt chunk 'Zones
// Bloated Dependencies'.
void MapDataLogChunk(int level, const wchar_t* fileName, const wchar_t* problem, const wchar_t* layerName,
                     unsigned stage, unsigned chunkKind) {
    ASSERT_MSG(stage < 3, "mapStage < arrsize(s_stageText)");
    ASSERT_MSG(chunkKind < 2, "chunkType < arrsize(s_typeText)");
    // The same test as the assertions, as a plain return: a bad index must not reach the text
    // tables where an assertion lets execution go on.
    if (stage >= 3 || chunkKind >= 2)
        return;
    wchar_t* name = Printable(fileName);
    LogMsgW(level, L"Map '%s' %s chunk '%s %s %s'", name, problem, layerName, s_stageText[stage],
            s_typeText[chunkKind]);
    MemFree(name);
}

// ---- loading ----

static void DestroyLayers(Map* map, unsigned stage, const MapTypeInfo& type, unsigned loaded) {
    // loaded is a count, not an index: 3 visits entries 2, 1 and 0, and 0 visits none.
    while (loaded--) {
        const ChunkInfo& info = s_chunkInfo[type.layers[loaded].id];
        // Rows whose data sit by value in the record, such as Mission and Map Parameters, have no
        // destroy handler.
        if (info.destroy)
            info.destroy(stage, map);
    }
}

// Goes last, after DestroyLayers, because the destroy handlers reach their objects through the
// record.
static void FreeRecord(Map* map) {
    MapOverlaysDestroy(&map->overlays);
    delete map;
}

static Map* NewRecord(unsigned mapType) {
    // The parentheses matter: value-initialization zeroes the record before the member
    // constructors run, so the layer slots start null. The empty-slot assertions and the destroy
    // handlers rely on that.
    Map* map = new Map();
    map->type = mapType;
    // All bits set, so MAP_RENDER_OVERLAYS and MAP_RENDER_WATER both start on.
    map->renderFlags = 0xFFFFFFFFu;
    map->viewDir = {0.0f, 1.0f, 0.0f};
    return map;
}

// The container is opened over the caller's bytes without a copy, so data has to stay valid and
// unchanged at least until the call returns.
Map* MapDataLoad(unsigned mapType, const wchar_t* fileName, uintptr_t loadArg, unsigned dataBytes, const void* data,
                 MsProgress* progress) {
    ASSERT_MSG(mapType < MAP_TYPES, "type < MAP_TYPES");
    ASSERT_MSG(fileName, "filename");
    ASSERT(dataBytes);
    ASSERT(data);
    if (mapType >= MAP_TYPES || !fileName || !dataBytes || !data)
        return nullptr;
    // The two accepted types are the ones s_mapTypes gives MapDataBloat to write: 3 for client
    // maps, 1 for the others.
    unsigned riffType = RiffGetType(dataBytes, data);
    if (riffType != 1 && riffType != 3) {
        if (!EventIsPlayback()) {
            wchar_t* name = Printable(fileName);
            LogMsgW(LOG_SEVERITY_WARNING, L"Map '%s' is not a valid riff type", name);
            MemFree(name);
        }
        return nullptr;
    }
    // A damaged container is refused by the container itself (with its own
    // line): data, not a programming error.
    HRiff riff = RiffOpenData(RIFF_OPEN_IN_PLACE, dataBytes, data);
    if (!riff) {
        if (!EventIsPlayback()) {
            wchar_t* name = Printable(fileName);
            LogMsgW(LOG_SEVERITY_WARNING, L"Map '%s' failed to load", name);
            MemFree(name);
        }
        return nullptr;
    }
    const MapTypeInfo& type = s_mapTypes[mapType];
    const unsigned stage = type.loadStage;
    Map* map = NewRecord(mapType);
    TArray<wchar_t> names(4096);
    // Every layer gets an equal part of the progress: the 19 client layers get about 0.053 each.
    const float share = 1.0f / (float)type.count;
    for (unsigned i = 0; i < type.count; ++i) {
        const unsigned id = type.layers[i].id;
        ASSERT_MSG(id < MAP_LAYERS, "ptr->id < arrsize(s_chunkInfo)");
        const ChunkInfo& info = s_chunkInfo[id];
        ASSERT_MSG(info.load, "info.load");
        MsProgressPush(progress, share);
        // The buffer is shared by all rounds; without this a layer would also receive the names of
        // the layer before it.
        names.Truncate(0);
        const wchar_t* problem = nullptr;
        unsigned kind = MAP_CHUNK_DATA;
        bool hasDeps = false;
        if (!ReadDependencies(riff, id, stage, &names, &hasDeps)) {
            problem = L"corrupt";
            kind = MAP_CHUNK_DEPENDENCIES;
        } else {
            const uint32_t chunkId = MapChunkId(id, stage, MAP_CHUNK_DATA);
            unsigned size = 0;
            const uint8_t* chunk = static_cast<const uint8_t*>(RiffChunkLockRead(riff, chunkId, &size));
            // Null tells the handler that there is no list. The names live in a buffer the next
            // round overwrites, so a handler that needs one later has to copy it.
            const wchar_t* deps = hasDeps ? names.Ptr() : nullptr;
            if (chunk) {
                if (!info.load || !info.load(stage, fileName, mapType, loadArg, size, chunk, deps, progress, map))
                    problem = L"corrupt";
                RiffChunkUnlockRead(riff, chunkId);
            } else if (!hasDeps) {
                // An absent layer is created at the size of the map rectangle. Both the header and
                // the parameters stand ahead of the other layers in each list, so the rectangle is
                // set by then; x0 = 0 and x1 = 6144 give a width of 6144.
                const float dims[2] = {map->params.rect.x1 - map->params.rect.x0,
                                       map->params.rect.y1 - map->params.rect.y0};
                // The create handler decides whether absence is allowed: the Header row has none,
                // so a file without a header chunk is refused as missing.
                if (info.create)
                    info.create(dims, mapType, stage, progress, map);
                else
                    problem = L"missing";
            } else if (!info.load || !info.load(stage, fileName, mapType, loadArg, 0, nullptr, deps, progress, map)) {
                problem = L"corrupt";
            }
        }
        if (problem) {
            if (!EventIsPlayback())
                MapDataLogChunk(LOG_SEVERITY_WARNING, fileName, problem, info.name, stage, kind);
            // Passing i leaves out the failing layer: at i = 4 entries 3, 2, 1 and 0 are
            // destroyed. A load handler that fails must therefore clean up its own object.
            DestroyLayers(map, stage, type, i);
            FreeRecord(map);
            HandleClose(riff);
            return nullptr;
        }
        MsProgressPop(progress);
    }
    HandleClose(riff);
    // Set once the whole map is loaded, so a failed load leaves the current variant alone. Content
    // level 3 and up selects variant 1, lower levels 0; MapDataUnload puts it back to 0.
    ModelSetMaterialVariant(MapParamsContentLevel(map->params) >= 3 ? 1 : 0);
    return map;
}

Map* MapDataCreate(unsigned mapType, const float dims[2], MsProgress* progress) {
    ASSERT_MSG(mapType < MAP_TYPES, "type < MAP_TYPES");
    if (mapType >= MAP_TYPES)
        return nullptr;
    const MapTypeInfo& type = s_mapTypes[mapType];
    Map* map = NewRecord(mapType);
    const float share = 1.0f / (float)type.count;
    for (unsigned i = 0; i < type.count; ++i) {
        const ChunkInfo& info = s_chunkInfo[type.layers[i].id];
        MsProgressPush(progress, share);
        // Here a row without a create handler is simply passed over, while MapDataLoad treats the
        // same absence as an error. List order still counts: EnvRowCreate asserts the terrain and
        // SoundRowCreate looks for the environment.
        if (info.create)
            info.create(dims, mapType, type.loadStage, progress, map);
        MsProgressPop(progress);
    }
    return map;
}

void MapDataUnload(Map* map) {
    ASSERT(map);
    if (!map)
        return;
    ModelSetMaterialVariant(0);
    const MapTypeInfo& type = s_mapTypes[map->type];
    // The full count, backwards, so a layer goes before the ones it was built on: the sounds
    // before the environment, the environment before the terrain.
    DestroyLayers(map, type.loadStage, type, type.count);
    FreeRecord(map);
}

// ---- bloating ----

bool MapDataBloat(const wchar_t* fileName, unsigned dataBytes, const void* data, unsigned mapType, unsigned stage,
                  MsProgress* progress, TArray<uint8_t>* dst, MapRenameProc rename, void* renameParam) {
    ASSERT_MSG(fileName, "filename");
    ASSERT(dataBytes);
    ASSERT(data);
    ASSERT(mapType < MAP_TYPES);
    ASSERT_MSG(stage < MAP_STAGES, "mapStage < MAP_STAGES");
    ASSERT_MSG(mapType != MAP_TYPE_EDIT || stage == MAP_STAGE_RAW, "mapType != MAP_TYPE_EDIT || mapStage == MAP_STAGE_RAW");
    ASSERT_MSG(dst, "buffer");
    if (!fileName || !dataBytes || !data || mapType >= MAP_TYPES || stage >= MAP_STAGES || !dst)
        return false;
    // The new file is assembled here and swapped into dst at the end, so a failed conversion
    // leaves dst as it was.
    TArray<uint8_t> out(0x20000);
    const unsigned riffType = RiffGetType(dataBytes, data);
    if (riffType != 1 && riffType != 3) {
        wchar_t* name = Printable(fileName);
        LogMsgW(LOG_SEVERITY_WARNING, L"Map '%s' is not a valid riff type", name);
        MemFree(name);
        return false;
    }
    // A conversion reads the stage just below its target: 2 reads 1, 1 reads 0. Stage 0 has
    // nothing below it and reads its own chunks.
    const unsigned srcStage = stage ? stage - 1 : 0;
    HRiff src = RiffOpenData(RIFF_OPEN_IN_PLACE, dataBytes, data);
    if (!src) {
        wchar_t* name = Printable(fileName);
        LogMsgW(LOG_SEVERITY_WARNING, L"Map '%s' failed to load", name);
        MemFree(name);
        return false;
    }
    const MapTypeInfo& type = s_mapTypes[mapType];
    HRiff out_riff = RiffCreate(type.bloatRiffType);
    ASSERT_MSG(out_riff, "dstRiff");
    MapBloatState state;
    // Null pointers mark what no handler has made yet; the cleanup after the loop tests them.
    memset(&state, 0, sizeof(state));
    TArray<wchar_t> names(128), renamed(128);
    const float share = 1.0f / (float)type.count;
    bool ok = true;
    for (unsigned i = 0; ok && i < type.count; ++i) {
        const unsigned id = type.layers[i].id;
        const ChunkInfo& info = s_chunkInfo[id];
        MsProgressPush(progress, share);
        names.Truncate(0);
        bool hasDeps = false;
        // With flag bit 0 the list is not looked up and hasDeps stays false: the handler gets null
        // names and no dependency chunk is written. The server list sets the bit for props and
        // terrain.
        if (!(type.layers[i].flags & 1) && !ReadDependencies(src, id, srcStage, &names, &hasDeps)) {
            MapDataLogChunk(LOG_SEVERITY_WARNING, fileName, L"corrupt", info.name, srcStage, MAP_CHUNK_DEPENDENCIES);
            ok = false;
            break;
        }
        const uint32_t srcId = MapChunkId(id, srcStage, MAP_CHUNK_DATA);
        unsigned size = 0;
        const uint8_t* chunk = static_cast<const uint8_t*>(RiffChunkLockRead(src, srcId, &size));
        // A layer that can be created empty may be left out of the new file too, since loading
        // will create it. One without a create handler makes the file unusable.
        if (!chunk && !hasDeps) {
            if (!info.create) {
                MapDataLogChunk(LOG_SEVERITY_WARNING, fileName, L"missing", info.name, srcStage, MAP_CHUNK_DATA);
                ok = false;
                break;
            }
            MsProgressPop(progress);
            continue;
        }
        const uint32_t dstId = MapChunkId(id, stage, MAP_CHUNK_DATA);
        TArray<uint8_t>* buffer = RiffChunkWriteBegin(out_riff, dstId);
        ASSERT_MSG(buffer, "dstBuffer");
        // Handlers append to the buffer, so growth past this count is the sign that one wrote
        // something.
        const unsigned before = buffer ? buffer->Count() : 0;
        bool layerOk = buffer != nullptr;
        if (layerOk && info.bloat)
            layerOk = info.bloat(stage, mapType, size, chunk, hasDeps ? names.Ptr() : nullptr, &state, progress,
                                 buffer) != 0;
        // Nothing appended means the source chunk is carried over unchanged. This serves rows
        // without a bloat handler, such as Water, and handlers that only read, such as
        // ParamsRowBloat.
        if (layerOk && buffer->Count() == before && chunk)
            buffer->Append(chunk, size);
        // The write is ended and the source chunk unlocked before layerOk is tested, so a failing
        // layer releases both.
        if (buffer)
            RiffChunkWriteEnd(out_riff, dstId);
        if (chunk)
            RiffChunkUnlockRead(src, srcId);
        if (!layerOk) {
            MapDataLogChunk(LOG_SEVERITY_WARNING, fileName, L"corrupt", info.name, srcStage, MAP_CHUNK_DATA);
            ok = false;
            break;
        }
        if (hasDeps) {
            const wchar_t* list = names.Ptr();
            if (rename) {
                renamed.Truncate(0);
                // Each step skips a name and its zero: a name of 5 characters advances by 6. The
                // empty name at the end stops the loop.
                for (const wchar_t* name = names.Ptr(); *name; name += StrLen(name) + 1) {
                    wchar_t buffer260[260];
                    const wchar_t* newName = rename(name, 260, buffer260, renameParam);
                    ASSERT(newName);
                    if (!newName)
                        newName = name;
                    // Copied at once with its zero, because the result may point into buffer260,
                    // which lasts for this round only. A null result has kept the old name.
                    renamed.Append(newName, StrLen(newName) + 1);
                }
                renamed.Add(0);
                list = renamed.Ptr();
            }
            const uint32_t depsId = MapChunkId(id, stage, MAP_CHUNK_DEPENDENCIES);
            TArray<uint8_t>* depsBuffer = RiffChunkWriteBegin(out_riff, depsId);
            if (depsBuffer) {
                MapPathWrite(list, depsBuffer);
                RiffChunkWriteEnd(out_riff, depsId);
            }
        }
        MsProgressPop(progress);
    }
    // The objects in the state serve later layers during the conversion and are not part of the
    // result, so they are freed on success and on failure alike.
    if (state.terrain)
        TerrainDestroy(state.terrain);
    if (state.props)
        PropsDestroy(state.props);
    if (state.zones)
        ZonesDestroy(state.zones);
    if (state.collision)
        CollisionDestroy(state.collision);
    if (ok) {
        out.Truncate(0);
        RiffWrite(out_riff, &out);
        dst->Swap(out);
    }
    HandleClose(out_riff);
    HandleClose(src);
    return ok;
}

// ---- files ----

namespace {

// One attempt: the working form of an archive file or a disk file.
Map* LoadFile(const wchar_t* fileName, unsigned fileId, unsigned mapType, uintptr_t loadArg,
              TArray<uint8_t>* copyBuffer, MsProgress* progress) {
    // A nonzero id opens stream 1 of the archive file, the working form; zero means fileName is a
    // disk path.
    HFile file = fileId ? FileOpenInArchive(nullptr, fileId, 1, FILE_OPEN_READ, nullptr)
                        : FileOpen(fileName, FILE_OPEN_READ, nullptr);
    if (!file)
        return nullptr;
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    Map* map = nullptr;
    if (data && bytes) {
        // Copied before the load, so the caller receives the bytes even when the map cannot be
        // made from them.
        if (copyBuffer)
            copyBuffer->Set(static_cast<const uint8_t*>(data), bytes);
        map = MapDataLoad(mapType, fileName, loadArg, bytes, data, progress);
    }
    if (data)
        FileReadRelease(file, data);
    HandleClose(file);
    return map;
}

}  // namespace

Map* MapOpen(const wchar_t* fileName, unsigned mapType, uintptr_t loadArg, TArray<uint8_t>* copyBuffer,
             MsProgress* progress) {
    // Bytes in the buffer win over the name: no file is opened, and a failure is returned without
    // a re-bloat.
    if (copyBuffer && copyBuffer->Count())
        return MapDataLoad(mapType, fileName, loadArg, copyBuffer->Count(), copyBuffer->Ptr(), progress);
    if (!StrCmp(fileName, L"(null)", STR_ALL)) {
        // Two units of 3072 along each side, in keeping with the rule that dims are multiples of
        // 3072.
        const float dims[2] = {6144.0f, 6144.0f};
        Map* map = MapDataCreate(mapType, dims, progress);
        ASSERT(map);
        return map;
    }
    const unsigned fileId = ExtractArchiveFileId(fileName, nullptr);
    Map* map = LoadFile(fileName, fileId, mapType, loadArg, copyBuffer, progress);
    // Only an archive file has a stored form to rebuild from; a disk file that fails goes straight
    // to the warning.
    if (!map && fileId) {
        wchar_t* name = Printable(fileName);
        LogMsgW(LOG_SEVERITY_NOTE, L"Map file '%s' failed to load.  Attempting to re-bloat.", name);
        MemFree(name);
        HFile stored = FileOpenInArchive(nullptr, fileId, 0, FILE_OPEN_READ, nullptr);
        if (stored) {
            unsigned bytes = 0;
            const void* data = FileReadLock(stored, &bytes);
            bool rebloated = false;
            if (data && bytes) {
                TArray<uint8_t> bloated(256);
                MsProgress bloatProgress;
                // A progress of its own, without a callback, so the conversion does not move the
                // caller's progress.
                MsProgressInit(&bloatProgress, nullptr, nullptr);
                rebloated = MapBloatStore(fileId, mapType, bytes, data, &bloated, &bloatProgress);
            }
            if (data)
                FileReadRelease(stored, data);
            HandleClose(stored);
            if (rebloated) {
                // The progress of the failed attempt is left as it was.
                MsProgress retry;
                MsProgressInit(&retry, progress ? progress->callback : nullptr, progress ? progress->user : nullptr);
                // The retry reads stream 1 back from the archive and not the bloated buffer, which
                // is already gone.
                map = LoadFile(fileName, fileId, mapType, loadArg, copyBuffer, progress ? progress : &retry);
            }
        }
    }
    if (!map && !EventIsPlayback()) {
        wchar_t* name = Printable(fileName);
        LogMsgW(LOG_SEVERITY_WARNING, L"Map '%s' failed to load", name);
        MemFree(name);
    }
    return map;
}

bool MapBloatStore(unsigned fileId, unsigned mapType, unsigned dataBytes, const void* data, TArray<uint8_t>* dst,
                   MsProgress* progress) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    // MapDataBloat leaves dst alone when it fails, so it is emptied here and old bytes cannot pass
    // for a result. If only the writing fails, dst keeps the converted file although the result is
    // false.
    dst->Truncate(0);
    if (!path[0] || !MapDataBloat(path, dataBytes, data, mapType, MAP_STAGE_BLOAT, progress, dst, nullptr, nullptr))
        return false;
    HFile file = FileOpenInArchive(nullptr, fileId, 1, FILE_OPEN_WRITE, nullptr);
    if (!file) {
        if (!EventIsPlayback()) {
            wchar_t* name = Printable(path);
            LogMsgW(LOG_SEVERITY_WARNING, L"Map '%s' could not be opened for writing", name);
            MemFree(name);
        }
        return false;
    }
    FileWrite(file, dst->Ptr(), dst->Count());
    HandleClose(file);
    // The archive writes behind the call: read the stream back, so a write
    // the archive could not keep is a failure rather than a stored map.
    bool written = false;
    if (HFile check = FileOpenInArchive(nullptr, fileId, 1, FILE_OPEN_READ, nullptr)) {
        unsigned bytes = 0;
        const void* stored = FileReadLock(check, &bytes);
        // The sizes are compared first, so memcmp stays inside both buffers: 4096 bytes read back
        // of 5000 written is already a failure.
        written = stored && bytes == dst->Count() && !memcmp(stored, dst->Ptr(), bytes);
        if (stored)
            FileReadRelease(check, stored);
        HandleClose(check);
    }
    if (!written && !EventIsPlayback()) {
        wchar_t* name = Printable(path);
        LogMsgW(LOG_SEVERITY_WARNING, L"Map '%s' could not be written", name);
        MemFree(name);
    }
    return written;
}

bool MapBloatFile(unsigned fileId, unsigned dataBytes, const void* data, TArray<uint8_t>* dst,
                  MapProgressCallback callback, void* user) {
    MsProgress progress;
    MsProgressInit(&progress, callback, user);
    TArray<uint8_t> local(256);
    // The bytes are needed for writing and checking even if the caller does not want them, hence
    // the local buffer.
    return MapBloatStore(fileId, MAP_TYPE_CLIENT, dataBytes, data, dst ? dst : &local, &progress);
}

bool MapBloatTerrainTexture(unsigned dataBytes, const void* data, TArray<uint8_t>* dst) {
    // A file already in its working form is kept as it came; one that does
    // not expand too (the texturing gives it the solid tile when it opens
    // it).
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (TerrainTextureIsBloated(bytes, dataBytes)) {
        dst->Clear();
        return true;
    }
    return TerrainTextureBloat(bytes, dataBytes, dst);
}
