// Non-client elements.
//
// Texts.  The non-client table holds one entry per frame that was given a
// title or a hot-key label, sorted by the address of the frame's
// m_nonclient part.  Each text keeps the coded string with its terminator
// and, once the text system has decoded it, the display text with its
// terminator behind it.  A decode is keyed by (completion, part): setting a
// text again, or a language change, cancels the pending decode of that key
// before it starts the new one, so the display text is always the decoding
// of the latest coded string.
//
// Tracking.  The frame procedures answer the non-client hit test (message
// 21) with the element under the mouse; the mouse part hands the presses,
// moves and releases of its non-client focus frame to this module with
// that element.  One tracking state follows that frame: the element where
// the left button went down (click) and the element under the mouse or the
// one being dragged (track), each change told with message 41.  Dragging
// the title bar moves the frame once the mouse has gone more than 4 units;
// dragging an edge or corner resizes it with the opposite edges fixed; the
// close button closes the frame when released over itself.  The resize
// cursors are chosen here and handed to the cursor part.
#include "engine/frame/framenc.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"

namespace {

enum : unsigned { TEXT_CHUNK = 128 };

struct NcText {
    TArray<wchar_t> chars{TEXT_CHUNK};
    unsigned codedCount = 0;            // the coded string with its terminator
};

struct NcEntry {
    const FrameNonClient* key;
    Frame* frame;
    NcText hotkey;
    NcText title;
};

TArray<NcEntry*> s_table;

struct Tracking {
    Frame* frame;                       // the tracked frame, or null
    unsigned click, track;
    float startX, startY;               // mouse, 0..1
    float startLeft, startTop;          // from the parent's client left and top
    float startW, startH;
    bool started;
    unsigned cursor;
};
Tracking s_focus;

const unsigned ELEMENT_CURSOR[13] = {0, 0, 0, 0, 5, 4, 5, 4, 3, 2, 3, 2, 0};

// ---- table ----

unsigned NcLowerBound(const FrameNonClient* key) {
    unsigned lo = 0, hi = s_table.Count();
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (s_table[mid]->key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

NcEntry* Find(const FrameNonClient* key) {
    unsigned index = NcLowerBound(key);
    return index < s_table.Count() && s_table[index]->key == key ? s_table[index] : nullptr;
}

NcEntry* FindOrInsert(Frame* frame) {
    const FrameNonClient* key = &frame->m_nonclient;
    unsigned index = NcLowerBound(key);
    if (index < s_table.Count() && s_table[index]->key == key)
        return s_table[index];
    void* mem = ALLOC(sizeof(NcEntry), 0);
    if (!mem)
        return nullptr;
    NcEntry* entry = new (mem) NcEntry;
    entry->key = key;
    entry->frame = frame;
    s_table.Add(nullptr);
    for (unsigned i = s_table.Count() - 1; i > index; --i)
        s_table[i] = s_table[i - 1];
    s_table[index] = entry;
    return entry;
}

// ---- decoding ----

void Arrived(NcText NcEntry::*member, void* param, const wchar_t* text) {
    NcEntry* entry = Find(static_cast<const FrameNonClient*>(param));
    if (!entry) {
        LogMsg(LOG_SEVERITY_WARNING, "frame non-client: decoded text for a frame without an entry dropped");
        return;
    }
    NcText& target = entry->*member;
    target.chars.Truncate(target.codedCount);
    target.chars.Append(text ? text : L"", StrLen(text ? text : L"") + 1);
    FrameInvalidate(entry->frame->Id());
}

void TitleArrived(void* param, const wchar_t* text) {
    Arrived(&NcEntry::title, param, text);
}

void HotkeyArrived(void* param, const wchar_t* text) {
    Arrived(&NcEntry::hotkey, param, text);
}

// Decodes the text's coded part again (the result may arrive at once).
void Decode(NcEntry* entry, NcText NcEntry::*member, TextResultFunc done) {
    void* key = const_cast<FrameNonClient*>(entry->key);
    TextCancelDecode(done, key);
    NcText& text = entry->*member;
    if (!text.codedCount)
        return;
    text.chars.Truncate(text.codedCount);
    // The decoder copies the coded string before any result can arrive.
    TextDecodeAsync(text.chars.Ptr(), done, key);
}

void SetText(unsigned frameId, const wchar_t* coded, NcText NcEntry::*member, TextResultFunc done) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    NcEntry* entry = FindOrInsert(frame);
    if (!entry)
        return;
    NcText& text = entry->*member;
    TextCancelDecode(done, const_cast<FrameNonClient*>(entry->key));
    text.chars.Set(coded, StrLen(coded) + 1);
    text.codedCount = text.chars.Count();
    Decode(entry, member, done);
}

const wchar_t* GetText(unsigned frameId, NcText NcEntry::*member) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return L"";
    NcEntry* entry = Find(&frame->m_nonclient);
    if (!entry)
        return L"";
    const NcText& text = entry->*member;
    if (text.chars.Count() <= text.codedCount)
        return L"";
    return text.chars.Ptr() + text.codedCount;
}

// ---- tracking ----

bool Alive(const Frame* frame, unsigned frameId) {
    return frameId && FrameFind(frameId) == frame;
}

void SetElements(Frame* frame, unsigned click, unsigned track, unsigned flag) {
    if (click == s_focus.click && track == s_focus.track)
        return;
    unsigned changed = 0;
    if (click != s_focus.click)
        changed |= (1u << click) | (1u << s_focus.click);
    if (track != s_focus.track)
        changed |= (1u << track) | (1u << s_focus.track);
    s_focus.click = click;
    s_focus.track = track;
    FrameNonClientRecord record = {flag, changed, click, track};
    FrameSendInternal(frame, FRAME_MSG_NONCLIENT, reinterpret_cast<uintptr_t>(&record), 0);
}

void ChooseCursor(unsigned element) {
    unsigned kind = element < 13 ? ELEMENT_CURSOR[element] : 0;
    if (kind == s_focus.cursor)
        return;
    s_focus.cursor = kind;
    FrameCursorSetSystemKind(kind);
}

// Starts following a frame the mouse part hands over.
void Follow(Frame* frame) {
    if (s_focus.frame == frame)
        return;
    if (s_focus.frame)
        FrameNonClientEnd(s_focus.frame);
    s_focus.frame = frame;
    s_focus.click = s_focus.track = 0;
    s_focus.started = false;
}

FrameSizeF ParentClient(const Frame* frame) {
    const Frame* parent = frame->Parent();
    if (!parent)
        return FrameGetRootSize();
    const FrameRectF& c = parent->m_rect.m_clientRect;
    return FrameSizeF{c.x1 - c.x0, c.y1 - c.y0};
}

// The frame rectangle as a start position {left, top distance} in its
// parent's client area.
bool StoreStart(const Frame* frame) {
    const FrameRectF& r = frame->m_rect.m_frameRect;
    if (!(r.x0 <= r.x1 && r.y0 <= r.y1)) {
        AssertFail("MathRectIsValid(rect)", __FILE__, __LINE__);
        return false;
    }
    const Frame* parent = frame->Parent();
    FrameRectF client = parent ? parent->m_rect.m_clientRect : FrameRectF{0, 0, 0, 0};
    s_focus.startLeft = r.x0 - client.x0;
    s_focus.startTop = client.y1 - r.y1;
    s_focus.startW = r.x1 - r.x0;
    s_focus.startH = r.y1 - r.y0;
    return true;
}

// Places the frame with its left and top edges anchored.
void Place(Frame* frame, float left, float top, float width, float height) {
    FrameSizeF parent = ParentClient(frame);
    FramePointF position = {left, parent.h - top - height};
    FrameSizeF size = {width, height};
    FrameSetPlacementEx(frame->Id(), &position, &size, FRAME_PLACE_LEFT | FRAME_PLACE_TOP);
}

void Delta(const EventMouseRecord& evt, float* dx, float* dy) {
    float x = evt.x < 0.0f ? 0.0f : evt.x > 1.0f ? 1.0f : evt.x;
    float y = evt.y < 0.0f ? 0.0f : evt.y > 1.0f ? 1.0f : evt.y;
    if (!(x == x))
        x = s_focus.startX;             // not a number: no movement
    if (!(y == y))
        y = s_focus.startY;
    FrameSizeF root = FrameGetRootSize();
    *dx = (x - s_focus.startX) * root.w;
    *dy = (y - s_focus.startY) * root.h;
}

bool IsLeft(unsigned e) { return e == FRAME_NC_TOP_LEFT || e == FRAME_NC_BOTTOM_LEFT || e == FRAME_NC_LEFT; }
bool IsRight(unsigned e) { return e == FRAME_NC_TOP_RIGHT || e == FRAME_NC_BOTTOM_RIGHT || e == FRAME_NC_RIGHT; }
bool IsTop(unsigned e) { return e == FRAME_NC_TOP_LEFT || e == FRAME_NC_TOP_RIGHT || e == FRAME_NC_TOP; }
bool IsBottom(unsigned e) { return e == FRAME_NC_BOTTOM_RIGHT || e == FRAME_NC_BOTTOM_LEFT || e == FRAME_NC_BOTTOM; }
bool IsResize(unsigned e) { return e >= FRAME_NC_TOP_LEFT && e <= FRAME_NC_LEFT; }

// False when the frame went.
bool ResizeTrack(Frame* frame, const EventMouseRecord& evt) {
    float dx, dy;
    Delta(evt, &dx, &dy);
    if (!s_focus.started && dx * dx + dy * dy <= 16.0f)
        return true;
    unsigned e = s_focus.click;
    float w = s_focus.startW, h = s_focus.startH;
    if (IsLeft(e))
        w = s_focus.startW - dx;
    else if (IsRight(e))
        w = s_focus.startW + dx;
    if (IsLeft(e) || IsRight(e))
        w = w < 10.0f ? 10.0f : w;
    if (IsTop(e))
        h = s_focus.startH + dy;
    else if (IsBottom(e))
        h = s_focus.startH - dy;
    if (IsTop(e) || IsBottom(e))
        h = h < 10.0f ? 10.0f : h;
    FrameSizeI minimum = FrameGetMinSize(frame->Id());
    if (minimum.w && w < (float)minimum.w)
        w = (float)minimum.w;
    if (minimum.h && h < (float)minimum.h)
        h = (float)minimum.h;
    const int16_t* maximum = frame->m_rect.m_maxSize;
    if (maximum[0] && w > (float)maximum[0])
        w = (float)maximum[0];
    if (maximum[1] && h > (float)maximum[1])
        h = (float)maximum[1];
    float left = IsLeft(e) ? s_focus.startLeft - (w - s_focus.startW) : s_focus.startLeft;
    float top = IsTop(e) ? s_focus.startTop - (h - s_focus.startH) : s_focus.startTop;
    if (!s_focus.started) {
        unsigned frameId = frame->Id();
        s_focus.started = true;
        FrameStateChange(frame, FRAME_STATE_SIZING, 0, 0);
        FrameSendInternal(frame, FRAME_MSG_SIZE_START, 0, 0);
        if (!Alive(frame, frameId) || s_focus.frame != frame)
            return false;
    }
    Place(frame, left, top, w, h);
    return true;
}

void EntryFree(NcEntry* entry) {
    entry->~NcEntry();
    FREE(entry);
}

}  // namespace

