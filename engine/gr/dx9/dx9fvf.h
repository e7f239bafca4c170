// Vertex declarations: renderer vertex formats as Direct3D codes.
//
// A renderer format (GR_FVF_*) becomes a Direct3D flexible-vertex-format
// code.  Three parts have no Direct3D FVF bits (tangent, bitangent and the
// packed tangent frame); the code carries them in the texture-size bits,
// which are otherwise always 0 because every texture set is 2-D.  A code
// with any of them never reaches SetFVF: it is set through a vertex
// declaration, built once per code and kept in the device context's cache
// until the device releases its resources.
#pragma once
#include <d3d9.h>

struct Dx9Context;

enum : unsigned {
    D3DFVF_TANGENT = 0x10000,          // 3 floats
    D3DFVF_BITANGENT = 0x20000,        // 3 floats
    D3DFVF_TANGENT_FRAME = 0x40000,    // normal, tangent, bitangent as packed words
    DX9_FVF_OWN_BITS = 0x70000,
};

// The Direct3D code of a renderer format, 0 for format 0.
unsigned Dx9FvfFromGrFvf(unsigned grfvf);
// Makes code current on the device (SetFVF or a cached declaration).  When
// the declaration cannot be created the previous format stays in force.
void Dx9FvfSet(Dx9Context* context, unsigned code);
// The declaration of a code with own bits; null when Direct3D refuses it.
IDirect3DVertexDeclaration9* Dx9FvfCreateDeclaration(Dx9Context* context, unsigned code);
// The elements of a code's declaration, D3DDECL_END included; returns their
// number (at most 16).
unsigned Dx9FvfBuildElements(unsigned code, unsigned caps, D3DVERTEXELEMENT9* elements);
// Releases every cached declaration and the cache.
void Dx9FvfReleaseDeclarations(Dx9Context* context);
// Declarations in the cache (tests).
unsigned Dx9FvfCachedDeclarations(const Dx9Context* context);
