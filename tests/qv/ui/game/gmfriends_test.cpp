// The friends window on the real friend client, fed by the login
// connection's friend events: entries placed by category and status (a
// friend going offline moves from group 0 to group 1, in name order), the
// status list's rows, the ignore list's limit (still enforced after a
// header click) and the re-authentication frame while not logged in; the
// name texts with the character name and the map, and the hover colour of
// the names a click acts on ("friends.bmp").
#include <gtest/gtest.h>

#include <string.h>
#include <vector>
#include <wchar.h>

#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/event/event.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "base/rtl/array.h"
#include "engine/controls/ctltext.h"
#include "qv/const/constmission.h"
#include "qv/friend/friendapi.h"
#include "qv/ui/game/gmfriends.h"
#include "qv/ui/uictlsmall.h"
#include "engine/frame/frameform.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : unsigned { FRIENDS_HARBOUR = 12, FRIENDS_HARBOUR_NAME = 900 };

class QvUiGmFriends : public GmViewScreenTest {
protected:
    QvUiGmFriends() { m_stringsPerFile = 4096; }
    void BeforeWorld() override {
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"friendsforms.txt"),
                                  L"[GmView]\r\nDefSize=1024,768\r\n" + std::wstring(TestUiChatPartyForms()) + TestUiGroupHeaderForm()));
    }
    void AfterWorld() override { FormResetAll(); }
    void BeforeGame() override {
        FriendStart();
    }
    void AfterGame() override {
        for (unsigned frame : {m_window, m_list})
            if (frame && FrameIsValid(frame))
                FrameDestroy(frame);
        FriendTableReset();
        ConstMissionSetTestRecord(FRIENDS_HARBOUR, nullptr);
    }
    template <class T>
    void Post(unsigned code, const T& record) {
        ASSERT_EQ(1u, EventPost(m_context->Get(), 0, code, &record, sizeof(record)));
    }
    void ServerEntry(unsigned category, const wchar_t* name, uint8_t guidByte) {
        GcFriendResult r = {};
        r.value = category;
        memset(r.friendId, guidByte, sizeof(r.friendId));
        wcsncpy(r.friendName, name, 19);
        wcsncpy(r.charName, name, 19);
        Post(GC_CODE_FRIEND, r);
    }
    void Presence(const wchar_t* name, uint32_t status, const wchar_t* character = nullptr) {
        GcAuthNotice44 r = {};
        wcsncpy(r.name1, name, 19);
        wcsncpy(r.name2, character ? character : name, 19);
        r.value = status;
        Post(GC_CODE_AUTH_NOTICE_44, r);
    }
    // The login server names the map a friend is in.
    void InMap(const wchar_t* name, uint32_t mapId) {
        GcFriendNotice r = {};
        wcsncpy(r.name, name, 19);
        r.values[0] = mapId;
        Post(GC_CODE_FRIEND_NOTICE_A, r);
    }
    unsigned EntryFrame(unsigned group, const wchar_t* name) {
        const FriendEntry* e = FriendFindByName(name);
        return e ? CtlFrameListGetItemFrameId(FrameGetChild(Group(group), GM_FRIENDS_GROUP_CHILD_ENTRIES), e->friendId)
                 : 0;
    }
    std::wstring NameText(unsigned entry) { return TextOf(FrameGetChild(entry, GM_FRIENDS_ENTRY_CHILD_NAME)); }
    uint32_t NameColour(unsigned entry) {
        uint32_t colour = 0;
        FrameSendMessage(FrameGetChild(entry, GM_FRIENDS_ENTRY_CHILD_NAME), CTLTEXT_MSG_GET_COLOR, 0,
                         (uintptr_t)&colour);
        return colour;
    }
    unsigned Group(unsigned group) {
        return FrameGetChild(m_list, GM_FRIENDS_GROUP_CODE_FIRST + group);
    }
    std::vector<std::wstring> Names(unsigned group) {
        std::vector<std::wstring> names;
        const unsigned list = FrameGetChild(Group(group), GM_FRIENDS_GROUP_CHILD_ENTRIES);
        unsigned item = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
        while (item) {
            if (const FriendEntry* e = FriendGetEntry(code))
                names.push_back(e->friendName);
            const unsigned at = code;
            item = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, at, &item, &code);
        }
        return names;
    }
    unsigned m_window = 0;
    unsigned m_list = 0;
};

}  // namespace

