// Game messages of the agent engine.
#include "engine/agent/agentmsg.h"

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"

// Start-up order of this module's static initializers: the field words are
// copied into the definitions before the tables are registered, since
// registration validates them.
#define AGENT_MSG_FILL_PRIORITY 201
// GCC runs lower init_priority numbers first, so 201 finishes before 202, and both run ahead of
// every dynamic initializer that has no priority. The g_agentField words read at 201 must
// therefore be constant initialized; one needing run-time initialization would still be zero when
// it is copied.
#define AGENT_MSG_REGISTER_PRIORITY 202

// These words are shared by the definitions below, so changing one changes every message that
// lists it. The header's extern declarations give these const objects external linkage.
const MsgFieldCmd g_agentFieldInt4 = MSG_DEF_INT(4);
const MsgFieldCmd g_agentFieldInt2 = MSG_DEF_INT(2);
const MsgFieldCmd g_agentFieldInt1 = MSG_DEF_INT(1);
const MsgFieldCmd g_agentFieldDword2 = MSG_DEF_DWORD2(0);
const MsgFieldCmd g_agentFieldDword2Wide = MSG_DEF_DWORD2(1);
const MsgFieldCmd g_agentFieldFloat = MSG_DEF_FLOAT(0);
const MsgFieldCmd g_agentFieldFloatWide = MSG_DEF_FLOAT(2);

// Null before any initializer runs, so a message that arrives before a hook is set takes the
// default path.
static MsgDispatchProc s_recvHook;

// A set hook decides the result, since its return value goes back to the dispatcher unchanged;
// without one the result is 1.
int AgentMsgRecv(const void* msg, void* user) {
    if (s_recvHook)
        return s_recvHook(msg, user);
    return 1;
}

// Holds one hook at a time: a new one replaces the last, and null brings back the default result
// of 1.
void AgentMsgSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// Definitions: the id, then room for the field words.
static MsgFieldCmd s_send12[1] = {12};
// Both sent messages are an id with no fields, so their arrays are complete as written and the
// fill step skips them.
static MsgFieldCmd s_send13[1] = {13};
// The array length is one more than the number of words listed for it, and the two must be changed
// together. The elements after the id stay zero until the fill step.
static MsgFieldCmd s_recv31[2] = {31};
// The list holds addresses, which are link-time constants, so it is ready before any constructor
// runs. Its order is the order in which the words land after the id.
static const MsgFieldCmd* const kRecv31Words[] = {&g_agentFieldInt4};
static MsgFieldCmd s_recv32[2] = {32};
static const MsgFieldCmd* const kRecv32Words[] = {&g_agentFieldInt4};
// The longest definition: 23 words and the id make 24 elements.
static MsgFieldCmd s_recv33[24] = {33};
static const MsgFieldCmd* const kRecv33Words[] = {
    &g_agentFieldInt4, &g_agentFieldInt4, &g_agentFieldInt1, &g_agentFieldInt1,
    &g_agentFieldDword2Wide, &g_agentFieldInt2, &g_agentFieldDword2, &g_agentFieldInt1,
    &g_agentFieldFloatWide, &g_agentFieldFloat, &g_agentFieldInt4, &g_agentFieldInt4,
    &g_agentFieldInt4, &g_agentFieldInt4, &g_agentFieldInt4, &g_agentFieldInt4, &g_agentFieldInt4,
    &g_agentFieldDword2, &g_agentFieldDword2Wide, &g_agentFieldInt2, &g_agentFieldInt4,
    &g_agentFieldDword2Wide, &g_agentFieldInt2
};
static MsgFieldCmd s_recv34[2] = {34};
static const MsgFieldCmd* const kRecv34Words[] = {&g_agentFieldInt4};
static MsgFieldCmd s_recv35[3] = {35};
static const MsgFieldCmd* const kRecv35Words[] = {&g_agentFieldInt4, &g_agentFieldInt4};
static MsgFieldCmd s_recv36[3] = {36};
static const MsgFieldCmd* const kRecv36Words[] = {&g_agentFieldInt4, &g_agentFieldInt4};
static MsgFieldCmd s_recv37[3] = {37};
static const MsgFieldCmd* const kRecv37Words[] = {&g_agentFieldInt4, &g_agentFieldInt4};
static MsgFieldCmd s_recv38[4] = {38};
static const MsgFieldCmd* const kRecv38Words[] = {
    &g_agentFieldInt4, &g_agentFieldDword2, &g_agentFieldInt1
};
static MsgFieldCmd s_recv39[3] = {39};
static const MsgFieldCmd* const kRecv39Words[] = {&g_agentFieldInt4, &g_agentFieldInt1};
static MsgFieldCmd s_recv40[3] = {40};
static const MsgFieldCmd* const kRecv40Words[] = {&g_agentFieldInt4, &g_agentFieldFloatWide};
static MsgFieldCmd s_recv41[2] = {41};
static const MsgFieldCmd* const kRecv41Words[] = {&g_agentFieldInt4};
static MsgFieldCmd s_recv42[5] = {42};
static const MsgFieldCmd* const kRecv42Words[] = {
    &g_agentFieldInt4, &g_agentFieldDword2Wide, &g_agentFieldInt2, &g_agentFieldInt2
};
// Same layout as message 42 with one more 4-byte integer word at the end, hence 6 elements against
// 5.
static MsgFieldCmd s_recv43[6] = {43};
static const MsgFieldCmd* const kRecv43Words[] = {
    &g_agentFieldInt4, &g_agentFieldDword2Wide, &g_agentFieldInt2, &g_agentFieldInt2,
    &g_agentFieldInt4
};
static MsgFieldCmd s_recv44[4] = {44};
static const MsgFieldCmd* const kRecv44Words[] = {
    &g_agentFieldInt4, &g_agentFieldFloat, &g_agentFieldInt1
};
static MsgFieldCmd s_recv45[4] = {45};
static const MsgFieldCmd* const kRecv45Words[] = {
    &g_agentFieldInt4, &g_agentFieldDword2Wide, &g_agentFieldInt2
};
static MsgFieldCmd s_recv46[2] = {46};
static const MsgFieldCmd* const kRecv46Words[] = {&g_agentFieldInt4};
static MsgFieldCmd s_recv47[4] = {47};
static const MsgFieldCmd* const kRecv47Words[] = {
    &g_agentFieldInt4, &g_agentFieldInt4, &g_agentFieldInt4
};
static MsgFieldCmd s_recv48[3] = {48};
static const MsgFieldCmd* const kRecv48Words[] = {&g_agentFieldInt4, &g_agentFieldInt4};

