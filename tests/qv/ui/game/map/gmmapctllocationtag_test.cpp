// Location tags: the image sets as tables over the constant mission records
// (and records put in their place for the flags the generated table never
// has), with the character client's progress bits, the seen-map bits and
// the party's mode flag arriving as the test game server's messages; then
// the tag and the marker on the real device: children kept by index while
// only their tokens change, the pulse started after the seeded random wait
// and stopped with the last pulsing token, the mouse passing through a tag
// of display state 2, and the marker's clicks and overview.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "base/rtl/random.h"
#include "engine/agent/agent.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framemouse.h"
#include "engine/map/map.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constmission.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmapi.h"
#include "qv/ui/game/map/gmmapctllocationtag.h"
#include "qv/ui/game/map/gmmaphelpers.h"
#include "support/screentest.h"
#include "support/testdevdata.h"
#include "support/testgamesrv.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/qv/ui/game/map/gmmaptest.h"

namespace {

enum : uint32_t {
    TAG_MSG_PROGRESS_PAIR = 0x96,       // {mission, bits: 1 first, 2 second, 4 pair B}
    TAG_MSG_SEEN_MAP = 0xFC,            // {mission, a, b}: the seen-map bit
    TAG_MSG_UNLOCK = 0x9A,              // {mission, byte}: the unlocked-map bit
    TAG_MSG_PARTY_MODE = 452,           // {value}: the party's mode flag (broadcasts 0x10000118)
    TAG_FLAG_ALT_ICON = 0x10000,
    TAG_FLAG_VARIANT = 0x8000000,
};

unsigned TagFind(unsigned world, unsigned type) { return GmMapTestFindMission(world, type); }

std::string TagText(const TArray<GmMapImageToken>& set) {
    std::string out;
    for (const GmMapImageToken& t : set) {
        char word[48];
        snprintf(word, sizeof(word), "%s%u,%u,%u,%u", out.empty() ? "" : " ", t.imageTokenType, t.imageListIndex,
                 t.imageIndex, t.pulse);
        out += word;
    }
    return out;
}

std::string TagSet(unsigned mission, bool overview = false, bool hovered = false) {
    TArray<GmMapImageToken> set{4};
    GmMapTagBuildImageSet(mission, overview, hovered, &set);
    return TagText(set);
}

TEST(QvGmMapTagData, LayoutsAndListsAsTransferred) {
    ASSERT_NE(nullptr, GmMapTagGetLayout(LOCATION_IMAGE_LAYOUTS - 1));
    EXPECT_EQ(nullptr, GmMapTagGetLayout(LOCATION_IMAGE_LAYOUTS));
    EXPECT_EQ(nullptr, GmMapTagGetListDesc(LOCATION_IMAGE_LISTS));
    const GmMapTagLayout* l2 = GmMapTagGetLayout(2);
    const uint32_t want2[11] = {128, 128, 32, 32, 16, 2, 0, 2, 0, 16, 2};
    EXPECT_EQ(0, memcmp(want2, l2, sizeof(want2)));
    const GmMapTagLayout* l22 = GmMapTagGetLayout(22);
    const uint32_t want22[11] = {256, 128, 256, 64, 2, 0, 0, 0, 0, 128, 56};
    EXPECT_EQ(0, memcmp(want22, l22, sizeof(want22)));
    // Lists that share art keep their own layouts; single lists are one image.
    struct {
        unsigned list;
        GmMapTagListDesc desc;
    } lists[] = {
        {0, {55410, 1, 17, 7, 1}},  {2, {79518, 1, 21, 4, 2}},  {8, {175141, 0, 21, 4, 0}},
        {25, {265594, 0, 19, 7, 13}}, {27, {265594, 0, 19, 7, 14}}, {45, {329775, 1, 0, 7, 17}},
        {46, {329775, 1, 0, 7, 18}}, {57, {329778, 1, 0, 7, 20}},
    };
    for (const auto& k : lists)
        EXPECT_EQ(0, memcmp(&k.desc, GmMapTagGetListDesc(k.list), sizeof(k.desc))) << "list " << k.list;
}

class QvGmMapTagTokens : public CharCliServerTest {
protected:
    void TearDown() override {
        for (unsigned m : m_replaced)
            ConstMissionSetTestRecord(m, nullptr);
        CharCliServerTest::TearDown();
    }
    // Messages of other modules are followed by a character message, whose
    // arrival shows that everything before it was handled.
    void Mode(bool on) {
        m_server.SendWords({TAG_MSG_PARTY_MODE, on ? 1u : 0u});
        TeamToken(kTeam);
        ASSERT_EQ(on ? 1u : 0u, PartyCliGetFlagBit4());
    }
    void Bits(unsigned mission, bool first, bool second, bool pairB = false) {
        Deliver({TAG_MSG_PROGRESS_PAIR, mission, (first ? 1u : 0u) | (second ? 2u : 0u) | (pairB ? 4u : 0u)});
    }
    unsigned Find(unsigned world, unsigned type) {
        const unsigned m = TagFind(world, type);
        EXPECT_LT(m, (unsigned)MISSIONS) << "no mission of world " << world << " and type " << type;
        return m;
    }
    // A record in place of the table's: the table's with other flags.
    void Replace(unsigned mission, uint32_t flags) {
        m_records.push_back(*ConstMissionGet(mission));
        m_records.back().flags = flags;
        m_replaced.push_back(mission);
    }
    void PutRecords() {
        for (size_t i = 0; i < m_replaced.size(); ++i)
            ConstMissionSetTestRecord(m_replaced[i], &m_records[i]);
    }
    std::vector<ConstMission> m_records;
    std::vector<unsigned> m_replaced;
};

TEST_F(QvGmMapTagTokens, OutpostsOfTheCommonBuilder) {
    const unsigned w0 = Find(0, 5), w1 = Find(1, 5);
    const std::string k = std::to_string(w0 % 5);
    // Nothing done: the main image and the pulsing open mark.
    EXPECT_EQ("3,7,0,0 3,8,0,1", TagSet(w0));
    EXPECT_EQ("3,7,1,0 3,8,0,1", TagSet(w0, false, true));
    // In overview the same one of list 1's first five images, with its mark.
    EXPECT_EQ("3,1," + k + ",0 3,2," + k + ",1", TagSet(w0, true));
    EXPECT_EQ("3,1," + k + ",0 3,2," + k + ",1", TagSet(w0, true, true));
    // World 1 has no open test.
    EXPECT_EQ("3,7,0,0", TagSet(w1));

    Bits(w0, true, false);
    EXPECT_EQ("3,9,0,0 3,7,0,0", TagSet(w0));
    EXPECT_EQ("3,1," + k + ",0", TagSet(w0, true));
    Bits(w0, true, true);
    // Single lists have no hover image: only the main one changes.
    EXPECT_EQ("3,10,0,0 3,9,0,0 3,7,1,0", TagSet(w0, false, true));

    // The party's mode reads pair B, which is still empty.
    Mode(true);
    EXPECT_EQ("3,50,0,0 3,51,0,1", TagSet(w0));
    Bits(w0, true, true, true);
    EXPECT_EQ("3,53,0,0 3,52,0,0 3,55,0,0", TagSet(w0));
    Bits(w0, false, true, true);
    EXPECT_EQ("3,53,0,0 3,50,0,0 3,51,0,1", TagSet(w0));
}

TEST_F(QvGmMapTagTokens, DisplayStatesByWorld) {
    struct {
        unsigned world, type;
        const char* tokens;
    } cases[] = {
        {0, 4, "3,0,0,0"},      {0, 1, "3,11,0,0"},     {3, 12, "3,11,0,0"},   {0, 10, "3,12,0,0"},
        {0, 11, "3,5,0,0"},     {0, 13, "3,13,0,0"},    {0, 19, "3,6,0,0"},    {0, 17, "3,47,0,0"},
        {0, 18, "3,48,0,0"},    {0, 2, ""},             {0, 3, "2,58,0,0"},    {2, 1, "3,21,0,0"},
        {2, 10, "3,22,0,0 0,58,0,0 1,58,0,0"},          {2, 7, "3,15,0,0 0,58,0,0 1,58,0,0"},
        {2, 3, "2,58,0,0"},     {2, 18, "3,48,0,0"},    {4, 1, "3,34,0,0"},    {4, 9, "3,29,0,0"},
        {4, 13, "3,36,0,0"},    {4, 18, "3,48,0,0"},    {4, 5, "3,30,0,0 3,24,0,1"},
        {5, 8, "3,37,0,0"},     {5, 10, "3,43,0,0"},    {5, 18, "2,58,0,0"},   {5, 5, "3,39,0,0 3,24,0,1"},
    };
    for (const auto& c : cases) {
        const unsigned m = Find(c.world, c.type);
        if (m < MISSIONS) {
            EXPECT_EQ(c.tokens, TagSet(m)) << "world " << c.world << " type " << c.type << " mission " << m;
        }
    }
    // A mission of no world list (world 6): the placeholder, hovered in its
    // brighter colour.
    EXPECT_EQ("2,58,1,0", TagSet(0, false, true));
}

TEST_F(QvGmMapTagTokens, ProgressLevelsAndModeOfWorlds2And4) {
    const unsigned w2 = Find(2, 5), w4 = Find(4, 5), seen = Find(0, 2);
    // World 2, mode flag clear, level 0: the frame, the faction fill of the
    // holding side (side 0 without faction data), the open mark.
    EXPECT_EQ("3,16,0,0 0,58,0,0 1,58,0,0 3,17,0,1", TagSet(w2));
    EXPECT_EQ("3,16,1,0 0,58,1,0 1,58,1,0 3,17,0,1", TagSet(w2, false, true));
    Mode(true);
    Bits(w2, true, true, true);         // level 3
    EXPECT_EQ("0,58,0,0 1,58,0,0 3,52,0,0 3,53,0,0 3,54,0,0 3,55,0,0", TagSet(w2));
    Bits(w2, true, false, true);        // level 2
    EXPECT_EQ("0,58,0,0 1,58,0,0 3,52,0,0 3,53,0,0 3,50,0,0", TagSet(w2));
    // World 4 with the mode flag, level 1 from pair B.
    Bits(w4, false, true, true);
    EXPECT_EQ("3,52,0,0 3,50,0,0", TagSet(w4));
    Mode(false);
    Bits(w4, false, true);
    EXPECT_EQ("3,30,0,0 3,31,0,0", TagSet(w4));
    // Display state 2 shows only with the mode flag: list 49, its second
    // image until the map was seen.
    EXPECT_EQ("", TagSet(seen));
    Mode(true);
    EXPECT_EQ("3,49,1,0", TagSet(seen));
    Deliver({TAG_MSG_SEEN_MAP, seen, 0, 0});
    EXPECT_EQ("3,49,0,0", TagSet(seen));
}

TEST_F(QvGmMapTagTokens, VariantMapsAndAlternateIcons) {
    const unsigned plain = Find(0, 1), alt2 = Find(2, 5);
    Replace(383, TAG_FLAG_VARIANT);
    Replace(757, TAG_FLAG_VARIANT);
    Replace(plain, TAG_FLAG_VARIANT);
    Replace(alt2, TAG_FLAG_ALT_ICON);
    PutRecords();
    EXPECT_EQ("3,25,0,0 3,26,0,0", TagSet(383));
    EXPECT_EQ("3,27,0,0 3,28,1,0", TagSet(383, true, true));
    EXPECT_EQ("3,45,1,0", TagSet(757, false, true));
    EXPECT_EQ("3,46,0,0", TagSet(757, true));
    EXPECT_EQ("2,58,0,0", TagSet(plain));
    // The alternate icon goes through the common builder in every world.
    EXPECT_EQ("3,3,1,0", TagSet(alt2, false, true));
    EXPECT_EQ("3,4,0,0", TagSet(alt2, true));
}

// ---- on the device ----------------------------------------------------------------

class QvUiGmMapTagScreen : public GmMapScreenTest {
protected:
    unsigned Tag(unsigned mission, FrameRectF rect) {
        return Create("tag", GmMapCtlLocationTagProc, rect, GM_MAP_TAG_STYLES,
                      reinterpret_cast<void*>((uintptr_t)mission));
    }
    std::vector<unsigned> Children(unsigned tag) {
        std::vector<unsigned> out;
        for (unsigned i = 0; unsigned child = FrameGetChild(tag, GM_MAP_TAG_CHILD_IMAGE_FIRST + i); ++i)
            out.push_back(child);
        return out;
    }
    void StepFor(float seconds) {
        for (float t = 0; t < seconds; t += 0.016f)
            Step(16);
    }
};

TEST_F(QvUiGmMapTagScreen, ChildrenKeptByIndexAndPulseAfterTheSeededWait) {
    const unsigned mission = TagFind(0, 5);
    ASSERT_LT(mission, (unsigned)MISSIONS);
    RandSeed(1234, 5678);
    const float wait = RandFloat() * 1.3f;
    RandSeed(1234, 5678);
    const unsigned tag = Tag(mission, {300, 300, 428, 428});
    ASSERT_TRUE(tag);
    Step();
    const std::vector<unsigned> before = Children(tag);
    ASSERT_EQ(2u, before.size());
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(before[0]));
    EXPECT_FLOAT_EQ(0.2f, FrameGetOpacity(before[1]));
    // The layout puts each image's anchor on the tag's centre.
    const FrameRectF main = RectOf(before[0]), tagRect = RectOf(tag);
    EXPECT_NEAR((tagRect.x0 + tagRect.x1) / 2 - 64, main.x0, 1.0f);

