// Border class.
#include "qv/ui/uictlborder.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grmodel.h"

namespace {

const unsigned BORDER_ART_SIDE = 16;
const float BORDER_SLICE = 4;

}  // namespace

uint32_t UiCtlBorderColor(unsigned look) {
    switch (look) {
    case UI_CTL_BORDER_BRIGHT:
        return 0xFFC8C8C8u;
    case UI_CTL_BORDER_GOLD:
        return 0xFFFFEAB8u;
    case UI_CTL_BORDER_DARK:
        return 0xFF404040u;
    default:
        return 0xFF808080u;
    }
}

int UiCtlBorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (!record || !(record->layerMask & (1u << UI_CTL_BORDER_LAYER)))
            break;
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(UI_ART_BORDER, path);
        const FrameBordersF borders = {BORDER_SLICE, BORDER_SLICE, BORDER_SLICE, BORDER_SLICE};
        HGrModel model = nullptr;
        FrameSetContentArtRect(hdr->frameId, &record->frameRect, borders, path,
                               Coord2u{BORDER_ART_SIDE, BORDER_ART_SIDE}, 7, 0, UI_CTL_BORDER_LAYER, &model);
        if (model) {
            const uint32_t color = UiCtlBorderColor(hdr->classFlags & ~CLASS_FLAG_DISPATCHABLE);
            GrModelSetColor(model, &color);
            HandleClose(model);
        }
        break;
    }
    case FRAME_MSG_CLIENT_INSETS: {
        int result = FrameDefProc(hdr, param1, param2);
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            insets->x0 += UI_CTL_BORDER_WIDTH;
            insets->y0 += UI_CTL_BORDER_WIDTH;
            insets->x1 += UI_CTL_BORDER_WIDTH;
            insets->y1 += UI_CTL_BORDER_WIDTH;
        }
        return result;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
