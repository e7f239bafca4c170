// Mission client records.
//
// This build's mission table is generated at static initialization by one
// rule: mission i has map type i % 22 (so missions 19, 41, 63, ... lead to
// the international districts), world i % 6, map file 0x30000 + i, parties
// of 1 to 8, levels 1 to 20, no related mission, thumbnail 0x38000 + i and
// texts 130000 + 2 i and + 1, and loading-picture region 1 + i % 26.
#include "qv/const/constmission.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

struct MissionTable {
    ConstMission s_missionClientData[MISSIONS];
    MissionTable() {
        memset(s_missionClientData, 0, sizeof(s_missionClientData));
        for (unsigned i = 0; i < MISSIONS; ++i) {
            ConstMission& m = s_missionClientData[i];
            m.world = i % 6;
            m.type = i % 22;
            m.region = 1 + i % 26;
            m.mapFileId = 0x30000 + i;
            m.data6 = 1;
            m.partyMax = 8;
            m.partyMin = 1;
            m.data9 = 1;
            m.levelMin = 1;
            m.levelMax = 20;
            m.data14 = 1440;
            m.relatedMission = MISSIONS;
            m.thumbnailFileId = 0x38000 + i;
            m.nameTextId = 130000 + 2 * i;
            m.descriptionTextId = m.nameTextId + 1;
        }
    }
};

const MissionTable& Table() {
    static const MissionTable* s_table = new MissionTable;
    return *s_table;
}

}  // namespace

const ConstMission* ConstMissionGet(unsigned mission) {
    if (!(mission < MISSIONS)) {
        AssertFail("index < arrsize(s_missionClientData)", __FILE__, __LINE__);
        mission = 0;
    }
    return &Table().s_missionClientData[mission];
}
