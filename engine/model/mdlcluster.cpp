// Cluster geometry.
//
// Groundcover draws thousands of small plants and stones by instancing the
// geometry of a few model files.  Only the geometry records of the files
// are loaded (no model is made); each file that qualifies lends a second
// handle of its one renderer geoset, and the files' first textures are
// made once per distinct (folder, name) pair: two files of one folder that
// name one relative texture share it, whatever the letter case, while the
// same name in another folder is another texture.  Every geometry loaded
// here is released before the call returns.
#include "engine/model/mdlcluster.h"

#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/model/intern.h"
#include "engine/model/mdlbuild.h"
#include "engine/model/mdlload.h"

namespace {

const unsigned CLUSTER_PATH_CHARS = 260;
const uint32_t MATERIAL_DISABLE_CULLING = 0x80;     // GR_MATERIAL_DISABLE_CULLING
const uint32_t LAYER_FLAG_ALLOWED = 0x40000;
const unsigned CLUSTER_TEXTURE_OP = 7;

struct ClusterTexture {
    std::wstring base;
    unsigned dirLen;
    std::wstring name;
};

bool HasParts(const ModelGeometry* geom) {
    return geom->m_geosetCount || geom->m_sClouds.cloudCount || geom->m_streakCount || geom->m_lightningCount ||
           geom->m_cloths.count;
}

// One geoset, one material, no slot textures; a layered material may only
// turn off culling and draws its first layer with op 7.
bool Qualifies(const ModelGeometry* geom) {
    const MdlLayeredMtls& layered = geom->m_layeredMtls;
    const MdlBinaryMtls& binary = geom->m_binaryMtls;
    if (geom->m_geosetCount != 1 || layered.mtlCount + binary.mtlCount != 1)
        return false;
    if (layered.slotCodes || binary.slotCodes)
        return false;
    if (layered.mtlCount) {
        if (layered.mtls[0].flags & ~MATERIAL_DISABLE_CULLING)
            return false;
        if (!layered.layerCount)
            return false;
        const MdlLayer& first = layered.layers[0];
        if ((first.flags & ~LAYER_FLAG_ALLOWED) || first.texOp != CLUSTER_TEXTURE_OP)
            return false;
    }
    return true;
}

void LogFailure(const wchar_t* fileName) {
    wchar_t* printable = FileNameFromPath(fileName);
    LogMsg(LOG_SEVERITY_WARNING, "Model: GetClusterInfo failed on '%S' %s", printable ? printable : fileName,
           "(undefined)");
    MemFree(printable);
}

// Characters before the file-name part of a path.
unsigned DirLength(const wchar_t* path) {
    unsigned n = 0;
    for (unsigned i = 0; path[i]; ++i)
        if (path[i] == L'\\' || path[i] == L'/' || path[i] == L':')
            n = i + 1;
    return n;
}

// Index of the file's texture among the distinct ones, made when new.
uint32_t TextureIndex(const wchar_t* fileName, const wchar_t* texName, std::vector<ClusterTexture>* seen,
                      HGrTexture* textures) {
    const wchar_t* base = PathIsRelative(texName) ? fileName : texName;
    unsigned dirLen = DirLength(base);
    for (size_t i = 0; i < seen->size(); ++i) {
        const ClusterTexture& t = (*seen)[i];
        if (!StrCmpI(t.name.c_str(), texName) && t.dirLen == dirLen &&
            (!dirLen || !StrCmpI(t.base.c_str(), base, dirLen)))
            return (uint32_t)i;
    }
    uint32_t index = (uint32_t)seen->size();
    seen->push_back(ClusterTexture{base, dirLen, texName});
    if (!dirLen) {
        textures[index] = GrTextureCreateFromFile(texName, 2);
    } else {
        wchar_t folder[CLUSTER_PATH_CHARS], path[CLUSTER_PATH_CHARS];
        PathRemoveFilename(folder, base, CLUSTER_PATH_CHARS);
        PathAppend(path, folder, texName, CLUSTER_PATH_CHARS);
        textures[index] = GrTextureCreateFromFile(path, 2);
    }
    return index;
}

}  // namespace

void ModelGetClusterInfo(uint32_t fileNameCount, const wchar_t* const* fileNames, HGrGeoset* geosets,
                         uint32_t* textureCount, uint32_t* textureIndices, HGrTexture* textures,
                         uint32_t* clusterFlags) {
    const struct {
        bool bad;
        const char* text;
    } checks[] = {
        {!fileNameCount, "fileNameCount"}, {!fileNames, "fileNames"},       {!geosets, "geosets"},
        {!textureIndices, "textureIndices"}, {!textures, "textures"},       {!clusterFlags, "clusterFlags"},
        {!textureCount, "textureCount"},
    };
    for (const auto& c : checks)
        if (c.bad) {
            AssertFail(c.text, __FILE__, __LINE__);
            return;
        }

    // Load every file's geometry first: one instance each, held to the end.
    std::vector<ModelGeometry*> geoms(fileNameCount, nullptr);
    for (uint32_t i = 0; i < fileNameCount; ++i) {
        const wchar_t* name = fileNames[i];
        HFile file = name ? ModelOpenFile(name, FILE_OPEN_READ) : nullptr;
        if (!file)
            continue;
        ModelGeometry* geom = nullptr;
        ModelLoad(name, &geom, nullptr, nullptr);
        HandleClose(file);
        if (!geom)
            continue;
        ModelDataAddRef(geom);
        if (!HasParts(geom)) {
            ModelDataRelease(geom, true);
            continue;
        }
        geoms[i] = geom;
    }

    std::vector<ClusterTexture> seen;
    for (uint32_t i = 0; i < fileNameCount; ++i) {
        geosets[i] = nullptr;
        textureIndices[i] = 0;
        clusterFlags[i] = 0;
        ModelGeometry* geom = geoms[i];
        if (!geom)
            continue;
        // A file without a texture name has nothing to share an index with:
        // it is refused like a file that does not qualify.
        const wchar_t* texName = geom->m_texFileCount && geom->m_texFiles ? geom->m_texFiles[0] : nullptr;
        if (!Qualifies(geom) || !texName || !texName[0]) {
            LogFailure(fileNames[i]);
            continue;
        }
        if (geom->m_layeredMtls.mtlCount && !(geom->m_layeredMtls.mtls[0].flags & MATERIAL_DISABLE_CULLING))
            LogMsg(LOG_SEVERITY_NOTE, "ClusterModel '%S' doesn't use GR_MATERIAL_DISABLE_CULLING", fileNames[i]);
        if (!ModelBuildGeosets(geom) || !geom->m_grGeosets || !geom->m_grGeosets[0]) {
            LogFailure(fileNames[i]);
            continue;
        }
        geosets[i] = static_cast<HGrGeoset>(HandleDuplicate(geom->m_grGeosets[0]));
        textureIndices[i] = TextureIndex(fileNames[i], texName, &seen, textures);
        uint32_t flags = 0;
        if (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_CLASS_1000)
            flags |= MODEL_CLUSTER_FLAG_CLASS_1000;
        if (geom->m_geosets[0].head.fileFvf & 0x300)
            flags |= MODEL_CLUSTER_FLAG_FVF_300;
        clusterFlags[i] = flags;
    }

    *textureCount = (uint32_t)seen.size();
    for (uint32_t i = (uint32_t)seen.size(); i < fileNameCount; ++i)
        textures[i] = nullptr;
    for (ModelGeometry* geom : geoms)
        if (geom)
            ModelDataRelease(geom, true);
}
