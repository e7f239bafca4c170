// Game progress bars: the fill edge and the segments of the fill strip
// (halves of the edge rounded away from zero), the stat bars' choice of
// fill, the smooth step, and on screen the four looks drawn from fixture
// art, the placeholder, rate arrows, an action skin cross-fade and a flash;
// the four bars are saved as game_bars.bmp.
//
// Fixture art: every fill look is solid in two shades, its own colour left
// of the edge column a and a dark shade from a on, so the picture shows
// which fill was chosen and where its edge lies.
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctlsend.h"
#include "qv/const/constcolor.h"
#include "qv/ui/uictlprogress.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "tests/engine/gr/grtextest.h"

namespace {

struct FillArt {
    unsigned id, w, h, a;
    uint32_t color;
};

uint32_t Dark(uint32_t c) {
    return 0xFF000000u | ((c >> 1) & 0x007F7F7Fu);
}

const FillArt FILLS[] = {
    {205419, 256, 16, 180, 0xFFE04040u},    // action skins 0-3
    {205420, 256, 16, 180, 0xFF40E040u},
    {205421, 256, 16, 180, 0xFF4040E0u},
    {205422, 256, 16, 180, 0xFFE0E040u},
    {205426, 16, 16, 5, 0xFF40E0E0u},       // stat fills 0-8
    {205427, 16, 16, 5, 0xFFE040E0u},
    {205428, 16, 16, 5, 0xFFE09040u},
    {205429, 16, 16, 5, 0xFF9040E0u},
    {205430, 16, 16, 5, 0xFF40E090u},
    {205431, 16, 16, 5, 0xFFE0A0A0u},
    {205432, 16, 16, 5, 0xFFA0E0A0u},
    {205433, 16, 16, 5, 0xFFA0A0E0u},
    {205434, 16, 16, 5, 0xFFC0C0C0u},
    {205435, 16, 16, 5, 0xFFE06060u},       // neutral team health, reddish
    {205436, 16, 16, 5, 0xFF60A0E0u},       // stat fill 9
    {198581, 16, 16, 6, 0xFFE0C080u},       // meter base and marker
    {198582, 16, 16, 6, 0xFFE0C080u},
};

class QvUiCtlProgress : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (const FillArt& art : FILLS) {
            std::vector<uint32_t> texels(art.w * art.h);
            for (unsigned y = 0; y < art.h; ++y)
                for (unsigned x = 0; x < art.w; ++x)
                    texels[y * art.w + x] = x < art.a ? art.color : Dark(art.color);
            WriteArt(art.id, art.w, art.h, texels);
        }
        // Frames and flags: a rim of 2 texels, clear inside; the flashes
        // solid.  Colours distinct from every fill.
        const struct {
            unsigned id, size;
            uint32_t color;
            bool rim;
        } frames[] = {
            {205423, 32, 0xFFFFFFFFu, false}, {205424, 32, 0xFF303030u, true}, {205425, 32, 0xFFFFFF80u, false},
            {205437, 32, 0xFF282828u, true},  {205438, 16, 0xFF383838u, true}, {205439, 16, 0xFF00FF00u, true},
            {205440, 16, 0xFF0000FFu, true},  {205441, 16, 0xFFFF0000u, true}, {198583, 16, 0xFF505050u, true},
        };
        for (auto& f : frames) {
            std::vector<uint32_t> texels(f.size * f.size, f.color);
            for (unsigned y = 2; f.rim && y < f.size - 2; ++y)
                for (unsigned x = 2; x < f.size - 2; ++x)
                    texels[y * f.size + x] = 0;
            WriteTga(f.id, f.size, f.size, texels);
        }
        // Rate arrows: two 10-wide arrows, left white, right yellow.
        std::vector<uint32_t> arrows(32 * 16, 0x00000000u);
        for (unsigned y = 0; y < 16; ++y)
            for (unsigned x = 0; x < 20; ++x)
                arrows[y * 32 + x] = x < 10 ? 0xFFFFFFFFu : 0xFFFFFF00u;
        WriteTga(31522, 32, 16, arrows);
    }
    // A top-down 32-bit TGA: art with a clear part.
    void WriteTga(unsigned id, unsigned w, unsigned h, const std::vector<uint32_t>& texels) {
        std::string tga(18, '\0');
        tga[2] = 2;
        tga[12] = (char)(w & 0xFF);
        tga[13] = (char)(w >> 8);
        tga[14] = (char)(h & 0xFF);
        tga[15] = (char)(h >> 8);
        tga[16] = 32;
        tga[17] = 0x28;
        for (uint32_t t : texels)
            for (unsigned c = 0; c < 4; ++c)
                tga += (char)(t >> (8 * c));
        HFile file = FileOpenDefaultArchive(id, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        FileWrite(file, tga.data(), (unsigned)tga.size());
        HandleClose(file);
    }
    void WriteArt(unsigned id, unsigned w, unsigned h, const std::vector<uint32_t>& texels) {
        std::string bmp = GrTestBmp(w, h, texels);
        HFile file = FileOpenDefaultArchive(id, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        FileWrite(file, bmp.data(), (unsigned)bmp.size());
        HandleClose(file);
    }
    unsigned Bar(const char* name, FRAMEPROC proc, FrameRectF rect, unsigned curr, unsigned max = 100,
                 unsigned styles = 0) {
        unsigned bar = Create(name, proc, rect, styles);
        CtlSetValue74(bar, max);
        CtlProgressSetCurr(bar, curr);
        return bar;
    }
    // Steps until the pixel at (x, y) is near color.
    bool WaitFor(float x, float y, uint32_t color) {
        return StepUntil([&] { return TestColourNear(PixelAt(Screen(), x, y), color, 24); }, 60);
    }
};

}  // namespace

