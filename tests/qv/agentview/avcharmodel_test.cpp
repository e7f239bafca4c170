// Character models and attachments on the real device: the keys linked
// models sit at, one link per kind and key with option 0x1, an aura that
// fades until its particles are gone, ghosts waiting for their files, the
// composite resolution rule, the weapons of forms (and the off-hand bit
// that must not take them away), transformations, NPC markers, the glow's
// colour, the voice with its lip sync, the item views dropping from a
// character, the name label with its colours, the attach flags and the
// team tint.
#include <math.h>

#include "base/rtl/file.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlquery.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avghost.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avtrigger.h"
#include "qv/agentview/avsound.h"
#include "qv/composite/composite.h"
#include "qv/const/constfx.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "support/testsupport.h"
#include "tests/qv/agentview/avcharmodeltest.h"

namespace {

class QvAvCharModel : public QvAvCharModelTest {};

std::wstring AvModelPath(unsigned fileId) {
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    return path;
}

}  // namespace

TEST_F(QvAvCharModel, LinkKeysAndOneLinkPerKindAndKey) {
    IAgentView::CCharView* view = AddView(3);
    Put(0x7A00, Keyed(AV_MODEL_KEY_OWN));
    Put(0x7A01, Keyed(0x6666));         // a key the body lacks
    Put(0x7A02, Keyed(0));
    HModel own = Create(Keyed(AV_MODEL_KEY_OWN));
    HModel foreign = Create(Keyed(0x6666));
    HModel keyless = Create(Keyed(0));
    struct {
        unsigned kind;
        HModel model;
        unsigned index;
        uint32_t key;
    } keys[] = {
        {0, nullptr, 0, AV_MODEL_KEY_LEFT},   {9, nullptr, 0, AV_MODEL_KEY_LEFT},
        {2, nullptr, 0, AV_MODEL_KEY_MISSION}, {3, nullptr, 0, AV_MODEL_KEY_DEFAULT},
        {4, nullptr, 0, AV_MODEL_KEY_RIGHT},  {4, nullptr, 1, AV_MODEL_KEY_LEFT},
        {7, nullptr, 1, AV_MODEL_KEY_LEFT},   {8, nullptr, 0, AV_MODEL_KEY_RIGHT},
        {10, nullptr, 0, AV_MODEL_KEY_OFF_FORM}, {1, own, 0, AV_MODEL_KEY_OWN},
        {6, foreign, 0, AV_MODEL_KEY_DEFAULT}, {1, keyless, 0, AV_MODEL_KEY_DEFAULT},
    };
    for (const auto& k : keys)
        EXPECT_EQ(k.key, view->LinkObjectKey(k.kind, k.model, k.index)) << k.kind << " " << k.index;
    HandleClose(own);
    HandleClose(foreign);
    HandleClose(keyless);

    // Option 0x1 twice keeps one; without it every attach adds one; another
    // key is another link.  Kinds 4, 5 and 7 carry two models.
    const std::wstring file = AvModelPath(0x7A00);
    view->AttachLinkObject(1, 5, file.c_str(), 1.0f, 0x1);
    view->AttachLinkObject(1, 5, file.c_str(), 1.0f, 0x1);
    EXPECT_EQ(1u, Links(view, 1));
    view->AttachLinkObject(1, 6, file.c_str(), 1.0f, 0x1);
    view->AttachLinkObject(1, 6, file.c_str(), 1.0f, 0);
    EXPECT_EQ(3u, Links(view, 1));
    view->AttachLinkObject(5, 0, file.c_str(), 1.0f, 3);
    const IAgentView::LinkObject* pair = FirstLink(view, 5);
    ASSERT_NE(nullptr, pair);
    EXPECT_NE(nullptr, pair->models[0]);
    EXPECT_NE(nullptr, pair->models[1]);
    EXPECT_EQ(nullptr, FirstLink(view, 1)->models[1]);

    // A file still loading is attached only with option 0x2; a dead view
    // attaches nothing (and the layer's end frees the links it has).
    AvModelHold() = true;
    Put(0x7A03, Keyed(AV_MODEL_KEY_OWN));
    const std::wstring loading = AvModelPath(0x7A03);
    view->AttachLinkObject(6, 0, loading.c_str(), 1.0f, 0);
    EXPECT_EQ(0u, Links(view, 6));
    view->AttachLinkObject(6, 0, loading.c_str(), 1.0f, 0x2);
    EXPECT_EQ(1u, Links(view, 6));
    AvModelHold() = false;
    view->m_charFlags |= CHAR_VIEW_FLAG_DEAD;
    view->AttachLinkObject(8, 0, file.c_str(), 1.0f, 3);
    EXPECT_EQ(0u, Links(view, 8));
}

