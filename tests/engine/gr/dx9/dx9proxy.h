// A thin Direct3D 9 proxy for the back end's tests: IDirect3D9 and
// IDirect3DDevice9 forward every call to the real objects of d3d9.dll, and a
// few calls can be made to answer a chosen result instead, so that the
// failure paths that a real driver rarely takes (device lost, reset refused,
// driver-internal error, out of video memory, creation refused) run through
// the same interfaces as on Windows.  Handed to the back end through its
// creation hook (Dx9BindSetCreateProc).
//
// Vertex and index buffers are handed out wrapped, so that their Lock can be
// counted and refused too.  The proxy keeps a reference of its own on every
// D3DPOOL_DEFAULT resource it creates; at each Reset it counts those the
// product still holds (heldAtReset) and then lets go of them, since a real
// driver refuses the Reset while any of them lives (Wine refuses only some).
#pragma once
#include <windows.h>
#include <d3d9.h>

enum Dx9ProxyCall : unsigned {
    DX9P_CREATE_DEVICE,
    DX9P_TEST_COOPERATIVE_LEVEL,
    DX9P_RESET,
    DX9P_PRESENT,
    DX9P_BEGIN_SCENE,
    DX9P_SET_RENDER_TARGET,
    DX9P_CREATE_RENDER_TARGET,
    DX9P_CREATE_DEPTH_STENCIL,
    DX9P_GET_RENDER_TARGET_DATA,
    DX9P_CREATE_VERTEX_SHADER,
    DX9P_CREATE_VERTEX_DECLARATION,
    DX9P_CREATE_VERTEX_BUFFER,         // injected only into D3DPOOL_DEFAULT requests
    DX9P_CREATE_INDEX_BUFFER,          // injected only into D3DPOOL_DEFAULT requests
    DX9P_LOCK_BUFFER,                  // Lock of a vertex or index buffer
    DX9P_SET_STREAM_SOURCE,
    DX9P_SET_INDICES,
    DX9P_CREATE_TEXTURE,
    DX9P_SET_TEXTURE,
    DX9P_SET_RENDER_STATE,
    DX9P_SET_SAMPLER_STATE,
    DX9P_SET_STAGE_STATE,
    DX9P_DRAW,                         // DrawPrimitive and DrawIndexedPrimitive
    DX9P_SET_VS_CONSTANT,
    DX9P_SET_PS_CONSTANT,
    DX9P_SET_CLIP_PLANE,
    DX9P_SET_PIXEL_SHADER,
    DX9P_CLEAR,
    DX9P_CALLS,
};

// One draw call as the device saw it, with the depth and colour-write states
// in force.
struct Dx9ProxyDraw {
    int baseVertex;                    // BaseVertexIndex, or StartVertex when not indexed
    unsigned startIndex;               // 0xFFFFFFFF when not indexed
    unsigned primitives;
    DWORD zFunc, zWrite, zEnable, depthBias, colorWrite;
};
enum : unsigned { DX9P_DRAW_LOG = 64 };

struct Dx9ProxyState {
    unsigned calls[DX9P_CALLS];        // calls made, injected or not
    HRESULT fault[DX9P_CALLS];         // the injected answer
    unsigned faultCount[DX9P_CALLS];   // how many of the next calls answer it
    unsigned lastBehaviour;            // behaviour flags of the last CreateDevice
    D3DFORMAT lastDepthFormat;         // depth format of the last CreateDevice or Reset
    unsigned vsTokenLimit;             // CreateVertexShader refuses longer programs (0: none)
    unsigned vsFogSteps;               // CreateVertexShader programs holding the fog step token 0x0000F000
    unsigned pool[DX9P_CALLS][4];      // creation calls by D3DPOOL
    unsigned discardLocks;             // buffer locks with D3DLOCK_DISCARD
    DWORD lastLockFlags;               // flags of the last buffer lock
    unsigned heldAtReset;              // default-pool resources the product held at Reset
    unsigned renderStates[256];        // SetRenderState calls by state
    Dx9ProxyDraw draws[DX9P_DRAW_LOG]; // the first draw calls
    unsigned drawCount;                // draw calls logged (at most DX9P_DRAW_LOG)
    unsigned lastVsConstantReg;        // first register and count of the last
    unsigned lastVsConstantCount;      //   SetVertexShaderConstantF
    DWORD clearFlags[DX9P_DRAW_LOG];   // D3DCLEAR_* of the first Clear calls
    // Adapter identity and display modes the proxy reports instead of the
    // real ones: identity when vendorId is non-zero, modes when modeCount is.
    DWORD vendorId, deviceId;
    D3DDISPLAYMODE modes[16];
    unsigned modeCount;
    // The pixel shader version the device caps report instead of the real
    // one when pixelShaderVersionSet (D3DPS_VERSION(0, 0): no pixel shaders).
    bool pixelShaderVersionSet;
    DWORD pixelShaderVersion;
    // No format can be a render target (CheckDeviceFormat with
    // D3DUSAGE_RENDERTARGET answers D3DERR_NOTAVAILABLE).
    bool noRenderTargets;
    // The next CreateDevice calls fault inside the "driver" (an access
    // violation), as a broken driver does.
    unsigned faultingCreates;
};
extern Dx9ProxyState g_dx9Proxy;

// Clears the counts and faults.
void Dx9ProxyClear();
// The next count calls of the kind answer hr without reaching Direct3D.
void Dx9ProxyFail(Dx9ProxyCall call, HRESULT hr, unsigned count);
// The creation hook: the real Direct3DCreate9 wrapped in a proxy.
IDirect3D9* WINAPI Dx9ProxyCreate(UINT sdkVersion);