TEST(QvUiCtlProgressFill, EdgeAndSegments) {
    const UiCtlProgressFillSource stat = {nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 16, 16, 5, 4};
    const UiCtlProgressFillSource action = {nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 256, 16, 180, 186};
    struct {
        const char* what;
        const UiCtlProgressFillSource* source;
        FrameRectF rect;
        unsigned curr, max;
        // texture start s (column 0 of the look) and the segments' x
        float s;
        unsigned count;
        float x[3][2];
    } cases[] = {
        // e = -1: p = round(0 + 0.5 x 101) = round(50.5) = 51; s = min(51, 50) - 5.
        {"half of 100 lands on .5", &stat, {0, 0, 100, 10}, 50, 100, 45, 3, {{0, 45}, {45, 61}, {61, 100}}},
        {"offset bar", &stat, {10, 0, 110, 10}, 50, 100, 55, 3, {{10, 55}, {55, 71}, {71, 110}}},
        {"empty", &stat, {0, 0, 100, 10}, 0, 100, -6, 2, {{0, 10}, {10, 100}}},
        {"max 0 is empty", &stat, {0, 0, 100, 10}, 5, 0, -6, 2, {{0, 10}, {10, 100}}},
        {"full", &stat, {0, 0, 100, 10}, 100, 100, 95, 2, {{0, 95}, {95, 100}}},
        {"past the maximum is full", &stat, {0, 0, 100, 10}, 300, 100, 95, 2, {{0, 95}, {95, 100}}},
        // e = 6: p = round(0.5 x 194) = 97; s = 97 - 180.
        {"action half", &action, {0, 0, 200, 16}, 1, 2, -83, 2, {{0, 173}, {173, 200}}},
        // x0 + f (...) = -100.5 + 0 goes to -101, away from zero.
        {"negative half", &stat, {-100.5f, 0, 0, 10}, 0, 100, -107, 2, {{-100.5f, -91}, {-91, 0}}},
    };
    for (auto& k : cases) {
        UiCtlProgressFillSegment seg[3];
        unsigned n = UiCtlProgressFillLayout(k.rect, *k.source, k.curr, k.max, seg);
        ASSERT_EQ(k.count, n) << k.what;
        for (unsigned i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(k.x[i][0], seg[i].x0) << k.what << " segment " << i;
            EXPECT_FLOAT_EQ(k.x[i][1], seg[i].x1) << k.what << " segment " << i;
        }
        // The visible texture part maps columns to u from s on.
        for (unsigned i = 0; i < n; ++i) {
            if (seg[i].u1 - seg[i].u0 > 1.5f / k.source->width) {
                EXPECT_NEAR((seg[i].x0 - k.s) / k.source->width, seg[i].u0, 1e-5f) << k.what;
                EXPECT_NEAR((seg[i].x1 - k.s) / k.source->width, seg[i].u1, 1e-5f) << k.what;
            }
        }
    }
}

