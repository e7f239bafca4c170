// The chat log: 512 lines read from the oldest to the newest, channel 7
// never logged; the login connection's chat events posted to the client
// context: whispers queued until the log is ready, the friends-only
// preference (friend categories 1 and 3 pass, 2 and unknown senders do not,
// 4 only for the trade partner), the alert once per sender and again after
// 180000 ms of silence, result codes (118 posts two lines, 123 none, 231
// broadcasts 0x10000146, a code without a text nothing), and event 50.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/rtltime.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcapi.h"
#include "qv/chat/ctchatlog.h"
#include "qv/chat/ctfilter.h"
#include "qv/comm/commcli.h"
#include "qv/friend/friendapi.h"
#include "qv/pref/prapi.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Drives the chat log with posted events and checks what comes out as frame messages. A recorder
// frame, registered for two message ids, copies what it receives into file-level vectors, and a
// hook counts alerts; the fixture clears these before each of its tests. Whisper, Result and Count
// build raw event records and pass them to Post, which also steps the context before the test
// looks at the vectors. The last test needs no fixture and calls its functions directly.
struct ChatLogTestLine {
    unsigned channel;
    std::wstring coded;
};
std::vector<ChatLogTestLine> s_chatLines;
std::vector<unsigned> s_chatBroadcasts;
unsigned s_chatAlerts;

int ChatLogTestRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId == COMM_MSG_CHAT_OUTPUT) {
        const CommChatOutput* out = reinterpret_cast<const CommChatOutput*>(param1);
        s_chatLines.push_back({out->commType, out->codedText});
        return 1;
    }
    if (hdr->msgId == CHAT_MSG_LOGIN_NOTICE) {
        // The payload is read as 32-bit words and only the third, at byte 8, is kept; result code
        // 231 with number 0 leaves 1 here.
        s_chatBroadcasts.push_back(reinterpret_cast<const uint32_t*>(param1)[2]);
        return 1;
    }
    return 0;
}

void ChatLogTestAlert(const wchar_t*, unsigned flags) {
    EXPECT_EQ((unsigned)CHAT_WHISPER_ALERT_FLAGS, flags);
    ++s_chatAlerts;
}

class QvChatLog : public ::testing::Test {
protected:
    void SetUp() override {
        s_chatLines.clear();
        s_chatBroadcasts.clear();
        s_chatAlerts = 0;
        ChatFilterReset();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, ChatLogTestRecorder, nullptr, L"ChatLogRecorder");
        FrameRegisterMessage(recorder, COMM_MSG_CHAT_OUTPUT);
        FrameRegisterMessage(recorder, CHAT_MSG_LOGIN_NOTICE);
        ChatLogSetAlertHook(ChatLogTestAlert);
        PrefInitialize();       // once per process
        FriendStart();
        ChatLogCreate();
    }
    void TearDown() override {
        ChatLogDestroy();
        ChatLogSetAlertHook(nullptr);
        // Preferences are initialised once per process, so a flag left at 1 would carry the
        // friends-only rule into later tests.
        PrefSetFlag(CHAT_PREF_WHISPERS_FRIENDS_ONLY, 0);
        FriendStop();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
    }
    // A failed ASSERT leaves only this helper, not the calling test. The clock handed to Step
    // starts at 1000 and grows by 10 per post, so the first step runs at 1010.
    void Post(unsigned code, const std::vector<uint8_t>& data) {
        ASSERT_EQ(1u, EventPost(m_context.Get(), 0, code, data.data(), (unsigned)data.size()));
        m_context.Step(m_now += 10);
    }
    void Whisper(const wchar_t* name, const wchar_t* message) {
        // The name starts at byte 4 and the message at byte 44, which leaves 40 bytes, or 20
        // two-byte characters, for the name. The zero fill supplies both terminators, so a name
        // may have at most 19 characters. "hello" gives 44 + 6 * 2 = 56 bytes.
        std::vector<uint8_t> data(44 + (wcslen(message) + 1) * 2, 0);
        memcpy(data.data() + 4, name, wcslen(name) * 2);
        memcpy(data.data() + 44, message, wcslen(message) * 2);
        Post(45, data);
    }
    void Result(uint32_t code, uint32_t number, const wchar_t* first) {
        // The code is at byte 0, the number at 4 and the text at 8. The remaining 2048 bytes hold
        // 1024 characters, and nothing checks the length, so the text must stay below that to keep
        // its terminating zero.
        std::vector<uint8_t> data(2056, 0);
        memcpy(data.data(), &code, 4);
        memcpy(data.data() + 4, &number, 4);
        memcpy(data.data() + 8, first, wcslen(first) * 2);
        Post(46, data);
    }
    void Count(uint32_t count) {
        std::vector<uint8_t> data(4);
        memcpy(data.data(), &count, 4);
        Post(50, data);
    }
    unsigned Whispers() const {
        unsigned n = 0;
        for (const ChatLogTestLine& line : s_chatLines)
            n += line.channel == COMM_TYPE_WHISPER;
        return n;
    }

    EventTestContext m_context;
    unsigned m_root = 0;
    unsigned m_now = 1000;
};

}  // namespace

