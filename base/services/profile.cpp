// Profiles: sections of keys of comma-separated values, read from and
// written to UTF-16 text through the file front.
#include "base/services/profile.h"

#include <windows.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ospath.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/rtl/strbuf.h"

namespace {

// Loading a profile only opens the file and queues its handle; the text is parsed when a getter, a
// setter, a save or an enumeration first needs it. The parsed data is a tree: a reference-counted
// CProfile owns sections, a section owns keys, and a key owns an array of value strings. Callers
// hold handles to the profile and to its enumerators, and an enumerator keeps its profile alive.
// Saving walks the tree and writes text in the form that the parser reads.
const wchar_t UNICODE_BOM = 0xFEFF;

// Owns its value strings, each a separate heap block that is freed with the key or when SetValue
// replaces it.
class CProfKey : public THashTableNode<CProfKey, CHashKeyStrI> {
public:
    CProfKey() : m_values(64) {}
    ~CProfKey() {
        for (wchar_t* value : m_values)
            if (value)
                FREE(value);
    }
    static void* operator new(size_t bytes) { return ALLOC(bytes, 0); }
    static void operator delete(void* block) { FREE(block); }

    // text needs no terminator, since chars gives its length. When memory runs out the old value
    // stays.
    void SetValue(unsigned index, const wchar_t* text, unsigned chars) {
        // Setting index 2 of a new key leaves 0 and 1 as null gaps, which GetValue reports like
        // missing values.
        wchar_t** slot = m_values.GrowToIndex(index);
        if (!slot)
            return;
        // The copy is made before the old string is freed, so text may point into the value being
        // replaced.
        wchar_t* copy = (wchar_t*)ALLOC(((size_t)chars + 1) * sizeof(wchar_t), 0);
        if (!copy)
            return;
        if (chars)
            memcpy(copy, text, chars * sizeof(wchar_t));
        copy[chars] = 0;
        if (*slot)
            FREE(*slot);
        *slot = copy;
    }

    TArray<wchar_t*> m_values;      // null: never set
};

class CProfSection : public THashTableNode<CProfSection, CHashKeyStrI> {
public:
    ~CProfSection() {
        // The loop relies on delete taking the key out of m_keys, so that Head moves on to the
        // next one. CProfile empties its sections in the same way.
        while (CProfKey* key = m_keys.Head())
            delete key;
    }
    static void* operator new(size_t bytes) { return ALLOC(bytes, 0); }
    static void operator delete(void* block) { FREE(block); }

    // Without create a missing name gives null and the section stays as it was. The name is set
    // before Add, which files the key under it.
    CProfKey* GetKey(const wchar_t* name, bool create) {
        CProfKey* key = m_keys.Find(name);
        if (!key && create) {
            key = new CProfKey;
            key->SetString(name);
            m_keys.Add(key);
        }
        return key;
    }

    THashTable<CProfKey, CHashKeyStrI> m_keys;
};

class CProfile : public CRefObject {
public:
    CProfile() : m_pending(64) {}
    ~CProfile() override {
        // Files that were loaded but never parsed are still open and are closed here.
        for (HFile file : m_pending)
            HandleClose(file);
        while (CProfSection* section = m_sections.Head())
            delete section;
    }

    CProfSection* GetSection(const wchar_t* name, bool create) {
        CProfSection* section = m_sections.Find(name);
        if (!section && create) {
            section = new CProfSection;
            section->SetString(name);
            m_sections.Add(section);
        }
        return section;
    }
    // Parses waiting files first, then looks up without creating anything, so a read adds no empty
    // sections or keys. Null stands for a missing section, key or index and for a gap. The string
    // still belongs to the key and lasts until that value is replaced or the profile is destroyed.
    const wchar_t* GetValue(const wchar_t* section, const wchar_t* key, unsigned index) {
        ParsePending();
        CProfSection* s = GetSection(section, false);
        CProfKey* k = s ? s->GetKey(key, false) : nullptr;
        if (!k || index >= k->m_values.Count())
            return nullptr;
        return k->m_values[index];
    }

    void ParsePending();
    void Parse(const wchar_t* text, unsigned chars);

