// Monster models: a character class's model for an agent.  The agent's
// appearance word may shift the hue, contrast and brightness of the class's
// skin; the first model of a class made while the monster cache is empty
// shifts it and leaves the result in the cache, and later models of the
// class start from the cached skin.
#include "qv/composite/compint.h"

#include <unordered_map>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grtex.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlfx.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdltex.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/mission/cli/missioncli.h"

namespace {

enum : unsigned {
    MONSTER_SKIN_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION,
    MONSTER_IDS_MAX = 8,
    RECORD_FLAGS_WORD = 4,
    RECORD_COMPOSITE = 0x4,
    RECORD_ACTION_KEYS = 0x8000,
    MODEL_FLAG_ACTION_KEYS = 0x4,
    MONSTER_ACTION_KEY = 0xD0997AE3,
    MONSTER_GR_PARAM = 1,
    STREAM_STORED = 0,
    STREAM_EXPANDED = 2,
};

// Class id -> the class's skin after its hue shift (the cache's reference).
std::unordered_map<uint32_t, HGrTexture> s_monsterCache;

HModel CreateOverSkeleton(unsigned fileId, const MathVec3* position, unsigned flags, const HGrTexture* blits,
                          unsigned count, const unsigned* ids) {
    wchar_t path[4];
    CompositeFilePath(fileId, path);
    HModel model = ModelCreateFromSkeleton(path, position, flags, blits);
    if (model)
        ModelSetGeometryFileIds(model, count, ids, nullptr);
    return model;
}

HModel CreatePlain(unsigned fileId, const MathVec3* position, unsigned flags, const HGrTexture* blits) {
    wchar_t path[4];
    CompositeFilePath(fileId, path);
    return ModelCreate(path, position, flags, blits);
}

}  // namespace

void CompositeFilePath(unsigned fileId, wchar_t path[4]) {
    ArchiveFileIdToPath(fileId, path);
}

bool CompositeModelFilePresent(unsigned fileId) {
    return ArchiveFileExists(nullptr, fileId, STREAM_STORED) || ArchiveFileExists(nullptr, fileId, STREAM_EXPANDED);
}

void MonsterCacheClear() {
    for (auto& entry : s_monsterCache)
        HandleClose(entry.second);
    s_monsterCache.clear();
}

unsigned MonsterCacheCount() {
    return (unsigned)s_monsterCache.size();
}

HModel CompositeCreateMonsterModel(unsigned fileId, unsigned extraGeometryId, const MathVec3* position) {
    const HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
    HModel model = nullptr;
    if (extraGeometryId)
        model = CreateOverSkeleton(fileId, position, 0, blits, 1, &extraGeometryId);
    if (!model)
        model = CreatePlain(fileId, position, 0, blits);
    if (model)
        ModelSetGrParam(model, MONSTER_GR_PARAM);
    return model;
}

HModel MonsterModelCacheGet(uint32_t agentId, uint32_t classId, const MathVec3* position) {
    const uint32_t word = CharCliGetPlayerAppearance(agentId);
    const bool hueShift = (word & 0xFFFFFF) != 0;
    const uint32_t* cls = CharCliGetCharByClassId(classId);
    if (!cls) {
        // A class the server has not described: the empty failure model.
        LogMsg(LOG_SEVERITY_WARNING, "MonsterModelCacheGet: class %u of agent %u is not known", classId, agentId);
        return ModelCreateBasic(L"", position);
    }
    const unsigned modelFile = cls[0], skinFile = cls[1];
    if (!modelFile) {
        // The server described the class without a model: the same empty
        // model.
        LogMsg(LOG_SEVERITY_WARNING, "MonsterModelCacheGet: class %u of agent %u has no model file", classId, agentId);
        return ModelCreateBasic(L"", position);
    }

    HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
    auto cached = s_monsterCache.find(classId);
    const bool fromCache = cached != s_monsterCache.end();
    if (fromCache) {
        blits[MODEL_TEX_BLITID_SKIN] = (HGrTexture)HandleDuplicate(cached->second);
    } else if (skinFile) {
        wchar_t path[4];
        CompositeFilePath(skinFile, path);
        blits[MODEL_TEX_BLITID_SKIN] = GrTextureCreateFromFile(path, MONSTER_SKIN_FLAGS);
    }

    const uint32_t* record = CharCliGetPlayerCharRecord(agentId);
    const uint32_t flagsWord = record ? record[RECORD_FLAGS_WORD] : 0;
    const unsigned modelFlags =
        (flagsWord & RECORD_ACTION_KEYS) && MissionCliGetMap() == 0 ? (unsigned)MODEL_FLAG_ACTION_KEYS : 0u;
    HModel model = nullptr;
    if (flagsWord & RECORD_COMPOSITE) {
        unsigned ids[MONSTER_IDS_MAX];
        const unsigned count = CompositeReadCharacterIds(agentId, ids, MONSTER_IDS_MAX);
        if (count)
            model = CreateOverSkeleton(modelFile, position, modelFlags, blits, count, ids);
    }
    if (!model)
        model = CreatePlain(modelFile, position, modelFlags, blits);
    if (!model) {
        AssertFail("model", __FILE__, __LINE__);
        if (blits[MODEL_TEX_BLITID_SKIN])
            HandleClose(blits[MODEL_TEX_BLITID_SKIN]);
        return nullptr;
    }
    // The action keys of such classes are chosen by a model sound
    // variable (the model system's form of the keys).
    if (flagsWord & RECORD_ACTION_KEYS)
        ModelSetSoundVariable(model, MONSTER_ACTION_KEY, 1);
    ModelSetGrParam(model, MONSTER_GR_PARAM);
    if (blits[MODEL_TEX_BLITID_SKIN])
        HandleClose(blits[MODEL_TEX_BLITID_SKIN]);

    if (fromCache || (!hueShift && !skinFile))
        return model;

    HGrTexture skin = nullptr, companion = nullptr;
    ModelGetBlitTexture(model, MODEL_TEX_BLITID_SKIN, &skin, &companion);
    if (companion)
        HandleClose(companion);
    if (hueShift) {
        if (!skin) {
            LogMsg(LOG_SEVERITY_WARNING,
                   "Monster class %u specifies a hue shift but model does not use MODEL_TEX_BLITID_SKIN.  FileId=%x.",
                   classId, modelFile);
            return model;
        }
        const float hue = (float)(int8_t)(word & 0xFF) * 0.0628f;
        const float p4 = 1.0f + (float)(int8_t)((word >> 8) & 0xFF) * 0.01f;
        const float p5 = 1.0f + (float)(int8_t)((word >> 16) & 0xFF) * 0.01f;
        GrTextureAdjustColors(skin, 0.0f, 1.0f, hue, p4, p5);
    }
    if (skin)
        s_monsterCache[classId] = skin;
    return model;
}
