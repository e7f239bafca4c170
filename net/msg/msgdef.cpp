// Validation of message definitions.
#include "net/msg/msgdef.h"

#include "base/os/win32/exe/errdump/ederror.h"

// Fails the named rule and ends the walk with the failure result.
#define DEF_CHECK(expr, text)                   \
    do {                                        \
        if (!(expr)) {                          \
            AssertFail(text, __FILE__, __LINE__); \
            return 0;                           \
        }                                       \
    } while (0)

// Walks a message's field commands once, checking each against the limits and adding up the
// largest unpacked record the message can need. Two pieces of state link the commands: the maximum
// of a count field still waiting for its variable field, and the offset where the struct's items
// begin. The first broken rule asserts and returns 0, which no valid definition yields, since the
// id alone makes 4.
unsigned MsgDefValidate(const MsgFieldCmd* cmds, unsigned count, unsigned maxFieldBytes) {
    DEF_CHECK(count, "count");
    DEF_CHECK(cmds, "cmds");

    // Sizes are summed in 64 bits so that no definition can wrap them.
    uint64_t bytes = sizeof(uint32_t);          // the id
    uint64_t lastFieldMaxVarBytes = 0;          // maximum of a count field not yet followed
    uint64_t structCmdStartBytes = 0;           // item start of the struct, 0 before one
    unsigned structMaxCount = 0;

    // Starts at 1 because the id is already in the sum; command 0 is not inspected here.
    for (unsigned i = 1; i < count; ++i) {
        const MsgFieldCmd cmd = cmds[i];
        const unsigned type = MSG_FIELD_TYPE_GET(cmd);
        const unsigned fieldCount = MSG_FIELD_COUNT_GET(cmd);
        switch (type) {
            case MSG_FIELD_DWORD:
            case MSG_FIELD_FLOAT:
                bytes += 4;
                break;
            case MSG_FIELD_DWORD2:
                bytes += 8;
                break;
            case MSG_FIELD_DWORD3:
                bytes += 12;
                break;
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT: {
                const unsigned cmdBytes = fieldCount;
                // The count is a width of 1 to 4 bytes, but the unpacked value takes a full 4
                // whatever the width.
                DEF_CHECK(cmdBytes && (cmdBytes <= maxFieldBytes),
                          "cmdBytes && (cmdBytes <= maxFieldBytes)");
                DEF_CHECK(cmdBytes <= sizeof(uint32_t), "cmdBytes <= sizeof(dword)");
                bytes += 4;
                break;
            }
            case MSG_FIELD_BLOB:
            case MSG_FIELD_BLOB_ALT: {
                const unsigned cmdBytes = fieldCount;
                DEF_CHECK(cmdBytes && (cmdBytes <= maxFieldBytes),
                          "cmdBytes && (cmdBytes <= maxFieldBytes)");
                bytes += cmdBytes;
                break;
            }
            case MSG_FIELD_STRING: {
                const unsigned strChars = fieldCount;
                DEF_CHECK(strChars && (strChars <= maxFieldBytes / sizeof(uint16_t)),
                          "strChars && (strChars <= maxFieldBytes / sizeof(wchar))");
                // The mask is 4 / 2 - 1 = 1, so odd lengths fail: 5 characters are refused, 6 add
                // 12 bytes. Strings thus add whole 32-bit words.
                DEF_CHECK(!(strChars & (sizeof(uint32_t) / sizeof(uint16_t) - 1)),
                          "! (strChars & (sizeof(dword) / sizeof(wchar) - 1))");
                DEF_CHECK((1u << MSG_FIELD_INDEX_GET(cmd)) == sizeof(uint16_t),
                          "1 << MSG_FIELD_INDEX_GET(cmds[i]) == sizeof(wchar)");
                bytes += (uint64_t)strChars * sizeof(uint16_t);
                break;
            }
            case MSG_FIELD_COUNT: {
                DEF_CHECK(!lastFieldMaxVarBytes, "!lastFieldMaxVarBytes");
                // The index is the log2 of the element size: count 16 with index 2 gives 64 bytes.
                // Widening before the shift keeps high bits for the range check.
                const uint64_t currFieldMaxVarBytes = (uint64_t)fieldCount << MSG_FIELD_INDEX_GET(cmd);
                DEF_CHECK(currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes),
                          "currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes)");
                bytes += 4;
                lastFieldMaxVarBytes = currFieldMaxVarBytes;
                break;
            }
            case MSG_FIELD_VARBLOB:
            case MSG_FIELD_VARBLOB_ALT:
                DEF_CHECK(lastFieldMaxVarBytes && (lastFieldMaxVarBytes <= maxFieldBytes),
                          "lastFieldMaxVarBytes && (lastFieldMaxVarBytes <= maxFieldBytes)");
                // Reserves the maximum, not an actual length, then clears the pending count so
                // that another variable field needs its own count field.
                bytes += lastFieldMaxVarBytes;
                lastFieldMaxVarBytes = 0;
                break;
            case MSG_FIELD_STRUCT:
                // The start offset is at least 8 once set, so 0 can mean no struct yet. A second
                // or nested struct fails here.
                DEF_CHECK(!structCmdStartBytes, "!structCmdStartBytes");
                structMaxCount = fieldCount;
                DEF_CHECK(structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT),
                          "structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT)");
                bytes += 4;
                structCmdStartBytes = bytes;
                break;
            default:
                DEF_CHECK(false, "No valid case for switch variable 'cmds[i]'");
        }
        // A count field must be followed at once by its variable field.
        if (type != MSG_FIELD_COUNT && type != MSG_FIELD_VARBLOB && type != MSG_FIELD_VARBLOB_ALT)
            DEF_CHECK(!lastFieldMaxVarBytes, "!lastFieldMaxVarBytes");
    }
    // The check inside the loop exempts count fields, so one that ends the definition is caught
    // only here.
    DEF_CHECK(!lastFieldMaxVarBytes, "!lastFieldMaxVarBytes");

    if (structCmdStartBytes) {
        // The item is counted maximum + 1 times: one item of room is spare.
        const uint64_t structItemBytes = bytes - structCmdStartBytes;
        // Everything after the struct command belongs to its item, up to the end of the
        // definition; a struct command in last place has an empty item and fails.
        DEF_CHECK(structItemBytes, "structItemBytes");
        // For example, id 4, struct count 4 and a 12-byte item give 20; with a maximum of 10 this
        // adds 120, making 140.
        bytes += structItemBytes * structMaxCount;
    }
    // Saturates instead of truncating, so an oversized sum cannot come back as a small size or as
    // the failure value 0.
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : (unsigned)bytes;
}
