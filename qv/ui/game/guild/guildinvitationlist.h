// Guild invitation list: the waiting invitations of one type (create parameter: the type).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int GuildInvitationListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
