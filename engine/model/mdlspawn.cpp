// Animation-driven effects: spawned models.
//
// A spawn event of a skeleton names an entry of the spawning model's own
// spawn file list (chunk 4014).  The sequences fire the events of the
// time-line windows a slot step passed (ModelFireSpawnEvents); the build
// spawns the permanent one, the last event when its time is
// PERMANENT_SPAWN_TIME.  The spawned model is placed at the origin and,
// when its file has a key, linked to the spawning model at the attachment
// point of that key, transient or permanent; the link holds the model and
// the spawning code keeps no handle.
//
// Creating a spawned model builds it, and its build may spawn again.  A file
// that spawns itself, or a chain that comes back to a file already being
// spawned, would recurse without end, so the files whose spawns are in
// progress are kept on a short stack: a spawn of one of them, or one nested
// deeper than SPAWN_MAX_DEPTH, is refused with a log line.
#include "engine/model/mdlspawn.h"

#include "base/os/win32/ospath.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlseq.h"

namespace {

const unsigned SPAWN_LINK_TRANSIENT = 0x1;
const int32_t PERMANENT_SPAWN_TIME = 0x7FFFFFFF;
const unsigned SPAWN_MAX_DEPTH = 8;

// Files of the spawning models whose spawns are under way, outermost first.
const wchar_t* s_inProgress[SPAWN_MAX_DEPTH + 1];
unsigned s_depth;

bool InProgress(const wchar_t* name) {
    for (unsigned i = 0; i < s_depth; ++i)
        if (!StrCmpI(s_inProgress[i], name))
            return true;
    return false;
}

void LogRefused(const CModel* model, const wchar_t* path, const char* why) {
    LogMsg(LOG_SEVERITY_WARNING, "Model: spawn of '%S' by '%S' refused, %s", path,
           model->m_skel ? model->m_skel->m_name : L"", why);
}

// Spawns entry fileIndex of the model's own spawn file list.
void SpawnFile(CModel* model, uint32_t fileIndex, bool permanent) {
    const ModelSkeleton* skel = model->m_skel;
    if (!skel || fileIndex >= skel->m_spawnFileCount) {
        LogMsg(LOG_SEVERITY_WARNING, "Model: spawn file %u of '%S' past its list of %u", fileIndex,
               skel ? skel->m_name : L"", skel ? skel->m_spawnFileCount : 0);
        return;
    }
    const wchar_t* name = skel->m_spawnFiles[fileIndex];
    if (!name[0])
        return;
    wchar_t path[PATH_CHARS];
    StrCopy(path, name, PATH_CHARS);
    if (!ExtractArchiveFileId(skel->m_name, nullptr)) {
        wchar_t folder[PATH_CHARS];
        PathRemoveFilename(folder, skel->m_name, PATH_CHARS);
        if (folder[0] && !PathGetFullPathFrom(path, name, PATH_CHARS, folder))
            StrCopy(path, name, PATH_CHARS);
    }

    if (!StrCmpI(path, skel->m_name) || InProgress(path)) {
        LogRefused(model, path, "the file is already being spawned");
        return;
    }
    if (s_depth >= SPAWN_MAX_DEPTH) {
        LogRefused(model, path, "spawns nest too deep");
        return;
    }

    s_inProgress[s_depth++] = skel->m_name;
    const MathVec3 origin = {0, 0, 0};
    HModel spawned = ModelCreateBasic(path, &origin);
    --s_depth;
    if (!spawned)
        return;
    CModel* child = ModelResolve(spawned);
    if (child && child->m_skel && child->m_skel->m_fileKey)
        ModelLinkInternal(model, child->m_skel->m_fileKey, child, permanent ? 0 : SPAWN_LINK_TRANSIENT);
    HandleClose(spawned);
}

} // namespace

void MdlSpawnModel(CModel* model, unsigned eventIndex, bool permanent) {
    const ModelSkeleton* skel = model->m_skel;
    if (!skel || eventIndex >= skel->m_spawnCount || skel->m_spawnKinds[eventIndex])
        return;
    SpawnFile(model, skel->m_spawnIndexes[eventIndex], permanent);
}

void ModelFireSpawnEvents(CModel* model, const MdlSequence* seq, int32_t a, int32_t b) {
    if (!seq || a >= b)
        return;
    const ModelSkeleton* lineage = ModelSeqSkeleton(model, seq);
    if (!lineage || !lineage->m_spawnCount)
        return;
    // The events are kept in time order; a file that breaks the order
    // still has each of its events looked at.
    for (unsigned i = 0; i < lineage->m_spawnCount; ++i) {
        int32_t t = lineage->m_spawnTimes[i];
        if (t < a || t >= b || lineage->m_spawnKinds[i])
            continue;
        SpawnFile(model, lineage->m_spawnIndexes[i], t == PERMANENT_SPAWN_TIME);
    }
}