// ---------------------------------------------------------------------------
// Frame API
// ---------------------------------------------------------------------------

void FrameSetTitle(unsigned frameId, const wchar_t* encodedTitle) {
    if (!encodedTitle) {
        AssertFail("encodedTitle", __FILE__, __LINE__);
        return;
    }
    SetText(frameId, encodedTitle, &NcEntry::title, TitleArrived);
}

void FrameSetHotkey(unsigned frameId, const wchar_t* encodedHotkey) {
    if (!encodedHotkey) {
        AssertFail("encodedHotkey", __FILE__, __LINE__);
        return;
    }
    SetText(frameId, encodedHotkey, &NcEntry::hotkey, HotkeyArrived);
}

const wchar_t* FrameGetTitle(unsigned frameId) {
    return GetText(frameId, &NcEntry::title);
}

const wchar_t* FrameGetHotkey(unsigned frameId) {
    return GetText(frameId, &NcEntry::hotkey);
}

// ---------------------------------------------------------------------------
// Frame system
// ---------------------------------------------------------------------------

void FrameNonClientPress(Frame* frame, const EventMouseRecord& evt, unsigned element) {
    Follow(frame);
    if (evt.buttonState != 1)
        return;
    s_focus.startX = evt.x;
    s_focus.startY = evt.y;
    s_focus.started = false;
    if (IsResize(element)) {
        if (!StoreStart(frame))
            return;
        const FrameRectPart& part = frame->m_rect;
        // An empty placed extent keeps being measured.
        if (part.m_place[0] == part.m_place[2] && (element == FRAME_NC_TOP || element == FRAME_NC_BOTTOM))
            s_focus.startW = 0.0f;
        if (part.m_place[1] == part.m_place[3] && (element == FRAME_NC_LEFT || element == FRAME_NC_RIGHT))
            s_focus.startH = 0.0f;
    } else if (element == FRAME_NC_TITLE) {
        if (!StoreStart(frame))
            return;
    } else if (element != FRAME_NC_CLOSE) {
        return;
    }
    ChooseCursor(element);
    SetElements(frame, element, element, evt.second & 1);
}

