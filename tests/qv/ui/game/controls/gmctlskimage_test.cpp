// Skill icon control on the real device: the border and colour by type,
// the requirement rules, the overlays' timelines and the idle overlay's
// truth table, the icon cache's references through controls, the loading
// indicator until the icon file arrives, and the drawn icons against a
// software evaluation of both material formulas ("skill_icons.bmp"), also
// on a device without pixel shaders (fixed-function technique).  The art
// (icons, a border atlas of distinct cell colours, the overlays) is
// written into the test archive; skill records are chosen from the
// generated table by their fields.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/framecontent.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/grdev.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmctlskimageeffect.h"
#include "qv/ui/game/controls/gmctltexcache.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "tests/engine/gr/dx9/dx9proxy.h"

namespace {

// ---- fixture art ----

// A 32-bit BMP with an alpha mask (56-byte info header, bit fields),
// ARGB texels, top row first.
std::string SkImgArgbBmp(unsigned w, unsigned h, const std::function<uint32_t(unsigned, unsigned)>& texel) {
    const unsigned header = 14 + 56;
    std::string f(header + 4 * w * h, '\0');
    auto put32 = [&](unsigned at, uint32_t v) {
        for (unsigned i = 0; i < 4; ++i)
            f[at + i] = (char)(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, (uint32_t)f.size());
    put32(10, header);
    put32(14, 56);
    put32(18, w);
    put32(22, h);
    f[26] = 1;
    f[28] = 32;
    put32(30, 3);                       // bit fields
    put32(34, 4 * w * h);
    put32(54, 0x00FF0000u);
    put32(58, 0x0000FF00u);
    put32(62, 0x000000FFu);
    put32(66, 0xFF000000u);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            put32(header + 4 * ((h - 1 - y) * w + x), texel(x, y));
    return f;
}

bool SkImgWrite(unsigned fileId, unsigned w, unsigned h, const std::function<uint32_t(unsigned, unsigned)>& texel) {
    const std::string bmp = SkImgArgbBmp(w, h, texel);
    HFile file = FileOpenDefaultArchive(fileId, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return false;
    FileWrite(file, bmp.data(), (unsigned)bmp.size());
    HandleClose(file);
    return true;
}

// Border atlas: 4 x 3 cells of 56 texels from (0, 0), each a colour of
// its own, opaque on a rim of 8 texels and at alpha 0x40 inside.
const unsigned SKIMG_RIM = 8;
const uint32_t SKIMG_INNER_ALPHA = 0x40;

uint32_t SkImgCellColour(unsigned cx, unsigned cy) {
    static const uint32_t colours[3][4] = {
        {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u},
        {0xFF00FFu, 0x00FFFFu, 0x840000u, 0x008200u},
        {0x000084u, 0x848200u, 0x840084u, 0x008284u},
    };
    return colours[cy][cx];
}

uint32_t SkImgAtlasTexel(unsigned x, unsigned y) {
    const unsigned cx = x / 56, cy = y / 56;
    if (cx > 3 || cy > 2)
        return 0;
    const unsigned ix = x % 56, iy = y % 56;
    const bool rim = ix < SKIMG_RIM || iy < SKIMG_RIM || ix >= 56 - SKIMG_RIM || iy >= 56 - SKIMG_RIM;
    return ((rim ? 0xFFu : SKIMG_INNER_ALPHA) << 24) | SkImgCellColour(cx, cy);
}

// The cell of each geoset, as the border table places it.
const unsigned SKIMG_CELLS[12][2] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2},
                                     {2, 0}, {3, 0}, {0, 0}, {1, 0}, {2, 2}, {3, 2}};

// Icon colours exactly representable in 5-6-5, so that a DXT1 copy keeps them.
const uint32_t SKIMG_ICON_COLOURS[4] = {0xFF8482u, 0x00FF84u, 0x8400FFu, 0xFFFFFFu};
const uint32_t SKIMG_ICON_ALPHA = 0xC0;

// ---- skill choice ----

unsigned SkImgFind(const std::function<bool(const ConstSkill&)>& property) {
    for (unsigned id = 1; id < 3400; ++id)
        if (property(*ConstSkillGet(id)))
            return id;
    return 0;
}

struct SkImgChildProbe {
    unsigned id;
    bool shown;
};

class QvUiSkillImage : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        m_observerFlags = MissionCliGetContext()->playerFlags;
        MissionCliGetContext()->playerFlags &= ~0x10u;
        ASSERT_TRUE(SkImgWrite(265492, 256, 256, SkImgAtlasTexel));
        ASSERT_TRUE(SkImgWrite(265559, 64, 64, [](unsigned, unsigned) { return 0xFF808080u; }));
        // Overlay art: each file one colour of its own, opaque.
        const struct {
            unsigned id, w, h;
            uint32_t colour;
        } overlays[] = {
            {157942, 64, 64, 0xFFF0F0F0u}, {143772, 256, 256, 0xFFFF8000u}, {265557, 64, 64, 0xFF00FF00u},
            {143032, 128, 128, 0xFFFFFF00u}, {257172, 64, 64, 0xFF0080FFu}, {144753, 64, 64, 0xFFFF00FFu},
            {143774, 256, 256, 0xFF80FF80u}, {143776, 64, 64, 0xFF8080FFu}, {164476, 128, 64, 0xFF00FFFFu},
            {164477, 128, 64, 0xFFFF0080u}, {158160, 128, 128, 0xFFFFFFFFu}, {158162, 64, 64, 0x80FF0000u},
            {265562, 64, 64, 0xFF404040u}, {122685, 64, 64, 0xFFFFFFFFu},
        };
        for (const auto& o : overlays)
            ASSERT_TRUE(SkImgWrite(o.id, o.w, o.h, [&](unsigned, unsigned) { return o.colour; }));
    }
    void TearDown() override {
        MissionCliGetContext()->playerFlags = m_observerFlags;
        ScreenTest::TearDown();
    }
    // A skill's icon in the archive: one colour, alpha 0xC0.
    void WriteIcon(unsigned skill, uint32_t rgb) {
        ASSERT_TRUE(SkImgWrite(UiSkillGetArtFileId(skill), 64, 64,
                               [&](unsigned, unsigned) { return (SKIMG_ICON_ALPHA << 24) | rgb; }));
    }
    unsigned Icon(FrameRectF rect, unsigned skill, unsigned styles = GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME) {
        unsigned frame = Create("icon", SkillImageProc, rect, styles);
        if (frame && skill)
            FrameSendMessage(frame, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, skill, 0);
        return frame;
    }
    static SkImgChildProbe Child(unsigned frame, unsigned child) {
        const unsigned id = FrameGetChild(frame, child);
        return {id, id && FrameIsShown(id)};
    }
    static bool Has(unsigned frame, unsigned child) { return FrameGetChild(frame, child) != 0; }

    uint32_t m_observerFlags = 0;
};

