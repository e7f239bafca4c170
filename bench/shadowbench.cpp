// Shadow benchmark: a frame's agent shadows at the highest quality (mode 4:
// 32 silhouettes of 256 x 256) beside 200 blob shadows, on a real device.
// Prints the time per frame of the 32 silhouette updates (each draws its
// model flat from the light into the shared target and copies it into its
// own texture), of the 200 blob updates, and of drawing the same 32 models
// once normally into the back buffer; the figure to watch is the
// silhouette pass's cost per shadow against the normal draw's per model.
// Not a test.
#include <windows.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "qv/agentview/avshadow.h"
#include "tests/support/testmdlwriter.h"
#include "benchclock.h"

namespace {

// The casters are stored with the 32 silhouettes first and the blobs after them, so index
// SILHOUETTES separates the two groups in the measuring loops; the printed costs per shadow divide
// by these two counts.
const unsigned SILHOUETTES = 32, BLOBS = 200;
const double RUN_SECONDS = 3.0;

// The property context's clock (the model system reads it).
void StartClock() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // The high half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
    // undefined; the low half then fills the lower bits.
    TimeSetContextTime((uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime, GetTickCount());
    TimeEnableContextTime();
}

// Goes to stderr so that an assertion's text stays apart from the figures on stdout.
void PrintAssert(const char* expression, const char* sourcePath, int line) {
    fprintf(stderr, "assertion failed: %s (%s:%d)\n", expression, sourcePath, line);
}

// A character-sized box (40 wide, 100 high) with double-sided faces.
std::vector<uint8_t> BoxModel() {
    // Up is negative z here, as in SetCamera, so the box stands on z = 0 and its top lies at t =
    // -100; h = 20 gives the width of 40.
    TestMdlFile f;
    f.textures = {L"box.dds"};
    TestMdlLayeredMtl mtl;
    mtl.layers.push_back(TestMdlLayer());
    f.geometry.layered = {mtl};
    TestMdlGeoset g;
    g.texcoords.push_back({});
    const float h = 20, t = -100;
    // Four sides and the top; the bottom has no face.
    const float faces[5][4][3] = {
        {{-h, -h, 0}, {h, -h, 0}, {h, -h, t}, {-h, -h, t}}, {{h, -h, 0}, {h, h, 0}, {h, h, t}, {h, -h, t}},
        {{h, h, 0}, {-h, h, 0}, {-h, h, t}, {h, h, t}},     {{-h, h, 0}, {-h, -h, 0}, {-h, -h, t}, {-h, h, t}},
        {{-h, -h, t}, {h, -h, t}, {h, h, t}, {-h, h, t}},
    };
    for (unsigned face = 0; face < 5; ++face) {
        // Corner indices in quad count from 0, so each face adds the number of vertices stored
        // before it: the third face starts at 8 and uses 8 to 11.
        const uint16_t base = (uint16_t)g.positions.size();
        for (unsigned k = 0; k < 4; ++k) {
            TestVec3 p, n;
            for (unsigned i = 0; i < 3; ++i)
                p.v[i] = faces[face][k][i];
            // Every vertex gets the same upward normal, the sides too, and each face has four
            // vertices of its own.
            n.v[2] = -1;
            g.positions.push_back(p);
            g.normals.push_back(n);
            g.texcoords[0].push_back({k == 1 || k == 2 ? 1.f : 0.f, k >= 2 ? 1.f : 0.f});
        }
        // The first two triangles cover the quad and the last two repeat them with the winding
        // reversed, which makes the face visible from both sides. Five faces give 20 vertices and
        // 60 indices.
        const uint16_t quad[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        for (uint16_t i : quad)
            g.indices.push_back((uint16_t)(base + i));
    }
    f.geometry.geosets = {g};
    f.skeleton.cylinders = {{0, 40, 100, 0}, {1, 20, 100, 0}, {2, 20, 100, 0}};
    return f.Bytes();
}

// The shadow is created from the model, so a null model leaves the shadow null as well; the loops
// in main test the handles before they use them.
struct Caster {
    HModel model;
    HShadow shadow;
    MathVec3 position;
};

void SetCamera() {
    // The aspect of 4:3 matches the 800 x 600 window set in main.
    GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 20000.0f, 4.0f / 3.0f, GR_PERSPECTIVE_VERTICAL);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    // With up along negative z the eye is above the ground: 1600 back and 1200 up, which puts it
    // 2000 units from the origin.
    const MathVec3 eye = {0, -1600, -1200}, target = {0, 0, 0}, up = {0, 0, -1};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
}

void Pump() {
    MSG msg;
    // Takes what is waiting and returns without blocking, so the window stays responsive while the
    // benchmark loops.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

// Runs step once per frame for RUN_SECONDS; milliseconds per frame.
template <class Step>
double Measure(HGrDevice device, Step step) {
    // Ten untimed frames keep the costs of first use out of the average.
    for (unsigned warm = 0; warm < 10; ++warm) {
        step();
        GrDeviceEndFrame(device);
        Pump();
    }
    unsigned frames = 0;
    double inside = 0;
    const double start = Now();
    do {
        const double t0 = Now();
        step();
        // The flush belongs to the timed part; ending the frame and pumping messages happen after
        // the clock is read and do not count. The loop's own limit is elapsed time, so those parts
        // do use up some of RUN_SECONDS.
        GrDeviceFlush(device);
        inside += Now() - t0;
        GrDeviceEndFrame(device);
        Pump();
        ++frames;
    } while (Now() - start < RUN_SECONDS);
    // The do loop runs at least once, so frames is not zero. For example, 0.6 seconds inside over
    // 300 frames gives 2 ms.
    return 1000.0 * inside / frames;
}

}  // namespace

int main() {
    AssertSetHook(PrintAssert);
    PropContext* prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
    // The context has to be current before StartClock, which sets the time in it.
    PropContextSet(prop);
    StartClock();
    // Stays 1 on the paths that end without a device or without silhouettes.
    int result = 1;
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    if (device) {
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 800);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 600);
        // Without vsync the frames are not held to the monitor's refresh, so more of them fit into
        // a run.
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
    }
    if (!device || !GrDeviceValidate(device)) {
        printf("no device\n");
    } else if (!(GrDeviceGetMetric(device, GR_METRIC_CAPS) & 0x80000)) {
        printf("the device cannot render into textures: no silhouettes\n");
    } else {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        // ModelCreate takes a path, so the box is written to a temporary file, which is deleted
        // once the models are closed.
        const std::wstring path = std::wstring(folder) + L"shadowbench_box.mdl";
        const std::vector<uint8_t> bytes = BoxModel();
        if (FILE* out = _wfopen(path.c_str(), L"wb")) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        AvShadowSetMode(4);
        AvShadowInitialize();
        std::vector<Caster> casters;
        for (unsigned i = 0; i < SILHOUETTES + BLOBS; ++i) {
            // The 32 silhouettes in a ring near the focus, the blobs farther out.
            const bool close = i < SILHOUETTES;
            // Silhouette radii run from 150 to 430 in steps of 40, repeating every eight casters;
            // blob radii run from 1060 (i = 32) to 2055 (i = 231), so the two groups do not mix.
            const float ring = close ? 150.0f + 40.0f * (float)(i % 8) : 900.0f + 5.0f * (float)i;
            // A step of 0.7 radians is about 40 degrees, so consecutive casters spread around the
            // ring.
            const float a = 0.7f * (float)i;
            Caster c;
            c.position = {ring * cosf(a), ring * sinf(a), 0};
            c.model = ModelCreate(path.c_str(), &c.position, MODEL_CREATE_NO_IMPOSTOR, nullptr);
            c.shadow = c.model ? AvShadowCreate(c.model, c.position, false) : nullptr;
            casters.push_back(c);
        }
        // The first proximity transition hands the 32 textures out.
        AvShadowProximityUpdate(0);
        for (Caster& c : casters)
            if (c.shadow)
                AvShadowUpdate(c.shadow, c.model, c.position, 0, 0.3f, 1.0f, 600.0f);
        AvShadowFinishTransition();
        // Counts the shadows that hold a texture after the transition. The total is printed and
        // decides the exit code: 31 of 32 would return 1.
        unsigned silhouettes = 0;
        for (Caster& c : casters) {
            AvShadowInfo info = {};
            if (c.shadow && AvShadowGetInfo(c.shadow, &info) && info.textureIndex >= 0)
                ++silhouettes;
        }

        // The camera set here serves all three measurements; the pops below undo the pushes in
        // reverse order.
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        SetCamera();
        // The step is a fixed 0.016 seconds whatever the real frame time, and the blob loop passes
        // the same values, so the two series differ in the kind of shadow and not in the
        // arguments.
        const double silhouetteMs = Measure(device, [&] {
            for (unsigned i = 0; i < SILHOUETTES; ++i)
                if (casters[i].shadow)
                    AvShadowUpdate(casters[i].shadow, casters[i].model, casters[i].position, 0, 0.016f, 1.0f, 600.0f);
        });
        const double blobMs = Measure(device, [&] {
            for (unsigned i = SILHOUETTES; i < casters.size(); ++i)
                if (casters[i].shadow)
                    AvShadowUpdate(casters[i].shadow, casters[i].model, casters[i].position, 0, 0.016f, 1.0f, 600.0f);
        });
        TArray<HGrModel> list;
        const double normalMs = Measure(device, [&] {
            // The list is declared outside the step and filled again by ModelDraw each frame, so
            // it must be emptied first or the models of earlier frames would be drawn again.
            list.Truncate(0);
            for (unsigned i = 0; i < SILHOUETTES; ++i)
                if (casters[i].model)
                    ModelDraw(casters[i].model, 0.016f, &list, 0);
            if (list.Count()) {
                GrModelBindTransforms(list.Count(), list.Ptr());
                GrDeviceRenderModels(device, list.Count(), list.Ptr(), 0);
            }
        });
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);

        printf("shadows: %u silhouettes (mode 4, 256 x 256) and %u blobs\n", silhouettes,
               (unsigned)casters.size() - silhouettes);
        printf("silhouette pass: %8.3f ms/frame  %8.4f ms per shadow\n", silhouetteMs, silhouetteMs / SILHOUETTES);
        printf("blob updates:    %8.3f ms/frame  %8.4f ms per shadow\n", blobMs, blobMs / BLOBS);
        printf("normal draw:     %8.3f ms/frame  %8.4f ms per model (the same %u models once)\n", normalMs,
               normalMs / SILHOUETTES, SILHOUETTES);
        // Both times cover the same 32 models, so the ratio of the frame times is also the ratio
        // per model; the test avoids a division by zero.
        if (normalMs > 0)
            printf("ratio:           a silhouette costs %.2f normal draws of its model\n", silhouetteMs / normalMs);
        // Each shadow is closed before the model it was created from, and all of them before the
        // shadow system shuts down.
        for (Caster& c : casters) {
            AvShadowClose(c.shadow);
            HandleCloseSafe(c.model);
        }
        AvShadowShutdown();
        DeleteFileW(path.c_str());
        result = silhouettes == SILHOUETTES ? 0 : 1;
    }
    if (device)
        HandleClose(device);
    // The context is taken out of use before it is destroyed, and the device is closed while it is
    // still current.
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    return result;
}
