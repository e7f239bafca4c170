// A thin Direct3D 9 proxy for the back end's tests: IDirect3D9 and
// IDirect3DDevice9 forward every call to the real objects of d3d9.dll, and a
// few calls can be made to answer a chosen result instead, so that the
// failure paths that a real driver rarely takes (device lost, reset refused,
// driver-internal error, out of video memory, creation refused) run through
// the same interfaces as on Windows.  Handed to the back end through its
// creation hook (Dx9BindSetCreateProc).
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
    DX9P_CREATE_TEXTURE,
    DX9P_SET_TEXTURE,
    DX9P_SET_RENDER_STATE,
    DX9P_SET_SAMPLER_STATE,
    DX9P_SET_STAGE_STATE,
    DX9P_CALLS,
};

struct Dx9ProxyState {
    unsigned calls[DX9P_CALLS];        // calls made, injected or not
    HRESULT fault[DX9P_CALLS];         // the injected answer
    unsigned faultCount[DX9P_CALLS];   // how many of the next calls answer it
    unsigned lastBehaviour;            // behaviour flags of the last CreateDevice
    D3DFORMAT lastDepthFormat;         // depth format of the last CreateDevice or Reset
    unsigned vsTokenLimit;             // CreateVertexShader refuses longer programs (0: none)
    unsigned texturesByPool[4];        // textures made, by D3DPOOL
    unsigned defaultHeldAtReset;       // default-pool textures the product still held at a Reset
};
extern Dx9ProxyState g_dx9Proxy;

// Clears the counts and faults.
void Dx9ProxyClear();
// The next count calls of the kind answer hr without reaching Direct3D.
void Dx9ProxyFail(Dx9ProxyCall call, HRESULT hr, unsigned count);
// The proxy holds a reference on every default-pool texture it makes and
// drops it at the next Reset, counting in defaultHeldAtReset those that the
// product still holds then (Direct3D refuses a reset while one lives).
// The creation hook: the real Direct3DCreate9 wrapped in a proxy.
IDirect3D9* WINAPI Dx9ProxyCreate(UINT sdkVersion);