// ---- software evaluation of the two formulas ----

struct SkImgRgb {
    float r, g, b;
};

SkImgRgb SkImgUnpack(uint32_t c) {
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f};
}

// rgb = border.rgb border.a + icon' (1 - border.a), icon' the premultiplied
// icon colour, desaturated: 0.25 c + 0.75 L first.
SkImgRgb SkImgShaderFormula(uint32_t icon, float iconAlpha, uint32_t border, float borderAlpha, bool desaturated) {
    SkImgRgb c = SkImgUnpack(icon);
    c = {c.r * iconAlpha, c.g * iconAlpha, c.b * iconAlpha};
    if (desaturated) {
        const float l = 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b;
        c = {0.25f * c.r + 0.75f * l, 0.25f * c.g + 0.75f * l, 0.25f * c.b + 0.75f * l};
    }
    const SkImgRgb b = SkImgUnpack(border);
    return {b.r * borderAlpha + c.r * (1 - borderAlpha), b.g * borderAlpha + c.g * (1 - borderAlpha),
            b.b * borderAlpha + c.b * (1 - borderAlpha)};
}

::testing::AssertionResult SkImgPixelNear(uint32_t pixel, SkImgRgb want, int tolerance = 3) {
    const int got[3] = {(int)((pixel >> 16) & 0xFF), (int)((pixel >> 8) & 0xFF), (int)(pixel & 0xFF)};
    const int exp[3] = {(int)lroundf(want.r * 255), (int)lroundf(want.g * 255), (int)lroundf(want.b * 255)};
    for (int i = 0; i < 3; ++i)
        if (abs(got[i] - exp[i]) > tolerance) {
            char text[96];
            snprintf(text, sizeof(text), "pixel %06X, expected %02X%02X%02X", pixel & 0xFFFFFF, exp[0], exp[1],
                     exp[2]);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

// Whether the icon cache converts what it loads (the control's rule).
bool SkImgCacheConverts() {
    const unsigned caps = GrDeviceGetMetric(nullptr, 19);
    return !(caps & 0x8000) || (caps & 0x200);
}

}  // namespace

// ---- rules ----

TEST_F(QvUiSkillImage, BorderAndColourByTypeEliteAndProfession) {
    auto find = [](unsigned type, bool elite, int profession) {
        return SkImgFind([&](const ConstSkill& s) {
            return s.type == type && ((s.flags & SKILL_FLAG_ELITE) != 0) == elite &&
                   (profession < 0 ? s.profession != 10 : s.profession == (unsigned)profession);
        });
    };
    const unsigned T = GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME;
    const struct {
        unsigned skill, styles, geoset;
        uint32_t colour;
    } cases[] = {
        {0, T, 8, 0xFFFFFFFFu},
        {find(8, false, -1), T, 0, 0xFFDFB13Eu},
        {find(8, true, -1), T, 1, 0xFFDFB13Eu},
        {find(6, false, -1), T, 2, 0xFFA8D438u},
        {find(6, true, -1), T, 3, 0xFFA8D438u},
        {find(4, false, -1), T, 4, 0xFFE93DB5u},
        {find(4, true, -1), T, 5, 0xFFE93DB5u},
        {find(2, false, -1), T, 6, 0xFF4E9C49u},
        {find(2, true, -1), T, 7, 0xFF4E9C49u},
        {find(8, false, -1), 0, 8, 0xFFC3C1BBu},
        {find(8, true, -1), 0, 9, 0xFFC3C1BBu},
        {find(6, false, 10), T, 10, 0xFFBE9F49u},
        {find(6, true, 10), T, 11, 0xFFBE9F49u},
    };
    for (const auto& k : cases) {
        if (k.colour != 0xFFFFFFFFu) {
            ASSERT_NE(k.skill, 0u) << "no skill for geoset " << k.geoset;
        }
        EXPECT_EQ(SkillImageGetGeoset(k.skill, k.styles), k.geoset) << k.skill;
        EXPECT_EQ(SkillImageGetTypeColor(k.skill, k.styles), k.colour) << k.skill;
    }
}

TEST_F(QvUiSkillImage, RequirementRules) {
    // Provided link by type (the generated table has no combo bytes).
    const struct {
        unsigned type, link;
    } provided[] = {{4, 4}, {6, 3}, {25, 5}, {2, 6}};
    for (const auto& k : provided) {
        const unsigned skill = SkImgFind([&](const ConstSkill& s) { return s.type == k.type && !s.dataBytes[0]; });
        ASSERT_NE(skill, 0u);
        EXPECT_EQ(SkillImageGetProvidedLink(skill), k.link) << k.type;
    }
    EXPECT_EQ(SkillImageGetProvidedLink(0), 6u);
    // Required link: the first required bit in the order 2, 4, 1, 8, 16.
    const struct {
        uint32_t required, satisfied;
        unsigned link;
        bool failed;
    } target[] = {
        {0x2, 0, 1, true}, {0x4, 0, 2, true}, {0x1, 0x1, 0, false}, {0x8, 0, 3, true}, {0x10, 0x10, 4, false},
        {0x1F, 0x1F, 1, false}, {0x5, 0x4, 2, true}, {0x9, 0x1, 0, true}, {0, 0, 6, false},
    };
    for (const auto& k : target) {
        bool failed = !k.failed;
        EXPECT_EQ(SkillImageRequiredLink(k.required, k.satisfied, &failed), k.link) << k.required;
        EXPECT_EQ(failed, k.failed) << k.required;
    }
    // Weapon type of a mask.
    const struct {
        uint32_t mask;
        unsigned type;
    } weapons[] = {{0xB9, 4}, {0xFF, 4}, {0x46, 5}, {0x4E, 5}, {0x1, 0}, {0x2, 1}, {0x8, 2}, {0x10, 3},
                   {0x20, 6}, {0x40, 7}, {0x80, 8}, {0x4, 9}, {0x0A, 1}, {0x60, 6}};
    for (const auto& k : weapons)
        EXPECT_EQ(SkillImageWeaponType(k.mask), k.type) << k.mask;
    // Weapon bit of the equipped item's type.
    const struct {
        unsigned itemType;
        uint32_t bit;
    } items[] = {{2, 0x1}, {5, 0x2}, {15, 0x10}, {22, 0x4}, {26, 0x4}, {27, 0x80},
                 {32, 0x8}, {35, 0x20}, {36, 0x40}, {0, 0}, {24, 0}};
    for (const auto& k : items)
        EXPECT_EQ(SkillImageWeaponBitOfItemType(k.itemType), k.bit) << k.itemType;
}

TEST_F(QvUiSkillImage, KeyImagesBlinkAndDurationTimelines) {
    const struct {
        unsigned key;
        int image;
    } keys[] = {{49, 0}, {57, 8}, {96, 0}, {104, 8}, {48, 9}, {95, 9}, {32, 10}, {43, 21}, {22, -1},
                {44, -1}, {58, -1}, {116, -1}};
    for (const auto& k : keys)
        EXPECT_EQ(SkillOverlayKeyImage(k.key), k.image) << k.key;

    // A 10 s blink timer on a 1/60 s tick: steady until 4 s remain (6 s),
    // then blinking with intervals from 1/3 s down to 1/16 s, then empty.
    SkillOverlayBlink blink;
    SkillOverlayBlinkStart(&blink, 10.0f);
    const float dt = 1.0f / 60.0f;
    float t = 0.0f, firstToggle = -1.0f, lastToggle = 0.0f;
    float longest = 0.0f, shortest = 100.0f, previousGap = 100.0f;
    bool monotonic = true, blankedAtEnd = false;
    for (int i = 0; i < 11 * 60; ++i) {
        const bool before = blink.blanked;
        SkillOverlayBlinkStep(&blink, dt);
        t += dt;
        if (blink.timer <= 0.0f) {
            blankedAtEnd = blink.blanked;
            break;
        }
        if (blink.blanked != before) {
            if (firstToggle < 0) {
                firstToggle = t;
            } else {
                const float gap = t - lastToggle;
                longest = gap > longest ? gap : longest;
                shortest = gap < shortest ? gap : shortest;
                monotonic = monotonic && gap <= previousGap + dt;
                previousGap = gap;
            }
            lastToggle = t;
        }
    }
    EXPECT_NEAR(firstToggle, 6.0f, 2 * dt);
    EXPECT_NEAR(longest, 1.0f / 3.0f, 2 * dt);
    EXPECT_NEAR(shortest, 1.0f / 16.0f, 2 * dt);
    EXPECT_TRUE(monotonic);
    EXPECT_TRUE(blankedAtEnd);
    EXPECT_NEAR(t, 10.0f, 2 * dt);
    // A timer of 0 or less: no blinking, the fill keeps its fraction.
    SkillOverlayBlinkStart(&blink, -2.0f);
    EXPECT_EQ(blink.timer, 0.0f);
    EXPECT_FALSE(SkillOverlayBlinkStep(&blink, 1.0f));
    EXPECT_FALSE(blink.blanked);

    // Duration bar targets on a range of 10000.
    const struct {
        float remaining, total;
        bool running;
        unsigned value;
        float rate;
    } bars[] = {
        {5.0f, 10.0f, true, 5000, -1000.0f},
        {INFINITY, 10.0f, true, 10000, 0.0f},
        {3.0f, 0.0f, false, 0, 0.0f},          // total 0: empty and still
        {20.0f, 10.0f, true, 10000, -1000.0f}, // never past the range
        {NAN, 10.0f, false, 0, 0.0f},
        {2.0f, NAN, false, 0, 0.0f},
    };
    for (const auto& k : bars) {
        unsigned value = 99;
        float rate = 99.0f;
        EXPECT_EQ(SkillOverlayDurationTarget(k.remaining, k.total, 10000, &value, &rate), k.running) << k.remaining;
        EXPECT_EQ(value, k.value) << k.remaining;
        EXPECT_FLOAT_EQ(rate, k.rate) << k.remaining;
    }
}

// ---- messages and the idle overlay ----

TEST_F(QvUiSkillImage, MessagesAndTheIdleOverlay) {
    const unsigned skill = SkImgFind([](const ConstSkill& s) { return s.type == 2 && !s.data3; });
    ASSERT_NE(skill, 0u);
    WriteIcon(skill, SKIMG_ICON_COLOURS[0]);
    const unsigned icon = Icon({100, 100, 156, 156}, skill);
    ASSERT_NE(icon, 0u);
    Step();
    EXPECT_FALSE(Has(icon, 11));
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_IDLE_OVERLAY, 1, 0);
    EXPECT_TRUE(Has(icon, 11));

    // Truth table of the state overlays: tint (4) > clock (12) > animation
    // (9) > adrenaline (1); the idle overlay only when none is shown.
    const GmCtlSkillImageTime recharge = {5.0f, 10.0f};
    const GmCtlSkillImageAdrenaline half = {1, 2};
    for (unsigned mask = 0; mask < 16; ++mask) {
        const bool tint = mask & 1, clock = mask & 2, animated = mask & 4, adrenaline = mask & 8;
        FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SHOW_TINT, tint, 0);
        FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, clock ? (uintptr_t)&recharge : 0, 0);
        FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SHOW_ANIMATED, animated, 0);
        FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE, adrenaline ? (uintptr_t)&half : 0, 0);
        EXPECT_EQ(Child(icon, 4).shown, tint) << mask;
        EXPECT_EQ(Child(icon, 12).shown, clock && !tint) << mask;
        EXPECT_EQ(Child(icon, 9).shown, animated && !tint && !clock) << mask;
        EXPECT_EQ(Child(icon, 1).shown, adrenaline && !tint && !animated) << mask;
        EXPECT_EQ(Has(icon, 11), mask == 0) << mask;
    }
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SHOW_TINT, 0, 0);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, 0, 0);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SHOW_ANIMATED, 0, 0);
    EXPECT_TRUE(Has(icon, 1));
    // Charge at or above the need, or a null pointer, removes the fill.
    const GmCtlSkillImageAdrenaline full = {3, 3};
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE, (uintptr_t)&full, 0);
    EXPECT_FALSE(Has(icon, 1));
    EXPECT_TRUE(Has(icon, 11));
    // The blink timer is ignored without the fill.
    const float seconds = 3.0f;
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE_TIMER, (uintptr_t)&seconds, 0);
    EXPECT_FALSE(Has(icon, 1));

    // Durations and recharges of 0 or less remove their overlays.
    const GmCtlSkillImageTime running = {2.0f, 4.0f}, none = {0.0f, 4.0f}, negative = {-1.0f, 4.0f};
    for (unsigned msg : {GM_CTL_SKILL_IMAGE_MSG_SET_DURATION, GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE}) {
        const unsigned child = msg == GM_CTL_SKILL_IMAGE_MSG_SET_DURATION ? 3 : 12;
        for (const GmCtlSkillImageTime* off : {&none, &negative, (const GmCtlSkillImageTime*)nullptr}) {
            FrameSendMessage(icon, msg, (uintptr_t)&running, 0);
            EXPECT_TRUE(Has(icon, child)) << msg;
            FrameSendMessage(icon, msg, (uintptr_t)off, 0);
            EXPECT_FALSE(Has(icon, child)) << msg;
        }
    }
    // Key label: 117 removes it.
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_KEY, 49, 0);
    EXPECT_TRUE(Has(icon, 6));
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_KEY, 117, 0);
    EXPECT_FALSE(Has(icon, 6));
    // Boolean overlays by message and child.
    const struct {
        unsigned msg, child;
    } plain[] = {{75, 0}, {79, 5}, {81, 8}, {83, 10}, {85, 14}};
    for (const auto& k : plain) {
        FrameSendMessage(icon, k.msg, 1, 0);
        EXPECT_TRUE(Has(icon, k.child)) << k.msg;
        FrameSendMessage(icon, k.msg, 0, 0);
        EXPECT_FALSE(Has(icon, k.child)) << k.msg;
    }
    // Children take no mouse.
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SHOW_TINT, 1, 0);
    EXPECT_EQ(FrameSetMouseFlags(FrameGetChild(icon, 4), 0, 0), 0u);
    FrameDestroy(icon);
}

