// Map information window: the pointer's triangles as a table; then the
// window on the device over the client's real game connection, with the
// development data set's forms: the three forms, the destination and its
// district, Travel and Cancel, the port list fed by the account's chapters
// and unlocked maps (and the window without ports), the holding alliance of
// a faction-held place arriving as the guild client's location records,
// and "map_info.bmp": the window beside tags, one hovered, with its
// pointer's blend checked at a point.
#include <gtest/gtest.h>

#include <math.h>
#include <wchar.h>

#include <algorithm>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framerect.h"
#include "engine/text/textcoded.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/ui/game/map/gmmapctllocationtag.h"
#include "qv/ui/game/map/gmmapinfo.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictldistrict.h"
#include "qv/ui/uigame.h"
#include "tests/qv/ui/game/map/gmmaptest.h"

namespace {

TEST(QvGmMapInfoPointer, TrianglesTowardTheAnchor) {
    // The rectangle (0, 0, 100, 50) gives (5, 4, 96, 53) with its centre
    // at (50.5, 28.5).
    const FrameRectF content = {0, 0, 100, 50};
    struct {
        FramePointF anchor;
        unsigned count;
        FramePointF v[6];
    } cases[] = {
        {{50, 120}, 3, {{50, 120}, {96, 53}, {5, 53}}},                       // above
        {{-40, 20}, 3, {{-40, 20}, {5, 4}, {5, 53}}},                         // left
        {{150, -30}, 6, {{150, -30}, {5, 4}, {96, 4}, {150, -30}, {96, 4}, {96, 53}}},  // below right
        {{50, 20}, 0, {}},                                                    // inside
        {{50, 52}, 0, {}},                                                    // the top edge moved up by 3
        {{98, 30}, 3, {{98, 30}, {96, 53}, {96, 4}}},                        // right edge moved in by 4
    };
    for (const auto& k : cases) {
        FramePointF out[6];
        ASSERT_EQ(k.count, GmMapInfoPointerTriangles(content, k.anchor, out)) << k.anchor.x << "," << k.anchor.y;
        for (unsigned i = 0; i < k.count; ++i) {
            EXPECT_FLOAT_EQ(k.v[i].x, out[i].x) << i;
            EXPECT_FLOAT_EQ(k.v[i].y, out[i].y) << i;
        }
    }
}

int MapInfoTestMapProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY)
        return 0;
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmMapInfo : public GmMapScreenTest {
protected:
    void SetUp() override {
        GmMapScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        m_map = Create("map", MapInfoTestMapProc, {0, 0, 1024, 768});
        Record(m_map);
    }
    unsigned Open(unsigned mission, float ax = 200, float ay = 300, FrameRectF rect = {560, 260, 980, 510}) {
        GmMapInfoCreate create = {mission, ax, ay};
        m_window = Create("info", GmMapInfoProc, rect, 0, &create, m_map, GM_MAP_INFO_CHILD_CODE);
        Step();
        return m_window;
    }
    unsigned Child(unsigned code) const { return FrameGetChild(m_window, code); }
    GmMapTravelDestination Destination() {
        GmMapTravelDestination d = {0, 0, 0, 0};
        FrameSendMessage(m_window, GM_MAP_INFO_MSG_GET_DESTINATION, reinterpret_cast<uintptr_t>(&d), 0);
        return d;
    }
    // The string ids of the description's leaf segments, in reading order.
    std::vector<unsigned> DescriptionIds() {
        TArray<wchar_t> coded{32};
        CtlTextMlGetCodedText(Child(GM_MAP_INFO_CHILD_DESC), &coded);
        TArray<unsigned> ids{8};
        if (coded.Count())
            CParser::CollectIds(coded.Ptr(), coded.Ptr() + coded.Count(), &ids);
        return std::vector<unsigned>(ids.begin(), ids.end());
    }
    unsigned DescriptionId() {
        const std::vector<unsigned> ids = DescriptionIds();
        return ids.empty() ? 0 : ids[0];
    }
    bool Raised(unsigned frameId, unsigned notifyId) {
        for (const Notification& n : m_notifications)
            if (n.frameId == frameId && n.notifyId == notifyId)
                return true;
        return false;
    }
    void Chapters(uint32_t bits) { Fenced({386, 0, 0, bits, 0}); }
    void Unlock(uint32_t mission) { Deliver({0x9A, mission, 0}); }

    unsigned m_map = 0, m_window = 0;
};

