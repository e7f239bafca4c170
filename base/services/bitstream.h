// Bit streams over byte arrays, least significant bit first: the first bit
// written is bit 0 of the first byte.  A value holds at most 32 bits.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

class CBitReader {
public:
    CBitReader() { Clear(); }
    void Clear();
    // Reads from the start of the data (which must outlive the reader).
    void InitBytes(const void* data, unsigned bytes);
    void InitArray(const TArray<uint8_t>& data);
    // The next bitCount bits (0-32) as an unsigned value.  Bits beyond the
    // end of the data read as 0 and set the end-of-data flag.
    unsigned Read(unsigned bitCount);
    // Bytes taken from the data so far.
    unsigned GetOffset() const { return (unsigned)(m_cursor - m_start); }
    // No bit left in the rack and no byte left in the data.
    bool AtEnd() const { return !m_rackBitCount && m_cursor >= m_end; }
    // A read ran past the end of the data.
    bool IsEndOfData() const { return m_endOfData; }

private:
    bool m_endOfData;
    unsigned m_rackBitCount;
    uint64_t m_rackData;
    const uint8_t* m_cursor;
    const uint8_t* m_start;
    const uint8_t* m_end;
};

class CBitWriter {
public:
    CBitWriter() : m_targetArray(nullptr) { Clear(); }
    // Empty rack; the target array is kept.
    void Clear();
    // Appends to the array (which must outlive the writer).
    void Init(TArray<uint8_t>* target);
    // Appends the low bitCount bits (0-32) of value; every full byte goes to
    // the array.  The value must fit in bitCount bits.
    void Write(unsigned bitCount, unsigned value);
    // Appends the last incomplete byte (high bits zero), if any.
    void Flush();
    unsigned PendingBits() const { return m_rackBitCount; }

private:
    unsigned m_rackBitCount;
    uint64_t m_rackData;
    TArray<uint8_t>* m_targetArray;
};
