// Edit control.
//
// The text is kept with room for its terminator counted: the count is the
// length plus one and never exceeds m_maxCharCount, so a capacity of 1
// allows no character at all.  Every change of the text ends in one
// re-filter: each character is judged again with its neighbours (unless
// only the styles that can change a kept character are asked for and none
// of them is set), then the text is cut to the capacity.  A composition in
// progress is never filtered, and its selected part does not count against
// the capacity.
//
// The display text is what measuring, drawing, hit tests and copying work
// on: the placeholder while the edit is empty and not composing, asterisks
// for a password, else the text.
//
// The text's storage is wiped whenever it is given back (growth, a new text,
// the edit's end): a password typed into a masked edit leaves no copy in
// freed memory.
//
// Notifications can destroy the edit; every handler that raises one checks
// FrameIsValid before it touches the state again.
#include "engine/controls/ctledit.h"

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/array.h"
#include "base/rtl/charclass.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlime.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/event/event.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdev.h"

namespace {

// Codes compared with the key field of a key record. The letter codes equal the ASCII capitals
// (KEY_A is 65), and MultiKey also tests 26, 27, 28 and 31 as plain numbers for Page Down, Page
// Up, Down and Up.
enum : unsigned {
    KEY_CAPS_LOCK = 5,
    KEY_ESCAPE = 9,
    KEY_BACKSPACE = 18,
    KEY_DELETE = 19,
    KEY_ENTER = 20,
    KEY_TAB = 22,
    KEY_END = 23,
    KEY_HOME = 24,
    EDIT_KEY_LEFT = 29,
    EDIT_KEY_RIGHT = 30,
    KEY_A = 65,
    KEY_C = 67,
    KEY_V = 86,
    KEY_X = 88,
    KEY_PAD_ENTER = 105,
};

// Command numbers passed as the second argument of GrDeviceImeCommand.
enum : unsigned {
    IME_DISABLE = 0,
    IME_ENABLE = 1,
    IME_CLOSE_CANDIDATES = 2,
    IME_CANCEL = 5,
    IME_COMPLETE = 6,
};

// LAYER_SELECTION_BLINK and LAYER_CARET share 7 on purpose of use: Content draws the selection
// there only when it has turned the caret off, so the two never meet in one draw.
enum : unsigned {
    LAYER_MARKS = 4,
    LAYER_SELECTION_BLINK = 7,
    LAYER_SELECTION = 8,
    LAYER_CARET = 7,
    LAYER_INDICATOR = 9,
    CHILD_STYLE = 0x120,
    MAX_CHARS_DEFAULT = 0xFFFF,
};

const float CAPS_FADE_SECONDS = 0.15f;
const float CAPS_WIDTH_LIMIT = 200.0f;
// The single-line text scrolls in steps of this width, not by one character at a time; see the
// offset arithmetic in Content.
const float OFFSET_STEP = 80.0f;

// One part of a composition: it covers the characters from first up to but not including term. The
// kind selects the element it is drawn as and, for kinds 1 and 3, the span Content keeps in view.
struct Clause {
    uint32_t first, term, kind;
};

// Half-open range of character indices: min is the first character, max is one past the last. "ab"
// at the start of a text is {0, 2}.
struct CharRange {
    uint32_t min, max;
};

// Multi-line model: ranges of characters worked out by every draw.
struct MultiLine {
    // The view is remembered as characters, not as a line number. The next draw looks up the line
    // that holds min, so the same text stays on top after the lines have been broken anew.
    CharRange m_displayedChars = {0, 0};
    // Where each scroll step would lead, worked out in advance by MultiContent. Keys, wheel and
    // scroll bar only copy one of these, so they work from the state of the last draw.
    CharRange lineUp = {0, 0}, lineDown = {0, 0}, pageUp = {0, 0}, pageDown = {0, 0}, caretView = {0, 0};
    CharRange caretLine = {0, 0}, lineBefore = {0, 0}, lineAfter = {0, 0};
    // First line asked for by the scroll bar, or -1 for none. It waits here because lines exist
    // only during a draw, which uses it once and resets it.
    int pendingFirst = -1;
    // Horizontal place, from the area's left edge, that Up and Down aim for. It survives passing
    // through short lines because those two keys never change it.
    float column = 0;
    // Asks the next draw to take the column from the caret, whose x is not known until the lines
    // are laid out.
    bool storeColumn = false;
    // Text area of the last draw. Hit tests must break lines at this same width or they would find
    // other characters than those on the screen.
    FrameRectF area = {0, 0, 0, 0};
};

// Storage of the text: wiped before it is freed.
template <class T>
struct WipingAllocator {
    using value_type = T;
    // The default and converting constructors, with the comparisons below, make a stateless
    // allocator: any instance may free what another allocated, so strings can hand storage to each
    // other.
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) {}
    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    // Every block the string gives back passes through here, including the old block when a
    // growing text moves to a larger one, so the characters are overwritten before the memory is
    // released.
    void deallocate(T* p, size_t n) {
        Wipe(p, n);
        std::allocator<T>().deallocate(p, n);
    }
    static void Wipe(T* p, size_t n) {
        // Writing through a volatile pointer keeps the compiler from dropping the loop as stores
        // to memory that is about to be freed.
        volatile T* v = p;
        for (size_t i = 0; i < n; ++i)
            v[i] = 0;
    }
    template <class U>
    bool operator==(const WipingAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const WipingAllocator<U>&) const { return false; }
};
typedef std::basic_string<wchar_t, std::char_traits<wchar_t>, WipingAllocator<wchar_t>> EditEditText;

// Wipes a text's whole capacity (the in-place buffer of a short one too).
void WipeText(EditEditText* text) {
    // The allocator never sees a short text held inside the string object itself, so it cannot
    // wipe one. Growing to the capacity makes every character cell addressable without a
    // reallocation, and the loop then clears them all.
    text->resize(text->capacity());
    WipingAllocator<wchar_t>::Wipe(&(*text)[0], text->size());
    text->clear();
}

// State of one edit, allocated on FRAME_MSG_CREATE, kept through the frame's param slot and
// deleted on FRAME_MSG_DESTROY. Both cursor and term are positions between characters, from 0 to
// the text's length.
struct EditState {
    unsigned m_frameId = 0;
    // The moving end of the selection, and the place where characters go in.
    uint32_t cursor = 0;
    // The fixed end of the selection. Equal to cursor when nothing is selected; it may lie on
    // either side, so users of the pair must sort it first.
    uint32_t term = 0;
    std::vector<Clause> clauses;
    bool composing = false;
    // Set while this edit has the input method enabled, from gaining the focus until ReleaseIme.
    // It differs from imeOpen, which follows the state the input method reports.
    bool imeActive = false;
    bool cursorAsSelection = false;
    bool imeOpen = false;
    uint32_t imeMode = 0;
    // Caret position of the last draw, in frame units, from which PlaceImeWindows places the
    // reading and candidate windows.
    float imeCaretX = 0, imeCaretY = 0;
    // The x of the single-line text's origin. It turns negative as the text scrolls left, and
    // PointToCursor subtracts it to get from a mouse position to the text.
    float offset = 0;
    uint32_t m_maxCharCount = MAX_CHARS_DEFAULT;
    bool readOnly = false;
    EditEditText m_text;                // without its terminator: count = size + 1
    bool hasPlaceholder = false;
    // The coded form is kept beside the decoded one so that it can be decoded again when the
    // language changes.
    std::wstring placeholderCoded;
    std::wstring placeholderDisplay;
    bool placeholderDecoded = false;
    // One value per character of the display text, 0 for no mark. It may be shorter or longer than
    // the text; drawing stops at the shorter of the two.
    std::vector<uint32_t> marks;
    float pressX = 0, pressY = 0;
    float width = 0, height = 0;    // content area of the last layout
    bool multiLine = false;
    MultiLine ml;
};

// Frame id of the edit that holds the focus, 0 for none. Input-method calls compare against it, so
// that an edit without the focus does not send its text or caret.
unsigned s_focusEdit;

// Null before the state has been created and after it has been destroyed, which CtlEditProc
// answers with the default procedure.
EditState* EditStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<EditState*>(*hdr->param) : nullptr;
}

bool IsBlank(unsigned c) {
    return (c >= 9 && c <= 13) || c == 32;
}

uint32_t Count(const EditState* s) {
    return (uint32_t)s->m_text.size() + 1;
}

uint32_t Length(const EditState* s) {
    return (uint32_t)s->m_text.size();
}

unsigned Styles(const EditState* s) {
    return FrameTestStyles(s->m_frameId, 0xFFFFFFFFu);
}

// A placeholder that is still being decoded does not count as shown, so until then the edit
// behaves as a plain empty one.
bool PlaceholderShows(const EditState* s) {
    return s->m_text.empty() && !s->composing && s->hasPlaceholder && s->placeholderDecoded;
}

std::wstring DisplayText(const EditState* s) {
    // The order matters: an empty password edit shows its placeholder in readable form, and only
    // typed text is replaced by asterisks, one for each character, so indices stay the same in
    // both texts.
    if (PlaceholderShows(s))
        return s->placeholderDisplay;
    if (Styles(s) & CTL_EDIT_STYLE_PASSWORD)
        return std::wstring(s->m_text.size(), L'*');
    return std::wstring(s->m_text.begin(), s->m_text.end());
}

bool ImeFocus(const EditState* s) {
    return s_focusEdit == s->m_frameId && (Styles(s) & CTL_EDIT_STYLE_ENABLE_IME);
}

// Asks for a new drawing and a new layout together, since the size answered to
// FRAME_MSG_SIZE_QUERY depends on the text.
void Redraw(const EditState* s) {
    FrameInvalidate(s->m_frameId);
    FrameRelayout(s->m_frameId);
}

