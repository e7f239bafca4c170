// The tool-tip frame: body art, an optional colour band and, for the
// closable kind, a close box.  The tip's text and children belong to the
// frame's own classes.
#include <stdint.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "qv/ui/uictl.h"

namespace {

// Shared by the frames of this class: made when the class is registered and closed when it is
// released. TipContent tests it because creation may have given none.
HFrameImageList s_closeImgList;

// The band colour lives directly in the frame's storage word that hdr->param points to, so there
// is nothing to allocate or free for it.
uint32_t* BandSlot(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<uint32_t*>(hdr->param) : nullptr; }

// Each bit of layerMask asks for one layer: bit 0 the band, bit 1 the body art, bit 2 the close
// box.
void TipContent(const FrameMsgHdr* hdr, const FrameContentRecord* record) {
    const unsigned id = hdr->frameId;
    const uint32_t* slot = BandSlot(hdr);
    const uint32_t color = slot ? *slot : 0;
    const FrameRectF r = record->frameRect;
    // A colour whose top byte is zero means no band: 0x80FF0000 draws one, 0x00FF0000 does not.
    if ((record->layerMask & 0x1) && (color >> 24)) {
        HGrTexture texture = GrTextureCreateSolid(&color);
        if (texture) {
            const unsigned op = 7;
            const uint32_t flags = 18;
            HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0x3E0, 0);
            // The local handle is closed whether or not the material was made, so a failed
            // material leaks no texture.
            HandleClose(texture);
            if (material) {
                FrameRectF band = {r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2};
                FramePointF size = {1, 1}, pos = {0, 0};
                FrameSetContentModel(id, &band, material, &size, &pos, 0, nullptr);
                HandleClose(material);
            }
        }
    }
    if (record->layerMask & 0x2) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        // The body art depends on the colour as well, so a colour change has to rebuild this layer
        // and not just the band.
        ArchiveFileIdToPath((color >> 24) ? UI_TIP_ART_BODY_BAND : UI_TIP_ART_BODY, path);
        FrameAddContentArt(id, &r, path, Coord2u{32, 32}, 7, 0, 1, nullptr);
    }
    if ((record->layerMask & 0x4) && (hdr->classFlags & UI_TIP_FLAG_CLOSE) && s_closeImgList) {
        unsigned click = 0, track = 0;
        if (Frame* frame = FrameGetRecord(id))
            FrameNonClientGetElements(frame, &click, &track);
        // While track is off the box the image is 0, even if click still names it; on the box it
        // is 2 when clicked and 1 otherwise.
        unsigned image = track != FRAME_NC_CLOSE ? 0 : click == FRAME_NC_CLOSE ? 2 : 1;
        // With x1 at 200 the box spans 180 to 196. The hit test in UiCtlTipProc uses the same 20
        // and 4, so change both together.
        FrameRectF box = {r.x1 - 20, r.y1 - 20, r.x1 - 4, r.y1 - 4};
        FrameAddContentModel(id, &box, s_closeImgList, image, 2, nullptr);
    }
}

}  // namespace

int UiCtlTipProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const bool closable = (hdr->classFlags & UI_TIP_FLAG_CLOSE) != 0;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED:
            // A list that already exists is kept, since overwriting the handle would leak it.
            if (s_closeImgList) {
                AssertFail("!s_closeImgList", __FILE__, __LINE__);
            } else {
                wchar_t path[ARCHIVE_PATH_CHARS];
                ArchiveFileIdToPath(UI_DLG_ART_CLOSE, path);
                s_closeImgList = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, 7, 0,
                                                      Coord2u{16, 16}, Coord2u{64, 16}, path, 3);
            }
            break;
        case FRAME_MSG_CLASS_RELEASED:
            if (s_closeImgList)
                HandleClose(s_closeImgList);
            s_closeImgList = nullptr;
            break;
        case FRAME_MSG_CONTENT:
            if (param1)
                TipContent(hdr, reinterpret_cast<const FrameContentRecord*>(param1));
            break;
        case FRAME_MSG_CLIENT_INSETS:
            // The closable kind reserves 20 instead of 9 on the y1 side, which is the strip the
            // close box reaches into.
            if (param2)
                *reinterpret_cast<FrameRectF*>(param2) = {7, 9, 7, closable ? 20.0f : 9.0f};
            return 0;
        case FRAME_MSG_HIT_NONCLIENT: {
            const FrameHitRecord* hit = reinterpret_cast<const FrameHitRecord*>(param1);
            // The far edges are exclusive: in a frame 200 wide, x from 180 up to but not including
            // 196 hits the box.
            if (closable && hit && hit->element && hit->x >= hit->width - 20 && hit->x < hit->width - 4 &&
                hit->y >= hit->height - 20 && hit->y < hit->height - 4)
                *hit->element = FRAME_NC_CLOSE;
            return 0;
        }
        case FRAME_MSG_NONCLIENT: {
            const FrameNonClientRecord* nc = reinterpret_cast<const FrameNonClientRecord*>(param1);
            // The changed field is a bit set indexed by element number, while the 4 passed on is
            // the layer mask of the close box, so the band and body are left alone.
            if (nc && (nc->changed & (1u << FRAME_NC_CLOSE)))
                FrameInvalidateLayers(hdr->frameId, 4);
            break;
        }
        case UI_CTL_MSG_SET_BAND_COLOR: {
            uint32_t* slot = BandSlot(hdr);
            const uint32_t* color = reinterpret_cast<const uint32_t*>(param1);
            // Setting the same colour again costs no redraw.
            if (slot && color && *color != *slot) {
                *slot = *color;
                FrameInvalidate(hdr->frameId);
            }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
