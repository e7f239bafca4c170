// Party messages from the test game server: receiving a party (472, 465,
// 473) and taking it as the own (440, the only UI message naming it by its
// id), battles (441 type 6 and 443 silent), heroes and henchmen (456 twice
// gives two heroes, 453 twice one henchman, 457 for a missing hero silent),
// the state word's transitions (479) as a table, the list data (477 with
// nothing still valid), results and notices (490; codes of 80 or more
// logged), and party search (481/482 bit sets, 483 twice, 484, 485, 488).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "net/msg/msgconn.h"
#include "qv/party/cli/partycli.h"
#include "qv/party/cli/partyclimsg.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// One UI message as the recorder frame heard it. Words of either record width are widened to
// uintptr_t so that one vector serves both. The text is copied while the message is being handled,
// so a test never follows the sender's pointer later; a pointer kept in words is for comparing at
// most.
struct PartyMsgHeard {
    unsigned id;
    std::vector<uintptr_t> words;
    std::wstring text;          // the coded text of a result or notice
};
std::vector<PartyMsgHeard> s_partyMsgHeard;
// Runs on across tests and is never set back; Send only compares it with a value taken just
// before.
unsigned s_partyMsgSeen;

// Counts server messages, not UI messages, which lets Send wait for a message that raises nothing.
int PartyMsgCountHook(const void*, void*) {
    ++s_partyMsgSeen;
    return 1;
}

// Words of each UI message's record worth keeping: records holding an
// address are pointer-sized words (wide), records of numbers 32-bit words.
unsigned PartyMsgRecordWords(unsigned id, bool* wide) {
    *wide = false;
    // Records of plain 32-bit numbers. Returning from here leaves wide false, so the recorder
    // steps by four bytes; stepping by pointer size on a 64-bit build would merge two numbers into
    // one word.
    switch (id) {
        case 0x10000112: case 0x1000011A: case 0x10000126: case 0x1000012F: case 0x10000130:
            return 2;
        case 0x1000011B: case 0x10000116: case 0x10000118: case 0x10000128: case 0x1000012E:
        case 0x10000132: case 0x10000133: case 0x10000135: case 0x10000136: case 0x10000137:
        case 0x1000011E: case 0x1000011F:
            return 1;
        case 0x1000011D:
            return 4;
        default:
            break;
    }
    *wide = true;
    // An id in neither table, such as 0x10000114 or 0x10000131, yields 0 words: it is recorded by
    // id alone and its record is never read. A test that wants words from such a message has to
    // add the id to the right table first.
    switch (id) {
        case 0x10000115: case 0x10000117: case 0x10000119: case 0x1000011C: case 0x10000121:
        case 0x10000122: case 0x10000123: case 0x10000124: case 0x10000125: case 0x10000127:
        case 0x10000134: case 0x1000013C:
            return 2;
        case 0x10000138: case 0x1000012B:
            return 3;
        default:
            return 0;
    }
}

int PartyMsgRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    // The same inclusive range that SetUp registers; the two have to be widened together.
    if (hdr->msgId < 0x10000112 || hdr->msgId > 0x1000013C)
        return 0;
    PartyMsgHeard heard{hdr->msgId, {}, {}};
    bool wide = false;
    const unsigned words = PartyMsgRecordWords(hdr->msgId, &wide);
    const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1);
    // Two views of one address; wide decides which is read. A null param1 gives an entry with no
    // words.
    const uint32_t* narrow = reinterpret_cast<const uint32_t*>(param1);
    for (unsigned i = 0; param1 && i < words; ++i)
        heard.words.push_back(wide ? record[i] : narrow[i]);
    // Index of the word that points to the text, with 0 meaning no text, as no text sits in word
    // 0. The three ids named here are all in the wide table, which is why record and not narrow is
    // read below.
    const unsigned textWord = hdr->msgId == 0x10000138                              ? 2
                              : hdr->msgId == 0x10000117 || hdr->msgId == 0x1000013C ? 1
                                                                                      : 0;
    if (textWord && param1 && record[textWord])
        heard.text = reinterpret_cast<const wchar_t*>(record[textWord]);
    s_partyMsgHeard.push_back(heard);
    return 1;
}

