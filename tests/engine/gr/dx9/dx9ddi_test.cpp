// The back end's entry and dispatch, and its built-in tables, without a
// Direct3D device.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <thread>
#include <vector>

#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/dx9/dx9int.h"
#include "support/testsupport.h"

namespace {

// A device id that never has a context.
const unsigned NO_CONTEXT_ID = 77;

// Appends a record of type with `bytes` (at least 8) to buf.
GrDdiCommand* Append(std::vector<uint8_t>& buf, unsigned type, unsigned bytes) {
    size_t at = buf.size();
    buf.resize(at + bytes);
    GrDdiCommand* cmd = reinterpret_cast<GrDdiCommand*>(buf.data() + at);
    cmd->size = bytes;
    cmd->type = type;
    return cmd;
}

void AppendRelease(std::vector<uint8_t>& buf, unsigned type, unsigned id) {
    GrDdiCmdReleaseId* cmd =
        reinterpret_cast<GrDdiCmdReleaseId*>(Append(buf, DDI_CMD_RELEASE_ID, sizeof(GrDdiCmdReleaseId)));
    cmd->type = type;
    cmd->id = id;
}

int Execute(const std::vector<uint8_t>& buf, unsigned deviceId = NO_CONTEXT_ID) {
    return Dx9DdiExecute(deviceId, (unsigned)buf.size(), buf.data());
}

}  // namespace

TEST(DxEntry, TheLastRecordDecidesTheResult) {
    // Unknown types fail alone; a failing record does not stop the walk.
    for (unsigned type : {19u, 25u, 31u, 35u, 200u}) {
        std::vector<uint8_t> buf;
        Append(buf, type, 8);
        EXPECT_EQ(DDI_ERR_FAILED, Execute(buf)) << type;
    }
    std::vector<uint8_t> failThenOk;
    Append(failThenOk, 19, 8);
    AppendRelease(failThenOk, DDI_TYPE_TEXTURE, 5);
    EXPECT_EQ(DDI_OK, Execute(failThenOk));

    std::vector<uint8_t> okThenFail;
    AppendRelease(okThenFail, DDI_TYPE_TEXTURE, 5);
    Append(okThenFail, 31, 8);
    EXPECT_EQ(DDI_ERR_FAILED, Execute(okThenFail));

    // Commands that need a device answer 4 for an id without a context.
    std::vector<uint8_t> clear;
    Append(clear, DDI_CMD_CLEAR, sizeof(GrDdiCmdClear));
    EXPECT_EQ(DDI_ERR_NO_DEVICE, Execute(clear));
}

TEST(DxEntry, DrawBatchIsConsumedWhole) {
    // A batch followed by a record: the walk skips the sub-records and runs
    // the record after them.
    std::vector<uint8_t> buf;
    Append(buf, DDI_CMD_DRAW_BATCH, sizeof(GrDdiCmdDrawBatch));
    Append(buf, DDI_CMD_DRAW_MATERIAL, 16);   // a sub-record inside the batch
    reinterpret_cast<GrDdiCmdDrawBatch*>(buf.data())->batchBytes = sizeof(GrDdiCmdDrawBatch) + 16;
    Append(buf, 31, 8);
    {
        AssertCapture capture;
        EXPECT_EQ(DDI_ERR_FAILED, Execute(buf)) << "the unknown record after the batch ran";
        EXPECT_EQ(0u, capture.count()) << "the sub-record was not walked as a top-level record";
    }
    // Batch bytes beyond the buffer end the walk after the batch.
    reinterpret_cast<GrDdiCmdDrawBatch*>(buf.data())->batchBytes = 4096;
    EXPECT_EQ(DDI_OK, Execute(buf));
}

TEST(DxEntry, MisplacedAndUnmirroredRecordsAssert) {
    AssertCapture capture;
    for (unsigned type : {(unsigned)DDI_CMD_DRAW_MATERIAL, (unsigned)DDI_CMD_DRAW_GEOMETRY,
                          (unsigned)DDI_CMD_DRAW_GEOSET}) {
        std::vector<uint8_t> buf;
        Append(buf, type, 16);
        EXPECT_EQ(DDI_OK, Execute(buf));
    }
    EXPECT_EQ(3u, capture.count());
    EXPECT_TRUE(capture.saw("Encountered draw command outside of draw batch"));

    capture.clear();
    std::vector<uint8_t> release;
    AppendRelease(release, DDI_TYPE_MODEL, 3);
    EXPECT_EQ(DDI_OK, Execute(release));
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'cmd.type'"));

    // A size word that does not fit what is left ends the walk safely.
    capture.clear();
    std::vector<uint8_t> bad;
    Append(bad, DDI_CMD_RELEASE_ID, 16)->size = 400;
    EXPECT_EQ(DDI_ERR_FAILED, Execute(bad));
    EXPECT_EQ(1u, capture.count());
}

