// The chat edit line: history walks (A, B, C sent: Older C, B, A, A, then
// Newer B, C, null; a shown text sent again adds nothing; 51 additions keep
// the last 50), recent whisper partners (the ninth reuses the oldest's
// place; a listed partner only moves first; nothing while disabled), the
// suggestions (guild members, friends online, recent partners, never the
// own name; 0x1000007D only when the set changed), and the fragments after
// ChatInitialize and ChatLogShutdown.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "qv/chat/ctchatlog.h"
#include "qv/chat/ctedit.h"
#include "qv/friend/friendapi.h"
#include "qv/guild/cli/guildcli.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

unsigned s_chatEditBroadcasts;

int ChatEditTestRecorder(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (hdr->msgId != CHAT_EDIT_MSG_SUGGESTIONS)
        return 0;
    ++s_chatEditBroadcasts;
    return 1;
}

std::wstring ChatEditText(const wchar_t* text) {
    return text ? text : L"(null)";
}

// The suggested names, decoded from their coded strings.
std::vector<std::wstring> ChatEditSuggestedNames() {
    TArray<wchar_t> set{64};
    ChatEditGetEncodedTexts(&set);
    std::vector<std::wstring> names;
    for (unsigned i = 0; i < set.Count();) {
        const std::wstring coded(set.Ptr() + i);
        i += (unsigned)coded.size() + 1;
        for (const std::wstring& candidate : {std::wstring(L"Ann"), std::wstring(L"Bob"), std::wstring(L"Cid"),
                                              std::wstring(L"Dee"), std::wstring(L"Me")})
            if (coded == TextEncodeIdArgs(CHAT_EDIT_SUGGESTION_TEXT, (unsigned)TEXT_PARAM_STR1, candidate.c_str(), 0u))
                names.push_back(candidate);
    }
    return names;
}

class QvChatEdit : public ::testing::Test {
protected:
    void SetUp() override {
        s_chatEditBroadcasts = 0;
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, ChatEditTestRecorder, nullptr, L"ChatEditRecorder");
        FrameRegisterMessage(recorder, CHAT_EDIT_MSG_SUGGESTIONS);
        ChatInitialize();
    }
    void TearDown() override {
        ChatEditDisable();
        ChatLogShutdown();
        GuildCliReset();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
    }

    EventTestContext m_context;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvChatEdit, HistoryWalks) {
    EXPECT_EQ(nullptr, ChatEditHistoryOlder());
    EXPECT_EQ(nullptr, ChatEditHistoryNewer());
    ChatEditHistoryReset();
    for (const wchar_t* text : {L"A", L"B", L"C"}) {
        ChatEditAddHistory(text);
        ChatEditHistoryReset();
    }
    std::vector<std::wstring> walk;
    for (int i = 0; i < 4; ++i)
        walk.push_back(ChatEditText(ChatEditHistoryOlder()));
    for (int i = 0; i < 3; ++i)
        walk.push_back(ChatEditText(ChatEditHistoryNewer()));
    EXPECT_EQ((std::vector<std::wstring>{L"C", L"B", L"A", L"A", L"B", L"C", L"(null)"}), walk);

    // Sending the text shown (B) adds nothing; browsing starts again there.
    ChatEditHistoryReset();
    ChatEditHistoryOlder();
    EXPECT_EQ(std::wstring(L"B"), ChatEditText(ChatEditHistoryOlder()));
    ChatEditAddHistory(L"B");
    ChatEditHistoryReset();
    EXPECT_EQ(std::wstring(L"B"), ChatEditText(ChatEditHistoryOlder()));
    EXPECT_EQ(std::wstring(L"C"), ChatEditText(ChatEditHistoryNewer()));
    EXPECT_EQ(nullptr, ChatEditHistoryNewer());

    // A text sent twice without browsing is kept twice; 51 texts keep 50.
    ChatInitialize();
    for (int i = 1; i <= 51; ++i) {
        ChatEditAddHistory(std::to_wstring(i).c_str());
        ChatEditHistoryReset();
    }
    ChatEditAddHistory(L"51");
    ChatEditHistoryReset();
    const wchar_t* oldest = nullptr;
    unsigned steps = 0;
    for (const wchar_t* text; (text = ChatEditHistoryOlder()) != oldest; ++steps)
        oldest = text;                                      // the oldest text repeats
    EXPECT_EQ(std::wstring(L"3"), ChatEditText(oldest));   // "1" and "2" went
    EXPECT_EQ(50u, steps);
}

