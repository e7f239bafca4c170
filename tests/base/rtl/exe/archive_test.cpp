// Archive manager: layout, space, the change protocol and the repair scan,
// on an in-memory disk whose queued operations the tests run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/exe/archive.h"
#include "base/rtl/exe/archiveint.h"
#include "base/rtl/log.h"
#include "tests/base/rtl/exe/archivetest.h"
#include "tests/support/testsupport.h"

namespace {

// A fresh archive with a few files, pumped and closed.
//   1: "alpha" (stream 0) and "alpha-1" (stream 1)
//   2: 700 bytes of 'b'
//   3: "gamma", linked as 40
//   4: "delta" (written last, in a cycle of its own)
void BuildSample(MemDisk& disk) {
    ASSERT_TRUE(disk.Open());
    WriteText(disk.mgr, 1, "alpha");
    disk.Pump();
    WriteText(disk.mgr, 1, "alpha-1", 1);
    disk.Pump();
    WriteText(disk.mgr, 2, std::string(700, 'b'));
    disk.Pump();
    WriteText(disk.mgr, 3, "gamma");
    disk.Pump();
    ASSERT_TRUE(ArchiveMgrLinkFile(disk.mgr, 40, 3));
    disk.Pump();
    WriteText(disk.mgr, 4, "delta");
    disk.Close();
}

std::map<unsigned, std::string> SampleFiles(bool withDelta = true) {
    std::map<unsigned, std::string> files = {
        {1, "alpha"}, {2, std::string(700, 'b')}, {3, "gamma"}, {40, "gamma"}};
    if (withDelta)
        files[4] = "delta";
    return files;
}

}  // namespace

TEST(ArcFormat, ShortFileBecomesFreshArchive) {
    MemDisk disk;
    disk.data.assign(31, 0xEE);
    ASSERT_TRUE(disk.Open());
    ArchiveMgrState state;
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_TRUE(state.created);
    disk.Pump();
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_EQ(1024u, state.end);
    EXPECT_EQ(1u, state.sequence);
    EXPECT_EQ(0u, state.headerFlags);

    const std::vector<uint8_t>& d = disk.data;
    EXPECT_EQ('3', d[0]);
    EXPECT_EQ('O', d[1]);
    EXPECT_EQ('V', d[2]);
    EXPECT_EQ(0x1A, d[3]);
    EXPECT_EQ(32u, Le32(d, 4));
    EXPECT_EQ(512u, Le32(d, 8));
    EXPECT_EQ(Crc32(0, d.data(), 12), Le32(d, 12));
    EXPECT_EQ(512u, Le64(d, 16));
    EXPECT_EQ(384u, Le32(d, 24));
    EXPECT_EQ(0u, Le32(d, 28));
    EXPECT_EQ(0x1A74664Du, Le32(d, 512));
    EXPECT_EQ(1u, Le32(d, 516));
    EXPECT_EQ(16u, Le32(d, 524));
    disk.Close();
    EXPECT_EQ(1024u, disk.data.size());

    // It loads again as it is, without a repair.
    ASSERT_TRUE(disk.Open());
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_FALSE(state.created);
    EXPECT_FALSE(state.repaired);
    disk.Close();
}

TEST(ArcFormat, ReadOnlyOpenOfNothingFails) {
    MemDisk disk;
    disk.data.assign(31, 0);
    EXPECT_FALSE(disk.Open(false));
}

TEST(ArcFormat, FilesSurviveReload) {
    MemDisk disk;
    BuildSample(disk);
    ASSERT_TRUE(disk.Open(false));
    EXPECT_EQ(SampleFiles(), Snapshot(disk.mgr, 40));
    EXPECT_EQ("alpha-1", ReadStream(disk.mgr, 1, 1));
    EXPECT_EQ("<missing>", ReadStream(disk.mgr, 1, 2));
    unsigned low, high;
    EXPECT_TRUE(ArchiveMgrGetLinkedIdRange(disk.mgr, 40, &low, &high));
    EXPECT_EQ(3u, low);
    EXPECT_EQ(40u, high);
    EXPECT_FALSE(ArchiveMgrGetLinkedIdRange(disk.mgr, 41, &low, &high));
    EXPECT_EQ(0u, low);

    TArray<ArchiveFileRecord> files;
    ArchiveMgrListFiles(disk.mgr, &files);
    EXPECT_EQ(5u, files.Count());   // 1 (two streams), 2, 3/40, 4
    for (const ArchiveFileRecord& record : files)
        if (record.lowestId == 3) {
            EXPECT_EQ(40u, record.highestId);
        }
    ArchiveMgrClose(disk.mgr);
}

