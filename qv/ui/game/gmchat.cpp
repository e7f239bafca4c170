// The chat window of the game view.
#include "qv/ui/game/gmchat.h"

#include "engine/frame/frame.h"
#include "qv/mission/cli/missioncli.h"

bool ChatIsAnnounceKeyDown() {
    if (MissionCliIsObserver())
        return false;
    unsigned enumIndex = 0, osKey = 0;
    while (FrameTranslateOsKey(CHAT_KEY_ANNOUNCE, &enumIndex, &osKey))
        if (FrameIsKeyDown(osKey))
            return true;
    return false;
}
