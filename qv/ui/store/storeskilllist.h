// The skill-unlock list (storeskilllist.cpp): for a product that unlocks
// skills, every skill it covers, grouped by chapter and profession under a
// header, two skills a row, sorted by name once all names of a group have
// arrived.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    STORE_SKILL_CHAPTERS = 6,
    STORE_SKILL_PROFESSIONS = 11,
    STORE_SKILL_NAME_CHARS = 128,
    STORE_SKILL_LIST_MSG_SHOW = 70,     // param1: product; param2: uint32_t[2] {core count, chapter count}
    STORE_SKILL_ROW_MSG_SHOW = 70,      // param1: const StoreSkillEntry[2]
    STORE_SKILL_LIST_CHILD_VIEW = 0,
    STORE_SKILL_LIST_CHILD_TITLE = 1,
    STORE_SKILL_LIST_NOTIFY_CLOSE = 1,
};

struct StoreSkillEntry {
    uint32_t chapter;
    wchar_t name[STORE_SKILL_NAME_CHARS];
    uint32_t profession;
    uint32_t skillId;
};

// The products with a list: chapter, the number of professions (0 to n-1)
// and whether chapter-0 (core) skills come first.  False for any other.
struct StoreSkillProductRow {
    uint32_t chapter;
    uint32_t professions;
    bool withCore;
};
bool StoreSkillListProductRow(unsigned product, StoreSkillProductRow* out);

// The decode id of a skill name; false (logged) past the limits.
bool StoreSkillDecodeId(unsigned chapter, unsigned profession, unsigned skillId, uint32_t* out);

// How the list enumerates the skills of a (chapter, profession):
// CharCliEnumSkillsMatching; tests put their own (null puts it back).
typedef unsigned (*StoreSkillEnumProc)(unsigned chapter, unsigned profession, unsigned* cursor, uint32_t* skill);
void StoreSkillListSetEnumProc(StoreSkillEnumProc proc);

int StoreSkillListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int StoreSkillGroupHeaderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int StoreSkillRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
