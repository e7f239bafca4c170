// Post-processing passes: the render targets, the full-screen geometry, the
// pass models and their materials, and the operations a frame is built of
// (clearing and selecting targets, rendering the scene into a target,
// copying, downsampling, two blur directions, five composites and a
// feedback motion blur).  The frame flow that strings them together is in
// postprocmanager.
#pragma once
#include <stdint.h>

#include "engine/gr/img/imgfmt.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

// Targets: 0 the back buffer; 1 and 2 quarter size; 3 and 4 full size.
enum : unsigned { POSTPROC_TARGETS = 5 };

// Request-mask bits of the targets (bit 1 << target).
enum : unsigned {
    POSTPROC_TARGET_1 = 0x2,
    POSTPROC_TARGET_2 = 0x4,
    POSTPROC_TARGET_3 = 0x8,
    POSTPROC_TARGET_4 = 0x10,
};

// Geometry of a pass model.
enum : unsigned { POSTPROC_QUAD = 0, POSTPROC_GRID = 1 };

// Pass-model slots in use.
enum : unsigned {
    POSTPROC_SLOT_COMPOSITE = 0,
    POSTPROC_SLOT_DISTORT = 1,
    POSTPROC_SLOT_BLUR_H = 2,
    POSTPROC_SLOT_BLUR_V = 3,
    POSTPROC_SLOT_COPY = 6,
    POSTPROC_SLOT_DOWNSAMPLE = 8,
    POSTPROC_SLOT_MOTION_BLUR = 10,
    POSTPROC_SLOTS = 13,
};

// The pass materials, each a material file of the program's own.
enum : unsigned {
    POSTPROC_MTL_BLOOM,
    POSTPROC_MTL_SATURATION,
    POSTPROC_MTL_BLOOM_ADD,
    POSTPROC_MTL_TINT,
    POSTPROC_MTL_DISTORT,
    POSTPROC_MTL_BLUR_H,
    POSTPROC_MTL_BLUR_V,
    POSTPROC_MTL_COPY,
    POSTPROC_MTL_DOWNSAMPLE,
    POSTPROC_MTL_MOTION_BLUR,
    POSTPROC_MTLS,
};

// The bytes of a pass material file ("ZMAT"), built once and kept for the
// life of the process.
const uint8_t* PostProcMaterialData(unsigned material, unsigned* bytes);

// Resources.
void PostProcCreateResources(unsigned requestMask);
void PostProcReleaseResources();
bool PostProcTargetsEnsure();
bool PostProcBeginFrame();
void PostProcEndTarget();

// Targets.
HGrTexture PostProcGetRenderTarget(unsigned target);
Coord2u PostProcGetTargetDims(unsigned target);
void PostProcClearTarget(unsigned target, unsigned clearFlags, uint32_t colour);
void PostProcRenderScene(unsigned target, unsigned count, const HGrModel* models);

// Passes.
void PostProcCopy(unsigned source, unsigned dest);
void PostProcDownsample(unsigned source, unsigned dest);
void PostProcBlurPassH(unsigned source, unsigned dest, float scale);
void PostProcBlurPassV(unsigned source, unsigned dest, float scale);
void PostProcMotionBlurPass(unsigned source, unsigned dest, float m0, float m1);
void PostProcCompositeBloom(unsigned scene, unsigned blurred, unsigned dest, float bloom);
void PostProcCompositeBloomAdd(unsigned scene, unsigned blurred, unsigned dest, float bloom);
void PostProcCompositeSaturation(unsigned scene, unsigned blurred, unsigned dest, float bloom, float saturation);
void PostProcCompositeTint(unsigned scene, unsigned blurred, unsigned dest, float bloom, float amount,
                           float saturation, const float colour[3]);
void PostProcCompositeDistort(unsigned scene, unsigned blurred, unsigned dest, float bloom, float amount,
                              float saturation, const float colour[3], float waveAmount, float frequency,
                              float phase);

// The model of a slot, rebuilt only when its material data, geometry or
// textures changed; null when it cannot be made.
HGrModel PostProcPassModel(unsigned slot, unsigned bytes, const void* data, unsigned texCount,
                           const HGrTexture* textures, unsigned geometry);

// Diagnostics for tests: whether the targets failed, the index count of a
// geometry's geoset (0 before it is made) and the named constants' device
// indices in the order of POSTPROC_CONSTANT_NAMES.
bool PostProcTargetsFailed();
unsigned PostProcGeometryIndexCount(unsigned geometry);
enum : unsigned { POSTPROC_CONSTANTS = 10 };
extern const char* const POSTPROC_CONSTANT_NAMES[POSTPROC_CONSTANTS];
unsigned PostProcConstantIndex(unsigned constant);
