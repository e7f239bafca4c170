// Key-binding page on the screen: keys pressed in the capture field (posted
// to the game window) and the page's buttons edit the key map, which the
// preferences hold after every step: binding a key bound elsewhere moves
// it, the key with no physical key is never bound, Escape and Backspace act
// on the field only once a key is captured, and restoring the defaults then
// undoing gives back the table of the moment the page opened.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framekey.h"
#include "qv/const/constkey.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgkey.h"
#include "support/screentest.h"
#include "support/testuitexts.h"

namespace {

const unsigned KEY_B = 66, KEY_Q = 81;
const unsigned ACTION_FIRST = CONST_KEY_FIRST;

// Key codes a table binds to an action, in key-code order as the page lists
// them; the expectations follow the default table rather than a copy of it.
std::vector<unsigned> KeysOf(const std::vector<unsigned>& table, unsigned action) {
    std::vector<unsigned> keys;
    for (unsigned k = 0; k < table.size(); ++k)
        if (table[k] == action)
            keys.push_back(k);
    return keys;
}
std::vector<unsigned> DefaultTable() {
    const uint32_t* defaults = ConstKeyGetDefaultBindings();
    return std::vector<unsigned>(defaults, defaults + CONST_KEY_CODES);
}

class QvUiOptKeys : public ScreenTest {
protected:
    QvUiOptKeys() { m_stringsPerFile = 101000; }   // the key texts run past 100800

    void SetUp() override {
        ScreenTest::SetUp();
        // The development data's wording: the actions' names give the
        // action list its height.
        std::vector<std::wstring> strings(m_stringsPerFile);
        for (const auto& text : TestUiEnglishTexts())
            if (text.first < strings.size())
                strings[text.first] = text.second;
        SetStrings(0, strings);
        PrefInitialize();
        // The opening table: the defaults with B bound to the first action.
        const uint32_t* defaults = ConstKeyGetDefaultBindings();
        m_opening.assign(defaults, defaults + CONST_KEY_CODES);
        m_opening[KEY_B] = ACTION_FIRST;
        PrefSetKeyMap(CONST_KEY_CODES, m_opening.data());
        m_page = Create("keys", UiOptKeysProc, FrameRectF{40, 40, 984, 728});
        Step();
    }
    void TearDown() override {
        if (m_page)
            FrameDestroy(m_page);
        const uint32_t* defaults = ConstKeyGetDefaultBindings();
        std::vector<unsigned> table(defaults, defaults + CONST_KEY_CODES);
        PrefSetKeyMap(CONST_KEY_CODES, table.data());
        ScreenTest::TearDown();
    }

    unsigned Child(unsigned id) const { return FrameGetChild(m_page, id); }
    bool Enabled(unsigned id) const { return FrameIsEnabled(Child(id)); }
    void Press(unsigned id) {
        CtlSend70(Child(id));
        Step();
    }
    std::vector<unsigned> Stored() const {
        const unsigned* map = PrefGetKeyMap();
        return std::vector<unsigned>(map, map + CONST_KEY_CODES);
    }
    // Key codes in the list of the selected action's keys.
    std::vector<unsigned> ListedKeys() const {
        std::vector<unsigned> keys;
        uint32_t count = 0;
        FrameSendMessage(Child(UI_OPT_KEYS_CHILD_KEYS), CTL_LIST_MSG_GET_COUNT, 0, (uintptr_t)&count);
        for (uint32_t row = 0; row < count; ++row) {
            CtlListItem item = {};
            item.fieldMask = CtlListItem::FIELD_USER;
            item.index = row;
            FrameSendMessage(Child(UI_OPT_KEYS_CHILD_KEYS), CTL_LIST_MSG_GET_ITEM, (uintptr_t)&item, 0);
            keys.push_back(item.userValue);
        }
        return keys;
    }
    // The action list: the page of the scrolling view that is child 2.
    unsigned Actions() const { return CtlViewGetPage(Child(UI_OPT_KEYS_CHILD_ACTIONS)); }
    // The list selects the item, which tells the page.
    void SelectAction(unsigned action) {
        CtlFrameListSelectItem(Actions(), action);
        Step();
    }
    void FocusCapture() {
        FrameSetFocus(Child(UI_OPT_KEYS_CHILD_CAPTURE));
        Step();
    }