TEST_F(QvChatLog, KeepsTheLast512LinesOldestFirst) {
    unsigned position = 0, channel = 0;
    uint64_t time = 1;
    // An empty log returns null but still writes both outputs; they start at 0 and 1 so that the
    // change to 15 and 0 shows.
    EXPECT_EQ(nullptr, ChatLogGetEntry(&position, &channel, &time));
    EXPECT_EQ(15u, channel);
    EXPECT_EQ(0u, time);

    std::vector<std::wstring> texts;
    for (unsigned i = 0; i < 513; ++i)
        texts.push_back(TextEncodeIdArgs(100, (unsigned)TEXT_PARAM_NUM1, i, 0u));
    for (unsigned i = 0; i < 513; ++i) {
        // Channels cycle through 0, 1 and 2. The 513th text pushes out texts[0], so the oldest
        // line left is texts[1] on channel 1.
        ChatLogAddText(texts[i].c_str(), i % 3);
        // If these were stored they would take half of the 512 places, and texts[1] would be gone
        // by the end.
        ChatLogAddText(texts[0].c_str(), COMM_TYPE_FRIEND);     // never logged
    }
    position = 0;
    unsigned seen = 0;
    const wchar_t* first = ChatLogGetEntry(&position, &channel, &time);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(texts[1], first);
    EXPECT_EQ(1u, channel);
    EXPECT_NE(0u, time);
    const wchar_t* last = first;
    // Each call moves position on to the next line, and null ends the walk. The count starts at 1
    // because the first line has already been read.
    for (seen = 1; const wchar_t* text = ChatLogGetEntry(&position, &channel, &time); ++seen)
        last = text;
    EXPECT_EQ(512u, seen);
    EXPECT_EQ(texts[512], last);
}

TEST_F(QvChatLog, WhispersWaitUntilReadyAndAlertPerSender) {
    Whisper(L"Ann", L"hello");
    EXPECT_EQ(0u, Whispers());
    ChatLogSetEnabled();
    ASSERT_EQ(1u, Whispers());
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1645, (unsigned)TEXT_PARAM_STR1, L"Ann", (unsigned)TEXT_PARAM_STR1 + 1,
                                            L"hello", 0u)),
              s_chatLines.back().coded);
    EXPECT_EQ(1u, s_chatAlerts);
    TimeAdvance(179000);
    Whisper(L"Ann", L"again");
    EXPECT_EQ(1u, s_chatAlerts);
    // Silence counts from the sender's last whisper, not from the last alert: by now about 359000
    // ms have passed since Ann's alert, yet the whisper before this one keeps the count at 1.
    TimeAdvance(179980);     // each post steps the context 10 ms
    Whisper(L"Ann", L"and again");
    EXPECT_EQ(1u, s_chatAlerts);
    TimeAdvance(180000);
    Whisper(L"Ann", L"late");
    EXPECT_EQ(2u, s_chatAlerts);
    Whisper(L"Bob", L"hi");
    EXPECT_EQ(3u, s_chatAlerts);
    EXPECT_EQ(5u, Whispers());
}