TEST_F(QvUiGmMapInfo, FormsDestinationAndButtons) {
    const unsigned place = GmMapTestFindMission(0, 1), hall = GmMapTestFindMission(0, 4);
    ASSERT_LT(place, (unsigned)MISSIONS);
    ASSERT_LT(hall, (unsigned)MISSIONS);
    ASSERT_TRUE(Open(place));
    unsigned territory = 0, language = 0;
    UiGetPreferredDistrict(place, &territory, &language);
    GmMapTravelDestination d = Destination();
    EXPECT_EQ(place, d.mission);
    EXPECT_EQ(0, d.district);
    EXPECT_EQ(territory, d.territory);
    EXPECT_EQ(language, d.language);
    // The form "GmMapInfo" places the picker and the buttons.
    const unsigned district = Child(GM_MAP_INFO_CHILD_DISTRICT);
    ASSERT_TRUE(district);
    EXPECT_NEAR(100.0f, RectOf(Child(GM_MAP_INFO_CHILD_CANCEL)).x1 - RectOf(Child(GM_MAP_INFO_CHILD_CANCEL)).x0,
                1.0f);
    EXPECT_FALSE(Child(GM_MAP_INFO_CHILD_LIST_PORTS));
    EXPECT_FALSE(FrameIsShown(Child(GM_MAP_INFO_CHILD_TABARD)));
    EXPECT_EQ(ConstMissionGet(place)->descriptionTextId, DescriptionId());

    // The picker's choice is the destination's district.
    const UiDistrict chosen = {place, 2, 3, 4};
    FrameNotify(district, UI_DISTRICT_NOTIFY_CHOSEN, reinterpret_cast<uintptr_t>(&chosen), 0);
    d = Destination();
    EXPECT_EQ(2u, d.territory);
    EXPECT_EQ(3u, d.language);
    EXPECT_EQ(4, d.district);

    m_notifications.clear();
    Click(Child(GM_MAP_INFO_CHILD_TRAVEL));
    Step();
    EXPECT_TRUE(Raised(m_window, GM_MAP_INFO_NOTIFY_TRAVEL));
    Click(Child(GM_MAP_INFO_CHILD_CANCEL));
    Step();
    EXPECT_FALSE(FrameIsValid(m_window));

    // A guild hall: its own form, no district picker.
    ASSERT_TRUE(Open(hall));
    EXPECT_FALSE(Child(GM_MAP_INFO_CHILD_DISTRICT));
    EXPECT_TRUE(Child(GM_MAP_INFO_CHILD_TRAVEL));
    EXPECT_EQ(hall, Destination().mission);
}

TEST_F(QvUiGmMapInfo, PortListSelectionAndTravel) {
    const unsigned place = GmMapTestFindMission(0, 1);
    ASSERT_LT(place, (unsigned)MISSIONS);
    Replace(place)->flags = 0x10000;
    // The ports' names among the test's strings, so that their items have
    // a line of text to click.
    Replace(194)->nameTextId = 600;
    Replace(248)->nameTextId = 601;
    PutRecords();
    std::vector<std::wstring> strings(602, L"");
    strings[600] = L"North Quay";
    strings[601] = L"South Quay";
    SetStrings(0, strings);
    // Chapter 2's port (mission 194, world 2) unlocked; chapter 0's port
    // (248, world 3) follows it.
    Chapters(0x4);
    Unlock(194);
    ASSERT_TRUE(Open(place));
    const unsigned list = Child(GM_MAP_INFO_CHILD_LIST_PORTS);
    ASSERT_TRUE(list);
    EXPECT_TRUE(Child(GM_MAP_INFO_CHILD_TXT_PORTS));
    const unsigned first = CtlFrameListGetItemFrameId(list, 194), second = CtlFrameListGetItemFrameId(list, 248);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(194u, Destination().mission);
    EXPECT_TRUE(FrameIsEnabled(Child(GM_MAP_INFO_CHILD_TRAVEL)));

    // A click on the second port selects it (once the names have decoded
    // and the items have their line's height).
    ASSERT_TRUE(StepUntil([&] {
        const FrameRectF a = RectOf(first), b = RectOf(second);
        return a.y1 > a.y0 && b.y1 > b.y0;
    }));
    Click(CentreOf(second).x, CentreOf(second).y);
    Step();
    GmMapTravelDestination d = Destination();
    EXPECT_EQ(248u, d.mission);
    EXPECT_EQ(0, d.district);
    unsigned territory = 0, language = 0;
    UiGetPreferredDistrict(248, &territory, &language);
    EXPECT_EQ(territory, d.territory);
    EXPECT_EQ(ConstMissionGet(248)->descriptionTextId, DescriptionId());

    // A double click on a port travels there.
    m_notifications.clear();
    const FramePointF at = CentreOf(first);
    Click(at.x, at.y);
    EXPECT_EQ(194u, Destination().mission);
    EXPECT_FALSE(Raised(m_window, GM_MAP_INFO_NOTIFY_TRAVEL));
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, at.x, at.y);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, at.x, at.y);
    Step();
    EXPECT_EQ(194u, Destination().mission);
    EXPECT_TRUE(Raised(m_window, GM_MAP_INFO_NOTIFY_TRAVEL));
}

