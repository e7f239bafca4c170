// Message channels and their registry.
#include "net/msg/msgchannel.h"

#include <new>
#include <stdlib.h>
#include <windows.h>

#include "base/os/win32/exe/exeheap.h"

// ---- registry ---------------------------------------------------------------
// The list head lives on the heap and is created on first use, so that a
// module's registration works whichever static initializer runs first.  The
// lock is initialized by this module's own static initializer; registrations
// that come before it run without the lock (only static initialization, on
// one thread, can come that early).
static TList<MsgChannel>* s_channels;
// Holds a usable critical section only while s_lockInit is true, so take it through RegistryLock,
// not directly.
static CRITICAL_SECTION s_channelLock;
// True from RegistryInit until MsgChannelRegistryDestroy. The lock helpers test it on both sides,
// so its value must not change between a lock and its unlock.
static volatile bool s_lockInit;

static void RegistryLock() {
    if (s_lockInit)
        EnterCriticalSection(&s_channelLock);
}

static void RegistryUnlock() {
    if (s_lockInit)
        LeaveCriticalSection(&s_channelLock);
}

// Registration calls this under the lock. Lookups read s_channels directly and treat null as an
// empty registry, so a search alone does not create the list.
static TList<MsgChannel>* Channels() {
    if (!s_channels) {
        void* block = MemAlloc(sizeof(TList<MsgChannel>), 0, __FILE__, __LINE__);
        // The offset tells the list which member of a channel holds its links. Since the list is
        // built by placement new, MsgChannelRegistryDestroy has to call the destructor and free
        // the block itself.
        s_channels = new (block) TList<MsgChannel>(LINK_OFFSET(MsgChannel, m_link));
    }
    return s_channels;
}

// The return value serves only to initialize s_registryInit, which is what makes this run during
// static initialization.
static int RegistryInit() {
    InitializeCriticalSection(&s_channelLock);
    s_lockInit = true;
    atexit(MsgChannelRegistryDestroy);
    return 1;
}
static const int s_registryInit = RegistryInit();

// ---- channel ----------------------------------------------------------------
MsgChannel::MsgChannel(unsigned protocolId, const void* ownerKey)
    : protocol(protocolId), owner(ownerKey), maxRecvBytes(0), m_sendMsgs(32), m_recvMsgs(21) {}

MsgChannel::~MsgChannel() {
    m_sendMsgs.Clear();
    m_recvMsgs.Clear();
    m_link.Unlink();
    // CRefObject's destructor asserts "!m_refCount".
}

// Linear search that compares the owner by pointer identity. Both keys must match, so one protocol
// number can have a separate channel for each owner.
MsgChannel* MsgChannelFind(unsigned protocol, const void* owner) {
    if (!s_channels)
        return nullptr;
    for (MsgChannel* channel = s_channels->Head(); channel; channel = s_channels->Next(channel)) {
        if (channel->protocol == protocol && channel->owner == owner)
            return channel;
    }
    return nullptr;
}

// Largest field of each direction: the client (no owner) sends at most 512
// bytes per field and receives at most 4096.
static unsigned SendMaxFieldBytes(const MsgChannel* channel) {
    // Either an owner or bit 0x80 of the protocol selects the large limit: protocol 0 without an
    // owner gets 512 bytes, protocol 0x80 without one gets 4096.
    return (channel->owner || (channel->protocol & 0x80)) ? MSG_MAX_RECV_FIELD_BYTES
                                                          : MSG_MAX_SEND_FIELD_BYTES;
}

static unsigned RecvMaxFieldBytes(const MsgChannel* channel) {
    // Mirror of SendMaxFieldBytes: what an owned channel receives is what the client sends. With
    // bit 0x80 set, both directions use 4096.
    return (channel->owner && !(channel->protocol & 0x80)) ? MSG_MAX_SEND_FIELD_BYTES
                                                           : MSG_MAX_RECV_FIELD_BYTES;
}

