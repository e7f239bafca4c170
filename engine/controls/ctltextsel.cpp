// Selectable text: a list item with a selection background and an
// optional number column, and the natural order in which lists sort such
// items.
//
// The control does not select itself: a press (or, with
// CTL_TEXTSEL_STYLE_HOVER_SELECT, the mouse moving over it) asks the owner
// with notification 7, and the owner selects it with message 71.  It
// deselects itself only when it is disabled or made unselectable while
// selected, and says so with notification 6.  The notification handlers
// may destroy the control, so the frame id is checked after each.
#include "engine/controls/ctltextsel.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctltextstore.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grbuild.h"

namespace {

enum : unsigned {
    SEL_CONTENT_TEXT = 0x40,
    SEL_CONTENT_BACKGROUND = 0x1,
    SEL_LAYER_BACKGROUND = 0,
    SEL_NUMBER_CHARS = 16,
};

const uint32_t SEL_SELECTED_HOVER = 0xFF969696u;
const uint32_t SEL_SELECTED = 0xFF808080u;
const uint32_t SEL_HOVER = 0xFF404040u;
const uint32_t SEL_TEXT_DISABLED = 0xFF808080u;

struct SelState {
    unsigned frameId = 0;
    bool selected = false;
    bool selectable = true;
    CCtlTextStore text;                 // its display start is the text's resolved offset
    unsigned layoutFlags = 0;
    int32_t number = -1;                // -1: none
    float numberWidth = 0.0f;
};

SelState* TextSelState(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<SelState*>(*hdr->param) : nullptr;
}

void TextSelRelayout(unsigned frameId) {
    FrameInvalidateLayers(frameId, SEL_CONTENT_TEXT);
    FrameRelayout(frameId);
}

// Deselects a selected control on its own and tells the owner.
void LoseSelection(unsigned frameId, SelState* st) {
    if (!st->selected)
        return;
    st->selected = false;
    FrameInvalidate(frameId);
    FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_DESELECTED, 0, 0);
}

void TextSelBuildContent(const FrameMsgHdr* hdr, SelState* st, const FrameContentRecord* rec) {
    unsigned frameId = hdr->frameId;
    float w = rec->width, h = rec->height;
    if (rec->layerMask & SEL_CONTENT_TEXT) {
        float x = 0.0f;
        if (st->number != -1) {
            wchar_t digits[SEL_NUMBER_CHARS];
            StrPrintf(digits, SEL_NUMBER_CHARS, L"%i", st->number);
            x = st->numberWidth < w ? st->numberWidth : w;
            if (x < 0.0f)
                x = 0.0f;
            FrameRectF rect = {0, 0, x, h};
            FrameSendMessageText(frameId, CTL_TEXTSEL_MSG_DRAW_NUMBER, digits, 0, &rect, 0, (int)st->layoutFlags, 0,
                                 nullptr, nullptr);
        }
        const wchar_t* display = st->text.Display();
        if (display && FrameIsValid(frameId)) {
            FrameRectF rect = {x, 0, w, h};
            FrameSendMessageText(frameId, CTL_TEXTSEL_MSG_DRAW_TEXT, display, 0, &rect, 0, (int)st->layoutFlags, 0,
                                 nullptr, nullptr);
        }
    }
    if (FrameIsValid(frameId))
        FrameSendMessage(frameId, CTL_TEXTSEL_MSG_DRAW_BACKGROUND, reinterpret_cast<uintptr_t>(rec), 0);
}

void TextSelDrawText(unsigned frameId, const FrameTextRecord* text) {
    if (!text || !text->text || !text->rect)
        return;
    uint32_t color = FrameIsEnabled(frameId) ? 0 : SEL_TEXT_DISABLED;
    FrameSetText(frameId, text->text, ~0u, text->rect, (unsigned)text->value1, FRAME_TEXT_STYLE_DEFAULT, text->style,
                 color, nullptr, nullptr, FRAME_TEXT_LAYER);
}

