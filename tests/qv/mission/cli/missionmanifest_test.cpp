// Map manifests: decoding the step encoding (cut steps end the list), the
// manifest cache in archive file 5 (chunks, ages of its mask on the
// context's clock, damaged files), the handlers' refusals of server values,
// ranks of running downloads, and over real connections the map's files
// fetched from the test file server before 143, a type-0 manifest
// cancelling a prefetch, and the background prefetch's 421 / 155 / 154
// exchange.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/rtltime.h"
#include "base/services/riff.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "net/filecli/fcapi.h"
#include "net/filecli/fcsrv.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/download/dnapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/composite/composite.h"
#include "qv/mission/cli/missionmanifest.h"
#include "support/testcompdata.h"
#include "support/testfilesrv.h"
#include "support/testgamesrv.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Returns whatever ids the decoder produced even when it reports failure, so a test can check both
// the kept prefix of a cut list and the verdict.
std::vector<uint32_t> ManifestIds(const std::vector<uint8_t>& bytes, bool* complete = nullptr) {
    TArray<uint32_t> ids;
    const bool ok = MissionManifestDecode(bytes.data(), (unsigned)bytes.size(), &ids);
    if (complete)
        *complete = ok;
    return std::vector<uint32_t>(ids.begin(), ids.end());
}

// The bytes of a manifest phase for a list of ids (steps of the smallest
// form).
std::vector<uint8_t> ManifestBytes(const std::vector<uint32_t>& ids) {
    // The encoding opens with the id count as 16 bits, low byte first, then the first id as four
    // bytes. The list must hold at least one id, since ids[0] is read unconditionally, and at most
    // 65535 for the count to fit.
    std::vector<uint8_t> out = {(uint8_t)ids.size(), (uint8_t)(ids.size() >> 8)};
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back((uint8_t)(v >> (8 * i)));
    };
    u32(ids[0]);
    for (size_t i = 1; i < ids.size(); ++i) {
        // Ids have to ascend: the difference is unsigned, so a smaller successor would wrap to a
        // huge step. Steps 1 to 254 take one byte holding step - 1, which leaves the byte values
        // 254 and 255 free as markers for the longer forms.
        const uint32_t d = ids[i] - ids[i - 1];
        if (d >= 1 && d <= 254) {
            out.push_back((uint8_t)(d - 1));
        } else if (d >= 255 && d <= 255 + 0xFFFF) {
            // Marker 254 plus a 16-bit word covers steps 255 to 65790. From 11 to 267 the step is
            // 256, stored as FE 01 00.
            out.push_back(254);
            out.push_back((uint8_t)(d - 255));
            out.push_back((uint8_t)((d - 255) >> 8));
        } else {
            out.push_back(255);
            u32(d);
        }
    }
    return out;
}

// Unpacked records handed straight to the handlers.
std::vector<uint8_t> ManifestRecord(std::initializer_list<uint32_t> words) {
    // Words go out low byte first, whatever the host's byte order. The first word of a record is
    // its message id, so a field's byte offset is four times its place in the list.
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back((uint8_t)(w >> (8 * i)));
    return out;
}

std::vector<uint8_t> ManifestRecord412(const std::vector<uint8_t>& bytes) {
    // A 412 record has a fixed size: id, count of used bytes, then a 1024-byte buffer that the
    // final resize fills up with zeros. Pass at most 1024 bytes; beyond that the resize would cut
    // the data while the count still gave the longer length.
    std::vector<uint8_t> out = ManifestRecord({412, (uint32_t)bytes.size()});
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.resize(8 + 1024);
    return out;
}

std::vector<uint8_t> ManifestRecord421(const std::vector<std::pair<uint32_t, uint32_t>>& values) {
    // The pair area is also fixed, with room for 17 pairs of mission and value. The count says how
    // many of them are real; the zero pairs behind it are padding.
    std::vector<uint8_t> out = ManifestRecord({421, (uint32_t)values.size()});
    for (auto& v : values) {
        std::vector<uint8_t> pair = ManifestRecord({v.first, v.second});
        out.insert(out.end(), pair.begin(), pair.end());
    }
    out.resize(8 + 17 * 8);
    return out;
}

// The whole manifest: phase 1 the files, phase 0 empty, then 413.
void ManifestDeliver(unsigned type, unsigned mission, uint32_t value, const std::vector<uint32_t>& files) {
    // Order matters: 414 opens the phase that the following 412 bytes belong to, and 413 comes
    // last because it names type and mission and sets the collected list going. Each record is a
    // temporary that lives just until its own call returns.
    MissionCliRecv414(ManifestRecord({414, 1}).data(), nullptr);
    MissionCliRecv412(ManifestRecord412(ManifestBytes(files)).data(), nullptr);
    MissionCliRecv414(ManifestRecord({414, 0}).data(), nullptr);
    MissionCliRecv413(ManifestRecord({413, type, mission, value}).data(), nullptr);
}

std::vector<uint8_t> ManifestCacheFile() {
    std::vector<uint8_t> out;
    // A missing or unreadable cache file comes back as an empty vector, so callers can test for
    // presence with empty(). The bytes are copied out before the lock is released.
    HFile file = FileOpenDefaultArchive(MANIFEST_CACHE_FILE_ID, FILE_OPEN_READ, nullptr);
    if (!file)
        return out;
    unsigned bytes = 0;
    if (const void* data = FileReadLock(file, &bytes)) {
        out.assign((const uint8_t*)data, (const uint8_t*)data + bytes);
        FileReadRelease(file, data);
    }
    HandleClose(file);
    return out;
}

