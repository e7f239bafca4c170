// Music add-on: the status by what the registry and the library give
// (none, found but unusable, ready, running), the calls the library gets
// and in which order, and calls for an instance that is not current.
#include <windows.h>

#include <string>
#include <vector>

#include "engine/sound/sndaddon.h"
#include "support/testsupport.h"
#include "tests/engine/sound/sndaddontest.h"

namespace {

class SndAddon : public ::testing::Test {
protected:
    void TearDown() override {
        SndAddonUnload();
        SetMusicPath(nullptr);
    }
    static void SetMusicPath(const wchar_t* folder) { SndAddonTestSetFolder(folder); }
    void Install(const wchar_t* standin) { SndAddonTestInstall(m_dir.path(), standin); }
    std::string Calls() const {
        std::string calls;
        HANDLE file = CreateFileW(m_dir.file(L"calls.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return calls;
        char buffer[1024];
        DWORD got = 0;
        if (ReadFile(file, buffer, sizeof(buffer), &got, nullptr))
            calls.assign(buffer, got);
        CloseHandle(file);
        for (char& c : calls)
            if (c == '\n')
                c = ' ';
        return calls;
    }
    TempDir m_dir;
};

TEST_F(SndAddon, StatusWithoutAUsableLibrary) {
    EXPECT_FALSE(SndAddonLoad());
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_NONE, ArtistryGetStatus());

    SetMusicPath(m_dir.path().c_str());     // the folder has no library
    EXPECT_FALSE(SndAddonLoad());
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_FOUND, ArtistryGetStatus());
    SndAddonUnload();
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_FOUND, ArtistryGetStatus());

    // A library missing its last export is let go after its destroy call,
    // before any initialisation.
    Install(L"ds_Halcyra_novolume.dll");
    EXPECT_FALSE(SndAddonLoad());
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_FOUND, ArtistryGetStatus());
    EXPECT_EQ("Destroy ", Calls());
    EXPECT_TRUE(DeleteFileW(m_dir.file(L"ds_Halcyra.dll").c_str())) << "the library is still loaded";

    // One whose initialisation fails.
    DeleteFileW(m_dir.file(L"calls.txt").c_str());
    Install(L"ds_Halcyra.dll");
    CloseHandle(CreateFileW(m_dir.file(L"fail-init").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    EXPECT_FALSE(SndAddonLoad());
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_FOUND, ArtistryGetStatus());
    EXPECT_EQ("Initialize Destroy ", Calls());
    EXPECT_EQ(0u, SndAddonStart(nullptr));
}

TEST_F(SndAddon, StreamFromStartToUnload) {
    Install(L"ds_Halcyra.dll");
    ASSERT_TRUE(SndAddonLoad());
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_IDLE, ArtistryGetStatus());

    SndAddonStartRecord record = {{1, 0, 0, 7, 8, 9}};
    const unsigned id = SndAddonStart(&record);
    ASSERT_NE(0u, id);
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_RUNNING, ArtistryGetStatus());

    // Another id is not the running stream: nothing reaches the library.
    WAVEFORMATEX format = {};
    std::vector<uint8_t> buffer(4096, 0);
    EXPECT_FALSE(SndAddonGetFormat(id + 1, &format));
    EXPECT_EQ(0u, SndAddonGetData(id + 1, buffer.data(), 100));
    EXPECT_EQ(0, SndAddonGetVolume(id + 1));
    SndAddonStop(id + 1);
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_RUNNING, ArtistryGetStatus());

    ASSERT_TRUE(SndAddonGetFormat(id, &format));
    EXPECT_EQ(22050u * 4, format.nAvgBytesPerSec);
    // Asked for more than the stream has: the library is called until it
    // gives nothing more.
    EXPECT_EQ(2500u, SndAddonGetData(id, buffer.data(), (unsigned)buffer.size()));
    EXPECT_EQ(0x5A, buffer[2499]);
    EXPECT_EQ(0, buffer[2500]);
    EXPECT_EQ(-100 * (int)id, SndAddonGetVolume(id));
    SndAddonStop(id);
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_IDLE, ArtistryGetStatus());

    // Ids count on: the next stream is not the last one.
    const unsigned next = SndAddonStart(&record);
    EXPECT_EQ(id + 1, next);
    SndAddonUnload();
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_NONE, ArtistryGetStatus());
    EXPECT_EQ(0, SndAddonGetVolume(next));
    EXPECT_EQ("Initialize Start GetFormat GetData GetData GetData GetData GetVolume Stop Start Destroy ", Calls());
}

}  // namespace
