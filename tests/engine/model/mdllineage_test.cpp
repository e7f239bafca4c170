// Skeleton lineage combination: the depth-first walk over expanded lineage
// files in the default archive, the sequence merge with its event
// renumbering, and the matching of sound events to the final sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/model/mdllineage.h"
#include "tests/engine/model/mdltest.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"

namespace {

TestMdlSequence LineageSeq(uint32_t id, uint8_t firstEvent = 0, uint8_t endEvent = 0, uint8_t lineage = 0) {
    TestMdlSequence s;
    s.id = id;
    s.start = (int32_t)id * 1000;
    s.end = s.start + 500;
    s.firstEvent = firstEvent;
    s.endEvent = endEvent;
    s.lineage = lineage;
    return s;
}

TestMdlSkeleton Skeleton(std::vector<TestMdlSequence> sequences, std::vector<uint32_t> eventTimes = {}) {
    TestMdlSkeleton s;
    s.sequences = std::move(sequences);
    s.eventTimes = eventTimes;
    for (uint32_t t : eventTimes)
        s.eventKinds.push_back((uint8_t)(t & 0xFF));
    return s;
}

std::vector<uint8_t> LineageList(const std::vector<std::wstring>& names, uint32_t count) {
    TestBytes b;
    b.U32(1).U32(count);
    for (const std::wstring& n : names)
        b.WideZ(n);
    return b.b;
}

std::vector<uint8_t> Stored(const std::vector<std::wstring>& names) {
    return TestRiffBytes(2, {{3005, names.empty() ? std::vector<uint8_t>() : LineageList(names, (uint32_t)names.size())}});
}

// One combination as the skeleton expansion runs it, for the model whose
// expanded skeleton and stored lineage list are given.
struct Combination {
    std::vector<uint8_t> chunk;           // the model's 4001
    TArray<MdlLineageRecord*> records;
    unsigned combined = 0;
    TArray<uint8_t> names;
    TArray<MdlSequenceEntry> entries;
    TArray<uint8_t> sequences, events;
    unsigned written = 0, marks = 0;

    void Run(const std::wstring& modelName, const TestMdlSkeleton& skeleton, const std::vector<uint8_t>& stored) {
        chunk = skeleton.Chunk();
        MdlLineageRecord* own = MdlLineageRecordCreate();
        ASSERT_TRUE(MdlCheckPartialSkeleton(chunk.data(), chunk.data() + chunk.size(), own));
        records.Add(own);
        HRiff riff = RiffOpenData(0, (unsigned)stored.size(), stored.data());
        ASSERT_NE(nullptr, riff);
        MdlCombineLineage(modelName.c_str(), modelName.c_str(), riff, skeleton.skeletonSig, skeleton.visibilitySig,
                          (uint32_t)skeleton.bones.size(), &records, &combined, &names);
        HandleClose(riff);
        if (combined && MdlCombineSequences(records, &entries)) {
            written = MdlWriteCombinedSequences(entries, &sequences);
            marks = MdlWriteCombinedEvents(entries, &events);
        }
    }
    ~Combination() { MdlReleaseLineage(&records); }

    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> out;
        std::wstring cur;
        for (unsigned i = 0; i + 1 < names.Count(); i += 2) {
            wchar_t c = (wchar_t)(names[i] | (names[i + 1] << 8));
            if (c)
                cur += c;
            else
                out.push_back(cur), cur.clear();
        }
        return out;
    }
    MdlSequence Sequence(unsigned i) const {
        MdlReader in(sequences.Ptr() + 23 * i, 23);
        MdlSequence s;
        MdlRecordRead(in, &s);
        return s;
    }
};

class MdlLineage : public ::testing::Test {
protected:
    void Put(unsigned fileId, const TestMdlSkeleton& skeleton, const std::vector<std::wstring>& lineage,
             bool expanded = true) {
        TestMdlFile f;
        f.hasGeometry = false;
        f.skeleton = skeleton;
        if (expanded) {
            ASSERT_TRUE(TestMdlPutArchive(fileId, 2, f.Bytes()));
        }
        ASSERT_TRUE(TestMdlPutArchive(fileId, 0, Stored(lineage)));
    }
    static std::wstring Name(unsigned fileId) { return TestMdlArchivePath(fileId); }

    TestDefaultArchive m_archive;
};

