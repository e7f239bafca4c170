// Auto-complete edit on the game window, typed as a user types: with the
// candidates abc, abd and b, "a" completes to abc with bc selected, "b"
// keeps abc with c selected, "d" gives abd; Backspace drops the selected
// completion; Down walks the shown candidates and past the last restores
// the typed text; setting the same block twice keeps the items' codes, a
// block without one removes exactly that one; matching folds ASCII case
// only; losing the focus closes the pop-up.
#include <string>
#include <vector>

#include "engine/controls/ctleditac.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "support/screentest.h"

namespace {

class CtlEditAc : public ScreenTest {
protected:
    unsigned Edit(unsigned styles = 0) {
        unsigned e = Create("ac", CtlEditAutoCompleteProc, {100, 400, 400, 430}, styles);
        Step();
        FrameSetFocus(e);
        Step();
        Trace();
        return e;
    }
    static void SetCandidates(unsigned e, const std::vector<std::wstring>& strings) {
        std::vector<wchar_t> block;
        for (auto& s : strings) {
            block.insert(block.end(), s.begin(), s.end());
            block.push_back(0);
        }
        CtlEditAcCandidates c = {block.data(), 0, (uint32_t)block.size()};
        FrameSendMessage(e, CTL_EDITAC_MSG_SET_CANDIDATES, reinterpret_cast<uintptr_t>(&c), 0);
    }
    static std::wstring TextOf(unsigned e) {
        wchar_t buffer[128] = L"?";
        CtlEditGetText(e, 128, buffer);
        return buffer;
    }
    static unsigned ListOf(unsigned e) {
        unsigned popup = FrameGetChild(e, CHILD_CANDIDATE_LIST);
        return popup ? CtlViewGetPage(popup) : 0;
    }
    // Codes of the shown items in the pop-up's order.
    static std::vector<unsigned> Shown(unsigned e) {
        std::vector<unsigned> codes;
        unsigned list = ListOf(e);
        if (!list)
            return codes;
        unsigned item = 0, code = 0;
        CtlFrameListGetRelativeShownItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
        while (item) {
            codes.push_back(code);
            unsigned next = 0;
            CtlFrameListGetRelativeShownItem(list, CTL_FRAMELIST_REL_AFTER, code, &next, &code);
            item = next;
        }
        return codes;
    }
};

}  // namespace

TEST_F(CtlEditAc, TypingCompletesWithTheFirstShownCandidate) {
    unsigned e = Edit();
    SetCandidates(e, {L"abc", L"abd", L"b"});
    struct {
        const char* what;
        unsigned scan;      // 0: type ch
        wchar_t ch;
        const wchar_t* text;
        std::vector<unsigned> shown;
    } script[] = {
        {"a completes to abc, bc selected", 0, L'a', L"abc", {0, 1}},
        {"b goes over the selection: abc, c selected", 0, L'b', L"abc", {0, 1}},
        {"d: abd, nothing selected", 0, L'd', L"abd", {1}},
        {"Backspace removes the d", SCAN_BACKSPACE, 0, L"ab", {0, 1}},
        {"e: no candidate", 0, L'e', L"abe", {}},
    };
    for (auto& k : script) {
        if (k.scan)
            Key(k.scan);
        else
            Char(k.ch);
        Step();
        EXPECT_EQ(std::wstring(k.text), TextOf(e)) << k.what;
        EXPECT_EQ(k.shown, Shown(e)) << k.what;
    }
    // Losing the focus closes the pop-up.
    FrameSetFocus(0);
    Step();
    EXPECT_EQ(0u, FrameGetChild(e, CHILD_CANDIDATE_LIST));
}

TEST_F(CtlEditAc, DownWalksAndRestoresTheTypedText) {
    unsigned e = Edit();
    SetCandidates(e, {L"abc", L"abd", L"b"});
    Char(L'a');
    Step();
    Key(SCAN_BACKSPACE);    // drops the completion: typed "a"
    Step();
    ASSERT_EQ(L"a", TextOf(e));
    Key(SCAN_DOWN);
    EXPECT_EQ(L"abc", TextOf(e));
    Key(SCAN_DOWN);
    EXPECT_EQ(L"abd", TextOf(e));
    Key(SCAN_DOWN);
    EXPECT_EQ(L"a", TextOf(e));
    unsigned selected = 0;
    EXPECT_FALSE(CtlFrameListGetSelection(ListOf(e), &selected));
    Key(SCAN_UP);
    EXPECT_EQ(L"abd", TextOf(e));
}

