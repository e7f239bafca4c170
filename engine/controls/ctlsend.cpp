// Message senders: one body per shape and message id.  The bodies are
// spelled out by the family macros below so that every sender is a real
// function with its own name, which later modules call directly.
#include "engine/controls/ctlsend.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/frame/frame.h"

// The id is pasted into the function name and msg is the number sent. They are separate arguments
// because a hexadecimal id such as 7FFFFFF3 needs its 0x prefix and u suffix as a number but
// cannot carry the prefix in the name.
#define CTL_SEND(id, msg)                                                                          \
    void CtlSend##id(unsigned frameId) { FrameSendMessage(frameId, msg, 0, 0); }

// The value travels unchanged in param1. A signed number should be cast through intptr_t, as the
// scroll bar turns it back with (int)(intptr_t).
#define CTL_SET_VALUE(id, msg)                                                                     \
    void CtlSetValue##id(unsigned frameId, uintptr_t value) {                                      \
        FrameSendMessage(frameId, msg, value, 0);                                                  \
    }

// The pair lives on this function's stack and param1 holds its address, so a receiver must copy
// what it wants to keep before it returns.
#define CTL_SET_PAIR(id, msg)                                                                      \
    void CtlSetPair##id(unsigned frameId, uintptr_t a, uintptr_t b) {                              \
        CtlPairArg pair = {a, b};                                                                  \
        FrameSendMessage(frameId, msg, reinterpret_cast<uintptr_t>(&pair), 0);                     \
    }

// The family argument allows two sets of names, CtlGetValue and CtlGetValueOrZero, with the same
// body. Both return 0 when the receiver writes nothing, so 0 alone does not show that the message
// was answered. The receiver writes through param2 and must store no more than 32 bits.
#define CTL_GET_VALUE(family, id, msg)                                                             \
    uint32_t family##id(unsigned frameId) {                                                        \
        uint32_t result = 0;                                                                       \
        FrameSendMessage(frameId, msg, 0, reinterpret_cast<uintptr_t>(&result));                   \
        return result;                                                                             \
    }

// Differs from CTL_GET_VALUE in passing the result's address in param1, for messages whose
// receiver writes there.
#define CTL_GET_FIRST_OUT(id, msg)                                                                 \
    uint32_t CtlGetFirstOut##id(unsigned frameId) {                                                \
        uint32_t result = 0;                                                                       \
        FrameSendMessage(frameId, msg, reinterpret_cast<uintptr_t>(&result), 0);                   \
        return result;                                                                             \
    }

// The key takes param1 and the result's address param2. As in the other getters, an unanswered
// message yields 0.
#define CTL_GET_KEY_VALUE(id, msg)                                                                 \
    uint32_t CtlGetKeyValue##id(unsigned frameId, uintptr_t key) {                                 \
        uint32_t result = 0;                                                                       \
        FrameSendMessage(frameId, msg, key, reinterpret_cast<uintptr_t>(&result));                 \
        return result;                                                                             \
    }

// The one family that hands back the return value of FrameSendMessage. The data itself goes to the
// caller's buffer through param2, while the two inputs travel by address in param1.
#define CTL_GET_PAIR_OUT(id, msg)                                                                  \
    int CtlGetPairOut##id(unsigned frameId, uintptr_t a, void* output, uintptr_t b) {              \
        CtlPairArg pair = {a, b};                                                                  \
        return FrameSendMessage(frameId, msg, reinterpret_cast<uintptr_t>(&pair),                  \
                                reinterpret_cast<uintptr_t>(output));                              \
    }

// A null output stops the call before anything is sent. Inside a macro __LINE__ gives the line
// where the macro is used, so the assertion points at the entry in the list below. The buffer is
// not cleared first and keeps its old content if nobody answers.
#define CTL_GET_OUT(id, msg)                                                                       \
    void CtlGetOut##id(unsigned frameId, void* output) {                                           \
        if (!output) {                                                                             \
            AssertFail("output", __FILE__, __LINE__);                                              \
            return;                                                                                \
        }                                                                                          \
        FrameSendMessage(frameId, msg, 0, reinterpret_cast<uintptr_t>(output));                    \
    }

// The receiver gets the address of four machine words on this stack and may read them only during
// the call. Messages with fewer arguments use the leading words.
#define CTL_SEND_ARGS(id, msg)                                                                     \
    void CtlSendArgs##id(unsigned frameId, uintptr_t arg0, uintptr_t arg1, uintptr_t arg2,         \
                         uintptr_t arg3) {                                                         \
        uintptr_t args[4] = {arg0, arg1, arg2, arg3};                                              \
        FrameSendMessage(frameId, msg, reinterpret_cast<uintptr_t>(args), 0);                      \
    }