// Model A names B, B names C: indices 0, 1, 2 depth first; an id comes from
// the first skeleton that has it; sequences B took from its own lineage are
// not combined again; events are renumbered in the combined order.
TEST_F(MdlLineage, DepthFirstWithEarliestSkeletonWinning) {
    ASSERT_TRUE(m_archive.available());
    const unsigned a = 0x5A01, b = 0x5A02, c = 0x5A03;
    TestMdlSkeleton skelA = Skeleton({LineageSeq(7, 0, 1)}, {100});
    Put(b, Skeleton({LineageSeq(5, 0, 0, 1), LineageSeq(7, 0, 1), LineageSeq(9, 1, 3)}, {200, 210, 220}), {Name(c)});
    Put(c, Skeleton({LineageSeq(9), LineageSeq(11), LineageSeq(11)}), {});

    Combination run;
    run.Run(Name(a), skelA, Stored({Name(b)}));
    ASSERT_EQ(3u, run.records.Count());
    EXPECT_EQ(2u, run.combined);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(i, run.records[i]->index);
    EXPECT_EQ((std::vector<std::wstring>{Name(b), Name(c)}), run.Names());

    struct Want { uint32_t id; uint8_t lineage, first, end; };
    const Want want[] = {{7, 0, 0, 1}, {9, 1, 1, 3}, {11, 2, 3, 3}, {11, 2, 3, 3}};
    ASSERT_EQ(4u, run.written);
    for (unsigned i = 0; i < 4; ++i) {
        MdlSequence s = run.Sequence(i);
        EXPECT_EQ(want[i].id, s.id) << i;
        EXPECT_EQ(want[i].lineage, s.lineage) << i;
        EXPECT_EQ(want[i].first, s.firstEvent) << i;
        EXPECT_EQ(want[i].end, s.endEvent) << i;
        EXPECT_EQ((int32_t)want[i].id * 1000, s.start) << i;
    }
    // Marks: A's 100, then B's 210 and 220; times first, then kinds.
    ASSERT_EQ(3u, run.marks);
    ASSERT_EQ(15u, run.events.Count());
    const uint8_t* e = run.events.Ptr();
    EXPECT_EQ(100u, MdlGet32(e));
    EXPECT_EQ(210u, MdlGet32(e + 4));
    EXPECT_EQ(220u, MdlGet32(e + 8));
    EXPECT_EQ((uint8_t)210, e[13]);
}

// A list naming an ancestor or itself ends instead of recursing.
TEST_F(MdlLineage, CycleEnds) {
    ASSERT_TRUE(m_archive.available());
    const unsigned a = 0x5A11, b = 0x5A12;
    TestMdlSkeleton skelA = Skeleton({LineageSeq(1)});
    Put(a, skelA, {Name(b)});
    Put(b, Skeleton({LineageSeq(2)}), {Name(a), Name(b)});

    MdlLogLines log;
    Combination run;
    run.Run(Name(a), skelA, Stored({Name(b)}));
    EXPECT_EQ(1u, run.combined);
    EXPECT_EQ(2u, run.records.Count());
    EXPECT_EQ(2u, run.written);
    EXPECT_TRUE(log.saw(L"already combined"));
}

// A chain longer than one-byte lineage indices can number stops at 255
// accepted files.
TEST_F(MdlLineage, AtMost255Files) {
    ASSERT_TRUE(m_archive.available());
    const unsigned a = 0x6000;
    TestMdlSkeleton skelA = Skeleton({LineageSeq(1)});
    for (unsigned i = 1; i <= 256; ++i)
        Put(a + i, Skeleton({LineageSeq(1 + i)}), {Name(a + i + 1)});

    MdlLogLines log;
    Combination run;
    run.Run(Name(a), skelA, Stored({Name(a + 1)}));
    EXPECT_EQ(255u, run.combined);
    ASSERT_EQ(256u, run.written);
    EXPECT_EQ(255, run.Sequence(255).lineage);
    EXPECT_TRUE(log.saw(L"more than 255 lineage files"));
}

// Files that cannot be combined are skipped with their log lines; nothing
// is accepted, so no names for chunk 4008.
TEST_F(MdlLineage, SkippedFilesLeaveNoLineage) {
    ASSERT_TRUE(m_archive.available());
    const unsigned a = 0x5A21;
    TestMdlSkeleton skelA = Skeleton({LineageSeq(1)});
    TestMdlSkeleton otherSig = Skeleton({LineageSeq(2)});
    otherSig.skeletonSig ^= 1;
    TestMdlSkeleton otherBones = Skeleton({LineageSeq(2)});
    otherBones.bones.push_back(TestMdlBone());
    TestMdlSkeleton otherVis = Skeleton({LineageSeq(2)});
    otherVis.visibilitySig ^= 1;

    struct Case {
        const char* what;
        TestMdlSkeleton skeleton;
        bool expanded;
        std::vector<const wchar_t*> lines;
    } cases[] = {
        {"not expanded", Skeleton({LineageSeq(2)}), false,
         {L"MdlBloat: unable to find anim file 0x", L"MdlBloat: Parse error", L"failed to combine skeleton"}},
        {"skeleton signature", otherSig, true, {L"MdlBloat: Model signatures differ", L"failed to combine skeleton"}},
        {"bone count", otherBones, true, {L"MdlBloat: Animation counts differ", L"failed to combine skeleton"}},
        {"visibility signature", otherVis, true, {L"MdlBloat: Vis signatures differ", L"failed to combine skeleton"}},
    };
    unsigned id = 0x5A30;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(++id, c.skeleton, {}, c.expanded);
        MdlLogLines log;
        Combination run;
        run.Run(Name(a), skelA, Stored({Name(id)}));
        EXPECT_EQ(0u, run.combined);
        EXPECT_EQ(1u, run.records.Count());
        EXPECT_EQ(0u, run.names.Count());
        for (const wchar_t* line : c.lines)
            EXPECT_TRUE(log.saw(line)) << line;
    }
}