// Effect 0 turns an aura on and off: with particles still alive the link
// stays, fading, until trigger 21 fires after the longest particle time;
// without particles it goes at once.
TEST_F(QvAvCharModel, AuraFadesUntilItsParticlesAreGone) {
    IAgentView::CCharView* view = AddView(3);
    Put(0x88003, Smoking(2.0f));        // aura 3
    Put(0x88004, Keyed(0));             // aura 4: no particles
    auto aura = [&](unsigned id, unsigned on) {
        IAgentView::EffectChar* e = view->QueueEffect(0);
        e->payload[0] = id;
        e->payload[1] = on;
        view->Update(0.01f);
    };
    aura(3, 1);
    aura(4, 1);
    ASSERT_EQ(2u, Links(view, 1));
    TArray<HGrModel> list;
    for (int i = 0; i < 10; ++i) {
        list.Truncate(0);
        ModelDraw(view->Model(), 0.05f, &list, 0);
    }
    aura(4, 0);
    EXPECT_EQ(1u, Links(view, 1));
    aura(3, 0);
    EXPECT_EQ(1u, Links(view, 1, true));
    ASSERT_NE(nullptr, view->FindPendingTrigger(TRIGGER_TYPE_LINK_FADE_END));
    const float left = view->FindPendingTrigger(TRIGGER_TYPE_LINK_FADE_END)->FireTime() - (float)AvTriggerGetClock();
    EXPECT_GT(left, 1.4f);
    EXPECT_LE(left, 2.0f);
    // Turning it off again while it fades changes nothing.
    aura(3, 0);
    EXPECT_EQ(1u, Links(view, 1, true));
    AvTriggerUpdate(left - 0.1f);
    EXPECT_EQ(1u, Links(view, 1, true));
    AvTriggerUpdate(0.2f);
    EXPECT_EQ(0u, view->m_linkObjects.Count());
    EXPECT_EQ(nullptr, view->FindPendingTrigger(TRIGGER_TYPE_LINK_FADE_END));
}

// A ghost whose file is still loading waits in the pending list and is
// tried again every frame until its preload succeeds; one of a view that
// goes is freed with it.
TEST_F(QvAvCharModel, PendingGhostsWaitForTheirFiles) {
    IAgentView::CCharView* view = AddView(3);
    IAgentView::CCharView* other = AddView(4);
    AvModelHold() = true;
    Put(0x7B00, Keyed(0));
    Put(0x7B01, Keyed(0));
    view->PlayViewGhost(0x7B00, 0);
    other->PlayViewGhost(0x7B01, 0);
    EXPECT_EQ(2u, CharViewPendingGhostCount());
    const unsigned before = AvGhostCount();
    for (int i = 0; i < 3; ++i) {
        AgentViewUpdate(0.05f);
        EXPECT_EQ(2u, CharViewPendingGhostCount());
        EXPECT_EQ(before, AvGhostCount());
    }
    ManagerRemoveView(other);
    EXPECT_EQ(1u, CharViewPendingGhostCount());
    AvModelHold() = false;
    AgentViewUpdate(0.05f);
    EXPECT_EQ(0u, CharViewPendingGhostCount());
    EXPECT_EQ(before + 1, AvGhostCount());
    // A file ready at once makes its ghost at once.
    view->PlayViewGhost(0x7B00, 0);
    EXPECT_EQ(0u, CharViewPendingGhostCount());
    EXPECT_EQ(before + 2, AvGhostCount());
}

