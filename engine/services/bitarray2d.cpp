// Two-dimensional bit arrays: rows chained from the array itself.
#include "engine/services/bitarray2d.h"
#include <new>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"

namespace {

// Grows the row to at least count words, the new ones 0.
void Widen(CBitArray2d* row, unsigned count) {
    // GrowZero takes the number of words to add, not the total: a row of 2 words asked for 5 grows
    // by 3. A row that is already wide enough is left alone, so a width never shrinks.
    unsigned have = row->m_bits.Count();
    if (have < count)
        row->m_bits.GrowZero(count - have);
}

}  // namespace

TBitArray* BitArray2dGetRow(CBitArray2d* array, unsigned n) {
    ASSERT(array);
    for (unsigned i = 0; array && i < n; ++i) {
        array = array->m_next;
        ASSERT(array);
    }
    return array ? &array->m_bits : nullptr;
}

void BitArray2dSetRows(CBitArray2d* array, unsigned n) {
    ASSERT(array);
    if (!array)
        return;
    unsigned width = array->m_bits.Count();
    CBitArray2d* row = array;
    for (unsigned i = 0; i < n; ++i) {
        if (!row->m_next) {
            void* block = ALLOC(sizeof(CBitArray2d), 0);
            if (!block)
                return;
            CBitArray2d* added = new (block) CBitArray2d;
            // Widened before it is linked, so a new row joins the chain at row 0's width. When the
            // allocation above fails, the chain simply ends at the last finished row.
            Widen(added, width);
            row->m_next = added;
        }
        row = row->m_next;
    }
}

void BitArray2dSetWidth(CBitArray2d* array, unsigned n) {
    ASSERT(array);
    for (CBitArray2d* row = array; row; row = row->m_next)
        Widen(row, n + 1);
}

TBitArray* BitArray2dNextRow(CBitArray2d* array, CBitArray2d** cursor) {
    // A null cursor means start, so a call after the final null result begins a new pass at row 0.
    CBitArray2d* row = *cursor ? (*cursor)->m_next : array;
    *cursor = row;
    return row ? &row->m_bits : nullptr;
}

void BitArray2dFreeRows(CBitArray2d* array) {
    if (!array)
        return;
    CBitArray2d* row = array->m_next;
    array->m_next = nullptr;
    while (row) {
        // The link is read first because the destructor and FREE end the record that holds it.
        CBitArray2d* next = row->m_next;
        row->~CBitArray2d();
        FREE(row);
        row = next;
    }
}
