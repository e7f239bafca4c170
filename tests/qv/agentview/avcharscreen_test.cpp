// Character views on the game window's real device (the scene of
// avcharscene.h): one character walking, another hurt and targeted with its
// health bar and pointer, collected by AgentViewCollectEffects and read
// back, the bar's filled length in pixels matching the health fraction
// (kept as "charview.bmp"); and the bar's distances from the camera eye
// (100 to 3000 units) for a hovered, a targeted and a hurt character.
#include <gtest/gtest.h>

#include <math.h>

#include "qv/agentview/avapi.h"
#include "qv/agentview/avchardata.h"
#include "tests/qv/agentview/avcharscene.h"

namespace {

int CharScrLuma(uint32_t c) {
    return (int)(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
}

// The background: the clear colour, or the dark sky and ground of the map
// (the fixture map's ground has no art).
bool CharScrIsBackground(uint32_t c) {
    return (c & 0xFFFFFFu) == (AV_CHAR_SCENE_CLEAR & 0xFFFFFFu) || CharScrLuma(c) < 20;
}

class QvAvScreenChar : public AvCharScene {
protected:
    // The bar's centre: 16 units above the head (its height above the feet).
    static MathVec3 BarCentre(const IAgentView::CCharView* view) {
        const MathVec3& p = view->Position();
        return MathVec3{p.x, p.y, p.z - view->Height() - 16.0f};
    }
};

}  // namespace

TEST_F(QvAvScreenChar, WalkingAndHurtTargetedCharacters) {
    IAgentView::CCharView* walker = EnterCharacter(1, 11, -160.0f, 0.0f);
    IAgentView::CCharView* hurt = EnterCharacter(2, 12, 90.0f, 0.0f);
    ASSERT_NE(nullptr, walker);
    ASSERT_NE(nullptr, hurt);
    ASSERT_NE(nullptr, walker->Model());
    EXPECT_EQ(100.0f, hurt->Height());

    // The walker heads along +x at 100 units a second; the other loses 60%
    // of its health and is the manual target.
    AgentMoveToPoint(1, AgentPoint{0.0f, 0.0f, 0, 0}, 1.0f, 1, 0);
    AgentViewSetManualTarget(2);
    ASSERT_NE(nullptr, CharViewQueueHealthChange(hurt, 0, -0.6f, 0, 0));
    const float startX = walker->Position().x;
    for (unsigned i = 0; i < 12; ++i)
        Step(m_stepMs);
    ASSERT_TRUE(Frame()) << "the frame was not drawn";
    Save("charview.bmp");

    // The walker moved and plays the walk; the hurt one shows 40%.
    EXPECT_GT(walker->Position().x, startX + 20.0f);
    EXPECT_EQ(17u, walker->m_animation);
    EXPECT_EQ(AvCharSceneSequence(17), walker->m_seqId);
    EXPECT_NEAR(0.4f, hurt->m_healthBar.fill, 1e-4f);
    EXPECT_TRUE(hurt->Flags() & AV_FLAG_TARGETED);
    // Two bodies, the bar and the pointer.
    EXPECT_EQ(4u, m_collected);
    EXPECT_EQ(3u, hurt->CollectedCount());
    EXPECT_EQ(1u, walker->CollectedCount());

    // The bodies are drawn where they stand.
    for (const IAgentView::CCharView* view : {walker, hurt}) {
        float sx, sy;
        const MathVec3 middle = {view->Position().x, view->Position().y, view->Position().z - 50.0f};
        ASSERT_TRUE(Project(middle, &sx, &sy));
        const uint32_t c = At((int)sx, (int)sy);
        EXPECT_NEAR((int)((AV_CHAR_SCENE_BODY >> 16) & 0xFF), (int)((c >> 16) & 0xFF), 16) << std::hex << c;
        EXPECT_NEAR((int)((AV_CHAR_SCENE_BODY >> 8) & 0xFF), (int)((c >> 8) & 0xFF), 16) << std::hex << c;
    }

    // The bar's row: the filled run (bright) and the empty run (dark, not
    // the background) across it; the filled share of the whole is the
    // health.
    float cx, cy;
    ASSERT_TRUE(Project(BarCentre(hurt), &cx, &cy));
    float lx, ly, rx, ry;
    const MathVec3 centre = BarCentre(hurt);
    ASSERT_TRUE(Project(MathVec3{centre.x - 13.5f * 2.25f, centre.y, centre.z}, &lx, &ly));
    ASSERT_TRUE(Project(MathVec3{centre.x + 13.5f * 2.25f, centre.y, centre.z}, &rx, &ry));
    const float span = fabsf(rx - lx);
    EXPECT_GT(span, 40.0f);
    unsigned filled = 0, empty = 0;
    int first = -1, last = -1;
    for (int x = (int)fminf(lx, rx) - 8; x <= (int)fmaxf(lx, rx) + 8; ++x) {
        const uint32_t c = At(x, (int)cy);
        if (CharScrIsBackground(c))
            continue;
        if (first < 0)
            first = x;
        last = x;
        if (CharScrLuma(c) >= 96)
            ++filled;
        else
            ++empty;
    }
    ASSERT_GT(filled + empty, 0u);
    // The bar drawn where it belongs, as long as it is (within two pixels).
    EXPECT_NEAR(span, (float)(last - first + 1), 2.0f);
    const float fraction = (float)filled / (float)(filled + empty);
    EXPECT_NEAR(0.4f, fraction, 0.04f) << filled << " filled, " << empty << " empty";
    // Filled from the left as the camera sees it.
    EXPECT_GE(CharScrLuma(At(first + 1, (int)cy)), 96);
    EXPECT_LT(CharScrLuma(At(last - 1, (int)cy)), 96);

    // The pointer above the bar (13 units, bobbing 2.5), not over the walker.
    float px, py;
    ASSERT_TRUE(Project(MathVec3{centre.x, centre.y, centre.z - 13.0f}, &px, &py));
    unsigned pointer = 0;
    for (int y = (int)py - 3; y <= (int)py + 3; ++y)
        pointer += CharScrLuma(At((int)px, y)) >= 96;
    EXPECT_GE(pointer, 3u);
    float wx, wy;
    ASSERT_TRUE(Project(BarCentre(walker), &wx, &wy));
    unsigned aboveWalker = 0;
    for (int y = (int)wy - 12; y <= (int)wy + 3; ++y)
        aboveWalker += !CharScrIsBackground(At((int)wx, y));
    EXPECT_EQ(0u, aboveWalker);
}

// The bar shows 100 to 3000 units from the camera eye, for a hovered, a
// targeted or a hurt character, never for a whole one nobody points at.
TEST_F(QvAvScreenChar, BarDistancesAndReasons) {
    enum Reason { NONE, HOVERED, TARGETED, HURT };
    IAgentView::CCharView* views[4];
    for (unsigned i = 0; i < 4; ++i) {
        views[i] = EnterCharacter(1 + i, 21 + i, -90.0f + 60.0f * i, 0.0f);
        ASSERT_NE(nullptr, views[i]);
    }
    AgentViewSetCursorAgent(1 + HOVERED);
    AgentViewSetManualTarget(1 + TARGETED);
    ASSERT_NE(nullptr, CharViewQueueHealthChange(views[HURT], 0, -0.25f, 0, 0));
    Step(m_stepMs);

    struct {
        float distance;
        bool shown;
    } distances[] = {{95.0f, false}, {105.0f, true}, {1500.0f, true}, {2990.0f, true}, {3010.0f, false}};
    for (const auto& d : distances) {
        for (unsigned r = NONE; r <= HURT; ++r) {
            // The eye d units from this character's feet, 70 units up,
            // looking at it along +y.
            const MathVec3& at = views[r]->Position();
            m_eye = MathVec3{at.x, at.y - sqrtf(d.distance * d.distance - 70.0f * 70.0f), at.z - 70.0f};
            m_target = MathVec3{at.x, at.y, at.z - 70.0f};
            ASSERT_TRUE(Frame());
            ASSERT_TRUE(Frame());
            const bool shown = d.shown && r != NONE;
            const unsigned expected = 1 + (shown ? 1 : 0) + (shown && r == TARGETED ? 1 : 0);
            EXPECT_EQ(expected, views[r]->CollectedCount()) << d.distance << " reason " << r;
        }
    }
}

// Frames drawn before any character has a view: the map alone, with
// nothing of the renderer's queue touched by a model in it.
TEST_F(QvAvScreenChar, FramesWithNoCharacterView) {
    AssertCapture asserts;
    for (unsigned i = 0; i < 4; ++i)
        ASSERT_TRUE(Frame()) << i;
    EXPECT_EQ(0u, m_collected);
    EXPECT_EQ(0u, asserts.count()) << (asserts.count() ? asserts.entries()[0].expression : "");
}