// Half resolution for characters other than the controlled one outside
// game maps, unless the preference asks for full-resolution players.
TEST_F(QvAvCharModel, CompositeResolution) {
    struct {
        uint32_t mapKind;
        bool pref, controlled;
        unsigned resolution;
    } cases[] = {
        {MISSION_MAP_OUTPOST, false, false, 1}, {MISSION_MAP_OUTPOST, true, false, 0},
        {MISSION_MAP_OUTPOST, false, true, 0},  {MISSION_MAP_GAME, false, false, 0},
        {2, false, false, 1},
    };
    for (const auto& c : cases) {
        MissionCliGetContext()->mapKind = c.mapKind;
        AvMapShutdown();
        AvMapInitialize();
        PrefSetFlag(PREF_FLAG_PLAYER_RESOLUTION, c.pref);
        EXPECT_EQ(c.resolution, CharViewCompositeResolution(c.controlled))
            << c.mapKind << " " << c.pref << " " << c.controlled;
    }
    PrefSetFlag(PREF_FLAG_PLAYER_RESOLUTION, false);
}

// The held items' stance and weapon sound class by the main item's type;
// an off-hand shield makes stance 1 unless the main type is 22 or 36; an
// item the item client does not know is logged and held as none.
TEST_F(QvAvCharModel, StancesOfTheHeldItems) {
    const uint32_t ARGB_C = (598u << 20) | 1;
    const uint32_t MODIFIER_B = (587u << 20) | (3u << 8);
    struct {
        uint32_t id, type;
        std::vector<uint32_t> codes;
    } items[] = {
        {2, 2, {}},   {5, 5, {}},   {6, 6, {ARGB_C}}, {106, 6, {}},  {15, 15, {}},         {22, 22, {MODIFIER_B}},
        {26, 26, {}}, {27, 27, {}}, {28, 28, {}},     {42, 42, {}},  {32, 32, {}},         {35, 35, {}},
        {36, 36, {}}, {24, 24, {}}, {1, 1, {}},
    };
    for (const auto& item : items)
        Item(item.id, item.type, item.codes);
    IAgentView::CCharView* view = AddView(3);
    EXPECT_EQ(0u, view->m_weaponSet);       // without items
    EXPECT_EQ(0u, view->m_weaponSoundClass);
    EXPECT_EQ((unsigned)CHAR_ITEM_TYPE_NONE, view->m_mainItemType);
    EXPECT_EQ((unsigned)CHAR_ITEM_TYPE_NONE, view->m_offItemType);
    struct {
        unsigned main, off;
        unsigned stance, soundClass;
    } cases[] = {
        {2, 0, 2, 2},    {5, 0, 4, 1},    {6, 0, 3, 0},     {106, 0, 6, 0},   {15, 0, 3, 3},
        {22, 0, 7, AvSoundMaterialOfType(3)}, {26, 0, 8, AvSoundMaterialOfType(14)},
        {27, 0, 2, 7},   {28, 0, 5, 0},   {42, 0, 5, 0},    {32, 0, 9, 4},    {35, 0, 10, 5},
        {36, 0, 11, 6},  {1, 0, 0, 0},    {24, 0, 0, 0},    {0, 0, 0, 0},
        {2, 24, 1, 2},   {5, 24, 1, 1},   {0, 24, 1, 0},    {22, 24, 7, AvSoundMaterialOfType(3)},
        {36, 24, 11, 6},
    };
    for (const auto& c : cases) {
        view->SetItems(c.main, c.off);
        EXPECT_EQ(c.stance, view->m_weaponSet) << c.main << " " << c.off;
        EXPECT_EQ(c.soundClass, view->m_weaponSoundClass) << c.main << " " << c.off;
        EXPECT_EQ(c.main, view->m_mainItem);
    }
    TestLogLines log;
    view->SetItems(999, 2);
    EXPECT_TRUE(log.Saw(L"(AgentId=3) equipped unreported item #999"));
    EXPECT_EQ(0u, view->m_mainItem);
    EXPECT_EQ((unsigned)CHAR_ITEM_TYPE_NONE, view->m_mainItemType);
    EXPECT_EQ(2u, view->m_offItemType);
}

