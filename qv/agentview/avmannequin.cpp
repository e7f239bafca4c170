// Mannequins: the records by index, their composites and the draw.
//
// The array holds record pointers by mannequin index and grows, zero-filled,
// to the highest index used; a record is made on first use and lives to the
// layer's shutdown, while its composite and model live from a setup to the
// next setup, a removal or the shutdown.  The composite rebuilds itself
// through the composite update pump; a mannequin keeps no other state.
// Indices come from the server's byte, so one past the 64 the array may hold
// is refused with a log line rather than asserted.
#include "qv/agentview/avmannequin.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "qv/download/dnapi.h"

namespace {

const float MANNEQUIN_SCALE = 2.5f;
const float MANNEQUIN_DRAW_RANGE_SQUARED = 5000.0f * 5000.0f;
const unsigned MANNEQUIN_CREATE_FLAGS = 2;
const unsigned MANNEQUIN_RESOLUTION = 0;

TArray<MannequinRecord*> s_mannequins;

void MannequinRelease(MannequinRecord* record) {
    if (record->composite) {
        HandleClose(record->composite);
        record->composite = nullptr;
    }
    if (record->model) {
        HandleClose(record->model);
        record->model = nullptr;
    }
}

// The record of an index below AV_MANNEQUINS, made with its defaults when
// the entry is empty; null without memory.
MannequinRecord* MannequinGetRecord(unsigned index) {
    if (!(index < AV_MANNEQUINS)) {
        AssertFail("index < 64", __FILE__, __LINE__);
        return nullptr;
    }
    MannequinRecord** slot = s_mannequins.GrowToIndex(index);
    if (!slot)
        return nullptr;
    if (!*slot) {
        MannequinRecord* record = new MannequinRecord;
        record->facing = MathVec2{1.0f, 0.0f};
        record->position = MathVec3{0.0f, 0.0f, 0.0f};
        record->composite = nullptr;
        record->model = nullptr;
        *slot = record;
    }
    return *slot;
}

bool MannequinIndexValid(const char* operation, unsigned index) {
    if (index < AV_MANNEQUINS)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "%s(%u): index past %u; refused", operation, index, (unsigned)AV_MANNEQUINS - 1);
    return false;
}

}  // namespace

void MannequinSetup(unsigned index, uint32_t appearance, unsigned count, const uint32_t* ids, const uint32_t* colors,
                    const uint32_t* tints) {
    if (!MannequinIndexValid("MannequinSetup", index))
        return;
    MannequinRecord* record = MannequinGetRecord(index);
    if (!record)
        return;
    MannequinRelease(record);
    const float position[3] = {record->position.x, record->position.y, record->position.z};
    record->composite = CompositePlayerCreate(MANNEQUIN_CREATE_FLAGS, MANNEQUIN_RESOLUTION, appearance, position,
                                              &record->model, nullptr);

    // Id 0 names no composite item (the composites assert on it).
    TArray<uint32_t> dressed;
    for (unsigned i = 0; i < count && record->composite; ++i) {
        if (!ids[i]) {
            LogMsg(LOG_SEVERITY_WARNING, "MannequinSetup(%u): item %u has composite id 0; skipped", index, i);
            continue;
        }
        CompositeSetItem(record->composite, ids[i], colors[i], tints[i]);
        dressed.Add(ids[i]);
    }
    TArray<uint32_t> files(64);
    const unsigned room = dressed.Count() * COMPOSITE_ENTRY_FILES;
    unsigned found = 0;
    if (room && files.SetCount(room)) {
        CompositeCollectItemFiles(dressed.Count(), dressed.Ptr(), files.Ptr(), room, &found);
        DownloadRequestFiles(found, files.Ptr(), DOWNLOAD_FLAG_HIGH_PRIORITY);
    }
    files.Clear();

    if (HModel model = record->model) {
        const MathVec3 forward = {record->facing.x, record->facing.y, 0.0f};
        ModelSetPosition(model, &record->position, &forward);
        ModelPlaySequence(model, AV_MANNEQUIN_SEQUENCE, 0);
        ModelSetScale(model, MANNEQUIN_SCALE);
    }
}

void MannequinRemove(unsigned index) {
    if (index >= s_mannequins.Count())
        return;
    if (MannequinRecord* record = s_mannequins.Ptr()[index])
        MannequinRelease(record);
}

void MannequinSetPlacement(unsigned index, const float* position, const float* facing) {
    if (!MannequinIndexValid("MannequinSetPlacement", index))
        return;
    MannequinRecord* record = MannequinGetRecord(index);
    if (!record)
        return;
    record->position = MathVec3{position[0], position[1], position[2]};
    record->facing = MathVec2{facing[0], facing[1]};
}

void MannequinDraw(const MathVec3& eye, float, TArray<HGrModel>* models) {
    for (unsigned i = 0; i < s_mannequins.Count(); ++i) {
        const MannequinRecord* record = s_mannequins.Ptr()[i];
        if (!record || !record->model)
            continue;
        const float dx = record->position.x - eye.x, dy = record->position.y - eye.y,
                    dz = record->position.z - eye.z;
        if (dx * dx + dy * dy + dz * dz < MANNEQUIN_DRAW_RANGE_SQUARED)
            ModelDraw(record->model, 0.0f, models, 0);
    }
}

void MannequinShutdown() {
    for (unsigned i = 0; i < s_mannequins.Count(); ++i) {
        MannequinRecord* record = s_mannequins.Ptr()[i];
        if (!record)
            continue;
        MannequinRelease(record);
        ASSERT_MSG(!record->composite, "!m_composite");
        ASSERT_MSG(!record->model, "!m_model");
        delete record;
    }
    s_mannequins.Clear();
}

unsigned MannequinGetCount() {
    return s_mannequins.Count();
}

const MannequinRecord* MannequinFind(unsigned index) {
    return index < s_mannequins.Count() ? s_mannequins.Ptr()[index] : nullptr;
}
