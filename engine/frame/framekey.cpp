// Keyboard focus, the modal stack and the key map.
//
// Key presses go to the focus frame unless a frame registered for the key
// is preferred (FrameKeyBetter); the frame that received a press also
// receives its release, whatever happens to the registrations meanwhile.
// While modal frames are open only the top one and its descendants (and the
// focus frame) take keyboard input.  Everything runs on the OS/input
// context's thread.
#include "engine/frame/frameint.h"

#include <new>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/framereg.h"

// A registration of a frame for one key (or for all keys).
struct FrameKeyReg {
    unsigned key;
    unsigned flags;
    Frame* frame;
    TLink<FrameKeyReg> frameLink;       // in the frame's m_registerList
    TLink<FrameKeyReg> keyLink;         // in the list of its key
};

// A key press delivered to a frame and not yet released.
struct FrameKeyDispatch {
    unsigned key;                       // as delivered
    unsigned flags;                     // of the winning registration, 0 for the focus
    Frame* frame;
    TLink<FrameKeyDispatch> recordLink; // in the pressed-key record
    TLink<FrameKeyDispatch> frameLink;  // in the frame's m_dispatchList
};

FrameKeys::FrameKeys()
    : m_dispatchList(LINK_OFFSET(FrameKeyDispatch, frameLink)),
      m_registerList(LINK_OFFSET(FrameKeyReg, frameLink)) {}

namespace {

struct KeyRegList : THashTableNode<KeyRegList, THashKeyVal<unsigned>> {
    KeyRegList() : nodes(LINK_OFFSET(FrameKeyReg, keyLink)) {}
    TList<FrameKeyReg> nodes;
};

struct PressedKey : THashTableNode<PressedKey, THashKeyVal<unsigned>> {
    PressedKey() : nodes(LINK_OFFSET(FrameKeyDispatch, recordLink)) {}
    TList<FrameKeyDispatch> nodes;
};

template <class T>
T* NewNode() {
    void* mem = ALLOC(sizeof(T), 0);
    return mem ? new (mem) T : nullptr;
}

template <class T>
void DeleteNode(T* node) {
    node->~T();
    FREE(node);
}

struct ModalEntry {
    Frame* frame;
    Frame* savedFocus;
};

struct KeyState {
    Frame* focus = nullptr;
    TArray<ModalEntry> modalStack;
    THashTable<KeyRegList, THashKeyVal<unsigned>> keyLists;     // lists live until exit
    TList<FrameKeyReg> allKeys{LINK_OFFSET(FrameKeyReg, keyLink)};
    THashTable<PressedKey, THashKeyVal<unsigned>> pressed;
    unsigned remapTable[KEYS];
    unsigned imeValue = 0;

