/*
 * Checks reading, querying, changing and saving of ini-style profiles, and the token tables used
 * for matching keywords. The profile tests write a file into a temporary directory or fill a
 * profile through the setters, then compare values, enumeration order, log lines or the exact
 * saved text. Failed saves are provoked by a held file handle or by a fault hook that refuses
 * writes, and the earlier contents must survive them. A log queue has to be opened before the
 * calls whose lines it is to collect, and the fault hook is global, so a test that sets it also
 * removes it.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "base/os/win32/exe/exeio.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/profile.h"
#include "base/services/token.h"
#include "tests/support/testsupport.h"

namespace {

// Replaces an existing file. A zero count leaves an empty file, and a failed open ends just this
// helper, not the calling test.
void WriteBytes(const std::wstring& path, const void* data, size_t bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    if (bytes)
        WriteFile(h, data, (DWORD)bytes, &written, nullptr);
    CloseHandle(h);
}

// A UTF-16 file with the mark.
void WriteText(const std::wstring& path, const std::wstring& text) {
    // wchar_t is two bytes on Windows, so the string's memory already is little-endian UTF-16 and
    // can be written as it is.
    std::wstring data = L"\xFEFF" + text;
    WriteBytes(path, data.data(), data.size() * sizeof(wchar_t));
}

// The mark stays at the front of the result, so callers compare it too. A file that can't be
// opened gives "<missing>", which also serves as the check that a file doesn't exist.
std::wstring ReadText(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return L"<missing>";
    // An odd last byte is dropped by the division.
    std::wstring data(GetFileSize(h, nullptr) / 2, L'\0');
    DWORD read = 0;
    if (!data.empty())
        ReadFile(h, &data[0], (DWORD)data.size() * 2, &read, nullptr);
    CloseHandle(h);
    return data;
}

// Empties the queue, so a second call returns just the lines logged in between. The texts are
// copied before the next read.
std::vector<std::wstring> ReadLog(LogQueue* queue) {
    std::vector<std::wstring> lines;
    int severity;
    while (const wchar_t* text = LogQueueRead(queue, &severity))
        lines.push_back(text);
    return lines;
}

// The caller closes the returned profile. The file name is fixed, so a second call with the same
// directory overwrites the first text.
HProfile LoadText(const TempDir& dir, const std::wstring& text) {
    std::wstring path = dir.file(L"p.ini");
    WriteText(path, text);
    HProfile profile = ProfileCreate();
    EXPECT_TRUE(ProfileLoad(profile, path.c_str()));
    return profile;
}

// Makes both the default and a null result visible as text. A std::wstring can't be built from a
// null pointer.
std::wstring Get(HProfile p, const wchar_t* section, const wchar_t* key, unsigned index) {
    const wchar_t* value = ProfileGetString(p, section, key, L"<default>", index);
    return value ? value : L"<null>";
}

}  // namespace

TEST(SvcProfile, ParsesLinesValuesAndComments) {
    TempDir dir;
    // The text mixes the cases on purpose: a key before the first section, blanks around values, a
    // quoted comma, an empty value, a semicolon with and without a blank before it, a quoted line
    // break, and a key right behind a section's bracket.
    HProfile p = LoadText(dir,
                          L"Top=1\r\n"
                          L"[Prefs]\r\n"
                          L"Volume = 5 , 7\r\n"
                          L"Name=\"a, b\"\r\n"
                          L"; a comment line\r\n"
                          L"Empty=a,,c\r\n"
                          L"Semi=x;y ;comment\r\n"
                          L"NoValue\r\n"
                          L"Multi=\"line1\r\nline2\"\r\n"
                          L"[Other]tail=9\r\n"
                          L"Last=end  ");
    struct Case {
        const wchar_t *section, *key;
        unsigned index;
        const wchar_t* value;
    } cases[] = {
        {L"", L"Top", 0, L"1"},
        {L"prefs", L"VOLUME", 0, L"5"},
        {L"Prefs", L"Volume", 1, L"7"},
        {L"Prefs", L"Volume", 2, L"<default>"},
        {L"Prefs", L"Name", 0, L"a, b"},
        {L"Prefs", L"Name", 1, L"<default>"},
        {L"Prefs", L"Empty", 1, L"<default>"},      // stored empty: the default
        {L"Prefs", L"Empty", 2, L"c"},
        {L"Prefs", L"Semi", 0, L"x;y"},
        {L"Prefs", L"NoValue", 0, L"<default>"},
        {L"Prefs", L"Multi", 0, L"line1\nline2"},
        {L"Other", L"tail", 0, L"9"},
        {L"Other", L"Last", 0, L"end  "},           // at the end of the text blanks stay
        {L"Missing", L"Top", 0, L"<default>"},
    };
    // Section and key names match without regard to case. In "x;y ;comment" the first semicolon
    // belongs to the value, while the one after a blank starts a comment. The CR LF inside the
    // quotes reads back as a single LF.
    for (const Case& c : cases)
        EXPECT_EQ(Get(p, c.section, c.key, c.index), c.value) << c.section << L":" << c.key;

    std::vector<std::wstring> keys;
    HProfKeyEnum keyEnum = ProfileEnumKeys(p, L"Prefs");
    while (const wchar_t* key = ProfileEnumNextKey(keyEnum))
        keys.push_back(key);
    HandleClose(keyEnum);
    // Keys come in file order with their original spelling, and NoValue is listed although it has
    // no value to return.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Volume", L"Name", L"Empty", L"Semi", L"NoValue", L"Multi"}));

    std::vector<std::wstring> sections;
    HProfSectionEnum sectionEnum = ProfileEnumSections(p);
    HandleClose(p);     // the enumerator keeps the profile
    while (const wchar_t* section = ProfileEnumNextSection(sectionEnum))
        sections.push_back(section);
    HandleClose(sectionEnum);
    // The keys before the first header form a section with an empty name, which is listed first.
    EXPECT_EQ(sections, (std::vector<std::wstring>{L"", L"Prefs", L"Other"}));
}

TEST(SvcProfile, KeyGivenTwiceMergesByIndex) {
    TempDir dir;
    HProfile p = LoadText(dir, L"[S]\r\nK=a,b,c\r\nK=x\r\n");
    // The second line replaces index 0 and leaves the values at 1 and 2 from the first line in
    // place.
    EXPECT_EQ(Get(p, L"S", L"K", 0), L"x");
    EXPECT_EQ(Get(p, L"S", L"K", 1), L"b");
    EXPECT_EQ(Get(p, L"S", L"K", 2), L"c");
    // An unknown section still gives an enumerator that has to be closed; it just ends at once.
    HProfKeyEnum keyEnum = ProfileEnumKeys(p, L"Nothing");
    EXPECT_EQ(ProfileEnumNextKey(keyEnum), nullptr);
    HandleClose(keyEnum);
    HandleClose(p);
}

TEST(SvcProfile, TypedGettersAndTheirLogLines) {
    TempDir dir;
    HProfile p = LoadText(dir, L"[N]\r\nhex=0x10\r\noct=010\r\nneg=-5\r\ntrail=12abc\r\nbad=abc\r\n"
                               L"f=2.5\r\nspace=7 \r\n");
    LogQueue* log = LogQueueOpen(0);
    EXPECT_EQ(ProfileGetInt(p, L"N", L"hex", -1, 0), 16);
    EXPECT_EQ(ProfileGetInt(p, L"N", L"oct", -1, 0), 8);
    EXPECT_EQ(ProfileGetInt(p, L"N", L"neg", 0, 0), -5);
    EXPECT_EQ(ProfileGetUnsigned(p, L"N", L"hex", 0, 0), 16u);
    EXPECT_EQ(ProfileGetFloat(p, L"N", L"f", 0, 0), 2.5f);
    // A missing key and an index past the last value both give the default without a log line.
    // Only text that is present but doesn't convert cleanly is reported.
    EXPECT_EQ(ProfileGetInt(p, L"N", L"missing", 42, 0), 42);
    EXPECT_EQ(ProfileGetInt(p, L"N", L"hex", 42, 3), 42);
    EXPECT_EQ(ReadLog(log).size(), 0u);     // all silent so far

    // The leading digits are used and the rest is reported, whereas "abc" has no digits and falls
    // back to the default.
    EXPECT_EQ(ProfileGetInt(p, L"N", L"trail", -1, 0), 12);
    EXPECT_EQ(ProfileGetInt(p, L"N", L"bad", -1, 0), -1);
    EXPECT_EQ(ProfileGetUnsigned(p, L"N", L"bad", 3, 0), 3u);
    EXPECT_EQ(ProfileGetFloat(p, L"N", L"bad", 1.5f, 0), 1.5f);
    std::vector<std::wstring> lines = ReadLog(log);
    std::vector<std::wstring> expected = {
        L"The profile string [N]:trail:'12abc' contains trailing non-whitespace characters.",
        L"The profile string [N]:bad:'abc' is not a valid integer.",
        L"The profile string [N]:bad:'abc' is not a valid unsigned integer.",
        L"The profile string [N]:bad:'abc' is not a valid float.",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(ProfileGetInt(p, L"N", L"space", -1, 0), 7);   // trailing blanks are not reported
    EXPECT_EQ(ReadLog(log).size(), 0u);
    LogQueueClose(log);
    HandleClose(p);
}

TEST(SvcProfile, SavesExactLineForms) {
    TempDir dir;
    std::wstring path = dir.file(L"out.ini");
    HProfile p = ProfileCreate();
    ProfileSetValues(p, L"Prefs", L"Volume", L"5", 0);
    ProfileSetValues(p, L"Prefs", L"Volume", L"7", 2);       // index 1 stays null
    // The number is above the signed 32-bit maximum of 2147483647, so it would be saved as
    // negative if it went through an int.
    ProfileSetUnsigned(p, L"Prefs", L"Count", 4000000000u, 0);
    ProfileSetValues(p, L"Other", L"Key", L"v", 0);
    ASSERT_TRUE(ProfileSave(p, path.c_str()));
    // Sections and keys keep the order in which they were first set. A blank line follows each
    // section, and the null at index 1 becomes the empty place between two commas.
    EXPECT_EQ(ReadText(path), L"\xFEFF[Prefs]\r\nVolume=5,,7\r\nCount=4000000000\r\n\r\n"
                              L"[Other]\r\nKey=v\r\n\r\n");
    HandleClose(p);
}

// A save that cannot put the new file in place (here the old one is held
// open by another program) reports failure and leaves the old file as it
// was; no new file is left beside it.
TEST(SvcProfile, FailedSaveReportsAndKeepsTheOldFile) {
    TempDir dir;
    std::wstring path = dir.file(L"keep.ini");
    HProfile p = ProfileCreate();
    ProfileSetValues(p, L"S", L"K", L"old", 0);
    ASSERT_TRUE(ProfileSave(p, path.c_str()));
    const std::wstring oldText = ReadText(path);
    // The new value differs in length as well as content, so a partly replaced file could not
    // equal the old text.
    ProfileSetValues(p, L"S", L"K", std::wstring(2000, L'n').c_str(), 0);
    {
        TestLogLines log;
        // Sharing for reading only means that nobody can write, delete or replace the file while
        // this handle is open.
        HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(ProfileSave(p, path.c_str()));
        CloseHandle(held);
        EXPECT_EQ(ReadText(path), oldText);
        // The new text goes to a file with ".new" added to the name, and a failed save must remove
        // it.
        EXPECT_EQ(ReadText(path + L".new"), L"<missing>");
        EXPECT_TRUE(log.Saw(L"the old file is kept"));
    }
    // With the handle closed the same profile saves normally, so the failure cost it none of its
    // values.
    EXPECT_TRUE(ProfileSave(p, path.c_str()));
    EXPECT_NE(ReadText(path).find(std::wstring(2000, L'n')), std::wstring::npos);
    HandleClose(p);
}

TEST(SvcProfile, ValuesWithSeparatorsReadBackTheSame) {
    TempDir dir;
    std::wstring path = dir.file(L"rt.ini");
    // With END the value has 5003 characters; the tail shows whether a long value was cut.
    std::wstring longValue(5000, L'x');
    longValue += L"END";
    // Written without quoting, most of these would read back differently: the comma would split
    // the value, " ;" would start a comment, and outer blanks would be trimmed.
    const wchar_t* values[] = {
        L"plain",
        L"a, b",
        L"semi ;colon",
        L"quote \"here\"",
        L"\"",
        L"  lead and trail  ",
        L"line1\nline2",
        L"x=y",
        L"[not a section]",
        longValue.c_str(),
    };
    HProfile p = ProfileCreate();
    // The values share one key, one per index, so they also have to stay apart from each other on
    // the same saved line.
    for (unsigned i = 0; i < sizeof(values) / sizeof(values[0]); ++i)
        ProfileSetValues(p, L"S", L"K", values[i], i);
    // The nameless section is created after S, yet its key must not read back as one of S's.
    ProfileSetValues(p, L"", L"Top", L"t", 0);
    ASSERT_TRUE(ProfileSave(p, path.c_str()));
    HandleClose(p);

    HProfile q = ProfileCreate();
    ASSERT_TRUE(ProfileLoad(q, path.c_str()));
    for (unsigned i = 0; i < sizeof(values) / sizeof(values[0]); ++i)
        EXPECT_EQ(Get(q, L"S", L"K", i), values[i]) << i;
    EXPECT_EQ(Get(q, L"", L"Top", 0), L"t");
    HandleClose(q);
}

TEST(SvcProfile, RejectsFilesWithoutMark) {
    TempDir dir;
    std::wstring path = dir.file(L"ansi.ini");
    // Ten single-byte characters without the UTF-16 mark.
    WriteBytes(path, "[S]\r\nK=1\r\n", 10);
    LogQueue* log = LogQueueOpen(0);
    HProfile p = ProfileCreate();
    ASSERT_TRUE(ProfileLoad(p, path.c_str()));
    EXPECT_EQ(Get(p, L"S", L"K", 0), L"<default>");
    EXPECT_EQ(Get(p, L"S", L"K", 0), L"<default>");
    // Loading succeeds and the content counts as empty. Two lookups still leave just one log line.
    EXPECT_EQ(ReadLog(log), (std::vector<std::wstring>{L"Profile: Invalid unicode file"}));
    LogQueueClose(log);
    // Unlike bad content, a missing file makes the load itself fail.
    EXPECT_FALSE(ProfileLoad(p, dir.file(L"missing.ini").c_str()));
    HandleClose(p);
}

TEST(SvcProfile, SurvivesTruncatedAndRandomText) {
    TempDir dir;
    std::wstring path = dir.file(L"fuzz.ini");
    std::wstring base = L"[Sect]\r\nKey=\"open quote, never closed\r\n[S2]\r\nA=1,2;x\r\n";
    // Every truncation of a valid text, and odd byte counts.
    for (size_t cut = 0; cut <= base.size(); cut += 3) {
        std::wstring text = L"\xFEFF" + base.substr(0, cut);
        // Odd cuts write one byte more, which leaves half a character at the end of the file. That
        // byte comes from the string's terminator, so the read stays inside its buffer.
        WriteBytes(path, text.data(), text.size() * 2 + (cut & 1));
        HProfile p = ProfileCreate();
        ASSERT_TRUE(ProfileLoad(p, path.c_str()));
        // The result isn't compared; cut texts have no agreed value, and the call just has to
        // return.
        ProfileGetString(p, L"Sect", L"Key", L"", 0);
        HandleClose(p);
    }
    // Random characters, including zeros, quotes and line ends.
    unsigned seed = 12345;
    // The size is taken from the array rather than from a string length, so the characters after
    // the embedded zero can be picked too, as can the final terminator. 0xD800 is half of a
    // surrogate pair.
    const wchar_t alphabet[] = L"[]=,;\" \t\r\nab\0\xFEFF\xD800";
    for (int round = 0; round < 50; ++round) {
        std::wstring text = L"\xFEFF";
        unsigned length = (seed = seed * 1103515245 + 12345) % 200;
        // The high bits are used because the low bits of this kind of generator repeat after short
        // periods. The fixed seed gives the same texts on each run.
        for (unsigned i = 0; i < length; ++i)
            text += alphabet[((seed = seed * 1103515245 + 12345) >> 16) % (sizeof(alphabet) / 2)];
        WriteBytes(path, text.data(), text.size() * 2);
        HProfile p = ProfileCreate();
        ASSERT_TRUE(ProfileLoad(p, path.c_str()));
        HProfSectionEnum e = ProfileEnumSections(p);
        while (ProfileEnumNextSection(e)) {
        }
        HandleClose(e);
        HandleClose(p);
    }
}

TEST(SvcProfile, MissingArgumentsAssertAndDoNothing) {
    HProfile p = ProfileCreate();
    // The capture records the assertions, so the test can go on and check what the call does after
    // one.
    AssertCapture capture;
    // The getters give back the caller's default when a name is null.
    EXPECT_STREQ(ProfileGetString(p, nullptr, L"k", L"d", 0), L"d");
    EXPECT_TRUE(capture.saw("sectionStr"));
    EXPECT_EQ(ProfileGetInt(p, L"s", nullptr, 3, 0), 3);
    EXPECT_TRUE(capture.saw("keyStr"));
    ProfileSetValues(p, L"s", L"k", nullptr, 0);
    EXPECT_TRUE(capture.saw("valuestr"));
    ProfileSetValues(nullptr, L"s", L"k", L"v", 0);
    EXPECT_TRUE(capture.saw("profile"));
    HandleClose(p);
}

// ---- Token tables -----------------------------------------------------------

TEST(SvcToken, MatchAndFind) {
    // Row order matters to matching: "ab" stands before "abc" and so wins on "abcd". The braces
    // are ordinary token characters.
    static const TokenTableRow rows[] = {
        {L"ab", 1}, {L"abc", 2}, {L"{s}", 3}, {L"{sc}", 4}, {L"color", 5}, {L"Size", 6},
    };
    CTokenTable table;
    TokenTableBuild(&table, 6, rows);

    struct MatchCase {
        const wchar_t* text;
        bool found;
        int id;
        unsigned advance;
    } matches[] = {
        {L"abcd", true, 1, 2},      // the earlier row wins over the longer one
        {L"ABc", true, 1, 2},
        {L"{sc} rest", true, 4, 4},
        {L"{s}", true, 3, 3},
        {L"colorful", true, 5, 5},
        {L"size=3", true, 6, 4},
        {L"a", false, -1, 0},       // shorter than every token
        {L"xyz", false, -1, 0},
        {L"", false, -1, 0},
    };
    for (const MatchCase& c : matches) {
        const wchar_t* cursor = c.text;
        // 99 is neither a row's id nor the failure value, so an id that was never written would
        // show. On failure the id becomes -1 and the cursor stays where it was.
        int id = 99;
        EXPECT_EQ(TokenTableMatch(&table, &cursor, &id), c.found) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
        EXPECT_EQ((unsigned)(cursor - c.text), c.advance) << c.text;
    }

    struct FindCase {
        const wchar_t* text;
        int id;
    } finds[] = {
        {L"ABC", 2}, {L"ab", 1}, {L"{SC}", 4}, {L"colors", -1}, {L"siz", -1},
    };
    // Find compares the whole text, where matching accepts a prefix. "ABC" therefore gives 2 here
    // but 1 above, and "colors" gives nothing.
    for (const FindCase& c : finds) {
        int id = 99;
        EXPECT_EQ(TokenTableFind(&table, c.text, &id), c.id != -1) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
    }
    EXPECT_STREQ(TokenTableGetToken(&table, 4), L"{sc}");
    EXPECT_EQ(TokenTableGetToken(&table, 77), nullptr);
}

TEST(SvcToken, EmptyTokenAsserts) {
    static const TokenTableRow rows[] = {{L"ok", 1}, {L"", 2}};
    CTokenTable table;
    AssertCapture capture;
    TokenTableBuild(&table, 2, rows);
    EXPECT_TRUE(capture.saw("m_hashLength"));
    int id;
    // After the assertion the table finds nothing, not even the valid token in the row before the
    // empty one.
    EXPECT_FALSE(TokenTableFind(&table, L"ok", &id));
    EXPECT_EQ(id, -1);
}

namespace {

// Fault hook that refuses each write it is asked about, whatever the file, offset or size.
unsigned ProfileFailEveryWrite(void*, W9xFile*, unsigned, uint64_t, unsigned*) {
    return EXE_IO_FAULT_FAIL;
}

}  // namespace

// A profile kept in the archive: the save reports whether its data was
// written, and a failed write leaves the archive's earlier profile.
TEST(SvcProfile, ArchiveSaveReportsTheWrite) {
    TempDir dir;
    const std::wstring archivePath = dir.file(L"profile.dat");
    wchar_t path[64];
    // The path stands for a file id inside an archive, so saves and loads through it go to the
    // default archive set below.
    ArchiveFileIdToPath(0x5001, path);
    // Each open first waits until the last one's disk file is closed (its
    // writes done), so the fault below meets only the save's own writes.
    auto open = [&] {
        WaitUntil([&] {
            // Share mode 0 asks for exclusive use, which Windows grants only when no other handle
            // is in the way.
            HANDLE h = CreateFileW(archivePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
            // Before the first open there is no archive yet, and a missing file counts as ready.
            // Other errors mean waiting on.
            if (h == INVALID_HANDLE_VALUE)
                return GetLastError() == ERROR_FILE_NOT_FOUND;
            CloseHandle(h);
            return true;
        });
        HArchive archive = ArchiveOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        if (archive)
            FileSetDefaultArchive(archive);
        return archive;
    };
    HProfile p = ProfileCreate();
    ProfileSetValues(p, L"S", L"K", L"old", 0);
    HArchive archive = open();
    ASSERT_NE(nullptr, archive);
    EXPECT_TRUE(ProfileSave(p, path));
    HandleClose(archive);

    archive = open();
    ASSERT_NE(nullptr, archive);
    ProfileSetValues(p, L"S", L"K", L"new", 0);
    {
        TestLogLines log;
        ExeIoSetFaultHook(ProfileFailEveryWrite, nullptr);
        EXPECT_FALSE(ProfileSave(p, path));
        // Removed before the archive is closed, so the writes done by the close go through.
        ExeIoSetFaultHook(nullptr, nullptr);
        EXPECT_TRUE(log.Saw(L"the old file is kept"));
    }
    HandleClose(archive);

    archive = open();
    ASSERT_NE(nullptr, archive);
    HProfile q = ProfileCreate();
    // The value is read from the reopened archive by a second profile, because p itself still
    // holds "new".
    ASSERT_TRUE(ProfileLoad(q, path));
    EXPECT_EQ(Get(q, L"S", L"K", 0), L"old");
    EXPECT_TRUE(ProfileSave(p, path));
    HandleClose(q);
    HandleClose(archive);
    HandleClose(p);
}

// A disk write that fails: the save reports it and the old file stays.
TEST(SvcProfile, DiskSaveWithAFailingWrite) {
    TempDir dir;
    std::wstring path = dir.file(L"fail.ini");
    HProfile p = ProfileCreate();
    ProfileSetValues(p, L"S", L"K", L"old", 0);
    ASSERT_TRUE(ProfileSave(p, path.c_str()));
    const std::wstring oldText = ReadText(path);
    ProfileSetValues(p, L"S", L"K", L"new", 0);
    // Set after the first save, which has to succeed to give the old file, and removed before the
    // checks.
    ExeIoSetFaultHook(ProfileFailEveryWrite, nullptr);
    EXPECT_FALSE(ProfileSave(p, path.c_str()));
    ExeIoSetFaultHook(nullptr, nullptr);
    EXPECT_EQ(ReadText(path), oldText);
    HandleClose(p);
}
