// The character-creation frame as a user drives it: Next, Prev and the
// state bar through clicks, every state's children at their form
// rectangles (a picture of each state), the camera each state asks the
// scene for, the name typed into the name page, Create and the server's
// answers (the test game server answers 146 with 398 or refuses it), the
// play request on the development account's login server, the summary
// count cut to 64 and the character order; and the pages' carousels: the
// owned chapters and the professions of each chapter.
#include "tests/qv/ui/game/charcreate/crcreatetest.h"

#include <memory>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/array.h"
#include "engine/gr/grdev.h"
#include "qv/main/maincli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/char/uicharselect.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uicardselect.h"
#include "qv/ui/game/charcreate/crstate.h"
#include "qv/ui/uictlnamecreator.h"
#include "qv/item/cli/itemcli.h"
#include "net/gamelib/gcapi.h"
#include "support/testcharlogin.h"
#include "support/testsupport.h"
#include "tests/qv/ui/codedrender.h"

namespace {

const uint32_t kCrGoneItem[1] = {0xDEAD};

// The rows of the children table and the states that show them.
struct CrRow {
    unsigned child;
    unsigned states;
};
const CrRow kCrRows[] = {
    {CR_CHILD_APPEARANCE, 1u << 3},  {CR_CHILD_BODY_SCALE, 1u << 4}, {CR_CHILD_DOLL, 0x38},
    {CR_CHILD_ITEM_COLOR, 1u << 4},
    {CR_CHILD_CAMERA_HELP, 1u << 5}, {CR_CHILD_CHAPTER, 1u << 0}, {CR_CHILD_NAME, 1u << 5},
    {CR_CHILD_PROFESSION, 1u << 1},  {CR_CHILD_SEX, 1u << 2},     {CR_CHILD_STATE, 0x3F},
    {CR_CHILD_CANCEL, 1u << 0},      {CR_CHILD_CREATE, 1u << 5},  {CR_CHILD_NEXT, 0x1F},
    {CR_CHILD_PREV, 0x3E},           {CR_CHILD_TITLE, 0x3F},
};

// Form rectangles (x, y from the top, w, h) of the children per state.
struct CrFormRect {
    unsigned state, child;
    float x, y, w, h;
};
const CrFormRect kCrForms[] = {
    {0, CR_CHILD_STATE, 212, 8, 600, 40},      {0, CR_CHILD_TITLE, 312, 56, 400, 32},
    {0, CR_CHILD_CHAPTER, 112, 120, 800, 480}, {0, CR_CHILD_CANCEL, 16, 712, 140, 36},
    {0, CR_CHILD_NEXT, 868, 712, 140, 36},     {1, CR_CHILD_PROFESSION, 62, 120, 900, 520},
    {1, CR_CHILD_PREV, 16, 712, 140, 36},      {2, CR_CHILD_SEX, 212, 120, 600, 480},
    {5, CR_CHILD_NAME, 312, 500, 400, 180},    {5, CR_CHILD_CAMERA_HELP, 16, 120, 160, 180},
    {5, CR_CHILD_CREATE, 868, 712, 140, 36},
};

class QvUiCrCreate : public CrCreateTest {
protected:
    void SetUp() override {
        CrCreateTest::SetUp();
        GcSetHomeTerritoryForTests(0);
    }
    void TearDown() override {
        if (m_frame && FrameIsValid(m_frame))
            FrameDestroy(m_frame);
        m_frame = 0;
        m_login.reset();
        InstallReset();
        CrCreateTest::TearDown();
    }
    CharCreateContext* Ctx() {
        CharCreateContext* ctx = nullptr;
        FrameSendMessage(m_frame, CR_CREATE_MSG_GET_CONTEXT, 0, (uintptr_t)&ctx);
        return ctx;
    }
    void Next() {
        Click(Child(CR_CHILD_NEXT));
        Step();
    }
    void Answered() {
        ASSERT_TRUE(Until([&] { return !Ctx()->IsNetRequestPending(); }));
    }
    // The name typed into the name page's edit as a user types it.
    void TypeName(const wchar_t* name) {
        const unsigned page = Child(CR_CHILD_NAME);
        ASSERT_NE(0u, page);
        Click(FrameGetChild(FrameGetChild(page, 1), UI_NAME_CREATOR_CHILD_EDIT));
        Type(name);
        Step();
    }
    // Through the states to the name page with the name typed and Create
    // enabled.
    void ToNamePage(const wchar_t* name) {
        Answered();
        for (unsigned s = 0; s < 5; ++s)
            Next();
        ASSERT_EQ((unsigned)CREATE_STATE_NAME, Ctx()->GetState());
        TypeName(name);
        ASSERT_TRUE(Until([&] { return FrameIsEnabled(Child(CR_CHILD_CREATE)); }));
    }
    unsigned Notified(unsigned notifyId, uintptr_t* value = nullptr) const {
        unsigned n = 0;
        for (const Notification& k : m_notifications)
            if (k.frameId == m_frame && k.notifyId == notifyId) {
                ++n;
                if (value)
                    *value = k.value1;
            }
        return n;
    }
    uint32_t Ask(unsigned msg) {
        uint32_t answer = 0;
        FrameBroadcastMessage(msg, 0, (uintptr_t)&answer);
        return answer;
    }
    // The login server of the development account with these characters
    // (the play request goes to it), for a fixture that connects the game
    // session after the login: starting the client API ends any game
    // connection made before it (its disconnect closes the game connection
    // as a logout does), so the session connects on the started API, to
    // the test game server as the game port.
    void Login(std::vector<TestDevCharacter> characters, uint32_t playError) {
        ASSERT_TRUE(m_sessionAfterLogin);
        ASSERT_EQ(nullptr, m_session);
        InstallReset();
        InstallInit(nullptr, GUID{});
        MainCliStartRecord record = {};
        UiSetStartRecord(&record);
        TestDevAccount account;
        account.characters = std::move(characters);
        if (playError)
            account.errors[10] = playError;
        m_login.reset(new TestDevLogin(account));
        ASSERT_TRUE(m_login->Login([this] { Step(16); }, m_server.Port()));
        m_session = new TestGameSession(m_context->Get(), TestGameSession::OnStartedApi());
        ASSERT_TRUE(m_session->Connect(m_server));
    }

