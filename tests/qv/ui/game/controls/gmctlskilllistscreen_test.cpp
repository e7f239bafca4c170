// The skill list on the real device, in a dialog frame: entries added and
// removed with their groups and copies, the selection that follows the
// first group and survives a regroup, the sort menu driven with the mouse,
// the card that goes when too little room would stay for the groups, the
// icon grid and the detail rows of a group, entries dragged with the mouse
// only when the parent allows it, and the picture "skill_list.bmp": the
// same list in its three views side by side, with the card.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "qv/const/constskill.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlskillcard.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/controls/gmctlskilllistgroup.h"
#include "qv/ui/game/controls/gmctlskillstat.h"
#include "qv/ui/game/controls/gmskilllistctx.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testsupport.h"

namespace {

const unsigned GM_LIST_SCREEN_BORDER_ATLAS = 265492;
const uint32_t GM_LIST_SCREEN_DIALOG = 0xFF303848u;

uint32_t GmListScreenIconColour(unsigned skill) {
    return 0xFF000000u | ((skill * 0x3B) & 0xFF) << 16 | ((skill * 0x71) & 0xFF) << 8 | 0x80u;
}

// What the list's owner and a drop target saw.
struct GmListScreenSeen {
    std::vector<uint32_t> selections;       // notification 8, the skill of each
    bool allowDrag = false;
    unsigned dragAsks = 0;
    std::vector<GmSkillDragData> drops;
};
GmListScreenSeen* s_gmListScreenSeen;

int GmListScreenTargetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_DRAG_OVER) {

        const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
        if (drag && drag->kind == MOUSE_OP_DRAG_SKILL && drag->dropResult)
            *reinterpret_cast<int*>(drag->dropResult) = 1;
        return 1;
    }
    if (hdr->msgId == FRAME_MSG_DROP && s_gmListScreenSeen) {
        const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
        if (drag && drag->kind == MOUSE_OP_DRAG_SKILL && drag->data)
            s_gmListScreenSeen->drops.push_back(*static_cast<const GmSkillDragData*>(drag->data));
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmListScreenHostProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmSkillListScreen : public ScreenTest {
protected:
    QvUiGmSkillListScreen() { m_stringsPerFile = 120400; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        m_sort = PrefGetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD);
        m_view = PrefGetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE);
        PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, SKILL_LIST_SORT_ELITE);
        PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, SKILL_LIST_VIEW_DETAIL);
        s_gmListScreenSeen = &m_seen;
        std::vector<std::wstring> strings(m_stringsPerFile);
        const struct {
            unsigned id;
            const wchar_t* text;
        } texts[] = {
            {1, L""},          {3, L"?"},          {4, L"%num1%"},        {5, L"%num1%"},
            {903, L"NEW"},     {904, L"OLD"},      {59833, L"%str1% (%num1%)"},
            {59869, L"Elite"}, {59870, L"Normal"}, {58919, L"Recharge %num1%"}, {58917, L"No recharge"},
            {58918, L"Never"}, {888, L"Core"},        {31485, L"%str1% %str2%"},
        };
        for (const auto& t : texts)
            strings[t.id] = t.text;
        for (unsigned skill = 3400; skill <= 3424; ++skill)
            strings[ConstSkillGet(skill)->nameTextId] = L"Skill " + std::to_wstring(skill);
        SetStrings(0, strings);
        ASSERT_TRUE(TestWriteCellArt(GM_CTL_SKILL_STAT_ART, 128, 32, 16, 16,
                                     [](unsigned cell) { return 0xFF404040u + cell * 0x101010u; }));
        ASSERT_TRUE(TestWriteArt(UI_DLG_ART_BODY, 32, 32, [](unsigned, unsigned) { return GM_LIST_SCREEN_DIALOG; }));
        ASSERT_TRUE(TestWriteArt(GM_LIST_SCREEN_BORDER_ATLAS, 256, 256, [](unsigned, unsigned) { return 0xFF202020u; }));
        for (unsigned skill = 3400; skill <= 3424; ++skill)
            ASSERT_TRUE(TestWriteArt(UiSkillGetArtFileId(skill), 64, 64,
                                     [skill](unsigned, unsigned) { return GmListScreenIconColour(skill); }));
        // The menu faces: background, icons in 24 x 24 cells, highlight.
        ASSERT_TRUE(TestWriteCellArt(293022, 64, 64, 24, 24, [](unsigned) { return 0xFF505070u; }));
        ASSERT_TRUE(TestWriteCellArt(277156, 256, 128, 24, 24,
                                     [](unsigned cell) { return 0xFF806020u + (cell % 8) * 0x001018u; }));
        ASSERT_TRUE(TestWriteArt(152636, 32, 32, [](unsigned, unsigned) { return 0xFFC0C0C0u; }));
        // The card's layouts, as the forms file gives them.
        const int32_t size[2] = {300, 145};
        const FrameFormControl noTag[] = {
            {GM_CTL_SKILL_CARD_CHILD_ICON, 4, 4, 48, 48, CTL_SPEC_LEFT | CTL_SPEC_TOP, 48, 48},
            {GM_CTL_SKILL_CARD_CHILD_NAME, 60, 4, 230, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
            {GM_CTL_SKILL_CARD_CHILD_DESC, 60, 44, 230, 70, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
            {GM_CTL_SKILL_CARD_CHILD_STAT_COST, 60, 120, 50, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
            {GM_CTL_SKILL_CARD_CHILD_STAT_ACTIVATION, 115, 120, 50, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
            {GM_CTL_SKILL_CARD_CHILD_STAT_RECHARGE, 170, 120, 50, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
            {GM_CTL_SKILL_CARD_CHILD_STAT_OTHER, 225, 120, 50, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
        };
        FormRegister(L"GmCtlSkList-Description-NoTag", size, sizeof(noTag) / sizeof(noTag[0]), noTag);
        std::vector<FrameFormControl> tag(noTag, noTag + sizeof(noTag) / sizeof(noTag[0]));
        tag.push_back({GM_CTL_SKILL_CARD_CHILD_TAG, 60, 24, 100, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20});
        FormRegister(L"GmCtlSkList-Description-Tag", size, (unsigned)tag.size(), tag.data());
        // The group header: the open box at the left, the name beside it.
        const FrameFormControl header[] = {
            {UI_CTL_GROUP_HEADER_CHILD_CHECK, 2, 2, 16, 16, CTL_SPEC_LEFT | CTL_SPEC_TOP, 16, 16},
            {UI_CTL_GROUP_HEADER_CHILD_NAME, 22, 0, 178, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP | CTL_SPEC_RIGHT, 20, 20},
        };
        const int32_t headerSize[2] = {200, 20};
        FormRegister(L"UiCtlGroupHeader", headerSize, 2, header);
        m_onNotify = [this](const FrameNotifyRecord& n) {
            if (n.frameId != m_list)
                return;
            if (n.notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION && n.param1)
                m_seen.selections.push_back(reinterpret_cast<const GmSkillListEntry*>(n.param1)->skillId);
            if (n.notifyId == GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOW && n.param2) {
                ++m_seen.dragAsks;
                *reinterpret_cast<bool*>(n.param2) = m_seen.allowDrag;
            }
        };
        MouseMove(1000, 10);
    }
    void TearDown() override {
        s_gmListScreenSeen = nullptr;
        PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, m_sort);
        PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, m_view);
        ScreenTest::TearDown();
    }
    // A dialog frame at rect holding a list that fills it.
    unsigned List(const char* name, FrameRectF rect) {
        const unsigned dialog = Create("dialog", GmListScreenHostProc, rect);
        FramePushClass(dialog, UiCtlDlgProc, 0);
        FrameSetTitle(dialog, TextEncodeId(1));
        Record(dialog);
        const FrameRectF inner = {0, 0, rect.x1 - rect.x0 - 24, rect.y1 - rect.y0 - 24};
        m_list = Create(name, GmCtlSkillListProc, inner, 0, nullptr, dialog);
        Step();
        return m_list;
    }
    void Add(uint32_t skill, uint32_t flags = 0) {
        const GmSkillListEntry entry = {skill, flags};
        FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_ADD, (uintptr_t)&entry, 0);
    }
    unsigned Groups() const { return CtlViewGetPage(FrameGetChild(m_list, GM_CTL_SKILL_LIST_CHILD_GROUPS)); }
    unsigned Group(uint32_t code) const { return CtlFrameListGetItemFrameId(Groups(), code); }
    unsigned Entry(unsigned group, uint32_t code) const {
        return CtlFrameListGetItemFrameId(FrameGetChild(group, GM_CTL_SKILL_GROUP_CHILD_ENTRIES), code);
    }
    std::vector<unsigned> GroupCodes() const {
        std::vector<unsigned> codes;
        unsigned item = 0, code = 0;
        CtlFrameListGetRelativeItem(Groups(), CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
        while (item) {
            codes.push_back(code);
            item = 0;
            CtlFrameListGetRelativeItem(Groups(), CTL_FRAMELIST_REL_AFTER, code, &item, &code);
        }
        return codes;
    }
    uint32_t Selected() const {
        GmSkillListEntry entry = {};
        FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, 0, (uintptr_t)&entry);
        return entry.skillId;
    }
    uint32_t Copies(uint32_t skill) const {
        uint32_t count = 0;
        FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, skill, (uintptr_t)&count);
        return count;
    }
    bool Empty() const {
        bool empty = false;
        FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_IS_EMPTY, 0, (uintptr_t)&empty);
        return empty;
    }
    // The names in view have arrived (the string file is read in the
    // background; a name that arrives sorts its entry again), then a few
    // frames more.
    void Settle() {
        EXPECT_TRUE(SettleTexts());
        for (int i = 0; i < 6; ++i)
            Step();
    }

    GmListScreenSeen m_seen;
    unsigned m_list = 0;
    unsigned m_sort = 0, m_view = 0;
};

}  // namespace

