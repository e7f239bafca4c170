// Model tests: the renderer's interactive context with its own clock (the
// cache's expiry times follow TimeGetMs, which TimeAdvance moves), a fresh
// default archive, a temporary folder, and helpers that put model files on
// disk and into the archive.
#pragma once
#include <stdio.h>
#include <windows.h>
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9proxy.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/model/intern.h"
#include "engine/model/mdlload.h"
#include "tests/engine/gr/grtest.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testsupport.h"
#include "engine/model/mdlapi.h"
#include "tests/support/testmdlwriter.h"

class MdlTest : public GrTest {
protected:
    void TearDown() override {
        ModelDataPurgeAll();
        ModelSetKeepUnused(false);
        if (m_device) {
            HandleClose(m_device);
            m_device = nullptr;
            Dx9BindSetCreateProc(m_previousCreate);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            }
        }
        GrTest::TearDown();
    }

    // A small windowed device made through the Direct3D proxy, the default
    // device while the test runs: building models makes and validates
    // their materials on it.
    void OpenDevice() {
        Dx9ProxyClear();
        m_previousCreate = Dx9BindSetCreateProc(Dx9ProxyCreate);
        m_device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        ASSERT_NE(nullptr, m_device);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 64);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 64);
        ASSERT_TRUE(GrDeviceValidate(m_device));
    }

    std::wstring WriteDisk(const wchar_t* name, const std::vector<uint8_t>& bytes) {
        std::wstring path = m_dir.file(name);
        if (FILE* f = _wfopen(path.c_str(), L"wb")) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    }
    // Writes one stream of an archive file; returns its pseudo-path.
    std::wstring WriteArchive(unsigned fileId, unsigned stream, const std::vector<uint8_t>& bytes) {
        HFile file = FileOpenInArchive(nullptr, fileId, stream, FILE_OPEN_WRITE, nullptr);
        if (file) {
            FileWrite(file, bytes.data(), (unsigned)bytes.size());
            HandleClose(file);
        }
        return ArchiveName(fileId);
    }
    static std::wstring ArchiveName(unsigned fileId) {
        wchar_t path[4];
        ArchiveFileIdToPath(fileId, path);
        return path;
    }
    // A record that ModelLoad left without instances goes at once.
    static void Drop(ModelFileData* record) {
        if (!record)
            return;
        ModelDataAddRef(record);
        ModelDataRelease(record, true);
    }

    TestDefaultArchive m_archive;
    TempDir m_dir;
    HGrDevice m_device = nullptr;
    Dx9CreateProc m_previousCreate = nullptr;
};

// A container of the given type with the given chunks, written by hand.
inline std::vector<uint8_t> MdlTestRiff(uint8_t type, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks) {
    std::vector<uint8_t> out = {'f', 'f', 'v', 'o', type};
    for (auto& c : chunks) {
        uint32_t head[2] = {c.first, (uint32_t)c.second.size()};
        out.insert(out.end(), reinterpret_cast<uint8_t*>(head), reinterpret_cast<uint8_t*>(head) + 8);
        out.insert(out.end(), c.second.begin(), c.second.end());
    }
    return out;
}

// The log lines written while it exists.
class MdlLogLines {
public:
    MdlLogLines() : m_queue(LogQueueOpen(0)) {}
    ~MdlLogLines() { LogQueueClose(m_queue); }
    bool saw(const wchar_t* text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_queue, &severity))
            m_lines.push_back(line);
        for (const std::wstring& line : m_lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }

private:
    LogQueue* m_queue;
    std::vector<std::wstring> m_lines;
};

// Models on the device: files written to disk under names of their own (the
// cache keeps a file's records by name), created without impostors.
class MdlModelTest : public MdlTest {
protected:
    void SetUp() override {
        MdlTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice());
    }
    HModel Create(const TestMdlFile& file, unsigned flags = MODEL_CREATE_NO_IMPOSTOR, const MathVec3* pos = nullptr) {
        std::wstring name = L"model" + std::to_wstring(++m_files) + L".mdl";
        std::wstring path = WriteDisk(name.c_str(), file.Bytes());
        const MathVec3 origin = {0, 0, 0};
        return ModelCreate(path.c_str(), pos ? pos : &origin, flags, nullptr);
    }
    // A drawable file: one textured triangle with a layered material, one
    // bone, one sequence; attachment points of the given keys on bone 0.
    static TestMdlFile Drawable(std::vector<uint32_t> keys = {}) {
        TestMdlFile f;
        f.textures = {L"t.dds"};
        TestMdlLayeredMtl mtl;
        TestMdlLayer l;
        l.flags = 0x1 | 0x4;
        l.slot = 6;
        mtl.layers.push_back(l);
        f.geometry.layered = {mtl};
        f.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
        for (uint32_t key : keys) {
            TestMdlAttachment a;
            a.key = key;
            f.skeleton.attachments.push_back(a);
        }
        return f;
    }
    unsigned m_files = 0;
};
