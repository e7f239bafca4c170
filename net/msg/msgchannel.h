// Message channels: one per protocol, holding the send and receive tables
// of every module that speaks it.
//
// Modules hand their tables to the channel of their protocol at static
// initialization (MsgChannelRegister); every message connection acquires the
// channel of its protocol while it lives and encodes and decodes strictly by
// its definitions.  Registration, acquisition, release and unregistration run
// under the registry's lock; lookups by id take no lock (the tables do not
// change once connections exist).
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "net/msg/msgdef.h"

enum : unsigned {
    MSG_PROTOCOL_GAME = 0,
    MSG_PROTOCOL_LOGIN = 3,
};

class MsgChannel : public CRefObject {
public:
    MsgChannel(unsigned protocol, const void* owner);
    ~MsgChannel() override;

    long GetRefCount() const { return m_refCount; }

    TLink<MsgChannel> m_link;           // registry list
    unsigned protocol;                  // 0 game, 3 login
    const void* owner;                  // second key; null for the client's channels
    unsigned maxRecvBytes;              // largest unpacked receive message
    TArray<MsgSendDef> m_sendMsgs;      // indexed by message id
    TArray<MsgRecvDef> m_recvMsgs;      // indexed by message id
};

// Enters a module's tables into the channel of (protocol, owner), creating
// the channel on first use.  Either table may be absent (count 0).  Rows may
// come in any order; an id may be registered once per direction.  No
// connection may hold the channel.  Broken rows are failed preconditions and
// are left out.
void MsgChannelRegister(unsigned protocol, const void* owner, const MsgSendDef* sendRows,
                        unsigned sendCount, const MsgRecvDef* recvRows, unsigned recvCount);
// Unlinks the channel and drops the registry's reference.
void MsgChannelUnregister(unsigned protocol, const void* owner);

// The channel with one more reference and its largest unpacked receive size;
// null and 0 when the protocol has no channel.
MsgChannel* MsgChannelAcquire(unsigned protocol, const void* owner, unsigned* maxRecvBytes);
// Drops one reference; the last one destroys the channel.
void MsgChannelRelease(MsgChannel* channel);

// The send row of an id; a precondition that the id is registered (null
// when the assertion handler returns).
const MsgSendDef* MsgChannelGetSendDef(const MsgChannel* channel, unsigned messageId);
// The receive row of an id, or null when the id has none: how a connection
// recognises an id that the peer must not send.
const MsgRecvDef* MsgChannelGetRecvDef(const MsgChannel* channel, unsigned messageId);

// The first channel of (protocol, owner) in the registry, or null.  Takes no
// lock: the caller holds the registry's.
MsgChannel* MsgChannelFind(unsigned protocol, const void* owner);

// Unlinks and releases every channel and deletes the lock (run at exit).
void MsgChannelRegistryDestroy();
