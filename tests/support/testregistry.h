// The registry roots of this test process redirected to a scratch key.
//
// Every program of a test run shares one Wine prefix, and with it the
// machine's and the user's registry: a test that installs, or reads what an
// installation recorded, redirects HKEY_CURRENT_USER (and, unless it needs
// the machine's own, HKEY_LOCAL_MACHINE) below a key named after the test
// and the process, which is removed again when the redirection ends.
#pragma once

#include <windows.h>

#include <string>

class RegistryRedirect {
public:
    // `allUsersReadOnly`: the redirected all-users root is volatile, so the
    // registry refuses every lasting key below it, as it refuses a user
    // without write access.  `allUsers` false keeps the machine's own root.
    explicit RegistryRedirect(const wchar_t* name, bool allUsersReadOnly = false, bool allUsers = true);
    ~RegistryRedirect();
    RegistryRedirect(const RegistryRedirect&) = delete;
    RegistryRedirect& operator=(const RegistryRedirect&) = delete;

private:
    bool m_allUsers;
    std::wstring m_base;
    HKEY m_machine = nullptr;
    HKEY m_user = nullptr;
};