// Action kinds 9 and 27 put an item into a hand's slot and take it out, and
// a worn slot's item into its composite slot; an unknown item or kind is
// logged and changes nothing; a form code shows the form's weapons instead
// of the item.
TEST_F(QvAvCharModel, EquipAndUnequipThroughActions) {
    Item(7, 2);
    Item(8, 24);
    IAgentView::CCharView* view = AddView(3);
    auto act = [&](unsigned kind, unsigned hand, unsigned item) {
        IAgentView::ActionChar* a = view->QueueAction(kind);
        a->payload[0] = hand;
        a->payload[1] = item;
        view->Update(0.01f);
    };
    act(9, 0, 7);
    act(9, 1, 8);
    EXPECT_EQ(7u, view->m_mainItem);
    EXPECT_EQ(8u, view->m_offItem);
    EXPECT_EQ(1u, view->m_weaponSet);
    EXPECT_EQ(7u, CompositeGetSlotItem(view->m_composite, 0));
    EXPECT_EQ(8u, CompositeGetSlotItem(view->m_composite, 1));
    {
        TestLogLines log;
        act(9, 0, 99);
        act(9, 9, 7);
        EXPECT_TRUE(log.Saw(L"(AgentId=3) equipped unreported item #99"));
        EXPECT_TRUE(log.Saw(L"in hand 9"));
        EXPECT_EQ(7u, view->m_mainItem);
    }
    // A worn slot's kind (armour, costumes) dresses the composite's slot of
    // that kind; the hands and their stance stay.
    Item(12, 7);
    act(9, 2, 12);
    act(9, 8, 12);
    EXPECT_EQ(12u, CompositeGetSlotItem(view->m_composite, 2));
    EXPECT_EQ(12u, CompositeGetSlotItem(view->m_composite, 8));
    EXPECT_EQ(7u, view->m_mainItem);
    EXPECT_EQ(8u, view->m_offItem);
    EXPECT_EQ(1u, view->m_weaponSet);
    act(27, 8, 0);
    EXPECT_EQ(0u, CompositeGetSlotItem(view->m_composite, 8));
    EXPECT_EQ(12u, CompositeGetSlotItem(view->m_composite, 2));
    EXPECT_EQ(8u, view->m_offItem);
    act(27, 1, 0);
    EXPECT_EQ(0u, view->m_offItem);
    EXPECT_EQ((unsigned)CHAR_ITEM_TYPE_NONE, view->m_offItemType);
    EXPECT_EQ(0u, CompositeGetSlotItem(view->m_composite, 1));
    EXPECT_EQ(2u, view->m_weaponSet);
    act(27, 1, 0);                      // an empty hand: nothing to take
    EXPECT_EQ(7u, CompositeGetSlotItem(view->m_composite, 0));

    view->m_dataVisible.status = 0x00050000;
    act(9, 0, 7);
    EXPECT_EQ(0u, CompositeGetSlotItem(view->m_composite, 0));
    EXPECT_EQ(1u, Links(view, 9));
    EXPECT_EQ(2u, view->m_weaponSet);
}

// The weapons of forms by the form byte and the off-hand bits, with the
// stance they give; the hands' slots empty where a model replaces them.
TEST_F(QvAvCharModel, FormWeapons) {
    Item(7, 2);
    Item(9, 5);
    Item(11, 6);
    struct {
        uint32_t status;
        unsigned main;
        unsigned stance;
        unsigned kind9, kind8, kind10;
        bool kept;          // slot 0 keeps the item
    } cases[] = {
        {0x00010000, 7, 11, 1, 0, 0, false},    // form 1
        {0x00020000, 7, 1, 1, 0, 1, false},     // form 2: a second model at 0x2AE38F
        {0x00030000, 7, 1, 1, 0, 0, false},     // form 3 with a sword
        {0x00030000, 9, 4, 0, 0, 0, true},      // form 3 without: the hands keep their items
        {0x00040000, 7, 9, 1, 1, 0, false},
        {0x00050000, 9, 2, 1, 0, 0, false},
        {0x01000000, 9, 4, 0, 1, 0, true},      // the off-hand model 175885 only
        {0x02000000, 7, 9, 0, 1, 0, true},      // with a sword: stance 9
        {0x02000000, 9, 4, 0, 0, 0, true},
        {0x00010000, 11, 6, 0, 0, 0, true},     // main type 6 shows its items
        {0x00008000, 7, 2, 0, 0, 0, true},      // no form code: the items
    };
    unsigned agent = 10;
    for (const auto& c : cases) {
        IAgentView::CCharView* view = AddView(++agent);
        ASSERT_NE(nullptr, view->m_composite);
        view->SetItems(c.main, 0);
        view->SetViewSlotItem(0, c.main);
        view->m_dataVisible.status = c.status;
        view->ApplyFormWeapons();
        SCOPED_TRACE(testing::Message() << std::hex << c.status << " item " << std::dec << c.main);
        EXPECT_EQ(c.kind9, Links(view, 9));
        EXPECT_EQ(c.kind8, Links(view, 8));
        EXPECT_EQ(c.kind10, Links(view, 10));
        EXPECT_EQ(c.stance, view->m_weaponSet);
        EXPECT_EQ(c.kept ? c.main : 0u, CompositeGetSlotItem(view->m_composite, 0));
    }
    // Without items only form 5 has weapons.
    IAgentView::CCharView* bare = AddView(40);
    bare->m_dataVisible.status = 0x00010000;
    bare->ApplyFormWeapons();
    EXPECT_EQ(0u, Links(bare, 9));
    bare->m_dataVisible.status = 0x00050000;
    bare->ApplyFormWeapons();
    EXPECT_EQ(1u, Links(bare, 9));
    EXPECT_EQ(2u, bare->m_weaponSet);
}

