/*
 * Drives an intrusive priority queue through insertion, popping, removal by index and clearing,
 * with timers that live on the stack. A test sets the key in a timer's link first and then inserts
 * the timer, because the queue orders elements by that key. CheckHeap re-reads the heap array
 * after changes and compares it with the owner and index stored in the links. Later tests swap the
 * ordering policy, first for unsigned sizes and then for one that reads the elements.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "base/rtl/priqueue.h"
#include "support/testsupport.h"

namespace {

// The queue holds pointers and reaches the link through LINK_OFFSET, so a timer must stay at its
// address while queued. The tests declare timers after the queue, so they are destroyed first,
// while the queue their links refer to still exists.
struct Timer {
    int id = 0;
    CPriQueueLink link;
};

typedef TPriQueue<Timer> TimerQueue;

// Every element's stored position and owner match the heap, and no
// element precedes its parent (signed-difference order).
void CheckHeap(const TimerQueue& queue) {
    // An empty queue passes. A failed ASSERT returns from this helper only, so the calling test
    // carries on after it.
    for (unsigned i = 0; i < queue.Count(); ++i) {
        Timer* t = queue.At(i);
        ASSERT_EQ(static_cast<const CPriQueueBase*>(&queue), t->link.Owner()) << i;
        ASSERT_EQ(i, t->link.Index());
        if (i) {
            ASSERT_GE((int)(t->link.m_key - queue.At((i - 1) / 2)->link.m_key), 0) << "heap order at " << i;
        }
    }
}

}  // namespace

TEST(RtlPriQueue, WrapAroundOrdering) {
    // Millisecond keys across the wrap of the counter keep their order.
    TimerQueue queue(LINK_OFFSET(Timer, link), 16);
    // The keys all lie within 2^31 of each other, which the signed difference needs for a
    // consistent order. The widest pair is 0x7FFFFEF0 - 0xFFFFFF00 = 0x7FFFFFF0, still positive,
    // so the last key sorts after the first.
    const unsigned keys[] = {0x00000010u, 0xFFFFFFF0u, 0x00000000u, 0xFFFFFF00u, 0x7FFFFFF0u - 0x100};
    Timer timers[5];
    for (unsigned i = 0; i < 5; ++i) {
        timers[i].id = (int)i;
        timers[i].link.SetKey(keys[i]);
        queue.PriQInsert(&timers[i]);
    }
    CheckHeap(queue);
    const int expect[] = {3, 1, 2, 0, 4};       // 0xFFFFFF00 < 0xFFFFFFF0 < 0 < 0x10 < ...
    for (int id : expect) {
        Timer* top = queue.PriQPop();
        ASSERT_NE(nullptr, top);
        EXPECT_EQ(id, top->id);
        EXPECT_FALSE(top->link.IsLinked());
    }
    EXPECT_EQ(nullptr, queue.Top());
}

TEST(RtlPriQueue, RemoveFromTheMiddle) {
    TimerQueue queue(LINK_OFFSET(Timer, link), 16);
    const unsigned n = 100;
    Timer timers[n];
    for (unsigned i = 0; i < n; ++i) {
        timers[i].id = (int)i;
        // 101 is prime, so the 100 keys are distinct and the pop order has just one right answer.
        timers[i].link.SetKey((i * 37) % 101);
        queue.PriQInsert(&timers[i]);
    }
    CheckHeap(queue);
    // Remove every third element wherever it sits.
    for (unsigned i = 0; i < n; i += 3) {
        // The index is read right before the call because earlier removals may have moved this
        // timer.
        queue.PriQRemoveAt(timers[i].link.Index());
        EXPECT_FALSE(timers[i].link.IsLinked());
        CheckHeap(queue);
    }
    std::vector<unsigned> got;
    while (Timer* t = queue.PriQPop())
        got.push_back(t->link.m_key);
    std::vector<unsigned> want;
    for (unsigned i = 0; i < n; ++i)
        if (i % 3)
            want.push_back((i * 37) % 101);
    // Plain unsigned sorting agrees with the queue's signed difference here because the keys are
    // all below 101.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, got);
}

TEST(RtlPriQueue, RemoveLastTouchesNothingElse) {
    TimerQueue queue(LINK_OFFSET(Timer, link), 16);
    Timer timers[7];
    for (unsigned i = 0; i < 7; ++i) {
        // Ascending keys never rise on insertion, so slot 6 is the end of the array and its
        // removal has no hole to fill.
        timers[i].link.SetKey(i);
        queue.PriQInsert(&timers[i]);
    }
    Timer* last = queue.At(6);
    std::vector<Timer*> before;
    for (unsigned i = 0; i < 6; ++i)
        before.push_back(queue.At(i));
    queue.PriQRemoveAt(6);
    EXPECT_FALSE(last->link.IsLinked());
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(before[i], queue.At(i));
        EXPECT_EQ(i, before[i]->link.Index());
    }
}

TEST(RtlPriQueue, DestructorLeavesQueueAndClear) {
    TimerQueue queue(LINK_OFFSET(Timer, link), 16);
    Timer a, c;
    a.link.SetKey(5);
    c.link.SetKey(20);
    queue.PriQInsert(&a);
    queue.PriQInsert(&c);
    {
        Timer b;
        b.link.SetKey(1);
        queue.PriQInsert(&b);
        EXPECT_EQ(&b, queue.Top());
    }                                           // the link's destructor removes it
    EXPECT_EQ(2u, queue.Count());
    EXPECT_EQ(&a, queue.Top());
    CheckHeap(queue);

    AssertCapture capture;
    // Inserting a linked timer again must be refused: the assertion is reported and the count
    // stays at 2.
    queue.PriQInsert(&a);
    EXPECT_TRUE(capture.saw("!priority->IsLinked()"));
    EXPECT_EQ(2u, queue.Count());

    queue.PriQClear();
    EXPECT_EQ(0u, queue.Count());
    EXPECT_FALSE(a.link.IsLinked());
    EXPECT_FALSE(c.link.IsLinked());
}

TEST(RtlPriQueue, LargestUnsignedPolicyAndTies) {
    // The scratch pool's order: the largest unsigned size on top; an equal
    // size never rises above an element already queued.
    TPriQueue<Timer, PriQKeyLargestUnsigned> queue(LINK_OFFSET(Timer, link), 64);
    const unsigned sizes[] = {100, 0x80000000u, 100, 4096, 100};
    Timer timers[5];
    for (unsigned i = 0; i < 5; ++i) {
        timers[i].id = (int)i;
        timers[i].link.SetKey(sizes[i]);
        queue.PriQInsert(&timers[i]);
    }
    EXPECT_EQ(1, queue.PriQPop()->id);          // unsigned: 0x80000000 is largest
    EXPECT_EQ(3, queue.PriQPop()->id);
    // Three timers share size 100, so the key is compared and not the id; their order among
    // themselves is left open.
    EXPECT_EQ(100u, queue.PriQPop()->link.m_key);
    EXPECT_EQ(100u, queue.PriQPop()->link.m_key);
    EXPECT_EQ(100u, queue.PriQPop()->link.m_key);

    // Insertion with equal keys keeps the queued element on top.
    TimerQueue ties(LINK_OFFSET(Timer, link), 16);
    Timer x, y;
    x.link.SetKey(50);
    y.link.SetKey(50);
    ties.PriQInsert(&x);
    ties.PriQInsert(&y);
    EXPECT_EQ(&x, ties.Top());
}

namespace {
// A policy with a tie-break of its own, reading the elements.
struct TicketOrder {
    typedef unsigned Key;
    template <class T>
    static bool Precedes(const T* a, Key keyA, const T* b, Key keyB) {
        int diff = (int)(keyA - keyB);
        return diff < 0 || (diff == 0 && a->id < b->id);
    }
};
}  // namespace

TEST(RtlPriQueue, CustomPolicy) {
    TPriQueue<Timer, TicketOrder> queue(LINK_OFFSET(Timer, link), 16);
    Timer timers[4];
    const int ids[] = {7, 3, 9, 1};
    for (unsigned i = 0; i < 4; ++i) {
        // The id has to be set before insertion, since the policy reads it while the element is
        // being placed.
        timers[i].id = ids[i];
        timers[i].link.SetKey(i < 2 ? 10 : 5);
        queue.PriQInsert(&timers[i]);
    }
    // Key 5 comes first with ids 1 and 9, then key 10 with ids 3 and 7.
    const int expect[] = {1, 9, 3, 7};
    for (int id : expect)
        EXPECT_EQ(id, queue.PriQPop()->id);
}
