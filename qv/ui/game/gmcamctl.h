// Camera controllers: the game camera's policy for one situation
// (following the character, a cinematic, the dead character, walking,
// observing, a partner, flying freely).  The camera owns exactly one at a
// time and replaces it when the winning mode request, the followed agent,
// the marker or the look agent changes; every frame the controller reads
// the world and hands targets to the rig through GmCamRigApply.
#pragma once
#include <stdint.h>
#include "qv/ui/game/gmcamrig.h"

class GmCamController {
public:
    virtual ~GmCamController() {}
    // False when no view can be made this frame.
    virtual bool Update(GmCamRig* rig, float seconds, unsigned agent) = 0;
    virtual void BuffAdded(uint32_t) {}
    // Runs before the controller is destroyed by a replacement or reset.
    virtual void Detach(GmCamRig*) {}
    // Rotation (kind bit 0x4) or zoom drag (0x2).
    virtual void Input(GmCamRig* rig, unsigned kind, const MathVec2& delta);
    virtual void Zoom(GmCamRig* rig, int steps);
    virtual void BuffRemoved(uint32_t) {}
};

// The controller of a kind (GM_CAM_*) for the agent, or for the marker when
// the agent is 0 (observer kinds); null when it cannot be made (an
// observer on a marker the character client does not know).
GmCamController* GmCamControllerCreate(unsigned kind, GmCamRig* rig, unsigned agent, uint32_t marker,
                                       unsigned lookAgent);
// The free and observer kinds (gmcamobserve.cpp).
GmCamController* GmCamFreeCreate(GmCamRig* rig);
GmCamController* GmCamObserveCreate(GmCamRig* rig, unsigned agent, uint32_t marker, bool overview);
// Turning the camera turns the controlled character unless free look is on.
void GmCamTurnCharacter(const GmCamRig* rig, bool always);
// The first-person latch shared by the follow and walk cameras.
bool GmCamIsFirstPerson();
// Restores the latch and its outward count (camera reset keeps them; tests
// start clean).
void GmCamFirstPersonClear();

// Values of the camera state the controllers read (gmcam.cpp).
// The cinematic controller hands control back (mode 0 off) once the
// camera's step is done.
void GmCamRequestCinematicEnd();
// The free camera's line in the chat.
void GmCamDebugPrint(const GmCamRig* rig);
// The average position of the visible agents whose horizontal distance
// from the point lies in [rMin, rMax] (skipping those whose team token
// equals a non-zero exclude); the point itself when there are none.
MathVec3 GmCamCentroidInRing(TArray<unsigned>* scratch, const MathVec3& point, float rMin, float rMax,
                             uint32_t exclude);

// Test access: the camera's rig, the free camera's speed scale, and the
// free camera's keys and scale back to their start values.
GmCamRig* GmCamGetRigForTest();
float GmCamFreeGetSpeedScale();
void GmCamFreeResetKeys();
