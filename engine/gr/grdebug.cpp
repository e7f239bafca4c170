// Debug drawing objects: materials prepared once per mode from 4 x 4
// single-colour DXT1 textures, with the ids and flags a draw record needs
// read from each material as it is made.
#include "engine/gr/grdebug.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgmem.h"

namespace {

// Builds sets of plain coloured materials for the debug drawing modes and swaps their ids and
// flags into draw records. GrDebugCreate turns a mode into layer descriptions, and MakeEntry makes
// a material of each and reads its values back into the entry, so that substitution later is a
// plain copy. GrDebugMaterialSet owns one reference to each material and drops it on destruction.
// The free functions that adjust a clear or a draw record accept a null set and then change
// nothing, so a device without a debug object can call them unconditionally.
struct LayerDesc {
    unsigned layers;
    uint32_t colors[2];             // 0xRRGGBB
    unsigned texOp[2];
    uint32_t texFlags[2];
};

// A 4 x 4 one-level DXT1 texture of an RGB colour; the texture adopts the
// image block (the level count is forced, or the chain would be built).
HGrTexture DebugTexture(uint32_t rgb) {
    void** bits = ImgMemAlloc(GR_FORMAT_DXT1, Coord2u{4, 4}, 1, nullptr);
    if (!bits)
        return nullptr;
    // The encoder gets an opaque colour: 0x202020 goes in as 0xFF202020.
    ImgDxtEncodeSolid(static_cast<uint32_t*>(bits[0]), 0xFF000000u | rgb, true);
    return GrTextureCreate(bits, GR_FORMAT_DXT1, Coord2u{4, 4}, 1, GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FORCE_MIP_LEVELS);
}

// One entry: a layer material as described, with material flags.
void MakeEntry(GrDebugEntry* entry, const LayerDesc& desc, uint32_t materialFlags) {
    HGrTexture textures[2] = {nullptr, nullptr};
    for (unsigned i = 0; i < desc.layers; ++i)
        textures[i] = DebugTexture(desc.colors[i]);
    const int texArray[2] = {-1, -1};
    entry->m_material = IGrMaterialCreate(desc.layers, textures, desc.texOp, desc.texFlags, texArray, nullptr,
                                          materialFlags, 0);
    // The handles are closed whether or not the material was made, so a failed creation leaves
    // none open.
    for (unsigned i = 0; i < desc.layers; ++i)
        if (textures[i])
            HandleClose(textures[i]);
    // On failure the entry keeps the null it was constructed with, which CopyEntry and the
    // destructor test for.
    if (!entry->m_material) {
        AssertFail("material", __FILE__, __LINE__);
        return;
    }
    unsigned sortOrder = 0;
    IGrMaterialGetInfo(entry->m_material, &entry->shaderId, &entry->shaderFlags, &entry->textureSetId,
                       &entry->materialFlags, &sortOrder);
}

void CopyEntry(const GrDebugEntry& entry, unsigned* shaderId, uint32_t* shaderFlags, unsigned* textureSetId,
               uint32_t* materialFlags) {
    // With no material the outputs stay untouched, so the record keeps its own values.
    if (!entry.m_material) {
        AssertFail("m_material", __FILE__, __LINE__);
        return;
    }
    *shaderId = entry.shaderId;
    *shaderFlags = entry.shaderFlags;
    *textureSetId = entry.textureSetId;
    *materialFlags = entry.materialFlags;
}

} // namespace

GrDebugMaterialSet::~GrDebugMaterialSet() {
    for (unsigned i = 0; i < m_entryCount; ++i) {
        if (!m_entries[i].m_material)
            AssertFail("m_material", __FILE__, __LINE__);
        else
            IGrMaterialRelease(m_entries[i].m_material);
        m_entries[i].m_material = nullptr;
    }
}

void GrDebugMaterialSet::GrDebugSubstitute(unsigned* shaderId, uint32_t* shaderFlags, unsigned* textureSetId,
                                           uint32_t* materialFlags) {
    // Read before CopyEntry overwrites the flags; odd entries hold the two-sided material of a
    // pair.
    const unsigned second = (*materialFlags & GR_MATERIAL_DISABLE_CULLING) ? 1 : 0;
    unsigned pair = 0;
    // Only mode 5 has three pairs, and the material bits take precedence over the shader bit.
    // Material flags with 0x20000 set and culling disabled give pair 2 and second 1, so entry 2 *
    // 2 + 1 = 5.
    if (m_entryCount == 6) {
        if (*materialFlags & 0xE0000)
            pair = 2;
        else if (*shaderFlags & 0x4000000)
            pair = 1;
    }
    CopyEntry(m_entries[2 * pair + second], shaderId, shaderFlags, textureSetId, materialFlags);
}

GrDebugMaterialSet* GrDebugCreate(unsigned mode) {
    GrDebugMaterialSet* object = nullptr;
    if (mode >= 2 && mode <= 5) {
        object = new GrDebugMaterialSet;
        object->AddRef();
        object->m_forceClear = (mode == 2 || mode == 3) ? 1 : 0;
        // Each entry's layers; entries come in pairs of material flags 0x100
        // and 0x180 (two-sided).
        LayerDesc descs[6] = {};
        unsigned count = 2;
        switch (mode) {
        case 2:
            descs[0] = descs[1] = LayerDesc{1, {0x202020, 0}, {3, 0}, {0, 0}};
            break;
        case 3:
            descs[0] = descs[1] = LayerDesc{2, {0x202020, 0x202020}, {3, 3}, {0, 0x400000}};
            break;
        case 4:
            descs[0] = descs[1] = LayerDesc{2, {0xE0E0FF, 0x303040}, {0, 0}, {34, 0x400000}};
            break;
        default: {
            // Only the first pair differs in colour between its one-sided and two-sided entry; the
            // other two repeat theirs.
            const uint32_t colors[6] = {0xE0E0E0, 0x00A0FF, 0xFF0000, 0xFF0000, 0xE000E0, 0xE000E0};
            for (unsigned i = 0; i < 6; ++i)
                descs[i] = LayerDesc{1, {colors[i], 0}, {0, 0}, {34, 0}};
            count = 6;
            break;
        }
        }
        object->m_entryCount = count;
        for (unsigned i = 0; i < count; ++i)
            MakeEntry(&object->m_entries[i], descs[i], (i & 1) ? 0x180 : 0x100);
    }
    // Reached in every mode, so that leaving mode 1 also turns the display off; the change waits
    // in the resource queue for the next flush.
    if (GrDevice* device = IGrDeviceGetDefault()) {
        GrDdiCmdPerfDisplay* cmd =
            IGrDeviceAllocRecord<GrDdiCmdPerfDisplay>(device->m_id, GR_QUEUE_RESOURCE, DDI_CMD_PERF_DISPLAY);
        if (cmd)
            cmd->show = mode == 1 ? 1 : 0;
    }
    return object;
}

void GrDebugAdjustClear(GrDebugMaterialSet* object, unsigned* flags, unsigned* color) {
    if (!object || !object->m_forceClear)
        return;
    *flags |= 1;
    *color = 0x00000080;
}

void GrDebugSubstitute(GrDebugMaterialSet* object, unsigned* shaderId, uint32_t* shaderFlags, unsigned* textureSetId,
                       uint32_t* materialFlags) {
    if (object)
        object->GrDebugSubstitute(shaderId, shaderFlags, textureSetId, materialFlags);
}
