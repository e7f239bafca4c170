// What the game server stores in the client is read safely by every window
// that shows it: for each kind of record the message handlers keep (the
// table below: tournaments, parties, guild rosters, trade offers, quests,
// items, skills, titles, map marks; the friend list, which the login
// server's messages fill), boundary and seeded bodies of the messages that
// write it go raw through the test game server or the development login
// server (support/testmsgfuzz.h), a round at a time (round k: body k of every one
// of the record's messages), and after each round every reader of the
// record (a window, a tip, a list, the heads-up display's parts) opens in
// the game view, draws a frame and closes.  The observed parties, shown
// only to an observer, are read in an observed game of the round's teams,
// which the client enters and leaves over a new game connection.  A fault
// names the record, the reader and the round's body.
//
// What counts as a fault is bounded by work, not by time: any assertion
// (the hook records it), a drop that no handler asked for, heap damage, and
// a rise of more than FUZZ_PEAK_BOUND bytes in the process's peak commit
// (support/testfuzz.h) over a round's messages or one reader (a length
// taken from the wire and allocated).  A frame of the game view costs about 400 ms of software
// rasterising and far more on a loaded machine, so time is only a hang
// detector: a watchdog ends the program, naming the reader, when one
// reader's open, frame and close take over FUZZ_HANG_MS.
//
// The seeds are fixed (FUZZ_SEEDS) and printed; QV_TEST_FUZZ_SEED=n runs
// another one alone, and QV_TEST_FUZZ_IDS / QV_TEST_FUZZ_TRACE (the id
// fuzz's) narrow the messages and log the bodies.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frametip.h"
#include "engine/event/event.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "net/msg/msgchannel.h"
#include "qv/const/constmission.h"
#include "qv/friend/friendapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmfriends.h"
#include "qv/ui/game/gmtrade.h"
#include "qv/ui/game/gmviewkeys.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/party/ptobservedpartieshud.h"
#include "support/testcharlogin.h"
#include "support/testfuzz.h"
#include "support/testmsgfuzz.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmfuzztest.h"

