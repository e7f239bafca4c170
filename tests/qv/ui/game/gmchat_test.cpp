// The chat announce key: any key the key map binds to the announce action,
// held; never while observing.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "base/os/win32/osinput.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmchat.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Checks that the announce key counts as down while a key bound to it is held, and not when the
// player flags are all set. The key remap table and player flags outlive a test, so the fixture
// saves both and puts them back. Press feeds key changes into the event state.
class QvUiGmChat : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved.resize(KEYS);
        FrameGetKeyRemapTable(KEYS, m_saved.data());
        m_flags = MissionCliGetContext()->playerFlags;
    }
    void TearDown() override {
        for (unsigned key : m_pressed)
            Press(key, false);
        FrameSetKeyRemapTable(KEYS, m_saved.data());
        MissionCliGetContext()->playerFlags = m_flags;
    }
    void Press(unsigned key, bool down) {
        EventKeyRecord record = {key, 0, 0};
        EventOsUpdateDispatchState(down ? EVENT_KEY_DOWN : EVENT_KEY_UP, sizeof(record), &record);
        // Only presses are recorded: TearDown walks this list while calling Press, and appending
        // on a release would invalidate its iterator.
        if (down)
            m_pressed.push_back(key);
    }
    EventTestContext m_context;
    std::vector<unsigned> m_saved, m_pressed;
    uint32_t m_flags = 0;
};

}  // namespace

TEST_F(QvUiGmChat, AnnounceKeyIsAnyBoundKeyHeld) {
    std::vector<unsigned> remap(m_saved);
    // Drops existing bindings first, so that 40 and 41 alone announce and key 42 cannot be bound
    // to it already.
    for (unsigned& action : remap)
        if (action == CHAT_KEY_ANNOUNCE)
            action = 0;
    remap[40] = CHAT_KEY_ANNOUNCE;
    remap[41] = CHAT_KEY_ANNOUNCE;
    FrameSetKeyRemapTable(KEYS, remap.data());
    MissionCliGetContext()->playerFlags = 0;
    EXPECT_FALSE(ChatIsAnnounceKeyDown());
    Press(42, true);                                // a key bound to something else
    EXPECT_FALSE(ChatIsAnnounceKeyDown());
    Press(41, true);                                // the second bound key
    EXPECT_TRUE(ChatIsAnnounceKeyDown());
    // Key 41 is still held, so the flags alone turn the answer false.
    MissionCliGetContext()->playerFlags = 0xFFFFFFFFu;    // observing
    EXPECT_FALSE(ChatIsAnnounceKeyDown());
    MissionCliGetContext()->playerFlags = 0;
    // With the flags back at 0 and key 42 still down, only this release can change the answer.
    Press(41, false);
    EXPECT_FALSE(ChatIsAnnounceKeyDown());
}
