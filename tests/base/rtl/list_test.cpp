#include <gtest/gtest.h>
#include <vector>
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "base/rtl/ring.h"
#include "base/rtl/str.h"
#include "support/testsupport.h"

namespace {

struct Item {
    int value;
    unsigned pad;
    TLink<Item> m_link;
    explicit Item(int v = 0) : value(v), pad(0) {}
};

std::vector<int> Forward(const TList<Item>& list) {
    std::vector<int> out;
    for (Item* it = list.Head(); it; it = list.Next(it))
        out.push_back(it->value);
    return out;
}

std::vector<int> Backward(const TList<Item>& list) {
    std::vector<int> out;
    for (Item* it = list.Tail(); it; it = it->m_link.Prev())
        out.push_back(it->value);
    return out;
}

typedef std::vector<int> V;

}  // namespace

TEST(RtlList, LinkPositionsAndTerminator) {
    TList<Item> list(LINK_OFFSET(Item, m_link));
    Item a(1), b(2), c(3), d(4);
    EXPECT_FALSE(a.m_link.IsLinked());
    EXPECT_EQ(nullptr, list.Head());

    list.LinkTail(&b);                          // [2]
    list.LinkHead(&a);                          // [1 2]
    list.Link(&d, LIST_LINK_AFTER, &b);         // [1 2 4]
    list.Link(&c, LIST_LINK_BEFORE, &d);        // [1 2 3 4]
    EXPECT_EQ(V({1, 2, 3, 4}), Forward(list));
    EXPECT_EQ(V({4, 3, 2, 1}), Backward(list));
    EXPECT_EQ(4u, list.Count());

    // The last node refers to the terminator by a tagged pointer.
    EXPECT_TRUE(TermCheck(d.m_link.RawNext()));
    EXPECT_EQ(nullptr, d.m_link.Next());
    EXPECT_EQ(nullptr, a.m_link.Prev());
    EXPECT_EQ(nullptr, list.Prev(&a));
    EXPECT_EQ(&c, list.Prev(&d));

    // Relinking moves a node.
    list.Link(&a, LIST_LINK_AFTER, &c);         // [2 3 1 4]
    EXPECT_EQ(V({2, 3, 1, 4}), Forward(list));

    list.Unlink(&c);
    EXPECT_FALSE(c.m_link.IsLinked());
    EXPECT_EQ(nullptr, list.Prev(&c));
    EXPECT_EQ(nullptr, list.Next(&c));
    ListNodeUnlink(&c.m_link);                  // safe on a self-linked node
    ListNodeUnlinkAt(&list, &c);
    EXPECT_EQ(V({2, 1, 4}), Forward(list));
    EXPECT_EQ(V({4, 1, 2}), Backward(list));

    {
        Item temp(9);
        list.LinkHead(&temp);
        EXPECT_EQ(4u, list.Count());
    }                                           // destroying a node unlinks it
    EXPECT_EQ(V({2, 1, 4}), Forward(list));

    ListUnlinkAll(&list);
    EXPECT_EQ(nullptr, list.Head());
    EXPECT_FALSE(a.m_link.IsLinked());
    EXPECT_FALSE(b.m_link.IsLinked());
    EXPECT_FALSE(d.m_link.IsLinked());
}

TEST(RtlList, Assertions) {
    AssertCapture capture;
    TList<Item> unset;
    Item a(1), b(2);
    unset.LinkTail(&a);
    EXPECT_TRUE(capture.saw("m_linkOffset != LINK_OFFSET_UNINIT"));
    EXPECT_FALSE(a.m_link.IsLinked());

    TList<Item> list(LINK_OFFSET(Item, m_link));
    list.LinkTail(&a);
    list.Link(&a, LIST_LINK_AFTER, &a);
    EXPECT_TRUE(capture.saw("node != existingNode"));
    list.Link(&b, 3, &a);
    EXPECT_TRUE(capture.saw("(linkType == LIST_LINK_AFTER) || (linkType == LIST_LINK_BEFORE)"));
    EXPECT_FALSE(b.m_link.IsLinked());
    list.SetLinkOffset(0);                      // not on a list with nodes
    EXPECT_TRUE(capture.saw("!Head()"));
    EXPECT_EQ(&a, list.Head());
}