TEST_F(CtlEditAc, CandidateBlocksAndCaseFolding) {
    unsigned e = Edit();
    SetCandidates(e, {L"abc", L"", L"ABD", L"abc", L"b"});
    Char(L'A');
    Step();
    // The empty string is skipped and the second abc merged; the pop-up
    // sorts capitals first, so A completes to ABD.
    EXPECT_EQ(L"ABD", TextOf(e));
    EXPECT_EQ((std::vector<unsigned>{1, 0}), Shown(e));
    // The same block keeps the codes; a block without ABD removes it.
    SetCandidates(e, {L"abc", L"ABD", L"b"});
    EXPECT_EQ((std::vector<unsigned>{1, 0}), Shown(e));
    SetCandidates(e, {L"abc", L"b", L"\u00e1x"});
    Step();
    EXPECT_EQ((std::vector<unsigned>{0}), Shown(e));
    // Only ASCII letters fold: a capital a with an acute does not match.
    FrameSetFocus(0);
    Step();
    CtlEditSetText(e, L"");
    FrameSetFocus(e);
    Step();
    Char(L'\u00c1');
    Step();
    EXPECT_EQ(L"\u00c1", TextOf(e));
    EXPECT_TRUE(Shown(e).empty());
}

TEST_F(CtlEditAc, PopupBelowOrAboveAndClickedCandidate) {
    struct {
        const char* what;
        FrameRectF rect;
        bool below;
    } cases[] = {
        {"room below", {100, 400, 400, 430}, true},
        {"at the bottom of the screen: above", {100, 20, 400, 50}, false},
    };
    for (auto& k : cases) {
        unsigned e = Create("ac", CtlEditAutoCompleteProc, k.rect);
        Step();
        FrameSetFocus(e);
        Step();
        SetCandidates(e, {L"abc", L"abd"});
        Char(L'a');
        Step();
        Step();
        unsigned popup = FrameGetChild(e, CHILD_CANDIDATE_LIST);
        ASSERT_NE(0u, popup) << k.what;
        FrameRectF edit = RectOf(e), r = RectOf(popup);
        if (k.below)
            EXPECT_NEAR(edit.y0, r.y1, 0.01f) << k.what;
        else
            EXPECT_NEAR(edit.y1, r.y0, 0.01f) << k.what;
        EXPECT_NEAR(edit.x0, r.x0, 0.01f) << k.what;
        EXPECT_NEAR(edit.x1, r.x1, 0.01f) << k.what;

        // A click on abd takes it, all of it selected (typing replaces it),
        // and closes the pop-up.
        Click(CtlFrameListGetItemFrameId(ListOf(e), 1));
        Step();
        EXPECT_EQ(L"abd", TextOf(e)) << k.what;
        EXPECT_EQ(0u, FrameGetChild(e, CHILD_CANDIDATE_LIST)) << k.what;
        FrameDestroy(e);
        Step();
    }
}

TEST_F(CtlEditAc, AutocompleteAllShowsEveryCandidateOnFocus) {
    unsigned e = Create("ac", CtlEditAutoCompleteProc, {100, 400, 400, 430}, CTL_EDIT_STYLE_AUTOCOMPLETE_ALL);
    SetCandidates(e, {L"abc", L"b"});
    Step();
    FrameSetFocus(e);
    Step();
    EXPECT_EQ((std::vector<unsigned>{0, 1}), Shown(e));
    Char(L'b');
    Step();
    EXPECT_EQ((std::vector<unsigned>{1}), Shown(e));
    // An empty text keeps the pop-up, with everything shown again.
    Key(SCAN_BACKSPACE);
    Step();
    EXPECT_EQ(L"", TextOf(e));
    EXPECT_EQ((std::vector<unsigned>{0, 1}), Shown(e));
}
