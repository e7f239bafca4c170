// B-trees of fixed-size records.
#include "base/rtl/btree.h"
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"

static const char BTREE_POOL_TAG[] = "BTreeSpare";

static bool IsLeaf(const CBTreeNode* node) { return !node->m_child[0]; }

static CBTreeNode* NewNode() {
    return static_cast<CBTreeNode*>(ALLOC(sizeof(CBTreeNode), MEM_FLAG_ZERO));
}

// The child that a search for key descends into at node (0 to count), by
// the search rule: before record 1 -> child 0; otherwise scan from the last
// record down while the key sorts before the record.  *equal is set when
// the record reached equals the key.
static unsigned SearchNode(const CBTreeNode* node, const void* key, BTreeCompareProc compare,
                           uintptr_t user, bool* equal) {
    *equal = false;
    if (compare(key, node->m_record[0], user) < 0)
        return 0;
    unsigned i = node->m_count;
    int result;
    while ((result = compare(key, node->m_record[i - 1], user)) < 0 && i > 1)
        --i;
    *equal = result == 0;
    return i;
}

// Inserts record (with right child right) after record p of a node that
// has room.
static void InsertAt(CBTreeNode* node, unsigned p, void* record, CBTreeNode* right) {
    unsigned count = node->m_count;
    memmove(&node->m_record[p + 1], &node->m_record[p], (count - p) * sizeof(void*));
    memmove(&node->m_child[p + 2], &node->m_child[p + 1], (count - p) * sizeof(CBTreeNode*));
    node->m_record[p] = record;
    node->m_child[p + 1] = right;
    node->m_count = count + 1;
}

// Inserts record after record p of node; a full node splits: the new right
// node is returned and *separator receives the record that moves up.
// Null when the node had room.  *failed is set when a node could not be had.
static CBTreeNode* NodeInsert(CBTreeNode* node, unsigned p, void* record, CBTreeNode* right,
                              void** separator, bool* failed) {
    if (node->m_count < BTREE_MAX_RECORDS) {
        InsertAt(node, p, record, right);
        return nullptr;
    }
    CBTreeNode* split = NewNode();
    if (!split) {
        *failed = true;
        return nullptr;
    }
    unsigned m = p > 8 ? 9 : 8;
    split->m_count = BTREE_MAX_RECORDS - m;
    for (unsigned j = 1; j <= split->m_count; ++j) {
        split->m_record[j - 1] = node->m_record[m + j - 1];
        split->m_child[j] = node->m_child[m + j];
        node->m_child[m + j] = nullptr;
    }
    node->m_count = m;
    if (p <= 8)
        InsertAt(node, p, record, right);
    else
        InsertAt(split, p - m, record, right);
    // The left node holds 9 records: its last one moves up.
    unsigned last = node->m_count;
    *separator = node->m_record[last - 1];
    split->m_child[0] = node->m_child[last];
    node->m_child[last] = nullptr;
    node->m_count = last - 1;
    return split;
}

// Adds record below node; returns the split-off node (with *separator) that
// the caller must insert, or null.
static CBTreeNode* AddBelow(const CBTree* tree, CBTreeNode* node, void* record, void** separator,
                            bool* failed) {
    bool equal;
    unsigned p = SearchNode(node, record, tree->m_compare, 0, &equal);
    if (IsLeaf(node))
        return NodeInsert(node, p, record, nullptr, separator, failed);
    void* childSeparator;
    CBTreeNode* split = AddBelow(tree, node->m_child[p], record, &childSeparator, failed);
    if (!split)
        return nullptr;
    return NodeInsert(node, p, childSeparator, split, separator, failed);
}

CBTree::~CBTree() {
    BTreeClear(this);
}

