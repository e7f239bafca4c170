// Model preloading.
//
// Views and skill code know a few moments ahead which model files they will
// need.  A preload opens the file's expanded stream for reading, which
// queues its read on the file workers, and then only polls: the frame in
// which the data is found in memory makes a model of the file (placed at
// the origin, never drawn) and closes the file.  The kept model holds the
// file's geometry and skeleton records in the data cache, so a later
// ModelCreate of the name finds them without touching the archive.
//
// Entries sit in a table by file id, in a recency list (oldest request
// first; a repeated request moves the entry to the end) and, while their
// data is still being read, in a pending list.  Each update brings the
// count back to MODEL_PRELOAD_KEEP by evicting the oldest finished entries;
// a pending entry is never evicted, so more can exist while files load.
// Everything runs on the game thread.
#include "engine/model/mdlpreload.h"

#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlload.h"

namespace {

const unsigned STREAM_EXPANDED = 2;

struct PreloadEntry : THashTableNode<PreloadEntry, THashKeyVal<unsigned>> {
    HFile file = nullptr;       // the expanded stream while it is being read
    HModel model = nullptr;
    TLink<PreloadEntry> recentLink;
    TLink<PreloadEntry> pendingLink;
};

THashTable<PreloadEntry, THashKeyVal<unsigned>> s_entries;
TList<PreloadEntry> s_recent(LINK_OFFSET(PreloadEntry, recentLink));
TList<PreloadEntry> s_pending(LINK_OFFSET(PreloadEntry, pendingLink));
unsigned s_count;
ModelPreloadLoadedProc s_loadedProc;

bool IsLoaded(HFile file) {
    return s_loadedProc ? s_loadedProc(file) : FileIsLoaded(file);
}

// Makes the entry's model once its file's data is in memory.
void Step(PreloadEntry* e) {
    if (!e->file || !IsLoaded(e->file))
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(e->GetValue(), path);
    const MathVec3 origin = {0, 0, 0};
    e->model = ModelCreateBasic(path, &origin);
    s_pending.Unlink(e);
    HandleClose(e->file);
    e->file = nullptr;
}

void Destroy(PreloadEntry* e) {
    if (e->file)
        HandleClose(e->file);
    if (e->model)
        HandleClose(e->model);
    --s_count;
    s_entries.Unlink(e);
    s_recent.Unlink(e);
    s_pending.Unlink(e);
    delete e;
}

} // namespace

void ModelPreloadSetLoadedProc(ModelPreloadLoadedProc proc) {
    s_loadedProc = proc;
}

bool ModelPreload(const wchar_t* fileName) {
    unsigned fileId = fileName ? ExtractArchiveFileId(fileName, nullptr) : 0;
    if (!fileId)
        return true;

    if (PreloadEntry* e = s_entries.Find(fileId)) {
        if (!e->model)
            Step(e);
        s_recent.Unlink(e);
        s_recent.LinkTail(e);
        return e->model != nullptr;
    }

    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    if (ModelDataIsLoaded(MODEL_DATA_GEOMETRY, path) || !ArchiveFileExists(nullptr, fileId, STREAM_EXPANDED))
        return true;

    HFile file = FileOpenInArchive(nullptr, fileId, STREAM_EXPANDED, FILE_OPEN_READ, nullptr);
    if (!file) {
        // Nothing to wait for: the create will report what is wrong.
        LogMsg(LOG_SEVERITY_WARNING, "ModelPreload: unable to open file 0x%x", fileId);
        return true;
    }
    PreloadEntry* e = new PreloadEntry;
    e->SetValue(fileId);
    e->file = file;
    ++s_count;
    s_entries.Add(e);
    s_recent.LinkTail(e);
    s_pending.LinkTail(e);
    Step(e);
    return e->model != nullptr;
}

void ModelPreloadUpdate() {
    for (PreloadEntry* e = s_pending.Head(); e;) {
        PreloadEntry* next = s_pending.Next(e);
        Step(e);
        e = next;
    }
    for (PreloadEntry* e = s_recent.Head(); e && s_count > MODEL_PRELOAD_KEEP;) {
        PreloadEntry* next = s_recent.Next(e);
        if (!e->file)
            Destroy(e);
        e = next;
    }
}

void ModelPreloadShutdown() {
    while (PreloadEntry* e = s_recent.Head())
        Destroy(e);
}

unsigned ModelPreloadGetCount(unsigned* pending) {
    if (pending)
        *pending = s_pending.Count();
    return s_count;
}
