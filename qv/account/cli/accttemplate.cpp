// Account templates as files.
//
// A template's file is "<user data>/<type folder>/<name>.txt" and holds the
// code text alone in single-byte characters; reading stops at the first
// character outside the code alphabet, so a trailing line end is harmless.
// A record keeps the relative path of the file it was listed from: a file
// whose name cleans to something else (a dot before ".txt", say) is loaded,
// renamed and deleted through its own path, while the cleaned name is the
// record's key and the name shown.
#include "qv/account/cli/accttemplate.h"

#include <string.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/bitstream.h"
#include "engine/frame/frame.h"
#include "qv/account/cli/acctcliint.h"

namespace {

// Keeps skill and equipment templates as records in memory, backed by text files in one folder per
// type. A rescan lists folders and files without reading their contents; a record's data is
// decoded when first loaded and then kept. Records sit in a table keyed by folded name, store and
// type, and also in an id manager that gives callers their ids; AddRecord and DestroyRecord keep
// the two in step. Saves, deletions and finished rescans are broadcast. A type has to return to
// the state none, through AcctCliTemplateReload or AcctTemplatesClearAll, before another rescan
// does anything.
const wchar_t* const s_directory[ACCOUNT_TEMPLATE_TYPES] = {L"Templates/Skills", L"Templates/Equipment"};

// ASCII case folding: the key of a name.
std::wstring TemplateFold(const std::wstring& name) {
    // Only A to Z are folded, so names that differ in the case of an accented letter keep separate
    // keys.
    std::wstring folded = name;
    for (wchar_t& c : folded)
        if (c >= L'A' && c <= L'Z')
            c = (wchar_t)(c - L'A' + L'a');
    return folded;
}

// Keys for both the record and the folder table are built here, so "Monk" and "MONK" of one store
// and type are one entry.
AccountTemplateKey TemplateKey(const std::wstring& name, unsigned store, unsigned type) {
    return AccountTemplateKey(TemplateFold(name), store, type);
}

// Looked up on each call because the context belongs to the current property context.
AccountTemplates* Templates() {
    return &AcctCliGetContext()->templates;
}

// The caller passes the text of its own condition, so the assertion names that. The false result
// makes the caller back out.
bool TypeValid(unsigned type, const char* expression) {
    if (type < ACCOUNT_TEMPLATE_TYPES)
        return true;
    AssertFail(expression, __FILE__, __LINE__);
    return false;
}

void Broadcast(unsigned msgId, unsigned value) {
    FrameBroadcastMessage(msgId, value, 0);
}

// The type's folder: the user data folder joined with the type's folder.
std::wstring TypeFolder(unsigned type) {
    // type indexes s_directory, so callers pass a value already below ACCOUNT_TEMPLATE_TYPES. A
    // base of "D:\Data" and type 0 give "D:\Data\Templates\Skills"; a base that already ends in a
    // separator gets no second one. The result has no separator at its end.
    wchar_t base[ACCOUNT_TEMPLATE_NAME_CHARS];
    InstallGetUserDataPath(base, ACCOUNT_TEMPLATE_NAME_CHARS);
    std::wstring folder = base;
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    // The folder names are written with '/', the paths shown and opened
    // here with the system's '\\' throughout.
    for (const wchar_t* c = s_directory[type]; *c; ++c)
        folder += *c == L'/' ? L'\\' : *c;
    return folder;
}

// relative carries no extension, which is why RelativeName cuts it off for files.
std::wstring TemplateFilePath(unsigned type, const std::wstring& relative) {
    return TypeFolder(type) + L"\\" + relative + L".txt";
}

AccountTemplateRecord* FindRecord(AccountTemplates* t, const std::wstring& name, unsigned store, unsigned type) {
    auto it = t->templates.find(TemplateKey(name, store, type));
    return it == t->templates.end() ? nullptr : it->second;
}

// A rejected id asserts and gives null; the callers each turn that into a fallback value or an
// error.
AccountTemplateRecord* GetRecord(AccountTemplates* t, unsigned templateId) {
    if (!t->m_templateIdManager.Validate(templateId)) {
        AssertFail("m_templateIdManager.Validate(templateId)", __FILE__, __LINE__);
        return nullptr;
    }
    return (AccountTemplateRecord*)IdMgrGet(&t->m_templateIdManager, templateId);
}

// Callers look for the key with FindRecord first: adding a second record under a used key would
// replace the table's pointer while the old record kept its id.
AccountTemplateRecord* AddRecord(AccountTemplates* t, const std::wstring& name, const std::wstring& file,
                                 unsigned store, unsigned type) {
    AccountTemplateRecord* record = new (std::nothrow) AccountTemplateRecord();
    if (!record)
        return nullptr;
    record->name = name;
    record->file = file;
    record->store = store;
    record->type = type;
    // The id is taken before the record enters the table, so on failure (id 0) deleting the record
    // is the whole cleanup.
    record->id = t->m_templateIdManager.New(record);
    if (!record->id) {
        delete record;
        return nullptr;
    }
    t->templates[TemplateKey(name, store, type)] = record;
    return record;
}

void DestroyRecord(AccountTemplates* t, AccountTemplateRecord* record, bool announce) {
    // Copied because the record is already deleted when the broadcast needs the id.
    const unsigned id = record->id;
    // The key is rebuilt from the record, so name, store and type must stay as they were in
    // AddRecord, or the entry would remain with a dangling pointer. The file path may change
    // freely.
    t->templates.erase(TemplateKey(record->name, record->store, record->type));
    t->m_templateIdManager.Release(id);
    delete record;
    if (announce)
        Broadcast(ACCT_UI_TEMPLATE_GONE, id);
}

// There is no separate loaded flag: a zero primary profession or a zero item count means not
// loaded. A file that decodes to such a value is therefore read again at each load.
bool HoldsData(const AccountTemplateRecord* record) {
    return record->type == ACCOUNT_TEMPLATE_TYPE_SKILL ? record->skill.profPrimary != 0
                                                       : record->equip.itemCount != 0;
}

// The file's code decoded to bytes; false when it cannot be opened.
bool TemplateFileRead(const std::wstring& path, TArray<uint8_t>* bytes) {
    if (!PathFileExists(path.c_str()))
        return false;
    HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
    if (!file)
        return false;
    unsigned size = 0;
    const void* data = FileReadLock(file, &size);
    if (data)
        TemplateBase64DecodeBytes(bytes, (const char*)data, size);
    // The data belongs to the open file, so it is decoded and released before the handle is
    // closed.
    FileReadRelease(file, data);
    HandleClose(file);
    // An empty file counts as read, with no bytes; LoadRecord then reports a data error and not a
    // file error.
    return data != nullptr || size == 0;
}

// Writes the code of bytes to the type's file of relative; the missing
// folders are made.  With replace false an existing file fails.
bool TemplateFileWrite(unsigned type, const std::wstring& relative, const TArray<uint8_t>& bytes, bool replace) {
    const std::wstring path = TemplateFilePath(type, relative);
    // The limit counts the terminating null, so the longest path accepted has
    // ACCOUNT_TEMPLATE_NAME_CHARS - 1 characters.
    if (path.size() >= ACCOUNT_TEMPLATE_NAME_CHARS) {
        LogMsg(LOG_SEVERITY_WARNING, "Template path of %u characters is too long", (unsigned)path.size());
        return false;
    }
    // Names may contain folders: "PvP\Monk" needs the folder PvP below the type's folder. A folder
    // that already exists is as good as a new one.
    const unsigned made = PathCreateDirectory(path.c_str(), PATH_CREATE_PARENTS | PATH_CREATE_STRIP_FILE);
    if (made != PATH_CREATE_OK && made != PATH_CREATE_EXISTS)
        return false;
    // Tested before the file is opened for writing, since afterwards an old file could not be told
    // from a new one. Renaming relies on this to leave other templates' files alone.
    if (!replace && PathFileExists(path.c_str()))
        return false;
    std::wstring code;
    TemplateBase64Encode(bytes, &code);
    // Narrowing loses nothing here, because the characters of the code alphabet fit in one byte
    // each.
    std::string narrow(code.begin(), code.end());
    HFile file = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
    if (!file)
        return false;
    FileWrite(file, narrow.data(), (unsigned)narrow.size());
    HandleClose(file);
    return PathFileExists(path.c_str());
}

// Saves data (a skill or an equipment record) under name.
int SaveTemplate(unsigned store, const wchar_t* name, unsigned type, const void* data, unsigned* error,
                 bool replace) {
    // Stands in when the caller wants no error code, so the code below can write through error
    // without testing it.
    unsigned local;
    if (!error)
        error = &local;
    *error = ACCOUNT_TEMPLATE_ERROR_NONE;
    if (store >= ACCOUNT_TEMPLATE_STORES || !name) {
        AssertFail(store >= ACCOUNT_TEMPLATE_STORES ? "store < ACCOUNT_TEMPLATE_STORES" : "name", __FILE__,
                   __LINE__);
        *error = ACCOUNT_TEMPLATE_ERROR_NAME;
        return 0;
    }
    wchar_t cleaned[ACCOUNT_TEMPLATE_NAME_CHARS];
    if (!AcctTemplateNameClean(cleaned, ACCOUNT_TEMPLATE_NAME_CHARS, name)) {
        *error = ACCOUNT_TEMPLATE_ERROR_NAME;
        return 0;
    }
    TArray<uint8_t> bytes;
    CBitWriter writer;
    writer.Init(&bytes);
    // type alone decides how data is read, so the two must match. Encoding comes before any file
    // access: refused data leaves an existing file untouched.
    const bool encoded = type == ACCOUNT_TEMPLATE_TYPE_SKILL
                             ? TemplateSkillEncode(&writer, *(const AccountTemplateDataSkill*)data)
                             : TemplateEquipWrite(&writer, *(const AccountTemplateDataEquip*)data);
    if (!encoded) {
        *error = ACCOUNT_TEMPLATE_ERROR_DATA;
        return 0;
    }
    // The bytes are complete only after the flush, so it has to precede the file write.
    writer.Flush();
    // The file is written before the table changes, so a failed write leaves the records as they
    // were.
    if (!TemplateFileWrite(type, cleaned, bytes, replace)) {
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return 0;
    }
    AccountTemplates* t = Templates();
    AccountTemplateRecord* record = FindRecord(t, cleaned, store, type);
    // Noted before a record is added, as it selects the message: a first save of "Monk" announces
    // a new template, and a later save of "monk" finds the same key and announces a change.
    const bool created = !record;
    if (!record)
        record = AddRecord(t, cleaned, cleaned, store, type);
    if (!record) {
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return 0;
    }
    // The saved file is now the record's file.
    record->file = cleaned;
    if (type == ACCOUNT_TEMPLATE_TYPE_SKILL)
        record->skill = *(const AccountTemplateDataSkill*)data;
    else
        record->equip = *(const AccountTemplateDataEquip*)data;
    // Sent last, so a listener that loads the template at once gets the data just saved.
    Broadcast(created ? ACCT_UI_TEMPLATE_NEW : ACCT_UI_TEMPLATE_CHANGED, record->id);
    return 1;
}

// Loads the record's data from its file when it does not hold it.
bool LoadRecord(AccountTemplateRecord* record, unsigned* error) {
    // Data already held is returned without a look at the file, so an edit on disk shows only
    // after a reload and a rescan.
    if (HoldsData(record))
        return true;
    // Records of another store have no file to read from here; they must hold their data already.
    if (record->store != ACCOUNT_TEMPLATE_STORE_LOCAL) {
        AssertFail("ACCOUNT_TEMPLATE_STORE_LOCAL == record->store", __FILE__, __LINE__);
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return false;
    }
    TArray<uint8_t> bytes;
    if (!TemplateFileRead(TemplateFilePath(record->type, record->file), &bytes)) {
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return false;
    }
    CBitReader reader;
    reader.InitArray(bytes);
    const int valid = bytes.Count() && (record->type == ACCOUNT_TEMPLATE_TYPE_SKILL
                                            ? TemplateSkillRead(&record->skill, &reader)
                                            : TemplateEquipRead(&record->equip, &reader));
    if (!valid) {
        // A failed read may have filled part of the record. Clearing it makes HoldsData false
        // again, so the next load retries the file instead of returning half a template.
        memset(&record->skill, 0, sizeof record->skill);
        memset(&record->equip, 0, sizeof record->equip);
        *error = ACCOUNT_TEMPLATE_ERROR_DATA;
        return false;
    }
    return true;
}

// The relative path of an entry the search found, without ".txt" for a
// file; false when it does not lie in the folder.
bool RelativeName(const std::wstring& folder, const wchar_t* path, bool file, std::wstring* out) {
    wchar_t relative[ACCOUNT_TEMPLATE_NAME_CHARS];
    if (!PathMakeRelative(relative, PATH_REL_DIRECTORY, folder.c_str(), 0, path, ACCOUNT_TEMPLATE_NAME_CHARS))
        return false;
    std::wstring name = relative;
    // Needed before the name is cleaned: AcctTemplateNameClean keeps '\' but drops '/', which
    // would turn "PvP/Monk" into "PvPMonk". Matches also looks for '\' alone.
    for (wchar_t& c : name)
        if (c == L'/')
            c = L'\\';
    // A relative path may begin with ".\", which is no part of the name.
    while (name.size() >= 2 && name[0] == L'.' && name[1] == L'\\')
        name.erase(0, 2);
    if (file) {
        // The rescan has already checked that the path ends in ".txt", so four characters are cut:
        // "PvP\Monk.txt" becomes "PvP\Monk".
        if (name.size() < 4)
            return false;
        name.resize(name.size() - 4);
    }
    *out = name;
    return true;
}

// Accepts entries directly at the filter's level: after the filter's first occurrence no further
// '\' may follow. With the filter "PvP\", "PvP\Monk" matches and "PvP\Old\Monk" does not; an empty
// filter gives the top level. The comparison is case-sensitive.
bool Matches(const std::wstring& name, const wchar_t* filter) {
    const size_t at = name.find(filter);
    if (at == std::wstring::npos)
        return false;
    return name.find(L'\\', at + wcslen(filter)) == std::wstring::npos;
}

}  // namespace