    // The capture field's key notifications in the trace.
    std::string Captured() {
        std::string all = Trace(), out;
        size_t at = 0;
        while ((at = all.find("#8:12:", at)) != std::string::npos) {
            size_t end = all.find(' ', at);
            out += (out.empty() ? "" : " ") + all.substr(at, end == std::string::npos ? end : end - at);
            at += 6;
        }
        return out;
    }

    std::vector<unsigned> m_opening;
    unsigned m_page = 0;
};

}  // namespace

TEST_F(QvUiOptKeys, BindMovesKeyAndDefaultsThenUndoRestoresOpeningTable) {
    ASSERT_NE(0u, m_page);
    const std::vector<unsigned> defaults = DefaultTable();
    const unsigned actionOfQ = defaults[KEY_Q];         // Q's default action
    ASSERT_NE(ACTION_FIRST, defaults[KEY_B]);
    ASSERT_NE(ACTION_FIRST, actionOfQ);
    ASSERT_GE(actionOfQ, (unsigned)CONST_KEY_FIRST);
    // The first action's keys: B and whatever the defaults bind to it.
    EXPECT_EQ(KeysOf(m_opening, ACTION_FIRST), ListedKeys());
    EXPECT_FALSE(Enabled(UI_OPT_KEYS_CHILD_BIND));       // no key captured
    EXPECT_FALSE(Enabled(UI_OPT_KEYS_CHILD_UNBIND));
    EXPECT_TRUE(Enabled(UI_OPT_KEYS_CHILD_DEFAULTS));    // B differs from the defaults
    EXPECT_FALSE(Enabled(UI_OPT_KEYS_CHILD_UNDO));

    // Q moves from its default action to the first action.
    FocusCapture();
    Key(SCAN_Q);
    EXPECT_TRUE(Enabled(UI_OPT_KEYS_CHILD_BIND));
    Press(UI_OPT_KEYS_CHILD_BIND);
    std::vector<unsigned> expected = m_opening;
    expected[KEY_Q] = ACTION_FIRST;
    EXPECT_EQ(expected, Stored());
    EXPECT_EQ(KeysOf(expected, ACTION_FIRST), ListedKeys());
    EXPECT_FALSE(Enabled(UI_OPT_KEYS_CHILD_BIND));
    EXPECT_TRUE(Enabled(UI_OPT_KEYS_CHILD_UNDO));
    SelectAction(actionOfQ);
    EXPECT_EQ(KeysOf(expected, actionOfQ), ListedKeys());    // Q no longer among them

    // Unbinding B (its row, whatever else the action holds) leaves it on its
    // own code and the action's other keys bound.
    SelectAction(ACTION_FIRST);
    std::vector<unsigned> listed = ListedKeys();
    auto rowOfB = std::find(listed.begin(), listed.end(), KEY_B);
    ASSERT_NE(listed.end(), rowOfB);
    FrameSendMessage(Child(UI_OPT_KEYS_CHILD_KEYS), CTL_LIST_MSG_SELECT, (uintptr_t)(rowOfB - listed.begin()), 0);
    FrameEnable(Child(UI_OPT_KEYS_CHILD_UNBIND), 1);
    Press(UI_OPT_KEYS_CHILD_UNBIND);
    expected[KEY_B] = KEY_B;
    EXPECT_EQ(expected, Stored());
    EXPECT_EQ(KeysOf(expected, ACTION_FIRST), ListedKeys());

    // Defaults, then undo: the table the page opened with.
    Press(UI_OPT_KEYS_CHILD_DEFAULTS);
    EXPECT_EQ(defaults, Stored());
    EXPECT_FALSE(Enabled(UI_OPT_KEYS_CHILD_DEFAULTS));
    EXPECT_TRUE(Enabled(UI_OPT_KEYS_CHILD_UNDO));
    EXPECT_EQ(KeysOf(defaults, ACTION_FIRST), ListedKeys());
    Press(UI_OPT_KEYS_CHILD_UNDO);
    EXPECT_EQ(m_opening, Stored());
    EXPECT_FALSE(Enabled(UI_OPT_KEYS_CHILD_UNDO));
    EXPECT_TRUE(Enabled(UI_OPT_KEYS_CHILD_DEFAULTS));
    EXPECT_EQ(KeysOf(m_opening, ACTION_FIRST), ListedKeys());
}