TEST_F(QvChatLog, FriendsOnlyAcceptance) {
    ChatLogSetEnabled();
    PrefSetFlag(CHAT_PREF_WHISPERS_FRIENDS_ONLY, 1);
    const struct {
        const wchar_t* name;
        unsigned category;      // 0: not listed
        bool shown;
    } cases[] = {
        {L"One", 1, true}, {L"Three", 3, true}, {L"Two", 2, false}, {L"Four", 4, false}, {L"Unknown", 0, false},
    };
    for (const auto& k : cases) {
        // Categories 3 and 4 are added by name, while 1 and 2 arrive as a friend result in event
        // 38. Category 0 adds nothing, which makes the sender unknown.
        if (k.category >= 3)
            FriendAddByName(k.name, k.name, k.category);
        else if (k.category) {
            GcFriendResult r = {};
            r.value = k.category;
            wcscpy(r.friendName, k.name);
            wcscpy(r.charName, k.name);
            const std::vector<uint8_t> data((const uint8_t*)&r, (const uint8_t*)&r + sizeof(r));
            Post(38, data);
            // Proves that the entry exists, so that the hidden whisper from category 2 is due to
            // its category and not to a missing friend.
            ASSERT_NE(nullptr, FriendFindByCharacterName(k.name)) << k.category;
        }
        const unsigned before = Whispers();
        Whisper(k.name, L"psst");
        EXPECT_EQ(k.shown ? before + 1 : before, Whispers()) << k.category;
    }
}

TEST_F(QvChatLog, ResultCodesAndCounts) {
    Result(118, 3, L"Cid");
    ASSERT_EQ(2u, s_chatLines.size());
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1917, (unsigned)TEXT_PARAM_STR1, L"Cid", 0u)), s_chatLines[0].coded);
    EXPECT_EQ((unsigned)COMM_TYPE_SYSTEM, s_chatLines[1].channel);
    s_chatLines.clear();
    {
        AssertCapture quiet;
        Result(123, 0, L"");
    }
    Result(3, 0, L"");          // no text: nothing
    // The vector was cleared before code 123, so this one check covers both 123 and 3.
    EXPECT_TRUE(s_chatLines.empty());
    Result(231, 0, L"");
    EXPECT_EQ((std::vector<unsigned>{1}), s_chatBroadcasts);
    EXPECT_EQ(1u, s_chatLines.size());
    s_chatLines.clear();
    Count(29);
    EXPECT_EQ(1u, s_chatLines.size());
    // The vector is not cleared between the two counts: 29 adds one line and 30 adds two, which
    // makes 3 with text 1926 last.
    Count(30);
    ASSERT_EQ(3u, s_chatLines.size());
    EXPECT_EQ(std::wstring(TextEncodeId(1926)), s_chatLines[2].coded);
}

TEST(QvChatText, CopyUntilBracketAndChannelFlags) {
    const struct {
        const wchar_t* source;
        unsigned chars;
        const wchar_t* expected;
    } cases[] = {
        {L"Some Name (Guild)", 40, L"Some Name"},
        {L"Name [x]", 40, L"Name"},
        {L"Na(me) x", 40, L"Na(me) x"},
        {L"Longer name", 5, L"Long"},
        {L"", 4, L""},
    };
    for (const auto& k : cases) {
        wchar_t dest[40];
        // The size includes the terminating zero, so 5 turns "Longer name" into "Long", and it
        // must not exceed the 40 places of dest. A bracket cuts only after a space, which goes
        // too; the one inside "Na(me) x" stays.
        ChatCopyUntilBracket(dest, k.source, k.chars);
        EXPECT_EQ(std::wstring(k.expected), dest);
    }
    EXPECT_EQ(9u, ChatGetCommTypeFilterFlag(11));
    EXPECT_EQ((unsigned)PREF_FLAGS, ChatGetCommTypeFilterFlag(7));
    EXPECT_FALSE(ChatIsNotCommType7(7));
}
