// Image control: scaling of the texture into the frame (stretched, fitted
// or covering), the image rectangle kept for the point mappings, texture
// transforms of the drawn quad, and the size query that keeps the image's
// aspect.
//
// The control holds its own reference to the texture.  It never takes the
// mouse (all mouse flags cleared at creation); a class that gives it the
// mouse again gets the mouse messages passed on to the parent as
// notifications.
#include "engine/controls/ctlimg.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"

namespace {

// Draws one texture or material on a quad in the frame and answers the point mappings and the size
// query for it. All state sits in an ImgState made on the create message, kept in the frame's
// class data slot and freed on the destroy message. A new image goes through SetImage, which swaps
// the handles and asks for a redraw and a relayout. The next content message runs ImgPlace, draws
// the quad and stores the image rectangle. The two mapping messages read that rectangle, so they
// answer for the last build and not for an image set since.
enum : unsigned {
    IMG_LAYER = 5,
    IMG_CONTENT = 0x20,
    IMG_TEX_OP = 7,                 // the texture blended by its alpha
    IMG_TEX_FLAGS = 0x12,
    IMG_MATERIAL_FLAGS = 0x3E0,
    IMG_TRANSFORM_CHUNK = 4,
};

// texSize and texOrigin choose the part of the texture in texture coordinates. imageSize plays no
// part in that choice unless a style keeps the aspect; it also answers the size query, and it may
// be zero.
struct ImgState {
    ImgState() : transforms(IMG_TRANSFORM_CHUNK) {}
    FrameSizeF imageSize = {0, 0};
    FrameRectF imageRect = {0, 0, 0, 0};    // frame coordinates, from the last build
    HGrTexture texture = nullptr;           // the control's own reference
    HGrMaterial material = nullptr;         // the control's own reference; drawn instead
    FramePointF texSize = {0, 0};
    FramePointF texOrigin = {0, 0};
    TArray<CtlImgTransform> transforms;
};

ImgState* ImgStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ImgState*>(*hdr->param) : nullptr;
}

// The new handle is duplicated before the old one is closed. If the caller passes the texture
// already held, closing first could drop its last reference. The relayout is needed as well as the
// redraw, because the size query answers from imageSize.
void SetImage(unsigned frameId, ImgState* st, const CtlImgImage* image) {
    HGrTexture old = st->texture;
    st->texture = image->texture ? static_cast<HGrTexture>(HandleDuplicate(image->texture)) : nullptr;
    if (old)
        HandleClose(old);
    HGrMaterial oldMaterial = st->material;
    st->material = image->material ? static_cast<HGrMaterial>(HandleDuplicate(image->material)) : nullptr;
    if (oldMaterial)
        HandleClose(oldMaterial);
    st->texSize = image->texSize;
    st->texOrigin = image->texOrigin;
    st->imageSize = image->imageSize;
    FrameInvalidate(frameId);
    FrameRelayout(frameId);
}

// Where the image lies in a frame of w x h, and the quad and texture
// coordinates that draw it.
void ImgPlace(unsigned styles, const ImgState* st, float w, float h, FrameRectF* imageRect, FrameRectF* quad,
           FramePointF* texSize, FramePointF* texOrigin) {
    *imageRect = *quad = {0, 0, w, h};
    *texSize = st->texSize;
    *texOrigin = st->texOrigin;
    float iw = st->imageSize.w, ih = st->imageSize.h;
    // An image without a size of its own has no aspect to keep: stretched.
    if (!(iw > 0.0f) || !(ih > 0.0f) || !(w > 0.0f) || !(h > 0.0f))
        return;
    // Both are width over height, so a <= b means the frame is relatively narrower than the image.
    // FILL then crops the sides and FIT leaves room above and below.
    float a = w / h, b = iw / ih;
    if (styles & (CTL_IMG_STYLE_FILL | CTL_IMG_STYLE_FILL_ORIGIN)) {
        // fx and fy are the fractions of the image that stay visible; one of them is 1. For a 100
        // x 100 frame and a 200 x 100 image, a = 1 and b = 2, so fx = 0.5 and fy = 1. The whole
        // image would be 200 x 100, and with FILL its rectangle runs from x = -50 to 150. The quad
        // still covers just the frame.
        float fx = a <= b ? a / b : 1.0f;
        float fy = a <= b ? 1.0f : b / a;
        float rw = w / fx, rh = h / fy;
        if (styles & CTL_IMG_STYLE_FILL)
            *imageRect = {(w - rw) * 0.5f, (h - rh) * 0.5f, (w + rw) * 0.5f, (h + rh) * 0.5f};
        else
            *imageRect = {0, 0, rw, rh};
        texSize->x = st->texSize.x * fx;
        texSize->y = st->texSize.y * fy;
        // Half of the cropped part goes to each side: with fx = 0.5 and a texture width of 1, the
        // origin moves by 0.25 and the drawn part is 0.25 to 0.75. Without FILL the origin stays
        // where the image put it.
        if (styles & CTL_IMG_STYLE_FILL) {
            texOrigin->x = st->texOrigin.x + st->texSize.x * 0.5f * (1.0f - fx);
            texOrigin->y = st->texOrigin.y + st->texSize.y * 0.5f * (1.0f - fy);
        }
    } else if (styles & CTL_IMG_STYLE_FIT) {
        // Here the quad shrinks and the texture coordinates stay whole. The 200 x 100 image in a
        // 100 x 100 frame gets sx = 1 and sy = 0.5, so the quad runs from y = 25 to 75.
        float sx = a <= b ? 1.0f : b / a;
        float sy = a <= b ? a / b : 1.0f;
        float rw = w * sx, rh = h * sy;
        *imageRect = {(w - rw) * 0.5f, (h - rh) * 0.5f, (w + rw) * 0.5f, (h + rh) * 0.5f};
        *quad = *imageRect;
    }
}