// A status change bringing a form and the off-hand bit together keeps the
// form's weapons: the off-hand bit counts only without a form.
TEST_F(QvAvCharModel, OffHandBitLeavesAFormsWeapons) {
    Item(7, 2);
    IAgentView::CCharView* view = AddView(3);
    view->SetItems(7, 0);
    IAgentView::EffectChar* e = view->QueueEffect(18);
    e->payload[0] = 0x00018000;
    view->Update(0.01f);
    EXPECT_EQ(1u, Links(view, 9));
    EXPECT_EQ(0u, Links(view, 9, true));
    EXPECT_EQ(11u, view->m_weaponSet);
    // The form ends; the off-hand bit alone shows its model for the sword.
    e = view->QueueEffect(18);
    e->payload[0] = 0x00008000;
    view->Update(0.01f);
    const IAgentView::LinkObject* off = FirstLink(view, 9);
    ASSERT_NE(nullptr, off);
    EXPECT_EQ(1u, Links(view, 9));
    EXPECT_EQ(0u, CompositeGetSlotItem(view->m_composite, 0));
}

// A transformation shows another class's composite with the held items in
// its hands, and its end brings the own composite back; a kind the
// character client cannot look up is refused, and an end without a
// transformation keeps the links.
TEST_F(QvAvCharModel, TransformationAndItsEnd) {
    IAgentView::CCharView* view = AddView(3);
    DefineClass(2, 0, 0);
    Put(0x7D00, Keyed(0));
    view->AttachLinkObject(6, 0, AvModelPath(0x7D00).c_str(), 1.0f, 3);
    view->EndTransform();
    EXPECT_EQ(1u, Links(view, 6));

    Item(7, 2);
    Item(8, 24);
    view->SetItems(7, 8);
    HModel own = CompositeGetModel(view->m_composite);
    view->BeginTransform(0x20000002);
    EXPECT_EQ(0x20000002u, view->m_transformKind);
    ASSERT_NE(nullptr, view->m_compositeAlt);
    EXPECT_NE(nullptr, view->m_animSetAlt);
    EXPECT_EQ(0u, Links(view, 6));
    EXPECT_EQ(7u, CompositeGetSlotItem(view->m_compositeAlt, 0));
    EXPECT_EQ(8u, CompositeGetSlotItem(view->m_compositeAlt, 1));
    HModel alt = CompositeGetModel(view->m_compositeAlt);
    EXPECT_EQ(ModelResolve(alt), ModelResolve(view->Model()));
    HandleClose(alt);

    view->EndTransform();
    EXPECT_EQ(0u, view->m_transformKind);
    EXPECT_EQ(nullptr, view->m_compositeAlt);
    EXPECT_EQ(nullptr, view->m_animSetAlt);
    EXPECT_EQ(ModelResolve(own), ModelResolve(view->Model()));
    HandleClose(own);

    // A kind from the server that names no class the character client
    // could look up is refused before anything changes.
    view->AttachLinkObject(6, 0, AvModelPath(0x7D00).c_str(), 1.0f, 3);
    TestLogLines log;
    const HModel before = view->Model();
    view->BeginTransform(0x10000001);
    EXPECT_TRUE(log.Saw(L"kind 0x10000001 is no character class"));
    EXPECT_EQ(0u, view->m_transformKind);
    EXPECT_EQ(before, view->Model());
    EXPECT_EQ(1u, Links(view, 6));
}

