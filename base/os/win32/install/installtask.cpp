// Installation tasks: the kinds of task (files, folders, shortcuts, registry
// values, the Game Explorer entry) with their run and undo steps, and the
// uninstaller batch that removes a running program after it ends.
//
// Every run step reports failure honestly: a shortcut that was not saved or
// a registry value that was not written is a failed task, so the run falls
// back or rolls back instead of leaving a half-made install behind.
#include "base/os/win32/install/installtask.h"

#include <objbase.h>
#include <intshcut.h>
#include <shlobj.h>
#include <stdio.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osreg.h"
#include "base/os/win32/ospath.h"
#include "base/os/win32/ostrust.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

namespace {

// Builds the steps of an installation as CInstallTask objects, each with a run and an undo.
// Constructors store what both need, so an undo works from the stored path, key or id and requires
// no earlier run of the same object. A failed run of a file, folder, shortcut or registry task
// empties its stored path or key, which turns the later undo into a no-op. The InstallTask
// functions at the end are the way to these classes from outside. If undo cannot delete the
// running program's own file, InstallStartUninstallerBatch hands the job to a batch file.
bool DeletePath(const wchar_t* path) {
    return path[0] && PathDeleteFile(path);
}

// ---- files ---------------------------------------------------------------------

class CWriteFileTask : public CInstallTask {
public:
    // Takes a private copy of the data, so the caller's buffer may go away before run. A size of 0
    // still allocates one byte and writes an empty file.
    CWriteFileTask(unsigned flags, const wchar_t* path, const void* data, unsigned size)
        : CInstallTask(flags), m_size(size) {
        StrCopy(m_path, path, PATH_CHARS);
        m_data = (uint8_t*)ALLOC(size ? size : 1, 0);
        if (size)
            memcpy(m_data, data, size);
    }
    ~CWriteFileTask() override { MemFree(m_data); }
    bool run() override {
        HANDLE file = CreateFileW(m_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD wrote = 0;
        bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, m_data, m_size, &wrote, nullptr) && wrote == m_size;
        // CloseHandle stands first in the expression so that it also runs after a failed write; a
        // failing close counts as a failed task.
        if (file != INVALID_HANDLE_VALUE)
            ok = CloseHandle(file) && ok;
        // With an empty path, undo deletes nothing.
        if (!ok)
            m_path[0] = 0;
        return ok;
    }
    void undo() override { DeletePath(m_path); }

private:
    wchar_t m_path[PATH_CHARS];
    uint8_t* m_data;
    unsigned m_size;
};

// Writes a program file, replacing one that may be in use. Unlike CWriteFileTask it keeps a
// pointer to the data, which must stay valid until run has finished; undo does not touch it.
class CImageFileTask : public CInstallTask {
public:
    CImageFileTask(unsigned flags, const wchar_t* path, const void* data, unsigned size)
        : CInstallTask(flags), m_data(static_cast<const uint8_t*>(data)), m_size(size) {
        StrCopy(m_path, path, PATH_CHARS);
    }
    bool run() override {
        HANDLE file = Open();
        if (file == INVALID_HANDLE_VALUE) {
            // Move the old file aside once and try again.
            for (unsigned n = 0; n < 100; ++n) {
                wchar_t aside[PATH_CHARS];
                StrCopy(aside, m_path, PATH_CHARS);
                wchar_t* ext = PathFindExtension(aside);
                // The name's extension is replaced in place, with the room left after it as the
                // limit: "a.exe" becomes "a.000", then "a.001", up to "a.099".
                StrPrintf(ext, PATH_CHARS - (unsigned)(ext - aside), L".%03u", n);
                // Clears a leftover from an earlier replacement, since MoveFileW does not
                // overwrite. If that leftover is itself in use, both calls fail and the next
                // number is tried.
                DeleteFileW(aside);
                // A running program's file cannot be written but can usually be renamed, which
                // frees its name for the new file.
                if (MoveFileW(m_path, aside))
                    break;
            }
            file = Open();
        }
        bool ok = file != INVALID_HANDLE_VALUE;
        // Goes on after partial writes. A successful call that wrote 0 bytes counts as failure, or
        // the loop would not end.
        for (unsigned done = 0; ok && done < m_size;) {
            DWORD wrote = 0;
            ok = WriteFile(file, m_data + done, m_size - done, &wrote, nullptr) && wrote;
            done += wrote;
        }
        // Open keeps the contents of an existing file, so a shorter image must cut off the old
        // tail: 300 bytes written over 500 would otherwise leave 200 old ones.
        if (ok)
            ok = SetEndOfFile(file) && FlushFileBuffers(file);
        if (file != INVALID_HANDLE_VALUE) {
            // The program-file access list: everyone may run it, only the
            // owner, the administrators and the system may change it.
            if (ok && !OsTrustSetProgramFileAccess(file))
                LogMsg(LOG_SEVERITY_NOTE, "Install: could not restrict access to '%S'", m_path);
            CloseHandle(file);
        }
        // The access list does not affect the result: if it cannot be set, the file is still
        // installed and a note is logged.
        if (!ok)
            m_path[0] = 0;
        return ok;
    }
    void undo() override {
        // An empty path means run failed, and a successful deletion leaves nothing more to do.
        if (!m_path[0] || DeletePath(m_path))
            return;
        wchar_t self[PATH_CHARS];
        PathGetProgramFile(self, PATH_CHARS);
        // The file of the running program cannot be deleted from within. Only in that case does
        // the batch take over; another undeletable file stays.
        if (StrCmpI(self, m_path) == 0)
            InstallStartUninstallerBatch(m_path);
    }

private:
    HANDLE Open() {
        ACL* acl = nullptr;
        SECURITY_DESCRIPTOR descriptor;
        SECURITY_ATTRIBUTES attributes;
        // The attributes refer to descriptor and acl, so both must last until the last CreateFileW
        // below; acl is freed after that.
        OsTrustProgramFileAttributes(&attributes, &descriptor, &acl);
        // The attributes take effect only when the file is created. For an existing file, run sets
        // the access list through the handle, and that is what WRITE_DAC is for.
        HANDLE file = CreateFileW(m_path, GENERIC_WRITE | WRITE_DAC, 0, &attributes, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // Without the right to change the access list, the contents can perhaps still be written;
        // run then logs a note if the list cannot be set.
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
            file = CreateFileW(m_path, GENERIC_WRITE, 0, &attributes, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (acl)
            MemFree(acl);
        return file;
    }

    wchar_t m_path[PATH_CHARS];
    const uint8_t* m_data;
    unsigned m_size;
};

// Creates a folder with its missing parents. With keep set, undo leaves it alone.
class CFolderTask : public CInstallTask {
public:
    CFolderTask(unsigned flags, const wchar_t* path, bool keep) : CInstallTask(flags), m_keep(keep) {
        StrCopy(m_path, path, PATH_CHARS);
    }
    bool run() override {
        unsigned result = PathCreateDirectory(m_path, PATH_CREATE_PARENTS);
        // A folder that is already there counts as success, so undo will try to remove that one as
        // well.
        if (result != PATH_CREATE_OK && result != PATH_CREATE_EXISTS) {
            m_path[0] = 0;
            return false;
        }
        return true;
    }
    void undo() override {
        if (m_keep || !m_path[0])
            return;
        // A file deleted just before may still be held open elsewhere for a
        // moment (the system removes it when the last handle closes), and
        // the folder cannot go before it: try again for a short while.
        for (unsigned tries = 0; tries < FOLDER_UNDO_TRIES; ++tries) {
            PathRemoveDirectoryTree(m_path, PATH_REMOVE_PARENTS);
            // Success is judged by whether the folder is gone, not by the return value of the
            // removal.
            if (GetFileAttributesW(m_path) == INVALID_FILE_ATTRIBUTES)
                return;
            Sleep(FOLDER_UNDO_WAIT_MS);
        }
        LogMsg(LOG_SEVERITY_WARNING, "Install: folder '%S' could not be removed", m_path);
    }

private:
    // 40 tries at 50 ms each make undo wait about 2 seconds at most before it logs a warning.
    enum : unsigned { FOLDER_UNDO_TRIES = 40, FOLDER_UNDO_WAIT_MS = 50 };
    wchar_t m_path[PATH_CHARS];
    bool m_keep;
};

// Work for the undo alone: run succeeds without doing anything, and undo deletes the files that
// match the pattern at that time, whoever wrote them.
class CDeleteFilesTask : public CInstallTask {
public:
    CDeleteFilesTask(unsigned flags, const wchar_t* pattern) : CInstallTask(flags) {
        StrCopy(m_pattern, pattern, PATH_CHARS);
    }
    bool run() override { return true; }
    void undo() override {
        TArray<PathFindEntry> found;
        PathFindFiles(&found, m_pattern, PATH_FIND_FILES);
        for (unsigned i = 0; i < found.Count(); ++i)
            PathDeleteFile(found[i].path);
    }

private:
    wchar_t m_pattern[PATH_CHARS];
};

// ---- shortcuts -----------------------------------------------------------------

void Narrow(const wchar_t* text, char* out, unsigned bytes) {
    // Null is treated as empty text. Text that does not fit makes the conversion return 0, and the
    // result is then empty instead of cut off.
    if (!WideCharToMultiByte(CP_ACP, 0, text ? text : L"", -1, out, (int)bytes, nullptr, nullptr))
        out[0] = 0;
}

// Base of the shortcut tasks. COM is initialized in the constructor and stays so for the object's
// lifetime, so a task must be destroyed on the thread that created it.
class CComTask : public CInstallTask {
public:
    explicit CComTask(unsigned flags) : CInstallTask(flags) { m_com = SUCCEEDED(CoInitialize(nullptr)); }
    ~CComTask() override {
        if (m_com)
            CoUninitialize();
    }

protected:
    // Has to be called from the derived constructor: nothing else fills m_link, and undo deletes
    // whatever path it holds.
    void SetLink(const wchar_t* folder, const wchar_t* name, const wchar_t* ext) {
        StrPrintf(m_link, PATH_CHARS, L"%s\\%s%s", folder, name, ext);
    }
    // Saves through the object's IPersistFile; false when that fails.
    bool Save(IUnknown* object) {
        IPersistFile* file = nullptr;
        bool saved = false;
        if (SUCCEEDED(object->QueryInterface(IID_IPersistFile, (void**)&file))) {
            saved = SUCCEEDED(file->Save(m_link, TRUE));
            file->Release();
        }
        return saved;
    }
    // Remembers whether the constructor's CoInitialize succeeded, since only then is a
    // CoUninitialize due.
    bool m_com;
    wchar_t m_link[PATH_CHARS];
};

// Goes through the narrow shell link interface, so target and arguments are converted to the ANSI
// code page first. Characters missing from that page do not survive.
class CShortcutTask : public CComTask {
public:
    CShortcutTask(unsigned flags, const wchar_t* folder, const wchar_t* name, const wchar_t* target,
                  const wchar_t* arguments)
        : CComTask(flags) {
        SetLink(folder, name, L".lnk");
        StrCopy(m_target, target, PATH_CHARS);
        StrCopy(m_arguments, arguments ? arguments : L"", PATH_CHARS);
    }
    bool run() override {
        IShellLinkA* link = nullptr;
        bool ok = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                             (void**)&link));
        if (ok) {
            // Room for two bytes per character, as double-byte code pages need.
            char text[PATH_CHARS * 2];
            Narrow(m_target, text, sizeof(text));
            ok = SUCCEEDED(link->SetPath(text));
            // Each step runs only if the one before it worked; empty arguments are not set at all.
            if (ok && m_arguments[0]) {
                Narrow(m_arguments, text, sizeof(text));
                ok = SUCCEEDED(link->SetArguments(text));
            }
            ok = ok && Save(link);
            link->Release();
        }
        if (!ok) {
            LogMsg(LOG_SEVERITY_WARNING, "Install: shortcut '%S' not saved", m_link);
            // Undo must not delete a link that this task did not save.
            m_link[0] = 0;
            return false;
        }
        // Tells the shell that the folder containing the link has changed, so open views refresh.
        // The folder is the link's path cut at its last backslash, and the flag keeps the call
        // from waiting for the receivers.
        if (flags() & INSTALL_NOTIFY) {
            char folder[PATH_CHARS * 2];
            Narrow(m_link, folder, sizeof(folder));
            if (char* slash = strrchr(folder, '\\'))
                *slash = 0;
            SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA | SHCNF_FLUSHNOWAIT, folder, nullptr);
        }
        return true;
    }
    void undo() override { DeletePath(m_link); }

private:
    wchar_t m_target[PATH_CHARS];
    wchar_t m_arguments[PATH_CHARS];
};

