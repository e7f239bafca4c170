// Teams and scores of a game map: the party records by party id and by team
// token, their account and guild information and names, the timed score
// entries on the context's clock, and the server values that are logged and
// refused instead of reaching an assertion (a party announced twice, its
// information without the flag, getters off a game map).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/mission/cli/missionteam.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// One UI message as heard: its id, its words and its texts.
struct MsnTeamTestHeard {
    unsigned id;
    std::vector<uint32_t> words;
    std::wstring text;
    // Takes part in EXPECT_EQ on whole vectors, so a test can compare the messages heard, their
    // order included, in a single check.
    bool operator==(const MsnTeamTestHeard& o) const { return id == o.id && words == o.words && text == o.text; }
};

// Found by gtest through argument-dependent lookup when it prints a failed comparison. It shows
// the id and the words; the texts count in the comparison but are not printed.
std::ostream& operator<<(std::ostream& out, const MsnTeamTestHeard& h) {
    out << std::hex << "0x" << h.id << std::dec << " {";
    for (uint32_t w : h.words)
        out << w << " ";
    return out << "}";
}

// Global because the recorder is a plain function without a test object to reach. SetUp and
// TearDown both clear it, so messages do not pass from one test to the next.
std::vector<MsnTeamTestHeard> s_msnTeamHeard;

// Frame procedure of the recorder frame. It answers 1 for the two score messages and 0 for
// anything else the frame is sent. What the message points to is copied, so a test can compare it
// after the handler has returned.
int MsnTeamTestRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == 0x100000AF) {
        EXPECT_EQ(0u, param1);
        const MsnScoreSet* set = (const MsnScoreSet*)param2;
        const MsnScoreMsg* v = set->values;
        // The words are in the order index, flags, limit, then the four values. The texts are
        // joined with a bar so that their border stays visible: "Left" and "of it" give "Left|of
        // it", and two empty texts give "|".
        s_msnTeamHeard.push_back({hdr->msgId,
                                  {set->index, v->flags, v->limit, v->value1, v->value2, v->value3, v->value4},
                                  std::wstring(v->text1) + L"|" + v->text2});
        return 1;
    }
    if (hdr->msgId == 0x100000B0) {
        // Only the first word behind param2 is kept, the index of the removed entry.
        s_msnTeamHeard.push_back({hdr->msgId, {((const uint32_t*)param2)[0]}, L""});
        return 1;
    }
    return 0;
}

class QvMissionTeamTest : public ::testing::Test {
protected:
    // The root frame comes first because the recorder is created as its child. The map kind is set
    // last; without it the party getters would answer as if there were no party.
    void SetUp() override {
        s_msnTeamHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, MsnTeamTestRecorder, nullptr, L"MsnTeamRecorder");
        FrameRegisterMessage(recorder, 0x100000AF);
        FrameRegisterMessage(recorder, 0x100000B0);
        MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
    }
    // Destroying the root takes the recorder with it, and the pending ids are released after that.
    // m_context is a member, so it still exists while this runs.
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_msnTeamHeard.clear();
    }
    // Swapping empties the global list, so a second call returns only what was heard since the
    // first.
    std::vector<MsnTeamTestHeard> Take() {
        std::vector<MsnTeamTestHeard> heard;
        heard.swap(s_msnTeamHeard);
        return heard;
    }

    // 435: a party of the game.
    static void Party(uint32_t partyId, uint32_t token, uint32_t flags = 0, uint32_t color = 0, uint32_t value = 0,
                      const wchar_t* name = L"") {
        // The order and widths must match the layout of message 435. flags decides which
        // information the party may receive later; value is what MissionCliGetGamePartyFlags
        // answers.
        TestRecord r(435);
        r.U32(partyId).U32(token).U32(flags).U32(color).U32(value).Text(20, name);
        EXPECT_EQ(1, MissionCliRecv435(r.bytes.data(), nullptr));
    }
    // a comes back from MissionCliGetGamePartyInfo and b from MissionCliGetGamePartyAccountGuild.
    // The handler answers 1 even when it refuses the information, so a refusal has to be checked
    // through the log or the record.
    static void Account(uint32_t partyId, uint32_t a, uint32_t b, const wchar_t* name) {
        TestRecord r(434);
        r.U32(partyId).U32(a).U32(b).Text(20, name);
        EXPECT_EQ(1, MissionCliRecv434(r.bytes.data(), nullptr));
    }
    // Sends the seven words of the guild record ahead of a and b, which the same two getters
    // answer as for an account.
    static void Guild(uint32_t partyId, const uint32_t block[7], uint32_t a, uint32_t b, const wchar_t* name,
                      const wchar_t* tag) {
        TestRecord r(436);
        r.U32(partyId);
        for (unsigned i = 0; i < 7; ++i)
            r.U32(block[i]);
        r.U32(a).U32(b).Text(32, name).Text(6, tag);
        EXPECT_EQ(1, MissionCliRecv436(r.bytes.data(), nullptr));
    }
    // value1 lies between the two texts in the message, value2 after the second. value3 and value4
    // are fixed at 3 and 4, which is why the expected messages below end in 3, 4.
    static void Score(uint32_t index, uint32_t flags, uint32_t limit, const wchar_t* text1 = L"",
                      const wchar_t* text2 = L"", uint32_t value1 = 0, uint32_t value2 = 0) {
        TestRecord r(428);
        r.U32(index).U32(flags).U32(limit).Text(122, text1).U32(value1).Text(122, text2).U32(value2).U32(3).U32(4);
        EXPECT_EQ(1, MissionCliRecv428(r.bytes.data(), nullptr));
    }
    // Sends the short score messages: 429 removes an entry, 430 resumes it and 431 stops it. An id
    // other than 429 or 430 goes to the handler of 431.
    static void ScoreWords(unsigned id, std::vector<uint32_t> words) {
        TestRecord r(id);
        for (uint32_t w : words)
            r.U32(w);
        const int kept = id == 429   ? MissionCliRecv429(r.bytes.data(), nullptr)
                         : id == 430 ? MissionCliRecv430(r.bytes.data(), nullptr)
                                     : MissionCliRecv431(r.bytes.data(), nullptr);
        EXPECT_EQ(1, kept);
    }

    EventTestContext m_context;
    unsigned m_root = 0;
};

