// The chat word filter: matching rules over a small word tree, and the
// program's own tree.
#include <gtest/gtest.h>
#include <cwchar>
#include <map>
#include <string>
#include <vector>
#include "net/const/constfilter.h"
#include "tests/support/testsupport.h"

namespace {

// Checks the chat filter, which overwrites matched characters with '-' in place. Build turns a
// list of words into the flat record array the filter walks, so that small trees can test one
// matching rule at a time; Apply runs the filter over such a tree and ApplyProgram over the
// built-in one. Both copy the text into a writable buffer first. Apply passes the level on as a
// zero-based index, while ApplyProgram passes it unchanged. The later tests check the built-in
// tree's layout, sample results and, with generated text, that nothing but masking happens.
struct Word {
    const wchar_t* text;
    uint8_t actions[FILTER_LEVELS];
};

// A word tree laid out as the filter reads it: breadth first, each node's
// children consecutive and sorted, the root's children first, ended by an
// all-zero node.
struct Tree {
    // Includes the closing all-zero record, so the count handed to the filter is the size less
    // one.
    std::vector<FilterRec> nodes;
    unsigned rootCount = 0;
};

// Works in two passes: the words go into a trie, which is then flattened breadth first. For the
// single word "ab" the records are a (firstChild 1, childCount 1), b (0, 0) and the end record,
// with rootCount 1.
Tree Build(const std::vector<Word>& words) {
    struct TrieNode {
        // The map keeps children ordered by character, which gives the sorted siblings the layout
        // needs without a separate sort.
        std::map<wchar_t, size_t> children;
        uint8_t actions[FILTER_LEVELS] = {};
    };
    // Node 0 is the root. Nodes refer to each other by index because growing the vector can move
    // them.
    std::vector<TrieNode> trie(1);
    for (const Word& word : words) {
        size_t at = 0;
        for (const wchar_t* p = word.text; *p; ++p) {
            auto found = trie[at].children.find(*p);
            if (found == trie[at].children.end()) {
                // This may reallocate the trie, so trie[at] is looked up again on the next line
                // instead of being held as a reference.
                trie.emplace_back();
                found = trie[at].children.emplace(*p, trie.size() - 1).first;
            }
            at = found->second;
        }
        // Only the node of a word's last character gets actions; nodes that are mere prefixes keep
        // zeros. A word listed twice takes the actions of its last entry.
        for (unsigned i = 0; i < FILTER_LEVELS; ++i)
            trie[at].actions[i] = word.actions[i];
    }
    Tree tree;
    // Each entry pairs a record index in tree.nodes with a trie index. The root has no record of
    // its own, hence -1.
    std::vector<std::pair<long, size_t>> queue = {{-1, 0}};
    // The loop runs by index because the queue grows inside it. For the same reason parent is a
    // copy; node refers into the trie, which no longer changes.
    for (size_t q = 0; q < queue.size(); ++q) {
        long parent = queue[q].first;
        const TrieNode& node = trie[queue[q].second];
        // All children of this node are appended in one go, so they lie consecutively from here.
        size_t first = tree.nodes.size();
        for (const auto& child : node.children) {
            FilterRec rec = {};
            rec.ch = (uint16_t)child.first;
            for (unsigned i = 0; i < FILTER_LEVELS; ++i)
                rec.level[i] = trie[child.second].actions[i];
            tree.nodes.push_back(rec);
            queue.emplace_back((long)tree.nodes.size() - 1, child.second);
        }
        if (parent < 0) {
            tree.rootCount = (unsigned)node.children.size();
        } else if (!node.children.empty()) {
            // Indexes are stored in 16 bits, which limits a test tree to what they can address.
            // Childless nodes skip this and keep 0 for both fields.
            tree.nodes[parent].firstChild = (uint16_t)first;
            tree.nodes[parent].childCount = (uint16_t)node.children.size();
        }
    }
    tree.nodes.push_back(FilterRec{});
    return tree;
}

std::wstring Apply(const Tree& tree, unsigned level, const wchar_t* text) {
    std::vector<wchar_t> buf(text, text + wcslen(text) + 1);
    // The tests count levels from 1, the tree function from 0.
    ConstFilterApplyTree(buf.data(), level - 1, tree.nodes.data(),
                         (unsigned)tree.nodes.size() - 1, tree.rootCount);
    return buf.data();
}

std::wstring ApplyProgram(unsigned level, const wchar_t* text) {
    std::vector<wchar_t> buf(text, text + wcslen(text) + 1);
    ConstFilterChatApply(buf.data(), level);
    return buf.data();
}

}  // namespace

