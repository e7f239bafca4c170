// Model controls: renderer models inside the interface.
//
// The drag model shows one ready renderer model in its frame (the picture
// that follows the mouse while an icon is dragged).  The 3-D model loads a
// model file and renders it live in its frame with its own camera and one
// directional light; its owner creates it with the clip style so that the
// frame gets the custom render message.
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"
#include "engine/frame/frame.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

// ---- drag model ----

enum : unsigned {
    CTL_DRAG_MODEL_MSG_SET_MODEL = 70,      // param1 = const HGrModel*
    CTL_DRAG_MODEL_LAYER = 4,
};

// Create parameter: null or a pointer to a model handle.
int CtlDragModelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The control takes its own reference to *model; a null handle clears it.
void CtlDragModelSetModel(unsigned frameId, const HGrModel* model);

// ---- 3-D model ----

enum : unsigned {
    CTL_3D_MODEL_MSG_SET_EYE = 70,          // param1 = const MathVec3*
    CTL_3D_MODEL_MSG_SET_LIGHT = 71,        // param1 = const Ctl3dModelLight*
    CTL_3D_MODEL_MSG_SET_MODEL = 73,        // param1 = points to the file name pointer
    CTL_3D_MODEL_MSG_PLAY_SEQUENCE = 74,    // param1 = &CtlPairArg {flags, sequence id}
    CTL_3D_MODEL_MSG_SET_TARGET = 75,       // param1 = const MathVec3*
};

// Message 71: colours as bytes R, G, B.
struct Ctl3dModelLight {
    uint8_t lightColor[3];
    float lightIntensity;
    MathVec3 direction;
    uint8_t zoneColor[3];
    float zoneIntensity;
};

// The camera's field of view (radians) and far distance.
extern const float CTL_3D_MODEL_FOV;
extern const float CTL_3D_MODEL_FAR;

int Ctl3dModelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
void Ctl3dModelSetEye(unsigned frameId, const MathVec3* eye);
void Ctl3dModelSetTarget(unsigned frameId, const MathVec3* target);
// Colours are 0xRRGGBB.  With both intensities 0 no light is made (and the
// control cannot render): an owner gives at least one.
void Ctl3dModelSetLight(unsigned frameId, const MathVec3* direction, uint32_t zoneColor, float lightIntensity,
                        uint32_t lightColor, float zoneIntensity);
// A file that cannot be loaded or gives nothing to draw is logged and the
// control shows nothing.
void Ctl3dModelSetModel(unsigned frameId, const wchar_t* fileName);
void Ctl3dModelPlaySequence(unsigned frameId, uint32_t sequenceId, uint32_t flags);
