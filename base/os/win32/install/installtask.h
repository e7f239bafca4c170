// Installation tasks: the task kinds that InstallBuildTasks puts in a list.
#pragma once
#include "base/os/win32/install/osinstall.h"

CInstallTask* InstallTaskWriteFile(unsigned flags, const wchar_t* path, const void* data, unsigned size);
CInstallTask* InstallTaskImageFile(unsigned flags, const wchar_t* path, const void* data, unsigned size);
CInstallTask* InstallTaskFolder(unsigned flags, const wchar_t* path, bool keep);
CInstallTask* InstallTaskDeleteFiles(unsigned flags, const wchar_t* pattern);
CInstallTask* InstallTaskShortcut(unsigned flags, const wchar_t* folder, const wchar_t* name, const wchar_t* target,
                                  const wchar_t* arguments);
CInstallTask* InstallTaskInternetShortcut(unsigned flags, const wchar_t* folder, const wchar_t* name,
                                          const char* url);
CInstallTask* InstallTaskRegString(unsigned flags, HKEY root, const wchar_t* key, const wchar_t* value,
                                   const wchar_t* text);
CInstallTask* InstallTaskRegDword(unsigned flags, HKEY root, const wchar_t* key, const wchar_t* value, DWORD data);
CInstallTask* InstallTaskGameExplorer(unsigned flags, const GUID& gameId);

// Writes and starts the uninstaller batch that deletes the running program
// once it has ended.  False when the batch could not be made or started.
bool InstallStartUninstallerBatch(const wchar_t* programPath);