void TextSelDrawBackground(unsigned frameId, const SelState* st, const FrameContentRecord* rec) {
    if (!rec || !(rec->layerMask & SEL_CONTENT_BACKGROUND) || !st->selectable)
        return;
    bool over = FrameIsMouseOver(frameId);
    uint32_t color = st->selected ? (over ? SEL_SELECTED_HOVER : SEL_SELECTED) : (over ? SEL_HOVER : 0);
    if (!color)
        return;
    HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 0);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "Selectable text %u: cannot create the background material", frameId);
        return;
    }
    FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
    FrameSetContentModel(frameId, &rec->clientRect, material, &texSize, &texPos, SEL_LAYER_BACKGROUND, nullptr);
    HandleClose(material);
}

FrameSizeF TextSelMeasure(unsigned frameId, unsigned styles, const SelState* st, float availW, float availH) {
    FrameSizeF size = {0, 0};
    float line = FrameGetFontHeight(frameId);
    if (const wchar_t* display = st->text.Display()) {
        FrameRectF rect = {0, 0, availW, availH};
        FrameMeasureText(frameId, display, st->text.DisplayLength(), &rect, st->layoutFlags, FRAME_TEXT_STYLE_DEFAULT,
                         0, nullptr, &size.w, &size.h);
    } else if (styles & CTL_TEXTSEL_STYLE_SINGLE_LINE) {
        size.h = line < availH ? line : availH;
    }
    if (st->number != -1) {
        size.w += st->numberWidth;
        if (size.w > availW)
            size.w = availW;
        if (size.h < line)
            size.h = line;
        if (size.h > availH)
            size.h = availH;
    }
    return size;
}

bool IsDigit(wchar_t ch) {
    return ch >= L'0' && ch <= L'9';
}

}  // namespace

int CtlTextSelectableProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefProc);
        return 0;
    case FRAME_MSG_CREATE: {
        SelState* st = new SelState;
        *hdr->param = st;
        st->frameId = frameId;
        st->layoutFlags = (hdr->styles & CTL_TEXTSEL_STYLE_SINGLE_LINE) ? (unsigned)FRAME_TEXT_SINGLE_LINE : 0u;
        FrameRegisterMessage(frameId, FRAME_MSG_LANGUAGE);
        const wchar_t* coded = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
        if (coded && st->text.SetCoded(coded))
            FrameDecodeText(frameId, st->text.Coded(), 0);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        if (SelState* st = TextSelState(hdr)) {
            delete st;
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }

    SelState* st = TextSelState(hdr);
    if (!st)
        return FrameDefProc(hdr, param1, param2);

    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT:
        if (param1)
            TextSelBuildContent(hdr, st, reinterpret_cast<const FrameContentRecord*>(param1));
        if (!FrameIsValid(frameId))
            return 0;
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result)
            *query->result = TextSelMeasure(frameId, hdr->styles, st, query->availWidth, query->availHeight);
        break;
    }
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {1.0f, 0.0f, 1.0f, 2.0f};
        return 1;
    case FRAME_MSG_TEXT_STYLE:
        FrameInvalidate(frameId);
        FrameRelayout(frameId);
        break;
    case FRAME_MSG_DECODED_TEXT: {
        const FrameDecodedText* decoded = reinterpret_cast<const FrameDecodedText*>(param1);
        if (decoded && st->text.Arrived(decoded->text)) {
            FrameInvalidate(frameId);
            FrameRelayout(frameId);
            FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_DECODED, decoded->slot, 0);
            if (!FrameIsValid(frameId))
                return 0;
        }
        break;
    }
    case FRAME_MSG_LANGUAGE:
        st->text.DecodeAgain(frameId, param1);
        break;
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (!mouse || mouse->button != 0 || !st->selectable)
            break;
        if (!st->selected) {
            FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_SELECT, 0, 0);
            if (!FrameIsValid(frameId))
                return 0;
        }
        if (!(hdr->styles & CTL_TEXTSEL_STYLE_ACTIVATE_ON_RELEASE)) {
            FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_ACTIVATED, param1, 0);
            if (!FrameIsValid(frameId))
                return 0;
        }
        break;
    }
    case FRAME_MSG_BUTTON_UP: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (mouse && mouse->button == 0 && mouse->over && st->selectable &&
            (hdr->styles & CTL_TEXTSEL_STYLE_ACTIVATE_ON_RELEASE)) {
            FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_ACTIVATED, param1, 0);
            if (!FrameIsValid(frameId))
                return 0;
        }
        break;
    }
    case FRAME_MSG_MOUSE_MOVE:
        if (st->selectable && !st->selected && (hdr->styles & CTL_TEXTSEL_STYLE_HOVER_SELECT)) {
            FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_SELECT, 0, 0);
            if (!FrameIsValid(frameId))
                return 0;
        }
        break;
    case FRAME_MSG_MOUSE_OVER:
        if (st->selectable)
            FrameInvalidate(frameId);
        break;
    case FRAME_MSG_ENABLED:
        if (st->selectable) {
            FrameInvalidateLayers(frameId, SEL_CONTENT_TEXT);
            if (!param1) {
                LoseSelection(frameId, st);
                if (!FrameIsValid(frameId))
                    return 0;
            }
        }
        break;

    case CTL_TEXTSEL_MSG_DESELECT:
        if (!st->selected) {
            AssertFail("m_selected", __FILE__, __LINE__);
            break;
        }
        st->selected = false;
        FrameInvalidate(frameId);
        break;
    case CTL_TEXTSEL_MSG_SELECT:
        if (st->selected) {
            AssertFail("!m_selected", __FILE__, __LINE__);
            break;
        }
        if (!st->selectable) {
            AssertFail("m_selectable", __FILE__, __LINE__);
            break;
        }
        st->selected = true;
        FrameInvalidate(frameId);
        break;
    case CTL_TEXTSEL_MSG_GET_NUMBER: {
        CtlTextSelNumber* out = reinterpret_cast<CtlTextSelNumber*>(param2);
        if (!out) {
            AssertFail("param", __FILE__, __LINE__);
            break;
        }
        *out = {st->number, st->numberWidth};
        break;
    }
    case CTL_TEXTSEL_MSG_GET_SELECTABLE:
    case CTL_TEXTSEL_MSG_GET_SELECTED:
        if (!param2) {
            AssertFail("param", __FILE__, __LINE__);
            break;
        }
        *reinterpret_cast<uint32_t*>(param2) =
            hdr->msgId == CTL_TEXTSEL_MSG_GET_SELECTED ? st->selected : st->selectable;
        break;
    case CTL_TEXTSEL_MSG_GET_TEXT: {
        TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(param2);
        if (!out) {
            AssertFail("unencodedText", __FILE__, __LINE__);
            break;
        }
        const wchar_t* display = st->text.Display();
        if (!out->Set(display ? display : L"", st->text.DisplayLength()))
            out->Truncate(0);
        out->Add(0);
        break;
    }
    case CTL_TEXTSEL_MSG_SET_NUMBER: {
        const CtlTextSelNumber* number = reinterpret_cast<const CtlTextSelNumber*>(param1);
        if (!number) {
            AssertFail("param", __FILE__, __LINE__);
            break;
        }
        if (number->number != st->number || number->width != st->numberWidth) {
            st->number = number->number;
            st->numberWidth = number->width;
            TextSelRelayout(frameId);
        }
        break;
    }
    case CTL_TEXTSEL_MSG_SET_SELECTABLE: {
        bool selectable = param1 != 0;
        if (selectable == st->selectable)
            break;
        st->selectable = selectable;
        FrameInvalidate(frameId);
        if (!selectable) {
            LoseSelection(frameId, st);
            if (!FrameIsValid(frameId))
                return 0;
        }
        break;
    }
    case CTL_TEXTSEL_MSG_SET_CODED_TEXT:
    case CTL_TEXTSEL_MSG_SET_TEXT: {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(param1);
        bool coded = hdr->msgId == CTL_TEXTSEL_MSG_SET_CODED_TEXT;
        if (!text) {
            st->text.Clear();
            TextSelRelayout(frameId);
            break;
        }
        bool same = coded ? st->text.HasCoded() : st->text.IsPlain();
        if (same && StrCmp(text, st->text.Stored()) == 0)
            break;
        if (coded) {
            if (st->text.SetCoded(text))
                FrameDecodeText(frameId, st->text.Coded(), 0);
        } else {
            st->text.SetPlain(text);
            TextSelRelayout(frameId);
        }
        break;
    }
    case CTL_TEXTSEL_MSG_DRAW_TEXT:
    case CTL_TEXTSEL_MSG_DRAW_NUMBER:
        TextSelDrawText(frameId, reinterpret_cast<const FrameTextRecord*>(param1));
        return 1;
    case CTL_TEXTSEL_MSG_DRAW_BACKGROUND:
        TextSelDrawBackground(frameId, st, reinterpret_cast<const FrameContentRecord*>(param1));
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

