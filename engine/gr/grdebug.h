// Debug drawing: the object a device keeps while a debug mode is on.
//
// Modes 2 to 5 have an object with prepared materials in fixed colours
// (flat grey, grey with wireframe, lit with wireframe, and colours by
// render class) that draw records may be redirected to; modes 2 and 3 also
// force colour clears to a dark blue so overdraw shows.  Mode 1 has no
// object: it shows the back end's performance display.
#pragma once
#include <stdint.h>
#include "base/rtl/handle.h"

class GrMaterial;

struct GrDebugEntry {
    GrMaterial* m_material;         // one reference held
    unsigned textureSetId;
    unsigned shaderId;
    uint32_t shaderFlags;
    uint32_t materialFlags;
};

class GrDebugMaterialSet : public CRefObject {
public:
    GrDebugMaterialSet() : m_forceClear(0), m_entryCount(0), m_entries() {}
    ~GrDebugMaterialSet() override;
    // Replaces a draw record's material values by those of one entry.
    virtual void GrDebugSubstitute(unsigned* shaderId, uint32_t* shaderFlags, unsigned* textureSetId,
                                   uint32_t* materialFlags);

    uint32_t m_forceClear;
    unsigned m_entryCount;          // 2, or 6 in mode 5
    GrDebugEntry m_entries[6];
};

// The object of a debug mode (one reference; none for modes 0, 1 and any
// other value).  Every call also switches the default device's performance
// display: on in mode 1, off otherwise.
GrDebugMaterialSet* GrDebugCreate(unsigned mode);
// Forces a colour clear to 0x00000080 when the object asks for it.
void GrDebugAdjustClear(GrDebugMaterialSet* object, unsigned* flags, unsigned* color);
// GrDebugMaterialSet::GrDebugSubstitute of an object.
void GrDebugSubstitute(GrDebugMaterialSet* object, unsigned* shaderId, uint32_t* shaderFlags, unsigned* textureSetId,
                       uint32_t* materialFlags);
