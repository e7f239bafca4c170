// Skill records.
//
// This build's skill table is generated at static initialization by one
// rule, so that every field the client reads has a stable, distinct value:
// skill i has type i % 30, profession i % 11, the elite flag on every
// twentieth skill, no attribute, title, related skill or effects, energy
// index i % 19, activation 1 s and after-cast 0.75 s; its art is archive
// file 0x40000 + i, and every seventh skill (i % 7 == 3) has an alternative
// art 0x50000 + i that the client shows instead in the home territories
// that require it; its texts are 110000 + 3 i, + 1 and + 2.
#include "qv/const/constskill.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

const uint32_t EFFECT_NONE = 2077;

struct SkillTable {
    ConstSkill s_skill[SKILLS];
    SkillTable() {
        memset(s_skill, 0, sizeof(s_skill));
        for (unsigned i = 0; i < SKILLS; ++i) {
            ConstSkill& s = s_skill[i];
            s.id = i;
            s.data1 = 1;
            s.type = i % 30;
            s.flags = i % 20 == 0 ? (uint32_t)SKILL_FLAG_ELITE : 0u;
            s.profession = (uint8_t)(i % 11);
            s.attribute = 51;
            s.title = 48;
            s.relatedSkill = SKILLS;
            s.energyIndex = (uint8_t)(i % 19);
            s.activation = 1.0f;
            s.afterCast = 0.75f;
            for (uint32_t& e : s.effects)
                e = EFFECT_NONE;
            s.artFileId = 0x40000 + i;
            s.artFileIdAlt = i % 7 == 3 ? 0x50000 + i : 0;
            s.nameTextId = 110000 + 3 * i;
            s.conciseTextId = s.nameTextId + 1;
            s.descriptionTextId = s.nameTextId + 2;
        }
    }
};

const SkillTable& Table() {
    static const SkillTable* s_table = new SkillTable;
    return *s_table;
}

}  // namespace

const ConstSkill* ConstSkillGet(unsigned skill) {
    if (!(skill < SKILLS)) {
        AssertFail("index < arrsize(s_skill)", __FILE__, __LINE__);
        skill = 0;
    }
    return &Table().s_skill[skill];
}
