// Button control: click routine, mouse and key tracking, hot keys, the
// label and its decoding, blinking, the plain look and the size query.
//
// The label lives in a CCtlTextStore: a coded label is decoded through the
// frame system (message 54) and again after a language change (message
// 64); a plain label set with message 78 stays.  The hot key follows the
// display text: it is unregistered whenever the label changes and
// registered again once the new display text is known.
//
// A click runs the notification handlers of the parent, which may destroy
// the button: after every notification the frame id is checked before the
// state is touched again.
#include "engine/controls/ctlbtn.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/charclass.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextstore.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grbuild.h"

namespace {

enum : unsigned {
    BTN_CHECKED = 0x1,
    BTN_BLINK = 0x2,        // the label is hidden while set
    BTN_PUSHED = 0x4,

    BTN_TIMER_BLINK = 0,
    BTN_LAYER_ICON = 4,
    // The content masks carry one bit per layer: 1 << BTN_LAYER_ICON is 0x10, so moving the icon
    // to another layer means changing both values together.
    BTN_CONTENT_ICON = 0x10,
    BTN_CONTENT_LABEL = 0x40,
    BTN_LABEL_EFFECTS = 0x2,        // the character after '_' is marked, the '_' not drawn
    BTN_INSET = 4,

    FRAME_MSG_CLICK_REQUEST = 15,   // record {.., 1}; param2 -> handled word

    KEY_ESCAPE_ID = 9,
    KEY_ENTER_ID = 20,
    KEY_SPACE_ID = 21,
    KEY_PAD_ENTER_ID = 105,
    KEY_CODES = 117,

