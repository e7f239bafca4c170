// Text and notice messages over the game connection: coded lines gathered
// from pieces and posted for a player, an agent or a named sender (filtered,
// the sender's grammar appended, ignored senders and malformed or missing
// texts dropped), dialogue text, and the records of the plain notices, each
// copied while it is broadcast.
#include <gtest/gtest.h>

#include "engine/event/event.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/comm/commcli.h"
#include "qv/friend/friendapi.h"
#include "tests/qv/char/cli/charcliuitest.h"

namespace {

// A coded line takes two steps here: 0x5D pieces gather in the context's accumPlayerText, then one
// of the posts 0x5E to 0x61 uses the gathered text up. Tests therefore check that the text is
// empty after a post, since anything left would be joined to the front of the next line. Dialogue
// text works the same way with 0x80 and 0x81.
class QvCharText : public CharCliUiTest {
protected:
    // The base SetUp registers the recorder frame for exactly these ids. A test that expects
    // nothing to be heard proves silence for this list alone, so a new message needs its id here
    // and a case in Copy.
    std::vector<unsigned> UiIds() const override {
        return {COMM_MSG_CHAT_OUTPUT,        CHAR_UI_CODED_FROM_AGENT,  CHAR_UI_CODED_FROM_NAME,
                CHAR_UI_CODED_FROM_PLAYER_B, CHAR_UI_DIALOG_END,        CHAR_UI_DIALOG_TEXT,
                CHAR_UI_VIEW_TEXT,           CHAR_UI_VIEW_MESSAGE,      CHAR_UI_NAMED_TEXT,
                CHAR_UI_AGENT_TEXT,          CHAR_UI_VIEW_TEXTS,        CHAR_UI_NAMED_VALUE,
                CHAR_UI_HINT,                CHAR_UI_VIEW_VALUE,        CHAR_UI_SCALED_VALUE,
                CHAR_UI_SCRIPT_FLOAT_PAIR,   CHAR_UI_VIEW_FLOAT_TRIPLE, CHAR_UI_FLOAT_POINT,
                CHAR_UI_BIT_QUERY,           CHAR_UI_AGENT_NOTICE_FLAGS, CHAR_UI_AGENT_NOTICE,
                CHAR_UI_AGENT_NOTICE_VALUE,  CHAR_UI_AGENT_NOTICE_3,    CHAR_UI_AGENT_NOTICE_4,
                CHAR_UI_AGENT_NOTICE_5};
    }
    // Runs inside the broadcast, while the record and its texts are still valid, so texts are
    // copied into strings and no pointer is kept. Returning false makes the base's frame procedure
    // leave the message out of what was heard.
    bool Copy(unsigned id, uintptr_t p, CharUiHeard* h) override {
        // Floats are stored through the same CharCliTestBits that the tests use for their expected
        // values, so a duration of -1.0f must match w(-1.0f) exactly, with no tolerance.
        auto f = [](float v) { return (uint64_t)CharCliTestBits(v); };
        switch (id) {
            case COMM_MSG_CHAT_OUTPUT: {
                auto r = (const CommChatOutput*)p;
                h->words = {r->commType};
                h->texts = {CharUiText(r->codedText)};
                return true;
            }
            case CHAR_UI_CODED_FROM_AGENT: {
                auto r = (const CharUiCodedFromAgent*)p;
                // The constant fields are copied too, so that the expected words pin them: {2, 77,
                // 0} in the ignored-sender test demands kind 2, agent 77 and a zero.
                h->words = {r->kind, r->agent, r->zero};
                h->texts = {CharUiText(r->text), CharUiText(r->shortText)};
                return true;
            }
            case CHAR_UI_CODED_FROM_NAME: {
                auto r = (const CharUiCodedFromName*)p;
                h->words = {r->kind};
                h->texts = {CharUiText(r->text), CharUiText(r->name), CharUiText(r->tag)};
                return true;
            }
            case CHAR_UI_CODED_FROM_PLAYER_B: {
                auto r = (const CharUiCodedFromPlayer*)p;
                h->words = {r->kind, r->playerId};
                h->texts = {CharUiText(r->text)};
                return true;
            }
            case CHAR_UI_DIALOG_END: {
                auto r = (const CharUiDialogEnd*)p;
                h->words = {r->one, r->agent};
                h->texts = {CharUiText(r->text)};
                return true;
            }
            case CHAR_UI_DIALOG_TEXT: {
                auto r = (const CharDialogTextRecord*)p;
                h->words = {r->kind, r->value, r->value2};
                h->texts = {CharUiText(r->text)};
                return true;
            }
            // The parameter is itself the text pointer here, with no record around it.
            case CHAR_UI_VIEW_TEXT: h->texts = {CharUiText((const wchar_t*)p)}; return true;
            case CHAR_UI_VIEW_MESSAGE: {
                auto r = (const CharUiViewMessage*)p;
                h->words = {r->kind, f(r->duration), r->value};
                h->texts = {CharUiText(r->shortText), CharUiText(r->text)};
                return true;
            }
            case CHAR_UI_NAMED_TEXT: {
                auto r = (const CharUiNamedText*)p;
                h->words = {r->agent, r->zero, r->kind};
                h->texts = {CharUiText(r->name), CharUiText(r->text)};
                return true;
            }
            case CHAR_UI_AGENT_TEXT: {
                auto r = (const CharUiAgentText*)p;
                h->words = {r->agent, r->zero, r->zero2};
                h->texts = {CharUiText(r->text)};
                return true;
            }
            case CHAR_UI_VIEW_TEXTS: {
                auto r = (const CharUiViewTexts*)p;
                h->words = {r->a, r->b, r->c};
                h->texts = {CharUiText(r->text), CharUiText(r->text2)};
                return true;
            }
            case CHAR_UI_NAMED_VALUE: {
                auto r = (const CharUiNamedValue*)p;
                h->words = {r->kind};
                h->texts = {CharUiText(r->name)};
                return true;
            }
            case CHAR_UI_HINT: {
                auto r = (const CharUiHint*)p;
                h->words = {r->hintId, r->value, r->durationMs, r->value2};
                h->texts = {CharUiText(r->text)};
                return true;
            }
            case CHAR_UI_VIEW_VALUE:
            // For these two ids the parameter points to a single 32-bit word, which has to be read
            // during the broadcast.
            case CHAR_UI_AGENT_NOTICE: h->words = {*(const uint32_t*)p}; return true;
            case CHAR_UI_SCALED_VALUE: {
                auto r = (const CharUiScaledValue*)p;
                h->words = {r->value, f(r->scale)};
                return true;
            }
            case CHAR_UI_SCRIPT_FLOAT_PAIR: {
                auto r = (const CharUiFloatPair*)p;
                h->words = {f(r->first), f(r->second)};
                return true;
            }
            case CHAR_UI_VIEW_FLOAT_TRIPLE: {
                auto r = (const CharUiFloatTriple*)p;
                h->words = {f(r->first), f(r->second), r->agent};
                return true;
            }
            case CHAR_UI_FLOAT_POINT: {
                auto r = (const CharUiFloatPoint*)p;
                h->words = {f(r->first), f(r->second), f(r->x), f(r->y), r->plane, r->zero};
                return true;
            }
            case CHAR_UI_BIT_QUERY: {
                auto r = (const CharUiBitQuery*)p;
                h->words = {r->bit, r->agent, r->owned};
                return true;
            }
            case CHAR_UI_AGENT_NOTICE_FLAGS: {
                auto r = (const CharUiAgentFlags*)p;
                h->words = {r->agent, r->bit1, r->bit2};
                return true;
            }
            case CHAR_UI_AGENT_NOTICE_VALUE: {
                auto r = (const CharUiAgentValue*)p;
                h->words = {r->agent, r->value};
                return true;
            }
            case CHAR_UI_AGENT_NOTICE_3:
            case CHAR_UI_AGENT_NOTICE_4:
            // These three carry no record: the parameter is kept as a plain number. The tests
            // expect 0, so reading through it as in the cases above would dereference null.
            case CHAR_UI_AGENT_NOTICE_5: h->words = {p}; return true;
            default: return false;
        }
    }