// Turns "  ..My.Build? " into "MyBuild": leading blanks and then leading dots are skipped,
// forbidden characters are dropped wherever they stand, and blanks at the end are trimmed. Returns
// false when nothing is left. A name that is too long is cut, not refused.
bool AcctTemplateNameClean(wchar_t* dest, unsigned destChars, const wchar_t* name) {
    if (!destChars) {
        AssertFail("destChars", __FILE__, __LINE__);
        return false;
    }
    while (*name && (unsigned)*name <= 0x20)
        ++name;
    while (*name == L'.')
        ++name;
    unsigned n = 0;
    for (; *name && n + 1 < destChars && n < ACCOUNT_TEMPLATE_NAME_CHARS - 1; ++name) {
        const wchar_t c = *name;
        // '\' is missing from this set on purpose of the folder part in a name. Dropping each dot
        // also means that no ".." component remains.
        if (c < 0x20 || wcschr(L".*:/<>|\"?", c))
            continue;
        dest[n++] = c;
    }
    // Trimmed last, since dropping a character or cutting the name can leave a blank at the end.
    while (n && (unsigned)dest[n - 1] <= 0x20)
        --n;
    dest[n] = 0;
    return n != 0;
}

// Covers both types and all stores. Folder records go silently, while each template is announced
// as gone.
void AcctTemplatesClearAll(AccountTemplates* t) {
    while (!t->dirs.empty()) {
        AccountTemplateDirRecord* dir = t->dirs.begin()->second;
        t->dirs.erase(t->dirs.begin());
        t->m_templateDirIdManager.Release(dir->id);
        delete dir;
    }
    // DestroyRecord erases the entry, so begin() is a different record each time until the table
    // is empty.
    while (!t->templates.empty())
        DestroyRecord(t, t->templates.begin()->second, true);
    for (unsigned& state : t->m_state)
        state = ACCOUNT_TEMPLATE_STATE_NONE;
}

