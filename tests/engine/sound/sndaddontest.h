// The music add-on for tests: its folder named in the current user's
// software key, the stand-in library copied into it.
#pragma once
#include <windows.h>

#include <string>

#include "base/os/win32/osreg.h"
#include "gtest/gtest.h"

// Null removes the key.
inline void SndAddonTestSetFolder(const wchar_t* folder) {
    if (!folder) {
        OsRegKeyDelete(HKEY_CURRENT_USER, L"Software\\DirectSong");
        return;
    }
    HKEY key = OsRegKeyCreate(HKEY_CURRENT_USER, L"Software\\DirectSong", KEY_ALL_ACCESS);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(OsRegValueWriteString(key, L"MusicPath", folder));
    OsRegKeyClose(key);
}

// Copies a stand-in built beside the test program into the folder as the
// add-on's library and names the folder in the registry.
inline void SndAddonTestInstall(const std::wstring& folder, const wchar_t* standin = L"ds_Halcyra.dll") {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring source = program;
    source = source.substr(0, source.rfind(L'\\') + 1) + standin;
    ASSERT_TRUE(CopyFileW(source.c_str(), (folder + L"\\ds_Halcyra.dll").c_str(), FALSE))
        << "stand-in library missing next to the test program";
    SndAddonTestSetFolder(folder.c_str());
}