TEST_F(QvUiGmFriends, GroupsStatusLimitsAndLogin) {
    const unsigned rows[4] = {GmFriendsStatusRow(0), GmFriendsStatusRow(1), GmFriendsStatusRow(2),
                              GmFriendsStatusRow(3)};
    EXPECT_EQ((std::vector<unsigned>{3, 0, 2, 1}), std::vector<unsigned>(rows, rows + 4));
    for (unsigned row = 0; row < 4; ++row)
        EXPECT_EQ(row, GmFriendsStatusRow(GmFriendsRowStatus(row)));
    EXPECT_EQ(-1, GmFriendsGroupOf(0, 1));
    EXPECT_EQ(-1, GmFriendsGroupOf(9, 1));      // unknown: logged, not placed

    FriendAddByName(L"Zed", L"Zed", 4);
    FriendAddByName(L"amy", L"amy", 4);
    FriendAddByName(L"Bob", L"Bob", 4);
    ServerEntry(1, L"Fay", 5);
    ServerEntry(1, L"Cal", 6);
    Step();
    m_window = Create("Friends", GmFriendsProc, {100, 60, 500, 700});
    Step();
    // The harness has no login-server session: the window shows the
    // re-authentication frame, and keeps it when code 43 reports no login.
    ASSERT_FALSE(GcIsLoggedIn());
    EXPECT_NE(0u, FrameGetChild(m_window, GM_FRIENDS_CHILD_REAUTH));
    EXPECT_EQ(0u, FrameGetChild(m_window, GM_FRIENDS_CHILD_LIST));
    const uint32_t loggedOut = 0;
    ASSERT_EQ(1u, EventPost(m_context->Get(), 0, GM_FRIENDS_CONN_STATE_CODE, &loggedOut, sizeof(loggedOut)));
    Step();
    EXPECT_NE(0u, FrameGetChild(m_window, GM_FRIENDS_CHILD_REAUTH));
    // The list itself, as the window shows it once logged in.
    m_list = Create("FriendsList", GmFriendsListProc, {520, 60, 900, 700});
    Step();
    EXPECT_EQ((std::vector<std::wstring>{L"amy", L"Bob", L"Zed"}), Names(4));
    EXPECT_EQ((std::vector<std::wstring>{L"Cal", L"Fay"}), Names(1));     // status unknown: offline
    Presence(L"Fay", 1);
    Step();
    EXPECT_EQ((std::vector<std::wstring>{L"Fay"}), Names(0));
    EXPECT_EQ((std::vector<std::wstring>{L"Cal"}), Names(1));
    Presence(L"Fay", 0);
    Step();
    EXPECT_TRUE(Names(0).empty());
    EXPECT_EQ((std::vector<std::wstring>{L"Cal", L"Fay"}), Names(1));
    EXPECT_FALSE(FrameIsShown(Group(3)));   // no entries, no add field
    EXPECT_TRUE(FrameIsShown(Group(0)));    // its add field keeps it

    // Twenty ignored: the add field is disabled, and stays so across a
    // collapse and an expand of its group.
    for (unsigned n = 0; n < GM_FRIENDS_IGNORE_LIMIT; ++n) {
        wchar_t name[20];
        swprintf(name, 20, L"Ig%02u", n);
        ServerEntry(2, name, (uint8_t)(20 + n));
    }
    Step();
    const unsigned add = FrameGetChild(Group(2), GM_FRIENDS_GROUP_CHILD_ADD_IGNORE);
    ASSERT_NE(0u, add);
    EXPECT_FALSE(FrameIsEnabled(add));
    const unsigned header = FrameGetChild(Group(2), GM_FRIENDS_GROUP_CHILD_HEADER);
    FrameNotify(header, UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 0, 0);
    FrameNotify(header, UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 1, 0);
    EXPECT_FALSE(FrameIsEnabled(add));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(Group(0), GM_FRIENDS_GROUP_CHILD_ADD_FRIEND)));

    // Own status from the drop list: row 1 is status 3.
    const unsigned status =
        FrameGetChild(FrameGetChild(m_list, GM_FRIENDS_LIST_CHILD_STATUS), GM_FRIENDS_STATUS_CHILD_LIST);
    FrameNotify(status, CTL_DROPLIST_NOTIFY_SELECTED, 1, 0);
    EXPECT_EQ(3u, FriendGetStatusValue());
}