// Two empty classes give the party tests and the score tests a suite name each while sharing one
// fixture.
class QvMissionTeam : public QvMissionTeamTest {};
class QvMissionScore : public QvMissionTeamTest {};

}  // namespace

TEST_F(QvMissionTeam, PartiesByIdAndByTeamToken) {
    // Parties 3 and 9 share the token 0x77, so a token alone does not name a party; the second
    // argument of the lookups picks among those that share it.
    Party(3, 0x77, 0, 2, 5, L"Red");
    Party(9, 0x77, 0, 2, 6);
    Party(4, 0x88, 0, 4);
    EXPECT_EQ(3u, MissionCliGetGamePartyTable()->m_count);

    ASSERT_NE(nullptr, MsnTeamFind(0x77, 0));
    ASSERT_NE(nullptr, MsnTeamFind(0x77, 1));
    EXPECT_EQ(nullptr, MsnTeamFind(0x77, 2));
    EXPECT_EQ(nullptr, MsnTeamFind(0x99, 0));
    EXPECT_EQ(3u, MissionCliGetGameParty(0x77, 0));
    EXPECT_EQ(9u, MissionCliGetGameParty(0x77, 1));
    // Asking past the last party of a token answers 0, so 0 stands for no party here.
    EXPECT_EQ(0u, MissionCliGetGameParty(0x77, 2));
    EXPECT_EQ(4u, MissionCliGetGameParty(0x88, 0));
    EXPECT_TRUE(MissionCliValidateTeam(0x77));
    EXPECT_FALSE(MissionCliValidateTeam(0x99));

    // MsnTeamGetByIndex takes the party id, not a position: 9 finds the second party of 0x77,
    // although only three parties exist.
    EXPECT_EQ(MsnTeamFind(0x77, 1), MsnTeamGetByIndex(9));
    EXPECT_EQ(nullptr, MsnTeamGetByIndex(5));
    EXPECT_EQ(nullptr, MsnTeamGetByIndex(5000));
    EXPECT_EQ(0x77u, MsnTeamGetToken(MsnTeamGetByIndex(9)));
    EXPECT_EQ(4u, MsnTeamGetColor(MsnTeamGetByIndex(4)));

    EXPECT_EQ(2u, MissionCliGetGamePartyColor(3));
    EXPECT_EQ(0u, MissionCliGetGamePartyColor(5));
    EXPECT_EQ(6u, MissionCliGetGamePartyFlags(9));
    EXPECT_EQ(7u, MissionCliGetGamePartyFlags(5));      // no record

    TArray<uint32_t> tokens;
    MissionCliListTeamTokens(&tokens);
    // The list has one token per party and keeps duplicates, hence 0x77 twice.
    EXPECT_EQ((std::vector<uint32_t>{0x77, 0x77, 0x88}), std::vector<uint32_t>(tokens.begin(), tokens.end()));
}