TEST_F(QvUiGmMapInfo, NoPortOpenShowsThePlaceWithTravelDisabled) {
    const unsigned place = GmMapTestFindMission(0, 1);
    ASSERT_LT(place, (unsigned)MISSIONS);
    Replace(place)->flags = 0x10000;
    PutRecords();
    ASSERT_TRUE(Open(place));       // no chapter bits: no port at all
    ASSERT_TRUE(Child(GM_MAP_INFO_CHILD_LIST_PORTS));
    EXPECT_TRUE(CtlFrameListIsEmpty(Child(GM_MAP_INFO_CHILD_LIST_PORTS)));
    EXPECT_FALSE(FrameIsEnabled(Child(GM_MAP_INFO_CHILD_TRAVEL)));
    EXPECT_EQ((uint32_t)MISSIONS, Destination().mission);
    EXPECT_EQ(ConstMissionGet(place)->descriptionTextId, DescriptionId());
}

TEST_F(QvUiGmMapInfo, HoldingAllianceOfAFactionPlace) {
    const unsigned place = GmMapTestFindMission(2, 1);
    ASSERT_LT(place, (unsigned)MISSIONS);
    Replace(place)->data10[0] = 1;
    PutRecords();
    ASSERT_TRUE(Open(place));
    // No holder yet: text 693 before the description, no tabard.
    EXPECT_EQ(693u, DescriptionId());
    EXPECT_FALSE(FrameIsShown(Child(GM_MAP_INFO_CHILD_TABARD)));
    // The server's location batch names the holder: a record (285), then
    // the batch's end (286), which broadcasts the change of the held maps.
    FencedRecord(TestRecord(285).U32(place).U32(12).U32(1).U32(0).Text(32, L"Iron Pact").Text(6, L"IP")
                     .U32(0).U32(0).U32(0).U32(0).U32(0).U32(3).U32(0));
    const GuildLocationRecord* holder = GuildCliFindLocation(place);
    ASSERT_NE(nullptr, holder);
    EXPECT_EQ(12u, holder->value);
    EXPECT_STREQ(L"Iron Pact", holder->guildName);
    EXPECT_STREQ(L"IP", holder->guildTag);
    EXPECT_EQ(3u, holder->tabard.words[5]);
    EXPECT_EQ(693u, DescriptionId());       // nothing shown before the batch ends
    FencedRecord(TestRecord(286).U32(1).U32(1));
    Step();
    const std::vector<unsigned> ids = DescriptionIds();
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), 510u));     // the alliance's name and tag
    EXPECT_EQ(ids.end(), std::find(ids.begin(), ids.end(), 693u));
    EXPECT_EQ(ConstMissionGet(place)->descriptionTextId, ids.back());
    EXPECT_TRUE(FrameIsShown(Child(GM_MAP_INFO_CHILD_TABARD)));
}

TEST_F(QvUiGmMapInfo, PointerBesideTagsScreenshot) {
    // Outposts of world 0 in a row, the second hovered; the window to the
    // right with its anchor on the third.
    std::vector<unsigned> tags;
    for (unsigned type : {4u, 10u, 11u, 13u}) {
        const unsigned m = GmMapTestFindMission(0, type);
        ASSERT_LT(m, (unsigned)MISSIONS);
        const float x = 60.0f + 120.0f * (float)tags.size();
        tags.push_back(Create("tag", GmMapCtlLocationTagProc, {x, 320, x + 96, 416}, GM_MAP_TAG_STYLES,
                              reinterpret_cast<void*>((uintptr_t)m), m_map));
    }
    Step();
    const FramePointF anchor = CentreOf(tags[2]);
    ASSERT_TRUE(Open(GmMapTestFindMission(0, 1), anchor.x, anchor.y, {600, 420, 1000, 670}));
    MouseMove(CentreOf(tags[1]).x, CentreOf(tags[1]).y);
    for (int i = 0; i < 20; ++i)
        Step();
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "map_info.bmp");
    // The window's body: the dialog art of the data set, at two corners
    // below the title bar (the window sizes in width: a titled dialog).
    const FrameRectF body = RectOf(m_window);
    const uint32_t bodyColour = TestDevDataArtColour(UI_DLG_ART_BODY_SIZE_WIDTH, 0);
    for (const FramePointF& p : {FramePointF{body.x0 + 6, body.y0 + 6}, FramePointF{body.x1 - 6, body.y1 - 26}}) {
        const uint32_t got = PixelAt(screen, p.x, p.y);
        for (unsigned shift : {0u, 8u, 16u})
            EXPECT_NEAR((int)(bodyColour >> shift & 0xFF), (int)(got >> shift & 0xFF), 6)
                << p.x << "," << p.y << " " << std::hex << got;
    }
    // Between the anchor and the window's lower left the pointer darkens the
    // background by 0x60 / 0xFF; below the pointer the background is bare.
    const FramePointF in = {(anchor.x + 600) / 2, (anchor.y + 430) / 2 + 20};
    const FramePointF out = {in.x, 250};
    const uint32_t drawn = PixelAt(screen, in.x, in.y), bare = PixelAt(screen, out.x, out.y);
    for (unsigned shift : {0u, 8u, 16u}) {
        const float b = (float)((bare >> shift) & 0xFF), d = (float)((drawn >> shift) & 0xFF);
        EXPECT_NEAR(b * (1.0f - 0x60 / 255.0f), d, 3.0f) << std::hex << bare << " " << drawn;
    }
}

}  // namespace