// Where each definition's words come from.
struct AgentDefWords {
    // Start of the writable array; element 0 already holds the message id and is left alone by the
    // copy.
    MsgFieldCmd* cmds;
    const MsgFieldCmd* const* words;
    // Taken from the word list, not from the destination, so nothing here checks that cmds has
    // room for count + 1 elements.
    unsigned count;                     // words after the id
};

// One row for each received message, in id order from 31 to 48. A row left out would be
// zero-filled at the end with a count of 0, so the copy would pass over it silently and that
// message would keep zero words.
static const AgentDefWords kDefWords[AGENT_RECV_MSGS] = {
    {s_recv31, kRecv31Words, (unsigned)(sizeof(kRecv31Words) / sizeof(kRecv31Words[0]))},
    {s_recv32, kRecv32Words, (unsigned)(sizeof(kRecv32Words) / sizeof(kRecv32Words[0]))},
    {s_recv33, kRecv33Words, (unsigned)(sizeof(kRecv33Words) / sizeof(kRecv33Words[0]))},
    {s_recv34, kRecv34Words, (unsigned)(sizeof(kRecv34Words) / sizeof(kRecv34Words[0]))},
    {s_recv35, kRecv35Words, (unsigned)(sizeof(kRecv35Words) / sizeof(kRecv35Words[0]))},
    {s_recv36, kRecv36Words, (unsigned)(sizeof(kRecv36Words) / sizeof(kRecv36Words[0]))},
    {s_recv37, kRecv37Words, (unsigned)(sizeof(kRecv37Words) / sizeof(kRecv37Words[0]))},
    {s_recv38, kRecv38Words, (unsigned)(sizeof(kRecv38Words) / sizeof(kRecv38Words[0]))},
    {s_recv39, kRecv39Words, (unsigned)(sizeof(kRecv39Words) / sizeof(kRecv39Words[0]))},
    {s_recv40, kRecv40Words, (unsigned)(sizeof(kRecv40Words) / sizeof(kRecv40Words[0]))},
    {s_recv41, kRecv41Words, (unsigned)(sizeof(kRecv41Words) / sizeof(kRecv41Words[0]))},
    {s_recv42, kRecv42Words, (unsigned)(sizeof(kRecv42Words) / sizeof(kRecv42Words[0]))},
    {s_recv43, kRecv43Words, (unsigned)(sizeof(kRecv43Words) / sizeof(kRecv43Words[0]))},
    {s_recv44, kRecv44Words, (unsigned)(sizeof(kRecv44Words) / sizeof(kRecv44Words[0]))},
    {s_recv45, kRecv45Words, (unsigned)(sizeof(kRecv45Words) / sizeof(kRecv45Words[0]))},
    {s_recv46, kRecv46Words, (unsigned)(sizeof(kRecv46Words) / sizeof(kRecv46Words[0]))},
    {s_recv47, kRecv47Words, (unsigned)(sizeof(kRecv47Words) / sizeof(kRecv47Words[0]))},
    {s_recv48, kRecv48Words, (unsigned)(sizeof(kRecv48Words) / sizeof(kRecv48Words[0]))},
};

