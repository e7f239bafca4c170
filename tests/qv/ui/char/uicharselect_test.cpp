// The character select screen on the game window against the development
// account's login server: the list and its notifications, the buttons, the
// sort box, delete by typing the name, play, rename before play, features
// and the account offer arriving, the selector's cards and their pictures.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/services/url.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grdev.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "qv/pref/prapi.h"
#include "qv/ui/char/uichardelete.h"
#include "qv/ui/char/uicharmodelview.h"
#include "qv/ui/char/uicharoffer.h"
#include "qv/ui/char/uicharrename.h"
#include "qv/ui/char/uicharselect.h"
#include "qv/ui/char/uicharselector.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uicardselect.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "support/testcharlogin.h"
#include "support/testcharsummary.h"
#include "tests/qv/ui/codedrender.h"

namespace {

// The screen's form: the card strip along the top, the buttons below.
void SelectRegisterForm() {
    static const FrameFormControl controls[] = {
        {UI_CHAR_SELECT_CHILD_SELECTOR, 0, 0, 1024, 300, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_TITLE, 312, 306, 400, 32, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_INFO, 16, 350, 300, 180, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_PURCHASE, 764, 350, 244, 256, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_SLOT_COUNT, 16, 540, 300, 24, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_SORT, 16, 570, 220, 60, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_STATUS, 412, 650, 200, 26, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_PLAY, 412, 690, 200, 36, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR, 412, 690, 200, 36, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_CREATE, 622, 694, 130, 30, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR, 622, 694, 130, 30, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_DELETE, 762, 694, 120, 30, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_RENAME, 892, 694, 120, 30, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT, 272, 694, 130, 30, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_LOGOUT, 8, 732, 140, 28, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_DELETE_DIALOG, 312, 300, 400, 200, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {UI_CHAR_SELECT_CHILD_RENAME_DIALOG, 262, 200, 500, 400, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
    };
    static const int32_t size[2] = {1024, 768};
    FormRegister(L"UiCharSelect", size, sizeof(controls) / sizeof(controls[0]), controls);
}

std::string SelectStored(unsigned frame) {
    TArray<wchar_t> coded;
    FrameSendMessage(frame, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
    return coded.Count() ? codedrender::Render(coded.Ptr()) : std::string();
}

const unsigned SELECT_CHILD = 41;

class QvUiCharSelect : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();       // once per process
        SelectRegisterForm();
        PrefSetString(PREF_STRING_SLOT_ORDER, L"");
        PrefSetEnum(PREF_ENUM_CHAR_SORT_ORDER, 0);
        m_onNotify = [this](const FrameNotifyRecord& n) {
            // The screen raises some before Create returns: it is the
            // dialog's child SELECT_CHILD.
            if (n.childId != SELECT_CHILD || FrameGetParentId(n.frameId) != m_dialog || n.notifyId < 6)
                return;
            std::string line = std::to_string(n.notifyId);
            switch (n.notifyId) {
            case UI_CHAR_SELECT_NOTIFY_SLOT: {
                const UiCharSelectorSlot* slot = (const UiCharSelectorSlot*)n.param1;
                line += slot && slot->info ? "(" + codedrender::Narrow(slot->info->name) + ")" : "()";
                break;
            }
            case UI_CHAR_SELECT_NOTIFY_SELECTED:
            case UI_CHAR_SELECT_NOTIFY_DELETED:
                line += n.param1 ? "(" + codedrender::Narrow((const wchar_t*)n.param1) + ")" : "()";
                break;
            case UI_CHAR_SELECT_NOTIFY_PLAY:
                m_play = *(const UiCharSelectPlayRecord*)n.param1;
                break;
            case UI_CHAR_SELECT_NOTIFY_CREATE:
                line += "(" + std::to_string(n.param1) + ")";
                break;
            default:
                break;
            }
            m_heard.push_back(line);
        };
    }
    void TearDown() override {
        if (m_screen && FrameIsValid(m_screen))
            FrameDestroy(m_screen);
        Step();
        m_login.reset();
        EXPECT_EQ(0u, UiCharSelectorLiveCards());
        PrefSetString(PREF_STRING_SLOT_ORDER, L"");
        PrefSetEnum(PREF_ENUM_CHAR_SORT_ORDER, 0);
        ScreenTest::TearDown();
    }
    void LogIn(const TestDevAccount& account) {
        m_login.reset(new TestDevLogin(account));
        ASSERT_TRUE(m_login->Login([this] { Step(); }));
    }
    void Open() {
        m_heard.clear();
        m_screen = Create("select", UiCharSelectProc, {0, 0, 1024, 768}, 0, nullptr, 0, SELECT_CHILD);
        Step();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_screen, id); }
    std::string Heard() {
        std::string out;
        for (const std::string& s : m_heard)
            out += (out.empty() ? "" : " ") + s;
        m_heard.clear();
        return out;
    }
    std::string States() const {
        std::string out;
        for (unsigned child : {UI_CHAR_SELECT_CHILD_PLAY, UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR, UI_CHAR_SELECT_CHILD_CREATE,
                               UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR, UI_CHAR_SELECT_CHILD_DELETE,
                               UI_CHAR_SELECT_CHILD_RENAME, UI_CHAR_SELECT_CHILD_STATUS}) {
            const unsigned f = Child(child);
            out += FrameIsShown(f) ? (FrameIsEnabled(f) ? 'E' : 'd') : '-';
        }
        return out;
    }

    unsigned m_screen = 0;
    std::unique_ptr<TestDevLogin> m_login;
    std::vector<std::string> m_heard;
    UiCharSelectPlayRecord m_play = {};
};

// The development account's two characters in the player's order, the
// current character selected, slot count text 41843; the name order and
// the selection by the selector's cards; the button states.
TEST_F(QvUiCharSelect, ListSelectionAndButtons) {
    TestDevAccount account;
    account.features = {{UI_CHAR_SELECT_FEATURE_SLOTS, 1}};
    LogIn(account);
    PrefSetString(PREF_STRING_SLOT_ORDER, L"\x0102");      // Aria 2, Brannoc 1
    Open();
    EXPECT_EQ("9 7(Brannoc) 7(Aria Vell) 7() 15(Aria Vell)", Heard());
    EXPECT_EQ("41843(1=3,2=2)", SelectStored(Child(UI_CHAR_SELECT_CHILD_SLOT_COUNT)));
    EXPECT_EQ("E-E-EdE", States());          // no rename bought: CharRename off
    uint32_t index = 9;
    FrameSendMessage(m_screen, UI_CHAR_SELECT_MSG_GET_INDEX, (uintptr_t)&index, 0);
    EXPECT_EQ(1u, index);
    EXPECT_TRUE(Child(UI_CHAR_SELECT_CHILD_INFO));
    EXPECT_EQ(2u, UiCharSelectorLiveCards());

    // The sort box: by name.
    FrameNotify(FrameGetChild(Child(UI_CHAR_SELECT_CHILD_SORT), UI_CHAR_SELECT_SORT_CHILD_LIST), 6,
                UI_CHAR_SELECT_SORT_NAME, 0);
    Step();
    EXPECT_EQ("9 7(Aria Vell) 7(Brannoc) 7() 15(Aria Vell)", Heard());
    EXPECT_EQ(UI_CHAR_SELECT_SORT_NAME, (unsigned)PrefGetEnum(PREF_ENUM_CHAR_SORT_ORDER));

    // A card chosen on the carousel selects its character; the empty slot
    // selects nothing: the no-character pair shows.
    const unsigned carousel = FrameGetChild(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_CHAR_SELECTOR_CHILD_CAROUSEL);
    UiCardSelectEvent chosen = {0, 1};
    FrameNotify(carousel, UI_CARDSELECT_NOTIFY_SELECT, (uintptr_t)&chosen, 0);
    Step();
    EXPECT_EQ("15(Brannoc)", Heard());
    chosen = {0, 2};
    FrameNotify(carousel, UI_CARDSELECT_NOTIFY_SELECT, (uintptr_t)&chosen, 0);
    Step();
    EXPECT_EQ("15()", Heard());
    EXPECT_EQ("-d-Eddd", States());
    // Double-click on the empty card: creation in that slot.
    chosen = {1, 2};
    FrameNotify(carousel, UI_CARDSELECT_NOTIFY_SELECT, (uintptr_t)&chosen, 0);
    Step();
    EXPECT_EQ("15() 8(2)", Heard());
}

// Delete by typing the name: the server removes it, the screen hears 10,
// the slot order is saved without it and the list comes again; deleting
// the last character asks for creation in slot 0.
TEST_F(QvUiCharSelect, DeleteByTypedName) {
    TestDevAccount account;
    account.characters.erase(account.characters.begin() + 1);     // Aria Vell only
    account.characters.push_back(TestDevCharacter(L"Cato Rell", {0}));
    LogIn(account);
    PrefSetString(PREF_STRING_SLOT_ORDER, L"\x0102");      // Aria 2, Cato 1
    Open();
    EXPECT_EQ("9 7(Cato Rell) 7(Aria Vell) 15(Aria Vell)", Heard());
    FrameSendMessage(m_screen, UI_CHAR_SELECT_MSG_SELECT_NAME, (uintptr_t)L"Cato Rell", 0);
    Click(Child(UI_CHAR_SELECT_CHILD_DELETE));
    Step();
    const unsigned dialog = Child(UI_CHAR_SELECT_CHILD_DELETE_DIALOG);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(FrameIsEnabled(m_screen));
    const unsigned edit = FrameGetChild(dialog, UI_CHAR_DELETE_CHILD_EDIT);
    FrameSetFocus(edit);
    Type(L"cato  rell");
    Step();
    Click(FrameGetChild(dialog, UI_CHAR_DELETE_CHILD_DELETE));
    Step();
    EXPECT_FALSE(FrameIsEnabled(m_screen));     // while the request runs
    ASSERT_TRUE(StepUntil([&] { return m_login->Server().Has(7) && FrameIsEnabled(m_screen); }, 500));
    StepUntil([&] { return !m_heard.empty() && m_heard.back().substr(0, 2) == "15"; }, 100);
    // Aria keeps her position 1; the login's character is selected again.
    EXPECT_EQ("10(Cato Rell) 9 7() 7(Aria Vell) 15(Aria Vell)", Heard());
    TArray<uint8_t> order;
    UiCharSelectSlotOrderRead(PrefGetString(PREF_STRING_SLOT_ORDER), &order);
    ASSERT_EQ(1u, order.Count());
    EXPECT_EQ(2, order[0]);                   // Aria keeps position 1

    // The last one.
    FrameSendMessage(m_screen, UI_CHAR_SELECT_MSG_SELECT_NAME, (uintptr_t)L"Aria Vell", 0);
    Click(Child(UI_CHAR_SELECT_CHILD_DELETE));
    Step();
    const unsigned second = Child(UI_CHAR_SELECT_CHILD_DELETE_DIALOG);
    ASSERT_TRUE(second);
    FrameSetFocus(FrameGetChild(second, UI_CHAR_DELETE_CHILD_EDIT));
    Type(L"Aria Vell");
    Step();
    Click(FrameGetChild(second, UI_CHAR_DELETE_CHILD_DELETE));
    ASSERT_TRUE(StepUntil([&] { return m_login->Server().Count(7) == 2 && FrameIsEnabled(m_screen); }, 500));
    Step();
    const std::string heard = Heard();
    EXPECT_EQ(0u, heard.find("10(Aria Vell) 8(0) 9 7() 7()")) << heard;
}

// Play: the current character plays at once; another asks the server
// first; a character the server wants renamed opens the rename dialog.
TEST_F(QvUiCharSelect, PlayAndRenameFirst) {
    TestDevAccount account;
    account.characters.push_back(TestDevCharacter(L"Dorn Vale", {0}, UI_CHAR_SELECT_PLAY_STATUS_RENAME));
    LogIn(account);
    Open();
    Heard();
    // The current character (the login's): no request.
    Click(Child(UI_CHAR_SELECT_CHILD_PLAY));
    Step();
    EXPECT_EQ("14", Heard());
    EXPECT_STREQ(L"Aria Vell", m_play.characterName);
    EXPECT_EQ(1u, m_play.statusOverride);     // the first status item
    EXPECT_FALSE(m_login->Server().Has(10));
    // Brannoc with status item 1 (data 3): the server's selection first.
    FrameSendMessage(m_screen, UI_CHAR_SELECT_MSG_SELECT_NAME, (uintptr_t)L"Brannoc", 0);
    CtlDropListSetSelection(Child(UI_CHAR_SELECT_CHILD_STATUS), 1);
    Click(Child(UI_CHAR_SELECT_CHILD_PLAY));
    ASSERT_TRUE(StepUntil([&] { return !m_heard.empty(); }, 500));
    EXPECT_TRUE(m_login->Server().Has(10));
    EXPECT_EQ("14", Heard());
    EXPECT_STREQ(L"Brannoc", m_play.characterName);
    EXPECT_EQ(3u, m_play.statusOverride);
    EXPECT_TRUE(FrameIsEnabled(m_screen));
    // Dorn Vale must be renamed first.
    FrameSendMessage(m_screen, UI_CHAR_SELECT_MSG_PLAY_NAME, (uintptr_t)L"Dorn Vale", 0);
    Step();
    EXPECT_TRUE(Child(UI_CHAR_SELECT_CHILD_RENAME_DIALOG));
    EXPECT_EQ("", Heard());
}

// An account without characters goes to creation in slot 0 at once;
// features arriving add slots; the offer arrives as the "Purchase" panel.
TEST_F(QvUiCharSelect, NoCharactersFeaturesAndOffer) {
    TestDevAccount account;
    account.characters.clear();
    account.offerValue = 0x20;
    LogIn(account);
    Open();
    EXPECT_EQ("9 7() 7() 15() 8(0)", Heard());
    EXPECT_TRUE(StepUntil([&] { return Child(UI_CHAR_SELECT_CHILD_PURCHASE) != 0; }, 300));
    EXPECT_EQ("41843(1=2,2=0)", SelectStored(Child(UI_CHAR_SELECT_CHILD_SLOT_COUNT)));
    account.features = {{UI_CHAR_SELECT_FEATURE_SLOTS, 3}, {UI_CHAR_SELECT_FEATURE_RENAMES, 1}};
    m_login->SendFeatures(account);
    ASSERT_TRUE(StepUntil([&] { return !m_heard.empty(); }, 300));
    Step();
    EXPECT_EQ("7() 7() 7()", Heard());
    EXPECT_EQ("41843(1=5,2=0)", SelectStored(Child(UI_CHAR_SELECT_CHILD_SLOT_COUNT)));
    // A huge slot feature is capped at 255 slots.
    account.features = {{UI_CHAR_SELECT_FEATURE_SLOTS, 60000}};
    m_login->SendFeatures(account);
    ASSERT_TRUE(StepUntil([&] { return m_heard.size() >= 250; }, 300));
    Step();
    EXPECT_EQ(250u, m_heard.size());
    EXPECT_EQ("41843(1=255,2=0)", SelectStored(Child(UI_CHAR_SELECT_CHILD_SLOT_COUNT)));
}

// The store's road from this screen: the "Purchase" panel opens the
// online store's web page (link 48) through the UI API's 0x1000017B, the
// URL text of that link; no screen opens the in-game store.
std::vector<std::string> s_charSelectUrls;
int CharSelectUrlProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == UI_MSG_OPEN_URL && param1) {
        s_charSelectUrls.push_back((const char*)param1);
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

TEST_F(QvUiCharSelect, PurchasePanelOpensTheOnlineStoresPage) {
    TestDevAccount account;
    account.offerValue = 0x20;
    LogIn(account);
    Open();
    ASSERT_TRUE(StepUntil([&] { return Child(UI_CHAR_SELECT_CHILD_PURCHASE) != 0; }, 300));
    s_charSelectUrls.clear();
    const unsigned listener = Create("urls", CharSelectUrlProc, {0, 0, 1, 1});
    FrameRegisterMessage(listener, UI_MSG_OPEN_URL);
    FrameNotify(Child(UI_CHAR_SELECT_CHILD_PURCHASE), 6, 0, 0);
    Step();
    char store[512] = "";
    ASSERT_TRUE(UrlGet(UI_CHAR_SELECT_URL_PURCHASE, sizeof(store), store));
    EXPECT_EQ(std::vector<std::string>{store}, s_charSelectUrls);
    FrameDestroy(listener);
}

// The cards: pictures rendered into the targets show the region
// background, not the plain card ("char_cards.bmp"); the cards go with
// the screen.
TEST_F(QvUiCharSelect, CardPictures) {
    TestDevAccount account;
    LogIn(account);
    ASSERT_TRUE(TestWriteCellArt(UI_CHAR_SELECTOR_EMPTY_TEXTURE, 64, 64, 64, 64, [](unsigned) { return 0xFFB0B0B0u; }));
    for (unsigned region = 0; region < UI_CHAR_SELECTOR_REGIONS; ++region)
        TestWriteCellArt(UiCharSelectorRegionTexture(region), 64, 64, 64, 64, [](unsigned) { return 0xFF2060C0u; });
    // Pixels of the plain picture and of the region's.
    auto count = [](const std::vector<uint32_t>& screen, uint32_t colour) {
        unsigned n = 0;
        for (uint32_t p : screen)
            n += TestColourNear(p, colour, 40) ? 1 : 0;
        return n;
    };
    Open();
    const unsigned selector = Child(UI_CHAR_SELECT_CHILD_SELECTOR);
    ASSERT_TRUE(UiCharSelectorCanRender(selector));
    ASSERT_TRUE(StepUntil([&] { return UiCharSelectorCardMaterial(selector, 1) != nullptr; }, 200));
    for (int i = 0; i < 40; ++i)
        Step();
    std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "char_cards.bmp");
    EXPECT_GT(count(screen, 0x2060C0), 2000u);
    EXPECT_LT(count(screen, 0xB0B0B0), 200u);
    FrameDestroy(m_screen);
    Step();
    EXPECT_EQ(0u, UiCharSelectorLiveCards());
}

}  // namespace