    REG_ALONE = 0,
    REG_PREFERRED = 0x1,
    REG_ALT_PREFERRED = 0x3,
};

const uint32_t COLOR_PRESSED = 0xFF8080FFu;
const uint32_t COLOR_HOVER = 0xFF808080u;
const uint32_t COLOR_NORMAL = 0xFF404040u;
const uint32_t LABEL_HOVER = 0xFFFFFFFFu;
const uint32_t LABEL_NORMAL = 0xFFDCDCDCu;
const uint32_t LABEL_DISABLED = 0xFF808080u;

// Allocated on create, kept in the frame's class data slot and deleted on destroy. A handler
// holding a pointer to it across a notification must not use it again until the frame id has
// proved valid.
struct BtnState {
    unsigned state = 0;
    CCtlTextStore label;
    HFrameImageList imageList = nullptr;    // the button's own reference
    unsigned imageIndex = 0;
    float blinkPeriod = 0.0f;               // 0: not blinking
    unsigned hotKey = 0;                    // registered hot key, 0 for none
};

// Null when the frame has no slot or the slot is empty, as it is after destroy; CtlBtnProc then
// hands the message straight to the base class.
BtnState* State(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<BtnState*>(*hdr->param) : nullptr;
}

// The answer drives three things that must agree: what BuildContent draws, where it starts the
// label, and how much width SizeQuery adds.
bool HasBox(unsigned styles) {
    return (styles & (CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_RADIO)) && !(styles & CTL_BTN_STYLE_NO_BOX);
}

// The key id of the character after the first '_', 0 for none.  Only
// digits and letters that have a key of their own qualify; a-z map to the
// keys of A-Z.
unsigned HotKeyOf(const wchar_t* display) {
    if (!display)
        return 0;
    // Only the first mark counts: "Save _as _b" gives the key of A, and a mark at the very end
    // gives none.
    const wchar_t* mark = wcschr(display, L'_');
    if (!mark || !mark[1])
        return 0;
    unsigned ch = (unsigned)mark[1];
    // Folding comes before the range test because 'u' to 'z' are 117 to 122 and would be refused
    // by it; 'z' becomes 90 and passes.
    if (ch >= 'a' && ch <= 'z')
        ch -= 'a' - 'A';
    if (ch >= KEY_CODES)
        return 0;
    return (ch >= '0' && ch <= '9') || CharIsLetter(ch) ? ch : 0;
}

// Works from the stored key, not from the label, so it still releases the right key after the text
// has changed. Clearing hotKey makes a second call do nothing.
void UnregisterHotKey(unsigned frameId, BtnState* st) {
    if (!st->hotKey)
        return;
    FrameUnregisterKey(frameId, st->hotKey, REG_ALONE);
    FrameUnregisterKey(frameId, st->hotKey, REG_ALT_PREFERRED);
    st->hotKey = 0;
}

// Releases the old key first, so a button never holds more than one hot key. The two registrations
// made here must match the two releases in UnregisterHotKey.
void RegisterHotKey(unsigned frameId, BtnState* st) {
    UnregisterHotKey(frameId, st);
    st->hotKey = HotKeyOf(st->label.Display());
    if (!st->hotKey)
        return;
    FrameRegisterKey(frameId, st->hotKey, REG_ALONE);
    FrameRegisterKey(frameId, st->hotKey, REG_ALT_PREFERRED);
}

// Whether a key press is one the button answers: its hot key, Escape for a
// cancel button, and Enter, Space and keypad Enter (which reach it through
// its style's registrations or while it has the focus).  Other keys reach
// a focused button too and pass on: Tab above all, which moves the focus.
bool ClicksOn(const BtnState* st, unsigned styles, unsigned key) {
    // hotKey is 0 when there is none, so the test of key itself keeps key id 0 from matching a
    // button without a hot key.
    if (key == st->hotKey && key)
        return true;
    if (key == KEY_ESCAPE_ID)
        return (styles & CTL_BTN_STYLE_CANCEL) != 0;
    return key == KEY_ENTER_ID || key == KEY_SPACE_ID || key == KEY_PAD_ENTER_ID;
}

// Goes by message because the sibling's state is in its own slot. The set message raises no
// notification, so the parent hears only of the button that was clicked. Buttons of other styles
// within the group are left as they are.
void Uncheck(unsigned frameId) {
    if (FrameTestStyles(frameId, CTL_BTN_STYLE_RADIO))
        FrameSendMessage(frameId, CTL_BTN_MSG_SET_CHECKED, 0, 0);
}

// Unchecks the other radio buttons of the group: backwards up to the
// group's first button, forwards up to the next group's first.
void UncheckGroup(unsigned frameId) {
    // With siblings A (group), B, C, D (group) and a click on C, the backward loop unchecks B and
    // A and stops at A's group style; the forward loop stops at D. If the clicked button itself
    // has the group style, the backward loop does not run. A sibling that is not a button also
    // ends the group.
    unsigned parent = FrameGetParentId(frameId);
    for (unsigned cur = frameId; !FrameTestStyles(cur, CTL_BTN_STYLE_GROUP);) {
        unsigned prev = FrameGetRelation(parent, FRAME_REL_CHILD_PREV, cur);
        if (!prev || !FrameHasClass(prev, CtlBtnProc))
            break;
        Uncheck(prev);
        cur = prev;
    }
    for (unsigned cur = frameId;;) {
        unsigned next = FrameGetRelation(parent, FRAME_REL_CHILD_NEXT, cur);
        if (!next || !FrameHasClass(next, CtlBtnProc) || FrameTestStyles(next, CTL_BTN_STYLE_GROUP))
            break;
        Uncheck(next);
        cur = next;
    }
}

// The one path for keys, mouse and click messages. The state changes before the parent is
// notified, so a handler that asks for it reads the new value. On return the button may be gone
// and st dangling, so callers test the frame id before going on.
void Click(unsigned frameId, BtnState* st) {
    if (!FrameIsEnabled(frameId))
        return;
    unsigned styles = FrameTestStyles(frameId, 0xFFFFFFFFu);
    if (styles & CTL_BTN_STYLE_CHECK) {
        bool was = (st->state & BTN_CHECKED) != 0;
        st->state ^= BTN_CHECKED;
        FrameInvalidate(frameId);
        FrameNotify(frameId, was ? CTL_BTN_NOTIFY_UNCHECKED : CTL_BTN_NOTIFY_CHECKED, 0, 0);
    } else if (styles & CTL_BTN_STYLE_RADIO) {
        // Clicking a radio button that is already checked raises no CHECKED notification, but
        // CLICKED still follows. While a CHECKED handler runs, the group's other buttons have not
        // been unchecked yet; by the time of CLICKED they have.
        if (!(st->state & BTN_CHECKED)) {
            st->state |= BTN_CHECKED;
            FrameInvalidate(frameId);
            FrameNotify(frameId, CTL_BTN_NOTIFY_CHECKED, 0, 0);
        }
        if (FrameIsValid(frameId))
            UncheckGroup(frameId);
    }
    if (FrameIsValid(frameId))
        FrameNotify(frameId, CTL_BTN_NOTIFY_CLICKED, 0, 0);
}

void SetPushed(unsigned frameId, BtnState* st, bool pushed) {
    // Mouse moves call this repeatedly during a drag, so an unchanged state must not cause a
    // redraw. Past this test the bit is known to differ, which is why a flip is enough.
    if (((st->state & BTN_PUSHED) != 0) == pushed)
        return;
    st->state ^= BTN_PUSHED;
    FrameInvalidate(frameId);
}

// Registration only brings these keys to the button; ClicksOn decides whether they click it.
// Called at creation, with the styles the frame has then.
void RegisterStyleKeys(unsigned frameId, unsigned styles) {
    if (styles & CTL_BTN_STYLE_CANCEL)
        FrameRegisterKey(frameId, KEY_ESCAPE_ID, REG_PREFERRED);
    if (styles & CTL_BTN_STYLE_DEFAULT) {
        FrameRegisterKey(frameId, KEY_ENTER_ID, REG_PREFERRED);
        FrameRegisterKey(frameId, KEY_PAD_ENTER_ID, REG_PREFERRED);
        FrameRegisterKey(frameId, KEY_SPACE_ID, REG_ALONE);
    }
    if (styles & CTL_BTN_STYLE_ENTER) {
        FrameRegisterKey(frameId, KEY_ENTER_ID, REG_ALONE);
        FrameRegisterKey(frameId, KEY_PAD_ENTER_ID, REG_ALONE);
        FrameRegisterKey(frameId, KEY_SPACE_ID, REG_ALONE);
    }
}

void SetBlink(unsigned frameId, BtnState* st, const float* seconds) {
    float period = seconds ? *seconds : 0.0f;
    // Written as a negated comparison so that NaN lands here too. A null pointer or 0 is the
    // ordinary way to stop; negative, infinite and NaN periods also stop the blinking, but with a
    // warning.
    if (!(period > 0.0f) || !isfinite(period)) {
        // Stopping leaves the label shown, whatever phase it was in.
        if (seconds && period != 0.0f)
            LogMsg(LOG_SEVERITY_WARNING, "Button %u: blink period %g refused", frameId, (double)period);
        if (st->blinkPeriod != 0.0f)
            FrameKillTimer(frameId, BTN_TIMER_BLINK);
        st->blinkPeriod = 0.0f;
        st->state &= ~BTN_BLINK;
    } else {
        // Starting hides the label at once: with a period of 0.5 it is hidden first, shown after
        // one period and hidden again after two. A new period for a button already blinking keeps
        // the current phase.
        if (st->blinkPeriod == 0.0f)
            st->state ^= BTN_BLINK;
        st->blinkPeriod = period;
        FrameSetTimer(frameId, BTN_TIMER_BLINK, period);
    }
    FrameInvalidateLayers(frameId, BTN_CONTENT_LABEL);
}

// Asks the button's own frame, so a class built on this one can supply the sizes; CtlBtnProc has
// no answer of its own. Without an answer the zeros stand, the box is empty and is not drawn. The
// message can run foreign handlers, hence the validity test after each call.
CtlBtnBoxMetrics BoxMetrics(unsigned frameId) {
    CtlBtnBoxMetrics box = {0.0f, 0.0f, 0.0f};
    FrameSendMessage(frameId, CTL_BTN_MSG_BOX_METRICS, 0, reinterpret_cast<uintptr_t>(&box));
    return box;
}

void DrawBackground(const FrameMsgHdr* hdr, const FrameElementRecord* element) {
    unsigned frameId = hdr->frameId;
    bool lit = CtlGetValue72(frameId) || CtlGetValue73(frameId);
    uint32_t color = lit ? COLOR_PRESSED : FrameIsMouseOver(frameId) ? COLOR_HOVER : COLOR_NORMAL;
    // One unit is taken off each side, so an element two units wide or high, or smaller, has
    // nothing left to fill and is skipped.
    FrameRectF rect = {element->rect.x0 + 1, element->rect.y0 + 1, element->rect.x1 - 1, element->rect.y1 - 1};
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1)
        return;
    HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 0);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "Button %u: cannot create the background material", frameId);
        return;
    }
    FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
    FrameSetContentModel(frameId, &rect, material, &texSize, &texPos, element->layer,
                         reinterpret_cast<HGrModel*>(element->model));
    // Releases the reference obtained from the create call; a new exit added after the creation
    // has to do the same.
    HandleClose(material);
}

