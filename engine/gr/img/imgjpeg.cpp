// JPEG files are written only, by the system's GDI+ encoder loaded at run
// time; the encoded bytes are collected through a small in-memory stream.
#include <windows.h>
#include <objidl.h>
#include <stdlib.h>
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/img/imgfile.h"

namespace {

// The GDI+ flat interface, as far as it is used here.
struct GdiplusStartupInputV1 {
    // These structures are handed to or filled by the system library, so the order and types of
    // their fields must match its binary interface.
    UINT32 version;
    void* debugEventCallback;
    BOOL suppressBackgroundThread;
    BOOL suppressExternalCodecs;
};
struct GdiplusCodecInfo {
    CLSID clsid;
    GUID formatId;
    const WCHAR* codecName;
    const WCHAR* dllName;
    const WCHAR* formatDescription;
    const WCHAR* filenameExtension;
    const WCHAR* mimeType;
    DWORD flags;
    DWORD version;
    DWORD sigCount;
    DWORD sigSize;
    // This pointer and the strings above it are set by the library, and the text they lead to lies
    // in the buffer passed to the enumeration call. They are good only as long as that buffer.
    const BYTE* sigPattern;
    const BYTE* sigMask;
};
struct GdiplusEncoderParameter {
    GUID guid;
    ULONG numberOfValues;
    ULONG type;
    void* value;
};
struct GdiplusEncoderParameters {
    UINT count;
    // The interface allows a longer array behind the count; a single parameter is all that is
    // passed here.
    GdiplusEncoderParameter parameter[1];
};

// The int results are status codes, where 0 means success. That is why the calls below treat a
// nonzero result as failure.
typedef int(WINAPI* GdiplusStartupProc)(ULONG_PTR*, const GdiplusStartupInputV1*, void*);
typedef void(WINAPI* GdiplusShutdownProc)(ULONG_PTR);
typedef int(WINAPI* GetImageEncodersSizeProc)(UINT*, UINT*);
typedef int(WINAPI* GetImageEncodersProc)(UINT, UINT, GdiplusCodecInfo*);
typedef int(WINAPI* CreateBitmapFromScan0Proc)(INT, INT, INT, INT, BYTE*, void**);
typedef int(WINAPI* SaveImageToStreamProc)(void*, IStream*, const CLSID*, const GdiplusEncoderParameters*);
typedef int(WINAPI* DisposeImageProc)(void*);

const int PIXEL_FORMAT_32BPP_RGB = 0x22009;
// Tells the encoder that the value pointer leads to a LONG, so the variable behind it must have
// that type.
const ULONG ENCODER_PARAMETER_LONG = 4;
const GUID ENCODER_QUALITY = {0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};
// Bounds the stack buffer for the encoder list; a longer list is treated as if there were no JPEG
// encoder.
const unsigned MAX_ENCODER_BYTES = 8192;

// Shared by all writes. A non-null module means that the library is loaded, started and has a JPEG
// encoder; the token is what startup returned and shutdown needs back.
struct GdiplusState {
    HMODULE module = nullptr;
    ULONG_PTR token = 0;
    CLSID jpegEncoder{};
};
GdiplusState s_gdiplus;

// Runs at process exit. The library must be shut down before it is unloaded, since the shutdown
// routine lives inside it. Clearing the handle makes a second call do nothing.
void ImgJpegShutdown() {
    if (!s_gdiplus.module)
        return;
    auto shutdown = (GdiplusShutdownProc)(void*)GetProcAddress(s_gdiplus.module, "GdiplusShutdown");
    if (shutdown)
        shutdown(s_gdiplus.token);
    FreeLibrary(s_gdiplus.module);
    s_gdiplus.module = nullptr;
}

// Compares without regard to ASCII case, and both strings must end together: "IMAGE/JPEG" equals
// "image/jpeg", while "image/jpeg2" does not.
bool SameMime(const WCHAR* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        // Going through unsigned char keeps bytes of 0x80 and more from being sign-extended into a
        // different wide character.
        WCHAR x = *a, y = (WCHAR)(unsigned char)*b;
        x = x >= 'A' && x <= 'Z' ? (WCHAR)(x + 32) : x;
        y = y >= 'A' && y <= 'Z' ? (WCHAR)(y + 32) : y;
        if (x != y)
            return false;
    }
    return *a == 0 && *b == 0;
}

