// Sound script files for tests, written from the format's description and
// apart from the reader: the chunk container ("ffvo", a type byte, chunks
// {u32 id, u32 size, data}) of type 8 with the name table (chunk 1, zero
// terminated UTF-16 names) and the byte code (chunk 2), and a small
// assembler for the code.
#pragma once
#include <stdint.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Command codes by name (the ones tests write often).
enum : uint8_t {
    SNDASM_PUSH_LOCAL = 0,
    SNDASM_STORE_LOCAL = 1,
    SNDASM_PUSH = 2,
    SNDASM_POP = 3,
    SNDASM_ADD = 4,
    SNDASM_SUB = 5,
    SNDASM_JUMP_ZERO = 7,
    SNDASM_JUMP_NONZERO = 8,
    SNDASM_JUMP = 9,
    SNDASM_END = 10,
    SNDASM_WAIT = 11,
    SNDASM_RANDOM = 12,
    SNDASM_PLAY = 13,
    SNDASM_PAN = 14,
    SNDASM_VOLUME_KEY = 20,
    SNDASM_CATEGORY = 24,
    SNDASM_MUSIC = 26,
    SNDASM_WAIT_SOUNDS = 27,
    SNDASM_REVERB = 29,
    SNDASM_MUSIC_PLAYING = 30,
    SNDASM_RANDOM_EXCEPT = 39,
    SNDASM_TYPE_SCALE = 41,
    SNDASM_OCCLUSION = 42,
    SNDASM_SET_KEYED = 44,
    SNDASM_GET_KEYED = 45,
    SNDASM_SET_VAR = 46,
};

class TestSndAsm {
public:
    // A command without operand, or (0, 1) with its slot byte.
    TestSndAsm& Op(uint8_t cmd) { m_code.push_back(cmd); return *this; }
    TestSndAsm& Op(uint8_t cmd, uint8_t slot) { m_code.push_back(cmd); m_code.push_back(slot); return *this; }
    TestSndAsm& Push(int32_t value);
    // Pushes the values in order, so the last is popped first (pop1).
    TestSndAsm& Push(std::initializer_list<int32_t> values);
    TestSndAsm& Jump(uint8_t cmd, uint16_t target);
    // A jump whose target is set later with Patch (the offset of its operand).
    unsigned JumpLater(uint8_t cmd);
    void Patch(unsigned at, uint16_t target);
    unsigned Here() const { return (unsigned)m_code.size(); }
    const std::vector<uint8_t>& Code() const { return m_code; }

private:
    std::vector<uint8_t> m_code;
};

// The name table's bytes: each name and its terminator.
std::vector<uint8_t> TestSndScriptNames(const std::vector<std::wstring>& names);
// A chunk container of any type with the chunks given.
std::vector<uint8_t> TestSndContainer(uint8_t type, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks);
// A whole script file.
std::vector<uint8_t> TestSndScriptFile(const std::vector<std::wstring>& names, const std::vector<uint8_t>& code);