TEST(DxEntry, AnotherThreadWhileClaimedAsserts) {
    // A display-mode query leaves an empty entry for id 0 and keeps the claim.
    std::vector<uint8_t> mode;
    GrDdiCmdDisplayMode* cmd =
        reinterpret_cast<GrDdiCmdDisplayMode*>(Append(mode, DDI_CMD_DISPLAY_MODE, sizeof(GrDdiCmdDisplayMode)));
    unsigned width, height, bits, rate;
    cmd->modeIndex = 0xFFFFFF;
    cmd->width = &width;
    cmd->height = &height;
    cmd->colorBits = &bits;
    cmd->refreshRate = &rate;
    int result = Execute(mode, 0);
    EXPECT_TRUE(result == DDI_ERR_NO_MODE || result == DDI_ERR_NO_D3D);
    EXPECT_EQ(GetCurrentThreadId(), Dx9DdiGetThreadId());

    AssertCapture capture;
    std::thread other([&] { Execute(mode, 0); });
    other.join();
    EXPECT_TRUE(capture.saw("s_threadId == threadId"));

    // An adapter query with no context left releases the claim, so the
    // first device may be created on any thread.
    std::vector<uint8_t> info;
    GrDdiCmdAdapterInfo* query =
        reinterpret_cast<GrDdiCmdAdapterInfo*>(Append(info, DDI_CMD_ADAPTER_INFO, sizeof(GrDdiCmdAdapterInfo)));
    query->adapter = 0;
    Execute(info, 0);
    EXPECT_EQ(0u, Dx9DdiGetThreadId());
}

TEST(DxEntry, UnavailableInterfaceAnswersSeven) {
    std::vector<uint8_t> buf;
    Append(buf, DDI_CMD_CLEAR, sizeof(GrDdiCmdClear));
    EXPECT_EQ(DDI_ERR_UNAVAILABLE, DdiUnavailable(1, (unsigned)buf.size(), buf.data()));
}

// ---------------------------------------------------------------------------
// Built-in tables
// ---------------------------------------------------------------------------

TEST(DxTables, WorkaroundsFollowChipDriverAndSystem) {
    struct Case {
        unsigned vendor, device;
        uint64_t driver;
        unsigned windowsClass;
        unsigned expectBits, expectNot, classA, classB;
        const wchar_t* vendorName;
    };
    auto V = [](unsigned a, unsigned b, unsigned c, unsigned d) {
        return ((uint64_t)a << 48) | ((uint64_t)b << 32) | ((uint64_t)c << 16) | d;
    };
    const Case cases[] = {
        // nvidia below 6.0.0.0: windowed without stencil and render-target depth.
        {0x10DE, 0x0020, V(5, 13, 1, 1), 0, 0x4000 | 0x800000, 0, 0, 0, L"nvidia"},
        // The limit itself does not match; the lowest version does.
        {0x10DE, 0x0301, V(6, 0, 0, 0), 0, 0x800000, 0x4000, 1, 1, L"nvidia"},
        {0x10DE, 0x0301, V(6, 13, 10, 4072), 0, 0, 0x800000, 1, 1, L"nvidia"},
        // nvidia on Windows class 6: no reset on apply.
        {0x10DE, 0x0301, V(7, 0, 0, 0), 6, 0x2000, 0, 1, 1, L"nvidia"},
        // intel chip class 30: software vertex processing and forced vs 1.1.
        {0x8086, 0x2582, V(6, 14, 10, 1), 0, 0x4000040, 0, 1, 1, L"intel"},
        {0x8086, 0x7121, V(6, 14, 10, 1), 0, 0x8000000, 0, 0, 0, L"intel"},
        // ati on Windows class 1 from 4.14.1.512.
        {0x1002, 0x4E44, V(4, 14, 1, 512), 1, 0x10800, 0, 1, 1, L"ati"},
        {0x1002, 0x4E44, V(4, 14, 10, 0), 0, 0x400000, 0x10800, 1, 1, L"ati"},
        {0x1002, 0x4E44, V(4, 14, 10, 9138), 0, 0, 0x400000, 1, 1, L"ati"},
        // Any vendor on Windows class 1.
        {0x1234, 0x0001, V(1, 0, 0, 0), 1, 0x10800, 0, 2, 2, L""},
        // An unlisted chip of a listed vendor keeps classes (2, 2).
        {0x10DE, 0xFFF0, V(7, 0, 0, 0), 0, 0, 0x800000, 2, 2, L"nvidia"},
    };
    for (const Case& c : cases) {
        Dx9AdapterRecord record = {};
        record.deviceType = DX9_DEVTYPE_HAL;
        Dx9CompatFromIdentity(&record, c.vendor, c.device, c.driver, c.windowsClass);
        SCOPED_TRACE(testing::Message() << std::hex << c.vendor << ":" << c.device << " driver " << c.driver);
        EXPECT_EQ(c.expectBits | COMPAT_CLIP_PLANE_IN_SHADER, record.compatFlags & ~c.expectNot);
        EXPECT_EQ(0u, record.compatFlags & c.expectNot);
        EXPECT_EQ(c.classA, record.perfClassA);
        EXPECT_EQ(c.classB, record.perfClassB);
        EXPECT_STREQ(c.vendorName, record.vendorName);
        EXPECT_EQ(c.device, record.deviceId);
    }
    EXPECT_EQ(1u, Dx9WindowsVersionClass(0x0004));
    EXPECT_EQ(5u, Dx9WindowsVersionClass(0x23F00105));
    EXPECT_EQ(6u, Dx9WindowsVersionClass(0x0006));
    EXPECT_EQ(0u, Dx9WindowsVersionClass(0x0106));
}