void AcctCliTemplateRescan(unsigned type) {
    if (!TypeValid(type, "type < arrsize(m_state)"))
        return;
    AccountTemplates* t = Templates();
    // A type that is loading or ready is left alone, which makes repeated calls cheap. Setting the
    // loading state before the search also stops a nested call.
    if (t->m_state[type] != ACCOUNT_TEMPLATE_STATE_NONE)
        return;
    t->m_state[type] = ACCOUNT_TEMPLATE_STATE_LOADING;
    const std::wstring folder = TypeFolder(type);
    const std::wstring pattern = folder + L"\\*";
    TArray<PathFindEntry> dirs;
    PathFindFiles(&dirs, pattern.c_str(), PATH_FIND_DIRS | PATH_FIND_RECURSE);
    for (const PathFindEntry& entry : dirs) {
        if (entry.flags & (PATH_FIND_HIDDEN | PATH_FIND_SYSTEM) || !(entry.flags & PATH_FIND_DIRS))
            continue;
        std::wstring relative;
        wchar_t cleaned[ACCOUNT_TEMPLATE_NAME_CHARS];
        if (!RelativeName(folder, entry.path, false, &relative) ||
            !AcctTemplateNameClean(cleaned, ACCOUNT_TEMPLATE_NAME_CHARS, relative.c_str()))
            continue;
        // Folders have no store; the key's store part is a constant 0.
        const AccountTemplateKey key = TemplateKey(cleaned, 0, type);
        // Folders whose names clean to the same key share one record, and the first one found
        // supplies it.
        if (t->dirs.count(key))
            continue;
        AccountTemplateDirRecord* dir = new (std::nothrow) AccountTemplateDirRecord{0, cleaned, type};
        if (!dir)
            continue;
        dir->id = t->m_templateDirIdManager.New(dir);
        if (!dir->id) {
            delete dir;
            continue;
        }
        t->dirs[key] = dir;
    }
    const std::wstring filePattern = folder + L"\\*.txt";
    TArray<PathFindEntry> files;
    PathFindFiles(&files, filePattern.c_str(), PATH_FIND_FILES | PATH_FIND_RECURSE);
    for (const PathFindEntry& entry : files) {
        if (entry.flags & (PATH_FIND_HIDDEN | PATH_FIND_SYSTEM) || !(entry.flags & PATH_FIND_FILES))
            continue;
        const size_t length = wcslen(entry.path);
        // A "*.txt" search on Windows can also return longer extensions through short 8.3 names,
        // so the ending is checked here, in either case.
        if (length < 4 || _wcsicmp(entry.path + length - 4, L".txt") != 0)
            continue;
        std::wstring relative;
        wchar_t cleaned[ACCOUNT_TEMPLATE_NAME_CHARS];
        if (!RelativeName(folder, entry.path, true, &relative) ||
            !AcctTemplateNameClean(cleaned, ACCOUNT_TEMPLATE_NAME_CHARS, relative.c_str()))
            continue;
        // The first file found for a key keeps it; another whose name cleans to the same key is
        // not listed. No data is read yet, so a damaged file shows up only when it is loaded.
        if (!FindRecord(t, cleaned, ACCOUNT_TEMPLATE_STORE_LOCAL, type))
            AddRecord(t, cleaned, relative, ACCOUNT_TEMPLATE_STORE_LOCAL, type);
    }
    // Set before the broadcast, so a listener that asks AccountCliTemplateIsReady gets true.
    t->m_state[type] = ACCOUNT_TEMPLATE_STATE_READY;
    Broadcast(ACCT_UI_TEMPLATES_READY, type);
}

