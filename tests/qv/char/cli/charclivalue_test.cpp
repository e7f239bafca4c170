// Character value and progress messages over the game connection: values of
// the controlled character, factions, visibility and effect values; title
// tiers, titles and players' titles with their index limits; progress bits
// replaced, set in pairs and one by one, tag bits with their completion
// record; key values and value texts.  In a child (the preference store
// initialises once per process): the skill-template preferences and their
// two broadcasts, and the character's preference block handed to the store.
#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>

#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/pref/prdata.h"
#include "tests/qv/char/cli/charcliuitest.h"
#include "tests/qv/pref/preftest.h"

namespace {

class QvCharValue : public CharCliUiTest {
protected:
    std::vector<unsigned> UiIds() const override {
        return {CHAR_UI_CONTROLLED_VALUE, CHAR_UI_KEY_VALUE,       CHAR_UI_PLAYER_TITLE,   CHAR_UI_TITLE,
                CHAR_UI_FACTION_A,        CHAR_UI_FACTION_B,       CHAR_UI_FACTION_C,      CHAR_UI_FACTION_D,
                CHAR_UI_VISIBILITY,       CHAR_UI_EFFECTS_VALUES,  CHAR_UI_PROGRESS_BIT,   CHAR_UI_PROGRESS_BITS,
                CHAR_UI_STATUS_NOTICE,    CHAR_UI_VALUE_TEXT_ADD,  CHAR_UI_VALUE_TEXT_CLEAR, CHAR_UI_COMPLETION_TAG};
    }
    bool Copy(unsigned id, uintptr_t p, CharUiHeard* h) override {
        switch (id) {
            case CHAR_UI_CONTROLLED_VALUE: h->words = {*(const uint32_t*)p}; return true;
            case CHAR_UI_TITLE:
            case CHAR_UI_FACTION_A:
            case CHAR_UI_FACTION_B:
            case CHAR_UI_FACTION_C:
            case CHAR_UI_FACTION_D:
            case CHAR_UI_PROGRESS_BITS:
            case CHAR_UI_VALUE_TEXT_CLEAR: h->words = {p}; return true;
            case CHAR_UI_KEY_VALUE: {
                auto r = (const CharKeyValue*)p;
                h->words = {r->key, r->value};
                return true;
            }
            case CHAR_UI_PLAYER_TITLE:
            case CHAR_UI_VISIBILITY:
            case CHAR_UI_EFFECTS_VALUES:
            case CHAR_UI_PROGRESS_BIT: {
                auto r = (const uint32_t*)p;
                h->words = {r[0], r[1]};
                return true;
            }
            case CHAR_UI_STATUS_NOTICE: {
                auto r = (const CharUiStatusNotice*)p;
                h->words = {r->a, r->b, r->c};
                return true;
            }
            case CHAR_UI_VALUE_TEXT_ADD: {
                auto r = (const CharUiValueText*)p;
                h->words = {r->value};
                h->texts = {CharUiText(r->text)};
                return true;
            }
            case CHAR_UI_COMPLETION_TAG: {
                auto r = (const CharUiCompletion*)p;
                h->words = {r->count};
                for (uint32_t i = 0; i < r->count; ++i)
                    h->words.insert(h->words.end(), r->entries[i].words, r->entries[i].words + 4);
                h->texts = {CharUiText(r->text)};
                return true;
            }
            default: return false;
        }
    }
    static std::vector<uint32_t> Words(const TBitArray& bits) { return std::vector<uint32_t>(bits.begin(), bits.end()); }
};

}  // namespace