// The ASSERT leaves just this helper when the open fails; the calling test records the failure and
// carries on.
void ManifestWriteFile(const std::vector<uint8_t>& bytes) {
    HFile file = FileOpenDefaultArchive(MANIFEST_CACHE_FILE_ID, FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(nullptr, file);
    FileWrite(file, bytes.data(), (unsigned)bytes.size());
    HandleClose(file);
}

// A cache file from its parts (chunk sizes as given).
std::vector<uint8_t> ManifestCacheBytes(uint64_t time, uint32_t missions, unsigned maskBytes, unsigned valueBytes,
                                        unsigned markedMission, uint32_t value, unsigned type = 4) {
    // Builds the cache container by hand rather than through the code under test, so each size,
    // the time and the container type can be set wrong on purpose. Chunk 0 is the header, chunk 1
    // the mask with one bit per mission, chunk 2 one 32-bit value per mission.
    HRiff riff = RiffCreate(type);
    TArray<uint8_t>* c = RiffChunkWriteBegin(riff, 0);
    const uint32_t header[3] = {(uint32_t)time, (uint32_t)(time >> 32), missions};
    c->Append((const uint8_t*)header, 12);
    RiffChunkWriteEnd(riff, 0);
    c = RiffChunkWriteBegin(riff, 1);
    // 877 missions need 110 bytes of bits; the full-size mask used by the tests is 112 bytes, or
    // 28 whole 32-bit words. Mission 300 lands in byte 37, bit 4, and its value at byte 1200 of
    // chunk 2. A mission beyond a shortened chunk is left out instead of written past its end.
    uint8_t* mask = c->GrowZero(maskBytes);
    if (markedMission / 8 < maskBytes)
        mask[markedMission / 8] |= (uint8_t)(1 << (markedMission & 7));
    RiffChunkWriteEnd(riff, 1);
    c = RiffChunkWriteBegin(riff, 2);
    uint8_t* values = c->GrowZero(valueBytes);
    if (markedMission * 4 + 4 <= valueBytes)
        memcpy(values + markedMission * 4, &value, 4);
    RiffChunkWriteEnd(riff, 2);
    TArray<uint8_t> bytes;
    RiffWrite(riff, &bytes);
    HandleClose(riff);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Downloading switched off (every request completes at once) for a test's
// length.
struct ManifestNoDownloads {
    // This initializer runs before the constructor's body, so it catches the setting as it was
    // before the switch-off. The destructor puts it back even when an ASSERT leaves the test
    // early.
    bool was = DownloadIsEnabled();
    ManifestNoDownloads() { DownloadEnable(false); }
    ~ManifestNoDownloads() { DownloadEnable(was); }
};

// Skill image files seen by the interface.
std::vector<uint32_t> s_manifestSkillFiles;

// The message's param2 points at a count followed by that many file ids. They are copied, so the
// test can compare them after the sender's array is gone.
int ManifestRecorderProc(const FrameMsgHdr* hdr, uintptr_t, uintptr_t param2) {
    if (hdr->msgId == 0x10000111 && param2) {
        const uint32_t* words = (const uint32_t*)param2;
        s_manifestSkillFiles.assign(words + 1, words + 1 + words[0]);
        return 1;
    }
    return 0;
}

}  // namespace

// Each case checks three things together: the ids kept, the verdict, and that a log line appears
// exactly when the list was incomplete.
TEST(QvMissionManifestDecode, StepsAndCutLists) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> ids;
        bool complete;
    };
    // The first case traces as 10, then byte 0 for +1 = 11, FE 01 00 for +256 = 267, FF 10 00 00
    // 00 for +16 = 283. The decoder thus accepts a long form for a step that a single byte could
    // hold. In the cut cases the ids before the broken step survive: FE with one of its two bytes
    // still leaves 10 and 11.
    const Case cases[] = {
        {"the three step forms", {3, 0, 10, 0, 0, 0, 0, 0xFE, 1, 0, 0xFF, 0x10, 0, 0, 0}, {10, 11, 267, 283}, true},
        {"empty", {}, {}, true},
        {"count 0 with bytes", {0, 0, 10, 0, 0, 0, 0, 0}, {}, true},
        {"first id alone", {1, 0, 0x44, 0x33, 0x22, 0x11}, {0x11223344}, true},
        {"largest small step", {2, 0, 1, 0, 0, 0, 253}, {1, 255}, true},
        {"one byte", {1}, {}, false},
        {"no first id", {1, 0, 10, 0, 0}, {}, false},
        {"word step cut", {2, 0, 10, 0, 0, 0, 0, 0xFE, 1}, {10, 11}, false},
        {"dword step cut", {2, 0, 10, 0, 0, 0, 0xFF, 1, 0, 0}, {10}, false},
    };
    for (const Case& c : cases) {
        TestLogLines log;
        bool complete = false;
        EXPECT_EQ(c.ids, ManifestIds(c.bytes, &complete)) << c.name;
        EXPECT_EQ(c.complete, complete) << c.name;
        EXPECT_EQ(!c.complete, log.Saw(L"MissionManifest:")) << c.name;
    }
    // A round trip through both directions at the edges of the forms: steps of 1 and 254 are the
    // ends of the one-byte form, and 65791 is the first step too large for the word form.
    const std::vector<uint32_t> wide = {5, 6, 260, 261 + 255 + 0xFFFF, 0x7FFFFFFF};
    EXPECT_EQ(wide, ManifestIds(ManifestBytes(wide)));
}