// Judges c between its neighbours; -1 when refused, else the character kept.
int Filter(unsigned styles, unsigned c, unsigned left, unsigned right) {
    bool multiLine = (styles & CTL_EDIT_STYLE_MULTILINE) != 0;
    // Control characters count as blanks, so a tab, or a line feed in a single-line edit, becomes
    // a space. The tests below then treat it like any typed space.
    if ((c < 32 || c == 127) && !(c == 10 && multiLine))
        c = 32;
    // CTL_EDIT_STYLE_CAPITALIZE serves as the mask of the case styles too, so the masked value is
    // compared as a whole and not bit by bit.
    unsigned caseBits = styles & CTL_EDIT_STYLE_CAPITALIZE;
    if (caseBits == CTL_EDIT_STYLE_LOWERCASE) {
        if (c >= 'A' && c <= 'Z')
            c += 32;
    } else if (caseBits == CTL_EDIT_STYLE_UPPERCASE) {
        if (c >= 'a' && c <= 'z')
            c -= 32;
    } else if (caseBits == CTL_EDIT_STYLE_CAPITALIZE) {
        // A letter is a capital at the start of the text or after a blank, and small elsewhere:
        // "hELLO wORLD" becomes "Hello World". Only A to Z and a to z are changed.
        if (left == 0 || IsBlank(left)) {
            if (c >= 'a' && c <= 'z')
                c -= 32;
        } else if (c >= 'A' && c <= 'Z') {
            c += 32;
        }
    }
    const unsigned judged = CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NO_NEWLINE | CTL_EDIT_STYLE_NO_WHITESPACE |
                            CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_NUMERIC;
    if (!(styles & judged))
        return (int)c;
    if ((styles & CTL_EDIT_STYLE_NO_NEWLINE) && c == 10)
        return -1;
    if ((styles & CTL_EDIT_STYLE_NO_WHITESPACE) && IsBlank(c))
        return -1;
    if ((styles & CTL_EDIT_STYLE_MULTIWORD) && IsBlank(c)) {
        // No blank may start the text or stand beside another. In "a  b" the first blank is
        // refused because a blank follows it; the second sees 'a' kept on its left and 'b' on its
        // right and stays, giving "a b". A blank at the very end passes, as right is 0 there.
        if (left == 0 || IsBlank(left) || IsBlank(right))
            return -1;
        // Returning here lets a single blank through although it is neither letter nor digit. A
        // line feed accepted by this rule becomes a space.
        return 32;
    }
    // With both ALPHA and NUMERIC set, passing either test is enough; a character that passes none
    // falls through to the refusal at the end.
    if (!(styles & (CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC)))
        return (int)c;
    if ((styles & CTL_EDIT_STYLE_NUMERIC) && c >= '0' && c <= '9')
        return (int)c;
    if ((styles & CTL_EDIT_STYLE_ALPHA) && CharIsLetter(c))
        return (int)c;
    return -1;
}

void SendImeCaret(const EditState* s) {
    if (ImeFocus(s))
        OsInputSetImeCaret(s->cursor, s->cursor, s->term);
}

// Filters the whole text again and cuts it to the capacity.
void Refilter(EditState* s, bool stylesOnly, bool report) {
    // With stylesOnly the caller vouches that every character has been judged already, so the pass
    // runs only for styles under which a kept character can still change because its neighbours
    // did. The report flag passes the text to the input method even when nothing was re-judged or
    // cut.
    unsigned styles = Styles(s);
    bool ran = false, cut = false;
    const unsigned changing = CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE | CTL_EDIT_STYLE_MULTIWORD;
    if (!(stylesOnly && !(styles & changing)) && !s->composing) {
        ran = true;
        EditEditText source = s->m_text, kept;
        uint32_t cursor = s->cursor, term = s->term;
        for (size_t i = 0; i < source.size(); ++i) {
            // The left neighbour is the last character kept, not the last one read. Otherwise a
            // refused character would still influence the one after it.
            unsigned left = kept.empty() ? 0 : kept.back();
            unsigned right = i + 1 < source.size() ? source[i + 1] : 0;
            int c = Filter(styles, source[i], left, right);
            if (c < 0) {
                uint32_t at = (uint32_t)kept.size();
                // Each end of the selection moves left by one for every refused character before
                // it. With letters only, "ab1cd" and the cursor at 4, the '1' at index 2 is
                // dropped and the cursor becomes 3; an end at 1 stays. The tests use the old
                // positions, the changes go to the copies.
                if (s->cursor > i && cursor > at)
                    --cursor;
                if (s->term > i && term > at)
                    --term;
                continue;
            }
            kept.push_back((wchar_t)c);
        }
        s->m_text = kept;
        s->cursor = cursor;
        s->term = term;
    }
    uint32_t limit = Count(s);
    if (s->composing) {
        // The selected part of a composition is free of charge. With a capacity of 5, seven
        // characters (count 8) and 5 of them selected, the limit is 3 and nothing is cut.
        uint32_t sel = s->cursor > s->term ? s->cursor - s->term : s->term - s->cursor;
        limit = limit > sel ? limit - sel : 0;
    }
    if (s->m_maxCharCount < limit) {
        // One place of the capacity belongs to the terminator: a capacity of 5 cuts the text to 4
        // characters.
        s->m_text.resize(s->m_maxCharCount ? s->m_maxCharCount - 1 : 0);
        cut = true;
    }
    // Callers rely on this clamp. Composition stores the positions it was sent without checking
    // them, and a cut above may have left either end behind the text.
    if (s->cursor > Length(s))
        s->cursor = Length(s);
    if (s->term > Length(s))
        s->term = Length(s);
    // What a shorter text left behind its end goes (no reallocation).
    const size_t length = s->m_text.size();
    // The first call writes zeros from the end of the text up to the capacity, and the second only
    // takes the length back.
    s->m_text.resize(s->m_text.capacity(), 0);
    s->m_text.resize(length);
    // The input method keeps its own view of the text, so it is told whenever the pass may have
    // changed it. The text goes first because the caret positions sent next are indices into it.
    if ((ran || cut || report) && ImeFocus(s)) {
        OsInputSetImeText(s->m_text.c_str(), Count(s));
        SendImeCaret(s);
    }
}

uint32_t Room(const EditState* s) {
    // Gives how many characters could be put in now, with the selection counted as free since it
    // would be replaced. Capacity 10, "hello" (count 6) and 2 selected give 10 + 2 - 6 = 6; an
    // empty edit of capacity 1 gives 0.
    uint32_t sel = s->cursor > s->term ? s->cursor - s->term : s->term - s->cursor;
    // The two checks keep the unsigned subtraction below from wrapping. When either fails the
    // answer is 0, which callers treat as a full edit.
    if (!(sel < Count(s))) {
        AssertFail("selLength < m_text.Count()", __FILE__, __LINE__);
        return 0;
    }
    if (!(Count(s) <= s->m_maxCharCount)) {
        AssertFail("m_text.Count() <= m_maxCharCount", __FILE__, __LINE__);
        return 0;
    }
    return s->m_maxCharCount + sel - Count(s);
}

// Takes the ends in either order and leaves the cursor, with no selection, where the removed part
// began. Only the higher end is cut to the text's length, so the lower one must lie within the
// text. Callers filter and redraw afterwards.
void DeleteRange(EditState* s, uint32_t a, uint32_t b) {
    if (a > b)
        std::swap(a, b);
    if (b > Length(s))
        b = Length(s);
    if (a < b)
        s->m_text.erase(a, b - a);
    s->cursor = s->term = a;
}

void DeleteSelection(EditState* s) {
    DeleteRange(s, s->cursor, s->term);
}

void CompleteComposition(EditState* s) {
    // Only asks the input method to finish. The composing flag is not changed here; Composition
    // clears it when a record arrives whose words[3] is zero.
    if (s->composing && s->imeActive && s_focusEdit == s->m_frameId)
        GrDeviceImeCommand(nullptr, IME_COMPLETE, 0, 0);
}

// ---- Caps Lock warning ----
//
// The warning is placed at the edit's right edge whenever the edit's
// rectangle changes, when it is made and when its text has been decoded
// (only then is its width known).

void CapsPlace(EditState* s);

// The warning is created on first need and then kept for the edit's lifetime, faded in and out.
// Its text comes from a query the edit sends to itself: a class on top may fill the record, and
// when createParam stays null there is no warning.
void CapsShow(EditState* s) {
    unsigned warning = FrameGetChild(s->m_frameId, CTL_EDIT_CHILD_CAPS_WARNING);
    if (!warning) {
        CtlEditCapsWarning q = {nullptr, nullptr};
        FrameSendMessage(s->m_frameId, CTL_EDIT_MSG_CAPS_WARNING, 0, reinterpret_cast<uintptr_t>(&q));
        if (!q.createParam)
            return;
        warning = FrameCreate(s->m_frameId, CHILD_STYLE, CTL_EDIT_CHILD_CAPS_WARNING, CtlTextProc, q.createParam, nullptr);
        if (!warning) {
            LogMsg(1, "CtlEdit: cannot create the Caps Lock warning");
            return;
        }
        if (q.extraProc)
            FramePushClass(warning, q.extraProc, 0);
        // Starts invisible, so that it does not flash at full strength before the fade below
        // begins.
        FrameSetOpacity(warning, 0.0f);
        CapsPlace(s);
    }
    FrameShow(warning, 1);
    FrameFadeOpacity(warning, 0.0f, 1.0f, CAPS_FADE_SECONDS, 0);
}

void CapsHide(EditState* s) {
    unsigned warning = FrameGetChild(s->m_frameId, CTL_EDIT_CHILD_CAPS_WARNING);
    // An edit that never showed the warning, or whose warning has faded out, needs no fade.
    // Starting one would make it appear at full strength first.
    if (warning && FrameGetOpacity(warning) > 0.0f)
        FrameFadeOpacity(warning, 1.0f, 0.0f, CAPS_FADE_SECONDS, 0);
}

void CapsFollow(EditState* s) {
    // Called when the focus is gained and when Caps Lock is pressed, so the warning agrees with
    // the key in both cases. Edits without masked text never show it.
    if (!(Styles(s) & CTL_EDIT_STYLE_PASSWORD))
        return;
    if (FrameIsKeyToggled(KEY_CAPS_LOCK))
        CapsShow(s);
    else
        CapsHide(s);
}

void CapsPlace(EditState* s) {
    unsigned warning = FrameGetChild(s->m_frameId, CTL_EDIT_CHILD_CAPS_WARNING);
    if (!warning)
        return;
    FrameSizeF limits = {CAPS_WIDTH_LIMIT, s->height};
    // Measured within the limits, then set 16 units from the right edge and against the top. In a
    // content area of 300 by 20, a warning of 120 by 18 goes to x 300 - 120 - 16 = 164 and y 2.
    FrameSizeF size = FrameCalcDims(warning, &limits);
    // Children are placed in the client area of the last layout.
    FramePointF at = {s->width - size.w - 16, s->height - size.h};
    FrameSetPlacement(warning, &at, &size);
}

// ---- measuring ----

float TextWidth(const EditState* s, const wchar_t* text, uint32_t count) {
    if (!count)
        return 0.0f;
    // A rectangle far larger than any line keeps the text from being limited by it, so the result
    // is the natural width.
    FrameRectF rect = {0, 0, 1.0e6f, 1.0e6f};
    float w = 0, h = 0;
    FrameMeasureText(s->m_frameId, text, count, &rect, FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr,
                     &w, &h);
    return w;
}