TEST(ArcSpace, FirstWriteLayout) {
    MemDisk disk;
    ASSERT_TRUE(disk.Open());
    disk.Pump();
    WriteText(disk.mgr, 7, std::string(100, 'x'));
    disk.Pump();
    unsigned index, bytes, extra;
    ASSERT_TRUE(ArchiveMgrGetStreamInfo(disk.mgr, 7, 0, &index, &bytes, &extra));
    EXPECT_EQ(16u, index);
    const std::vector<uint8_t>& d = disk.data;
    Layout layout = ReadLayout(d);
    EXPECT_EQ(2048u, layout.mftOffset);
    EXPECT_EQ(17u * 24, layout.mftSize);
    EXPECT_EQ(1024u, Le64(d, layout.Entry(16)));
    EXPECT_EQ(1536u, Le64(d, layout.Entry(2)));
    ArchiveMgrState state;
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_EQ(2560u, state.end);

    // The first MFT's block is reused only once the following cycle is done.
    WriteText(disk.mgr, 8, "second");
    disk.Pump();
    ASSERT_TRUE(ArchiveMgrGetStreamInfo(disk.mgr, 8, 0, &index, &bytes, &extra));
    EXPECT_NE(512u, Le64(disk.data, ReadLayout(disk.data).Entry(index)));
    WriteText(disk.mgr, 9, "third");
    disk.Pump();
    ASSERT_TRUE(ArchiveMgrGetStreamInfo(disk.mgr, 9, 0, &index, &bytes, &extra));
    EXPECT_EQ(512u, Le64(disk.data, ReadLayout(disk.data).Entry(index)));
    disk.Close();
}

// Free extents and best fit, on a hand-made MFT.
TEST(ArcSpace, BestFit) {
    struct Case {
        std::vector<std::pair<uint64_t, uint64_t>> used;   // extents in use
        uint32_t size;                                      // the request
        uint64_t offset;                                    // where it goes
        std::vector<std::pair<uint64_t, uint64_t>> freeAfter;
    } cases[] = {
        // {1536, 512} and {4096, 1024} free: 600 bytes take 4096 whole.
        {{{512, 1024}, {2048, 2048}, {5120, 512}}, 600, 4096, {{1536, 512}}},
        // Two free extents of exactly 1024: the lower one.
        {{{512, 512}, {2048, 1024}, {4096, 512}}, 600, 1024, {{3072, 1024}}},
        // Only {4096, 2048}: take its start, leave {5120, 1024}.
        {{{512, 3584}, {6144, 512}}, 600, 4096, {{5120, 1024}}},
        // Nothing fits: the end grows.
        {{{512, 512}, {1536, 512}}, 1000, 2048, {{1024, 512}}},
    };
    for (const Case& c : cases) {
        ArchiveMgr mgr;
        mgr.m_entryArray.GrowZero(16);
        for (unsigned i = 1; i <= 3; ++i)
            mgr.m_entryArray[i].alloc.flags = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;
        mgr.m_entryArray[1].alloc.size = 32;
        for (auto& u : c.used) {
            ArchiveMftEntry* e = mgr.m_entryArray.GrowZero(1);
            e->alloc.offset = u.first;
            e->alloc.size = (uint32_t)u.second;
            e->alloc.flags = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;
        }
        ASSERT_TRUE(ArchiveBuildFreeList(&mgr, 1 << 20));
        unsigned index = ArchiveNewEntry(&mgr);
        mgr.m_entryArray[index].alloc.flags = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;
        EXPECT_EQ(c.offset, ArchiveSetEntry(&mgr, index, c.size, 0, 0));
        std::vector<std::pair<uint64_t, uint64_t>> freeAfter;
        CBTreeIter iter;
        BTreeIterInit(&iter, true);
        for (auto* e = (ArchiveExtent*)BTreeIterFirst(&iter, &mgr.m_offsetTree); e;
             e = (ArchiveExtent*)BTreeIterNext(&iter))
            freeAfter.push_back({e->offset, e->size});
        EXPECT_EQ(c.freeAfter, freeAfter) << "request " << c.size;
    }
}

