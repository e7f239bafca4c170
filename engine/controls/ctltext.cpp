// Text control: a label laid out with the frame system's text functions.
//
// Create with a coded string (or null); the display text arrives as frame
// message 54, after which the control is redrawn and laid out again and
// its parent hears notification 6.  A language change (message 64) decodes
// a coded text again; a plain text set with message 77 stays.  With
// CTLTEXT_STYLE_MODEL the line models are kept so that a model colour can
// be given to them later.
#include "engine/controls/ctltext.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctltextstore.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grmodel.h"

namespace {

enum : unsigned { TEXT_TEXT_CONTENT = 0x40, TEXT_MODEL_CHUNK = 64 };

// Owned by the frame through *hdr->param from create to destroy. The handles in models belong to
// this state and must be closed with TextCloseModels before the list is refilled or the state
// deleted.
struct TextState {
    TextState() : models(TEXT_MODEL_CHUNK) {}
    CCtlTextStore text;
    uint32_t color = 0;                 // 0: the text style's colour
    unsigned styleValue = 0;            // text effects
    TArray<HGrModel> models;            // kept with CTLTEXT_STYLE_MODEL
    uint32_t modelColor = 0xFFFFFFFFu;
};

TextState* TextStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<TextState*>(*hdr->param) : nullptr;
}

// The list is emptied after closing so that no handle is closed twice.
void TextCloseModels(TArray<HGrModel>* models) {
    for (HGrModel model : *models)
        HandleClose(model);
    models->Truncate(0);
}

// The terminator is added even when the copy fails, so the result can be read as a string in
// either case. Its count includes the terminator: three characters give a count of 4.
void CopyText(TArray<wchar_t>* out, const wchar_t* text, unsigned length) {
    if (!out->Set(text, length))
        out->Truncate(0);
    out->Add(0);
}

// For changes that can alter the measured size as well as the look. A change of colour needs only
// the invalidation.
void TextRelayout(unsigned frameId) {
    FrameInvalidateLayers(frameId, TEXT_TEXT_CONTENT);
    FrameRelayout(frameId);
}

}  // namespace

// Each style bit is translated on its own and the results are combined, so 0x4000 with 0x80000
// gives the centred and single-line flags. Drawing and measuring both use this, which keeps the
// two in agreement.
unsigned CtlTextLayoutFlags(unsigned styles) {
    unsigned flags = 0;
    if (styles & CTLTEXT_STYLE_CENTER)
        flags |= FRAME_TEXT_CENTER;
    if (styles & CTLTEXT_STYLE_RIGHT)
        flags |= FRAME_TEXT_RIGHT;
    if (styles & CTLTEXT_STYLE_VCENTER)
        flags |= FRAME_TEXT_VCENTER;
    if (styles & CTLTEXT_STYLE_BOTTOM)
        flags |= FRAME_TEXT_BOTTOM;
    if (styles & CTLTEXT_STYLE_SINGLE_LINE)
        flags |= FRAME_TEXT_SINGLE_LINE;
    return flags;
}

int CtlTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    // These messages are handled before the state is looked up, because they come without one,
    // create it or end it.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefProc);
        return 0;
    case FRAME_MSG_CREATE: {
        // Attached to the frame before any decoding starts, because the handler of the decoded
        // text finds the state through hdr->param.
        TextState* st = new TextState;
        *hdr->param = st;
        FrameSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
        FrameRegisterMessage(frameId, FRAME_MSG_LANGUAGE);
        // param1 points to the create parameter, which is itself the string pointer. Either may be
        // null, and the label then starts without a text.
        const wchar_t* coded = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
        if (coded && st->text.SetCoded(coded))
            FrameDecodeText(frameId, st->text.Coded(), 0);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        if (TextState* st = TextStateOf(hdr)) {
            // Closed while the list still exists, since deleting the state takes the list with it.
            TextCloseModels(&st->models);
            delete st;
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }

    TextState* st = TextStateOf(hdr);
    if (!st)
        return FrameDefProc(hdr, param1, param2);

    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        const wchar_t* display = st->text.Display();
        if (!rec || !(rec->layerMask & TEXT_TEXT_CONTENT) || !display)
            break;
        FrameRectF rect = {0, 0, rec->width, rec->height};
        bool keep = (hdr->styles & CTLTEXT_STYLE_MODEL) != 0;
        // FrameSetText delivers a new set of models below, so the handles from the previous
        // drawing are released first.
        if (keep)
            TextCloseModels(&st->models);
        FrameSetText(frameId, display, st->text.DisplayLength(), &rect, CtlTextLayoutFlags(hdr->styles),
                     FRAME_TEXT_STYLE_DEFAULT, st->styleValue, st->color, nullptr, keep ? &st->models : nullptr,
                     FRAME_TEXT_LAYER);
        // New models do not know the colour set earlier, so it is applied again after each
        // drawing.
        if (keep)
            for (HGrModel model : st->models)
                GrModelSetColor(model, &st->modelColor);
        break;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!query || !query->result)
            break;
        // Stays {0, 0} without a text, except that a single-line label asks for the font's height,
        // so an empty one still keeps its line.
        FrameSizeF size = {0, 0};
        if (const wchar_t* display = st->text.Display()) {
            FrameRectF rect = {0, 0, query->availWidth, query->availHeight};
            // Takes the same layout flags, text style and style value as the drawing, so that the
            // measured size fits what is drawn.
            FrameMeasureText(frameId, display, st->text.DisplayLength(), &rect, CtlTextLayoutFlags(hdr->styles),
                             FRAME_TEXT_STYLE_DEFAULT, st->styleValue, nullptr, &size.w, &size.h);
        } else if (hdr->styles & CTLTEXT_STYLE_SINGLE_LINE) {
            size.h = FrameGetFontHeight(frameId);
        }
        *query->result = size;
        break;
    }
    case FRAME_MSG_TEXT_STYLE:
        FrameInvalidate(frameId);
        FrameRelayout(frameId);
        break;
    case FRAME_MSG_DECODED_TEXT: {
        const FrameDecodedText* decoded = reinterpret_cast<const FrameDecodedText*>(param1);
        // The redraw, the new layout and the notification happen only when the store accepts the
        // text.
        if (decoded && st->text.Arrived(decoded->text)) {
            TextRelayout(frameId);
            FrameNotify(frameId, CTLTEXT_NOTIFY_DECODED, decoded->slot, 0);
        }
        break;
    }
    case FRAME_MSG_LANGUAGE:
        st->text.DecodeAgain(frameId, param1);
        break;

    case CTLTEXT_MSG_GET_STORED: {
        TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(param2);
        if (!out) {
            AssertFail("codedText", __FILE__, __LINE__);
            break;
        }
        // Copies the stored words with their own count and adds no terminator, unlike the display
        // text below. A failed copy leaves the output empty.
        if (!out->Set(st->text.Words().Ptr(), st->text.Words().Count()))
            out->Truncate(0);
        break;
    }
    case CTLTEXT_MSG_GET_COLOR:
        if (!param2) {
            AssertFail("color", __FILE__, __LINE__);
            break;
        }
        *reinterpret_cast<uint32_t*>(param2) = st->color;
        break;
    case CTLTEXT_MSG_GET_TEXT: {
        TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(param2);
        if (!out) {
            AssertFail("decodedText", __FILE__, __LINE__);
            break;
        }
        const wchar_t* display = st->text.Display();
        // An empty literal stands in for a missing display text, so the copy is not given a null
        // pointer.
        CopyText(out, display ? display : L"", st->text.DisplayLength());
        break;
    }
    case CTLTEXT_MSG_SET_MODEL_COLOR: {
        if (!(hdr->styles & CTLTEXT_STYLE_MODEL)) {
            AssertFail("FrameTestStyles(hdr.frameId, CTLTEXT_STYLE_MODEL)", __FILE__, __LINE__);
            break;
        }
        uint32_t color = (uint32_t)param1;
        // The kept models are recoloured directly, without drawing the text again. If none exist
        // yet, the colour is only stored, and the next content message applies it.
        if (color != st->modelColor) {
            st->modelColor = color;
            for (HGrModel model : st->models)
                GrModelSetColor(model, &st->modelColor);
        }
        break;
    }
    case CTLTEXT_MSG_SET_COLOR:
        // Colour does not enter into measuring, so a redraw is enough and the layout stays.
        if ((uint32_t)param1 != st->color) {
            st->color = (uint32_t)param1;
            FrameInvalidateLayers(frameId, TEXT_TEXT_CONTENT);
        }
        break;
    case CTLTEXT_MSG_SET_STYLE:
        // The style value is passed to FrameMeasureText too, so a change needs a new layout as
        // well as a redraw.
        if ((unsigned)param1 != st->styleValue) {
            st->styleValue = (unsigned)param1;
            TextRelayout(frameId);
        }
        break;
    case CTLTEXT_MSG_SET_CODED_TEXT:
        if (!param1) {
            AssertFail("codedText", __FILE__, __LINE__);
            break;
        }
        // Only asks for the decoding. Redraw, layout and notification 6 follow when message 54
        // brings the display text.
        if (st->text.SetCoded(reinterpret_cast<const wchar_t*>(param1)))
            FrameDecodeText(frameId, st->text.Coded(), 0);
        break;
    case CTLTEXT_MSG_SET_TEXT:
        if (!param1) {
            AssertFail("text", __FILE__, __LINE__);
            break;
        }
        // A plain text needs no decoding, so it is laid out at once, and notification 6 is not
        // sent from here.
        st->text.SetPlain(reinterpret_cast<const wchar_t*>(param1));
        TextRelayout(frameId);
        break;
    default:
        break;
    }
    // Messages that leave the switch with break, handled or not, also go through the default
    // procedure.
    return FrameDefProc(hdr, param1, param2);
}

void CtlTextGetText(unsigned frameId, TArray<wchar_t>* text) {
    if (!text) {
        AssertFail("decodedText", __FILE__, __LINE__);
        return;
    }
    // Makes the result an empty, terminated string beforehand, so a frame that does not answer
    // leaves neither old contents nor an unterminated array.
    text->Truncate(0);
    text->Add(0);
    FrameSendMessage(frameId, CTLTEXT_MSG_GET_TEXT, 0, reinterpret_cast<uintptr_t>(text));
}

void CtlTextSetCodedText(unsigned frameId, const wchar_t* codedText) {
    // Checked here before sending; the message handler has its own check for those who send the
    // message directly.
    if (!codedText) {
        AssertFail("codedText", __FILE__, __LINE__);
        return;
    }
    FrameSendMessage(frameId, CTLTEXT_MSG_SET_CODED_TEXT, reinterpret_cast<uintptr_t>(codedText), 0);
}

void CtlTextSetText(unsigned frameId, const wchar_t* text) {
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    FrameSendMessage(frameId, CTLTEXT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(text), 0);
}