// Character index under x (relative to the text origin), nearer edge wins.
uint32_t HitIndex(const EditState* s, const std::wstring& text, float x) {
    if (x <= 0.0f)
        return 0;
    float previous = 0.0f;
    // Each step measures the whole text up to i, so right is the true edge of character i - 1.
    // With edges at 10 and 20, x 14 gives index 1 and x 17 gives 2; the exact middle goes to the
    // left edge. Behind the last edge the answer is the text's length.
    for (uint32_t i = 1; i <= text.size(); ++i) {
        float right = TextWidth(s, text.c_str(), i);
        if (x < right)
            return (x - previous) > (right - x) ? i : i - 1;
        previous = right;
    }
    return (uint32_t)text.size();
}

uint32_t PointToCursor(const EditState* s, float x) {
    // The placeholder is not text, so a click on it can only mean position 0.
    if (PlaceholderShows(s))
        return 0;
    float local = x - s->offset;
    if (local <= 0.0f)
        return 0;
    // Past the right edge the answer is the end of the text, even if more of it lies hidden there,
    // so dragging out of the field selects to the end.
    if (x > s->width)
        return Length(s);
    return HitIndex(s, DisplayText(s), local);
}

// ---- word rules ----

uint32_t NextWordStart(const EditState* s, uint32_t i) {
    // Skips the rest of the word, then the blanks behind it. In "foo  bar" the indices 0 to 4 all
    // lead to 5, and from the last word the result is the text's length.
    uint32_t n = Length(s);
    while (i < n && !IsBlank(s->m_text[i]))
        ++i;
    while (i < n && IsBlank(s->m_text[i]))
        ++i;
    return i;
}

uint32_t PreviousWordStart(const EditState* s, uint32_t i) {
    // Moves back over blanks, then to the start of the word before them. In "foo bar" 7 and 4 both
    // give 4. To leave a word from its first letter a caller passes the cursor less one: 3 is the
    // blank and leads to 0.
    if (i == 0)
        return 0;
    // The position may equal the text's length, where there is no character to look at; the end
    // counts as not blank.
    auto blankAt = [s](uint32_t k) { return k < Length(s) && IsBlank(s->m_text[k]); };
    while (blankAt(i)) {
        if (--i == 0)
            return 0;
    }
    while (i > 0 && !IsBlank(s->m_text[i - 1]))
        --i;
    return i;
}

// ---- clipboard ----

bool Copy(EditState* s) {
    // Masked text must not leave the edit through the clipboard. Since Cut deletes only after a
    // successful copy, this also keeps it from cutting a password.
    if (Styles(s) & CTL_EDIT_STYLE_PASSWORD)
        return false;
    // A shown placeholder is copied whole, whatever the selection says. The true result makes Cut
    // ask PlaceholderShows as well before it deletes anything.
    if (PlaceholderShows(s)) {
        OsClipboardSetText(s->placeholderDisplay.c_str());
        return true;
    }
    uint32_t a = s->cursor < s->term ? s->cursor : s->term;
    uint32_t b = s->cursor < s->term ? s->term : s->cursor;
    if (a == b)
        return false;
    std::wstring part(s->m_text.begin() + a, s->m_text.begin() + b);
    OsClipboardSetText(part.c_str());
    return true;
}

bool Paste(EditState* s) {
    if (s->readOnly || (Styles(s) & CTL_EDIT_STYLE_NO_PASTE))
        return false;
    CompleteComposition(s);
    // Asked before the selection is deleted, because Room already counts the selected characters
    // as free.
    uint32_t room = Room(s);
    if (!room)
        return false;
    TArray<wchar_t> clip;
    const wchar_t* text = OsClipboardGetText(room + 1, &clip);
    std::wstring insert;
    // Stops at the room whatever length the clipboard returned, and a null text inserts nothing.
    // Longer text is cut at this point, before filtering, so refused characters use up room too.
    for (uint32_t i = 0; text && text[i] && i < room; ++i)
        insert.push_back(text[i]);
    DeleteSelection(s);
    s->m_text.insert(s->cursor, insert);
    s->cursor += (uint32_t)insert.size();
    s->term = s->cursor;
    // None of the pasted characters has been judged yet, so the full pass is needed. Notifying is
    // left to KeySingle.
    Refilter(s, false, false);
    Redraw(s);
    return true;
}

// ---- input method ----

void ReleaseIme(EditState* s, bool notify) {
    // Gives up the input method in order: the composition is cancelled, both windows go, then it
    // is disabled and its state reset. Does nothing for an edit that has not enabled it, so it can
    // be called at every loss of focus and at the end.
    if (!s->imeActive)
        return;
    if (s->composing) {
        // Cleared along with the clauses so that the next draw shows no composition, and Refilter
        // judges the text again.
        s->composing = false;
        s->clauses.clear();
        GrDeviceImeCommand(nullptr, IME_CANCEL, 0, 0);
    }
    if (unsigned c = FrameGetChild(s->m_frameId, CTL_EDIT_CHILD_CANDIDATES))
        FrameDestroy(c);
    GrDeviceImeCommand(nullptr, IME_CLOSE_CANDIDATES, 0, 0);
    if (unsigned r = FrameGetChild(s->m_frameId, CTL_EDIT_CHILD_READING))
        FrameDestroy(r);
    s->imeActive = false;
    GrDeviceImeCommand(nullptr, IME_DISABLE, 0, 0);
    EventImeStateRecord state = {0, s->imeMode, 0};
    EventOsSetImeState(&state);
    // Content and MultiContent leave a margin for the indicator while this is set; clearing it
    // gives the space back to the text.
    s->imeOpen = false;
    Redraw(s);
    // Comes last because the handler may destroy the edit. FRAME_MSG_DESTROY passes false, as
    // nothing may be notified from a state about to be deleted.
    if (notify)
        FrameNotify(s->m_frameId, CTL_EDIT_NOTIFY_CHANGED, 0, 0);
}

void ChildProcs(const EditState* s, CtlEditChildProcs* procs) {
    // The defaults are filled in before the edit asks itself, so a class on top can replace any of
    // them and Control, which leaves the record alone, keeps the rest. An entry may come back
    // null, which callers check.
    procs->candidates = CtlImeCandProc;
    procs->reading = CtlImeReadingProc;
    procs->scrollBar = CtlScrollProc;
    FrameSendMessage(s->m_frameId, CTL_EDIT_MSG_CHILD_PROCS, 0, reinterpret_cast<uintptr_t>(procs));
}

// Creates the candidate (1) or reading (2) window when missing and passes
// the record on as its message 70.
void ForwardToChild(EditState* s, unsigned childId, uintptr_t record) {
    // The window appears with the first record that needs it. Later records find it by its child
    // id and go straight to it.
    unsigned child = FrameGetChild(s->m_frameId, childId);
    if (!child) {
        CtlEditChildProcs procs;
        ChildProcs(s, &procs);
        FRAMEPROC proc = childId == CTL_EDIT_CHILD_CANDIDATES ? procs.candidates : procs.reading;
        if (!proc) {
            LogMsg(1, "CtlEdit: no procedure for input-method window %u", childId);
            return;
        }
        child = FrameCreate(s->m_frameId, CHILD_STYLE, childId, proc, nullptr, nullptr);
        if (!child)
            return;
    }
    FrameSendMessage(child, FRAME_MSG_EX, record, 0);
}

void PlaceImeWindows(EditState* s) {
    const FrameSizeF edit = {s->width, s->height};
    float x = s->imeCaretX;
    // The reading window takes the place at the caret and the candidates follow on its right. With
    // the caret at 50, a reading of 40 covers 50 to 90 and the candidates start at 90.
    const unsigned order[2] = {CTL_EDIT_CHILD_READING, CTL_EDIT_CHILD_CANDIDATES};
    for (unsigned id : order) {
        unsigned child = FrameGetChild(s->m_frameId, id);
        if (!child)
            continue;
        FrameSizeF size = FrameGetSize(child);
        // Pushed left when it would cross the right edge, then back to 0 if that went too far, so
        // a window wider than the edit starts at its left edge.
        float left = x;
        if (left + size.w > edit.w)
            left = edit.w - size.w;
        if (left < 0)
            left = 0;
        // Frame y grows upwards, so subtracting the height hangs the window below the caret's
        // line.
        FramePointF at = {left, s->imeCaretY - size.h};
        FrameSetPlacement(child, &at, &size);
        x = left + size.w;
    }
    if (ImeFocus(s)) {
        // Frame units (y up) to client pixels (y down).
        FrameRectF r = FrameGetRect(s->m_frameId);
        unsigned bufferWidth = 0, bufferHeight = 0;
        FrameRectGetBufferSize(&bufferWidth, &bufferHeight);
        float px = FrameGetPixelSize();
        if (px > 0.0f)
            OsInputSetImeRect((int)(r.x0 / px), (int)bufferHeight - (int)(r.y1 / px), (int)(r.x1 / px),
                              (int)bufferHeight - (int)(r.y0 / px));
    }
}

void Focus(EditState* s, bool gained) {
    unsigned frameId = s->m_frameId;
    unsigned styles = Styles(s);
    if (gained) {
        // Must come before the calls below: SendImeCaret does nothing for an edit that is not
        // recorded here.
        s_focusEdit = frameId;
        CapsFollow(s);
        // Selects the whole text, so that typing replaces it. The cursor goes to the end and term
        // to the start.
        if (!s->readOnly && !(styles & CTL_EDIT_STYLE_KEEP_SELECTION)) {
            s->term = 0;
            s->cursor = Length(s);
        }
        Redraw(s);
        FrameNotify(frameId, CTL_EDIT_NOTIFY_FOCUS_GAINED, 0, 0);
        // The handler may have destroyed the edit and with it the state that s points to.
        if (!FrameIsValid(frameId))
            return;
        if (styles & CTL_EDIT_STYLE_ENABLE_IME) {
            if (!s->imeActive) {
                s->imeActive = true;
                GrDeviceImeCommand(nullptr, IME_ENABLE, 0, 0);
                EventImeStateRecord state = {0, s->imeMode, 5};
                EventOsSetImeState(&state);
            }
            // The input method starts without knowledge of this edit, so it is given the text and
            // then the caret, even if it was enabled already.
            OsInputSetImeText(s->m_text.c_str(), Count(s));
            SendImeCaret(s);
        }
        return;
    }
    if (styles & CTL_EDIT_STYLE_PASSWORD)
        CapsHide(s);
    // Raises a notification that may destroy the edit, hence the check after it and the id kept in
    // a local.
    ReleaseIme(s, true);
    if (!FrameIsValid(frameId))
        return;
    if (!(styles & CTL_EDIT_STYLE_KEEP_SELECTION))
        s->term = s->cursor;
    // Another edit may have recorded itself before this one hears of its loss; clearing without
    // the test would take the focus from that edit.
    if (s_focusEdit == frameId)
        s_focusEdit = 0;
    Redraw(s);
    FrameNotify(frameId, CTL_EDIT_NOTIFY_FOCUS_LOST, 0, 0);
}

