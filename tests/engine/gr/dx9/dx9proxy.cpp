// The Direct3D 9 proxy of the back end's tests (see dx9proxy.h).
#include "engine/gr/dx9/dx9proxy.h"

#include <string.h>

#include <vector>

// Stands between the back end and Direct3D 9: Dx9ProxyCreate wraps the real IDirect3D9, whose
// CreateDevice wraps the device, which in turn wraps its vertex and index buffers. Calls are
// forwarded to the real objects, and selected ones are first counted, logged or answered with an
// error that a test asked for. Tests and proxies meet in this one global: a test clears it, sets
// faults and overrides, runs the back end and then reads the counters. Default-pool textures,
// buffers, render targets and depth surfaces made through the device are kept referenced until the
// next Reset, which is how resources still in use at that moment are found.
Dx9ProxyState g_dx9Proxy;

// Zeroing the bytes requires the state to stay plain data with no constructors of its own. Zero
// switches everything off: no faults due, no shader version or token limit, and the real adapter's
// identity and mode list. Live proxies read the same global, so a clear takes effect on them at
// once.
void Dx9ProxyClear() { memset(&g_dx9Proxy, 0, sizeof(g_dx9Proxy)); }

// Arms the next count calls of one kind. With count 2, the first two calls return hr without
// reaching Direct3D and the third goes through. A second call for the same kind replaces what was
// left instead of adding to it, and a count of 0 disarms it. This works just for calls that go
// through Injected; those that merely bump a counter ignore it.
void Dx9ProxyFail(Dx9ProxyCall call, HRESULT hr, unsigned count) {
    g_dx9Proxy.fault[call] = hr;
    g_dx9Proxy.faultCount[call] = count;
}

