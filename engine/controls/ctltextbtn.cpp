// Text button: a text that clicks.  Pressing the left mouse button or
// Enter, Space or keypad Enter marks it pressed; the click (notification
// 6) follows on the release over the control, or at once on the press with
// CTL_TEXTBTN_STYLE_CLICK_ON_PRESS.  The text is drawn in the hover colour
// while the mouse is over it.  The click runs the parent's handler, which
// may destroy the control: nothing touches the state after a notification.
#include "engine/controls/ctltextbtn.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctltextstore.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grmodel.h"

namespace {

// TBTN_PRESSED is the one bit kept in TextBtnState::flags. The three key ids are compared with
// FrameKeyRecord::key in IsClickKey.
enum : unsigned {
    TBTN_PRESSED = 0x1,
    TBTN_MODEL_CHUNK = 64,
    TBTN_CURSOR = 1,

    TEXTBTN_KEY_ENTER_ID = 20,
    TEXTBTN_KEY_SPACE_ID = 21,
    TEXTBTN_KEY_PAD_ENTER_ID = 105,
};

// One per control, allocated on FRAME_MSG_CREATE, kept in the frame's param slot and deleted on
// FRAME_MSG_DESTROY. The two text colours are chosen between at draw time, so a new colour needs a
// repaint but no new layout.
struct TextBtnState {
    TextBtnState() : models(TBTN_MODEL_CHUNK) {}
    unsigned flags = 0;
    CCtlTextStore text;
    uint32_t color = CTL_TEXTBTN_COLOR_NORMAL;
    uint32_t hoverColor = CTL_TEXTBTN_COLOR_HOVER;
    unsigned styleValue = CTL_TEXTBTN_TEXT_STYLE;
    // The state owns these handles: whatever drops one from the array has to close it first, as
    // CloseModels does.
    TArray<HGrModel> models;            // kept with CTL_TEXTBTN_STYLE_MODEL
    // Stored as well as applied, so that the models made by the next draw get the same colour as
    // the present ones.
    uint32_t modelColor = 0xFFFFFFFFu;
};

// Null when the frame has no param slot and also once destroy has cleared it, so callers must test
// the result before use.
TextBtnState* TextBtnStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<TextBtnState*>(*hdr->param) : nullptr;
}

bool IsClickKey(unsigned key) {
    return key == TEXTBTN_KEY_ENTER_ID || key == TEXTBTN_KEY_SPACE_ID || key == TEXTBTN_KEY_PAD_ENTER_ID;
}

// The close has to come before the truncate, which forgets the handles. With an empty array it
// does nothing.
void CloseModels(TArray<HGrModel>* models) {
    for (HGrModel model : *models)
        HandleClose(model);
    models->Truncate(0);
}

// value2 is nonzero at most for a mouse click on the press, which passes bit 0 of the mouse
// record's flag; key, release and code clicks pass 0.
void Clicked(unsigned frameId, uintptr_t value2) {
    FrameNotify(frameId, CTL_TEXTBTN_NOTIFY_CLICKED, 0, value2);
}

}  // namespace