namespace {

// A default archive of the test's own, then the client context (whose clock
// starts at a fixed file time).
class QvMissionManifestCache : public ::testing::Test {
protected:
    // The archive has to be the default one before any cache call, because the cache file is
    // opened through the default archive. If the ASSERT fails, the test body is skipped but
    // TearDown still runs, which is why the pointers start as null.
    void SetUp() override {
        unsigned error = 0;
        m_archive = ArchiveOpen(m_dir.file(L"Qv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(nullptr, m_archive);
        FileSetDefaultArchive(m_archive);
        m_events = new EventTestContext;
        m_context = MissionCliGetContext();
    }
    void TearDown() override {
        delete m_events;
        if (m_archive)
            HandleClose(m_archive);
    }
    MissionManifestCache& Cache() { return m_context->manifestCache; }

    TempDir m_dir;
    HArchive m_archive = nullptr;
    EventTestContext* m_events = nullptr;
    MissionClientContext* m_context = nullptr;
};

}  // namespace

TEST_F(QvMissionManifestCache, SavedAsThreeChunksAndLoadedBack) {
    // The clock stands still unless a test steps the event context, so times can be compared for
    // equality instead of within a tolerance.
    const uint64_t now = TimeGetFileTime();
    // Nothing on file: an empty cache whose mask counts from now, changed,
    // loaded.
    MissionManifestCacheMark(100, 7);
    // No load was asked for: the first mark loads the cache by itself, and finding no file is not
    // an error.
    EXPECT_EQ((uint32_t)(MANIFEST_CACHE_LOADED | MANIFEST_CACHE_CHANGED), Cache().flags);
    EXPECT_EQ(now, Cache().time);
    // Mission ids run from 0 to 876, so this one uses the last value slot and the highest mask bit
    // in use.
    MissionManifestCacheMark(876, 9);
    ASSERT_TRUE(MissionManifestCacheSave());
    EXPECT_EQ((uint32_t)MANIFEST_CACHE_LOADED, Cache().flags);

    const std::vector<uint8_t> file = ManifestCacheFile();
    // Only sizes are compared here. The reference file marks one mission instead of two, but the
    // chunk sizes do not depend on what is marked.
    ASSERT_EQ(ManifestCacheBytes(now, 877, 112, 3508, 100, 7).size(), file.size());
    EXPECT_EQ(4u, RiffGetType((unsigned)file.size(), file.data()));
    HRiff riff = RiffOpenData(0, (unsigned)file.size(), file.data());
    ASSERT_NE(nullptr, riff);
    unsigned bytes[3] = {};
    const uint8_t* header = (const uint8_t*)RiffChunkLockRead(riff, 0, &bytes[0]);
    const uint8_t* mask = (const uint8_t*)RiffChunkLockRead(riff, 1, &bytes[1]);
    const uint8_t* values = (const uint8_t*)RiffChunkLockRead(riff, 2, &bytes[2]);
    EXPECT_EQ(12u, bytes[0]);
    EXPECT_EQ(112u, bytes[1]);
    EXPECT_EQ(3508u, bytes[2]);
    if (header && mask && values) {
        uint64_t time;
        uint32_t missions, v100, v876;
        // Copied out with memcpy because a chunk's data need not be aligned for 64-bit or 32-bit
        // reads.
        memcpy(&time, header, 8);
        memcpy(&missions, header + 8, 4);
        memcpy(&v100, values + 400, 4);
        memcpy(&v876, values + 876 * 4, 4);
        EXPECT_EQ(now, time);
        EXPECT_EQ(877u, missions);
        // 100 is 12 * 8 + 4 and 876 is 109 * 8 + 4, so both missions set bit 4 (0x10) of their
        // byte. Their values sit at bytes 400 and 3504 of the value chunk.
        EXPECT_EQ(0x10, mask[12]);
        EXPECT_EQ(0x10, mask[109]);
        EXPECT_EQ(7u, v100);
        EXPECT_EQ(9u, v876);
    }
    for (unsigned id = 0; id < 3; ++id)
        RiffChunkUnlockRead(riff, id);
    HandleClose(riff);

    // Unchanged: nothing written; the same value again changes nothing.
    EXPECT_TRUE(MissionManifestCacheSave());
    MissionManifestCacheMark(100, 7);
    EXPECT_EQ((uint32_t)MANIFEST_CACHE_LOADED, Cache().flags);

    // Forgotten on leaving the server, then read back.
    MissionManifestCancel();
    // Asking about a mark does not load the cache, unlike setting one: the loaded flag is still
    // off after this call. That is why the test loads explicitly before it asks again.
    EXPECT_FALSE(MissionManifestCacheIsMarked(100));
    EXPECT_EQ((uint32_t)MANIFEST_CACHE_CHANGED, Cache().flags);
    MissionManifestCacheLoad();
    EXPECT_TRUE(MissionManifestCacheIsMarked(100));
    EXPECT_TRUE(MissionManifestCacheIsMarked(876));
    EXPECT_FALSE(MissionManifestCacheIsMarked(101));
    EXPECT_EQ(7u, Cache().values[100]);
    EXPECT_EQ(now, Cache().time);
    EXPECT_EQ((uint32_t)MANIFEST_CACHE_LOADED, Cache().flags);
}

// Age affects the mask alone. The stored values are read back in each case; when the mask is
// dropped, its time restarts at the present and the cache counts as changed, so the next save
// writes the new state.
TEST_F(QvMissionManifestCache, MaskGoodForTwentyFourHours) {
    const uint64_t now = TimeGetFileTime();
    struct Case {
        const char* name;
        uint64_t time;
        bool kept;
    };
    // File times count in units of 100 ns. An age of exactly the lifetime is still good and one
    // unit more is not. A time ahead of the clock, even by one unit, also drops the mask.
    const Case cases[] = {
        {"written now", now, true},
        {"24 hours old", now - MANIFEST_MASK_LIFETIME, true},
        {"24 hours and 100 ns old", now - MANIFEST_MASK_LIFETIME - 1, false},
        {"from the future", now + 1, false},
    };
    for (const Case& c : cases) {
        // Loading reads the file again although the previous case left a loaded cache; otherwise
        // the later cases would see the first one's state.
        ManifestWriteFile(ManifestCacheBytes(c.time, 877, 112, 3508, 300, 42));
        MissionManifestCacheLoad();
        EXPECT_EQ(c.kept, MissionManifestCacheIsMarked(300)) << c.name;
        EXPECT_EQ(42u, Cache().values[300]) << c.name;
        EXPECT_EQ(c.kept ? c.time : now, Cache().time) << c.name;
        EXPECT_EQ(c.kept ? 0u : (uint32_t)MANIFEST_CACHE_CHANGED, Cache().flags & MANIFEST_CACHE_CHANGED) << c.name;
    }
}

// Loading is all or nothing: one bad chunk discards the others too, so neither the mark nor the
// value of mission 300 may show up, even where its own bytes are intact.
TEST_F(QvMissionManifestCache, DamagedFilesStartEmpty) {
    const uint64_t now = TimeGetFileTime();
    const std::vector<uint8_t> good = ManifestCacheBytes(now, 877, 112, 3508, 300, 42);
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Sizes must match exactly, not just suffice: a mask of 111 bytes is one short though it still
    // holds all 877 bits, and 3504 bytes of values are room for 876 missions.
    const Case cases[] = {
        {"another mission count", ManifestCacheBytes(now, 876, 112, 3508, 300, 42)},
        {"short mask", ManifestCacheBytes(now, 877, 111, 3508, 300, 42)},
        {"short values", ManifestCacheBytes(now, 877, 112, 3504, 300, 42)},
        {"another container type", ManifestCacheBytes(now, 877, 112, 3508, 300, 42, 3)},
        {"cut inside a chunk", cut},
        {"no container", std::vector<uint8_t>(100, 0x66)},
    };
    for (const Case& c : cases) {
        TestLogLines log;
        ManifestWriteFile(c.bytes);
        MissionManifestCacheLoad();
        EXPECT_FALSE(MissionManifestCacheIsMarked(300)) << c.name;
        EXPECT_EQ(0u, Cache().values[300]) << c.name;
        EXPECT_EQ(now, Cache().time) << c.name;
        // An empty cache left by damage carries the changed flag, so the next save replaces the
        // bad file.
        EXPECT_EQ((uint32_t)(MANIFEST_CACHE_LOADED | MANIFEST_CACHE_CHANGED), Cache().flags) << c.name;
        EXPECT_TRUE(log.Saw(L"manifest cache is damaged")) << c.name;
    }
    // The same bytes uncut are accepted, which shows that the refusals above come from the damage
    // and that a failed load does not block a later one.
    ManifestWriteFile(good);
    MissionManifestCacheLoad();
    EXPECT_TRUE(MissionManifestCacheIsMarked(300));
}

TEST_F(QvMissionManifestCache, LanguageChangeClearsTheMaskAndSaves) {
    ManifestWriteFile(ManifestCacheBytes(TimeGetFileTime() - 1000, 877, 112, 3508, 300, 42));
    // Moves the clock so that the present differs from the time on file. The final time check can
    // then tell a restarted mask from one that kept its old time.
    m_events->Step(6000);
    const uint64_t now = TimeGetFileTime();
    MissionManifestLanguageChanged();
    EXPECT_FALSE(MissionManifestCacheIsMarked(300));
    // Cancelling forgets the cache in memory, so what is checked after the load can come only from
    // the file. The test never saves, so the language change must have done it. The value 42
    // survives because only the mask is cleared.
    MissionManifestCancel();
    MissionManifestCacheLoad();
    EXPECT_FALSE(MissionManifestCacheIsMarked(300));
    EXPECT_EQ(42u, Cache().values[300]);
    EXPECT_EQ(now, Cache().time);
}

// Handlers fed directly, downloading switched off (a request completes at
// once) and no game connection (sends are logged).
TEST_F(QvMissionManifestCache, ServerValuesOutsideTheirRangesAreRefused) {
    ManifestNoDownloads off;
    // A valid map kind, so that each refusal below is due to the value under test and not to the
    // missing map checked at the end.
    m_context->mapKind = MISSION_MAP_OUTPOST;
    struct Case {
        const char* name;
        std::function<void()> deliver;
        const wchar_t* logged;
    };
    // Each case sits just past a limit: phases are 0 and 1, the types in use are 0 to 3, and
    // mission ids end at 876. The byte case sends its 412 with no 414 before it, so no phase is
    // open to take the bytes.
    const Case cases[] = {
        {"phase 2", [] { MissionCliRecv414(ManifestRecord({414, 2}).data(), nullptr); }, L"invalid manifest phase 2"},
        {"bytes outside a phase",
         [] { MissionCliRecv412(ManifestRecord412({1, 0, 1, 0, 0, 0}).data(), nullptr); },
         L"6 manifest bytes outside a phase"},
        {"type 4", [] { MissionCliRecv413(ManifestRecord({413, 4, 100, 1}).data(), nullptr); },
         L"manifest type 4 of mission 100 refused"},
        {"mission 877", [] { MissionCliRecv413(ManifestRecord({413, 0, 877, 1}).data(), nullptr); },
         L"manifest type 0 of mission 877 refused"},
        {"value of mission 877", [] { MissionCliRecv421(ManifestRecord421({{877, 1}}).data(), nullptr); },
         L"value of mission 877 refused"},
    };
    for (const Case& c : cases) {
        TestLogLines log;
        c.deliver();
        EXPECT_TRUE(log.Saw(c.logged)) << c.name;
        // A refused message must leave no trace: no open phase, no running type, nothing queued to
        // ask for, and no acknowledgement attempted.
        EXPECT_EQ((uint32_t)MANIFEST_PHASE_NONE, m_context->download.phase) << c.name;
        EXPECT_EQ((uint32_t)MANIFEST_TYPE_NONE, m_context->download.type) << c.name;
        EXPECT_EQ(0u, m_context->download.requestQueue.count) << c.name;
        EXPECT_FALSE(log.Saw(L"message 143")) << c.name;
    }
    // Without a map no manifest starts.
    m_context->mapKind = MISSION_MAPS;
    TestLogLines log;
    ManifestDeliver(0, 100, 1, {10, 11});
    EXPECT_TRUE(log.Saw(L"refused (map kind 2)"));
    EXPECT_FALSE(log.Saw(L"message 143"));
    EXPECT_EQ(nullptr, m_context->download.manifest[1].data);
}

TEST_F(QvMissionManifestCache, PiecesJoinAndAGameMapReportsItsSkillFiles) {
    ManifestNoDownloads off;
    const unsigned root = FrameCreateRoot();
    const unsigned recorder = FrameCreate(root, 0, 0, ManifestRecorderProc, nullptr, L"ManifestRecorder");
    FrameRegisterMessage(recorder, 0x10000111);
    s_manifestSkillFiles.clear();

    // Two pieces of one phase make one list.
    const std::vector<uint8_t> bytes = ManifestBytes({50, 51, 400});
    MissionCliRecv414(ManifestRecord({414, 1}).data(), nullptr);
    MissionCliRecv412(ManifestRecord412(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)).data(), nullptr);
    MissionCliRecv412(ManifestRecord412(std::vector<uint8_t>(bytes.begin() + 4, bytes.end())).data(), nullptr);
    ASSERT_EQ(bytes.size(), m_context->download.manifest[1].count);
    EXPECT_EQ(0, memcmp(bytes.data(), m_context->download.manifest[1].data, bytes.size()));
    // A phase opened again starts empty.
    MissionCliRecv414(ManifestRecord({414, 1}).data(), nullptr);
    EXPECT_EQ(0u, m_context->download.manifest[1].count);