// When the mask leaves this content out, or there is nothing to draw, the function returns before
// ImgPlace and imageRect keeps its earlier value.
void ImgBuildContent(const FrameMsgHdr* hdr, ImgState* st, const FrameContentRecord* rec) {
    if (!(rec->layerMask & IMG_CONTENT) || (!st->texture && !st->material))
        return;
    FrameRectF quad;
    FramePointF texSize, texOrigin;
    ImgPlace(hdr->styles, st, rec->width, rec->height, &st->imageRect, &quad, &texSize, &texOrigin);
    // These settings go into a material made here from the texture. A material supplied with the
    // image is drawn as it is, and they have no effect on it.
    unsigned texOp = IMG_TEX_OP;
    uint32_t texFlags = IMG_TEX_FLAGS;
    int texTransform = 0;
    if (st->transforms.Count()) {
        texFlags |= GR_TEXFLAG_TRANSFORM;
        texTransform = (int)st->transforms[0].slot;
    }
    // Both branches yield a reference that belongs to this function. That is why the one
    // HandleClose below is right for a duplicated material as well as for a new one.
    HGrMaterial material =
        st->material ? static_cast<HGrMaterial>(HandleDuplicate(st->material))
                     : GrMaterialCreate(1, &st->texture, &texOp, &texFlags, nullptr, &texTransform, IMG_MATERIAL_FLAGS, 0);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "Image %u: cannot create the material", hdr->frameId);
        return;
    }
    HGrModel model = nullptr;
    FrameSetContentModel(hdr->frameId, &quad, material, &texSize, &texOrigin, IMG_LAYER, &model);
    HandleClose(material);
    if (!model)
        return;
    for (const CtlImgTransform& t : st->transforms) {
        // The identity is loaded for each record so that one slot's transform does not multiply
        // into the next.
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformMultiplyBasis(GR_TRANSFORM_TEXTURE, t.rows[0], t.rows[1], t.rows[2]);
        GrModelStoreTextureTransform(model, t.slot);
    }
    HandleClose(model);
}

// The image size scaled down (never up) to fit, its aspect kept.
FrameSizeF SizeFor(const ImgState* st, float availW, float availH) {
    FrameSizeF size = st->imageSize;
    if (availW > 0.0f && size.w > availW && size.w > 0.0f) {
        size.h *= availW / size.w;
        size.w = availW;
    }
    if (availH > 0.0f && size.h > availH && size.h > 0.0f) {
        size.w *= availH / size.h;
        size.h = availH;
    }
    return size;
}

}  // namespace

int CtlImgProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefProc);
        return 0;
    case FRAME_MSG_CREATE: {
        ImgState* st = new ImgState;
        *hdr->param = st;
        FrameSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
        // The create parameter is a pointer to a pointer to the record, unlike message 72, which
        // passes the record itself. Either pointer may be null, and the control then starts
        // without an image.
        const CtlImgImage* image = param1 ? *reinterpret_cast<const CtlImgImage* const*>(param1) : nullptr;
        if (image)
            SetImage(frameId, st, image);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        // The slot is cleared after the delete, so a message that still comes in finds no state
        // and gets default handling.
        if (ImgState* st = ImgStateOf(hdr)) {
            if (st->texture)
                HandleClose(st->texture);
            if (st->material)
                HandleClose(st->material);
            delete st;
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }

    // From here on the state must exist. Except for the early return without one, each message
    // also reaches FrameDefProc at the end, after the handling below.
    ImgState* st = ImgStateOf(hdr);
    if (!st)
        return FrameDefProc(hdr, param1, param2);

    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT:
        if (param1)
            ImgBuildContent(hdr, st, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result)
            *query->result = SizeFor(st, query->availWidth, query->availHeight);
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        FrameNotify(frameId, CTL_IMG_NOTIFY_MOUSE_OVER, param1, 0);
        break;
    case FRAME_MSG_BUTTON_DOWN:
        FrameNotify(frameId, CTL_IMG_NOTIFY_BUTTON_DOWN, param1, 0);
        break;
    case FRAME_MSG_DRAG_END:
        FrameNotify(frameId, CTL_IMG_NOTIFY_DRAG_END, param1, 0);
        break;

    // u and v are fractions of the whole image rectangle, with v counted down from y1 while frame
    // y grows upwards. With the rectangle {0, 25, 100, 75}, the point {0.5, 0.25} maps to x = 50
    // and y = 0.75 * 50 + 25 = 62.5. texOrigin and texSize do not enter into it.
    case CTL_IMG_MSG_IMAGE_TO_FRAME: {
        const FramePointF* uv = reinterpret_cast<const FramePointF*>(param1);
        FramePointF* out = reinterpret_cast<FramePointF*>(param2);
        if (uv && out) {
            const FrameRectF& r = st->imageRect;
            *out = {uv->x * (r.x1 - r.x0) + r.x0, (1.0f - uv->y) * (r.y1 - r.y0) + r.y0};
        }
        break;
    }
    // The inverse of message 70: {50, 62.5} in the same rectangle gives {0.5, 0.25} again. An
    // empty rectangle, as before the first build, would divide by zero, so the answer is {0, 0}.
    case CTL_IMG_MSG_FRAME_TO_IMAGE: {
        const FramePointF* xy = reinterpret_cast<const FramePointF*>(param1);
        FramePointF* out = reinterpret_cast<FramePointF*>(param2);
        if (xy && out) {
            const FrameRectF& r = st->imageRect;
            float w = r.x1 - r.x0, h = r.y1 - r.y0;
            *out = w != 0.0f && h != 0.0f ? FramePointF{(xy->x - r.x0) / w, 1.0f - (xy->y - r.y0) / h}
                                          : FramePointF{0, 0};
        }
        break;
    }
    case CTL_IMG_MSG_SET_IMAGE:
        if (!param1) {
            AssertFail("prop", __FILE__, __LINE__);
            break;
        }
        SetImage(frameId, st, reinterpret_cast<const CtlImgImage*>(param1));
        break;
    case CTL_IMG_MSG_SET_TRANSFORMS: {
        const CtlImgTransforms* set = reinterpret_cast<const CtlImgTransforms*>(param1);
        // A count of zero with null records is valid and removes the transforms.
        if (!set || (set->count && !set->records)) {
            AssertFail("transforms", __FILE__, __LINE__);
            break;
        }
        // On failure the list is emptied, so the next build draws without the transform flag. The
        // transforms do not affect the size query, so a redraw is enough here.
        if (!st->transforms.Set(set->records, set->count)) {
            LogMsg(LOG_SEVERITY_WARNING, "Image %u: no room for %u texture transforms", frameId, set->count);
            st->transforms.Truncate(0);
        }
        FrameInvalidate(frameId);
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Null pointers select defaults: the whole texture, and no image size, which means stretched
// whatever the style. The record's material stays null, so this call also releases a material set
// earlier. The record lives on the stack; SetImage copies its values and keeps no pointer to it.
void CtlImgSetImage(unsigned frameId, HGrTexture texture, const FrameSizeF* imageSize, const FramePointF* texSize,
                    const FramePointF* texOrigin) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    CtlImgImage image = {texture, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    if (texSize)
        image.texSize = *texSize;
    if (texOrigin)
        image.texOrigin = *texOrigin;
    if (imageSize)
        image.imageSize = *imageSize;
    FrameSendMessage(frameId, CTL_IMG_MSG_SET_IMAGE, reinterpret_cast<uintptr_t>(&image), 0);
}
