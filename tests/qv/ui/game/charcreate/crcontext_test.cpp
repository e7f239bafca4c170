// The character-creation context on the client's real game connection: the
// seeded appearance words, the ready rule and its broadcasts, the rate
// limits of the profession and colour requests (the test game server
// answers a profession request as the server does; an item message ends a
// colour request), the chapter change and the slot tables.
#include "tests/qv/ui/game/charcreate/crcreatetest.h"

#include "qv/const/constchar.h"
#include "qv/const/constitemcolor.h"
#include "qv/item/cli/itemcli.h"
#include "qv/char/cli/charcliquery.h"
#include "support/testsupport.h"

namespace {

// The creation frame's part for a context alone: the server's profession of
// the creation character and the item messages reach the context.
CharCreateContext* s_crFwdContext;

int CrFwdProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    CharCreateContext* ctx = s_crFwdContext;
    if (ctx && hdr->msgId == CHAR_UI_PROFESSION) {
        const CharUiProfession* p = (const CharUiProfession*)param1;
        if (p && p->agent == CharCliGetCharCreateValue())
            ctx->SetProfessionFromServer(p->primary);
        return 0;
    }
    if (ctx && hdr->msgId == ITEM_UI_ITEM_GONE && param1) {
        ctx->OnItemRemoved(*(const uint32_t*)param1);
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiCrContext : public CrCreateTest {
protected:
    void TearDown() override {
        s_crFwdContext = nullptr;
        delete m_ctx;
        m_ctx = nullptr;
        CrCreateTest::TearDown();
    }
    // A context as the frame makes it (PvP mode set, state 0).
    void Make(bool pvp = false) {
        if (!m_forwarder) {
            m_forwarder = Create("Forwarder", CrFwdProc, {0, 0, 1, 1});
            FrameRegisterMessage(m_forwarder, CHAR_UI_PROFESSION);
            FrameRegisterMessage(m_forwarder, ITEM_UI_ITEM_GONE);
        }
        m_ctx = new CharCreateContext(m_scene);
        m_ctx->SetPvpMode(pvp);
        s_crFwdContext = m_ctx;
    }
    unsigned m_forwarder = 0;
    // The profession requests the server saw (their profession words).
    std::vector<uint32_t> ProfessionRequests() {
        Sync();
        std::vector<uint32_t> out;
        for (const TestLoginMsg& m : m_server.Messages())
            if (m.id == CR_TEST_MSG_PROFESSION)
                out.push_back(m.U32(8));
        return out;
    }
    // Runs the connection until the server's profession answer ended the
    // request.
    void Answered() {
        ASSERT_TRUE(m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return !m_ctx->IsNetRequestPending();
        }));
    }
    // An item message that ends a colour request (an item that left).
    void ItemLeft() { FrameBroadcastMessage(ITEM_UI_ITEM_GONE, (uintptr_t)&m_goneItem, 0); }
    void Poll(unsigned ms) {
        m_now += ms;
        Step(0);
        m_ctx->Poll();
    }

    CharCreateContext* m_ctx = nullptr;
    uint32_t m_goneItem[1] = {0xDEAD};
};

