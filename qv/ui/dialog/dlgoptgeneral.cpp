// The options class of the root frame.  The Options window and the quit
// confirmation themselves are not built yet: their keys and messages are
// taken and logged, and closing destroys whichever of the two exists.
#include "qv/ui/dialog/dlgoptgeneral.h"

#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/frame/framekey.h"

namespace {

const unsigned KEY_FLAGS = FRAME_KEY_ANY_MODS;
const unsigned s_keys[] = {UI_OPTIONS_KEY_CUSTOMIZE, UI_OPTIONS_KEY_TOGGLE, UI_OPTIONS_KEY_QUIT};
const unsigned s_msgs[] = {UI_MSG_OPTIONS_CLOSE, UI_MSG_OPTIONS_QUIT, UI_MSG_OPTIONS_TOGGLE};

void NotBuilt(const char* what) {
    LogMsg(LOG_SEVERITY_WARNING, "UiOptionsRootProc: %s not built", what);
}

void CloseAll(unsigned root) {
    for (unsigned child : {UI_OPTIONS_CHILD_QUIT, UI_OPTIONS_CHILD_WINDOW})
        if (unsigned id = FrameGetChild(root, child))
            FrameDestroy(id);
}

}  // namespace

int UiOptionsRootProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            for (unsigned key : s_keys)
                FrameRegisterKey(hdr->frameId, key, KEY_FLAGS);
            for (unsigned msg : s_msgs)
                FrameRegisterMessage(hdr->frameId, msg);
            break;
        case FRAME_MSG_DESTROY:
            for (unsigned key : s_keys)
                FrameUnregisterKey(hdr->frameId, key, KEY_FLAGS);
            for (unsigned msg : s_msgs)
                FrameUnregisterMessage(hdr->frameId, msg);
            break;
        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
            if (!key)
                break;
            if (key->key == UI_OPTIONS_KEY_QUIT)
                NotBuilt("quit confirmation");
            else if (key->key == UI_OPTIONS_KEY_TOGGLE || key->key == UI_OPTIONS_KEY_CUSTOMIZE)
                NotBuilt("Options window");
            break;
        }
        case UI_MSG_OPTIONS_QUIT:
            NotBuilt("quit confirmation");
            break;
        case UI_MSG_OPTIONS_TOGGLE:
            NotBuilt("Options window");
            break;
        case UI_MSG_OPTIONS_CLOSE:
            CloseAll(hdr->frameId);
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
