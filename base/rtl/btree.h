// B-trees of fixed-size records.
//
// Records are copies owned by the tree (kept in a block pool), ordered by
// the tree's compare procedure; equal records may coexist (a new one goes
// after the equal ones).  A node holds 1 to 16 records (every node but the
// root at least 8) and, unless it is a leaf, one more child than records.
// No record may be added or removed while iterators are open on the tree.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "base/rtl/blockpool.h"

// Negative when a sorts before b, zero when equal, positive after.
typedef int (*BTreeCompareProc)(const void* a, const void* b, uintptr_t user);

enum : unsigned {
    BTREE_MAX_RECORDS = 16,
    BTREE_MIN_RECORDS = 8,
    BTREE_MAX_DEPTH = 24,       // enough for any tree that fits in memory
};

struct CBTreeNode {
    unsigned m_count;
    CBTreeNode* m_child[BTREE_MAX_RECORDS + 1];   // all null in a leaf
    void* m_record[BTREE_MAX_RECORDS];            // record i + 1 at index i
};

class CBTree {
public:
    CBTree() : m_root(nullptr), m_compare(nullptr), m_recordSize(0), m_iterators(0) {}
    ~CBTree();
    CBTree(const CBTree&) = delete;
    CBTree& operator=(const CBTree&) = delete;

    CBTreeNode* m_root;
    BTreeCompareProc m_compare;
    CBlockPool m_pool;          // record copies ("BTreeSpare")
    unsigned m_recordSize;
    unsigned m_iterators;
};

void BTreeInit(CBTree* tree, BTreeCompareProc compare, unsigned recordSize);
// Adds a copy of the record; returns the stored copy (null on failure).
void* BTreeAdd(CBTree* tree, const void* record);
// Removes the stored record equal to this one; false when there is none.
bool BTreeRemove(CBTree* tree, const void* record);
// The stored record that compare (key, record, user) finds equal, or null.
void* BTreeFind(const CBTree* tree, const void* key, BTreeCompareProc compare, uintptr_t user);
// Frees every record and node and the record pool's chunks.
void BTreeClear(CBTree* tree);
// Number of records (walks the tree).
unsigned BTreeCount(const CBTree* tree);

class CBTreeIter {
public:
    CBTreeIter() : m_forward(false), m_tree(nullptr), m_depth(0) {}
    ~CBTreeIter();
    CBTreeIter(const CBTreeIter&) = delete;
    CBTreeIter& operator=(const CBTreeIter&) = delete;

    bool m_forward;
    CBTree* m_tree;             // counted in m_tree->m_iterators while open
    unsigned m_depth;
    struct Entry { CBTreeNode* node; unsigned pos; } m_stack[BTREE_MAX_DEPTH];
};

// Sets the iterator's direction; it starts closed.
void BTreeIterInit(CBTreeIter* iter, bool forward);
// Backward iteration: opens on the tree and returns its largest record (null
// for an empty tree, leaving the iterator closed).
void* BTreeIterLast(CBTreeIter* iter, CBTree* tree);
// Forward iteration: opens on the tree and returns its smallest record.
void* BTreeIterFirst(CBTreeIter* iter, CBTree* tree);
// The next record in the iterator's direction; at the end the iterator
// releases itself and yields null.
void* BTreeIterNext(CBTreeIter* iter);
// Closes the iterator (nothing when it is closed).
void BTreeIterRelease(CBTreeIter* iter);