// Exists only for its constructor, which does the copying as a side effect of creating the one
// static object below.
struct AgentMsgFill {
    AgentMsgFill() {
        for (const AgentDefWords& def : kDefWords) {
            // The offset of 1 skips the id. For message 38 count is 3, so i runs from 0 to 2 and
            // fills elements 1 to 3 of its 4-element array.
            for (unsigned i = 0; i < def.count; ++i)
                def.cmds[1 + i] = *def.words[i];
        }
    }
};
static AgentMsgFill s_msgFill __attribute__((init_priority(AGENT_MSG_FILL_PRIORITY)));

// Expands to the array and its element count with the id included, so s_send12 gives 1. It needs a
// real array, because sizeof on a pointer would give a wrong count.
#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgSendDef AgentMsgSendDefs[AGENT_SEND_MSGS] = {
    {DEF(s_send12)},
    {DEF(s_send13)},
};

#undef DEF

// The counts here include the id, unlike those in kDefWords: message 38 has 4 here and 3 there.
// The rows point at the same arrays the fill step writes, so the table's contents are complete
// only after that step. Every row shares one handler.
const MsgRecvDef AgentMsgRecvHandlers[AGENT_RECV_MSGS] = {
    {s_recv31, (unsigned)(sizeof(s_recv31) / sizeof(s_recv31[0])), AgentMsgRecv},
    {s_recv32, (unsigned)(sizeof(s_recv32) / sizeof(s_recv32[0])), AgentMsgRecv},
    {s_recv33, (unsigned)(sizeof(s_recv33) / sizeof(s_recv33[0])), AgentMsgRecv},
    {s_recv34, (unsigned)(sizeof(s_recv34) / sizeof(s_recv34[0])), AgentMsgRecv},
    {s_recv35, (unsigned)(sizeof(s_recv35) / sizeof(s_recv35[0])), AgentMsgRecv},
    {s_recv36, (unsigned)(sizeof(s_recv36) / sizeof(s_recv36[0])), AgentMsgRecv},
    {s_recv37, (unsigned)(sizeof(s_recv37) / sizeof(s_recv37[0])), AgentMsgRecv},
    {s_recv38, (unsigned)(sizeof(s_recv38) / sizeof(s_recv38[0])), AgentMsgRecv},
    {s_recv39, (unsigned)(sizeof(s_recv39) / sizeof(s_recv39[0])), AgentMsgRecv},
    {s_recv40, (unsigned)(sizeof(s_recv40) / sizeof(s_recv40[0])), AgentMsgRecv},
    {s_recv41, (unsigned)(sizeof(s_recv41) / sizeof(s_recv41[0])), AgentMsgRecv},
    {s_recv42, (unsigned)(sizeof(s_recv42) / sizeof(s_recv42[0])), AgentMsgRecv},
    {s_recv43, (unsigned)(sizeof(s_recv43) / sizeof(s_recv43[0])), AgentMsgRecv},
    {s_recv44, (unsigned)(sizeof(s_recv44) / sizeof(s_recv44[0])), AgentMsgRecv},
    {s_recv45, (unsigned)(sizeof(s_recv45) / sizeof(s_recv45[0])), AgentMsgRecv},
    {s_recv46, (unsigned)(sizeof(s_recv46) / sizeof(s_recv46[0])), AgentMsgRecv},
    {s_recv47, (unsigned)(sizeof(s_recv47) / sizeof(s_recv47[0])), AgentMsgRecv},
    {s_recv48, (unsigned)(sizeof(s_recv48) / sizeof(s_recv48[0])), AgentMsgRecv},
};

// The first of the client modules to register with the game channel.
struct AgentMsgRegistration {
    // Hands over both tables in one call. The tables and the arrays they point to are static, so
    // the pointers stay valid for the whole run.
    AgentMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, AgentMsgSendDefs, AGENT_SEND_MSGS,
                           AgentMsgRecvHandlers, AGENT_RECV_MSGS);
    }
};
// Because this runs before ordinary dynamic initializers, MsgChannelRegister must not depend on
// state that such an initializer sets up.
static AgentMsgRegistration s_msgRegistration
    __attribute__((init_priority(AGENT_MSG_REGISTER_PRIORITY)));

// AgentUpdate calls this once per frame, before the track's reconciliation, and advances the async
// timer queue by the result.
uint32_t AgentRateControl(uint32_t elapsedMs) {
    // One flag for the whole process, not one per agent context, so a second context does not log
    // again.
    static bool s_logged;
    if (!s_logged) {
        // Set before the log call, so a call that re-entered from logging would not log a second
        // time.
        s_logged = true;
        LogMsg(LOG_SEVERITY_NOTE, "AgentRateControl: not built");
    }
    // A 16 ms frame advances the async world by 16 ms, and the 0 passed by AgentUpdateAll stays 0,
    // which keeps that clock still.
    return elapsedMs;
}