// A list shorter than its count ends at its last whole name; a relative disk
// name under an archive file has no folder to be found in and is skipped.
TEST_F(MdlLineage, DamagedListsAndNames) {
    ASSERT_TRUE(m_archive.available());
    const unsigned a = 0x5A41, b = 0x5A42;
    TestMdlSkeleton skelA = Skeleton({LineageSeq(1)});
    Put(b, Skeleton({LineageSeq(2)}), {});

    std::vector<uint8_t> list = LineageList({L"anim.mdl", Name(b), L"cut"}, 5);
    list.resize(list.size() - 3);   // the third name loses its terminator
    MdlLogLines log;
    Combination run;
    run.Run(Name(a), skelA, TestRiffBytes(2, {{3005, list}}));
    EXPECT_EQ(1u, run.combined);
    EXPECT_EQ((std::vector<std::wstring>{Name(b)}), run.Names());
    EXPECT_TRUE(log.saw(L"anim.mdl"));
    EXPECT_TRUE(log.saw(L"holds 2 of 5 names"));
}

// Event indices are one byte: a sequence whose marks would end past 255 in
// the combined list keeps no marks instead of a wrapped slice.
TEST_F(MdlLineage, EventsPastOneByteAreLeftOut) {
    ASSERT_TRUE(m_archive.available());
    const unsigned a = 0x5A61, b = 0x5A62;
    std::vector<uint32_t> many(200), more(100);
    for (unsigned i = 0; i < 200; ++i)
        many[i] = i;
    for (unsigned i = 0; i < 100; ++i)
        more[i] = 1000 + i;
    TestMdlSkeleton skelA = Skeleton({LineageSeq(1, 0, 200)}, many);
    Put(b, Skeleton({LineageSeq(2, 0, 100), LineageSeq(3, 0, 50)}, more), {});

    MdlLogLines log;
    Combination run;
    run.Run(Name(a), skelA, Stored({Name(b)}));
    ASSERT_EQ(3u, run.written);
    EXPECT_EQ(250u, run.marks);
    EXPECT_EQ(250u * 5, run.events.Count());
    MdlSequence s2 = run.Sequence(1), s3 = run.Sequence(2);
    EXPECT_EQ(200, s2.firstEvent);
    EXPECT_EQ(200, s2.endEvent);
    EXPECT_EQ(200, s3.firstEvent);
    EXPECT_EQ(250, s3.endEvent);
    EXPECT_EQ(1000u, MdlGet32(run.events.Ptr() + 4 * 200));
    EXPECT_TRUE(log.saw(L"events of sequence 2 left out"));
}

// Disk lineage files are found beside the file that names them and kept in
// 4008 relative to the model; a name leading back to the model or to the
// file itself, however spelled, ends the walk.
TEST_F(MdlLineage, DiskFilesRelativeToTheModel) {
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW((dir.path() + L"\\sub").c_str(), nullptr));
    TestMdlSkeleton skelA = Skeleton({LineageSeq(1)});
    TestMdlFile walk;
    walk.hasGeometry = false;
    walk.skeleton = Skeleton({LineageSeq(2)});
    walk.rawChunks[3005] = LineageList({L"..\\model.mdl", L"..\\sub\\WALK.mdl"}, 2);
    ASSERT_TRUE(TestMdlPutDisk(dir.file(L"sub\\walk.mdl"), walk.Bytes()));

    MdlLogLines log;
    Combination run;
    run.Run(dir.file(L"model.mdl"), skelA, Stored({L"sub\\walk.mdl"}));
    EXPECT_EQ(1u, run.combined);
    EXPECT_EQ((std::vector<std::wstring>{L".\\sub\\walk.mdl"}), run.Names());
    EXPECT_EQ(2u, run.written);
    EXPECT_TRUE(log.saw(L"already combined"));
}

