// Sound tests: the recorded fixtures of tests/data/sound/, the whole decode
// of a stream through the decoder itself, and a file of a test's own.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sound/mp3/mp3.h"
#include "tests/support/testsupport.h"

// The whole of a fixture file; a missing file fails the test.
inline std::vector<uint8_t> SndReadFixture(const wchar_t* name) {
    bool exists = false;
    std::string bytes = TestReadFile(TestDataPath((std::wstring(L"sound\\") + name).c_str()), &exists);
    EXPECT_TRUE(exists) << "no fixture";
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Every sample of an MP3 stream, frame by frame through Mp3Decode: what a
// whole decode without a trim holds.
inline std::vector<uint8_t> SndTestDecodeWhole(const std::vector<uint8_t>& data) {
    std::unique_ptr<Mp3Stream> mp(new Mp3Stream);
    std::vector<uint8_t> pcm;
    Mp3Startup();
    if (!Mp3Open(mp.get(), data.data(), (unsigned)data.size(), nullptr))
        return pcm;
    for (;;) {
        const size_t at = pcm.size();
        pcm.resize(at + 4608);
        uint8_t* p = pcm.data() + at;
        unsigned room = 4608;
        const int result = Mp3Decode(mp.get(), &p, &room);
        pcm.resize(at + 4608 - room);
        if (result <= 0)
            return pcm;
    }
}

// An MP3 stream behind the 11-byte trim header {skip, drop}.
inline std::vector<uint8_t> SndTestWithTrim(const std::vector<uint8_t>& mp3, uint32_t skip, uint32_t drop) {
    std::vector<uint8_t> data = {'A', 'M', 'P'};
    for (uint32_t v : {skip, drop})
        for (int i = 0; i < 4; ++i)
            data.push_back((uint8_t)(v >> (8 * i)));
    data.insert(data.end(), mp3.begin(), mp3.end());
    return data;
}

// Copies of a fixture, end to end, until they hold at least minBytes (each
// copy decodes afresh: a long file of short streams).
inline std::vector<uint8_t> SndTestRepeat(const std::vector<uint8_t>& unit, size_t minBytes) {
    std::vector<uint8_t> data;
    while (data.size() < minBytes)
        data.insert(data.end(), unit.begin(), unit.end());
    return data;
}

// Writes a file; false when it could not be written whole.
inline bool SndTestWriteFile(const std::wstring& path, const std::vector<uint8_t>& data) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(h, data.data(), (DWORD)data.size(), &written, nullptr);
    CloseHandle(h);
    return ok && written == data.size();
}

// A profile text file as the profile reader takes it: UTF-16 with its byte
// order mark.
inline bool SndTestWriteProfile(const std::wstring& path, const std::wstring& text) {
    std::vector<uint8_t> data = {0xFF, 0xFE};
    for (wchar_t c : text) {
        data.push_back((uint8_t)c);
        data.push_back((uint8_t)(c >> 8));
    }
    return SndTestWriteFile(path, data);
}
