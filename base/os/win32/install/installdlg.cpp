// Installation tasks: the install-folder dialog (resource 102) with its
// shell folder tree, and the checks of a chosen folder.
//
// The tree starts with the desktop's children; a folder's sub-folders are
// enumerated when it is first expanded.  Every item keeps its absolute item
// list, released when the dialog is destroyed.  Choosing an item puts its
// path and the game's name into the edit field; OK accepts the edit's text
// only after InstallCheckFolder has created it, proved it writable and found
// enough free space.
#include "base/os/win32/install/osinstall.h"

#include <commctrl.h>
#include <shlobj.h>
#include <stdio.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/install/installdlg.h"
#include "base/os/win32/ospath.h"
#include "base/os/win32/osreg.h"
#include "base/os/win32/oswindow.h"
#include "base/rtl/str.h"

namespace {

// Lets the user pick an install folder and tests whether a folder can take the installation.
// InstallBrowseFolder runs the modal dialog around a FolderDialog on its own stack; the dialog
// procedure fills the tree through AddChildren and hands the edit's text to InstallCheckFolder on
// OK. The checks share PrepareFolder, which creates the folder and reports what it made, and
// RemoveCreated, which takes that away again; InstallPrepareFolder skips the second step and
// leaves the folder standing. InstallGetDefaultFolder walks a chain of candidates and probes some
// of them with the same pair.
bool InstallDlgIsWin9x() {
    return (GetVersion() & 0x80000000u) != 0;
}

// State of one dialog run, reached through DWLP_USER. It must outlive the dialog, which holds
// because DialogBoxParamW returns only after the dialog has ended. Font and desktop are acquired
// in WM_INITDIALOG and given back in WM_DESTROY.
struct FolderDialog {
    wchar_t* folder;            // in: initial folder; out: the chosen one
    unsigned chars;
    HFONT font;
    // Set when font came from CreateFontA and has to be deleted; a stock font is not ours to
    // delete.
    bool ownFont;
    IShellFolder* desktop;
};

// ---- the folder tree ---------------------------------------------------------------

// Item data: the absolute item list of the folder (CoTaskMemFree).
LPITEMIDLIST ItemList(HWND tree, HTREEITEM item) {
    TVITEMW tv = {};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    return TreeView_GetItem(tree, &tv) ? (LPITEMIDLIST)tv.lParam : nullptr;
}

// Joins two item lists into a new one that the caller frees. ILGetSize counts the two-byte
// terminator, so the parent's is dropped and the child's ends the result: a 22-byte parent and a
// 12-byte child give 20 + 12 = 32 bytes. A null parent has size 0, which makes the result a plain
// copy of the child.
LPITEMIDLIST Append(LPCITEMIDLIST parent, LPCITEMIDLIST child) {
    UINT parentBytes = ILGetSize(parent) - (parent ? 2 : 0);
    UINT childBytes = ILGetSize(child);
    LPITEMIDLIST joined = (LPITEMIDLIST)CoTaskMemAlloc(parentBytes + childBytes);
    if (joined) {
        if (parentBytes)
            memcpy(joined, parent, parentBytes);
        memcpy((uint8_t*)joined + parentBytes, child, childBytes);
    }
    return joined;
}

// The text of a shell display name.
void StrRetText(STRRET* name, LPCITEMIDLIST item, wchar_t* text, unsigned chars) {
    text[0] = 0;
    if (name->uType == STRRET_WSTR) {
        // With STRRET_WSTR the shell hands over an allocated string, so it is freed here once
        // copied.
        if (name->pOleStr) {
            StrCopy(text, name->pOleStr, chars);
            CoTaskMemFree(name->pOleStr);
        }
    } else {
        // The other two forms are narrow text: held inside the STRRET itself, or lying uOffset
        // bytes into the item list. That is why the caller must pass the same item the name was
        // asked for.
        const char* narrow = name->uType == STRRET_CSTR ? name->cStr : (const char*)item + name->uOffset;
        // The conversion fails when the text does not fit, and may leave an unterminated piece
        // behind; the name then becomes empty.
        if (!MultiByteToWideChar(CP_ACP, 0, narrow, -1, text, (int)chars))
            text[0] = 0;
    }
}

bool ShowChild(IShellFolder* folder, LPCITEMIDLIST child, LPCITEMIDLIST absolute) {
    // In and out: the bits set here say which attributes to query, and the call replaces them with
    // those the item has.
    SFGAOF attributes = SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_COMPRESSED | SFGAO_GHOSTED |
                        SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_LINK;
    if (FAILED(folder->GetAttributesOf(1, &child, &attributes)))
        return false;
    // A virtual folder passes if it is an ancestor of file system folders, since the user has to
    // go through it to reach the drives.
    if (!(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)) || (attributes & (SFGAO_COMPRESSED | SFGAO_GHOSTED)))
        return false;
    SHDESCRIPTIONID description = {};
    // Drives are filtered by kind. Inside the range of drive ids, fixed disks, RAM disks and
    // "other" stay, while floppy, removable, network and CD drives are hidden. Items without a
    // description, or with an id outside the range, count as ordinary folders and are shown.
    if (SUCCEEDED(SHGetDataFromIDListW(nullptr, absolute, SHGDFIL_DESCRIPTIONID, &description, sizeof(description))) &&
        description.dwDescriptionId >= SHDID_COMPUTER_DRIVE35 && description.dwDescriptionId <= SHDID_COMPUTER_OTHER) {
        DWORD id = description.dwDescriptionId;
        return id == SHDID_COMPUTER_FIXED || id == SHDID_COMPUTER_RAMDISK || id == SHDID_COMPUTER_OTHER;
    }
    return true;
}