// The first entry makes its group and is selected; copies are consecutive
// item codes from copy 0 and go last first; a group goes with its last
// entry; removing what the list does not hold changes nothing.
TEST_F(QvUiGmSkillListScreen, EntriesGroupsAndCopies) {
    List("list", {20, 60, 520, 700});
    EXPECT_TRUE(Empty());
    Add(3400);
    EXPECT_FALSE(Empty());
    EXPECT_EQ(3400u, Selected());
    ASSERT_FALSE(m_seen.selections.empty());
    EXPECT_EQ(3400u, m_seen.selections.back());
    for (int i = 0; i < 3; ++i)
        Add(3416);
    Add(3401);                                      // elite (flag 0x4): group 0, sorted first
    EXPECT_EQ((std::vector<unsigned>{0, 1}), GroupCodes());
    const unsigned normal = Group(1);
    for (unsigned copy = 0; copy < 3; ++copy)
        EXPECT_NE(0u, Entry(normal, 3416 + copy * 65536)) << copy;
    EXPECT_EQ(3u, Copies(3416));
    FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_REMOVE, 3416, 0);
    EXPECT_EQ(0u, Entry(normal, 3416 + 2 * 65536));
    EXPECT_NE(0u, Entry(normal, 3416 + 65536));
    EXPECT_EQ(2u, Copies(3416));
    EXPECT_EQ(3400u, Selected());

    FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_REMOVE, 3401, 0);
    EXPECT_EQ((std::vector<unsigned>{1}), GroupCodes());
    {
        TestLogLines log;
        FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_REMOVE, 3401, 0);
        const GmSkillListEntry outside = {SKILLS + 5, 0};
        FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_ADD, (uintptr_t)&outside, 0);
        EXPECT_TRUE(log.Saw(L"not listed"));
    }
    EXPECT_EQ((std::vector<unsigned>{1}), GroupCodes());
    EXPECT_EQ(2u, Copies(3416));
    FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_CLEAR, 0, 0);
    EXPECT_TRUE(Empty());
}