// Puts the icon or box at the left edge, centred vertically, and the label to its right. The icon
// rectangle is worked out even when only the label layer is rebuilt, as on each blink, because the
// label starts from its width.
void BuildContent(const FrameMsgHdr* hdr, BtnState* st, const FrameContentRecord* rec) {
    unsigned frameId = hdr->frameId;
    bool box = HasBox(hdr->styles);
    CtlBtnBoxMetrics metrics = BoxMetrics(frameId);
    if (!FrameIsValid(frameId))
        return;
    float w = rec->width, h = rec->height;
    FrameRectF icon = {0, 0, 0, 0};
    // An image list takes the place of the box. With a height of 20 and an image 16 high, y0 is 10
    // - 8 = 2 and the image covers 2 to 18.
    if (st->imageList) {
        FrameSizeF dims = FrameImageListGetImageDims(st->imageList);
        float y0 = h * 0.5f - dims.h * 0.5f;
        icon = {0, y0, dims.w, y0 + dims.h};
    } else if (box) {
        float y0 = h * 0.5f - metrics.boxHeight * 0.5f;
        icon = {0, y0, metrics.boxWidth, y0 + metrics.boxHeight};
    }
    if ((rec->layerMask & BTN_CONTENT_ICON) && icon.x1 > icon.x0 && icon.y1 > icon.y0) {
        if (st->imageList)
            FrameAddContentModel(frameId, &icon, st->imageList, st->imageIndex, BTN_LAYER_ICON, nullptr);
        else
            FrameDrawElement(frameId, CTL_BTN_ELEMENT_BOX, 0, &icon, BTN_LAYER_ICON, nullptr);
    }
    const wchar_t* display = st->label.Display();
    if ((rec->layerMask & BTN_CONTENT_LABEL) && display && FrameIsValid(frameId)) {
        // A box 16 wide with a gap of 4 starts the label at 20. In a frame only 15 wide the start
        // is held at 15, giving an empty rectangle instead of an inverted one.
        float x0 = icon.x1 - icon.x0 + (box ? metrics.gap : 0.0f);
        FrameRectF rect = {x0 < w ? x0 : w, 0, w, h};
        unsigned flags = box ? FRAME_TEXT_VCENTER : FRAME_TEXT_VCENTER | FRAME_TEXT_CENTER;
        // Sent as a message, not drawn directly, so that a derived class can replace the drawing.
        // The blink phase travels along as value2, and DrawLabel draws nothing while its low bit
        // is set.
        FrameSendMessageText(frameId, CTL_BTN_MSG_DRAW_LABEL, display, BTN_LABEL_EFFECTS, &rect, 0, (int)flags,
                             (st->state & BTN_BLINK) ? 1 : 0, nullptr, nullptr);
    }
}