// The marker file by the record's flags; another kind replaces it; hiding
// takes it away; a kind past the table is logged.
TEST_F(QvAvCharModel, NpcMarker) {
    struct {
        uint32_t flags;
        unsigned word;
    } cases[] = {{0, 0}, {0x40, 1}, {0x80, 2}, {0xC0, 1}};
    unsigned agent = 20;
    for (const auto& c : cases) {
        ++agent;
        IAgentView::CCharView* view = AddView(agent, agent, c.flags);
        view->ShowNpcMarker(2);
        const IAgentView::LinkObject* marker = FirstLink(view, 3);
        ASSERT_NE(nullptr, marker);
        EXPECT_EQ(2u, marker->key);
        ASSERT_NE(nullptr, marker->models[0]);
        wchar_t name[260];
        ModelGetFileName(marker->models[0], name, 260);
        EXPECT_EQ(AvModelPath(ConstNpcBangGet(2)->fileIds[c.word]), name) << c.flags;
        EXPECT_TRUE(view->m_charFlags & CHAR_VIEW_FLAG_NPC_MARKER);
        view->ShowNpcMarker(5);
        EXPECT_EQ(1u, Links(view, 3));
        EXPECT_EQ(5u, FirstLink(view, 3)->key);
        view->HideNpcMarker();
        EXPECT_EQ(0u, Links(view, 3));
        EXPECT_FALSE(view->m_charFlags & CHAR_VIEW_FLAG_NPC_MARKER);
    }
    IAgentView::CCharView* view = AddView(30);
    TestLogLines log;
    view->ShowNpcMarker(CONST_NPC_BANGS);
    EXPECT_TRUE(log.Saw(L"no marker kind 8"));
    EXPECT_EQ(0u, Links(view, 3));
}

// The glow's colour is the table's 0x00RRGGBB (red bits 16-23), alpha 1;
// a glow past the table is logged and changes nothing.
TEST_F(QvAvCharModel, GlowColour) {
    struct {
        unsigned glow;
        float rgb[3];
    } cases[] = {
        {0, {0.0f, 0x5E / 255.0f, 0x94 / 255.0f}},
        {2, {0xC0 / 255.0f, 0.0f, 0.0f}},
        {6, {0xE9 / 255.0f, 0x87 / 255.0f, 0xA7 / 255.0f}},
    };
    IAgentView::CCharView* view = AddView(3);
    for (const auto& c : cases) {
        view->SetGlow(c.glow);
        EXPECT_EQ(CHAR_VIEW_FLAG_TINT | CHAR_VIEW_FLAG_GLOW,
                  view->m_charFlags & (CHAR_VIEW_FLAG_TINT | CHAR_VIEW_FLAG_GLOW));
        const CModel* model = ModelResolve(view->Model());
        ASSERT_NE(nullptr, model);
        EXPECT_TRUE(memchr(model->m_texEffects, 10, 4));
        float param[4];
        memcpy(param, model->m_texParams[0], sizeof(param));
        EXPECT_FLOAT_EQ(c.rgb[0], param[0]) << c.glow;
        EXPECT_FLOAT_EQ(c.rgb[1], param[1]) << c.glow;
        EXPECT_FLOAT_EQ(c.rgb[2], param[2]) << c.glow;
        EXPECT_FLOAT_EQ(1.0f, param[3]);
    }
    IAgentView::CCharView* plain = AddView(4);
    TestLogLines log;
    plain->SetGlow(CONST_GLOWS);
    EXPECT_TRUE(log.Saw(L"no glow 11"));
    EXPECT_FALSE(plain->m_charFlags & CHAR_VIEW_FLAG_GLOW);
}