class CInternetShortcutTask : public CComTask {
public:
    CInternetShortcutTask(unsigned flags, const wchar_t* folder, const wchar_t* name, const char* url)
        : CComTask(flags) {
        SetLink(folder, name, L".url");
        StrCopyA(m_url, url ? url : "", sizeof(m_url));
    }
    bool run() override {
        IUniformResourceLocatorA* locator = nullptr;
        bool ok = SUCCEEDED(CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IUniformResourceLocatorA, (void**)&locator));
        if (ok) {
            // The address has to be in the object before Save writes it to the .url file. If
            // SetURL fails, nothing is saved.
            ok = SUCCEEDED(locator->SetURL(m_url, 0)) && Save(locator);
            locator->Release();
        }
        if (!ok) {
            LogMsg(LOG_SEVERITY_WARNING, "Install: internet shortcut '%S' not saved", m_link);
            m_link[0] = 0;
        }
        return ok;
    }
    void undo() override { DeletePath(m_link); }

private:
    char m_url[1024];
};

// ---- registry --------------------------------------------------------------------

class CRegTask : public CInstallTask {
public:
    // Shared logic for registry values: derived classes supply Write. A null value name is stored
    // as empty and means that the task is about the key alone.
    CRegTask(unsigned flags, HKEY root, const wchar_t* key, const wchar_t* value)
        : CInstallTask(flags), m_root(root) {
        StrCopy(m_key, key, PATH_CHARS);
        StrCopy(m_value, value ? value : L"", PATH_CHARS);
    }
    bool run() override {
        HKEY key = OsRegKeyCreate(m_root, m_key, KEY_ALL_ACCESS);
        // Without a value name the created key is the whole job and Write is not called.
        bool ok = key != nullptr && (!m_value[0] || Write(key));
        OsRegKeyClose(key);
        // Marks the task as not done, so undo leaves the registry untouched.
        if (!ok)
            m_key[0] = 0;
        return ok;
    }
    void undo() override {
        if (!m_key[0])
            return;
        // The value is deleted before its key, and the handle is closed before OsRegKeyDelete
        // runs.
        if (m_value[0]) {
            HKEY key = OsRegKeyOpen(m_root, m_key, KEY_ALL_ACCESS);
            OsRegValueDelete(key, m_value);
            OsRegKeyClose(key);
        }
        OsRegKeyDelete(m_root, m_key);
    }

protected:
    // Called by run with an open key and a non-empty m_value. The key stays run's to close, and
    // false makes the task fail.
    virtual bool Write(HKEY key) = 0;
    HKEY m_root;
    wchar_t m_key[PATH_CHARS];
    wchar_t m_value[PATH_CHARS];
};

