// Groundcover zones (the Zones layer, layer 3).
// Interims until the layer is built (see zones.h).
#include "engine/map/zones/zones.h"
#include "engine/map/services/msinterim.h"

IZones* ZonesCreate(const MapParams*, uint32_t) {
    MS_NOT_BUILT("ZonesCreate");
    return nullptr;
}

IZones* ZonesImport(const MapParams*, uint32_t, unsigned, const uint8_t*, const wchar_t*) {
    MS_NOT_BUILT("ZonesImport");
    return nullptr;
}

void ZonesDestroy(IZones*) {}

bool ZonesBloatData(MapBloatState*, uint32_t, unsigned, const uint8_t*, TArray<uint8_t>*) {
    MS_NOT_BUILT("ZonesBloatData");
    return false;
}

void ZonesSetTerrain(IZones*, ITerrain*) {
    MS_NOT_BUILT("ZonesSetTerrain");
}

void ZonesSetEnvironment(IZones*, Environment*) {
    MS_NOT_BUILT("ZonesSetEnvironment");
}

void ZonesUpdate(IZones*, const MathVec3*, const MathVec3*) {
    MS_NOT_BUILT("ZonesUpdate");
}

void ZonesRender(IZones*, unsigned, float, float, uint32_t, TArray<HGrModel>*) {
    MS_NOT_BUILT("ZonesRender");
}

void ZonesSetDetailFactor(float) {
    MS_NOT_BUILT("ZonesSetDetailFactor");
}

void ZonesSetEnabled(IZones*, bool) {
    MS_NOT_BUILT("ZonesSetEnabled");
}