// The capture field: Escape is captured in an empty field but goes on once
// a key is held; Backspace clears a held key (raising -1); a key already
// bound to the selected action cannot be bound again.
TEST_F(QvUiOptKeys, CaptureFieldKeys) {
    ASSERT_NE(0u, m_page);
    Record(m_page);
    FocusCapture();
    Trace();
    Key(SCAN_ESCAPE);                                   // empty field: captured
    EXPECT_EQ("#8:12:9:0", Captured());
    EXPECT_TRUE(Enabled(UI_OPT_KEYS_CHILD_BIND));
    StepUntil([] { return false; }, 3);                 // the key name arrives
    Key(SCAN_ESCAPE);                                   // held: goes on, not captured
    EXPECT_EQ("", Captured());
    Key(SCAN_BACKSPACE);                                // held: clears
    EXPECT_EQ("#8:12:4294967295:0", Captured());
    EXPECT_FALSE(Enabled(UI_OPT_KEYS_CHILD_BIND));

    Key(SCAN_ESCAPE);
    Key(SCAN_BACKSPACE);
    Trace();
    Key(SCAN_BACKSPACE);                                // empty field: Backspace itself is captured
    EXPECT_EQ("#8:12:18:0", Captured());
    EXPECT_EQ(m_opening, Stored());                     // capturing alone stores nothing
}

// The 170 actions do not fit the page: the list scrolls inside its view,
// which lies within the page, and the last action can be brought into it.
// A click on an action selects it and lists its keys.
TEST_F(QvUiOptKeys, ActionListScrollsWithinThePageAndSelectsByClick) {
    ASSERT_NE(0u, m_page);
    ASSERT_NE(0u, Actions());
    const unsigned view = Child(UI_OPT_KEYS_CHILD_ACTIONS);
    const FrameRectF page = RectOf(m_page), box = RectOf(view);
    EXPECT_TRUE(box.x0 >= page.x0 && box.x1 <= page.x1 && box.y0 >= page.y0 && box.y1 <= page.y1);
    auto inside = [&](unsigned action) {
        FrameRectF item = {};
        CtlFrameListGetItemRect(Actions(), action, &item);
        return item.y0 >= box.y0 - 0.5f && item.y1 <= box.y1 + 0.5f && item.y1 > item.y0;
    };
    // The names decoded, the list outgrows the view and its bar shows.
    CtlViewScrollInfo bar = {};
    StepUntil([&] {
        CtlViewGetScrollInfo3(view, &bar);
        return bar.max > bar.min;
    }, 200);
    SaveScreen(Screen(), "options_keys_page.bmp");
    ASSERT_GT(bar.max, bar.min) << "no scroll bar";
    EXPECT_TRUE(inside(ACTION_FIRST));
    EXPECT_FALSE(inside(CONST_KEY_TERM - 1));
    CtlViewSetScrollValue3(view, bar.max);
    Step();
    EXPECT_TRUE(inside(CONST_KEY_TERM - 1));
    EXPECT_FALSE(inside(ACTION_FIRST));

    // Enter's action, shown near the top again.
    CtlViewSetScrollValue3(view, bar.min);
    Step();
    const unsigned enterAction = ConstKeyGetDefaultBindings()[20];
    ASSERT_TRUE(inside(enterAction));
    Click(CtlFrameListGetItemFrameId(Actions(), enterAction));
    Step();
    unsigned selected = 0;
    EXPECT_TRUE(CtlFrameListGetSelection(Actions(), &selected));
    EXPECT_EQ(enterAction, selected);
    EXPECT_EQ(std::vector<unsigned>{20}, ListedKeys());
}
