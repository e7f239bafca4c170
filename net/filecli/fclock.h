// File client locks: critical sections that carry a rank.
//
// The file client's locks are always taken in one order, request layer
// first, then the archive layer, then the server layer; the dependency
// table's lock is a leaf below all three (nothing is called while it is
// held).  Each thread keeps the set of ranks it holds; taking a lock whose
// rank is not above every rank already held (other than entering again a
// recursive lock the thread owns) reports "lock order" through the
// assertion handler in every build, so a wrong order shows up on the first
// run that takes it, deadlock or not.
#pragma once
#include <windows.h>

enum : unsigned {
    FCLOCK_RANK_REQUEST = 1,     // request layer (recursive)
    FCLOCK_RANK_ARCHIVE = 2,     // archive layer
    FCLOCK_RANK_SERVER = 3,      // server layer
    FCLOCK_RANK_DEPEND = 4,      // dependency table (leaf)
    FCLOCK_RANK_COUNT = 5,
};

class CFcLock {
public:
    CFcLock(unsigned rank, bool recursive);
    ~CFcLock();
    CFcLock(const CFcLock&) = delete;
    CFcLock& operator=(const CFcLock&) = delete;

    void Enter();
    void Leave();
    // Whether the calling thread holds this lock.
    bool IsHeldByThread() const;
    unsigned Rank() const { return m_rank; }

private:
    CRITICAL_SECTION m_cs;
    unsigned m_rank;
    bool m_recursive;
    volatile DWORD m_owner;      // thread id of the holder, 0: none
    unsigned m_depth;            // entries of the holder
};

struct FcLockHold {
    explicit FcLockHold(CFcLock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~FcLockHold() { m_lock.Leave(); }
    FcLockHold(const FcLockHold&) = delete;
    FcLockHold& operator=(const FcLockHold&) = delete;
    CFcLock& m_lock;
};

// The ranks the calling thread holds, one bit per rank (for checks of "no
// file client lock held" before calling upward).
unsigned FcLockHeldRanks();