namespace {

enum : uint32_t {
    FUZZ_RANDOM_PER_SEED = 2,
    FUZZ_HANG_MS = 20000,
    FUZZ_PEAK_BOUND = 64u << 20,
    FUZZ_BATTLE_OUTPOST = 4,
    FUZZ_TRADE_PARTNER = 2,
    FUZZ_PARTY_RECORD = 1,              // "parties and heroes" of kRecords
    FUZZ_PARTY = 0x3E,
    FUZZ_PARTY_MEMBER = 2,              // players 2 and 3 (the player is 1)
    FUZZ_PLAYER_NAME_CHARS = 32,        // a player record's name
    FUZZ_OBSERVED_MISSION = 1,          // the observed game's mission
    FUZZ_OBSERVED_PARTY = 0x50,         // the observed teams' parties, tokens and players
    FUZZ_OBSERVED_TOKEN = 11,
    FUZZ_OBSERVED_PLAYER = 20,
    FUZZ_OBSERVED_AGENT = 100,
};
const uint32_t FUZZ_SEEDS[] = {GM_FUZZ_SEED, 0x0BADF00Du, 0x7E57AB1Eu};

// ---- readers ----
enum StoredReaderKind { READER_WINDOW, READER_HUD, READER_PARTY, READER_SKILL_TIP, READER_OBSERVING };
struct StoredReader {
    const char* name;
    StoredReaderKind kind;
    unsigned code;          // the window's row, or the game view's child
};
enum : unsigned {
    R_BATTLE_GUIDE, R_TOURNAMENTS, R_OBSERVE, R_OBSERVED_PARTIES, R_TRADE, R_PARTY, R_PARTY_SEARCH,
    R_HERO_COMMANDER, R_GUILD, R_QUEST, R_INVENTORY, R_SKILL_BAR, R_SKILL_TIP, R_EFFECTS, R_ATTRIBUTES,
    R_WORLD_MAP, R_COMPASS, R_FRIENDS, R_CHAT, R_READERS
};
const StoredReader kReaders[R_READERS] = {
    {"the battle guide", READER_WINDOW, DLG_PARTY_BATTLE},
    {"the tournament window", READER_WINDOW, DLG_AUTO_TOURN},
    {"the observe window", READER_WINDOW, DLG_OBSERVE_SELECT},
    // The observed teams' strip of an observer's heads-up display: the
    // client observes a game (ReadObserving) and leaves it again.
    {"the observed parties", READER_OBSERVING, GM_VIEW_CODE_OBSERVED_PARTIES},
    {"the trade window", READER_WINDOW, DLG_TRADE},
    // The player's party: in this outpost the formation panel, its
    // members' rows (names, professions) and the party's size; after every
    // round of the party messages there is one (AfterRound).
    {"the party window", READER_PARTY, CONTROL_PARTY_MAIN},
    {"the party search", READER_WINDOW, DLG_PARTY_SEARCH},
    {"the first hero's commander", READER_WINDOW, 0},
    {"the guild window", READER_WINDOW, DLG_GUILD},
    {"the quest log", READER_WINDOW, DLG_QUEST},
    {"the inventory", READER_WINDOW, DLG_INVENTORY},
    {"the skill bar", READER_HUD, GM_VIEW_CODE_SKILL_BAR},
    {"the skill bar's first tip", READER_SKILL_TIP, GM_VIEW_CODE_SKILL_BAR},
    {"the effect icons", READER_HUD, GM_VIEW_CODE_EFFECTS},
    {"the attributes window", READER_WINDOW, DLG_ATTRIBUTES},
    {"the world map", READER_WINDOW, DLG_MAP_WINDOW},
    {"the compass", READER_HUD, GM_VIEW_CODE_COMPASS},
    {"the friends window", READER_WINDOW, DLG_FRIENDS},
    {"the chat (its whisper names)", READER_HUD, GM_VIEW_CODE_CHAT},
};

// ---- records ----
// A kind of stored record: the messages that write it (ranges of ids of
// its protocol) and the readers that show it.
struct StoredIds {
    unsigned first, last;
};
struct StoredRecord {
    const char* name;
    std::vector<StoredIds> ids;
    std::vector<unsigned> readers;
    unsigned protocol = MSG_PROTOCOL_GAME;
};
const StoredRecord kRecords[] = {
    // The observed parties last: leaving the observed game ends the
    // connection, and with it what the round's messages stored.
    {"tournaments and observe lists", {{373, 383}, {419, 420}},
     {R_TOURNAMENTS, R_OBSERVE, R_BATTLE_GUIDE, R_OBSERVED_PARTIES}},
    {"parties and heroes", {{53, 53}, {102, 103}, {113, 121}, {440, 492}},
     {R_PARTY, R_PARTY_SEARCH, R_BATTLE_GUIDE, R_HERO_COMMANDER}},
    {"guild rosters", {{281, 311}}, {R_GUILD, R_PARTY}},
    {"trade offers", {{0, 9}}, {R_TRADE, R_INVENTORY}},
    {"missions and quests", {{73, 84}, {149, 154}, {186, 190}}, {R_QUEST, R_WORLD_MAP}},
    {"items and bags", {{109, 111}, {312, 369}}, {R_INVENTORY, R_TRADE, R_ATTRIBUTES}},
    {"skills and effects", {{63, 68}, {100, 101}, {104, 105}, {208, 233}, {253, 253}},
     {R_SKILL_BAR, R_SKILL_TIP, R_EFFECTS, R_ATTRIBUTES}},
    {"titles, factions and attributes", {{55, 60}, {235, 238}, {244, 247}}, {R_ATTRIBUTES}},
    {"map marks and explored areas", {{75, 75}, {138, 147}, {251, 252}}, {R_WORLD_MAP, R_COMPASS}},
    // The login server's friend answers (10, to the player's request to add
    // a friend), presence (11) and map notices (32): the friends window's
    // groups and names, and the chat's whisper names, which follow the
    // table (QvUiGmStoredFuzzFriends).
    {"friends", {{10, 11}, {32, 32}}, {R_FRIENDS, R_CHAT}, MSG_PROTOCOL_LOGIN},
};

class QvUiGmStoredFuzz : public GmFuzzScreenTest {
protected:
    // The character stands in a battle outpost (map type 4), where the
    // battle guide lists and the tournaments are announced: message 415
    // names the map kind and the mission, as on any arrival.
    // An observer (m_observing) stands in a game map of FUZZ_OBSERVED_MISSION
    // instead, the observer flag set by the same message.
    void BeforeGame() override {
        GmFuzzScreenTest::BeforeGame();
        if (HasFatalFailure())
            return;
        if (m_observing) {
            m_server.SendObserverMap(1, FUZZ_OBSERVED_MISSION);
            Deliver({0xF3, 1});
            ASSERT_TRUE(MissionCliIsObserver());
            return;
        }
        unsigned mission = MISSIONS;
        for (unsigned m = 1; m < MISSIONS && mission == MISSIONS; ++m)
            if (ConstMissionGet(m)->type == FUZZ_BATTLE_OUTPOST)
                mission = m;
        ASSERT_NE((unsigned)MISSIONS, mission) << "no battle outpost";
        TestRecord info(415);
        info.U32(3).U32(mission).U32(MISSION_MAP_OUTPOST).U32(1).U32(0).U32(0);
        m_server.Send(info);
        Deliver({0xF3, 1});
        ASSERT_EQ(mission, MissionCliGetContext()->missionId);
    }
    // The party the messages made goes with the test.
    void AfterGame() override { PartyCliReset(); }