bool AccountCliTemplateIsReady(unsigned type) {
    if (!TypeValid(type, "type < arrsize(m_state)"))
        return false;
    return Templates()->m_state[type] == ACCOUNT_TEMPLATE_STATE_READY;
}

// Only forgets the type's folders and local templates; the files stay, and the caller has to call
// AcctCliTemplateRescan to list them again. Ids handed out for these records end here.
void AcctCliTemplateReload(unsigned type) {
    if (!TypeValid(type, "type < ACCOUNT_TEMPLATE_TYPES"))
        return;
    AccountTemplates* t = Templates();
    for (auto it = t->dirs.begin(); it != t->dirs.end();) {
        AccountTemplateDirRecord* dir = it->second;
        if (dir->type != type) {
            ++it;
            continue;
        }
        it = t->dirs.erase(it);
        t->m_templateDirIdManager.Release(dir->id);
        delete dir;
    }
    for (auto it = t->templates.begin(); it != t->templates.end();) {
        AccountTemplateRecord* record = it->second;
        // Advanced first, because DestroyRecord erases the entry the iterator stood on.
        ++it;
        if (record->type == type && record->store == ACCOUNT_TEMPLATE_STORE_LOCAL)
            DestroyRecord(t, record, true);
    }
    t->m_state[type] = ACCOUNT_TEMPLATE_STATE_NONE;
}