// Adds the sub-folders of `folder` (absolute list `parentList`) under
// `parent`; false when there were none.
bool AddChildren(HWND tree, HTREEITEM parent, IShellFolder* folder, LPCITEMIDLIST parentList) {
    IEnumIDList* items = nullptr;
    // An empty folder can answer S_FALSE, which SUCCEEDED would let through, hence the comparison
    // with S_OK.
    if (folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &items) != S_OK || !items)
        return false;
    bool any = false;
    LPITEMIDLIST child = nullptr;
    while (items->Next(1, &child, nullptr) == S_OK) {
        // Two lists are in play per item: child, relative to the folder and freed at the end of
        // the pass, and absolute, which the tree item keeps if it is inserted.
        LPITEMIDLIST absolute = Append(parentList, child);
        if (absolute && ShowChild(folder, child, absolute)) {
            STRRET name;
            wchar_t text[MAX_PATH] = L"";
            if (SUCCEEDED(folder->GetDisplayNameOf(child, SHGDN_INFOLDER, &name)))
                StrRetText(&name, child, text, MAX_PATH);
            SFGAOF attributes = SFGAO_HASSUBFOLDER | SFGAO_LINK | SFGAO_FOLDER;
            LPCITEMIDLIST childConst = child;
            folder->GetAttributesOf(1, &childConst, &attributes);
            SHFILEINFOW info = {};
            UINT linkFlag = (attributes & SFGAO_LINK) ? SHGFI_LINKOVERLAY : 0;
            // With SHGFI_PIDL the first argument is an absolute item list, not a string, so the
            // cast is intended. The index refers to the system image list that WM_INITDIALOG
            // attaches to the tree.
            SHGetFileInfoW((LPCWSTR)absolute, 0, &info, sizeof(info),
                           SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | linkFlag);
            int image = info.iIcon, selected = info.iIcon;
            if (attributes & SFGAO_FOLDER) {
                SHGetFileInfoW((LPCWSTR)absolute, 0, &info, sizeof(info),
                               SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
                selected = info.iIcon;
            }
            TVINSERTSTRUCTW insert = {};
            insert.hParent = parent;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
            insert.item.pszText = text;
            insert.item.lParam = (LPARAM)absolute;
            insert.item.iImage = image;
            insert.item.iSelectedImage = selected;
            // Shows the expand button without enumerating the sub-folder now. Expand takes the
            // button away if nothing displayable turns up.
            insert.item.cChildren = (attributes & SFGAO_HASSUBFOLDER) ? 1 : 0;
            if (TreeView_InsertItem(tree, &insert)) {
                any = true;
                // The tree item owns the list from here on; clearing the pointer keeps the
                // CoTaskMemFree below from releasing it. A filtered item or a failed insertion
                // still gets freed there.
                absolute = nullptr;
            }
        }
        if (absolute)
            CoTaskMemFree(absolute);
        CoTaskMemFree(child);
    }
    items->Release();
    return any;
}

IShellFolder* BindFolder(FolderDialog* data, LPCITEMIDLIST absolute) {
    IShellFolder* folder = nullptr;
    // An empty list means the desktop itself, which cannot be bound from itself. The extra
    // reference lets the caller release the result the same way in both cases.
    if (!absolute || !absolute->mkid.cb) {
        data->desktop->AddRef();
        return data->desktop;
    }
    if (FAILED(data->desktop->BindToObject(absolute, nullptr, IID_IShellFolder, (void**)&folder)))
        return nullptr;
    return folder;
}

