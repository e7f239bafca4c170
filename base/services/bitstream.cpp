// Bit streams, least significant bit first.
#include "base/services/bitstream.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// The low bitCount bits set (bitCount 0-32).
inline uint32_t MathBitMaskCreate(unsigned bitCount) {
    // A count of 32 is a case of its own, since shifting a 32-bit value by 32 is undefined.
    return bitCount >= 32 ? 0xFFFFFFFFu : ((1u << bitCount) - 1);
}

} // namespace

void CBitReader::Clear() {
    m_endOfData = false;
    m_rackBitCount = 0;
    m_rackData = 0;
    m_cursor = m_start = m_end = nullptr;
}

void CBitReader::InitBytes(const void* data, unsigned bytes) {
    Clear();
    m_start = m_cursor = static_cast<const uint8_t*>(data);
    // Null data counts as empty whatever bytes says, so reads then return 0.
    m_end = m_start ? m_start + bytes : m_start;
}

void CBitReader::InitArray(const TArray<uint8_t>& data) {
    InitBytes(data.Ptr(), data.Count());
}

unsigned CBitReader::Read(unsigned bitCount) {
    if (!(bitCount <= 32)) {
        AssertFail("bitCount <= 32", __FILE__, __LINE__);
        return 0;
    }
    if (!m_rackBitCount && m_cursor >= m_end) {
        // Reading 0 bits at the end is no overrun.
        if (bitCount)
            m_endOfData = true;
        return 0;
    }
    // Each byte goes above the bits already held. A byte is added only while fewer than 32 bits
    // are held, so the 64-bit rack has room. From bytes A5 01, Read(3) returns 5 and keeps 0x14 in
    // 5 bits; Read(8) then adds 01 to make 0x34 and returns that.
    while (m_rackBitCount < bitCount) {
        if (!(m_rackBitCount + 8 <= 8 * sizeof(m_rackData))) {
            AssertFail("m_rackBitCount + 8 <= 8 * sizeof(m_rackData)", __FILE__, __LINE__);
            break;
        }
        if (m_cursor >= m_end) {
            m_endOfData = true;         // the missing bits read as 0
            break;
        }
        m_rackData |= (uint64_t)*m_cursor++ << m_rackBitCount;
        m_rackBitCount += 8;
    }
    unsigned value = (unsigned)(m_rackData & MathBitMaskCreate(bitCount));
    if (m_rackBitCount > bitCount) {
        m_rackData >>= bitCount;
        m_rackBitCount -= bitCount;
    } else {
        m_rackData = 0;
        m_rackBitCount = 0;
    }
    return value;
}

void CBitWriter::Clear() {
    m_rackBitCount = 0;
    m_rackData = 0;
}

void CBitWriter::Init(TArray<uint8_t>* target) {
    Clear();
    m_targetArray = target;
}

void CBitWriter::Write(unsigned bitCount, unsigned value) {
    if (!(bitCount <= 8 * sizeof(unsigned))) {
        AssertFail("count <= 8 * sizeof(unsigned)", __FILE__, __LINE__);
        return;
    }
    if (!(!(value & ~MathBitMaskCreate(bitCount)))) {
        AssertFail("!(value & ~MathBitMaskCreate(bitCount))", __FILE__, __LINE__);
        value &= MathBitMaskCreate(bitCount);
    }
    if (!m_targetArray) {
        AssertFail("m_targetArray", __FILE__, __LINE__);
        return;
    }
    if (!(m_rackBitCount + bitCount <= 8 * sizeof(m_rackData))) {
        AssertFail("m_rackBitCount + bitCount <= 8 * sizeof(m_rackData)", __FILE__, __LINE__);
        return;
    }
    m_rackData |= (uint64_t)value << m_rackBitCount;
    m_rackBitCount += bitCount;
    // At most 7 bits remain after this loop, so the next call's 32 bits or fewer fit in the rack.
    // Write(3, 5) and Write(8, 0x34) make 0x1A5 in 11 bits: A5 is appended and 1 stays in 3
    // pending bits.
    while (m_rackBitCount >= 8) {
        m_targetArray->Add((uint8_t)m_rackData);
        m_rackData >>= 8;
        m_rackBitCount -= 8;
    }
}

// Needed after the last Write, or up to 7 bits stay in the rack. Later writes start on a new byte.
void CBitWriter::Flush() {
    if (!m_targetArray) {
        AssertFail("m_targetArray", __FILE__, __LINE__);
        return;
    }
    if (!(m_rackBitCount < 8)) {
        AssertFail("m_rackBitCount < 8", __FILE__, __LINE__);
        return;
    }
    if (m_rackBitCount)
        m_targetArray->Add((uint8_t)m_rackData);
    Clear();
}
