// Book window: the page frames.
//
// A page holder keeps one page as its child 0 and passes the book's page
// messages (70 up) down to it and the page's notifications (above 5) up;
// the two-page book clips a page by sizing its holder and shifting the
// holder's child offset.  Every page has the page background as its base
// class, which draws the page's art for its side.  The left page of a
// spread shows the book's name, the page picture and the page's buttons;
// the right page the title, the body and the page number, or, while the
// page is missing, the missing-page picture and the put-in button.
#include "qv/ui/game/book/bkpage.h"

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/composite/composite.h"
#include "qv/ui/game/book/bkart.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

namespace {

// ART_CORNER is an index into the book art. The MAT_ values go unchanged into GrMaterialCreate
// through MaterialOver, so altering one changes the pictures and both kinds of button together.
enum : unsigned {
    ART_CORNER = 10,
    MAT_TEX_OP = 7,
    MAT_TEX_FLAGS = 402,
    MAT_SORT = 992,
};

// hdr->param points at a slot the frame keeps for a class, and the slot holds the pointer to its
// state. The result is null when there is no slot or the slot is still empty, as before DataCreate
// and after DataDestroy, so callers test it before use.
template <class T>
T* Data(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}

// Fills the slot only when it is empty, so a repeated create message keeps the state that is
// there. The slot is untyped: DataDestroy has to be called with the same T, because its cast picks
// the type that is deleted.
template <class T>
void DataCreate(const FrameMsgHdr* hdr) {
    if (hdr->param && !*hdr->param)
        *hdr->param = new T();
}

template <class T>
void DataDestroy(const FrameMsgHdr* hdr) {
    if (hdr->param) {
        // Deleting an empty slot does nothing. Clearing it afterwards makes Data return null for a
        // message that still arrives later.
        delete static_cast<T*>(*hdr->param);
        *hdr->param = nullptr;
    }
}

// Looks at the message id before it reads param1 as a record, since param1 means other things in
// other messages. A query without a result pointer counts as none, so a caller that gets a
// non-null record may write *q->result at once.
const FrameSizeQuery* SizeQuery(const FrameMsgHdr* hdr, uintptr_t param1) {
    const FrameSizeQuery* q = hdr->msgId == FRAME_MSG_SIZE_QUERY ? reinterpret_cast<const FrameSizeQuery*>(param1)
                                                                  : nullptr;
    return q && q->result ? q : nullptr;
}

// Builds a material of one texture; op and flags are arrays of length one, hence the addresses of
// locals. The caller closes the returned handle and goes on owning the texture handle. The result
// can be null, which the callers check.
HGrMaterial MaterialOver(HGrTexture texture) {
    const unsigned op = MAT_TEX_OP;
    const uint32_t flags = MAT_TEX_FLAGS;
    return GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, MAT_SORT, 0);
}

}  // namespace

// Null and empty strings are refused without a log line; only a non-empty string that fails
// TextValidateCoded is logged, and it is logged again at every call.
bool BookCodedOk(const wchar_t* coded) {
    if (!coded || !coded[0])
        return false;
    if (!TextValidateCoded(coded)) {
        LogMsg(LOG_SEVERITY_WARNING, "Book: a page text is not a well-formed coded string");
        return false;
    }
    return true;
}

// A string that cannot be shown sets an empty text instead of returning early; otherwise a control
// reused for another page would keep the previous page's words.
void BookSetText(unsigned frameId, const wchar_t* coded) {
    if (BookCodedOk(coded))
        CtlTextSetCodedText(frameId, coded);
    else
        CtlTextSetText(frameId, L"");
}

// w is written only for a shown child. For a missing or hidden one it keeps the caller's value, so
// it should start at 0, as bw does in BookMeasureButton.
float BookMeasureChild(unsigned frameId, unsigned childId, float width, float* w) {
    const unsigned f = FrameGetChild(frameId, childId);
    if (!f || !FrameIsShown(f))
        return 0;
    const FrameSizeF limits = {width, 0};
    const FrameSizeF s = FrameCalcDims(f, &limits);
    if (w)
        *w = s.w;
    return s.h;
}