TEST_F(QvUiSkillImage, RechargeClockRunsOutAndIdleReturns) {
    const unsigned skill = SkImgFind([](const ConstSkill& s) { return s.type == 2 && !s.data3; });
    WriteIcon(skill, SKIMG_ICON_COLOURS[1]);
    const unsigned icon = Icon({100, 100, 156, 156}, skill);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_IDLE_OVERLAY, 1, 0);
    // Remaining above the total starts the clock at elapsed 0.
    const GmCtlSkillImageTime recharge = {1.5f, 1.0f};
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, (uintptr_t)&recharge, 0);
    EXPECT_TRUE(Has(icon, 12));
    EXPECT_FALSE(Has(icon, 11));
    for (int i = 0; i < 5; ++i)
        Step(100);
    EXPECT_TRUE(Has(icon, 12));
    EXPECT_TRUE(StepUntil([&] { return !Has(icon, 12); }, 20, 100));
    EXPECT_TRUE(Has(icon, 11));
    FrameDestroy(icon);
}

TEST_F(QvUiSkillImage, SameValuesAgainChangeNothingAndBadSkillsShowNone) {
    const unsigned skill = SkImgFind([](const ConstSkill& s) { return s.type == 2 && !s.data3; });
    WriteIcon(skill, SKIMG_ICON_COLOURS[2]);
    const unsigned icon = Icon({100, 100, 156, 156}, skill);
    Screen();
    // Setting the same skill, desaturation or idle flag again leaves the
    // content alone.
    const unsigned fileId = UiSkillGetArtFileId(skill);
    EXPECT_EQ(TextureCacheGetReferenceCount(SkillImageGetCache(), fileId), 1u);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, skill, 0);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED, 0, 0);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_IDLE_OVERLAY, 0, 0);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_AGENT, 0, 0);
    EXPECT_EQ(TextureCacheGetReferenceCount(SkillImageGetCache(), fileId), 1u);
    GmCtlSkillImageModel model = {};
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_GET_MODEL, 0, (uintptr_t)&model);
    ASSERT_NE(model.model, nullptr);
    EXPECT_EQ(model.u1, 1.0f);
    HandleClose(model.model);
    // Ids of 3433 and more (server records) show no skill: the icon's
    // reference goes, the empty icon stays drawable.
    for (uint32_t bad : {3433u, 3434u, 0xFFFFFFFFu}) {
        FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, skill, 0);
        FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, bad, 0);
        EXPECT_EQ(TextureCacheGetReferenceCount(SkillImageGetCache(), fileId), 0u) << bad;
        model = {};
        FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_GET_MODEL, 0, (uintptr_t)&model);
        EXPECT_NE(model.model, nullptr) << bad;
        if (model.model)
            HandleClose(model.model);
    }
    FrameDestroy(icon);
}