// Selecting a skill selects copy 0 in its group; a click on another entry
// moves the one selection of the list there; a regroup by another sort
// method (chosen in the sort menu with the mouse) keeps the skill
// selected; a click on a header closes the group.
TEST_F(QvUiGmSkillListScreen, SelectionSortMenuAndHeader) {
    List("list", {20, 60, 520, 700});
    for (uint32_t skill : {3415u, 3416u, 3417u, 3401u})
        Add(skill);
    Settle();
    FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_SELECT, 3417, 0);
    EXPECT_EQ(3417u, Selected());
    EXPECT_EQ(3417u, m_seen.selections.back());
    Click(Entry(Group(0), 3401));
    Settle();
    EXPECT_EQ(3401u, Selected());
    EXPECT_EQ(3401u, m_seen.selections.back());
    FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_SELECT, 3417, 0);

    // The sort menu lists the eight methods in its order; choosing
    // "recharge" (5) stores it and regroups every list.
    const unsigned sortMenu = FrameGetChild(m_list, GM_CTL_SKILL_LIST_CHILD_SORT);
    const unsigned drop = FrameGetChild(sortMenu, GM_CTL_SKILL_LIST_MENU_CHILD_DROP);
    unsigned button = 0;
    FrameSendMessage(drop, UI_DROPMENU_MSG_GET_BUTTON, 0, (uintptr_t)&button);
    ASSERT_NE(0u, button);
    unsigned entries = 0;
    Click(button);
    StepUntil([&] { return (entries = FrameGetChild(drop, CTL_LIST_ENTRIES)) != 0; }, 10);
    ASSERT_NE(0u, entries);
    Settle();
    std::vector<uint32_t> values;
    unsigned recharge = 0;
    for (unsigned f = FrameGetRelation(entries, FRAME_REL_CHILD_FIRST, 0); f;
         f = FrameGetRelation(entries, FRAME_REL_CHILD_NEXT, f)) {
        values.push_back(FrameGetUserData(f));
        if (FrameGetUserData(f) == SKILL_LIST_SORT_RECHARGE)
            recharge = f;
    }
    EXPECT_EQ((std::vector<uint32_t>{0, 4, 6, 2, 7, 5, 3, 1}), values);
    ASSERT_NE(0u, recharge);
    Click(recharge);
    Settle();
    EXPECT_EQ((unsigned)SKILL_LIST_SORT_RECHARGE, PrefGetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD));
    EXPECT_NE(0u, Group(10));                       // 3417: 10 s
    EXPECT_NE(0u, Group(0x7FFFFFFF));               // 3416: never
    EXPECT_EQ(3417u, Selected());

    // The header's name closes its group (no character: the list's own).
    const unsigned group = Group(10);
    const unsigned header = FrameGetChild(group, GM_CTL_SKILL_GROUP_CHILD_HEADER);
    ASSERT_NE(0u, header);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(group, GM_CTL_SKILL_GROUP_CHILD_ENTRIES)));
    Click(FrameGetChild(header, UI_CTL_GROUP_HEADER_CHILD_NAME));
    Settle();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(group, GM_CTL_SKILL_GROUP_CHILD_ENTRIES)));
}

