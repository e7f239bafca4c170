// Guild roster: page 0 of the guild window's navigation frame.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int GuildRosterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
