// Trust in program files: access list and content check (Authenticode or a
// configured SHA-256).  Shared by the portal library binding, self-patching
// and the installation tasks.
#include "base/os/win32/ostrust.h"

#include <aclapi.h>
#include <stdint.h>

#include "base/crypt/cptapi.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/str.h"

namespace {

// Builds the access list put on program files and checks a file's content by hash or signature.
// OsTrustBuildProgramAcl supplies the list both for files about to be created and for files
// already open. OsTrustCheckFile tries the configured hash first and then the signature, working
// on the handle the caller holds open. File contents and access lists live in heap blocks that are
// released with MemFree.
const unsigned READ_CHUNK = 0x10000;

// Reads the whole open file from its start into a heap block (MemFree).
uint8_t* ReadWholeFile(HANDLE file, unsigned* bytes) {
    *bytes = 0;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart >= 0x7FFFFFFF)
        return nullptr;
    LARGE_INTEGER zero = {};
    // An earlier read may have moved the file pointer, so it is rewound here; a successful read
    // leaves it at the end of the file.
    if (!SetFilePointerEx(file, zero, nullptr, FILE_BEGIN))
        return nullptr;
    unsigned total = (unsigned)size.QuadPart;
    // An empty file still gets a one-byte block, so a null result can only mean failure to the
    // callers.
    uint8_t* data = (uint8_t*)ALLOC(total ? total : 1, 0);
    unsigned done = 0;
    while (done < total) {
        DWORD want = total - done < READ_CHUNK ? total - done : READ_CHUNK;
        DWORD got = 0;
        // A read of 0 bytes before the total is reached means the file has shrunk; without this
        // test the loop would never end.
        if (!ReadFile(file, data + done, want, &got, nullptr) || !got) {
            MemFree(data);
            return nullptr;
        }
        done += got;
    }
    *bytes = total;
    return data;
}

typedef LONG(WINAPI* WinVerifyTrustFunc)(HWND window, GUID* action, void* data);

// Layouts of the trust provider's records.
struct TrustFileInfo {
    DWORD cbStruct;
    LPCWSTR pcwszFilePath;
    HANDLE hFile;
    GUID* pgKnownSubject;
};
// The provider finds these fields by offset, so their order and widths must not change. pFile
// takes the place of a union whose member dwUnionChoice selects.
struct TrustData {
    DWORD cbStruct;
    void* pPolicyCallbackData;
    void* pSIPClientData;
    DWORD dwUIChoice;
    DWORD fdwRevocationChecks;
    DWORD dwUnionChoice;
    TrustFileInfo* pFile;
    DWORD dwStateAction;
    HANDLE hWVTStateData;
    WCHAR* pwszURLReference;
    DWORD dwProvFlags;
    DWORD dwUIContext;
    void* pSignatureSettings;
};
enum : DWORD {
    TRUST_UI_NONE = 2,
    TRUST_REVOKE_NONE = 0,
    TRUST_CHOICE_FILE = 1,
    TRUST_STATE_VERIFY = 1,
    TRUST_STATE_CLOSE = 2,
    TRUST_CACHE_ONLY_URL_RETRIEVAL = 0x1000,
};

// True when the file carries a valid Authenticode signature; false when it
// does not or the machine cannot check one.
bool HasValidSignature(HANDLE file, const wchar_t* path) {
    HMODULE wintrust = LoadLibraryW(L"wintrust.dll");
    if (!wintrust)
        return false;
    WinVerifyTrustFunc verify = (WinVerifyTrustFunc)(void*)GetProcAddress(wintrust, "WinVerifyTrust");
    // Any nonzero value counts as unsigned, which covers a library without the function.
    LONG result = -1;
    if (verify) {
        GUID action = {0x00AAC56B, 0xCD44, 0x11D0, {0x8C, 0xC2, 0x00, 0xC0, 0x4F, 0xC2, 0x95, 0xEE}};
        TrustFileInfo fileInfo = {};
        fileInfo.cbStruct = sizeof(fileInfo);
        fileInfo.pcwszFilePath = path;
        fileInfo.hFile = file;
        TrustData data = {};
        data.cbStruct = sizeof(data);
        data.dwUIChoice = TRUST_UI_NONE;
        data.fdwRevocationChecks = TRUST_REVOKE_NONE;
        data.dwUnionChoice = TRUST_CHOICE_FILE;
        data.pFile = &fileInfo;
        data.dwStateAction = TRUST_STATE_VERIFY;
        data.dwProvFlags = TRUST_CACHE_ONLY_URL_RETRIEVAL;
        result = verify((HWND)INVALID_HANDLE_VALUE, &action, &data);
        // The verify call leaves its state in data.hWVTStateData. This second call releases it, so
        // it needs the same record and must come before the library is unloaded; its return value
        // is ignored to keep the first result.
        data.dwStateAction = TRUST_STATE_CLOSE;
        verify((HWND)INVALID_HANDLE_VALUE, &action, &data);
    }
    FreeLibrary(wintrust);
    return result == 0;
}

}  // namespace

