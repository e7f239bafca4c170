// The preview doll of character creation, child 4 "Doll" of the creation
// frame: keeps the creation character of the pre-game scene in step with
// the creation context (appearance word, equipment of every slot), and
// loads the files of each equipment item before the item is shown; the
// download indicator (child 0) shows which slots still wait.  Weapons and
// headgear are shown only in the body state (the headgear only while the
// player asks for it).  Create parameter: the CharCreateContext.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CR_DOLL_CHILD_DOWNLOAD = 0,
    CR_DOLL_ITEM_SLOTS = 9,             // item equipment slots 0..8
    CR_DOLL_DOWNLOAD_FLAGS = 0x10,      // high priority
};

int CrAppearanceDollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The doll's file cache (archive file id -> requested, loaded): records
// live for the run; this closes and forgets them (the end of the program,
// and tests that replace the archive).
void CrAppearanceDollReleaseFiles();
// Whether the cache holds a record of the file (tests).
bool CrAppearanceDollHasFile(unsigned fileId);