TEST(RtlList, Splice) {
    TList<Item> source(LINK_OFFSET(Item, m_link));
    TList<Item> dest(LINK_OFFSET(Item, m_link));
    Item items[6] = {Item(0), Item(1), Item(2), Item(3), Item(4), Item(5)};
    for (Item& it : items)
        source.LinkTail(&it);
    Item x(10), y(11);
    dest.LinkTail(&x);
    dest.LinkTail(&y);

    ListSplice(&dest, &source, &items[1], &items[3], LIST_LINK_AFTER, &x);   // 1, 2 after x
    EXPECT_EQ(V({10, 1, 2, 11}), Forward(dest));
    EXPECT_EQ(V({11, 2, 1, 10}), Backward(dest));
    EXPECT_EQ(V({0, 3, 4, 5}), Forward(source));
    EXPECT_EQ(V({5, 4, 3, 0}), Backward(source));

    ListSplice(&dest, &source, &items[4], nullptr, LIST_LINK_BEFORE, nullptr);  // 4, 5 at the end
    EXPECT_EQ(V({10, 1, 2, 11, 4, 5}), Forward(dest));
    EXPECT_EQ(V({0, 3}), Forward(source));

    ListSplice(&dest, &source, nullptr, nullptr, LIST_LINK_AFTER, nullptr);    // the rest at the front
    EXPECT_EQ(V({0, 3, 10, 1, 2, 11, 4, 5}), Forward(dest));
    EXPECT_EQ(V({5, 4, 11, 2, 1, 10, 3, 0}), Backward(dest));
    EXPECT_EQ(nullptr, source.Head());

    ListSplice(&dest, &source, nullptr, nullptr, LIST_LINK_AFTER, nullptr);    // empty range
    EXPECT_EQ(8u, dest.Count());

    AssertCapture capture;
    ListSplice(&dest, &dest, nullptr, nullptr, LIST_LINK_AFTER, nullptr);
    EXPECT_TRUE(capture.saw("sourceTerminator != &m_terminator"));
    source.LinkTail(&items[0]);
    ListSplice(&dest, &source, nullptr, nullptr, 7, nullptr);
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'linkType'"));
    EXPECT_EQ(&items[0], source.Head());
}

// Hash tables -----------------------------------------------------------------

namespace {

struct Entry : THashTableNode<Entry, THashKeyVal<unsigned>> {
    int data = 0;
};

struct Named : THashTableNode<Named, CHashKeyStrI> {
    int data = 0;
};

unsigned ChainLength(const THashTable<Entry, THashKeyVal<unsigned>>& table, unsigned hash) {
    unsigned n = 0;
    for (Entry* e = table.Head(); e; e = table.Next(e))
        if ((e->GetHash() & (table.Buckets() - 1)) == (hash & (table.Buckets() - 1)))
            ++n;
    return n;
}

}  // namespace

TEST(RtlHashTable, DoublingRule) {
    // Keys hash to themselves: all keys 8k share bucket 0 of 8.
    THashTable<Entry, THashKeyVal<unsigned>> table;
    Entry entries[64];
    unsigned added = 0;
    auto add = [&](unsigned key) {
        entries[added].SetValue(key);
        table.Add(&entries[added]);
        ++added;
    };
    for (unsigned k = 0; k < 4; ++k)
        add(8 * k);                             // chain of 4 in bucket 0
    EXPECT_EQ(8u, table.Buckets());
    for (unsigned k = 1; k <= 11; ++k)
        add(k + k / 8);                         // 15 nodes, none more in bucket 0
    EXPECT_EQ(8u, table.Buckets());
    add(32);                                    // chain holds 4, but 15 < 16 nodes
    EXPECT_EQ(8u, table.Buckets());
    EXPECT_EQ(5u, ChainLength(table, 0));
    add(40);                                    // chain holds 5 and 16 nodes: doubles
    EXPECT_EQ(16u, table.Buckets());
    EXPECT_EQ(17u, table.Count());
    for (unsigned i = 0; i < added; ++i)
        EXPECT_EQ(&entries[i], table.Find(entries[i].GetValue())) << i;
    EXPECT_EQ(nullptr, table.Find(1000u));
}