    // The seeds of this run: the fixed set, or the one of the setting.
    static std::vector<uint32_t> Seeds() {
        if (SeedSetting())
            return {SeedSetting()};
        return std::vector<uint32_t>(FUZZ_SEEDS, FUZZ_SEEDS + sizeof FUZZ_SEEDS / sizeof FUZZ_SEEDS[0]);
    }
    // The bodies of a message: the boundary ones, then FUZZ_RANDOM_PER_SEED
    // of each seed (named with their seed).
    static std::vector<TestFuzzBody> Bodies(const TestFuzzRow& row) {
        std::vector<TestFuzzBody> all;
        const std::vector<uint32_t> seeds = Seeds();
        for (size_t s = 0; s < seeds.size(); ++s)
            for (TestFuzzBody& body : TestFuzzBodies(row, seeds[s], FUZZ_RANDOM_PER_SEED)) {
                if (body.kind.compare(0, 6, "random") != 0) {
                    if (s == 0)             // the boundary bodies once
                        all.push_back(body);
                    continue;
                }
                char name[32];
                snprintf(name, sizeof name, " of seed 0x%08X", (unsigned)seeds[s]);
                body.kind += name;
                all.push_back(body);
            }
        return all;
    }

    // Opens the reader, draws a frame and closes it again; false when the
    // reader has nothing to open here (a part of the heads-up display that
    // this map does not show).
    bool Read(const StoredReader& reader) {
        switch (reader.kind) {
        case READER_WINDOW: {
            // The trade window opens on a trade's request, with its partner:
            // one the messages opened is read as it is.
            const GmTradeCreate trade = {0, FUZZ_TRADE_PARTNER};
            const void* create = reader.code == DLG_TRADE ? &trade : nullptr;
            if (create && DialogGetFrame(m_view, DLG_TRADE)) {
                Step();
                return true;
            }
            const unsigned window = DialogShow(m_view, reader.code, true, (void*)create);
            Step();
            if (FrameIsValid(m_view) && window && FrameIsValid(window))
                DialogShow(m_view, reader.code, false, nullptr);
            return true;
        }
        case READER_HUD: {
            const unsigned part = FrameGetChild(m_view, reader.code);
            if (!part)
                return false;
            Step();
            return true;
        }
        case READER_PARTY:
            // The game view opens the party window for a player in a party.
            GmViewPartyFrameOpen(m_view);
            if (!FrameGetChild(m_view, reader.code))
                return false;
            Step();
            return true;
        case READER_OBSERVING:
            return ReadObserving(reader);
        case READER_SKILL_TIP: {
            const unsigned bar = FrameGetChild(m_view, reader.code);
            const unsigned slot = bar ? FrameGetChild(bar, 0) : 0;
            if (!slot)
                return false;
            const FramePointF at = CentreOf(slot);
            MouseMove(at.x, at.y);
            // The tip opens after the pointer rests; a slot with nothing in
            // it has none.
            StepUntil([] { return FrameGetChild(0, FRAME_TIP_CHILD_ID) != 0; }, 3);
            MouseMove(1, 400);
            Step();
            return true;
        }
        }
        return false;
    }

