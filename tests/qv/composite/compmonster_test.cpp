// Monster composites of character classes: character agents entered in the
// agent engine with class records of the character client; the class's
// skin is hue-shifted once per class and shared through the monster cache,
// the appearance word's top byte scales the model, the composite ids of a
// class replace the geometry (at most 8, truncation logged only past 8).
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/agent/agent.h"
#include "engine/map/map.h"
#include "engine/model/mdlplace.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/composite/compint.h"
#include "tests/engine/agent/agenttest.h"
#include "tests/engine/gr/grtextest.h"
#include "tests/engine/model/mdltest.h"

namespace {

std::map<uint32_t, std::unique_ptr<CharClientBase>> s_monsterObjects;

void MonsterTestNotify(const AgentNotification*) {}
void MonsterTestFactory(uint32_t agentId, uint32_t, uint32_t, AgentNotifyProc* outProc, void** outUser, float*,
                        uint32_t*) {
    auto it = s_monsterObjects.find(agentId);
    *outProc = it == s_monsterObjects.end() ? nullptr : MonsterTestNotify;
    *outUser = it == s_monsterObjects.end() ? nullptr : it->second.get();
}

class QvCompositeMonster : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        AgentTestRegisterDefs();
        AgentDefRegister(QV_AGENTDEF_CHAR, MonsterTestFactory);
        m_char = CharCliGetContext();
    }
    void TearDown() override {
        CompositeUpdate();
        AgentDestroyAll(true);
        s_monsterObjects.clear();
        MapClose();
        MdlModelTest::TearDown();
    }
    // A monster class: its model and skin files, record word 4 and
    // composite ids.
    void DefineClass(uint32_t index, uint32_t modelFile, uint32_t skinFile, uint32_t flags,
                      std::vector<uint32_t> ids = {}) {
        ::MonsterClass* c = CharCliMonsterClassGrow(m_char, index, "test");
        c->record[0] = modelFile;
        c->record[1] = skinFile;
        c->record[4] = flags;
        c->compositeIds = ids;
    }
    // A character agent of a class with its own appearance word.
    void MonsterAgent(uint32_t agent, uint32_t classId, uint32_t appearance) {
        s_monsterObjects[agent].reset(new CharClientBase(agent, classId));
        AgentCreateParams params = {};
        params.agentId = agent;
        params.agentDef = QV_AGENTDEF_CHAR;
        params.classValue = QV_AGENTDEF_CHAR;
        params.flags = AGENT_FLAG_PATHING;
        params.point = AgentPoint{(float)agent * 10, 0, 0, 0};
        params.facing = AgentVec2{1, 0};
        params.facingCode = 1;
        params.maxSpeed = 100.0f;
        params.moveSpeed = 1.0f;
        params.boundingRadius = 50.0f;
        params.targetPoint = AgentPointInvalid();
        params.segmentPoint = AgentPointInvalid();
        params.segmentStartTime = AgentTimerGetTime(WORLD_SYNC);
        ASSERT_NE(nullptr, AgentCreate(WORLD_SYNC, params));
        params.segmentStartTime = AgentTimerGetTime(WORLD_ASYNC);
        ASSERT_NE(nullptr, AgentCreate(WORLD_ASYNC, params));
        CharCliAgentEntryGrow(m_char, agent, "test")->appearance = appearance;
    }
    CharClientContext* m_char = nullptr;
};

}  // namespace

TEST_F(QvCompositeMonster, SkinShiftedOncePerClassAndScaled) {
    const unsigned MODEL = 0x7E00, SKIN = 0x7E01;
    TestMdlFile body = Drawable();
    body.geometry.slotCodes = 1;     // layer slot 0: the skin
    body.geometry.layered[0].layers[0].slot = 0;
    WriteArchive(MODEL, 2, body.Bytes());
    const std::string skin = GrTestSolidBmp(8, 8, 0xFF804020);
    WriteArchive(SKIN, 0, std::vector<uint8_t>(skin.begin(), skin.end()));
    DefineClass(1, MODEL, SKIN, 0);
    MonsterAgent(40, 0x20000001, 0x32000005);     // 50 %, hue byte 5
    MonsterAgent(41, 0x20000001, 0x03000009);     // 3 %: read as 100 %
    const MathVec3 at = {0, 0, 0};

    HModel model = nullptr;
    float scale = 0;
    HComposite first = CompositeCreateForClass(40, 0x20000001, &at, &model, &scale);
    ASSERT_NE(nullptr, first);
    EXPECT_FLOAT_EQ(0.5f, scale);
    EXPECT_FLOAT_EQ(0.5f, ModelGetScale(model));
    EXPECT_EQ(1u, MonsterCacheCount());
    HandleClose(model);

    TestLogLines log;
    HComposite second = CompositeCreateForClass(41, 0x20000001, &at, &model, &scale);
    EXPECT_TRUE(log.Saw(L"agent 41 has scale 3%; 100% used"));
    EXPECT_FLOAT_EQ(1.0f, scale);
    EXPECT_EQ(1u, MonsterCacheCount());
    HandleClose(model);

    HandleClose(first);
    EXPECT_EQ(1u, MonsterCacheCount());
    HandleClose(second);
    if (!CompositeGetCount()) {
        EXPECT_EQ(0u, MonsterCacheCount());
    }
}

// A model without a skin slot cannot take the hue shift: logged, the
// model kept.  Exactly eight composite ids are no truncation; nine are.
TEST_F(QvCompositeMonster, HueWithoutSkinAndCompositeIds) {
    const unsigned MODEL = 0x7E10;
    WriteArchive(MODEL, 2, Drawable().Bytes());
    DefineClass(2, MODEL, 0, 0);
    MonsterAgent(50, 0x20000002, 0x01000007);
    const MathVec3 at = {0, 0, 0};
    {
        TestLogLines log;
        HComposite c = CompositeCreateForClass(50, 0x20000002, &at, nullptr, nullptr);
        ASSERT_NE(nullptr, c);
        EXPECT_TRUE(log.Saw(L"Monster class 536870914 specifies a hue shift but model does not use"));
        HandleClose(c);
    }

    DefineClass(3, MODEL, 0, 0x4, {0x7E20, 0x7E21, 0x7E22, 0x7E23, 0x7E24, 0x7E25, 0x7E26, 0x7E27});
    MonsterAgent(51, 0x20000003, 0);
    uint32_t ids[9];
    {
        TestLogLines log;
        EXPECT_EQ(8u, CompositeReadCharacterIds(51, ids, 8));
        EXPECT_FALSE(log.Saw(L"truncated"));
    }
    m_char->monsterClasses[3].compositeIds.push_back(0x7E28);
    {
        TestLogLines log;
        EXPECT_EQ(8u, CompositeReadCharacterIds(51, ids, 8));
        EXPECT_TRUE(log.Saw(L"returned more than 8 composite ids"));
    }

    // A class the character client has not described: the empty model.
    TestLogLines log;
    HComposite unknown = CompositeCreateForClass(51, 0x20000009, &at, nullptr, nullptr);
    EXPECT_TRUE(log.Saw(L"class 536870921 of agent 51 is not known"));
    HandleClose(unknown);
    // A class described without a model file: the empty model too.
    DefineClass(4, 0, 0, 0);
    MonsterAgent(52, 0x20000004, 0);
    HComposite modelless = CompositeCreateForClass(52, 0x20000004, &at, nullptr, nullptr);
    EXPECT_TRUE(log.Saw(L"class 536870916 of agent 52 has no model file"));
    HandleClose(modelless);
}
