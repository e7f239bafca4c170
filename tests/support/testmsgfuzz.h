// Server messages for the client's fuzz tests, built from the client's own
// receive tables: the ids a channel registers (read from the channel, so a
// module's new message is fuzzed without a list to keep), and for each id
// wire bodies (the 16-bit id, then the fields as the message layer codes
// them) built field by field from its definition:
//   boundary bodies   every field zero; every bit set (counts and strings
//                     at their maxima, floats then NaN); ids that do not
//                     exist (every word 0x000FFFFF, just under the id
//                     limits); every word an infinite or NaN float; small
//                     values (1, one element, one character);
//   seeded bodies     each field drawn from a palette of values that
//                     break handlers (0, 1, all ones, the largest signed
//                     word, NaN, infinities, small and large random
//                     numbers), counts and string lengths drawn up to
//                     their maxima, characters mixing coded-string words,
//                     letters and the never-valid words;
//   past a maximum    the first count, string length or struct count one
//                     above what its definition allows, which the message
//                     layer must refuse (the connection dropped).
// The test servers send the bodies raw (SendRaw), so nothing of the
// server's own encoder filters them.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "net/msg/msgdef.h"

// The receive rows of the client's channel of a protocol, by id.
struct TestFuzzRow {
    unsigned id;
    const MsgFieldCmd* cmds;
    unsigned count;
};
std::vector<TestFuzzRow> TestFuzzRecvRows(unsigned protocol);

struct TestFuzzBody {
    std::string kind;                   // "zeros", "ones", ..., "random 3"
    std::vector<uint8_t> wire;
};
// The boundary bodies and `randomCount` seeded ones.
std::vector<TestFuzzBody> TestFuzzBodies(const TestFuzzRow& row, uint32_t seed, unsigned randomCount);
// A body whose first bounded field (count, string, struct) is one past
// its maximum, cut right after that field's length; empty when the
// definition has no bounded field.
std::vector<uint8_t> TestFuzzPastMaximum(const TestFuzzRow& row);