    std::unique_ptr<TestDevLogin> m_login;
};

// Creation with the development account logged in: the game session
// connects after the login (Login).
class QvUiCrCreatePlay : public QvUiCrCreate {
protected:
    QvUiCrCreatePlay() { m_sessionAfterLogin = true; }
};

// Every state shows exactly its children, each at its form rectangle, with
// a picture of each; the state bar asks the scene for the state's camera;
// Next in state 5 and Prev in state 0 do nothing.
TEST_F(QvUiCrCreate, StatesShowTheirChildrenAtTheirForms) {
    Open();
    Answered();                             // the chapter's profession request
    EXPECT_EQ(0u, Ctx()->GetState());
    for (unsigned state = 0; state < CREATE_STATES; ++state) {
        if (state)
            Next();
        ASSERT_EQ(state, Ctx()->GetState());
        Step();
        for (const CrRow& row : kCrRows) {
            const bool shown = (row.states >> state) & 1;
            const unsigned child = Child(row.child);
            if (shown) {
                ASSERT_NE(0u, child) << "state " << state << " child " << row.child;
                EXPECT_TRUE(FrameIsShown(child)) << "state " << state << " child " << row.child;
            } else if (child) {
                EXPECT_FALSE(FrameIsShown(child)) << "state " << state << " child " << row.child;
            }
        }
        for (const CrFormRect& f : kCrForms) {
            if (f.state != state)
                continue;
            const FrameRectF r = RectOf(Child(f.child));
            EXPECT_NEAR(f.x, r.x0, 1) << state << " " << f.child;
            EXPECT_NEAR(HEIGHT - f.y - f.h, r.y0, 1) << state << " " << f.child;
            EXPECT_NEAR(f.w, r.x1 - r.x0, 1) << state << " " << f.child;
            EXPECT_NEAR(f.h, r.y1 - r.y0, 1) << state << " " << f.child;
        }
        const std::vector<uint32_t> screen = Screen();
        char name[32];
        snprintf(name, sizeof(name), "char_create_%u.bmp", state);
        EXPECT_TRUE(SaveScreen(screen, name));
    }
    // The camera of each state as the scene heard it: 0 until a later
    // state was shown, then 2, 1, 3.
    std::vector<uintptr_t> cameras;
    for (const auto& h : CrTestSceneHeard())
        if (h.first == PREGAME_MSG_CAMERA_STATE)
            cameras.push_back(h.second);
    ASSERT_GE(cameras.size(), 6u);
    EXPECT_EQ(std::vector<uintptr_t>({0, 0, 0, 2, 1, 3}),
              std::vector<uintptr_t>(cameras.end() - 6, cameras.end()));

    FrameNotify(Child(CR_CHILD_NEXT), 6, 0, 0);     // Next in state 5
    Step();
    EXPECT_EQ((unsigned)CREATE_STATE_NAME, Ctx()->GetState());
    for (unsigned s = 5; s > 0; --s) {
        Click(Child(CR_CHILD_PREV));
        Step();
        EXPECT_EQ(s - 1, Ctx()->GetState());
    }
    uintptr_t camera = ~(uintptr_t)0;
    for (const auto& h : CrTestSceneHeard())
        if (h.first == PREGAME_MSG_CAMERA_STATE)
            camera = h.second;
    EXPECT_EQ(3u, camera) << "back in state 0 after the later states";
    EXPECT_FALSE(FrameIsShown(Child(CR_CHILD_PREV)));
    // The state bar's button jumps to its state.
    Click(FrameGetChild(Child(CR_CHILD_STATE), 2));
    Step();
    EXPECT_EQ(2u, Ctx()->GetState());
    // Cancel leaves with notification 7 and the answer to 0x10000167.
    EXPECT_EQ(0u, Ask(CR_MSG_QUERY_CANCELLED));
    Ctx()->SetState(0);
    Step();
    Click(Child(CR_CHILD_CANCEL));
    Step();
    EXPECT_EQ(1u, Notified(7));
    EXPECT_EQ(1u, Ask(CR_MSG_QUERY_CANCELLED));
}

// Create stays disabled while a request is in flight even with a valid
// name; pressed, it sends 146 with the typed name and {appearance, 0}.
// The server refuses once (0x10000095: the error frame, the controls back,
// retry from it), then makes the character: preference 2, the wait dialog,
// 0x10000050 and the play request on the login server; its success gives
// notification 8 with the record (the 100-byte summary cut to 64), and the
// new character joins the stored order before the first later name.
TEST_F(QvUiCrCreatePlay, CreateRefusedThenMadeAndPlayed) {
    ASSERT_NO_FATAL_FAILURE(Login({TestDevCharacter(L"Alda Stone"), TestDevCharacter(L"Cora Reed")}, 0));
    const uint8_t stored[2] = {2, 1};
    wchar_t text[PREF_STRING_CHARS];
    UiCharSelectSlotOrderWrite(stored, 2, text, PREF_STRING_CHARS);
    PrefSetString(PREF_STRING_SLOT_ORDER, text);
    m_summaryBytes = 100;
    m_answerCreate = false;
    Open();
    ToNamePage(L"bree vale");
    Ctx()->SetSlotColor(1, Ctx()->GetSlotColor(1) == 2 ? 3 : 2);    // a colour request in flight
    Step();
    EXPECT_FALSE(FrameIsEnabled(Child(CR_CHILD_CREATE)));
    FrameBroadcastMessage(ITEM_UI_ITEM_GONE, (uintptr_t)&kCrGoneItem, 0);   // its answer
    Step();
    ASSERT_TRUE(FrameIsEnabled(Child(CR_CHILD_CREATE)));

    const uint32_t appearance = Ctx()->GetAppearance();
    Click(Child(CR_CHILD_CREATE));
    ASSERT_TRUE(Until([&] { return m_server.Has(CR_TEST_MSG_CREATE); }));
    const TestLoginMsg sent = m_server.Last(CR_TEST_MSG_CREATE);
    EXPECT_EQ(52u, sent.data.size());
    EXPECT_EQ(L"Bree Vale", sent.Text(4));
    EXPECT_EQ(appearance, sent.U32(44));
    EXPECT_EQ(0u, sent.U32(48));
    EXPECT_FALSE(FrameIsEnabled(Child(CR_CHILD_NEXT))) << "the controls wait for the answer";

    m_server.SendWords({401, 31});          // refused
    ASSERT_TRUE(Until([&] { return Child(CR_CHILD_CREATE_ERROR) != 0; }));
    EXPECT_TRUE(FrameIsEnabled(Child(CR_CHILD_CREATE)));
    m_answerCreate = true;
    TestLogLines log;
    FrameNotify(Child(CR_CHILD_CREATE_ERROR), 7, 0, 0);     // retry
    ASSERT_TRUE(Until([&] { return Notified(8) == 1; }, 600));
    EXPECT_EQ(2u, m_server.Count(CR_TEST_MSG_CREATE));
    EXPECT_TRUE(log.Saw(L"summary of 100 bytes cut to 64"));
    EXPECT_EQ(std::wstring(L"Bree Vale"), PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME));
    uintptr_t value = 0;
    Notified(8, &value);
    const CrCreatedRecord* made = (const CrCreatedRecord*)value;
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(11u, made->words[0]);
    EXPECT_EQ(77u, made->value);
    EXPECT_EQ(std::wstring(L"Bree Vale"), made->name);
    EXPECT_EQ(64u, made->summaryBytes);
    EXPECT_EQ(64u, made->summary[63]);
    EXPECT_EQ(0u, Child(CR_CHILD_WAIT));
    EXPECT_EQ(0u, Ask(CR_MSG_QUERY_PLAY_PENDING));
    TArray<uint8_t> order;
    UiCharSelectSlotOrderRead(PrefGetString(PREF_STRING_SLOT_ORDER), &order);
    ASSERT_GE(order.Count(), 3u);
    EXPECT_EQ(2u, order[0]);
    EXPECT_EQ(CR_TEST_SLOT + 1u, order[1]);
    EXPECT_EQ(1u, order[2]);
}