TEST_F(QvUiSkillImage, CacheReferencesThroughControlsPreloadAndTrim) {
    const unsigned a = SkImgFind([](const ConstSkill& s) { return s.type == 2; });
    const unsigned b = SkImgFind([](const ConstSkill& s) { return s.type == 3; });
    const unsigned fa = UiSkillGetArtFileId(a), fb = UiSkillGetArtFileId(b);
    const unsigned one = Icon({100, 100, 156, 156}, a);
    const unsigned two = Icon({200, 100, 256, 156}, a);
    UiTextureCache* cache = SkillImageGetCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(TextureCacheGetReferenceCount(cache, fa), 2u);
    FrameSendMessage(two, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, b, 0);
    EXPECT_EQ(TextureCacheGetReferenceCount(cache, fa), 1u);
    EXPECT_EQ(TextureCacheGetReferenceCount(cache, fb), 1u);
    FrameDestroy(one);
    FrameDestroy(two);
    EXPECT_EQ(TextureCacheGetReferenceCount(cache, fa), 0u);
    // Preload keeps the caller's order behind what is cached; a trim to
    // 100 keeps them all while fewer than 100 are cached.
    const uint32_t ids[3] = {0x7000, 0x7002, 0x7001};
    SkillImagePreload(3, ids);
    std::vector<unsigned> order(TextureCacheGetCount(cache));
    TextureCacheGetOrder(cache, order.data(), (unsigned)order.size());
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<unsigned>(order.end() - 3, order.end()), (std::vector<unsigned>{0x7000, 0x7002, 0x7001}));
    SkillImageTrimCache();
    EXPECT_EQ(TextureCacheGetCount(cache), (unsigned)order.size());
    for (uint32_t id = 0x7100; id < 0x7100 + 120; ++id)
        SkillImagePreload(1, &id);
    SkillImageTrimCache();
    EXPECT_EQ(TextureCacheGetCount(cache), 100u);
    // The oldest went first: the first preloads are gone, the last stay.
    EXPECT_EQ(TextureCacheGetReferenceCount(cache, 0x7000), ~0u);
    EXPECT_EQ(TextureCacheGetReferenceCount(cache, 0x7100 + 119), 0u);
    // The empty icon, held by the class, survives every trim.
    EXPECT_EQ(TextureCacheGetReferenceCount(cache, 265559), 1u);
}