// The card takes 145 under the groups while at least 60 stay for them.
TEST_F(QvUiGmSkillListScreen, CardWhileRoomRemains) {
    List("tall", {20, 60, 420, 500});
    Add(3400);
    Settle();
    const unsigned card = FrameGetChild(m_list, GM_CTL_SKILL_LIST_CHILD_CARD);
    ASSERT_NE(0u, card);
    EXPECT_TRUE(FrameIsShown(card));
    EXPECT_NEAR(145.0f, RectOf(card).y1 - RectOf(card).y0, 0.5f);
    const FrameRectF groups = RectOf(FrameGetChild(m_list, GM_CTL_SKILL_LIST_CHILD_GROUPS));
    EXPECT_NEAR(RectOf(card).y1 + 3, groups.y0, 0.5f);
    const FrameRectF menu = RectOf(FrameGetChild(m_list, GM_CTL_SKILL_LIST_CHILD_VIEW));
    EXPECT_NEAR(RectOf(m_list).x1, menu.x1, 0.5f);
    EXPECT_LT(groups.y1, menu.y0 + 0.5f);

    const unsigned shortList = List("short", {500, 60, 900, 280});
    Settle();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(shortList, GM_CTL_SKILL_LIST_CHILD_CARD)));
    EXPECT_NEAR(RectOf(shortList).y0, RectOf(FrameGetChild(shortList, GM_CTL_SKILL_LIST_CHILD_GROUPS)).y0, 0.5f);
}

