// Property contexts: slot order, the default context, program identity.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/prop.h"
#include "support/testsupport.h"

namespace {

// Two slots that belong to no module record what their procedures do while
// a test asks them to (other tests create contexts too).
bool s_record;
std::string s_calls;
uintptr_t s_slot4Value;
uintptr_t s_slot23SawSlot4;
uintptr_t s_slot4SawSlot23;
bool s_slot4Remakes23;

uintptr_t Slot4Create() {
    if (s_record)
        s_calls += "c4 ";
    return s_record ? s_slot4Value : 0;
}
void Slot4Destroy(uintptr_t value) {
    if (!s_record)
        return;
    s_calls += "d4:" + std::to_string(value) + " ";
    // What a module's get-or-create accessor sees of a slot destroyed
    // before this one, and such an accessor making its record again.
    s_slot4SawSlot23 = PropGet(23);
    if (s_slot4Remakes23 && !s_slot4SawSlot23)
        PropSet(23, 0x77);
}
uintptr_t Slot23Create() {
    if (!s_record)
        return 0;
    s_calls += "c23 ";
    s_slot23SawSlot4 = PropGet(4);
    return 0x2323;
}
void Slot23Destroy(uintptr_t value) {
    if (s_record)
        s_calls += "d23:" + std::to_string(value) + " ";
}

const unsigned s_slot4 = (PropRegisterCreate(4, Slot4Create), PropRegisterDestroy(4, Slot4Destroy));
const unsigned s_slot23 = (PropRegisterCreate(23, Slot23Create), PropRegisterDestroy(23, Slot23Destroy));

struct Recording {
    Recording(uintptr_t slot4Value) {
        s_record = true;
        s_calls.clear();
        s_slot4Value = slot4Value;
        s_slot23SawSlot4 = 0;
        s_slot4SawSlot23 = 0;
        s_slot4Remakes23 = false;
    }
    ~Recording() {
        s_record = false;
        s_slot4Remakes23 = false;
    }
};

}  // namespace

TEST(RtlProp, CreatesInSlotOrderAndDestroysInReverse) {
    EXPECT_EQ(s_slot4, 4u);
    EXPECT_EQ(s_slot23, 23u);
    Recording rec(44);
    PropContext* context = PropContextCreate(0);
    ASSERT_TRUE(context);
    EXPECT_EQ(s_calls, "c4 c23 ");
    // Slot 23 ran with the new context current and saw slot 4 already filled.
    EXPECT_EQ(s_slot23SawSlot4, 44u);
    EXPECT_EQ(context->slots[4], 44u);
    EXPECT_EQ(context->slots[23], 0x2323u);
    EXPECT_NE(context->slots[PROP_SLOT_TIME], 0u);
    EXPECT_TRUE(PropIsDefault());          // creation restores the caller's context

    s_calls.clear();
    PropContextDestroy(context);
    EXPECT_EQ(s_calls, "d23:8995 d4:44 ");
}

TEST(RtlProp, ZeroSlotIsSkippedAtDestruction) {
    Recording rec(0);
    PropContext* context = PropContextCreate(0);
    s_calls.clear();
    PropContextDestroy(context);
    EXPECT_EQ(s_calls, "d23:8995 ");
}

TEST(RtlProp, NoSlotsContextRunsNoProcedures) {
    Recording rec(44);
    PropContext* context = PropContextCreate(PROP_CREATE_NO_SLOTS);
    for (unsigned slot = 0; slot < PROP_SLOTS; ++slot)
        EXPECT_EQ(context->slots[slot], 0u) << slot;
    PropContextSet(context);
    EXPECT_FALSE(PropIsInteractive());
    EXPECT_FALSE(PropIsDefault());
    PropContextSet(nullptr);
    PropContextDestroy(context);
    EXPECT_EQ(s_calls, "");
}

TEST(RtlProp, DefaultAndCurrentContext) {
    ASSERT_TRUE(PropIsDefault());
    EXPECT_TRUE(PropIsInteractive());
    EXPECT_NE(PropGet(PROP_SLOT_RANDOM), 0u);       // the random module's static state

    PropContext* interactive = PropContextCreate(PROP_CREATE_INTERACTIVE | PROP_CREATE_NO_SLOTS);
    PropContext* plain = PropContextCreate(PROP_CREATE_NO_SLOTS);
    PropContextSet(interactive);
    EXPECT_EQ(PropContextGet(), interactive);
    EXPECT_TRUE(PropIsInteractive());
    EXPECT_EQ(PropSet(7, 77), 7u);
    EXPECT_EQ(PropGet(7), 77u);
    EXPECT_EQ(interactive->slots[7], 77u);
    PropContextSet(plain);
    EXPECT_FALSE(PropIsInteractive());
    EXPECT_EQ(PropGet(7), 0u);

    // Destroying the thread's own context leaves it on the default one.
    PropContextDestroy(plain);
    EXPECT_TRUE(PropIsDefault());
    EXPECT_EQ(PropContextGet(), nullptr);
    PropContextDestroy(interactive);
    EXPECT_TRUE(PropIsDefault());
}

TEST(RtlProp, BadSlotAsserts) {
    AssertCapture capture;
    EXPECT_EQ(PropGet(PROP_SLOTS), 0u);
    EXPECT_TRUE(capture.saw("slot < PROP_SLOTS"));
}

TEST(RtlProp, ProgramIdentity) {
    EXPECT_STREQ(ProductGetCode(), L"qv1");
    EXPECT_EQ(AppGetProgramId(), 1u);
    EXPECT_STREQ(ProductGetPrefix(), L"Qv");
    EXPECT_STREQ(ProductGetName(), L"Halcyra");
    EXPECT_EQ(AppGetBuild(), 37060u);
}

// A slot destroyed earlier reads empty in a later slot's destroy procedure
// (not the freed record), and a record made again meanwhile is destroyed
// too, once.
TEST(RtlProp, DestroyedSlotsReadEmptyAndRemadeOnesGo) {
    Recording rec(44);
    PropContext* context = PropContextCreate(0);
    ASSERT_TRUE(context);
    s_calls.clear();
    PropContextDestroy(context);
    EXPECT_EQ(s_calls, "d23:8995 d4:44 ");
    EXPECT_EQ(s_slot4SawSlot23, 0u);

    context = PropContextCreate(0);
    ASSERT_TRUE(context);
    s_calls.clear();
    s_slot4Remakes23 = true;
    PropContextDestroy(context);
    EXPECT_EQ(s_calls, "d23:8995 d4:44 d23:119 ");
}