// The voice drops the no-handle flag and is positioned at the character;
// flag 0x10000 makes it the lip-sync sound (a handle of the view's own).
TEST_F(QvAvCharModel, VoiceAndLipSync) {
    IAgentView::CCharView* view = AddView(3);
    const std::wstring file = AvModelPath(0x7E00);
    view->PlayCharSound(file.c_str(), 4 | 0x40 | 0x10000);
    ASSERT_NE(nullptr, view->m_voiceSound);
    const SoundRequest* request = SoundGetRequest(view->m_voiceSound);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(file, request->file);
    EXPECT_EQ(4u | 0x10000u, request->flags & ~(unsigned)(SND_FLAG_3D | SND_FLAG_DISTANCE));
    ASSERT_NE(nullptr, view->m_lipSyncSound);
    EXPECT_NE(view->m_voiceSound, view->m_lipSyncSound);
    view->StopLipSync();
    EXPECT_EQ(nullptr, view->m_lipSyncSound);
    EXPECT_NE(nullptr, view->m_voiceSound);
}

// Item views announced as dropping from a character are released with it,
// each pair once; others' stay.
TEST_F(QvAvCharModel, ItemViewsDroppingFromACharacter) {
    IAgentView::CCharView* view = AddView(3);
    IAgentView::CCharView::RegisterItemView(50, 3);
    IAgentView::CCharView::RegisterItemView(51, 4);
    IAgentView::CCharView::RegisterItemView(52, 3);
    EXPECT_EQ(2u, CharViewRegisteredItemViews(3));
    EXPECT_EQ(3u, CharViewRegisteredItemViews(0));
    view->ReleaseItemViews();
    EXPECT_EQ(0u, CharViewRegisteredItemViews(3));
    EXPECT_EQ(1u, CharViewRegisteredItemViews(4));
}

// The name label: a player of a known guild shows text 2067 with the name
// and the guild's tag, in outposts 2068 for the own guild and 32577 for a
// guild of the alliance above kind 1; a dead non-player shows 2027.  Name
// colours by allegiance and death, and for players in outposts.
TEST_F(QvAvCharModel, NamesAndColours) {
    GuildRecordIn in = {};
    in.tag = L"TAG";
    in.name = L"Guild";
    for (unsigned g = 3; g <= 5; ++g) {
        memset(in.key, (int)g, sizeof(in.key));
        ASSERT_TRUE(GuildCliStoreGuild(g, in, false));
    }
    uint8_t key[16];
    memset(key, 3, sizeof(key));
    ASSERT_TRUE(GuildCliSetOwnGuild(3, key, 5));
    memset(key, 4, sizeof(key));
    ASSERT_TRUE(GuildCliAllianceAdd(4, key, 2, 0));
    memset(key, 5, sizeof(key));
    ASSERT_TRUE(GuildCliAllianceAdd(5, key, 1, 0));

    CharCliPrepareAgentView(7);
    ASSERT_NE(nullptr, CharCliGetPlayerData(9));    // the player's entry
    IAgentView::CCharView* player = new IAgentView::CCharView(7, 0x30000009u, 1, 9);
    ASSERT_TRUE(ManagerRegisterView(player));
    ASSERT_NE(nullptr, player->m_data);
    const std::wstring name = CharCliGetAgentName(7);
    struct {
        uint32_t mapKind;
        unsigned guild;
        unsigned textId;        // 0: the name alone
    } cases[] = {
        {MISSION_MAP_GAME, 3, 2067}, {MISSION_MAP_OUTPOST, 3, 2068}, {MISSION_MAP_OUTPOST, 4, 32577},
        {MISSION_MAP_OUTPOST, 5, 2067}, {MISSION_MAP_OUTPOST, 6, 0}, {MISSION_MAP_OUTPOST, 0, 0},
    };
    for (const auto& c : cases) {
        MissionCliGetContext()->mapKind = c.mapKind;
        AvMapShutdown();
        AvMapInitialize();
        player->m_data->guild = (uint16_t)c.guild;
        const std::wstring shown = player->GetDisplayName();
        const std::wstring expected =
            c.textId ? TextEncodeIdArgs(c.textId, (unsigned)TEXT_PARAM_CODED1, name.c_str(),
                                        (unsigned)TEXT_PARAM_STR1 + 1, L"TAG", 0u)
                     : name;
        EXPECT_EQ(expected, shown) << c.mapKind << " guild " << c.guild;
    }

    MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
    AvMapShutdown();
    AvMapInitialize();
    IAgentView::CCharView* monster = AddView(8);
    const std::wstring monsterName = CharCliGetAgentName(8);
    EXPECT_EQ(monsterName, monster->GetDisplayName());
    struct {
        unsigned allegiance;
        bool dead;
        uint32_t color;
    } colours[] = {
        {3, false, 0xFFFF0000u}, {6, false, 0xFFA0FF00u}, {1, false, 0xFF00FF00u}, {3, true, 0xFFA0A0A0u},
    };
    for (const auto& c : colours) {
        monster->m_allegiance = (uint8_t)c.allegiance;
        monster->m_charFlags = c.dead ? (monster->m_charFlags | CHAR_VIEW_FLAG_DEAD)
                                      : (monster->m_charFlags & ~CHAR_VIEW_FLAG_DEAD);
        EXPECT_EQ(c.color, monster->GetNameColor(false)) << c.allegiance << " " << c.dead;
    }
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(2027, (unsigned)TEXT_PARAM_CODED1, monsterName.c_str(), 0u)),
              monster->GetDisplayName());
    // Players in outposts: the own character, and others by their entry.
    MissionCliGetContext()->mapKind = MISSION_MAP_OUTPOST;
    AvMapShutdown();
    AvMapInitialize();
    EXPECT_EQ(0xFF9BBEFFu, player->GetNameColor(false));
    player->m_charFlags |= CHAR_VIEW_FLAG_CONTROLLED;
    EXPECT_EQ(0xFF40FF40u, player->GetNameColor(false));
    // A player the server never described has no entry: the plain colour.
    player->m_charFlags &= ~CHAR_VIEW_FLAG_CONTROLLED;
    const auto described = player->m_playerId;
    player->m_playerId = 5000;
    EXPECT_EQ(0xFF9BBEFFu, player->GetNameColor(false));
    player->m_playerId = described;
    GuildCliReset();
}