    KeyState() {
        for (unsigned k = 0; k < KEYS; ++k)
            remapTable[k] = k;
    }
    ~KeyState() {
        while (KeyRegList* list = keyLists.Head()) {
            keyLists.Unlink(list);
            list->nodes.UnlinkAll();
            DeleteNode(list);
        }
        while (PressedKey* record = pressed.Head()) {
            pressed.Unlink(record);
            record->nodes.UnlinkAll();
            DeleteNode(record);
        }
        allKeys.UnlinkAll();
    }
};

KeyState s_key;

// ---------------------------------------------------------------------------
// Eligibility and preference
// ---------------------------------------------------------------------------

bool IsDescendantOrSelf(const Frame* frame, const Frame* ancestor) {
    for (const Frame* f = frame; f; f = f->Parent()) {
        if (f == ancestor)
            return true;
    }
    return false;
}

bool Eligible(Frame* frame) {
    if (!frame || FrameFind(frame->Id()) != frame || frame->state.Test(FRAME_STATE_DESTROYING))
        return false;
    if (!FrameStateIsVisible(frame) || !FrameStateIsEnabled(frame))
        return false;
    if (frame == s_key.focus || !s_key.modalStack.Count())
        return true;
    return IsDescendantOrSelf(frame, s_key.modalStack.Top().frame);
}

// Modifiers that a registration requires.
unsigned RequiredModifiers(const FrameKeyReg* reg) {
    unsigned mods = 0;
    if ((reg->flags & FRAME_KEY_MOD_ALT) || reg->key == KEY_ALT)
        mods |= EVENT_MOD_ALT;
    if ((reg->flags & FRAME_KEY_MOD_CTRL) || reg->key == KEY_CTRL)
        mods |= EVENT_MOD_CTRL;
    if ((reg->flags & FRAME_KEY_MOD_SHIFT) || reg->key == KEY_SHIFT)
        mods |= EVENT_MOD_SHIFT;
    return mods;
}

// The best registration for key with modifiers mods, or null.
FrameKeyReg* KeyFind(unsigned key, unsigned mods, unsigned pressedKey) {
    KeyRegList* list = s_key.keyLists.Find(key);
    if (!list)
        return nullptr;
    FrameKeyReg* best = nullptr;
    for (FrameKeyReg* node = list->nodes.Head(); node; node = list->nodes.Next(node)) {
        if (node->key != key) {
            AssertFail("regNode->key == key", __FILE__, __LINE__);
            continue;
        }
        if (!(node->flags & FRAME_KEY_ANY_MODS) && RequiredModifiers(node) != mods)
            continue;
        if (FrameKeyBetter(best ? best->frame : nullptr, best ? best->flags : 0, node->frame, node->flags,
                           pressedKey))
            best = node;
    }
    return best;
}

// ---------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------

// Takes the focus from its frame: bit 0x20 cleared, message 31 with 0.
void ClearFocus() {
    Frame* old = s_key.focus;
    if (!old)
        return;
    s_key.focus = nullptr;
    unsigned oldId = old->Id();
    FrameStateChange(old, 0, FRAME_STATE_KEY_FOCUS, 0);
    if (FrameFind(oldId) == old)
        FrameSendInternal(old, FRAME_MSG_KEY_FOCUS, 0, 0);
}

int SetFocus(Frame* frame) {
    if (frame == s_key.focus)
        return frame ? 1 : 0;
    if (frame && !FrameStateIsVisible(frame))
        return 0;
    unsigned frameId = frame ? frame->Id() : 0;
    if (s_key.focus) {
        ClearFocus();
        if (frame) {
            if (s_key.focus)
                return 1;                       // a handler set a focus of its own
            if (FrameFind(frameId) != frame)
                return 0;
        }
    }
    if (!frame)
        return 0;
    s_key.focus = frame;
    FrameStateChange(frame, FRAME_STATE_KEY_FOCUS, 0, 0);
    if (FrameFind(frameId) != frame)
        return 0;
    return FrameSendInternal(frame, FRAME_MSG_KEY_FOCUS, 1, 0);
}

// ---------------------------------------------------------------------------
// Pressed keys
// ---------------------------------------------------------------------------

void DispatchFree(FrameKeyDispatch* node) {
    node->recordLink.Unlink();
    node->frameLink.Unlink();
    DeleteNode(node);
}

// Message 32 for every key a frame still holds.
void ReleaseFrameKeys(Frame* frame) {
    unsigned frameId = frame->Id();
    while (FrameKeyDispatch* node = frame->m_keys.m_dispatchList.Head()) {
        if (node->frame != frame) {
            AssertFail("node->frame == frame", __FILE__, __LINE__);
            DispatchFree(node);
            continue;
        }
        FrameKeyRecord record = {node->key, 0, 0};
        DispatchFree(node);
        FrameSendInternal(frame, FRAME_MSG_KEY_UP, reinterpret_cast<uintptr_t>(&record), 0);
        if (FrameFind(frameId) != frame)
            return;
    }
}

// ---------------------------------------------------------------------------
// Registrations
// ---------------------------------------------------------------------------

void RegFree(FrameKeyReg* node) {
    node->frameLink.Unlink();
    node->keyLink.Unlink();
    DeleteNode(node);
}

FrameKeyReg* RegAdd(Frame* frame, unsigned key, unsigned flags, TList<FrameKeyReg>* list) {
    FrameKeyReg* node = NewNode<FrameKeyReg>();
    if (!node)
        return nullptr;
    node->key = key;
    node->flags = flags;
    node->frame = frame;
    list->LinkTail(node);
    frame->m_keys.m_registerList.LinkTail(node);
    return node;
}

// Frees the frame's registrations that match.
template <class Pred>
void RegRemoveIf(Frame* frame, Pred pred) {
    TList<FrameKeyReg>& list = frame->m_keys.m_registerList;
    for (FrameKeyReg* node = list.Head(); node;) {
        FrameKeyReg* next = list.Next(node);
        if (pred(node))
            RegFree(node);
        node = next;
    }
}

// ---------------------------------------------------------------------------
// Messages to the focus frame
// ---------------------------------------------------------------------------

Frame* EligibleFocus() {
    return Eligible(s_key.focus) ? s_key.focus : nullptr;
}

void SendFocus(unsigned msgId, const void* record) {
    if (Frame* focus = EligibleFocus())
        FrameSendInternal(focus, msgId, reinterpret_cast<uintptr_t>(record), 0);
}

bool ReadKeyRecord(const EventHdr& hdr, const void* data, EventKeyRecord* record) {
    if (hdr.bytes != sizeof(*record) || !data) {
        LogMsg(2, "FrameKey: event %u with %u bytes ignored", hdr.id, hdr.bytes);
        return false;
    }
    memcpy(record, data, sizeof(*record));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Frame-part hooks
// ---------------------------------------------------------------------------

void FrameKeyConstruct(Frame* frame) {
    if (!(frame->m_styles & FRAME_STYLE_MODAL))
        return;
    ModalEntry entry = {frame, s_key.focus};
    s_key.modalStack.Add(entry);
    ClearFocus();
}

void FrameKeyReleaseRoles(Frame* frame) {
    // A modal frame gives the focus back to the frame that had it.
    if (frame->m_styles & FRAME_STYLE_MODAL) {
        if (!s_key.modalStack.Count()) {
            AssertFail("s_modalStack.Count()", __FILE__, __LINE__);
        } else {
            unsigned index = (unsigned)-1;
            for (unsigned i = s_key.modalStack.Count(); i-- > 0;) {
                if (s_key.modalStack[i].frame == frame) {
                    index = i;
                    break;
                }
            }
            if (index == (unsigned)-1) {
                AssertFail("index != (unsigned)-1", __FILE__, __LINE__);
            } else {
                Frame* saved = s_key.modalStack[index].savedFocus;
                s_key.modalStack.RemoveAt(index);
                SetFocus(saved && saved != frame && FrameFind(saved->Id()) == saved ? saved : nullptr);
            }
        }
    }
    if (s_key.focus == frame)
        ClearFocus();
    for (ModalEntry& entry : s_key.modalStack) {
        if (entry.savedFocus == frame)
            entry.savedFocus = nullptr;
    }
    RegRemoveIf(frame, [](FrameKeyReg*) { return true; });
    ReleaseFrameKeys(frame);
}

void FrameKeyDestruct(Frame* frame) {
    FrameKeys& keys = frame->m_keys;
    if (keys.m_dispatchList.Head()) {
        AssertFail("!m_dispatchList.Head()", __FILE__, __LINE__);
        while (FrameKeyDispatch* node = keys.m_dispatchList.Head())
            DispatchFree(node);
    }
    if (keys.m_registerList.Head()) {
        AssertFail("!m_registerList.Head()", __FILE__, __LINE__);
        while (FrameKeyReg* node = keys.m_registerList.Head())
            RegFree(node);
    }
    if (frame == s_key.focus) {
        AssertFail("Frame::FromKey(this)!= s_focus", __FILE__, __LINE__);
        s_key.focus = nullptr;
    }
}

void FrameKeyStateChanged(Frame* frame, unsigned state, unsigned changed) {
    unsigned old = state ^ changed;
    bool visibilityMoved = ((old & FRAME_STATE_HIDING) != 0) != ((state & FRAME_STATE_HIDING) != 0);
    if (visibilityMoved && s_key.focus && !FrameStateIsVisible(s_key.focus))
        ClearFocus();
    if ((changed & FRAME_STATE_DISABLED) && (state & FRAME_STATE_DISABLED) && FrameFind(frame->Id()) == frame)
        ReleaseFrameKeys(frame);
}

bool FrameKeyBetter(Frame* best, unsigned bestFlags, Frame* candidate, unsigned candidateFlags, unsigned key) {
    if (!Eligible(candidate))
        return false;
    if (!Eligible(best))
        return true;
    unsigned d = bestFlags ^ candidateFlags;
    if (key >= KEY_F1 && key <= KEY_F12 && (d & FRAME_KEY_SINGLE))
        return (candidateFlags & FRAME_KEY_SINGLE) != 0;
    if (d & FRAME_KEY_PREFERRED)
        return (candidateFlags & FRAME_KEY_PREFERRED) != 0;
    if (best == s_key.focus)
        return false;
    if (candidate == s_key.focus)
        return true;
    if (d & FRAME_KEY_ANY_MODS)
        return !(candidateFlags & FRAME_KEY_ANY_MODS);
    return candidate->m_cacheDepth > best->m_cacheDepth;
}

Frame* FrameKeyGetFocus() {
    return s_key.focus;
}

unsigned FrameKeyGetImeValue() {
    return s_key.imeValue;
}

// ---------------------------------------------------------------------------
// Key events
// ---------------------------------------------------------------------------

void FrameKeyPress(unsigned key, unsigned repeat, unsigned modifiers) {
    if (FrameMouseTakeKey(key))
        return;
    PressedKey* record = s_key.pressed.Find(key);
    if (!repeat) {
        if (record)
            return;                             // a second first press
        record = NewNode<PressedKey>();
        if (!record)
            return;
        record->SetValue(key);
        s_key.pressed.Add(record);
    }

    Frame* target = s_key.focus;
    unsigned flags = 0;
    unsigned delivered = target ? key : FRAME_KEY_NO_FOCUS;
    if (FrameKeyReg* reg = KeyFind(key, modifiers, key)) {
        if (FrameKeyBetter(target, flags, reg->frame, reg->flags, key)) {
            target = reg->frame;
            flags = reg->flags;
            delivered = key;
        }
    }
    if (key < KEYS && s_key.remapTable[key] != key) {
        unsigned remapped = s_key.remapTable[key];
        if (FrameKeyReg* reg = KeyFind(remapped, modifiers, remapped)) {
            if (FrameKeyBetter(target, flags, reg->frame, reg->flags, remapped)) {
                target = reg->frame;
                flags = reg->flags;
                delivered = remapped;
            }
        }
    }
    if (!target || !Eligible(target))
        return;
    if (repeat && target != s_key.focus && !(flags & FRAME_KEY_REPEATS))
        return;
    if (!repeat) {
        FrameKeyDispatch* node = NewNode<FrameKeyDispatch>();
        if (node) {
            node->key = delivered;
            node->flags = flags;
            node->frame = target;
            record->nodes.LinkTail(node);
            target->m_keys.m_dispatchList.LinkTail(node);
        }
    }
    FrameKeyRecord message = {delivered, repeat, modifiers};
    FrameSendInternal(target, FRAME_MSG_KEY_DOWN, reinterpret_cast<uintptr_t>(&message), 0);
}

void FrameKeyRelease(unsigned key, unsigned repeat, unsigned modifiers) {
    PressedKey* record = s_key.pressed.Find(key);
    if (!record)
        return;
    s_key.pressed.Unlink(record);
    while (FrameKeyDispatch* node = record->nodes.Head()) {
        Frame* frame = node->frame;
        FrameKeyRecord message = {node->key, repeat, modifiers};
        DispatchFree(node);
        if (FrameFind(frame->Id()) == frame)
            FrameSendInternal(frame, FRAME_MSG_KEY_UP, reinterpret_cast<uintptr_t>(&message), 0);
    }
    DeleteNode(record);
}

void FrameKeyOnKeyDown(const EventHdr& hdr, const void* data) {
    EventKeyRecord record;
    if (ReadKeyRecord(hdr, data, &record))
        FrameKeyPress(record.key, record.repeat, record.modifiers);
}

void FrameKeyOnKeyUp(const EventHdr& hdr, const void* data) {
    EventKeyRecord record;
    if (ReadKeyRecord(hdr, data, &record))
        FrameKeyRelease(record.key, record.repeat, record.modifiers);
}

void FrameKeyOnChar(const EventHdr& hdr, const void* data) {
    EventKeyRecord record;
    if (!ReadKeyRecord(hdr, data, &record))
        return;
    FrameKeyReg* best = nullptr;
    for (FrameKeyReg* node = s_key.allKeys.Head(); node; node = s_key.allKeys.Next(node)) {
        if (node->key != FRAME_KEY_ALL) {
            AssertFail("regNode->key == (unsigned)-1", __FILE__, __LINE__);
            continue;
        }
        if (FrameKeyBetter(best ? best->frame : nullptr, best ? best->flags : 0, node->frame, node->flags,
                           FRAME_KEY_ALL))
            best = node;
    }
    FrameKeyRecord message = {record.key, record.repeat, record.modifiers};
    if (best) {
        if (!record.repeat || (best->flags & FRAME_KEY_REPEATS))
            FrameSendInternal(best->frame, FRAME_MSG_CHAR, reinterpret_cast<uintptr_t>(&message), 0);
        return;
    }
    SendFocus(FRAME_MSG_CHAR, &message);
}

void FrameKeyOnImeChar(const EventHdr& hdr, const void* data) {
    EventKeyRecord record;
    if (!ReadKeyRecord(hdr, data, &record))
        return;
    FrameKeyRecord message = {record.key & 0xFFFF, record.repeat, record.modifiers};
    SendFocus(FRAME_MSG_CHAR, &message);
}

void FrameKeyOnInputState(const EventHdr& hdr, const void* data) {
    if (hdr.bytes != 3 * sizeof(unsigned) || !data) {
        LogMsg(2, "FrameKey: event %u with %u bytes ignored", hdr.id, hdr.bytes);
        return;
    }
    unsigned words[3];
    memcpy(words, data, sizeof(words));
    s_key.imeValue = words[2];
    FrameImeStateRecord message = {words[1], words[2]};
    SendFocus(FRAME_MSG_IME_INPUT_STATE, &message);
}

void FrameKeyOnImeEvent(const EventHdr& hdr, const void* data) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    unsigned words[9] = {};
    unsigned have = hdr.bytes / sizeof(unsigned);
    if (bytes)
        memcpy(words, bytes, (have < 9 ? have : 9) * sizeof(unsigned));
    switch (hdr.id) {
        case EVENT_IME_CANDIDATES:
        case EVENT_IME_OPEN_CANDIDATES: {
            if (hdr.bytes < 8 * sizeof(unsigned))
                break;
            FrameImeListRecord message;
            memcpy(message.words, words, sizeof(message.words));
            message.data = bytes + 8 * sizeof(unsigned);
            SendFocus(hdr.id == EVENT_IME_CANDIDATES ? FRAME_MSG_IME_CANDIDATES : FRAME_MSG_IME_OPEN_CANDIDATES,
                      &message);
            return;
        }
        case EVENT_IME_CLOSE_CANDIDATES:
            SendFocus(FRAME_MSG_IME_CLOSE_CANDIDATES, nullptr);
            return;
        case EVENT_IME_READING_END:
            SendFocus(FRAME_MSG_IME_READING_END, nullptr);
            return;
        case EVENT_IME_READING: {
            if (hdr.bytes < 4 * sizeof(unsigned))
                break;
            if (!words[1]) {
                SendFocus(FRAME_MSG_IME_READING_END, nullptr);
                return;
            }
            FrameImeReadingRecord message;
            memcpy(message.words, words, sizeof(message.words));
            message.data = bytes + 4 * sizeof(unsigned);
            SendFocus(FRAME_MSG_IME_READING, &message);
            return;
        }
        case EVENT_IME_SELECTION: {
            if (hdr.bytes != 3 * sizeof(unsigned))
                break;
            FrameImeSelectionRecord message;
            memcpy(message.words, words, sizeof(message.words));
            SendFocus(FRAME_MSG_IME_SELECTION, &message);
            return;
        }
        case EVENT_IME_COMPOSITION: {
            // 9 words, then the text (word 6 bytes) and what follows it.
            if (hdr.bytes < 9 * sizeof(unsigned) ||
                hdr.bytes - 9 * sizeof(unsigned) < (uint64_t)words[6] + words[7])
                break;
            const uint8_t* text = bytes + 9 * sizeof(unsigned);
            FrameImeCompositionRecord message;
            memcpy(message.words, words, sizeof(message.words));
            message.text = reinterpret_cast<const wchar_t*>(text);
            message.length = words[6] / 2;
            message.extra = words[5] ? text + words[6] : nullptr;
            message.extraCount = words[5];
            SendFocus(FRAME_MSG_IME_COMPOSITION, &message);
            return;
        }
        case EVENT_IME_CHAR:
            FrameKeyOnImeChar(hdr, data);
            return;
        default:
            return;
    }
    LogMsg(2, "FrameKey: event %u with %u bytes ignored", hdr.id, hdr.bytes);
}

// ---------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------

int FrameSetFocus(unsigned frameId) {
    Frame* frame = nullptr;
    if (frameId) {
        frame = FrameGetRecord(frameId);
        if (!frame)
            return 0;
    }
    return SetFocus(frame);
}

unsigned FrameGetFocus() {
    return s_key.focus ? s_key.focus->Id() : 0;
}

void FrameRegisterKey(unsigned frameId, unsigned key, unsigned flags) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    TList<FrameKeyReg>& mine = frame->m_keys.m_registerList;
    for (FrameKeyReg* node = mine.Head(); node; node = mine.Next(node)) {
        if (node->key == key && node->key != FRAME_KEY_ALL &&
            (node->flags == (flags | FRAME_KEY_SINGLE) || (node->flags & FRAME_KEY_ANY_MODS)))
            return;
    }
    if (flags & FRAME_KEY_ANY_MODS)
        RegRemoveIf(frame, [key](FrameKeyReg* node) { return node->key == key; });
    KeyRegList* list = s_key.keyLists.Find(key);
    if (!list) {
        list = NewNode<KeyRegList>();
        if (!list)
            return;
        list->SetValue(key);
        s_key.keyLists.Add(list);
    }
    RegAdd(frame, key, flags | FRAME_KEY_SINGLE, &list->nodes);
}

