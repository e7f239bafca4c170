// Quest log: the task-line split as a table; then the window on the device
// with the real character client fed by the test game server: groups and
// entries in their order, selection and the active-quest requests as the
// server decodes them (messages 18-22), group open state kept for the run,
// Abandon's states and its confirmation, a name arriving after the layout,
// details arriving late, and "quest_log.bmp".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/quest/questlog.h"
#include "qv/ui/uictlsmall.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/qv/ui/game/map/gmmaptest.h"

namespace {

TEST(QvGmQuestTasks, SplitsAtTheMarkers) {
    struct {
        const wchar_t* text;
        std::vector<QuestTaskLine> lines;
    } cases[] = {
        {L"{s}Kill{sc}Done", {{L"Kill", false}, {L"Done", true}}},
        {L"Intro{s}Go", {{L"Intro", false}, {L"Go", false}}},
        {L"{s}Go{s}", {{L"Go", false}}},                 // no empty last line
        {L"{sc}A{s}B{sc}", {{L"A", true}, {L"B", false}}},
        {L"", {}},
        {L"{x}y", {{L"{x}y", false}}},                   // not a marker: text of its own
    };
    for (const auto& c : cases) {
        const std::vector<QuestTaskLine> got = QuestSplitTasks(c.text);
        ASSERT_EQ(c.lines.size(), got.size()) << std::string(c.text, c.text + wcslen(c.text));
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.lines[i].text, got[i].text);
            EXPECT_EQ(c.lines[i].completed, got[i].completed);
        }
    }
}

enum : uint32_t {
    QL_MSG_ADD = 80,
    QL_MSG_DETAILS = 76,
    QL_MSG_REMOVE = 82,
    QL_MSG_OBJECTIVE = 188,
    QL_SEND_ABANDON = 0x12,
    QL_SEND_REQUEST = 0x13,
    QL_SEND_CLEAR = 0x14,
    QL_SEND_ACTIVE = 0x16,
    // Texts of the test's quests (the server sends coded texts).
    QL_TEXT = 1600,
    QL_BETA = QL_TEXT, QL_ZED, QL_ALPHA, QL_GAMMA, QL_HUGE, QL_EPSILON, QL_PLAIN, QL_FIXED, QL_HERE, QL_LAST,
    QL_HUNT, QL_CRAFTS, QL_BOUNTY, QL_HILL, QL_WOLVES, QL_GATE, QL_TASKS,
};

std::wstring QlCoded(unsigned id) { return id ? std::wstring(TextEncodeId(id)) : std::wstring(); }