class CRegStringTask : public CRegTask {
public:
    CRegStringTask(unsigned flags, HKEY root, const wchar_t* key, const wchar_t* value, const wchar_t* text)
        : CRegTask(flags, root, key, value) {
        StrCopy(m_text, text ? text : L"", PATH_CHARS * 2);
    }

protected:
    bool Write(HKEY key) override { return OsRegValueWriteString(key, m_value, m_text); }
    // Twice the length of a path, which leaves room for a path with arguments.
    wchar_t m_text[PATH_CHARS * 2];
};

class CRegDwordTask : public CRegTask {
public:
    CRegDwordTask(unsigned flags, HKEY root, const wchar_t* key, const wchar_t* value, DWORD data)
        : CRegTask(flags, root, key, value), m_data(data) {}

protected:
    bool Write(HKEY key) override { return OsRegValueWriteDword(key, m_value, m_data); }
    DWORD m_data;
};

// ---- Game Explorer -----------------------------------------------------------------

// The Game Explorer's published interface (only RemoveGame is called).
struct IGameExplorerRemove : public IUnknown {
    // The order of these methods is the interface's binary layout and must not change. IUnknown
    // takes slots 0 to 2, AddGame slot 3 and RemoveGame slot 4, so the methods that are not called
    // still hold their places.
    virtual HRESULT STDMETHODCALLTYPE AddGame(BSTR binaryPath, BSTR installDirectory, int scope, GUID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveGame(GUID id) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateGame(GUID id) = 0;
    virtual HRESULT STDMETHODCALLTYPE VerifyAccess(BSTR gdfBinaryPath, BOOL* hasAccess) = 0;
};
const CLSID CLSID_GAME_EXPLORER = {0x9A5EA990, 0x3034, 0x4D6F, {0x91, 0x28, 0x01, 0xF3, 0xC6, 0x10, 0x22, 0xBC}};
const IID IID_GAME_EXPLORER = {0xE7B2FB72, 0xD728, 0x49B3, {0xA5, 0xF2, 0x18, 0xEB, 0xF5, 0xF1, 0x34, 0x9E}};

// Removes the game's entry on undo; run adds nothing.
class CGameExplorerTask : public CInstallTask {
public:
    CGameExplorerTask(unsigned flags, const GUID& id) : CInstallTask(flags), m_id(id) {}
    bool run() override { return true; }
    void undo() override {
        bool com = SUCCEEDED(CoInitialize(nullptr));
        IGameExplorerRemove* explorer = nullptr;
        // Where the Game Explorer is not available the creation fails and undo ends quietly.
        if (SUCCEEDED(CoCreateInstance(CLSID_GAME_EXPLORER, nullptr, CLSCTX_INPROC_SERVER, IID_GAME_EXPLORER,
                                       (void**)&explorer))) {
            explorer->RemoveGame(m_id);
            explorer->Release();
        }
        if (com)
            CoUninitialize();
    }

private:
    GUID m_id;
};

// A path for a batch file line: narrow, every '%' doubled so that the
// command processor reads it literally.
void BatchPath(const wchar_t* path, char* out, unsigned bytes) {
    char narrow[PATH_CHARS * 2];
    Narrow(path, narrow, sizeof(narrow));
    unsigned o = 0;
    // Keeps room for a doubled '%' and the terminator: with 5 bytes the last pass starts at o = 2
    // and the terminator lands at index 4 at most. "C:\50%\a" becomes "C:\50%%\a"; longer text is
    // cut.
    for (const char* p = narrow; *p && o + 2 < bytes; ++p) {
        out[o++] = *p;
        if (*p == '%')
            out[o++] = '%';
    }
    out[o] = 0;
}

}  // namespace

