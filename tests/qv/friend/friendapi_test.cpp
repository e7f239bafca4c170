// The friend list: local entries added and removed at once (their ids
// reused, the last freed first), and the login connection's events 38, 39,
// 40 and 44 posted to the client context: server entries added, changed and
// removed, a category the table does not count for a new name logged and
// left out, statuses outside 0-3 stored as 4, an empty character name
// keeping the old one; FriendStop leaves the own status at 4.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "qv/friend/friendapi.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Message ids in the order the recorder frame heard them. The recorder is a plain function with no
// access to the fixture, so the list is a global that SetUp and TearDown clear to keep one test's
// messages out of the next.
std::vector<unsigned> s_friendHeard;

// Returns 1 only for ids from FRIEND_UI_ADDED to FRIEND_UI_CHANGED and 0 for everything else the
// frame receives, which therefore never shows up in the expected sequences.
int FriendTestRecorder(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (hdr->msgId >= FRIEND_UI_ADDED && hdr->msgId <= FRIEND_UI_CHANGED) {
        s_friendHeard.push_back(hdr->msgId);
        return 1;
    }
    return 0;
}

class QvFriendList : public ::testing::Test {
protected:
    void SetUp() override {
        s_friendHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, FriendTestRecorder, nullptr, L"FriendRecorder");
        // The same id range as the recorder's test; an id registered here but refused there would
        // go unnoticed.
        for (unsigned id = FRIEND_UI_ADDED; id <= FRIEND_UI_CHANGED; ++id)
            FrameRegisterMessage(recorder, id);
        FriendStart();
    }
    void TearDown() override {
        // The reverse of SetUp: the friend list stops while the root and its recorder frame still
        // exist.
        FriendStop();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_friendHeard.clear();
    }
    // Posts one record and steps the context at once, 10 later each time (the first step is at
    // 1010), so a test can check the result on the next line. A failed ASSERT leaves only this
    // helper: the step is skipped, but the calling test runs on.
    template <class T>
    void Post(unsigned code, const T& record) {
        ASSERT_EQ(1u, EventPost(m_context.Get(), 0, code, &record, sizeof(record)));
        m_context.Step(m_now += 10);
    }
    // Category 0 asks for removal. The whole friend id is filled with guidByte, so a test can
    // rebuild the id with one memset to look the entry up or rename it.
    void ServerResult(unsigned category, const wchar_t* friendName, const wchar_t* charName, uint8_t guidByte) {
        GcFriendResult r = {};
        r.value = category;
        memset(r.friendId, guidByte, sizeof(r.friendId));
        // For a name of 19 characters or more wcsncpy writes no terminator; the ending zero then
        // has to come from the zeroed record.
        wcsncpy(r.friendName, friendName, 19);
        wcsncpy(r.charName, charName, 19);
        Post(GC_CODE_FRIEND, r);
    }
    void Presence(const wchar_t* friendName, const wchar_t* charName, uint32_t status) {
        GcAuthNotice44 r = {};
        wcsncpy(r.name1, friendName, 19);
        wcsncpy(r.name2, charName, 19);
        r.value = status;
        Post(GC_CODE_AUTH_NOTICE_44, r);
    }

    EventTestContext m_context;
    unsigned m_root = 0;
    unsigned m_now = 1000;
};

}  // namespace

TEST_F(QvFriendList, LocalEntriesAndReusedIds) {
    const FriendEntry* a = FriendAddByName(L"Ann Char", L"Ann", 3);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, FriendAddByName(L"Other", L"Ann", 4));     // the same name: unchanged
    const FriendEntry* b = FriendAddByName(L"Bob Char", L"Bob", 4);
    const FriendEntry* c = FriendAddByName(L"Cid Char", L"Cid", 4);
    // A local entry starts with status 1, while one added by the server starts with 4.
    EXPECT_EQ(1u, a->status);
    EXPECT_EQ(1u, FriendGetCategoryCount(3));
    EXPECT_EQ(2u, FriendGetCategoryCount(4));
    // The ids are copied first because the entries must not be read once removed. Cid's id is
    // freed before Bob's, so Dan gets Bob's id and Eve gets Cid's.
    const unsigned bId = b->friendId, cId = c->friendId;
    FriendRemove(cId);
    FriendRemove(bId);
    EXPECT_EQ(bId, FriendAddByName(L"Dan Char", L"Dan", 4)->friendId);     // last freed first
    EXPECT_EQ(cId, FriendAddByName(L"Eve Char", L"Eve", 4)->friendId);
    EXPECT_EQ(a, FriendFindByCharacterName(L"Ann Char"));
    EXPECT_EQ(nullptr, FriendFindByCharacterName(L"ann char"));        // case-sensitive
    // Seven messages for eight add and remove calls: the repeated add of Ann sends none.
    EXPECT_EQ((std::vector<unsigned>{FRIEND_UI_ADDED, FRIEND_UI_ADDED, FRIEND_UI_ADDED, FRIEND_UI_REMOVED,
                                     FRIEND_UI_REMOVED, FRIEND_UI_ADDED, FRIEND_UI_ADDED}),
              s_friendHeard);
}

