#include "support/testregistry.h"

RegistryRedirect::RegistryRedirect(const wchar_t* name, bool allUsersReadOnly, bool allUsers) : m_allUsers(allUsers) {
    m_base = std::wstring(L"Software\\QvTests\\") + name + std::to_wstring(GetCurrentProcessId());
    RegDeleteTreeW(HKEY_CURRENT_USER, m_base.c_str());      // left by a killed run
    RegCreateKeyExW(HKEY_CURRENT_USER, (m_base + L"\\HKLM").c_str(), 0, nullptr,
                    allUsersReadOnly ? REG_OPTION_VOLATILE : 0, KEY_ALL_ACCESS, nullptr, &m_machine, nullptr);
    RegCreateKeyExW(HKEY_CURRENT_USER, (m_base + L"\\HKCU").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_user,
                    nullptr);
    if (m_allUsers)
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_machine);
    RegOverridePredefKey(HKEY_CURRENT_USER, m_user);
}

RegistryRedirect::~RegistryRedirect() {
    if (m_allUsers)
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(m_machine);
    RegCloseKey(m_user);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_base.c_str());
}