namespace {

struct ProbeAnswers {
    unsigned acceptedMask;   // bit n: n samples accepted (masked)
    bool nonMaskable;
    DWORD quality;
};

bool Probe(void* user, D3DMULTISAMPLE_TYPE type, DWORD* levels) {
    const ProbeAnswers* answers = static_cast<const ProbeAnswers*>(user);
    if (type == D3DMULTISAMPLE_NONMASKABLE) {
        *levels = answers->quality;
        return answers->nonMaskable;
    }
    return (answers->acceptedMask >> type) & 1;
}

D3DCAPS9 Caps(DWORD vs, DWORD ps, DWORD constants) {
    D3DCAPS9 caps = {};
    caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.VertexShaderVersion = vs;
    caps.PixelShaderVersion = ps;
    caps.MaxVertexShaderConst = constants;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 4;
    caps.MaxUserClipPlanes = 6;
    return caps;
}

}  // namespace

TEST(DxTables, CapabilitiesFromDirect3D) {
    struct Case {
        unsigned vendor;
        ProbeAnswers answers;
        unsigned expectMsaa;
        unsigned nonMaskable;
    };
    const Case cases[] = {
        {0x10DE, {1u << 4, true, 2}, DX9_CAP_MSAA_4, 0},
        {0x10DE, {0, true, 2}, DX9_CAP_MSAA_2 | DX9_CAP_MSAA_3 | DX9_CAP_MSAA_4, 1},
        {0x1002, {0, true, 2}, DX9_CAP_MSAA_2 | DX9_CAP_MSAA_4, 1},
        {0x1002, {0, true, 0}, DX9_CAP_MSAA_2, 1},
        {0x1002, {1u << 8, false, 0}, DX9_CAP_MSAA_8, 0},
    };
    const unsigned msaaBits = DX9_CAP_MSAA_2 | DX9_CAP_MSAA_3 | DX9_CAP_MSAA_4 | DX9_CAP_MSAA_8;
    for (const Case& c : cases) {
        Dx9AdapterRecord record = {};
        record.deviceType = DX9_DEVTYPE_HAL;
        record.vendorId = c.vendor;
        ProbeAnswers answers = c.answers;
        Dx9CapsFromD3D(&record, Caps(D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), 256), Probe, &answers);
        EXPECT_EQ(c.expectMsaa, record.caps & msaaBits) << std::hex << c.vendor;
        EXPECT_EQ(c.nonMaskable, record.nonMaskable);
        EXPECT_EQ(c.vendor == 0x10DE ? 1u : 0u, record.qualityTable[2]);
    }

    // Vertex constants are clamped to 96..256; vertex shaders without pixel
    // shader 1.1 are withdrawn with their constants and limit.
    struct VsCase {
        DWORD ps, constants;
        unsigned expectConstants, expectLimit;
        bool vs;
    };
    const VsCase vsCases[] = {
        {D3DPS_VERSION(2, 0), 512, 256, 128, true},
        {D3DPS_VERSION(1, 1), 64, 96, 128, true},
        {D3DPS_VERSION(1, 0), 256, 0, 0, false},
    };
    for (const VsCase& c : vsCases) {
        Dx9AdapterRecord record = {};
        record.deviceType = DX9_DEVTYPE_HAL;
        Dx9CapsFromD3D(&record, Caps(D3DVS_VERSION(2, 0), c.ps, c.constants), nullptr, nullptr);
        EXPECT_EQ(c.vs, (record.caps & DX9_CAP_VS) != 0);
        EXPECT_EQ(c.vs, (record.caps & DX9_CAP_VS_HW) != 0);
        EXPECT_EQ(c.expectConstants, record.vsConstants);
        EXPECT_EQ(c.expectLimit, record.vertexLimit);
        EXPECT_TRUE(record.caps & DX9_CAP_BASE);
        EXPECT_TRUE(record.caps & DX9_CAP_HAL);
        EXPECT_EQ(4u, record.textureStages);
    }

    // Forced vertex shader 1.1 (with software vertex processing).
    Dx9AdapterRecord forced = {};
    forced.deviceType = DX9_DEVTYPE_HAL;
    forced.compatFlags = COMPAT_FORCE_VS11 | COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING;
    D3DCAPS9 caps = Caps(0, D3DPS_VERSION(1, 4), 0);
    caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION;
    Dx9CapsFromD3D(&forced, caps, nullptr, nullptr);
    EXPECT_EQ((unsigned)D3DVS_VERSION(1, 1), forced.vsVersion);
    EXPECT_TRUE(forced.caps & DX9_CAP_VS);
    EXPECT_TRUE(forced.caps & DX9_CAP_HW_TNL);
    EXPECT_EQ(96u, forced.vsConstants);
}

