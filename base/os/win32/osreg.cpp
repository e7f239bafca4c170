// Registry access with the wide-or-narrow choice of the platform layer.
#include "base/os/win32/osreg.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"

// Wraps the registry calls of Windows so that callers pass UTF-16 text on either system family. A
// flag set during static initialization picks the branch: when it is set, names and strings pass
// through NarrowName to the A functions, otherwise they go straight to the W functions. Opening
// and creating share one helper. Both typed readers fetch their data through ReadValue, which
// returns a heap block that they check for type, copy from and free. A key opened here belongs to
// the caller until it goes to OsRegKeyClose.
unsigned g_osRegWin9x;

namespace {

struct RegWin9xInit {
    // The top bit of the version word is set on the Windows 9x family and clear on the NT family.
    // As a static object this runs before main, so the flag needs no explicit setup call.
    RegWin9xInit() { g_osRegWin9x = (GetVersion() & 0x80000000u) ? 1 : 0; }
} s_regWin9xInit;

// A narrow copy of a name (system code page) that frees itself.
class NarrowName {
public:
    explicit NarrowName(const wchar_t* text) {
        if (!text)
            return;
        // With a source length of -1 the count includes the terminator, so "abc" gives 4 for a
        // single-byte code page, and an empty name still gets a block of 1 byte.
        int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (bytes <= 0)
            return;
        m_text = (char*)ALLOC((size_t)bytes, 0);
        if (m_text && !WideCharToMultiByte(CP_ACP, 0, text, -1, m_text, bytes, nullptr, nullptr))
            m_text[0] = 0;
    }
    ~NarrowName() {
        if (m_text)
            FREE(m_text);
    }
    // A copied object would hold the same m_text, and both destructors would free it.
    NarrowName(const NarrowName&) = delete;
    NarrowName& operator=(const NarrowName&) = delete;
    // Null for a null name (the key's default value) or a failed conversion.
    const char* Get() const { return m_text; }
    // Tells a null name, which is valid and selects the default value, from a name that has no
    // narrow copy. Callers must test this before using Get(), or a failed name would address the
    // default value.
    bool Failed(const wchar_t* original) const { return original && !m_text; }

private:
    char* m_text = nullptr;
};

HKEY OpenOrCreate(HKEY root, const wchar_t* subKey, REGSAM access, bool create) {
    ASSERT_MSG(root, "key");
    ASSERT_MSG(subKey, "keyName");
    if (!root || !subKey)
        return nullptr;
    HKEY key = nullptr;
    LONG result;
    if (g_osRegWin9x) {
        NarrowName name(subKey);
        if (name.Failed(subKey))
            return nullptr;
        // Both calls yield a key that the caller must close. Creating also opens a key that
        // already exists, so success does not show that the key is new.
        result = create ? RegCreateKeyExA(root, name.Get(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          access, nullptr, &key, nullptr)
                        : RegOpenKeyExA(root, name.Get(), 0, access, &key);
    } else {
        result = create ? RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          access, nullptr, &key, nullptr)
                        : RegOpenKeyExW(root, subKey, 0, access, &key);
    }
    return result == ERROR_SUCCESS ? key : nullptr;
}

// Reads a value of any type into a heap block (with two zero bytes after
// the data); null when missing.
void* ReadValue(HKEY key, const wchar_t* value, DWORD* type, DWORD* bytes) {
    *type = REG_NONE;
    *bytes = 0;
    // On the wide branch the object gets null and allocates nothing.
    NarrowName narrow(g_osRegWin9x ? value : nullptr);
    if (g_osRegWin9x && narrow.Failed(value))
        return nullptr;
    // The size query and the read are separate calls, so another process can enlarge the value in
    // between. The read then reports ERROR_MORE_DATA and the loop asks for the size again, at most
    // four times in all.
    for (unsigned attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        LONG result = g_osRegWin9x
                          ? RegQueryValueExA(key, narrow.Get(), nullptr, type, nullptr, &size)
                          : RegQueryValueExW(key, value, nullptr, type, nullptr, &size);
        if (result != ERROR_SUCCESS)
            return nullptr;
        // The registry may hold text stored without a terminator. For L"abc" stored as 6 bytes the
        // block has 8, and the zeroed last two end the string for the readers.
        uint8_t* block = (uint8_t*)ALLOC(size + 2, MEM_FLAG_ZERO);
        if (!block)
            return nullptr;
        // The call takes the capacity in got and replaces it with the bytes read. The capacity is
        // given without the two spare bytes, so those stay zero.
        DWORD got = size;
        result = g_osRegWin9x ? RegQueryValueExA(key, narrow.Get(), nullptr, type, block, &got)
                              : RegQueryValueExW(key, value, nullptr, type, block, &got);
        if (result == ERROR_SUCCESS) {
            *bytes = got;
            // The caller owns the block and must FREE it.
            return block;
        }
        FREE(block);
        if (result != ERROR_MORE_DATA)    // else the value grew meanwhile: again
            return nullptr;
    }
    return nullptr;
}

}  // namespace

HKEY OsRegKeyOpen(HKEY root, const wchar_t* subKey, REGSAM access) {
    return OpenOrCreate(root, subKey, access, false);
}

HKEY OsRegKeyCreate(HKEY root, const wchar_t* subKey, REGSAM access) {
    return OpenOrCreate(root, subKey, access, true);
}

void OsRegKeyClose(HKEY key) {
    if (key)
        RegCloseKey(key);
}

bool OsRegKeyDelete(HKEY root, const wchar_t* subKey) {
    ASSERT_MSG(subKey, "keyName");
    if (!root || !subKey)
        return false;
    if (g_osRegWin9x) {
        NarrowName name(subKey);
        return !name.Failed(subKey) && RegDeleteKeyA(root, name.Get()) == ERROR_SUCCESS;
    }
    return RegDeleteKeyW(root, subKey) == ERROR_SUCCESS;
}