TEST_F(QvUiSkillImage, LoadingIndicatorUntilTheIconArrives) {
    const unsigned skill = SkImgFind([](const ConstSkill& s) { return s.type == 5; });
    ASSERT_NE(skill, 0u);
    ASSERT_FALSE(ArchiveFileExists(nullptr, UiSkillGetArtFileId(skill), 0));
    const unsigned icon = Icon({100, 100, 156, 156}, skill);
    Step();
    Step();
    ASSERT_TRUE(Has(icon, 7));
    // Polled every second while the file is missing.
    for (int i = 0; i < 10; ++i)
        Step(250);
    EXPECT_TRUE(Has(icon, 7));
    EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(icon, 7)), 1.0f);
    // The file arrives: the next poll starts the fade, and the indicator
    // is transparent 1.5 s later.
    WriteIcon(skill, SKIMG_ICON_COLOURS[3]);
    ASSERT_TRUE(ArchiveFileExists(nullptr, UiSkillGetArtFileId(skill), 0));
    auto opacity = [&] {
        const unsigned child = FrameGetChild(icon, 7);
        return child && !FrameIsDestroying(child) ? FrameGetOpacity(child) : 0.0f;
    };
    ASSERT_TRUE(StepUntil([&] { return opacity() < 1.0f; }, 100, 50));
    unsigned ms = 0;
    while (ms < 3000 && opacity() > 0.0f) {
        Step(50);
        ms += 50;
    }
    EXPECT_GE(ms, 1300u);
    EXPECT_LE(ms, 1700u);
    FrameDestroy(icon);
}