TEST(ArcSpace, FreeingBelowTheEndMovesItBack) {
    ArchiveMgr mgr;
    mgr.m_entryArray.GrowZero(16);
    for (unsigned i = 1; i <= 3; ++i)
        mgr.m_entryArray[i].alloc.flags = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;
    mgr.m_entryArray[1].alloc.size = 32;
    ArchiveMftEntry* a = mgr.m_entryArray.GrowZero(1);     // 1024..1536, free 512..1024 below it
    a->alloc = {1024, 512, 0, FLAG_ENTRY_USED | FLAG_FIRST_STREAM, 0, 0};
    ArchiveMftEntry* b = mgr.m_entryArray.GrowZero(1);     // 2048..2560, free 1536..2048
    b->alloc = {2048, 300, 0, FLAG_ENTRY_USED | FLAG_FIRST_STREAM, 0, 0};
    ASSERT_TRUE(ArchiveBuildFreeList(&mgr, 1 << 20));
    EXPECT_EQ(2560u, mgr.m_end);
    // The top extent goes: the end falls to 2048 and takes the free 1536.
    ArchiveMergeFreeSpace(&mgr, ArchiveExtent{2048, 512});
    EXPECT_EQ(1536u, mgr.m_end);
    EXPECT_EQ(1u, BTreeCount(&mgr.m_offsetTree));
    // Merging in the middle joins both neighbours.
    ArchiveMergeFreeSpace(&mgr, ArchiveExtent{1024, 512});
    EXPECT_EQ(512u, mgr.m_end);
    EXPECT_EQ(0u, BTreeCount(&mgr.m_offsetTree));
}

TEST(ArcSpace, LinksKeepDataUntilTheLastIdGoes) {
    MemDisk disk;
    BuildSample(disk);
    ASSERT_TRUE(disk.Open());
    unsigned index, bytes, extra;
    ASSERT_TRUE(ArchiveMgrGetStreamInfo(disk.mgr, 3, 0, &index, &bytes, &extra));
    uint64_t gammaOffset = Le64(disk.data, ReadLayout(disk.data).Entry(index));

    EXPECT_TRUE(ArchiveMgrDeleteFile(disk.mgr, 3));
    disk.Pump();
    EXPECT_EQ("gamma", ReadStream(disk.mgr, 40));
    EXPECT_FALSE(ArchiveMgrDeleteFile(disk.mgr, 3));
    // Linking to a missing id fails; linking an id to itself does nothing.
    EXPECT_FALSE(ArchiveMgrLinkFile(disk.mgr, 41, 3));
    EXPECT_TRUE(ArchiveMgrLinkFile(disk.mgr, 40, 40));

    // The last id goes: the data's block stays out of use while the cycle
    // that follows the deletion runs, and is free once it has completed.
    EXPECT_TRUE(ArchiveMgrDeleteFile(disk.mgr, 40));
    EXPECT_EQ("<missing>", ReadStream(disk.mgr, 40));
    WriteText(disk.mgr, 50, "reuse");
    ASSERT_TRUE(ArchiveMgrGetStreamInfo(disk.mgr, 50, 0, &index, &bytes, &extra));
    EXPECT_NE(gammaOffset, disk.mgr->m_entryArray[index].alloc.offset);
    auto isFree = [&](uint64_t offset) {
        bool found = false;
        CBTreeIter iter;
        BTreeIterInit(&iter, true);
        for (auto* e = (ArchiveExtent*)BTreeIterFirst(&iter, &disk.mgr->m_offsetTree); e;
             e = (ArchiveExtent*)BTreeIterNext(&iter))
            found |= e->offset <= offset && offset < e->offset + e->size;
        return found || offset >= disk.mgr->m_end;
    };
    EXPECT_FALSE(isFree(gammaOffset));
    // Once the cycle is done the block is free (or already holds the next
    // directory or MFT).
    disk.Pump();
    EXPECT_TRUE(isFree(gammaOffset) ||
                disk.mgr->m_entryArray[INDEX_DIRECTORY].alloc.offset == gammaOffset ||
                disk.mgr->m_entryArray[INDEX_MFT].alloc.offset == gammaOffset);
    disk.Close();

    ASSERT_TRUE(disk.Open(false));
    std::map<unsigned, std::string> expected = SampleFiles();
    expected.erase(3);
    expected.erase(40);
    expected[50] = "reuse";
    EXPECT_EQ(expected, Snapshot(disk.mgr, 50));
    ArchiveMgrClose(disk.mgr);
}