    // The set must be strictly ascending, without duplicates; the binary search below depends on
    // that order.
    MissionManifestBuildSkillFileSet();
    const MissionCliArray& set = m_context->skillFileSet;
    ASSERT_GT(set.count, 1u);
    const uint32_t* skillIds = (const uint32_t*)set.data;
    for (unsigned i = 1; i < set.count; ++i)
        ASSERT_LT(skillIds[i - 1], skillIds[i]);
    const uint32_t art = ConstSkillGet(1)->artFileId;
    ASSERT_NE(0u, art);
    // Takes a second member of the set that differs from the skill's art file, which is why the
    // set needs at least two entries.
    const uint32_t skillFile = skillIds[0] == art ? skillIds[1] : skillIds[0];
    std::vector<uint32_t> files = {std::min(art, skillFile), std::max(art, skillFile)};
    // The third file must not belong to a skill, so that leaving it out of the report can be
    // checked. Searching upward from the larger of the two keeps the list ascending, as the
    // encoding requires.
    uint32_t other = files[1] + 1;
    while (std::binary_search(skillIds, skillIds + set.count, other))
        ++other;
    files.push_back(other);

    struct Case {
        unsigned mapKind, type;
        bool reported, marked;
    };
    // Reporting and marking need both a game map and type 0; the other two cases change one of
    // these conditions each.
    const Case cases[] = {
        {MISSION_MAP_GAME, 0, true, true},
        {MISSION_MAP_GAME, 2, false, false},
        {MISSION_MAP_OUTPOST, 0, false, false},
    };
    TestCompositeDataWriter composites;
    composites.Lists();
    composites.Entry(0, {});
    composites.Entry(0x1, {0x80000000u | 5});
    ASSERT_TRUE(CompositeParseData(composites.bytes.data(), (unsigned)composites.bytes.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "map " << c.mapKind << " type " << c.type);
        TestLogLines log;
        s_manifestSkillFiles.clear();
        m_context->mapKind = c.mapKind;
        // Ends the type 2 manifest that the second case leaves running and forgets the marks in
        // memory, so that mission 200 marked by the first case is not counted for a later one.
        MissionManifestCancel();
        ManifestDeliver(c.type, 200, 3, files);
        // Earlier work may keep the download manager busy: its call is
        // then made here.
        if (c.type != 2 && m_context->download.type != MANIFEST_TYPE_NONE) {
            // The callback is withdrawn before the completion is called by hand, so the same
            // completion cannot arrive a second time from the download manager.
            DownloadCancelCallback(MissionManifestDownloadDone);
            MissionManifestDownloadDone();
        }
        if (c.reported)
            EXPECT_EQ(std::vector<uint32_t>(files.begin(), files.begin() + 2), s_manifestSkillFiles);
        else
            EXPECT_TRUE(s_manifestSkillFiles.empty());
        EXPECT_EQ(c.marked, MissionManifestCacheIsMarked(200));
        // 143 acknowledges the map's files (logged: no connection here).
        EXPECT_EQ(c.type == 0, log.Saw(L"message 143 not sent"));
        // An outpost's map manifest collects the composites' files: here
        // one whose file carries the reserved bit, which says so.
        EXPECT_EQ(c.type == 0 && c.mapKind == MISSION_MAP_OUTPOST, log.Saw(L"has the reserved id"));
        // Type 2 has no completion in this setup and stays current, while type 0 returns to the
        // idle state. The collected skill files are emptied either way.
        EXPECT_EQ(c.type == 2 ? 2u : (uint32_t)MANIFEST_TYPE_NONE, m_context->download.type);
        EXPECT_EQ(0u, m_context->download.skillFilesFound.count);
    }
    CompositeParseData(nullptr, 0);

