#include <gtest/gtest.h>

#include "base/rtl/prop.h"
#include "base/rtl/random.h"
#include "support/testsupport.h"

namespace {

// A fresh property context made current for the test's lifetime.
class ScopedContext {
public:
    explicit ScopedContext(unsigned flags = 0) : m_previous(PropContextGet()) {
        m_context = PropContextCreate(flags);
        PropContextSet(m_context);
    }
    ~ScopedContext() {
        PropContextSet(m_previous);
        PropContextDestroy(m_context);
    }
    PropContext* get() const { return m_context; }
    RandomContext* rand() const { return (RandomContext*)m_context->slots[PROP_SLOT_RANDOM]; }
private:
    PropContext* m_previous;
    PropContext* m_context;
};

}  // namespace

// Hand-computed from z = 362436069, w = 521288629:
//   z1 = 36969 * 0x55E5 + 0x159A = 0x30742087, w1 = 18000 * 0x3BB5 + 0x1F12 = 0x106645A2
//   value = (z1 << 16) + w1 = 0x30ED45A2; the next one is 0x8AF31F06.
TEST(RtlRandom, ContextGeneratorSequenceAndZeroSeeds) {
    ScopedContext context;
    ASSERT_NE(nullptr, context.rand());
    EXPECT_EQ(0x30ED45A2u, RandUnsigned());   // a new context starts from the defaults
    EXPECT_EQ(0x8AF31F06u, RandUnsigned());

    RandSeed(0, 0);                            // zero seeds become the defaults
    EXPECT_EQ(521288629u, context.rand()->seedW);
    EXPECT_EQ(362436069u, context.rand()->seedZ);
    EXPECT_EQ(0x30ED45A2u, RandUnsigned());

    // A zero state is reset on the step: z = 0 gives z = 362436069.
    RandSeed(7, 9);
    context.rand()->curZ = 0;
    context.rand()->curW = 1;
    EXPECT_EQ((362436069u << 16) + 18000u, RandUnsigned());
    EXPECT_EQ(362436069u, context.rand()->curZ);
}

TEST(RtlRandom, FloatsAndRanges) {
    ScopedContext context;
    EXPECT_EQ(0.1911204755306244f, RandFloat());   // float(0x30ED45A2) * (2^24 - 1) * 2^-56

    // The value 0xFFFFFFFF (z' = 0xFFFF, w' = 0xFFFF) rounds to 2^32 as a
    // float and still gives a result below 1.
    context.rand()->curZ = 0xFFFF0000;
    context.rand()->curW = 0xFFFF0000;
    EXPECT_EQ(1.0f - 1.0f / 16777216.0f, RandFloat());
    for (int i = 0; i < 1000; ++i) {
        float f = RandFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        float g = RandFloatRange(-2.0f, 2.0f);
        ASSERT_GE(g, -2.0f);
        ASSERT_LT(g, 2.0f);
        int r = RandRange(-3, 4);
        ASSERT_GE(r, -3);
        ASSERT_LT(r, 4);
        ASSERT_EQ(5, RandRange(5, 6));
    }
    AssertCapture capture;
    EXPECT_EQ(5, RandRange(5, 5));
    EXPECT_TRUE(capture.saw("high > low"));
}

TEST(RtlRandom, ContextsAreIndependentAndTheDefaultHasStaticState) {
    // Without a context of its own a thread uses the default context's state.
    ASSERT_EQ(nullptr, PropContextGet());
    EXPECT_NE(0u, PropGet(PROP_SLOT_RANDOM));
    RandUnsigned();

    ScopedContext a;
    RandSeed(1, 2);
    unsigned a1 = RandUnsigned();
    {
        ScopedContext b;
        RandSeed(1, 2);
        EXPECT_EQ(a1, RandUnsigned());
        RandUnsigned();
    }
    unsigned a2 = RandUnsigned();
    RandSeed(1, 2);
    RandUnsigned();
    EXPECT_EQ(a2, RandUnsigned());
}

TEST(RtlRandom, ContextWithoutStateAsserts) {
    ScopedContext bare(PROP_CREATE_NO_SLOTS);
    AssertCapture capture;
    EXPECT_EQ(0u, RandUnsigned());
    RandSeed(1, 1);
    EXPECT_TRUE(capture.saw("context"));
}

// The generator object: s = 48271 (s mod 44488) - 3399 (s div 44488), plus
// 2^31 (not 2^31 - 1) when negative, 0 becomes 123459876.
TEST(RtlRandom, GeneratorObjectSteps) {
    CRandomPm rand;
    EXPECT_EQ(0u, RandInit(&rand, 0));
    EXPECT_EQ(123459876u, rand.m_seed);
    EXPECT_EQ(123459876u, rand.m_state);
    // 123459876 = 2775 * 44488 + 8676: 48271 * 8676 - 3399 * 2775 = 264553971.
    EXPECT_EQ(264553971u, RandNext(&rand));
    EXPECT_EQ(1346969079u, RandNext(&rand));

    struct Case {
        unsigned seed;
        unsigned next;
    } cases[] = {
        {1, 48271},
        {44488, 2147480249},       // -3399 + 2^31 (the true remainder would be 2147480248)
        {0x7FFFFFFF, 123459876},   // the step gives 0
        {247665088, 0x7FFFFFFF},   // -1 + 2^31
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.seed, RandInit(&rand, c.seed));
        EXPECT_EQ(c.next, RandNext(&rand)) << c.seed;
    }

    // States within 64 of 2^31 give 1.0.
    RandInit(&rand, 247665088);
    EXPECT_EQ(1.0f, RandObjNextFloat(&rand));
    RandInit(&rand, 1);
    EXPECT_EQ(48271.0f / 2147483648.0f, RandObjNextFloat(&rand));

    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(5, RandObjRange(&rand, 5, 5));
        int r = RandObjRange(&rand, -2, 2);
        ASSERT_GE(r, -2);
        ASSERT_LE(r, 2);
    }
    // 264553971 mod 10 = 1.
    RandInit(&rand, 0);
    EXPECT_EQ(101, RandObjRange(&rand, 100, 109));
}

// Static registration order: time (slot 1) first, then random (slot 0), then
// every other module.  Probes run as static initializers just before and just
// after the random module's registration and record which slots a context
// created at that moment receives.
namespace {

struct SlotProbe {
    bool time = false, random = false, others = false;
    void Take() {
        PropContext* context = PropContextCreate(PROP_CREATE_INTERACTIVE);
        time = context->slots[PROP_SLOT_TIME] != 0;
        random = context->slots[PROP_SLOT_RANDOM] != 0;
        for (unsigned slot = 2; slot < PROP_SLOTS; ++slot)
            others |= context->slots[slot] != 0;
        PropContextDestroy(context);
    }
};
SlotProbe s_beforeRandom, s_afterRandom;

struct ProbeBeforeRandom {
    ProbeBeforeRandom() { s_beforeRandom.Take(); }
} s_probeBeforeRandom __attribute__((init_priority(111)));
struct ProbeAfterRandom {
    ProbeAfterRandom() { s_afterRandom.Take(); }
} s_probeAfterRandom __attribute__((init_priority(113)));

}  // namespace

TEST(RtlRandom, RegistersAfterTimeAndBeforeTheOtherModules) {
    EXPECT_TRUE(s_beforeRandom.time);
    EXPECT_FALSE(s_beforeRandom.random);
    EXPECT_TRUE(s_afterRandom.time);
    EXPECT_TRUE(s_afterRandom.random);
    EXPECT_FALSE(s_afterRandom.others);
}
