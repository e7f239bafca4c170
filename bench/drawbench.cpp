// Draw benchmark: a fixed heavy scene drawn through the renderer's road
// (GrDeviceRenderModels and GrDeviceEndFrame: culling, sorting, batches,
// the back end's shaders, constants and state caches) beside a ceiling, the
// same meshes, textures and draw count in the plainest Direct3D 9 loop
// (static buffers, one world transform per model, one SetTexture and one
// DrawIndexedPrimitive per submodel).
//
// The scene: 2,000 models of 4 submodels in a grid before the camera,
// 64 materials over 32 textures (a quarter translucent, every material lit),
// 8 lights (4 directional, 4 omni), one model in 16 skinned over two bone
// groups and one in 40 with a dynamic submodel rewritten every frame.
// Prints draw calls per frame and frames per second of both (the best of
// three runs of each, taken in turn), and the ratio, on a 800 x 600 back
// buffer and again on a 64 x 64 one, where filling pixels costs next to
// nothing and both sides are bound by the processor's work per draw call.
// Not a test.
#include <windows.h>
#include <d3d9.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grstage.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/gr/img/imgfmt.h"
#include "benchclock.h"

namespace {

struct Size {
    unsigned width, height;
};
const Size FULL = {800, 600}, SMALL = {64, 64};
const unsigned MODELS = 2000, SUBMODELS = 4, MESHES = 4;
const unsigned TEXTURES = 32, MATERIALS = 64;
const unsigned GRID = 9;                               // vertices per side of a mesh
// A 9 x 9 grid gives 81 vertices and 8 x 8 quads of 6 indices, so 384 indices or 128 triangles per
// submodel. Vertex numbers end at 80, well inside the 16-bit indices both sides use.
const unsigned VERTICES = GRID * GRID, INDICES = (GRID - 1) * (GRID - 1) * 6;
// Of 2,000 models, 125 are skinned (m % 16 == 0) and 50 are dynamic (m % 40 == 1). The first are
// even numbers and the second odd, so no model is both.
const unsigned SKINNED_EVERY = 16, DYNAMIC_EVERY = 40;
const double RUN_SECONDS = 3.0;
const unsigned ROUNDS = 3;  // runs of each side per back buffer size

// Position, normal and one texture coordinate pair, 32 bytes without padding. The order must stay
// that of the vertex format flags on both sides, since the arrays are copied into the buffers as
// raw memory.
struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};
// Vertex with a group index between position and normal, the layout handed over with GR_FVF_GROUP.
// The index selects an entry of the group tables in BuildScene, not a bone directly.
struct SkinVertex {
    float x, y, z;
    uint32_t group;
    float nx, ny, nz, u, v;
};

// Mesh k: a patch of side 1 bulging by 0.1 k towards the camera.
void MakeMesh(unsigned k, Vertex* out, float wave = 0.0f) {
    // Fills VERTICES entries row by row. The bulge is zero on the border and reaches 0.1 k at the
    // middle vertex (i = j = 4). It is stored as negative z because the camera looks along +z. The
    // normal stays (0, 0, -1) whatever the bulge. Wave adds a ripple across x, used for the meshes
    // rewritten each frame.
    for (unsigned j = 0; j < GRID; ++j)
        for (unsigned i = 0; i < GRID; ++i) {
            float s = (float)i / (GRID - 1), t = (float)j / (GRID - 1);
            float bulge = 0.1f * (float)k * sinf(3.14159f * s) * sinf(3.14159f * t) + wave * sinf(6.0f * s);
            Vertex& v = out[j * GRID + i];
            v = {s - 0.5f, t - 0.5f, -bulge, 0, 0, -1, s, t};
        }
}