struct SortContext {
    IShellFolder* folder;
    HWND tree;
};

// Both parameters are the item data, thus absolute lists. The sorted items are siblings, so their
// last ids are relative to the context's folder, which is the form CompareIDs expects.
int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM context) {
    SortContext* sort = (SortContext*)context;
    LPCITEMIDLIST la = ILFindLastID((LPCITEMIDLIST)a), lb = ILFindLastID((LPCITEMIDLIST)b);
    HRESULT result = sort->folder->CompareIDs(0, la, lb);
    // The order sits in the low 16 bits as a signed number: a code of 0xFFFF must become -1, not
    // 65535, so the cast to short comes before the widening to int.
    return (short)HRESULT_CODE(result);
}

void Expand(FolderDialog* data, HWND tree, HTREEITEM item) {
    // Existing children mean the folder was read earlier; reading it again would add them a second
    // time.
    if (TreeView_GetChild(tree, item))
        return;
    LPITEMIDLIST list = ItemList(tree, item);
    IShellFolder* folder = BindFolder(data, list);
    bool any = folder && AddChildren(tree, item, folder, list);
    if (any) {
        // The context may live on the stack because the sort has finished when the macro returns.
        SortContext context = {folder, tree};
        TVSORTCB sort = {item, CompareItems, (LPARAM)&context};
        TreeView_SortChildrenCB(tree, &sort, FALSE);
    } else {
        // Nothing to show, or the folder could not be opened: drop the expand button that the
        // attributes had promised.
        TVITEMW tv = {};
        tv.mask = TVIF_CHILDREN;
        tv.hItem = item;
        tv.cChildren = 0;
        TreeView_SetItem(tree, &tv);
    }
    if (folder)
        folder->Release();
}

// Frees the item lists of item, its later siblings and everything below them, children before
// their parent. The tree keeps the stale pointers, so this belongs in the teardown, after which no
// item data may be read.
void FreeItems(HWND tree, HTREEITEM item) {
    while (item) {
        FreeItems(tree, TreeView_GetChild(tree, item));
        CoTaskMemFree(ItemList(tree, item));
        item = TreeView_GetNextSibling(tree, item);
    }
}