TEST(SvcChatFilter, MatchActions) {
    // The same word can act differently at each level, so "ab" alone covers three of the matching
    // actions: unspaced at level 1, always at level 2 and word start at level 3.
    const Tree tree = Build({
        {L"ab", {FILTER_ACTION_UNSPACED, FILTER_ACTION_ALWAYS, FILTER_ACTION_WORD_START}},
        {L"abcd", {FILTER_ACTION_UNSPACED, FILTER_ACTION_UNSPACED, FILTER_ACTION_NONE}},
        {L"xy", {FILTER_ACTION_WORD, FILTER_ACTION_WORD, FILTER_ACTION_NONE}},
        {L"\u304B\u306A", {FILTER_ACTION_UNSPACED, FILTER_ACTION_NONE, FILTER_ACTION_NONE}},
    });
    // The numbers in the group comments name kinds of matching, not levels: the whole-word cases
    // run at level 1. For "abcx" the longer word fails at x and the match falls back to "ab",
    // giving "--cx". In "a b c d" at level 2 only "ab" may cross spaces, so c and d stay.
    struct { unsigned level; const wchar_t* in; const wchar_t* out; } cases[] = {
        // 1: anywhere, but not across a space.
        {1, L"xx ab yy", L"xx -- yy"},
        {1, L"cab", L"c--"},
        {1, L"a b", L"a b"},
        {1, L"abcd", L"----"},          // the latest permitted end wins
        {1, L"abcx", L"--cx"},
        {1, L"ab cd", L"-- cd"},
        {1, L"abab", L"----"},
        // 2: across spaces and punctuation, which stay.
        {2, L"a b", L"- -"},
        {2, L"a.b!", L"-.-!"},
        {2, L"a b c d", L"- - c d"},
        // 3: from the start of a word only.
        {3, L"cab", L"cab"},
        {3, L"ab", L"--"},
        {3, L"x,abc", L"x,--c"},
        {3, L"abcd", L"--cd"},
        // 4: whole words only.
        {1, L"xy", L"--"},
        {1, L"xyz", L"xyz"},
        {1, L"axy", L"axy"},
        {1, L"xy!", L"--!"},
        {1, L"xy z", L"-- z"},
        {3, L"xy", L"xy"},              // no action at this level
        // Folded forms.
        {1, L"AB", L"--"},
        {1, L"\uFF21\uFF22", L"--"},    // full width
        {1, L"\u30AB\u30CA", L"--"},    // katakana
        {1, L"\uFF76\uFF85", L"--"},    // half-width katakana
        {1, L"\u304B\u3000\u306A", L"\u304B\u3000\u306A"},   // ideographic space
        {1, L"", L""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (&c - cases));
        EXPECT_EQ(std::wstring(c.out), Apply(tree, c.level, c.in));
    }
}

TEST(SvcChatFilter, MatchLengthLimit) {
    const wchar_t* seventeen = L"bcdefghijklmnopqr";
    const wchar_t* eighteen = L"bcdefghijklmnopqrs";
    // Seventeen characters is the longest word that still matches; the tree with eighteen leaves
    // its own word untouched.
    const Tree tree17 = Build({{seventeen, {1, 1, 1}}});
    const Tree tree18 = Build({{eighteen, {1, 1, 1}}});
    EXPECT_EQ(std::wstring(17, L'-'), Apply(tree17, 1, seventeen));
    EXPECT_EQ(L"x" + std::wstring(17, L'-') + L"x",
              Apply(tree17, 1, L"xbcdefghijklmnopqrx"));
    EXPECT_EQ(std::wstring(eighteen), Apply(tree18, 1, eighteen));
}