// A number has a meaning only within one control class: 74 sets the maximum of a progress bar
// through CtlSetValue74 but reads the range of a scroll bar through CtlGetOut74. The caller must
// therefore match the sender to the class of the frame. Each family and id may appear once, as a
// second entry would define the same function again.
CTL_SEND(70, 70)
CTL_SEND(72, 72)
CTL_SEND(73, 73)
CTL_SEND(79, 79)
CTL_SEND(80, 80)
CTL_SEND(86, 86)
CTL_SET_VALUE(71, 71)
CTL_SET_VALUE(72, 72)
CTL_SET_VALUE(73, 73)
CTL_SET_VALUE(74, 74)
CTL_SET_VALUE(75, 75)
CTL_SET_VALUE(76, 76)
CTL_SET_VALUE(77, 77)
CTL_SET_VALUE(78, 78)
CTL_SET_VALUE(79, 79)
CTL_SET_VALUE(80, 80)
CTL_SET_VALUE(81, 81)
CTL_SET_VALUE(82, 82)
CTL_SET_VALUE(83, 83)
CTL_SET_VALUE(84, 84)
CTL_SET_VALUE(88, 88)
CTL_SET_VALUE(7FFFFFF3, 0x7FFFFFF3u)
CTL_SET_VALUE(7FFFFFF4, 0x7FFFFFF4u)
CTL_SET_VALUE(7FFFFFF6, 0x7FFFFFF6u)
CTL_SET_VALUE(7FFFFFF7, 0x7FFFFFF7u)
CTL_SET_VALUE(7FFFFFF9, 0x7FFFFFF9u)
CTL_SET_VALUE(7FFFFFFA, 0x7FFFFFFAu)
CTL_SET_PAIR(71, 71)
CTL_SET_PAIR(72, 72)
CTL_SET_PAIR(73, 73)
CTL_SET_PAIR(74, 74)
CTL_SET_PAIR(76, 76)
CTL_SET_PAIR(77, 77)
CTL_SET_PAIR(83, 83)
CTL_SET_PAIR(85, 85)
CTL_GET_VALUE(CtlGetValue, 71, 71)
CTL_GET_VALUE(CtlGetValue, 72, 72)
CTL_GET_VALUE(CtlGetValue, 73, 73)
CTL_GET_VALUE(CtlGetValue, 77, 77)
CTL_GET_VALUE(CtlGetValue, 7FFFFFFC, 0x7FFFFFFCu)
CTL_GET_VALUE(CtlGetValue, 7FFFFFFF, 0x7FFFFFFFu)
CTL_GET_VALUE(CtlGetValueOrZero, 70, 70)
CTL_GET_VALUE(CtlGetValueOrZero, 71, 71)
CTL_GET_VALUE(CtlGetValueOrZero, 72, 72)
CTL_GET_VALUE(CtlGetValueOrZero, 73, 73)
CTL_GET_VALUE(CtlGetValueOrZero, 74, 74)
CTL_GET_FIRST_OUT(74, 74)
CTL_GET_FIRST_OUT(76, 76)
CTL_GET_KEY_VALUE(72, 72)
CTL_GET_KEY_VALUE(74, 74)
CTL_GET_KEY_VALUE(75, 75)
CTL_GET_KEY_VALUE(76, 76)
CTL_GET_KEY_VALUE(78, 78)
CTL_GET_PAIR_OUT(71, 71)
CTL_GET_PAIR_OUT(72, 72)
CTL_GET_OUT(70, 70)
CTL_GET_OUT(72, 72)
CTL_GET_OUT(73, 73)
CTL_GET_OUT(74, 74)
CTL_GET_OUT(75, 75)
CTL_GET_OUT(7FFFFFFB, 0x7FFFFFFBu)
CTL_GET_OUT(7FFFFFFE, 0x7FFFFFFEu)
CTL_SEND_ARGS(73, 73)
CTL_SEND_ARGS(76, 76)
CTL_SEND_ARGS(80, 80)

void CtlGetPair70(unsigned frameId, uintptr_t* a, uintptr_t* b) {
    // Starts at zero so that an unanswered message gives 0 for both values. Unlike the
    // CTL_SET_PAIR senders, the address goes in param2, because the receiver fills the pair.
    CtlPairArg pair = {0, 0};
    FrameSendMessage(frameId, 70, 0, reinterpret_cast<uintptr_t>(&pair));
    // Either pointer may be null when the caller wants just one of the values.
    if (a)
        *a = pair.a;
    if (b)
        *b = pair.b;
}