void Composition(EditState* s, const FrameImeCompositionRecord* r) {
    if (s->readOnly || !s->imeOpen)
        return;
    // The positions are taken as sent; the Refilter call below brings them within the text before
    // anything uses them.
    s->cursor = r->words[0];
    s->term = r->words[1];
    s->composing = r->words[3] != 0;
    s->cursorAsSelection = r->words[4] != 0;
    uint32_t length = r->text ? r->length : 0;
    while (length && r->text[length - 1] == 0)     // a terminator counted in the length
        --length;
    // The record carries the entire text, not just the part being composed, so it replaces what
    // was there.
    s->m_text.assign(r->text ? r->text : L"", length);
    s->clauses.clear();
    const uint32_t* words = static_cast<const uint32_t*>(r->extra);
    // The extra data holds three words for each clause: first, term, kind. Two clauses read the
    // words 0 to 5.
    for (unsigned i = 0; words && i < r->extraCount; ++i)
        s->clauses.push_back({words[3 * i], words[3 * i + 1], words[3 * i + 2]});
    // While the composition runs this only checks the capacity. The record that ends it has
    // composing false, and the text is judged again if a style that can change characters asks for
    // it.
    Refilter(s, true, false);
    Redraw(s);
    FrameNotify(s->m_frameId, CTL_EDIT_NOTIFY_CHANGED, 0, 0);
}

// ---- character input and keys ----

void CharInput(EditState* s, unsigned ch) {
    if (s->readOnly)
        return;
    // Typing is taken as a sign that the warning has been seen; Caps Lock or a new focus brings it
    // back.
    if (Styles(s) & CTL_EDIT_STYLE_PASSWORD)
        CapsHide(s);
    // A full edit ignores the character unless a selection would make room for it.
    if (!Room(s))
        return;
    unsigned left = s->cursor > 0 ? s->m_text[s->cursor - 1] : 0;
    unsigned right = s->cursor < Length(s) ? s->m_text[s->cursor] : 0;
    int c = Filter(Styles(s), ch, left, right);
    if (c < 0)
        return;
    CompleteComposition(s);
    DeleteSelection(s);
    s->m_text.insert(s->m_text.begin() + s->cursor, (wchar_t)c);
    s->term = ++s->cursor;
    // The new character has passed Filter already, so a full pass is needed only for the styles
    // that change neighbours, for instance a letter that must become small because one now stands
    // before it. The input method is told in either case.
    Refilter(s, true, true);
    Redraw(s);
    FrameNotify(s->m_frameId, CTL_EDIT_NOTIFY_CHANGED, 0, 0);
}

// Returns true when the key was one of the edit's.
bool KeySingle(EditState* s, const FrameKeyRecord* r) {
    // Alt combinations are left to the default procedure, as are all keys for which known ends up
    // false.
    if (r->modifiers & CTL_MOD_ALT)
        return false;
    unsigned frameId = s->m_frameId;
    bool ctrl = (r->modifiers & CTL_MOD_CTRL) != 0;
    bool shift = (r->modifiers & CTL_MOD_SHIFT) != 0;
    // The cases only set these flags and the common end acts on them. The moved flag is never set
    // by a case that notifies, so the line that moves term cannot touch a destroyed edit.
    bool redraw = true, changed = false, moved = false, known = true;
    switch (r->key) {
    case KEY_CAPS_LOCK:
        CapsFollow(s);
        break;
    case KEY_ESCAPE:
        FrameNotify(frameId, CTL_EDIT_NOTIFY_ESCAPE, 0, 0);
        redraw = false;
        break;
    case KEY_BACKSPACE:
    case KEY_DELETE:
        if (s->readOnly) {
            redraw = false;
            break;
        }
        // A selection is removed by either key. Without one, Backspace takes the character before
        // the cursor and Delete the one after it, and at the text's ends nothing goes.
        if (s->cursor != s->term)
            DeleteSelection(s);
        else if (r->key == KEY_BACKSPACE && s->cursor > 0)
            DeleteRange(s, s->cursor - 1, s->cursor);
        else if (r->key == KEY_DELETE && s->cursor < Length(s))
            DeleteRange(s, s->cursor, s->cursor + 1);
        // Removing characters brings new neighbours together, so all are judged again: under
        // MULTIWORD, deleting the 'b' of "a b c" leaves two blanks, of which one is dropped.
        Refilter(s, false, false);
        Redraw(s);
        changed = true;
        redraw = false;
        break;
    case KEY_ENTER:
    case KEY_PAD_ENTER:
        FrameNotify(frameId, CTL_EDIT_NOTIFY_ENTER, 0, 0);
        redraw = false;
        break;
    case KEY_TAB:
        FrameNotify(frameId, CTL_EDIT_NOTIFY_TAB, 0, 0);
        redraw = false;
        break;
    case KEY_END:
        s->cursor = Length(s);
        moved = true;
        break;
    case KEY_HOME:
        s->cursor = 0;
        moved = true;
        break;
    case EDIT_KEY_LEFT:
        // Without Shift a selection closes at its left end instead of moving by one: cursor 4 and
        // term 2 give 2. With Shift the cursor moves on from where it is. Ctrl goes by words,
        // starting one to the left so that a cursor at a word's start reaches the word before.
        if (!ctrl)
            s->cursor = (s->cursor != s->term && !shift) ? (s->cursor < s->term ? s->cursor : s->term)
                        : s->cursor > 0                  ? s->cursor - 1
                                                         : 0;
        else if (s->cursor > 0)
            s->cursor = PreviousWordStart(s, s->cursor - 1);
        moved = true;
        break;
    case EDIT_KEY_RIGHT:
        // The mirror of Left: a selection closes at its right end, otherwise the cursor takes one
        // step and stops at the text's end. With Ctrl, "foo bar" and the cursor at 0 give 4.
        if (!ctrl)
            s->cursor = (s->cursor != s->term && !shift) ? (s->cursor > s->term ? s->cursor : s->term)
                        : s->cursor < Length(s)          ? s->cursor + 1
                                                         : Length(s);
        else if (s->cursor < Length(s))
            s->cursor = NextWordStart(s, s->cursor + 1);
        moved = true;
        break;
    case KEY_A:
    case KEY_C:
    case KEY_V:
    case KEY_X:
        // As plain letters these arrive again as FRAME_MSG_CHAR and are inserted there, so the key
        // itself is reported as not handled.
        if (!ctrl) {
            known = false;
            redraw = false;
            break;
        }
        if (r->key == KEY_A) {
            s->cursor = Length(s);
            s->term = 0;
        } else if (r->key == KEY_C) {
            Copy(s);
            redraw = false;
        } else if (r->key == KEY_V) {
            if (Paste(s))
                changed = true;
            else
                redraw = false;
        } else {
            if (s->readOnly) {
                redraw = false;
                break;
            }
            // Deletes only what reached the clipboard. A copied placeholder is no text of the edit
            // and leaves nothing to delete.
            if (Copy(s) && !PlaceholderShows(s)) {
                DeleteSelection(s);
                Refilter(s, false, false);
            } else {
                redraw = false;
            }
            changed = true;
        }
        break;
    default:
        known = false;
        redraw = false;
        break;
    }
    // Shift keeps term in place, which extends the selection; without it the selection closes at
    // the new cursor.
    if (moved && !shift)
        s->term = s->cursor;
    // Escape, Enter and Tab have notified by now, and the handler may have destroyed the edit.
    if (!FrameIsValid(frameId))
        return known;
    if (changed) {
        FrameNotify(frameId, CTL_EDIT_NOTIFY_CHANGED, 0, 0);
        if (!FrameIsValid(frameId))
            return known;
    }
    if (redraw)
        Redraw(s);
    if (moved)
        SendImeCaret(s);
    return known;
}


// ---- mouse ----

uint32_t MultiPointToCursor(const EditState* s, float x, float y);

void ButtonDown(EditState* s, const FrameMouseRecord* r) {
    if (r->button != 0)
        return;
    // The first click during a composition only finishes it. The cursor is not moved, since the
    // text under the mouse is about to be replaced.
    if (s->composing && s->imeActive && s_focusEdit == s->m_frameId) {
        GrDeviceImeCommand(nullptr, IME_COMPLETE, 0, 0);
        return;
    }
    // Kept for MouseMove, which measures from here whether the mouse has moved at all.
    s->pressX = r->x;
    s->pressY = r->y;
    if (r->flag & 1) {
        // Selects the word around the cursor, with the blanks behind it. In "foo bar baz" with the
        // cursor at 5, term becomes 4 and the cursor 8. The start must be found first, as the
        // second line overwrites the cursor it is found from.
        s->term = PreviousWordStart(s, s->cursor);
        s->cursor = NextWordStart(s, s->cursor);
    } else {
        s->cursor = s->multiLine ? MultiPointToCursor(s, r->x, r->y) : PointToCursor(s, r->x);
        if (!(r->modifiers & CTL_MOD_SHIFT))
            s->term = s->cursor;
    }
    Redraw(s);
    SendImeCaret(s);
}

void MouseMove(EditState* s, const FrameMouseRecord* r) {
    if (!(r->buttonState & 1) || s->composing)
        return;
    float dx = r->x - s->pressX, dy = r->y - s->pressY;
    // A move reported at the place of the press is no drag. Without this test it would put the
    // cursor back under the mouse and undo the word selection of ButtonDown.
    if (dx * dx + dy * dy > 1.1920929e-7f) {
        uint32_t cursor = s->multiLine ? MultiPointToCursor(s, r->x, r->y) : PointToCursor(s, r->x);
        if (cursor != s->cursor) {
            // Only the cursor follows the mouse. The term stays where the press put it, and the
            // text between is the selection.
            s->cursor = cursor;
            Redraw(s);
            SendImeCaret(s);
        }
    }
}

// ---- drawing ----

void DrawRect(unsigned frameId, unsigned element, float x0, float y0, float x1, float y1, unsigned layer) {
    FrameRectF rect = {x0, y0, x1, y1};
    FrameDrawElement(frameId, element, 0, &rect, layer, nullptr);
}