TEST_F(QvChatEdit, WhisperPartnersAndSuggestions) {
    ChatEditAddWhisperName(L"Ann");                         // disabled: not kept
    EXPECT_EQ(nullptr, ChatEditGetLastWhisperName());
    wcscpy(GuildCliGetContext()->ownMemberName, L"Me");
    ChatEditEnable();
    EXPECT_EQ(0u, s_chatEditBroadcasts);                    // two empty sets do not differ

    ChatEditAddWhisperName(L"Me");
    ChatEditAddWhisperName(L"Ann");
    EXPECT_EQ((std::vector<std::wstring>{L"Ann"}), ChatEditSuggestedNames());   // never the own name
    const unsigned broadcasts = s_chatEditBroadcasts;
    ChatEditAddWhisperName(L"Me");                          // listed: moves first, nothing rebuilt
    EXPECT_EQ(broadcasts, s_chatEditBroadcasts);
    EXPECT_EQ(std::wstring(L"Me"), ChatEditGetLastWhisperName());

    // Eight partners are kept; the ninth takes the oldest's place.
    for (int i = 0; i < 7; ++i)
        ChatEditAddWhisperName((L"P" + std::to_wstring(i)).c_str());
    ChatEditAddWhisperName(L"Bob");
    EXPECT_EQ(std::wstring(L"Bob"), ChatEditGetLastWhisperName());
    std::vector<std::wstring> names = ChatEditSuggestedNames();
    EXPECT_EQ((std::vector<std::wstring>{L"Bob"}), names);  // Ann pushed out

    // Guild members with value G and friends online are suggested.
    GuildCliAddMember(L"Cid", L"", L"", L"", 0, 0, 1, 3);
    GuildCliAddMember(L"Me", L"", L"", L"", 0, 0, 1, 3);
    GuildCliAddMember(L"Eve", L"", L"", L"", 0, 0, 1, 0);
    FriendStart();
    const FriendEntry* offline = FriendAddByName(L"Dee", L"Dee", 3);
    ASSERT_NE(nullptr, offline);
    const_cast<FriendEntry*>(offline)->status = 0;         // offline
    ChatEditRefresh();
    EXPECT_EQ((std::vector<std::wstring>{L"Bob", L"Cid"}), ChatEditSuggestedNames());
    const_cast<FriendEntry*>(offline)->status = 1;
    const unsigned before = s_chatEditBroadcasts;
    ChatEditRefresh();
    EXPECT_EQ((std::vector<std::wstring>{L"Bob", L"Dee", L"Cid"}), ChatEditSuggestedNames());
    EXPECT_EQ(before + 1, s_chatEditBroadcasts);
    ChatEditRefresh();                                      // unchanged: not announced
    EXPECT_EQ(before + 1, s_chatEditBroadcasts);
    FriendStop();
}

TEST_F(QvChatEdit, FragmentsAfterInitializeAndShutdown) {
    TArray<wchar_t> text{8};
    unsigned focus = 9;
    EXPECT_EQ(0u, ChatEditGetMessage(&text, &focus));
    EXPECT_EQ(1u, text.Count());
    EXPECT_EQ(0u, focus);
    ChatEditSetMessage(L"hello", 1);
    ChatEditSetWhisperName(L"Ann", 1);
    EXPECT_EQ(1u, ChatEditGetMessage(&text, &focus));
    EXPECT_EQ(std::wstring(L"hello"), text.Ptr());
    EXPECT_EQ(6u, text.Count());

    ChatLogShutdown();
    {
        AssertCapture capture;
        ChatEditGetWhisperName(&text, &focus);
        EXPECT_TRUE(capture.saw("s_fragmentWhisperName.Count()"));
    }
    ChatInitialize();
    EXPECT_EQ(0u, ChatEditGetWhisperName(&text, &focus));
    EXPECT_EQ(1u, text.Count());
    EXPECT_EQ(0u, focus);
}

// The friend list's events reach the suggestions after the friend list has
// taken them: a friend coming online (event 44) is suggested at once.
TEST_F(QvChatEdit, FriendEventsRebuildTheSuggestions) {
    FriendStart();
    ChatEditEnable();
    unsigned now = 1000;
    auto post = [&](unsigned code, const void* record, unsigned bytes) {
        ASSERT_EQ(1u, EventPost(m_context.Get(), 0, code, record, bytes));
        m_context.Step(now += 10);
    };
    const FriendEntry* dee = FriendAddByName(L"Dee", L"Dee", 3);
    ASSERT_NE(nullptr, dee);
    const_cast<FriendEntry*>(dee)->status = FRIEND_STATUS_OFFLINE;
    ChatEditRefresh();
    EXPECT_TRUE(ChatEditSuggestedNames().empty());
    const unsigned before = s_chatEditBroadcasts;
    GcAuthNotice44 online = {};
    wcsncpy(online.name1, L"Dee", 19);
    wcsncpy(online.name2, L"Dee", 19);
    online.value = FRIEND_STATUS_ONLINE;
    post(GC_CODE_AUTH_NOTICE_44, &online, sizeof(online));
    EXPECT_EQ((std::vector<std::wstring>{L"Dee"}), ChatEditSuggestedNames());
    EXPECT_EQ(before + 1, s_chatEditBroadcasts);
    FriendStop();
}
