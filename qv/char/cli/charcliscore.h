// Score chart data: per column (by column number) one cell of three words
// per time slice, filled by the server's history and its slice updates.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

enum : unsigned {
    CHAR_UI_SCORE_HISTORY = 0x10000159,     // no parameters
    CHAR_UI_SCORE_SLICE = 0x1000015A,       // pointer to the slice count
    CHAR_SCORE_CELL_WORDS = 3,
    CHAR_SCORE_COLUMNS = 32,                // one per bit of a column mask
    // Slices a table holds at most (a match's chart, far past any length).
    CHAR_SCORE_SLICE_LIMIT = 4096,
    CHAR_SCORE_WORD_LIMIT = CHAR_SCORE_CELL_WORDS * CHAR_SCORE_COLUMNS * CHAR_SCORE_SLICE_LIMIT,
};

// The server's data is checked before anything changes: the word count must
// be three per slice and mask bit, the slices within the limit, and an
// appended slice the next one; a mismatch is logged and refused.
void ScoreSetHistory(uint32_t slices, uint32_t columnMask, unsigned wordCount, const uint32_t* words);
void ScoreAppendSlice(uint32_t slice, uint32_t columnMask, unsigned wordCount, const uint32_t* words);
// The next column with cells at or after the cursor: the cursor becomes its
// number + 1 and its number is returned; 0 when none is left (the cursor
// tells the end apart from column 0).
unsigned CharCliGetScoreEntry(unsigned* cursor);
// Appends word (0-2) of every cell of the column to out.
void CharCliGetScoreRow(unsigned column, unsigned word, TArray<uint32_t>* out);