// A party announced again replaces its record: the old team is no longer
// found through it, and nothing is left behind (the heap checks would see).
TEST_F(QvMissionTeam, PartyAnnouncedAgainReplacesItsRecord) {
    TestLogLines log;
    // The first record owns account information as well, so replacing the party has to let go of
    // both.
    Party(3, 0x77, TEAM_PARTY_FLAG_ACCOUNT, 1);
    Account(3, 1, 2, L"Someone");
    Party(3, 0x88, 0, 2);
    EXPECT_TRUE(log.Saw(L"party 3 announced again"));
    EXPECT_EQ(nullptr, MsnTeamFind(0x77, 0));
    EXPECT_FALSE(MissionCliValidateTeam(0x77));
    EXPECT_EQ(3u, MissionCliGetGameParty(0x88, 0));
    EXPECT_EQ(1u, MissionCliGetGamePartyTable()->m_count);
    EXPECT_EQ(2u, MissionCliGetGamePartyColor(3));
    EXPECT_EQ(0u, MissionCliGetGamePartyInfo(3));        // the new record has no account
}

TEST_F(QvMissionTeam, AccountAndGuildInformationAndNames) {
    // 600 does not fit in a byte, so a copy that narrowed the words would show in the comparison.
    const uint32_t block[7] = {1, 2, 3, 4, 5, 600, 7};
    // Four cases: an account, a guild with its record offered, a guild without the record, and a
    // party with neither.
    Party(1, 0x10, TEAM_PARTY_FLAG_ACCOUNT, 0, 0, L"Party one");
    Party(2, 0x20, TEAM_PARTY_FLAG_GUILD | TEAM_PARTY_FLAG_GUILD_RECORD, 0, 0, L"Party two");
    Party(3, 0x30, TEAM_PARTY_FLAG_GUILD, 0, 0, L"Party three");
    Party(4, 0x40, 0, 0, 0, L"Party four");
    Account(1, 11, 12, L"An account name that is long");
    Guild(2, block, 21, 22, L"The Guild", L"ABCDE");
    Guild(3, block, 31, 32, L"Other", L"OT");

    EXPECT_EQ(11u, MissionCliGetGamePartyInfo(1));
    EXPECT_EQ(12u, MissionCliGetGamePartyAccountGuild(1));
    EXPECT_EQ(21u, MissionCliGetGamePartyInfo(2));
    EXPECT_EQ(22u, MissionCliGetGamePartyAccountGuild(2));
    EXPECT_EQ(0u, MissionCliGetGamePartyInfo(4));
    EXPECT_EQ(0u, MissionCliGetGamePartyAccountGuild(4));

    const uint32_t* record = MissionCliGetGamePartyRecord(2);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ((std::vector<uint32_t>(block, block + 7)), std::vector<uint32_t>(record, record + 7));
    EXPECT_EQ(nullptr, MissionCliGetGamePartyRecord(3));    // not offered
    EXPECT_EQ(nullptr, MissionCliGetGamePartyRecord(1));

    // Names cut to their buffers: 19 characters of the account, 4 of the tag.
    const MsnTeamParty* one = MsnTeamGetByIndex(1);
    EXPECT_EQ(std::wstring(L"An account name tha"), one->accountInfo->name);
    EXPECT_EQ(std::wstring(L"ABCD"), MsnTeamGetByIndex(2)->guildInfo->tag);

    // The name depends on what the party has: its account's name, its guild's name and tag, or
    // else its own name. Party 5 was not announced and gets the fixed text 3. The 0 ends each
    // argument list.
    struct {
        uint32_t partyId;
        std::wstring expected;
    } names[] = {
        {1, TextEncodeIdArgs(8, TEXT_PARAM_STR1, L"An account name tha", 0)},
        {2, TextEncodeIdArgs(2654, TEXT_PARAM_STR1, L"The Guild", TEXT_PARAM_STR1 + 1, L"ABCD", 0)},
        {4, TextEncodeIdArgs(2656, TEXT_PARAM_STR1, L"Party four", 0)},
        {5, TextEncodeId(3)},
    };
    for (const auto& k : names) {
        SCOPED_TRACE(k.partyId);
        EXPECT_EQ(k.expected, MissionCliGetGamePartyName(k.partyId));
    }
}