bool OsRegValueDelete(HKEY key, const wchar_t* value) {
    ASSERT_MSG(value, "value");
    if (!key || !value)
        return false;
    if (g_osRegWin9x) {
        NarrowName name(value);
        return !name.Failed(value) && RegDeleteValueA(key, name.Get()) == ERROR_SUCCESS;
    }
    return RegDeleteValueW(key, value) == ERROR_SUCCESS;
}

void OsRegValueReadString(HKEY key, const wchar_t* value, unsigned chars, wchar_t* string) {
    ASSERT_MSG(value, "value");
    ASSERT_MSG(chars, "chars");
    ASSERT_MSG(string, "string");
    if (!string || !chars)
        return;
    // The output is emptied before any step that can fail, so each later early return leaves a
    // valid empty string.
    string[0] = 0;
    if (!key || !value)
        return;
    DWORD type, bytes;
    void* data = ReadValue(key, value, &type, &bytes);
    if (!data)
        return;
    // Only REG_SZ is accepted; a REG_EXPAND_SZ value leaves the output empty.
    if (type == REG_SZ) {
        if (g_osRegWin9x) {
            // Converted as a whole, then cut.
            int need = MultiByteToWideChar(CP_ACP, 0, (const char*)data, -1, nullptr, 0);
            wchar_t* wide = need > 0 ? (wchar_t*)ALLOC((size_t)need * sizeof(wchar_t), 0) : nullptr;
            if (wide && MultiByteToWideChar(CP_ACP, 0, (const char*)data, -1, wide, need) > 0) {
                wcsncpy(string, wide, chars - 1);
                // wcsncpy writes no terminator when it cuts the text. With chars 4, "hello" gives
                // three copied characters and this zero: "hel".
                string[chars - 1] = 0;
            }
            if (wide)
                FREE(wide);
        } else {
            // The block ends in zero bytes even when the stored text does not.
            wcsncpy(string, (const wchar_t*)data, chars - 1);
            string[chars - 1] = 0;
        }
    }
    FREE(data);
}

bool OsRegValueReadDword(HKEY key, const wchar_t* value, DWORD* result) {
    ASSERT_MSG(value, "value");
    ASSERT_MSG(result, "result");
    if (!result)
        return false;
    *result = 0;
    if (!key || !value)
        return false;
    DWORD type, bytes;
    void* data = ReadValue(key, value, &type, &bytes);
    if (!data)
        return false;
    // The length is tested as well as the type, because the registry does not force a REG_DWORD
    // value to hold four bytes.
    bool ok = type == REG_DWORD && bytes == sizeof(DWORD);
    if (ok)
        memcpy(result, data, sizeof(DWORD));
    FREE(data);
    return ok;
}

bool OsRegValueWriteString(HKEY key, const wchar_t* value, const wchar_t* string) {
    ASSERT_MSG(value, "value");
    ASSERT_MSG(string, "string");
    if (!key || !value || !string)
        return false;
    if (g_osRegWin9x) {
        NarrowName name(value), text(string);
        if (name.Failed(value) || text.Failed(string))
            return false;
        return RegSetValueExA(key, name.Get(), 0, REG_SZ, (const BYTE*)text.Get(),
                              (DWORD)strlen(text.Get()) + 1) == ERROR_SUCCESS;
    }
    // The size is in bytes and counts the terminator: L"abc" is stored as (3 + 1) * 2 = 8 bytes,
    // while the narrow branch stores 4.
    return RegSetValueExW(key, value, 0, REG_SZ, (const BYTE*)string,
                          (DWORD)((wcslen(string) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool OsRegValueWriteDword(HKEY key, const wchar_t* value, DWORD data) {
    ASSERT_MSG(value, "value");
    if (!key || !value)
        return false;
    if (g_osRegWin9x) {
        NarrowName name(value);
        return !name.Failed(value) && RegSetValueExA(key, name.Get(), 0, REG_DWORD,
                                                     (const BYTE*)&data,
                                                     sizeof(data)) == ERROR_SUCCESS;
    }
    return RegSetValueExW(key, value, 0, REG_DWORD, (const BYTE*)&data, sizeof(data)) ==
           ERROR_SUCCESS;
}

void OsRegGetProgramString(const wchar_t* programName, const wchar_t* valueName, wchar_t* dest,
                           unsigned chars) {
    ASSERT_MSG(programName, "programName");
    ASSERT_MSG(valueName, "valueName");
    ASSERT_MSG(dest, "dest");
    ASSERT_MSG(chars, "chars");
    if (!dest || !chars)
        return;
    dest[0] = 0;
    if (!programName || !valueName)
        return;
    wchar_t path[MAX_PATH];
    int length = _snwprintf(path, MAX_PATH, L"Software\\%s", programName);
    // _snwprintf returns a negative number when the text is cut and adds no terminator when it
    // fills the buffer exactly. "Software\" takes 9 characters, so a program name of up to 250
    // passes (259 in all).
    if (length < 0 || length >= MAX_PATH)
        return;
    HKEY key = OsRegKeyOpen(HKEY_LOCAL_MACHINE, path, KEY_READ);
    if (!key)
        key = OsRegKeyOpen(HKEY_CURRENT_USER, path, KEY_READ);
    if (!key)
        return;
    // The choice of root is already made: a value missing from an opened local-machine key gives
    // an empty string, without a look at the current user.
    OsRegValueReadString(key, valueName, chars, dest);
    OsRegKeyClose(key);
}