    // A coded string sent in two pieces (0x5D), split inside it.
    void SendPlayerText(const std::wstring& coded) {
        // The halves are sent in order because the handler appends them. Five characters split as
        // two and three; a single character gives half 0, so the first piece is empty and the
        // second carries the whole line.
        const size_t half = coded.size() / 2;
        DeliverRecord(TestRecord(0x5D).Text(122, coded.substr(0, half).c_str()));
        DeliverRecord(TestRecord(0x5D).Text(122, coded.substr(half).c_str()));
    }
    std::wstring Assembled() const {
        const TArray<wchar_t>& t = CharCliGetContext()->accumPlayerText;
        // The array holds its terminator as an element, and the string is read up to the first
        // null. An empty array has no terminator to stop at, so it is answered without reading
        // Ptr.
        return t.Count() ? std::wstring(t.Ptr()) : std::wstring();
    }
    // A player of the map with a plain name and a packed appearance word.
    void Player(uint32_t id, const wchar_t* name, uint32_t appearance) {
        // The table only ever grows here. Player(6) followed by Player(4) leaves seven entries or
        // more; resizing without the size test would cut the table to five and lose player 6.
        CharClientContext* context = CharCliGetContext();
        if (context->players.size() <= id)
            context->players.resize(id + 1);
        context->players[id].name.Set(name);
        // Word 3 of the record is the appearance word from which the sender's grammar is taken:
        // one with a non-zero slot 6 leads to grammar 10, and 0 leads to 11.
        context->players[id].record[3] = appearance;
    }
    // A friend-list entry of category 2 (the ignored) as the login
    // connection reports it.
    void Ignore(const wchar_t* characterName) {
        FriendStart();
        // Set before the assertions below, so that TearDown stops the friend client even if one of
        // them fails. A failed ASSERT leaves only this helper, and the calling test runs on.
        m_friends = true;
        GcFriendResult r = {};
        r.value = 2;
        memset(r.friendId, 7, sizeof(r.friendId));
        // The names used are much shorter than 19 characters, so wcsncpy fills the rest with
        // nulls: "Ann" is followed by 16 of them.
        wcsncpy(r.friendName, characterName, 19);
        wcsncpy(r.charName, characterName, 19);
        ASSERT_EQ(1u, EventPost(m_events->Get(), 0, GC_CODE_FRIEND, &r, sizeof(r)));
        // The session is run until the name can be looked up, because a line posted before the
        // entry has arrived would not be recognised as coming from an ignored sender.
        ASSERT_TRUE(m_session->RunUntil([&] { return FriendHasNameInCategory2(characterName); }));
    }
    void TearDown() override {
        // FriendStop comes before the base TearDown, the reverse of the order in which Ignore
        // starts the friend client on top of a finished SetUp. Tests that never call Ignore skip
        // it.
        if (m_friends)
            FriendStop();
        CharCliUiTest::TearDown();
    }

