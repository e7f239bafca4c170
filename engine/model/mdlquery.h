// Model queries: what a model's file declares (names, keys, flags, size
// records, attachment points, sounds), its collision layers, the geometry
// of composite models, and the readers of a model file's collision chunks
// for map code.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/mathutil.h"
#include "engine/model/mdlchunk.h"

struct HModel__;
typedef HModel__* HModel;
struct HGrGeoset__;
typedef HGrGeoset__* HGrGeoset;

enum : unsigned {
    MODEL_BOUNDS_KEY = 0x64B0B3FA,          // the attachment point a bounding sphere is centred on
    MODEL_LAYER_RAY_HEIGHT = 12000,         // layer rays start this far above the point
};

// ---- the file's declarations ----
// The skeleton's file name into buffer (chars characters, terminated).
void ModelGetFileName(HModel model, wchar_t* buffer, unsigned chars);
uint32_t ModelGetFileKey(HModel model);
uint32_t ModelGetFileFlags(HModel model);       // skeleton class flags
float ModelGetFileScale(HModel model);          // 1.0 when the file says 0
uint32_t ModelGetDataFlags(HModel model);       // geometry class flags
// The three values of bounding cylinder n (0..2).
void ModelGetFilePoint(HModel model, unsigned n, float* x, float* y, float* z);
// The key of every attachment point, in skeleton order.
void ModelGetAttachPointKeys(HModel model, TArray<uint32_t>* keys);
// The world position (and direction) of every attachment point with the
// key; the model's position and forward while it has not been posed.
void ModelGetActionPoints(HModel model, uint32_t key, TArray<MathVec3>* positions, TArray<MathVec3>* directions);
// Mode 2 only: centred on the one attachment point of MODEL_BOUNDS_KEY, the
// radius from bounding cylinder 2.  0 when there is no such single point.
int ModelGetBoundingSphere(HModel model, unsigned mode, MathVec3* centre, float* radius);
// The sound file names of the model's sounds of the key.
void ModelGetSoundFiles(HModel model, uint32_t key, TArray<const wchar_t*>* files);

// ---- collision layers (numbered from 1) ----
// The first layer, in order, that the ray (or swept sphere) hits within
// *distance: its number in *layer and its distance, result 1; 0 and layer 0
// when none does.
int ModelIntersectRay(HModel model, const MathVec3* origin, const MathVec3* direction, float radius,
                      float* distance, unsigned* layer);
// The height of the layer under (over) the point; 0 when the layer is not
// there or nothing is hit.
int ModelGetLayerHeight(HModel model, const MathVec3* point, unsigned layer, float radius, float* height);
// The triangles of the layer met by a vertical ray through the point, as a
// geoset of world positions.  *checksum identifies the set of points: an
// unchanged one keeps the caller's geoset (*changed 0); a changed one
// replaces it (*changed 1); no hit closes it.
void ModelGetLayerGeoset(HModel model, const MathVec3* point, unsigned layer, float radius, HGrGeoset* geoset,
                         uint32_t* checksum, int* changed);
// The checksum of a list of points: the count, then each point's raw float
// bits mixed in.
uint32_t ModelPointChecksum(unsigned count, const MathVec3* points);

// ---- composite models ----
// The geometry of a composite model combined from the named files;
// classFlags (may be null) receives one value per file.
void ModelSetGeometryFiles(HModel model, unsigned count, const wchar_t* const* fileNames, uint32_t* classFlags);
void ModelSetGeometryFileIds(HModel model, unsigned count, const unsigned* fileIds, uint32_t* classFlags);

// ---- collision chunks of an open expanded or collision file ----
// Each given out is cleared first; records and cylinders are appended.
void ModelReadCollisionData(HFile file, uint32_t* skelClassFlags, uint32_t* geomClassFlags,
                            TArray<MdlCollisionRecord>* records, TArray<MdlCylinder>* cylinders);
// Per plane set: its collision class into flags, its plane count into
// planeCounts, its planes appended to planes.
void ModelReadPlanes(HFile file, TArray<uint32_t>* flags, TArray<uint32_t>* planeCounts, TArray<MdlPlane>* planes);
