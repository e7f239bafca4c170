// UI API: web links reach the root frame as one broadcast, rectangles
// anchor to their nearer edges, connection kinds name their texts, the UI
// state is whatever the Game frame answers, and the tiled quad maps each
// texture set onto its art rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/services/url.h"
#include "engine/gr/grgeo.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uigame.h"
#include "support/testsupport.h"
#include "tests/engine/frame/frametest.h"

namespace {

// Fixture for the tests that need a frame tree. m_scripts keeps each script alive while its frame
// points at it, and m_urls collects addresses in order of arrival.
class QvUiApi : public FrameTest {
protected:
    // A frame that keeps the addresses broadcast to it.
    unsigned Listener() {
        m_scripts.emplace_back(new FrameScript);
        FrameScript* script = m_scripts.back().get();
        script->name = "L";
        script->logBroadcasts = false;
        // The handler takes only the link message and returns false for the rest. param1 carries
        // the address of a char string, which is copied into m_urls so that the test can compare
        // it after the broadcast has returned.
        script->handler = [this](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
            if (hdr->msgId != UI_MSG_OPEN_URL)
                return false;
            m_urls.push_back(reinterpret_cast<const char*>(param1));
            return true;
        };
        unsigned frame = FrameCreate(m_root, 0, 0, TestProc, script, nullptr);
        FrameRegisterMessage(frame, UI_MSG_OPEN_URL);
        return frame;
    }
    std::vector<std::string> m_urls;
};

}  // namespace

TEST_F(QvUiApi, LinksBroadcastTheirAddressOnce) {
    // The listener has to exist before the first link is opened, since a broadcast reaches only
    // frames present at that moment.
    Listener();
    UrlSetLanguage(0);
    UiOpenUrl(51);
    ASSERT_EQ(m_urls.size(), 1u);
    char expected[UI_URL_CHARS] = {};
    // The expected text comes from the same table under the language set above, so the test holds
    // no address of its own for id 51.
    ASSERT_TRUE(UrlGet(51, UI_URL_CHARS, expected));
    EXPECT_EQ(m_urls[0], expected);

    UiOpenUrlText("https://example.invalid/page");
    // The wide form arrives as UTF-8: e-acute is two bytes.
    UiOpenUrlWide(L"https://example.invalid/caf\u00e9");
    ASSERT_EQ(m_urls.size(), 3u);
    EXPECT_EQ(m_urls[1], "https://example.invalid/page");
    EXPECT_EQ(m_urls[2], "https://example.invalid/caf\xc3\xa9");

    // The host name decides, not the path: "wiki" after the slash in the second address does not
    // count.
    EXPECT_TRUE(UiUrlIsWiki("https://wiki.example.invalid/Main_Page"));
    EXPECT_FALSE(UiUrlIsWiki("https://www.example.invalid/wiki"));
}

TEST_F(QvUiApi, BadLinksAssertAndOpenNothing) {
    Listener();
    AssertCapture capture;
    // 52 is the first id past the table; 51, opened in the test before, is the last one that
    // passes this check.
    UiOpenUrl(52);
    EXPECT_TRUE(capture.saw("urlId < URL_IDS"));
    UiOpenUrl(URL_ID_NONE);
    EXPECT_TRUE(capture.saw("urlId != URL_ID_NONE"));
    UiOpenUrlText("");
    UiOpenUrlWide(L"");
    EXPECT_TRUE(capture.saw("url[0]"));
    UiOpenUrlText(nullptr);
    EXPECT_TRUE(capture.saw("url"));
    // The capture lets each call carry on after its assert, so this also proves that no refused
    // link was still broadcast.
    EXPECT_TRUE(m_urls.empty());
}

// The flags read 2 left, 4 bottom, 8 right and 16 top, with 0 for a centred axis; y grows upwards.
// Each axis is decided alone by the smallest of three distances. For x = 460 and width 100 in a
// parent of 1000, the left gap is 460, the right gap 440 and the middle (510) lies 10 from the
// centre, so the axis is centred.
TEST(QvUiAnchor, NearerEdgeOrCentre) {
    const Coord2f parent = {1000, 500};
    struct {
        Coord2f position, size;
        bool noCentring;
        unsigned flags;
    } cases[] = {
        {{10, 20}, {100, 50}, false, 2 | 4},        // bottom-left corner
        {{880, 430}, {100, 50}, false, 8 | 16},     // top-right corner
        {{450, 225}, {100, 50}, false, 0},          // centred on both axes
        {{450, 225}, {100, 50}, true, 2 | 4},       // centring refused: a tie takes left and bottom
        {{460, 20}, {100, 50}, false, 0 | 4},       // centred horizontally only
        {{100, 225}, {100, 50}, false, 2 | 0},      // nearer the left edge than the centre
        {{-30, 600}, {100, 50}, false, 2 | 16},     // outside the parent
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.position.x);
        EXPECT_EQ(UiRectAnchorFlags(k.position, k.size, parent, k.noCentring), k.flags);
    }
}