class QvUiGmQuest : public GmMapScreenTest {
protected:
    QvUiGmQuest() { m_stringsPerFile = 2048; }
    void SetUp() override {
        GmMapScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring>& strings = m_text;
        strings.assign(m_stringsPerFile, std::wstring());
        strings[1] = L"None";
        strings[8] = L"%str1%";
        strings[23] = L"OK";
        strings[24] = L"Cancel";
        strings[1116] = L"Quests";
        strings[1117] = L"Abandon";
        strings[1118] = L"Abandon this quest?";
        strings[1119] = L"Outposts only";
        strings[1120] = L"Quest log";
        strings[1121] = L"[%str1%]";
        strings[1122] = L"Mission objectives";
        strings[1123] = L"Current mission";
        strings[1124] = L"Primary";
        strings[1125] = L"%str1%";
        strings[1126] = L"At %str1%";
        strings[1127] = L"At %str1% in %str2%";
        strings[1128] = L"Details";
        const wchar_t* names[] = {L"Beta", L"Zed", L"Alpha", L"Gamma", L"Huge", L"Epsilon", L"Plain", L"Fixed",
                                  L"Here", L"Last", L"Hunt", L"Crafts", L"Bounty", L"Hill", L"Wolves roam.",
                                  L"Reach the gate", L"{s}Kill{sc}Done"};
        for (unsigned i = 0; i < sizeof names / sizeof names[0]; ++i)
            strings[QL_TEXT + i] = names[i];
        SetStrings(0, strings);
        m_mission = *MissionCliGetContext();
        MissionCliGetContext()->mapKind = MISSION_MAP_OUTPOST;
    }
    void TearDown() override {
        if (m_window && FrameIsValid(m_window))
            FrameDestroy(m_window);
        *MissionCliGetContext() = m_mission;
        GmMapScreenTest::TearDown();
    }
    void Send(const TestRecord& record) {
        const unsigned seen = Seen();
        m_server.Send(record);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
        Step();
    }
    // Quest records hold texts of up to seven characters.
    void AddQuest(uint32_t id, uint32_t flags, unsigned category, unsigned name) {
        AddQuestText(id, flags, category, QlCoded(name).c_str());
    }
    void AddQuestText(uint32_t id, uint32_t flags, unsigned category, const wchar_t* name) {
        Send(TestRecord(QL_MSG_ADD)
                 .U32(id)
                 .U32(flags)
                 .Text(8, QlCoded(category).c_str())
                 .Text(8, name)
                 .Text(8, QlCoded(QL_HILL).c_str())
                 .U32(MISSIONS));
    }
    void AddObjective(uint32_t key) { Send(TestRecord(QL_MSG_OBJECTIVE).U32(key).U32(1).Text(128, QlCoded(QL_GATE).c_str())); }
    void Open() {
        m_window = Create("quest", GmQuestProc, {300, 100, 700, 700});
        Record(m_window);
        Settle();
    }
    // The texts in view have arrived (the string file is read by the
    // archive's workers, in their own time), then a few frames more.
    void Settle() {
        EXPECT_TRUE(SettleTexts());
        for (unsigned i = 0; i < 6; ++i)
            Step();
    }
    unsigned Child(unsigned code) const { return FrameGetChild(m_window, code); }
    static unsigned Page(unsigned view) {
        unsigned page = 0;
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, reinterpret_cast<uintptr_t>(&page));
        return page;
    }
    unsigned Groups() { return FrameGetChild(Page(Child(QUEST_LOG_CHILD_LIST)), QUEST_LIST_CHILD_GROUPS); }
    static std::vector<unsigned> Items(unsigned list) {
        std::vector<unsigned> out;
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            out.push_back(code);
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
        }
        return out;
    }
    unsigned Group(uint32_t code) { return CtlFrameListGetItemFrameId(Groups(), code); }
    unsigned Entries(uint32_t groupCode) { return FrameGetChild(Group(groupCode), QUEST_GROUP_CHILD_ENTRIES); }
    unsigned Entry(uint32_t groupCode, uint32_t quest) {
        return CtlFrameListGetItemFrameId(Entries(groupCode), quest | QUEST_ENTRY_CODE_BIT);
    }
    QuestTag Shown() {
        QuestTag tag = {QUEST_TYPE_NONE, QUEST_CODE_NONE};
        if (unsigned page = Page(Child(QUEST_LOG_CHILD_DETAILS)))
            FrameSendMessage(page, QUEST_DETAILS_MSG_GET_TAG, 0, reinterpret_cast<uintptr_t>(&tag));
        return tag;
    }
    // The quests the server was asked about with a message, in order.
    std::vector<uint32_t> Sent(unsigned id) {
        std::vector<uint32_t> out;
        for (const TestLoginMsg& m : m_server.Messages())
            if (m.id == id)
                out.push_back(id == QL_SEND_CLEAR ? 0 : m.U32(4));
        return out;
    }
    bool RunUntilSent(unsigned id) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Has(id);
        });
    }

    MissionClientContext m_mission;
    unsigned m_window = 0;
    std::vector<std::wstring> m_text;   // language 0's strings
};