void Content(EditState* s, const FrameContentRecord* rec) {
    unsigned frameId = s->m_frameId;
    // The size is kept for code that runs between draws: hit tests and the placing of child
    // windows.
    s->width = rec->width;
    s->height = rec->height;
    std::wstring display = DisplayText(s);
    float fontHeight = FrameGetFontHeight(frameId);

    // Visual indices.
    uint32_t primary = s->cursor, secondary = s->cursor, cursorIndex = s->cursor, selIndex = s->term;
    bool blink = false, showCaret = !s->readOnly && s->cursor == s->term;
    if (PlaceholderShows(s)) {
        // With the focus the placeholder is drawn as if fully selected, scrolled to its start;
        // without the focus it has neither selection nor caret.
        if (FrameHasFocus(frameId)) {
            primary = secondary = 0;
            cursorIndex = (uint32_t)display.size();
            selIndex = 0;
        } else {
            cursorIndex = selIndex = 0;
            showCaret = false;
        }
    } else if (s->composing && s->cursorAsSelection) {
        cursorIndex = s->term;
        selIndex = s->cursor;
        blink = true;
        showCaret = false;
    } else if (s->composing) {
        // The span runs from the start of the first clause of kind 1 or 3 to the end of the last
        // such clause. Both ends are to be in view, the start with priority. Without such a clause
        // the cursor and term stay.
        for (const Clause& c : s->clauses)
            if (c.kind == 1 || c.kind == 3) {
                cursorIndex = c.first;
                break;
            }
        for (auto it = s->clauses.rbegin(); it != s->clauses.rend(); ++it)
            if (it->kind == 1 || it->kind == 3) {
                selIndex = it->term;
                break;
            }
        primary = cursorIndex;
        secondary = selIndex;
    }
    auto xOf = [&](uint32_t i) {
        // Indices can lie behind the display text, for example those of a clause after the text
        // was cut, so they are limited to its length.
        return TextWidth(s, display.c_str(), i < display.size() ? i : (uint32_t)display.size());
    };
    float W = rec->width, T = xOf((uint32_t)display.size());
    float R = s->imeOpen ? 1.2f * fontHeight : 0.0f;
    float O = s->offset;
    // A text that fits is never scrolled. It starts at 0, or behind the indicator's margin R while
    // the input method is open.
    if (T < W - R) {
        O = R;
    } else {
        float sx = xOf(secondary);
        // Scrolls by the fewest whole steps that bring the position inside. With W 200, O 0 and
        // the position at 230, 30 are missing, one step is taken, O becomes -80 and the position
        // shows at 150.
        if (O + sx - W > 0)
            O -= ceilf((O + sx - W) / OFFSET_STEP) * OFFSET_STEP;
        else if (R - (O + sx) > 0)
            O += floorf((R - (O + sx)) / OFFSET_STEP) * OFFSET_STEP;
        // Handled after the secondary position so that it wins when both do not fit. Towards the
        // left it rounds up, so it does come into view, while the secondary rounds down and may
        // stay partly outside.
        float px = xOf(primary);
        if (O + px - W > 0)
            O -= ceilf((O + px - W) / OFFSET_STEP) * OFFSET_STEP;
        else if (R - (O + px) > 0)
            O += ceilf((R - (O + px)) / OFFSET_STEP) * OFFSET_STEP;
        // Takes back a step that went too far: no gap may open behind the text's end or before its
        // start. With W 200 and T 250 the step to -80 is limited to -50, where the last character
        // ends at the right edge.
        O = fminf(fmaxf(O, W - T), R);
    }
    s->offset = O;

    FrameRectF textRect = {O, 0, O + (T > W ? T : W) + 1.0f, rec->height};
    FrameTextSetRecord text = {display.c_str(), (unsigned)display.size(), &textRect, FRAME_TEXT_SINGLE_LINE | FRAME_TEXT_VCENTER,
                               0, 0, nullptr, nullptr};
    // Sent to the edit itself rather than set directly, so that a class on top can change the
    // record before Control applies it. The record points to locals of this call.
    FrameSendMessage(frameId, CTL_EDIT_MSG_TEXT_PARAMS, reinterpret_cast<uintptr_t>(&text), 0);

    if (cursorIndex != selIndex) {
        float a = xOf(cursorIndex < selIndex ? cursorIndex : selIndex);
        float b = xOf(cursorIndex < selIndex ? selIndex : cursorIndex);
        // Limited to the visible part; a selection scrolled out completely has no width left and
        // is not drawn.
        float x0 = fmaxf(O + a, 0.0f), x1 = fminf(O + b, rec->width);
        if (x1 > x0)
            DrawRect(frameId, CTL_EDIT_ELEMENT_SELECTION, x0, 0, x1, rec->height,
                     blink ? LAYER_SELECTION_BLINK : LAYER_SELECTION);
    }
    float cx = O + xOf(cursorIndex);
    if (showCaret && FrameHasFocus(frameId)) {
        float px = FrameGetPixelSize();
        // The caret is two pixels wide around its position. At either edge it is moved in by one
        // pixel, so at 0 it covers 0 to 2 pixels instead of -1 to 1.
        float x0 = cx - px, x1 = cx + px;
        if (x0 < 0) {
            x0 += px;
            x1 += px;
        } else if (x1 > rec->width) {
            x0 -= px;
            x1 -= px;
        }
        DrawRect(frameId, CTL_EDIT_ELEMENT_CARET, x0, 0, x1, rec->height, LAYER_CARET);
    }
    if (s->imeOpen) {
        float side = fmaxf(fontHeight, 16.0f * FrameGetPixelSize());
        float y0 = (rec->height - side) / 2;
        DrawRect(frameId, CTL_EDIT_ELEMENT_IME_INDICATOR, 1, y0, 1 + side, y0 + side, LAYER_INDICATOR);
        // Stored before PlaceImeWindows, which reads it to put the windows at the caret of this
        // draw.
        s->imeCaretX = cx;
        s->imeCaretY = 0;
        PlaceImeWindows(s);
    }
    // Runs of equal marks, then the composition clauses.
    for (uint32_t i = 0; i < s->marks.size() && i < display.size();) {
        // Equal neighbours are drawn as one rectangle. The marks {0, 2, 2, 0, 1} give element 4
        // over characters 1 and 2 and element 3 over character 4; 0 draws nothing.
        uint32_t v = s->marks[i], j = i + 1;
        while (j < s->marks.size() && j < display.size() && s->marks[j] == v)
            ++j;
        if (v)
            DrawRect(frameId, v + 2, O + xOf(i), 0, O + xOf(j), rec->height, LAYER_MARKS);
        i = j;
    }
    for (const Clause& c : s->clauses)
        DrawRect(frameId, c.kind + CTL_EDIT_ELEMENT_CLAUSE_FIRST, O + xOf(c.first), 0, O + xOf(c.term), rec->height,
                 LAYER_MARKS);
}

// The default look, used when nothing else has drawn the element. True means handled, even if
// nothing was drawn; false passes the element on to the default procedure.
bool DrawElement(unsigned frameId, const EditState* s, const FrameElementRecord* e) {
    static const uint32_t clauseColors[7] = {0x80C8C832u, 0xFF64C864u, 0x8064C864u, 0xFF32C8C8u,
                                             0x80FA3232u, 0x4032C8C8u, 0x40C8C832u};
    if (!e)
        return false;
    uint32_t color;
    FrameRectF rect = e->rect;
    switch (e->element) {
    case CTL_EDIT_ELEMENT_BACKGROUND:
        color = (!FrameHasFocus(frameId) || s->readOnly) ? 0xFF464646u : 0xFF555555u;
        rect = {rect.x0 + 1, rect.y0 + 1, rect.x1 - 1, rect.y1 - 1};
        break;
    case CTL_EDIT_ELEMENT_CARET:
        color = 0xFFF0F0F0u;
        break;
    // Marks of value 1, as the drawing code adds 2 to the value. Value 2 arrives as element 4 and
    // has no look of its own here.
    case 3:
        color = 0x80FA3232u;
        break;
    case 4:
    case CTL_EDIT_ELEMENT_IME_INDICATOR:
        return true;
    case CTL_EDIT_ELEMENT_SELECTION:
        color = 0x60A096DCu;
        break;
    default:
        // The elements 5 to 11 match the seven colours at 0 to 6. Any other number is not the
        // edit's.
        if (e->element >= 5 && e->element <= 11) {
            color = clauseColors[e->element - 5];
            break;
        }
        return false;
    }
    HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 0);
    if (!material) {
        LogMsg(1, "CtlEdit: cannot create the element material");
        return true;
    }
    const FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
    HGrModel model = nullptr;
    FrameSetContentModel(frameId, &rect, material, &texSize, &texPos, e->layer, e->model ? &model : nullptr);
    if (e->model)
        *e->model = model;
    HandleClose(material);
    return true;
}

// ---- multi-line model ----

struct LaidLine {
    // As the break is counted, each line starts where the one before it ends: "ab" and "cd" parted
    // by a line feed give {0, 3} and {3, 2}.
    uint32_t start, count;      // count: characters consumed, the break included
};

float LineHeight(const EditState* s) {
    // Never zero, because callers divide by it to find how many lines fit.
    float h = FrameGetFontHeight(s->m_frameId);
    return h > 0 ? h : 1.0f;
}

// Breaks the text into lines at the given width. The result has at least one line, so callers may
// index it without a test, and its lines are in order without overlap. It is computed anew for
// each draw and each hit test.
std::vector<LaidLine> LayLines(const EditState* s, const std::wstring& text, float width) {
    std::vector<LaidLine> lines;
    if (!text.empty() && width > 0) {
        TArray<FrameTextLine> records;
        FrameTextParams params = {FRAME_TEXT_PARAM_LINES, nullptr, nullptr, &records, nullptr};
        FrameRectF rect = {0, 0, width, 1.0e6f};
        float w = 0, h = 0;
        FrameMeasureText(s->m_frameId, text.c_str(), (unsigned)text.size(), &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0,
                         &params, &w, &h);
        uint32_t at = 0;
        for (const FrameTextLine& r : records) {
            // The records point into the measured text, so the difference of the pointers is the
            // index. A start outside the expected order is replaced by the end of the line before.
            uint32_t start = (uint32_t)(r.text - text.c_str());
            if (start < at || start > text.size())
                start = at;
            uint32_t count = r.consumed;
            if (start + count > text.size())
                count = (uint32_t)text.size() - start;
            lines.push_back({start, count});
            at = start + count;
        }
        // A text ending in a line feed has an empty last line.
        if (at < text.size())
            lines.push_back({at, (uint32_t)text.size() - at});
        else if (text.back() == 10)
            lines.push_back({(uint32_t)text.size(), 0});
    }
    if (lines.empty())
        lines.push_back({0, 0});
    return lines;
}

