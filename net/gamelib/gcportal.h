// Portal login library binding.  Accounts are authenticated by the maker's
// portal library "RoRevodOrivoz.dll", shipped as a file of the data archive.
// At start-up the client API writes it beside the program when the copy
// there differs, checks the copy's content, loads it, binds its twelve
// exports by name and initializes it; the login calls it through the thin
// callers below and receives its notifications through the procedure it
// registers; at shut-down it is cleaned up, destroyed and unloaded.
//
// A copy is loaded only from the library folder (the program's folder unless
// the setting names another) and only when it carries a valid Authenticode
// signature or its SHA-256 equals the value of the hash setting.
#pragma once
#include <stdint.h>

struct NetAddr;

enum : unsigned {
    PORTAL_ARCHIVE_FILE_ID = 376457,    // the library inside the data archive
    PORTAL_DEFAULT_PORT = 6112,         // PortalInitialize
    PORTAL_DEFAULT_SERVER_PORT = 6600,  // PortalInitializeWithParams
    PORTAL_PARAM_PORT = 52,             // value parameter that overrides both ports
    PORTAL_TOKEN_BYTES = 16,
    PORTAL_USER_ID_BYTES = 16,
    PORTAL_SHA256_CHARS = 64,           // hex digits of the hash setting
};

// Notification codes the library reports.
enum : unsigned {
    PORTAL_NOTIFY_LOGIN = 0,            // portal login done
    PORTAL_NOTIFY_LOGIN_STEP = 1,       // a further login step (value)
    PORTAL_NOTIFY_GAME_TOKEN = 2,       // the game token
    PORTAL_NOTIFY_GAME_ACCOUNTS = 4,    // game accounts listed
};

// Notification record handed to the registered procedure: the status
// (0 = success), three further values, then the part of the code.
struct PortalNotification {
    uint16_t status;
    uint16_t values[3];
    union {
        uint32_t value;                         // PORTAL_NOTIFY_LOGIN_STEP
        uint8_t gameToken[PORTAL_TOKEN_BYTES];  // PORTAL_NOTIFY_GAME_TOKEN
        struct {
            const wchar_t* const* names;        // PORTAL_NOTIFY_GAME_ACCOUNTS
            uint32_t count;
        } accounts;
    };
};

// The library's game-account list record (PortalGetGameAccountList): two
// words of its own, then the names and their count.
struct PortalGameAccountList {
    uint32_t reserved[2];
    const wchar_t* const* names;
    uint32_t count;
};
#if !defined(_WIN64)
static_assert(sizeof(PortalGameAccountList) == 16, "game-account list record is 16 bytes");
#endif

// Notification procedure: (code, the parameter given at registration, record).
typedef void (*PortalNotifyProc)(unsigned code, void* param, const PortalNotification* notification);

// The exports of the library (C calling convention, undecorated names).
extern "C" {
typedef int (*PortalInitializeFunc)(unsigned port);
typedef int (*PortalInitializeWithParamsFunc)(unsigned programId, unsigned reserved,
                                              const NetAddr* server, unsigned port,
                                              const wchar_t* productCode);
typedef void (*PortalStartCleanupFunc)();
typedef void (*PortalDestroyFunc)();
typedef void (*PortalRegisterNotifyFunc)(PortalNotifyProc proc, void* param);
typedef void (*PortalLoginFunc)(const wchar_t* accountName, const wchar_t* password,
                                const wchar_t* languageCode);
typedef void (*PortalLoginSecondaryAuthFunc)(const wchar_t* code, unsigned remember);
typedef const uint8_t* (*PortalGetUserIdFunc)();
typedef void (*PortalListGameAccountsFunc)(const wchar_t* productCode);
typedef void (*PortalRequestGameTokenFunc)(const wchar_t* productCode, const wchar_t* gameAccount);
typedef void (*PortalCancelLoginFunc)();
typedef void (*PortalGetGameAccountListFunc)(PortalGameAccountList* list);
}

// ---- Loading ----------------------------------------------------------------

// Writes the archive's copy of the library into the library folder when the
// copy there differs, checks the folder's copy, loads it, binds the exports
// and initializes it: with PortalInitializeWithParams when server (the text
// of the `portal` switch) is not empty, else with PortalInitialize.
// needsElevation is set when a standard user may not write the folder.
// False when the library is not loaded (the client runs without it).
bool GcPortalLoad(const wchar_t* server, bool* needsElevation);
// PortalDestroy, then unloads the library; nothing when it is not loaded.
void GcPortalUnload();
// True while the library is loaded and bound.
bool GcPortalIsLoaded();
// The path of the library file (folder + "RoRevodOrivoz.dll").
void GcPortalGetLibraryPath(wchar_t* dst, unsigned chars);

// Windows 5.1 and later; below that logs the refusal and returns false.
bool GcPortalCheckWindowsVersion(unsigned major, unsigned minor);
// Makes path hold exactly bytes of data: an identical file is left as it is,
// otherwise the file is (re)written so that only the current user (and the
// administrators) may change it.  On access denied for a user who is not an
// administrator needsElevation is set.  False when the file could not be
// written.
bool GcPortalWriteLibrary(const wchar_t* path, const void* data, unsigned bytes,
                          bool* needsElevation);

// ---- Settings -----------------------------------------------------------------

// The folder the library is written to and loaded from; empty or null: the
// program's folder.
void GcPortalSetLibraryFolder(const wchar_t* folder);
// SHA-256 (64 hex digits) that an unsigned copy must have to be loaded; empty
// or null: only copies with a valid signature are loaded.
void GcPortalSetLibraryHash(const wchar_t* sha256Hex);
// Setting read at load when no hash was set: the expected SHA-256 of an
// unsigned library.
#define PORTAL_HASH_SETTING L"QV_PORTAL_SHA256"

// ---- Thin callers -------------------------------------------------------------
// Each calls the bound export; when the library is not loaded nothing is
// called and the failure value (false or null) is returned.

bool PortalLibStartCleanup();
bool PortalLibRegisterNotify(PortalNotifyProc proc, void* param);
bool PortalLibLogin(const wchar_t* accountName, const wchar_t* password, const wchar_t* languageCode);
bool PortalLibLoginSecondaryAuth(const wchar_t* code, unsigned remember);
const uint8_t* PortalLibGetUserId();
bool PortalLibListGameAccounts(const wchar_t* productCode);
bool PortalLibRequestGameToken(const wchar_t* productCode, const wchar_t* gameAccount);
bool PortalLibCancelLogin();
bool PortalLibGetGameAccountList(PortalGameAccountList* list);