TEST(QvUiCtlProgressFill, StatFillAndSmoothStep) {
    struct {
        unsigned skin, colorId, fill;
    } cases[] = {
        {0, COLOR_IDS, 0}, {6, COLOR_IDS, 6}, {7, COLOR_IDS, 8}, {8, COLOR_IDS, 9}, {9, COLOR_IDS, 18},
        {5, 3, 13},         // team health of colour 3
        {5, 0, 10},         // colour id 0 has a slot too (tinted as team 7)
        {5, 7, 17},
        {2, 3, 18},         // a colour id with another skin: placeholder
    };
    for (auto& k : cases)
        EXPECT_EQ(k.fill, UiCtlProgressStatFillIndex(k.skin, k.colorId)) << k.skin << " " << k.colorId;

    EXPECT_FLOAT_EQ(1.0f, UiCtlProgressSmooth(0.3f, 0.0f));
    EXPECT_FLOAT_EQ(0.0f, UiCtlProgressSmooth(0.2f, 0.2f));
    EXPECT_FLOAT_EQ(1.0f, UiCtlProgressSmooth(0.0f, 0.2f));
    EXPECT_FLOAT_EQ(0.5f, UiCtlProgressSmooth(0.1f, 0.2f));
}

// Four bars: an action bar with skin 1 at 40%, a meter with rate arrows, a
// thin bar and a stat bar without skin (the placeholder); a second stat bar
// with a team-coloured fill.
TEST_F(QvUiCtlProgress, FourLooksSavedAsGameBars) {
    unsigned action = Bar("action", UiCtlProgressActionProc, {100, 600, 400, 620}, 40);
    CtlSetValue82(action, 1);
    unsigned meter = Bar("meter", UiCtlProgressMeterProc, {100, 500, 400, 520}, 75);
    CtlSetValue82(meter, 3);
    unsigned thin = Bar("thin", UiCtlProgressThinProc, {100, 400, 400, 403}, 50);
    const uint32_t orange = 0xFFFF8000u;
    CtlSetValue81(thin, orange);
    unsigned placeholder = Bar("stat", UiCtlProgressStatProc, {100, 300, 400, 320}, 25);
    unsigned team = Bar("team", UiCtlProgressStatProc, {500, 300, 800, 320}, 60);
    CtlSetValue84(team, 5);
    FrameSendMessage(team, UI_CTL_PROGRESS_STAT_MSG_SET_COLOR_ID, 2, 0);
    unsigned vertical = Bar("vertical", UiCtlProgressStatProc, {500, 400, 520, 600}, 50);
    CtlSetValue84(vertical, 0);

    // Action bar: client rect is inset {4, 2, 4, 2}; the edge of 40% of a
    // 292-wide client lies near x 104 + 0.4 x 286 + 180 - 180.
    ASSERT_TRUE(WaitFor(120, 610, FILLS[1].color)) << "action skin 1 filled";
    std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "game_bars.bmp"));
    FrameRectF a = RectOf(action);
    EXPECT_TRUE(TestColourNear(PixelAt(screen, a.x1 - 30, 610), Dark(FILLS[1].color), 24)) << "action skin 1 empty";

    FrameRectF p = RectOf(placeholder);
    EXPECT_TRUE(TestColourNear(PixelAt(screen, p.x0 + 20, 310), 0xFFFF00FFu, 24)) << "placeholder filled";
    EXPECT_TRUE(TestColourNear(PixelAt(screen, p.x1 - 20, 310), 0xFF800080u, 24)) << "placeholder rest";

    // Team fill: the neutral art tinted, its filled and empty shades kept.
    FrameRectF t = RectOf(team);
    uint32_t teamFilled = PixelAt(screen, t.x0 + 20, 310);
    EXPECT_TRUE(TestColourNear(teamFilled, PixelAt(screen, t.x0 + 40, 310), 4));
    EXPECT_FALSE(TestColourNear(teamFilled, PixelAt(screen, t.x1 - 20, 310), 4)) << "filled and empty parts differ";
    EXPECT_FALSE(TestColourNear(teamFilled, 0xFFE06060u, 16)) << "tinted";

    // Thin bar: a black background with the orange foreground over half.
    FrameRectF th = RectOf(thin);
    EXPECT_TRUE(TestColourNear(PixelAt(screen, th.x0 + 20, 401.5f), orange, 24)) << "thin foreground";
    EXPECT_TRUE(TestColourNear(PixelAt(screen, th.x1 - 20, 401.5f), 0xFF000000u, 24)) << "thin background";

    // Vertical stat bar grows from the bottom.
    FrameRectF v = RectOf(vertical);
    EXPECT_TRUE(TestColourNear(PixelAt(screen, 510, v.y0 + 20), FILLS[4].color, 24)) << "vertical filled at the bottom";
    EXPECT_TRUE(TestColourNear(PixelAt(screen, 510, v.y1 - 20), Dark(FILLS[4].color), 24)) << "vertical empty at the top";

    // Meter: arrows right of the centre, yellow (the right-pointing image).
    FrameRectF m = RectOf(meter);
    bool arrow = false;
    for (float x = (m.x0 + m.x1) / 2; x < m.x1; x += 2)
        arrow = arrow || TestColourNear(PixelAt(screen, x, 510), 0xFFFFFF00u, 8);
    EXPECT_TRUE(arrow) << "rate arrows";

}

