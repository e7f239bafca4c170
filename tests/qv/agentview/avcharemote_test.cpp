// Character emotes and dances: an emote only over animations of priority
// 0x20 or less, a looped emote repeated with 0x18 that does not restart,
// dance partners in the sorted registry (kept with 0x8, replaced without,
// gone when the dance ends), the props of classes 9 and 10 and the
// profession weapons, and the gesture table of action kind 6.
#include <math.h>

#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avghost.h"
#include "tests/qv/agentview/avcharmodeltest.h"
#include "support/testsupport.h"

namespace {

const uint32_t AV_EMOTE_DANCE = 0x43394F1Du;
const uint32_t AV_EMOTE_PLAIN_DANCE = 0x31939CBBu;

class QvAvCharEmote : public QvAvCharModelTest {
protected:
    // A character of a class word with a primary profession.
    IAgentView::CCharView* Dancer(unsigned agentId, unsigned classWord, unsigned profession) {
        IAgentView::CCharView* view = AddView(agentId, agentId, 0, classWord);
        view->m_dataVisible.professions[0] = (uint8_t)profession;
        return view;
    }
    static void Emote(IAgentView::CCharView* view, uint32_t sequence, uint32_t flags, uint32_t variant = 1) {
        IAgentView::ActionChar* a = view->QueueAction(5);
        a->payload[0] = sequence;
        a->payload[1] = flags;
        a->payload[2] = variant;
        view->Update(0.01f);
    }
};

}  // namespace

TEST_F(QvAvCharEmote, OnlyOverLowPriorityAnimations) {
    IAgentView::CCharView* view = Dancer(3, 1, 1);
    ASSERT_LE(CharAnimPriority(2), 0x20u);
    ASSERT_GT(CharAnimPriority(41), 0x20u);
    PlayAnimationById(view, 41);        // attacking
    Emote(view, AV_MODEL_EMOTE, 0);
    EXPECT_EQ(41u, view->m_animation);
    EXPECT_TRUE(view->m_actionQueue.IsEmpty());
    PlayAnimationById(view, 2);
    Emote(view, AV_MODEL_EMOTE, 0, 2);
    EXPECT_EQ(12u, view->m_animation);
    EXPECT_EQ(AV_MODEL_EMOTE, view->m_seqId);
    EXPECT_EQ(1u, view->m_seqIndex);    // the second of the two variants
    // A sequence the model lacks plays the animation choice instead.
    Emote(view, 0x30009999u, 0);
    EXPECT_NE(12u, view->m_animation);
    EXPECT_TRUE(view->m_actionQueue.IsEmpty());
}

TEST_F(QvAvCharEmote, ARepeatedLoopWith0x18DoesNotRestart) {
    IAgentView::CCharView* view = Dancer(3, 1, 1);
    const uint32_t started = CHAR_VIEW_FLAG_SEQ_SCHEDULE | CHAR_VIEW_FLAG_SEQ_STARTED;
    Emote(view, AV_MODEL_EMOTE, 0x10);
    EXPECT_EQ(13u, view->m_animation);
    view->m_charFlags &= ~started;      // as the model collection leaves it
    Emote(view, AV_MODEL_EMOTE, 0x18);
    EXPECT_EQ(0u, view->m_charFlags & started);
    Emote(view, AV_MODEL_EMOTE, 0x10);  // without 0x8: restarted
    EXPECT_TRUE(view->m_charFlags & CHAR_VIEW_FLAG_SEQ_SCHEDULE);
    EXPECT_EQ(13u, view->m_animation);
}

TEST_F(QvAvCharEmote, DancePartnersInTheRegistry) {
    Put(193187, Keyed(0));              // class 7 without slot 6
    Put(193193, Keyed(0));              // class 8
    IAgentView::CCharView* seven = Dancer(9, 7, 7);
    Emote(seven, AV_EMOTE_DANCE, 0x2);
    ViewGhost* partner = CharViewFindDanceGhost(9);
    ASSERT_NE(nullptr, partner);
    EXPECT_TRUE(seven->m_charFlags & CHAR_VIEW_FLAG_DANCE_GHOST);
    EXPECT_EQ(AV_EMOTE_DANCE, seven->m_seqId);
    EXPECT_EQ(1u, CharViewDanceCount());
    // Flag 0x8 keeps the partner; a dance without it makes a new one.
    Emote(seven, AV_EMOTE_DANCE, 0x2 | 0x8);
    EXPECT_EQ(partner, CharViewFindDanceGhost(9));
    EXPECT_EQ(1u, CharViewDanceCount());
    Emote(seven, AV_EMOTE_DANCE, 0x2);
    EXPECT_NE(nullptr, CharViewFindDanceGhost(9));
    EXPECT_NE(partner, CharViewFindDanceGhost(9));
    EXPECT_EQ(1u, CharViewDanceCount());
    // A second dancer of a lower agent id sorts before it.
    IAgentView::CCharView* eight = Dancer(4, 8, 8);
    Emote(eight, AV_EMOTE_DANCE, 0x2);
    EXPECT_EQ(2u, CharViewDanceCount());
    EXPECT_NE(nullptr, CharViewFindDanceGhost(4));
    EXPECT_NE(nullptr, CharViewFindDanceGhost(9));
    // Without a partner class the dance is the plain one.
    IAgentView::CCharView* one = Dancer(12, 1, 7);
    Emote(one, AV_EMOTE_DANCE, 0x2);
    EXPECT_EQ(nullptr, CharViewFindDanceGhost(12));
    EXPECT_EQ(AV_EMOTE_PLAIN_DANCE, one->m_seqId);
    // The partner goes when the dance does; the view's end takes the other.
    const unsigned ghosts = AvGhostCount();
    PlayAnimationById(seven, 2);
    seven->Update(0.01f);
    EXPECT_EQ(nullptr, CharViewFindDanceGhost(9));
    EXPECT_FALSE(seven->m_charFlags & CHAR_VIEW_FLAG_DANCE_GHOST);
    EXPECT_EQ(ghosts - 1, AvGhostCount());
    ManagerRemoveView(eight);
    EXPECT_EQ(0u, CharViewDanceCount());
}

