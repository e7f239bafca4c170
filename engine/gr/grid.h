// Device-dependent ids.
//
// Every renderer object that a back end mirrors or names carries a small
// integer id of its type (DDI_TYPE_*).  Records and back-end callbacks use
// ids instead of addresses.  One id manager per type hands ids out (id 0 is
// never used) and takes them back, most recently freed first.  Per device,
// the module keeps which ids of each type the back end created resources
// for, so that releasing an id queues a release record on exactly those
// devices, and the set of texture ids used in the current flush.
#pragma once
#include <stdint.h>
#include <windows.h>
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/grddi.h"

// Base of every object with an id.  An object has a valid id exactly when
// m_type < DDI_IDS; an object without one has m_type == DDI_IDS.
class GrIdObject : public CRefObject {
public:
    // Takes an id of type from its manager (DDI_IDS: no id).
    explicit GrIdObject(unsigned type);
    ~GrIdObject() override;

    // Gives an object created without an id the id of type.
    void AssignId(unsigned type);
    // Releases the id: release records go to the devices that created a
    // resource for it, the id returns to its manager, and the object is
    // left without an id.  No effect on an object without an id.
    void ReleaseId();

    unsigned m_id;
    unsigned m_type;
};

// The id of any id object (DDI_INVALID_ID when it has none).
unsigned GrIdObjectGetId(const GrIdObject* object);

class GrIdManager {
public:
    GrIdManager();
    ~GrIdManager();

    TArray<GrIdObject*> m_refArray;
    TArray<unsigned> m_freeIds;
    CRITICAL_SECTION m_critSect;
};

unsigned GrIdManagerCreate(GrIdManager* manager, GrIdObject* object);
void GrIdManagerFree(GrIdManager* manager, unsigned id);
bool GrIdManagerIsValid(GrIdManager* manager, unsigned id);
// The object at id (null for id 0); asserts for an id outside the table or
// naming nothing.
GrIdObject* GrIdManagerLookup(GrIdManager* manager, unsigned id);

// The manager of an id type (< DDI_IDS).
GrIdManager* GrIdGetManager(unsigned type);
// Typed look-up of the back-end callbacks: logs and asserts when the id
// names nothing or an object of another type; null then.
GrIdObject* GrIdLookup(unsigned type, unsigned id);

// Back-end callback: the back end created a resource for (type, id) on the
// device.
void GrDdiIdMarkCreated(unsigned deviceId, unsigned type, unsigned id);
// Queues release records for (type, id) on every device that created it.
void GrIdReleaseDevices(unsigned type, unsigned id);
// Marks texture ids used on the device: the i-th id is taken when it is
// valid and count >= 32 or mask has bit i (mod 32).
void GrIdMarkUsed(unsigned deviceId, unsigned count, const unsigned* ids, unsigned mask, int depth);
// Around every flush of a device.
void GrIdSendUsed(unsigned deviceId);
void GrIdClearUsed(unsigned deviceId);
// Queues a texture update on every device that created the texture.
void GrIdSendTextureUpdate(unsigned textureId, const unsigned rect[4]);
// A device is destroyed: its sets are freed.
void GrIdDeviceRelease(unsigned deviceId);
// Number of ids marked used on the device since its last flush.
unsigned GrIdGetUsedCount(unsigned deviceId);