// A resumable walk: start with *dirId 0 and pass the returned id back for the next match. Results
// come in id order, not by name. At the end the function returns 0 and resets *dirId, so the next
// call starts over.
int AcctCliTemplateFindDir(unsigned type, const wchar_t* filterPath, unsigned* dirId) {
    AccountTemplates* t = Templates();
    if (!filterPath || !dirId) {
        AssertFail("filterPath", __FILE__, __LINE__);
        return 0;
    }
    if (*dirId && !t->m_templateDirIdManager.Validate(*dirId)) {
        AssertFail("!*dirId || m_templateDirIdManager.Validate(*dirId)", __FILE__, __LINE__);
        *dirId = 0;
        return 0;
    }
    for (unsigned id = *dirId + 1; id < t->m_templateDirIdManager.Count(); ++id) {
        // Released ids leave gaps in the range.
        if (!t->m_templateDirIdManager.Validate(id))
            continue;
        const AccountTemplateDirRecord* dir = (const AccountTemplateDirRecord*)IdMgrGet(&t->m_templateDirIdManager, id);
        if (dir->type == type && Matches(dir->name, filterPath)) {
            *dirId = id;
            return 1;
        }
    }
    *dirId = 0;
    return 0;
}

int AcctCliTemplateFindFile(unsigned type, const wchar_t* filterPath, unsigned* templateId) {
    AccountTemplates* t = Templates();
    if (!filterPath || !templateId) {
        AssertFail("filterPath", __FILE__, __LINE__);
        return 0;
    }
    // The walk continues from a live id only. When the current template may be deleted, fetch the
    // next id first, or the walk ends here with an assertion.
    if (*templateId && !t->m_templateIdManager.Validate(*templateId)) {
        AssertFail("!*templateId || m_templateIdManager.Validate(*templateId)", __FILE__, __LINE__);
        *templateId = 0;
        return 0;
    }
    for (unsigned id = *templateId + 1; id < t->m_templateIdManager.Count(); ++id) {
        if (!t->m_templateIdManager.Validate(id))
            continue;
        const AccountTemplateRecord* record = (const AccountTemplateRecord*)IdMgrGet(&t->m_templateIdManager, id);
        if (record->type == type && record->store == ACCOUNT_TEMPLATE_STORE_LOCAL && Matches(record->name, filterPath)) {
            *templateId = id;
            return 1;
        }
    }
    *templateId = 0;
    return 0;
}

