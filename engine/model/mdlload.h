// Model file loading and the model data cache: a model file name becomes the
// two shared records models are made of, its geometry and its skeleton.
#pragma once
#include "base/rtl/file.h"

struct ModelFileData;
struct ModelGeometry;
struct ModelSkeleton;

enum : unsigned {
    // ModelOpenFile flags (with the file front's FILE_OPEN_* bits).
    MODEL_OPEN_NO_EXPAND = 0x2,     // a failed open returns null at once, quietly

    MODEL_UNUSED_EXPIRY_MS = 1000,  // how long released data waits for reuse
};

// Finds or loads the records of a model file; each out argument may be null.
// The records are stored without an instance (ModelDataAddRef takes one);
// a given file out receives the open expanded file (null when nothing was
// read), which the caller closes.
void ModelLoad(const wchar_t* fileName, ModelGeometry** geomOut, ModelSkeleton** skelOut, HFile* fileOut);
// The open expanded model file, or null.
HFile ModelOpenFile(const wchar_t* fileName, unsigned openFlags);
// The open collision file of a model (stream 11), or null; error may be null.
HFile ModelOpenCollisionFile(const wchar_t* fileName, unsigned* error);

// Cache: kind MODEL_DATA_SKELETON or MODEL_DATA_GEOMETRY.
ModelFileData* ModelDataFind(unsigned kind, const wchar_t* fileName);
bool ModelDataIsLoaded(unsigned kind, const wchar_t* fileName);
// Empty records named fileName, not entered into the cache.
ModelGeometry* ModelGeometryCreate(const wchar_t* fileName);
ModelSkeleton* ModelSkeletonCreate(const wchar_t* fileName);
void ModelDataAddRef(ModelFileData* node);
// At the last instance the record is destroyed at once (destroyNow) or
// kept unused for MODEL_UNUSED_EXPIRY_MS.
void ModelDataRelease(ModelFileData* node, bool destroyNow);
// Destroys the unused records whose time has passed.
void ModelDataPurge();
// Destroys every unused record, due or not.
void ModelDataPurgeAll();
// Whether unused data stays cached after the last model is gone.
void ModelSetKeepUnused(bool on);
bool ModelGetKeepUnused();
// Destroys a record at once, whatever its instances (it leaves the cache).
void ModelDataDestroy(ModelFileData* node);

// Logs "Model: load failed on ..." with the printable name and code.
void ModelLogLoadFailure(const wchar_t* fileName, unsigned code);
