// Message definitions: arrays of 32-bit field command words.
//
// Word 0 of a definition is the message id (the wire carries its low 16
// bits); words 1 to count - 1 are the fields in wire order.  A field command
// word holds the field type in bits 0-3, the element-size index in bits 4-7
// (an element is 1 << index bytes) and a count in bits 8-31.
//
// Three forms of a message exist:
//   wire form      the id as 16 bits, then every field, little-endian and
//                  unaligned, without tags or a length;
//   unpacked form  a record beginning with the id as a 32-bit word, then the
//                  fields one after another without gaps (what a receive
//                  handler gets, and what MsgConnSendPacked takes);
//   slot form      an array of 32-bit slots, one or more per field (what
//                  MsgConnSend takes).
#pragma once
#include <stdint.h>

typedef uint32_t MsgFieldCmd;

// Field types.  Multi-byte values on the wire are little-endian.
//                                 wire                       unpacked
enum MsgField : unsigned {
    MSG_FIELD_DWORD = 0,        // 4 bytes                    4 bytes
    MSG_FIELD_FLOAT = 1,        // 4 bytes (IEEE single)      4 bytes
    MSG_FIELD_DWORD2 = 2,       // 8 bytes                    8 bytes
    MSG_FIELD_DWORD3 = 3,       // 12 bytes                   12 bytes
    MSG_FIELD_INT = 4,          // low count (1-4) bytes      4 bytes, zero-extended
    MSG_FIELD_BLOB = 5,         // count bytes                count bytes
    MSG_FIELD_VARBLOB = 6,      // n elements of the          the count field's maximum
                                //   preceding count field      (count << index bytes)
    MSG_FIELD_STRING = 7,       // u16 length L < count,      count UTF-16 code units,
                                //   then L code units          zero-terminated
    MSG_FIELD_INT_ALT = 8,      // as MSG_FIELD_INT
    MSG_FIELD_BLOB_ALT = 9,     // as MSG_FIELD_BLOB
    MSG_FIELD_VARBLOB_ALT = 10, // as MSG_FIELD_VARBLOB
    MSG_FIELD_COUNT = 11,       // u16 element count n <= count   4 bytes holding n
    MSG_FIELD_STRUCT = 12,      // u8 item count n <= count,  4 bytes holding n, then
                                //   then n items               room for the items
    MSG_FIELDS = 13,            // types 13-15 are invalid
};

#define MSG_FIELD_TYPE_GET(cmd) ((unsigned)(cmd) & 0xF)
#define MSG_FIELD_INDEX_GET(cmd) (((unsigned)(cmd) >> 4) & 0xF)
#define MSG_FIELD_COUNT_GET(cmd) ((unsigned)(cmd) >> 8)
// Element size in bytes (1 << index).
#define MSG_FIELD_ELEMENT_BYTES(cmd) (1u << MSG_FIELD_INDEX_GET(cmd))
// A field command word from its parts.
#define MSG_FIELD_CMD(type, index, count) \
    ((MsgFieldCmd)(((unsigned)(count) << 8) | (((unsigned)(index) & 0xF) << 4) | ((unsigned)(type) & 0xF)))

enum : unsigned {
    MSG_MAX_BUFFER_SIZE = 8192,         // largest unpacked message
    MSG_FIELD_MAX_STRUCT_COUNT = 128,   // largest item count of a struct field
    MSG_MAX_SEND_FIELD_BYTES = 512,     // largest field a client sends
    MSG_MAX_RECV_FIELD_BYTES = 4096,    // largest field a client receives
};

// Receive handler: (unpacked message, the user value handed to the
// connection) -> non-zero to go on, 0 to drop the connection.
typedef int (*MsgDispatchProc)(const void* msg, void* user);

// Row of a send table.  count is the number of words including the id; a
// row with count 0 is empty.
struct MsgSendDef {
    const MsgFieldCmd* cmds;
    unsigned count;
};

// Row of a receive table.
struct MsgRecvDef {
    const MsgFieldCmd* cmds;
    unsigned count;
    MsgDispatchProc dispatch;
};

// Checks a definition against the field rules and returns its unpacked size
// in bytes (4 for a definition of only the id).  Every broken rule is a
// failed precondition; when the assertion handler returns, the result is 0.
// maxFieldBytes is the largest field the table allows.
unsigned MsgDefValidate(const MsgFieldCmd* cmds, unsigned count, unsigned maxFieldBytes);

// Shorthand field words for definition tables.
#define MSG_DEF_DWORD(index) MSG_FIELD_CMD(MSG_FIELD_DWORD, index, 0)
#define MSG_DEF_FLOAT(index) MSG_FIELD_CMD(MSG_FIELD_FLOAT, index, 0)
#define MSG_DEF_DWORD2(index) MSG_FIELD_CMD(MSG_FIELD_DWORD2, index, 0)
#define MSG_DEF_DWORD3 MSG_FIELD_CMD(MSG_FIELD_DWORD3, 0, 0)
#define MSG_DEF_INT(bytes) MSG_FIELD_CMD(MSG_FIELD_INT, 0, bytes)
#define MSG_DEF_BLOB(bytes) MSG_FIELD_CMD(MSG_FIELD_BLOB, 0, bytes)
// A string of at most chars - 1 code units (chars even).
#define MSG_DEF_STRING(chars) MSG_FIELD_CMD(MSG_FIELD_STRING, 1, chars)
// At most count elements of 1 << index bytes; MSG_DEF_VARBLOB follows.
#define MSG_DEF_COUNT(count, index) MSG_FIELD_CMD(MSG_FIELD_COUNT, index, count)
#define MSG_DEF_VARBLOB MSG_FIELD_CMD(MSG_FIELD_VARBLOB, 0, 0)
// At most count items of the fields that follow, to the end of the definition.
#define MSG_DEF_STRUCT(count) MSG_FIELD_CMD(MSG_FIELD_STRUCT, 0, count)