TEST(ArcProtocol, ChangeDuringCycleFlushesAtItsEnd) {
    MemDisk disk;
    ASSERT_TRUE(disk.Open());
    disk.Pump();
    disk.done.clear();
    WriteText(disk.mgr, 1, "one");
    // Run the cycle up to its header write, then change again.
    ArchiveMgrState state;
    while (disk.Step()) {
        ArchiveMgrGetState(disk.mgr, &state);
        if (state.writeState == STATE_HEADER_WRITTEN)
            break;
    }
    ASSERT_EQ((unsigned)STATE_HEADER_WRITTEN, state.writeState);
    WriteText(disk.mgr, 2, "two");
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_TRUE(state.dirty);
    disk.Pump();
    EXPECT_TRUE(ArchiveMgrIsIdle(disk.mgr));
    // Bit 0 was set by the first change and stayed set until the last cycle.
    std::vector<uint32_t> flags = disk.HeaderFlagWrites();
    ASSERT_GE(flags.size(), 3u);
    for (size_t i = 0; i + 1 < flags.size(); ++i)
        EXPECT_EQ(1u, flags[i] & 1) << "header write " << i;
    EXPECT_EQ(0u, flags.back());
    disk.Close();
    ASSERT_TRUE(disk.Open(false));
    EXPECT_EQ("two", ReadStream(disk.mgr, 2));
    ArchiveMgrClose(disk.mgr);
}

TEST(ArcProtocol, AutoFlushOffWaitsForTheSwitch) {
    MemDisk disk;
    ASSERT_TRUE(disk.Open());
    disk.Pump();
    ArchiveMgrSetAutoFlush(disk.mgr, false);
    WriteText(disk.mgr, 1, "one");
    WriteText(disk.mgr, 2, "two");
    disk.Pump();
    EXPECT_FALSE(ArchiveMgrIsIdle(disk.mgr));
    ArchiveMgrState state;
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_EQ(1u, state.sequence);      // no MFT written yet
    ArchiveMgrSetAutoFlush(disk.mgr, true);
    disk.Pump();
    EXPECT_TRUE(ArchiveMgrIsIdle(disk.mgr));
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_EQ(2u, state.sequence);
    disk.Close();
}

TEST(ArcProtocol, SequenceWrapsPastZero) {
    EXPECT_EQ(1u, ArchiveNextSequence(0xFFFFFFFFu));
    EXPECT_EQ(2u, ArchiveNextSequence(1));
}

// A failed write or flush stops the cycle: the header keeps naming the old
// MFT, and the session commits nothing more.
TEST(ArcProtocol, FailedIoStopsTheCycle) {
    for (unsigned failAt : {0u, 1u, 2u, 3u}) {     // data, directory, MFT, flush
        MemDisk disk;
        BuildSample(disk);
        ASSERT_TRUE(disk.Open());
        disk.Pump();
        TestLogLines log;
        WriteText(disk.mgr, 5, "epsilon");
        unsigned seen = 0;
        while (!disk.queue.empty()) {
            MemDisk::Op op = disk.queue.front();
            bool relevant = (op.kind == ARCHIVE_IO_WRITE && op.offset != 16) || op.kind == ARCHIVE_IO_FLUSH;
            if (relevant && seen++ == failAt) {
                disk.queue.pop_front();
                ArchiveMgrIoComplete(disk.mgr, op.kind, 3);     // not written
                continue;
            }
            disk.Step();
        }
        EXPECT_EQ(3u, ArchiveMgrGetIoError(disk.mgr)) << failAt;
        EXPECT_TRUE(log.Saw(L"no further change is committed"));
        WriteText(disk.mgr, 6, "zeta");
        disk.Pump();
        ArchiveMgrState state;
        ArchiveMgrGetState(disk.mgr, &state);
        EXPECT_EQ(state.committedMftOffset, ReadLayout(disk.data).mftOffset);
        disk.Close();
        ASSERT_TRUE(disk.Open());
        ArchiveMgrGetState(disk.mgr, &state);
        EXPECT_FALSE(state.repaired);
        EXPECT_EQ(SampleFiles(), Snapshot(disk.mgr, 40)) << failAt;
        disk.Close();
    }
}

