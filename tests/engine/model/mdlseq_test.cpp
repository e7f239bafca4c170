// Sequences: finding by id with the fallback table, slot steps and the
// stretches of the time line they pass, cross-fades, timed blends, the loop
// seam, deformers, and the queries.
#include "engine/model/mdlseq.h"

#include "base/rtl/handle.h"
#include "engine/model/mdlapi.h"
#include "tests/engine/model/mdltest.h"
#include "tests/support/testmdlwriter.h"

namespace {

// Plays sequences on models made from fixture files in a temporary folder, then reads the slots,
// blend counters and deformers straight from the resolved CModel. Time lines count 100000 units to
// the second. A play call sets slot A; a cross-fade, loop seam or timed blend puts a second pose
// in slot B, and ModelSeqAdvance moves the slots and returns the weight of slot B. The slot step
// is also tested alone, on records built in memory. The fixture keeps the model handles in
// creation order and needs its device open before a model is created.
class MdlSeq : public MdlTest {
protected:
    void SetUp() override {
        MdlTest::SetUp();
        // An ASSERT inside OpenDevice returns only from OpenDevice, so the wrapper is what stops
        // SetUp when the device fails.
        ASSERT_NO_FATAL_FAILURE(OpenDevice());
    }
    void TearDown() override {
        // The models go first: the base tear-down purges the cached model data and closes the
        // device they were built on.
        for (HModel h : m_models)
            HandleClose(h);
        m_models.clear();
        MdlTest::TearDown();
    }
    // Each file gets a new number, since the cache keeps records by name and a reused name could
    // bring back an earlier model's data. The first file of a test is seq1.mdl, a name the
    // deformer test looks for in the log. The handle stays in m_models, which closes it; the
    // returned pointer is only borrowed.
    CModel* Create(const TestMdlFile& file) {
        std::wstring name = L"seq" + std::to_wstring(++m_files) + L".mdl";
        std::wstring path = WriteDisk(name.c_str(), file.Bytes());
        const MathVec3 origin = {0, 0, 0};
        HModel h = ModelCreate(path.c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
        m_models.push_back(h);
        return ModelResolve(h);
    }
    HModel Handle(unsigned i = 0) const { return m_models[i]; }
    std::vector<HModel> m_models;
    unsigned m_files = 0;
};

// start and end are positions on the model's time line, while loopStart is an offset from start, 0
// meaning that the whole sequence loops.
TestMdlSequence Seq(uint32_t id, int32_t start, int32_t end, int32_t loopStart = 0) {
    TestMdlSequence s;
    s.id = id;
    s.start = start;
    s.end = end;
    s.loopStart = loopStart;
    return s;
}

// A model whose skeleton holds the given sequences (sorted by id).
TestMdlFile WithSequences(const std::vector<TestMdlSequence>& seqs) {
    TestMdlFile f = TestMdlFile::Sample();
    f.skeleton.sequences = seqs;
    // The sample's events go along with its sequences, so a test that wants events fills these
    // tables itself.
    f.skeleton.soundEvents.clear();
    f.skeleton.eventTimes.clear();
    f.skeleton.eventKinds.clear();
    return f;
}

MdlSequence Record(int32_t start, int32_t end, int32_t loopStart = 0) {
    MdlSequence s = {};
    s.id = 1;
    s.start = start;
    s.end = end;
    s.loopStart = loopStart;
    return s;
}

// ---- slot steps ----

TEST(MdlSeqSlot, StepsAndTheWindowsTheyPass) {
    // moving is the expected return value of the step, and windows the stretches of the time line
    // it passed, in order, as from and to.
    struct Case {
        const char* what;
        int32_t start, end, loopStart;
        uint32_t flags;
        int32_t time, step;
        bool moving;
        int32_t newTime;
        std::vector<std::pair<int32_t, int32_t>> windows;
    };
    // A step past the end carries its excess on from the loop start: 90000 + 20000 is 10000 over,
    // so with loop start 30000 it lands on 40000. Reaching the end exactly counts as a wrap and
    // still gives a second, empty window. A step that clamps at the end returns true, and only the
    // next one returns false. Frozen returns true without moving, unless the sequence is empty. In
    // the last case 0x7FFFFF00 + 0x1000 does not fit in 32 signed bits; the excess over the end is
    // 0xF01.
    const Case cases[] = {
        {"inside", 0, 100000, 0, 0, 1000, 500, true, 1500, {{1000, 1500}}},
        {"loop start 30000 wraps to 40000", 0, 100000, 30000, 0, 90000, 20000, true, 40000,
         {{90000, 100000}, {30000, 40000}}},
        {"landing on the end wraps", 0, 100000, 0, 0, 90000, 10000, true, 0, {{90000, 100000}, {0, 0}}},
        {"play once clamps", 0, 100000, 0, MODEL_SEQ_ONCE, 90000, 20000, true, 100000, {{90000, 100000}}},
        {"play once at its end stops", 0, 100000, 0, MODEL_SEQ_ONCE, 100000, 20000, false, 100000, {}},
        {"frozen", 0, 100000, 0, MODEL_SEQ_FROZEN, 5000, 20000, true, 5000, {}},
        {"frozen and empty", 700, 700, 0, MODEL_SEQ_FROZEN, 700, 20000, false, 700, {}},
        {"empty stays at its start", 700, 700, 0, 0, 700, 20000, false, 700, {}},
        {"loop start at the duration plays once", 0, 100000, 100000, 0, 90000, 20000, true, 100000,
         {{90000, 100000}}},
        {"loop start past the duration plays once", 0, 100000, 250000, 0, 100000, 20000, false, 100000, {}},
        {"times near the 32-bit limit", 0x7FFF0000, 0x7FFFFFFF, 0, 0, 0x7FFFFF00, 0x1000, true, 0x7FFF0F01,
         {{0x7FFFFF00, 0x7FFFFFFF}, {0x7FFF0000, 0x7FFF0F01}}},
    };
    TestLogLines log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MdlSequence seq = Record(c.start, c.end, c.loopStart);
        ModelSeqSlot slot = {c.flags, c.time, &seq};
        ModelSeqWindows w;
        EXPECT_EQ(c.moving, ModelSeqSlotStep(&slot, c.step, &w));
        EXPECT_EQ(c.newTime, slot.time);
        // This must stop the test on a mismatch, because the loop below runs to w.count and would
        // index past the expected windows.
        ASSERT_EQ(c.windows.size(), w.count);
        for (unsigned i = 0; i < w.count; ++i) {
            EXPECT_EQ(c.windows[i].first, w.a[i]);
            EXPECT_EQ(c.windows[i].second, w.b[i]);
        }
    }
    EXPECT_TRUE(log.Saw(L"loop start 100000 at or past its duration 100000, played once"));
}

// ---- playing ----

TEST_F(MdlSeq, FallbackIdsAreTriedOnce) {
    CModel* m = Create(WithSequences({Seq(0x10, 0, 100000), Seq(0x22, 100000, 200000)}));
    ASSERT_TRUE(m && m->m_skel && m->m_skel->m_sequenceCount == 2);
    // Each pair is a missing id and its replacement. The three cover a replacement that exists,
    // one that is missing itself, and 0xFFFFFFFF for none.
    const uint32_t pairs[][2] = {{0x1234, 0x22}, {0x5555, 0x9999}, {0x6666, 0xFFFFFFFFu}};
    ModelSetFallbackSequences(3, pairs);
    {
        // The table can be set once; a second call trips the assertion. The capture is confined to
        // this block so that it does not cover the plays below.
        AssertCapture capture;
        ModelSetFallbackSequences(3, pairs);
        EXPECT_TRUE(capture.saw("!s_fallback"));
    }

    ModelPlaySequence(Handle(), 0x1234, 0);
    EXPECT_EQ(0x22u, m->m_seqA.sequence->id);
    EXPECT_EQ(100000, m->m_seqA.time);
    ModelPlaySequence(Handle(), 0x5555, 0);     // the replacement is missing too: record 0
    EXPECT_EQ(0x10u, m->m_seqA.sequence->id);
    // Starts at the record's end, 200000, instead of its start.
    ModelPlaySequence(Handle(), 0x22, MODEL_SEQ_FROM_END);
    EXPECT_EQ(200000, m->m_seqA.time);
    ModelPlaySequence(Handle(), 0x6666, 0);     // no replacement
    EXPECT_EQ(0x10u, m->m_seqA.sequence->id);
}

TEST_F(MdlSeq, CrossFadeAndKeepingTheTime) {
    CModel* m = Create(WithSequences({Seq(1, 0, 100000), Seq(2, 100000, 200000)}));
    ASSERT_TRUE(m && m->m_skel);
    ModelPlaySequence(Handle(), 1, MODEL_SEQ_NO_CROSSFADE);
    ModelSeqAdvance(m, 30000);
    EXPECT_EQ(30000, m->m_seqA.time);

    // The same sequence with 0x10 keeps its time; without it restarts and
    // the old pose fades out over 0.2 s.
    ModelPlaySequence(Handle(), 1, MODEL_SEQ_KEEP_TIME);
    EXPECT_EQ(30000, m->m_seqA.time);
    EXPECT_EQ(0, m->m_blendTotal);
    // The running sequence moves to slot B with its time, 30000, and slot A starts the new one.
    // The total of 20000 units is the 0.2 s fade.
    ModelPlaySequence(Handle(), 2, 0);
    EXPECT_EQ(100000, m->m_seqA.time);
    EXPECT_EQ(30000, m->m_seqB.time);
    EXPECT_EQ(1u, m->m_seqB.sequence->id);
    EXPECT_EQ(20000, m->m_blendTotal);
    // The weight is what remains of the fade, 1 - 5000 / 20000 = 0.75. The old sequence keeps
    // running meanwhile, so slot B goes from 30000 to 35000.
    EXPECT_FLOAT_EQ(0.75f, ModelSeqAdvance(m, 5000));
    EXPECT_EQ(35000, m->m_seqB.time);
    EXPECT_FLOAT_EQ(0.25f, ModelSeqAdvance(m, 10000));
    EXPECT_FLOAT_EQ(0.0f, ModelSeqAdvance(m, 5000));    // elapsed reached the total
    EXPECT_EQ(0, m->m_blendTotal);

    // A cross-fade advanced by 0 right after it started ends at once.
    ModelPlaySequence(Handle(), 1, 0);
    EXPECT_EQ(20000, m->m_blendTotal);
    EXPECT_FLOAT_EQ(0.0f, ModelSeqAdvance(m, 0));
    EXPECT_EQ(0, m->m_blendTotal);
}

TEST_F(MdlSeq, LoopSeamWeights) {
    // One second looping from its start, a sequence of only 0.2 s, and one second with a loop
    // start of its own.
    CModel* m = Create(WithSequences({Seq(1, 0, 100000), Seq(2, 200000, 220000), Seq(3, 300000, 400000, 30000)}));
    ASSERT_TRUE(m && m->m_skel);
    const MdlSequence* seqs = m->m_skel->m_sequences;
    // Slot A as a plain play leaves it, without a cross-fade running.
    auto playing = [&](unsigned index, uint32_t flags) {
        m->m_seqA = {flags, seqs[index].start, &seqs[index]};
        m->m_blendTotal = m->m_blendElapsed = 0;
    };
    playing(0, 0);
    // Within 10000 units of either end the weight is 0.5 * (1 - distance / 10000), here 0.5 * (1 -
    // 0.5) = 0.25. Slot B holds the opposite end of the loop, so both sides reach an even mix at
    // the seam and the pose does not jump.
    EXPECT_FLOAT_EQ(0.25f, ModelSeqAdvance(m, 5000));   // 0.05 s: a quarter towards the end pose
    EXPECT_EQ(100000, m->m_seqB.time);
    EXPECT_FLOAT_EQ(0.0f, ModelSeqAdvance(m, 45000));   // 0.5 s
    // The time is now 96000, 4000 from the end: 0.5 * (1 - 0.4) = 0.3, this time towards the start
    // pose.
    EXPECT_FLOAT_EQ(0.3f, ModelSeqAdvance(m, 46000));   // 0.04 s before the end
    EXPECT_EQ(0, m->m_seqB.time);
    EXPECT_FLOAT_EQ(0.5f, ModelSeqAdvance(m, 4000));    // exactly on the seam
    EXPECT_EQ(0, m->m_seqA.time);

    // 20000 units get no seam; neither do a loop start, play once or no
    // cross-fade.
    const struct { unsigned index; uint32_t flags; } none[] = {
        {1, 0}, {2, 0}, {0, MODEL_SEQ_ONCE}, {0, MODEL_SEQ_NO_CROSSFADE}};
    for (const auto& c : none) {
        playing(c.index, c.flags);
        // The same 5000 step gave 0.25 above, so the zero comes from the case and not from the
        // distance.
        EXPECT_FLOAT_EQ(0.0f, ModelSeqAdvance(m, 5000)) << c.index << " " << c.flags;
    }
}

TEST_F(MdlSeq, TimedBlendRampsAndIsNotRestarted) {
    CModel* m = Create(WithSequences({Seq(1, 0, 100000), Seq(2, 200000, 400000)}));
    ASSERT_TRUE(m && m->m_skel);
    ModelPlaySequence(Handle(), 1, MODEL_SEQ_NO_CROSSFADE | MODEL_SEQ_ONCE);    // no seam
    // The sequence is given by index, not id. Start offset, length and both ramps are in seconds:
    // 0.5 s into record 1 is 200000 + 50000, and the length of 1 s gives a total of 100000.
    ModelPlaySequenceTimed(Handle(), 1, 0.5f, 1.0f, 0.2f, 0.2f, 0.8f);
    EXPECT_TRUE(m->m_state & MODEL_STATE_TIMED_BLEND);
    EXPECT_EQ(250000, m->m_seqB.time);
    EXPECT_EQ(100000, m->m_blendTotal);

    // A call made while a timed blend runs changes nothing: slot B keeps the sequence with id 2
    // and the total stays at one second, not two.
    ModelPlaySequenceTimed(Handle(), 0, 0, 2.0f, 0, 0, 1.0f);   // one runs already
    EXPECT_EQ(100000, m->m_blendTotal);
    EXPECT_EQ(2u, m->m_seqB.sequence->id);

    // A quarter of the 20000 ramp-in gives 0.25 * 0.8 = 0.2. At 90000 elapsed, 10000 of the 20000
    // ramp-out is left, giving 0.5 * 0.8 = 0.4.
    EXPECT_NEAR(0.2f, ModelSeqAdvance(m, 5000), 1e-6f);       // ramp-in a quarter done
    EXPECT_NEAR(0.8f, ModelSeqAdvance(m, 45000), 1e-6f);
    EXPECT_NEAR(0.4f, ModelSeqAdvance(m, 40000), 1e-6f);      // half-way down the ramp-out
    EXPECT_EQ(340000, m->m_seqB.time);
    EXPECT_FLOAT_EQ(0.0f, ModelSeqAdvance(m, 10000));
    EXPECT_FALSE(m->m_state & MODEL_STATE_TIMED_BLEND);

    // Out-of-range indexes and ratios are the caller's fault: refused.
    AssertCapture capture;
    ModelPlaySequenceTimed(Handle(), 7, 0, 1.0f, 0, 0, 1.0f);
    EXPECT_TRUE(capture.saw("seqIndex < m_skel->m_seqCount"));
    // The ratio must be above 0 and at most 1; 1 itself is allowed.
    ModelPlaySequenceTimed(Handle(), 0, 0, 1.0f, 0, 0, 1.5f);
    EXPECT_TRUE(capture.saw("blendRatio > 0 && blendRatio <= 1.0f"));
    EXPECT_FALSE(m->m_state & MODEL_STATE_TIMED_BLEND);
}

TEST_F(MdlSeq, DeformersSortedByBoneAndDroppedWhenDone) {
    TestMdlFile f = WithSequences({Seq(1, 0, 100000), Seq(3, 100000, 120000), Seq(4, 200000, 300000)});
    f.skeleton.bones.resize(3);
    TestMdlDeformer d;
    d.sequenceId = 3;
    // Bones are stored counting from 1 and here out of order; the model holds them from 0 and
    // sorted, so 3, 1 becomes 0, 2. Number 3 needs the three bones set above.
    d.bones = {3, 1};
    f.skeleton.deformers = {d};
    CModel* m = Create(f);
    ASSERT_TRUE(m && m->m_skel && m->m_skel->m_deformerCount == 1);

    // The ratio of 1.5 is clamped to a weight of 1.
    ModelPlaySequenceBlend(Handle(), 3, 1.5f, MODEL_SEQ_ONCE);
    ASSERT_EQ(2u, m->m_deformers.Count());
    EXPECT_EQ(0u, m->m_deformers[0].bone);
    EXPECT_EQ(2u, m->m_deformers[1].bone);
    EXPECT_FLOAT_EQ(1.0f, m->m_deformers[0].weight);
    EXPECT_EQ(100000, m->m_deformers[0].time);

    // The time is a fraction of the sequence's length, not seconds: half of 20000 past 100000 is
    // 110000.
    ModelSetSequenceTime(Handle(), 3, 0.5f);
    EXPECT_EQ(110000, m->m_deformers[1].time);
    // 110000 + 15000 is clamped to 120000. The step still moved, so the deformers stay until one
    // that does not.
    ModelSeqAdvance(m, 15000);                  // reaches the end: still moved
    EXPECT_EQ(2u, m->m_deformers.Count());
    EXPECT_EQ(120000, m->m_deformers[0].time);
    ModelSeqAdvance(m, 1000);                   // no movement: removed
    EXPECT_EQ(0u, m->m_deformers.Count());

    // Without MODEL_SEQ_ONCE the sequence would loop, so it takes the stop call to remove its
    // deformers.
    ModelPlaySequenceBlend(Handle(), 3, 0.5f, 0);
    ModelStopSequence(Handle(), 3);
    EXPECT_EQ(0u, m->m_deformers.Count());

    // No deformer record, no such sequence: a line naming the file.
    TestLogLines log;
    ModelPlaySequenceBlend(Handle(), 4, 0.5f, 0);
    EXPECT_TRUE(log.Saw(L"seq1.mdl has no deformers for sequence 0x4:0"));
    ModelPlaySequenceBlend(Handle(), 0x63, 0.5f, 0);
    EXPECT_TRUE(log.Saw(L"seq1.mdl has no deformers for sequence 0x63"));
    EXPECT_EQ(0u, m->m_deformers.Count());
}

TEST_F(MdlSeq, ChildrenFollowTheirParentsSequence) {
    CModel* parent = Create(WithSequences({Seq(1, 0, 100000), Seq(2, 100000, 200000)}));
    // Id 2 is the child's record 0 with times of its own, so 500000 below shows that the child
    // looks the id up in its own skeleton instead of taking the parent's index or time.
    CModel* child = Create(WithSequences({Seq(2, 500000, 600000), Seq(9, 0, 100000)}));
    ASSERT_TRUE(parent && child && parent->m_attach);
    ModelLinkInternal(parent, 7, child, 0);
    child->m_state |= MODEL_STATE_PARENT_SKELETON;
    ModelPlaySequence(Handle(0), 2, 0);
    EXPECT_EQ(2u, child->m_seqA.sequence->id);
    EXPECT_EQ(500000, child->m_seqA.time);
}

TEST_F(MdlSeq, Queries) {
    // Two records share id 2, which makes a range of two starting at index 1.
    TestMdlFile f = WithSequences({Seq(1, 0, 100000), Seq(2, 100000, 150000), Seq(2, 150000, 170000), Seq(5, 0, 1)});
    f.skeleton.eventTimes = {25000, 50000};
    f.skeleton.eventKinds = {3, 4};
    f.skeleton.sequences[1].firstEvent = 0;
    // The end index is exclusive: events 0 and 1 belong to record 1.
    f.skeleton.sequences[1].endEvent = 2;
    f.skeleton.sequences[1].value = 2.5f;
    CModel* m = Create(f);
    ASSERT_TRUE(m && m->m_skel);

    // Both start at 9 so that an output left unwritten would show.
    uint32_t count = 9, first = 9;
    ModelGetSequenceRange(Handle(), 2, &count, &first);
    EXPECT_EQ(2u, count);
    EXPECT_EQ(1u, first);
    ModelGetSequenceRange(Handle(), 3, &count, &first);
    EXPECT_EQ(0u, count);

    ModelSequenceInfo info;
    // Takes an index, not an id: index 1 is the first record with id 2, 50000 units or 0.5 s long.
    ModelQuerySequence(Handle(), 1, &info);
    EXPECT_EQ(2u, info.id);
    EXPECT_FLOAT_EQ(0.5f, info.duration);
    EXPECT_FLOAT_EQ(2.5f, info.value);
    TestLogLines log;
    // An index past the last record is logged and answered with record 0.
    ModelQuerySequence(Handle(), 40, &info);
    EXPECT_EQ(1u, info.id);
    EXPECT_TRUE(log.Saw(L"Attempt to query invalid sequence 40 on model"));

    const ModelSequenceEvent* events = ModelGetSequenceEvents(Handle(), 1, &count);
    ASSERT_EQ(2u, count);
    EXPECT_EQ(3u, events[0].kind);
    // Event times come back in seconds, counted from the sequence's start: the stored 50000 gives
    // 0.5.
    EXPECT_FLOAT_EQ(0.5f, events[1].time);
    // Index 4 is one past the last record: null, with the count set to 0.
    EXPECT_EQ(nullptr, ModelGetSequenceEvents(Handle(), 4, &count));
    EXPECT_EQ(0u, count);

    TArray<uint32_t> ids;
    ModelGetSequenceIds(Handle(), &ids);
    // One id for each record, so the shared id 2 is listed twice.
    ASSERT_EQ(4u, ids.Count());
    EXPECT_EQ(5u, ids[3]);
}

} // namespace