// Values of the controlled character and the account: stored, and
// broadcast where the windows read them.
TEST_F(QvCharValue, ControlledValuesFactionsAndVisibility) {
    CharClientContext* c = CharCliGetContext();
    struct {
        std::vector<uint32_t> msg;
        unsigned id;                    // 0: no broadcast
        std::vector<uint64_t> words;
        std::function<bool()> stored;
    } cases[] = {
        {{0x70, 5}, CHAR_UI_CONTROLLED_VALUE, {5}, [&] { return c->playerControlledValue == 5; }},
        {{0x7C, 6}, 0, {}, [&] { return c->playerUiState == 6; }},
        {{0x7D, 7}, 0, {}, [&] { return true; }},
        {{0xEB, 11}, CHAR_UI_FACTION_A, {0}, [&] { return c->factionValue[0] == 11; }},
        {{0xEC, 12}, CHAR_UI_FACTION_B, {0}, [&] { return c->factionValue[1] == 12; }},
        {{0xED, 13}, CHAR_UI_FACTION_C, {0}, [&] { return c->factionValue[2] == 13; }},
        {{0xEE, 14}, CHAR_UI_FACTION_D, {0}, [&] { return c->factionValue[3] == 14; }},
        {{0xF0, 0x6, 0xFF}, CHAR_UI_VISIBILITY, {0xFF, 0x6}, [&] { return c->statVisibility == 0x6; }},
        {{0xF0, 0x1, 0x3}, CHAR_UI_VISIBILITY, {0x3, 0x5}, [&] { return c->statVisibility == 0x5; }},
        {{0xFD, 8, 9}, CHAR_UI_EFFECTS_VALUES, {8, 9}, [&] { return c->effectValueA == 8 && c->effectValueB == 9; }},
        {{0xB9}, CHAR_UI_STATUS_NOTICE, {0, 0, 1}, [&] { return true; }},
    };
    for (auto& k : cases) {
        Deliver(k.msg);
        auto heard = Take();
        EXPECT_TRUE(k.stored()) << std::hex << k.msg[0];
        if (!k.id) {
            EXPECT_TRUE(heard.empty()) << std::hex << k.msg[0];
            continue;
        }
        ASSERT_EQ(1u, heard.size()) << std::hex << k.msg[0];
        EXPECT_EQ(k.id, heard[0].id);
        EXPECT_EQ(k.words, heard[0].words) << std::hex << k.msg[0];
    }
    DeliverRecord(TestRecord(0xB0).Text(32, L"Hero Name"));
    EXPECT_EQ(std::wstring(L"Hero Name"), c->playerControlledName.Get());
    DeliverRecord(TestRecord(0xB0).Text(32, L""));
    ASSERT_FALSE(c->playerControlledName.IsAbsent());
    EXPECT_EQ(std::wstring(L""), c->playerControlledName.Get());
}