// Server values that would have failed assertions are logged and refused.
TEST_F(QvMissionTeam, InformationWithoutItsFlagIsRefused) {
    const uint32_t block[7] = {};
    // The flags are crossed on purpose with what follows: party 1 may only receive guild
    // information and party 2 only account information.
    Party(1, 0x10, TEAM_PARTY_FLAG_GUILD);
    Party(2, 0x20, TEAM_PARTY_FLAG_ACCOUNT);
    AssertCapture asserts;
    TestLogLines log;
    Account(1, 5, 6, L"x");      // a guild party
    Guild(2, block, 5, 6, L"x", L"y");
    Account(7, 5, 6, L"x");      // no such party
    Guild(7000, block, 5, 6, L"x", L"y");
    EXPECT_TRUE(log.Saw(L"account information for party 1 ignored (announced without one)"));
    EXPECT_TRUE(log.Saw(L"guild information for party 2 ignored (announced without one)"));
    EXPECT_TRUE(log.Saw(L"account information for party 7 ignored (no such party)"));
    EXPECT_TRUE(log.Saw(L"guild information for party 7000 ignored (no such party)"));
    EXPECT_EQ(nullptr, MsnTeamGetByIndex(1)->accountInfo);
    EXPECT_EQ(nullptr, MsnTeamGetByIndex(2)->guildInfo);
    // A party whose information has not arrived yet answers as one without.
    EXPECT_EQ(0u, MissionCliGetGamePartyInfo(1));
    EXPECT_EQ(0u, MissionCliGetGamePartyInfo(2));
    // Party 2 has a record, so its own name is used, empty as it is, and not the text for an
    // unknown party.
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(2656, TEXT_PARAM_STR1, L"", 0)), MissionCliGetGamePartyName(2));
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(QvMissionTeam, PartyGettersAnswerOnlyOnAGameMap) {
    Party(1, 0x10, 0, 3, 9, L"P");
    // Changed after the party was stored, so the record exists and only the map kind keeps the
    // getters from it.
    MissionCliGetContext()->mapKind = MISSION_MAP_OUTPOST;
    AssertCapture asserts;
    TestLogLines log;
    EXPECT_EQ(nullptr, MsnTeamGetByIndex(1));
    EXPECT_EQ(0u, MissionCliGetGamePartyColor(1));
    EXPECT_EQ(7u, MissionCliGetGamePartyFlags(1));
    EXPECT_EQ(0u, MissionCliGetGamePartyInfo(1));
    EXPECT_EQ(std::wstring(TextEncodeId(3)), MissionCliGetGamePartyName(1));
    EXPECT_TRUE(log.Saw(L"MissionCliGetGamePartyColor off a game map"));
    EXPECT_EQ(0u, asserts.count());
    // The team itself is still known by its token.
    EXPECT_EQ(1u, MissionCliGetGameParty(0x10, 0));
}

TEST_F(QvMissionTeam, DisconnectResetFreesTeamsAndScores) {
    // Leaves a party with account information and a running score entry, so the reset has nested
    // records to release in both tables.
    Party(1, 0x10, TEAM_PARTY_FLAG_ACCOUNT);
    Account(1, 1, 2, L"A");
    Score(0, SCORE_FLAG_TIMED, 0, L"a", L"b");
    MissionClientReset();
    EXPECT_EQ(nullptr, MissionCliGetContext()->teams);
    EXPECT_EQ(nullptr, MissionCliGetContext()->scores);
    EXPECT_FALSE(MissionCliValidateTeam(0x10));
    EXPECT_EQ(0u, MissionCliGetScoreEntryTime(0));
    // The tables fill again afterwards.
    MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
    Party(1, 0x10);
    EXPECT_TRUE(MissionCliValidateTeam(0x10));
}

