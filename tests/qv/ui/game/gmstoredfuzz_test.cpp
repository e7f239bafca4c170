// What the game server stores in the client is read safely by every window
// that shows it: for each kind of record the message handlers keep (the
// table below: tournaments, parties, guild rosters, trade offers, quests,
// items, skills, titles, map marks), boundary and seeded bodies of the
// messages that write it go raw through the test game server
// (support/testmsgfuzz.h), a round at a time (round k: body k of every one
// of the record's messages), and after each round every reader of the
// record (a window, a tip, a list, the heads-up display's parts) opens in
// the game view, draws a frame and closes.  A fault names the record, the
// reader and the round's body.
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
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frametip.h"
#include "net/msg/msgchannel.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmtrade.h"
#include "qv/ui/game/gmviewkeys.h"
#include "qv/ui/game/gmwindows.h"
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
};
const uint32_t FUZZ_SEEDS[] = {GM_FUZZ_SEED, 0x0BADF00Du, 0x7E57AB1Eu};

// ---- readers ----
enum StoredReaderKind { READER_WINDOW, READER_HUD, READER_PARTY, READER_SKILL_TIP };
struct StoredReader {
    const char* name;
    StoredReaderKind kind;
    unsigned code;          // the window's row, or the game view's child
};
enum : unsigned {
    R_BATTLE_GUIDE, R_TOURNAMENTS, R_OBSERVE, R_OBSERVED_PARTIES, R_TRADE, R_PARTY, R_PARTY_SEARCH,
    R_HERO_COMMANDER, R_GUILD, R_QUEST, R_INVENTORY, R_SKILL_BAR, R_SKILL_TIP, R_EFFECTS, R_ATTRIBUTES,
    R_WORLD_MAP, R_COMPASS, R_READERS
};
const StoredReader kReaders[R_READERS] = {
    {"the battle guide", READER_WINDOW, DLG_PARTY_BATTLE},
    {"the tournament window", READER_WINDOW, DLG_AUTO_TOURN},
    {"the observe window", READER_WINDOW, DLG_OBSERVE_SELECT},
    {"the observed parties", READER_HUD, GM_VIEW_CODE_OBSERVED_PARTIES},
    {"the trade window", READER_WINDOW, DLG_TRADE},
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
};

// ---- records ----
// A kind of stored record: the messages that write it (ranges of ids) and
// the readers that show it.
struct StoredIds {
    unsigned first, last;
};
struct StoredRecord {
    const char* name;
    std::vector<StoredIds> ids;
    std::vector<unsigned> readers;
};
const StoredRecord kRecords[] = {
    {"tournaments and observe lists", {{373, 383}, {419, 420}},
     {R_TOURNAMENTS, R_OBSERVE, R_OBSERVED_PARTIES, R_BATTLE_GUIDE}},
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
};

class QvUiGmStoredFuzz : public GmFuzzScreenTest {
protected:
    // The character stands in a battle outpost (map type 4), where the
    // battle guide lists and the tournaments are announced: message 415
    // names the map kind and the mission, as on any arrival.
    void BeforeGame() override {
        GmFuzzScreenTest::BeforeGame();
        if (HasFatalFailure())
            return;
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
};

}  // namespace

TEST_F(QvUiGmStoredFuzz, EveryRecordReadByEveryWindowThatShowsIt) {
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
    const std::vector<TestFuzzRow> allRows = TestFuzzRecvRows(MSG_PROTOCOL_GAME);
    AssertCapture capture;
    TestFuzzWatchdog watchdog("stored-value fuzz", FUZZ_HANG_MS);
    // Every reader once over the plain world first: what a window costs the
    // first time in the process (its art, the glyphs, the device's buffers)
    // is not a stored value's doing.
    for (const StoredReader& reader : kReaders) {
        watchdog.Arm(std::string(reader.name) + " over the plain world");
        Read(reader);
        watchdog.Disarm();
    }
    ASSERT_EQ(0u, capture.count()) << "a reader asserted over the plain world: " << capture.entries()[0].expression;
    for (const StoredRecord& record : kRecords) {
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
                SendBody(rows[r].id, sets[r][k], capture, faults);
                ASSERT_FALSE(HasFatalFailure());
            }
            const std::string round = std::string(record.name) + " (" + kind + ")";
            if (TestFuzzPeakGrowth(before) > FUZZ_PEAK_BOUND)
                faults.push_back(round + ": the messages raised the peak commit by " +
                                 std::to_string(TestFuzzPeakGrowth(before) >> 20) + " MB");
            ASSERT_TRUE(ImgFuzzHeapsSound()) << "heap damaged by the messages of " << round;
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
