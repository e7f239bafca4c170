// Ground decals on the current map's overlays: the fades of both classes
// read back from the overlay's colour (class 1's equal fade-in times jump
// to its full alpha), removal at the end of the lifetime, several removals
// in one update that skip none and age none twice, and the shutdown.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/handle.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapoverlay.h"
#include "qv/agentview/avdecal.h"
#include "tests/support/testsupport.h"

namespace {

class QvAvDecal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        AvDecalLoadTextures();
    }
    void TearDown() override {
        AvDecalShutdown();
        MapClose();
    }
    static AvDecal* Place(unsigned decalClass, float x = 0.0f) {
        return AvDecalPlace(decalClass, MapPoint{x, 0.0f, 0}, 50.0f);
    }
    static unsigned Alpha(HMapOverlay overlay) { return MapOverlayGetModelColor(overlay) >> 24; }
};

}  // namespace

// Class 0 (white) fades in over its first second and out from 160 to 180
// s; class 1 (black at half alpha) is at its full alpha as soon as its age
// passes 0 and fades out from 20 to 30 s.  The alphas are rounded through
// estimated reciprocals, so they may lie one off the exact value.
TEST_F(QvAvDecal, FadesOfBothClasses) {
    AvDecal* first = Place(0);
    ASSERT_NE(nullptr, first);
    const HMapOverlay white = first->overlay;
    const HMapOverlay black = Place(1)->overlay;
    EXPECT_EQ(0u, Alpha(white));
    EXPECT_EQ(0u, Alpha(black));
    EXPECT_EQ(0xFFFFFFu, MapOverlayGetModelColor(white) & 0xFFFFFF);
    EXPECT_EQ(0u, MapOverlayGetModelColor(black) & 0xFFFFFF);

    struct {
        float step;
        unsigned white, black;          // expected alphas
        unsigned count;
    } steps[] = {
        {0.25f, 64, 128, 2},            // t 0.25
        {0.25f, 128, 128, 2},           // t 0.5
        {0.75f, 255, 128, 2},           // t 1.25: both full
        {23.75f, 255, 64, 2},           // t 25: class 1 half way out
        {5.0f, 255, 0, 2},              // t 30: class 1 at 0, still there
        {0.5f, 255, 0, 1},              // t 30.5: class 1 gone
        {139.5f, 128, 0, 1},            // t 170: class 0 half way out
        {10.5f, 0, 0, 0},               // t 180.5: gone
    };
    float t = 0.0f;
    for (const auto& s : steps) {
        AvDecalUpdate(s.step);
        t += s.step;
        ASSERT_EQ(s.count, AvDecalCount()) << t;
        for (unsigned i = 0; i < AvDecalCount(); ++i) {
            const AvDecal* d = AvDecalGet(i);
            EXPECT_FLOAT_EQ(t, d->age) << t;
            const unsigned expected = d->decalClass ? s.black : s.white;
            EXPECT_NEAR((double)expected, (double)Alpha(d->overlay), 1.0) << t << " class " << d->decalClass;
        }
    }
}

// One update removing three of four decals: the record moved into a freed
// slot is examined at once, and the survivor is aged once.
TEST_F(QvAvDecal, RemovalsInOneUpdateSkipNone) {
    struct {
        std::vector<unsigned> classes;
        std::vector<unsigned> left;         // classes left, in array order
    } cases[] = {
        {{1, 0, 1, 1}, {0}},
        {{1, 1, 1, 0}, {0}},
        {{0, 1, 1, 0}, {0, 0}},
        {{1, 1, 1}, {}},
    };
    for (const auto& c : cases) {
        AvDecalShutdown();
        for (unsigned k : c.classes)
            ASSERT_NE(nullptr, Place(k));
        AvDecalUpdate(31.0f);
        ASSERT_EQ(c.left.size(), AvDecalCount());
        for (unsigned i = 0; i < AvDecalCount(); ++i) {
            EXPECT_EQ(c.left[i], AvDecalGet(i)->decalClass);
            EXPECT_EQ(31.0f, AvDecalGet(i)->age);
        }
    }
}

// A class past the two is refused; the shutdown closes every overlay.
TEST_F(QvAvDecal, PlacingAndShutdown) {
    TestLogLines log;
    EXPECT_EQ(nullptr, Place(2));
    EXPECT_TRUE(log.Saw(L"AvDecalPlace(class 2): no such class"));
    TArray<MapOverlay*>& overlays = MapGetCurrent()->overlays.list;
    const unsigned before = overlays.Count();
    HMapOverlay kept = (HMapOverlay)HandleDuplicate(Place(0, 300.0f)->overlay);
    Place(1, -300.0f);
    EXPECT_EQ(2u, AvDecalCount());
    EXPECT_EQ(before + 2, overlays.Count());
    AvDecalShutdown();
    EXPECT_EQ(0u, AvDecalCount());
    // Only our duplicate keeps one of them.
    EXPECT_EQ(before + 1, overlays.Count());
    HandleClose(kept);
    EXPECT_EQ(before, overlays.Count());
}