// Grows the table to hold every id of the source rows.  Returns false when
// no row is usable.
template <class Row>
static bool GrowTable(TArray<Row>* table, const Row* msgs, unsigned msgCount) {
    // Only rows that pass the checks below count towards the largest id, so a broken row cannot
    // inflate the table.
    unsigned maxId = 0;
    bool any = false;
    for (unsigned i = 0; i < msgCount; ++i) {
        if (!msgs[i].count) {
            AssertFail("msgs[i].count", __FILE__, __LINE__);
            continue;
        }
        if (!msgs[i].cmds) {
            AssertFail("msgs[i].cmds", __FILE__, __LINE__);
            continue;
        }
        const unsigned id = msgs[i].cmds[0];
        // The wire carries 16 bits of id.
        if (id > 0xFFFF) {
            AssertFail("msgs[i].cmds[0] <= 0xFFFF", __FILE__, __LINE__);
            continue;
        }
        if (!any || id > maxId)
            maxId = id;
        any = true;
    }
    if (!any)
        return false;
    // Ids are used directly as indices, so the table needs maxId + 1 entries: rows with ids 3 and
    // 40 need 41. The gaps stay as rows whose count is 0, which the lookups take as unregistered.
    if (table->Count() < maxId + 1 && !table->GrowToIndex(maxId))
        return false;
    return true;
}

// Checks and copies one source row into the table; returns the definition's
// unpacked size, 0 when the row was left out.
template <class Row>
static unsigned EnterRow(TArray<Row>* table, const Row* src, unsigned maxFieldBytes) {
    if (!src->count || !src->cmds || src->cmds[0] > 0xFFFF)
        return 0;           // reported while the table grew
    Row* dst = &(*table)[src->cmds[0]];
    // The id already has a definition in this direction. The first one stays and the new row is
    // left out.
    if (dst->count) {
        AssertFail("!dst->count", __FILE__, __LINE__);
        return 0;
    }
    const unsigned bytes = MsgDefValidate(src->cmds, src->count, maxFieldBytes);
    if (!bytes)
        return 0;
    // The encoders in the connection code build a message in a buffer of exactly this size, so a
    // larger definition must not get into a table.
    if (bytes > MSG_MAX_BUFFER_SIZE) {
        AssertFail("bytes <= MSG_MAX_BUFFER_SIZE", __FILE__, __LINE__);
        return 0;
    }
    *dst = *src;
    return bytes;
}

static void EnterSendRows(MsgChannel* channel, const MsgSendDef* msgs, unsigned msgCount) {
    if (!GrowTable(&channel->m_sendMsgs, msgs, msgCount))
        return;
    const unsigned maxFieldBytes = SendMaxFieldBytes(channel);
    for (unsigned i = 0; i < msgCount; ++i)
        EnterRow(&channel->m_sendMsgs, &msgs[i], maxFieldBytes);
}

static void EnterRecvRows(MsgChannel* channel, const MsgRecvDef* msgs, unsigned msgCount) {
    if (!GrowTable(&channel->m_recvMsgs, msgs, msgCount))
        return;
    const unsigned maxFieldBytes = RecvMaxFieldBytes(channel);
    for (unsigned i = 0; i < msgCount; ++i) {
        const MsgRecvDef* src = &msgs[i];
        // The decoder calls dispatch without testing it, so a row without a handler must not be
        // entered. A row with count 0 passes on to EnterRow, which drops it silently.
        if (src->count && !src->dispatch) {
            AssertFail("src->dispatch", __FILE__, __LINE__);
            continue;
        }
        const unsigned bytes = EnterRow(&channel->m_recvMsgs, src, maxFieldBytes);
        // Connections size their receive buffer by this maximum, so it has to cover each row that
        // was entered.
        if (bytes > channel->maxRecvBytes)
            channel->maxRecvBytes = bytes;
    }
}