// A group without a title: no header, no indent, closed until told; in
// view 0 at 200 wide two 84 icons a row with 16 on each side; a detail
// row of 26 shows a 23 square icon.  A titled group indents by 10.
TEST_F(QvUiGmSkillListScreen, GroupGridAndRows) {
    GmCtlSkillGroupCreate plain = {0, nullptr, nullptr};
    const unsigned group = Create("group", GmCtlSkillListGroupProc, {100, 100, 300, 600}, 0, &plain);
    EXPECT_EQ(0u, FrameGetChild(group, GM_CTL_SKILL_GROUP_CHILD_HEADER));
    const unsigned entries = FrameGetChild(group, GM_CTL_SKILL_GROUP_CHILD_ENTRIES);
    EXPECT_FALSE(FrameIsShown(entries));
    FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_SET_VIEW, SKILL_LIST_VIEW_LARGE, 0);
    for (uint32_t skill : {3400u, 3401u, 3402u}) {
        const GmSkillListEntry entry = {skill, 0};
        FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_ADD, (uintptr_t)&entry, 0);
    }
    FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_SET_STATE, 1, 0);
    Settle();
    EXPECT_TRUE(FrameIsShown(entries));
    EXPECT_NEAR(RectOf(group).x0, RectOf(entries).x0, 0.5f);
    const FrameRectF a = RectOf(CtlFrameListGetItemFrameId(entries, 3400));
    const FrameRectF b = RectOf(CtlFrameListGetItemFrameId(entries, 3401));
    const FrameRectF c = RectOf(CtlFrameListGetItemFrameId(entries, 3402));
    EXPECT_NEAR(116.0f, a.x0, 0.5f);
    EXPECT_NEAR(200.0f, b.x0, 0.5f);
    EXPECT_NEAR(84.0f, a.x1 - a.x0, 0.5f);
    EXPECT_NEAR(a.y0, b.y0, 0.5f);
    EXPECT_NEAR(116.0f, c.x0, 0.5f);
    EXPECT_NEAR(a.y0 - 84.0f, c.y0, 0.5f);
    EXPECT_NEAR(RectOf(group).y1, a.y1, 0.5f);

    FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_SET_VIEW, SKILL_LIST_VIEW_DETAIL, 0);
    Settle();
    const unsigned row = CtlFrameListGetItemFrameId(entries, 3400);
    EXPECT_NEAR(26.0f, RectOf(row).y1 - RectOf(row).y0, 0.5f);
    const FrameRectF icon = RectOf(FrameGetChild(row, GM_CTL_SKILL_ENTRY_CHILD_ICON));
    EXPECT_NEAR(23.0f, icon.x1 - icon.x0, 0.5f);
    EXPECT_NEAR(23.0f, icon.y1 - icon.y0, 0.5f);

    GmCtlSkillGroupCreate titled = {0, TextEncodeId(59870), nullptr};
    const unsigned named = Create("named", GmCtlSkillListGroupProc, {400, 100, 600, 600}, 0, &titled);
    FrameSendMessage(named, GM_CTL_SKILL_GROUP_MSG_SET_VIEW, SKILL_LIST_VIEW_DETAIL, 0);
    const GmSkillListEntry entry = {3403, 0};
    FrameSendMessage(named, GM_CTL_SKILL_GROUP_MSG_ADD, (uintptr_t)&entry, 0);
    FrameSendMessage(named, GM_CTL_SKILL_GROUP_MSG_SET_STATE, 1, 0);
    Settle();
    ASSERT_NE(0u, FrameGetChild(named, GM_CTL_SKILL_GROUP_CHILD_HEADER));
    EXPECT_NEAR(RectOf(named).x0 + 10, RectOf(FrameGetChild(named, GM_CTL_SKILL_GROUP_CHILD_ENTRIES)).x0, 0.5f);
}