// ---- repair ---------------------------------------------------------------------------

namespace {

struct RepairCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::map<unsigned, std::string> expected;
    bool repaired;
};

// The MFT before the header's (still intact in free space): the sample
// without file 4.
void BreakCurrentMft(std::vector<uint8_t>& d) {
    Layout layout = ReadLayout(d);
    d[layout.Entry(17) + 20] ^= 1;      // any byte of the MFT: its CRC fails
}

}  // namespace

TEST(ArcRepair, Fixtures) {
    RepairCase cases[] = {
        {"flag bit 1", [](std::vector<uint8_t>& d) { d[28] |= 2; }, SampleFiles(), true},
        {"truncated MFT",
         [](std::vector<uint8_t>& d) { d.resize((size_t)(ReadLayout(d).mftOffset + 100)); },
         SampleFiles(false), true},
        {"MFT size 0: the newest intact MFT wins",
         [](std::vector<uint8_t>& d) { SetLe32(d, 24, 0); }, SampleFiles(), true},
        {"MFT CRC fails: the older MFT in free space", BreakCurrentMft, SampleFiles(false), true},
        {"stream CRC fails: the file and its link go",
         [](std::vector<uint8_t>& d) {
             Layout layout = ReadLayout(d);
             unsigned index = DirLookup(d, layout.mftOffset, 3);
             d[Le64(d, layout.Entry(index))] ^= 0x20;
             d[28] |= 2;
         },
         {{1, "alpha"}, {2, std::string(700, 'b')}, {4, "delta"}}, true},
        {"a further stream fails: its whole file goes",
         [](std::vector<uint8_t>& d) {
             Layout layout = ReadLayout(d);
             unsigned first = DirLookup(d, layout.mftOffset, 1);
             unsigned second = Le32(d, layout.Entry(first) + 16);
             d[Le64(d, layout.Entry(second)) + 3] ^= 0x01;
             d[28] |= 2;
         },
         {{2, std::string(700, 'b')}, {3, "gamma"}, {4, "delta"}, {40, "gamma"}}, true},
        {"chain loops on itself",
         [](std::vector<uint8_t>& d) {
             Layout layout = ReadLayout(d);
             unsigned first = DirLookup(d, layout.mftOffset, 1);
             unsigned second = Le32(d, layout.Entry(first) + 16);
             SetLe32(d, layout.Entry(second) + 16, second);
             FixMftCrc(d, layout.mftOffset);
         },
         SampleFiles(false), true},
        {"chain loops to its first entry",
         [](std::vector<uint8_t>& d) {
             Layout layout = ReadLayout(d);
             unsigned first = DirLookup(d, layout.mftOffset, 1);
             unsigned second = Le32(d, layout.Entry(first) + 16);
             SetLe32(d, layout.Entry(second) + 16, first);
             FixMftCrc(d, layout.mftOffset);
         },
         SampleFiles(false), true},
        {"extents overlap by one byte",
         [](std::vector<uint8_t>& d) {
             Layout layout = ReadLayout(d);
             unsigned index = DirLookup(d, layout.mftOffset, 2);    // 700 bytes: two blocks
             uint64_t offset = Le64(d, layout.Entry(index));
             // Some extent starts right after it; make this one a byte longer than that.
             unsigned other = 0;
             for (unsigned i = 1; i < layout.Count() && !other; ++i)
                 if (Le32(d, layout.Entry(i) + 8) && Le64(d, layout.Entry(i)) == offset + 1024)
                     other = i;
             ASSERT_NE(0u, other);
             SetLe32(d, layout.Entry(index) + 8, 1025);
             FixMftCrc(d, layout.mftOffset);
         },
         SampleFiles(false), true},
    };
    for (RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemDisk disk;
        BuildSample(disk);
        c.damage(disk.data);
        TestLogLines log;
        ASSERT_TRUE(disk.Open());
        ArchiveMgrState state;
        ArchiveMgrGetState(disk.mgr, &state);
        EXPECT_EQ(c.repaired, state.repaired);
        EXPECT_FALSE(state.created);
        EXPECT_TRUE(log.Saw(L"Repairing corrupt archive"));
        EXPECT_EQ(c.expected, Snapshot(disk.mgr, 40));
        disk.Close();
        EXPECT_EQ(0u, Le32(disk.data, 28));     // repair no longer requested

        // Loads without a repair now, and takes changes.
        ASSERT_TRUE(disk.Open());
        ArchiveMgrGetState(disk.mgr, &state);
        EXPECT_FALSE(state.repaired);
        EXPECT_EQ(c.expected, Snapshot(disk.mgr, 40));
        WriteText(disk.mgr, 9, "after");
        disk.Close();
        ASSERT_TRUE(disk.Open(false));
        EXPECT_EQ("after", ReadStream(disk.mgr, 9));
        ArchiveMgrClose(disk.mgr);
    }
}

