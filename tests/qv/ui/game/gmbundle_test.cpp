// Bundle button over the character client: the button fades in when the
// controlled character takes a bundle, stays put when the bundle changes,
// ignores other agents, and is disabled and fades out when the bundle is
// put away.
#include <gtest/gtest.h>

#include "engine/frame/framecontent.h"
#include "engine/frame/frameint.h"
#include "qv/char/cli/charcliagentmsg.h"
#include "qv/ui/game/gmbundle.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

class QvUiGmBundle : public CharCliServerTest {
protected:
    enum : uint32_t { SELF = 50, PLAYER = 3, OTHER = 51 };
    void SetUp() override {
        CharCliServerTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(nullptr, ControlledChar(SELF, PLAYER));
        m_root = FrameCreateRoot();
        m_bundle = FrameCreate(m_root, 0, 11, GmBundleProc, nullptr, L"Bundle");
        ASSERT_NE(0u, m_bundle);
        m_button = FrameGetChild(m_bundle, GM_BUNDLE_CHILD_BUTTON);
        ASSERT_NE(0u, m_button);
    }
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        CharCliServerTest::TearDown();
    }
    void Taken(uint32_t agent, uint32_t item) {
        const CharUiAgentItem record = {agent, item};
        FrameBroadcastMessage(CHAR_UI_BUNDLE_TAKEN, (uintptr_t)&record, 0);
    }
    void Dropped(uint32_t agent) { FrameBroadcastMessage(CHAR_UI_BUNDLE_DROPPED, (uintptr_t)&agent, 0); }
    unsigned m_root = 0, m_bundle = 0, m_button = 0;
};

TEST_F(QvUiGmBundle, FadesWithTheControlledCharactersBundle) {
    EXPECT_FALSE(FrameIsEnabled(m_button));
    EXPECT_FLOAT_EQ(0.0f, FrameGetOpacity(m_button));
    Taken(OTHER, 900);
    FrameContentUpdate(0.2f);
    EXPECT_FALSE(FrameIsEnabled(m_button)) << "another agent's bundle";

    Taken(SELF, 900);
    EXPECT_TRUE(FrameIsEnabled(m_button));
    FrameContentUpdate(0.1f);
    const float midway = FrameGetOpacity(m_button);
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 1.0f);
    FrameContentUpdate(0.1f);
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(m_button)) << "in within 0.15 s";
    Taken(SELF, 901);                   // another bundle: no second fade
    FrameContentUpdate(0.01f);
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(m_button));

    Dropped(OTHER);
    EXPECT_TRUE(FrameIsEnabled(m_button));
    Dropped(SELF);
    EXPECT_FALSE(FrameIsEnabled(m_button));
    FrameContentUpdate(0.2f);
    EXPECT_FLOAT_EQ(0.0f, FrameGetOpacity(m_button));
}

}  // namespace