// Asks for the size of the list first, then fetches it and searches it by MIME type. The class id
// is written only when this returns true.
bool ImgJpegFindEncoder(HMODULE module, CLSID* clsid) {
    auto getImageEncodersSize = (GetImageEncodersSizeProc)(void*)GetProcAddress(module, "GdipGetImageEncodersSize");
    auto getImageEncoders = (GetImageEncodersProc)(void*)GetProcAddress(module, "GdipGetImageEncoders");
    if (!(getImageEncodersSize && getImageEncoders)) {
        AssertFail("getImageEncodersSize && getImageEncoders", __FILE__, __LINE__);
        return false;
    }
    UINT count = 0, size = 0;
    if (getImageEncodersSize(&count, &size) || !size || size > MAX_ENCODER_BYTES)
        return false;
    // The buffer is read as an array of structures that hold pointers, hence the alignment.
    alignas(8) uint8_t buffer[MAX_ENCODER_BYTES];
    GdiplusCodecInfo* info = reinterpret_cast<GdiplusCodecInfo*>(buffer);
    if (getImageEncoders(count, size, info))
        return false;
    // The size also covers the strings behind the structures, so this is an upper bound on the
    // entries that fit, and it limits the loop alongside the reported count.
    const unsigned fit = (unsigned)(size / sizeof(GdiplusCodecInfo));
    for (unsigned i = 0; i < count && i < fit; ++i) {
        if (info[i].mimeType && SameMime(info[i].mimeType, "image/jpeg")) {
            *clsid = info[i].clsid;
            return true;
        }
    }
    return false;
}

// Once per process; the module handle stays null when GDI+ is unavailable.
bool GdiplusReady() {
    // The initialiser of a local static runs once, even with several threads calling, so a failure
    // is remembered and later writes do not try again.
    static const bool ready = [] {
        HMODULE module = LoadLibraryA("gdiplus.dll");
        if (module) {
            auto startup = (GdiplusStartupProc)(void*)GetProcAddress(module, "GdiplusStartup");
            // The background thread is left on, which is what permits the null output argument in
            // the startup call below.
            GdiplusStartupInputV1 input = {1, nullptr, FALSE, TRUE};
            if (!startup || startup(&s_gdiplus.token, &input, nullptr)) {
                LogMsg(LOG_SEVERITY_WARNING, "ImgJpeg: GDI+ did not start");
                FreeLibrary(module);
                module = nullptr;
            } else if (!ImgJpegFindEncoder(module, &s_gdiplus.jpegEncoder)) {
                LogMsg(LOG_SEVERITY_WARNING, "ImgJpeg: no JPEG encoder");
                // Startup has succeeded by this point, so it must be undone before the library is
                // unloaded.
                auto shutdown = (GdiplusShutdownProc)(void*)GetProcAddress(module, "GdiplusShutdown");
                if (shutdown)
                    shutdown(s_gdiplus.token);
                FreeLibrary(module);
                module = nullptr;
            }
        } else {
            LogMsg(LOG_SEVERITY_WARNING, "ImgJpeg: gdiplus.dll not found");
        }
        s_gdiplus.module = module;
        // Registered after a failure too; the handler returns at once when the module is null.
        atexit(ImgJpegShutdown);
        return module != nullptr;
    }();
    return ready;
}

