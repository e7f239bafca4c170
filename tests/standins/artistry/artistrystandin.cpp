// Stand-in for the music add-on library in tests: exports the eight entry
// points the sound system binds and appends the name of every call it gets
// to "calls.txt" beside itself.  A stream delivers 2500 bytes of 0x5A, at
// most 1000 a call.  Modes, set by files beside it:
// - "fail-init": the initialisation fails;
// - "format": its 18 bytes are the wave format the library reports;
// - "pcm-bytes": a decimal count N; a stream is a 441 Hz sine of 16-bit
//   stereo samples at 22050 Hz (left and right alike) ending after N bytes;
// - every start appends its six record words to "start.txt".
// Built a second time without ArtistryGetVolume (ARTISTRY_NO_VOLUME).
#include <windows.h>
#include <mmreg.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

HMODULE s_module;
SRWLOCK s_fileLock = SRWLOCK_INIT;  // calls come from the game and decoder threads
unsigned s_delivered;
unsigned s_sineBytes;       // 0: the plain 2500-byte stream

bool Beside(const wchar_t* name, wchar_t* path) {
    DWORD n = GetModuleFileNameW(s_module, path, MAX_PATH);
    if (!n || n >= MAX_PATH)
        return false;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash || (size_t)(slash + 1 - path) + wcslen(name) >= MAX_PATH)
        return false;
    wcscpy(slash + 1, name);
    return true;
}


// The whole of a small file beside the library; false when there is none.
bool ReadBeside(const wchar_t* name, char* buffer, DWORD size, DWORD* got) {
    wchar_t path[MAX_PATH];
    *got = 0;
    if (!Beside(name, path))
        return false;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const BOOL ok = ReadFile(file, buffer, size, got, nullptr);
    CloseHandle(file);
    return ok != FALSE;
}

// Appends under one lock: two threads opening the file at once would
// have one open refused and its line lost.
void AppendBeside(const wchar_t* name, const char* text, const char* tail = "") {
    wchar_t path[MAX_PATH];
    if (!Beside(name, path))
        return;
    AcquireSRWLockExclusive(&s_fileLock);
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, text, (DWORD)strlen(text), &written, nullptr);
        WriteFile(file, tail, (DWORD)strlen(tail), &written, nullptr);
        CloseHandle(file);
    }
    ReleaseSRWLockExclusive(&s_fileLock);
}

void Record(const char* call) {
    AppendBeside(L"calls.txt", call, "\n");
}

// Sample i of the sine (one value per channel pair).
int16_t SineSample(unsigned i) {
    return (int16_t)lround(8000.0 * sin(2.0 * 3.14159265358979 * 441.0 * i / 22050.0));
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        s_module = instance;
    return TRUE;
}

__declspec(dllexport) int ArtistryInitialize() {
    Record("Initialize");
    wchar_t path[MAX_PATH];
    return Beside(L"fail-init", path) && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? 0 : 1;
}

__declspec(dllexport) void ArtistryDestroy() {
    Record("Destroy");
}

__declspec(dllexport) void ArtistrySetLogging(int) {
    Record("SetLogging");
}

// The record's first word is always 1.
__declspec(dllexport) int ArtistryStart(const uint32_t* record) {
    Record("Start");
    s_delivered = 0;
    char text[32];
    DWORD got = 0;
    s_sineBytes = 0;
    if (ReadBeside(L"pcm-bytes", text, sizeof(text) - 1, &got)) {
        text[got] = 0;
        s_sineBytes = (unsigned)strtoul(text, nullptr, 10);
    }
    if (record) {
        char words[128];
        snprintf(words, sizeof(words), "%u %u %u %u %u %u\n", record[0], record[1], record[2], record[3], record[4],
                 record[5]);
        AppendBeside(L"start.txt", words);
    }
    return record && record[0] == 1;
}

__declspec(dllexport) void ArtistryStop() {
    Record("Stop");
}

__declspec(dllexport) int ArtistryGetFormat(WAVEFORMATEX* format) {
    Record("GetFormat");
    memset(format, 0, sizeof(*format));
    DWORD got = 0;
    char bytes[sizeof(WAVEFORMATEX)];
    if (ReadBeside(L"format", bytes, sizeof(bytes), &got) && got == sizeof(bytes)) {
        memcpy(format, bytes, sizeof(bytes));
        return 1;
    }
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = 2;
    format->nSamplesPerSec = 22050;
    format->wBitsPerSample = 16;
    format->nBlockAlign = 4;
    format->nAvgBytesPerSec = 22050 * 4;
    return 1;
}

__declspec(dllexport) unsigned ArtistryGetData(void* buffer, unsigned bytes) {
    Record("GetData");
    if (s_sineBytes) {
        unsigned n = bytes & ~3u;
        if (n > s_sineBytes - s_delivered)
            n = s_sineBytes - s_delivered;
        int16_t* out = static_cast<int16_t*>(buffer);
        for (unsigned b = 0; b + 4 <= n; b += 4) {
            const int16_t v = SineSample((s_delivered + b) / 4);
            out[b / 2] = out[b / 2 + 1] = v;
        }
        s_delivered += n;
        return n;
    }
    unsigned n = bytes < 1000 ? bytes : 1000;
    if (n > 2500 - s_delivered)
        n = 2500 - s_delivered;
    memset(buffer, 0x5A, n);
    s_delivered += n;
    return n;
}

#ifndef ARTISTRY_NO_VOLUME
__declspec(dllexport) int ArtistryGetVolume(unsigned id) {
    Record("GetVolume");
    return -100 * (int)id;
}
#endif

}  // extern "C"
