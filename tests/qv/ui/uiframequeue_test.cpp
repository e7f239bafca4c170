// Frame queues on the real frame system: one item shown at a time across
// every queue, the next one picked by priority and then by the order items
// were queued, items that leave by notification or by removal, a queue
// that destroys itself with its last item, and the placement container
// pinning items to the corner it lies in.
#include <string>
#include <vector>

#include "engine/frame/framerect.h"
#include "qv/ui/uiframequeue.h"
#include "qv/ui/uiplacementcontainer.h"
#include "support/screentest.h"

namespace {

// Messages the queue sent to its items, as "<child id>:<message>".
std::vector<std::string> s_itemLog;
unsigned s_shownBroadcasts[2];

int ItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        q->result->w = 100;
        q->result->h = 50;
        return 1;
    }
    case UI_FRAME_QUEUE_ITEM_MSG_SHOWN:
    case UI_FRAME_QUEUE_ITEM_MSG_WAITING:
        s_itemLog.push_back(std::to_string(FrameGetChildId(hdr->frameId)) + ":" + std::to_string(hdr->msgId));
        return 1;
    case UI_FRAME_QUEUE_ITEM_MSG_HIDE_QUERY:
        s_itemLog.push_back(std::to_string(FrameGetChildId(hdr->frameId)) + ":71");
        // Child 99 asks to stay visible when removed.
        if (FrameGetChildId(hdr->frameId) == 99)
            *reinterpret_cast<bool*>(param2) = false;
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int ListenerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == UI_MSG_FRAME_QUEUE_SHOWN) {
        ++s_shownBroadcasts[param1 ? 1 : 0];
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiFrameQueue : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        s_itemLog.clear();
        s_shownBroadcasts[0] = s_shownBroadcasts[1] = 0;
        unsigned listener = Create("listener", ListenerProc, {0, 0, 1, 1});
        FrameRegisterMessage(listener, UI_MSG_FRAME_QUEUE_SHOWN);
    }
    unsigned Queue(const char* name, unsigned priority, FrameRectF rect, unsigned styles = 0) {
        m_params.push_back(new UiFrameQueueParam{priority});
        return Create(name, UiFrameQueueProc, rect, styles, m_params.back());
    }
    void TearDown() override {
        ScreenTest::TearDown();
        for (UiFrameQueueParam* p : m_params)
            delete p;
        EXPECT_EQ(UiFrameQueueGetActive(), 0u);
    }
    std::string Log() {
        std::string joined;
        for (auto& s : s_itemLog)
            joined += (joined.empty() ? "" : " ") + s;
        s_itemLog.clear();
        return joined;
    }
    std::vector<UiFrameQueueParam*> m_params;
};

TEST_F(QvUiFrameQueue, HigherPriorityGoesNextThenTheOldestItem) {
    unsigned low = Queue("low", 1, {0, 0, 400, 300});
    unsigned high = Queue("high", 5, {500, 0, 900, 300});
    unsigned a = UiFrameQueueEnqueue(low, 0, 1, ItemProc, nullptr);
    unsigned h = UiFrameQueueEnqueue(high, 0, 2, ItemProc, nullptr);
    unsigned b = UiFrameQueueEnqueue(low, 0, 3, ItemProc, nullptr);
    ASSERT_TRUE(a && h && b);
    // Nothing was active: the first low item shows; the second low item
    // tells the active one that another waits in its queue.
    EXPECT_EQ(Log(), "1:70 1:72");
    EXPECT_EQ(UiFrameQueueGetActive(), a);
    EXPECT_TRUE(FrameIsShown(a));
    EXPECT_FALSE(FrameIsShown(h));
    EXPECT_FALSE(FrameIsShown(b));
    EXPECT_EQ(UiFrameQueueGetItem(low, 3), b);

    bool active = false, sibling = false;
    FrameNotify(a, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE, (uintptr_t)&active, 0);
    FrameNotify(a, UI_FRAME_QUEUE_NOTIFY_IS_SIBLING_QUEUED, (uintptr_t)&sibling, 0);
    EXPECT_TRUE(active);
    EXPECT_TRUE(sibling);
    FrameNotify(h, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE, (uintptr_t)&active, 0);
    EXPECT_FALSE(active);

    // The low item finishes (it is destroyed): the high queue's item is next.
    FrameDestroy(a);
    EXPECT_EQ(Log(), "2:70");
    EXPECT_EQ(UiFrameQueueGetActive(), h);
    FrameDestroy(h);
    EXPECT_EQ(Log(), "3:70");
    EXPECT_EQ(UiFrameQueueGetActive(), b);
    FrameDestroy(b);
    EXPECT_EQ(UiFrameQueueGetActive(), 0u);
    EXPECT_EQ(s_shownBroadcasts[1], 3u);
    EXPECT_EQ(s_shownBroadcasts[0], 3u);
}

