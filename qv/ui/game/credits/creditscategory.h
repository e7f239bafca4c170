// Credits categories: one item of the credits roll's list, showing the
// heading and names of one credits record.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Item procedure of the credits list; create parameter: the credits record
// (a ConstManifestRecord).  Interim until the character windows are built:
// logs "not built" and makes an empty item.
int CreditsCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
