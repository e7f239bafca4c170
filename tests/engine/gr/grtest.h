// Renderer test support: an interactive property context with its own
// clock, devices whose records are read straight from their queues, and a
// record walker.
#pragma once
#include <gtest/gtest.h>
#include <vector>

#include "base/os/win32/exe/exetime.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "engine/gr/grint.h"

// The renderer's objects live in the interactive context; its clock is the
// context's own, starting well after every record earlier tests left behind.
class GrTest : public testing::Test {
protected:
    void SetUp() override {
        static unsigned s_run;
        m_prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
        PropContextSet(m_prop);
        unsigned run = ++s_run;
        TimeSetContextTime(TIME_FILETIME_2001 + 10000000ull * 86400 * run, ExeTimeGetMs() + 100000000u + 10000000u * run);
        TimeEnableContextTime();
    }
    void TearDown() override {
        for (GrDevice* device : m_bare)
            device->Release();
        m_bare.clear();
        TimeDisableContextTime();
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
    }

    // A device object that no back end created: its queues are sent to the
    // absent interface, so every record stays readable until a flush.
    GrDevice* BareDevice() {
        GrDevice* device = new GrDevice;
        device->AddRef();
        device->m_interfaceId = GR_INTERFACE_UNAVAILABLE;
        m_bare.push_back(device);
        return device;
    }

    PropContext* m_prop = nullptr;
    std::vector<GrDevice*> m_bare;
};

// The records of a queue, in order.
inline std::vector<const GrDdiCommand*> GrRecords(const GrDevice* device, unsigned queue) {
    std::vector<const GrDdiCommand*> records;
    const TArray<uint8_t>& bytes = device->m_queue[queue];
    for (unsigned offset = 0; offset + sizeof(GrDdiCommand) <= bytes.Count();) {
        const GrDdiCommand* cmd = reinterpret_cast<const GrDdiCommand*>(bytes.Ptr() + offset);
        records.push_back(cmd);
        if (cmd->size < sizeof(GrDdiCommand))
            break;
        offset += cmd->size;
    }
    return records;
}

inline std::vector<unsigned> GrRecordTypes(const GrDevice* device, unsigned queue) {
    std::vector<unsigned> types;
    for (const GrDdiCommand* cmd : GrRecords(device, queue))
        types.push_back(cmd->type);
    return types;
}

// The last record of a type in a queue, or null.
template <class T>
const T* GrFindRecord(const GrDevice* device, unsigned queue, unsigned type) {
    const T* found = nullptr;
    for (const GrDdiCommand* cmd : GrRecords(device, queue))
        if (cmd->type == type)
            found = reinterpret_cast<const T*>(cmd);
    return found;
}