    bool m_friends = false;
};

// A packed appearance word whose grammar slot (6) is not 0.
uint32_t CharTextAltGrammarWord() {
    // Tries the 32 words with a single bit set and takes the first whose slot 6 reads as non-zero.
    // This avoids writing the slot's bit position into the test; 0 means that no bit reached the
    // slot, which the caller asserts against.
    for (unsigned bit = 0; bit < 32; ++bit)
        if (CharDataAppearanceGet(6, 1u << bit))
            return 1u << bit;
    return 0;
}

}  // namespace

// Pieces join without their terminators; a posted line is filtered, gets
// its sender's grammar id (10 or 11, from the named player or the
// controlled one) and goes to the chat output of its channel; the text is
// empty afterwards.
TEST_F(QvCharText, PlayerLinesJoinAndPostWithTheSendersGrammar) {
    DeliverRecord(TestRecord(0x5D).Text(122, L"ab"));
    DeliverRecord(TestRecord(0x5D).Text(122, L"cd"));
    EXPECT_EQ(L"abcd", Assembled());
    // Four characters and one terminator make 5. Had the first piece kept its terminator, the
    // count would be 6 and the text would read as "ab".
    EXPECT_EQ(5u, CharCliGetContext()->accumPlayerText.Count());
    // No post follows these pieces, so the text is cleared by hand; otherwise "abcd" would stand
    // in front of the first case's line.
    CharCliGetContext()->accumPlayerText.Clear();

    const uint32_t alt = CharTextAltGrammarWord();
    ASSERT_NE(0u, alt);
    // This has to be a valid coded string: plain letters such as "ab" are refused before anything
    // is posted.
    const std::wstring line = TextEncodeIdArgs(300, TEXT_PARAM_NUM1, 42, 0);
    // In these suffixes the grammar id is stored with 0x100 added: 10 is 0x0A and gives 0x010A, 11
    // gives 0x010B.
    const std::wstring grammar10 = L"\x0002\x010A", grammar11 = L"\x0002\x010B";
    // Player 6 becomes the controlled player, so a post naming player 0 takes its grammar from
    // entry 6, where the alternative word gives 10.
    ControlledChar(50, 6);
    Player(6, L"Self", alt);
    Player(4, L"Other", 0);
    // Player 900 has no entry in the table, so there is no appearance word to read. The line is
    // still posted, unchanged, rather than dropped.
    struct {
        uint32_t player;
        uint32_t channel;
        std::wstring appended;
    } cases[] = {
        {0, 3, grammar10},          // the controlled player's grammar
        {4, 10, grammar11},         // the named player's
        {900, 0, L""},              // beyond the table: nothing appended
    };
    for (auto& k : cases) {
        SendPlayerText(line);
        Deliver({0x5E, k.player, k.channel});
        auto heard = Take();
        ASSERT_EQ(1u, heard.size()) << k.player;
        EXPECT_EQ(COMM_MSG_CHAT_OUTPUT, heard[0].id);
        EXPECT_EQ(k.channel, heard[0].words[0]);
        // The original line must come back whole with the suffix directly after it, which also
        // shows that the two pieces were joined without a gap.
        EXPECT_EQ(line + k.appended, heard[0].texts[0]) << k.player;
        EXPECT_EQ(L"", Assembled());
    }
}