// The play request's other results: 1 gives notification 6, others the
// error dialog 18, whose closing gives notification 6.
struct CrPlayResult {
    uint32_t error;
    bool dialog;
};

class QvUiCrCreatePlayResult : public QvUiCrCreatePlay, public testing::WithParamInterface<CrPlayResult> {};

TEST_P(QvUiCrCreatePlayResult, NotifiesOrShowsTheError) {
    const CrPlayResult k = GetParam();
    ASSERT_NO_FATAL_FAILURE(Login({TestDevCharacter(L"Alda Stone")}, k.error));
    Open();
    ToNamePage(L"bree vale");
    Click(Child(CR_CHILD_CREATE));
    ASSERT_TRUE(Until([&] { return Notified(6) || Child(CR_CHILD_PLAY_ERROR); }, 600)) << k.error;
    EXPECT_EQ(k.dialog, Child(CR_CHILD_PLAY_ERROR) != 0) << k.error;
    if (k.dialog) {
        EXPECT_EQ(0u, Notified(6));
        FrameNotify(Child(CR_CHILD_PLAY_ERROR), 6, 0, 0);
    }
    EXPECT_EQ(1u, Notified(6)) << k.error;
}

INSTANTIATE_TEST_SUITE_P(Results, QvUiCrCreatePlayResult,
                         testing::Values(CrPlayResult{1, false}, CrPlayResult{7, true}));