namespace {

// The pixel shader version reported, when the test withdraws newer ones.
void Dx9ProxyLimitCaps(HRESULT hr, D3DCAPS9* caps) {
    // A separate flag decides whether the override applies, so a test can report version 0 as
    // well. Both GetDeviceCaps methods, on the object and on the device, end here and so give the
    // same answer. The reported number is all that changes: CreatePixelShader still goes straight
    // to the real device.
    if (SUCCEEDED(hr) && caps && g_dx9Proxy.pixelShaderVersionSet)
        caps->PixelShaderVersion = g_dx9Proxy.pixelShaderVersion;
}

// QueryInterface compares with these two to hand out the proxy itself. If they did not match what
// a caller asks for, the query would fall through to the real object and its later calls would
// bypass the proxy.
const GUID PROXY_IID_D3D9 = {0x81bdcbca, 0x64d4, 0x426d, {0xae, 0x8d, 0xad, 0x01, 0x47, 0xf4, 0x27, 0x5c}};
const GUID PROXY_IID_DEVICE9 = {0xd0223b96, 0xbf7a, 0x43fd, {0x92, 0xbd, 0xa4, 0x3b, 0x0d, 0x82, 0xb9, 0xeb}};

// Counts the call; true with the injected answer when one is due.
bool Injected(Dx9ProxyCall call, HRESULT* hr) {
    // Counted before the fault is looked at, so refused calls show up in the totals too.
    ++g_dx9Proxy.calls[call];
    if (!g_dx9Proxy.faultCount[call])
        return false;
    // Uses up one armed fault. Since hr is written just on this path, callers may read it only
    // after a true result.
    --g_dx9Proxy.faultCount[call];
    *hr = g_dx9Proxy.fault[call];
    // True means that the real call must be skipped, whatever hr holds; an injected success code
    // skips it as well.
    return true;
}

// Counts a creation call by pool; the injected answer reaches only the pools
// it is meant for.
bool InjectedCreate(Dx9ProxyCall call, D3DPOOL pool, bool injectable, HRESULT* hr) {
    // Guards the per-pool table, which is indexed by the pool's own value, 0 for D3DPOOL_DEFAULT
    // to 3 for D3DPOOL_SCRATCH. Any other value is still counted in the total below.
    if (unsigned(pool) < 4)
        ++g_dx9Proxy.pool[call][pool];
    if (injectable)
        return Injected(call, hr);
    // A creation that may not fail leaves the armed fault alone. With one fault armed for vertex
    // buffers, a managed buffer is created normally and the fault waits for the next default-pool
    // one.
    ++g_dx9Proxy.calls[call];
    return false;
}

// Private data on a real buffer naming its wrapper, so that what the device
// hands back (GetStreamSource, GetIndices) is the wrapper the product knows.
const GUID PROXY_WRAPPER_GUID = {0x5d1c2a71, 0x3e0b, 0x4b8e, {0x9a, 0x41, 0x17, 0x6c, 0x2f, 0x80, 0x33, 0xd5}};

// A vertex or index buffer whose Lock passes through the proxy.
template <class I, class Desc>
class ProxyBuffer final : public I {
public:
    // Takes over the caller's reference on the real buffer and starts with one reference of its
    // own for whoever receives the wrapper.
    ProxyBuffer(I* real, IDirect3DDevice9* device) : m_real(real), m_device(device) {
        ProxyBuffer* self = this;
        // With flags 0 Direct3D copies the bytes given, here the value of the pointer, and adds no
        // reference. The real buffer therefore does not keep its wrapper alive, and the destructor
        // has to remove the entry.
        m_real->SetPrivateData(PROXY_WRAPPER_GUID, &self, sizeof(self), 0);
    }
    ~ProxyBuffer() {
        // The real buffer can outlive this wrapper, for example while it is still bound to the
        // device. Without this step a later GetStreamSource or GetIndices would find the address
        // of a deleted wrapper; with it, Wrap finds nothing and returns null.
        m_real->FreePrivateData(PROXY_WRAPPER_GUID);
        m_real->Release();
    }
    I* Real() const { return m_real; }
    // The cast is unchecked, so a buffer passed in must have been created through this proxy
    // device. Null stays null, which lets a caller unbind a stream or the indices.
    static I* Unwrap(I* buffer) { return buffer ? static_cast<ProxyBuffer*>(buffer)->m_real : nullptr; }
    // The wrapper of a real buffer (a reference added), or null.
    static I* Wrap(I* real) {
        if (!real)
            return nullptr;
        ProxyBuffer* wrapper = nullptr;
        // GetPrivateData takes the room available in size, so it has to be set before the call.
        DWORD size = sizeof(wrapper);
        HRESULT hr = real->GetPrivateData(PROXY_WRAPPER_GUID, &wrapper, &size);
        // The device's getter added a reference to the real buffer for its caller. The caller gets
        // a reference on the wrapper in its place, so this one is given back here, also when no
        // wrapper is found.
        real->Release();
        if (FAILED(hr) || !wrapper)
            return nullptr;
        wrapper->AddRef();
        return wrapper;
    }

    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        // The wrapper answers for the plain COM identity and its own buffer interface; other
        // requests are left to the real buffer.
        if (riid == IID_IUnknown || riid == __uuidof(I)) {
            AddRef();
            *object = this;
            return S_OK;
        }
        return m_real->QueryInterface(riid, object);
    }
    // References are counted on the wrapper alone, and the real buffer keeps the single one taken
    // at construction. DropHeld relies on this count to see what the product still holds. The
    // increment is not atomic, so calls must stay on one thread.
    COM_DECLSPEC_NOTHROW ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    COM_DECLSPEC_NOTHROW ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local because the member is gone after delete this.
        ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }
    // Returns the proxy device with a reference added, so that calls made through the result are
    // still counted and can still be failed.
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override {
        m_device->AddRef();
        *device = m_device;
        return S_OK;
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override {
        return m_real->SetPrivateData(guid, data, size, flags);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* data, DWORD* size) override {
        return m_real->GetPrivateData(guid, data, size);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override { return m_real->FreePrivateData(guid); }
    COM_DECLSPEC_NOTHROW DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) override { return m_real->SetPriority(priority); }
    COM_DECLSPEC_NOTHROW DWORD STDMETHODCALLTYPE GetPriority() override { return m_real->GetPriority(); }
    COM_DECLSPEC_NOTHROW void STDMETHODCALLTYPE PreLoad() override { m_real->PreLoad(); }
    COM_DECLSPEC_NOTHROW D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return m_real->GetType(); }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override {
        HRESULT hr;
        // Flags are recorded ahead of the fault check, so lastLockFlags and discardLocks include
        // locks that were refused.
        g_dx9Proxy.lastLockFlags = flags;
        if (flags & D3DLOCK_DISCARD)
            ++g_dx9Proxy.discardLocks;
        // Vertex and index buffers share this one kind of call. An armed lock fault hits whichever
        // buffer is locked next, and the null pointer leaves the caller no old address to write
        // through.
        if (Injected(DX9P_LOCK_BUFFER, &hr)) {
            *data = nullptr;
            return hr;
        }
        return m_real->Lock(offset, size, data, flags);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE Unlock() override { return m_real->Unlock(); }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetDesc(Desc* desc) override { return m_real->GetDesc(desc); }

private:
    // Owned: released in the destructor.
    I* m_real;
    // The proxy device, with no reference taken, so GetDevice may be called only while that device
    // is alive.
    IDirect3DDevice9* m_device;
    // Starts at 1, the reference handed to the creator's caller.
    ULONG m_refs = 1;
};
typedef ProxyBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC> ProxyVertexBuffer;
typedef ProxyBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC> ProxyIndexBuffer;

// The two classes refer to each other: the device keeps a pointer to its parent, and the parent
// creates devices. The device members that use the parent are therefore defined after both
// classes.
class ProxyD3D;