TEST(ArcRepair, NewestSequenceWinsAcrossTheWrap) {
    MemDisk disk;
    BuildSample(disk);
    std::vector<uint8_t>& d = disk.data;
    Layout layout = ReadLayout(d);
    // Renumber every intact MFT so that the header's becomes 1 and the
    // older ones 0xFFFFFFFF, 0xFFFFFFFE, ...
    uint32_t current = Le32(d, layout.mftOffset + 4);
    unsigned renumbered = 0;
    for (uint64_t at = 512; at + 24 <= d.size(); at += 512) {
        if (Le32(d, at) != 0x1A74664D || Le32(d, at + 8) || Le32(d, at + 12) < 16)
            continue;
        uint32_t count = Le32(d, at + 12);
        if (at + count * 24ull > d.size())
            continue;
        uint32_t crc = Crc32(Crc32(0, d.data() + at, 72), d.data() + at + 96, count * 24 - 96);
        if (crc != Le32(d, at + 72 + 20))
            continue;
        uint32_t seq = Le32(d, at + 4);
        SetLe32(d, at + 4, seq == current ? 1u : seq - current);
        FixMftCrc(d, at);
        ++renumbered;
    }
    ASSERT_GE(renumbered, 2u);
    SetLe32(d, 24, 0);  // the header names no MFT: scan
    ASSERT_TRUE(disk.Open());
    EXPECT_EQ(SampleFiles(), Snapshot(disk.mgr, 40));
    disk.Close();
}

TEST(ArcRepair, BadDirectoryIndicesAreDropped) {
    MemDisk disk;
    BuildSample(disk);
    std::vector<uint8_t>& d = disk.data;
    Layout layout = ReadLayout(d);
    uint64_t dir = Le64(d, layout.Entry(2));
    uint32_t size = Le32(d, layout.Entry(2) + 8);
    for (uint32_t p = 0; p < size; p += 8) {
        if (Le32(d, dir + p) == 2)
            SetLe32(d, dir + p + 4, 5);
        if (Le32(d, dir + p) == 40)
            SetLe32(d, dir + p + 4, 999);
    }
    SetLe32(d, layout.Entry(2) + 20, Crc32(0, d.data() + dir, size));
    FixMftCrc(d, layout.mftOffset);

    TestLogLines log;
    ASSERT_TRUE(disk.Open());
    ArchiveMgrState state;
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_FALSE(state.repaired);
    EXPECT_TRUE(log.Saw(L"Entry 5 exists in directory but not mft"));
    EXPECT_TRUE(log.Saw(L"Entry 999 exists in directory but not mft"));
    // File 2's data lost its last id: its chain goes.
    EXPECT_TRUE(log.Saw(L"exists in mft but not directory"));
    std::map<unsigned, std::string> expected = SampleFiles();
    expected.erase(2);
    expected.erase(40);
    EXPECT_EQ(expected, Snapshot(disk.mgr, 40));
    WriteText(disk.mgr, 9, "after");
    disk.Close();
    ASSERT_TRUE(disk.Open(false));
    expected[9] = "after";
    EXPECT_EQ(expected, Snapshot(disk.mgr, 40));
    ArchiveMgrClose(disk.mgr);
}

