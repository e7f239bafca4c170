// Renderer vertex formats as Direct3D codes and declarations.  The
// declarations are checked against the renderer's own vertex layout
// (GrFvfGetVertexSize and the part order of grfvf.h), which fills the
// buffers they describe.
#include <gtest/gtest.h>

#include "engine/gr/dx9/dx9fvf.h"
#include "engine/gr/grfvf.h"
#include "support/testsupport.h"

TEST(DxFvf, RendererFormatsToDirect3DCodes) {
    struct Case {
        unsigned grfvf, code;
    } cases[] = {
        {0, 0},
        {0x107, 0x8116},                  // grouped position, normal, one set: SetFVF
        {0x141, 0x40102},                 // packed tangent frame
        {0x137, 0x38116},
        {0x001, D3DFVF_XYZ},
        {0x009 | 0x300, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2},
        {0x001 | 0x8000, D3DFVF_XYZ | D3DFVF_TEX8},   // the highest set counts
        {0x03D, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TANGENT | D3DFVF_BITANGENT},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.code, Dx9FvfFromGrFvf(k.grfvf)) << std::hex << k.grfvf;

    // A group without a position and a tangent frame beside a normal are
    // programming faults.
    AssertCapture asserts;
    Dx9FvfFromGrFvf(GR_FVF_GROUP | GR_FVF_NORMAL);
    EXPECT_TRUE(asserts.saw("currFlag"));
    Dx9FvfFromGrFvf(GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TANGENT_FRAME);
    EXPECT_TRUE(asserts.saw("!(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))"));
}

TEST(DxFvf, DeclarationsFollowTheVertexLayout) {
    struct Element {
        BYTE usage, type;
        WORD offset;
    };
    struct Case {
        unsigned grfvf;
        std::vector<Element> want;
    } cases[] = {
        {0x141,
         {{D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3, 0}, {D3DDECLUSAGE_NORMAL, D3DDECLTYPE_D3DCOLOR, 12},
          {D3DDECLUSAGE_TANGENT, D3DDECLTYPE_D3DCOLOR, 16}, {D3DDECLUSAGE_BINORMAL, D3DDECLTYPE_D3DCOLOR, 20},
          {D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT2, 24}}},
        {0x137,
         {{D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3, 0}, {D3DDECLUSAGE_BLENDINDICES, D3DDECLTYPE_D3DCOLOR, 12},
          {D3DDECLUSAGE_NORMAL, D3DDECLTYPE_FLOAT3, 16}, {D3DDECLUSAGE_TANGENT, D3DDECLTYPE_FLOAT3, 28},
          {D3DDECLUSAGE_BINORMAL, D3DDECLTYPE_FLOAT3, 40}, {D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT2, 52}}},
        // A diffuse colour with a tangent: the colour stays where the
        // buffer holds it, after the normal.
        {0x31D,
         {{D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3, 0}, {D3DDECLUSAGE_NORMAL, D3DDECLTYPE_FLOAT3, 12},
          {D3DDECLUSAGE_COLOR, D3DDECLTYPE_D3DCOLOR, 24}, {D3DDECLUSAGE_TANGENT, D3DDECLTYPE_FLOAT3, 28},
          {D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT2, 40}, {D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT2, 48}}},
        {0x049,
         {{D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3, 0}, {D3DDECLUSAGE_COLOR, D3DDECLTYPE_D3DCOLOR, 12},
          {D3DDECLUSAGE_NORMAL, D3DDECLTYPE_D3DCOLOR, 16}, {D3DDECLUSAGE_TANGENT, D3DDECLTYPE_D3DCOLOR, 20},
          {D3DDECLUSAGE_BINORMAL, D3DDECLTYPE_D3DCOLOR, 24}}},
    };
    for (const Case& k : cases) {
        D3DVERTEXELEMENT9 elements[16];
        unsigned n = Dx9FvfBuildElements(Dx9FvfFromGrFvf(k.grfvf), 0, elements);
        ASSERT_EQ(k.want.size() + 1, n) << std::hex << k.grfvf;
        for (size_t i = 0; i < k.want.size(); ++i) {
            EXPECT_EQ(k.want[i].usage, elements[i].Usage) << std::hex << k.grfvf << " " << i;
            EXPECT_EQ(k.want[i].type, elements[i].Type) << std::hex << k.grfvf << " " << i;
            EXPECT_EQ(k.want[i].offset, elements[i].Offset) << std::hex << k.grfvf << " " << i;
            EXPECT_EQ(0, elements[i].Stream);
        }
        EXPECT_EQ(0xFF, elements[n - 1].Stream);
        EXPECT_EQ(D3DDECLTYPE_UNUSED, elements[n - 1].Type);
        // The last element ends where the renderer's vertex ends.
        const D3DVERTEXELEMENT9& last = elements[n - 2];
        unsigned size = last.Type == D3DDECLTYPE_FLOAT3 ? 12 : last.Type == D3DDECLTYPE_FLOAT2 ? 8 : 4;
        EXPECT_EQ(GrFvfGetVertexSize(k.grfvf), last.Offset + size) << std::hex << k.grfvf;
    }
}