    // Nothing moves before the wait is over; then up to 0.5 in 0.2 s and
    // back to 0.2 over 1.1 s.
    if (wait > 0.1f) {
        StepFor(wait - 0.08f);
        EXPECT_NEAR(0.2f, FrameGetOpacity(before[1]), 0.01f);
    }
    StepFor(wait > 0.1f ? 0.08f + 0.2f : wait + 0.2f);
    EXPECT_NEAR(0.5f, FrameGetOpacity(before[1]), 0.06f);
    StepFor(1.1f);
    EXPECT_NEAR(0.2f, FrameGetOpacity(before[1]), 0.06f);

    // Hovering changes only the main token: the same children stay.
    MouseMove(CentreOf(tag).x, CentreOf(tag).y);
    Step();
    EXPECT_EQ(before, Children(tag));

    // The mission done (pair A's first bit) and the party's mode message
    // (a refresh): the open mark goes, the pulse stops, children remain.
    Deliver({TAG_MSG_PROGRESS_PAIR, mission, 1});
    Fenced({TAG_MSG_PARTY_MODE, 0});
    Step();
    EXPECT_EQ(before, Children(tag));
    StepFor(1.5f);
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(before[0]));
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(before[1]));
}

TEST_F(QvUiGmMapTagScreen, HeldMapsChangeRebuildsTheFactionFill) {
    const unsigned held = TagFind(2, 5);
    ASSERT_LT(held, (unsigned)MISSIONS);
    Replace(held)->data10[0] = 1;
    PutRecords();
    const unsigned tag = Tag(held, {300, 300, 428, 428});
    Step();
    const std::vector<unsigned> before = Children(tag);
    ASSERT_EQ(4u, before.size());       // frame, fill, emblem, open mark
    GuildLocationRecord holder = {};
    holder.locationKey = held;
    GuildCliAddLocation(holder);
    GuildCliEndLocations(1, 1);      // broadcasts the change of the held maps
    Step();
    const std::vector<unsigned> after = Children(tag);
    ASSERT_EQ(4u, after.size());
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_NE(before[i], after[i]) << i;
    // The new open mark pulses again from its low opacity.
    EXPECT_FLOAT_EQ(0.2f, FrameGetOpacity(after[3]));
}

