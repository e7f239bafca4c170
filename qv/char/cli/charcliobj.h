// Character objects: the character client's record of each character agent,
// created by the agent engine through the factory of agent definition 1,
// with the client-side movement of the character the player controls
// (keyboard walking and turning, click moving, the turn of a standing
// character toward its facing direction) and the messages that tell the
// server where it goes.
#pragma once
#include <stdint.h>

#include "base/rtl/list.h"
#include "engine/agent/agent.h"
#include "engine/agent/agtimer.h"

enum : uint32_t {
    CHAR_STATUS_DEAD = 0x10,
    CHAR_STATUS_IMMOBILE = 0x100,

    CHAR_OBJ_FLAG_LOCKED = 0x1,         // movement locked by the server
    CHAR_OBJ_FLAG_CONTROLLED = 0x2,
    CHAR_OBJ_FLAG_AUTO_FACE = 0x4,
    CHAR_OBJ_FLAG_NEVER_TURNS = 0x20,
    CHAR_OBJ_FLAG_MAP_PARTY = 0x40,

    CHAR_OBJ_TIMER_FACING = 0x1,
    CHAR_OBJ_TIMER_POLL = 0x2,

    CHAR_EQUIP_SLOTS = 9,
    CHAR_OBJ_PATH_LEGS = 8,
    CHAR_OBJ_NO_WEAPON = 46,

    CHAR_OBJ_FACING_DELAY_MS = 250,
    CHAR_OBJ_POLL_PERIOD_MS = 100,
    CHAR_OBJ_POLL_LIFETIME_MS = 2000,
};

// 120 degrees a second.
constexpr float CHAR_OBJ_ROTATION_RATE = 2.0943952f;

struct CharObjPoint {
    float x;
    float y;
    uint32_t plane;
    uint32_t value;
};

// The object of one character agent: a timer element of the sync world's
// queue (its tie word is the agent id), linked into the context's charList
// while it lives.  The agent engine hands it back in every notification.
class CharClientBase : public CAgentTimer {
public:
    CharClientBase(uint32_t agent, uint32_t classId);
    // Unlinks from charList; the timer base leaves its queue.
    ~CharClientBase() override;
    void OnTimerDue(uint32_t time) override;

    bool IsPlayer() const { return (m_classId & 0xF0000000u) == 0x30000000u; }

    uint32_t m_agent;
    uint32_t m_classId;
    uint32_t m_classOverride = 0;     // 0: none
    uint32_t m_hiddenParts = 0;
    uint32_t m_equip[CHAR_EQUIP_SLOTS] = {};
    uint32_t m_weaponType = CHAR_OBJ_NO_WEAPON;
    float m_faceDirection[2] = {};
    float m_moveDirection[2] = {};
    uint32_t m_moveFacing = 1;
    uint32_t m_pathFacing = 1;
    uint32_t m_flags = 0;             // CHAR_OBJ_FLAG_*
    uint32_t m_pathTag = 0;           // 0: no path
    float m_moveSpeed = 1.0f;
    CharObjPoint m_path[CHAR_OBJ_PATH_LEGS];
    CharObjPoint m_sourcePoint = {};
    float m_rotateInput = 0;
    float m_sentAngle = 0;
    float m_sentRate = 0;
    uint32_t m_status = 0;            // CHAR_STATUS_*
    uint32_t m_timerFlags = 0;        // CHAR_OBJ_TIMER_*
    uint32_t m_timerDue[2] = {};
    uint32_t m_engageTime = 0;
    uint32_t m_moveTime = 0;
    float m_valueF = 0;
    TLink<CharClientBase> m_link;
};

// Class factory of agent definition 1: the notification procedure and the
// new object for (agentId, classId); no visibility radii.
void CharCliCreateCharObject(uint32_t agentId, uint32_t classId, uint32_t factoryParam, AgentNotifyProc* outProc,
                             void** outUser, float visibilityRadius[3], uint32_t visibilityDefMask[3]);
// The agent engine's notifications of character agents.
void CharCliNotify(const AgentNotification* notification);

// Movement of the controlled character (the character commands call them).
// The moves return false when no walkable point lies ahead.
bool CharObjMoveDirection(CharClientBase* object, const AgentPoint& from, const AgentVec2& direction,
                          const AgentVec2& scaledDirection, uint32_t facingCode);
bool CharObjMoveToPosition(CharClientBase* object, const AgentPoint& target);
void CharObjStop(CharClientBase* object);
void CharObjSetFaceDirection(CharClientBase* object, const AgentVec2& vector);
void CharObjRotate(CharClientBase* object, float input);
void CharObjSetAutoFace(CharClientBase* object, bool on);
void CharObjSetStatus(CharClientBase* object, uint32_t flags);
void CharObjSetEquip(CharClientBase* object, unsigned slot, uint32_t itemId);
void CharObjFaceAgent(CharClientBase* object, uint32_t other);
// The server's value v of the agent (notification kind 2): bit 0x2 a new
// map view, bit 0x1 the player now controls the character.
void CharObjApplyPlayerFlags(CharClientBase* object, uint32_t value);
// Value messages of types 4, 8, 13, 50 and 60 (integer) and 5, 51 and 61
// (float) that concern the object.
void CharObjApplyValue(CharClientBase* object, unsigned type, uint32_t sourceAgent, uint32_t value);
void CharObjApplyFloat(CharClientBase* object, unsigned type, float value);
// Requests of the two timed steps.
void CharObjRequestFacing(CharClientBase* object);
void CharObjMarkMoved(CharClientBase* object);

// The agent id of the character the player controls (0: none).
uint32_t CharCliGetControlledAgent();