// Player ids in a line become the players' names.
TEST_F(QvCharText, PlayerIdsInALineBecomeNames) {
    Player(3, L"Ann", 0);
    // The plain name and the display name differ on purpose: the line must receive the display
    // name, which is itself a coded string and so ends up nested in the line.
    CharCliGetContext()->players[3].displayName.Set(TextEncodeId(777));
    SendPlayerText(TextEncodeIdArgs(301, TEXT_PARAM_ID1, 3, 0));
    Deliver({0x61, 5, 2});
    auto heard = Heard(CHAR_UI_CODED_FROM_PLAYER_B);
    ASSERT_EQ(1u, heard.size());
    // The message gives the player first and the kind second, while the record is copied as kind,
    // then player: 5, 2 becomes {2, 5}.
    EXPECT_EQ((std::vector<uint64_t>{2, 5}), heard[0].words);
    // String ids are also stored with 0x100 added: 777 is 0x309, which gives 0x0409.
    EXPECT_NE(std::wstring::npos, heard[0].texts[0].find(L'\x0409'));     // string 777 nested
}

// Malformed and missing texts, and lines for a channel the chat output does
// not have, are dropped with a log line; nothing reaches the windows and
// the text is empty afterwards.
TEST_F(QvCharText, MalformedMissingAndUnroutableLinesAreDropped) {
    // The letters "ab" are not a coded string, so they fail the check. The last case must get past
    // that check to reach the channel test, so it uses 0x0105, a valid code, with channel 15. The
    // zeros that end the 0x5F posts take the place of its short text.
    struct {
        const wchar_t* text;            // null: no piece sent
        std::vector<uint32_t> post;
        const wchar_t* log;
    } cases[] = {
        {L"ab", {0x5E, 0, 1}, L"Invalid coded string received from server"},
        {L"ab", {0x61, 0, 1}, L"Invalid coded string received from server"},
        {L"ab", {0x5F, 9, 1, 0, 0, 0, 0}, L"Invalid coded string received from server"},
        {nullptr, {0x5E, 0, 1}, L"CharCliOnCodedTextFromPlayer: no text was assembled"},
        {nullptr, {0x61, 0, 1}, L"CharCliOnCodedTextFromPlayerB: no text was assembled"},
        {nullptr, {0x5F, 9, 1, 0, 0, 0, 0}, L"CharCliOnCodedTextFromAgent: no text was assembled"},
        {L"\x0105", {0x5E, 0, 15}, L"no chat channel 15"},
    };
    for (auto& k : cases) {
        if (k.text)
            DeliverRecord(TestRecord(0x5D).Text(122, k.text));
        Deliver(k.post);
        EXPECT_TRUE(Take().empty()) << k.post[0];
        // Logged reads the queue to its end and counts warnings only, so each case is matched
        // against lines written since the previous call.
        EXPECT_TRUE(Logged(k.log)) << k.post[0];
        EXPECT_EQ(L"", Assembled());
    }
    // 0x60 carries texts: the same refusals.
    DeliverRecord(TestRecord(0x60).U32(1).Text(32, L"Bob").Text(6, L"T"));
    // Checked before any piece is sent, since the answer depends on the gathered text being empty;
    // the next post meets "ab" and must give the other warning.
    EXPECT_TRUE(Logged(L"CharCliOnCodedTextFromName: no text was assembled"));
    DeliverRecord(TestRecord(0x5D).Text(122, L"ab"));
    DeliverRecord(TestRecord(0x60).U32(1).Text(32, L"Bob").Text(6, L"T"));
    EXPECT_TRUE(Logged(L"Invalid coded string received from server"));
    EXPECT_TRUE(Take().empty());
}