// The pointer belongs to the folder record and lasts until a reload of its type or a full clear.
const wchar_t* AcctCliGetTemplateDirName(unsigned dirId) {
    AccountTemplates* t = Templates();
    if (!t->m_templateDirIdManager.Validate(dirId)) {
        AssertFail("m_templateDirIdManager.Validate(dirId)", __FILE__, __LINE__);
        return L"";
    }
    return ((const AccountTemplateDirRecord*)IdMgrGet(&t->m_templateDirIdManager, dirId))->name.c_str();
}

const wchar_t* AcctCliGetTemplateName(unsigned templateId) {
    const AccountTemplateRecord* record = GetRecord(Templates(), templateId);
    if (!record)
        return L"";
    // The last part of the path: in "PvP\Monk" the separator is at 3, so the result starts at 4,
    // "Monk". It points into the record and ends with it.
    const size_t slash = record->name.rfind(L'\\');
    return record->name.c_str() + (slash == std::wstring::npos ? 0 : slash + 1);
}

// An unknown id gives ACCOUNT_TEMPLATE_STORES, one past the last valid store.
unsigned AcctCliTemplateGetStore(unsigned templateId) {
    const AccountTemplateRecord* record = GetRecord(Templates(), templateId);
    return record ? record->store : ACCOUNT_TEMPLATE_STORES;
}