TEST_F(QvUiSkillImage, RequirementMarksAndTheFailedCover) {
    // A weapon-requiring skill: the agent holds nothing in slot 0 (no item
    // inventory yet), so the check fails.
    const unsigned skill = SkImgFind([](const ConstSkill& s) {
        return s.type == 2 && s.data3 == 0x10 && !s.dataBytes[0] && !(s.flagWords[0] & 0x1F);
    });
    ASSERT_NE(skill, 0u);
    WriteIcon(skill, SKIMG_ICON_COLOURS[0]);
    const unsigned warn = Icon({100, 100, 156, 156}, skill,
                               GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME | GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS);
    FrameSendMessage(warn, GM_CTL_SKILL_IMAGE_MSG_SET_IDLE_OVERLAY, 1, 0);
    EXPECT_FALSE(Has(warn, 13));                   // no agent: nothing checked
    EXPECT_TRUE(Has(warn, 11));
    FrameSendMessage(warn, GM_CTL_SKILL_IMAGE_MSG_SET_AGENT, 5, 0);
    ASSERT_TRUE(Has(warn, 13));
    uint32_t failed = 0;
    FrameSendMessage(FrameGetChild(warn, 13), SKILL_OVERLAY_MSG_GET_FAILED, 0, (uintptr_t)&failed);
    EXPECT_EQ(failed, 1u);
    EXPECT_FALSE(Has(warn, 11));                   // a failed requirement is a state
    // An observer's weapon is not checked.
    MissionCliGetContext()->playerFlags |= 0x10u;
    FrameBroadcastMessage(0x10000020, 0, 0);
    EXPECT_FALSE(Has(warn, 13));
    EXPECT_TRUE(Has(warn, 11));
    MissionCliGetContext()->playerFlags &= ~0x10u;
    FrameBroadcastMessage(0x1000000A, 0, 0);
    EXPECT_TRUE(Has(warn, 13));
    // Without style 0x2000 neither the failure nor the weapon mark shows.
    const unsigned plain = Icon({200, 100, 256, 156}, skill);
    FrameSendMessage(plain, GM_CTL_SKILL_IMAGE_MSG_SET_AGENT, 5, 0);
    EXPECT_FALSE(Has(plain, 13));
    // A skill of type 4 provides link 4 whatever the style.
    const unsigned linked = SkImgFind([](const ConstSkill& s) { return s.type == 4 && !s.data3; });
    FrameSendMessage(plain, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, linked, 0);
    ASSERT_TRUE(Has(plain, 13));
    failed = 1;
    FrameSendMessage(FrameGetChild(plain, 13), SKILL_OVERLAY_MSG_GET_FAILED, 0, (uintptr_t)&failed);
    EXPECT_EQ(failed, 0u);
    FrameSendMessage(plain, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, 0, 0);
    EXPECT_FALSE(Has(plain, 13));
    FrameDestroy(warn);
    FrameDestroy(plain);
}

// ---- pictures ----

namespace {

struct SkImgShown {
    unsigned frame;
    unsigned geoset;
    uint32_t icon;
    bool desaturated;
};

}  // namespace

TEST_F(QvUiSkillImage, IconsOnTheDeviceMatchBothFormulas) {
    const unsigned T = GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME;
    struct Row {
        unsigned type;
        bool elite;
        int profession;
        unsigned styles;
    };
    // One icon per border cell.
    const Row rows[12] = {{8, false, -1, T}, {8, true, -1, T}, {6, false, -1, T}, {6, true, -1, T},
                          {4, false, -1, T}, {4, true, -1, T}, {2, false, -1, T}, {2, true, -1, T},
                          {8, false, -1, 0}, {8, true, -1, 0}, {6, false, 10, T}, {6, true, 10, T}};
    std::vector<SkImgShown> shown;
    const float size = 56.0f;
    for (unsigned i = 0; i < 12; ++i) {
        const Row& r = rows[i];
        const unsigned skill = SkImgFind([&](const ConstSkill& s) {
            return s.type == r.type && ((s.flags & SKILL_FLAG_ELITE) != 0) == r.elite &&
                   (r.profession < 0 ? s.profession != 10 : s.profession == (unsigned)r.profession);
        });
        ASSERT_NE(skill, 0u) << i;
        const uint32_t colour = SKIMG_ICON_COLOURS[i % 4];
        WriteIcon(skill, colour);
        const float x = 40.0f + i * 80.0f, y = 600.0f;
        const unsigned frame = Icon({x, y, x + size, y + size}, skill, r.styles);
        shown.push_back({frame, i, colour, false});
        // The same desaturated below it.
        const unsigned grey = Icon({x, y - 80, x + size, y - 80 + size}, skill, r.styles);
        FrameSendMessage(grey, GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED, 1, 0);
        shown.push_back({grey, i, colour, true});
    }
    // A row of overlays: adrenaline, key label, requirement marks, the
    // failed cover, the tint, the recharge clock.
    const unsigned any = SkImgFind([](const ConstSkill& s) { return s.type == 3; });
    const unsigned weapon = SkImgFind([](const ConstSkill& s) { return s.type == 2 && s.data3 == 0x10; });
    const unsigned provides = SkImgFind([](const ConstSkill& s) { return s.type == 25; });
    WriteIcon(any, SKIMG_ICON_COLOURS[0]);
    WriteIcon(weapon, SKIMG_ICON_COLOURS[1]);
    WriteIcon(provides, SKIMG_ICON_COLOURS[2]);
    const unsigned adrenaline = Icon({40, 360, 96, 416}, any);
    const GmCtlSkillImageAdrenaline half = {1, 2};
    FrameSendMessage(adrenaline, GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE, (uintptr_t)&half, 0);
    const unsigned key = Icon({120, 360, 176, 416}, any);
    FrameSendMessage(key, GM_CTL_SKILL_IMAGE_MSG_SET_KEY, 49, 0);
    const unsigned marks = Icon({200, 360, 256, 416}, provides);
    const unsigned failed = Icon({280, 360, 336, 416}, weapon, T | GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS);
    FrameSendMessage(failed, GM_CTL_SKILL_IMAGE_MSG_SET_AGENT, 5, 0);
    const unsigned tint = Icon({360, 360, 416, 416}, any);
    FrameSendMessage(tint, GM_CTL_SKILL_IMAGE_MSG_SHOW_TINT, 1, 0);

    for (int i = 0; i < 30; ++i)
        Step(50);
    std::vector<uint32_t> screen = Screen();
    ASSERT_TRUE(StepUntil([&] {
        screen = Screen();
        // Drawn once the icon of the first control shows (not the clear colour).
        return (PixelAt(screen, 40 + 28, 600 + 28) & 0xFFFFFF) != (CLEAR & 0xFFFFFF);
    }, 100, 50));
    SaveScreen(screen, "skill_icons.bmp");

    unsigned plainBytes = 0, greyBytes = 0;
    ASSERT_NE(SkillImageGetMaterialFile(false, &plainBytes), nullptr);
    ASSERT_NE(SkillImageGetMaterialFile(true, &greyBytes), nullptr);
    RecordProperty("material_bytes", std::to_string(plainBytes) + " " + std::to_string(greyBytes));
    printf("icon material files: %u and %u bytes\n", plainBytes, greyBytes);
    const bool converts = SkImgCacheConverts();
    const float iconAlpha = converts ? 1.0f : SKIMG_ICON_ALPHA / 255.0f;
    for (const SkImgShown& s : shown) {
        // Inside the rim, clear of the provided-link mark (upper right).
        const FramePointF c = {CentreOf(s.frame).x - 8, CentreOf(s.frame).y - 8};
        const uint32_t border = SkImgCellColour(SKIMG_CELLS[s.geoset][0], SKIMG_CELLS[s.geoset][1]);
        // The centre: the cell's inner alpha over the icon.
        EXPECT_TRUE(SkImgPixelNear(PixelAt(screen, c.x, c.y),
                                   SkImgShaderFormula(s.icon, iconAlpha, border, SKIMG_INNER_ALPHA / 255.0f,
                                                      s.desaturated)))
            << "geoset " << s.geoset << (s.desaturated ? " desaturated" : "");
        // Near the edge: the opaque rim, the border colour alone.
        EXPECT_TRUE(SkImgPixelNear(PixelAt(screen, c.x - 17, c.y), SkImgUnpack(border), 6)) << s.geoset;
    }
    // The overlays drew over their icons.
    const uint32_t plainCentre = PixelAt(screen, CentreOf(shown[12].frame).x, CentreOf(shown[12].frame).y);
    EXPECT_NE(PixelAt(screen, CentreOf(tint).x, CentreOf(tint).y), plainCentre);
    EXPECT_NE(PixelAt(screen, 176 - 4, 364), PixelAt(screen, 96 - 4, 364)) << "key label in the corner";
    EXPECT_TRUE(Has(marks, 13));
    EXPECT_TRUE(Has(failed, 13));
}