    // The client enters an observed game or leaves it as it does between
    // maps: the game connection ends (the Game frame takes the view away,
    // and the disconnect reset clears the observer flag), a new one
    // brings the character to the map (BeforeGame), and the view is made
    // again, with the observer's heads-up display or the player's.
    bool Observe(bool observing) {
        m_observing = observing;
        m_server.CloseConnection();
        // The test session's connection is not the mission client's join,
        // which marks the player connected: its close takes the view away
        // but leaves the reset of the mission client's context (the
        // observer flag, the teams) to the test.
        if (!observing)
            MissionClientReset();
        Reconnect();
        if (HasFatalFailure())
            return false;
        ViewAgain(observing ? "entering the observed game" : "leaving the observed game");
        return FrameIsValid(m_view) && (MissionCliIsObserver() != 0) == observing;
    }
    // The observed game of round m_round: teams of the round's count, each
    // a party (435, its description) of the round's count of players in
    // the world on its token, with the round's colour, flags and value
    // past their ranges and the longest names the wire carries, of
    // never-valid characters; the party messages' mark (475) makes the
    // strip, and the observed character (0xAD) ranks the teams into it.
    // The strip draws a frame, and the client leaves the game.
    bool ReadObserving(const StoredReader& reader) {
        if (!Observe(true))
            return false;
        static const uint32_t kTeams[] = {3, 1, 8, 2, 5};
        static const uint32_t kMembers[] = {1, 3, 12, 0, 8};
        // The byte-wide values (a team's flags, colour and value, a member's
        // flags) and the appearance words.
        static const uint32_t kValues[] = {0, 0xFF, 8, 0x7F, 0x80, 0xFE};
        static const uint32_t kAppearances[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000001u, 0x000FFFFFu, 0x12345678u};
        const wchar_t kNameChars[] = {L'W', 0xFFFF, L'[', 0xD800, 0x4E2D, 1};
        const size_t k = m_round;
        const uint32_t teams = kTeams[k % (sizeof kTeams / sizeof kTeams[0])];
        const uint32_t members = kMembers[k % (sizeof kMembers / sizeof kMembers[0])];
        const uint32_t value = kValues[k % (sizeof kValues / sizeof kValues[0])];
        const uint32_t appearance = kAppearances[k % (sizeof kAppearances / sizeof kAppearances[0])];
        const wchar_t nameChar = kNameChars[k % (sizeof kNameChars / sizeof kNameChars[0])];
        // The longest names the wire carries (a field's last character is
        // its terminator's room).
        const std::wstring playerName(FUZZ_PLAYER_NAME_CHARS - 1, nameChar);
        const std::wstring teamName(TEAM_PARTY_NAME_CHARS - 1, nameChar);
        uint32_t first = 0;
        for (uint32_t t = 0; t < teams; ++t)
            for (uint32_t m = 0; m < members; ++m) {
                const uint32_t player = FUZZ_OBSERVED_PLAYER + t * 16 + m;
                const uint32_t agent = FUZZ_OBSERVED_AGENT + t * 16 + m;
                m_server.Send(TestRecord(0x59).U32(player).U32(agent).U32(appearance ^ m).U32(0).U32(0).U32(0)
                                  .Text(FUZZ_PLAYER_NAME_CHARS, playerName.c_str()));
                EnterAgent(agent, player, 100.0f * t + 10.0f * m, 0, FUZZ_OBSERVED_TOKEN + t);
                if (HasFatalFailure())
                    return false;
                first = first ? first : agent;
            }
        for (uint32_t t = 0; t < teams; ++t)
            m_server.Send(TestRecord(435).U32(FUZZ_OBSERVED_PARTY + t).U32(FUZZ_OBSERVED_TOKEN + t).U32(value)
                              .U32((value + t) & 0xFF).U32(value).Text(TEAM_PARTY_NAME_CHARS, teamName.c_str()));
        for (uint32_t t = 0; t < teams; ++t) {
            m_server.SendWords({472, FUZZ_OBSERVED_PARTY + t});
            for (uint32_t m = 0; m < members; ++m)
                m_server.SendPartyMember(FUZZ_OBSERVED_PARTY + t, FUZZ_OBSERVED_PLAYER + t * 16 + m, value);
            m_server.SendWords({473, FUZZ_OBSERVED_PARTY + t});
        }
        m_server.SendWords({475});
        m_server.SendWords({0xAD, first, 0});
        EXPECT_TRUE(SendAndMark({})) << "the observed game of round " << k;
        const unsigned hud = FrameGetChild(m_view, reader.code);
        const unsigned strip = hud ? FrameGetChild(hud, PT_OBSERVED_HUD_CHILD_STRIP) : 0;
        Step();
        const bool shown = strip && FrameIsShown(strip);
        EXPECT_TRUE(shown || !members) << "the observed parties of round " << k << " are not shown";
        Observe(false);
        EXPECT_FALSE(HasFatalFailure()) << "leaving the observed game of round " << k;
        return shown;
    }

