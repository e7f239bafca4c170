// The advertisement page of the chapter page (see cradvertisement.h).  It
// holds the card it was made for (the frame's user data: the index of the
// chapter card the player clicked) and is placed by the chapter page's
// form; what it shows beyond its frame comes with the store's pages.
#include "qv/ui/game/charcreate/cradvertisement.h"

int CrAdvertisementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameSetUserData(hdr->frameId, param1 ? (unsigned)*reinterpret_cast<const uintptr_t*>(param1) : 0u);
    return FrameDefProc(hdr, param1, param2);
}
