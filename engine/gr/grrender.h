// Render order and draw batches.
//
// GrDeviceRenderModels is the one drawing entry for models.  Within the call
// the models' visible submodels are culled against their frustum records,
// put into the 17 sort groups of their materials, sorted inside each group
// (front to back by state, back to front by depth, or by state only), lit
// and written into the device's render queue as draw batches: a batch
// header (DDI_CMD_DRAW_BATCH) followed by shader, material and draw records.
// A batch holds as many submodels as the GR_LIGHT_SLOTS light slots allow;
// the light records of a batch come before its header.
//
// The render queue: one row of model pointers per device.  Every call that
// lists a model appends it and raises its m_renderRefCount; the row is
// released whenever the device's queues are flushed (and when the device
// goes), which lowers the counts again.  Rows hold no references.
#pragma once
#include <stdint.h>
#include "engine/gr/grdev.h"
#include "engine/gr/grmat.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;
class GrDevice;
class GrModel;

// GrDeviceRenderModels flags.
enum : unsigned {
    GR_RENDER_KEEP_DEPTHS = 0x1,      // the nearest-depth tables keep their values
    GR_RENDER_SORT_16 = 0x2,          // draw only sort group 16 (else group 16 is left out)
};

void GrDeviceRenderModels(HGrDevice device, unsigned count, const HGrModel* models, unsigned flags);
// The device object form (the handle form resolves and calls this).
void IGrDeviceRenderModels(GrDevice* device, unsigned count, const HGrModel* models, unsigned flags);

// Lowers the render count of every model queued on the device and empties
// its row.  Called at every flush of the device's queues and when it goes.
void GrDeviceReleaseRenderQueue(unsigned deviceId);
// A model freed while queued leaves every row.
void IGrRenderQueueRemoveModel(GrModel* model);
// Number of queued entries on a device (0 without a row).
unsigned IGrRenderQueueGetCount(unsigned deviceId);
// Triangles queued on the device per render category since the device
// started (GR_MODEL_CATEGORIES of them).
float IGrRenderGetTriangleTally(unsigned deviceId, unsigned category);
