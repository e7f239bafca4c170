// Character objects: the character client's record of each character agent,
// created by the agent engine through the factory of agent definition 1.
#pragma once
#include <stdint.h>

#include "base/rtl/list.h"
#include "engine/agent/agent.h"

enum : uint32_t {
    CHAR_STATUS_DEAD = 0x10,
    CHAR_OBJ_FLAG_LOCKED = 0x1,
    CHAR_EQUIP_SLOTS = 9,
};

// The object of one character agent.  Linked into the context's charList
// while it lives; the agent engine owns it.
class CharClientBase {
public:
    TLink<CharClientBase> m_link;
    uint32_t m_agentId = 0;
    uint32_t m_classId = 0;
    uint32_t m_classOverride = 0;     // 0: none
    uint32_t m_status = 0;            // CHAR_STATUS_DEAD
    uint32_t m_flags = 0;             // CHAR_OBJ_FLAG_LOCKED
    float m_faceDirection[2] = {};
    uint32_t m_engageTime = 0;
    uint32_t m_weaponType = 0;
    uint32_t m_equip[CHAR_EQUIP_SLOTS] = {};
    uint32_t m_hiddenParts = 0;
};

// Class factory of agent definition 1: gives the notification procedure and
// the new object for (agentId, classId).  Not built yet: logs "not built" and
// gives neither, so the agent engine refuses the agent.
void CharCliCreateCharObject(uint32_t agentId, uint32_t classId, uint32_t factoryParam, AgentNotifyProc* outProc,
                             void** outUser, float visibilityRadius[3], uint32_t visibilityDefMask[3]);