    // The messages of one body of a record's message, sent with a mark;
    // the login records' fixture sends them through the login server.
    virtual void SendRecordBody(unsigned id, const TestFuzzBody& body, const AssertCapture& capture,
                                std::vector<std::string>& faults) {
        SendBody(id, body, capture, faults);
    }
    // After the messages of round k of a record, before its readers: a
    // round of the party messages that left the player in no party (the
    // fuzzed party ids name parties that no description made, and the own
    // party's message, 440, comes before the descriptions in a round) is
    // followed by a valid party, FUZZ_PARTY, of the player and two members
    // whose player records carry the round's values (the longest names the
    // wire carries, of never-valid characters, appearance words of
    // every profession bit), so that the party window lists members drawn
    // from fuzzed values and not only its empty state.
    virtual void AfterRound(const StoredRecord& record, size_t k) {
        if (&record != &kRecords[FUZZ_PARTY_RECORD] || PartyCliGetOwnPartyId())
            return;
        static const uint32_t kAppearances[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000001u, 0x000FFFFFu, 0x12345678u};
        const uint32_t appearance = kAppearances[k % (sizeof kAppearances / sizeof kAppearances[0])];
        const wchar_t kNameChars[] = {L'W', 0xFFFF, L'[', 0xD800, 0x4E2D, 1};
        const std::wstring name(FUZZ_PLAYER_NAME_CHARS - 1, kNameChars[k % (sizeof kNameChars / sizeof kNameChars[0])]);
        for (uint32_t member = 0; member < 2; ++member) {
            TestRecord player(0x59);
            player.U32(FUZZ_PARTY_MEMBER + member).U32(0).U32(appearance ^ member).U32(0).U32(0).U32(0)
                .Text(FUZZ_PLAYER_NAME_CHARS, name.c_str());      // the longest the wire carries
            m_server.Send(player);
        }
        m_server.SendWords({472, FUZZ_PARTY});
        m_server.SendWords({465, FUZZ_PARTY, 1, 0});
        m_server.SendWords({465, FUZZ_PARTY, FUZZ_PARTY_MEMBER, (uint32_t)k});
        m_server.SendWords({465, FUZZ_PARTY, FUZZ_PARTY_MEMBER + 1, 0xFFFFFFFFu});
        m_server.SendWords({473, FUZZ_PARTY});
        m_server.SendWords({440, FUZZ_PARTY, 1});
        EXPECT_TRUE(SendAndMark({})) << "the valid party after round " << k;
        EXPECT_EQ(FUZZ_PARTY, PartyCliGetOwnPartyId()) << "after round " << k;
    }
    static bool ReadsRecordOf(const StoredReader& reader, unsigned protocol) {
        for (const StoredRecord& record : kRecords)
            if (record.protocol == protocol)
                for (unsigned index : record.readers)
                    if (&kReaders[index] == &reader)
                        return true;
        return false;
    }

