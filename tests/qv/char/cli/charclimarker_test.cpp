// Map, marker and compass messages over the game connection: markers
// written by id and changed only while the entry is in use, the id limit,
// the party flag, compass drawings with sign-extended knots and pings, data
// files asked of the download manager once each, and the map-entry reset.
#include <gtest/gtest.h>

#include <math.h>

#include "base/rtl/prop.h"
#include "net/filecli/fcapi.h"
#include "qv/char/cli/charclimarker.h"
#include "qv/download/dnapi.h"
#include "tests/qv/char/cli/charcliuitest.h"

namespace {

class QvCharMarker : public CharCliUiTest {
protected:
    std::vector<unsigned> UiIds() const override {
        return {CHAR_UI_MARKER, CHAR_UI_PARTY_FLAG, CHAR_UI_MINIMAP_DRAW, CHAR_UI_MINIMAP_PING, CHAR_UI_MAP_RESET};
    }
    bool Copy(unsigned id, uintptr_t p, CharUiHeard* h) override {
        switch (id) {
            case CHAR_UI_MARKER:
            case CHAR_UI_MAP_RESET: h->words = {p}; return true;
            case CHAR_UI_PARTY_FLAG: {
                auto r = (const CharPosition*)p;
                h->words = {CharCliTestBits(r->x), CharCliTestBits(r->y), r->plane, r->value};
                return true;
            }
            case CHAR_UI_MINIMAP_DRAW: {
                auto r = (const CharUiMinimapDraw*)p;
                h->words = {r->word, r->value, r->count};
                for (uint32_t i = 0; i < r->count; ++i) {
                    h->words.push_back((uint64_t)(int64_t)r->knots[i].x);
                    h->words.push_back((uint64_t)(int64_t)r->knots[i].y);
                }
                return true;
            }
            case CHAR_UI_MINIMAP_PING: {
                auto r = (const CharUiMinimapPing*)p;
                h->words = {(uint64_t)(int64_t)r->x, (uint64_t)(int64_t)r->y, r->value};
                return true;
            }
            default: return false;
        }
    }
    TestRecord MarkerSet(uint32_t id, float x, float y, uint32_t plane, uint32_t byte, uint32_t a, uint32_t b,
                         const wchar_t* text) {
        return TestRecord(0x8D).U32(id).U32(CharCliTestBits(x)).U32(CharCliTestBits(y)).U32(plane).U32(byte).U32(a)
            .U32(b).Text(8, text);
    }
    static uint64_t Neg(int32_t v) { return (uint64_t)(int64_t)v; }
};

}  // namespace

// A marker is written by its id (the table grows to it); value and remove
// messages act only on an entry whose markerId is its index; an id past the
// table's limit is refused with a log line.
TEST_F(QvCharMarker, MarkersByIdInUseOnly) {
    CharClientContext* context = CharCliGetContext();
    DeliverRecord(MarkerSet(3, 1.5f, -2.0f, 2, 7, 8, 9, L"camp"));
    ASSERT_EQ(4u, context->markers.size());
    const MapMarker& m = context->markers[3];
    EXPECT_EQ(3u, m.markerId);
    EXPECT_EQ(CharCliTestBits(1.5f), m.location[0]);
    EXPECT_EQ(CharCliTestBits(-2.0f), m.location[1]);
    EXPECT_EQ(2u, m.location[2]);
    EXPECT_EQ(0u, m.location[3]);
    EXPECT_EQ(7u, m.value1);
    EXPECT_EQ(8u, m.value2);
    EXPECT_EQ(9u, m.value3);
    EXPECT_EQ(std::wstring(L"camp"), m.text.Get());
    EXPECT_EQ(0u, context->markers[2].markerId);
    auto set = Take();
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(3u, set[0].words[0]);

    struct {
        std::vector<uint32_t> msg;
        bool heard;
        uint32_t value1, value3;
    } cases[] = {
        {{0x90, 3, 11}, true, 11, 9},
        {{0x91, 3, 12}, true, 11, 12},
        {{0x90, 2, 5}, false, 11, 12},      // an empty entry
        {{0x91, 50, 5}, false, 11, 12},     // beyond the table
        {{0x8F, 50}, false, 11, 12},
    };
    for (auto& k : cases) {
        Deliver(k.msg);
        auto heard = Take();
        EXPECT_EQ(k.heard ? 1u : 0u, heard.size()) << k.msg[0] << " " << k.msg[1];
        if (k.heard) {
            EXPECT_EQ(k.msg[1], heard[0].words[0]);
        }
        EXPECT_EQ(k.value1, context->markers[3].value1);
        EXPECT_EQ(k.value3, context->markers[3].value3);
    }
    Deliver({0x8F, 3});
    EXPECT_EQ(1u, Heard(CHAR_UI_MARKER).size());
    EXPECT_EQ(0u, context->markers[3].markerId);
    EXPECT_TRUE(context->markers[3].text.IsAbsent());
    Deliver({0x8F, 3});                 // emptied: nothing
    Deliver({0x90, 3, 1});
    EXPECT_EQ(1u, Take().size());

    DeliverRecord(MarkerSet(CHAR_MARKER_ID_LIMIT, 0, 0, 0, 0, 0, 0, L""));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(4u, context->markers.size());
    EXPECT_TRUE(Logged(L"CharCliOnMarkerSet: marker 65536 refused"));
}

