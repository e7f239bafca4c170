// File client, request layer: tasks of base ids in three priorities, the
// files they need, requests to the current file server and progress.
//
// Only what the archive layer (fcarchive) calls is declared so far; apart
// from FileCliDependencyFileDone the request layer is not built yet and
// these answer "not built".
#pragma once

struct PropContext;

enum : unsigned {
    FILECLI_NUM_PRIORITY = 3,
    FILECLI_BASE_DEPS_OLD = 4096,     // dependency tables
    FILECLI_BASE_DEPS = 4097,
    FILECLI_BASE_PROGRAM = 4102,      // the program file
};

// ---- called by the archive layer, never with its lock held ----------------------
void FileCliReportCorrupt(unsigned fileId, unsigned baseId);
// The dependency table (base id 4097) was written; returns FcDepLoad's code.
unsigned FileCliDependencyFileDone(unsigned baseId, const void* data, unsigned bytes);
void FileCliCheckCorrupt(unsigned fileId, unsigned baseId, unsigned code);
void FileCliUpdate(bool scan);
// The file client's property context (the layers' timers run in it).
PropContext* FileCliGetPropContext();