    // Every record of the protocol's messages, round by round, read by
    // every reader of it; the faults fail the test, named.
    void FuzzRecords(unsigned protocol) {
        std::vector<std::string> faults;
        std::vector<std::string> notShown;
        unsigned bodies = 0, reads = 0;
        std::string seeds;
        for (uint32_t seed : Seeds()) {
            char text[16];
            snprintf(text, sizeof text, " 0x%08X", (unsigned)seed);
            seeds += text;
        }
        printf("stored-value fuzz: seeds%s\n", seeds.c_str());
        const std::vector<TestFuzzRow> allRows = TestFuzzRecvRows(protocol);
        AssertCapture capture;
        TestFuzzWatchdog watchdog("stored-value fuzz", FUZZ_HANG_MS);
        // Every reader once over the plain world first: what a window costs the
        // first time in the process (its art, the glyphs, the device's buffers)
        // is not a stored value's doing.
        for (const StoredReader& reader : kReaders) {
            if (!ReadsRecordOf(reader, protocol))
                continue;
            watchdog.Arm(std::string(reader.name) + " over the plain world");
            Read(reader);
            watchdog.Disarm();
        }
        ASSERT_EQ(0u, capture.count()) << "a reader asserted over the plain world: " << capture.entries()[0].expression;
        for (const StoredRecord& record : kRecords) {
            if (record.protocol != protocol)
                continue;
            std::vector<TestFuzzRow> rows;
            std::vector<std::vector<TestFuzzBody>> sets;
            size_t rounds = 0;
            for (const TestFuzzRow& row : allRows)
                for (const StoredIds& range : record.ids)
                    if (row.id >= range.first && row.id <= range.last && Chosen(row.id)) {
                        rows.push_back(row);
                        sets.push_back(Bodies(row));
                        rounds = std::max(rounds, sets.back().size());
                    }
            if (rows.empty()) {
                ADD_FAILURE() << record.name << ": none of its messages is registered";
                continue;
            }
            for (size_t k = 0; k < rounds; ++k) {
                std::string kind;
                const size_t before = TestFuzzPeakCommit();
                for (size_t r = 0; r < rows.size(); ++r) {
                    if (k >= sets[r].size())
                        continue;
                    kind = sets[r][k].kind;
                    ++bodies;
                    if (Trace())
                        fprintf(stderr, "%s: message %u\n", record.name, rows[r].id);
                    SendRecordBody(rows[r].id, sets[r][k], capture, faults);
                    ASSERT_FALSE(HasFatalFailure());
                }
                const std::string round = std::string(record.name) + " (" + kind + ")";
                if (TestFuzzPeakGrowth(before) > FUZZ_PEAK_BOUND)
                    faults.push_back(round + ": the messages raised the peak commit by " +
                                     std::to_string(TestFuzzPeakGrowth(before) >> 20) + " MB");
                ASSERT_TRUE(ImgFuzzHeapsSound()) << "heap damaged by the messages of " << round;
                m_round = k;
                // What the hook sends after the round's bodies is as bound as
                // they are.
                const size_t seenAfter = capture.count();
                AfterRound(record, k);
                for (size_t a = seenAfter; a < capture.count(); ++a)
                    faults.push_back(round + ", the messages after it: assertion \"" +
                                     capture.entries()[a].expression + "\" at " + capture.entries()[a].path + ":" +
                                     std::to_string(capture.entries()[a].line));
                ViewAgain(round);
                ASSERT_FALSE(HasFatalFailure());
                for (unsigned index : record.readers) {
                    const StoredReader& reader = kReaders[index];
                    const std::string what = std::string(reader.name) + " after " + round;
                    const size_t seen = capture.count();
                    const size_t peak = TestFuzzPeakCommit();
                    watchdog.Arm(what);
                    const bool shown = Read(reader);
                    watchdog.Disarm();
                    ++reads;
                    if (!shown && k == 0)
                        notShown.push_back(std::string(reader.name) + " (" + record.name + ")");
                    for (size_t a = seen; a < capture.count(); ++a)
                        faults.push_back(what + ": assertion \"" + capture.entries()[a].expression + "\" at " +
                                         capture.entries()[a].path + ":" + std::to_string(capture.entries()[a].line));
                    if (TestFuzzPeakGrowth(peak) > FUZZ_PEAK_BOUND)
                        faults.push_back(what + ": raised the peak commit by " +
                                         std::to_string(TestFuzzPeakGrowth(peak) >> 20) + " MB");
                    ASSERT_TRUE(ImgFuzzHeapsSound()) << "heap damaged by " << what;
                    ViewAgain(what);
                    ASSERT_FALSE(HasFatalFailure());
                }
            }
        }
        std::string all;
        for (const std::string& f : faults)
            all += f + "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << bodies << " bodies and " << reads
                                    << " reads:\n" << all;
        std::string absent;
        for (const std::string& n : notShown)
            absent += "\n  " + n;
        printf("stored-value fuzz: %u bodies, %u reads; not shown in this map:%s\n", bodies, reads,
               absent.empty() ? " none" : absent.c_str());
    }