INT_PTR CALLBACK FolderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored it; a dialog gets some messages before that one, hence
    // the tests of data below.
    FolderDialog* data = (FolderDialog*)GetWindowLongPtrW(dialog, DWLP_USER);
    switch (message) {
        case WM_INITDIALOG: {
            data = (FolderDialog*)lParam;
            SetWindowLongPtrW(dialog, DWLP_USER, (LONG_PTR)data);
            OsWindowCenter(dialog);
            // The two arrays run in parallel, with control 0 paired with the dialog's title. A new
            // entry goes into both, and the count passed below grows with them.
            const int controls[] = {0, IDOK, IDCANCEL, IDC_INSTALL_FOLDER_LABEL, IDC_INSTALL_TREE_LABEL};
            const unsigned texts[] = {INSTR_DIALOG_TITLE, INSTR_OK, INSTR_CANCEL, INSTR_FOLDER_LABEL, INSTR_TREE_LABEL};
            InStrSetDialogTexts(dialog, 5, controls, texts);
            if (InstallDlgIsWin9x()) {
                data->font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
            } else {
                data->font = CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                         OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                         FF_SWISS | VARIABLE_PITCH, "MS Shell Dlg");
                data->ownFont = data->font != nullptr;
            }
            const int fontControls[] = {IDC_INSTALL_FOLDER_EDIT, IDC_INSTALL_FOLDER_LABEL, IDC_INSTALL_TREE_LABEL,
                                        IDOK, IDCANCEL};
            for (int id : fontControls)
                SendDlgItemMessageW(dialog, id, WM_SETFONT, (WPARAM)data->font, FALSE);
            SetDlgItemTextW(dialog, IDC_INSTALL_FOLDER_EDIT, data->folder);
            HWND tree = GetDlgItem(dialog, IDC_INSTALL_FOLDER_TREE);
            SHFILEINFOW info = {};
            // What matters here is the returned handle, the system image list, and not the icon of
            // the path. That list belongs to the system, so the dialog does not destroy it.
            HIMAGELIST images = (HIMAGELIST)SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info),
                                                          SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
            TreeView_SetImageList(tree, images, TVSIL_NORMAL);
            // Desktop children need no parent list, because their relative lists are already
            // absolute. These top-level items stay in the shell's order; sorting happens in Expand
            // for deeper levels.
            if (SUCCEEDED(SHGetDesktopFolder(&data->desktop)))
                AddChildren(tree, TVI_ROOT, data->desktop, nullptr);
            return TRUE;
        }
        case WM_NOTIFY: {
            NMHDR* header = (NMHDR*)lParam;
            if (!data || header->idFrom != IDC_INSTALL_FOLDER_TREE)
                break;
            NMTREEVIEWW* view = (NMTREEVIEWW*)lParam;
            // Sent before the branch opens, so the children added now appear with it. The
            // procedure's final FALSE allows the expansion to go on.
            if (header->code == TVN_ITEMEXPANDINGW && view->action == TVE_EXPAND) {
                Expand(data, header->hwndFrom, view->itemNew.hItem);
            } else if (header->code == TVN_SELCHANGEDW) {
                wchar_t path[MAX_PATH];
                LPITEMIDLIST list = (LPITEMIDLIST)view->itemNew.lParam;
                // Virtual folders have no path, and the edit then falls back to the initial
                // folder. The test of path[0] also protects the path[length - 1] below.
                if (list && SHGetPathFromIDListW(list, path) && path[0]) {
                    wchar_t text[MAX_PATH * 2];
                    unsigned length = StrLen(path);
                    // A drive root already ends in a backslash: "D:\" gives "D:\name" and
                    // "D:\Games" gives "D:\Games\name".
                    StrPrintf(text, MAX_PATH * 2, L"%s%s%s", path, path[length - 1] == L'\\' ? L"" : L"\\",
                              IInStrGetLocalizedGameName());
                    SetDlgItemTextW(dialog, IDC_INSTALL_FOLDER_EDIT, text);
                } else {
                    SetDlgItemTextW(dialog, IDC_INSTALL_FOLDER_EDIT, data->folder);
                }
            }
            break;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK && data) {
                wchar_t text[PATH_CHARS];
                GetDlgItemTextW(dialog, IDC_INSTALL_FOLDER_EDIT, text, PATH_CHARS);
                // On success text has been rewritten to the full path, and that is what the caller
                // receives. On failure the user has seen a message and the dialog stays open.
                if (InstallCheckFolder(dialog, PATH_CHARS, text)) {
                    StrCopy(data->folder, text, data->chars);
                    EndDialog(dialog, IDOK);
                }
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                // The caller's buffer is written on OK alone, so cancelling leaves the initial
                // folder in it.
                EndDialog(dialog, 0);
                return TRUE;
            }
            break;
        case WM_DESTROY:
            if (data) {
                // A parent receives WM_DESTROY before its child windows are destroyed, so the tree
                // can still be walked here.
                HWND tree = GetDlgItem(dialog, IDC_INSTALL_FOLDER_TREE);
                FreeItems(tree, TreeView_GetRoot(tree));
                if (data->ownFont)
                    DeleteObject(data->font);
                if (data->desktop)
                    data->desktop->Release();
                data->desktop = nullptr;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

// Creates every missing level of folder; records the first one created so
// that a check can remove what it made.
unsigned PrepareFolder(unsigned chars, wchar_t* folder, wchar_t* created, wchar_t* made) {
    // Both outputs are emptied first: after an early return, RemoveCreated then finds nothing to
    // do.
    created[0] = 0;
    made[0] = 0;
    if (!folder || !folder[0])
        return 3;
    wchar_t full[PATH_CHARS];
    // A failure must not come back as 0, which means success; if no system error is set,
    // ERROR_INVALID_NAME stands in.
    if (!PathFromString(full, folder, PATH_CHARS))
        return GetLastError() ? GetLastError() : ERROR_INVALID_NAME;
    // The outermost missing folder is what a check removes again.
    wchar_t probe[PATH_CHARS];
    StrCopy(probe, full, PATH_CHARS);
    // Climbs until a level exists, noting the last missing one. For "C:\A\B\C" with "C:\A"
    // present, created is first "C:\A\B\C", then "C:\A\B", and the loop ends at "C:\A". If the
    // whole path exists, created stays empty.
    for (;;) {
        if (GetFileAttributesW(probe) != INVALID_FILE_ATTRIBUTES)
            break;
        StrCopy(created, probe, PATH_CHARS);
        wchar_t* name = PathFindFilename(probe);
        // The name directly follows the drive root, as in "C:\A"; cutting further would leave a
        // bare "C:".
        if (name <= probe + 3)
            break;
        name[-1] = 0;
    }
    StrCopy(made, full, PATH_CHARS);
    unsigned result = PathCreateDirectory(full, PATH_CREATE_PARENTS | PATH_CREATE_SYSTEM_ERROR);
    if (result && result != ERROR_ALREADY_EXISTS)
        return result;
    wchar_t temp[PATH_CHARS];
    StrPrintf(temp, PATH_CHARS, L"%s\\_temp$.dat", full);
    // Creating a file is the actual test for write access. Delete-on-close makes it vanish with
    // CloseHandle, so the folder is empty again for RemoveCreated.
    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    // The caller's text becomes the full path only when everything worked.
    StrCopy(folder, full, chars);
    return 0;
}

// Removes the folders a check made, from the deepest level up to the
// outermost one it created; a folder that is not empty stays, and so do
// its parents.
void RemoveCreated(const wchar_t* made, const wchar_t* created) {
    if (!created[0] || !made[0])
        return;
    wchar_t path[PATH_CHARS];
    StrCopy(path, made, PATH_CHARS);
    // created is a leading part of made, so comparing lengths is enough to stop. With made
    // "C:\A\B\C" (8 characters) and created "C:\A\B" (6), both are removed, and "C:\A" (4) ends
    // the loop.
    unsigned limit = StrLen(created);
    while (StrLen(path) >= limit) {
        if (!RemoveDirectoryW(path))
            return;
        wchar_t* name = PathFindFilename(path);
        if (name <= path)
            return;
        name[-1] = 0;
    }
}

}  // namespace