// The idle overlay modulates the icon (twice the product) with its art.
// Without the art (not yet downloaded, or not in the data at all) it draws
// nothing: the icon shows as it is rather than as a black square.  Once
// the art arrives, the overlay shows over the icon.
TEST_F(QvUiSkillImage, IdleOverlayWithoutItsArtLeavesTheIcon) {
    const unsigned skill = SkImgFind([](const ConstSkill& s) {
        return s.type == 2 && !(s.flags & SKILL_FLAG_ELITE) && s.profession != 10 && !s.data3;
    });
    ASSERT_NE(skill, 0u);
    WriteIcon(skill, SKIMG_ICON_COLOURS[0]);
    const unsigned idleArt = 143776;
    ASSERT_TRUE(FileArchiveDelete(nullptr, idleArt));
    const unsigned icon = Icon({300, 300, 356, 356}, skill);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_IDLE_OVERLAY, 1, 0);
    ASSERT_TRUE(Has(icon, 11));
    // Inside the border's rim, clear of the provided-link mark.
    const FramePointF at = {300 + 28 - 8, 300 + 28 - 8};
    const SkImgRgb plain = SkImgShaderFormula(SKIMG_ICON_COLOURS[0], SkImgCacheConverts() ? 1.0f : SKIMG_ICON_ALPHA / 255.0f,
                                              SkImgCellColour(SKIMG_CELLS[6][0], SKIMG_CELLS[6][1]),
                                              SKIMG_INNER_ALPHA / 255.0f, false);
    std::vector<uint32_t> screen;
    ASSERT_TRUE(StepUntil([&] {
        screen = Screen();
        return (PixelAt(screen, at.x, at.y) & 0xFFFFFF) != (CLEAR & 0xFFFFFF);
    }, 100, 50));
    for (int i = 0; i < 10; ++i)
        Step(50);
    screen = Screen();
    EXPECT_TRUE(SkImgPixelNear(PixelAt(screen, at.x, at.y), plain)) << "without its art";
    // The art (0x8080FF, see SetUp) arrives: blue doubles, red and green stay.
    ASSERT_TRUE(SkImgWrite(idleArt, 64, 64, [](unsigned, unsigned) { return 0xFF8080FFu; }));
    const SkImgRgb lit = {plain.r * 2 * 0x80 / 255.0f, plain.g * 2 * 0x80 / 255.0f, fminf(1.0f, plain.b * 2)};
    EXPECT_TRUE(StepUntil([&] {
        screen = Screen();
        return SkImgPixelNear(PixelAt(screen, at.x, at.y), lit);
    }, 100, 50)) << SkImgPixelNear(PixelAt(screen, at.x, at.y), lit).message();
}