    // Ranks: type 2 (rank 3, no completion) keeps running; type 1 (rank 2)
    // is dropped; type 0 (rank 3) goes on beside it and completes.
    MissionManifestCancel();
    m_context->mapKind = MISSION_MAP_OUTPOST;
    ManifestDeliver(2, 300, 1, files);
    ManifestDeliver(1, 301, 1, files);
    EXPECT_EQ(2u, m_context->download.type);
    EXPECT_EQ(300u, m_context->download.mission);
    // The dropped manifest's own list is released, while the type and mission of the running one
    // stay untouched.
    EXPECT_EQ(nullptr, m_context->download.manifest[1].data);
    TestLogLines log;
    ManifestDeliver(0, 302, 1, files);
    if (m_context->download.type == 0) {
        DownloadCancelCallback(MissionManifestDownloadDone);
        MissionManifestDownloadDone();
    }
    EXPECT_TRUE(log.Saw(L"message 143 not sent"));
    EXPECT_EQ((uint32_t)MANIFEST_TYPE_NONE, m_context->download.type);
    // MISSIONS, one past the last mission id, is the value for no mission at all.
    EXPECT_EQ((uint32_t)MISSIONS, m_context->download.mission);
    FrameDestroy(root);
    FrameReleasePendingIds();
}

namespace {

const unsigned MANIFEST_DEP_FILE = 0x1003;
const unsigned MANIFEST_T_REQUEST = 3;      // the file server's request packet

// Counts up over all tests and is never reset, so only differences between two readings mean
// anything.
unsigned s_manifestSeen;
int ManifestCountHook(const void*, void*) {
    ++s_manifestSeen;
    return 1;
}

// The game server's side of a manifest: 414 / 412 / 414 / 413 for files.
void ManifestServe(TestGameServer& server, unsigned type, unsigned mission, uint32_t value,
                   const std::vector<uint32_t>& files) {
    // Four messages go out per manifest, which is why the tests wait with Heard(4). The encoded
    // list has to fit one 412 record of 1024 bytes.
    const std::vector<uint8_t> bytes = ManifestBytes(files);
    server.Send(TestRecord(414).U32(1));
    server.Send(TestRecord(412).Var((unsigned)bytes.size(), 1024, bytes.data()));
    server.Send(TestRecord(414).U32(0));
    server.Send(TestRecord(413).U32(type).U32(mission).U32(value));
}

// The mission client over a real game connection, its files from a test
// file server on 127.0.0.2 through the file client and the download
// manager, into a default archive of the test's own.
class QvMissionManifestServer : public ::testing::Test {
protected:
    void SetUp() override {
        // Ports and host names have to be in place before the file client starts further down.
        unsigned port1 = 0, port2 = 0;
        TestFilePortPair(&port1, &port2);
        FcSrvSetPorts(port1, port2);
        m_files = new TestFileServer(2, {port1, port2});
        m_files->SetInfo(7, MANIFEST_DEP_FILE, 0x9001);
        // Ties the ids named in manifests to the ids the server holds data under: a manifest names
        // 0x6000, the request asks for 0x6001, and the archive is then checked for the manifest's
        // id.
        Serve(MANIFEST_DEP_FILE, ManifestWords({0, 0x4001, 0x4000, 0, 0x5001, 0x5000, 0, 0x6001, 0x6000, 0}));
        // The lengths come out as 3005, 3006 and 3000, so the three files differ in size although
        // each is filled with the same byte, 0x01.
        for (unsigned id : {0x4001u, 0x5001u, 0x6001u})
            Serve(id, std::vector<uint8_t>(3000 + id % 7, (uint8_t)id));
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, i ? L"" : m_files->Name(false).c_str());