void FrameNonClientMove(Frame* frame, const EventMouseRecord& evt, unsigned element) {
    Follow(frame);
    unsigned flag = evt.second & 1;
    unsigned click = s_focus.click;
    if (IsResize(click)) {
        if (!ResizeTrack(frame, evt))
            return;
        SetElements(frame, click, click, flag);
    } else if (click == FRAME_NC_CLOSE) {
        SetElements(frame, click, element, flag);
    } else if (click == FRAME_NC_TITLE) {
        float dx, dy;
        Delta(evt, &dx, &dy);
        if (!s_focus.started) {
            if (dx * dx + dy * dy <= 16.0f)
                return;
            unsigned frameId = frame->Id();
            s_focus.started = true;
            FrameStateChange(frame, FRAME_STATE_MOVING, 0, 0);
            FrameSendInternal(frame, FRAME_MSG_MOVE_START, 0, 0);
            if (!Alive(frame, frameId) || s_focus.frame != frame)
                return;
        }
        const FrameRectF& r = frame->m_rect.m_frameRect;
        Place(frame, s_focus.startLeft + dx, s_focus.startTop - dy, r.x1 - r.x0, r.y1 - r.y0);
    } else {
        ChooseCursor(element);
        SetElements(frame, click, element, flag);
    }
}