// Renaming an entry: the dialog over its group shows the old name
// read-only; a typed name that passes the chat-text check and the chat
// filter enables Rename, one the filter changes disables it and names the
// problem; the
// login server's answer to the request: an error keeps the dialog open
// with the error's text, success closes it and the entry carries the new
// name.  An entry gone before the confirmation is not
// asked about.
TEST_F(QvUiGmFriends, RenameDialogChecksAndTheServersAnswer) {
    ServerEntry(1, L"Gil", 9);
    Step();
    m_list = Create("FriendsList", GmFriendsListProc, {520, 60, 900, 700});
    Step();
    const FriendEntry* gil = FriendFindByName(L"Gil");
    ASSERT_NE(nullptr, gil);
    const uint32_t gilId = gil->friendId;
    const unsigned entries = FrameGetChild(Group(1), GM_FRIENDS_GROUP_CHILD_ENTRIES);
    const unsigned entry = CtlFrameListGetItemFrameId(entries, gilId);
    ASSERT_NE(0u, entry);
    FrameNotify(entry, GM_FRIENDS_ENTRY_NOTIFY_ACTION, 5, 0);
    Step();
    const unsigned dialog = FrameGetChild(Group(1), GM_FRIENDS_GROUP_CHILD_RENAME);
    ASSERT_NE(0u, dialog);
    auto child = [&](unsigned code) { return FrameGetChild(dialog, code); };
    auto text = [&](unsigned code) {
        wchar_t buffer[32] = {};
        CtlEditGetText(child(code), 32, buffer);
        return std::wstring(buffer);
    };
    EXPECT_EQ(L"Gil", text(GM_FRIEND_RENAME_CHILD_OLD_NAME));
    EXPECT_FALSE(FrameIsEnabled(child(GM_FRIEND_RENAME_CHILD_RENAME)));

    Type(L"Gilbert");
    Step();
    EXPECT_EQ(L"Gilbert", text(GM_FRIEND_RENAME_CHILD_NEW_NAME));
    EXPECT_TRUE(FrameIsEnabled(child(GM_FRIEND_RENAME_CHILD_RENAME)));
    EXPECT_FALSE(FrameIsShown(child(GM_FRIEND_RENAME_CHILD_WARNING)));

    // A name the chat filter changes: refused, named in the warning.
    FrameSendMessage(child(GM_FRIEND_RENAME_CHILD_NEW_NAME), CTL_EDIT_MSG_SET_TEXT, (uintptr_t)L"wetback", 0);
    FrameNotify(child(GM_FRIEND_RENAME_CHILD_NEW_NAME), CTL_EDIT_NOTIFY_CHANGED, 0, 0);
    Step();
    EXPECT_FALSE(FrameIsEnabled(child(GM_FRIEND_RENAME_CHILD_RENAME)));
    EXPECT_TRUE(FrameIsShown(child(GM_FRIEND_RENAME_CHILD_WARNING)));
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_TRUE(SaveScreen(Screen(), "friend_rename.bmp"));
    // The modal dialog stands in the middle of the screen.
    EXPECT_NEAR(WIDTH / 2.0f, (RectOf(dialog).x0 + RectOf(dialog).x1) / 2, 1.0f);
    EXPECT_NEAR(HEIGHT / 2.0f, (RectOf(dialog).y0 + RectOf(dialog).y1) / 2, 1.0f);
    FrameSendMessage(child(GM_FRIEND_RENAME_CHILD_NEW_NAME), CTL_EDIT_MSG_SET_TEXT, (uintptr_t)L"Gilbert", 0);
    FrameNotify(child(GM_FRIEND_RENAME_CHILD_NEW_NAME), CTL_EDIT_NOTIFY_CHANGED, 0, 0);
    Step();
    EXPECT_TRUE(FrameIsEnabled(child(GM_FRIEND_RENAME_CHILD_RENAME)));
    EXPECT_FALSE(FrameIsShown(child(GM_FRIEND_RENAME_CHILD_WARNING)));

    // The login server's answers (the harness has no login session to send
    // the request on).
    GcFriendRenameResult answer = {};
    answer.error = 36;
    memset(answer.friendId, 9, sizeof(answer.friendId));
    wcscpy(answer.name, L"Gilbert");
    Post(GC_CODE_FRIEND_RENAME, answer);
    Step();
    ASSERT_TRUE(FrameIsValid(dialog)) << "an error keeps the dialog";
    EXPECT_TRUE(FrameIsShown(child(GM_FRIEND_RENAME_CHILD_WARNING)));
    EXPECT_TRUE(FrameIsEnabled(child(GM_FRIEND_RENAME_CHILD_NEW_NAME)));
    EXPECT_TRUE(FrameIsEnabled(child(GM_FRIEND_RENAME_CHILD_CANCEL)));

    answer.error = 0;
    Post(GC_CODE_FRIEND_RENAME, answer);
    Step();
    EXPECT_FALSE(FrameIsValid(dialog));
    ASSERT_NE(nullptr, FriendGetEntry(gilId));
    EXPECT_STREQ(L"Gilbert", FriendGetEntry(gilId)->friendName);

    // The entry goes while its dialog is open: Rename asks nothing.
    FrameNotify(CtlFrameListGetItemFrameId(entries, gilId), GM_FRIENDS_ENTRY_NOTIFY_ACTION, 5, 0);
    Step();
    const unsigned second = FrameGetChild(Group(1), GM_FRIENDS_GROUP_CHILD_RENAME);
    ASSERT_NE(0u, second);
    Type(L"Gus");
    Step();
    FriendTableReset();
    Step();
    TestLogLines log;
    Click(FrameGetChild(second, GM_FRIEND_RENAME_CHILD_RENAME));
    Step();
    EXPECT_TRUE(log.Saw(L"the entry to rename is gone"));
    FrameDestroy(second);
}