        unsigned error = 0;
        m_archive = ArchiveOpen(m_dir.file(L"Qv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(nullptr, m_archive);
        FileSetDefaultArchive(m_archive);
        m_events = new EventTestContext;
        DownloadEnable(true);
        DownloadSetGameState(0);
        FileCliStart(m_archive, 0);
        // Remembers that the file client is running, since the ASSERTs around it can end SetUp on
        // either side of the start.
        m_fileClient = true;
        // Hooked before connecting, so no mission message can slip past the counter.
        MissionCliSetRecvHook(ManifestCountHook);
        m_session = new TestGameSession(m_events->Get(), m_game.Port());
        ASSERT_TRUE(m_session->Connect(m_game));
        m_context = MissionCliGetContext();
        m_context->playerFlags |= PLAYER_FLAG_CONNECTED;
    }
    void TearDown() override {
        // Teardown runs even after a failed SetUp, and these two calls are made only if the event
        // context came into being. The session goes before the context it was built on, and the
        // file client stops before the archive it was started with is closed.
        if (m_events) {
            MissionManifestCancel();
            DownloadTrackReset();
        }
        delete m_session;
        MissionCliSetRecvHook(nullptr);
        delete m_events;
        if (m_fileClient)
            FileCliStop();
        if (m_archive)
            HandleClose(m_archive);
        delete m_files;
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, nullptr);
        FcSrvSetPorts(FCSRV_PORT_DEFAULT, FCSRV_PORT_ALTERNATE);
    }

