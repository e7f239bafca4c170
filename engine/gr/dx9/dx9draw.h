// Direct3D 9 back end: draw batches (see dx9draw.cpp).  The cached draw
// state that keeps unchanged state from being sent again, and the executor
// of the draw-batch record.
#pragma once
#include <d3d9.h>
#include <stdint.h>

#include "engine/gr/grddi.h"

struct Dx9Context;
namespace IDx9 {
struct DxBufferAlloc;
}

// One draw record of a batch, with the shader and material records before it
// and the buffer ranges of its geometry.  Items are chained in drawing order.
struct Dx9DrawItem {
    const GrDdiCmdDrawSubmodel* draw;       // type 23 or 24
    const GrDdiCmdDrawMaterial* material;   // the last type 22 before it, or null
    const GrDdiCmdDrawShader* shader;       // the last type 25 before it, or null
    unsigned pretransformed;                // vertices already placed in the world
    IDx9::DxBufferAlloc* vertexRange;       // null: nothing to draw
    IDx9::DxBufferAlloc* indexRange;        // null: not indexed
    unsigned vertexCount;                   // vertices the indexes reference
    unsigned fvf;                           // Direct3D format of the vertices
    int next;                               // following item in drawing order, -1 after the last
};

// What was last set on the device, compared before every change.  Reset to
// the state of a fresh device at creation and after every reset.  The
// camera and the item's lights are the draw constants' (dx9drawconst.h).
struct Dx9DrawState {
    const GrDdiCmdDrawShader* shader;       // current shader record, null: none
    unsigned pass;
    const GrDdiCmdDrawMaterial* material;   // material whose textures are bound
    unsigned materialPass;                  // the pass they were bound for
    unsigned zFunc;
    unsigned zWrite;
    unsigned zEnable;
    uint32_t depthBias;                     // bits of the float
    uint32_t colorWrite;                    // 0xFFFFFFFF: never sent
    uint32_t textureFactor;
    uint32_t materialFlags;                 // fog (0x100) and antialiasing (0x200) bits as set
    uint32_t builtins[54];                  // register words of the vertex shader, 0xFFFFFFFF: unused
    // Direct3D bindings.
    unsigned fvf;                           // vertex declaration's format, 0: none (Dx9ShaderSetupVertex)
    IDirect3DVertexShader9* vertexShader;   // set last by Dx9ShaderSetupVertex
    IDirect3DIndexBuffer9* indexBuffer;
    IDirect3DVertexBuffer9* vertexBuffer;
    unsigned stride;
};

// The draw-batch record: 0 done, 2 lost or no scene, 3 reset pending,
// 4 no device.
int Dx9DrawBatch(Dx9Context* context, const GrDdiCmdDrawBatch* record);
// The state of a fresh device, at creation and after every reset.
void Dx9DrawResetState(Dx9Context* context);
// The next draw sets its vertex format again (after drawing with formats of
// its own, as the performance display does).
void Dx9DrawForgetVertexFormat(Dx9Context* context);