ACL* OsTrustBuildProgramAcl() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    // The token query writes the SID behind the TOKEN_USER and points User.Sid at it, so this
    // buffer must outlive each use of the user SID below.
    union {
        TOKEN_USER user;
        uint8_t buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } userInfo;
    DWORD needed = 0;
    bool haveUser = GetTokenInformation(token, TokenUser, &userInfo, sizeof(userInfo), &needed) != FALSE;
    CloseHandle(token);
    if (!haveUser)
        return nullptr;

    uint8_t admins[SECURITY_MAX_SID_SIZE], system[SECURITY_MAX_SID_SIZE], world[SECURITY_MAX_SID_SIZE];
    DWORD adminsBytes = sizeof(admins), systemBytes = sizeof(system), worldBytes = sizeof(world);
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &adminsBytes) ||
        !CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &systemBytes) ||
        !CreateWellKnownSid(WinWorldSid, nullptr, world, &worldBytes))
        return nullptr;

    PSID user = userInfo.user.User.Sid;
    // Each ACCESS_ALLOWED_ACE already counts the first 4 bytes of its SID, so the sum is 16 bytes
    // more than needed. With SIDs of 28, 16, 12 and 12 bytes it is 8 + 48 + 68 = 124.
    DWORD aclBytes = sizeof(ACL) + 4 * sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user) + adminsBytes +
                     systemBytes + worldBytes;
    ACL* acl = (ACL*)ALLOC(aclBytes, MEM_FLAG_ZERO);
    // The user, the administrators and the system get full access, while everyone else may only
    // read and execute.
    if (!InitializeAcl(acl, aclBytes, ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, admins) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, system) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, world)) {
        MemFree(acl);
        return nullptr;
    }
    return acl;
}

// The attributes point to the descriptor and the descriptor to the list, so the caller keeps all
// three alive until the file is created, then frees the list. On failure the list is null and the
// attributes ask for default security.
bool OsTrustProgramFileAttributes(SECURITY_ATTRIBUTES* attributes, SECURITY_DESCRIPTOR* descriptor, ACL** acl) {
    *acl = OsTrustBuildProgramAcl();
    // The protected flag keeps entries of the parent directory from being inherited into the list.
    bool secured = *acl && InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                   SetSecurityDescriptorDacl(descriptor, TRUE, *acl, FALSE) &&
                   SetSecurityDescriptorControl(descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    if (!secured && *acl) {
        MemFree(*acl);
        *acl = nullptr;
    }
    attributes->nLength = sizeof(*attributes);
    attributes->lpSecurityDescriptor = secured ? descriptor : nullptr;
    attributes->bInheritHandle = FALSE;
    return secured;
}

// The handle must have been opened with WRITE_DAC. The system copies the list, so it can be freed
// right after the call.
bool OsTrustSetProgramFileAccess(HANDLE file) {
    ACL* acl = OsTrustBuildProgramAcl();
    if (!acl)
        return false;
    bool set = SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                               nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
    MemFree(acl);
    return set;
}

// The buffer must hold OS_TRUST_SHA256_CHARS + 1 characters; it is an empty string on failure.
bool OsTrustHashFile(HANDLE file, wchar_t* hex) {
    hex[0] = 0;
    unsigned bytes;
    uint8_t* data = ReadWholeFile(file, &bytes);
    if (!data)
        return false;
    uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
    bool hashed = CryptHash(CRYPT_ALG_SHA256, digest, bytes, data);
    MemFree(data);
    if (!hashed)
        return false;
    // Each step writes two digits and a terminator that the next step overwrites, so byte 0x0a
    // becomes "0a" and the last terminator ends the string.
    for (unsigned i = 0; i < CRYPT_SHA256_DIGEST_BYTES; ++i)
        StrPrintf(hex + 2 * i, 3, L"%02x", digest[i]);
    return true;
}

bool OsTrustCheckFile(HANDLE file, const wchar_t* path, const wchar_t* sha256Hex) {
    if (file == INVALID_HANDLE_VALUE || !file)
        return false;
    // A match in either letter case accepts the file at once. A different hash, or a file that
    // can't be read, leaves the decision to the signature.
    if (sha256Hex && sha256Hex[0]) {
        wchar_t hex[OS_TRUST_SHA256_CHARS + 1];
        if (OsTrustHashFile(file, hex) && StrCmpI(hex, sha256Hex) == 0)
            return true;
    }
    return HasValidSignature(file, path);
}