CharRange RangeOf(const std::vector<LaidLine>& lines, int first, int last) {
    // Out-of-range line numbers are moved to the nearest line, so callers can ask for the line
    // before the first or after the last. With 10 lines, -1 to 3 becomes 0 to 3, and 10 to 10
    // becomes the last line.
    int n = (int)lines.size();
    if (first > n - 1)
        first = n - 1;
    if (first < 0)
        first = 0;
    if (last > n - 1)
        last = n - 1;
    if (last < first)
        last = first;
    return {lines[first].start, lines[last].start + lines[last].count};
}

int LineOf(const std::vector<LaidLine>& lines, uint32_t index) {
    // A position where two lines meet belongs to the later one. The end of the text lies in no
    // line's range and falls through to the last line.
    for (size_t i = 0; i < lines.size(); ++i)
        if (index < lines[i].start + lines[i].count && index >= lines[i].start)
            return (int)i;
    return (int)lines.size() - 1;
}

// Index within the line whose x (from the area's left) is nearest x.
uint32_t HitInLine(const EditState* s, const std::wstring& text, const LaidLine& line, float x) {
    // The place behind a line feed already belongs to the next line, so it is left out and a click
    // far to the right stays on the line that was hit.
    uint32_t count = line.count;
    if (count && text[line.start + count - 1] == 10)
        --count;
    std::wstring part = text.substr(line.start, count);
    return line.start + HitIndex(s, part, x);
}

// Lays out all lines, settles which are shown, and stores in ml every range that keys, wheel,
// scroll bar and mouse will use until the next draw. Then it draws the shown lines.
void MultiContent(EditState* s, const FrameContentRecord* rec) {
    unsigned frameId = s->m_frameId;
    MultiLine& m = s->ml;
    std::wstring display = DisplayText(s);
    float fontHeight = FrameGetFontHeight(frameId);
    float R = s->imeOpen ? 1.2f * fontHeight : 0.0f;
    FrameRectF area = {R, 0, rec->width, rec->height};
    unsigned bar = FrameGetChild(frameId, CTL_EDIT_CHILD_SCROLL);
    if (bar && FrameIsShown(bar)) {
        // The bar stands against the right edge of the content area.
        area.x1 = fmaxf(area.x0, rec->width - FrameGetSize(bar).w - fontHeight / 4);
    }
    m.area = area;
    std::vector<LaidLine> lines = LayLines(s, display, area.x1 - area.x0);
    int n = (int)lines.size();
    // Only whole lines count: a height of 105 with lines of 20 shows 5. Even an area lower than
    // one line shows one.
    int fit = (int)floorf((area.y1 - area.y0) / LineHeight(s));
    if (fit < 1)
        fit = 1;
    int first = 0;
    if (n <= fit) {
        if (bar) {
            CtlScrollRange range = {0, n - 1};
            FrameSendMessage(bar, CTL_SCROLL_MSG_SET_SIZE, (uintptr_t)n, 0);
            FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
        }
        // Everything is visible, so every step up leads to the same view.
        CharRange all = {0, (uint32_t)display.size()};
        m.m_displayedChars = m.lineUp = m.lineDown = m.pageUp = m.caretView = all;
        // Nothing lies below the shown lines: Page Down goes to the end.
        m.pageDown = {all.max, all.max};
    } else {
        // The highest line that may stand on top, so that the last page is full: 12 lines with 5
        // shown give 7.
        int last = n - fit;
        if (bar) {
            CtlScrollRange range = {0, last};
            FrameSendMessage(bar, CTL_SCROLL_MSG_SET_SIZE, 1, 0);
            FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
        }
        // A position from the scroll bar goes before the remembered text, and is used up by this
        // draw.
        if (m.pendingFirst >= 0) {
            first = m.pendingFirst < n ? m.pendingFirst : n - 1;
            m.pendingFirst = -1;
        } else {
            first = LineOf(lines, m.m_displayedChars.min);
        }
        if (first > last)
            first = last;
        // Tells the bar the line really shown, which may differ from the one it asked for after
        // the limits above.
        if (bar)
            FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POS, (uintptr_t)first, 0);
        m.m_displayedChars = RangeOf(lines, first, first + fit - 1);
        m.lineUp = RangeOf(lines, first - 1, first - 1 + fit - 1);
        int down = first + 1 <= last ? first + 1 : last;
        m.lineDown = RangeOf(lines, down, down + fit - 1);
        int upFirst = first - fit < 0 ? 0 : first - fit;
        m.pageUp = RangeOf(lines, upFirst, upFirst + fit - 1);
        // The lines after the last shown one; with none, the end of the text.
        int downFirst = first + fit;
        m.pageDown = downFirst < n ? RangeOf(lines, downFirst, downFirst + fit - 1)
                                   : CharRange{(uint32_t)display.size(), (uint32_t)display.size()};
    }
    int caret = LineOf(lines, s->cursor);
    m.caretLine = RangeOf(lines, caret, caret);
    m.lineBefore = RangeOf(lines, caret - 1, caret - 1);
    m.lineAfter = RangeOf(lines, caret + 1, caret + 1);
    if (n > fit) {
        // The nearest view that contains the caret: it becomes the top line when it lies above,
        // the bottom line when below. With 5 lines shown from 2 and the caret on 9, the view
        // starts at 9 - 5 + 1 = 5.
        int view = caret < first ? caret : caret > first + fit - 1 ? caret - fit + 1 : first;
        m.caretView = RangeOf(lines, view, view + fit - 1);
    }
    float lh = LineHeight(s);
    auto lineX = [&](int line, uint32_t index) {
        const LaidLine& l = lines[line];
        // An index outside the line is moved to its nearer end, so a selection that covers several
        // lines can be drawn line by line with the same two indices.
        uint32_t k = index > l.start ? index - l.start : 0;
        if (k > l.count)
            k = l.count;
        return area.x0 + TextWidth(s, display.c_str() + l.start, k);
    };
    float caretX = lineX(caret, s->cursor) - area.x0;
    // Taken only on request, that is after a key other than the vertical ones has moved the caret.
    if (m.storeColumn) {
        m.column = caretX;
        m.storeColumn = false;
    }

    uint32_t shownCount = m.m_displayedChars.max - m.m_displayedChars.min;
    // Only the shown characters are handed over, so the first shown line comes out at the top of
    // the area.
    FrameTextSetRecord text = {display.c_str() + m.m_displayedChars.min, shownCount, &area, 0, 0, 0, nullptr, nullptr};
    FrameSendMessage(frameId, CTL_EDIT_MSG_TEXT_PARAMS, reinterpret_cast<uintptr_t>(&text), 0);

    int firstShown = LineOf(lines, m.m_displayedChars.min);
    // With y growing upwards, the first shown line hangs from the area's upper edge and each later
    // one lies a line height lower.
    auto top = [&](int line) { return area.y1 - (float)(line - firstShown) * lh; };
    uint32_t a = s->cursor < s->term ? s->cursor : s->term, b = s->cursor < s->term ? s->term : s->cursor;
    for (int i = firstShown; i < n && i < firstShown + fit; ++i) {
        const LaidLine& l = lines[i];
        uint32_t end = l.start + l.count;
        // Picks the lines the selection touches. One that ends exactly at the start of a line with
        // text does not reach into it.
        if (a < b && a <= end && b >= l.start && !(b == l.start && l.count)) {
            float x0 = lineX(i, a > l.start ? a : l.start), x1 = lineX(i, b < end ? b : end);
            if (x1 > x0)
                DrawRect(frameId, CTL_EDIT_ELEMENT_SELECTION, x0, top(i) - lh, x1, top(i), LAYER_SELECTION);
        }
        // A run of equal marks that goes on past the line is cut at its
        // end and picked up again at the start of the next.
        for (uint32_t j = l.start; j < end && j < s->marks.size();) {
            uint32_t v = s->marks[j], k = j + 1;
            while (k < end && k < s->marks.size() && s->marks[k] == v)
                ++k;
            if (v)
                DrawRect(frameId, v + 2, lineX(i, j), top(i) - lh, lineX(i, k), top(i), LAYER_MARKS);
            j = k;
        }
        for (const Clause& c : s->clauses) {
            // A clause may run over several lines; each line draws the part that falls within it.
            uint32_t c0 = c.first > l.start ? c.first : l.start, c1 = c.term < end ? c.term : end;
            if (c1 > c0)
                DrawRect(frameId, c.kind + CTL_EDIT_ELEMENT_CLAUSE_FIRST, lineX(i, c0), top(i) - lh, lineX(i, c1),
                         top(i), LAYER_MARKS);
        }
    }
    bool caretShown = !s->readOnly && s->cursor == s->term && FrameHasFocus(frameId) &&
                      s->cursor >= m.m_displayedChars.min && s->cursor <= m.m_displayedChars.max;
    float px = FrameGetPixelSize();
    if (caretShown)
        DrawRect(frameId, CTL_EDIT_ELEMENT_CARET, area.x0 + caretX - px, top(caret) - lh, area.x0 + caretX + px,
                 top(caret), LAYER_CARET);
    if (s->imeOpen) {
        float side = fmaxf(fontHeight, 16.0f * px);
        DrawRect(frameId, CTL_EDIT_ELEMENT_IME_INDICATOR, 1, rec->height - side, 1 + side, rec->height,
                 LAYER_INDICATOR);
        s->imeCaretX = area.x0 + caretX;
        s->imeCaretY = top(caret) - lh;
        PlaceImeWindows(s);
    }
}

bool Inside(CharRange r, uint32_t i) {
    // Both ends count: max is one past the last character, and the caret may stand there.
    return i >= r.min && i <= r.max;
}

void FollowCursor(EditState* s, bool down) {
    MultiLine& m = s->ml;
    if (Inside(m.m_displayedChars, s->cursor))
        return;
    // Tries the view one line further first, so that moving over the edge scrolls by a single
    // line.
    CharRange step = down ? m.lineDown : m.lineUp;
    m.m_displayedChars = Inside(step, s->cursor) ? step : m.caretView;
}