// The attach flags of a non-player come from its model's data flags: each
// material bit maps to its sound bit, 0x4000 adds 0x200, and nothing at all
// reads as 8.
TEST_F(QvAvCharModel, AttachFlagsOfAModel) {
    IAgentView::CCharView* view = AddView(3);
    struct {
        uint32_t dataFlags, result;
    } cases[] = {
        {0, 0x8},       {0x1, 0x1},      {0x800, 0x2},       {0x400, 0x4},          {0x2000, 0x10},
        {0x10, 0x20},   {0x8, 0x40},     {0x80 | 0x100, 0x180}, {0x4000, 0x200},    {0x4000 | 0x1, 0x201},
        {0x2, 0x8},
    };
    for (const auto& c : cases) {
        TestMdlFile f = Drawable();
        f.geometry.classFlags = c.dataFlags;
        HModel model = Create(f);
        ASSERT_EQ(c.dataFlags, ModelGetDataFlags(model));
        view->SetModel(model);
        HandleClose(model);
        EXPECT_EQ(c.result, view->AttachFlags(3)) << std::hex << c.dataFlags;
    }
}

// Outside missions with team colours a non-player is not tinted; the tint
// refresh leaves a glow's effect alone; the switch sets and clears 0x1000.
// (The constant missions carry no team-colour flag to tint with.)
TEST_F(QvAvCharModel, TintRefreshAndTheGlow) {
    IAgentView::CCharView* view = AddView(3);
    view->SetViewFlags(AV_FLAG_PICKABLE, true);
    ASSERT_NE(nullptr, view->m_data);
    const CModel* model = ModelResolve(view->Model());
    ASSERT_NE(nullptr, model);
    view->m_data->teamColor = 2;
    view->ApplyTint();
    EXPECT_FALSE(view->m_charFlags & CHAR_VIEW_FLAG_TINT);
    EXPECT_FALSE(memchr(model->m_texEffects, 10, 4));
    view->SetGlow(1);
    view->ApplyTint();
    EXPECT_TRUE(memchr(model->m_texEffects, 10, 4));
    EXPECT_TRUE(view->m_charFlags & CHAR_VIEW_FLAG_TINT);
    view->SetTeamTintEnabled(false);
    EXPECT_TRUE(view->m_charFlags & CHAR_VIEW_FLAG_NO_TEAM_TINT);
    EXPECT_TRUE(memchr(model->m_texEffects, 10, 4));
    view->SetTeamTintEnabled(true);
    EXPECT_FALSE(view->m_charFlags & CHAR_VIEW_FLAG_NO_TEAM_TINT);
}