bool InstallHasFreeSpace(unsigned long long freeBytes, unsigned* requiredMb, unsigned* availableMb) {
    unsigned required = InstallDlgIsWin9x() ? INSTALL_REQUIRED_MB_9X : INSTALL_REQUIRED_MB;
    // Megabytes are 1,000,000 bytes here, rounded down: 1,999,999 bytes count as 1. The comparison
    // uses the 64-bit value; only the number reported back is capped.
    unsigned long long available = freeBytes / 1000000ull;
    if (requiredMb)
        *requiredMb = required;
    if (availableMb)
        *availableMb = available > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned)available;
    return available >= required;
}

// Creates the folder for good and returns 0, or an error code. On success folder holds the full
// path, and fullPath, if given, receives a copy and must have room for PATH_CHARS characters.
unsigned InstallPrepareFolder(unsigned chars, wchar_t* folder, wchar_t* fullPath) {
    wchar_t created[PATH_CHARS], made[PATH_CHARS];
    unsigned error = PrepareFolder(chars, folder, created, made);
    if (fullPath && !error)
        StrCopy(fullPath, folder, PATH_CHARS);
    return error;
}

bool InstallCheckFolder(HWND owner, unsigned chars, wchar_t* folder) {
    wchar_t created[PATH_CHARS], made[PATH_CHARS];
    unsigned error = PrepareFolder(chars, folder, created, made);
    // An empty message means the folder passed; the end of the function decides by it.
    char message[2048] = "";
    if (error) {
        wchar_t systemWide[512] = L"";
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, systemWide, 512,
                       nullptr);
        StrPrintfA(message, sizeof(message), "%s %S (%u)", InStrGet(error == 3 ? INSTR_INVALID_FOLDER : INSTR_FOLDER_ERROR),
                   systemWide, error);
    } else {
        ULARGE_INTEGER freeBytes = {};
        unsigned required = 0, available = 0;
        // The query needs an existing directory, so it runs before RemoveCreated. If the query
        // itself fails, the folder is accepted without a space check.
        if (GetDiskFreeSpaceExW(folder, &freeBytes, nullptr, nullptr) &&
            !InstallHasFreeSpace(freeBytes.QuadPart, &required, &available)) {
            char format[1024];
            StrCopyA(format, InStrGet(INSTR_LOW_DISK_SPACE), sizeof(format));
            // The client's text has two "%u" fields; anything else in it is
            // shown as it stands.
            unsigned fields = 0;
            bool safe = true;
            for (const char* p = format; *p; ++p)
                if (*p == '%') {
                    // "%%" is skipped as a pair so that its second half does not start a field.
                    // "%u of %u MB" is used as a format, while a third "%u", a "%s" or a lone "%"
                    // at the end clears the flag.
                    if (p[1] == '%') {
                        ++p;
                    } else if (p[1] == 'u' && fields < 2) {
                        ++fields;
                    } else {
                        safe = false;
                    }
                }
            if (safe)
                snprintf(message, sizeof(message), format, required, available);
            else
                StrCopyA(message, format, sizeof(message));
        }
    }
    // Runs after a passed check too: checking leaves no new folders behind, and
    // InstallPrepareFolder has to create them again.
    RemoveCreated(made, created);
    if (!message[0])
        return true;
    MessageBoxA(owner ? owner : OsWindowGetCurrent(), message, InStrGet(INSTR_INVALID_FOLDER), MB_OK);
    return false;
}

