#include "tests/support/testsndscript.h"

namespace {

void SndAsmPutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

}  // namespace

TestSndAsm& TestSndAsm::Push(int32_t value) {
    m_code.push_back(SNDASM_PUSH);
    SndAsmPutU32(m_code, (uint32_t)value);
    return *this;
}

TestSndAsm& TestSndAsm::Push(std::initializer_list<int32_t> values) {
    for (int32_t v : values)
        Push(v);
    return *this;
}

TestSndAsm& TestSndAsm::Jump(uint8_t cmd, uint16_t target) {
    m_code.push_back(cmd);
    m_code.push_back((uint8_t)target);
    m_code.push_back((uint8_t)(target >> 8));
    return *this;
}

unsigned TestSndAsm::JumpLater(uint8_t cmd) {
    Jump(cmd, 0);
    return Here() - 2;
}

void TestSndAsm::Patch(unsigned at, uint16_t target) {
    m_code[at] = (uint8_t)target;
    m_code[at + 1] = (uint8_t)(target >> 8);
}

std::vector<uint8_t> TestSndScriptNames(const std::vector<std::wstring>& names) {
    std::vector<uint8_t> out;
    for (const std::wstring& name : names) {
        for (wchar_t c : name) {
            out.push_back((uint8_t)c);
            out.push_back((uint8_t)(c >> 8));
        }
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> TestSndContainer(uint8_t type, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks) {
    std::vector<uint8_t> out = {'f', 'f', 'v', 'o', type};
    for (const auto& chunk : chunks) {
        SndAsmPutU32(out, chunk.first);
        SndAsmPutU32(out, (uint32_t)chunk.second.size());
        out.insert(out.end(), chunk.second.begin(), chunk.second.end());
    }
    return out;
}

std::vector<uint8_t> TestSndScriptFile(const std::vector<std::wstring>& names, const std::vector<uint8_t>& code) {
    return TestSndContainer(8, {{1, TestSndScriptNames(names)}, {2, code}});
}