// Lines of an ignored sender (friend-list category 2) are dropped silently
// and emptied; an agent's lines are never tested; a named sender is tested
// by the name the message carries.
TEST_F(QvCharText, IgnoredSendersAreDroppedAgentsNever) {
    Ignore(L"Ann");
    Player(3, L"Ann", 0);
    Player(4, L"Bob", 0);
    const std::wstring line = TextEncodeId(302);
    // Player 3 is recognised through the name in the table, while 0x60 names its sender in the
    // message and has no player id. The 0x5F case carries the ignored name "Ann" as its short text
    // and must still be heard.
    struct {
        TestRecord post;
        unsigned heardId;               // 0: nothing broadcast
        std::vector<uint64_t> words;
        std::vector<std::wstring> texts;
    } cases[] = {
        {TestRecord(0x61).U32(3).U32(1), 0, {}, {}},
        {TestRecord(0x5E).U32(3).U32(1), 0, {}, {}},
        {TestRecord(0x61).U32(4).U32(1), CHAR_UI_CODED_FROM_PLAYER_B, {1, 4}, {line}},
        {TestRecord(0x5F).U32(77).U32(2).Text(8, L"Ann"), CHAR_UI_CODED_FROM_AGENT, {2, 77, 0}, {line, L"Ann"}},
        {TestRecord(0x60).U32(5).Text(32, L"Ann").Text(6, L"TAG"), 0, {}, {}},
        {TestRecord(0x60).U32(5).Text(32, L"Bob").Text(6, L"TAG"), CHAR_UI_CODED_FROM_NAME, {5}, {line, L"Bob", L"TAG"}},
    };
    for (auto& k : cases) {
        SendPlayerText(line);
        DeliverRecord(k.post);
        auto heard = Take();
        // Checked before the branch, so that dropped lines are covered as well: an ignored
        // sender's text left behind would be joined to the next sender's line.
        EXPECT_EQ(L"", Assembled());
        if (!k.heardId) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        ASSERT_EQ(1u, heard.size());
        EXPECT_EQ(k.heardId, heard[0].id);
        EXPECT_EQ(k.words, heard[0].words);
        EXPECT_EQ(k.texts, heard[0].texts);
    }
}