// Each test starts connected, with own party 3 already built by real server messages and an empty
// heard list. A fatal failure in SetUp keeps the test body from running, but TearDown still runs,
// so it has to cope with a half-built fixture.
class QvPartyMsg : public ::testing::Test {
protected:
    void SetUp() override {
        s_partyMsgHeard.clear();
        // Set before the first Send, which would otherwise wait for a count that never rises.
        PartyCliSetRecvHook(PartyMsgCountHook);
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, PartyMsgRecorder, nullptr, L"PartyMsgRecorder");
        for (unsigned id = 0x10000112; id <= 0x1000013C; ++id)
            FrameRegisterMessage(recorder, id);
        m_session = new TestGameSession(m_context.Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        // Party 3 with members 40 and 41, the own party, led by the player.
        Words({472, 3});
        // Party, member, flags. Member 41 gets 7 so that a test can see which flag bits are kept.
        Words({465, 3, 40, 0});
        Words({465, 3, 41, 7});
        Words({473, 3});
        Words({440, 3, 1});
        // Drops what building the party raised, so that tests list only their own messages.
        s_partyMsgHeard.clear();
    }
    void TearDown() override {
        // The session goes first, while the context and server it was built on still exist: those
        // are members and outlive TearDown. The heard list is emptied last, which also drops
        // whatever the reset or the frame's end may raise.
        delete m_session;
        m_session = nullptr;
        PartyCliReset();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        PartyCliSetRecvHook(nullptr);
        s_partyMsgHeard.clear();
    }
    void Send(const TestRecord& record) {
        // Read before sending, so the arrival of this message is what ends the wait. An empty
        // heard list after Send therefore means the message came and was silent, not that it is
        // still on its way.
        const unsigned seen = s_partyMsgSeen;
        m_server.Send(record);
        ASSERT_TRUE(m_session->RunUntil([&] { return s_partyMsgSeen > seen; }));
    }
    void Words(const std::vector<uint32_t>& words) {
        // The first word is the message id, so the list must not be empty; the others follow as
        // 32-bit fields. Messages with text or blobs need a TestRecord of their own.
        TestRecord record(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            record.U32(words[i]);
        Send(record);
    }
    // Message 483 for an entry.
    void Entry(uint32_t entryId, uint32_t type, uint32_t valueG) {
        // Only the id, type and valueG vary; the other fields are fixed, and the search test reads
        // back the name Ann and 8000.
        TestRecord record(483);
        record.U32(entryId).U32(2).U32(1).U32(3).U32(4).U32(type).U32(valueG);
        record.Text(32, L"Looking for more").Text(20, L"Ann").U32(5).U32(6).U32(7).U32(8000);
        Send(record);
    }
    // Keeps order and duplicates, so comparing with a list checks sequence and count at once.
    std::vector<unsigned> HeardIds() const {
        std::vector<unsigned> ids;
        for (const PartyMsgHeard& h : s_partyMsgHeard)
            ids.push_back(h.id);
        return ids;
    }

    TestGameServer m_server;
    EventTestContext m_context;
    TestGameSession* m_session = nullptr;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvPartyMsg, ReceivedPartyBecomesTheOwnNamedZero) {
    EXPECT_EQ(3u, PartyCliGetOwnPartyId());
    EXPECT_EQ(1u, PartyCliGetFlagBit7());
    // 0 stands for the own party in the accessors, although its stored id is 3.
    EXPECT_EQ(2u, PartyCliGetPartyMemberCount(0));
    EXPECT_EQ(3u, PartyCliGetPartyMember(0, 1)->flags);     // 7 & 0x3

    Words({440, 0, 0});                                     // 0 keeps the party, drops the lead
    ASSERT_EQ(1u, s_partyMsgHeard.size());
    EXPECT_EQ((std::vector<uintptr_t>{0, 0}), s_partyMsgHeard[0].words);
    EXPECT_EQ(0u, PartyCliGetFlagBit7());

    s_partyMsgHeard.clear();
    Words({465, 3, 42, 0});
    Words({468, 3, 42});
    Words({471, 3, 42, 1});
    Words({470, 3, 42});
    ASSERT_EQ(4u, s_partyMsgHeard.size());
    for (const PartyMsgHeard& heard : s_partyMsgHeard) {
        ASSERT_EQ(2u, heard.words.size());
        EXPECT_EQ(0u, heard.words[0]) << std::hex << heard.id;  // the own party is 0
    }
    EXPECT_EQ((std::vector<unsigned>{0x10000121, 0x10000122, 0x10000127, 0x10000126}), HeardIds());
    // 0x10000126 has a narrow record, so its second word is the member number itself.
    EXPECT_EQ(42u, s_partyMsgHeard[3].words[1]);

    // Unknown parties and members are logged, never asserted.
    s_partyMsgHeard.clear();
    AssertCapture capture;
    Words({465, 9, 50, 0});
    Words({468, 3, 99});
    Words({470, 3, 99});
    Words({440, 9, 1});
    // Party 3 was already completed in SetUp, so a second 473 for it has nothing to finish.
    Words({473, 3});
    Words({458, 9});
    Words({460, 3});                                        // not listed
    EXPECT_EQ(0u, capture.count());
    EXPECT_TRUE(s_partyMsgHeard.empty());
    // Neither the 440 with 0 nor the 440 naming unknown party 9 has replaced the id.
    EXPECT_EQ(3u, PartyCliGetOwnPartyId());
}

TEST_F(QvPartyMsg, BattlesHeroesAndHenchmen) {
    auto battle = [&](uint32_t id, uint32_t battleId, uint32_t type) {
        TestRecord record(id);
        record.U32(battleId).U32(type).Text(32, L"Arena").U32(5).U32(6).U32(0);
        Send(record);
    };
    battle(441, 2, 6);
    battle(443, 3, 1);
    EXPECT_TRUE(s_partyMsgHeard.empty());
    // Silent does not mean ignored: both battles are in the table.
    ASSERT_NE(nullptr, PartyCliFindBattle(2));
    ASSERT_NE(nullptr, PartyCliFindBattle(3));
    battle(441, 4, 1);
    Words({445, 4});
    Words({445, 40});                                       // beyond the table: logged
    // One for 441 storing battle 4 and one for 445 removing it; 445 for 40 adds none.
    EXPECT_EQ((std::vector<unsigned>{0x10000114, 0x10000114}), HeardIds());
    EXPECT_EQ(nullptr, PartyCliFindBattle(4));

    s_partyMsgHeard.clear();
    Words({456, 3, 40, 500, 1, 2});
    Words({456, 3, 40, 500, 1, 2});
    TestRecord henchman(453);
    henchman.U32(3).U32(600).Text(20, L"Hench").U32(1).U32(2);
    Send(henchman);
    Send(henchman);
    EXPECT_EQ(2u, PartyCliGetPartyList3Count(0));
    EXPECT_EQ(1u, PartyCliGetPartyList2Count(0));
    EXPECT_EQ((std::vector<unsigned>{0x1000011C, 0x1000011C, 0x10000119}), HeardIds());

    s_partyMsgHeard.clear();
    Words({457, 3, 9, 777});                                // no such hero: silent
    Words({457, 3, 9, 500});                                // value C 1: announced
    Words({454, 3, 600});
    Words({455, 3});
    EXPECT_EQ((std::vector<unsigned>{0x1000011D, 0x1000011A, 0x1000011B}), HeardIds());
    // The record gives party 0, hero 500, the 9 from message 457 and the 1 that 456 stored. The
    // hero was added under member 40, yet 457 with 9 finds it.
    EXPECT_EQ((std::vector<uintptr_t>{0, 500, 9, 1}), s_partyMsgHeard[0].words);
    // Two equal heroes were added and one 457 takes away just one.
    EXPECT_EQ(1u, PartyCliGetPartyList3Count(0));
    EXPECT_EQ(0u, PartyCliGetPartyList2Count(0));
    // The roster follows: members each with their heroes.
    ASSERT_NE(nullptr, PartyCliGetPartyListEntry(0, 1));
    // Index 0 is member 40 and index 1 its remaining hero; if heroes came after all members, index
    // 1 would be 41.
    EXPECT_EQ(500u, PartyCliGetPartyListEntry(0, 1)->id);
}

TEST_F(QvPartyMsg, StateWordTransitions) {
    // Rows run in order on one client, each starting from the state the row before left: 0 to 0, 0
    // to 1, 1 to 2, 2 to 2, 2 to 0. Moving a row changes what its neighbours should hear.
    const struct {
        uint32_t state, flag;
        const wchar_t* text;
        std::vector<unsigned> heard;
        unsigned locked;
    } cases[] = {
        {0, 1, L"", {}, 0},                                 // the same state: flags only
        {1, 1, L"notice", {0x10000128, 0x1000012E, 0x1000012B}, 1},
        {2, 1, L"notice", {}, 1},                           // between two non-zero states
        {2, 0, L"", {}, 1},
        {0, 1, L"", {0x1000012E, 0x10000128}, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.state);
        s_partyMsgHeard.clear();
        TestRecord record(479);
        record.U32(k.state).U32(k.flag).Text(122, k.text);
        Send(record);
        EXPECT_EQ(k.heard, HeardIds());
        EXPECT_EQ(k.locked, PartyCliIsMembershipLocked());
        EXPECT_EQ(k.state, PartyCliGetContext()->client.state);
        // The notice flag needs both words non-zero: state 2 with flag 0 clears it, and so does
        // state 0 with flag 1.
        EXPECT_EQ(k.state && k.flag, (PartyCliGetContext()->client.flags & PARTY_FLAG_NOTICE) != 0);
    }
    // The list still holds the last row's messages; leaving a state raises the two ids in the
    // reverse order of entering one.
    ASSERT_EQ(2u, s_partyMsgHeard.size());
    EXPECT_EQ(0u, s_partyMsgHeard[0].words[0]);
}

TEST_F(QvPartyMsg, ListDataResultsAndNotices) {
    TestRecord empty(477);
    const uint8_t room[16 * 12] = {};
    empty.Var(0, 32, nullptr, 2).U32(0).Blob(sizeof(room), room);
    Send(empty);
    EXPECT_EQ(1u, PartyCliGetContext()->flags & 1);
    s_partyMsgHeard.clear();
    // No server message follows, so the UI message has to come from within this call.
    PartyCliRequestList();                                  // cached: no 162
    EXPECT_EQ((std::vector<unsigned>{PARTY_UI_LIST_DATA}), HeardIds());

    s_partyMsgHeard.clear();
    // Set by hand in place of a real enter request, to show that 490 ends the wait.
    PartyCliGetContext()->client.flags |= PARTY_FLAG_ENTER_PENDING;
    TestRecord text(490);
    text.Text(122, L"coded");
    Send(text);
    ASSERT_EQ(1u, s_partyMsgHeard.size());
    EXPECT_EQ(PARTY_UI_ENTER_RESULT, s_partyMsgHeard[0].id);
    // A 490 carries text but no code, and the record shows 80 and 8, the same numbers that 446 and
    // 491 turn down below.
    EXPECT_EQ(80u, s_partyMsgHeard[0].words[0]);
    EXPECT_EQ(8u, s_partyMsgHeard[0].words[1]);
    EXPECT_EQ(std::wstring(L"coded"), s_partyMsgHeard[0].text);
    EXPECT_EQ(0u, PartyCliGetContext()->client.flags & PARTY_FLAG_ENTER_PENDING);

    s_partyMsgHeard.clear();
    Words({446, 80});                                       // outside the tables: logged
    Words({491, 8});
    Words({492, 9});
    EXPECT_TRUE(s_partyMsgHeard.empty());
    Words({450, 2});
    Words({492, 3});
    EXPECT_EQ((std::vector<unsigned>{PARTY_UI_RESULT, 0x1000013C}), HeardIds());
    // Compared with the client's own text table, so the test does not depend on the wording.
    EXPECT_EQ(std::wstring(PartyCliGetResultText(2)), s_partyMsgHeard[0].text);
}

TEST_F(QvPartyMsg, SearchEntriesAndRequestSets) {
    Entry(5, 1, 2);
    // Id 40 is chosen above 31 so that its bit falls in the second 32-bit word of a request set.
    Entry(40, 1, 2);
    Entry(5, 3, 2);                                         // known: changed, mask 0
    EXPECT_EQ((std::vector<unsigned>{0x10000131, 0x10000131, 0x10000134}), HeardIds());
    // A full 483 reports mask 0 even though the type went from 1 to 3; only the partial updates
    // below name what changed.
    EXPECT_EQ(0u, s_partyMsgHeard[2].words[1]);
    const PartySearchEntry* entry = PartyCliGetSearchEntry(5);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(3u, entry->searchType);
    EXPECT_EQ(std::wstring(L"Ann"), entry->name);
    EXPECT_EQ(8000u, entry->valueM);

    // Makes entry 5 the own one, which gives the following 481 messages their direction.
    Words({484, 5});
    s_partyMsgHeard.clear();
    Words({481, 5, 40});                                    // the own entry asks 40
    Words({481, 40, 5});                                    // 40 asks the own entry
    Words({481, 40, 41});                                   // 41 unknown: nothing
    EXPECT_EQ((std::vector<unsigned>{0x10000137, 0x10000135}), HeardIds());
    // The two tests look in opposite directions: SearchTest2 whether the own entry asked 40,
    // SearchTest whether 40 asked the own entry.
    EXPECT_EQ(1u, PartyCliSearchTest2(40));
    EXPECT_EQ(1u, PartyCliSearchTest(40));
    const PartySearchContext& search = PartyCliGetContext()->search;
    // Bit 40 lies in word 40 / 32 = 1, so the set has grown to words 0 and 1.
    EXPECT_EQ(2u, search.askedByOwn.Count());
    Words({482, 5, 40});
    EXPECT_EQ(0u, search.askedByOwn.Count());               // trailing zero words dropped
    EXPECT_EQ(0u, PartyCliSearchTest2(40));

    s_partyMsgHeard.clear();
    Words({488, 5, 3, 2});                                  // the same values: nothing
    Words({488, 5, 4, 9});
    Words({486, 5, 1, 1});
    EXPECT_EQ((std::vector<unsigned>{0x10000134, 0x10000134}), HeardIds());
    // Type 3 to 4 and valueG 2 to 9 changed together, giving the two bits 2 | 4 = 6.
    EXPECT_EQ(6u, s_partyMsgHeard[0].words[1]);
    EXPECT_EQ(1u, s_partyMsgHeard[1].words[1]);

    // Naming the same own entry again still empties the sets; the request from 40 had outlived the
    // 482 above.
    Words({484, 5});                                        // both sets emptied
    EXPECT_EQ(0u, PartyCliSearchTest(40));

    s_partyMsgHeard.clear();
    AssertCapture capture;
    Words({488, 900, 1, 1});                                // beyond the entries: logged
    // Entries sit in slots by id, so 6 is inside the table between 5 and 40 but holds nothing.
    Words({485, 6});                                        // an empty slot: logged
    Words({485, 40});
    EXPECT_EQ(0u, capture.count());
    EXPECT_EQ((std::vector<unsigned>{0x10000133}), HeardIds());
    EXPECT_EQ(nullptr, PartyCliGetSearchEntry(40));
}
