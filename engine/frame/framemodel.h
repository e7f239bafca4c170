// Frame art models: the renderer models that content drawing calls put into
// a frame's content layers.  Every model has one submodel (a geoset of
// position and one texture-coordinate pair, 16-bit indices), the user value
// 'frme' and the model flags 6.
#pragma once
#include "engine/frame/frame.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;

enum : unsigned { FRAME_MODEL_TAG = 0x66726D65u /* 'frme' */, FRAME_MODEL_FLAGS = 6 };

// A quad over rect: texture position {uLeft, vTop} at the top-left corner,
// texture end {uRight, vBottom} at the bottom-right.  The model keeps its own
// reference of the material.
HGrModel FrameModelQuad(const FrameRectF* rect, const float texPos[2], const float texEnd[2], HGrMaterial material);