// Groups by sort code (mission, primary, flag 0x40, the rest by category),
// entries guides first then by name; an id at the top of the range is left
// out; selection asks the server for the active quest (22), the mission
// entry clears it (20); a new quest is selected at once; removing the last
// quest of a group drops the group; a closed group stays closed when the
// window opens again.
TEST_F(QvUiGmQuest, GroupsEntriesAndSelection) {
    AddQuest(11, 0x20, 0, QL_BETA);
    AddQuest(12, 0x24, 0, QL_ZED);
    AddQuest(13, 0x40, QL_CRAFTS, QL_ALPHA);
    AddQuest(14, 0, QL_BOUNTY, QL_GAMMA);
    LogQueue* log = LogQueueOpen(0);
    AddQuest(0x7FFFFFFF, 0, QL_BOUNTY, QL_HUGE);
    AddObjective(5);
    Open();

    const uint32_t crafts = StrHash(QlCoded(QL_CRAFTS).c_str()), bounty = StrHash(QlCoded(QL_BOUNTY).c_str());
    EXPECT_EQ((std::vector<unsigned>{0, 1, crafts, bounty}), Items(Groups()));
    EXPECT_EQ((std::vector<unsigned>{12 | QUEST_ENTRY_CODE_BIT, 11 | QUEST_ENTRY_CODE_BIT}), Items(Entries(1)));
    EXPECT_EQ((std::vector<unsigned>{14 | QUEST_ENTRY_CODE_BIT}), Items(Entries(bounty)));
    EXPECT_EQ((std::vector<unsigned>{0}), Items(Entries(0)));
    // No quest is active: the window opened on the mission's objectives.
    EXPECT_EQ(QUEST_TYPE_MISSION, Shown().questType);

    // A name that is not a coded text is logged and shown as text 1.
    AddQuestText(16, 0x20, 0, L"Bad");
    Settle();
    EXPECT_TRUE(Entry(1, 16));
    bool refused = false, badName = false;
    int severity = 0;
    while (const wchar_t* line = LogQueueRead(log, &severity)) {
        refused = refused || wcsstr(line, L"0x7FFFFFFF");
        badName = badName || wcsstr(line, L"not a coded text");
    }
    LogQueueClose(log);
    EXPECT_TRUE(refused) << "the out-of-range id is logged";
    EXPECT_TRUE(badName);
    Send(TestRecord(QL_MSG_REMOVE).U32(16));
    Settle();
    ASSERT_TRUE(RunUntilSent(QL_SEND_ACTIVE)) << "the new quest was made active";

    m_server.ClearMessages();
    Click(Entry(crafts, 13));
    Settle();
    EXPECT_EQ(13u, Shown().challengeCode);
    ASSERT_TRUE(RunUntilSent(QL_SEND_ACTIVE));
    EXPECT_EQ((std::vector<uint32_t>{13}), Sent(QL_SEND_ACTIVE));

    Click(CtlFrameListGetItemFrameId(Entries(0), 0));
    Settle();
    EXPECT_EQ(QUEST_TYPE_MISSION, Shown().questType);
    ASSERT_TRUE(RunUntilSent(QL_SEND_CLEAR));

    // A quest reported while another is selected becomes the selection.
    AddQuest(15, 0x20, 0, QL_EPSILON);
    Settle();
    EXPECT_EQ(15u, Shown().challengeCode);
    EXPECT_TRUE(Entry(1, 15));

    // The last quest of "Bounty" goes: so does its group.
    Send(TestRecord(QL_MSG_REMOVE).U32(14));
    Settle();
    EXPECT_FALSE(Group(bounty));
    EXPECT_TRUE(Group(crafts));

    // Close "Primary" as a click on its header's label does; it stays
    // closed when the window opens again.
    const unsigned header = FrameGetChild(Group(1), QUEST_GROUP_CHILD_HEADER);
    CtlSend70(FrameGetChild(header, UI_CTL_GROUP_HEADER_CHILD_CHECK));
    Settle();
    EXPECT_FALSE(FrameIsShown(Entries(1)));
    FrameDestroy(m_window);
    Open();
    EXPECT_FALSE(FrameIsShown(Entries(1)));
    EXPECT_TRUE(FrameIsShown(Entries(crafts)));
    CtlSend70(FrameGetChild(FrameGetChild(Group(1), QUEST_GROUP_CHILD_HEADER), UI_CTL_GROUP_HEADER_CHILD_CHECK));
    Settle();
    SaveScreen(Screen(), "quest_log.bmp");
}

// Abandon: shown and enabled for a plain quest in an outpost, disabled
// with flag 0x08 or outside outposts, hidden for flag 0x10 and the mission
// entry; a map change while the window is open disables it, and a click
// outside an outpost opens nothing.  The confirmation sends 18; a quest
// removed while its box is open closes the box without abandoning.
TEST_F(QvUiGmQuest, AbandonStatesAndConfirmation) {
    AddQuest(21, 0x20, 0, QL_PLAIN);
    AddQuest(22, 0x28, 0, QL_FIXED);
    AddQuest(23, 0x10, 0, QL_HERE);
    AddObjective(5);
    Open();
    const unsigned abandon = Child(QUEST_LOG_CHILD_ABANDON);
    struct {
        uint32_t group, quest;
        bool shown, enabled;
    } cases[] = {{1, 21, true, true}, {1, 22, true, false}, {0, 23, false, false}, {0, 0, false, false}};
    // The pointer comes onto each entry before its click, as a user's does.
    for (const auto& c : cases) {
        const unsigned entry = c.quest ? Entry(c.group, c.quest) : CtlFrameListGetItemFrameId(Entries(0), 0);
        MouseMove(CentreOf(entry).x, CentreOf(entry).y);
        Step();
        Click(entry);
        Settle();
        EXPECT_EQ(c.shown, FrameIsShown(abandon)) << c.quest;
        EXPECT_EQ(c.enabled, FrameIsEnabled(abandon)) << c.quest;
    }

    MouseMove(CentreOf(Entry(1, 21)).x, CentreOf(Entry(1, 21)).y);
    Step();
    Click(Entry(1, 21));
    Settle();
    ASSERT_TRUE(FrameIsEnabled(abandon));
    // The character leaves the outpost with the window open.
    MissionCliGetContext()->mapKind = 1;
    FrameBroadcastMessage(MISSION_UI_MAP_LOAD, 0, 0);
    Step();
    EXPECT_FALSE(FrameIsEnabled(abandon));
    FrameNotify(abandon, FRAME_NOTIFY_EX, 0, 0);
    Step();
    EXPECT_FALSE(Child(QUEST_LOG_CHILD_CONFIRM));
    MissionCliGetContext()->mapKind = MISSION_MAP_OUTPOST;
    FrameBroadcastMessage(MISSION_UI_MAP_LOAD, 0, 0);
    Step();

    m_server.ClearMessages();
    Click(abandon);
    Settle();
    unsigned box = Child(QUEST_LOG_CHILD_CONFIRM);
    ASSERT_TRUE(box);
    // Removed while asked about: the box goes, nothing is abandoned.
    Send(TestRecord(QL_MSG_REMOVE).U32(21));
    Settle();
    EXPECT_FALSE(FrameIsValid(box));

    Click(Entry(1, 22));
    Settle();
    AddQuest(24, 0x20, 0, QL_LAST);
    Settle();
    ASSERT_EQ(24u, Shown().challengeCode);
    Click(abandon);
    Settle();
    box = Child(QUEST_LOG_CHILD_CONFIRM);
    ASSERT_TRUE(box);
    QuestTag asked = {QUEST_TYPE_NONE, 0};
    FrameSendMessage(box, QUEST_BOX_MSG_GET_TAG, reinterpret_cast<uintptr_t>(&asked), 0);
    EXPECT_EQ(24u, asked.challengeCode);
    FrameNotify(box, 10, 0, 0);
    ASSERT_TRUE(RunUntilSent(QL_SEND_ABANDON));
    EXPECT_EQ((std::vector<uint32_t>{24}), Sent(QL_SEND_ABANDON));
}

