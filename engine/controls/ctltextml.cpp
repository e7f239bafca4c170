// Mark-up text control.
//
// The control keeps its coded string with the display text behind it (the
// text store of the text controls), has the frame system decode it, and
// runs the mark-up layout over the display text for four purposes:
// drawing its plain text (content layer 6), measuring (size query),
// building children (on every rectangle change: an image control per image
// and a text button per line piece of an anchor) and, with the anchor-list
// style, collecting the anchor texts for the owner instead of showing the
// anchors.  A click on an anchor child comes back as notification 7 with
// the anchor's value.
#include "engine/controls/ctltextml.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/controls/ctltextmlint.h"
#include "engine/controls/ctltextstore.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"

namespace {

typedef CtlTextMl::Settings Settings;

// Stands for no limit, yet stays finite so that heights can still be found by subtracting from the
// top edge of the area.
const float TEXTML_UNLIMITED = 100000.0f;
// Layer flags of the image and bullet materials.
const unsigned IMAGE_TEXFLAGS = MARKUP_IMAGE_TEXFLAGS, BULLET_TEXFLAGS = 18;
const unsigned IMAGE_MATERIAL_FLAGS = 0x3E0;
const unsigned TEXT_CONTENT = 1u << FRAME_TEXT_LAYER;

// One per control. The layout callbacks receive it as their control pointer and no frame id, so
// the id is kept here for them.
struct TextMlState {
    CCtlTextStore store;
    unsigned filter = 0;
    unsigned frameId = 0;
    Settings settings;
    // Filled with the anchor-list style; the entries own their text arrays, which FreeAnchors
    // deletes.
    TArray<CtlTextMlAnchorEntry> anchors{32};
    // One record per text button made for an anchor piece. The buttons refer to them by position,
    // so a single entry must not be removed while its neighbours' buttons live.
    TArray<CtlTextMl::AnchorParam*> anchorParams{64};
    // Owned textures and materials, in the order of the file names given. A place whose image
    // failed to load stays, with null handles.
    TArray<CtlTextMl::Image> images{64};
};

// Shared by all mark-up controls and replaced by CtlTextMlSetBullet; null while no bullet is set.
MarkupBullet* s_bullet;

TextMlState* TextMlStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<TextMlState*>(*hdr->param) : nullptr;
}

// What is not set here starts as zero, among it the text colour and the text flags.
void DefaultSettings(Settings* s) {
    memset(s, 0, sizeof(*s));
    s->linkColor = CTL_TEXTBTN_COLOR_NORMAL;
    s->textStyle = CTL_TEXTBTN_TEXT_STYLE;
    s->linkHoverColor = CTL_TEXTBTN_COLOR_HOVER;
    // Any negative font means the frame's own text style. Zero cannot mean that, since LayOut and
    // BuildText take 0 and up as a style to apply.
    s->font = -1;
}

unsigned LayoutFlags(unsigned frameId) {
    return FrameTestStyles(frameId, CTL_TEXTML_STYLE_SINGLE_LINE) ? (unsigned)FRAME_TEXT_SINGLE_LINE : 0u;
}

// Lays out (or only measures) one piece on its line: the characters placed
// and the pen's end; the placed line record when asked.
unsigned LayOut(unsigned frameId, const Settings& s, const CtlTextMl::TextPiece& piece, float* endX, bool draw,
                FrameTextLine* line) {
    // The pen goes in at the piece's start and comes back moved to its end, which is how *endX is
    // found.
    FrameTextPen pen = {piece.penX, 0.0f};
    uint32_t chars = 0;
    TArray<FrameTextLine> lines;
    FrameTextParams params = {FRAME_TEXT_PARAM_PEN | FRAME_TEXT_PARAM_CHARS | FRAME_TEXT_PARAM_LINES, nullptr,
                              &chars, &lines, &pen};
    // Drawing and measuring below share the same piece, rectangle, flags and style, so that the
    // text breaks at the same places whether it is drawn, measured or turned into buttons.
    int style = s.font < 0 ? FRAME_TEXT_STYLE_DEFAULT : s.font;
    if (draw)
        FrameSetText(frameId, piece.text, piece.count, &piece.line, LayoutFlags(frameId), style, s.textFlags,
                     s.textColor, &params, nullptr, FRAME_TEXT_LAYER);
    else
        FrameMeasureText(frameId, piece.text, piece.count, &piece.line, LayoutFlags(frameId), style, s.textFlags,
                         &params, nullptr, nullptr);
    *endX = pen.x;
    // When nothing was placed the caller's record stays as it was. The callers zero it first and
    // take drawn == 0 as no text.
    if (line && lines.Count())
        *line = lines[0];
    return chars;
}

