// Selection, targeting and picking: the cursor agent (the mouse over it,
// view flag 0x10), the automatic target (re-chosen every second frame by
// the game view's filters) and the manual target (the player's); the shown
// target is the manual one when there is one and carries 0x80; the
// automatic target carries 0x100 while another manual target is shown that
// is not a foe.  Views draw rings for these.  Also the camera points the
// views fade and pick by, picking under the cursor and target cycling.
#pragma once
#include "base/rtl/mathutil.h"
#include "engine/map/mapoverlay.h"
#include "engine/map/mapparams.h"

struct ViewGhost;

class IAgentView;

enum : unsigned {
    SELECT_ART = 3,
};

// Stores the camera's eye and target and the unit vectors from eye to
// target (in 3-D and in x, y; zero when eye and target meet).
void AgentViewSetCameraPoints(const MathVec3& eye, const MathVec3& target);
MathVec2 AvSelectGetCameraDir();
MathVec3 AvSelectGetCameraEye();
float AvSelectDistanceToEye(const MathVec3& point);

// Score of an automatic-target candidate at (x, y) distance d from the
// reference point whose direction makes cosine a with the camera's
// direction (0 when nothing is scored).
float AvSelectScore(float distance, float cosine);
// The cosine of the candidate at (dx, dy) from the reference point with the
// camera's x, y direction; a candidate on the reference point counts as
// straight ahead (1).
float AvSelectCosine(float dx, float dy);
// The factor by which the current automatic target is favoured while the
// stickiness (seconds) lasts.
float AvSelectStickinessFactor(float stickiness);
// Cycling score of a candidate (angle difference in [0, pi], x, y distance,
// weight of its TestFlags); above 4500 the candidate is rejected.
float AvSelectCycleScore(float angleDiff, float distance, float weight);
static const float AV_SELECT_CYCLE_LIMIT = 4500.0f;

// Global UI message of a target change (AvTargetMessage).
enum : unsigned {
    AV_UI_TARGETS_CHANGED = 0x10000020,
};
struct AvTargetMessage {
    uint32_t shown, shownChanged;
    uint32_t autoTarget, autoChanged;
    uint32_t manual, manualChanged;
};

// Zeroes the state and loads the two ring textures (archive files 9089
// and 9091) / releases them.
void AvSelectInitialize();
void AvSelectShutdown();
// A ring overlay of the art (0 dashed and spinning, 1 two pulsing layers,
// 2 plain); null for another art (asserted).
HMapOverlay AvSelectCreateRing(float radius, unsigned art);

void AvSelectSetTargets(unsigned manualAgentId, unsigned autoAgentId);
void AgentViewSetManualTarget(unsigned agentId);
void AgentViewSetCursorAgent(unsigned agentId);
unsigned AgentViewGetTarget();
unsigned AgentViewGetAutoTarget();
unsigned AgentViewGetManualTarget();
unsigned AgentViewGetCursorAgent();
// The ground-target marker (the ghost of archive file 9097) at the point
// on its plane's ground, in place of the previous one; while selection is
// suppressed only the previous one goes.
void AgentViewShowGroundTarget(const MapPoint& point);
// The marker's ghost, or null.
ViewGhost* AvSelectGetGroundTarget();
// The game view's selection filters (only their presence is read): filter
// 1 scores candidates, filter 2 takes the nearest within 200 units.
void AgentViewSetSelectFilter1(void* filter);
void AgentViewSetSelectFilter2(void* filter);
void AvSelectReselect();
// The per-frame timer: stickiness and re-selection every second frame.
void AvSelectUpdate(float elapsed);
float AvSelectGetStickiness();
void AvSelectOnViewCreated(unsigned agentId);
void AvSelectOnViewRemoved(unsigned agentId, bool isCharView);
void AvSelectRefreshAgent(unsigned agentId);
// Selection suppression saves and clears / restores the targets.
void AvSelectSuspend(bool suspend);

// The agent under the cursor at the screen point (-1..1 each way), or 0.
unsigned AgentViewPickAgent(unsigned mask, const MathVec2& screen);
// Target cycling; each makes its result the manual target.
unsigned AgentViewPickNearest(unsigned mask);
unsigned AgentViewPickNext(unsigned mask);
unsigned AgentViewPickPrevious(unsigned mask);
unsigned AgentViewPickNextOfKindA(unsigned mask);
unsigned AgentViewPickNextOfKindB(unsigned mask);
void AgentViewClearPick();
// Takes a view out of the cycling (the manager, when it removes the view).
void AvSelectRemoveFromCycling(IAgentView* view);