// Dialogue text joins its pieces and is handed over, untested, with the
// speaking agent; a second end finds nothing (null).
TEST_F(QvCharText, DialogueTextEndsWithItsSpeaker) {
    ControlledChar(50, 6);
    DeliverRecord(TestRecord(0x80).Text(122, L"Hel"));
    DeliverRecord(TestRecord(0x80).Text(122, L"lo"));
    Deliver({0x81, 60});
    Deliver({0x81, 60});
    auto heard = Heard(CHAR_UI_DIALOG_END);
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ((std::vector<uint64_t>{1, 60}), heard[0].words);
    EXPECT_EQ(L"Hello", heard[0].texts[0]);
    // CharUiText writes a null pointer as "<null>", which tells it apart from an empty string. The
    // first end used up "Hello", so the second, for the same agent, has no text to hand over.
    EXPECT_EQ(L"<null>", heard[1].texts[0]);
}

// The plain notices: each message's fields in its record, as broadcast.
TEST_F(QvCharText, NoticesCarryTheirRecords) {
    auto w = CharCliTestBits;
    // Gives 0x82 both answers: skill 40 is owned and 41 is not. Bit 60000 would lie in word 1875,
    // far past the word that holds bit 40, and must be reported as not owned.
    BitArraySet(&CharCliGetContext()->skillCopies.ownedSkills, 40);
    // Some fields are not passed through as sent. An empty text in 0x3D arrives as null and its
    // duration is -1.0f; 0x7A turns 3 into 3500 ms, and 0x6B turns 7 into the scale 1.4. In 0x83
    // the second number picks the notice: kind 0 splits the value 3 into its bits 1 and 2, kept as
    // masks, while kinds 3 to 5 send nothing but 0.
    struct {
        TestRecord msg;
        unsigned id;
        std::vector<uint64_t> words;
        std::vector<std::wstring> texts;
    } cases[] = {
        {TestRecord(0x7E).U32(3).Text(128, L"talk").U32(8).U32(9), CHAR_UI_DIALOG_TEXT, {3, 8, 9}, {L"talk"}},
        {TestRecord(0x34).Text(64, L"view"), CHAR_UI_VIEW_TEXT, {}, {L"view"}},
        {TestRecord(0x3D).Text(8, L"").Text(128, L"long").U32(4).U32(6), CHAR_UI_VIEW_MESSAGE, {4, w(-1.0f), 6},
         {L"<null>", L"long"}},
        {TestRecord(0x3D).Text(8, L"s").Text(128, L"").U32(4).U32(6), CHAR_UI_VIEW_MESSAGE, {4, w(-1.0f), 6},
         {L"s", L"<null>"}},
        {TestRecord(0x9F).U32(12).Text(32, L"Nick").U32(2).Text(122, L"hi"), CHAR_UI_NAMED_TEXT, {12, 0, 2},
         {L"Nick", L"hi"}},
        {TestRecord(0xA6).U32(13).Text(122, L"yo"), CHAR_UI_AGENT_TEXT, {13, 0, 0}, {L"yo"}},
        {TestRecord(0xC1).U32(1).U32(2).U32(3).Text(128, L"x").Text(128, L"y"), CHAR_UI_VIEW_TEXTS, {1, 2, 3},
         {L"x", L"y"}},
        {TestRecord(0xFE).Text(32, L"Name").U32(9), CHAR_UI_NAMED_VALUE, {9}, {L"Name"}},
        {TestRecord(0x7A).U32(55).Text(8, L"h").U32(3).U32(4).U32(5), CHAR_UI_HINT, {55, 4, 3500, 5}, {L"h"}},
        {TestRecord(0x7B).U32(77), CHAR_UI_VIEW_VALUE, {77}, {}},
        {TestRecord(0x6B).U32(7).U32(66), CHAR_UI_SCALED_VALUE, {66, w(1.4f)}, {}},
        {TestRecord(0x45).U32(w(0.5f)).U32(w(2)), CHAR_UI_SCRIPT_FLOAT_PAIR, {w(0.5f), w(2)}, {}},
        {TestRecord(0x46).U32(w(1)).U32(w(3)).U32(14), CHAR_UI_VIEW_FLOAT_TRIPLE, {w(1), w(3), 14}, {}},
        {TestRecord(0x47).U32(w(1)).U32(w(2)).U32(w(3)).U32(w(4)).U32(5), CHAR_UI_FLOAT_POINT,
         {w(1), w(2), w(3), w(4), 5, 0}, {}},
        {TestRecord(0x82).U32(15).U32(40), CHAR_UI_BIT_QUERY, {40, 15, 1}, {}},
        {TestRecord(0x82).U32(15).U32(41), CHAR_UI_BIT_QUERY, {41, 15, 0}, {}},
        {TestRecord(0x82).U32(15).U32(60000), CHAR_UI_BIT_QUERY, {60000, 15, 0}, {}},
        {TestRecord(0x83).U32(16).U32(0).U32(3), CHAR_UI_AGENT_NOTICE_FLAGS, {16, 1, 2}, {}},
        {TestRecord(0x83).U32(16).U32(1).U32(3), CHAR_UI_AGENT_NOTICE, {16}, {}},
        {TestRecord(0x83).U32(16).U32(2).U32(3), CHAR_UI_AGENT_NOTICE_VALUE, {16, 3}, {}},
        {TestRecord(0x83).U32(16).U32(3).U32(3), CHAR_UI_AGENT_NOTICE_3, {0}, {}},
        {TestRecord(0x83).U32(16).U32(4).U32(3), CHAR_UI_AGENT_NOTICE_4, {0}, {}},
        {TestRecord(0x83).U32(16).U32(5).U32(3), CHAR_UI_AGENT_NOTICE_5, {0}, {}},
    };
    for (auto& k : cases) {
        DeliverRecord(k.msg);
        auto heard = Take();
        // Exactly one message per notice: a second broadcast on another listened id fails the case
        // as surely as none.
        ASSERT_EQ(1u, heard.size()) << std::hex << k.id;
        EXPECT_EQ(k.id, heard[0].id);
        EXPECT_EQ(k.words, heard[0].words) << std::hex << k.id;
        EXPECT_EQ(k.texts, heard[0].texts) << std::hex << k.id;
    }
    // Agent notices of other kinds say nothing.
    Deliver({0x83, 16, 6, 3});
    // Kind 6 is the first past the handled kinds 0 to 5.
    EXPECT_TRUE(Take().empty());
}

// A hint id of the client's own is never the server's: dropped with a log
// line naming the handler.
TEST_F(QvCharText, ClientHintIdsFromTheServerAreDropped) {
    DeliverRecord(TestRecord(0x7A).U32(0x10000005).Text(8, L"h").U32(1).U32(2).U32(3));
    EXPECT_TRUE(Take().empty());
    // The id is logged in hexadecimal. Hint 55 in the notices test shows the accepted side of the
    // same message.
    EXPECT_TRUE(Logged(L"CharCliOnHint(0x10000005)"));
}