    bool m_observing = false;       // the next connection's map is an observed game
    size_t m_round = 0;             // the round whose readers read
};


// The friend list over a client logged in on the development login server
// (its game connection the test game server's): the friends window lists
// the table only while the player is logged in.  An answer to a friend
// request (message 10) counts only under the request's transaction: the
// player asks to add a friend ("Pal" and the round), and the server answers
// with the round's body under that transaction, then the request's end.
// Presence (11) and map notices (32) go raw; each round then aims them at a
// friend of the list (FUZZ_FRIEND, added before the rounds), with the
// round's status and map id past their ranges and the longest names the
// wire carries, so the fuzzed values reach a listed entry and not
// only names nobody lists.  A login message's mark is a map notice (32) of
// a value of its own, seen on the client's events after everything before
// it.
const wchar_t FUZZ_FRIEND[] = L"Fuzzpal";
const uint32_t FUZZ_FRIEND_VALUES[] = {0,          1,          FRIEND_STATUSES, FRIEND_CATEGORIES, 0xFFFFFFFFu,
                                       0x000FFFFFu, 0x7FFFFFFFu, MISSIONS,       MISSIONS + 1u,     0x80000000u};

class QvUiGmStoredFuzzFriends : public QvUiGmStoredFuzz {
protected:
    void BeforeWorld() override {
        QvUiGmStoredFuzz::BeforeWorld();
        m_world.m_login = [this] {
            m_login.reset(new TestDevLogin());
            ASSERT_TRUE(m_login->Login([this] { Step(16); }, m_server.Port()));
        };
    }
    void BeforeGame() override {
        QvUiGmStoredFuzz::BeforeGame();
        if (HasFatalFailure())
            return;
        if (!m_following) {
            EventSetHandler(EVENT_POSTED, SeeMark, 2);
            m_following = true;
        }
        // A friend request's answer: the round's body under its transaction.
        m_login->Server().On(26, [this](TestLoginServer& s, const TestLoginMsg& m) {
            const uint32_t transaction = m.U32(4);
            std::vector<uint8_t> answer = m_answer;
            if (answer.size() >= 6)
                memcpy(&answer[2], &transaction, 4);
            s.SendRaw(answer);
            s.SendWords({3, transaction, 0});
            s.SendRaw(m_answerMark);
        });
    }
    // The friend the aimed notices find, through the real request (the
    // Game frame started the friend list, empty).
    void AddListedFriend() {
        m_answer.clear();
        ++m_mark;
        m_answerMark = MarkWire(m_mark);
        FriendAddByName(FUZZ_FRIEND, FUZZ_FRIEND, 1);
        ASSERT_TRUE(WaitMark(m_mark));
        ASSERT_TRUE(FriendFindByName(FUZZ_FRIEND));
    }
    void AfterGame() override {
        if (m_following)
            EventRemoveHandler(EVENT_POSTED, SeeMark);
        m_following = false;
        FriendTableReset();
        m_login.reset();
        QvUiGmStoredFuzz::AfterGame();
    }

    static uint32_t& SeenMark() {
        static uint32_t seen;
        return seen;
    }
    static void SeeMark(const EventHdr&, const void* data) {
        const EventPostedRecord* rec = static_cast<const EventPostedRecord*>(data);
        if (rec && rec->code == GC_CODE_FRIEND_NOTICE_A && rec->bytes >= sizeof(GcFriendNotice))
            SeenMark() = reinterpret_cast<const GcFriendNotice*>(rec + 1)->values[0];
    }
    // The mark: a map notice {value, 16-bit, byte, byte, empty name}.
    static std::vector<uint8_t> MarkWire(uint32_t mark) {
        const uint32_t value = 0xA5000000u | mark;
        return {32, 0, (uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24),
                0, 0, 0, 0, 0, 0};
    }
    // The login connection and the transactions go with the context's
    // steps (each draws a frame), not with its posted events alone.
    bool WaitMark(uint32_t mark) {
        auto done = [&] { return SeenMark() == (0xA5000000u | mark) || GcIsAuthConnected() != 0; };
        const DWORD until = GetTickCount() + 30000;
        while (!m_session->RunUntil(done, 20) && (LONG)(GetTickCount() - until) < 0)
            Step();
        EXPECT_TRUE(done()) << "neither the login mark nor the login connection's end: requests "
                            << m_login->Server().Count(26) << ", connection " << GcIsAuthConnected();
        return SeenMark() == (0xA5000000u | mark);
    }

