// The world agents' per-context state and their game-server connection.
#include "engine/agent/agent.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/prop.h"

namespace {

const unsigned s_agentSlot = (PropRegisterCreate(PROP_SLOT_AGENT, AgentPropCreate),
                              PropRegisterDestroy(PROP_SLOT_AGENT, AgentPropDestroy));

AgentState* GetState() {
    return (AgentState*)PropGet(s_agentSlot);
}

}  // namespace

uintptr_t AgentPropCreate() {
    return (uintptr_t)ALLOC(sizeof(AgentState), MEM_FLAG_ZERO);
}

void AgentPropDestroy(uintptr_t state) {
    if (!state)
        return;
    FREE((void*)state);
}

void AgentSetGameConn(MsgConn* conn) {
    AgentState* state = GetState();
    if (!state)
        return;     // a context made without slots has no agents to tell
    state->gameConn = conn;
}

MsgConn* AgentGetGameConn() {
    AgentState* state = GetState();
    return state ? state->gameConn : nullptr;
}

int AgentUpdate(unsigned elapsedMs) {
    if ((int)elapsedMs < 0) {
        AssertFail("(int)elapsedMs >= 0", __FILE__, __LINE__);
        return -1;
    }
    if (AgentState* state = GetState())
        state->time += elapsedMs;
    return -1;
}

uint32_t AgentGetTime() {
    AgentState* state = GetState();
    return state ? state->time : 0;
}
