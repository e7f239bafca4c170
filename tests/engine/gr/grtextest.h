// Texture test support: a bare device whose frames step the texture module,
// a default archive in a temporary folder whose files appear when a test
// writes them (so a texture stays loading for as long as the test wants),
// and a BMP writer independent of the library's reader.
#pragma once
#include <stdio.h>
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/gr/grtexint.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

// A bottom-up 24-bit BMP of 0x00RRGGBB pixels, top row first.
inline std::string GrTestBmp(unsigned width, unsigned height, const std::vector<uint32_t>& pixels) {
    const unsigned stride = (width * 3 + 3) & ~3u;
    std::string f(54 + stride * height, '\0');
    auto put32 = [&](unsigned at, unsigned v) {
        for (unsigned i = 0; i < 4; ++i)
            f[at + i] = (char)(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, (unsigned)f.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    f[26] = 1;
    f[28] = 24;
    put32(34, stride * height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            for (unsigned c = 0; c < 3; ++c)
                f[54 + y * stride + x * 3 + c] = (char)(pixels[(height - 1 - y) * width + x] >> (8 * c));
    return f;
}

inline std::string GrTestSolidBmp(unsigned width, unsigned height, uint32_t color) {
    return GrTestBmp(width, height, std::vector<uint32_t>(width * height, color));
}

inline CIGrTexture2dData* GrTestData(HGrTexture texture) {
    return static_cast<CIGrTexture2dData*>(IGrTextureFromHandle(texture)->m_data);
}

// The 32-bit word at a pixel of level 0 (ARGB 8888 textures; for RGB 888
// the bytes of a grey image read alike).
inline uint32_t GrTestPixel(HGrTexture texture, unsigned x, unsigned y) {
    CIGrTexture2dData* data = GrTestData(texture);
    return static_cast<const uint32_t*>(data->m_bits[0])[y * data->m_dims.x + x];
}

class GrTextureTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        // The default archive changes only outside a property context.
        PropContextSet(nullptr);
        m_archive = ArchiveOpen(m_dir.file(L"Qv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        if (m_archive)
            FileSetDefaultArchive(m_archive);
        PropContextSet(m_prop);
        ASSERT_NE(m_archive, nullptr);
        m_device = BareDevice();
        m_device->m_pendingState = 0;
        m_handle = static_cast<HGrDevice>(HandleCreate(m_device, "HGrDevice", HandleKey("grdv")));
        GrTextureSetModifyLimit(true);
        IGrTextureResetModifyCount();
    }
    void TearDown() override {
        for (HGrTexture t : m_textures)
            HandleClose(t);
        m_textures.clear();
        HandleClose(m_handle);
        PropContextSet(nullptr);
        if (m_archive)
            HandleClose(m_archive);
        PropContextSet(m_prop);
        GrTest::TearDown();
    }
    HGrTexture Keep(HGrTexture t) {
        m_textures.push_back(t);
        return t;
    }
    void Close(HGrTexture t) {
        for (size_t i = 0; i < m_textures.size(); ++i) {
            if (m_textures[i] == t) {
                m_textures.erase(m_textures.begin() + i);
                break;
            }
        }
        HandleClose(t);
    }
    void Frames(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            GrDeviceEndFrame(m_handle);
    }
    // Steps frames until the texture is ready (reads run on the worker).
    bool FramesUntilReady(HGrTexture t) {
        return WaitUntil([&] {
            Frames(10);
            return IGrTextureIsReady(IGrTextureFromHandle(t));
        });
    }
    HGrTexture Solid(unsigned width, unsigned height, uint32_t color,
                     unsigned flags = GR_TEXTURE_ENABLE_MODIFICATION) {
        std::vector<uint32_t> pixels(width * height, color);
        void* levels[1] = {pixels.data()};
        return Keep(GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{width, height}, 1, flags));
    }
    void WriteDiskFile(const std::wstring& path, const std::string& data) {
        FILE* f = _wfopen(path.c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        fwrite(data.data(), 1, data.size(), f);
        fclose(f);
    }
    // A texture of an archive file that is not there yet: it stays loading
    // until Arrive writes the file.
    HGrTexture Pending(unsigned fileId, unsigned flags) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(fileId, path);
        return Keep(GrTextureCreateFromFile(path, flags));
    }
    void Arrive(unsigned fileId, const std::string& data) {
        HFile file = FileOpenDefaultArchive(fileId, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        FileWrite(file, data.data(), (unsigned)data.size());
        HandleClose(file);
    }
    std::vector<unsigned> ReleasedTextureIds() {
        std::vector<unsigned> ids;
        for (const GrDdiCommand* cmd : GrRecords(m_device, GR_QUEUE_RELEASE)) {
            auto r = reinterpret_cast<const GrDdiCmdReleaseId*>(cmd);
            if (cmd->type == DDI_CMD_RELEASE_ID && r->type == DDI_TYPE_TEXTURE)
                ids.push_back(r->id);
        }
        return ids;
    }

    TempDir m_dir;
    HArchive m_archive = nullptr;
    GrDevice* m_device = nullptr;
    HGrDevice m_handle = nullptr;
    std::vector<HGrTexture> m_textures;
};