// The partial check accepts exactly a whole chunk 4001, with every kind of
// section, and refuses it cut anywhere or with a byte more; a visibility
// track too long for a lineage file is refused with its log line.
TEST(MdlLineageCheck, PartialSkeleton) {
    TestMdlSkeleton s = TestMdlFile::Sample().skeleton;
    TestMdlDeformer d;
    d.sequenceId = 1;
    d.bones = {1, 2};
    s.deformers.push_back(d);
    s.keyedSounds.push_back(TestMdlKeyedSound());
    TestMdlTexAnim tex;
    tex.tTimes = {0};
    tex.tValues.resize(1);
    tex.sTimes = {0, 5};
    tex.sValues.resize(2);
    s.texAnims.push_back(tex);
    auto track = [](unsigned keys, unsigned valueBytes) {
        TestMdlTrack t;
        for (unsigned i = 0; i < keys; ++i)
            t.times.push_back((int32_t)i);
        t.values.assign(keys * valueBytes, 0);
        return t;
    };
    s.colorTracks.push_back(track(2, 4));
    s.secondColorTracks.push_back(track(1, 4));
    s.floatTracks.push_back(track(3, 4));
    s.byteTracks.push_back(track(2, 1));
    s.vec4Tracks.push_back(track(1, 16));
    std::vector<uint8_t> chunk = s.Chunk();

    MdlLineageRecord r = {};
    ASSERT_TRUE(MdlCheckPartialSkeleton(chunk.data(), chunk.data() + chunk.size(), &r));
    EXPECT_EQ(2u, r.sequenceCount);
    EXPECT_EQ(1u, r.eventCount);
    EXPECT_EQ(1u, MdlGet32(r.sequences + 1));
    EXPECT_EQ(50000u, MdlGet32(r.eventMarks));
    for (size_t cut = 0; cut < chunk.size(); ++cut)
        EXPECT_FALSE(MdlCheckPartialSkeleton(chunk.data(), chunk.data() + cut, &r)) << cut;
    std::vector<uint8_t> longer = chunk;
    longer.push_back(0);
    EXPECT_FALSE(MdlCheckPartialSkeleton(longer.data(), longer.data() + longer.size(), &r));

    s.visTracks[0].times.assign(0x10000, 0);
    chunk = s.Chunk();
    MdlLogLines log;
    EXPECT_FALSE(MdlCheckPartialSkeleton(chunk.data(), chunk.data() + chunk.size(), &r));
    EXPECT_TRUE(log.saw(L"PartialSkeleton decomp error"));
}

// Sound events name a sequence by id and sub-index; the no-sequence id
// goes to index 0x10000 at time 0 and after every bound event; the rest are
// dropped with a log line.  Kept events sort by index, then time.
TEST(MdlLineageCheck, SoundEventsMatchSequences) {
    TestBytes table;
    const uint32_t ids[] = {3, 7, 7};
    for (uint32_t id : ids)
        table.U8(0).U32(id).Zeros(18);
    auto ev = [](uint32_t id, uint16_t sub, int32_t time, uint8_t sound) {
        MdlStoredSoundEvent e = {};
        e.sequenceId = id;
        e.subIndex = sub;
        e.time = time;
        e.soundIndex = sound;
        e.volume = 1;
        return e;
    };
    const MdlStoredSoundEvent events[] = {
        ev(MDL_SOUND_NO_SEQUENCE, 0, 500, 1), ev(7, 1, 40, 2), ev(7, 2, 0, 3), ev(3, 0, 20, 4), ev(3, 0, 10, 5),
        ev(5, 0, 0, 6),
    };
    const uint8_t keyed[12] = {9, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    TArray<uint8_t> chunk;
    chunk.GrowZero(88);
    MdlLogLines log;
    MdlResolveSoundEvents(TestMdlArchivePath(0x5A51).c_str(), 3, table.b.data(), 23, events, 6, keyed, 1, &chunk);
    EXPECT_TRUE(log.saw(L"Sound effect missing sequence 7:2"));
    EXPECT_TRUE(log.saw(L"Sound effect missing sequence 5:0"));
    ASSERT_EQ(88u + 4 * 4 + 18 * 4 + 12, chunk.Count());
    const uint8_t* p = chunk.Ptr();
    EXPECT_EQ(4u, MdlGet32(p + 0x40));
    EXPECT_EQ(1u, MdlGet32(p + 0x44));
    struct Want { uint32_t index; int32_t time; uint32_t sound; } want[] = {
        {0, 10, 5}, {0, 20, 4}, {2, 40, 2}, {0x10000, 0, 1}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(want[i].index, MdlGet32(p + 88 + 4 * i)) << i;
        const uint8_t* r = p + 88 + 16 + 18 * i;
        EXPECT_EQ(want[i].time, (int32_t)MdlGet32(r)) << i;
        EXPECT_EQ(want[i].sound, MdlGet32(r + 4)) << i;
    }
    EXPECT_EQ(0, memcmp(keyed, p + 88 + 16 + 72, 12));
}

}  // namespace