// A damaged header is not the end of the archive: the scan finds the tables
// and the header is written again.
TEST(ArcRepair, DamagedHeaderIsRecovered) {
    MemDisk disk;
    BuildSample(disk);
    disk.data[9] ^= 0x01;       // block size: the header CRC no longer matches
    TestLogLines log;
    ASSERT_TRUE(disk.Open());
    ArchiveMgrState state;
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_TRUE(state.repaired);
    EXPECT_FALSE(state.created);
    EXPECT_TRUE(log.Saw(L"header damaged"));
    EXPECT_EQ(SampleFiles(), Snapshot(disk.mgr, 40));
    disk.Close();
    EXPECT_EQ(512u, Le32(disk.data, 8));
    EXPECT_EQ(Crc32(0, disk.data.data(), 12), Le32(disk.data, 12));
    ASSERT_TRUE(disk.Open(false));
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_FALSE(state.repaired);
    EXPECT_EQ(SampleFiles(), Snapshot(disk.mgr, 40));
    ArchiveMgrClose(disk.mgr);
}

TEST(ArcRepair, UnrecoverableOrForeignFileBecomesNewArchive) {
    for (char first : {'2', '4'}) {
        // Another program's intact archive is never taken over.
        MemDisk disk;
        BuildSample(disk);
        disk.data[0] = first;
        SetLe32(disk.data, 12, Crc32(0, disk.data.data(), 12));
        EXPECT_FALSE(disk.Open(false));
        ASSERT_TRUE(disk.Open());
        ArchiveMgrState state;
        ArchiveMgrGetState(disk.mgr, &state);
        EXPECT_TRUE(state.created);
        EXPECT_TRUE(Snapshot(disk.mgr, 40).empty());
        disk.Close();
    }
    {
        // Nothing that looks like an archive: logged, then a new one.
        MemDisk disk;
        disk.data.assign(4096, 0x5A);
        TestLogLines log;
        ASSERT_TRUE(disk.Open());
        EXPECT_TRUE(log.Saw(L"creating a new archive"));
        ArchiveMgrState state;
        ArchiveMgrGetState(disk.mgr, &state);
        EXPECT_TRUE(state.created);
        disk.Close();
        EXPECT_EQ(1024u, disk.data.size());
    }
}

TEST(ArcRepair, ReadOnlyRepairsInMemory) {
    MemDisk disk;
    BuildSample(disk);
    Layout layout = ReadLayout(disk.data);
    unsigned index = DirLookup(disk.data, layout.mftOffset, 2);
    disk.data[Le64(disk.data, layout.Entry(index)) + 10] ^= 1;
    disk.data[28] |= 2;
    std::vector<uint8_t> before = disk.data;
    unsigned calls = 0;
    static unsigned* s_calls;
    s_calls = &calls;
    ASSERT_TRUE(disk.Open(false, [](unsigned numer, unsigned denom) {
        EXPECT_LE(numer, denom);
        ++*s_calls;
    }));
    EXPECT_EQ("<missing>", ReadStream(disk.mgr, 2));
    EXPECT_EQ("alpha", ReadStream(disk.mgr, 1));
    EXPECT_GT(calls, 1u);
    ArchiveMgrClose(disk.mgr);
    EXPECT_EQ(before, disk.data);
}