void MsgChannelRegister(unsigned protocol, const void* owner, const MsgSendDef* sendRows,
                        unsigned sendCount, const MsgRecvDef* recvRows, unsigned recvCount) {
    if (sendCount && !sendRows) {
        AssertFail("sendRows", __FILE__, __LINE__);
        // Only the faulty direction is dropped; the other table is still entered.
        sendCount = 0;
    }
    if (recvCount && !recvRows) {
        AssertFail("recvRows", __FILE__, __LINE__);
        recvCount = 0;
    }
    RegistryLock();
    MsgChannel* channel = MsgChannelFind(protocol, owner);
    if (!channel) {
        channel = new MsgChannel(protocol, owner);
        channel->AddRef();                      // the registry's reference
        Channels()->LinkTail(channel);
    }
    // A count of 1 means that only the registry holds the channel. Connections keep pointers to
    // rows and a buffer sized from maxRecvBytes, and growing a table under them could invalidate
    // both.
    if (channel->GetRefCount() != 1) {
        AssertFail("channel->GetRefCount() == 1", __FILE__, __LINE__);
    } else {
        if (sendCount)
            EnterSendRows(channel, sendRows, sendCount);
        if (recvCount)
            EnterRecvRows(channel, recvRows, recvCount);
    }
    RegistryUnlock();
}

// Only the registry's reference goes. A connection that still holds the channel can go on using
// it, and the last release destroys it.
void MsgChannelUnregister(unsigned protocol, const void* owner) {
    RegistryLock();
    if (MsgChannel* channel = MsgChannelFind(protocol, owner)) {
        channel->m_link.Unlink();
        channel->Release();
    }
    RegistryUnlock();
}

// The reference is added under the same lock as the search, so an unregistration cannot destroy
// the channel in between.
MsgChannel* MsgChannelAcquire(unsigned protocol, const void* owner, unsigned* maxRecvBytes) {
    RegistryLock();
    MsgChannel* channel = MsgChannelFind(protocol, owner);
    if (channel)
        channel->AddRef();
    if (maxRecvBytes)
        *maxRecvBytes = channel ? channel->maxRecvBytes : 0;
    RegistryUnlock();
    return channel;
}

void MsgChannelRelease(MsgChannel* channel) {
    if (!channel) {
        AssertFail("channel", __FILE__, __LINE__);
        return;
    }
    RegistryLock();
    channel->Release();
    RegistryUnlock();
}

const MsgSendDef* MsgChannelGetSendDef(const MsgChannel* channel, unsigned messageId) {
    if (!channel) {
        AssertFail("channel", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(messageId < channel->m_sendMsgs.Count())) {
        AssertFail("messageId < channel->m_sendMsgs.Count()", __FILE__, __LINE__);
        return nullptr;
    }
    // A slot inside the table can still be a gap between registered ids, hence the separate test
    // of count.
    const MsgSendDef* sendMsg = &channel->m_sendMsgs.Ptr()[messageId];
    if (!sendMsg->count) {
        AssertFail("sendMsg->count", __FILE__, __LINE__);
        return nullptr;
    }
    return sendMsg;
}

const MsgRecvDef* MsgChannelGetRecvDef(const MsgChannel* channel, unsigned messageId) {
    if (!channel || messageId >= channel->m_recvMsgs.Count())
        return nullptr;
    const MsgRecvDef* recvMsg = &channel->m_recvMsgs.Ptr()[messageId];
    return recvMsg->count ? recvMsg : nullptr;
}

// Channels that connections still hold outlive this call through their own references.
void MsgChannelRegistryDestroy() {
    RegistryLock();
    if (s_channels) {
        while (MsgChannel* channel = s_channels->Head()) {
            channel->m_link.Unlink();
            channel->Release();
        }
        s_channels->~TList<MsgChannel>();
        MemFree(s_channels);
        s_channels = nullptr;
    }
    RegistryUnlock();
    if (s_lockInit) {
        // Cleared before the lock is deleted, so that a MsgChannelRelease that comes later on
        // skips the deleted critical section.
        s_lockInit = false;
        DeleteCriticalSection(&s_channelLock);
    }
}
