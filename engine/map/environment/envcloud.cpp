// Cloud layers: the selection list (see envcloud.h); the layers' calls are
// interims.
#include "engine/map/environment/envcloud.h"
#include "engine/map/services/msinterim.h"

void EnvCloudAddWeight(EnvCloudState* clouds, uint32_t key, float weight) {
    for (EnvSelection& s : clouds->m_selectArray)
        if (s.key == key) {
            s.weight += weight;
            return;
        }
    clouds->m_selectArray.Add({key, weight});
}

void EnvCloudNormalise(EnvCloudState* clouds, float total) {
    const float scale = 1.0f / total;
    for (EnvSelection& s : clouds->m_selectArray)
        s.weight *= scale;
}

void EnvCloudBuildAlphaTextures(EnvCloudState*, ITerrain*) {
    MS_NOT_BUILT("EnvCloudBuildAlphaTextures");
}

void EnvCloudUpdate(EnvCloudState*, float, const MathVec3*) {
    MS_NOT_BUILT("EnvCloudUpdate");
}

void EnvCloudRender(EnvCloudState*, const MathVec3*, TArray<HGrModel>*) {
    MS_NOT_BUILT("EnvCloudRender");
}

void EnvCloudDestroy(EnvCloudState*) {}