// The chapter page: unowned chapters dimmed and disabled, the highest owned
// chosen (chapter 1 with none); the profession page lists the professions
// of its chapter.
TEST_F(QvUiCrCreate, ChapterCardsAndProfessionsPerChapter) {
    MissionClientContext* mission = MissionCliGetContext();
    const struct {
        uint32_t mask;
        unsigned chosen;
        uint32_t enabled;               // bit per card
    } chapters[] = {{0, 1, 0}, {0x2 | 0x4, 2, 0x3}, {0x2 | 0x8, 3, 0x5}};
    for (const auto& k : chapters) {
        for (uint32_t& m : mission->chapterMask)
            m = 0;
        mission->chapterMask[2] = k.mask;
        Open();
        Answered();
        EXPECT_EQ(k.chosen, Ctx()->GetChapter()) << k.mask;
        const unsigned cards = FrameGetChild(Child(CR_CHILD_CHAPTER), 0);
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ((k.enabled >> i) & 1, (UiCardSelectGetCardFlags(cards, i) & UI_CARD_FLAG_ENABLED) ? 1u : 0u)
                << k.mask << " card " << i;
        FrameDestroy(m_frame);
        m_frame = 0;
        Step();
    }
    MissionCliResetComputedValues();

    const struct {
        unsigned chapter;
        std::vector<unsigned> professions;
    } lists[] = {{1, {1, 2, 3, 4, 5, 6}}, {2, {1, 2, 3, 4, 5, 6, 7, 8}}, {3, {1, 2, 3, 4, 5, 6, 9, 10}}};
    Open();
    Answered();
    Next();
    for (const auto& k : lists) {
        Ctx()->SetChapter(k.chapter);
        Answered();
        Step();
        const unsigned cards = FrameGetChild(Child(CR_CHILD_PROFESSION), 0);
        unsigned count = 0;
        while (UiCardSelectGetCardFlags(cards, count))
            ++count;
        EXPECT_EQ(k.professions.size(), count) << k.chapter;
        std::vector<unsigned> allowed;
        for (unsigned p = 1; p <= 10; ++p)
            if (Ctx()->IsProfessionAllowed(p))
                allowed.push_back(p);
        EXPECT_EQ(k.professions, allowed) << k.chapter;
    }
}

