/*
 * Exercises the block pool and then the B-tree, whose nodes and records can be inspected directly
 * because the tests read the members of both. The pool tests compare chunk sizes, address order
 * and reuse against worked values. The tree tests insert records through CompareRec, look keys up
 * through CompareKey, and pass the result to CheckTree, which walks the nodes recursively.
 * Iteration is tested alongside, since an open iterator is counted in the tree and blocks changes
 * until it reaches the end or is released.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "base/rtl/blockpool.h"
#include "base/rtl/btree.h"
#include "support/testsupport.h"

// Block pools -----------------------------------------------------------------

TEST(RtlBlockPool, ChunkGrowth) {
    CBlockPool pool;
    // Holds each block in allocation order, so the later checks can look for duplicates and free
    // chosen blocks by index.
    std::vector<void*> blocks;
    // 300-byte blocks: chunks of 1, 2, 4, ... up to 512 blocks.
    unsigned expectChunk = 1;
    // Eleven chunks reach the limit and stay there: 1 + 2 + ... + 512 is 1023 blocks, and the
    // eleventh chunk adds 512 more, giving 1535.
    unsigned total = 0;
    for (unsigned chunk = 0; chunk < 11; ++chunk) {
        for (unsigned i = 0; i < expectChunk; ++i)
            blocks.push_back(BlockPoolAlloc(&pool, 300, "PoolTest"));
        total += expectChunk;
        EXPECT_EQ(expectChunk, pool.m_lastChunkBlocks) << "chunk " << chunk;
        // An empty free list right after expectChunk allocations shows that the chunk held exactly
        // that many: a larger one would leave blocks over.
        EXPECT_EQ(nullptr, pool.m_freeList);
        expectChunk = std::min(2 * expectChunk, 512u);
    }
    EXPECT_EQ(512u, pool.m_lastChunkBlocks);
    EXPECT_EQ(total, blocks.size());
    std::vector<void*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    // Once sorted, a block handed out twice would appear as two equal neighbours.
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    for (void* b : blocks)
        memset(b, 0xCC, 300);               // every block is usable

    // Freed blocks come back first, last freed first.
    BlockPoolFree(&pool, blocks[3]);
    BlockPoolFree(&pool, blocks[7]);
    EXPECT_EQ(blocks[7], BlockPoolAlloc(&pool, 300, "PoolTest"));
    EXPECT_EQ(blocks[3], BlockPoolAlloc(&pool, 300, "PoolTest"));
    BlockPoolClear(&pool);
    EXPECT_EQ(nullptr, pool.m_chunkList);
    // The size goes back to zero along with the chunks, so the next allocation starts the growth
    // from its first step instead of going on from 512.
    EXPECT_EQ(0u, pool.m_lastChunkBlocks);
}

TEST(RtlBlockPool, SmallBlocksAndOrder) {
    struct Case { unsigned prev, size, result; };
    // Each row gives the previous chunk's block count, the block size and the expected next count.
    // With 8-byte blocks the first chunk has 256 / 8 = 32 blocks and the limit is 32768 / 8 =
    // 4096. With 1000-byte blocks growth starts at one block and stops at 512, although 32768 /
    // 1000 is only 32.
    const Case cases[] = {
        {0, 8, 32}, {32, 8, 64}, {2048, 8, 4096}, {4096, 8, 4096},   // about 256 bytes, at most 32768 / size
        {0, 1000, 1}, {256, 1000, 512}, {512, 1000, 512},           // at most 512 for large blocks
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, BlockPoolChunkBlocks(c.prev, c.size)) << c.prev << " " << c.size;

    CBlockPool pool;
    // Blocks are at least pointer-sized; the highest block of a chunk goes first.
    char* first = static_cast<char*>(BlockPoolAlloc(&pool, 1, "PoolTest"));
    char* second = static_cast<char*>(BlockPoolAlloc(&pool, 1, "PoolTest"));
    // A one-byte request still takes a pointer-sized slot, and the second block lies directly
    // below the first.
    EXPECT_EQ(first - (ptrdiff_t)sizeof(void*), second);
    EXPECT_EQ(0u, (uintptr_t)first % sizeof(void*));
    char* chunk = static_cast<char*>(pool.m_chunkList);
    // The first block is the last slot of the chunk, found by skipping the header and all slots
    // but one.
    EXPECT_EQ(chunk + BLOCK_POOL_CHUNK_HEADER + (pool.m_lastChunkBlocks - 1) * sizeof(void*), first);
}

// B-trees ----------------------------------------------------------------------

namespace {

struct Rec {
    int key;
    int data;
};

// Orders by key alone, so records with equal keys but different data compare equal. Comparing
// instead of subtracting avoids overflow for keys far apart.
int CompareRec(const void* a, const void* b, uintptr_t) {
    int ka = static_cast<const Rec*>(a)->key;
    int kb = static_cast<const Rec*>(b)->key;
    return ka < kb ? -1 : ka > kb;
}

// Adds the user word to the searched key before comparing, which makes it visible in the result
// whether the tree passed that word on.
int CompareKey(const void* key, const void* rec, uintptr_t user) {
    int k = *static_cast<const int*>(key) + (int)user;
    int kr = static_cast<const Rec*>(rec)->key;
    return k < kr ? -1 : k > kr;
}

// Checks the node invariants; returns the depth of the leaves.
int CheckNode(const CBTreeNode* node, bool root, const int* low, const int* high) {
    EXPECT_GE(node->m_count, root ? 1u : (unsigned)BTREE_MIN_RECORDS);
    EXPECT_LE(node->m_count, (unsigned)BTREE_MAX_RECORDS);
    for (unsigned i = 0; i < node->m_count; ++i) {
        int k = static_cast<const Rec*>(node->m_record[i])->key;
        // The bounds are the separator keys inherited from the parents, null where a side is open.
        // They are inclusive because equal keys may lie on both sides of a separator.
        if (low) {
            EXPECT_GE(k, *low);
        }
        if (high) {
            EXPECT_LE(k, *high);
        }
        if (i) {
            EXPECT_LE(static_cast<const Rec*>(node->m_record[i - 1])->key, k);
        }
    }
    // A null first child marks a leaf, and then all BTREE_MAX_RECORDS + 1 child slots must be
    // null, including those past m_count.
    if (!node->m_child[0]) {
        for (unsigned i = 0; i <= BTREE_MAX_RECORDS; ++i)
            EXPECT_EQ(nullptr, node->m_child[i]);
        return 1;
    }
    int depth = -1;
    for (unsigned i = 0; i <= node->m_count; ++i) {
        // Child i lies between records i - 1 and i. The outermost children have no record on one
        // side and take over the bound of this node.
        const int* lo = i ? &static_cast<const Rec*>(node->m_record[i - 1])->key : low;
        const int* hi = i < node->m_count ? &static_cast<const Rec*>(node->m_record[i])->key : high;
        EXPECT_NE(nullptr, node->m_child[i]);
        // EXPECT_NE does not stop the function, so this return keeps the recursion from following
        // a null child.
        if (!node->m_child[i])
            return -1;
        int d = CheckNode(node->m_child[i], false, lo, hi);
        if (depth < 0)
            depth = d;
        // The first child sets the depth and its siblings must match it, which is how leaves on
        // different levels are found.
        EXPECT_EQ(depth, d);
    }
    return depth + 1;
}

void CheckTree(const CBTree& tree) {
    if (tree.m_root)
        CheckNode(tree.m_root, true, nullptr, nullptr);
}

std::vector<int> Backward(CBTree* tree) {
    std::vector<int> keys;
    CBTreeIter iter;
    BTreeIterInit(&iter, false);
    // Running until null matters: the iterator detaches itself at the end, and the checks after
    // the loop confirm that the tree counts no open iterator. An empty tree must behave the same.
    for (void* r = BTreeIterLast(&iter, tree); r; r = BTreeIterNext(&iter))
        keys.push_back(static_cast<Rec*>(r)->key);
    EXPECT_EQ(nullptr, iter.m_tree);
    EXPECT_EQ(0u, tree->m_iterators);
    return keys;
}

}  // namespace

TEST(RtlBTree, SeventeenRecordsSplitAndMerge) {
    // Each pass builds a new tree and removes a different key, so the merge is tried with the key
    // in the left leaf, in the root and in the right leaf.
    for (int removeKey = 0; removeKey < 17; ++removeKey) {
        CBTree tree;
        BTreeInit(&tree, CompareRec, sizeof(Rec));
        for (int k = 0; k < 17; ++k) {
            Rec r = {k * 10, k};
            ASSERT_NE(nullptr, BTreeAdd(&tree, &r));
        }
        ASSERT_NE(nullptr, tree.m_root);
        // A node is full at 16 records, so the seventeenth splits it into 8 + 1 + 8.
        EXPECT_EQ(1u, tree.m_root->m_count);
        EXPECT_EQ(8u, tree.m_root->m_child[0]->m_count);
        EXPECT_EQ(8u, tree.m_root->m_child[1]->m_count);
        CheckTree(tree);

        Rec r = {removeKey * 10, 0};
        EXPECT_TRUE(BTreeRemove(&tree, &r));
        EXPECT_EQ(16u, tree.m_root->m_count);     // one leaf as the root
        EXPECT_EQ(nullptr, tree.m_root->m_child[0]);
        EXPECT_FALSE(BTreeRemove(&tree, &r));
        EXPECT_EQ(16u, BTreeCount(&tree));
    }
}

TEST(RtlBTree, ManyKeysInsertRemoveIterate) {
    CBTree tree;
    BTreeInit(&tree, CompareRec, sizeof(Rec));
    const int n = 5000;
    std::vector<int> keys;
    // 7919 shares no factor with 5000, so no key repeats; the order starts 0, 2919, 838, 3757.
    for (int i = 0; i < n; ++i)
        keys.push_back((int)((i * 7919u) % n));  // a permutation of 0..n-1
    for (int k : keys) {
        Rec r = {k, k * 3};
        ASSERT_NE(nullptr, BTreeAdd(&tree, &r));
    }
    CheckTree(tree);
    EXPECT_EQ((unsigned)n, BTreeCount(&tree));
    for (int k = 0; k < n; k += 97) {
        Rec* found = static_cast<Rec*>(BTreeFind(&tree, &k, CompareKey, 0));
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(k * 3, found->data);
    }
    int probe = n;
    EXPECT_EQ(nullptr, BTreeFind(&tree, &probe, CompareKey, 0));
    // The user word of -1 turns the missing key 5000 into 4999, which is in the tree.
    EXPECT_NE(nullptr, BTreeFind(&tree, &probe, CompareKey, (uintptr_t)-1));   // user word reaches compare

    std::vector<int> back = Backward(&tree);
    ASSERT_EQ((size_t)n, back.size());
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(n - 1 - i, back[i]);

    // Remove two thirds in a scattered order, checking the shape as it goes.
    std::vector<int> kept;
    for (int i = 0; i < n; ++i) {
        int k = keys[i];
        if (k % 3) {
            Rec r = {k, 0};
            ASSERT_TRUE(BTreeRemove(&tree, &r)) << k;
            // CheckTree visits the whole tree, so it runs only for some removals: i must be a
            // multiple of 250 and its key must be one being removed.
            if (i % 250 == 0)
                CheckTree(tree);
        }
    }
    CheckTree(tree);
    for (int k = 0; k < n; k += 3)
        kept.push_back(k);
    std::vector<int> fwd;
    CBTreeIter iter;
    BTreeIterInit(&iter, true);
    // The walk has to finish before the removals below, because the tree refuses changes while an
    // iterator is open.
    for (void* r = BTreeIterFirst(&iter, &tree); r; r = BTreeIterNext(&iter))
        fwd.push_back(static_cast<Rec*>(r)->key);
    EXPECT_EQ(kept, fwd);

    for (int k : kept) {
        Rec r = {k, 0};
        ASSERT_TRUE(BTreeRemove(&tree, &r));
    }
    EXPECT_EQ(nullptr, tree.m_root);
    EXPECT_TRUE(Backward(&tree).empty());
}

TEST(RtlBTree, DuplicatesAndIteratorGuard) {
    CBTree tree;
    BTreeInit(&tree, CompareRec, sizeof(Rec));
    for (int i = 0; i < 40; ++i) {
        // Forty records share four keys, ten each, which is more than one node can hold, so equal
        // keys spread over several nodes.
        Rec r = {i % 4, i};
        BTreeAdd(&tree, &r);
    }
    CheckTree(tree);
    EXPECT_EQ(40u, BTreeCount(&tree));
    std::vector<int> back = Backward(&tree);
    // Reading the backward walk in reverse must give ascending keys; the order among equal keys is
    // not checked.
    EXPECT_TRUE(std::is_sorted(back.rbegin(), back.rend()));

    CBTreeIter iter;
    BTreeIterInit(&iter, false);
    ASSERT_NE(nullptr, BTreeIterLast(&iter, &tree));
    EXPECT_EQ(1u, tree.m_iterators);
    {
        // The capture lives only in this block, where the refused calls are expected to assert.
        // Add and remove fail because of the open iterator, and BTreeIterFirst fails because the
        // iterator was set up for going backward.
        AssertCapture capture;
        Rec r = {1, 0};
        EXPECT_EQ(nullptr, BTreeAdd(&tree, &r));
        EXPECT_FALSE(BTreeRemove(&tree, &r));
        EXPECT_TRUE(capture.saw("!m_iterators"));
        EXPECT_EQ(nullptr, BTreeIterFirst(&iter, &tree));
        EXPECT_TRUE(capture.saw("m_forward"));
    }
    // This walk stopped at its first record, so the iterator must be released by hand before the
    // tree accepts the removal below.
    BTreeIterRelease(&iter);
    EXPECT_EQ(0u, tree.m_iterators);
    Rec r = {2, 0};
    EXPECT_TRUE(BTreeRemove(&tree, &r));
    // Removal takes out one matching record, not all ten with key 2.
    EXPECT_EQ(39u, BTreeCount(&tree));
    BTreeClear(&tree);
    EXPECT_EQ(nullptr, tree.m_root);
    EXPECT_EQ(nullptr, tree.m_pool.m_chunkList);
}
