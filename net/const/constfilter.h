// The chat word filter: censors the words of the program's word tree at one
// of three filter levels by replacing their characters with '-'.
#pragma once
#include <stdint.h>

enum : unsigned { FILTER_LEVELS = 3 };

// Actions of a word-tree node per level: whether a match may end after the
// node's character.
enum : uint8_t {
    FILTER_ACTION_NONE = 0,
    FILTER_ACTION_UNSPACED = 1,     // when no space lies inside the match
    FILTER_ACTION_ALWAYS = 2,       // even across spaces
    FILTER_ACTION_WORD_START = 3,   // as 1, and only from the start of a word
    FILTER_ACTION_WORD = 4,         // as 3, and only up to the end of a word
};

// A node of the word tree: a flat array whose nodes keep their children
// consecutive and sorted by character; the array ends with an all-zero node.
struct FilterRec {
    uint16_t ch;
    uint16_t firstChild;
    uint16_t childCount;
    uint8_t level[FILTER_LEVELS];
    uint8_t zero;
};
static_assert(sizeof(FilterRec) == 10, "word-tree nodes are 10 bytes");

// The program's word tree: the root's children are nodes 0 to
// g_filterRootCount - 1; g_filterRecCount counts the nodes before the
// all-zero one.
extern const FilterRec g_filterRecs[];
extern const unsigned g_filterRecCount;
extern const unsigned g_filterRootCount;

// Censors text in place at a filter level (1-3); level 0 or above 3 leaves
// the text unchanged.
void ConstFilterChatApply(wchar_t* text, unsigned level);

// The same over a given word tree (nodes and the number of root children);
// level index 0-2.
void ConstFilterApplyTree(wchar_t* text, unsigned filterLevelIndex, const FilterRec* nodes,
                          unsigned nodeCount, unsigned rootCount);