TEST_F(QvUiGmMapTagScreen, MouseAndMarker) {
    const unsigned outpost = TagFind(0, 4), hidden = TagFind(0, 2);
    ASSERT_LT(outpost, (unsigned)MISSIONS);
    ASSERT_LT(hidden, (unsigned)MISSIONS);
    Fenced({TAG_MSG_PARTY_MODE, 1});
    // A tag of display state 2 never takes the mouse.
    const unsigned passing = Tag(hidden, {100, 500, 356, 600});
    ASSERT_TRUE(passing);
    Step();
    ASSERT_EQ(1u, Children(passing).size());
    MouseMove(CentreOf(passing).x, CentreOf(passing).y);
    Step();
    for (unsigned f = FrameGetMouseFrame(); f; f = FrameGetParentId(f))
        EXPECT_NE(passing, f);

    // The marker: the icon and the label once the map is unlocked; clicks
    // on the icon come out of the marker as 6 and 7.
    Deliver({TAG_MSG_UNLOCK, outpost, 0});
    ASSERT_EQ(7u, GmMapGetMissionAccess(outpost));
    const unsigned marker = Create("marker", GmMapLocationMarkerProc, {450, 200, 650, 400}, 0,
                                   reinterpret_cast<void*>((uintptr_t)outpost));
    Record(marker);
    Step();
    const unsigned icon = FrameGetChild(marker, GM_MAP_MARKER_CHILD_ICON);
    const unsigned label = FrameGetChild(marker, GM_MAP_MARKER_CHILD_LABEL);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(label);
    uint32_t asked = 0;
    FrameSendMessage(marker, GM_MAP_TAG_MSG_GET_MISSION, 0, reinterpret_cast<uintptr_t>(&asked));
    EXPECT_EQ(outpost, asked);
    // The label sits below the icon.
    EXPECT_LT(RectOf(label).y1, RectOf(icon).y1);
    m_notifications.clear();
    Click(icon);
    Step();
    bool clicked = false;
    for (const Notification& n : m_notifications)
        clicked |= n.frameId == marker && n.notifyId == GM_MAP_TAG_NOTIFY_CLICK && n.value1 == outpost;
    EXPECT_TRUE(clicked);
    // Overview: the label goes, the icon follows.
    FrameSendMessage(marker, GM_MAP_TAG_MSG_SET_OVERVIEW, 1, 0);
    Step();
    EXPECT_FALSE(FrameIsShown(label));
    FrameSendMessage(marker, GM_MAP_TAG_MSG_SET_OVERVIEW, 0, 0);
    EXPECT_TRUE(FrameIsShown(label));
}

}  // namespace
