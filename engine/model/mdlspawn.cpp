// Animation-driven effects: spawned models.
//
// A spawn event names an entry of the skeleton's spawn file list.  The
// spawned model is placed at the origin and, when its file has a key, linked
// to the spawning model at the attachment point of that key; the link holds
// the model, the spawning code keeps no handle.  Only the permanent spawn
// that the build runs is wired up so far; the sequence-timed events come
// with the animation update.
#include "engine/model/mdlspawn.h"

#include "base/os/win32/ospath.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"

namespace {
const unsigned SPAWN_LINK_TRANSIENT = 0x1;
} // namespace

void MdlSpawnModel(CModel* model, unsigned eventIndex, bool permanent) {
    const ModelSkeleton* skel = model->m_skel;
    if (eventIndex >= skel->m_spawnCount || skel->m_spawnIndexes[eventIndex] >= skel->m_spawnFileCount)
        return;
    const wchar_t* name = skel->m_spawnFiles[skel->m_spawnIndexes[eventIndex]];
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
    const MathVec3 origin = {0, 0, 0};
    HModel spawned = ModelCreateBasic(path, &origin);
    if (!spawned)
        return;
    CModel* child = ModelResolve(spawned);
    if (child && child->m_skel && child->m_skel->m_fileKey)
        ModelLinkInternal(model, child->m_skel->m_fileKey, child, permanent ? 0 : SPAWN_LINK_TRANSIENT);
    HandleClose(spawned);
}

void ModelFireSpawnEvents(CModel*, const MdlSequence*, int32_t, int32_t) {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "ModelFireSpawnEvents: not built");
}
