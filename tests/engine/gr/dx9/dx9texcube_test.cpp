// Cube textures on a real Direct3D 9 device: a DDS cube map's six faces
// reach the device's cube texture (read back face by face and level by
// level), and a cube map that failed to load arrives as the transparent
// placeholder.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/dx9tex.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtexint.h"
#include "support/testsupport.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"
#include "tests/engine/gr/grddstest.h"

namespace {

// Each test loads a cube map through Load, which records the handle for TearDown, then passes the
// returned id to Dx9TextureCreate and inspects the resulting device texture.
class DxTextureCube : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        // A fatal failure inside OpenDevice only returns from that function; the macro passes it
        // on, so SetUp stops here too.
        ASSERT_NO_FATAL_FAILURE(OpenDevice(64, 64));
    }
    void TearDown() override {
        // The handles are closed before the base class teardown runs.
        for (HGrTextureCube c : m_cubes)
            HandleClose(c);
        Dx9ProxyDeviceTest::TearDown();
    }
    unsigned Load(const std::wstring& path) {
        HGrTextureCube cube = GrTextureCubeCreateFromFile(path.c_str(), 0);
        EXPECT_NE(cube, nullptr);
        m_cubes.push_back(cube);
        return IGrTextureGetId(IGrTextureFromHandle(reinterpret_cast<HGrTexture>(cube)));
    }
    // The first texel of a face's level, as ARGB 8888.
    static uint32_t Texel(IDirect3DCubeTexture9* cube, unsigned face, unsigned level) {
        D3DLOCKED_RECT locked;
        // The value returned on a failed lock matches none of the colours the test expects, so the
        // failure shows up as a mismatch.
        if (FAILED(cube->LockRect((D3DCUBEMAP_FACES)face, level, &locked, nullptr, D3DLOCK_READONLY)))
            return 0xDEADBEEF;
        // The texel is copied out before UnlockRect because pBits is valid only while the level is
        // locked. Reading it as 32 bits suits ARGB 8888 only.
        const uint32_t texel = *static_cast<const uint32_t*>(locked.pBits);
        cube->UnlockRect((D3DCUBEMAP_FACES)face, level);
        return texel;
    }

    TempDir m_dir;
    std::vector<HGrTextureCube> m_cubes;
};

} // namespace

TEST_F(DxTextureCube, CubeMapFacesReachTheDevice) {
    // Six different colours, indexed by face number, expose swapped or repeated faces. The last
    // has alpha 0x80, so losing the alpha channel would show as well.
    const uint32_t colors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0x80FF00FF};
    const std::wstring path = m_dir.file(L"env.dds");
    const std::string file = GrTestDdsCube(16, colors);
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(file.data(), 1, file.size(), f);
    // Closing flushes the buffered bytes, so Load finds the complete file.
    fclose(f);

    const unsigned id = Load(path);
    Dx9Texture* texture = Dx9TextureCreate(m_context, id);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->m_texture, nullptr);
    EXPECT_EQ(texture->m_type, (unsigned)DDI_TEXTURE_CUBE);
    EXPECT_EQ(texture->m_format, (unsigned)GR_FORMAT_ARGB_8888);
    EXPECT_EQ(texture->m_width, 16u);
    IDirect3DCubeTexture9* cube = static_cast<IDirect3DCubeTexture9*>(texture->m_texture);
    EXPECT_EQ(cube->GetLevelCount(), texture->m_levels);
    for (unsigned face = 0; face < 6; ++face) {
        EXPECT_EQ(Texel(cube, face, 0), colors[face]) << face;
        // A face of one colour averages to that same colour, so the smallest level must still
        // match level 0.
        EXPECT_EQ(Texel(cube, face, texture->m_levels - 1), colors[face]) << face;
    }
}

TEST_F(DxTextureCube, AFailedCubeMapIsTransparentOnTheDevice) {
    // The log capture has to exist before Load, which is what produces the message.
    TestLogLines log;
    const unsigned id = Load(m_dir.file(L"absent.dds"));
    EXPECT_TRUE(log.Saw(L"file not found"));
    Dx9Texture* texture = Dx9TextureCreate(m_context, id);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->m_texture, nullptr);
    // Four texels across is one DXT1 block, so the eight bytes checked below cover a whole face.
    EXPECT_EQ(texture->m_width, 4u);
    IDirect3DCubeTexture9* cube = static_cast<IDirect3DCubeTexture9*>(texture->m_texture);
    D3DSURFACE_DESC desc;
    cube->GetLevelDesc(0, &desc);
    for (unsigned face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(cube->LockRect((D3DCUBEMAP_FACES)face, 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint8_t* block = static_cast<const uint8_t*>(locked.pBits);
        // In DXT1, end colours that are equal (here both 0xFFFF) select the three-colour mode, in
        // which index 3 means transparent.
        if (desc.Format == D3DFMT_DXT1) {
            // Both end colours equal, every index 3: transparent black.
            for (unsigned i = 0; i < 8; ++i)
                EXPECT_EQ(block[i], 0xFF) << face;
        } else {
            // Only the top byte, alpha, is tested: 0x00FFFFFF would pass.
            EXPECT_EQ(*reinterpret_cast<const uint32_t*>(block) >> 24, 0u) << face;
        }
        cube->UnlockRect((D3DCUBEMAP_FACES)face, 0);
    }
}