// Output stream over a byte array.  It lives on the writer's stack; AddRef
// and Release do not manage it.  The encoder may ask for the stream
// interface, its position and its size, and may seek back to patch what it
// wrote, so writes go to the current position.
class CMemStream : public IStream {
public:
    // The array belongs to the caller and must outlive the stream. It is not emptied here.
    explicit CMemStream(TArray<uint8_t>* out) : m_out(out) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(ISequentialStream)) ||
            IsEqualIID(riid, __uuidof(IStream))) {
            *object = static_cast<IStream*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // A constant count, so an extra Release by the encoder cannot destroy an object that lives on
    // the stack.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    // Overwrites or extends at the current position. With 10 bytes held and the position at 12,
    // writing 4 ends at 16 and grows the array by 6; at position 2 the same write fits and nothing
    // grows.
    HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG count, ULONG* written) override {
        // Cleared first so that each failing return below reports 0 bytes written.
        if (written)
            *written = 0;
        if (!data && count)
            return STG_E_INVALIDPOINTER;
        const uint64_t end = m_pos + count;
        if (end > 0xFFFFFFFFull)
            return STG_E_MEDIUMFULL;
        // The comparison comes first because the subtraction is unsigned and would wrap for a
        // write that ends inside the array.
        if (end > m_out->Count() && !m_out->GrowZero((unsigned)end - m_out->Count()))
            return STG_E_MEDIUMFULL;
        if (count)
            memcpy(m_out->Ptr() + m_pos, data, count);
        // Moves only after the copy, so a refused write leaves the position where it was.
        m_pos = end;
        if (written)
            *written = count;
        return S_OK;
    }
    // A position beyond the end is accepted and changes no data; the array grows at the next
    // write. A refused move keeps the old position.
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override {
        int64_t base;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = (int64_t)m_pos; break;
        case STREAM_SEEK_END: base = (int64_t)m_out->Count(); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        const int64_t pos = base + move.QuadPart;
        if (pos < 0 || pos > (int64_t)0xFFFFFFFF)
            return STG_E_INVALIDFUNCTION;
        m_pos = (uint64_t)pos;
        if (newPos)
            newPos->QuadPart = m_pos;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        // Clearing everything also leaves the name pointer null, so the caller has no string to
        // free.
        memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = m_out->Count();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    TArray<uint8_t>* m_out;
    // Stays within 0 to 0xFFFFFFFF, as both Write and Seek refuse anything beyond.
    uint64_t m_pos = 0;
};

} // namespace

// Returns 1 with the whole file in out, or 0 with out empty.
int ImgJpegWrite(const void* const* levelTable, const uint32_t*, unsigned format, const Coord2u& dims,
                 unsigned levels, TArray<uint8_t>* out) {
    out->SetCount(0);
    if (format != GR_FORMAT_XRGB_8888 || levels != 1 || (!dims.x && !dims.y))
        return 0;
    // Each row is dims.x * 4 bytes and is passed as a signed INT: 0x1FFFFFFF pixels make
    // 0x7FFFFFFC, while one pixel more would turn negative.
    if (!dims.x || !dims.y || dims.x > 0x1FFFFFFF || dims.y > 0x7FFFFFFF)
        return 0;
    if (!GdiplusReady())
        return 0;
    auto createBitmap =
        (CreateBitmapFromScan0Proc)(void*)GetProcAddress(s_gdiplus.module, "GdipCreateBitmapFromScan0");
    auto saveImage = (SaveImageToStreamProc)(void*)GetProcAddress(s_gdiplus.module, "GdipSaveImageToStream");
    auto disposeImage = (DisposeImageProc)(void*)GetProcAddress(s_gdiplus.module, "GdipDisposeImage");
    if (!(createBitmap && saveImage && disposeImage)) {
        AssertFail("createBitmap && saveImage && disposeImage", __FILE__, __LINE__);
        return 0;
    }
    void* bitmap = nullptr;
    // The bitmap refers to the caller's pixels instead of copying them, so the level must stay
    // valid until the bitmap is disposed of.
    if (createBitmap((INT)dims.x, (INT)dims.y, (INT)(dims.x * 4), PIXEL_FORMAT_32BPP_RGB,
                     static_cast<BYTE*>(const_cast<void*>(levelTable[0])), &bitmap) ||
        !bitmap) {
        LogMsg(LOG_SEVERITY_WARNING, "ImgJpeg: no bitmap for %u x %u", dims.x, dims.y);
        return 0;
    }
    // The parameter block holds a pointer to this variable, so it has to live until the save call
    // returns.
    LONG quality = 95;
    GdiplusEncoderParameters params;
    params.count = 1;
    params.parameter[0].guid = ENCODER_QUALITY;
    params.parameter[0].numberOfValues = 1;
    params.parameter[0].type = ENCODER_PARAMETER_LONG;
    params.parameter[0].value = &quality;
    CMemStream stream(out);
    const int status = saveImage(bitmap, &stream, &s_gdiplus.jpegEncoder, &params);
    // Comes before the status check so that both outcomes release the bitmap.
    disposeImage(bitmap);
    if (status) {
        LogMsg(LOG_SEVERITY_WARNING, "ImgJpeg: encoder failed (%d)", status);
        // Drops whatever the encoder had written before it failed.
        out->SetCount(0);
        return 0;
    }
    return 1;
}