TEST_F(QvUiCtlProgress, ActionSkinsCrossFadeAndFlash) {
    unsigned bar = Bar("action", UiCtlProgressActionProc, {100, 600, 400, 620}, 100);
    CtlSetValue82(bar, 2);
    ASSERT_TRUE(WaitFor(200, 610, FILLS[2].color));

    // 2 -> 3: the old skin shows first and is gone after 0.3 s.
    CtlSetValue82(bar, 3);
    Step(16);
    EXPECT_TRUE(TestColourNear(PixelAt(Screen(), 200, 610), FILLS[2].color, 24)) << "old skin over the new one";
    for (int i = 0; i < 8; ++i)
        Step(50);
    EXPECT_TRUE(TestColourNear(PixelAt(Screen(), 200, 610), FILLS[3].color, 24)) << "new skin alone";

    // 3 -> 4: at once the placeholder.
    CtlSetValue82(bar, 4);
    EXPECT_TRUE(TestColourNear(PixelAt(Screen(), 200, 610), 0xFFFF00FFu, 24));

    // A flash is drawn over the bar and gone after 1.2 s.
    FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_FLASH0, 0, 0);
    for (int i = 0; i < 4; ++i)
        Step(50);
    EXPECT_TRUE(TestColourNear(PixelAt(Screen(), 200, 610), 0xFFFFFFFFu, 40)) << "full flash at 0.2 s";
    for (int i = 0; i < 24; ++i)
        Step(50);
    EXPECT_TRUE(TestColourNear(PixelAt(Screen(), 200, 610), 0xFFFF00FFu, 24)) << "flash gone";

    AssertCapture asserts;
    CtlSetValue82(bar, 5);
    EXPECT_TRUE(asserts.saw("skin <= UI_CTL_PROGRESS_ACTION_SKINS"));
}

// Stat bar flags put their art over the bar's rim; a dimmed bar draws every
// model at alpha 60.
TEST_F(QvUiCtlProgress, StatFlagsAndDimming) {
    unsigned bar = Bar("stat", UiCtlProgressStatProc, {100, 300, 400, 320}, 100);
    CtlSetValue84(bar, 0);
    unsigned dim = Bar("dim", UiCtlProgressStatProc, {500, 300, 800, 320}, 100, UI_CTL_PROGRESS_STAT_STYLE_DIMMED);
    CtlSetValue84(dim, 0);
    ASSERT_TRUE(WaitFor(200, 310, FILLS[4].color));
    struct {
        unsigned flag1, flag2;
        uint32_t rim;
    } cases[] = {
        {1, 0, 0xFF00FF00u},
        {0, 1, 0xFF0000FFu},
        {1, 1, 0xFFFF0000u},
    };
    for (auto& k : cases) {
        CtlSetValue80(bar, k.flag1);
        CtlSetValue83(bar, k.flag2);
        EXPECT_TRUE(WaitFor(200, 301, k.rim)) << k.flag1 << k.flag2;
    }
    CtlSetValue80(bar, 0);
    CtlSetValue83(bar, 0);
    EXPECT_TRUE(WaitFor(200, 301, 0xFF383838u)) << "no flag: the frame's own rim";

    uint32_t dimmed = PixelAt(Screen(), 600, 310);
    EXPECT_FALSE(TestColourNear(dimmed, FILLS[4].color, 40));
    EXPECT_FALSE(TestColourNear(dimmed, CLEAR, 8));
}