    void SendRecordBody(unsigned id, const TestFuzzBody& body, const AssertCapture& capture,
                        std::vector<std::string>& faults) override {
        if (m_lost)
            return;
        const size_t seen = capture.count();
        if (Trace())
            TraceBody(body);
        ++m_mark;
        bool marked = false;
        if (id == 10) {
            m_answer = body.wire;
            m_answerMark = MarkWire(m_mark);
            const std::wstring name = L"Pal" + std::to_wstring(m_mark);
            FriendAddByName(name.c_str(), name.c_str(), m_mark % 3);
        } else {
            std::vector<uint8_t> all = body.wire;
            const std::vector<uint8_t> mark = MarkWire(m_mark);
            all.insert(all.end(), mark.begin(), mark.end());
            m_login->Server().SendRaw(all);
        }
        marked = WaitMark(m_mark);
        for (size_t a = seen; a < capture.count(); ++a)
            faults.push_back("login message " + std::to_string(id) + " (" + body.kind + "): assertion \"" +
                             capture.entries()[a].expression + "\" at " + capture.entries()[a].path + ":" +
                             std::to_string(capture.entries()[a].line));
        if (!marked) {
            // Nothing of the login protocol's friend messages is refused.
            faults.push_back("login message " + std::to_string(id) + " (" + body.kind +
                             "): a well-formed body dropped the login connection");
            m_lost = true;
        }
    }
    // The round's presence and map notices aimed at the listed friend.
    void AfterRound(const StoredRecord&, size_t k) override {
        if (m_lost)
            return;
        const uint32_t value = FUZZ_FRIEND_VALUES[k % (sizeof FUZZ_FRIEND_VALUES / sizeof FUZZ_FRIEND_VALUES[0])];
        const std::wstring full(FRIEND_NAME_CHARS - 1, k & 1 ? 0xFFFF : L'W');   // the longest the wire carries
        const uint8_t id[16] = {(uint8_t)k, 0xFF};
        m_login->Server().Send(TestRecord(11).U32(value).Blob(16, id).Text(20, FUZZ_FRIEND)
                                   .Text(FRIEND_NAME_CHARS, full.c_str()));
        m_login->Server().Send(TestRecord(32).U32(value).U32(value).U32(value).U32(value).Text(20, FUZZ_FRIEND));
        ++m_mark;
        m_login->Server().SendRaw(MarkWire(m_mark));
        if (!WaitMark(m_mark)) {
            ADD_FAILURE() << "the login connection ended after the aimed notices of round " << k;
            m_lost = true;
        }
    }

    std::unique_ptr<TestDevLogin> m_login;
    std::vector<uint8_t> m_answer, m_answerMark;   // for the next friend request
    bool m_following = false;
    bool m_lost = false;
};

}  // namespace

TEST_F(QvUiGmStoredFuzz, EveryRecordReadByEveryWindowThatShowsIt) {
    FuzzRecords(MSG_PROTOCOL_GAME);
}

TEST_F(QvUiGmStoredFuzzFriends, FriendsReadByTheFriendsWindowAndTheChat) {
    AddListedFriend();
    ASSERT_FALSE(HasFatalFailure());
    // Logged in, the friends window shows its lists (not the frame that
    // asks for the password again).
    const unsigned window = DialogShow(m_view, DLG_FRIENDS, true, nullptr);
    Step();
    ASSERT_TRUE(window && FrameIsValid(window));
    EXPECT_NE(0u, FrameGetChild(window, GM_FRIENDS_CHILD_LIST));
    DialogShow(m_view, DLG_FRIENDS, false, nullptr);
    FuzzRecords(MSG_PROTOCOL_LOGIN);
    // The aimed notices found the friend the request added.
    EXPECT_TRUE(FriendFindByName(FUZZ_FRIEND));
}