// Returns a new task that holds its own copy of data.
CInstallTask* InstallTaskWriteFile(unsigned flags, const wchar_t* path, const void* data, unsigned size) {
    return new CWriteFileTask(flags, path, data, size);
}
// Returns a new task that refers to data without copying it, so data must remain valid until the
// task has run.
CInstallTask* InstallTaskImageFile(unsigned flags, const wchar_t* path, const void* data, unsigned size) {
    return new CImageFileTask(flags, path, data, size);
}
CInstallTask* InstallTaskFolder(unsigned flags, const wchar_t* path, bool keep) {
    return new CFolderTask(flags, path, keep);
}
// The pattern is evaluated at undo, not when the task is made or run.
CInstallTask* InstallTaskDeleteFiles(unsigned flags, const wchar_t* pattern) {
    return new CDeleteFilesTask(flags, pattern);
}
CInstallTask* InstallTaskShortcut(unsigned flags, const wchar_t* folder, const wchar_t* name, const wchar_t* target,
                                  const wchar_t* arguments) {
    return new CShortcutTask(flags, folder, name, target, arguments);
}
CInstallTask* InstallTaskInternetShortcut(unsigned flags, const wchar_t* folder, const wchar_t* name,
                                          const char* url) {
    return new CInternetShortcutTask(flags, folder, name, url);
}
CInstallTask* InstallTaskRegString(unsigned flags, HKEY root, const wchar_t* key, const wchar_t* value,
                                   const wchar_t* text) {
    return new CRegStringTask(flags, root, key, value, text);
}
CInstallTask* InstallTaskRegDword(unsigned flags, HKEY root, const wchar_t* key, const wchar_t* value, DWORD data) {
    return new CRegDwordTask(flags, root, key, value, data);
}
CInstallTask* InstallTaskGameExplorer(unsigned flags, const GUID& gameId) {
    return new CGameExplorerTask(flags, gameId);
}