bool MultiKey(EditState* s, const FrameKeyRecord* r) {
    MultiLine& m = s->ml;
    unsigned frameId = s->m_frameId;
    bool ctrl = (r->modifiers & CTL_MOD_CTRL) != 0, shift = (r->modifiers & CTL_MOD_SHIFT) != 0;
    std::wstring display = DisplayText(s);
    switch (r->key) {
    case KEY_ENTER:
    case KEY_PAD_ENTER:
        // A line feed goes in like any typed character, so read-only, capacity and the NO_NEWLINE
        // style apply to it. The change may be notified in there, hence the check that follows.
        CharInput(s, 10);
        if (!FrameIsValid(frameId))
            return true;
        FrameNotify(frameId, CTL_EDIT_NOTIFY_ENTER, 0, 0);
        if (FrameIsValid(frameId))
            Redraw(s);
        return true;
    case KEY_END:
    case KEY_HOME:
        // Sets the column for later Up and Down: after End they aim for the right edge and so stay
        // at the line ends, after Home at the line starts.
        m.column = r->key == KEY_END ? m.area.x1 - m.area.x0 : 0.0f;
        if (ctrl)
            return KeySingle(s, r);
        if (r->key == KEY_HOME) {
            s->cursor = m.caretLine.min;
        } else {
            uint32_t end = m.caretLine.max;
            // Stops before the line feed, since the place behind it is the start of the next line.
            // In a first line of "ab" and a line feed the range ends at 3 and the cursor goes to
            // 2.
            if (end > m.caretLine.min && end <= display.size() && display[end - 1] == 10)
                --end;
            s->cursor = end;
        }
        break;
    case 26:    // Page Down
        s->cursor = m.pageDown.min;
        m.m_displayedChars = m.pageDown;
        break;
    case 27:    // Page Up
        if (s->cursor == 0)
            return true;
        s->cursor = m.pageUp.min;
        m.m_displayedChars = m.pageUp;
        break;
    case 28:    // Down
    case 31: {  // Up
        bool down = r->key == 28;
        CharRange target = down ? m.lineAfter : m.lineBefore;
        // The neighbouring line comes from the last draw. On the first or last line RangeOf has
        // put that same line in its place, so the cursor does not leave it.
        LaidLine line = {target.min, target.max - target.min};
        s->cursor = HitInLine(s, display, line, m.column);
        FollowCursor(s, down);
        break;
    }
    default: {
        bool known = KeySingle(s, r);
        // KeySingle may have notified a handler that destroyed the edit, and m lies within its
        // state.
        if (!FrameIsValid(frameId))
            return known;
        if (Inside(m.m_displayedChars, s->cursor)) {
            m.storeColumn = true;
        } else {
            FollowCursor(s, true);
            Redraw(s);
        }
        return known;
    }
    }
    // The positions above come from the displayed text, which may be a placeholder while the text
    // itself is empty.
    if (s->cursor > Length(s))
        s->cursor = Length(s);
    if (!shift)
        s->term = s->cursor;
    Redraw(s);
    SendImeCaret(s);
    return true;
}

uint32_t MultiPointToCursor(const EditState* s, float x, float y) {
    if (PlaceholderShows(s))
        return 0;
    const MultiLine& m = s->ml;
    std::wstring display = DisplayText(s);
    std::vector<LaidLine> lines = LayLines(s, display, m.area.x1 - m.area.x0);
    int first = LineOf(lines, m.m_displayedChars.min);
    float lh = LineHeight(s);
    for (int i = first; i < (int)lines.size(); ++i) {
        // Finds the first shown line whose lower edge is not above the point. With the top at 100
        // and lines of 20, y 75 misses the first line (80) and hits the second (60). A point over
        // the area takes the first shown line; below the last line the cursor stays.
        float bottom = m.area.y1 - (float)(i - first + 1) * lh;
        if (y >= bottom)
            return HitInLine(s, display, lines[i], x - m.area.x0);
    }
    return s->cursor;
}

void MultiScroll(EditState* s, CharRange to) {
    CharRange& shown = s->ml.m_displayedChars;
    // At either end of the text a step can lead to the view already shown, which needs no redraw.
    if (shown.min == to.min && shown.max == to.max)
        return;
    shown = to;
    Redraw(s);
}

void MultiChildNotify(EditState* s, const FrameNotifyRecord* n) {
    if (!n || n->childId != CTL_EDIT_CHILD_SCROLL)
        return;
    switch (n->notifyId) {
    case CTL_SCROLL_NOTIFY_LINE_FWD:
        MultiScroll(s, s->ml.lineDown);
        break;
    case CTL_SCROLL_NOTIFY_LINE_BACK:
        MultiScroll(s, s->ml.lineUp);
        break;
    case CTL_SCROLL_NOTIFY_PAGE_FWD:
        MultiScroll(s, s->ml.pageDown);
        break;
    case CTL_SCROLL_NOTIFY_PAGE_BACK:
        MultiScroll(s, s->ml.pageUp);
        break;
    case CTL_SCROLL_NOTIFY_POS:
        // Negative numbers cannot be accepted, as -1 stands for no request in pendingFirst.
        if ((int)n->param1 < 0) {
            AssertFail("0<=(int)msg.notifyData", __FILE__, __LINE__);
            break;
        }
        s->ml.pendingFirst = (int)n->param1;
        Redraw(s);
        break;
    default:
        break;
    }
}

// ---- control messages ----

bool ClassQuery(FrameClassQuery* q) {
    if (!q)
        return false;
    // The base class is given even when no styles come with the query, or when their combination
    // is rejected below.
    q->baseProc = CtlDefProc;
    if (!q->styles)
        return true;
    unsigned styles = *q->styles;
    // The two exclude each other because the input method is handed the text as it is stored, not
    // the asterisks.
    if ((styles & CTL_EDIT_STYLE_ENABLE_IME) && (styles & CTL_EDIT_STYLE_PASSWORD)) {
        AssertFail("!(ENABLE_IME && PASSWORD)", __FILE__, __LINE__);
        return false;
    }
    if ((styles & CTL_EDIT_STYLE_MULTIWORD) && !(styles & (CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC))) {
        AssertFail("MULTIWORD needs ALPHA or NUMERIC", __FILE__, __LINE__);
        return false;
    }
    // Filter tests NO_WHITESPACE first, so the single blanks between words that MULTIWORD is meant
    // to allow would never get through.
    if ((styles & CTL_EDIT_STYLE_MULTIWORD) && (styles & CTL_EDIT_STYLE_NO_WHITESPACE)) {
        AssertFail("!(MULTIWORD && NO_WHITESPACE)", __FILE__, __LINE__);
        return false;
    }
    *q->styles |= CTL_STYLE_TABSTOP;
    return true;
}

bool MultiwordTrailingBlank(const EditState* s) {
    // Filter lets one blank stand at the end, since the next word may still be typed. Callers that
    // read the text or its length do not see it: "foo " reads as "foo" with length 3.
    return (Styles(s) & CTL_EDIT_STYLE_MULTIWORD) && !s->m_text.empty() && IsBlank(s->m_text.back());
}

void SetText(EditState* s, const wchar_t* text) {
    CompleteComposition(s);
    s->m_text = text;
    if (s->multiLine) {
        // A multi-line edit shows a new text from its beginning, with all ranges of the old text
        // dropped. A single-line one puts the cursor at the end.
        s->cursor = s->term = 0;
        s->ml = MultiLine();
    }
    else
        s->cursor = s->term = Length(s);
    // The new text has not been judged and may exceed the capacity. The caller set it, so no
    // change is notified.
    Refilter(s, false, false);
    Redraw(s);
}

void SetPlaceholder(EditState* s, const wchar_t* coded) {
    if (!coded || !*coded) {
        s->hasPlaceholder = false;
        s->placeholderCoded.clear();
        s->placeholderDisplay.clear();
        s->placeholderDecoded = false;
        Redraw(s);
        return;
    }
    // Stored before decoding is asked for, because FRAME_MSG_DECODED_TEXT accepts a text only
    // while this flag is set. Until that answer comes no placeholder is shown.
    s->hasPlaceholder = true;
    s->placeholderCoded = coded;
    s->placeholderDecoded = false;
    s->placeholderDisplay.clear();
    // Needed to hear of a language change, upon which the coded text is decoded again.
    FrameRegisterMessage(s->m_frameId, FRAME_MSG_LANGUAGE);
    FrameDecodeText(s->m_frameId, s->placeholderCoded.c_str(), 0);
}

int Control(EditState* s, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case CTL_EDIT_MSG_GET_READONLY:
        if (!param2) {
            AssertFail("readOnly", __FILE__, __LINE__);
            return 0;
        }
        *reinterpret_cast<uint32_t*>(param2) = s->readOnly ? 1 : 0;
        return 1;
    case CTL_EDIT_MSG_GET_TEXT: {
        wchar_t* buffer = reinterpret_cast<wchar_t*>(param2);
        if (!buffer) {
            AssertFail("text", __FILE__, __LINE__);
            return 0;
        }
        if (!param1)
            return 0;
        // The size in param1 includes the terminator: with 4, "hello" is returned as "hel" and a
        // zero. A size of 0 has been turned away above, so param1 - 1 cannot wrap.
        uint32_t n = Length(s) - (MultiwordTrailingBlank(s) ? 1 : 0);
        if (n > param1 - 1)
            n = (uint32_t)param1 - 1;
        for (uint32_t i = 0; i < n; ++i)
            buffer[i] = s->m_text[i];
        buffer[n] = 0;
        return 1;
    }
    case CTL_EDIT_MSG_GET_LENGTH:
        if (!param2) {
            AssertFail("textLen", __FILE__, __LINE__);
            return 0;
        }
        *reinterpret_cast<uint32_t*>(param2) = Length(s) - (MultiwordTrailingBlank(s) ? 1 : 0);
        return 1;
    case CTL_EDIT_MSG_SET_MARKS: {
        const CtlEditMarks* m = reinterpret_cast<const CtlEditMarks*>(param1);
        if (!m) {
            AssertFail("param", __FILE__, __LINE__);
            return 0;
        }
        // A count of 0 or null values remove all marks. Comparing before the swap saves a redraw
        // when the same marks are set again.
        std::vector<uint32_t> marks;
        if (m->count && m->values)
            marks.assign(m->values, m->values + m->count);
        if (marks == s->marks)
            return 0;
        s->marks.swap(marks);
        FrameInvalidate(s->m_frameId);
        return 0;
    }
    case CTL_EDIT_MSG_SET_MAX_CHARS:
        // At least 1, the place of the terminator; with exactly 1 the edit accepts no character.
        if (!(param1 >= 1)) {
            AssertFail("charCount >= 1", __FILE__, __LINE__);
            return 0;
        }
        s->m_maxCharCount = param1 > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)param1;
        if (s->m_maxCharCount < Count(s)) {
            Refilter(s, true, true);
            Redraw(s);
        }
        return 0;
    case CTL_EDIT_MSG_SET_READONLY:
        s->readOnly = param1 != 0;
        CompleteComposition(s);
        Redraw(s);
        return 0;
    case CTL_EDIT_MSG_SET_PLACEHOLDER:
        SetPlaceholder(s, reinterpret_cast<const wchar_t*>(param1));
        return 0;
    case CTL_EDIT_MSG_SET_SELECTION: {
        const CtlPairArg* p = reinterpret_cast<const CtlPairArg*>(param1);
        if (!p) {
            AssertFail("param", __FILE__, __LINE__);
            return 0;
        }
        // Count is the length plus one, so a position equal to the length, behind the last
        // character, is allowed. Both ends are checked before either is stored, leaving the old
        // selection whole on failure.
        if (!(p->a < Count(s))) {
            AssertFail("selection.cursorIndex < m_text.Count()", __FILE__, __LINE__);
            return 0;
        }
        if (!(p->b < Count(s))) {
            AssertFail("selection.selectionTermIndex < m_text.Count()", __FILE__, __LINE__);
            return 0;
        }
        s->cursor = (uint32_t)p->a;
        s->term = (uint32_t)p->b;
        Redraw(s);
        SendImeCaret(s);
        return 0;
    }
    case CTL_EDIT_MSG_SET_TEXT:
        if (!param1) {
            AssertFail("text", __FILE__, __LINE__);
            return 0;
        }
        SetText(s, reinterpret_cast<const wchar_t*>(param1));
        return 0;
    // The end of the way for the record sent by Content or MultiContent: whatever a class on top
    // has left in it is applied to the frame.
    case CTL_EDIT_MSG_TEXT_PARAMS:
        if (param1)
            FrameSetTextParams(hdr->frameId, reinterpret_cast<const FrameTextSetRecord*>(param1));
        return 1;
    case CTL_EDIT_MSG_CAPS_WARNING:
    case CTL_EDIT_MSG_CHILD_PROCS:
        return 0;   // the prefilled answer stands
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

}  // namespace

