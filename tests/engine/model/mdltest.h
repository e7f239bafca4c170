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
#include "engine/model/intern.h"
#include "engine/model/mdlload.h"
#include "tests/engine/gr/grtest.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testsupport.h"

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