unsigned AcctCliTemplateGetType(unsigned templateId) {
    const AccountTemplateRecord* record = GetRecord(Templates(), templateId);
    return record ? record->type : ACCOUNT_TEMPLATE_TYPES;
}

// path must have room for ACCOUNT_TEMPLATE_NAME_CHARS characters. An invalid type gives an empty
// string.
void AcctCliTemplateGetFolder(unsigned type, unsigned, wchar_t* path) {
    path[0] = 0;
    if (!TypeValid(type, "type < ACCOUNT_TEMPLATE_TYPES"))
        return;
    const std::wstring folder = TypeFolder(type);
    wcsncpy(path, folder.c_str(), ACCOUNT_TEMPLATE_NAME_CHARS - 1);
    // wcsncpy writes no terminator when it has to cut the text.
    path[ACCOUNT_TEMPLATE_NAME_CHARS - 1] = 0;
}

int AcctCliLoadTemplate(unsigned templateId, AccountTemplateDataSkill* skillData, unsigned* error) {
    unsigned local;
    if (!error)
        error = &local;
    *error = ACCOUNT_TEMPLATE_ERROR_NONE;
    if (!skillData) {
        AssertFail("data", __FILE__, __LINE__);
        *error = ACCOUNT_TEMPLATE_ERROR_DATA;
        return 0;
    }
    // Cleared before any later failure, so the caller never sees data from an earlier load.
    memset(skillData, 0, sizeof *skillData);
    AccountTemplateRecord* record = GetRecord(Templates(), templateId);
    if (!record || record->type != ACCOUNT_TEMPLATE_TYPE_SKILL) {
        // For a null record GetRecord has already asserted; this one reports a template of the
        // wrong type.
        if (record)
            AssertFail("ACCOUNT_TEMPLATE_TYPE_SKILL == recordBase->type", __FILE__, __LINE__);
        *error = ACCOUNT_TEMPLATE_ERROR_DATA;
        return 0;
    }
    if (!LoadRecord(record, error))
        return 0;
    *skillData = record->skill;
    return 1;
}

int AcctCliTemplateLoadEquip(unsigned templateId, AccountTemplateDataEquip* equipData, unsigned* error) {
    unsigned local;
    if (!error)
        error = &local;
    *error = ACCOUNT_TEMPLATE_ERROR_NONE;
    if (!equipData) {
        AssertFail("data", __FILE__, __LINE__);
        *error = ACCOUNT_TEMPLATE_ERROR_DATA;
        return 0;
    }
    // As in AcctCliLoadTemplate, a failure from here on leaves a zeroed result.
    memset(equipData, 0, sizeof *equipData);
    AccountTemplateRecord* record = GetRecord(Templates(), templateId);
    if (!record || record->type != ACCOUNT_TEMPLATE_TYPE_EQUIP) {
        if (record)
            AssertFail("recordBase->type == ACCOUNT_TEMPLATE_TYPE_EQUIP", __FILE__, __LINE__);
        *error = ACCOUNT_TEMPLATE_ERROR_DATA;
        return 0;
    }
    if (!LoadRecord(record, error))
        return 0;
    *equipData = record->equip;
    return 1;
}