// The words of a seeded generator in the draw order: the sex, then per
// (chapter index, profession, sex) face, hair style, an eligible hair
// colour, an eligible skin colour and the height (d & 15) - 8; a word whose
// counts include a 0 draws nothing and is 0.
TEST_F(QvUiCrContext, SeededWordsFollowTheDrawOrder) {
    Make();
    RandSeed(CR_TEST_SEED_W, CR_TEST_SEED_Z);
    CharCreateContext fresh(m_scene);
    RandSeed(CR_TEST_SEED_W, CR_TEST_SEED_Z);
    const unsigned sex = RandUnsigned() & 1;
    EXPECT_EQ(sex, fresh.GetSex());
    unsigned nonZero = 0;
    for (unsigned race = 0; race < CHAR_CREATE_CHAPTERS; ++race) {
        // The chapter change marks the race of the current word: that of
        // "no profession" here, which is never checked.
        fresh.SetProfessionFromServer(0);
        fresh.SetChapter(race + 1);
        for (unsigned profession = 0; profession < CHAR_PROFESSIONS; ++profession) {
            for (unsigned s = 0; s < CHAR_CREATE_SEXES; ++s) {
                unsigned faces = 0, styles = 0, hair = 0, skin = 0;
                CompositeDataGetFiles(s ? 10 : 11, race, profession, &faces);
                CompositeDataGetFiles(s ? 12 : 13, race, profession, &styles);
                ConstColorHairGet(race, s, profession, &hair);
                ConstColorSkinGet(race, s, profession, &skin);
                std::vector<unsigned> hairOk, skinOk;
                for (unsigned i = 0; i < hair; ++i)
                    if (*ConstColorHairGetFlags(i) & 1)
                        hairOk.push_back(i);
                for (unsigned i = 0; i < skin; ++i)
                    if (*ConstColorSkinGetFlags(i) & 1)
                        skinOk.push_back(i);
                uint32_t expected = 0;
                if (faces && styles && !hairOk.empty() && !skinOk.empty()) {
                    const unsigned face = RandUnsigned() % faces;
                    const unsigned style = RandUnsigned() % styles;
                    const unsigned h = hairOk[RandUnsigned() % hairOk.size()];
                    const unsigned k = skinOk[RandUnsigned() % skinOk.size()];
                    const int height = (int)(RandUnsigned() & 15) - 8;
                    expected = CharDataAppearancePack(CHAR_SLOT_FACE, CrAppearanceChoiceToValue(0, face, race, s, profession)) |
                               CharDataAppearancePack(CHAR_SLOT_HAIR_STYLE,
                                                      CrAppearanceChoiceToValue(2, style, race, s, profession)) |
                               CharDataAppearancePack(CHAR_SLOT_HAIR_COLOR,
                                                      CrAppearanceChoiceToValue(1, h, race, s, profession)) |
                               CharDataAppearancePack(CHAR_SLOT_SKIN_COLOR,
                                                      CrAppearanceChoiceToValue(7, k, race, s, profession)) |
                               CharDataAppearancePack(CHAR_SLOT_HEIGHT, (uint32_t)height) |
                               CharDataAppearancePack(CHAR_SLOT_RACE, race) |
                               CharDataAppearancePack(CHAR_SLOT_PROFESSION, profession) |
                               CharDataAppearancePack(CHAR_SLOT_SEX, s);
                    ++nonZero;
                }
                if (profession == 0)
                    continue;
                fresh.SetProfessionFromServer(profession);
                EXPECT_EQ(expected, fresh.GetAppearanceForSex(s)) << race << " " << profession << " " << s;
            }
        }
    }
    EXPECT_GT(nonZero, 30u) << "the development data set offers most combinations";
    // The slot colour comes after the words: one draw modulo the list.
    unsigned colours = 0;
    while (ConstItemColorGetSlotColor(colours))
        ++colours;
    const unsigned colour = ConstItemColorGetSlotColor(RandUnsigned() % colours);
    for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
        EXPECT_EQ(colour, fresh.GetSlotColor(slot));
    EXPECT_EQ(-8, CrAppearanceGet(CHAR_SLOT_HEIGHT, CharDataAppearancePack(CHAR_SLOT_HEIGHT, 8)));
    EXPECT_EQ(7, CrAppearanceGet(CHAR_SLOT_HEIGHT, CharDataAppearancePack(CHAR_SLOT_HEIGHT, 7)));
}