void DrawLabel(unsigned frameId, const FrameTextRecord* text) {
    if (!text || !text->text || !text->rect || (text->value2 & 1))
        return;
    uint32_t color = !FrameIsEnabled(frameId) ? LABEL_DISABLED : FrameIsMouseOver(frameId) ? LABEL_HOVER : LABEL_NORMAL;
    FrameSetText(frameId, text->text, ~0u, text->rect, (unsigned)text->value1, FRAME_TEXT_STYLE_DEFAULT, text->style,
                 color, nullptr, nullptr, FRAME_TEXT_LAYER);
}

void SizeQuery(const FrameMsgHdr* hdr, BtnState* st, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    unsigned frameId = hdr->frameId;
    bool box = HasBox(hdr->styles);
    CtlBtnBoxMetrics metrics = BoxMetrics(frameId);
    if (!FrameIsValid(frameId))
        return;
    FrameSizeF size = {0, 0};
    const wchar_t* display = st->label.Display();
    if (!display) {
        if (st->imageList) {
            size = FrameImageListGetImageDims(st->imageList);
        } else {
            // With neither text nor image the button asks for a square one text line high, so it
            // does not collapse to nothing.
            float line = FrameGetFontHeight(frameId);
            size = {line, line};
        }
    } else {
        float offset = box ? metrics.boxWidth + metrics.gap : 0.0f;
        FrameRectF rect = {offset, 0, query->availWidth, query->availHeight};
        FrameMeasureText(frameId, display, ~0u, &rect, box ? 0u : (unsigned)FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT,
                         BTN_LABEL_EFFECTS, nullptr, &size.w, &size.h);
    }
    // Factors of the height, picked by the style bits from bit 20 up: a label 16 high with index 2
    // is at least 16 * 4.5 = 72 wide. The mask must not yield more than 3, or the index leaves the
    // table.
    static const float s_minWidth[4] = {1.0f, 3.0f, 4.5f, 6.0f};
    float minimum = size.h * s_minWidth[(hdr->styles & CTL_BTN_STYLE_MIN_WIDTH_MASK) >> 20];
    if (size.w < minimum)
        size.w = minimum;
    // Added after the minimum, which therefore covers the label alone: 72 with a box of 16 and a
    // gap of 4 becomes 92. A box taller than the text raises the height without widening the
    // button.
    if (box) {
        size.w += metrics.boxWidth + metrics.gap;
        if (size.h < metrics.boxHeight)
            size.h = metrics.boxHeight;
    }
    *query->result = size;
}