// Tiers, titles and players' titles grow their tables to the index (new
// elements empty); a title's value changes only where it has a description;
// indexes past the limits are refused with a log line.
TEST_F(QvCharValue, TitlesTiersAndPlayersTitles) {
    CharClientContext* c = CharCliGetContext();
    const size_t tiersBefore = c->titleTiers.size();
    DeliverRecord(TestRecord(0xF4).U32((uint32_t)tiersBefore + 3).U32(1).U32(25).Text(8, L"Rank"));
    ASSERT_EQ(tiersBefore + 4, c->titleTiers.size());
    const TitleTier& tier = c->titleTiers[tiersBefore + 3];
    EXPECT_EQ(1u, tier.flags);
    EXPECT_EQ(25u, tier.rank);
    EXPECT_EQ(std::wstring(L"Rank"), tier.text.Get());
    EXPECT_TRUE(c->titleTiers[tiersBefore + 2].text.IsAbsent());
    EXPECT_TRUE(Take().empty());

    TestRecord title(0xF7);
    title.U32(2);
    for (uint32_t v = 31; v <= 38; ++v)
        title.U32(v);
    DeliverRecord(title.Text(8, L"Name").Text(8, L"Desc"));
    ASSERT_EQ(3u, c->titles.size());
    const TitleEntry& t = c->titles[2];
    EXPECT_EQ(31u, t.titleId);
    EXPECT_EQ(32u, t.value);
    EXPECT_EQ(33u, t.words[0]);
    EXPECT_EQ(38u, t.words[5]);
    EXPECT_EQ(std::wstring(L"Desc"), t.description.Get());
    EXPECT_TRUE(c->titles[1].description.IsAbsent());

    Deliver({0xF6, 2, 99});             // described: changed
    Deliver({0xF6, 1, 5});              // no description: nothing
    Deliver({0xF6, 40, 5});             // beyond the table: nothing
    EXPECT_EQ(99u, t.value);
    EXPECT_EQ(0u, c->titles[1].value);
    Deliver({0xF5, 5, 7});
    ASSERT_EQ(6u, c->players.size());
    EXPECT_EQ(7u, c->players[5].titleValue);
    auto heard = Take();
    ASSERT_EQ(3u, heard.size());
    EXPECT_EQ((std::vector<uint64_t>{2}), heard[0].words);
    EXPECT_EQ((std::vector<uint64_t>{2}), heard[1].words);
    EXPECT_EQ(CHAR_UI_PLAYER_TITLE, heard[2].id);
    EXPECT_EQ((std::vector<uint64_t>{5, 7}), heard[2].words);

    DeliverRecord(TestRecord(0xF4).U32(CHAR_TITLE_TIER_LIMIT).U32(0).U32(0).Text(8, L""));
    EXPECT_TRUE(Logged(L"CharCliOnTitleTierSet: title tier 4096 refused"));
    TestRecord beyond(0xF7);
    beyond.U32(CHAR_TITLE_LIMIT);
    for (int i = 0; i < 8; ++i)
        beyond.U32(0);
    DeliverRecord(beyond.Text(8, L"").Text(8, L""));
    EXPECT_TRUE(Logged(L"CharCliOnTitleSet: title 4096 refused"));
    EXPECT_EQ(tiersBefore + 4, c->titleTiers.size());
    EXPECT_EQ(3u, c->titles.size());
    EXPECT_TRUE(Take().empty());
}

// The five progress arrays replaced from blocks, changed as two-bit states
// in pairs and bit by bit; the tag bits replaced and set, a set bit
// announcing its completion entry {4, a, 0, b}.
TEST_F(QvCharValue, ProgressAndTagBits) {
    CharClientContext* c = CharCliGetContext();
    const uint32_t block[5][2] = {{0x1, 0}, {0x2, 0}, {0x4, 0}, {0x80, 0x1}, {0, 0}};
    TestRecord bits(0x95);
    for (int i = 0; i < 5; ++i)
        bits.Var(i == 4 ? 0 : 2, 128, block[i], 4);
    DeliverRecord(bits);
    EXPECT_EQ((std::vector<uint32_t>{0x1}), Words(c->progressBits[0]));
    EXPECT_EQ((std::vector<uint32_t>{0x80, 0x1}), Words(c->progressBits[3]));
    EXPECT_TRUE(c->progressBits[4].Count() == 0);

    Deliver({0x96, 7, 0x5});            // pair 2/3: bit 7 set in 2, cleared in 3
    EXPECT_EQ((std::vector<uint32_t>{0x84}), Words(c->progressBits[2]));
    EXPECT_EQ((std::vector<uint32_t>{0x0, 0x1}), Words(c->progressBits[3]));
    Deliver({0x96, 0, 0x2});            // pair 0/1: bit 0 cleared in 0, set in 1
    EXPECT_EQ(0u, c->progressBits[0].Count());
    EXPECT_EQ((std::vector<uint32_t>{0x3}), Words(c->progressBits[1]));
    Deliver({0x96, 500, 0x0});          // clearing beyond the words: nothing
    EXPECT_EQ((std::vector<uint32_t>{0x3}), Words(c->progressBits[1]));
    Deliver({0x9A, 40, 3});
    EXPECT_TRUE(BitArrayTest(&c->progressBits[4], 40));

    const uint32_t tags[] = {0xF0};
    DeliverRecord(TestRecord(0xFB).Var(1, 128, tags, 4));
    EXPECT_EQ((std::vector<uint32_t>{0xF0}), Words(c->mapTagBitsB));
    Deliver({0xFC, 33, 5, 6});
    EXPECT_EQ((std::vector<uint32_t>{0xF0, 0x2}), Words(c->mapTagBitsB));

    auto heard = Take();
    ASSERT_EQ(6u, heard.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CHAR_UI_PROGRESS_BITS, heard[i].id);
    EXPECT_EQ(CHAR_UI_PROGRESS_BIT, heard[4].id);
    EXPECT_EQ((std::vector<uint64_t>{40, 3}), heard[4].words);
    EXPECT_EQ(CHAR_UI_COMPLETION_TAG, heard[5].id);
    EXPECT_EQ((std::vector<uint64_t>{1, 4, 5, 0, 6}), heard[5].words);
    EXPECT_EQ(std::vector<std::wstring>{L"<null>"}, heard[5].texts);
}