// Two triangles per grid square, exactly INDICES entries. The first square has a = 0, b = 1, c =
// 9, d = 10 and gives 0, 9, 1 and 1, 9, 10. Seen from the camera both run clockwise, which
// Direct3D 9 takes as front facing by default; the ceiling loop leaves the cull mode alone and
// depends on this winding.
void MakeIndices(uint16_t* out) {
    unsigned n = 0;
    for (unsigned j = 0; j + 1 < GRID; ++j)
        for (unsigned i = 0; i + 1 < GRID; ++i) {
            uint16_t a = (uint16_t)(j * GRID + i), b = (uint16_t)(a + 1), c = (uint16_t)(a + GRID),
                     d = (uint16_t)(c + 1);
            const uint16_t quad[6] = {a, c, b, b, c, d};
            memcpy(out + n, quad, sizeof(quad));
            n += 6;
        }
}

// Texture t: 64 x 64 checks of two colours from a fixed rule; translucent
// materials read its alpha.
void MakeTexture(unsigned t, std::vector<uint32_t>* bits) {
    // The checks are 8 texels wide, and both colours carry alpha 0xC0, about three quarters
    // opaque. The products wrap at 32 bits, which is harmless as the low 24 bits are kept. Texture
    // 0 comes out in one colour, because both products are zero.
    bits->resize(64 * 64);
    uint32_t a = 0xC0000000u | ((t * 0x9E3779B9u) & 0xFFFFFF), b = 0xC0000000u | ((t * 0x7F4A7C15u) & 0xFFFFFF);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x)
            (*bits)[y * 64 + x] = ((x >> 3) ^ (y >> 3)) & 1 ? a : b;
}

// Where model m stands: a grid of 50 x 40 in front of the camera.
void ModelPlace(unsigned m, float* x, float* y, float* z) {
    *x = (float)(m % 50) - 24.5f;
    *y = (float)((m / 50) % 40) * 0.75f - 15.0f;
    *z = 30.0f + (float)(m % 7);
}

// ---------------------------------------------------------------------------
// The renderer's road
// ---------------------------------------------------------------------------

struct Scene {
    // The scene owns these handles until FreeScene closes them. Models share the textures,
    // materials and meshes, while each dynamic model has a dynaset of its own.
    HGrDevice device = nullptr;
    std::vector<HGrTexture> textures;
    std::vector<HGrMaterial> materials;
    std::vector<HGrGeoset> meshes;
    HGrGeoset skinned = nullptr;
    std::vector<HGrDynaset> dynasets;
    std::vector<HGrModel> models;
    std::vector<HGrLight> lights;
};

// Sets all three transforms and leaves the world one at identity. Half the rectangle's width over
// its distance is 200 / 200, hence the 90 degrees. The models stand 40 to 46 units from the eye,
// where the view reaches at least 40 to each side and 30 up and down, so the whole grid is in view
// and culling drops none of it. RunCeiling builds the same camera by hand, so a change here has to
// be made there too.
void SetCamera() {
    // The rectangle is the far plane's: 90 degrees across.
    GrRect rect = {-200.0f, -150.0f, 200.0f, 150.0f};
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, 200);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    MathVec3 eye = {0, 0, -10}, target = {0, 0, 30}, up = {0, 1, 0};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
}