// Pressing an entry asks the parent; only with its consent does the
// skill go with the mouse, as {skill, agent, 8}, to the frame it is
// dropped on.
TEST_F(QvUiGmSkillListScreen, EntriesDragWithTheParentsConsent) {
    List("list", {20, 60, 520, 700});
    Add(3405);
    Settle();
    const unsigned target = Create("target", GmListScreenTargetProc, {700, 300, 800, 400});
    FrameSetMouseFlags(target, FRAME_MOUSE_DROP, 0);
    Settle();
    const unsigned group = Group(0);                // 3405 is elite
    ASSERT_NE(0u, Entry(group, 3405));
    const FramePointF from = CentreOf(Entry(group, 3405));
    const FramePointF to = CentreOf(target);
    auto drag = [&] {
        MouseMove(from.x, from.y);
        Step();
        MouseDown(0, from.x, from.y);
        Step();
        for (int i = 1; i <= 4; ++i) {
            MouseMove(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
            Step();

        }
        MouseUp(0, to.x, to.y);
        Settle();
    };
    drag();
    EXPECT_EQ(1u, m_seen.dragAsks);
    EXPECT_TRUE(m_seen.drops.empty());
    m_seen.allowDrag = true;
    drag();
    EXPECT_EQ(2u, m_seen.dragAsks);
    ASSERT_EQ(1u, m_seen.drops.size());
    EXPECT_EQ(3405u, m_seen.drops[0].skillId);
    EXPECT_EQ(0u, m_seen.drops[0].agentId);
    EXPECT_EQ((uint32_t)GM_CTL_SKILL_DRAG_HOTKEY_NONE, m_seen.drops[0].hotKey);
}

// The same list in each view, side by side in one picture, with the card.
TEST_F(QvUiGmSkillListScreen, ThreeViewsPicture) {
    const float w = 330;
    List("list", {8, 20, 8 + w, 740});
    for (uint32_t skill : {3400u, 3401u, 3402u, 3405u, 3410u, 3412u, 3415u, 3416u, 3417u, 3418u, 3420u})
        Add(skill, skill == 3418 ? (uint32_t)(GM_SKILL_LIST_ENTRY_TAG_A) : 0u);
    Add(3416);
    FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_SELECT, 3416, 0);
    std::vector<uint32_t> picture((size_t)WIDTH * HEIGHT, CLEAR);
    const unsigned columns = (unsigned)(w + 16);
    for (unsigned view : {0u, 1u, 2u}) {
        PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, view);
        for (int i = 0; i < 20; ++i)            // icons and names load in the background
            Step();
        const unsigned group = Group(1);
        const unsigned entry = Entry(group, 3400);
        ASSERT_NE(0u, entry) << view;
        const FrameRectF r = RectOf(entry);
        const float side = view == 0 ? 84.0f : view == 1 ? 44.0f : 26.0f;
        EXPECT_NEAR(side, r.y1 - r.y0, 0.5f) << view;
        const std::vector<uint32_t> screen = Screen();
        ASSERT_EQ((size_t)WIDTH * HEIGHT, screen.size());
        if (view < 2) {
            const FramePointF c = CentreOf(entry);
            EXPECT_NE(CLEAR, PixelAt(screen, c.x, c.y)) << view;
        }
        for (unsigned y = 0; y < HEIGHT; ++y)
            for (unsigned x = 0; x < columns && view * columns + x < WIDTH; ++x)
                picture[(size_t)y * WIDTH + view * columns + x] = screen[(size_t)y * WIDTH + x];
    }
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_list, GM_CTL_SKILL_LIST_CHILD_CARD)));
    EXPECT_TRUE(SaveScreen(picture, "skill_list.bmp"));
}

// A group-state broadcast reaches the group of that code only in lists of
// the same agent, purpose and sort method.
TEST_F(QvUiGmSkillListScreen, GroupStateBroadcasts) {
    List("list", {20, 60, 520, 700});
    FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, 7, 0);
    FrameSendMessage(m_list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, GM_CTL_SKILL_LIST_PREF_TYPE_TOME, 0);
    Add(3400);
    Settle();
    const unsigned entries = FrameGetChild(Group(1), GM_CTL_SKILL_GROUP_CHILD_ENTRIES);
    ASSERT_TRUE(FrameIsShown(entries));
    struct {
        uint32_t agent, prefType, sortMethod;
        bool shown;
    } cases[] = {
        {8, GM_CTL_SKILL_LIST_PREF_TYPE_TOME, SKILL_LIST_SORT_ELITE, true},
        {7, GM_CTL_SKILL_LIST_PREF_TYPE_DECK, SKILL_LIST_SORT_ELITE, true},
        {7, GM_CTL_SKILL_LIST_PREF_TYPE_TOME, SKILL_LIST_SORT_COST, true},
        {7, GM_CTL_SKILL_LIST_PREF_TYPE_TOME, SKILL_LIST_SORT_ELITE, false},
    };
    for (const auto& c : cases) {
        GmSkillListGroupStateMsg msg = {c.agent, c.prefType, c.sortMethod, 1, 0};
        FrameBroadcastMessage(GM_SKILL_LIST_UI_GROUP_STATE, (uintptr_t)&msg, 0);
        EXPECT_EQ(c.shown, FrameIsShown(entries)) << c.agent << " " << c.prefType << " " << c.sortMethod;
    }
    GmSkillListGroupStateMsg open = {7, GM_CTL_SKILL_LIST_PREF_TYPE_TOME, SKILL_LIST_SORT_ELITE, 1, 1};
    FrameBroadcastMessage(GM_SKILL_LIST_UI_GROUP_STATE, (uintptr_t)&open, 0);
    EXPECT_TRUE(FrameIsShown(entries));
}