TEST_F(QvUiFrameQueue, ItemsLeaveAndComeBackByNotification) {
    unsigned q = Queue("q", 2, {0, 0, 400, 300});
    unsigned a = UiFrameQueueEnqueue(q, 0, 1, ItemProc, nullptr);
    unsigned b = UiFrameQueueEnqueue(q, 0, 2, ItemProc, nullptr);
    Log();
    // Dequeued without hiding: it stays visible, the next item shows too.
    FrameNotify(a, UI_FRAME_QUEUE_NOTIFY_DEQUEUE, 0, 0);
    EXPECT_TRUE(FrameIsShown(a));
    EXPECT_EQ(UiFrameQueueGetActive(), b);
    EXPECT_EQ(Log(), "2:70");
    // Queued again while another is active: it waits behind b.
    FrameShow(a, 0);
    FrameNotify(a, UI_FRAME_QUEUE_NOTIFY_REQUEUE, 0, 0);
    EXPECT_EQ(UiFrameQueueGetActive(), b);
    // Hidden but still queued: nothing else shows.
    FrameNotify(b, UI_FRAME_QUEUE_NOTIFY_HIDE, 0, 0);
    EXPECT_FALSE(FrameIsShown(b));
    EXPECT_EQ(UiFrameQueueGetActive(), b);
    FrameNotify(b, UI_FRAME_QUEUE_NOTIFY_DEQUEUE_HIDE, 0, 0);
    EXPECT_EQ(UiFrameQueueGetActive(), a);
    EXPECT_TRUE(FrameIsShown(a));
    EXPECT_EQ(Log(), "1:70");
    // A re-queue of the active item changes nothing.
    FrameNotify(a, UI_FRAME_QUEUE_NOTIFY_REQUEUE, 0, 0);
    EXPECT_EQ(Log(), "");
    FrameDestroy(q);
}

TEST_F(QvUiFrameQueue, RemovalAsksTheShownItemAndDestroysWaitingOnes) {
    unsigned q = Queue("q", 2, {0, 0, 400, 300});
    unsigned shown = UiFrameQueueEnqueue(q, 0, 99, ItemProc, nullptr);
    unsigned waiting = UiFrameQueueEnqueue(q, 0, 2, ItemProc, nullptr);
    Log();
    // A waiting item is destroyed.
    UiFrameQueueRemove(q, 2);
    EXPECT_FALSE(FrameIsValid(waiting));
    // The shown item is asked; this one stays visible but leaves the queue.
    UiFrameQueueRemove(q, 99);
    EXPECT_EQ(Log(), "99:71");
    EXPECT_TRUE(FrameIsValid(shown));
    EXPECT_TRUE(FrameIsShown(shown));
    EXPECT_EQ(UiFrameQueueGetActive(), 0u);
    // Shown and not queued: left alone.
    UiFrameQueueRemove(q, 99);
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(FrameIsValid(shown));
    // An unknown child is no error.
    UiFrameQueueRemove(q, 1234);
    FrameDestroy(q);
}

TEST_F(QvUiFrameQueue, AutoDestroyingQueueGoesWithItsLastItem) {
    unsigned q = Queue("q", 2, {0, 0, 400, 300}, UI_FRAME_QUEUE_STYLE_AUTO_DESTROY);
    unsigned a = UiFrameQueueEnqueue(q, 0, 1, ItemProc, nullptr);
    unsigned b = UiFrameQueueEnqueue(q, 0, 2, ItemProc, nullptr);
    FrameDestroy(a);
    Step();
    EXPECT_TRUE(FrameIsValid(q));
    EXPECT_EQ(UiFrameQueueGetActive(), b);
    FrameDestroy(b);
    EXPECT_TRUE(FrameIsValid(q));   // later, not inside the item's destruction
    EXPECT_TRUE(StepUntil([&] { return !FrameIsValid(q); }, 10));
    // A new queue starts with an empty registry again.
    unsigned again = Queue("again", 1, {0, 0, 400, 300});
    unsigned c = UiFrameQueueEnqueue(again, 0, 1, ItemProc, nullptr);
    EXPECT_EQ(UiFrameQueueGetActive(), c);
    EXPECT_EQ(FrameGetUserData(c), 1u);
    FrameDestroy(again);
}

TEST_F(QvUiFrameQueue, ItemsArePinnedToTheCornerTheContainerLiesIn) {
    struct {
        FrameRectF rect;
        float x, y;     // expected item origin within the container
    } cases[] = {
        {{0, 0, 400, 300}, 0, 0},           // bottom left
        {{600, 400, 1000, 700}, 300, 250},  // top right
        {{300, 200, 700, 500}, 150, 125},   // centre: centred
    };
    for (auto& k : cases) {
        unsigned c = Create("container", UiPlacementProc, k.rect);
        Step();
        unsigned item = UiPlacementAddItem(c, 0, 5, ItemProc, nullptr);
        Step();
        Step();
        FrameRectF r = RectOf(item), cr = RectOf(c);
        EXPECT_FLOAT_EQ(r.x0 - cr.x0, k.x) << k.rect.x0;
        EXPECT_FLOAT_EQ(r.y0 - cr.y0, k.y) << k.rect.x0;
        EXPECT_FLOAT_EQ(r.x1 - r.x0, 100);
        unsigned found = 0;
        FrameSendMessage(c, UI_PLACEMENT_MSG_GET_ITEM, 5, (uintptr_t)&found);
        EXPECT_EQ(found, item);
        FrameSendMessage(c, UI_PLACEMENT_MSG_DESTROY_ITEM, 5, 0);
        EXPECT_FALSE(FrameIsValid(item));
        FrameDestroy(c);
    }
}

}  // namespace