void FrameUnregisterKey(unsigned frameId, unsigned key, unsigned flags) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    RegRemoveIf(frame, [key, flags](FrameKeyReg* node) {
        return node->key == key && node->keyLink.IsLinked() && node->key != FRAME_KEY_ALL &&
               (node->flags & ~FRAME_KEY_SINGLE) == flags;
    });
}

void FrameRegisterKeyAll(unsigned frameId, unsigned flags) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    RegRemoveIf(frame, [](FrameKeyReg* node) { return node->key == FRAME_KEY_ALL; });
    RegAdd(frame, FRAME_KEY_ALL, flags, &s_key.allKeys);
}

void FrameUnregisterKeyAll(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    if (frame)
        RegRemoveIf(frame, [](FrameKeyReg* node) { return node->key == FRAME_KEY_ALL; });
}

void FrameClearKeyRegistrations(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    if (frame)
        RegRemoveIf(frame, [](FrameKeyReg*) { return true; });
}

void FrameGetKeyRemapTable(unsigned count, unsigned* table) {
    if (count != KEYS) {
        AssertFail("count == arrsize(s_remapTable)", __FILE__, __LINE__);
        return;
    }
    if (!table) {
        AssertFail("table", __FILE__, __LINE__);
        return;
    }
    memcpy(table, s_key.remapTable, sizeof(s_key.remapTable));
}