TEST(RtlHashTable, InsertionOrderAndUnlink) {
    THashTable<Entry, THashKeyVal<unsigned>> table;
    Entry entries[200];
    for (unsigned i = 0; i < 200; ++i) {
        entries[i].SetValue(i * 2654435761u);   // spread keys
        HashTableAdd(&table, &entries[i], entries[i].GetValue());
    }
    EXPECT_GT(table.Buckets(), 8u);
    unsigned i = 0;
    for (Entry* e = table.Head(); e; e = table.Next(e), ++i)
        ASSERT_EQ(&entries[i], e);              // order of insertion, not of hash
    EXPECT_EQ(200u, i);

    table.Unlink(&entries[5]);
    EXPECT_FALSE(entries[5].IsLinked());
    EXPECT_EQ(nullptr, table.Find(entries[5].GetValue()));
    EXPECT_EQ(&entries[6], table.Next(&entries[4]));
    {
        Entry temp;
        temp.SetValue(77);
        table.Add(&temp, 77);
        EXPECT_EQ(&temp, table.Find(77u));
    }                                           // a destroyed node leaves its table
    EXPECT_EQ(nullptr, table.Find(77u));
    EXPECT_EQ(199u, table.Count());

    HashTableSetBuckets(&table, 2);
    EXPECT_EQ(2u, table.Buckets());
    EXPECT_EQ(&entries[100], table.Find(entries[100].GetValue()));
    EXPECT_EQ(&entries[0], table.Head());       // order survives a rebuild

    HashTableDestroy(&table);
    EXPECT_EQ(0u, table.Buckets());
    EXPECT_FALSE(entries[0].IsLinked());
    EXPECT_EQ(nullptr, table.Find(entries[0].GetValue()));

    AssertCapture capture;
    table.Init();
    EXPECT_EQ(8u, table.Buckets());
    table.Init();
    EXPECT_TRUE(capture.saw("!m_slotListArray.Count()"));
    HashTableDestroy(&table);
    HashTableSetBuckets(&table, 12);
    EXPECT_TRUE(capture.saw("!(count & (count - 1))"));
    HashTableSetBuckets(&table, 1);
    EXPECT_TRUE(capture.saw("count >= 2"));
    EXPECT_EQ(0u, table.Buckets());
}

TEST(RtlHashTable, StringKeysCaseInsensitive) {
    THashTable<Named, CHashKeyStrI> table;
    Named a, b, c;
    a.SetString(L"Alpha");
    b.SetString(L"beta");
    c.SetString(L"ALPHA");                      // duplicate key, later in order
    table.Add(&a);
    table.Add(&b);
    table.Add(&c);
    EXPECT_EQ(StrHashI(L"alpha"), a.GetHash());
    EXPECT_EQ(&a, HashTableFindStrI(&table, L"aLpHa"));
    EXPECT_EQ(&c, table.FindNext(&a, StrHashI(L"alpha"), L"alpha"));
    EXPECT_EQ(&b, HashTableFindStrI(&table, L"BETA"));
    EXPECT_EQ(nullptr, HashTableFindStrI(&table, L"gamma"));
    EXPECT_STREQ(L"beta", b.GetString());
}

// Ring lists -------------------------------------------------------------------

TEST(RtlRing, OwnerAndUnlinkAll) {
    CRingNode a, b, c;
    EXPECT_TRUE(a.IsLone());
    b.LinkAfter(&a);
    c.LinkAfter(&b);
    EXPECT_EQ(&b, a.m_next);
    EXPECT_EQ(&a, c.m_next);
    EXPECT_EQ(&c, a.m_prev);
    int owner;
    RingSetOwner(&b, &owner);
    EXPECT_EQ(&owner, a.m_owner);
    EXPECT_EQ(&owner, c.m_owner);
    b.Unlink();
    EXPECT_TRUE(b.IsLone());
    EXPECT_EQ(&c, a.m_next);
    RingUnlinkAll(&a);
    EXPECT_TRUE(a.IsLone());
    EXPECT_TRUE(c.IsLone());
    EXPECT_EQ(nullptr, a.m_owner);
    EXPECT_EQ(nullptr, c.m_owner);
    EXPECT_EQ(&owner, b.m_owner);               // not in the ring any more
}