// The ready rule: name valid, nothing in flight, no colour deferred, no
// profession pending; 0x20000003 only when its answer changes.
TEST_F(QvUiCrContext, ReadyRuleBroadcastsOnlyItsChanges) {
    Make();
    m_ctx->SetChapter(1);                   // a profession request goes out
    EXPECT_TRUE(m_ctx->IsNetRequestPending());
    Answered();
    CrTestBroadcasts().clear();
    EXPECT_FALSE(m_ctx->IsReady());
    m_ctx->SetNameValid(true);
    EXPECT_TRUE(m_ctx->IsReady());
    EXPECT_EQ(1u, Heard(CR_MSG_READY));
    m_ctx->SetNameValid(true);              // no change, no broadcast
    EXPECT_EQ(1u, Heard(CR_MSG_READY));
    m_now += 1000;
    Step(0);
    m_ctx->SetProfession(2);                // in flight: not ready
    EXPECT_FALSE(m_ctx->IsReady());
    EXPECT_EQ(2u, Heard(CR_MSG_READY));
    m_ctx->SetProfession(3);                // pending behind it: still not ready, no broadcast
    EXPECT_EQ(2u, Heard(CR_MSG_READY));
    Answered();                             // the answer leaves the pending one
    EXPECT_FALSE(m_ctx->IsReady());
    EXPECT_EQ(2u, Heard(CR_MSG_READY));
    Poll(60);                               // the pending one goes out
    Answered();
    EXPECT_TRUE(m_ctx->IsReady());
    EXPECT_EQ(3u, Heard(CR_MSG_READY));
    EXPECT_EQ(3u, m_ctx->GetProfession());
    m_ctx->SetNameValid(false);
    EXPECT_EQ(4u, Heard(CR_MSG_READY));
}

// Four profession choices within 50 ms make one request, for the last.
TEST_F(QvUiCrContext, QuickProfessionChoicesMakeOneRequest) {
    Make();
    m_ctx->SetChapter(2);
    Answered();
    const size_t before = ProfessionRequests().size();
    m_now += 100;
    Step(0);
    m_ctx->SetProfession(2);                // goes at once
    for (unsigned p : {3u, 4u, 5u, 7u}) {
        m_now += 10;
        Step(0);
        m_ctx->SetProfession(p);
    }
    Answered();
    for (unsigned i = 0; i < 3; ++i)
        Poll(10);                           // 50 ms not yet passed since the last choice
    EXPECT_EQ(before + 1, ProfessionRequests().size());
    Poll(50);
    Answered();
    const std::vector<uint32_t> sent = ProfessionRequests();
    ASSERT_EQ(before + 2, sent.size());
    EXPECT_EQ(2u, sent[before]);
    EXPECT_EQ(7u, sent[before + 1]);
    EXPECT_EQ(7u, m_ctx->GetProfession());
    EXPECT_EQ((uint32_t)CHAR_CREATE_PROFESSION_NONE, m_ctx->GetPendingProfession());
}

// Colour requests: at most one per 500 ms, deferred slots one per poll in
// slot order; a PvP character's empty slot only clears its deferral.
TEST_F(QvUiCrContext, ColourRequestsAreSpacedAndDeferred) {
    Make();
    m_ctx->SetChapter(1);
    Answered();
    m_now += 1000;
    Step(0);
    const unsigned dyes = Count(CR_TEST_MSG_DYE);
    const unsigned a = ConstItemColorGetSlotColor(1), b = ConstItemColorGetSlotColor(2);
    const unsigned first = m_ctx->GetSlotColor(1) == a ? b : a;
    m_ctx->SetSlotColor(1, first);          // goes at once
    EXPECT_TRUE(m_ctx->IsSlotBusy(1));
    EXPECT_EQ(dyes + 1, Count(CR_TEST_MSG_DYE));
    m_ctx->SetSlotColor(4, first == a ? b : a);
    m_ctx->SetSlotColor(2, first == a ? b : a);
    EXPECT_EQ(0x14u, m_ctx->GetDeferredSlots());
    ItemLeft();                             // the first answer
    EXPECT_FALSE(m_ctx->IsNetRequestPending());
    Poll(100);                              // 500 ms not passed
    EXPECT_EQ(dyes + 1, Count(CR_TEST_MSG_DYE));
    Poll(500);
    EXPECT_EQ(0x10u, m_ctx->GetDeferredSlots()) << "the lowest slot first";
    EXPECT_EQ(dyes + 2, Count(CR_TEST_MSG_DYE));
    EXPECT_EQ(3u, m_server.Last(CR_TEST_MSG_DYE).U32(4)) << "context slot 2 is item slot 3";
    Poll(600);                              // still in flight: nothing
    EXPECT_EQ(dyes + 2, Count(CR_TEST_MSG_DYE));
    ItemLeft();
    Poll(600);
    EXPECT_EQ(0u, m_ctx->GetDeferredSlots());
    EXPECT_EQ(dyes + 3, Count(CR_TEST_MSG_DYE));
    EXPECT_EQ(5u, m_server.Last(CR_TEST_MSG_DYE).U32(4));
    ItemLeft();
    m_ctx->SetNameValid(true);
    EXPECT_TRUE(m_ctx->IsReady());

    delete m_ctx;
    m_ctx = nullptr;
    Make(true);                             // PvP, no items
    m_ctx->SetSlotColor(3, m_ctx->GetSlotColor(3) == a ? b : a);
    EXPECT_EQ(0u, m_ctx->GetDeferredSlots());
    EXPECT_FALSE(m_ctx->IsNetRequestPending());
    EXPECT_FALSE(m_ctx->IsSlotBusy(3));
}