// Starts a hidden batch that deletes programPath, its folder and then itself. True means the batch
// was started, not that anything is gone yet: it keeps trying until the file can be deleted, so
// the program should end soon afterwards.
bool InstallStartUninstallerBatch(const wchar_t* programPath) {
    wchar_t temp[PATH_CHARS];
    PathGetTempDir(temp, PATH_CHARS);
    unsigned length = StrLen(temp);
    if (length && (temp[length - 1] == L'\\' || temp[length - 1] == L'/'))
        temp[--length] = 0;

    // A name of our own, created exclusively: never a file someone else
    // prepared under the expected name.
    wchar_t batch[PATH_CHARS];
    HANDLE file = INVALID_HANDLE_VALUE;
    // The first name tried is "_uninqv$.bat", then "_uninqv$1.bat" and so on up to 99.
    for (unsigned n = 0; n < 100 && file == INVALID_HANDLE_VALUE; ++n) {
        if (n)
            StrPrintf(batch, PATH_CHARS, L"%s\\_uninqv$%u.bat", temp, n);
        else
            StrPrintf(batch, PATH_CHARS, L"%s\\_uninqv$.bat", temp);
        file = CreateFileW(batch, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another number; with other errors, such as a folder
        // that cannot be written, the next name would fail too.
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        LogMsg(LOG_SEVERITY_WARNING, "Install: cannot create the uninstaller batch [%u]", (unsigned)GetLastError());
        return false;
    }
    wchar_t folder[PATH_CHARS];
    // Folder of the program without the trailing backslash, for the rmdir line.
    StrCopy(folder, programPath, PATH_CHARS);
    *PathFindFilename(folder) = 0;
    unsigned folderLength = StrLen(folder);
    if (folderLength && folder[folderLength - 1] == L'\\')
        folder[folderLength - 1] = 0;
    // Four bytes per character: two for a double-byte code page, doubled again for '%' signs.
    char program[PATH_CHARS * 4], folderText[PATH_CHARS * 4], batchText[PATH_CHARS * 4];
    BatchPath(programPath, program, sizeof(program));
    BatchPath(folder, folderText, sizeof(folderText));
    BatchPath(batch, batchText, sizeof(batchText));
    char text[PATH_CHARS * 20];
    // Loops on del while the program still holds its file. The rmdir has no switch for contents,
    // so it removes the folder only if it is empty, and the last line deletes the batch itself.
    int bytes = snprintf(text, sizeof(text), ":l\r\ndel \"%s\"\r\nif exist \"%s\" goto l\r\nrmdir \"%s\"\r\ndel \"%s\"\r\n",
                         program, program, folderText, batchText);
    DWORD wrote = 0;
    // A script that did not fit or was written in part must not run, so the length is checked
    // against the buffer and against the bytes written.
    bool written = bytes > 0 && (size_t)bytes < sizeof(text) && WriteFile(file, text, (DWORD)bytes, &wrote, nullptr) &&
                   wrote == (DWORD)bytes;
    // The file was opened without sharing; the command processor could not read it while this
    // handle is open.
    CloseHandle(file);
    if (!written) {
        DeleteFileW(batch);
        return false;
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // SEE_MASK_NOCLOSEPROCESS is what returns the process handle used below, and it makes closing
    // that handle our duty.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_UNICODE | SEE_MASK_NO_CONSOLE;
    info.lpVerb = L"open";
    info.lpFile = batch;
    info.lpDirectory = temp;
    info.nShow = SW_HIDE;
    if (!OsShellExecuteEx(&info))
        return false;
    // A successful start may come without a process handle.
    if (info.hProcess) {
        // The batch repeats without a pause until the program has ended; idle priority keeps that
        // from slowing down the rest of the system.
        SetPriorityClass(info.hProcess, IDLE_PRIORITY_CLASS);
        CloseHandle(info.hProcess);
    }
    return true;
}
