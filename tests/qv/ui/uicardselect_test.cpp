/*
 * Checks the card carousel at three levels: the path evaluation and the built-in mesh and spot
 * tables as plain functions, then the live control driven by messages, keys and mouse, then the
 * rendered screen. The fixture puts carousels on one recording holder frame, fills them with
 * solid-colour cards, and reads state back through messages and query functions. Time passes
 * through Step, so tests that depend on fading, scrolling or drawing step first and look
 * afterwards. CardPoint turns a card's path position into a screen point, which lets clicks and
 * pixel checks follow the layout.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "engine/text/text.h"
#include "qv/ui/uicardmesh.h"
#include "qv/ui/uicardselect.h"
#include "support/screentest.h"

namespace {
// Each colour channel within a few steps (the picture goes through the
// device's filtering).
bool CardColourNear(uint32_t a, uint32_t b) {
    // The loop visits shifts 0, 8 and 16 and stops before 24, so the alpha byte is never compared.
    // A difference of exactly 8 still passes.
    for (unsigned shift = 0; shift < 24; shift += 8) {
        int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d < -8 || d > 8)
            return false;
    }
    return true;
}
}  // namespace

// With three points, t = 0, 0.5 and 1 fall exactly on the points, so the curve must return them
// unchanged there.
TEST(QvUiCardPath, CatmullRomThroughThePoints) {
    const MathVec3 pts[3] = {{-1, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    struct Row {
        float t;
        MathVec3 pos;
    } rows[] = {{0.0f, {-1, 0, 0}}, {0.5f, {0, 0, 1}}, {1.0f, {1, 0, 0}}};
    for (const Row& row : rows) {
        MathVec3 pos, tan;
        CardPathEval(3, pts, row.t, &pos, &tan);
        EXPECT_FLOAT_EQ(pos.x, row.pos.x) << row.t;
        EXPECT_FLOAT_EQ(pos.z, row.pos.z) << row.t;
    }
    // At t = 1 both indices are the last point: no step past the end.
    MathVec3 pos, tan;
    CardPathEval(3, pts, 1.0f, &pos, &tan);
    // The tangent is half the step from the previous point to the next. At the end the next point
    // is clamped to the last one, giving ((1 - 0) / 2, (0 - 1) / 2) = (0.5, -0.5) in x and z.
    EXPECT_FLOAT_EQ(tan.x, 0.5f);
    EXPECT_FLOAT_EQ(tan.z, -0.5f);
    // A single point: the card stands on it with no tangent.
    const MathVec3 one[1] = {{0, 0, 2}};
    CardPathEval(1, one, 0.5f, &pos, &tan);
    EXPECT_EQ(pos.z, 2.0f);
    EXPECT_EQ(tan.x, 0.0f);
    EXPECT_EQ(tan.z, 0.0f);
    {
        // The capture takes the assertion that a t outside 0 to 1 raises. Exactly one is expected,
        // so a second check failing on the same call would show.
        AssertCapture cap;
        CardPathEval(3, pts, 1.5f, &pos, &tan);
        EXPECT_EQ(cap.count(), 1u);
        EXPECT_TRUE(cap.saw("t >= 0.0f && t <= 1.0f"));
    }
}

TEST(QvUiCardPath, FrameMeshAndSpot) {
    // The group number is used directly as an array index, so it must stay below 4. The four
    // expected counts add up to 184 vertices.
    unsigned groups[4] = {0, 0, 0, 0};
    for (const UiCardMeshVertex& v : g_cardFrameVertices)
        ++groups[v.group];
    EXPECT_EQ(groups[0], 49u);
    EXPECT_EQ(groups[1], 49u);
    EXPECT_EQ(groups[2], 43u);
    EXPECT_EQ(groups[3], 43u);
    EXPECT_FLOAT_EQ(g_cardFrameVertices[0].position[0], 0.09122f);
    EXPECT_EQ(g_cardFrameVertices[0].group, 3u);
    EXPECT_FLOAT_EQ(g_cardFrameVertices[2].normal[2], 0.14596f);
    EXPECT_FLOAT_EQ(g_cardFrameVertices[3].uv[1], 0.24835f);
    // Read in threes, these are the triangles 8-9-1, 1-0-8, 1-9-20 and 20-21-1: two quads that
    // share the edge between vertices 1 and 9.
    const uint16_t first[12] = {8, 9, 1, 1, 0, 8, 1, 9, 20, 20, 21, 1};
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(g_cardFrameIndices[i], first[i]);
    for (uint16_t index : g_cardFrameIndices)
        EXPECT_LT(index, UI_CARD_MESH_VERTICES);

    std::vector<uint32_t> spot(32 * 32);
    CardMakeSpotTexture(spot.data());
    // The three samples fit a squared falloff over a radius of 16: 200 at distance 0, 200 * (1 -
    // 8/16)^2 = 50 at distance 8, and black in the corner, about 22.6 away. Alpha stays opaque
    // throughout.
    EXPECT_EQ(spot[16 * 32 + 16], 0xFFC8C8C8u);     // 200 at the centre
    EXPECT_EQ(spot[8 * 32 + 16], 0xFF323232u);      // 50 half way out
    EXPECT_EQ(spot[0], 0xFF000000u);
}

// Owns the material handles and the holder frame that the carousels of one test share.
class QvUiCardSelect : public ScreenTest {
protected:
    void TearDown() override {
        for (HGrMaterial m : m_materials)
            HandleClose(m);
        m_materials.clear();
        ScreenTest::TearDown();
    }

    // The carousel on a plain holder frame filling the dialog, which
    // records its notifications.
    unsigned Carousel(unsigned visible, FrameRectF rect = {112, 234, 912, 534}) {
        // The holder is made on the first call and reused, so notifications from several carousels
        // land in one list and must be told apart by frameId.
        if (!m_holder) {
            m_holder = Create("holder", FrameDefProc, {0, 0, (float)WIDTH, (float)HEIGHT});
            Record(m_holder);
        }
        // Each call overwrites m_params, but only the visible count differs. CardPoint can
        // therefore use the card size for any carousel of the test, not just the latest.
        m_params = {0.5f, 0.7f, 0.0f, 0.0f, 1.0f, visible};
        return Create("cards", UiCardSelectProc, rect, 0x40, &m_params, m_holder, ++m_childId);
    }
    unsigned m_holder = 0, m_childId = 0;

    void AddCards(unsigned frame, unsigned count, const std::vector<uint32_t>& colours = {}) {
        for (unsigned i = 0; i < count; ++i) {
            // Without a colour list the green channel steps by 40 per card. That holds for i up to
            // 6 (240); at 7 the value 280 would spill into red.
            uint32_t colour = colours.empty() ? 0xFF0000FFu | (i * 40u) << 8 : colours[i % colours.size()];
            HGrMaterial material = GrMaterialCreateSolidEx(&colour, 0x3E0, 0);
            // The fixture keeps every handle it creates, and TearDown closes each one once.
            m_materials.push_back(material);
            UiCardSelectCard card = {1, material, 0.0f, 0.0f, 1.0f, 1.0f};
            FrameSendMessage(frame, UI_CARDSELECT_MSG_ADD, (uintptr_t)&card, 0);
        }
    }

    uint32_t Selected(unsigned frame) {
        uint32_t selected = 0;
        FrameSendMessage(frame, UI_CARDSELECT_MSG_GET_SELECTED, 0, (uintptr_t)&selected);
        return selected;
    }

    // The root point of a card standing on a straight path (no bow) at t.
    FramePointF CardPoint(unsigned frame, float t) {
        FrameRectF r = RectOf(frame);
        // The visible width W at depth 0 and the path's half length e.
        const float aspect = (r.x1 - r.x0) / (r.y1 - r.y0), b = 1.2f * m_params.cardHeight;
        // The visible width is 2, widened when the frame is so flat that the visible height would
        // drop below 1.2 card heights. For an 800 by 300 frame and a card 0.7 tall: 2 / 2.667 =
        // 0.75 is under 0.84, so w = 2.667 * 0.84 = 2.24.
        const float w = 2.0f / aspect <= b ? aspect * b : 2.0f;
        // The path runs half a card past each side of the view, so a card at t = 0 or t = 1 stands
        // just outside the frame.
        const float e = w / 2.0f + m_params.cardWidth / 2.0f;
        return {r.x0 + (r.x1 - r.x0) * (0.5f + (t - 0.5f) * 2.0f * e / w), (r.y0 + r.y1) / 2.0f};
    }

    UiCardSelectParams m_params = {};
    std::vector<HGrMaterial> m_materials;
};

TEST_F(QvUiCardSelect, PathPositionsAndScrollLimit) {
    unsigned two = Carousel(4, {112, 500, 912, 700});
    AddCards(two, 2);
    // Cards are spaced 1 / (visible - 1) apart and the row is centred on 0.5. Two cards of 4
    // visible sit at 0.5 -/+ 1/6; five put card 0 at 0.5 - 2 * 1/3 = -0.16667.
    EXPECT_NEAR(UiCardSelectGetPathPosition(two, 0), 0.33333f, 1e-4f);
    EXPECT_NEAR(UiCardSelectGetPathPosition(two, 1), 0.66667f, 1e-4f);
    unsigned five = Carousel(4, {112, 100, 912, 400});
    AddCards(five, 5);
    EXPECT_NEAR(UiCardSelectGetPathPosition(five, 0), -0.16667f, 1e-4f);
    // The mouse at the right edge scrolls towards the row's end, never past
    // the limit (2 / 3): card 0 then sits at 0.5 - 2/3.
    MouseMove(900, 250);
    MouseMove(905, 250);
    for (unsigned i = 0; i < 120; ++i)
        Step();
    // The limit is half the row's length, (5 - 1) / 2 * 1/3 = 2/3, which brings the last card to
    // the middle of the path.
    EXPECT_NEAR(UiCardSelectGetPathPosition(five, 0), -0.16667f - 0.66667f, 1e-3f);
    MouseMove(118, 250);
    // The way back is twice as long, from one limit to the other (4/3 instead of 2/3), hence more
    // steps than before.
    for (unsigned i = 0; i < 200; ++i)
        Step();
    EXPECT_NEAR(UiCardSelectGetPathPosition(five, 0), -0.16667f + 0.66667f, 1e-3f);
    // The two-card row never scrolls.
    EXPECT_NEAR(UiCardSelectGetPathPosition(two, 0), 0.33333f, 1e-4f);
}

TEST_F(QvUiCardSelect, TwoVisibleCardsStayFinite) {
    unsigned frame = Carousel(2);
    MouseMove(20, 20);      // away from the edges that scroll
    AddCards(frame, 3);
    // Cards fade in one after another, so once the last card's flag is set all three have had
    // their turn.
    EXPECT_TRUE(StepUntil([&] { return (UiCardSelectGetCardFlags(frame, 2) & UI_CARD_FLAG_SOUND_PLAYED) != 0; }));
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_FALSE(isnan(UiCardSelectGetPathPosition(frame, i)));
    // A card on the path stands on the single point and is drawn.
    bool drawn = false;
    // Any one visible card is enough; the test does not fix which of them stands on the point.
    for (unsigned i = 0; i < 3; ++i)
        drawn |= (UiCardSelectGetCardFlags(frame, i) & UI_CARD_FLAG_VISIBLE) != 0;
    EXPECT_TRUE(drawn);
}

TEST_F(QvUiCardSelect, StaggeredFadeIn) {
    unsigned frame = Carousel(5);
    AddCards(frame, 3);
    Step();
    Step();
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_FALSE(UiCardSelectGetCardFlags(frame, i) & UI_CARD_FLAG_SOUND_PLAYED);
    Step();     // the fade clock starts: card 0 at once
    EXPECT_TRUE(UiCardSelectGetCardFlags(frame, 0) & UI_CARD_FLAG_VISIBLE);
    EXPECT_FALSE(UiCardSelectGetCardFlags(frame, 2) & UI_CARD_FLAG_SOUND_PLAYED);
    EXPECT_TRUE(StepUntil([&] { return (UiCardSelectGetCardFlags(frame, 2) & UI_CARD_FLAG_SOUND_PLAYED) != 0; }));
    // Message 76 replays it.
    FrameSendMessage(frame, UI_CARDSELECT_MSG_RESTART_FADE, 0, 0);
    // The flag is gone as soon as the message returns, with no step in between.
    EXPECT_FALSE(UiCardSelectGetCardFlags(frame, 0) & UI_CARD_FLAG_SOUND_PLAYED);
}

TEST_F(QvUiCardSelect, KeysWrapOverEnabledCards) {
    unsigned frame = Carousel(5);
    AddCards(frame, 4);
    const unsigned scans[4] = {SCAN_A, SCAN_W, SCAN_D, SCAN_S};
    // Keys 28 to 31 are bound to A, W, D and S in that order. In this test 30 and 31 go forwards,
    // 28 and 29 backwards.
    for (unsigned k = 0; k < 4; ++k)
        MapKey(scans[k], 28 + k);
    Step();
    auto key = [&](unsigned k) { Key(scans[k - 28]); };
    key(30);
    EXPECT_EQ(Selected(frame), 0u);     // none selected: forwards from the last
    FrameSendMessage(frame, UI_CARDSELECT_MSG_DISABLE, 1, 0);
    key(31);
    EXPECT_EQ(Selected(frame), 2u);
    EXPECT_TRUE(UiCardSelectGetCardFlags(frame, 2) & UI_CARD_FLAG_SELECTED);
    EXPECT_FALSE(UiCardSelectGetCardFlags(frame, 0) & UI_CARD_FLAG_SELECTED);
    // Going back from card 2 skips the disabled card 1, just as going forwards did.
    key(28);
    EXPECT_EQ(Selected(frame), 0u);
    key(29);
    EXPECT_EQ(Selected(frame), 3u);     // wraps to the last
    // Disabling the selected card moves on to the next enabled one.
    FrameSendMessage(frame, UI_CARDSELECT_MSG_DISABLE, 3, 0);
    EXPECT_EQ(Selected(frame), 0u);
    // Disabling card 0 moves the selection past 1 and 3 to card 2. Disabling card 2 then finds no
    // enabled card, so the selection stays where it is.
    for (unsigned i = 0; i < 4; ++i)
        FrameSendMessage(frame, UI_CARDSELECT_MSG_DISABLE, i, 0);
    EXPECT_EQ(Selected(frame), 2u);     // card 0 gave way to 2, the last enabled
    key(30);
    EXPECT_EQ(Selected(frame), 2u);     // nothing enabled: nothing moves
}

TEST_F(QvUiCardSelect, ClicksTakeTheFirstCardHit) {
    unsigned frame = Carousel(4);
    AddCards(frame, 2);
    FrameSendMessage(frame, UI_CARDSELECT_MSG_DISABLE, 1, 0);
    for (unsigned i = 0; i < 60; ++i)
        Step();
    Trace();
    FramePointF p0 = CardPoint(frame, UiCardSelectGetPathPosition(frame, 0));
    Click(p0.x, p0.y);
    EXPECT_EQ(Selected(frame), 0u);
    bool selected = false, disabled = false;
    for (const Notification& n : m_notifications)
        if (n.frameId == frame && n.notifyId == UI_CARDSELECT_NOTIFY_SELECT)
            selected = true;
    EXPECT_TRUE(selected);
    // Cleared so that the next loop sees only what the second click sends.
    m_notifications.clear();
    FramePointF p1 = CardPoint(frame, UiCardSelectGetPathPosition(frame, 1));
    Click(p1.x, p1.y);
    for (const Notification& n : m_notifications)
        if (n.frameId == frame && n.notifyId == UI_CARDSELECT_NOTIFY_DISABLED && n.value1 == 1)
            disabled = true;
    // A click on a disabled card reports its index in value1 but leaves the selection alone.
    EXPECT_TRUE(disabled);
    EXPECT_EQ(Selected(frame), 0u);
    // Between the cards nothing is hit.
    FrameRectF r = RectOf(frame);
    Click((r.x0 + r.x1) / 2.0f, r.y1 - 5.0f);
    EXPECT_EQ(Selected(frame), 0u);
}

TEST_F(QvUiCardSelect, SharedFrameModelLivesWithTheCards) {
    unsigned a = Carousel(4, {112, 500, 912, 700}), b = Carousel(4, {112, 100, 912, 400});
    // Live cards are counted relative to this value: before + 3 after adding, back to before once
    // a is cleared and b destroyed.
    const unsigned before = UiCardSelectLiveCards();
    AddCards(a, 2);
    AddCards(b, 1);
    EXPECT_EQ(UiCardSelectLiveCards(), before + 3);
    EXPECT_TRUE(UiCardSelectHasFrameModel());
    FrameSendMessage(a, UI_CARDSELECT_MSG_CLEAR, 0, 0);
    // The one card in b still keeps the shared model alive after a is emptied.
    EXPECT_TRUE(UiCardSelectHasFrameModel());
    FrameDestroy(b);
    Step();
    EXPECT_EQ(UiCardSelectLiveCards(), before);
    EXPECT_FALSE(UiCardSelectHasFrameModel());
    AddCards(a, 1);
    EXPECT_TRUE(UiCardSelectHasFrameModel());
}

TEST_F(QvUiCardSelect, DisabledCaptionsAreGrey) {
    SetStrings(0, {L"zero", L"Warrior"});
    unsigned frame = Carousel(4);
    AddCards(frame, 1);
    UiCardSelectCaption caption = {0, 0, 0, TextEncodeId(1)};
    FrameSendMessage(frame, UI_CARDSELECT_MSG_SET_CAPTION, (uintptr_t)&caption, 0);
    // Colour 0 means the caption is not there yet, so the test steps until it appears. The later
    // colour changes are expected at once, without a step.
    EXPECT_TRUE(StepUntil([&] { return UiCardSelectGetCaptionColor(frame, 0) != 0; }));
    EXPECT_EQ(UiCardSelectGetCaptionColor(frame, 0), 0xFFFFFFFFu);
    FrameSendMessage(frame, UI_CARDSELECT_MSG_DISABLE, 0, 0);
    EXPECT_EQ(UiCardSelectGetCaptionColor(frame, 0), 0xFFA0A0A0u);
    FrameSendMessage(frame, UI_CARDSELECT_MSG_ENABLE, 0, 0);
    EXPECT_EQ(UiCardSelectGetCaptionColor(frame, 0), 0xFFFFFFFFu);
    {
        AssertCapture cap;
        FrameSendMessage(frame, UI_CARDSELECT_MSG_SET_CAPTION + 0, (uintptr_t) nullptr, 0);
        EXPECT_TRUE(cap.saw("msg.index < m_cards.Count()"));
    }
}

TEST_F(QvUiCardSelect, PicturesOnTheScreen) {
    // Three rows: 2 cards of 4 visible, 5 of 4 and 10 of 8; the second
    // row's card 1 selected with its glow.
    const std::vector<uint32_t> colours = {0xFFE02020u, 0xFF20C020u, 0xFF2040E0u};
    unsigned rows[3] = {Carousel(4, {112, 520, 912, 760}), Carousel(4, {112, 270, 912, 510}),
                        Carousel(8, {112, 20, 912, 260})};
    const unsigned counts[3] = {2, 5, 10};
    for (unsigned r = 0; r < 3; ++r)
        AddCards(rows[r], counts[r], colours);
    FrameSendMessage(rows[1], UI_CARDSELECT_MSG_SET_SELECTED, 1, 0);
    for (unsigned i = 0; i < 90; ++i)
        Step();
    std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "carousel.bmp");
    // Row one's cards where the path puts them, in their own colours, and
    // the background between them.
    FramePointF p0 = CardPoint(rows[0], UiCardSelectGetPathPosition(rows[0], 0));
    FramePointF p1 = CardPoint(rows[0], UiCardSelectGetPathPosition(rows[0], 1));
    EXPECT_TRUE(CardColourNear(PixelAt(screen, p0.x, p0.y), colours[0])) << std::hex << PixelAt(screen, p0.x, p0.y);
    EXPECT_TRUE(CardColourNear(PixelAt(screen, p1.x, p1.y), colours[1])) << std::hex << PixelAt(screen, p1.x, p1.y);
    // The second point lies inside row one's frame, near its corner and away from both cards, so
    // it gives the background colour to compare with.
    EXPECT_EQ(PixelAt(screen, (p0.x + p1.x) / 2.0f, p0.y), PixelAt(screen, 120, 740));
    // With 8 visible the spacing is 1/7, so of ten cards card 0 sits at 0.5 - 4.5/7 = -0.143, off
    // the path. Card 1 falls on the very end at 0, which is why card 2, at 0.143, is the one
    // checked as visible.
    EXPECT_FALSE(UiCardSelectGetCardFlags(rows[2], 0) & UI_CARD_FLAG_VISIBLE);    // t < 0
    EXPECT_TRUE(UiCardSelectGetCardFlags(rows[2], 2) & UI_CARD_FLAG_VISIBLE);
}