// Works in two stages: the first switch takes the messages that must run without a state or that
// make and free it, the second those that need one. A break leads to FrameDefProc at the end; the
// early returns are for handled click keys and for a control that died in a notification.
int CtlTextBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefProc);
        return 0;
    case FRAME_MSG_CREATE: {
        TextBtnState* st = new TextBtnState;
        *hdr->param = st;
        FrameSetCursorKind(frameId, TBTN_CURSOR);
        FrameRegisterMessage(frameId, FRAME_MSG_LANGUAGE);
        // At creation param1 is the address of a string pointer, not the string itself; a null at
        // either level gives a button without text.
        const wchar_t* coded = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
        // This merely asks for the decoding. The display text comes with FRAME_MSG_DECODED_TEXT,
        // which is why the state is stored in the slot before the request.
        if (coded && st->text.SetCoded(coded))
            FrameDecodeText(frameId, st->text.Coded(), 0);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        if (TextBtnState* st = TextBtnStateOf(hdr)) {
            // The handles can be reached through the state alone, so they are closed before it is
            // deleted.
            CloseModels(&st->models);
            delete st;
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }

    // A message that comes before creation or after destruction finds no state and gets the
    // default handling.
    TextBtnState* st = TextBtnStateOf(hdr);
    if (!st)
        return FrameDefProc(hdr, param1, param2);
    // Taken from the header of the present message, so nothing about the style is cached in the
    // state.
    bool onPress = (hdr->styles & CTL_TEXTBTN_STYLE_CLICK_ON_PRESS) != 0;

    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        const wchar_t* display = st->text.Display();
        if (!rec || !display)
            break;
        FrameRectF rect = {0, 0, rec->width, rec->height};
        bool keep = (hdr->styles & CTL_TEXTBTN_STYLE_MODEL) != 0;
        // The models of the previous draw are closed before FrameSetText fills the array again;
        // otherwise old handles would pile up with each repaint and be recoloured along with the
        // new ones.
        if (keep)
            CloseModels(&st->models);
        // The colour is decided here and not when the mouse enters, which is why
        // FRAME_MSG_MOUSE_OVER has to invalidate the frame.
        uint32_t color = FrameIsMouseOver(frameId) ? st->hoverColor : st->color;
        FrameSetText(frameId, display, st->text.DisplayLength(), &rect, FRAME_TEXT_VCENTER, FRAME_TEXT_STYLE_DEFAULT,
                     st->styleValue, color, nullptr, keep ? &st->models : nullptr, FRAME_TEXT_LAYER);
        if (keep)
            for (HGrModel model : st->models)
                GrModelSetColor(model, &st->modelColor);
        break;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!query || !query->result)
            break;
        // Without display text the answer is 0 by 0, and it is still written to the result.
        FrameSizeF size = {0, 0};
        if (const wchar_t* display = st->text.Display()) {
            FrameRectF rect = {0, 0, query->availWidth, query->availHeight};
            FrameMeasureText(frameId, display, st->text.DisplayLength(), &rect, 0, FRAME_TEXT_STYLE_DEFAULT,
                             st->styleValue, nullptr, &size.w, &size.h);
        }
        *query->result = size;
        break;
    }
    // The text style affects the measured size as well as the look, so a relayout goes with the
    // repaint.
    case FRAME_MSG_TEXT_STYLE:
        FrameInvalidate(frameId);
        FrameRelayout(frameId);
        break;
    case FRAME_MSG_DECODED_TEXT: {
        const FrameDecodedText* decoded = reinterpret_cast<const FrameDecodedText*>(param1);
        // A text the store does not accept causes neither a repaint nor a notification.
        if (decoded && st->text.Arrived(decoded->text)) {
            FrameInvalidate(frameId);
            FrameRelayout(frameId);
            FrameNotify(frameId, CTL_TEXTBTN_NOTIFY_DECODED, decoded->slot, 0);
        }
        break;
    }
    case FRAME_MSG_LANGUAGE:
        st->text.DecodeAgain(frameId, param1);
        break;
    case FRAME_MSG_KEY_DOWN: {
        const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
        if (!key || !IsClickKey(key->key))
            break;
        // Repeats of a held key are consumed but do nothing: holding Enter with click-on-press
        // gives one click, not one per repeat.
        if (!key->repeat) {
            st->flags |= TBTN_PRESSED;
            if (onPress)
                Clicked(frameId, 0);
        }
        return 1;
    }
    case FRAME_MSG_KEY_UP: {
        const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
        if (!key || !IsClickKey(key->key))
            break;
        // A release without a press recorded here, say of a key that went down while another
        // control had the focus, clicks nothing but is still consumed.
        if (st->flags & TBTN_PRESSED) {
            // Cleared before the notification, since the handler may free the state and a later
            // write would hit freed memory.
            st->flags &= ~TBTN_PRESSED;
            if (!onPress)
                Clicked(frameId, 0);
        }
        return 1;
    }
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (mouse && mouse->button == 0) {
            st->flags |= TBTN_PRESSED;
            if (onPress) {
                Clicked(frameId, mouse->flag & 1);
                // Unlike the key cases, which return at once, the mouse cases go on to
                // FrameDefProc, so they must first find out whether the frame outlived the
                // handler.
                if (!FrameIsValid(frameId))
                    return 0;
            }
        }
        break;
    }
    case FRAME_MSG_BUTTON_UP: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        // The flag is needed besides the button number: a release whose press was cancelled by
        // moving off the control must not click.
        if (mouse && mouse->button == 0 && (st->flags & TBTN_PRESSED)) {
            st->flags &= ~TBTN_PRESSED;
            if (mouse->over && !onPress) {
                Clicked(frameId, 0);
                if (!FrameIsValid(frameId))
                    return 0;
            }
        }
        break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        // Dragging with the button held follows the pointer: press, move off and release gives no
        // click, while press, move off, move back and release gives one.
        if (mouse && (mouse->buttonState & 1)) {
            if (mouse->over)
                st->flags |= TBTN_PRESSED;
            else
                st->flags &= ~TBTN_PRESSED;
        }
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        FrameInvalidate(frameId);
        FrameNotify(frameId, CTL_TEXTBTN_NOTIFY_MOUSE_OVER, param1, 0);
        if (!FrameIsValid(frameId))
            return 0;
        break;
    case FRAME_MSG_KEY_FOCUS:
        FrameInvalidate(frameId);
        break;

    // A click from code is dropped while a press is held, so it does not add a second click to the
    // one that press brings.
    case CTL_TEXTBTN_MSG_CLICK:
        if (!(st->flags & TBTN_PRESSED)) {
            Clicked(frameId, 0);
            if (!FrameIsValid(frameId))
                return 0;
        }
        break;
    case CTL_TEXTBTN_MSG_GET_COLOR:
    case CTL_TEXTBTN_MSG_GET_HOVER_COLOR:
        if (!param1) {
            AssertFail("color", __FILE__, __LINE__);
            break;
        }
        *reinterpret_cast<uint32_t*>(param1) =
            hdr->msgId == CTL_TEXTBTN_MSG_GET_COLOR ? st->color : st->hoverColor;
        break;
    case CTL_TEXTBTN_MSG_GET_TEXT: {
        const CtlTextBtnBuffer* out = reinterpret_cast<const CtlTextBtnBuffer*>(param1);
        if (!out || !out->buffer) {
            AssertFail("text", __FILE__, __LINE__);
            break;
        }
        const wchar_t* display = st->text.Display();
        // With room for 0 characters nothing is written, not even a terminator. A button without
        // display text yields an empty string.
        if (out->chars)
            StrCopy(out->buffer, display ? display : L"", out->chars);
        break;
    }
    case CTL_TEXTBTN_MSG_GET_LENGTH:
        if (!param1) {
            AssertFail("textLen", __FILE__, __LINE__);
            break;
        }
        *reinterpret_cast<uint32_t*>(param1) = st->text.DisplayLength();
        break;
    // Colour does not change the text's size, so no relayout is asked for, unlike with
    // CTL_TEXTBTN_MSG_SET_STYLE.
    case CTL_TEXTBTN_MSG_SET_COLOR:
        st->color = (uint32_t)param1;
        FrameInvalidate(frameId);
        break;
    case CTL_TEXTBTN_MSG_SET_STYLE:
        if (!param1) {
            AssertFail("args", __FILE__, __LINE__);
            break;
        }
        // param1 points to an array of uintptr_t of which the first is read. A pointer to a 32-bit
        // value would be read past its end in a 64-bit build.
        st->styleValue = (unsigned)*reinterpret_cast<const uintptr_t*>(param1);
        FrameInvalidate(frameId);
        FrameRelayout(frameId);
        break;
    case CTL_TEXTBTN_MSG_SET_HOVER_COLOR:
        st->hoverColor = (uint32_t)param1;
        FrameInvalidate(frameId);
        break;
    case CTL_TEXTBTN_MSG_SET_MODEL_COLOR:
        st->modelColor = (uint32_t)param1;
        // Recolours the models of the last draw in place. While the list is empty the value simply
        // waits for the next draw.
        for (HGrModel model : st->models)
            GrModelSetColor(model, &st->modelColor);
        break;
    case CTL_TEXTBTN_MSG_SET_CODED_TEXT: {
        const CtlTextBtnCoded* set = reinterpret_cast<const CtlTextBtnCoded*>(param1);
        if (!set || !set->codedText) {
            AssertFail("codedText", __FILE__, __LINE__);
            break;
        }
        if (st->text.SetCoded(set->codedText))
            FrameDecodeText(frameId, st->text.Coded(), 0);
        break;
    }
    case CTL_TEXTBTN_MSG_SET_TEXT: {
        const CtlTextBtnPlain* set = reinterpret_cast<const CtlTextBtnPlain*>(param1);
        if (!set || !set->text) {
            AssertFail("text", __FILE__, __LINE__);
            break;
        }
        // Plain text needs no decoding, so the repaint and relayout are asked for here; coded text
        // gets them when its decoded form arrives.
        st->text.SetPlain(set->text, set->maxChars);
        FrameInvalidate(frameId);
        FrameRelayout(frameId);
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

void CtlTextBtnGetText(unsigned frameId, wchar_t* buffer, unsigned chars) {
    if (!buffer) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    // Ends the buffer beforehand, so the caller reads an empty string if the message is not
    // answered.
    if (chars)
        buffer[0] = 0;
    // A local record passed by address: it lives just as long as the send, so the handler must not
    // keep the pointer.
    CtlTextBtnBuffer out = {buffer, chars};
    FrameSendMessage(frameId, CTL_TEXTBTN_MSG_GET_TEXT, reinterpret_cast<uintptr_t>(&out), 0);
}

void CtlTextBtnSetCodedText(unsigned frameId, const wchar_t* codedText) {
    if (!codedText) {
        AssertFail("codedText", __FILE__, __LINE__);
        return;
    }
    CtlTextBtnCoded set = {codedText};
    FrameSendMessage(frameId, CTL_TEXTBTN_MSG_SET_CODED_TEXT, reinterpret_cast<uintptr_t>(&set), 0);
}

void CtlTextBtnSetText(unsigned frameId, const wchar_t* text, unsigned maxChars) {
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    CtlTextBtnPlain set = {text, maxChars};
    FrameSendMessage(frameId, CTL_TEXTBTN_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(&set), 0);
}