// On false the scene may be half built; the caller still has to pass it to FreeScene, which copes
// with the null and empty members.
bool BuildScene(Scene* s, Size size) {
    s->device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    if (!s->device)
        return false;
    GrDeviceSetMode(s->device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(s->device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, size.width);
    GrDeviceSetModeMetric(s->device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, size.height);
    // Waiting for the display's refresh would cap the frame rate and hide the cost being measured.
    // The ceiling asks for immediate presentation for the same reason.
    GrDeviceSetModeMetric(s->device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
    if (!GrDeviceValidate(s->device))
        return false;

    std::vector<uint32_t> bits;
    for (unsigned t = 0; t < TEXTURES; ++t) {
        MakeTexture(t, &bits);
        void* levels[1] = {bits.data()};
        Coord2u dims = {64, 64};
        s->textures.push_back(GrTextureCreate(levels, GR_FORMAT_ARGB_8888, dims, 1, 0));
    }
    for (unsigned m = 0; m < MATERIALS; ++m) {
        // Materials 3, 7, 11 and so on are translucent, 16 of the 64. RunCeiling repeats this test
        // on the material number, so the two must stay in step.
        bool translucent = m % 4 == 3;
        unsigned op = translucent ? 3u : (unsigned)GR_TEXOP_LOAD;
        uint32_t flags = 0x1 | GR_TEXFLAG_ARG_COLOR_DIFFUSE;    // lit: modulated by the lights
        // Two materials share each texture: 5 and 37 both use texture 5.
        HGrTexture texture = s->textures[m % TEXTURES];
        s->materials.push_back(GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0,
                                                translucent ? GR_SORT_TRANSLUCENT : GR_SORT_OPAQUE));
    }

    std::vector<Vertex> v(VERTICES);
    std::vector<uint16_t> indices(INDICES);
    MakeIndices(indices.data());
    const unsigned fvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0;
    for (unsigned k = 0; k < MESHES; ++k) {
        MakeMesh(k, v.data());
        s->meshes.push_back(GrGeosetCreate(VERTICES, fvf, v.data(), INDICES, indices.data(), 0));
    }
    // The skinned mesh: its left half follows bone 0, its right half bone 1.
    std::vector<SkinVertex> sv(VERTICES);
    // Reuses the shape of mesh 1. Columns 0 to 3 have x below zero and go to group 0; the middle
    // column, where x is exactly 0, goes to group 1 with the right half.
    MakeMesh(1, v.data());
    for (unsigned i = 0; i < VERTICES; ++i)
        sv[i] = {v[i].x, v[i].y, v[i].z, v[i].x < 0 ? 0u : 1u, v[i].nx, v[i].ny, v[i].nz, v[i].u, v[i].v};
    // Two groups of one bone each: group 0 lists bone 0, group 1 lists bone 1. PlaceModels has to
    // store two world transforms for these models to match.
    unsigned groupCounts[2] = {1, 1}, groupList[2] = {0, 1};
    s->skinned = GrGeosetCreateGroups(VERTICES, fvf | GR_FVF_GROUP, sv.data(), INDICES, indices.data(), 2,
                                      groupCounts, 2, groupList, 0);

    SetCamera();
    for (unsigned m = 0; m < MODELS; ++m) {
        const void* geometry[SUBMODELS];
        HGrMaterial materials[SUBMODELS];
        bool skinned = m % SKINNED_EVERY == 0, dynamic = m % DYNAMIC_EVERY == 1;
        for (unsigned k = 0; k < SUBMODELS; ++k) {
            // With as many submodels as meshes, a model starts out with each mesh once, in an
            // order that shifts with m.
            geometry[k] = s->meshes[(m + k) % MESHES];
            // For m = 1 the materials are 7, 20, 33 and 46. Modulo 4 the formula is 3m + k, so the
            // four submodels hit each remainder once and exactly one of them is translucent.
            // RunCeiling computes the same number to draw the same mix.
            materials[k] = s->materials[(m * 7 + k * 13) % MATERIALS];
        }
        // Skinned geometry takes slot 0 and dynamic geometry slot 3, in place of the shared mesh
        // there, so the submodel count stays at four.
        if (skinned)
            geometry[0] = s->skinned;
        if (dynamic) {
            // The indices are set once here; the vertices are written in PlaceModels before each
            // frame is drawn. The handle goes into the scene at once, so it is closed even if
            // creating the model fails.
            HGrDynaset d = GrDynasetCreate(fvf, 0);
            GrDynasetSetIndices(d, INDICES, indices.data());
            s->dynasets.push_back(d);
            geometry[3] = d;
        }
        HGrModel model = GrModelCreate(SUBMODELS, geometry, materials, nullptr, nullptr);
        if (!model)
            return false;
        s->models.push_back(model);
    }
    GrModelBindDefaultLightZone((unsigned)s->models.size(), s->models.data());

    const uint32_t colours[8] = {0xFFFFFFFF, 0xFF8080FF, 0xFFFF8080, 0xFF80FF80,
                                 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF};
    for (unsigned i = 0; i < 8; ++i) {
        // Lights 0 to 3 are directional and shine along +z onto the faces turned to the camera.
        // Lights 4 to 7 are omni, at x = -12, -4, 4 and 12 and z = 25, just in front of the
        // nearest models at z = 30.
        bool omni = i >= 4;
        HGrLight light = GrLightCreate(omni ? GR_LIGHT_OMNI : GR_LIGHT_DIRECTIONAL, &colours[i], 0.5f);
        if (omni) {
            MathVec3 p = {(float)i * 8.0f - 44.0f, 0, 25};
            GrLightSetPosition(light, &p, 1);
            GrLightSetRange(light, 1.0f, 200.0f);
        } else {
            MathVec3 d = {0.3f * (float)i - 0.5f, -0.5f, 1.0f};
            GrLightSetDirection(light, &d, 1);
        }
        uint32_t ambient = 0xFF101010;
        GrLightSetAmbient(light, &ambient, 1.0f);
        GrLightEnable(light);
        s->lights.push_back(light);
    }
    return true;
}

// The interactive context's clock follows the system's, as the event loop
// keeps it.
DWORD s_lastTick;
// Has to run before the first Tick, which measures from s_lastTick; left at zero, the first step
// would be the machine's whole uptime. The tick kept here is the one handed to the time context,
// so the two start level.
void StartClock() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    s_lastTick = GetTickCount();
    TimeSetContextTime((uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime, s_lastTick);
    TimeEnableContextTime();
}
void Tick() {
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the 32-bit millisecond count wraps around.
    TimeAdvance(now - s_lastTick);
    s_lastTick = now;
}

// The per-frame work before drawing: advances the clock, sets the camera, stores the world
// transforms of all models and rewrites the dynamic vertices. It runs inside the timed loop, so
// its cost is part of the renderer's frame time.
void PlaceModels(Scene* s, float time) {
    Tick();
    SetCamera();
    for (unsigned m = 0; m < MODELS; ++m) {
        HGrModel model = s->models[m];
        float x, y, z;
        ModelPlace(m, &x, &y, &z);
        GrModelBindTransform(model);
        // One transform per bone: two for the skinned models, one for the others. The second bone
        // moves up and down by at most 0.1 against the first, and at time 0 the two coincide.
        unsigned worlds = m % SKINNED_EVERY == 0 ? 2 : 1;
        for (unsigned w = 0; w < worlds; ++w) {
            GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
            MathVec3 at = {x, y + 0.1f * (float)w * sinf(time), z};
            GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
            GrModelStoreWorldTransform(model, w);
        }
    }
    // The loop leaves the last model's placement in the world transform; this puts identity back
    // before drawing.
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    std::vector<Vertex> v(VERTICES);
    for (HGrDynaset d : s->dynasets) {
        MakeMesh(2, v.data(), 0.05f * sinf(time));
        void* out = GrDynasetLockVertices(d, VERTICES);
        // A failed lock skips this dynaset for the frame and goes on with the next.
        if (!out)
            continue;
        memcpy(out, v.data(), sizeof(Vertex) * VERTICES);
        // The box must enclose the vertices just written. Mesh 2 bulges by up to 0.2 and the wave
        // adds up to 0.05, so z stays within 0.25 of zero and half a unit each way is enough.
        MathVec3 lo = {-0.5f, -0.5f, -0.5f}, hi = {0.5f, 0.5f, 0.5f};
        GrDynasetUnlockVertices(d, &lo, &hi);
    }
}

// Closes models before the geometry and materials they were made from, materials before textures,
// and the device last. The handles are not cleared, so call it once per scene.
void FreeScene(Scene* s) {
    for (HGrModel h : s->models)
        HandleClose(h);
    for (HGrLight h : s->lights)
        HandleClose(h);
    for (HGrDynaset h : s->dynasets)
        HandleClose(h);
    for (HGrGeoset h : s->meshes)
        HandleClose(h);
    if (s->skinned)
        HandleClose(s->skinned);
    for (HGrMaterial h : s->materials)
        HandleClose(h);
    for (HGrTexture h : s->textures)
        HandleClose(h);
    if (s->device)
        HandleClose(s->device);
}

// Builds a fresh scene and device for each run and frees both before returning. On false the two
// results are left untouched.
bool RunRenderer(Size size, double* fps, double* drawsPerFrame) {
    Scene scene;
    if (!BuildScene(&scene, size)) {
        FreeScene(&scene);
        return false;
    }
    unsigned frames = 0, draws = 0;
    double start = 0;
    // Ten frames outside the timing, so that costs of the first frames do not count. The ceiling
    // discards ten as well.
    for (unsigned warm = 0; warm < 10; ++warm) {
        PlaceModels(&scene, 0.01f * (float)warm);
        GrDeviceRenderModels(scene.device, MODELS, scene.models.data(), 0);
        GrDeviceEndFrame(scene.device);
    }
    start = Now();
    do {
        PlaceModels(&scene, 0.01f * (float)frames);
        // The counter runs on across frames, so a frame's draws are the difference around it. The
        // second reading comes after GrDeviceEndFrame, so draws issued there are counted too.
        uint32_t before = g_grCounter[GR_COUNTER_DRAW_CALLS];
        GrDeviceRenderModels(scene.device, MODELS, scene.models.data(), 0);
        GrDeviceEndFrame(scene.device);
        draws += g_grCounter[GR_COUNTER_DRAW_CALLS] - before;
        ++frames;
        MSG msg;
        // Keeps the window's messages moving during the run. Both sides do this inside the timed
        // loop, so the comparison stays even.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    } while (Now() - start < RUN_SECONDS);
    double elapsed = Now() - start;
    *fps = frames / elapsed;
    *drawsPerFrame = (double)draws / frames;
    FreeScene(&scene);
    return true;
}

// ---------------------------------------------------------------------------
// The ceiling: the plainest Direct3D 9 loop over the same data
// ---------------------------------------------------------------------------

bool RunCeiling(Size size, double* fps, double* drawsPerFrame) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DrawBenchCeiling";
    // From the second run on the class is already registered and this call fails. That does no
    // harm, since CreateWindowW finds the existing class by name.
    RegisterClassW(&wc);
    HWND window = CreateWindowW(wc.lpszClassName, L"ceiling", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                (int)size.width, (int)size.height, nullptr, nullptr, wc.hInstance, nullptr);
    // Loaded by name, as the back end does.
    typedef IDirect3D9*(WINAPI * CreateProc)(UINT);
    HMODULE library = LoadLibraryW(L"d3d9.dll");
    CreateProc create = library ? (CreateProc)(void*)GetProcAddress(library, "Direct3DCreate9") : nullptr;
    IDirect3D9* d3d = create ? create(D3D_SDK_VERSION) : nullptr;
    if (!window || !d3d)
        return false;
    D3DPRESENT_PARAMETERS pp = {};
    // The size drawn is set here and not by the window, whose client area need not match; Present
    // stretches the picture to fit it.
    pp.BackBufferWidth = size.width;
    pp.BackBufferHeight = size.height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    // The second call is tried only if hardware vertex processing is refused. With software
    // processing the processor transforms the vertices, which makes the ceiling's frames dearer.
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &pp, &device)) &&
        FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &pp, &device))) {
        d3d->Release();
        return false;
    }

    // 12 bytes of position, 12 of normal and 8 of texture coordinates: the 32 bytes of Vertex.
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    IDirect3DVertexBuffer9* vb[MESHES] = {};
    IDirect3DIndexBuffer9* ib = nullptr;
    std::vector<Vertex> v(VERTICES);
    std::vector<uint16_t> indices(INDICES);
    MakeIndices(indices.data());
    void* p;
    for (unsigned k = 0; k < MESHES; ++k) {
        MakeMesh(k, v.data());
        device->CreateVertexBuffer(sizeof(Vertex) * VERTICES, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vb[k],
                                   nullptr);
        vb[k]->Lock(0, 0, &p, 0);
        memcpy(p, v.data(), sizeof(Vertex) * VERTICES);
        vb[k]->Unlock();
    }
    device->CreateIndexBuffer(2 * INDICES, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
    ib->Lock(0, 0, &p, 0);
    memcpy(p, indices.data(), 2 * INDICES);
    ib->Unlock();
    IDirect3DTexture9* textures[TEXTURES] = {};
    std::vector<uint32_t> bits;
    for (unsigned t = 0; t < TEXTURES; ++t) {
        MakeTexture(t, &bits);
        device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[t], nullptr);
        D3DLOCKED_RECT r;
        textures[t]->LockRect(0, &r, nullptr, 0);
        // Copied row by row, 64 texels of 4 bytes, because the driver may choose a pitch larger
        // than 256.
        for (unsigned y = 0; y < 64; ++y)
            memcpy((uint8_t*)r.pBits + y * r.Pitch, &bits[y * 64], 256);
        textures[t]->UnlockRect(0);
    }

    D3DMATRIX projection = {}, view = {};
    // As the renderer's camera: 90 degrees across, 4:3.
    float fx = 1.0f, fy = 1.0f / 0.75f, farZ = 200.0f, nearZ = farZ / 1024;
    projection._11 = fx;
    projection._22 = fy;
    projection._33 = farZ / (farZ - nearZ);
    projection._34 = 1;
    projection._43 = -nearZ * farZ / (farZ - nearZ);
    view._11 = view._22 = view._33 = view._44 = 1;
    // The eye stands at z = -10, so the view moves the world 10 units away: a model at z = 30 lies
    // at depth 40.
    view._43 = 10;
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &view);
    // The vertices hold no colour, so with lighting off the default texture stage shows the plain
    // texture, and blending uses its alpha. No light is computed on this side.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Set once, because all four meshes share the vertex format and the index buffer. Stream and
    // texture are set again for each draw without checking for repeats.
    device->SetFVF(fvf);
    device->SetIndices(ib);

    unsigned frames = 0, draws = 0;
    double start = 0;
    // Passes 0 to 9 warm up. The clock starts at pass 10, and frames and draws are counted from
    // there, so both cover the same span.
    for (unsigned pass = 0;; ++pass) {
        if (pass == 10)
            start = Now();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202040, 1.0f, 0);
        device->BeginScene();
        // Opaque submodels go first and write depth; translucent ones follow, blended over them
        // and tested against that depth without writing it. They are drawn in model order, not
        // sorted by distance.
        for (unsigned translucent = 0; translucent < 2; ++translucent) {
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, translucent);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device->SetRenderState(D3DRS_ZWRITEENABLE, !translucent);
            for (unsigned m = 0; m < MODELS; ++m) {
                float x, y, z;
                ModelPlace(m, &x, &y, &z);
                D3DMATRIX world = {};
                world._11 = world._22 = world._33 = world._44 = 1;
                world._41 = x;
                world._42 = y;
                world._43 = z;
                bool worldSet = false;
                for (unsigned k = 0; k < SUBMODELS; ++k) {
                    unsigned material = (m * 7 + k * 13) % MATERIALS;
                    // Each model has one translucent submodel, so a frame makes 6,000 opaque and
                    // 2,000 translucent draws, 8,000 in all.
                    if ((material % 4 == 3) != (translucent != 0))
                        continue;
                    // The world transform is set at a model's first draw in each of the two
                    // rounds, so twice per model and frame.
                    if (!worldSet) {
                        device->SetTransform(D3DTS_WORLD, &world);
                        worldSet = true;
                    }
                    device->SetStreamSource(0, vb[(m + k) % MESHES], 0, sizeof(Vertex));
                    device->SetTexture(0, textures[material % TEXTURES]);
                    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, VERTICES, 0, INDICES / 3);
                    if (pass >= 10)
                        ++draws;
                }
            }
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        if (pass >= 10) {
            ++frames;
            if (Now() - start >= RUN_SECONDS)
                break;
        }
    }
    double elapsed = Now() - start;
    *fps = frames / elapsed;
    *drawsPerFrame = (double)draws / frames;

    for (IDirect3DTexture9* t : textures)
        t->Release();
    for (IDirect3DVertexBuffer9* b : vb)
        b->Release();
    ib->Release();
    device->Release();
    d3d->Release();
    DestroyWindow(window);
    return true;
}