TEST_F(QvMissionScore, EntriesCountUpAndDown) {
    // A timed entry with a limit counts down from it, one with limit 0 counts up. Without the
    // timed flag the limit of 5000 has no effect on the time.
    Score(0, SCORE_FLAG_TIMED, 5000, L"Left", L"of it", 1, 2);
    Score(1, SCORE_FLAG_TIMED, 0);
    Score(2, 0, 5000);
    // The message carries the flags as the server sent them. The counting flag is added only to
    // the stored entry, as the check after this one shows.
    EXPECT_EQ((std::vector<MsnTeamTestHeard>{
                  {0x100000AF, {0, SCORE_FLAG_TIMED, 5000, 1, 2, 3, 4}, L"Left|of it"},
                  {0x100000AF, {1, SCORE_FLAG_TIMED, 0, 0, 0, 3, 4}, L"|"},
                  {0x100000AF, {2, 0, 5000, 0, 0, 3, 4}, L"|"},
              }),
              Take());
    const MsnScoreEntry* entry = MissionCliGetContext()->scores->entries[0];
    EXPECT_EQ((uint32_t)(SCORE_FLAG_TIMED | SCORE_FLAG_COUNTING), entry->flags);
    EXPECT_EQ(std::wstring(L"Left"), entry->text1);

    TimeAdvance(1500);
    // 5000 - 1500 = 3500 for the entry counting down; the one counting up shows the 1500 itself.
    EXPECT_EQ(3500u, MissionCliGetScoreEntryTime(0));
    EXPECT_EQ(1500u, MissionCliGetScoreEntryTime(1));
    EXPECT_EQ(0u, MissionCliGetScoreEntryTime(2));        // untimed
    EXPECT_EQ(0u, MissionCliGetScoreEntryTime(3));        // none
    EXPECT_EQ(0u, MissionCliGetScoreEntryTime(300));
    TimeAdvance(4500);
    EXPECT_EQ(0u, MissionCliGetScoreEntryTime(0));        // 6000 counted of 5000: never below 0
    EXPECT_EQ(6000u, MissionCliGetScoreEntryTime(1));
}

TEST_F(QvMissionScore, StopsAndResumes) {
    Score(0, SCORE_FLAG_TIMED, 0);
    TimeAdvance(1000);
    ScoreWords(430, {0, 99});                   // counting already: nothing changes
    EXPECT_EQ(1000u, MissionCliGetScoreEntryTime(0));
    // The server's value replaces the 1000 counted locally, and the clock no longer moves the
    // entry.
    ScoreWords(431, {0, 400});                  // stops at 400
    TimeAdvance(1000);
    EXPECT_EQ(400u, MissionCliGetScoreEntryTime(0));
    ScoreWords(431, {0, 900});                  // stopped already: nothing changes
    EXPECT_EQ(400u, MissionCliGetScoreEntryTime(0));
    ScoreWords(430, {0, 0});                    // counts on from 400
    TimeAdvance(250);
    // 400 kept from the stop plus 250 since the resume. The 1000 that passed while stopped is not
    // counted.
    EXPECT_EQ(650u, MissionCliGetScoreEntryTime(0));

    // An untimed entry neither starts nor stops.
    Score(1, 0, 0);
    ScoreWords(430, {1, 0});
    TimeAdvance(100);
    EXPECT_EQ(0u, MissionCliGetScoreEntryTime(1));
    EXPECT_EQ(0u, MissionCliGetContext()->scores->entries[1]->flags);
}

TEST_F(QvMissionScore, ReplacedAndRemoved) {
    Score(0, SCORE_FLAG_TIMED, 0, L"old");
    TimeAdvance(700);
    Score(0, SCORE_FLAG_TIMED, 1000, L"new");       // replaces, counting from now
    TimeAdvance(100);
    // 1000 - 100 = 900. Had the old entry's 700 been carried over, 200 would be left.
    EXPECT_EQ(900u, MissionCliGetScoreEntryTime(0));
    EXPECT_EQ(std::wstring(L"new"), MissionCliGetContext()->scores->entries[0]->text1);
    // Drops the two announcements so that only the removals are compared below.
    Take();
    AssertCapture asserts;
    TestLogLines log;
    ScoreWords(429, {0});
    ScoreWords(429, {0});                           // nothing left to remove
    ScoreWords(430, {5, 0});
    ScoreWords(431, {200, 0});
    // Removing the entry a second time still sends its message, while the resume and the stop of
    // missing entries send none.
    EXPECT_EQ((std::vector<MsnTeamTestHeard>{{0x100000B0, {0}, L""}, {0x100000B0, {0}, L""}}), Take());
    EXPECT_EQ(0u, MissionCliGetScoreEntryTime(0));
    EXPECT_TRUE(log.Saw(L"score entry 5 to resume does not exist"));
    EXPECT_TRUE(log.Saw(L"score entry 200 to stop does not exist"));
    EXPECT_EQ(0u, asserts.count());
}
