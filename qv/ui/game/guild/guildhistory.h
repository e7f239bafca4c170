// Guild status page: page 1 of the guild window's navigation frame (message of the day and history).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int GuildStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
