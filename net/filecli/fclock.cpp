// File client locks: the rank check in front of a critical section.
#include "net/filecli/fclock.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// One bit per rank held by this thread.  Every rank has one lock, so a bit
// is enough.
thread_local unsigned t_heldRanks;

} // namespace

CFcLock::CFcLock(unsigned rank, bool recursive)
    : m_rank(rank), m_recursive(recursive), m_owner(0), m_depth(0) {
    InitializeCriticalSection(&m_cs);
}

CFcLock::~CFcLock() { DeleteCriticalSection(&m_cs); }

void CFcLock::Enter() {
    DWORD self = GetCurrentThreadId();
    if (m_owner == self) {
        // Entering again: only a recursive lock may.
        if (!m_recursive)
            AssertFail("lock order", __FILE__, __LINE__);
        EnterCriticalSection(&m_cs);
        ++m_depth;
        return;
    }
    if (t_heldRanks >> m_rank)
        AssertFail("lock order", __FILE__, __LINE__);
    EnterCriticalSection(&m_cs);
    m_owner = self;
    m_depth = 1;
    t_heldRanks |= 1u << m_rank;
}

void CFcLock::Leave() {
    if (m_owner != GetCurrentThreadId()) {
        AssertFail("m_owner == GetCurrentThreadId()", __FILE__, __LINE__);
        return;
    }
    if (--m_depth == 0) {
        m_owner = 0;
        t_heldRanks &= ~(1u << m_rank);
    }
    LeaveCriticalSection(&m_cs);
}

bool CFcLock::IsHeldByThread() const { return m_owner == GetCurrentThreadId(); }

unsigned FcLockHeldRanks() { return t_heldRanks; }