// A name that arrives after its list was laid out (another language here;
// a string file still loading when the window opens does the same)
// measures its row again: the row holds the whole name and the row above
// it keeps clear of it.
TEST_F(QvUiGmQuest, LateNameMeasuresItsRow) {
    AddQuest(41, 0x20, 0, QL_PLAIN);
    AddQuest(42, 0x20, 0, QL_FIXED);
    Open();
    const unsigned plain = Entry(1, 41), fixed = Entry(1, 42);
    const float oneLine = RectOf(plain).y1 - RectOf(plain).y0;
    std::vector<std::wstring> other = m_text;
    other[QL_PLAIN] = L"Plain, a name long enough to take three or four lines of the quest list's width";
    SetStrings(1, other);
    SetLanguage(1);
    Settle();
    const FrameRectF row = RectOf(plain), name = RectOf(FrameGetChild(plain, QUEST_ENTRY_CHILD_NAME));
    ASSERT_GT(name.y1 - name.y0, oneLine) << "the name wraps";
    EXPECT_LE(row.y0, name.y0 + 0.5f);
    EXPECT_GE(row.y1, name.y1 - 0.5f);
    // "Fixed" sorts first, above "Plain".
    EXPECT_GE(RectOf(fixed).y0, row.y1 - 0.5f);
    EXPECT_TRUE(FrameIsShown(plain));
}

// A quest whose details have not arrived shows an empty pane and asks the
// server once (19); the details fill it in: task lines split at their
// markers (the completed one struck through), the location line and the
// description.
TEST_F(QvUiGmQuest, DetailsArriveLate) {
    AddQuest(31, 0x20, 0, QL_HUNT);
    m_server.ClearMessages();
    Open();
    Click(Entry(1, 31));
    Settle();
    ASSERT_EQ(31u, Shown().challengeCode);
    ASSERT_TRUE(RunUntilSent(QL_SEND_REQUEST));
    EXPECT_EQ((std::vector<uint32_t>{31}), Sent(QL_SEND_REQUEST));
    const unsigned page = Page(Child(QUEST_LOG_CHILD_DETAILS));
    const unsigned tasks = FrameGetChild(page, QUEST_CHALLENGE_CHILD_TASKS);
    EXPECT_TRUE(CtlFrameListIsEmpty(tasks));

    Send(TestRecord(QL_MSG_DETAILS).U32(31).Text(128, QlCoded(QL_WOLVES).c_str()).Text(128, QlCoded(QL_TASKS).c_str()));
    Settle();
    // Every line has item code 0: walk the list's children.
    std::vector<std::wstring> texts;
    for (unsigned line = FrameGetRelation(tasks, FRAME_REL_CHILD_FIRST, 0); line;
         line = FrameGetRelation(tasks, FRAME_REL_CHILD_NEXT, line)) {
        texts.push_back(MlTextOf(FrameGetChild(line, QUEST_TASK_CHILD_TEXT)));
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Kill", L"Done"}), texts);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(page, QUEST_CHALLENGE_CHILD_LOCATION)));
    EXPECT_EQ(L"Wolves roam.", MlTextOf(FrameGetChild(page, QUEST_CHALLENGE_CHILD_DESCRIPTION)));
    EXPECT_EQ(1u, Sent(QL_SEND_REQUEST).size()) << "asked once";
}

}  // namespace
