// Sky: the selection list (see envsky.h); the dome's calls are interims.
#include "engine/map/environment/envsky.h"
#include "engine/map/services/msinterim.h"

void EnvSkyAddWeight(EnvSky* sky, uint32_t key, float weight) {
    for (EnvSelection& s : sky->m_selectArray)
        if (s.key == key) {
            s.weight += weight;
            return;
        }
    sky->m_selectArray.Add({key, weight});
}

void EnvSkyNormalise(EnvSky* sky, float total) {
    const float scale = 1.0f / total;
    for (EnvSelection& s : sky->m_selectArray)
        s.weight *= scale;
}

void EnvSkyInvalidate(EnvSky* sky) {
    sky->signature = -2;
}

void EnvSkyInit(EnvSky*, Environment*, float) {
    MS_NOT_BUILT("EnvSkyInit");
}

void EnvSkyUpdate(EnvSky*, float, Environment*, const EnvSettings*) {
    MS_NOT_BUILT("EnvSkyUpdate");
}

void EnvSkyRender(EnvSky*, const EnvSettings*, TArray<HGrModel>*) {
    MS_NOT_BUILT("EnvSkyRender");
}

void EnvSkyCacheTexture(EnvSky*, const wchar_t*) {
    MS_NOT_BUILT("EnvSkyCacheTexture");
}

void EnvSkyDestroy(EnvSky*) {}