// Only asks for the decoding. The display text comes back with FRAME_MSG_DECODED_TEXT, and the hot
// key is registered there; until then the button has none.
void SetCodedLabel(unsigned frameId, BtnState* st, const wchar_t* codedText) {
    UnregisterHotKey(frameId, st);
    if (st->label.SetCoded(codedText))
        FrameDecodeText(frameId, st->label.Coded(), 0);
}

}  // namespace

int CtlBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    // Messages that create, destroy or do not need the state are dealt with first; the second
    // switch can then rely on st. A case there that breaks goes on to the base class, while one
    // that returns keeps the message from it.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefProc);
        return 0;
    case FRAME_MSG_CREATE: {
        BtnState* st = new BtnState;
        *hdr->param = st;
        // The create parameter points to the text pointer, not to the text; either may be null,
        // which leaves the button without a label. The slot is already filled here, so messages
        // arriving during the calls below find the state.
        const wchar_t* coded = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
        FrameRegisterMessage(frameId, FRAME_MSG_LANGUAGE);
        RegisterStyleKeys(frameId, hdr->styles);
        if (coded)
            SetCodedLabel(frameId, st, coded);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        if (BtnState* st = State(hdr)) {
            // BtnState holds a plain handle and has no destructor to release it, so the reference
            // must be closed before the delete.
            if (st->imageList)
                HandleClose(st->imageList);
            delete st;
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }

    BtnState* st = State(hdr);
    if (!st)
        return FrameDefProc(hdr, param1, param2);

    switch (hdr->msgId) {
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (element && element->element == CTL_BTN_ELEMENT_BACKGROUND) {
            DrawBackground(hdr, element);
            return 1;
        }
        break;
    }
    case FRAME_MSG_CONTENT:
        if (param1)
            BuildContent(hdr, st, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_ENABLED:
    case FRAME_MSG_KEY_FOCUS:
    case FRAME_MSG_MOUSE_OVER:
    case FRAME_MSG_SHOWN:
        FrameInvalidate(frameId);
        break;
    case FRAME_MSG_CLICK_REQUEST: {
        const unsigned* request = reinterpret_cast<const unsigned*>(param1);
        if (request && request[1] == 1) {
            Click(frameId, st);
            // The handled word belongs to the sender, so it can be written even if the click
            // destroyed the button.
            if (param2)
                *reinterpret_cast<unsigned*>(param2) = 1;
            if (!FrameIsValid(frameId))
                return 1;
        }
        break;
    }
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {BTN_INSET, BTN_INSET, BTN_INSET, BTN_INSET};
        return 1;
    case FRAME_MSG_KEY_DOWN: {
        const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
        // Holding a key down clicks once, since repeats are not answered. Keys that do not click
        // fall through to CtlDefProc, which handles Tab.
        if (key && !key->repeat && ClicksOn(st, hdr->styles, key->key)) {
            Click(frameId, st);
            return 1;
        }
        break;
    }
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        // After this the message still goes on to CtlDefProc, which gives a tab-stop button the
        // focus.
        if (mouse && mouse->button == 0 && FrameIsEnabled(frameId) && !(st->state & BTN_PUSHED)) {
            SetPushed(frameId, st, true);
            if (hdr->styles & CTL_BTN_STYLE_CLICK_ON_PRESS) {
                Click(frameId, st);
                if (!FrameIsValid(frameId))
                    return 0;
            }
        }
        break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (mouse && (mouse->buttonState & 1)) {
            bool inside = mouse->over != 0;
            // Dragging off the button releases it visually and dragging back presses it again.
            // Leaving is honoured even when disabled, so a button disabled in mid-press does not
            // stay pushed.
            if (!inside || FrameIsEnabled(frameId))
                SetPushed(frameId, st, inside);
        }
        break;
    }
    case FRAME_MSG_BUTTON_UP: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (mouse && mouse->button == 0 && (st->state & BTN_PUSHED)) {
            // Cleared before the click, so handlers of the notification no longer see the button
            // as pushed. Releasing outside ends the press without a click, and a click-on-press
            // button has had its click already.
            SetPushed(frameId, st, false);
            if (mouse->over && !(hdr->styles & CTL_BTN_STYLE_CLICK_ON_PRESS)) {
                Click(frameId, st);
                if (!FrameIsValid(frameId))
                    return 0;
            }
        }
        break;
    }
    case FRAME_MSG_SIZE_QUERY:
        SizeQuery(hdr, st, reinterpret_cast<const FrameSizeQuery*>(param1));
        break;
    case FRAME_MSG_TEXT_STYLE:
        FrameInvalidateLayers(frameId, BTN_CONTENT_ICON | BTN_CONTENT_LABEL);
        FrameRelayout(frameId);
        break;
    case FRAME_MSG_DECODED_TEXT: {
        const FrameDecodedText* decoded = reinterpret_cast<const FrameDecodedText*>(param1);
        if (decoded && st->label.Arrived(decoded->text)) {
            FrameInvalidateLayers(frameId, BTN_CONTENT_LABEL);
            FrameRelayout(frameId);
            RegisterHotKey(frameId, st);
        }
        break;
    }
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        // The period test drops a timer message that comes after blinking has stopped, which would
        // otherwise hide the label and set the timer again.
        if (timer && timer->code == BTN_TIMER_BLINK && st->blinkPeriod > 0.0f) {
            st->state ^= BTN_BLINK;
            FrameSetTimer(frameId, BTN_TIMER_BLINK, st->blinkPeriod);
            FrameInvalidateLayers(frameId, BTN_CONTENT_LABEL);
        }
        break;
    }
    case FRAME_MSG_LANGUAGE:
        // The new language may mark another letter, so the old hot key goes before the text is
        // requested again. A plain label is untouched and keeps its key.
        if (st->label.HasCoded()) {
            UnregisterHotKey(frameId, st);
            if (const wchar_t* coded = st->label.Recode())
                FrameDecodeText(frameId, coded, 0);
        }
        break;

    case CTL_BTN_MSG_CLICK:
        // Ignored while the mouse holds the button down, so that press is not joined by a second
        // click.
        if (!(st->state & BTN_PUSHED)) {
            Click(frameId, st);
            if (!FrameIsValid(frameId))
                return 0;
        }
        break;
    case CTL_BTN_MSG_SET_CHECKED:
        // Any non-zero param1 means checked. Unlike a click, this neither notifies the parent nor
        // unchecks the rest of the group.
        if (((st->state & BTN_CHECKED) != 0) != (param1 != 0)) {
            st->state ^= BTN_CHECKED;
            FrameInvalidate(frameId);
        }
        break;
    case CTL_BTN_MSG_GET_CHECKED:
    case CTL_BTN_MSG_GET_PUSHED: {
        bool checked = hdr->msgId == CTL_BTN_MSG_GET_CHECKED;
        if (!param2) {
            AssertFail(checked ? "checked" : "pushed", __FILE__, __LINE__);
            break;
        }
        *reinterpret_cast<uint32_t*>(param2) = (st->state & (checked ? BTN_CHECKED : BTN_PUSHED)) ? 1 : 0;
        break;
    }
    case CTL_BTN_MSG_SET_IMAGE_INDEX:
        st->imageIndex = (unsigned)param1;
        // Redraws without a new layout: the size query uses the list's dimensions, which do not
        // depend on the index.
        FrameInvalidateLayers(frameId, BTN_CONTENT_ICON);
        break;
    case CTL_BTN_MSG_SET_IMAGE_LIST: {
        HFrameImageList list = reinterpret_cast<HFrameImageList>(param1);
        HFrameImageList old = st->imageList;
        // The new reference is taken before the old one is closed, so setting the list the button
        // already holds cannot free it in between. Null removes the image.
        st->imageList = list ? static_cast<HFrameImageList>(HandleDuplicate(list)) : nullptr;
        if (old)
            HandleClose(old);
        FrameInvalidateLayers(frameId, BTN_CONTENT_ICON);
        FrameRelayout(frameId);
        break;
    }
    case CTL_BTN_MSG_SET_CODED_TEXT:
        if (!param1) {
            AssertFail("codedText", __FILE__, __LINE__);
            break;
        }
        SetCodedLabel(frameId, st, reinterpret_cast<const wchar_t*>(param1));
        break;
    case CTL_BTN_MSG_BLINK:
        SetBlink(frameId, st, reinterpret_cast<const float*>(param1));
        break;
    case CTL_BTN_MSG_SET_TEXT:
        if (!param1) {
            AssertFail("text", __FILE__, __LINE__);
            break;
        }
        UnregisterHotKey(frameId, st);
        st->label.SetPlain(reinterpret_cast<const wchar_t*>(param1));
        FrameInvalidateLayers(frameId, BTN_CONTENT_LABEL);
        FrameRelayout(frameId);
        // A plain label is its own display text, so the hot key can be registered at once instead
        // of waiting for a decoding.
        RegisterHotKey(frameId, st);
        break;
    case CTL_BTN_MSG_DRAW_LABEL:
        DrawLabel(frameId, reinterpret_cast<const FrameTextRecord*>(param1));
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Refuses a null id or text before anything is sent; the message handler repeats the text check
// for those who send the message directly.
void CtlBtnSetCodedText(unsigned frameId, const wchar_t* codedText) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (!codedText) {
        AssertFail("codedText", __FILE__, __LINE__);
        return;
    }
    FrameSendMessage(frameId, CTL_BTN_MSG_SET_CODED_TEXT, reinterpret_cast<uintptr_t>(codedText), 0);
}

void CtlBtnSetText(unsigned frameId, const wchar_t* text) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    FrameSendMessage(frameId, CTL_BTN_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(text), 0);
}