TEST(SvcChatFilter, LongText) {
    const Tree tree = Build({{L"ab", {1, 1, 1}}});
    std::wstring text(1000, L'x');
    // The word lies far into the text, so masking must not stop after some shorter length.
    text.replace(700, 2, L"ab");
    std::wstring expected = text;
    expected.replace(700, 2, L"--");
    EXPECT_EQ(expected, Apply(tree, 1, text.c_str()));
}

TEST(SvcChatFilter, BadTreeAndLevel) {
    // A node whose children lie outside the array ends the match there.
    std::vector<FilterRec> nodes = {{'a', 500, 3, {1, 1, 1}, 0}, {0, 0, 0, {0, 0, 0}, 0}};
    wchar_t text[] = L"ab a";
    ConstFilterApplyTree(text, 0, nodes.data(), 1, 1);
    EXPECT_EQ(std::wstring(L"-b -"), text);
    // The capture must exist before the call it observes. Index 3 is one past the last level.
    AssertCapture capture;
    ConstFilterApplyTree(text, 3, nodes.data(), 1, 1);
    EXPECT_TRUE(capture.saw("filterLevelIndex < marrsize(FilterRec, level)"));
}

TEST(SvcChatFilter, ProgramWordTree) {
    // The tree's layout: children consecutive, sorted and inside the array.
    ASSERT_GT(g_filterRecCount, 0u);
    ASSERT_LE(g_filterRootCount, g_filterRecCount);
    // The end record lies at index g_filterRecCount, just past the counted ones. Or-ing its fields
    // checks them all at once.
    const FilterRec& end = g_filterRecs[g_filterRecCount];
    EXPECT_EQ(0, end.ch | end.firstChild | end.childCount | end.level[0] | end.level[1] |
                     end.level[2] | end.zero);
    for (unsigned i = 0; i < g_filterRecCount; ++i) {
        const FilterRec& node = g_filterRecs[i];
        EXPECT_LE((unsigned)node.firstChild + node.childCount, g_filterRecCount) << i;
        // Comparing neighbours strictly rules out duplicates as well as disorder. Nodes with fewer
        // than two children have nothing to compare.
        for (unsigned c = 1; c < node.childCount; ++c)
            EXPECT_LT(g_filterRecs[node.firstChild + c - 1].ch,
                      g_filterRecs[node.firstChild + c].ch) << i;
    }

    // Levels 0 and 4 leave the text alone. Level 3 also finds a word spread over spaces, which
    // level 1 does not, and short words inside longer ones stay.
    struct { unsigned level; const wchar_t* in; const wchar_t* out; } cases[] = {
        {0, L"fuck", L"fuck"},
        {4, L"fuck", L"fuck"},
        {1, L"what the FUCK man", L"what the ---- man"},
        {1, L"f u c k", L"f u c k"},
        {3, L"f u c k", L"- - - -"},
        {1, L"shit", L"shit"},
        {2, L"shit", L"----"},
        {2, L"class assignment", L"class assignment"},
        {3, L"class assignment", L"class assignment"},
        {3, L"you ass!", L"you ---!"},
        {3, L"\u30D0\u30AB", L"--"},
        {2, L"\u30D0\u30AB", L"\u30D0\u30AB"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (&c - cases));
        EXPECT_EQ(std::wstring(c.out), ApplyProgram(c.level, c.in));
    }
}

TEST(SvcChatFilter, RandomTextKeepsLength) {
    // Only characters become '-'; nothing else in the text changes.
    const wchar_t pool[] = L"fuckshitas !.AB\u30D0\u30AB\uFF76\u3000";
    // A fixed seed makes each run generate the same texts. The result is taken from the upper bits
    // because the low bits of such a generator repeat quickly.
    unsigned seed = 99;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (unsigned round = 0; round < 2000; ++round) {
        std::wstring text;
        // Lengths run from 0 to 39, so empty texts are covered too.
        unsigned length = next(40);
        for (unsigned i = 0; i < length; ++i)
            text += pool[next((unsigned)(sizeof(pool) / sizeof(pool[0]) - 1))];
        std::wstring out = ApplyProgram(1 + next(3), text.c_str());
        // Must be an ASSERT: the loop below indexes out by the length of text.
        ASSERT_EQ(text.size(), out.size());
        for (size_t i = 0; i < text.size(); ++i)
            EXPECT_TRUE(out[i] == text[i] || out[i] == L'-') << round;
    }
}