// Kinds 5 and 6 share a text and -2 has its own, while values outside the known kinds (7, -1, -3)
// fall back to 100298.
TEST(QvUiGame, ConnectionKindTexts) {
    struct {
        int kind;
        unsigned text;
    } cases[] = {{0, 2576}, {1, 2580}, {2, 2578}, {3, 2581}, {4, 2579}, {5, 2577},
                 {6, 2577}, {-2, 2575}, {7, 100298}, {-1, 100298}, {-3, 100298}};
    for (auto& k : cases)
        EXPECT_EQ(UiGetConnectionKindText(k.kind), k.text) << k.kind;
}

TEST(QvUiGame, PreferenceMappingTables) {
    const GmTypeIndex* table = nullptr;
    unsigned size = 0;
    UiGetPrefMapping(17, &table, &size);
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(table[0].clientValue, 0u);   // the default
    EXPECT_EQ(table[3].clientValue, 3u);
    // Client and stored values differ here (3 against 7), so neither can stand in for the other.
    EXPECT_EQ(table[3].storedValue, 7u);
    UiGetPrefMapping(0, &table, &size);
    ASSERT_EQ(size, 2u);
    EXPECT_EQ(table[0].clientValue, 1u);
    EXPECT_EQ(table[0].storedValue, 0u);
    for (unsigned id : {16u, 18u}) {
        UiGetPrefMapping(id, &table, &size);
        ASSERT_EQ(size, 3u);
        EXPECT_EQ(table[0].clientValue, 2u);
    }
    // Both outputs still hold the result for id 18, so an id without a table has to overwrite them
    // with null and 0.
    UiGetPrefMapping(1, &table, &size);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(QvUiApi, StateIsWhatTheGameFrameAnswers) {
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_NONE);
    m_scripts.emplace_back(new FrameScript);
    FrameScript* script = m_scripts.back().get();
    script->name = "Game";
    script->logBroadcasts = false;
    unsigned answer = UI_STATE_STORE;
    // The answer is written through param2, which carries the address of a 32-bit value. The
    // lambda captures the local by reference, so changing it below changes the next reply, and the
    // frame must be gone before the test returns.
    script->handler = [&](const FrameMsgHdr* hdr, uintptr_t, uintptr_t param2, int*) {
        if (hdr->msgId != UI_MSG_GET_STATE)
            return false;
        *reinterpret_cast<uint32_t*>(param2) = answer;
        return true;
    };
    unsigned game = FrameCreate(m_root, 0, 2, TestProc, script, nullptr);
    FrameRegisterMessage(game, UI_MSG_GET_STATE);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_STORE);
    answer = UI_STATE_GAME;
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_GAME);
    FrameDestroy(game);
    // Nothing is remembered from the earlier answers: with the frame destroyed the state is none
    // again.
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_NONE);
}

// Set 0 starts at (0.25, 0.5) with size (0.5, 0.25), so u runs from 0.25 to 0.75 and v from 0.5 at
// the top edge (y = 32) to 0.75 at y = 0: v grows downwards while y grows upwards. Set 1 has width
// 2, so its u runs from 0 to 2.
TEST(QvUiArt, TiledQuadMapsEachSetOntoItsArtRectangle) {
    const Coord2f sizes[2] = {{0.5f, 0.25f}, {2.0f, 1.0f}};
    const Coord2f origins[2] = {{0.25f, 0.5f}, {0.0f, 0.0f}};
    HGrGeoset geoset = UiArtDrawTiled({64, 32}, 2, sizes, origins);
    ASSERT_NE(geoset, nullptr);
    unsigned count = 0, fvf = 0, used = 0;
    const void* data = nullptr;
    unsigned id = IGrGeosetResolve(geoset)->m_id;
    IGrGeosetGetVertexData(id, &count, &data, &fvf);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(fvf, 0x301u);
    const float* v = static_cast<const float*>(data);
    // (x, y, z, u0, v0, u1, v1) for (0, h), (w, h), (0, 0), (w, 0).
    const float expected[4][7] = {
        {0, 32, 0, 0.25f, 0.5f, 0, 0},
        {64, 32, 0, 0.75f, 0.5f, 2, 0},
        {0, 0, 0, 0.25f, 0.75f, 0, 1},
        {64, 0, 0, 0.75f, 0.75f, 2, 1},
    };
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned k = 0; k < 7; ++k)
            EXPECT_FLOAT_EQ(v[i * 7 + k], expected[i][k]) << i << " " << k;
    const uint16_t* indices = nullptr;
    IGrGeosetGetIndexData(id, &count, &indices, &used);
    ASSERT_EQ(count, 6u);
    // Two triangles share the diagonal between vertices 1 and 2, and both wind the same way.
    const uint16_t expectedIndices[6] = {0, 1, 2, 1, 3, 2};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], expectedIndices[i]);
    HandleClose(geoset);

    AssertCapture capture;
    // The set count is checked before the arrays are used: they hold two entries, so a count of 9
    // would read past their end.
    EXPECT_EQ(UiArtDrawTiled({64, 32}, 0, sizes, origins), nullptr);
    EXPECT_EQ(UiArtDrawTiled({64, 32}, 9, sizes, origins), nullptr);
    EXPECT_EQ(capture.count(), 2u);
}