    THashTable<CProfSection, CHashKeyStrI> m_sections;
    // Open files waiting for ParsePending, in load order. The profile owns these handles.
    TArray<HFile> m_pending;
};

// m_next is the section that the next call returns, null at the end. The reference on the profile
// keeps the sections in place even when the caller closes the profile handle first.
class CProfSectionEnum : public CRefObject {
public:
    CProfSectionEnum(CProfile* profile) : m_profile(profile), m_next(profile->m_sections.Head()) {
        m_profile->AddRef();
    }
    ~CProfSectionEnum() override { m_profile->Release(); }
    CProfile* m_profile;
    CProfSection* m_next;
};

// A null section is allowed and gives an enumerator with no keys. The section needs no reference
// of its own, because sections are deleted only together with the profile.
class CProfKeyEnum : public CRefObject {
public:
    CProfKeyEnum(CProfile* profile, CProfSection* section)
        : m_profile(profile), m_section(section), m_next(section ? section->m_keys.Head() : nullptr) {
        m_profile->AddRef();
    }
    ~CProfKeyEnum() override { m_profile->Release(); }
    CProfile* m_profile;
    CProfSection* m_section;
    CProfKey* m_next;
};

// The cast relies on the handle coming from ProfileCreate.
CProfile* ProfileFromHandle(HProfile profile) {
    return static_cast<CProfile*>(HandleGetObject(profile, 0));
}

// Line ends count as blank, which lets a ';' at the start of a line open a comment.
bool IsBlank(wchar_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsLineEnd(wchar_t c) {
    return c == '\r' || c == '\n';
}

// Name text of a growable buffer (terminated).
const wchar_t* Terminate(TArray<wchar_t>* text) {
    // The zero is added and then taken off the count again: "abc" still counts 3 characters but is
    // terminated, and the next Add overwrites the zero. The pointer holds only until the buffer
    // changes.
    if (text->Add(0) != 0xFFFFFFFFu)
        text->Truncate(text->Count() - 1);
    return text->Ptr() ? text->Ptr() : L"";
}

}  // namespace

void CProfile::ParsePending() {
    if (!m_pending.Count())
        return;
    TArray<HFile> files(64);
    // The queue is emptied into a local array before any parsing. Files are parsed in load order
    // into the same tree, so a later file replaces values index by index: "k=a,b" followed by
    // "k=x" leaves x,b.
    files.Swap(m_pending);
    for (HFile file : files) {
        unsigned bytes = 0;
        const void* data = FileReadLock(file, &bytes);
        // A file that cannot be read is skipped, but its handle is still closed below.
        if (data) {
            Parse((const wchar_t*)data, bytes / sizeof(wchar_t));
            FileReadRelease(file, data);
        }
        HandleClose(file);
    }
}

// A state machine over single characters that adds to the existing tree. A section or key that
// appears again is reused, not replaced. Text without the leading byte order mark, an empty file
// included, is refused as a whole.
void CProfile::Parse(const wchar_t* text, unsigned chars) {
    if (!chars || text[0] != UNICODE_BOM) {
        LogMsg(LOG_SEVERITY_WARNING, "Profile: Invalid unicode file");
        return;
    }
    enum State { LINE, COMMENT, SECTION, KEY, VALUE };
    State state = LINE;
    CProfSection* section = nullptr;    // null: the section with the empty name, not yet made
    CProfKey* key = nullptr;
    TArray<wchar_t> token(64);
    unsigned valueIndex = 0;
    unsigned keepChars = 0;             // characters of the value that trailing cuts keep
    bool quoted = false;
    bool hadQuote = false;

    // Keys that come before any section header go into the section with the empty name, which is
    // made only when such a key turns up.
    auto currentSection = [&]() {
        if (!section)
            section = GetSection(L"", true);
        return section;
    };
    // Cuts the blanks between the name and '=': "name = 5" makes the key "name". Leading blanks
    // never reach the token, as LINE skips them.
    auto makeKey = [&]() {
        unsigned length = token.Count();
        while (length && IsBlank(token[length - 1]))
            --length;
        token.Truncate(length);
        key = currentSection()->GetKey(Terminate(&token), true);
    };
    auto startValue = [&]() {
        token.Truncate(0);
        keepChars = 0;
        quoted = false;
        hadQuote = false;
    };
    // Cuts trailing blanks, but never below keepChars, so blanks inside quotes survive. A quoted
    // "a " followed by two blanks holds 4 characters with keepChars 2, and is stored as "a ".
    auto storeValue = [&](bool cutTrailing) {
        unsigned length = token.Count();
        if (cutTrailing)
            while (length > keepChars && IsBlank(token[length - 1]))
                --length;
        key->SetValue(valueIndex++, token.Ptr(), length);
        startValue();
    };
    // A ';' opens a comment only after a blank or at the very start: "a;b" is one value, while "a
    // ;b" is the value "a" and a comment. Reading text[i - 1] needs i to be at least 1, which the
    // loop below ensures by starting after the mark.
    auto commentStart = [&](unsigned i) {
        wchar_t previous = text[i - 1];
        return text[i] == ';' && (previous == UNICODE_BOM || IsBlank(previous));
    };

    for (unsigned i = 1; i < chars; ++i) {
        wchar_t c = text[i];
        switch (state) {
        case LINE:
            if (commentStart(i)) {
                state = COMMENT;
            } else if (c == '[') {
                token.Truncate(0);
                state = SECTION;
            } else if (!IsBlank(c)) {
                token.Truncate(0);
                token.Add(c);
                state = KEY;
            }
            break;
        case COMMENT:
            if (IsLineEnd(c))
                state = LINE;
            break;
        case SECTION:
            if (c == ']' || IsLineEnd(c)) {
                // A line end closes the name as ']' does. After ']' the state is LINE again, so a
                // key may follow on the same line.
                section = GetSection(Terminate(&token), true);
                state = LINE;
            } else {
                token.Add(c);
            }
            break;
        case KEY:
            if (c == '=') {
                makeKey();
                valueIndex = 0;
                startValue();
                state = VALUE;
            } else if (IsLineEnd(c)) {
                // A name without '=' still makes a key, one to which this line adds no values.
                makeKey();
                state = LINE;
            } else if (commentStart(i)) {
                makeKey();
                state = COMMENT;
            } else {
                token.Add(c);
            }
            break;
        case VALUE:
            if (quoted) {
                if (c == '"') {
                    // Inside quotes "" stands for one quote, so "a""b" reads as a"b. The bounds
                    // test comes first because the quote may be the last character of the text.
                    if (i + 1 < chars && text[i + 1] == '"') {
                        token.Add('"');     // a doubled quote stands for itself
                        ++i;
                    } else {
                        // Only the quoted part ends here, not the value: "a"b reads as ab.
                        quoted = false;
                    }
                    keepChars = token.Count();
                } else if (c != '\r') {
                    // Commas, semicolons and line feeds are plain text inside quotes. Carriage
                    // returns are dropped, so a line break within a value is kept as a single line
                    // feed.
                    token.Add(c);
                    keepChars = token.Count();
                }
            } else if (c == '"') {
                quoted = true;
                hadQuote = true;
                keepChars = token.Count();
            } else if (c == ',') {
                // A comma stores the value even when it is empty: "a,,b" makes three values, the
                // middle one an empty string.
                storeValue(true);
            } else if (IsLineEnd(c) || commentStart(i)) {
                // The last value of a line is stored only when it has characters, so "k=" sets
                // nothing and "k=a," sets one value.
                if (token.Count())
                    storeValue(true);
                state = IsLineEnd(c) ? LINE : COMMENT;
            } else if (!(IsBlank(c) && !token.Count() && !hadQuote)) {
                // Blanks before the first character are skipped, unless a quote has already opened
                // the value.
                token.Add(c);
            }
            break;
        }
    }
    // The last line may lack a line break, so a key or value still being read is finished here. A
    // section name cut off by the end of the text makes no section.
    if (state == KEY)
        makeKey();
    else if (state == VALUE && token.Count())
        storeValue(false);
}

// ---- Creation, loading and saving -------------------------------------------

HProfile ProfileCreate() {
    return static_cast<HProfile>(HandleCreate(new CProfile, "HProfile", 0));
}

// True means that the file was opened and queued, not that its text is valid; a bad file shows up
// only as a log line when it is parsed.
bool ProfileLoad(HProfile profile, const wchar_t* path) {
    CProfile* object = ProfileFromHandle(profile);
    ASSERT_MSG(object, "profile");
    ASSERT(path);
    if (!object || !path)
        return false;
    HFile file = FileOpen(path, FILE_OPEN_READ, nullptr);
    if (!file)
        return false;
    // When the queue cannot take the handle, nothing else owns it, so it is closed here.
    if (object->m_pending.Add(file) == 0xFFFFFFFFu) {
        HandleClose(file);
        return false;
    }
    return true;
}

namespace {

// Whether a value must be quoted to read back as it is.
bool NeedsQuotes(const wchar_t* value) {
    if (!value[0])
        return false;
    // The parser skips leading blanks and cuts trailing ones outside quotes, so a value with
    // either needs quotes. Blanks in the middle, as in "a b", do not.
    if (value[0] == ' ' || value[0] == '\t')
        return true;
    const wchar_t* last = value;
    for (const wchar_t* p = value; *p; ++p) {
        wchar_t c = *p;
        if (c == ',' || c == '"' || c == ';' || c == '\r' || c == '\n')
            return true;
        last = p;
    }
    return *last == ' ' || *last == '\t';
}

void AppendText(TArray<wchar_t>* text, const wchar_t* piece) {
    text->Append(piece, StrLen(piece));
}

// A null value writes nothing, yet the caller still writes its comma: a key with only index 2 set
// is saved as "k=,,v". The gaps read back as empty strings.
void AppendValue(TArray<wchar_t>* text, const wchar_t* value) {
    if (!value)
        return;
    if (!NeedsQuotes(value)) {
        AppendText(text, value);
        return;
    }
    text->Add('"');
    for (const wchar_t* p = value; *p; ++p) {
        if (*p == '"')
            text->Add('"');
        text->Add(*p);
    }
    text->Add('"');
}

// The new text goes to "<path>.new"; closing it waits until the workers
// have written it, and it replaces the old file only when it reads back
// as written.  Any failure removes the new file and keeps the old one.
bool SaveDiskFile(const wchar_t* path, const void* data, unsigned bytes) {
    wchar_t fullPath[MAX_PATH];
    wchar_t newPath[MAX_PATH];
    // The 5 covers ".new" and the terminator, so newPath cannot overflow.
    if (!PathFromString(fullPath, path, MAX_PATH) || StrLen(fullPath) + 5 > MAX_PATH) {
        LogMsgW(LOG_SEVERITY_WARNING, L"Profile: invalid path '%s'", path);
        return false;
    }
    StrPrintf(newPath, MAX_PATH, L"%s.new", fullPath);
    unsigned error = 0;
    HFile file = FileOpen(newPath, FILE_OPEN_WRITE, &error);
    if (!file) {
        LogMsgW(LOG_SEVERITY_WARNING, L"Profile: cannot write '%s' (%u)", newPath, error);
        return false;
    }
    // The result of the write is not looked at here; a failed write shows up when the file is read
    // back and compared.
    FileWrite(file, data, bytes);
    HandleClose(file);

    bool written = false;
    {
        file = FileOpen(newPath, FILE_OPEN_READ, nullptr);
        if (file) {
            unsigned readBytes = 0;
            const void* readData = FileReadLock(file, &readBytes);
            // The size is compared before the contents, so memcmp stays within both buffers.
            written = readData && readBytes == bytes && !memcmp(readData, data, bytes);
            if (readData)
                FileReadRelease(file, readData);
            HandleClose(file);
        }
    }
    // Both handles are closed by now, as the new file has to be free to be moved.
    // MOVEFILE_WRITE_THROUGH holds the call until the move has reached the disk.
    if (written && MoveFileExW(newPath, fullPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    LogMsgW(LOG_SEVERITY_WARNING, L"Profile: saving '%s' failed; the old file is kept", fullPath);
    DeleteFileW(newPath);
    return false;
}

}  // namespace

bool ProfileSave(HProfile profile, const wchar_t* path) {
    CProfile* object = ProfileFromHandle(profile);
    ASSERT_MSG(object, "profile");
    ASSERT(path);
    if (!object || !path)
        return false;
    // Without this, the contents of files loaded but not yet parsed would be missing from the
    // saved text.
    object->ParsePending();

    TArray<wchar_t> text(4096);
    text.Add(UNICODE_BOM);
    for (CProfSection* section = object->m_sections.Head(); section;
         section = object->m_sections.Next(section)) {
        // The section with the empty name is written as "[]", which the parser reads back as the
        // same section.
        text.Add('[');
        AppendText(&text, section->GetString());
        AppendText(&text, L"]\r\n");
        for (CProfKey* key = section->m_keys.Head(); key; key = section->m_keys.Next(key)) {
            AppendText(&text, key->GetString());
            text.Add('=');
            // A key without values becomes "name=", which reads back as a key without values.
            for (unsigned i = 0; i < key->m_values.Count(); ++i) {
                if (i)
                    text.Add(',');
                AppendValue(&text, key->m_values[i]);
            }
            AppendText(&text, L"\r\n");
        }
        AppendText(&text, L"\r\n");
    }

    // Counts the byte order mark but no terminator, as the text is never terminated.
    unsigned bytes = text.Count() * sizeof(wchar_t);
    // A path inside an archive takes its own route, without the ".new" file and the comparison
    // that SaveDiskFile uses.
    if (ExtractArchiveFileId(path, nullptr)) {
        // The archive writes a stream into free space and lets go of the
        // old one only once the new one is stored; the save reports whether
        // the workers wrote it.
        HFile file = FileOpen(path, FILE_OPEN_WRITE, nullptr);
        if (!file) {
            LogMsgW(LOG_SEVERITY_WARNING, L"Profile: cannot write '%s'", path);
            return false;
        }
        FileWrite(file, text.Ptr(), bytes);
        // The wait needs the open handle, so it comes before HandleClose, and its result is what
        // the save returns.
        const bool written = FileArchiveWaitWritten(file);
        HandleClose(file);
        if (!written)
            LogMsgW(LOG_SEVERITY_WARNING, L"Profile: saving '%s' failed; the old file is kept", path);
        return written;
    }
    return SaveDiskFile(path, text.Ptr(), bytes);
}

// ---- Getters and setters ----------------------------------------------------

namespace {

// Shared check of the getters and setters: null when the handle or a name is missing, in which
// case getters return their default and setters do nothing.
CProfile* CheckArgs(HProfile profile, const wchar_t* section, const wchar_t* key) {
    CProfile* object = ProfileFromHandle(profile);
    ASSERT_MSG(object, "profile");
    ASSERT_MSG(section, "sectionStr");
    ASSERT_MSG(key, "keyStr");
    if (!object || !section || !key)
        return nullptr;
    return object;
}

// Logs the value when it holds no number (false) or more than a number.
bool CheckNumber(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* end,
                 const wchar_t* typeWord) {
    // The conversion did not move past the first character, so there is no number and the caller
    // falls back to its default. An empty value ends up here too.
    if (end == value) {
        LogMsgW(LOG_SEVERITY_WARNING, L"The profile string [%s]:%s:'%s' is not a valid %s.", section,
                key, value, typeWord);
        return false;
    }
    // Text after the number is only noted in the log: "12abc" still counts as 12. White space
    // after it passes without a note.
    for (const wchar_t* p = end; *p; ++p) {
        if (*p != ' ' && !(*p >= 9 && *p <= 13)) {
            LogMsgW(LOG_SEVERITY_NOTE,
                    L"The profile string [%s]:%s:'%s' contains trailing non-whitespace characters.",
                    section, key, value);
            break;
        }
    }
    return true;
}

}  // namespace

const wchar_t* ProfileGetString(HProfile profile, const wchar_t* section, const wchar_t* key,
                                const wchar_t* defaultValue, unsigned index) {
    CProfile* object = CheckArgs(profile, section, key);
    if (!object)
        return defaultValue;
    const wchar_t* value = object->GetValue(section, key, index);
    // An empty value counts as missing, so a gap gives the default both before and after a save
    // and reload.
    return value && value[0] ? value : defaultValue;
}

int ProfileGetInt(HProfile profile, const wchar_t* section, const wchar_t* key, int defaultValue,
                  unsigned index) {
    CProfile* object = CheckArgs(profile, section, key);
    // A missing value returns the default without a log line; only a value that is present but
    // holds no number is logged. The unsigned and float getters work the same way.
    const wchar_t* value = object ? object->GetValue(section, key, index) : nullptr;
    if (!value)
        return defaultValue;
    wchar_t* end;
    int number = StrToIntW(value, &end, 0);
    return CheckNumber(section, key, value, end, L"integer") ? number : defaultValue;
}

unsigned ProfileGetUnsigned(HProfile profile, const wchar_t* section, const wchar_t* key,
                            unsigned defaultValue, unsigned index) {
    CProfile* object = CheckArgs(profile, section, key);
    const wchar_t* value = object ? object->GetValue(section, key, index) : nullptr;
    if (!value)
        return defaultValue;
    wchar_t* end;
    unsigned number = StrToUnsignedW(value, &end, 0);
    return CheckNumber(section, key, value, end, L"unsigned integer") ? number : defaultValue;
}

float ProfileGetFloat(HProfile profile, const wchar_t* section, const wchar_t* key, float defaultValue,
                      unsigned index) {
    CProfile* object = CheckArgs(profile, section, key);
    const wchar_t* value = object ? object->GetValue(section, key, index) : nullptr;
    if (!value)
        return defaultValue;
    wchar_t* end;
    float number = StrToFloatW(value, &end);
    return CheckNumber(section, key, value, end, L"float") ? number : defaultValue;
}

void ProfileSetValues(HProfile profile, const wchar_t* section, const wchar_t* key,
                      const wchar_t* value, unsigned index) {
    CProfile* object = CheckArgs(profile, section, key);
    ASSERT_MSG(value, "valuestr");
    if (!object || !value)
        return;
    // Files loaded earlier must be parsed before the change, or their values would later overwrite
    // the new one.
    object->ParsePending();
    // Creates the section and key when needed and sets one value; the key's other indexes stay as
    // they are.
    object->GetSection(section, true)->GetKey(key, true)->SetValue(index, value, StrLen(value));
}

void ProfileSetUnsigned(HProfile profile, const wchar_t* section, const wchar_t* key, unsigned value,
                        unsigned index) {
    // Ten digits and the terminator fit the largest 32-bit value.
    wchar_t text[16];
    StrPrintf(text, 16, L"%u", value);
    ProfileSetValues(profile, section, key, text, index);
}

// ---- Enumerators ------------------------------------------------------------

HProfSectionEnum ProfileEnumSections(HProfile profile) {
    CProfile* object = ProfileFromHandle(profile);
    ASSERT_MSG(object, "profile");
    if (!object)
        return nullptr;
    // Must come before the enumerator is made, because its constructor already takes the first
    // section.
    object->ParsePending();
    return static_cast<HProfSectionEnum>(
        HandleCreate(new CProfSectionEnum(object), "HProfSectionEnum", 0));
}

const wchar_t* ProfileEnumNextSection(HProfSectionEnum sectionEnum) {
    CProfSectionEnum* object = static_cast<CProfSectionEnum*>(HandleGetObject(sectionEnum, 0));
    ASSERT(object);
    if (!object || !object->m_next)
        return nullptr;
    CProfSection* section = object->m_next;
    // The enumerator moves on before the name is returned. The name belongs to the section and is
    // not a copy.
    object->m_next = object->m_profile->m_sections.Next(section);
    return section->GetString();
}

HProfKeyEnum ProfileEnumKeys(HProfile profile, const wchar_t* section) {
    CProfile* object = ProfileFromHandle(profile);
    ASSERT_MSG(object, "profile");
    ASSERT_MSG(section, "sectionStr");
    if (!object || !section)
        return nullptr;
    object->ParsePending();
    // An unknown section is not an error: the enumerator is made all the same, and its first call
    // returns null.
    CProfSection* s = object->GetSection(section, false);
    return static_cast<HProfKeyEnum>(HandleCreate(new CProfKeyEnum(object, s), "HProfKeyEnum", 0));
}

const wchar_t* ProfileEnumNextKey(HProfKeyEnum keyEnum) {
    CProfKeyEnum* object = static_cast<CProfKeyEnum*>(HandleGetObject(keyEnum, 0));
    ASSERT(object);
    if (!object || !object->m_next)
        return nullptr;
    CProfKey* key = object->m_next;
    // m_section may be null, but then m_next is null too and the check above has already returned.
    object->m_next = object->m_section->m_keys.Next(key);
    return key->GetString();
}
