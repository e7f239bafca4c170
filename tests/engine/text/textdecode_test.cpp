// Decoding: string files written by the test's own writer into a test
// archive, fetched through a loader that lets each file appear after a
// number of updates.  Covers nested strings decoded innermost first, the
// loader called once per file, cached strings answered inside
// TextDecodeAsync, callbacks that start and cancel decodes, cancelling,
// keyed records, damaged files, ids past the registered files, refused
// control characters, ageing, polling at once without frame time and
// filtering of received strings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/text/text.h"
#include "engine/text/textint.h"
#include "stringfile.h"
#include "support/testsupport.h"
#include "texttest.h"

namespace {

enum : unsigned { PER_FILE = 4, FILES = 3, FILE_ID_BASE = 0x1000 };

unsigned FileId(unsigned language, unsigned file) { return FILE_ID_BASE + language * 16 + file; }

struct Result {
    uintptr_t param;
    std::wstring text;
};

std::vector<Result> s_results;
std::vector<unsigned> s_loads;
std::map<unsigned, std::pair<std::string, unsigned>> s_appearing;   // file id -> data, updates left

void OnResult(void* param, const wchar_t* text) { s_results.push_back({(uintptr_t)param, text}); }
void Loader(unsigned fileId) { s_loads.push_back(fileId); }

class TextDecode : public ::testing::Test {
protected:
    void SetUp() override {
        m_archive = ArchiveOpen(m_dir.file(L"Qv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        ASSERT_NE(m_archive, nullptr);
        FileSetDefaultArchive(m_archive);
        m_scope = new TextContextScope;
        s_results.clear();
        s_loads.clear();
        s_appearing.clear();
        TextSetFileLoader(Loader, PER_FILE);
        for (unsigned language : {0u, 3u}) {
            for (unsigned k = 0; k < FILES; ++k) {
                ArchiveFileIdToPath(FileId(language, k), m_paths[language][k]);
                m_pathPtrs[language][k] = m_paths[language][k];
            }
            TextSetLanguageFiles(language, FILES, m_pathPtrs[language]);
        }
    }
    void TearDown() override {
        delete m_scope;
        HandleClose(m_archive);
    }

    void Write(unsigned fileId, const std::string& data) {
        HFile file = FileOpenDefaultArchive(fileId, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        FileWrite(file, data.data(), (unsigned)data.size());
        HandleClose(file);
    }
    void Appear(unsigned fileId, const std::vector<StringRecord>& records, unsigned updates) {
        s_appearing[fileId] = {stringfile::File(records), updates};
    }
    void Update(unsigned ms) {
        TextCacheUpdate(ms);
        for (auto& f : s_appearing) {
            if (f.second.second && !--f.second.second)
                Write(f.first, f.second.first);
        }
    }
    // Updates (and waits for the archive's reads) until cond holds.
    template <class Cond>
    bool UpdateUntil(Cond cond, unsigned ms = 32) {
        return WaitUntil([&] {
            Update(ms);
            return cond();
        });
    }
    bool Loaded(unsigned fileId) const {
        for (unsigned id : s_loads) {
            if (id == fileId)
                return true;
        }
        return false;
    }

    TempDir m_dir;
    HArchive m_archive = nullptr;
    TextContextScope* m_scope = nullptr;
    wchar_t m_paths[LANGUAGES][FILES][3];
    const wchar_t* m_pathPtrs[LANGUAGES][FILES];
};

// A coded string of a string id with a 64-bit key.
std::wstring KeyedId(unsigned id, uint64_t key) {
    TextWordArray words;
    CEncoder::WriteNumber(&words, id);
    std::vector<unsigned> digits;
    for (uint64_t k = key; k; k /= 0x7F00)
        digits.push_back((unsigned)(k % 0x7F00));
    for (size_t i = digits.size(); i-- > 0;)
        words.Add((wchar_t)((digits[i] + 0x100) | (i ? 0x8000 : 0)));
    return std::wstring(words.Ptr(), words.Count());
}

}  // namespace

TEST_F(TextDecode, NestedStringsInnermostFirst) {
    // id 9 (file 2) holds id 5 (file 1); id 2 (file 0) follows.
    StringRecord packed;
    packed.text = L" and [an] apple";
    packed.bits = 7;
    packed.base = 0x40;
    Appear(FileId(0, 0), {{L"zero"}, {L"one"}, packed}, 1);
    Appear(FileId(0, 1), {{L"4"}, {L"blade"}}, 3);
    Appear(FileId(0, 2), {{L"8"}, {L"[the] %str1% has %num1% coin[s]"}}, 1);
    const wchar_t* coded = TextAppendId(TextEncodeIdArgs(9, 10, TextEncodeId(5), 1, 1234u, 0), 2);
    TextDecodeAsync(coded, OnResult, (void*)7);
    TextReleaseFrameBuffers();          // the decode keeps its own copy
    EXPECT_EQ(s_loads, (std::vector<unsigned>{FileId(0, 1), FileId(0, 0)}));

    ASSERT_TRUE(UpdateUntil([] { return !s_results.empty(); }));
    ASSERT_EQ(s_results.size(), 1u);
    EXPECT_EQ(s_results[0].param, 7u);
    EXPECT_EQ(s_results[0].text, L"the blade has 1,234 coins and an apple");
    // The outer string's file was asked for only after the inner one came.
    EXPECT_EQ(s_loads, (std::vector<unsigned>{FileId(0, 1), FileId(0, 0), FileId(0, 2)}));
    EXPECT_TRUE(TextGetContext()->m_activeJobs.IsEmpty());
}

TEST_F(TextDecode, LoaderOnceAndPollingSchedule) {
    Appear(FileId(0, 0), {{L"a"}, {L"b"}}, 40);
    TextDecodeAsync(TextEncodeId(1), OnResult, (void*)1);
    TextDecodeAsync(TextEncodeId(1), OnResult, (void*)2);
    // Polls fall where 32 ms steps are crossed in the first 256 ms, then
    // where 128 ms steps are; each update here is 10 ms.
    unsigned elapsed = 0, resultAt = 0;
    ASSERT_TRUE(WaitUntil([&] {
        Update(10);
        elapsed += 10;
        if (!s_results.empty() && !resultAt)
            resultAt = elapsed;
        return resultAt != 0;
    }, 20000));
    EXPECT_GE(resultAt, 520u);      // appeared at 400 ms; polls at 384, 512, 640, ...
    unsigned previous = resultAt - 10;
    bool poll = previous <= 256 ? resultAt / 32 != previous / 32 : resultAt / 128 != previous / 128;
    EXPECT_TRUE(poll) << resultAt;
    EXPECT_EQ(s_loads, (std::vector<unsigned>{FileId(0, 0)}));
    // A string wanted twice before its file came is answered to both, the
    // later request first.
    ASSERT_EQ(s_results.size(), 2u);
    EXPECT_EQ(s_results[0].param, 2u);
    EXPECT_EQ(s_results[1].param, 1u);
    EXPECT_EQ(s_results[1].text, L"b");

    // Aged out and wanted again, the file is read again without a second
    // call of the loader.
    TextCacheUpdate(60001);
    ASSERT_EQ(TextGetContext()->cache.table.Count(), 0u);
    TextDecodeAsync(TextEncodeId(0), OnResult, (void*)3);
    ASSERT_TRUE(UpdateUntil([] { return s_results.size() == 3; }));
    EXPECT_EQ(s_results[2].text, L"a");
    EXPECT_EQ(s_loads.size(), 1u);
}

// Frames of no time never poll a file twice: a wait in real time polls at
// once, and neither the clock nor the frames' schedule moves for it.
TEST_F(TextDecode, PollNowReadsAFileThatFramesOfNoTimeNeverPoll) {
    TextDecodeAsync(TextEncodeId(1), OnResult, (void*)1);
    TextDecodeAsync(TextEncodeId(2), OnResult, (void*)2);
    TextCancelDecode(OnResult, (void*)2);
    Update(16);                         // polled: not there yet
    Write(FileId(0, 0), stringfile::File({{L"a"}, {L"b"}, {L"c"}}));
    for (int i = 0; i < 50; ++i)
        Update(0);
    EXPECT_TRUE(s_results.empty()) << "frames of no time polled again";

    TArray<unsigned> waiting;
    EXPECT_EQ(1u, TextPendingDecodes(&waiting)) << "the cancelled decode is not waited for";
    ASSERT_EQ(2u, waiting.Count());
    EXPECT_EQ(1u, waiting[0]);
    EXPECT_EQ(2u, waiting[1]);

    const unsigned clock = TextGetContext()->cache.clock;
    ASSERT_TRUE(WaitUntil([] {
        TextCachePollNow();
        return !s_results.empty();
    }));
    ASSERT_EQ(1u, s_results.size());
    EXPECT_EQ(L"b", s_results[0].text);
    EXPECT_EQ(0u, TextPendingDecodes(&waiting));
    EXPECT_EQ(0u, waiting.Count());
    EXPECT_EQ(clock, TextGetContext()->cache.clock);
    EXPECT_EQ(s_loads, (std::vector<unsigned>{FileId(0, 0)})) << "the loader is still asked once";
}

namespace {
void NeverCalled(void*, const wchar_t*) { ADD_FAILURE() << "callback of a destroyed context"; }
}  // namespace

TEST(TextContext, DestroyDropsActiveJobs) {
    TempDir dir;
    std::wstring path = dir.file(L"strings.dat");      // a disk file that never comes
    const wchar_t* paths[1] = {path.c_str()};
    TextContextScope* scope = new TextContextScope;
    TextSetFileLoader(Loader, PER_FILE);
    TextSetLanguageFiles(0, 1, paths);
    TextDecodeAsync(TextEncodeId(1), NeverCalled, nullptr);
    TextDecodeAsync(TextEncodeId(2), NeverCalled, nullptr);
    TextCacheUpdate(1000);
    EXPECT_FALSE(TextGetContext()->m_activeJobs.IsEmpty());
    delete scope;
}

namespace {
std::vector<std::wstring> s_inner;
void OnInner(void*, const wchar_t* text) { s_inner.push_back(text); }
void StartAndCancel(void* param, const wchar_t* text) {
    OnResult(param, text);
    TextDecodeAsync(TextEncodeId(1), OnInner, nullptr);        // cached: answered right here
    TextCancelDecode(OnResult, (void*)99);
}
}  // namespace

TEST_F(TextDecode, CachedStringsAnswerInsideDecodeAsync) {
    Appear(FileId(0, 0), {{L"zero"}, {L"one"}}, 1);
    TextDecodeAsync(TextEncodeId(1), OnResult, (void*)1);
    ASSERT_TRUE(UpdateUntil([] { return s_results.size() == 1; }));

    // Cached now: the callback runs before TextDecodeAsync returns, and may
    // start a decode (answered at once) and cancel another.
    s_inner.clear();
    TextDecodeAsync(TextEncodeId(5), OnResult, (void*)99);        // file 1 never comes
    TextDecodeAsync(TextEncodeId(1), StartAndCancel, (void*)2);
    ASSERT_EQ(s_results.size(), 2u);
    EXPECT_EQ(s_results[1].param, 2u);
    EXPECT_EQ(s_inner, (std::vector<std::wstring>{L"one"}));
    Appear(FileId(0, 1), {{L"4"}, {L"five"}}, 1);
    ASSERT_TRUE(UpdateUntil([] { return TextGetContext()->m_activeJobs.IsEmpty(); }));
    EXPECT_EQ(s_results.size(), 2u);            // the cancelled decode stayed silent

    // Frame buffers are recycled after the frame: a caller that keeps a
    // coded string copies it.
    TextReleaseFrameBuffers();
    const wchar_t* first = TextEncodeId(1);
    TextReleaseFrameBuffers();
    unsigned freeCount = TextGetContext()->m_freeCount;
    EXPECT_LE(freeCount, 16u);
    bool reused = false;
    for (unsigned i = 0; i < freeCount; ++i)
        reused |= TextEncodeId(2) == first;
    EXPECT_TRUE(reused);
    EXPECT_EQ(first[0], 0x102);
}

TEST_F(TextDecode, CancelDropsEveryJobOfThePair) {
    TextDecodeAsync(TextEncodeId(1), OnResult, (void*)3);
    TextDecodeAsync(TextEncodeId(2), OnResult, (void*)3);
    TextDecodeAsync(TextEncodeId(3), OnResult, (void*)4);
    TextCancelDecode(OnResult, (void*)3);
    Appear(FileId(0, 0), {{L"0"}, {L"1"}, {L"2"}, {L"3"}}, 1);
    ASSERT_TRUE(UpdateUntil([] { return TextGetContext()->m_activeJobs.IsEmpty(); }));
    ASSERT_EQ(s_results.size(), 1u);
    EXPECT_EQ(s_results[0].param, 4u);
}

TEST_F(TextDecode, LanguageAndKeyAreTakenFromTheStart) {
    const uint64_t key = 0x1122334455667788ull;
    StringRecord keyed;
    keyed.text = L"Geheim %num1%";
    keyed.key = key;
    StringRecord keyedPacked = keyed;
    keyedPacked.bits = 8;
    keyedPacked.base = 0x20;
    Appear(FileId(0, 0), {{L"one"}, {L"[an] [f]thing 3[plur]"}}, 2);
    Appear(FileId(3, 0), {{L"eins"}, {L"[ein] [f]Sache"}, keyed, keyedPacked}, 1);
    TextSetFixupParam(0);
    TextDecodeAsync(TextEncodeId(1), OnResult, (void*)0);
    TextSetLanguage(3);                         // later decodes only
    std::wstring secret = KeyedId(2, key) + L"\x101\x103";  // with %num1% = 3
    TextDecodeAsync(secret.c_str(), OnResult, (void*)1);
    secret = KeyedId(3, key) + L"\x101\x101";
    TextDecodeAsync(secret.c_str(), OnResult, (void*)2);
    ASSERT_TRUE(UpdateUntil([] { return s_results.size() == 3; }));
    std::map<uintptr_t, std::wstring> texts;
    for (auto& r : s_results)
        texts[r.param] = r.text;
    EXPECT_EQ(texts[0], L"a thing 3");
    EXPECT_EQ(texts[1], L"Geheim 3");
    EXPECT_EQ(texts[2], L"Geheim 1");
    EXPECT_EQ(TextGetLanguage(), 3u);
    s_results.clear();
    TextDecodeAsync(TextEncodeId(1), OnResult, nullptr);
    ASSERT_EQ(s_results.size(), 1u);
    EXPECT_EQ(s_results[0].text, L"eine Sache");
}

TEST_F(TextDecode, DamagedFilesAnswerNoJob) {
    struct { const char* name; StringRecord bad; const wchar_t* log; } cases[] = {
        {"bits 0", [] { StringRecord r; r.text = L"x"; r.bits = 0; return r; }(),
         L"Invalid text string file data at language 0 string 2"},
        {"bits 17", [] { StringRecord r; r.text = L"x"; r.bits = 17; return r; }(),
         L"Invalid text string file data at language 0 string 6"},
        {"short header", [] { StringRecord r; r.text = L"x"; r.bytesOverride = 3; return r; }(),
         L"Invalid text string file data at language 0 string 10"},
    };
    for (unsigned k = 0; k < 3; ++k) {
        LogCapture log;
        s_results.clear();
        unsigned first = k * PER_FILE;
        TextDecodeAsync(TextEncodeId(first + 1), OnResult, nullptr);
        Write(FileId(0, k), stringfile::File({{L"a"}, {L"b"}, cases[k].bad, {L"d"}}));
        ASSERT_TRUE(UpdateUntil([&] { return log.Saw(cases[k].log); })) << cases[k].name;
        Update(1000);
        EXPECT_TRUE(s_results.empty()) << cases[k].name;
        // The records before the damage were kept: a new request answers
        // both jobs at once.
        TextDecodeAsync(TextEncodeId(first + 1), OnResult, nullptr);
        EXPECT_EQ(s_results.size(), 2u) << cases[k].name;
    }
}

TEST_F(TextDecode, OutsideDataShowsEmpty) {
    // A string past the registered files, in a language without files, a
    // string missing from a short file, and a template with a tab.
    Appear(FileId(0, 1), {{L"4"}, {L"tab\there"}}, 1);
    LogCapture log;
    TextDecodeAsync(TextEncodeId(PER_FILE * FILES), OnResult, (void*)1);
    ASSERT_EQ(s_results.size(), 1u);
    EXPECT_EQ(s_results[0].text, L"");
    EXPECT_TRUE(log.Saw(L"past the registered string files"));
    TextSetLanguage(5);
    TextDecodeAsync(TextEncodeId(1), OnResult, (void*)2);
    ASSERT_EQ(s_results.size(), 2u);
    TextSetLanguage(0);

    TextDecodeAsync(TextEncodeId(5), OnResult, (void*)3);
    TextDecodeAsync(TextEncodeId(7), OnResult, (void*)4);
    ASSERT_TRUE(UpdateUntil([] { return s_results.size() == 4; }));
    EXPECT_EQ(s_results[2].text, L"");
    EXPECT_EQ(s_results[3].text, L"");
    EXPECT_TRUE(log.Saw(L"Invalid string:"));
    EXPECT_TRUE(log.Saw(L"0074 0061 0062 001a 0068 0065 0072 0065"));
    EXPECT_TRUE(log.Saw(L"Text string 7 of language 0 is missing from its file"));
}

TEST_F(TextDecode, Ageing) {
    Appear(FileId(0, 0), {{L"zero"}, {L"one"}, {L""}}, 1);
    TextDecodeAsync(TextEncodeId(1), OnResult, nullptr);
    TextDecodeAsync(TextEncodeId(2), OnResult, nullptr);
    ASSERT_TRUE(UpdateUntil([] { return s_results.size() == 2; }));
    EXPECT_EQ(s_results[1].text, L"");
    TextCache& cache = TextGetContext()->cache;
    // Every non-empty string of the file is kept; the empty one only
    // because a job asked for it.
    EXPECT_EQ(cache.table.Count(), 3u);
    TextDecodeAsync(TextEncodeId(0), OnResult, nullptr);
    EXPECT_EQ(s_results.size(), 3u);

    // Used every 59 s it stays; idle past 60 s it goes.
    for (int i = 0; i < 3; ++i) {
        TextCacheUpdate(59000);
        TextDecodeAsync(TextEncodeId(1), OnResult, nullptr);
    }
    EXPECT_EQ(s_results.size(), 6u);
    TextCacheUpdate(1);                         // zero: idle for 177 s
    EXPECT_EQ(cache.table.Count(), 1u);
    TextCacheUpdate(60000);
    EXPECT_EQ(cache.table.Count(), 0u);

    // At most 128 entries go per update.
    for (unsigned i = 0; i < 200; ++i) {
        TextCacheString* entry = new TextCacheString;
        entry->m_key = {1000 + i, 9};
        entry->record = (uint8_t*)ALLOCCOPY("\x07\x00\x00\x00\x10\x00x", 7, 0);
        cache.table.Add(entry);
    }
    TextCacheUpdate(60001);
    EXPECT_EQ(cache.table.Count(), 200u - 128u);
    TextCacheUpdate(0);
    EXPECT_EQ(cache.table.Count(), 0u);

    // Read again from the file: at once when the archive already holds the
    // stream in memory, else at a later poll.
    TextDecodeAsync(TextEncodeId(1), OnResult, nullptr);
    ASSERT_TRUE(UpdateUntil([] { return s_results.size() == 7; }));
    EXPECT_EQ(s_results[6].text, L"one");
}

TEST(TextRecord, Forms) {
    TextContextScope scope;
    auto record = [](const StringRecord& r) { return stringfile::Record(r); };
    StringRecord packed5;
    packed5.text = L"sun (3): 42%!\n";
    packed5.bits = 5;
    StringRecord packed9;
    packed9.text = L"Gr\xFC\xDF" L"e, 12 stunden";
    packed9.bits = 9;
    packed9.base = 0x40;
    StringRecord keyed = packed9;
    keyed.key = 0x7F00;
    struct { const char* name; std::string bytes; uint64_t key; std::wstring text; } cases[] = {
        {"raw", record({L"Hello"}), 0, L"Hello"},
        {"empty", record({L""}), 0, L""},
        {"packed from the table", record(packed5), 0, L"sun (3): 42%!\n"},
        {"packed with a base", record(packed9), 0, L"Gr\xFC\xDF" L"e, 12 stunden"},
        {"keyed", record(keyed), 0x7F00, L"Gr\xFC\xDF" L"e, 12 stunden"},
        // Raw of odd length: packed with base 0 (0x0041 is 'A' - 32 + 0).
        {"raw odd", std::string("\x09\x00\x00\x00\x10\x00\x41\x00\x00", 9), 0, L"!"},
        {"raw ends at 0", std::string("\x0C\x00\x00\x00\x10\x00" "a\0\0\0b\0", 12), 0, L"a"},
    };
    for (auto& k : cases) {
        const wchar_t* text = TextDecodeRecord((const uint8_t*)k.bytes.data(), k.key);
        EXPECT_EQ(std::wstring(text), k.text) << k.name;
    }
    // Without its key the keyed record is noise.
    std::string keyedBytes = record(keyed);
    EXPECT_NE(std::wstring(TextDecodeRecord((const uint8_t*)keyedBytes.data(), 0)), L"Gr\xFC\xDF" L"e, 12 stunden");
}

TEST(TextFilter, ReceivedStrings) {
    TextContextScope scope;
    Words deep = {0x101};
    for (unsigned i = 0; i <= TEXT_NESTING_MAX; ++i)
        deep.insert(deep.end(), {0x10A, 0x101});
    for (unsigned i = 0; i <= TEXT_NESTING_MAX; ++i)
        deep.push_back(TERM_INTERMEDIATE);
    deep.push_back(TERM_FINAL);
    std::wstring deepText = ToText(deep);
    struct { const char* name; std::wstring text; Words result; } cases[] = {
        {"plain", ToText({0x105, 0x10D, 0x102, 0}), {0x105, 0x107, TERM_INTERMEDIATE, 0}},
        {"deep", deepText, {0x100, 0}},
        {"malformed", ToText({0x105, 0x107, 'a', 0}), {0x100, 0}},
        {"starts with a marker", ToText({CONCAT_CODED, 0x105, 0}), {0x100, 0}},
        {"bad tag", ToText({0x105, 0x8110, 0}), {0x100, 0}},
    };
    for (auto& k : cases)
        EXPECT_EQ(ToWords(TextFilterCoded(k.text.c_str(), 13, 15, nullptr)), k.result) << k.name;
    EXPECT_EQ(ToWords(TextFilterCoded(nullptr, 13, 15, nullptr)), (Words{0x100, 0}));
}