TEST_F(QvFriendList, ServerEventsAddChangeAndRemove) {
    ServerResult(0, L"Nobody", L"", 1);          // removal of an unknown name: nothing
    ServerResult(7, L"Stranger", L"", 1);        // uncounted category for a new name: left out
    EXPECT_TRUE(s_friendHeard.empty());
    EXPECT_EQ(nullptr, FriendFindByName(L"Stranger"));

    ServerResult(1, L"Fay", L"Fay Char", 5);
    const FriendEntry* fay = FriendFindByName(L"Fay");
    ASSERT_NE(nullptr, fay);
    EXPECT_EQ(4u, fay->status);
    EXPECT_EQ(1u, FriendGetCategoryCount(1));
    uint8_t guid[16];
    memset(guid, 5, sizeof(guid));
    EXPECT_EQ(fay, FriendFindByRecord(guid));

    // Status and name both end as they were, yet this still counts as one FRIEND_UI_CHANGED in the
    // sequence below.
    Presence(L"Fay", L"", 7);
    EXPECT_EQ(4u, fay->status);                          // 7 is stored as 4
    EXPECT_EQ(std::wstring(L"Fay Char"), fay->characterName);   // empty keeps the old one
    Presence(L"Fay", L"Fay Two", 2);
    EXPECT_EQ(2u, fay->status);
    EXPECT_EQ(std::wstring(L"Fay Two"), fay->characterName);

    GcFriendNotice map = {};
    wcscpy(map.name, L"Fay");
    map.values[0] = 321;
    Post(GC_CODE_FRIEND_NOTICE_A, map);
    EXPECT_EQ(321u, fay->mapId);

    ServerResult(2, L"Fay", L"", 0);
    EXPECT_EQ(2u, fay->category);
    // The lookup takes the character name, not the friend name Fay.
    EXPECT_TRUE(FriendHasNameInCategory2(L"Fay Two"));
    // The refused category 9 is still reported as a change, the fifth and last before the removal.
    ServerResult(9, L"Fay", L"", 0);                     // an existing entry keeps its category
    EXPECT_EQ(2u, fay->category);
    // From here the fay pointer must not be used, so the checks go by name and count.
    ServerResult(0, L"Fay", L"", 0);
    EXPECT_EQ(nullptr, FriendFindByName(L"Fay"));
    EXPECT_EQ(0u, FriendGetCategoryCount(2));
    EXPECT_EQ((std::vector<unsigned>{FRIEND_UI_ADDED, FRIEND_UI_CHANGED, FRIEND_UI_CHANGED, FRIEND_UI_CHANGED,
                                     FRIEND_UI_CHANGED, FRIEND_UI_CHANGED, FRIEND_UI_REMOVED}),
              s_friendHeard);
}

TEST_F(QvFriendList, RenameAnswerAndStop) {
    ServerResult(1, L"Gil", L"Gil Char", 9);
    GcFriendRenameResult rename = {};
    // The rename finds its entry by id: these bytes match the 9 given to ServerResult, and the
    // record's name is the new one.
    memset(rename.friendId, 9, sizeof(rename.friendId));
    wcscpy(rename.name, L"Gilbert");
    Post(GC_CODE_FRIEND_RENAME, rename);
    EXPECT_NE(nullptr, FriendFindByName(L"Gilbert"));
    EXPECT_EQ(FRIEND_UI_RENAMED, s_friendHeard.back());

    FriendSetPlayerStatus(2);
    EXPECT_EQ(2u, FriendGetStatusValue());
    FriendStop();
    EXPECT_EQ(4u, FriendGetStatusValue());
    EXPECT_EQ(nullptr, FriendFindByName(L"Gilbert"));
    // Starts the list again so that the FriendStop in TearDown has a running list to stop.
    FriendStart();
}