// The class query and the creation are handled first because no state exists yet. All other
// messages need it. After its own work a case either returns an answer or breaks, which passes the
// message on to the default procedure.
int CtlEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        ClassQuery(reinterpret_cast<FrameClassQuery*>(param1));
        return 0;
    case FRAME_MSG_CREATE: {
        EditState* s = new EditState();
        s->m_frameId = hdr->frameId;
        s->multiLine = (hdr->styles & CTL_EDIT_STYLE_MULTILINE) != 0;
        *hdr->param = s;
        return FrameDefProc(hdr, param1, param2);
    }
    default:
        break;
    }
    EditState* s = EditStateOf(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        // Must run while the state still exists, since it finds the child windows through it. The
        // global focus is cleared next, so no later call takes this frame for a live edit.
        ReleaseIme(s, false);
        if (s_focusEdit == frameId)
            s_focusEdit = 0;
        // Needed besides the wiping allocator, which is not involved when a short text lies inside
        // the state itself.
        WipeText(&s->m_text);
        delete s;
        *hdr->param = nullptr;
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DRAW_ELEMENT:
        if (DrawElement(frameId, s, reinterpret_cast<const FrameElementRecord*>(param1)))
            return 1;
        break;
    case FRAME_MSG_CHAR:
        // For this message the record's key field holds the character, not a key code.
        if (param1)
            CharInput(s, reinterpret_cast<const FrameKeyRecord*>(param1)->key);
        return 1;
    case FRAME_MSG_CONTENT:
        if (param1) {
            if (s->multiLine)
                MultiContent(s, reinterpret_cast<const FrameContentRecord*>(param1));
            else
                Content(s, reinterpret_cast<const FrameContentRecord*>(param1));
        }
        break;
    case FRAME_MSG_CREATED:
        if (s->multiLine) {
            CtlEditChildProcs procs;
            ChildProcs(s, &procs);
            if (procs.scrollBar) {
                unsigned bar = FrameCreate(frameId, CHILD_STYLE, CTL_EDIT_CHILD_SCROLL, procs.scrollBar, nullptr, nullptr);
                // A bar that is not wanted is hidden, not left out. MultiContent then gives its
                // width to the text, as it asks whether the bar is shown.
                if (bar && (hdr->styles & CTL_EDIT_STYLE_NO_SCROLLBAR))
                    FrameShow(bar, 0);
            }
            FrameSetLayoutAnchor(frameId, CTL_EDIT_CHILD_SCROLL, 0xA00u, -1);
            FrameSetMouseFlags(frameId, 32, 0);
        }
        break;
    case FRAME_MSG_CLIENT_INSETS:
        if (param2) {
            FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2);
            *insets = {4, 4, 4, 4};
            return 1;
        }
        break;
    case FRAME_MSG_IME_CANDIDATES:
    case FRAME_MSG_IME_OPEN_CANDIDATES:
        // New candidates alone do not open the window; only the open message creates it.
        if (hdr->msgId == FRAME_MSG_IME_CANDIDATES && !FrameGetChild(frameId, CTL_EDIT_CHILD_CANDIDATES))
            break;
        ForwardToChild(s, CTL_EDIT_CHILD_CANDIDATES, param1);
        break;
    case FRAME_MSG_IME_CLOSE_CANDIDATES:
        if (unsigned c = FrameGetChild(frameId, CTL_EDIT_CHILD_CANDIDATES))
            FrameDestroy(c);
        break;
    case FRAME_MSG_IME_READING:
        ForwardToChild(s, CTL_EDIT_CHILD_READING, param1);
        break;
    case FRAME_MSG_IME_READING_END:
        if (unsigned r = FrameGetChild(frameId, CTL_EDIT_CHILD_READING))
            FrameDestroy(r);
        break;
    case FRAME_MSG_IME_INPUT_STATE:
        if (const FrameImeStateRecord* r = reinterpret_cast<const FrameImeStateRecord*>(param1)) {
            bool open = r->value != 0;
            // Redraws only on a real change. The open state decides over the indicator and the
            // margin kept for it.
            if (r->mode != s->imeMode || open != s->imeOpen) {
                s->imeMode = r->mode;
                s->imeOpen = open;
                Redraw(s);
            }
        }
        break;
    case FRAME_MSG_IME_SELECTION:
        if (const FrameImeSelectionRecord* r = reinterpret_cast<const FrameImeSelectionRecord*>(param1)) {
            uint32_t count = Count(s);
            s->cursor = r->words[0] < count ? r->words[0] : Length(s);
            // Takes the end of the range that is not the cursor: the words {5, 2, 5} give term 2,
            // and {2, 2, 5} give 5. Positions behind the text are moved to its end.
            uint32_t term = r->words[2] == r->words[0] ? r->words[1] : r->words[2];
            s->term = term < count ? term : Length(s);
            Redraw(s);
        }
        break;
    case FRAME_MSG_IME_COMPOSITION:
        if (param1)
            Composition(s, reinterpret_cast<const FrameImeCompositionRecord*>(param1));
        break;
    case FRAME_MSG_KEY_DOWN:
        if (param1 && (s->multiLine ? MultiKey(s, reinterpret_cast<const FrameKeyRecord*>(param1))
                                    : KeySingle(s, reinterpret_cast<const FrameKeyRecord*>(param1))))
            return 1;
        break;
    case FRAME_MSG_KEY_FOCUS:
        Focus(s, param1 != 0);
        // After the notifications in Focus the edit may be gone, and the message is then not
        // passed on.
        if (!FrameIsValid(frameId))
            return 0;
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (param1)
            ButtonDown(s, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_MOUSE_MOVE:
        if (param1)
            MouseMove(s, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_WHEEL:
        if (s->multiLine && param1) {
            // The wheel's movement comes in the button field; its sign alone counts, one line for
            // each message.
            int delta = (int)reinterpret_cast<const FrameMouseRecord*>(param1)->button;
            if (delta < 0)
                MultiScroll(s, s->ml.lineDown);
            else if (delta > 0)
                MultiScroll(s, s->ml.lineUp);
            return 1;
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (n && n->childId == CTL_EDIT_CHILD_CAPS_WARNING && n->notifyId == CTLTEXT_NOTIFY_DECODED)
            CapsPlace(s);
        else if (s->multiLine)
            MultiChildNotify(s, n);
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            // Taken over before CapsPlace and PlaceImeWindows, which place their windows by this
            // size.
            s->width = r->clientWidth;
            s->height = r->clientHeight;
        }
        CapsPlace(s);
        if (s->imeOpen)
            PlaceImeWindows(s);
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The default answer is worked out first, then replaced by the size of the text. An empty
        // edit answers a square of the font height, so it does not shrink to nothing.
        FrameDefProc(hdr, param1, param2);
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                std::wstring display = DisplayText(s);
                float h = FrameGetFontHeight(frameId);
                if (display.empty()) {
                    *q->result = {h, h};
                } else {
                    FrameRectF rect = {0, 0, 1.0e6f, 1.0e6f};
                    FrameSizeF size = {0, 0};
                    FrameMeasureText(frameId, display.c_str(), (unsigned)display.size(), &rect,
                                     FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr, &size.w, &size.h);
                    *q->result = size;
                }
            }
        }
        return 1;
    case FRAME_MSG_TEXT_STYLE:
        Redraw(s);
        break;
    case FRAME_MSG_DECODED_TEXT:
        if (const FrameDecodedText* d = reinterpret_cast<const FrameDecodedText*>(param1)) {
            // An answer that comes after the placeholder was removed is dropped.
            if (d->slot == 0 && s->hasPlaceholder) {
                s->placeholderDisplay = d->text ? d->text : L"";
                s->placeholderDecoded = true;
                if (s->m_text.empty())
                    Redraw(s);
            }
        }
        break;
    case FRAME_MSG_LANGUAGE:
        if (s->hasPlaceholder) {
            // Takes the old language's text off until the new one has been decoded.
            s->placeholderDecoded = false;
            s->placeholderDisplay.clear();
            FrameDecodeText(frameId, s->placeholderCoded.c_str(), 0);
        }
        break;
    default:
        // The edit's own messages start at FRAME_MSG_EX; lower ones without a case go to the
        // default procedure.
        if (hdr->msgId >= FRAME_MSG_EX)
            return Control(s, hdr, param1, param2);
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

void CtlEditGetText(unsigned frameId, unsigned count, wchar_t* buffer) {
    if (!buffer) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    // The count is the buffer's size in characters with the terminator; a longer text is cut to
    // fit.
    FrameSendMessage(frameId, CTL_EDIT_MSG_GET_TEXT, count, reinterpret_cast<uintptr_t>(buffer));
}

void CtlEditSetText(unsigned frameId, const wchar_t* text) {
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    FrameSendMessage(frameId, CTL_EDIT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(text), 0);
}

unsigned CtlEditGetFocusEdit() {
    // Returns 0 while no edit has the focus.
    return s_focusEdit;
}
