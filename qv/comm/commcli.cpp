#include "qv/comm/commcli.h"

#include <stdint.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/charcliplayer.h"

namespace {

// Parameter types 13 to 15 carry player ids.
const unsigned PLAYER_PARAM_FIRST = 13, PLAYER_PARAM_LAST = 15;

}  // namespace

void CommCliPostCodedText(unsigned commType, const wchar_t* codedText) {
    if (commType >= COMM_TYPES) {
        AssertFail("commType < COMM_TYPES", __FILE__, __LINE__);
        return;
    }
    if (!TextValidateCoded(codedText)) {
        AssertFail("TextValidateCoded(codedText)", __FILE__, __LINE__);
        return;
    }
    CommChatOutput output = {commType,
                             TextFilterCoded(codedText, PLAYER_PARAM_FIRST, PLAYER_PARAM_LAST, CharCliGetPlayerName)};
    FrameBroadcastMessage(COMM_MSG_CHAT_OUTPUT, reinterpret_cast<uintptr_t>(&output), 0);
}

void CommCliResetHistory() {
    LogMsg(LOG_SEVERITY_WARNING, "CommCliResetHistory: not built");
}