TEST(DxTables, VideoMemoryPacingAndGamma) {
    EXPECT_EQ(256u, Dx9ParseMegabytes(L"256.0 MB"));
    EXPECT_EQ(64u, Dx9ParseMegabytes(L"64 MB"));
    EXPECT_EQ(0u, Dx9ParseMegabytes(L"n/a"));
    EXPECT_EQ(4095u, Dx9ParseMegabytes(L"8192 MB")) << "large memories do not wrap";

    // A cap of 60 gives 16 ms; a present 5 ms after the last sleeps 11 ms.
    const uint64_t ms = 10000;
    EXPECT_EQ(11u, Dx9PaceDelay(1000 * ms + 5 * ms, 1000 * ms, 1000 / 60));
    EXPECT_EQ(0u, Dx9PaceDelay(1000 * ms + 20 * ms, 1000 * ms, 16));
    EXPECT_EQ(0u, Dx9PaceDelay(900 * ms, 1000 * ms, 16)) << "a clock that went back does not sleep";

    D3DGAMMARAMP ramp, again;
    Dx9BuildGammaRamp(0, nullptr, &ramp);
    EXPECT_EQ(0u, ramp.red[0]);
    EXPECT_EQ(65535u, ramp.green[255]);
    EXPECT_EQ((WORD)floor(128.0 / 255.0 * 65535.0), ramp.blue[128]);
    // A ramp equal to the current one is nudged so that it still takes.
    Dx9BuildGammaRamp(0, &ramp, &again);
    EXPECT_EQ(65534u, again.red[255]);
    EXPECT_EQ(65534u, again.blue[255]);
    EXPECT_EQ(ramp.red[254], again.red[254]);
    Dx9BuildGammaRamp(2 * 65536, nullptr, &ramp);
    EXPECT_GT(ramp.red[64], (WORD)(64.0 / 255.0 * 65535.0)) << "gamma 2 brightens the middle";
}

TEST(DxTables, CursorMaskFollowsAlpha) {
    uint8_t alpha[32 * 32];
    uint32_t color[32 * 32];
    for (unsigned i = 0; i < 32 * 32; ++i) {
        alpha[i] = (i % 32) < 16 ? 127 : 128;
        color[i] = 0xFF112233;
    }
    HCURSOR cursor = Dx9CursorFromPixels(alpha, color, 32, 3, 4);
    ASSERT_NE(nullptr, cursor);
    // Alpha 127 is transparent (colour cleared), 128 opaque.
    EXPECT_EQ(0u, color[0]);
    EXPECT_EQ(0u, color[15]);
    EXPECT_EQ(0xFF112233u, color[16]);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_EQ(3u, info.xHotspot);
    EXPECT_EQ(4u, info.yHotspot);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DestroyCursor(cursor);
}
