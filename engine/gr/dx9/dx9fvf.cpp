// Vertex declarations.  Dx9FvfFromGrFvf walks a fixed map from renderer
// bits to Direct3D bits; Dx9FvfSet hands plain codes to SetFVF and the
// others to the device context's declaration cache, a hash table keyed by
// the code that lives until the next reset or destruction of the device.
//
// The declaration follows the order in which the renderer lays a vertex out
// (position, group, normal, diffuse, tangent, bitangent, tangent frame,
// texture sets), so that a format carrying a diffuse colour together with a
// tangent or bitangent reads each part from where the buffer holds it.
#include "engine/gr/dx9/dx9fvf.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/hashdword.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/grfvf.h"

// Capability bit that asks for UBYTE4 blend indices; adapters never set it.
enum : unsigned { DX9_CAP_UBYTE4 = 0x1000000 };

struct Dx9FvfDecl : THashTableNode<Dx9FvfDecl, THashKeyVal<unsigned>> {
    IDirect3DVertexDeclaration9* decl;
};

struct Dx9FvfDeclCache {
    THashTable<Dx9FvfDecl, THashKeyVal<unsigned>> table;
};

namespace {

struct FvfMapRow {
    unsigned grBits;
    unsigned d3dBits;
};

// Searched in order; row 1 before row 2 so that a grouped position never
// becomes a plain one.
const FvfMapRow s_fvfMap[] = {
    {GR_FVF_POSITION | GR_FVF_GROUP, D3DFVF_XYZB1 | D3DFVF_LASTBETA_D3DCOLOR},
    {GR_FVF_POSITION, D3DFVF_XYZ},
    {GR_FVF_NORMAL, D3DFVF_NORMAL},
    {GR_FVF_TANGENT, D3DFVF_TANGENT},
    {GR_FVF_BITANGENT, D3DFVF_BITANGENT},
    {GR_FVF_DIFFUSE, D3DFVF_DIFFUSE},
    {GR_FVF_TANGENT_FRAME, D3DFVF_TANGENT_FRAME},
};

D3DVERTEXELEMENT9 Element(unsigned offset, BYTE type, BYTE usage, BYTE usageIndex) {
    D3DVERTEXELEMENT9 e;
    e.Stream = 0;
    e.Offset = (WORD)offset;
    e.Type = type;
    e.Method = D3DDECLMETHOD_DEFAULT;
    e.Usage = usage;
    e.UsageIndex = usageIndex;
    return e;
}

}  // namespace

unsigned Dx9FvfFromGrFvf(unsigned grfvf) {
    if ((grfvf & GR_FVF_TANGENT_FRAME) && (grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT)))
        AssertFail("!(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))", __FILE__, __LINE__);
    unsigned code = 0;
    if (grfvf & 0xFF00) {
        code |= GrFvfTexCoordCount(grfvf) << 8;
        grfvf &= ~0xFF00u;
    }
    for (const FvfMapRow& row : s_fvfMap) {
        if (!grfvf)
            break;
        if ((grfvf & row.grBits) == row.grBits) {
            code |= row.d3dBits;
            grfvf &= ~row.grBits;
        }
    }
    if (grfvf) {
        LogMsg(2, "Vertex format bits 0x%x have no Direct3D form.\n", grfvf);
        AssertFail("currFlag", __FILE__, __LINE__);
    }
    return code;
}

unsigned Dx9FvfBuildElements(unsigned code, unsigned caps, D3DVERTEXELEMENT9* elements) {
    unsigned n = 0, offset = 0;
    elements[n++] = Element(offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    offset += 12;
    if ((code & 0x400E) == D3DFVF_XYZB1) {
        BYTE type = (caps & DX9_CAP_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR;
        elements[n++] = Element(offset, type, D3DDECLUSAGE_BLENDINDICES, 0);
        offset += 4;
    }
    if (code & D3DFVF_NORMAL) {
        elements[n++] = Element(offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
        offset += 12;
    }
    if (code & D3DFVF_DIFFUSE) {
        elements[n++] = Element(offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
        offset += 4;
    }
    if (code & D3DFVF_TANGENT) {
        elements[n++] = Element(offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0);
        offset += 12;
    }
    if (code & D3DFVF_BITANGENT) {
        elements[n++] = Element(offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 0);
        offset += 12;
    }
    if (code & D3DFVF_TANGENT_FRAME) {
        elements[n++] = Element(offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_NORMAL, 0);
        elements[n++] = Element(offset + 4, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_TANGENT, 0);
        elements[n++] = Element(offset + 8, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BINORMAL, 0);
        offset += 12;
    }
    unsigned sets = (code >> 8) & 0xF;
    if (sets > 8)
        sets = 8;
    for (unsigned i = 0; i < sets; ++i) {
        elements[n++] = Element(offset, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, (BYTE)i);
        offset += 8;
    }
    static const D3DVERTEXELEMENT9 end = D3DDECL_END();
    elements[n++] = end;
    return n;
}

IDirect3DVertexDeclaration9* Dx9FvfCreateDeclaration(Dx9Context* context, unsigned code) {
    if (!context->device)
        return nullptr;
    D3DVERTEXELEMENT9 elements[16];
    Dx9FvfBuildElements(code, context->adapter.caps, elements);
    IDirect3DVertexDeclaration9* decl = nullptr;
    HRESULT hr = context->device->CreateVertexDeclaration(elements, &decl);
    if (FAILED(hr)) {
        LogMsg(2, "Failed to create the vertex declaration of 0x%x, result 0x%x.\n", code, (unsigned)hr);
        return nullptr;
    }
    return decl;
}

void Dx9FvfSet(Dx9Context* context, unsigned code) {
    if ((code & D3DFVF_TANGENT_FRAME) && (code & (D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT)))
        AssertFail("!(fvf & D3DFVF_TANGENT_FRAME) || !(fvf & (D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT))",
                   __FILE__, __LINE__);
    HRESULT hr;
    if (!(code & DX9_FVF_OWN_BITS)) {
        hr = context->device->SetFVF(code);
    } else {
        if (!context->fvfDecls) {
            void* block = ALLOC(sizeof(Dx9FvfDeclCache), 0);
            context->fvfDecls = new (block) Dx9FvfDeclCache;
            context->fvfDecls->table.Init();
        }
        Dx9FvfDecl* entry = HashFindDword(&context->fvfDecls->table, code);
        if (!entry) {
            IDirect3DVertexDeclaration9* decl = Dx9FvfCreateDeclaration(context, code);
            if (!decl)
                return;
            entry = new (ALLOC(sizeof(Dx9FvfDecl), 0)) Dx9FvfDecl;
            entry->SetValue(code);
            entry->decl = decl;
            HashAddDword(&context->fvfDecls->table, entry);
        }
        hr = context->device->SetVertexDeclaration(entry->decl);
    }
    DX9_ASSERT_RESULT(hr);
}

void Dx9FvfReleaseDeclarations(Dx9Context* context) {
    Dx9FvfDeclCache* cache = context->fvfDecls;
    if (!cache)
        return;
    while (Dx9FvfDecl* entry = cache->table.Head()) {
        cache->table.Unlink(entry);
        if (entry->decl)
            entry->decl->Release();
        entry->~Dx9FvfDecl();
        FREE(entry);
    }
    cache->~Dx9FvfDeclCache();
    FREE(cache);
    context->fvfDecls = nullptr;
}

unsigned Dx9FvfCachedDeclarations(const Dx9Context* context) {
    return context->fvfDecls ? context->fvfDecls->table.Count() : 0;
}