// A failed assertion is printed and the run goes on (the product's handler
// would wait on a dialog).
void PrintAssert(const char* expression, const char* sourcePath, int line) {
    fprintf(stderr, "assertion failed: %s (%s:%d)\n", expression, sourcePath, line);
}

}  // namespace

int main() {
    // Installed before anything else, so that assertions during setup are printed too.
    AssertSetHook(PrintAssert);
    PropContext* prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
    PropContextSet(prop);
    StartClock();

    printf("scene: %u models x %u submodels, %u materials over %u textures, 8 lights\n", MODELS, SUBMODELS,
           MATERIALS, TEXTURES);
    bool ok = true;
    // The full size as the player sees it (target 0.5 of the ceiling), then a
    // back buffer too small to cost anything to fill: the processor's work
    // per draw call alone (target 0.8).
    const struct {
        Size size;
        double target;
    } runs[] = {{FULL, 0.5}, {SMALL, 0.8}};
    // Each side runs ROUNDS times, the two in turn, and its best run counts:
    // on a machine shared with builds a single run of either side may fall
    // into a busy spell.
    for (const auto& run : runs) {
        // Zero means no run yet: the first run with a positive rate replaces it. The draw count is
        // kept from the same run as the best rate.
        double fps = 0, draws = 0, ceilingFps = 0, ceilingDraws = 0;
        bool ours = true, ceiling = true;
        for (unsigned round = 0; round < ROUNDS; ++round) {
            double f = 0, d = 0;
            // The &= does not short-circuit, so the remaining rounds still run after a failure.
            // One failed round is enough to have the side reported as "no device" and the exit
            // code set to 1.
            ours &= RunRenderer(run.size, &f, &d);
            if (f > fps) {
                fps = f;
                draws = d;
            }
            ceiling &= RunCeiling(run.size, &f, &d);
            if (f > ceilingFps) {
                ceilingFps = f;
                ceilingDraws = d;
            }
        }
        printf("back buffer %u x %u (best of %u runs each, in turn)\n", run.size.width, run.size.height, ROUNDS);
        if (ours)
            printf("renderer:  %8.1f draw calls/frame  %8.2f frames/s\n", draws, fps);
        else
            printf("renderer:  no device\n");
        if (ceiling)
            printf("ceiling:   %8.1f draw calls/frame  %8.2f frames/s\n", ceilingDraws, ceilingFps);
        else
            printf("ceiling:   no device\n");
        // The target is printed for the reader only; missing it does not change the exit code.
        if (ours && ceiling && ceilingFps > 0)
            printf("ratio:     %.3f of the ceiling's frames/s (target %.1f)\n", fps / ceilingFps, run.target);
        ok &= ours && ceiling;
    }

    // The context is taken out of use before it is destroyed.
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    return ok ? 0 : 1;
}
