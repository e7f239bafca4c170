// Border class.
#include "qv/ui/uictlborder.h"

#include "base/rtl/handle.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grbuild.h"

// Draws a thin line just inside a frame's edges and keeps the client area clear of it. When
// content is built for the border's layer, the frame procedure turns the look bits of the class
// flags into a colour and places up to four strips of a solid material. When insets are asked for,
// it widens what the default procedure left there.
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
        const uint32_t color = UiCtlBorderColor(hdr->classFlags & ~CLASS_FLAG_DISPATCHABLE);
        HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 0);
        if (!material)
            break;
        const FrameRectF r = record->frameRect;
        const float w = UI_CTL_BORDER_LINE;
        // The upright strips take the full height and the level ones fit between them, so corners
        // are not covered twice: on a frame from x 0 to 100 the level strips run from 2 to 98.
        const FrameRectF edges[4] = {
            {r.x0, r.y0, r.x0 + w, r.y1},
            {r.x1 - w, r.y0, r.x1, r.y1},
            {r.x0 + w, r.y0, r.x1 - w, r.y0 + w},
            {r.x0 + w, r.y1 - w, r.x1 - w, r.y1},
        };
        const FramePointF size = {1, 1}, pos = {0, 0};
        // A frame 4 wide or less makes the level strips empty or inverted; those are skipped.
        for (const FrameRectF& edge : edges)
            if (edge.x1 > edge.x0 && edge.y1 > edge.y0)
                FrameSetContentModel(hdr->frameId, &edge, material, &size, &pos, UI_CTL_BORDER_LAYER, nullptr);
        HandleClose(material);
        break;
    }
    case FRAME_MSG_CLIENT_INSETS: {
        // The default procedure runs first because the border adds to its result.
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