int AcctCliTemplateSaveSkill(unsigned store, const wchar_t* name, const AccountTemplateDataSkill* skillData,
                             unsigned* error) {
    if (!skillData) {
        AssertFail("data", __FILE__, __LINE__);
        return 0;
    }
    // Replacing is allowed: saving under an existing name overwrites that file.
    return SaveTemplate(store, name, ACCOUNT_TEMPLATE_TYPE_SKILL, skillData, error, true);
}

int AcctCliTemplateSaveEquip(unsigned store, const wchar_t* name, const AccountTemplateDataEquip* equipData,
                             unsigned* error) {
    if (!equipData) {
        AssertFail("data", __FILE__, __LINE__);
        return 0;
    }
    return SaveTemplate(store, name, ACCOUNT_TEMPLATE_TYPE_EQUIP, equipData, error, true);
}

int AcctCliTemplateDelete(unsigned templateId, unsigned* error) {
    unsigned local;
    if (!error)
        error = &local;
    *error = ACCOUNT_TEMPLATE_ERROR_NONE;
    AccountTemplates* t = Templates();
    AccountTemplateRecord* record = GetRecord(t, templateId);
    if (!record) {
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return 0;
    }
    if (record->store == ACCOUNT_TEMPLATE_STORE_LOCAL) {
        const std::wstring path = TemplateFilePath(record->type, record->file);
        // The file goes first: if it is missing or cannot be deleted, the record stays and an
        // error is returned.
        if (!PathFileExists(path.c_str()) || !FileDelete(path.c_str(), nullptr)) {
            *error = ACCOUNT_TEMPLATE_ERROR_FILE;
            return 0;
        }
    }
    DestroyRecord(t, record, true);
    return 1;
}

// Works as a save under the new name followed by a deletion of templateId, so that id does not
// survive a successful rename. If the deletion fails, the result is 0 although the new file has
// been written.
int AcctCliTemplateRename(unsigned templateId, const wchar_t* newName, unsigned* error) {
    unsigned local;
    if (!error)
        error = &local;
    *error = ACCOUNT_TEMPLATE_ERROR_NONE;
    if (!newName || !templateId) {
        AssertFail(!newName ? "newName" : "templateId", __FILE__, __LINE__);
        *error = ACCOUNT_TEMPLATE_ERROR_NAME;
        return 0;
    }
    AccountTemplates* t = Templates();
    AccountTemplateRecord* record = GetRecord(t, templateId);
    if (!record) {
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return 0;
    }
    // Saving unloaded data would write an empty template and then delete
    // the original: the template is loaded first, and a failed load
    // renames nothing.
    if (!LoadRecord(record, error))
        return 0;
    const unsigned type = record->type;
    const void* data = type == ACCOUNT_TEMPLATE_TYPE_SKILL ? (const void*)&record->skill : (const void*)&record->equip;
    // A copy: the save may add a record to the table.
    AccountTemplateDataSkill skill = record->skill;
    AccountTemplateDataEquip equip = record->equip;
    data = type == ACCOUNT_TEMPLATE_TYPE_SKILL ? (const void*)&skill : (const void*)&equip;
    // With replace false an existing target file makes the rename fail before anything is deleted.
    // On Windows this includes a change of case alone, "Monk" to "monk", as both name the same
    // file.
    if (!SaveTemplate(ACCOUNT_TEMPLATE_STORE_LOCAL, newName, type, data, error, false))
        return 0;
    return AcctCliTemplateDelete(templateId, error);
}