void CtlTextSelectableGetText(unsigned frameId, TArray<wchar_t>* text) {
    if (!text) {
        AssertFail("unencodedText", __FILE__, __LINE__);
        return;
    }
    text->Truncate(0);
    text->Add(0);
    FrameSendMessage(frameId, CTL_TEXTSEL_MSG_GET_TEXT, 0, reinterpret_cast<uintptr_t>(text));
}

void CtlTextSelectableSetNumber(unsigned frameId, int number, float width) {
    CtlTextSelNumber set = {number, width};
    FrameSendMessage(frameId, CTL_TEXTSEL_MSG_SET_NUMBER, reinterpret_cast<uintptr_t>(&set), 0);
}

// Texts compare character by character; where both hold a digit, the
// numbers of the previous digit pair decide first when they differ, then
// both digit runs are read as decimal numbers (so "item08" and "item8" are
// the same number) and kept, and the comparison goes on after them.  At the
// end of both texts the last numbers read decide.  So "item9" sorts before
// "item10", and "a10b" before "a9c" (the 'b' and 'c' differ before the
// numbers are weighed).
int CtlTextSelectableCompare(const wchar_t* text1, const wchar_t* text2) {
    if (!text1) {
        AssertFail("str1", __FILE__, __LINE__);
        return 0;
    }
    if (!text2) {
        AssertFail("str2", __FILE__, __LINE__);
        return 0;
    }
    unsigned number1 = 0, number2 = 0;
    const wchar_t *a = text1, *b = text2;
    for (;;) {
        if (IsDigit(*a) && IsDigit(*b)) {
            if (number1 != number2)
                return number1 > number2 ? 1 : -1;
            wchar_t *endA = nullptr, *endB = nullptr;
            number1 = StrToUnsignedW(a, &endA, 10);
            number2 = StrToUnsignedW(b, &endB, 10);
            // A digit always starts a number, so both ends move on.
            a = endA && endA > a ? endA : a + 1;
            b = endB && endB > b ? endB : b + 1;
            continue;
        }
        if (*a != *b)
            return (uint16_t)*a > (uint16_t)*b ? 1 : -1;
        if (!*a)
            break;
        ++a;
        ++b;
    }
    return number1 == number2 ? 0 : number1 > number2 ? 1 : -1;
}

bool CtlTextSelectableGreater(unsigned frameId1, unsigned frameId2) {
    TArray<wchar_t> text1(CTL_TEXT_CHUNK), text2(CTL_TEXT_CHUNK);
    CtlTextSelectableGetText(frameId1, &text1);
    CtlTextSelectableGetText(frameId2, &text2);
    return CtlTextSelectableCompare(text1.Ptr(), text2.Ptr()) > 0;
}