    static std::vector<uint8_t> ManifestWords(std::initializer_list<uint32_t> words) {
        return ManifestRecord(words);
    }
    void Serve(unsigned fileId, const std::vector<uint8_t>& data) { m_files->Serve(fileId, data); }
    // Runs the client (its posted events, steps, the download manager's
    // progress and the game connection's sends) until cond holds.
    bool Run(const std::function<bool()>& cond) {
        // The condition is tested at the end of each turn, after the posted events have run and
        // the queued sends have been flushed; without the flush a 143 could stay queued and never
        // reach the test server. The byte count is not used.
        return m_session->RunUntil([&] {
            m_events->Step(m_ms += 16);
            uint32_t bytes = 0;
            DownloadGetProgress(&bytes);
            MsgFlushQueueFlush(m_session->flushQueue);
            return cond();
        }, 20000);
    }
    // Until the client's mission handlers have seen n more messages.
    bool Heard(unsigned n) {
        // The target is relative to the count on entry, so call this right after serving, before
        // anything else runs the client; messages already handled would not count.
        const unsigned target = s_manifestSeen + n;
        return Run([&] { return s_manifestSeen >= target; });
    }
    bool Holds(unsigned id) { return ArchiveFileExists(m_archive, id, 0); }

    TempDir m_dir;
    TestFileServer* m_files = nullptr;
    TestGameServer m_game;
    HArchive m_archive = nullptr;
    EventTestContext* m_events = nullptr;
    TestGameSession* m_session = nullptr;
    bool m_fileClient = false;
    MissionClientContext* m_context = nullptr;
    // Only ever grows, by 16 a turn across all Run calls, so the time handed to the event context
    // never goes backwards.
    unsigned m_ms = 2000;
};

}  // namespace

TEST_F(QvMissionManifestServer, MapFilesAreFetchedBeforeTheAcknowledgement) {
    m_context->mapKind = MISSION_MAP_GAME;
    // Held by the file server until the running download has been seen:
    // otherwise the fetch can end, and 143 go, before the test looks.
    m_files->SetStall(true);
    // The two ids are 4096 apart, so the second travels as the word step FE 01 0F (4096 - 255 =
    // 3841 = 0x0F01).
    ManifestServe(m_game, 0, 100, 7, {0x4000, 0x5000});
    ASSERT_TRUE(Heard(4));
    EXPECT_EQ(0u, m_context->download.type);
    EXPECT_EQ(100u, m_context->download.mission);
    EXPECT_FALSE(m_game.Has(143));
    m_files->SetStall(false);
    ASSERT_TRUE(Run([&] { return m_game.Has(143); }));
    EXPECT_TRUE(Holds(0x4000));
    EXPECT_TRUE(Holds(0x5000));
    // The server could supply this file too, but the manifest does not name it, so it must not be
    // fetched.
    EXPECT_FALSE(Holds(0x6000));
    EXPECT_EQ((uint32_t)MANIFEST_TYPE_NONE, m_context->download.type);
    EXPECT_EQ((uint32_t)MISSIONS, m_context->download.mission);
    // A game map's files are remembered, on file too.
    MissionManifestCancel();
    MissionManifestCacheLoad();
    EXPECT_TRUE(MissionManifestCacheIsMarked(100));
    EXPECT_EQ(7u, m_context->manifestCache.values[100]);
    // Waits for the download manager to fall idle so that teardown does not begin in the middle of
    // a transfer.
    EXPECT_TRUE(Run([] { return !DownloadIsBusy(); }));
}

TEST_F(QvMissionManifestServer, RanksCancelDropOrWait) {
    m_context->mapKind = MISSION_MAP_OUTPOST;
    // With the file server stalled the prefetch cannot finish, so it is still running when the
    // competing manifests arrive.
    m_files->SetStall(true);
    ManifestServe(m_game, 3, 200, 5, {0x6000});
    ASSERT_TRUE(Heard(4));
    EXPECT_EQ(3u, m_context->download.type);
    EXPECT_EQ(200u, m_context->download.mission);

    // Under the loading screen a prefetch manifest is dropped; the running
    // one goes on.
    DownloadTrackUpdate(false, true);
    ASSERT_TRUE(DownloadIsLoadingScreenActive());
    ManifestServe(m_game, 3, 201, 5, {0x5000});
    ASSERT_TRUE(Heard(4));
    EXPECT_EQ(3u, m_context->download.type);
    EXPECT_EQ(200u, m_context->download.mission);
    EXPECT_EQ(nullptr, m_context->download.manifest[1].data);
    // Ends the loading screen again; otherwise it could be the cause of the later drop, which is
    // meant to come from the running type 0 manifest.
    DownloadTrackReset();

    // The map being entered cancels the prefetch; a prefetch during it is
    // dropped.
    ManifestServe(m_game, 0, 100, 7, {0x4000});
    ASSERT_TRUE(Heard(4));
    EXPECT_EQ(0u, m_context->download.type);
    EXPECT_EQ(100u, m_context->download.mission);
    ManifestServe(m_game, 3, 202, 5, {0x5000});
    ASSERT_TRUE(Heard(4));
    EXPECT_EQ(0u, m_context->download.type);
    EXPECT_EQ(100u, m_context->download.mission);

    m_files->SetStall(false);
    ASSERT_TRUE(Run([&] { return m_game.Has(143); }));
    EXPECT_TRUE(Holds(0x4000));
    // 0x5000 was named only by the two dropped manifests, so its absence shows that neither of
    // them was ever started.
    EXPECT_FALSE(Holds(0x5000));
    // The cancelled prefetch neither completed nor asked for more.
    EXPECT_FALSE(m_game.Has(154));
    EXPECT_FALSE(m_game.Has(155));
    // A prefetch that completes is marked, as the background test shows for mission 300; a
    // cancelled one must not be, or its files would count as present.
    EXPECT_FALSE(MissionManifestCacheIsMarked(200));
    // An outpost's own manifest is not remembered.
    EXPECT_FALSE(MissionManifestCacheIsMarked(100));
    EXPECT_TRUE(Run([] { return !DownloadIsBusy(); }));
}

TEST_F(QvMissionManifestServer, BackgroundPrefetchAsksMissionByMission) {
    m_context->mapKind = MISSION_MAP_OUTPOST;
    // Each 155 is answered with the mission's manifest of value 5.
    m_game.On(155, [](TestGameServer& server, const TestLoginMsg& msg) {
        ManifestServe(server, 3, msg.U32(4), 5, {0x6000});
    });
    MissionManifestStartBackground();
    ASSERT_TRUE(Run([&] { return m_game.Count(154) == 1; }));
    const TestLoginMsg first = m_game.Last(154);
    // A 154 carries its id, the mask's length in bytes and the mask itself. Nothing has been
    // marked in this new archive, hence 112 zero bytes.
    ASSERT_EQ(8u + 112u, first.data.size());
    EXPECT_EQ(112u, first.U32(4));
    EXPECT_EQ(std::vector<uint8_t>(112, 0), std::vector<uint8_t>(first.data.begin() + 8, first.data.end()));

    // 301's stored value (0) is current: marked at once; 300 is asked for.
    TestRecord values(421);
    // Three pairs count, the zeros after them are filler. Mission 900 is outside the range and is
    // refused without stopping the other two.
    values.U32(3).U32(300).U32(5).U32(301).U32(0).U32(900).U32(1);
    for (unsigned i = 3; i < 16; ++i)
        values.U32(0).U32(0);
    m_game.Send(values);
    // The second 154 is sent only once the queue of missions to ask for has been worked through,
    // so by now the whole 155 exchange is over and a single request can be expected.
    ASSERT_TRUE(Run([&] { return m_game.Count(154) == 2; }));
    ASSERT_EQ(1u, m_game.Count(155));
    EXPECT_EQ(300u, m_game.Last(155).U32(4));
    // The prefetched file was asked for (low priority data waits in the
    // archive's park stream until the client takes it up).
    // The request reaches the file server on the client's next download
    // step, not with the game server's answer.
    EXPECT_TRUE(Run([&] {
        bool asked = false;
        // A request body is a row of 8-byte entries that begin with the file id. All packets are
        // searched on each turn because other traffic may come before this one.
        for (const TestFilePacket& p : m_files->Packets())
            for (unsigned at = 0; p.type == MANIFEST_T_REQUEST && at + 8 <= p.body.size(); at += 8)
                asked |= p.U32(at) == 0x6001;
        return asked;
    }));
    const TestLoginMsg second = m_game.Last(154);
    ASSERT_EQ(8u + 112u, second.data.size());
    // 300 and 301 share byte 37, as bits 4 and 5, so that byte reads 0x30. Mission 900 would fall
    // in byte 112, one past the end of the mask.
    std::vector<uint8_t> mask(112, 0);
    mask[300 / 8] |= 1 << (300 % 8);
    mask[301 / 8] |= 1 << (301 % 8);
    EXPECT_EQ(mask, std::vector<uint8_t>(second.data.begin() + 8, second.data.end()));
    EXPECT_EQ(5u, m_context->manifestCache.values[300]);
    EXPECT_EQ((uint32_t)MANIFEST_TYPE_NONE, m_context->download.type);
    // Saved as it went.
    EXPECT_FALSE(ManifestCacheFile().empty());
    EXPECT_TRUE(Run([] { return !DownloadIsBusy(); }));
}