// A hidden or missing button measures 0 x 0 and so takes no room. For a shown one, a width or
// height of 1 or less counts as no answer and is replaced on its own: 80 x 0 becomes 80 x 24. Here
// w must not be null, unlike in BookMeasureChild.
float BookMeasureButton(unsigned frameId, unsigned childId, float width, float* w) {
    float bw = 0;
    float bh = BookMeasureChild(frameId, childId, width, &bw);
    const unsigned f = FrameGetChild(frameId, childId);
    if (f && FrameIsShown(f)) {
        bw = bw > 1 ? bw : 120;
        bh = bh > 1 ? bh : 24;
    }
    *w = bw;
    return bh;
}

void BookViewNoMouse(unsigned view) {
    // The content frame and the page are looked up at the time of the call, so a page the view
    // gets later keeps its mouse flags until this is called again. Entries that are zero are
    // skipped.
    for (unsigned f : {view, FrameGetChild(view, CTL_VIEW_CHILD_CONTENT), CtlViewGetPage(view)})
        if (f)
            FrameSetMouseFlags(f, 0, 0xFFFFFFFFu);
}

void BookPlace(unsigned frameId, unsigned childId, float x, float y, float w, float h) {
    if (unsigned f = FrameGetChild(frameId, childId)) {
        const FramePointF at = {x, y};
        // A layout that runs out of room can arrive at a negative width or height; it is placed as
        // 0.
        const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
        FrameSetPlacement(f, &at, &size);
    }
}

void BookArtDrawCorner(unsigned frameId, bool mirrored, const FrameRectF* rect) {
    if (!BookArtIsLoaded(ART_CORNER))
        return;
    HGrMaterial m = BookArtGetMaterial(ART_CORNER);
    if (!m)
        return;
    FrameRectF r;
    // y grows upward, so y0 is the bottom edge and the 64-unit square starts 2 units above it.
    r.y0 = rect->y0 + 2;
    r.y1 = rect->y0 + 66;
    // Mirroring is done by giving the x edges in reverse order, which flips the art. For a rect
    // from 0 to 256 the mirrored corner runs from 60 to -4, 4 units past the left edge, and the
    // plain one from 192 to 256.
    if (mirrored) {
        r.x0 = rect->x0 + 60;
        r.x1 = rect->x0 - 4;
    } else {
        r.x0 = rect->x1 - 64;
        r.x1 = rect->x1;
    }
    const FramePointF size = {1, 1}, pos = {0, 0};
    FrameSetContentModel(frameId, &r, m, &size, &pos, 0, nullptr);
    HandleClose(m);
}

// ---- page holder ----

void BookHolderSetContent(unsigned holder, unsigned styles, FRAMEPROC proc, void* param) {
    // c lives only in this call. That is enough because the holder creates the page while it
    // handles the message; a handler that kept the pointer would be left with a dead one.
    const BookHolderContent c = {styles, proc, param};
    FrameSendMessage(holder, BOOK_HOLDER_MSG_CONTENT, (uintptr_t)&c, 0);
}

// The holder keeps no state of its own. It looks its page up as child 0 for each message, so
// replacing the page needs no other bookkeeping.
int BookPageHolderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // Without mouse flags the holder does not catch presses, and they can reach the book,
        // which starts its page turns from them.
        FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
        const FramePointF zero = {0, 0};
        FrameSetChildOffset(id, &zero);
        break;
    }
    case BOOK_HOLDER_MSG_CONTENT:
        if (const BookHolderContent* c = reinterpret_cast<const BookHolderContent*>(param1)) {
            // The old page has to go first, because the new one takes the same child id 0.
            if (unsigned old = FrameGetChild(id, 0))
                FrameDestroy(old);
            FrameCreate(id, c->styles, 0, c->proc, c->param, nullptr);
            FrameRelayout(id);
        }
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        // The page keeps its full size whatever the size of the holder. A holder narrowed to 128
        // units therefore cuts the page off and does not make it lay itself out again.
        BookPlace(id, 0, 0, 0, BOOK_PAGE_W, BOOK_PAGE_H);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = SizeQuery(hdr, param1)) {
            *q->result = {BOOK_PAGE_W, BOOK_PAGE_H};
            return 1;
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        // Notifications up to 5, and those of a child other than 0, stop here but still count as
        // handled. BOOK_PAGE_NOTIFY_PUT_IN, which is 6, is the lowest one of a page to pass.
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (n->childId == 0 && n->notifyId > 5)
                FrameNotify(id, n->notifyId, n->param1, n->param2);
            return 1;
        }
        break;
    default:
        // BOOK_HOLDER_MSG_CONTENT lies in this range too and stays out of the page only because it
        // has a case of its own above. The page's answer is returned as the holder's; without a
        // page the message goes to FrameDefProc.
        if (hdr->msgId >= FRAME_MSG_EX)
            if (unsigned page = FrameGetChild(id, 0))
                return FrameSendMessage(page, hdr->msgId, param1, param2);
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- page background ----