// Key values: every pair of the key takes the value, then the pair is
// appended.  Value texts are appended with their copies and cleared.
TEST_F(QvCharValue, KeyValuesAndValueTexts) {
    CharClientContext* c = CharCliGetContext();
    Deliver({0x94, 20, 1});
    Deliver({0x94, 21, 2});
    Deliver({0x94, 20, 3});
    ASSERT_EQ(3u, c->keyValueArray.Count());
    EXPECT_EQ(3u, c->keyValueArray[0].value);
    EXPECT_EQ(2u, c->keyValueArray[1].value);
    EXPECT_EQ(3u, c->keyValueArray[2].value);
    DeliverRecord(TestRecord(0xBA).Text(128, L"lamp").U32(4));
    DeliverRecord(TestRecord(0xBA).Text(128, L"rope").U32(5));
    ASSERT_EQ(2u, c->valueTextList.size());
    EXPECT_EQ(std::wstring(L"rope"), c->valueTextList[1].text.Get());
    EXPECT_EQ(5u, c->valueTextList[1].value);
    Deliver({0xBB});
    EXPECT_TRUE(c->valueTextList.empty());
    auto heard = Take();
    ASSERT_EQ(6u, heard.size());
    EXPECT_EQ((std::vector<uint64_t>{20, 3}), heard[2].words);
    EXPECT_EQ((std::vector<uint64_t>{5}), heard[4].words);
    EXPECT_EQ(std::vector<std::wstring>{L"rope"}, heard[4].texts);
    EXPECT_EQ(CHAR_UI_VALUE_TEXT_CLEAR, heard[5].id);
}

// 0x35 gives the own party's member of that number its agent (the party
// client orders the members that have one, the newest first).
TEST_F(QvCharValue, PartyMemberListReachesThePartyClient) {
    ASSERT_TRUE(PartyCliBeginParty(5));
    PartyCliAddMember(5, 11, 0);
    PartyCliAddMember(5, 12, 0);
    ASSERT_TRUE(PartyCliEndParty(5));
    ASSERT_TRUE(PartyCliSetOwnParty(5, 1));
    Deliver({0x35, 12, 70});
    Deliver({0x35, 11, 71});
    Deliver({0x35, 40, 72});            // no such member: nothing
    ASSERT_NE(nullptr, PartyCliGetOrderedMember(1));
    EXPECT_EQ(11u, PartyCliGetOrderedMember(0)->playerId);     // the newest first
    EXPECT_EQ(71u, PartyCliGetOrderedMember(0)->value);
    EXPECT_EQ(12u, PartyCliGetOrderedMember(1)->playerId);
    EXPECT_EQ(70u, PartyCliGetOrderedMember(1)->value);
    EXPECT_EQ(nullptr, PartyCliGetOrderedMember(2));
    PartyCliReset();
}

// ---- preferences, in a child ----------------------------------------------------