// The character order: the new slot's byte goes before the first stored
// byte of a name that sorts after the new one; stored bytes past the
// account's characters are dropped; the byte an earlier attempt at the same
// slot stored (a retry after a refusal) is not listed twice.
TEST(QvUiCrCharOrder, NewCharacterJoinsBeforeTheFirstLaterName) {
    const wchar_t* names[] = {L"Alda", L"Cora"};
    const struct {
        std::vector<uint8_t> stored;
        const wchar_t* name;
        unsigned slot;
        std::vector<uint8_t> expected;
    } cases[] = {
        {{2, 1}, L"Bree", 2, {2, 3, 1}},
        {{2, 1}, L"Aaron", 2, {3, 2, 1}},
        {{2, 1}, L"Zed", 4, {2, 1, 5}},
        {{2, 1, 7, 8}, L"Bree", 2, {2, 3, 1}},
        {{2}, L"Zed", 2, {2, 3}},
        {{}, L"Bree", 0, {1}},
        {{2, 3, 1}, L"Bree", 2, {2, 3, 1}},
        {{3, 2, 1}, L"Aaron", 2, {3, 2, 1}},
    };
    for (const auto& k : cases) {
        uint8_t out[8] = {};
        const unsigned n = CrCharOrderInsert(k.stored.data(), (unsigned)k.stored.size(), names, 2, k.name, k.slot,
                                             out, sizeof(out));
        EXPECT_EQ(k.expected, std::vector<uint8_t>(out, out + n)) << codedrender::Narrow(k.name);
    }
    uint8_t small[2];
    EXPECT_EQ(2u, CrCharOrderInsert((const uint8_t*)"\x02\x01", 2, names, 2, L"Bree", 2, small, 2));
}

}  // namespace

// The server replaces an item by one it never defined (message 353 with a
// new id only): the item client announces the id, the context logs it and
// fills no slot instead of asserting on the lookup, and the colour request
// it answers ends, so Create is not held back for good.
TEST_F(QvUiCrCreate, UnknownItemFromTheServerIsLoggedAndEndsTheRequest) {
    Open();
    Answered();
    Ctx()->SetSlotColor(1, Ctx()->GetSlotColor(1) == 2 ? 3 : 2);
    ASSERT_TRUE(Until([&] { return Ctx()->IsNetRequestPending(); }));
    TestLogLines log;
    m_server.SendWords({353, 0xBEEF, 0});
    ASSERT_TRUE(Until([&] { return !Ctx()->IsNetRequestPending(); }));
    EXPECT_TRUE(log.Saw(L"invalid item id 48879 added"));
    for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
        EXPECT_NE(0xBEEFu, CharCreateContext::GetSlotItem(slot)) << slot;
}