// Drawing, measuring and collecting place images as the children do (so
// the text flows round them) but draw nothing for them.
void SkipImage(void*, const Settings&, const CtlTextMl::ImagePlacement&) {}

unsigned DrawText(void* control, const Settings& s, const CtlTextMl::TextPiece& piece, float* endX) {
    TextMlState* st = static_cast<TextMlState*>(control);
    // Anchor text is drawn by its buttons; here it only takes its room.
    return LayOut(st->frameId, s, piece, endX, !s.anchorActive, nullptr);
}

unsigned MeasureText(void* control, const Settings& s, const CtlTextMl::TextPiece& piece, float* endX) {
    return LayOut(static_cast<TextMlState*>(control)->frameId, s, piece, endX, false, nullptr);
}

// Adds an entry for each line piece of an anchor, so an anchor broken over two lines gives two
// entries with the same value. The return value is the count of characters placed, which the
// layout needs to go on.
unsigned CollectText(void* control, const Settings& s, const CtlTextMl::TextPiece& piece, float* endX) {
    TextMlState* st = static_cast<TextMlState*>(control);
    FrameTextLine line = {};
    unsigned placed = LayOut(st->frameId, s, piece, endX, false, &line);
    if (s.anchorActive && line.drawn) {
        // The copy gets its own terminator because the piece is given by a pointer and a length.
        // It must be released with delete[].
        wchar_t* copy = new wchar_t[line.drawn + 1];
        memcpy(copy, line.text, line.drawn * sizeof(wchar_t));
        copy[line.drawn] = 0;
        st->anchors.Add(CtlTextMlAnchorEntry{s.anchorValue, copy});
    }
    return placed;
}

// Measures the piece to learn its line rectangle, then puts a text button there. On all paths it
// returns the characters placed, so that the layout advances even where no button is made.
unsigned BuildText(void* control, const Settings& s, const CtlTextMl::TextPiece& piece, float* endX) {
    TextMlState* st = static_cast<TextMlState*>(control);
    FrameTextLine line = {};
    unsigned placed = LayOut(st->frameId, s, piece, endX, false, &line);
    if (!s.anchorActive || !line.drawn || FrameTestStyles(st->frameId, CTL_TEXTML_STYLE_ANCHOR_LIST))
        return placed;
    // Value and text are copied because the settings describe the anchor just during the layout,
    // whereas the click comes later.
    CtlTextMl::AnchorParam* param = new CtlTextMl::AnchorParam;
    param->value = s.anchorValue;
    memcpy(param->text, s.anchorText, sizeof(param->text));
    unsigned index = st->anchorParams.Add(param);
    unsigned styles = FrameTestStyles(st->frameId, CTL_TEXTML_STYLE_CLICK_ON_PRESS) ? (unsigned)CTL_TEXTBTN_STYLE_CLICK_ON_PRESS : 0u;
    unsigned child = FrameCreate(st->frameId, styles, CTL_TEXTML_CHILD_ANCHOR, CtlTextBtnProc, nullptr, nullptr);
    // The record stays in the array when the button cannot be created; FreeAnchorParams releases
    // it with the others.
    if (!child)
        return placed;
    // Stored as position plus one, so that 0 can mean no record: the first button gets 1 and
    // AnchorOf turns that back into entry 0.
    FrameSetUserData(child, index + 1);
    FrameSendMessage(child, CTL_TEXTBTN_MSG_SET_COLOR, s.linkColor, 0);
    FrameSendMessage(child, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, s.linkHoverColor, 0);
    // The message takes the address of an argument array, not the style itself, and the button
    // reads the first element.
    uintptr_t style[4] = {s.textStyle, 0, 0, 0};
    FrameSendMessage(child, CTL_TEXTBTN_MSG_SET_STYLE, (uintptr_t)style, 0);
    if (s.font >= 0)
        FrameSetTextStyle(child, s.font);
    // The length limits the button to this line's share of the anchor text.
    CtlTextBtnSetText(child, line.text, line.drawn);
    FramePointF at = {line.rect.x0, line.rect.y0};
    FrameSizeF size = {line.rect.x1 - line.rect.x0, line.rect.y1 - line.rect.y0};
    // Placed from the left and bottom edges, since y grows upwards here: y0 is the lower edge of
    // the line.
    FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    return placed;
}

