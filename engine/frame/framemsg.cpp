// Class chains of frames and message dispatch.
//
// A frame's chain is built from its most derived procedure down: each class
// names its base in the class query (message 4).  Messages go to the most
// derived dispatchable class; FrameDefProc passes them to the next lower
// class.  Procedures are registered (message 5) at their first use and
// released (message 6) when the last frame is gone.
#include "engine/frame/framemsg.h"

#include <new>
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framereg.h"

// Registered procedures, sorted by address.
static TArray<FRAMEPROC> s_classRegistry;
// Frames whose message part exists.
static unsigned s_frameCount;

static uintptr_t ProcKey(FRAMEPROC proc) {
    return reinterpret_cast<uintptr_t>(proc);
}

// Registers proc when it is new (message 5).
static void ClassRegister(FRAMEPROC proc) {
    unsigned lo = 0;
    unsigned hi = s_classRegistry.Count();
    uintptr_t key = ProcKey(proc);
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        uintptr_t midKey = ProcKey(s_classRegistry[mid]);
        if (midKey == key)
            return;
        if (midKey < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (!s_classRegistry.Grow(1))
        return;
    FRAMEPROC* procs = s_classRegistry.Ptr();
    unsigned count = s_classRegistry.Count();
    for (unsigned i = count - 1; i > lo; --i)
        procs[i] = procs[i - 1];
    procs[lo] = proc;
    FrameCallProcNoFrame(proc, FRAME_MSG_CLASS_REGISTERED, 0, 0);
}

// The last frame is gone: every registered procedure, last first, gets
// message 6 and the registry empties.
static void ClassReleaseAll() {
    TArray<FRAMEPROC> procs;
    procs.Swap(s_classRegistry);
    for (unsigned i = procs.Count(); i-- > 0;) {
        FRAMEPROC proc = procs[i];
        if (!proc) {
            AssertFail("proc", __FILE__, __LINE__);
            continue;
        }
        FrameCallProcNoFrame(proc, FRAME_MSG_CLASS_RELEASED, 0, 0);
    }
}

static int CallEntry(Frame* frame, unsigned index, unsigned msgId, unsigned reserved, uintptr_t param1,
                     uintptr_t param2) {
    FrameClass* entry = &frame->m_classChain.m_classes[index];
    FrameMsgHdr hdr = {frame->Id(), msgId, &entry->param, frame->m_styles, entry->flags, reserved};
    return entry->proc(&hdr, param1, param2);
}

// Sends FRAME_MSG_DESTROY to one entry and makes it undispatchable.
static void DestroyEntry(Frame* frame, unsigned index) {
    FrameClass* entry = &frame->m_classChain.m_classes[index];
    if (entry->proc)
        CallEntry(frame, index, FRAME_MSG_DESTROY, 0, 0, 0);
    if (index < frame->m_classChain.m_classes.Count())
        frame->m_classChain.m_classes[index].flags &= ~CLASS_FLAG_DISPATCHABLE;
}

CFrameClassChain::CFrameClassChain()
    : m_classes(FRAME_CLASS_CHUNK), m_childId(0), m_frameId(0),
      m_registrations(LINK_OFFSET(FrameRegNode, m_frameLink)) {}

CFrameClassChain::~CFrameClassChain() {}

unsigned FrameClassFrameCount() {
    return s_frameCount;
}

void FrameClassChainConstruct(Frame* frame, unsigned childId) {
    frame->m_classChain.m_childId = childId;
    frame->m_classChain.m_frameId = FrameIdAlloc(frame);
    ++s_frameCount;
}

void FrameClassChainDestruct(Frame* frame) {
    CFrameClassChain* chain = &frame->m_classChain;
    FrameIdRelease(chain->m_frameId);
    FrameRegDestroyAll(chain);
    chain->m_classes.Clear();
    if (s_frameCount && !--s_frameCount)
        ClassReleaseAll();
}

void FrameClassChainQuery(Frame* frame, FRAMEPROC proc, void* createParam, TArray<void*>* createParams) {
    TArray<FrameClass>& classes = frame->m_classChain.m_classes;
    Frame* parent = frame->Parent();
    unsigned baseFlags = 0;
    while (proc) {
        ClassRegister(proc);
        FrameClass entry = {proc, nullptr, baseFlags};
        classes.Add(entry);
        createParams->Add(createParam);

        FrameClassQuery query = {parent ? parent->Id() : 0, &frame->m_styles, createParam, nullptr, 0, createParam};
        FrameCallProcNoFrame(proc, FRAME_MSG_CLASS_QUERY, reinterpret_cast<uintptr_t>(&query), 0);
        if (query.baseFlags & CLASS_FLAG_DISPATCHABLE) {
            AssertFail("!(baseFlags & CLASS_FLAG_DISPATCHABLE)", __FILE__, __LINE__);
            query.baseFlags &= ~CLASS_FLAG_DISPATCHABLE;
        }
        // A class naming itself, or any class already below it in the
        // chain, would never end the chain.
        bool loop = query.baseProc == proc;
        for (unsigned i = 0; !loop && query.baseProc && i < classes.Count(); ++i)
            loop = classes[i].proc == query.baseProc;
        if (loop) {
            AssertFail("baseProc != proc", __FILE__, __LINE__);
            break;
        }
        proc = query.baseProc;
        createParam = query.baseCreateParam;
        baseFlags = query.baseFlags;
    }
    // Index 0 becomes the last base found.
    unsigned count = classes.Count();
    for (unsigned i = 0; i < count / 2; ++i) {
        FrameClass entry = classes[i];
        classes[i] = classes[count - 1 - i];
        classes[count - 1 - i] = entry;
        void* param = (*createParams)[i];
        (*createParams)[i] = (*createParams)[count - 1 - i];
        (*createParams)[count - 1 - i] = param;
    }
}

void FrameClassChainCreate(Frame* frame, TArray<void*>* createParams) {
    unsigned frameId = frame->Id();
    for (unsigned i = 0; i < createParams->Count(); ++i) {
        if (FrameFind(frameId) != frame || i >= frame->m_classChain.m_classes.Count())
            return;
        FrameClass* entry = &frame->m_classChain.m_classes[i];
        if (!entry->proc)
            continue;
        unsigned flags = entry->flags;
        entry->flags |= CLASS_FLAG_DISPATCHABLE;
        FrameMsgHdr hdr = {frameId, FRAME_MSG_CREATE, &entry->param, frame->m_styles, flags, 0};
        entry->proc(&hdr, reinterpret_cast<uintptr_t>(&(*createParams)[i]), 0);
    }
}

void FrameClassChainDestroyClasses(Frame* frame) {
    for (unsigned i = frame->m_classChain.m_classes.Count(); i-- > 0;) {
        if (i < frame->m_classChain.m_classes.Count())
            DestroyEntry(frame, i);
    }
}

int FrameCallProcNoFrame(FRAMEPROC proc, unsigned msgId, uintptr_t param1, uintptr_t param2) {
    if (!proc) {
        AssertFail("proc", __FILE__, __LINE__);
        return 0;
    }
    FrameMsgHdr hdr = {0, msgId, nullptr, 0, 0, 0};
    return proc(&hdr, param1, param2);
}

int FrameSendTop(Frame* frame, unsigned msgId, uintptr_t param1, uintptr_t param2) {
    TArray<FrameClass>& classes = frame->m_classChain.m_classes;
    for (unsigned i = classes.Count(); i-- > 0;) {
        const FrameClass& entry = classes[i];
        if (entry.proc && (entry.flags & CLASS_FLAG_DISPATCHABLE))
            return CallEntry(frame, i, msgId, i, param1, param2);
    }
    return 0;
}

int FrameSendInternal(Frame* frame, unsigned msgId, uintptr_t param1, uintptr_t param2) {
    if (msgId == FRAME_MSG_CREATE) {
        AssertFail("msgId != FRAME_MSG_CREATE", __FILE__, __LINE__);
        return 0;
    }
    if (msgId == FRAME_MSG_DESTROY) {
        AssertFail("msgId != FRAME_MSG_DESTROY", __FILE__, __LINE__);
        return 0;
    }
    return FrameSendTop(frame, msgId, param1, param2);
}

int FrameNotifyInternal(Frame* frame, unsigned notifyId, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = frame->Id();
    FrameNotifyRecord record = {frameId, frame->m_classChain.m_childId, notifyId, param1, param2};
    int handled = 0;
    FrameSendInternal(frame, FRAME_MSG_NOTIFY_SELF, reinterpret_cast<uintptr_t>(&record),
                      reinterpret_cast<uintptr_t>(&handled));
    if (handled || FrameFind(frameId) != frame)
        return 0;
    Frame* parent = frame->Parent();
    if (!parent)
        return 0;
    return FrameSendInternal(parent, FRAME_MSG_NOTIFY_CHILD, reinterpret_cast<uintptr_t>(&record), 0);
}

int FrameSendMessage(unsigned frameId, unsigned msgId, uintptr_t param1, uintptr_t param2) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return 0;
    }
    if (msgId < FRAME_MSG_EX) {
        AssertFail("msgId >= FRAME_MSG_EX", __FILE__, __LINE__);
        return 0;
    }
    Frame* frame = FrameGetRecord(frameId);
    return frame ? FrameSendTop(frame, msgId, param1, param2) : 0;
}

int FrameDefProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr || !hdr->frameId)
        return 0;
    if (FrameIsDying(hdr->frameId))
        return -1;
    if (!FrameIsValid(hdr->frameId))
        return 0;
    if (hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY)
        return (int)hdr->msgId;
    Frame* frame = FrameGetRecord(hdr->frameId);
    if (!frame) {
        AssertFail("frame", __FILE__, __LINE__);
        return 0;
    }
    TArray<FrameClass>& classes = frame->m_classChain.m_classes;
    if (!(hdr->reserved < classes.Count())) {
        AssertFail("hdr.reserved < frame->msg.m_classes.Count()", __FILE__, __LINE__);
        return 0;
    }
    for (unsigned i = hdr->reserved; i-- > 0;) {
        FrameClass* entry = &classes[i];
        if (!entry->proc)
            continue;
        FrameMsgHdr lower = *hdr;
        lower.param = &entry->param;
        lower.classFlags = entry->flags;
        lower.reserved = i;
        return entry->proc(&lower, param1, param2);
    }
    return 0;
}

int FrameNotify(unsigned frameId, unsigned notifyId, uintptr_t param1, uintptr_t param2) {
    if (!frameId) {
        AssertFail("childId", __FILE__, __LINE__);
        return 0;
    }
    if (notifyId < FRAME_NOTIFY_EX) {
        AssertFail("notifyId >= FRAME_NOTIFY_EX", __FILE__, __LINE__);
        return 0;
    }
    Frame* frame = FrameGetRecord(frameId);
    return frame ? FrameNotifyInternal(frame, notifyId, param1, param2) : 0;
}