// Enough ids to grow the id hash several times, with empty slots reused.
TEST(ArcFormat, ManyFilesAndEmptySlots) {
    MemDisk disk;
    ASSERT_TRUE(disk.Open());
    disk.Pump();
    ArchiveMgrSetAutoFlush(disk.mgr, false);
    std::map<unsigned, std::string> expected;
    for (unsigned id = 1; id <= 3000; ++id) {
        std::string text = "file " + std::to_string(id * 7919u);
        WriteText(disk.mgr, id * 3, text);
        expected[id * 3] = text;
    }
    for (unsigned id = 3; id <= 9000; id += 9) {
        EXPECT_TRUE(ArchiveMgrDeleteFile(disk.mgr, id));
        expected.erase(id);
    }
    for (unsigned id = 1; id <= 300; ++id) {     // reuse the empty slots
        WriteText(disk.mgr, 100000 + id, "new");
        expected[100000 + id] = "new";
    }
    EXPECT_TRUE(ArchiveMgrLinkFile(disk.mgr, 200000, 6));
    expected[200000] = expected[6];
    ArchiveMgrSetAutoFlush(disk.mgr, true);
    disk.Close();

    ASSERT_TRUE(disk.Open(false));
    ArchiveMgrState state;
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_EQ(3000u, state.pairCount);     // 1000 slots emptied, 301 reused
    for (const auto& file : expected)
        ASSERT_EQ(file.second, ReadStream(disk.mgr, file.first)) << file.first;
    EXPECT_EQ("<missing>", ReadStream(disk.mgr, 12));
    ArchiveMgrClose(disk.mgr);
}

// A change cut off after its MFT was written leaves that MFT in free space
// with the next sequence number: the next session numbers its MFTs above it,
// so a later scan never prefers the leftover.
TEST(ArcProtocol, AfterAnInterruptedChangeTheSequenceSkips) {
    MemDisk disk;
    BuildSample(disk);
    ASSERT_TRUE(disk.Open());
    ArchiveMgrState state;
    ArchiveMgrGetState(disk.mgr, &state);
    uint32_t committed = state.sequence;
    WriteText(disk.mgr, 5, "leftover");
    while (!disk.queue.empty() && disk.queue.front().kind != ARCHIVE_IO_FLUSH)
        disk.Step();
    disk.queue.clear();                 // the process ends here
    ArchiveMgrClose(disk.mgr);
    disk.mgr = nullptr;
    EXPECT_EQ(1u, Le32(disk.data, 28) & 1);

    ASSERT_TRUE(disk.Open());
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_FALSE(state.repaired);
    EXPECT_EQ(committed, state.sequence);
    EXPECT_EQ(SampleFiles(), Snapshot(disk.mgr, 40));
    WriteText(disk.mgr, 6, "session two");
    disk.Pump();
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_EQ(committed + 2, state.sequence);
    WriteText(disk.mgr, 7, "and on");
    disk.Pump();
    ArchiveMgrGetState(disk.mgr, &state);
    EXPECT_EQ(committed + 3, state.sequence);
    disk.Close();
}

// Damage anywhere in the tables: the archive loads (repaired, or new) and
// works afterwards; nothing from the file reaches an assertion.
TEST(ArcRepair, RandomDamageNeverAsserts) {
    MemDisk sample;
    BuildSample(sample);
    Layout layout = ReadLayout(sample.data);
    uint64_t dir = Le64(sample.data, layout.Entry(2));
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (unsigned round = 0; round < 400; ++round) {
        MemDisk disk;
        disk.data = sample.data;
        unsigned flips = 1 + next() % 4;
        for (unsigned f = 0; f < flips; ++f) {
            uint64_t at;
            switch (next() % 4) {
            case 0: at = next() % 32; break;                                    // header
            case 1: at = dir + next() % 64; break;                              // directory
            default: at = layout.mftOffset + next() % layout.mftSize; break;    // MFT
            }
            disk.data[at] ^= (uint8_t)(1u << (next() % 8));
        }
        if (next() % 3 != 0)
            FixMftCrc(disk.data, layout.mftOffset);     // damage the MFT cannot see
        SCOPED_TRACE(round);
        ASSERT_TRUE(disk.Open());
        Snapshot(disk.mgr, 40);
        WriteText(disk.mgr, 77, "written after");
        disk.Close();
        ASSERT_TRUE(disk.Open(false));
        EXPECT_EQ("written after", ReadStream(disk.mgr, 77));
        ArchiveMgrClose(disk.mgr);
    }
}