// Silent test whether the game's folder could be created and written below folder. It shows no
// message, ignores free space and removes what it made.
bool InstallProbeFolder(unsigned chars, const wchar_t* folder) {
    (void)chars;
    if (!folder || !folder[0])
        return false;
    wchar_t path[PATH_CHARS], created[PATH_CHARS], made[PATH_CHARS];
    unsigned length = StrLen(folder);
    StrPrintf(path, PATH_CHARS, L"%s%s%s", folder, folder[length - 1] == L'\\' ? L"" : L"\\",
              IInStrGetLocalizedGameName());
    unsigned error = PrepareFolder(PATH_CHARS, path, created, made);
    RemoveCreated(made, created);
    return error == 0;
}

bool InstallBrowseFolder(unsigned chars, wchar_t* folder) {
    // The tree view class must be registered before the dialog template that uses it is loaded.
    InitCommonControls();
    FolderDialog data = {folder, chars, nullptr, false, nullptr};
    // A successful CoInitialize, including S_FALSE for a thread already initialized, needs its
    // CoUninitialize; a failed one must not get it.
    bool com = SUCCEEDED(CoInitialize(nullptr));
    INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_INSTALL_FOLDER),
                                     OsWindowGetCurrent(), FolderDialogProc, (LPARAM)&data);
    if (com)
        CoUninitialize();
    ASSERT(result != -1);
    return result == IDOK;
}

void InstallGetDefaultFolder(unsigned chars, wchar_t* buffer) {
    ASSERT(chars);
    ASSERT_MSG(buffer, "directory");
    ASSERT(*IInStrGetLocalizedGameName());
    if (!chars || !buffer)
        return;
    // First choice is the path InstallGetPath knows, minus its last part. The trailing backslash
    // goes too, except in a root such as "D:\", which is 3 characters long and needs it.
    if (InstallGetPath(chars, buffer)) {
        *PathFindFilename(buffer) = 0;
        unsigned length = StrLen(buffer);
        if (length > 3 && buffer[length - 1] == L'\\')
            buffer[length - 1] = 0;
        return;
    }
    wchar_t self[PATH_CHARS];
    PathGetProgramFile(self, PATH_CHARS);
    const wchar_t* name = PathFindFilename(self);
    // Under another name than these two, compared case-sensitively, the running program's own
    // folder becomes the default.
    if (wcscmp(name, L"QvSetup.exe") != 0 && wcscmp(name, L"QvSetupFull.exe") != 0) {
        StrCopy(buffer, self, chars);
        *PathFindFilename(buffer) = 0;
        unsigned length = StrLen(buffer);
        if (length > 3 && buffer[length - 1] == L'\\')
            buffer[length - 1] = 0;
        return;
    }
    const int folders[] = {CSIDL_PROGRAM_FILES, CSIDL_PERSONAL};
    for (int id : folders) {
        wchar_t base[PATH_CHARS];
        // The probe appends the game's name itself, so the folder it tests is the one returned.
        // The first base that passes wins.
        if (InstallGetFolderPath(id, PATH_CHARS, base) && InstallProbeFolder(PATH_CHARS, base)) {
            StrPrintf(buffer, chars, L"%s\\%s", base, IInStrGetLocalizedGameName());
            return;
        }
    }
    HKEY key = OsRegKeyOpen(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", KEY_READ);
    // Starts empty so that a value that cannot be read skips this candidate.
    wchar_t base[PATH_CHARS] = L"";
    OsRegValueReadString(key, L"ProgramFilesDir", PATH_CHARS, base);
    OsRegKeyClose(key);
    if (base[0] && InstallProbeFolder(PATH_CHARS, base)) {
        StrPrintf(buffer, chars, L"%s\\%s", base, IInStrGetLocalizedGameName());
        return;
    }
    // Last resort, returned without a probe.
    StrPrintf(buffer, chars, L"C:\\%s", IInStrGetLocalizedGameName());
}