void FrameNonClientRelease(Frame* frame, const EventMouseRecord& evt, unsigned element) {
    Follow(frame);
    unsigned frameId = frame->Id();
    unsigned click = s_focus.click;
    if (click == FRAME_NC_CLOSE && element == FRAME_NC_CLOSE) {
        FrameClose(frameId);
        if (!Alive(frame, frameId))
            return;
    }
    if (click == FRAME_NC_TITLE && s_focus.started) {
        s_focus.started = false;
        FrameStateChange(frame, 0, FRAME_STATE_MOVING, 0);
        FrameSendInternal(frame, FRAME_MSG_MOVE_END, 0, 0);
    } else if (IsResize(click) && s_focus.started) {
        s_focus.started = false;
        FrameStateChange(frame, 0, FRAME_STATE_SIZING, 0);
        FrameSendInternal(frame, FRAME_MSG_SIZE_END, 0, 0);
    }
    if (!Alive(frame, frameId) || s_focus.frame != frame)
        return;
    ChooseCursor(element);
    SetElements(frame, 0, element, evt.second & 1);
}

void FrameNonClientEnd(Frame* frame) {
    if (s_focus.frame != frame)
        return;
    if (s_focus.click || s_focus.track)
        SetElements(frame, 0, 0, 0);
    if (s_focus.frame == frame)
        s_focus.frame = nullptr;
}

void FrameNonClientGetElements(const Frame* frame, unsigned* click, unsigned* track) {
    bool tracked = frame && frame == s_focus.frame;
    *click = tracked ? s_focus.click : 0;
    *track = tracked ? s_focus.track : 0;
}

void FrameNonClientLanguageChanged() {
    // Decodes may complete at once and touch the table: walk by key.
    for (unsigned i = 0; i < s_table.Count(); ++i) {
        NcEntry* entry = s_table[i];
        if (entry->title.codedCount)
            Decode(entry, &NcEntry::title, TitleArrived);
        if (i < s_table.Count() && s_table[i] == entry && entry->hotkey.codedCount)
            Decode(entry, &NcEntry::hotkey, HotkeyArrived);
    }
}

void FrameNonClientDestruct(Frame* frame) {
    if (s_focus.frame == frame) {
        AssertFail("this != s_focus", __FILE__, __LINE__);
        s_focus.frame = nullptr;
    }
    const FrameNonClient* key = &frame->m_nonclient;
    unsigned index = NcLowerBound(key);
    if (index >= s_table.Count() || s_table[index]->key != key)
        return;
    NcEntry* entry = s_table[index];
    void* param = const_cast<FrameNonClient*>(key);
    TextCancelDecode(TitleArrived, param);
    TextCancelDecode(HotkeyArrived, param);
    s_table.RemoveAt(index);
    EntryFree(entry);
}