TEST_F(QvUiSkillImage, RechargePiesOverAnIcon) {
    const unsigned skill = SkImgFind([](const ConstSkill& s) { return s.type == 2 && !s.data3; });
    WriteIcon(skill, 0xFFFFFFu);
    // Two icons with a quarter and a half of their recharge gone, the
    // clocks held (no ticks pass) by a long total.
    const unsigned quarter = Icon({100, 300, 356, 556}, skill, 0);
    const unsigned half = Icon({500, 300, 756, 556}, skill, 0);
    const GmCtlSkillImageTime q = {750.0f, 1000.0f}, h = {500.0f, 1000.0f};
    FrameSendMessage(quarter, GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, (uintptr_t)&q, 0);
    FrameSendMessage(half, GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, (uintptr_t)&h, 0);
    std::vector<uint32_t> screen;
    ASSERT_TRUE(StepUntil([&] {
        screen = Screen();
        return (PixelAt(screen, 228, 428) & 0xFFFFFF) != (CLEAR & 0xFFFFFF);
    }, 100, 16));
    SaveScreen(screen, "clock.bmp");
    // Software pie: a point is dark when its angle clockwise from the top
    // centre lies beyond the elapsed share.
    auto dark = [](float dx, float dy, float share) {
        float a = atan2f(dx, dy);
        if (a < 0)
            a += 2 * 3.1415927f;
        return a > share * 2 * 3.1415927f;
    };
    const float angles[] = {0.3f, 1.2f, 2.0f, 2.8f, 3.6f, 4.4f, 5.2f, 6.0f};
    for (unsigned frame : {quarter, half}) {
        const float share = frame == quarter ? 0.25f : 0.5f;
        const FramePointF c = CentreOf(frame);
        // Reference brightness: the same icon point far from any boundary.
        for (float a : angles) {
            const float r = 60.0f;
            const float dx = r * sinf(a), dy = r * cosf(a);
            const uint32_t p = PixelAt(screen, c.x + dx, c.y + dy);
            const int g = (int)((p >> 8) & 0xFF);
            // The pie darkens by 0xA0 of black: the plain icon centre here
            // is the border's inner alpha over white.
            const SkImgRgb lit = SkImgShaderFormula(0xFFFFFFu, SkImgCacheConverts() ? 1.0f : SKIMG_ICON_ALPHA / 255.0f,
                                                    SkImgCellColour(0, 0), SKIMG_INNER_ALPHA / 255.0f, false);
            const float expect = dark(dx, dy, share) ? lit.g * (1.0f - 0xA0 / 255.0f) : lit.g;
            EXPECT_NEAR(g, expect * 255.0f, 4.0f) << "share " << share << " angle " << a;
        }
    }
}

// Without pixel shaders the fixed-function technique draws the icons: its
// pixels against a software evaluation of its texture stages.
class QvUiSkillImageFixed : public QvUiSkillImage {
protected:
    void SetUp() override {
        Dx9ProxyClear();
        g_dx9Proxy.pixelShaderVersionSet = true;
        g_dx9Proxy.pixelShaderVersion = D3DPS_VERSION(0, 0);
        m_previousCreate = Dx9BindSetCreateProc(Dx9ProxyCreate);
        m_keepDevice = false;
        GameWindowTestReleaseDevice();
        QvUiSkillImage::SetUp();
    }
    void TearDown() override {
        QvUiSkillImage::TearDown();
        Dx9BindSetCreateProc(m_previousCreate);
        g_dx9Proxy.pixelShaderVersionSet = false;
    }
    Dx9CreateProc m_previousCreate = nullptr;
};

TEST_F(QvUiSkillImageFixed, OpaqueIconsThroughTexureStages) {
    const unsigned skill = SkImgFind([](const ConstSkill& s) {
        return s.type == 2 && !(s.flags & SKILL_FLAG_ELITE) && s.profession != 10 && !s.data3;
    });
    ASSERT_TRUE(SkImgWrite(UiSkillGetArtFileId(skill), 64, 64, [](unsigned, unsigned) { return 0xFF8482FFu; }));
    const unsigned plain = Icon({100, 300, 156, 356}, skill);
    const unsigned grey = Icon({200, 300, 256, 356}, skill);
    FrameSendMessage(grey, GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED, 1, 0);
    std::vector<uint32_t> screen;
    ASSERT_TRUE(StepUntil([&] {
        screen = Screen();
        return (PixelAt(screen, 128, 328) & 0xFFFFFF) != (CLEAR & 0xFFFFFF);
    }, 100, 50));
    SaveScreen(screen, "skill_icons_fixed.bmp");
    EXPECT_GT(g_dx9Proxy.calls[DX9P_SET_STAGE_STATE], 0u);
    // Each stage lays its texture over the result so far by the texture's
    // alpha: the border over the opaque icon; the desaturated icon first
    // moves towards the fallback grey by the grey texture's alpha.
    const uint32_t border = SkImgCellColour(SKIMG_CELLS[6][0], SKIMG_CELLS[6][1]);
    const float borderAlpha = SKIMG_INNER_ALPHA / 255.0f, greyAlpha = 0xC0 / 255.0f, greyLevel = 0x40 / 255.0f;
    const SkImgRgb b = SkImgUnpack(border);
    for (unsigned frame : {plain, grey}) {
        SkImgRgb c = SkImgUnpack(0x8482FFu);
        if (frame == grey)
            c = {c.r * (1 - greyAlpha) + greyLevel * greyAlpha, c.g * (1 - greyAlpha) + greyLevel * greyAlpha,
                 c.b * (1 - greyAlpha) + greyLevel * greyAlpha};
        const SkImgRgb want = {b.r * borderAlpha + c.r * (1 - borderAlpha), b.g * borderAlpha + c.g * (1 - borderAlpha),
                               b.b * borderAlpha + c.b * (1 - borderAlpha)};
        const FramePointF at = {CentreOf(frame).x - 8, CentreOf(frame).y - 8};
        EXPECT_TRUE(SkImgPixelNear(PixelAt(screen, at.x, at.y), want)) << (frame == grey ? "desaturated" : "plain");
        // The opaque rim: the border colour alone.
        EXPECT_TRUE(SkImgPixelNear(PixelAt(screen, at.x - 17, at.y), b, 6)) << frame;
    }
}