// Classes 9 and 10 dance with a prop (link kind 1) and keep the dance
// sequence; flag 0x1 links the profession weapon (kind 5, two models).
// Both fade when the emote ends.
TEST_F(QvAvCharEmote, PropsAndProfessionWeapons) {
    Put(272500, Keyed(0));
    Put(175337, Keyed(0));
    IAgentView::CCharView* nine = Dancer(3, 9, 9);
    Emote(nine, AV_EMOTE_DANCE, 0x4);
    EXPECT_EQ(1u, Links(nine, 1));
    EXPECT_TRUE(nine->m_charFlags & CHAR_VIEW_FLAG_SKILL_LINKS);
    EXPECT_EQ(AV_EMOTE_DANCE, nine->m_seqId);
    // With the prop already shown the dance is the plain one.
    Emote(nine, AV_EMOTE_DANCE, 0x4);
    EXPECT_EQ(1u, Links(nine, 1));
    EXPECT_EQ(AV_EMOTE_PLAIN_DANCE, nine->m_seqId);

    IAgentView::CCharView* seven = Dancer(4, 7, 7);
    Emote(seven, AV_MODEL_EMOTE, 0x1);
    const IAgentView::LinkObject* weapon = FirstLink(seven, 5);
    ASSERT_NE(nullptr, weapon);
    EXPECT_NE(nullptr, weapon->models[1]);
    EXPECT_TRUE(seven->m_charFlags & CHAR_VIEW_FLAG_SKILL_LINKS);
    Emote(seven, AV_MODEL_EMOTE, 0x1);  // one at a time
    EXPECT_EQ(1u, Links(seven, 5));

    PlayAnimationById(nine, 2);
    PlayAnimationById(seven, 2);
    nine->Update(0.01f);
    seven->Update(0.01f);
    EXPECT_EQ(0u, Links(nine, 1));
    EXPECT_EQ(0u, Links(seven, 5));
    EXPECT_FALSE(seven->m_charFlags & CHAR_VIEW_FLAG_SKILL_LINKS);
}

TEST_F(QvAvCharEmote, GestureTable) {
    struct {
        unsigned classWord;
        bool slot6;
        uint32_t sequence;
    } cases[] = {
        {1, true, 0x3730E013u},  {1, false, 0x3730E023u}, {2, false, 0x3730E013u}, {3, true, 0x4EF90442u},
        {3, false, 0x51A96BA6u}, {4, true, 0x352AB742u},  {5, true, 0x4FA342D5u},  {5, false, 0x352AB742u},
        {6, true, 0x51A96BB6u},  {7, true, 0x3730E015u},  {7, false, 0x352AB742u}, {8, false, 0x3730E015u},
        {9, true, 0xD18C4B39u},  {9, false, 0xD18C4B3Au}, {10, false, 0xD559E6F2u}, {0, true, 0x3730E023u},
        {11, false, 0x3730E023u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sequence, CharViewGestureSequence(c.classWord, c.slot6)) << c.classWord << " " << c.slot6;

    // Through action kind 6: class 3 without slot 6 plays its gesture, then
    // the ghost of a count of 1.
    Put(352171, Keyed(0));
    IAgentView::CCharView* view = Dancer(3, 3, 3);
    const unsigned ghosts = AvGhostCount();
    IAgentView::ActionChar* a = view->QueueAction(6);
    a->payload[1] = 1;
    view->Update(0.01f);
    EXPECT_EQ(12u, view->m_animation);
    EXPECT_EQ(0x51A96BA6u, view->m_seqId);
    EXPECT_EQ(ghosts + 1, AvGhostCount());
    EXPECT_TRUE(view->m_actionQueue.IsEmpty());
}
