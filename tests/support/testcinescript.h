// Test support: an assembler of cinematic scripts in the server's byte form,
// written on its own from the statement layouts (not from the client's
// statement table), so that tests check the parser against it.
#pragma once
#include <stdint.h>

#include <vector>

class TestCineScript {
public:
    // groupFlag non-zero: every statement carries its group byte.
    explicit TestCineScript(uint8_t groupFlag = 0) { m_bytes.push_back(groupFlag); }

    TestCineScript& U8(uint32_t v) {
        m_bytes.push_back((uint8_t)v);
        return *this;
    }
    TestCineScript& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    TestCineScript& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    TestCineScript& Str(const wchar_t* text) {
        do
            U16((uint16_t)*text);
        while (*text++);
        return *this;
    }
    // The common head of every statement but 8 and 9: code, group (only
    // with the group flag), sequence, time in milliseconds.
    TestCineScript& Head(uint8_t code, uint8_t sequence, uint32_t ms, uint8_t group = 0) {
        U8(code);
        if (m_bytes[0])
            U8(group);
        return U8(sequence).U32(ms);
    }
    // Code 8: a position token with its height; code 9: on the terrain.
    TestCineScript& Position(uint8_t token, int32_t x, int32_t y, int32_t z) {
        return U8(8).U8(token).U32((uint32_t)x).U32((uint32_t)y).U32((uint32_t)z);
    }
    TestCineScript& Ground(uint8_t token, int32_t x, int32_t y) {
        return U8(9).U8(token).U32((uint32_t)x).U32((uint32_t)y);
    }
    // Code 23: an angle key {distance, yaw and pitch in degrees, options}.
    TestCineScript& Angle(uint8_t sequence, uint32_t ms, uint16_t distance, int16_t yaw, int8_t pitch,
                          uint8_t options, uint8_t group = 0) {
        return Head(23, sequence, ms, group).U16(distance).U16((uint16_t)yaw).U8((uint8_t)pitch).U8(options);
    }
    // Code 25: a field-of-view key in degrees.
    TestCineScript& Fov(uint8_t sequence, uint32_t ms, int8_t degrees, uint8_t options, uint8_t group = 0) {
        return Head(25, sequence, ms, group).U8((uint8_t)degrees).U8(options);
    }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    unsigned Size() const { return (unsigned)m_bytes.size(); }
    const uint8_t* Data() const { return m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;
};
