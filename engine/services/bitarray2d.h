// A grid of bits that grows on demand in both directions.
//
// Every row is a word array of the same length; the array itself is row 0
// and rows 1 and up are heap records chained through m_next.  Rows are added
// with BitArray2dSetRows and all of them widened together with
// BitArray2dSetWidth; new words are always 0.  The owner that added rows
// releases them with BitArray2dFreeRows.
#pragma once
#include "base/rtl/bitarray.h"

struct CBitArray2d {
    CBitArray2d() : m_bits(64), m_next(nullptr) {}
    CBitArray2d(const CBitArray2d&) = delete;
    CBitArray2d& operator=(const CBitArray2d&) = delete;

    TBitArray m_bits;
    CBitArray2d* m_next;              // null for the last row
};

// The words of row n (an empty row still has its array); asserts "array"
// when the row does not exist, and then gives null.
TBitArray* BitArray2dGetRow(CBitArray2d* array, unsigned n);
// Makes rows 0..n exist; new rows get the word count of row 0, all 0.
void BitArray2dSetRows(CBitArray2d* array, unsigned n);
// Makes every row hold at least n + 1 words; new words are 0.
void BitArray2dSetWidth(CBitArray2d* array, unsigned n);
// A null cursor starts at row 0, otherwise it moves on a row; the row's
// words, or null (and a null cursor) after the last row.
TBitArray* BitArray2dNextRow(CBitArray2d* array, CBitArray2d** cursor);
// Frees rows 1 and up; row 0 stays with its words.
void BitArray2dFreeRows(CBitArray2d* array);