// The state bar draws its own buttons: a mark for every state that is not
// current (image 2 of the marks, image 1 over it for a passed state) and,
// for the current one, its label on a plate sized to the label; the
// buttons sit side by side, centred in the bar, and a press jumps to the
// button's state.
TEST_F(QvUiCrCreate, StateBarMarksAndLabelPlate) {
    const uint32_t passed = 0xFFE02020u, open = 0xFF20E020u, plate = 0xFF2040E0u;
    ASSERT_TRUE(TestWriteCellArt(CR_STATE_ART_MARKS, CR_STATE_MARKS_ART_W, CR_STATE_MARKS_ART_H, 32, 32,
                                 [&](unsigned cell) { return cell == 1 ? passed : cell == 2 ? open : 0xFF000000u; }));
    ASSERT_TRUE(TestWriteArt(CR_STATE_ART_PLATE, CR_STATE_PLATE_ART_W, CR_STATE_PLATE_ART_H,
                             [&](unsigned, unsigned) { return plate; }));
    Open();
    Answered();
    Ctx()->SetState(CREATE_STATE_APPEARANCE);
    for (int i = 0; i < 5; ++i)
        Step();
    const unsigned bar = Child(CR_CHILD_STATE);
    FrameRectF r[CREATE_STATES];
    for (unsigned s = 0; s < CREATE_STATES; ++s) {
        ASSERT_NE(0u, FrameGetChild(bar, s)) << s;
        r[s] = RectOf(FrameGetChild(bar, s));
    }
    // Side by side, centred; the marks 32 wide, the plate wider.
    const FrameRectF b = RectOf(bar);
    EXPECT_NEAR((b.x0 + b.x1) / 2, (r[0].x0 + r[CREATE_STATES - 1].x1) / 2, 1.0f);
    for (unsigned s = 0; s < CREATE_STATES; ++s) {
        if (s) {
            EXPECT_GT(r[s].x0, r[s - 1].x1 - 0.5f) << s;
        }
        if (s == CREATE_STATE_APPEARANCE)
            EXPECT_GT(r[s].x1 - r[s].x0, 32.5f);
        else
            EXPECT_NEAR(32.0f, r[s].x1 - r[s].x0, 0.5f) << s;
    }
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "char_create_state_bar.bmp");
    for (unsigned s = 0; s < CREATE_STATES; ++s) {
        const uint32_t want = s < CREATE_STATE_APPEARANCE ? passed : s == CREATE_STATE_APPEARANCE ? plate : open;
        // Off the label's middle, on the art.
        const float x = s == CREATE_STATE_APPEARANCE ? r[s].x0 + 4 : (r[s].x0 + r[s].x1) / 2;
        const uint32_t got = PixelAt(screen, x, (r[s].y0 + r[s].y1) / 2);
        EXPECT_EQ(want & 0xFFFFFF, got & 0xFFFFFF) << "state " << s << std::hex << " got " << got;
    }
    // A press on the first mark goes back to state 0; its button is now
    // the wide one.
    Click(FrameGetChild(bar, 0));
    Step();
    EXPECT_EQ(0u, Ctx()->GetState());
    Step();
    EXPECT_GT(RectOf(FrameGetChild(bar, 0)).x1 - RectOf(FrameGetChild(bar, 0)).x0, 32.5f);
    EXPECT_NEAR(32.0f, RectOf(FrameGetChild(bar, 3)).x1 - RectOf(FrameGetChild(bar, 3)).x0, 0.5f);
}

// The sex page draws each sex's figure into its card's render target when
// the device has render targets (the test device has): once the carousel
// has settled, each half of the page shows a card with the cleared target
// (black) around a lit figure; without targets the cards show pictures.
TEST_F(QvUiCrCreate, SexCardsShowTheFiguresThroughRenderTargets) {
    const bool targets = (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & 0x80000) != 0;
    Open();
    Answered();
    Next();
    Next();
    ASSERT_EQ((unsigned)CREATE_STATE_SEX, Ctx()->GetState());
    for (int i = 0; i < 120; ++i)
        Step();
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "char_create_sex.bmp");
    const FrameRectF page = RectOf(Child(CR_CHILD_SEX));
    const float mid = (page.x0 + page.x1) / 2;
    for (int half = 0; half < 2; ++half) {
        unsigned dark = 0, lit = 0, other = 0;
        for (float y = page.y0; y < page.y1; y += 2)
            for (float x = half ? mid : page.x0; x < (half ? page.x1 : mid); x += 2) {
                const uint32_t p = PixelAt(screen, x, y) & 0xFFFFFF;
                const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (p == (CLEAR & 0xFFFFFF))
                    continue;
                if (r < 16 && g < 16 && b < 16)
                    ++dark;
                else if (r > 128 && g > 128 && b > 128)
                    ++lit;
                else
                    ++other;
            }
        EXPECT_GT(lit, 200u) << "card " << half;
        if (targets)
            EXPECT_GT(dark, 50u) << "card " << half << ": the target's cleared background";
        else
            EXPECT_GT(lit + other, 200u) << "card " << half;
    }
}