void FrameSetKeyRemapTable(unsigned count, const unsigned* table) {
    if (count != KEYS) {
        AssertFail("count == arrsize(s_remapTable)", __FILE__, __LINE__);
        return;
    }
    if (!table) {
        AssertFail("table", __FILE__, __LINE__);
        return;
    }
    memcpy(s_key.remapTable, table, sizeof(s_key.remapTable));
    FrameBroadcastInternal(FRAME_MSG_KEY_REMAP, 0, 0);
}

unsigned FrameTranslateOsKey(unsigned gameKey, unsigned* enumIndex, unsigned* osKey) {
    if (!enumIndex) {
        AssertFail("enumIndex", __FILE__, __LINE__);
        return 0;
    }
    if (!osKey) {
        AssertFail("osKey", __FILE__, __LINE__);
        return 0;
    }
    for (unsigned k = *enumIndex; k < KEYS; ++k) {
        if (s_key.remapTable[k] == gameKey) {
            *osKey = k;
            *enumIndex = k + 1;
            return 1;
        }
    }
    return 0;
}

bool FrameIsKeyDown(unsigned key) {
    return EventOsIsKeyDown(key);
}

bool FrameIsKeyToggled(unsigned key) {
    return EventOsIsKeyToggled(key);
}

bool FrameIsButtonDown(unsigned button) {
    return EventOsIsButtonDown(button);
}

void FrameBeginMouseLook(unsigned button) {
    EventBeginMouseLook(button);
}