// Makes the image child at the place the layout chose. With the anchor-list style, images inside
// anchors are left out, just as their text is.
void BuildImage(void* control, const Settings& s, const CtlTextMl::ImagePlacement& image) {
    TextMlState* st = static_cast<TextMlState*>(control);
    if (s.anchorActive && FrameTestStyles(st->frameId, CTL_TEXTML_STYLE_ANCHOR_LIST))
        return;
    // The child id tells the click handler how to read the child's user data: the anchor value
    // itself for an image, a position in anchorParams for a text button.
    unsigned childId = s.anchorActive ? CTL_TEXTML_CHILD_ANCHOR_IMAGE : CTL_TEXTML_CHILD_IMAGE;
    unsigned child = FrameCreate(st->frameId, 0, childId, CtlImgProc, nullptr, nullptr);
    if (!child)
        return;
    FrameSizeF imageSize = {image.rect.x1 - image.rect.x0, image.rect.y1 - image.rect.y0};
    // Turns the visible part into fractions of the whole art: a view 32 wide at x 64 in art 128
    // wide gives a size of 0.25 and an origin of 0.5.
    FramePointF texSize = {image.viewSize[0] / image.artSize[0], image.viewSize[1] / image.artSize[1]};
    FramePointF texOrigin = {image.viewPos[0] / image.artSize[0], image.viewPos[1] / image.artSize[1]};
    // An image that could not be loaded is passed as a null texture; the child still takes its
    // place, so the text around it does not move.
    CtlImgSetImage(child, image.image ? image.image->texture : nullptr, &imageSize, &texSize, &texOrigin);
    if (s.anchorActive) {
        FrameSetMouseFlags(child, FRAME_MOUSE_FLAGS_INITIAL, 0);
        // Image children get no AnchorParam, so an anchor that consists of an image alone is not
        // found by CTL_TEXTML_MSG_ANCHOR_TEXT or CTL_TEXTML_MSG_ANCHOR_PARAM.
        FrameSetUserData(child, s.anchorValue);
    }
    FramePointF at = {image.rect.x0, image.rect.y0};
    FrameSetPlacementEx(child, &at, &imageSize, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// Once the array is empty AnchorOf returns null for any anchor child still alive, so a late click
// finds no record instead of a deleted one.
void FreeAnchorParams(TextMlState* st) {
    for (CtlTextMl::AnchorParam* p : st->anchorParams)
        delete p;
    st->anchorParams.Clear();
}

// Also ends the life of the texts handed to the owner with the last anchor-list notification.
void FreeAnchors(TextMlState* st) {
    for (CtlTextMlAnchorEntry& e : st->anchors)
        delete[] e.text;
    st->anchors.Clear();
}

void CloseImages(TextMlState* st) {
    for (CtlTextMl::Image& image : st->images)
        MarkupFreeImage(&image);
    st->images.Clear();
}

// Runs the layout over the display text in the area; false without one.
bool Run(TextMlState* st, const FrameRectF& area, FrameRectF* bounds, CtlTextMl::ImageCallback image,
         CtlTextMl::TextCallback text) {
    const wchar_t* display = st->store.Display();
    if (!display)
        return false;
    // All four purposes go through this one call and differ in their callbacks and area.
    CtlTextMl::Markup(&st->settings, FrameGetFontHeight(st->frameId), &area, bounds, display, st->images.Ptr(),
                      st->images.Count(), image, text, st);
    return true;
}

// Marks the control for repaint and new layout. The children are not rebuilt here but in Rebuild,
// when FRAME_MSG_CLIENT_CHANGED comes.
void Changed(unsigned frameId) {
    FrameInvalidateRect(frameId);
    FrameRelayout(frameId);
    FrameInvalidateLayers(frameId, TEXT_CONTENT);
}

// The slot comes back with the decoded text and is passed on to the owner in the decoded
// notification. Without a coded string no request is made.
void Decode(TextMlState* st, uint32_t slot) {
    if (const wchar_t* coded = st->store.Coded())
        FrameDecodeText(st->frameId, coded, slot);
}

void SetCoded(TextMlState* st, const wchar_t* coded) {
    if (!coded) {
        AssertFail("msg.codedText", __FILE__, __LINE__);
        return;
    }
    st->store.SetCoded(coded);
    Decode(st, 0);
}

void CollectAnchors(TextMlState* st) {
    FreeAnchors(st);
    // The area is practically unlimited, so that the control's width does not cut the anchor texts
    // into line pieces.
    FrameRectF area = {0.0f, 0.0f, TEXTML_UNLIMITED, TEXTML_UNLIMITED};
    Run(st, area, nullptr, SkipImage, CollectText);
    // The list points into the state: the owner has to copy what it wants to keep, because the
    // next collection or the control's destruction frees it. The notification is sent with a count
    // of 0 as well, so an owner learns that the anchors are gone.
    CtlTextMlAnchorList list = {st->anchors.Count() ? st->anchors.Ptr() : nullptr, st->anchors.Count()};
    FrameNotify(st->frameId, CTL_TEXTML_NOTIFY_ANCHOR_LIST, (uintptr_t)&list, 0);
}

// Takes in the decoded text, lets the owner edit it when filtering is on, then asks for the new
// layout and tells the owner. Its notifications can destroy the control, so the state is used
// again only after FrameIsValid.
void Arrived(TextMlState* st, const FrameDecodedText* d) {
    unsigned frameId = st->frameId;
    // A record with a null text counts as an empty string, while a missing record or a text the
    // store refuses ends the work here.
    if (!d || !st->store.Arrived(d->text ? d->text : L""))
        return;
    if (st->filter) {
        TArray<wchar_t> edit;
        const wchar_t* display = st->store.Display();
        // The filter works on a copy, terminator included. Being local, the array outlives the
        // control if the handler destroys it.
        edit.Append(display, st->store.DisplayLength() + 1);
        FrameNotify(frameId, CTL_TEXTML_NOTIFY_FILTER, 0, (uintptr_t)&edit);
        if (!FrameIsValid(frameId))
            return;
        // The handler may have emptied the array or cut off its end, and the store reads the text
        // as a terminated string.
        if (!edit.Count() || edit[edit.Count() - 1] != 0)
            edit.Add(0);
        st->store.Recode();
        st->store.Arrived(edit.Ptr());
    }
    Changed(frameId);
    FrameNotify(frameId, CTL_TEXTML_NOTIFY_DECODED, d->slot, 0);
    // Collecting comes last because it notifies once more, and nothing in this function touches
    // the state after that.
    if (FrameIsValid(frameId) && FrameTestStyles(frameId, CTL_TEXTML_STYLE_ANCHOR_LIST))
        CollectAnchors(st);
}

// Throws away all children and lays the text out anew in the given size. Without display text the
// control is left with no children.
void Rebuild(TextMlState* st, float width, float height) {
    FreeAnchorParams(st);
    FrameDestroyChildren(st->frameId);
    FrameRectF area = {0.0f, 0.0f, width, height};
    Run(st, area, nullptr, BuildImage, BuildText);
}

void TextMlMeasure(TextMlState* st, const FrameSizeQuery* q) {
    FrameSizeF size = {0.0f, 0.0f};
    // An available size of zero or less means that the side is not limited.
    FrameRectF area = {0.0f, 0.0f, q->availWidth > 0.0f ? q->availWidth : TEXTML_UNLIMITED,
                       q->availHeight > 0.0f ? q->availHeight : TEXTML_UNLIMITED};
    FrameRectF bounds = {0.0f, 0.0f, 0.0f, 0.0f};
    // Bounds still all zero mean that the layout placed nothing, and the answer stays 0 by 0.
    if (Run(st, area, &bounds, SkipImage, MeasureText) &&
        (bounds.x1 != 0.0f || bounds.x0 != 0.0f || bounds.y0 != 0.0f || bounds.y1 != 0.0f)) {
        // Written as a negated comparison so that a NaN in the bounds fails the test too; with a
        // plain less-than it would slip through.
        if (!(bounds.x1 >= bounds.x0 && bounds.y1 >= bounds.y0)) {
            AssertFail("MathRectIsValid(rect)", __FILE__, __LINE__);
        } else {
            // Measured from the area's left edge and not from bounds.x0, so an indent counts as
            // width. The text starts at the top and y grows upwards, so the height is top minus
            // lowest edge: with y1 at 100000 and y0 at 99960 it is 40.
            size.w = bounds.x1 - area.x0;
            size.h = area.y1 - bounds.y0;
        }
    }
    if (q->result)
        *q->result = size;
}

// The anchor record of an anchor child, null for other children.
const CtlTextMl::AnchorParam* AnchorOf(TextMlState* st, unsigned child) {
    unsigned index = FrameGetUserData(child);
    // Zero means that no record was set, and a value beyond the count belongs to a record already
    // freed.
    if (!index || index > st->anchorParams.Count())
        return nullptr;
    return st->anchorParams[index - 1];
}

// Replaces the array's content and ends it with a terminator even for a null or empty text, so the
// result can be read as a string.
void TextMlCopy(TArray<wchar_t>* out, const wchar_t* text, unsigned count) {
    out->Clear();
    if (text && count)
        out->Append(text, count);
    out->Add(0);
}

// Joins the texts of the buttons whose anchor has the value q->a, going through the children in
// frame order, so an anchor split over several lines is put together again. q->b is the buffer's
// room in characters, terminator included.
void AnchorTexts(TextMlState* st, const CtlPairArg* q, wchar_t* buffer) {
    if (!q || !buffer || !(unsigned)q->b)
        return;
    unsigned used = 0;
    buffer[0] = 0;
    for (unsigned child = FrameGetRelation(st->frameId, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(st->frameId, FRAME_REL_CHILD_NEXT, child)) {
        if (FrameGetChildId(child) != CTL_TEXTML_CHILD_ANCHOR)
            continue;
        const CtlTextMl::AnchorParam* p = AnchorOf(st, child);
        // A piece needs room for at least one character and the terminator: with room for 6 and 5
        // used it is skipped. With room for 1 the buffer stays empty.
        if (!p || p->value != (uint32_t)q->a || used + 1 >= (unsigned)q->b)
            continue;
        // Starts on the terminator of the previous piece and so overwrites it.
        CtlTextBtnGetText(child, buffer + used, (unsigned)q->b - used);
        used += StrLen(buffer + used);
    }
}

void AnchorParamText(TextMlState* st, const CtlPairArg* q, wchar_t* buffer) {
    if (!q || !buffer || !(unsigned)q->b)
        return;
    // The buffer reads as an empty string when no anchor has the value.
    buffer[0] = 0;
    for (const CtlTextMl::AnchorParam* p : st->anchorParams)
        if (p->value == (uint32_t)q->a) {
            // The first match is enough, because the pieces of one anchor carry copies of the same
            // text.
            StrCopy(buffer, p->text, (unsigned)q->b);
            return;
        }
}

// Both checks come before anything is released, so a bad message leaves the present text and
// images as they were.
void SetImages(TextMlState* st, const CtlTextMlImages* msg) {
    if (!msg || !msg->codedText) {
        AssertFail("msg.codedText", __FILE__, __LINE__);
        return;
    }
    if (msg->imageCount && !msg->imageFilenames) {
        AssertFail("!(msg.imageCount && !msg.imageFilenames)", __FILE__, __LINE__);
        return;
    }
    // The images are replaced before the new text goes out for decoding, so they are in place when
    // it is laid out.
    CloseImages(st);
    for (unsigned i = 0; i < msg->imageCount; ++i) {
        CtlTextMl::Image image = {nullptr, nullptr};
        const wchar_t* name = msg->imageFilenames[i];
        if (!name)
            AssertFail("filename", __FILE__, __LINE__);
        else if (!MarkupLoadImage(name, IMAGE_TEXFLAGS, &image))
            LogMsgW(LOG_SEVERITY_WARNING, L"CtlTextMl: image '%s' cannot be loaded", name);
        // Added even when loading failed, to keep the positions: if the second of three files is
        // missing, the third is still entry 2.
        st->images.Add(image);
    }
    SetCoded(st, msg->codedText);
}

// Messages 75-78 and 80: a change relays the control out.
void SetSetting(TextMlState* st, uint32_t* field, uint32_t value) {
    // Setting the value it already has must not cost a repaint and relayout.
    if (*field == value)
        return;
    *field = value;
    Changed(st->frameId);
}

}  // namespace

// ---- images and the bullet ----

bool MarkupLoadImage(const wchar_t* filename, unsigned texFlags, CtlTextMl::Image* image) {
    image->material = nullptr;
    image->texture = GrTextureCreateFromFile(filename, FRAME_ART_TEXTURE_FLAGS);
    if (!image->texture)
        return false;
    unsigned op = 7;
    uint32_t flags = texFlags;
    image->material = GrMaterialCreate(1, &image->texture, &op, &flags, nullptr, nullptr, IMAGE_MATERIAL_FLAGS, 0);
    // On failure both handles end up null and the texture is closed, so the caller has nothing to
    // release.
    if (!image->material) {
        HandleClose(image->texture);
        image->texture = nullptr;
        return false;
    }
    return true;
}

// Copes with a partly filled or empty image, and clearing the handles makes a second call do
// nothing.
void MarkupFreeImage(CtlTextMl::Image* image) {
    if (image->material)
        HandleClose(image->material);
    if (image->texture)
        HandleClose(image->texture);
    image->material = nullptr;
    image->texture = nullptr;
}

// The pointer is good until the next CtlTextMlSetBullet, which deletes the record; fetch it for
// each use instead of keeping it.
const MarkupBullet* MarkupGetBullet() {
    return s_bullet;
}

// The old bullet goes first, so a null filename removes it, and a call that fails later leaves no
// bullet at all. Controls already laid out are not told of the change.
void CtlTextMlSetBullet(const wchar_t* filename, const FrameSizeF* artSize, const FramePointF* viewPos,
                        const FrameSizeF* size, const FramePointF* offset) {
    if (s_bullet) {
        MarkupFreeImage(&s_bullet->image);
        delete s_bullet;
        s_bullet = nullptr;
    }
    if (!filename)
        return;
    if (!artSize || !viewPos || !size || !offset) {
        AssertFail("offset", __FILE__, __LINE__);
        return;
    }
    MarkupBullet* b = new MarkupBullet();
    if (!MarkupLoadImage(filename, BULLET_TEXFLAGS, &b->image)) {
        AssertFail("texture", __FILE__, __LINE__);
        delete b;
        return;
    }
    b->artSize[0] = artSize->w;
    b->artSize[1] = artSize->h;
    b->viewPos[0] = viewPos->x;
    b->viewPos[1] = viewPos->y;
    b->size[0] = size->w;
    b->size[1] = size->h;
    b->offset[0] = offset->x;
    b->offset[1] = offset->y;
    // Published last, when the image and all measures are filled in, so that MarkupGetBullet never
    // hands out a half-made record.
    s_bullet = b;
}

// ---- control ----

int CtlTextMlProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        TextMlState* st = new TextMlState();
        st->frameId = hdr->frameId;
        DefaultSettings(&st->settings);
        *hdr->param = st;
        // The default handling runs before the text is set. Its result is kept, because that is
        // what creation returns.
        int result = FrameDefProc(hdr, param1, param2);
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_LANGUAGE);
        const wchar_t* coded = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
        if (coded)
            SetCoded(st, coded);
        return result;
    }
    TextMlState* st = TextMlStateOf(hdr);
    // From here on there is a state and a frame id, which the cases below rely on without testing
    // again.
    if (!st || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        // The three lists hold plain pointers and handles, so their contents are released before
        // the state is deleted.
        FreeAnchorParams(st);
        FreeAnchors(st);
        CloseImages(st);
        delete st;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1);
        // The text is drawn just when its own layer is asked for; repaints of other layers skip
        // the layout.
        if (r && (r->layerMask & TEXT_CONTENT)) {
            FrameRectF area = {0.0f, 0.0f, r->width, r->height};
            Run(st, area, nullptr, SkipImage, DrawText);
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED: {
        const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
        // The children are placed in client coordinates of this size, so a new size means building
        // them again.
        Rebuild(st, r->clientWidth, r->clientHeight);
        break;
    }
    case FRAME_MSG_SIZE_QUERY:
        // The default handling goes first so that the measured size, written afterwards, is the
        // one that stays.
        FrameDefProc(hdr, param1, param2);
        TextMlMeasure(st, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    case FRAME_MSG_DECODED_TEXT:
        Arrived(st, reinterpret_cast<const FrameDecodedText*>(param1));
        return 1;
    case FRAME_MSG_LANGUAGE: {
        const FrameLanguageRecord* r = reinterpret_cast<const FrameLanguageRecord*>(param1);
        // Recode decides whether there is anything to decode again; the record's flag then serves
        // as the slot, or 0 without a record.
        if (st->store.Recode())
            Decode(st, r ? r->flag : 0);
        break;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n)
            break;
        // An image anchor reports on the button press and a text anchor by its click notification;
        // both reach the owner as the same anchor click with the anchor's value.
        if (n->childId == CTL_TEXTML_CHILD_ANCHOR_IMAGE && n->notifyId == CTL_IMG_NOTIFY_BUTTON_DOWN) {
            FrameNotify(hdr->frameId, CTL_TEXTML_NOTIFY_ANCHOR_CLICK, FrameGetUserData(n->frameId), n->param2);
            return 1;
        }
        if (n->childId == CTL_TEXTML_CHILD_ANCHOR && n->notifyId == CTL_TEXTBTN_NOTIFY_CLICKED) {
            const CtlTextMl::AnchorParam* p = AnchorOf(st, n->frameId);
            // A button whose record is gone sends nothing on, but its notification still counts as
            // handled.
            if (p)
                FrameNotify(hdr->frameId, CTL_TEXTML_NOTIFY_ANCHOR_CLICK, p->value, n->param2);
            return 1;
        }
        break;
    }
    case CTL_TEXTML_MSG_REFILTER:
        // Running the filter again means decoding again, as the filter is applied in Arrived.
        // Nothing happens while filtering is off or before a first text has arrived.
        if (st->filter && st->store.Display() && st->store.Recode())
            Decode(st, 0);
        return 0;
    case CTL_TEXTML_MSG_ANCHOR_TEXT:
        AnchorTexts(st, reinterpret_cast<const CtlPairArg*>(param1), reinterpret_cast<wchar_t*>(param2));
        return 0;
    case CTL_TEXTML_MSG_ANCHOR_PARAM:
        AnchorParamText(st, reinterpret_cast<const CtlPairArg*>(param1),
                        reinterpret_cast<wchar_t*>(param2));
        return 0;
    case CTL_TEXTML_MSG_GET_TEXT: {
        TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(param2);
        if (!out) {
            AssertFail("decodedText", __FILE__, __LINE__);
            return 0;
        }
        TextMlCopy(out, st->store.Display(), st->store.Display() ? st->store.DisplayLength() : 0);
        return 0;
    }
    case CTL_TEXTML_MSG_GET_CODED_TEXT: {
        TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(param2);
        if (!out) {
            AssertFail("codedText", __FILE__, __LINE__);
            return 0;
        }
        const TArray<wchar_t>& words = st->store.Words();
        // The array holds the coded string with the display text behind it, so the copy stops
        // where the latter starts: with DisplayStart 12 of 30 words the first 12 are copied.
        // Without display text the whole array is the coded string.
        unsigned count = st->store.DisplayStart() > 0 ? (unsigned)st->store.DisplayStart() : words.Count();
        out->Clear();
        out->Append(words.Ptr(), count);
        return 0;
    }
    case CTL_TEXTML_MSG_LINK_COLOR:
        SetSetting(st, &st->settings.linkColor, (uint32_t)param1);
        return 0;
    case CTL_TEXTML_MSG_TEXT_STYLE:
        SetSetting(st, &st->settings.textStyle, (uint32_t)param1);
        return 0;
    case CTL_TEXTML_MSG_LINK_HOVER_COLOR:
        SetSetting(st, &st->settings.linkHoverColor, (uint32_t)param1);
        return 0;
    case CTL_TEXTML_MSG_TEXT_COLOR:
        SetSetting(st, &st->settings.textColor, (uint32_t)param1);
        return 0;
    case CTL_TEXTML_MSG_FILTER:
        // Takes effect with the next decoded text; for the text already shown the owner has to
        // send CTL_TEXTML_MSG_REFILTER.
        st->filter = param1 ? 1 : 0;
        return 0;
    case CTL_TEXTML_MSG_TEXT_FLAGS:
        SetSetting(st, &st->settings.textFlags, (uint32_t)param1);
        return 0;
    case CTL_TEXTML_MSG_SET_CODED_TEXT:
        // Text set on its own comes without images, so those of an earlier
        // CTL_TEXTML_MSG_SET_CODED_IMAGES are dropped.
        CloseImages(st);
        SetCoded(st, reinterpret_cast<const wchar_t*>(param1));
        return 0;
    case CTL_TEXTML_MSG_SET_CODED_IMAGES:
        SetImages(st, reinterpret_cast<const CtlTextMlImages*>(param1));
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- public operations ----

void CtlTextMlGetText(unsigned frameId, TArray<wchar_t>* decodedText) {
    if (!decodedText) {
        AssertFail("decodedText", __FILE__, __LINE__);
        return;
    }
    FrameSendMessage(frameId, CTL_TEXTML_MSG_GET_TEXT, 0, (uintptr_t)decodedText);
}

void CtlTextMlGetCodedText(unsigned frameId, TArray<wchar_t>* codedText) {
    if (!codedText) {
        AssertFail("codedText", __FILE__, __LINE__);
        return;
    }
    // The output array travels in param2, as in CtlTextMlGetText, whereas the setter passes its
    // string in param1.
    FrameSendMessage(frameId, CTL_TEXTML_MSG_GET_CODED_TEXT, 0, (uintptr_t)codedText);
}

// Null is refused here, before the message is sent, so the control keeps its present images and
// text.
void CtlTextMlSetCodedText(unsigned frameId, const wchar_t* codedText) {
    if (!codedText) {
        AssertFail("codedText", __FILE__, __LINE__);
        return;
    }
    FrameSendMessage(frameId, CTL_TEXTML_MSG_SET_CODED_TEXT, (uintptr_t)codedText, 0);
}
