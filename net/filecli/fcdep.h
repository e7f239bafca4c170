// File client, dependency table: for every content file its current file id
// and the base ids of the files it needs.  The table comes from the server
// (its file id is named in the server-info packet) and is held here once per
// run; resolving a set of base ids gives the files to fetch, each preceded
// by everything it depends on, every file once.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

enum : unsigned {
    // FcDepLoad and FcDepReadPairs results.
    FCDEP_OK = 0,
    FCDEP_ERROR_SHORT = 1,          // under 4 bytes, or under 8 where a record starts
    FCDEP_ERROR_HEADER = 2,         // the first word is not 0
    FCDEP_ERROR_FILE_ID = 3,        // a record's file id is 0
    FCDEP_ERROR_BASE_ID = 4,        // a record's base id is 0
    FCDEP_ERROR_UNTERMINATED = 5,   // a dependency list runs to the end of the file
    FCDEP_ERROR_DUPLICATE = 6,      // a base id already in the table (FcDepLoad only)

    FCDEP_TABLE_BUCKETS = 2048,
    FCDEP_SCRATCH_BUCKETS = 65536,
};

// A (file id, base id) pair, two words in this order.
struct FcDepPair {
    uint32_t fileId;
    uint32_t baseId;
};
static_assert(sizeof(FcDepPair) == 8, "pair of two words");

// Scratch of one resolving operation (created by its first FcDepResolve).
struct FcDepScratch;

// Adds every record of a table file (size bytes) to the table.  Records
// before an error stay; a duplicate base id stops the load with
// FCDEP_ERROR_DUPLICATE.  Every error is logged.
unsigned FcDepLoad(unsigned size, const uint32_t* data);
// Adds one record; false (logged) when the base id is already known.
bool FcDepAdd(unsigned baseId, unsigned fileId, unsigned count, const uint32_t* deps);
// Reads a table file into (file id, base id) pairs, dependencies skipped,
// without touching the table.  A malformed file logs "FcDep2" and returns
// its error; the pairs read before the error stay in the list.
unsigned FcDepReadPairs(unsigned size, const uint32_t* data, TArray<FcDepPair>* pairs);
// Appends the pair of every record of the table, in load order.
void FcDepListAll(TArray<FcDepPair>* pairs);
// Replaces the pairs (only their base ids count) by the files to fetch:
// every file after all it depends on, each once, in the order in which the
// first request needing it was met; base ids the table lacks are dropped.
// withoutDependencies: the requested files alone.  A dependency missing
// from the table, or one that closes a cycle, is left out with a log line
// and the result is false; the rest is resolved all the same.
bool FcDepResolve(TArray<FcDepPair>* pairs, FcDepScratch** scratch, bool withoutDependencies);
void FcDepFree(FcDepScratch* scratch);
// Empties the table (at stop).
void FcDepClear();