// Stands in for the device the back end uses. Of the objects it hands out, just vertex and index
// buffers are wrapped; textures, surfaces, shaders and declarations are the real ones and can be
// passed on as they are. A method that takes or returns a buffer must therefore translate with
// Unwrap or Wrap, since the real device does not know the wrappers.
class ProxyDevice final : public IDirect3DDevice9 {
public:
    ProxyDevice(IDirect3DDevice9* real, ProxyD3D* d3d);
    ~ProxyDevice();

    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        // A request for the device interface must come back to the proxy, or the caller would go
        // on with the real device unobserved.
        if (riid == IID_IUnknown || riid == PROXY_IID_DEVICE9) {
            AddRef();
            *object = this;
            return S_OK;
        }
        return m_real->QueryInterface(riid, object);
    }
    COM_DECLSPEC_NOTHROW ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    COM_DECLSPEC_NOTHROW ULONG STDMETHODCALLTYPE Release() override {
        // The last release runs the destructor, which gives up the held resources, the real device
        // and the parent in that order.
        ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    COM_DECLSPEC_NOTHROW UINT STDMETHODCALLTYPE GetAvailableTextureMem() override {
        return m_real->GetAvailableTextureMem();
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE EvictManagedResources() override {
        return m_real->EvictManagedResources();
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** ppD3D9) override;
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* pCaps) override {
        HRESULT hr = m_real->GetDeviceCaps(pCaps);
        // Applied after the real call has filled the structure, since that call would overwrite an
        // earlier change.
        Dx9ProxyLimitCaps(hr, pCaps);
        return hr;
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override {
        return m_real->GetDisplayMode(iSwapChain, pMode);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS *pParameters) override {
        return m_real->GetCreationParameters(pParameters);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override {
        return m_real->SetCursorProperties(XHotSpot, YHotSpot, pCursorBitmap);
    }
    COM_DECLSPEC_NOTHROW void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) override {
        m_real->SetCursorPosition(X, Y, Flags);
    }
    COM_DECLSPEC_NOTHROW WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override {
        return m_real->ShowCursor(bShow);
    }
    // The swap chain handed out is the real one, so a Present made on it is neither counted nor
    // open to faults.
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain9** pSwapChain) override {
        return m_real->CreateAdditionalSwapChain(pPresentationParameters, pSwapChain);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) override {
        return m_real->GetSwapChain(iSwapChain, pSwapChain);
    }
    COM_DECLSPEC_NOTHROW UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override {
        return m_real->GetNumberOfSwapChains();
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE Present(const RECT *src_rect, const RECT *dst_rect, HWND dst_window_override, const RGNDATA *dirty_region) override;
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) override {
        return m_real->GetBackBuffer(iSwapChain, iBackBuffer, Type, ppBackBuffer);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override {
        return m_real->GetRasterStatus(iSwapChain, pRasterStatus);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL bEnableDialogs) override {
        return m_real->SetDialogBoxMode(bEnableDialogs);
    }
    COM_DECLSPEC_NOTHROW void STDMETHODCALLTYPE SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP *ramp) override {
        m_real->SetGammaRamp(swapchain_idx, flags, ramp);
    }
    COM_DECLSPEC_NOTHROW void STDMETHODCALLTYPE GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override {
        m_real->GetGammaRamp(iSwapChain, pRamp);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    // Volume and cube textures are passed straight through: they are not counted, cannot be made
    // to fail and are not held. One that is still alive at a Reset does not appear in heldAtReset.
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle) override {
        return m_real->CreateVolumeTexture(Width, Height, Depth, Levels, Usage, Format, Pool, ppVolumeTexture, pSharedHandle);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override {
        return m_real->CreateCubeTexture(EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture, pSharedHandle);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9 *src_surface, const RECT *src_rect, IDirect3DSurface9 *dst_surface, const POINT *dst_point) override {
        return m_real->UpdateSurface(src_surface, src_rect, dst_surface, dst_point);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) override {
        return m_real->UpdateTexture(pSourceTexture, pDestinationTexture);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override {
        return m_real->GetFrontBufferData(iSwapChain, pDestSurface);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9 *src_surface, const RECT *src_rect, IDirect3DSurface9 *dst_surface, const RECT *dst_rect, D3DTEXTUREFILTERTYPE filter) override {
        return m_real->StretchRect(src_surface, src_rect, dst_surface, dst_rect, filter);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR color) override {
        return m_real->ColorFill(surface, rect, color);
    }
    // Passed through uncounted and unheld for any pool, unlike render targets and depth surfaces.
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override {
        return m_real->CreateOffscreenPlainSurface(Width, Height, Format, Pool, ppSurface, pSharedHandle);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override {
        return m_real->GetRenderTarget(RenderTargetIndex, ppRenderTarget);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override {
        return m_real->SetDepthStencilSurface(pNewZStencil);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override {
        return m_real->GetDepthStencilSurface(ppZStencilSurface);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE BeginScene() override;
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE EndScene() override {
        return m_real->EndScene();
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE Clear(DWORD rect_count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
        // Injected has not counted this call yet, so the present count is its index: the first
        // Clear writes entry 0, the second entry 1. The log stops when full while the counter goes
        // on. Moving this below the Injected call would shift each entry by one and lose the flags
        // of refused clears.
        if (g_dx9Proxy.calls[DX9P_CLEAR] < DX9P_DRAW_LOG)
            g_dx9Proxy.clearFlags[g_dx9Proxy.calls[DX9P_CLEAR]] = flags;
        HRESULT hr;
        if (Injected(DX9P_CLEAR, &hr))
            return hr;
        return m_real->Clear(rect_count, rects, flags, color, z, stencil);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override {
        return m_real->SetTransform(state, matrix);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override {
        return m_real->GetTransform(State, pMatrix);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override {
        return m_real->MultiplyTransform(state, matrix);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9 *viewport) override {
        return m_real->SetViewport(viewport);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* pViewport) override {
        return m_real->GetViewport(pViewport);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9 *material) override {
        return m_real->SetMaterial(material);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* pMaterial) override {
        return m_real->GetMaterial(pMaterial);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9 *light) override {
        return m_real->SetLight(index, light);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT9* arg1) override {
        return m_real->GetLight(Index, arg1);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override {
        return m_real->LightEnable(Index, Enable);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, WINBOOL* pEnable) override {
        return m_real->GetLightEnable(Index, pEnable);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float *plane) override {
        // Counted directly and not through Injected, so a fault armed for this kind has no effect.
        // The same goes for the render, stage and sampler states, textures, pixel shaders and
        // shader constants below.
        ++g_dx9Proxy.calls[DX9P_SET_CLIP_PLANE];
        return m_real->SetClipPlane(index, plane);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override {
        return m_real->GetClipPlane(Index, pPlane);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override {
        ++g_dx9Proxy.calls[DX9P_SET_RENDER_STATE];
        // The cast turns a negative value into a large one, so a single comparison bounds the
        // index from both sides. States of 256 and above are still in the total and are still
        // forwarded.
        if ((unsigned)State < 256)
            ++g_dx9Proxy.renderStates[State];
        return m_real->SetRenderState(State, Value);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override {
        return m_real->GetRenderState(State, pValue);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override {
        return m_real->CreateStateBlock(Type, ppSB);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE BeginStateBlock() override {
        return m_real->BeginStateBlock();
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** ppSB) override {
        return m_real->EndStateBlock(ppSB);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9 *clip_status) override {
        return m_real->SetClipStatus(clip_status);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9* pClipStatus) override {
        return m_real->GetClipStatus(pClipStatus);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override {
        return m_real->GetTexture(Stage, ppTexture);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override {
        // Unbinding with null counts like any other call.
        ++g_dx9Proxy.calls[DX9P_SET_TEXTURE];
        return m_real->SetTexture(Stage, pTexture);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override {
        return m_real->GetTextureStageState(Stage, Type, pValue);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override {
        ++g_dx9Proxy.calls[DX9P_SET_STAGE_STATE];
        return m_real->SetTextureStageState(Stage, Type, Value);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override {
        return m_real->GetSamplerState(Sampler, Type, pValue);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override {
        ++g_dx9Proxy.calls[DX9P_SET_SAMPLER_STATE];
        return m_real->SetSamplerState(Sampler, Type, Value);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override {
        return m_real->ValidateDevice(pNumPasses);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx, const PALETTEENTRY *entries) override {
        return m_real->SetPaletteEntries(palette_idx, entries);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override {
        return m_real->GetPaletteEntries(PaletteNumber, pEntries);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override {
        return m_real->SetCurrentTexturePalette(PaletteNumber);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT *PaletteNumber) override {
        return m_real->GetCurrentTexturePalette(PaletteNumber);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT *rect) override {
        return m_real->SetScissorRect(rect);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* pRect) override {
        return m_real->GetScissorRect(pRect);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL bSoftware) override {
        return m_real->SetSoftwareVertexProcessing(bSoftware);
    }
    COM_DECLSPEC_NOTHROW WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override {
        return m_real->GetSoftwareVertexProcessing();
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetNPatchMode(float nSegments) override {
        return m_real->SetNPatchMode(nSegments);
    }
    COM_DECLSPEC_NOTHROW float STDMETHODCALLTYPE GetNPatchMode() override {
        return m_real->GetNPatchMode();
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override {
        // A draw without indices has no start index, so all bits set marks it in the log, and the
        // first vertex goes where an indexed draw puts its base vertex.
        LogDraw((int)StartVertex, 0xFFFFFFFFu, PrimitiveCount);
        HRESULT hr;
        if (Injected(DX9P_DRAW, &hr))
            return hr;
        return m_real->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE arg0, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices, UINT startIndex, UINT primCount) override {
        // Logged before the fault check, so a refused draw still leaves its entry. The vertex
        // range and the primitive type are not kept.
        LogDraw(BaseVertexIndex, startIndex, primCount);
        HRESULT hr;
        if (Injected(DX9P_DRAW, &hr))
            return hr;
        return m_real->DrawIndexedPrimitive(arg0, BaseVertexIndex, MinVertexIndex, NumVertices, startIndex, primCount);
    }
    // The two draws from user memory are forwarded without a log entry and without counting
    // towards DX9P_DRAW.
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void *data, UINT stride) override {
        return m_real->DrawPrimitiveUP(primitive_type, primitive_count, data, stride);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx, UINT vertex_count, UINT primitive_count, const void *index_data, D3DFORMAT index_format, const void *data, UINT stride) override {
        return m_real->DrawIndexedPrimitiveUP(primitive_type, min_vertex_idx, vertex_count, primitive_count, index_data, index_format, data, stride);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags) override {
        // The destination is one of our wrappers and has to be unwrapped before the real device
        // sees it; the declaration is a real object already.
        return m_real->ProcessVertices(SrcStartIndex, DestIndex, VertexCount, ProxyVertexBuffer::Unwrap(pDestBuffer),
                                       pVertexDecl, Flags);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **declaration) override {
        HRESULT hr;
        // A refused creation leaves the caller's output pointer as it was.
        if (Injected(DX9P_CREATE_VERTEX_DECLARATION, &hr))
            return hr;
        return m_real->CreateVertexDeclaration(elements, declaration);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override {
        return m_real->SetVertexDeclaration(pDecl);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override {
        return m_real->GetVertexDeclaration(ppDecl);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) override {
        return m_real->SetFVF(FVF);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetFVF(DWORD* pFVF) override {
        return m_real->GetFVF(pFVF);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD *byte_code, IDirect3DVertexShader9 **shader) override {
        HRESULT hr;
        if (Injected(DX9P_CREATE_VERTEX_SHADER, &hr))
            return hr;
        // Counts shaders and not occurrences: a program with three matching tokens adds 1. Each
        // 32-bit word up to the end token 0x0000FFFF is compared, whether it is an instruction or
        // an operand. The code must contain that end token, or the scan runs past it.
        if (byte_code) {
            bool step = false;
            for (unsigned n = 0; byte_code[n] != 0x0000FFFF; ++n)
                step = step || byte_code[n] == 0x0000F000;
            g_dx9Proxy.vsFogSteps += step ? 1 : 0;
        }
        // Plays a device that refuses long programs; a limit of 0 means no limit. The step count
        // above has been updated by then, so refused shaders are included in it.
        if (g_dx9Proxy.vsTokenLimit && byte_code) {
            unsigned n = 0;
            while (byte_code[n] != 0x0000FFFF)
                ++n;
            // Here n is the index of the end token, so n + 1 is the length with that token
            // included. With the end at index 9 the program has 10 tokens: a limit of 10 lets it
            // through, a limit of 9 refuses it.
            if (n + 1 > g_dx9Proxy.vsTokenLimit) {
                *shader = nullptr;
                return D3DERR_INVALIDCALL;
            }
        }
        return m_real->CreateVertexShader(byte_code, shader);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* pShader) override {
        return m_real->SetVertexShader(pShader);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** ppShader) override {
        return m_real->GetVertexShader(ppShader);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg_idx, const float *data, UINT count) override {
        ++g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT];
        // Only the latest call is remembered, as its first register and its number of registers; a
        // test has to look before the next constants are set.
        g_dx9Proxy.lastVsConstantReg = reg_idx;
        g_dx9Proxy.lastVsConstantCount = count;
        return m_real->SetVertexShaderConstantF(reg_idx, data, count);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override {
        return m_real->GetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT reg_idx, const int *data, UINT count) override {
        return m_real->SetVertexShaderConstantI(reg_idx, data, count);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override {
        return m_real->GetVertexShaderConstantI(StartRegister, pConstantData, Vector4iCount);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT reg_idx, const WINBOOL *data, UINT count) override {
        return m_real->SetVertexShaderConstantB(reg_idx, data, count);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override {
        return m_real->GetVertexShaderConstantB(StartRegister, pConstantData, BoolCount);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride) override {
        HRESULT hr;
        // A refused call does not reach the device, so the buffer bound before stays bound.
        if (Injected(DX9P_SET_STREAM_SOURCE, &hr))
            return hr;
        return m_real->SetStreamSource(StreamNumber, ProxyVertexBuffer::Unwrap(pStreamData), OffsetInBytes, Stride);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* OffsetInBytes, UINT* pStride) override {
        HRESULT hr = m_real->GetStreamSource(StreamNumber, ppStreamData, OffsetInBytes, pStride);
        // On success the real buffer is exchanged for its wrapper, with the reference moved
        // across. An empty stream gives null, which Wrap hands back. On failure the output is left
        // as the device left it, since it may not hold a buffer.
        if (SUCCEEDED(hr))
            *ppStreamData = ProxyVertexBuffer::Wrap(*ppStreamData);
        return hr;
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT StreamNumber, UINT Divider) override {
        return m_real->SetStreamSourceFreq(StreamNumber, Divider);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT StreamNumber, UINT* Divider) override {
        return m_real->GetStreamSourceFreq(StreamNumber, Divider);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* pIndexData) override {
        HRESULT hr;
        // As with the streams, a refusal keeps the earlier index buffer bound.
        if (Injected(DX9P_SET_INDICES, &hr))
            return hr;
        return m_real->SetIndices(ProxyIndexBuffer::Unwrap(pIndexData));
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** ppIndexData) override {
        HRESULT hr = m_real->GetIndices(ppIndexData);
        // The same exchange as in GetStreamSource, so a caller that saves and restores the indices
        // passes SetIndices something it can unwrap.
        if (SUCCEEDED(hr))
            *ppIndexData = ProxyIndexBuffer::Wrap(*ppIndexData);
        return hr;
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD *byte_code, IDirect3DPixelShader9 **shader) override {
        // No faults and no count here; tests steer the use of pixel shaders through the reported
        // version instead.
        return m_real->CreatePixelShader(byte_code, shader);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* pShader) override {
        ++g_dx9Proxy.calls[DX9P_SET_PIXEL_SHADER];
        return m_real->SetPixelShader(pShader);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** ppShader) override {
        return m_real->GetPixelShader(ppShader);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT reg_idx, const float *data, UINT count) override {
        ++g_dx9Proxy.calls[DX9P_SET_PS_CONSTANT];
        return m_real->SetPixelShaderConstantF(reg_idx, data, count);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override {
        return m_real->GetPixelShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT reg_idx, const int *data, UINT count) override {
        return m_real->SetPixelShaderConstantI(reg_idx, data, count);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override {
        return m_real->GetPixelShaderConstantI(StartRegister, pConstantData, Vector4iCount);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT reg_idx, const WINBOOL *data, UINT count) override {
        return m_real->SetPixelShaderConstantB(reg_idx, data, count);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override {
        return m_real->GetPixelShaderConstantB(StartRegister, pConstantData, BoolCount);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float *segment_count, const D3DRECTPATCH_INFO *patch_info) override {
        return m_real->DrawRectPatch(handle, segment_count, patch_info);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float *segment_count, const D3DTRIPATCH_INFO *patch_info) override {
        return m_real->DrawTriPatch(handle, segment_count, patch_info);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override {
        return m_real->DeletePatch(Handle);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override {
        return m_real->CreateQuery(Type, ppQuery);
    }

private:
    // Keeps a reference on a default-pool resource until the next Reset.
    void Hold(IUnknown* resource, D3DPOOL pool) {
        // Other pools survive a Reset, so there is nothing to watch for them.
        if (pool == D3DPOOL_DEFAULT && resource) {
            // This extra reference keeps the object alive after the product has released it, so
            // that DropHeld can still examine it. The list grows with each default-pool creation
            // until a Reset or the end of the device.
            resource->AddRef();
            m_held.push_back(resource);
        }
    }
    void DropHeld(bool count);
    // Takes a snapshot of one draw together with the depth and colour write states in force at
    // that moment. It must run before the draw is forwarded or refused.
    void LogDraw(int baseVertex, unsigned startIndex, unsigned primitives) {
        // When the log is full, later draws are dropped from it and drawCount stays at
        // DX9P_DRAW_LOG; the call counter for draws still rises.
        if (g_dx9Proxy.drawCount >= DX9P_DRAW_LOG)
            return;
        Dx9ProxyDraw& d = g_dx9Proxy.draws[g_dx9Proxy.drawCount++];
        d.baseVertex = baseVertex;
        d.startIndex = startIndex;
        d.primitives = primitives;
        // Read from the real device, so the log shows the state that Direct3D holds and not what
        // the product believes it has set.
        m_real->GetRenderState(D3DRS_ZFUNC, &d.zFunc);
        m_real->GetRenderState(D3DRS_ZWRITEENABLE, &d.zWrite);
        m_real->GetRenderState(D3DRS_ZENABLE, &d.zEnable);
        m_real->GetRenderState(D3DRS_DEPTHBIAS, &d.depthBias);
        m_real->GetRenderState(D3DRS_COLORWRITEENABLE, &d.colorWrite);
    }

    // Owned: the reference that CreateDevice obtained, released in the destructor.
    IDirect3DDevice9* m_real;
    // The parent proxy, with a reference held for as long as this device lives.
    ProxyD3D* m_d3d;
    ULONG m_refs = 1;
    // One reference per entry. For buffers the entry is the wrapper, for textures and surfaces the
    // real object.
    std::vector<IUnknown*> m_held;
};

// Stands in for the object that lists adapters and creates devices. A test can give it another
// adapter identity, a mode list of its own, a lower pixel shader version or no render target
// formats, and so lead the back end down paths that the machine's own hardware would not.
class ProxyD3D final : public IDirect3D9 {
public:
    // Takes over the reference that Direct3DCreate9 returned.
    explicit ProxyD3D(IDirect3D9* real) : m_real(real) {}
    ~ProxyD3D() { m_real->Release(); }

    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        // Hands out the proxy for its own interface, so that devices are still created through it.
        if (riid == IID_IUnknown || riid == PROXY_IID_D3D9) {
            AddRef();
            *object = this;
            return S_OK;
        }
        return m_real->QueryInterface(riid, object);
    }
    COM_DECLSPEC_NOTHROW ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    COM_DECLSPEC_NOTHROW ULONG STDMETHODCALLTYPE Release() override {
        ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) override {
        return m_real->RegisterSoftwareDevice(pInitializeFunction);
    }
    COM_DECLSPEC_NOTHROW UINT STDMETHODCALLTYPE GetAdapterCount() override {
        return m_real->GetAdapterCount();
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override {
        HRESULT hr = m_real->GetAdapterIdentifier(Adapter, Flags, pIdentifier);
        // A nonzero vendor is the switch. Both numbers are then replaced, so a test that sets the
        // vendor has to set the device as well or 0 is reported. The name and driver strings
        // remain those of the real adapter.
        if (SUCCEEDED(hr) && g_dx9Proxy.vendorId) {
            pIdentifier->VendorId = g_dx9Proxy.vendorId;
            pIdentifier->DeviceId = g_dx9Proxy.deviceId;
        }
        return hr;
    }
    COM_DECLSPEC_NOTHROW UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override {
        // A nonzero count replaces the real list for any adapter and format. EnumAdapterModes
        // tests the same field, so the count and the entries agree.
        if (g_dx9Proxy.modeCount)
            return g_dx9Proxy.modeCount;
        return m_real->GetAdapterModeCount(Adapter, Format);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override {
        if (g_dx9Proxy.modeCount) {
            // Valid indices run from 0 to modeCount - 1: with three modes, 2 is answered and 3 is
            // refused.
            if (Mode >= g_dx9Proxy.modeCount || !pMode)
                return D3DERR_INVALIDCALL;
            *pMode = g_dx9Proxy.modes[Mode];
            return D3D_OK;
        }
        return m_real->EnumAdapterModes(Adapter, Format, Mode, pMode);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
        return m_real->GetAdapterDisplayMode(Adapter, pMode);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT iAdapter, D3DDEVTYPE DevType, D3DFORMAT DisplayFormat, D3DFORMAT BackBufferFormat, WINBOOL bWindowed) override {
        return m_real->CheckDeviceType(iAdapter, DevType, DisplayFormat, BackBufferFormat, bWindowed);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override {
        // Affects just this query, and within it just requests that carry the render target usage.
        // CreateRenderTarget still works, and to make it fail a test must arm a fault for it.
        if (g_dx9Proxy.noRenderTargets && (Usage & D3DUSAGE_RENDERTARGET))
            return D3DERR_NOTAVAILABLE;
        return m_real->CheckDeviceFormat(Adapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, WINBOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels) override {
        return m_real->CheckDeviceMultiSampleType(Adapter, DeviceType, SurfaceFormat, Windowed, MultiSampleType, pQualityLevels);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override {
        return m_real->CheckDepthStencilMatch(Adapter, DeviceType, AdapterFormat, RenderTargetFormat, DepthStencilFormat);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat, D3DFORMAT TargetFormat) override {
        return m_real->CheckDeviceFormatConversion(Adapter, DeviceType, SourceFormat, TargetFormat);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override {
        HRESULT hr = m_real->GetDeviceCaps(Adapter, DeviceType, pCaps);
        // The back end can read the caps before it has a device, so the same limit is applied here
        // as on the device.
        Dx9ProxyLimitCaps(hr, pCaps);
        return hr;
    }
    COM_DECLSPEC_NOTHROW HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) override {
        return m_real->GetAdapterMonitor(Adapter);
    }
    COM_DECLSPEC_NOTHROW HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters, struct IDirect3DDevice9** ppReturnedDeviceInterface) override;

private:
    IDirect3D9* m_real;
    ULONG m_refs = 1;
};

// The reference on the parent lets the product release its IDirect3D9 first and still call
// GetDirect3D on the device.
ProxyDevice::ProxyDevice(IDirect3DDevice9* real, ProxyD3D* d3d) : m_real(real), m_d3d(d3d) { m_d3d->AddRef(); }

ProxyDevice::~ProxyDevice() {
    // Held resources go first, while the real device they belong to still has our reference.
    // Passing false keeps the end of a device from being counted as a Reset with resources left
    // over.
    DropHeld(false);
    m_real->Release();
    // Last, since this may delete the parent and with it the reference on the real IDirect3D9.
    m_d3d->Release();
}

COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::GetDirect3D(IDirect3D9** d3d) {
    // Gives back the parent proxy, so that a device created from the result is wrapped as well.
    m_d3d->AddRef();
    *d3d = m_d3d;
    return S_OK;
}

COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::TestCooperativeLevel() {
    HRESULT hr;
    // Lets a test play a lost device for a chosen number of polls, for example D3DERR_DEVICELOST
    // twice, with the real device fine throughout.
    return Injected(DX9P_TEST_COOPERATIVE_LEVEL, &hr) ? hr : m_real->TestCooperativeLevel();
}

// Gives up the references taken by Hold, and on request counts the resources that someone else
// still refers to.
void ProxyDevice::DropHeld(bool count) {
    for (IUnknown* resource : m_held) {
        // Our reference and the probe's own: anything above is the product's.
        ULONG refs = resource->AddRef();
        // Undoes the probe at once; refs keeps the value it returned.
        resource->Release();
        // If the product has let go, the probe reads 2 and nothing is counted. With one product
        // reference left it reads 3 and the resource adds 1, as it would with five left.
        if (count && refs > 2)
            ++g_dx9Proxy.heldAtReset;
        // Gives up the reference taken by Hold. If it was the last one, the resource is destroyed
        // here.
        resource->Release();
    }
    // The pointers may be dead by now, and keeping them would release them again at the next
    // Reset.
    m_held.clear();
}

COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                   D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) {
    HRESULT hr;
    // A texture fault hits creation in any pool, while a buffer fault is kept for the default
    // pool. The output pointer is not written when the call is refused.
    if (InjectedCreate(DX9P_CREATE_TEXTURE, pool, true, &hr))
        return hr;
    hr = m_real->CreateTexture(width, height, levels, usage, format, pool, texture, shared);
    // The output is read only after success, as it need not hold a texture otherwise.
    if (SUCCEEDED(hr))
        Hold(*texture, pool);
    return hr;
}

COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                        IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
    HRESULT hr;
    *buffer = nullptr;
    // Managed and system-memory buffers are counted but do not use up a fault. A refused call
    // leaves the caller with the null stored above.
    if (InjectedCreate(DX9P_CREATE_VERTEX_BUFFER, pool, pool == D3DPOOL_DEFAULT, &hr))
        return hr;
    // The real buffer stays in a local, so the product never gets to see it.
    IDirect3DVertexBuffer9* real = nullptr;
    hr = m_real->CreateVertexBuffer(length, usage, fvf, pool, &real, shared);
    if (FAILED(hr))
        return hr;
    *buffer = new ProxyVertexBuffer(real, this);
    // It is the wrapper that is held, since the product's references are counted there; the real
    // buffer's count would say nothing about them.
    Hold(*buffer, pool);
    return hr;
}

COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                       IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
    HRESULT hr;
    *buffer = nullptr;
    // Same rules as for vertex buffers, with a counter and a fault of its own.
    if (InjectedCreate(DX9P_CREATE_INDEX_BUFFER, pool, pool == D3DPOOL_DEFAULT, &hr))
        return hr;
    IDirect3DIndexBuffer9* real = nullptr;
    hr = m_real->CreateIndexBuffer(length, usage, format, pool, &real, shared);
    if (FAILED(hr))
        return hr;
    *buffer = new ProxyIndexBuffer(real, this);
    Hold(*buffer, pool);
    return hr;
}

// The parameters must not be null: the depth format is read from them before anything else, even
// when the Reset is going to be refused.
COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    HRESULT hr;
    g_dx9Proxy.lastDepthFormat = params->AutoDepthStencilFormat;
    // Direct3D refuses a Reset while default-pool resources are alive, so the proxy's own
    // references have to go first or they would make it fail. This also happens when the answer is
    // injected, and the list is then empty: a second attempt does not count the same leftovers
    // again.
    DropHeld(true);
    return Injected(DX9P_RESET, &hr) ? hr : m_real->Reset(params);
}

COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::Present(const RECT* src, const RECT* dst, HWND window, const RGNDATA* dirty) {
    HRESULT hr;
    // A refused Present shows nothing on screen, as the real device is not called.
    return Injected(DX9P_PRESENT, &hr) ? hr : m_real->Present(src, dst, window, dirty);
}

COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::BeginScene() {
    HRESULT hr;
    // After a refusal no scene is open on the real device, and EndScene is forwarded without a
    // check, so a caller should end just the scenes that began.
    return Injected(DX9P_BEGIN_SCENE, &hr) ? hr : m_real->BeginScene();
}

COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    HRESULT hr;
    // A refused call leaves the earlier target in place. The fault applies to whichever target
    // index comes next.
    return Injected(DX9P_SET_RENDER_TARGET, &hr) ? hr : m_real->SetRenderTarget(index, surface);
}

COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                        DWORD quality, WINBOOL lockable, IDirect3DSurface9** surface,
                                        HANDLE* shared) {
    HRESULT hr;
    // The call has no pool parameter; render targets live in the default pool, so they are counted
    // and held as such.
    if (InjectedCreate(DX9P_CREATE_RENDER_TARGET, D3DPOOL_DEFAULT, true, &hr))
        return hr;
    hr = m_real->CreateRenderTarget(width, height, format, multisample, quality, lockable, surface, shared);
    if (SUCCEEDED(hr))
        Hold(*surface, D3DPOOL_DEFAULT);
    return hr;
}

COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                               D3DMULTISAMPLE_TYPE multisample, DWORD quality, WINBOOL discard,
                                               IDirect3DSurface9** surface, HANDLE* shared) {
    HRESULT hr;
    // Counted under the default pool like render targets, but with a fault of its own, so a test
    // can fail the depth surface and let the colour target through.
    if (InjectedCreate(DX9P_CREATE_DEPTH_STENCIL, D3DPOOL_DEFAULT, true, &hr))
        return hr;
    hr = m_real->CreateDepthStencilSurface(width, height, format, multisample, quality, discard, surface, shared);
    if (SUCCEEDED(hr))
        Hold(*surface, D3DPOOL_DEFAULT);
    return hr;
}

COM_DECLSPEC_NOTHROW HRESULT ProxyDevice::GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* dest) {
    HRESULT hr;
    // A refused copy leaves the destination surface as it was.
    return Injected(DX9P_GET_RENDER_TARGET_DATA, &hr) ? hr : m_real->GetRenderTargetData(target, dest);
}

COM_DECLSPEC_NOTHROW HRESULT ProxyD3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD behaviour,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    HRESULT hr;
    // The request is recorded before any fault, so a test can see the flags and depth format of a
    // refused attempt. After several attempts the last one remains.
    g_dx9Proxy.lastBehaviour = behaviour;
    g_dx9Proxy.lastDepthFormat = params->AutoDepthStencilFormat;
    // Comes before the crash below: with both armed, injected errors are used up first and the
    // crash follows on a later call.
    if (Injected(DX9P_CREATE_DEVICE, &hr)) {
        *device = nullptr;
        return hr;
    }
    // Plays a driver that crashes while it creates a device.
    if (g_dx9Proxy.faultingCreates) {
        // Lowered before the write, since control may never come back here. With a value of 1 the
        // first creation crashes and a retry goes on to the real device.
        --g_dx9Proxy.faultingCreates;
        // The write goes to an unmapped low address and raises an access violation. Volatile, on
        // the address and on the target, keeps the compiler from foreseeing the bad pointer or
        // dropping the write.
        volatile uintptr_t address = 0x30;
        *(volatile int*)address = 3;
    }
    // Kept apart from the caller's pointer, which receives the wrapper or null but not the real
    // device.
    IDirect3DDevice9* real = nullptr;
    hr = m_real->CreateDevice(adapter, type, window, behaviour, params, &real);
    if (FAILED(hr)) {
        *device = nullptr;
        return hr;
    }
    *device = new ProxyDevice(real, this);
    return hr;
}

}  // namespace

// Has the signature of Direct3DCreate9, so it can be used wherever that function is expected.
// Returns null when the library, its entry point or the real object cannot be had. The caller owns
// the one reference on the result.
IDirect3D9* WINAPI Dx9ProxyCreate(UINT sdkVersion) {
    typedef IDirect3D9*(WINAPI * CreateProc)(UINT);
    HMODULE library = LoadLibraryA("d3d9.dll");
    if (!library)
        return nullptr;
    // Going through void* keeps compilers from warning about a cast between unlike function types.
    CreateProc create = reinterpret_cast<CreateProc>(reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate9")));
    IDirect3D9* real = create ? create(sdkVersion) : nullptr;
    // The back end holds the library itself while it uses the object.
    FreeLibrary(library);
    // The wrapper takes over the real object's reference, so nothing is released here.
    return real ? new ProxyD3D(real) : nullptr;
}