int FrameReplaceClass(unsigned frameId, unsigned index, FRAMEPROC proc, unsigned flags) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return 0;
    TArray<FrameClass>& classes = frame->m_classChain.m_classes;
    if (!(index < classes.Count())) {
        AssertFail("index < m_classes.Count()", __FILE__, __LINE__);
        return 0;
    }
    if (classes[index].param) {
        AssertFail("!m_classes[index].param", __FILE__, __LINE__);
        return 0;
    }
    if (classes[index].proc) {
        DestroyEntry(frame, index);
        if (FrameFind(frameId) != frame || index >= classes.Count())
            return 0;
    }
    FrameClass* entry = &classes[index];
    entry->proc = proc;
    entry->flags = flags | CLASS_FLAG_DISPATCHABLE;
    if (!proc)
        return 0;
    ClassRegister(proc);
    if (FrameFind(frameId) != frame || index >= classes.Count())
        return 0;
    void* createParam = nullptr;
    entry = &classes[index];
    FrameMsgHdr hdr = {frameId, FRAME_MSG_CREATE, &entry->param, frame->m_styles, entry->flags, 0};
    int result = proc(&hdr, reinterpret_cast<uintptr_t>(&createParam), 0);
    if (FrameFind(frameId) == frame && index < classes.Count())
        classes[index].flags |= CLASS_FLAG_DISPATCHABLE;
    return result;
}

unsigned FramePushClass(unsigned frameId, FRAMEPROC proc, unsigned flags) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return 0;
    FrameClass empty = {nullptr, nullptr, 0};
    unsigned index = frame->m_classChain.m_classes.Add(empty);
    FrameReplaceClass(frameId, index, proc, flags);
    if (FrameFind(frameId) == frame) {
        FrameRectApplyParentRule(frame);
        FrameMouseClassPushed(frame);
    }
    return index;
}

void FramePopClass(unsigned frameId, unsigned index) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    TArray<FrameClass>& classes = frame->m_classChain.m_classes;
    if (!classes.Count()) {
        AssertFail("this->m_count", __FILE__, __LINE__);
        return;
    }
    if (index != classes.Count() - 1) {
        AssertFail("index == m_classes.Count() - 1", __FILE__, __LINE__);
        return;
    }
    classes.Truncate(index);
}

void FrameSetSubclassFlags(unsigned frameId, FRAMEPROC subclassFrameProc, unsigned set, unsigned clear) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    if (!subclassFrameProc) {
        AssertFail("subclassFrameProc", __FILE__, __LINE__);
        return;
    }
    if (set & CLASS_FLAG_DISPATCHABLE) {
        AssertFail("!(set & CLASS_FLAG_DISPATCHABLE)", __FILE__, __LINE__);
        return;
    }
    if (clear & CLASS_FLAG_DISPATCHABLE) {
        AssertFail("!(clear & CLASS_FLAG_DISPATCHABLE)", __FILE__, __LINE__);
        return;
    }
    for (FrameClass& entry : frame->m_classChain.m_classes) {
        if (entry.proc == subclassFrameProc)
            entry.flags = set | (entry.flags & ~clear);
    }
}

bool FrameHasClass(unsigned frameId, FRAMEPROC proc) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return false;
    for (const FrameClass& entry : frame->m_classChain.m_classes) {
        if (entry.proc == proc)
            return true;
    }
    return false;
}