// Name texts: the character name beside the friend name where they differ
// (groups 0, 3 and 4), the map's name after it; an offline friend's map is
// not named, nor is a map the mission table does not hold (logged).  The
// name of an online friend, which a click whispers to, lights up under the
// mouse; an offline friend's does not.
TEST_F(QvUiGmFriends, NamesWithMapAndHover) {
    enum : unsigned { HARBOUR = FRIENDS_HARBOUR, HARBOUR_NAME = FRIENDS_HARBOUR_NAME };
    std::vector<std::wstring> strings(4096);
    strings[8] = L"%str1%";
    strings[489] = L"%str1% (%str2%)";
    strings[2067] = L"%str1% - %str2%";
    strings[HARBOUR_NAME] = L"Harbour";
    strings[486] = L"Online";
    strings[487] = L"Offline";
    strings[488] = L"Ignored";
    strings[490] = L"Status:";
    strings[494] = L"Online";
    SetStrings(0, strings);
    ConstMission harbour = *ConstMissionGet(0);
    harbour.nameTextId = HARBOUR_NAME;
    ConstMissionSetTestRecord(HARBOUR, &harbour);

    ServerEntry(1, L"Fay", 5);
    ServerEntry(1, L"Cal", 6);
    ServerEntry(1, L"Dee", 7);
    FriendAddByName(L"Ned", L"Ned", 4);
    Step();
    Presence(L"Fay", 1, L"Faye Light");
    Presence(L"Dee", 1);
    Step();
    InMap(L"Fay", HARBOUR);
    InMap(L"Cal", HARBOUR);
    InMap(L"Ned", HARBOUR);
    TestLogLines log;
    InMap(L"Dee", 5000);
    Step();
    m_list = Create("FriendsList", GmFriendsListProc, {520, 60, 900, 700});
    const unsigned fay = EntryFrame(0, L"Fay"), cal = EntryFrame(1, L"Cal"), dee = EntryFrame(0, L"Dee"),
                   ned = EntryFrame(4, L"Ned");
    ASSERT_TRUE(fay && cal && dee && ned);
    ASSERT_TRUE(StepUntil([&] { return !NameText(fay).empty() && !NameText(cal).empty(); }));
    EXPECT_EQ(L"Fay (Faye Light) - Harbour", NameText(fay));
    EXPECT_EQ(L"Cal", NameText(cal));
    EXPECT_EQ(L"Ned - Harbour", NameText(ned));
    EXPECT_EQ(L"Dee", NameText(dee));
    EXPECT_TRUE(log.Saw(L"is in map 5000, which is unknown"));

    EXPECT_EQ(0xFFFFEAB8u, NameColour(fay));
    EXPECT_EQ(0xFFA0A0A0u, NameColour(cal));
    // The pointer comes into the window, then onto the rows.
    MouseMove(CentreOf(m_list).x, CentreOf(m_list).y);
    MouseMove(CentreOf(fay).x, CentreOf(fay).y);
    EXPECT_TRUE(StepUntil([&] { return NameColour(fay) == 0xFFFFF5DFu; })) << FrameGetMouseFrame();
    EXPECT_TRUE(SaveScreen(Screen(), "friends.bmp"));
    MouseMove(CentreOf(cal).x, CentreOf(cal).y);
    EXPECT_TRUE(StepUntil([&] { return FrameGetMouseFrame() == cal; }));
    EXPECT_EQ(0xFFFFEAB8u, NameColour(fay));
    EXPECT_EQ(0xFFA0A0A0u, NameColour(cal));
    MouseLeave();
}