namespace {

std::vector<std::pair<unsigned, uintptr_t>> s_charValuePrefHeard;
unsigned s_charValuePrefSeen;

int CharValuePrefProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId == CHAR_UI_SKILL_TEMPLATE) {
        s_charValuePrefHeard.push_back({hdr->msgId, param1});
        return 1;
    }
    if (hdr->msgId == CHAR_UI_SKILL_BAR) {
        s_charValuePrefHeard.push_back({hdr->msgId, *(const uint32_t*)param1});
        return 1;
    }
    return 0;
}

int CharValuePrefHook(const void*, void*) {
    ++s_charValuePrefSeen;
    return 1;
}

}  // namespace

CHILD_SCENARIO(QvCharValuePrefs) {
    (void)argc;
    (void)argv;
    AssertCapture capture;
    PrefArchive archive;
    PrefInitialize();
    EventTestContext events;
    const unsigned root = FrameCreateRoot();
    const unsigned frame = FrameCreate(root, 0, 0, CharValuePrefProc, nullptr, L"CharValuePrefs");
    FrameRegisterMessage(frame, CHAR_UI_SKILL_TEMPLATE);
    FrameRegisterMessage(frame, CHAR_UI_SKILL_BAR);
    CharCliSetRecvHook(CharValuePrefHook);
    TestGameServer server;
    TestGameSession session(events.Get(), server.Port());
    PCHECK(session.Connect(server));
    auto deliver = [&](const TestRecord& record) {
        const unsigned seen = s_charValuePrefSeen;
        server.Send(record);
        PCHECK(session.RunUntil([&] { return s_charValuePrefSeen > seen; }));
    };

    // The template preferences, then the value's and the agent's broadcasts.
    for (unsigned pref = CHAR_PREF_TEMPLATE_FLAG_FIRST; pref <= CHAR_PREF_TEMPLATE_FLAG_LAST; ++pref)
        PrefSetFlag(pref, 0);
    deliver(TestRecord(0xE0).U32(50).U32(1234));
    PCHECK_EQ(PrefGetValue(CHAR_PREF_TEMPLATE_VALUE), 1234);
    PCHECK_EQ(PrefGetValue(CHAR_PREF_TEMPLATE_COUNT), 20);
    for (unsigned pref = CHAR_PREF_TEMPLATE_FLAG_FIRST; pref <= CHAR_PREF_TEMPLATE_FLAG_LAST; ++pref)
        PCHECK_EQ(PrefGetFlag(pref), 1);
    PCHECK_EQ(s_charValuePrefHeard.size(), 2);
    if (s_charValuePrefHeard.size() == 2) {
        PCHECK_EQ(s_charValuePrefHeard[0].first, CHAR_UI_SKILL_TEMPLATE);
        PCHECK_EQ(s_charValuePrefHeard[0].second, 1234);
        PCHECK_EQ(s_charValuePrefHeard[1].first, CHAR_UI_SKILL_BAR);
        PCHECK_EQ(s_charValuePrefHeard[1].second, 50);
    }

    // The character's preference block goes to the store whole; an empty
    // one goes over as no data.
    PrefSetFlag(11, 0);
    TArray<uint8_t> block;
    PrefDataBuild(PREF_LOCATION_CHAR, &block);
    PCHECK(block.Count() > 0 && block.Count() <= 256);
    PrefSetFlag(11, 1);
    deliver(TestRecord(0xB6).Var(block.Count(), 256, block.Ptr()));
    PCHECK_EQ(PrefGetFlag(11), 0);
    deliver(TestRecord(0xB6).Var(0, 256, nullptr));
    PCHECK_EQ(PrefGetFlag(11), 0);

    PCHECK_NO_ASSERTIONS(capture);
    CharCliSetRecvHook(nullptr);
    FrameDestroy(root);
    FrameReleasePendingIds();
    return g_prefFailures;
}

TEST(QvCharValuePrefs, TemplatePrefsAndPreferenceBlock) {
    RunPrefChild("QvCharValuePrefs");
}
