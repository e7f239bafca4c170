// Installation tasks: administrator rights.
#include "base/os/win32/install/osinstall.h"

#include <windows.h>

#include "base/rtl/log.h"

namespace {

typedef BOOL(WINAPI* CheckTokenMembershipFunc)(HANDLE token, PSID sid, PBOOL isMember);

}  // namespace

bool OsIsAdmin() {
    DWORD version = GetVersion();
    if ((version & 0xFF) <= 5)
        return true;

    HMODULE advapi = LoadLibraryW(L"Advapi32.dll");
    if (!advapi)
        advapi = LoadLibraryW(L"Advapi.dll");
    if (!advapi)
        return true;
    CheckTokenMembershipFunc checkMembership =
        (CheckTokenMembershipFunc)(void*)GetProcAddress(advapi, "CheckTokenMembership");
    if (!checkMembership) {
        FreeLibrary(advapi);
        return true;
    }

    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID adminGroup = nullptr;
    BOOL member = FALSE;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &adminGroup)) {
        LogMsg(LOG_SEVERITY_WARNING, "AllocateAndInitializeSid failed: %#x", (unsigned)GetLastError());
    } else {
        if (!checkMembership(nullptr, adminGroup, &member)) {
            LogMsg(LOG_SEVERITY_WARNING, "Failed to check if member of the Administrators group: %#x",
                   (unsigned)GetLastError());
            member = FALSE;
        }
        FreeSid(adminGroup);
    }
    FreeLibrary(advapi);
    return member != FALSE;
}