// A chapter change keeps a profession of chapter 1 or of the new chapter
// and otherwise falls back to 1 (no profession is of chapter 1: the
// professions of every chapter fall back too); chapter 0 drops a pending
// profession.  The slot table of the item client's equipment slots.
TEST_F(QvUiCrContext, ChapterChangeAndSlotTables) {
    Make();
    m_ctx->SetChapter(3);
    Answered();
    m_now += 100;
    Step(0);
    m_ctx->SetProfession(9);                // chapter 3's own
    Answered();
    ASSERT_EQ(9u, m_ctx->GetProfession());
    const struct {
        unsigned chapter, expected;
    } cases[] = {{3, 9}, {2, 1}};
    for (const auto& k : cases) {
        m_ctx->SetChapter(k.chapter);
        EXPECT_EQ(k.expected, ProfessionRequests().back()) << k.chapter;
        Answered();
        EXPECT_EQ(k.chapter - 1, m_ctx->GetChapterIndex());
        EXPECT_EQ(k.chapter - 1, (unsigned)m_ctx->GetAppearanceProperty(CHAR_SLOT_RACE));
    }
    EXPECT_EQ(0u, ConstCharGetProfessionChapter(2));
    m_now += 100;
    Step(0);
    m_ctx->SetProfession(2);
    Answered();
    m_ctx->SetChapter(1);
    EXPECT_EQ(1u, ProfessionRequests().back()) << "a profession of every chapter falls back as written";
    m_ctx->SetChapter(0);                   // while in flight
    EXPECT_EQ((uint32_t)CHAR_CREATE_PROFESSION_NONE, m_ctx->GetPendingProfession());
    Answered();

    const unsigned itemSlots[EQUIPMENT_SLOTS] = {4, 2, 3, 6, 5, 0, 1, 9, 9};
    for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
        EXPECT_EQ(itemSlots[slot], CharCreateContext::GetItemEquipSlot(slot)) << slot;
    EXPECT_EQ(0u, CharCreateContext::GetSlotItem(7));
}

// Choices to stored values: the choice itself in the first chapter and for
// other properties; faces of later chapters count on past the earlier
// chapters' faces; hair and skin go through the character tables.
TEST(QvUiCrAppearanceValue, ChoicesMapByChapter) {
    const unsigned p = 1, s = 1;
    const unsigned faces0 = ConstCharGetAppearanceCount(CHAR_SLOT_FACE, 0, p, s);
    const unsigned faces1 = ConstCharGetAppearanceCount(CHAR_SLOT_FACE, 1, p, s);
    const struct {
        unsigned property, choice, race, expected;
    } cases[] = {
        {CHAR_SLOT_FACE, 2, 0, 2},
        {CHAR_SLOT_FACE, 2, 1, 2 + faces0},
        {CHAR_SLOT_FACE, 2, 2, 2 + faces0 + faces1},
        {CHAR_SLOT_HAIR_STYLE, 1, 0, 1},
        {CHAR_SLOT_HAIR_STYLE, 1, 2, ConstCharMapHairStyle(1, 2, p, s)},
        {CHAR_SLOT_HAIR_COLOR, 1, 1, ConstCharMapHairColor(1, 1, p)},
        {CHAR_SLOT_SKIN_COLOR, 1, 2, ConstCharMapSkinColor(1, 2, p)},
        {CHAR_SLOT_HEIGHT, 5, 2, 5},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.expected, CrAppearanceChoiceToValue(k.property, k.choice, k.race, s, p))
            << k.property << " " << k.race;
}

}  // namespace