namespace {

// side starts at 2, so a page draws no background until BOOK_PAGE_MSG_SIDE arrives. noPicture
// matters only for a left page, and not in a book of type 1.
struct PageBack {
    unsigned noPicture = 0;
    unsigned side = 2;
};

}  // namespace

int BookPageBackProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    PageBack* p = Data<PageBack>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        DataCreate<PageBack>(hdr);
        break;
    case FRAME_MSG_DESTROY:
        DataDestroy<PageBack>(hdr);
        break;
    case BOOK_PAGE_MSG_PICTURE_FLAG:
    case BOOK_PAGE_MSG_SIDE:
        if (p) {
            // Both messages share this path, and an equal value does nothing, so a page may resend
            // them freely. The side also selects the client insets and so needs a new layout; the
            // picture flag changes only the art and needs just a redraw.
            unsigned& v = hdr->msgId == BOOK_PAGE_MSG_SIDE ? p->side : p->noPicture;
            if (v != (unsigned)param1) {
                v = (unsigned)param1;
                FrameInvalidate(hdr->frameId);
                if (hdr->msgId == BOOK_PAGE_MSG_SIDE)
                    FrameRelayout(hdr->frameId);
            }
        }
        return 1;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* r = reinterpret_cast<FrameRectF*>(param2)) {
            // A book of type 1 has one set of insets for both sides. In other books the last
            // branch serves the left page and also a page whose side is not set yet.
            const BookContext* context = BookContextGet();
            if (context && context->bookType == 1)
                *r = {8, 12, 16, 24};
            else if (p && p->side == 1)
                *r = {8, 20, 20, 24};
            else
                *r = {20, 12, 8, 24};
            return 1;
        }
        break;
    case FRAME_MSG_CONTENT:
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1))
            if (p && (r->layerMask & 1) && p->side != 2) {
                // Art 0 is used for both sides of a book of type 1, and art 6 for the right page
                // of other books. Their left page takes art 3 with its picture and art 4 without.
                const BookContext* context = BookContextGet();
                unsigned art = 6;
                if (context && context->bookType == 1)
                    art = 0;
                else if (p->side == 0)
                    art = p->noPicture ? 4 : 3;
                if (BookArtIsLoaded(art))
                    if (HGrMaterial m = BookArtGetMaterial(art)) {
                        const BookArtSize s = BookArtGetSize(art);
                        // size is the part of the texture that the page covers, as a fraction. Art
                        // of 512 x 512 gives 256 / 512 = 0.5 and 450 / 512 = 0.879, so the unused
                        // rest of the texture stays out of the page.
                        const FramePointF size = {BOOK_PAGE_W / (float)s.w, BOOK_PAGE_H / (float)s.h};
                        const FramePointF pos = {0, 0};
                        FrameSetContentModel(hdr->frameId, &r->frameRect, m, &size, &pos, 0, nullptr);
                        HandleClose(m);
                    }
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = SizeQuery(hdr, param1)) {
            *q->result = {BOOK_PAGE_W, BOOK_PAGE_H};
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- text classes ----

namespace {

// The shared body of the book's text classes. It names base in answer to the class query, so
// whatever is not handled here behaves as in that control.
int TextClass(unsigned textStyle, FRAMEPROC base, bool noMouse, const FrameMsgHdr* hdr, uintptr_t param1,
              uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, base);
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE && hdr->frameId) {
        // The base control has to handle its creation first; the style and the mouse flags are
        // then set on a finished control, and the base's result is passed on.
        const int result = FrameDefProc(hdr, param1, param2);
        FrameSetTextStyle(hdr->frameId, (int)textStyle);
        if (noMouse)
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        return result;
    }
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

int BookTextTitle(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return TextClass(13, CtlTextProc, false, hdr, param1, param2);
}

int BookTextHeading(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return TextClass(14, CtlTextProc, false, hdr, param1, param2);
}

int BookTextSmall(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return TextClass(12, CtlTextProc, false, hdr, param1, param2);
}

int BookTextBody(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The body is the only one of these classes that is built on the multi-line control and the
    // only one that clears its mouse flags, so a press on the text can start a page turn.
    return TextClass(12, CtlTextMlProc, true, hdr, param1, param2);
}

int BookView(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlViewProc);
        return 0;
    // The view asks here which class its scroll bar should have, and the answer is stored where
    // param2 points. Everything else is the stock view.
    case CTL_VIEW_MSG_SCROLL_SKIN:
        if (param2)
            *reinterpret_cast<FRAMEPROC*>(param2) = BookScrollProc;
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

namespace {

enum : unsigned {
    BOOK_SCROLL_ARROWS_ART = 329770,        // 64 x 16: four arrows of 16 x 16
    BOOK_SCROLL_TRACK_ART = 329771,
    BOOK_SCROLL_THUMB_ART = 329772,         // added over the track
    BOOK_SCROLL_BLEND = 7,
    BOOK_SCROLL_ADD_BLEND = 14,
    BOOK_SCROLL_ADD_FLAGS = 0x100000,
};

// One image list serves every scroll bar of the class. It lives from the registration of the class
// to its release, not as long as one frame, and it is null when the art could not be loaded.
HFrameImageList s_bookScrollArrows;

}  // namespace

int BookScrollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlScrollProc);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        // A list that exists already is kept. When loading fails a warning is logged, and the
        // scroll bars go on without drawn arrows.
        if (!s_bookScrollArrows) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(BOOK_SCROLL_ARROWS_ART, path);
            s_bookScrollArrows = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT,
                                                      BOOK_SCROLL_BLEND, 0, Coord2u{16, 16}, Coord2u{64, 16}, path, 4);
            if (!s_bookScrollArrows)
                LogMsg(LOG_SEVERITY_WARNING, "Book: no scroll arrows from art %u", (unsigned)BOOK_SCROLL_ARROWS_ART);
        }
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        if (s_bookScrollArrows)
            HandleClose(s_bookScrollArrows);
        // Cleared so that a later registration loads the list again and does not find a closed
        // handle.
        s_bookScrollArrows = nullptr;
        return 0;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (!element)
            return 1;
        // Starts as no hit, so both arrows are drawn as released if the query leaves it untouched.
        unsigned pressed = CTL_SCROLL_HIT_NONE;
        FrameSendMessage(hdr->frameId, CTL_SCROLL_MSG_GET_ELEMENT, 0, reinterpret_cast<uintptr_t>(&pressed));
        wchar_t path[ARCHIVE_PATH_CHARS];
        switch (element->element) {
        case CTL_SCROLL_ELEMENT_END_ARROW:
        case CTL_SCROLL_ELEMENT_START_ARROW: {
            const bool end = element->element == CTL_SCROLL_ELEMENT_END_ARROW;
            // The four images are start, end, start pressed, end pressed. While the end arrow is
            // held it gets image 3, and the start arrow stays at image 0.
            const unsigned image = end ? (pressed == CTL_SCROLL_HIT_END_ARROW ? 3 : 1)
                                       : (pressed == CTL_SCROLL_HIT_START_ARROW ? 2 : 0);
            if (s_bookScrollArrows)
                FrameAddContentModel(hdr->frameId, &element->rect, s_bookScrollArrows, image, element->layer,
                                     nullptr);
            break;
        }
        case CTL_SCROLL_ELEMENT_TRACK:
            ArchiveFileIdToPath(BOOK_SCROLL_TRACK_ART, path);
            FrameSetContentArt(hdr->frameId, &element->rect, path, Coord2u{16, 16}, FramePointF{0, 0},
                               FramePointF{16, 16}, BOOK_SCROLL_BLEND, 0, element->layer, nullptr);
            break;
        case CTL_SCROLL_ELEMENT_THUMB:
            ArchiveFileIdToPath(BOOK_SCROLL_THUMB_ART, path);
            FrameSetContentArt(hdr->frameId, &element->rect, path, Coord2u{16, 16}, FramePointF{0, 0},
                               FramePointF{16, 16}, BOOK_SCROLL_ADD_BLEND, BOOK_SCROLL_ADD_FLAGS, element->layer,
                               nullptr);
            break;
        default:
            break;
        }
        // Elements that are not drawn above return 1 as well, so the base class does not draw any
        // of them.
        return 1;
    }
    case CTL_SCROLL_MSG_METRICS:
        if (float* metrics = reinterpret_cast<float*>(param1)) {
            // Both values equal the 16-unit cells of the arrow art, so a change here has to go
            // with the art.
            metrics[0] = 16;
            metrics[1] = 16;
        }
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// ---- picture ----

int BookPictureProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (unsigned img = FrameCreate(id, 896, 0, CtlImgProc, nullptr, nullptr))
            FrameSetMouseFlags(img, 0, 0xFFFFFFFFu);
        break;
    case BOOK_PICTURE_MSG_SET:
        if (const BookPictureDef* d = reinterpret_cast<const BookPictureDef*>(param1)) {
            // Either source gives a handle that is closed further down, or null when loading
            // fails.
            HGrTexture texture = nullptr;
            if (d->archive) {
                wchar_t path[ARCHIVE_PATH_CHARS];
                ArchiveFileIdToPath(d->fileId, path);
                texture = GrTextureCreateFromFile(path, d->dimmed ? 112 : 48);
            } else {
                texture = CompositeLoadTexture(d->fileId);
            }
            // The colours are changed in the texture itself, so this comes before the material is
            // made from it.
            if (texture && d->dimmed)
                GrTextureAdjustColors(texture, 0, 1, 0, 0.3f, 0.8f);
            CtlImgImage image = {};
            // texSize is the part of the texture that holds the picture: 240 / 256 = 0.9375 and
            // 330 / 512 = 0.64453125, which fits a texture of 256 x 512. Another kind leaves both
            // sizes at zero.
            if (d->kind == 0) {
                image.texSize = {1, 1};
                image.imageSize = {64, 64};
            } else if (d->kind == 1) {
                image.texSize = {0.9375f, 0.64453125f};
                image.imageSize = {240, 330};
            }
            // A failed load still sends an image, with a null material, so that the previous
            // picture does not stay on the page.
            image.material = texture ? MaterialOver(texture) : nullptr;
            if (unsigned img = FrameGetChild(id, 0))
                FrameSendMessage(img, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&image, 0);
            // Both handles stay open until the image control has handled the message above.
            if (image.material)
                HandleClose(image.material);
            if (texture)
                HandleClose(texture);
            // The size query below answers with the size of the image child, so going from a 64 x
            // 64 icon to a 240 x 330 picture needs a new layout.
            FrameRelayout(id);
        }
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            BookPlace(id, 0, 0, 0, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = SizeQuery(hdr, param1)) {
            const unsigned img = FrameGetChild(id, 0);
            const FrameSizeF limits = {q->availWidth, q->availHeight};
            *q->result = img ? FrameCalcDims(img, &limits) : FrameSizeF{0, 0};
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- buttons ----

namespace {

// One cell of an image-list art file: the file's texture over the
// rectangle, its texture coordinates those of the cell (row 0 at the top).
void DrawImageCell(unsigned frameId, const FrameRectF* rect, unsigned fileId, unsigned texW, unsigned texH,
                   unsigned cellW, unsigned cellH, unsigned index) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, 48);
    if (!texture)
        return;
    HGrMaterial m = MaterialOver(texture);
    // The material exists by now or has failed; closing the texture here covers both ways on from
    // this point.
    HandleClose(texture);
    if (!m)
        return;
    // Cells are counted row by row. In the 256 x 64 icon art with 32 x 32 cells perRow is 8, and
    // index 14 is column 6 of row 1: pos is (0.75, 0.5) and size (0.125, 0.5). A zero cell width
    // gives 1 and so keeps the divisions defined.
    const unsigned perRow = cellW && texW >= cellW ? texW / cellW : 1;
    const FramePointF size = {(float)cellW / texW, (float)cellH / texH};
    const FramePointF pos = {(float)((index % perRow) * cellW) / texW, (float)((index / perRow) * cellH) / texH};
    FrameSetContentModel(frameId, rect, m, &size, &pos, 0, nullptr);
    HandleClose(m);
}

}  // namespace

int BookButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlBtnProc);
        return 0;
    }
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DRAW_ELEMENT:
        // Claiming the element without drawing keeps the stock button's look away; the whole face
        // is drawn at FRAME_MSG_CONTENT.
        return 1;
    case FRAME_MSG_CLIENT_INSETS:
        return 1;
    case FRAME_MSG_ENABLED:
    case FRAME_MSG_MOUSE_OVER:
        // The image is chosen from the enabled and mouse state at drawing time, so a change needs
        // only a redraw here. The base class still gets the message.
        FrameInvalidate(id);
        break;
    case FRAME_MSG_CONTENT:
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1))
            if (r->layerMask & 1) {
                // Only the close style is tested. Any other button, the contents button among
                // them, gets the second art.
                const bool close = (hdr->styles & BOOK_BUTTON_STYLE_CLOSE) != 0;
                const bool pushed = CtlGetValue73(id) != 0;
                // Disabled and pushed share image 2 and win over the mouse being over the button.
                // Image 2 begins at 2 * 36 / 128 = 0.5625 of the texture's height.
                const unsigned image = !FrameIsEnabled(id) || pushed ? 2 : FrameIsMouseOver(id) ? 1 : 0;
                DrawImageCell(id, &r->frameRect, close ? 329767 : 332772, 64, 128, 64, 36, image);
            }
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = SizeQuery(hdr, param1)) {
            *q->result = {64, 36};
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Each kind has three images in a row: kind 2 under the mouse is 1 + 3 * 2 = 7.
// BOOK_ICONBTN_STATE_MOUSE derives the state from the button, while 0 to 2 force one. Kind 4 ends
// at 14, the last image, so BOOK_ICONBTN_KIND_NONE starts at 15 and gives -1.
int BookIconButtonImage(unsigned state, unsigned kind, bool disabled, bool pushed, bool over) {
    if (state == BOOK_ICONBTN_STATE_MOUSE)
        state = disabled || pushed ? 2 : over ? 1 : 0;
    const unsigned image = state + 3 * kind;
    return image > 14 ? -1 : (int)image;
}

namespace {

// A new button follows the mouse but draws nothing until BOOK_ICONBTN_MSG_KIND gives it a kind.
struct IconButton {
    unsigned state = BOOK_ICONBTN_STATE_MOUSE;
    unsigned kind = BOOK_ICONBTN_KIND_NONE;
};

}  // namespace

int BookIconButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlBtnProc);
        return 0;
    }
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    IconButton* b = Data<IconButton>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        DataCreate<IconButton>(hdr);
        break;
    case FRAME_MSG_DESTROY:
        DataDestroy<IconButton>(hdr);
        break;
    case FRAME_MSG_DRAW_ELEMENT:
    case FRAME_MSG_CLIENT_INSETS:
        return 1;
    case FRAME_MSG_ENABLED:
    case FRAME_MSG_MOUSE_OVER:
        FrameInvalidate(id);
        break;
    case BOOK_ICONBTN_MSG_STATE:
    case BOOK_ICONBTN_MSG_KIND:
        if (b) {
            (hdr->msgId == BOOK_ICONBTN_MSG_STATE ? b->state : b->kind) = (unsigned)param1;
            FrameInvalidate(id);
        }
        return 1;
    case FRAME_MSG_CONTENT:
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1))
            if (b && (r->layerMask & 1)) {
                const int image = BookIconButtonImage(b->state, b->kind, !FrameIsEnabled(id), CtlGetValue73(id) != 0,
                                                      FrameIsMouseOver(id));
                if (image >= 0) {
                    // The icon reaches beyond its frame, by 5 units on the x0 and y0 sides and 6
                    // on the others. A 22 x 22 button thus draws 33 x 33 while its place in the
                    // layout stays small.
                    FrameRectF rect = r->frameRect;
                    rect.x0 -= 5;
                    rect.y0 -= 5;
                    rect.x1 += 6;
                    rect.y1 += 6;
                    DrawImageCell(id, &rect, 329741, 256, 64, 32, 32, (unsigned)image);
                }
            }
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = SizeQuery(hdr, param1)) {
            *q->result = {22, 22};
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