void BTreeInit(CBTree* tree, BTreeCompareProc compare, unsigned recordSize) {
    if (!(!tree->m_root)) {
        AssertFail("!m_root", __FILE__, __LINE__);
        return;
    }
    if (!(compare && recordSize)) {
        AssertFail("compare && recordSize", __FILE__, __LINE__);
        return;
    }
    tree->m_compare = compare;
    tree->m_recordSize = recordSize;
}

void* BTreeAdd(CBTree* tree, const void* record) {
    if (!(!tree->m_iterators)) {
        AssertFail("!m_iterators", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(tree->m_compare)) {
        AssertFail("m_compare", __FILE__, __LINE__);
        return nullptr;
    }
    void* copy = BlockPoolAlloc(&tree->m_pool, tree->m_recordSize, BTREE_POOL_TAG);
    if (!copy)
        return nullptr;
    memcpy(copy, record, tree->m_recordSize);
    if (!tree->m_root) {
        CBTreeNode* root = NewNode();
        if (!root) {
            BlockPoolFree(&tree->m_pool, copy);
            return nullptr;
        }
        root->m_count = 1;
        root->m_record[0] = copy;
        tree->m_root = root;
        return copy;
    }
    void* separator;
    bool failed = false;
    CBTreeNode* split = AddBelow(tree, tree->m_root, copy, &separator, &failed);
    if (split) {
        CBTreeNode* root = NewNode();
        if (!root)
            failed = true;      // the tree keeps its shape; the split half is lost below
        else {
            root->m_count = 1;
            root->m_record[0] = separator;
            root->m_child[0] = tree->m_root;
            root->m_child[1] = split;
            tree->m_root = root;
        }
    }
    // Node allocation fails only when the heap is exhausted, which the heap
    // front has already reported as fatal.
    return failed ? nullptr : copy;
}

// Joins child k + 1 of parent and the separator k into child k.
static void Merge(CBTreeNode* parent, unsigned k) {
    CBTreeNode* left = parent->m_child[k];
    CBTreeNode* right = parent->m_child[k + 1];
    unsigned count = left->m_count;
    left->m_record[count] = parent->m_record[k];
    left->m_child[count + 1] = right->m_child[0];
    for (unsigned j = 0; j < right->m_count; ++j) {
        left->m_record[count + 1 + j] = right->m_record[j];
        left->m_child[count + 2 + j] = right->m_child[j + 1];
    }
    left->m_count = count + 1 + right->m_count;
    unsigned pc = parent->m_count;
    memmove(&parent->m_record[k], &parent->m_record[k + 1], (pc - k - 1) * sizeof(void*));
    memmove(&parent->m_child[k + 1], &parent->m_child[k + 2], (pc - k - 1) * sizeof(CBTreeNode*));
    parent->m_child[pc] = nullptr;
    parent->m_count = pc - 1;
    MemFree(right);
}

// Mends child ci of parent after it dropped below the minimum.
static void Mend(CBTreeNode* parent, unsigned ci) {
    CBTreeNode* child = parent->m_child[ci];
    if (child->m_count >= BTREE_MIN_RECORDS)
        return;
    if (ci > 0 && parent->m_child[ci - 1]->m_count > BTREE_MIN_RECORDS) {
        // The left sibling lends its last record through the separator.
        CBTreeNode* left = parent->m_child[ci - 1];
        unsigned count = child->m_count;
        memmove(&child->m_record[1], &child->m_record[0], count * sizeof(void*));
        memmove(&child->m_child[1], &child->m_child[0], (count + 1) * sizeof(CBTreeNode*));
        child->m_record[0] = parent->m_record[ci - 1];
        child->m_child[0] = left->m_child[left->m_count];
        child->m_count = count + 1;
        parent->m_record[ci - 1] = left->m_record[left->m_count - 1];
        left->m_child[left->m_count] = nullptr;
        --left->m_count;
    } else if (ci == parent->m_count) {
        Merge(parent, ci - 1);
    } else if (parent->m_child[ci + 1]->m_count > BTREE_MIN_RECORDS) {
        // The right sibling lends its first record through the separator.
        CBTreeNode* right = parent->m_child[ci + 1];
        unsigned count = child->m_count;
        child->m_record[count] = parent->m_record[ci];
        child->m_child[count + 1] = right->m_child[0];
        child->m_count = count + 1;
        parent->m_record[ci] = right->m_record[0];
        unsigned rc = right->m_count;
        memmove(&right->m_record[0], &right->m_record[1], (rc - 1) * sizeof(void*));
        memmove(&right->m_child[0], &right->m_child[1], rc * sizeof(CBTreeNode*));
        right->m_child[rc] = nullptr;
        right->m_count = rc - 1;
    } else if (ci > 0) {
        Merge(parent, ci - 1);
    } else {
        Merge(parent, 0);
    }
}

// Takes the first record of the leftmost leaf below node out, mending on
// the way back up.
static void* RemoveFirst(CBTreeNode* node) {
    if (IsLeaf(node)) {
        void* record = node->m_record[0];
        memmove(&node->m_record[0], &node->m_record[1], (node->m_count - 1) * sizeof(void*));
        --node->m_count;
        return record;
    }
    void* record = RemoveFirst(node->m_child[0]);
    Mend(node, 0);
    return record;
}

// Removes the record equal to key below node; returns the removed block.
static void* RemoveBelow(const CBTree* tree, CBTreeNode* node, const void* key) {
    bool equal;
    unsigned p = SearchNode(node, key, tree->m_compare, 0, &equal);
    if (equal) {
        void* found = node->m_record[p - 1];
        if (IsLeaf(node)) {
            memmove(&node->m_record[p - 1], &node->m_record[p], (node->m_count - p) * sizeof(void*));
            --node->m_count;
        } else {
            // Swap with the in-order successor and take that out of its leaf.
            node->m_record[p - 1] = RemoveFirst(node->m_child[p]);
            Mend(node, p);
        }
        return found;
    }
    if (IsLeaf(node))
        return nullptr;
    void* found = RemoveBelow(tree, node->m_child[p], key);
    if (found)
        Mend(node, p);
    return found;
}

bool BTreeRemove(CBTree* tree, const void* record) {
    if (!(!tree->m_iterators)) {
        AssertFail("!m_iterators", __FILE__, __LINE__);
        return false;
    }
    if (!tree->m_root)
        return false;
    void* found = RemoveBelow(tree, tree->m_root, record);
    if (!found)
        return false;
    BlockPoolFree(&tree->m_pool, found);
    CBTreeNode* root = tree->m_root;
    if (!root->m_count) {
        tree->m_root = root->m_child[0];
        MemFree(root);
    }
    return true;
}

void* BTreeFind(const CBTree* tree, const void* key, BTreeCompareProc compare, uintptr_t user) {
    for (const CBTreeNode* node = tree->m_root; node;) {
        bool equal;
        unsigned p = SearchNode(node, key, compare, user, &equal);
        if (equal)
            return node->m_record[p - 1];
        node = node->m_child[p];
    }
    return nullptr;
}

static void FreeNode(CBTree* tree, CBTreeNode* node) {
    for (unsigned i = 0; i <= node->m_count; ++i)
        if (node->m_child[i])
            FreeNode(tree, node->m_child[i]);
    for (unsigned i = 0; i < node->m_count; ++i)
        BlockPoolFree(&tree->m_pool, node->m_record[i]);
    MemFree(node);
}

void BTreeClear(CBTree* tree) {
    if (!(!tree->m_iterators)) {
        AssertFail("!m_iterators", __FILE__, __LINE__);
        return;
    }
    if (tree->m_root)
        FreeNode(tree, tree->m_root);
    tree->m_root = nullptr;
    BlockPoolClear(&tree->m_pool);
}

static unsigned CountBelow(const CBTreeNode* node) {
    unsigned count = node->m_count;
    if (!IsLeaf(node))
        for (unsigned i = 0; i <= node->m_count; ++i)
            count += CountBelow(node->m_child[i]);
    return count;
}

unsigned BTreeCount(const CBTree* tree) {
    return tree->m_root ? CountBelow(tree->m_root) : 0;
}

// Iterators -------------------------------------------------------------------
//
// The stack holds (node, position) from the root down.  The top entry names
// the current record (record number, 1-based); every entry below it names
// the child that the iteration is inside.

CBTreeIter::~CBTreeIter() {
    BTreeIterRelease(this);
}

void BTreeIterInit(CBTreeIter* iter, bool forward) {
    BTreeIterRelease(iter);
    iter->m_forward = forward;
}

void BTreeIterRelease(CBTreeIter* iter) {
    if (iter->m_tree)
        --iter->m_tree->m_iterators;
    iter->m_tree = nullptr;
    iter->m_depth = 0;
}

static bool Push(CBTreeIter* iter, CBTreeNode* node, unsigned pos) {
    if (!(iter->m_depth < BTREE_MAX_DEPTH)) {
        AssertFail("m_depth < BTREE_MAX_DEPTH", __FILE__, __LINE__);
        BTreeIterRelease(iter);
        return false;
    }
    iter->m_stack[iter->m_depth].node = node;
    iter->m_stack[iter->m_depth].pos = pos;
    ++iter->m_depth;
    return true;
}

// Descends from node along the rightmost (backward) or leftmost (forward)
// path; returns the leaf's last or first record.
static void* Descend(CBTreeIter* iter, CBTreeNode* node) {
    for (;;) {
        unsigned pos = iter->m_forward ? (IsLeaf(node) ? 1 : 0) : node->m_count;
        if (!Push(iter, node, pos))
            return nullptr;
        if (IsLeaf(node))
            return node->m_record[pos - 1];
        node = node->m_child[pos];
    }
}

static void* Open(CBTreeIter* iter, CBTree* tree) {
    BTreeIterRelease(iter);
    if (!tree->m_root)
        return nullptr;
    iter->m_tree = tree;
    ++tree->m_iterators;
    return Descend(iter, tree->m_root);
}

void* BTreeIterLast(CBTreeIter* iter, CBTree* tree) {
    if (!(!iter->m_forward)) {
        AssertFail("!m_forward", __FILE__, __LINE__);
        return nullptr;
    }
    return Open(iter, tree);
}

void* BTreeIterFirst(CBTreeIter* iter, CBTree* tree) {
    if (!(iter->m_forward)) {
        AssertFail("m_forward", __FILE__, __LINE__);
        return nullptr;
    }
    return Open(iter, tree);
}

void* BTreeIterNext(CBTreeIter* iter) {
    if (!iter->m_tree || !iter->m_depth)
        return nullptr;
    CBTreeIter::Entry* top = &iter->m_stack[iter->m_depth - 1];
    if (!IsLeaf(top->node)) {
        // The current record is an inner one: continue in the child beside
        // it (record r: child r - 1 backward, child r forward).
        if (!iter->m_forward)
            --top->pos;
        return Descend(iter, top->node->m_child[top->pos]);
    }
    if (iter->m_forward ? top->pos < top->node->m_count : top->pos > 1) {
        top->pos += iter->m_forward ? 1 : -1;
        return top->node->m_record[top->pos - 1];
    }
    // The leaf is done: climb until a node has a record on that side.
    while (--iter->m_depth) {
        top = &iter->m_stack[iter->m_depth - 1];
        if (iter->m_forward) {
            if (top->pos < top->node->m_count) {
                ++top->pos;                     // child c -> record c + 1
                return top->node->m_record[top->pos - 1];
            }
        } else if (top->pos >= 1) {
            return top->node->m_record[top->pos - 1];   // child c -> record c
        }
    }
    BTreeIterRelease(iter);
    return nullptr;
}
