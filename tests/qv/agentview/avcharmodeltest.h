// Character views with models on the real device, for the tests of the
// linked models, items, transformations and emotes: monster classes of the
// character client (record words 0 model file, 4 flags, 5 class word), a
// body model with the attach points the link keys name and the sequences
// the emotes play, model files put into the archive by id, and items of
// the item client sent by the test game server.
#pragma once
#include <gtest/gtest.h>

#include <string.h>

#include "engine/map/map.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlpreload.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/pref/prapi.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/model/mdltest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/support/testgamesrv.h"

enum : uint32_t {
    AV_MODEL_KEY_LEFT = 0x5F19EA9Bu,
    AV_MODEL_KEY_RIGHT = 0x0932B878u,
    AV_MODEL_KEY_DEFAULT = 0x8EBFu,
    AV_MODEL_KEY_MISSION = 0x9A20u,
    AV_MODEL_KEY_OFF_FORM = 0x2AE38Fu,
    AV_MODEL_KEY_OWN = 0x7777u,         // a linked file's own key the body holds
    AV_MODEL_BODY_FILE = 0x7C00u,
    AV_MODEL_EMOTE = 0x30005555u,       // an emote of two variants
};

// Whether a test's model preloads are held back (ModelPreload answers
// false for files read from then on while it is set).
inline bool& AvModelHold() {
    static bool hold;
    return hold;
}

inline bool AvModelHoldProc(HFile) {
    return !AvModelHold();
}

// Item messages the item client has received.
inline unsigned& AvModelItemsSeen() {
    static unsigned seen;
    return seen;
}

inline int AvModelItemHook(const void*, void*) {
    ++AvModelItemsSeen();
    return 1;
}

class QvAvCharModelTest : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        m_events = new EventTestContext;
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        AvTestResetSelection();
        PrefInitialize();
        AvModelHold() = false;
        ModelPreloadSetLoadedProc(AvModelHoldProc);
        AgentViewInitialize();
        ASSERT_TRUE(m_archive.available());
        Put(AV_MODEL_BODY_FILE, Body());
    }
    void TearDown() override {
        AgentViewShutdown();
        delete m_session;
        m_session = nullptr;
        delete m_server;
        m_server = nullptr;
        ItemCliSetRecvHook(nullptr);
        ModelPreloadShutdown();
        ModelPreloadSetLoadedProc(nullptr);
        MapClose();
        delete m_events;
        MdlModelTest::TearDown();
    }

    // The body: the link keys' attach points, the dance sequences, an emote
    // of two variants and the gesture of class 3 without slot 6.
    static TestMdlFile Body() {
        TestMdlFile f = Drawable({AV_MODEL_KEY_LEFT, AV_MODEL_KEY_RIGHT, AV_MODEL_KEY_DEFAULT, AV_MODEL_KEY_MISSION,
                                  AV_MODEL_KEY_OFF_FORM, AV_MODEL_KEY_OWN});
        // In ascending id order, as the model's lookups want them.
        const uint32_t ids[] = {AV_MODEL_EMOTE, AV_MODEL_EMOTE, 0x31939CBBu, 0x43394F1Du, 0x51A96BA6u};
        f.skeleton.sequences.clear();
        int32_t start = 0;
        for (uint32_t id : ids) {
            TestMdlSequence s;
            s.id = id;
            s.start = start;
            s.end = start + 50000;
            start += 50000;
            f.skeleton.sequences.push_back(s);
        }
        return f;
    }
    // A linked model with its own file key.
    static TestMdlFile Keyed(uint32_t key) {
        TestMdlFile f = Drawable();
        f.skeleton.fileKey = key;
        return f;
    }
    // A model with one cloud whose particles live exactly `life` seconds.
    static TestMdlFile Smoking(float life = 2.0f) {
        TestMdlFile f = Drawable();
        TestMdlCloud cloud;
        const float lifetime[2] = {life, life}, mass[2] = {1, 1};
        memcpy(cloud.bytes52, lifetime, sizeof lifetime);
        TestMdlEmitter emitter;
        emitter.f24 = 0.05f;
        memcpy(emitter.params + 44, mass, sizeof mass);
        cloud.emitters.push_back(emitter);
        f.geometry.clouds.push_back(cloud);
        return f;
    }
    void Put(unsigned fileId, const TestMdlFile& f) { ASSERT_TRUE(TestMdlPutArchive(fileId, 2, f.Bytes())); }

    // An item of a type with its modifier codes, defined with its detail
    // (message 357) by the test game server, connected on first use.
    void Item(uint32_t id, uint32_t type, const std::vector<uint32_t>& codes = {}) {
        if (!m_session) {
            m_server = new TestGameServer;
            ItemCliSetRecvHook(AvModelItemHook);
            m_session = new TestGameSession(m_events->Get(), m_server->Port());
            ASSERT_TRUE(m_session->Connect(*m_server));
        }
        TestRecord r(357);
        r.U32(id).U32(0x1234).U32(type).U32(0).U32(0).U32(0).U32(0).U32(0).U32(10);
        r.U32(0).U32(1).Text(64, L"");
        std::vector<uint32_t> room(64, 0);
        for (size_t i = 0; i < codes.size() && i < room.size(); ++i)
            room[i] = codes[i];
        r.U32((uint32_t)codes.size()).Blob(64 * 4, room.data());
        const unsigned seen = AvModelItemsSeen();
        m_server->Send(r);
        ASSERT_TRUE(m_session->RunUntil([&] { return AvModelItemsSeen() > seen; })) << "item " << id;
    }

    // A monster class of the character client showing the body.
    static void DefineClass(unsigned index, uint32_t flags, uint32_t classWord) {
        MonsterClass* c = CharCliMonsterClassGrow(CharCliGetContext(), index, "test");
        c->record[0] = AV_MODEL_BODY_FILE;
        c->record[4] = flags;
        c->record[5] = classWord;
    }
    // A character of a monster class, registered, standing at the origin
    // with the body model (made from disk, so ready at once) and its set.
    IAgentView::CCharView* AddView(unsigned agentId, unsigned classIndex = 1, uint32_t flags = 0,
                                   uint32_t classWord = 0) {
        DefineClass(classIndex, flags, classWord);
        CharCliPrepareAgentView(agentId);
        IAgentView::CCharView* view = new IAgentView::CCharView(agentId, 0x20000000u | classIndex, 3, 0);
        EXPECT_TRUE(ManagerRegisterView(view));
        HModel model = Create(Body());
        EXPECT_TRUE(ModelIsReady(model));
        view->SetModel(model);
        if (view->m_animSet)
            AvAnimCacheRelease(view->m_animSet);
        view->m_animSet = AvAnimCacheGet(model, false);
        HandleClose(model);
        return view;
    }
    static unsigned Links(const IAgentView::CCharView* view, unsigned kind, bool fading = false) {
        unsigned n = 0;
        for (const IAgentView::LinkObject* o = view->m_linkObjects.Head(); o; o = view->m_linkObjects.Next(o))
            if (o->kind == kind && (o->fading != 0) == fading)
                ++n;
        return n;
    }
    static const IAgentView::LinkObject* FirstLink(const IAgentView::CCharView* view, unsigned kind) {
        for (const IAgentView::LinkObject* o = view->m_linkObjects.Head(); o; o = view->m_linkObjects.Next(o))
            if (o->kind == kind)
                return o;
        return nullptr;
    }

    EventTestContext* m_events = nullptr;
    TestGameServer* m_server = nullptr;
    TestGameSession* m_session = nullptr;
};