// The party flag and the compass: the flag's four words, drawn knots and
// ping points split from one word each, sign-extended.
TEST_F(QvCharMarker, FlagDrawingsAndPings) {
    auto w = CharCliTestBits;
    Deliver({0x67, w(10.5f), w(-3), 4});
    const CharPosition& flag = CharCliGetContext()->partyFlag;
    EXPECT_EQ(10.5f, flag.x);
    EXPECT_EQ(-3.0f, flag.y);
    EXPECT_EQ(4u, flag.plane);
    const uint32_t knots[] = {0x0002FFFF, 0x80007FFF};
    DeliverRecord(TestRecord(0x92).U32(6).U32(7).Var(2, 64, knots, 4));
    Deliver({0x93, 0xFFFE0003, 8});
    auto heard = Take();
    ASSERT_EQ(3u, heard.size());
    EXPECT_EQ((std::vector<uint64_t>{w(10.5f), w(-3), 4, 0}), heard[0].words);
    EXPECT_EQ((std::vector<uint64_t>{6, 7, 2, Neg(-1), 2, 32767, Neg(-32768)}), heard[1].words);
    EXPECT_EQ((std::vector<uint64_t>{3, Neg(-2), 8}), heard[2].words);
}

// Each data file the server needs is asked for once, at high priority and
// without its dependencies; the ids are kept in ascending order.
TEST_F(QvCharMarker, NeededFilesAreRequestedOnce) {
    DownloadEnable(true);
    DownloadSetBatchMode(false);
    DownloadSetGameState(0);
    auto lastTask = [] { return (uint32_t)PropGet(FILECLI_PROP_SLOT_TASK_ID); };
    struct {
        uint32_t file;
        bool requested;
    } cases[] = {{0x3009, true}, {0x3005, true}, {0x3009, false}, {0x3007, true}, {0x3005, false}};
    for (auto& k : cases) {
        const uint32_t before = lastTask();
        Deliver({0x6A, k.file});
        EXPECT_EQ(k.requested, lastTask() != before) << std::hex << k.file;
    }
    const TArray<uint32_t>& ids = CharCliGetContext()->requestedFileIds;
    EXPECT_EQ((std::vector<uint32_t>{0x3005, 0x3007, 0x3009}), std::vector<uint32_t>(ids.begin(), ids.end()));
    DownloadCancelAll();
    DownloadTrackReset();
    FileCliReleaseContext();
}

// The map-entry reset empties the value texts and keyed texts and forgets
// the last position sent, and tells the windows.
TEST_F(QvCharMarker, MapResetEmptiesTextsAndPosition) {
    CharClientContext* context = CharCliGetContext();
    DeliverRecord(TestRecord(0xBA).Text(128, L"torch").U32(4));
    context->keyedTextArray.emplace_back();
    context->keyedTextArray.back().text.Set(L"key");
    context->lastSentPosition = {1, 2, 3, 4};
    Deliver({0xAC});
    EXPECT_TRUE(context->valueTextList.empty());
    EXPECT_TRUE(context->keyedTextArray.empty());
    EXPECT_TRUE(isinf(context->lastSentPosition.x) && isinf(context->lastSentPosition.y));
    EXPECT_EQ(0u, context->lastSentPosition.plane);
    EXPECT_EQ(1u, Heard(CHAR_UI_MAP_RESET).size());
}
