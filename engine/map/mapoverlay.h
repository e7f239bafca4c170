// Map overlays: textured decals laid onto the ground of the current map (the
// terrain, or a prop's collision surface when the point lies on a prop's
// path plane), round or rectangular, drawn with layers that may pulse,
// throb or spin.  The agent views hold them by handle ("HMapOverlay"); the
// map keeps its overlays in a set inline in the map record and draws every
// visible one in MapRender.  An overlay's ground patch is rebuilt only when
// it moved, changed shape or the camera moved, and kept when the ground
// under it gives the same triangles.
//
// An overlay outlives the set that drew it: when the map goes away (or no
// map is current when it is made) it is left out of every set and lives on,
// undrawn, until its last handle closes.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/map/mapparams.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HMapOverlay__;
typedef HMapOverlay__* HMapOverlay;

class MapOverlay;

struct MapOverlaySet {
    double time = 0.0;                  // seconds drawn
    TArray<MapOverlay*> list{16};       // in creation order
    bool rebuild = false;               // the camera moved: every overlay is laid again
};

enum : unsigned {
    MAP_OVERLAY_PARAMS = 7,
    // Layer flags.
    MAP_OVERLAY_PULSE_ALPHA = 0x1,
    MAP_OVERLAY_CONSTANT_OP = 0x2,
    MAP_OVERLAY_PULSE_SCALE = 0x4,
    MAP_OVERLAY_STAGE_FLAG = 0x8,
    MAP_OVERLAY_SPIN = 0x10,
};

// One layer parameter to set: param < MAP_OVERLAY_PARAMS (0-2 the alpha
// pulse's amplitude, phase, frequency; 3-5 the scale pulse's; 6 the spin
// speed in radians per second).
struct MapOverlayLayerData {
    unsigned layerIndex;
    unsigned param;
    float value;
};

// Advances the overlays by dt and appends the models of the visible ones.
void MapOverlaysRender(MapOverlaySet* set, float dt, TArray<HGrModel>* models);
// Marks every overlay for rebuilding (the camera moved).
void MapOverlaysInvalidate(MapOverlaySet* set);
// Leaves the set's overlays to their handles (see above).
void MapOverlaysDestroy(MapOverlaySet* set);

// A round overlay of radius max(radius, 1); layerFlags may be null.
HMapOverlay MapOverlayCreate(float radius, unsigned layerCount, const HGrTexture* textures,
                             const unsigned* layerFlags);
// A rectangular overlay over rect {x0, y0, x1, y1} about its point (each
// side at least 1).
HMapOverlay MapOverlayCreateRect(const float rect[4], unsigned layerCount, const HGrTexture* textures,
                                 const unsigned* layerFlags);
// The layer's texture with a reference of the caller's.
HGrTexture MapOverlayGetLayer(HMapOverlay overlay, unsigned index);
void MapOverlayHide(HMapOverlay overlay);
void MapOverlayShow(HMapOverlay overlay);
// Colour bytes R, G, B, A in the word's low to high bytes.
void MapOverlaySetColor(HMapOverlay overlay, uint32_t rgba);
// Alpha 0 is not drawn.
void MapOverlaySetAlpha(HMapOverlay overlay, uint8_t alpha);
void MapOverlaySetLayerData(HMapOverlay overlay, unsigned count, const MapOverlayLayerData* records);
// Places the overlay at point (with its further word) turned by rotation
// {sin, cos}.
void MapOverlayUpdate(HMapOverlay overlay, const MapPoint* point, uint32_t word, const MathVec2* rotation);
// Shrinks the texture by scale (0 < scale <= 1).
void MapOverlaySetScale(HMapOverlay overlay, float scale);
void MapOverlaySetRect(HMapOverlay overlay, const float rect[4]);
// Round with this radius (at least 1).
void MapOverlaySetRadius(HMapOverlay overlay, float radius);
void MapOverlaySetLayer(HMapOverlay overlay, unsigned layerIndex, HGrTexture texture);

// For tests: the overlay's model (null while it has none) and colour word
// as given to the model (ARGB).
HGrModel MapOverlayGetModel(HMapOverlay overlay);
uint32_t MapOverlayGetModelColor(HMapOverlay overlay);
// For tests: the shape (radius, extents about the point) and texture scale.
void MapOverlayGetShape(HMapOverlay overlay, float* radius, float extents[4], float texScale[2]);
