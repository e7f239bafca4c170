// Stand-in for the music add-on library in tests: exports the eight entry
// points the sound system binds and appends the name of every call it gets
// to "calls.txt" beside itself.  A file "fail-init" beside it makes the
// initialisation fail.  A stream delivers 2500 bytes, at most 1000 a call.
// Built a second time without ArtistryGetVolume (ARTISTRY_NO_VOLUME).
#include <windows.h>
#include <mmreg.h>
#include <stdint.h>
#include <string.h>

namespace {

HMODULE s_module;
unsigned s_delivered;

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

void Record(const char* call) {
    wchar_t path[MAX_PATH];
    if (!Beside(L"calls.txt", path))
        return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, call, (DWORD)strlen(call), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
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
    return record && record[0] == 1;
}

__declspec(dllexport) void ArtistryStop() {
    Record("Stop");
}

__declspec(dllexport) int ArtistryGetFormat(WAVEFORMATEX* format) {
    Record("GetFormat");
    memset(format, 0, sizeof(*format));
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
