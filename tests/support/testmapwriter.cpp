// Map files for tests (see testmapwriter.h).
#include "support/testmapwriter.h"

#include <windows.h>
#include <string.h>

#include "base/rtl/str.h"
#include "support/testmdlwriter.h"

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    PutU32(out, v);
}

}  // namespace

std::vector<uint8_t> TestMapSubChunk(unsigned stage, uint8_t tag, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out = {tag};
    if (stage != 1)
        PutU32(out, (uint32_t)payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> TestMapDeps(const std::vector<std::wstring>& names, uint32_t signature, uint8_t version) {
    std::vector<uint8_t> out;
    PutU32(out, signature);
    out.push_back(version);
    for (const std::wstring& name : names) {
        for (wchar_t ch : name) {
            out.push_back((uint8_t)ch);
            out.push_back((uint8_t)(ch >> 8));
        }
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> TestMapHeader(uint32_t version) {
    std::vector<uint8_t> out;
    PutU32(out, 0x39871124);
    PutU32(out, version);
    return out;
}

uint32_t TestMapParamsMask(const wchar_t* name) {
    return (StrHashI(name + 1) << 1) ^ StrHashI(name);
}

std::vector<uint8_t> TestMapParams(const float rect[4], uint32_t flags, const uint32_t words[4],
                                   const wchar_t* openName, uint8_t version) {
    std::vector<uint8_t> out;
    PutU32(out, 0x5943EEEF);
    out.push_back(version);
    for (int i = 0; i < 4; ++i)
        PutF32(out, rect[i]);
    PutU32(out, flags);
    const uint32_t mask = TestMapParamsMask(openName);
    for (int i = 0; i < 4; ++i)
        PutU32(out, words[i] ^ mask);
    return out;
}

std::vector<uint8_t> TestMapVisData(float bias, unsigned chunksX, unsigned chunksY,
                                    const std::vector<TestMapVisChunk>& chunks) {
    std::vector<uint8_t> table, body;
    for (unsigned i = 0; i < chunksX * chunksY; ++i) {
        const TestMapVisChunk* c = i < chunks.size() ? &chunks[i] : nullptr;
        if (!c || !c->present) {
            PutU32(table, 0xFFFFFFFFu);
            continue;
        }
        PutU32(table, (uint32_t)(chunksX * chunksY * 4 + body.size()));
        PutF32(body, c->base);
        PutF32(body, c->scale);
        body.insert(body.end(), c->stream.begin(), c->stream.end());
    }
    std::vector<uint8_t> out;
    PutU32(out, 0x44534956);
    PutU32(out, 0);
    PutF32(out, bias);
    PutU32(out, (uint32_t)(table.size() + body.size()));
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool TestMapFile::WriteTo(const std::wstring& path) const {
    const std::vector<uint8_t> bytes = Bytes();
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr) && written == bytes.size();
    CloseHandle(h);
    return ok;
}

std::vector<uint8_t> TestMapFile::Bytes() const {
    return TestRiffBytes(riffType, chunks);
}

TestMapFile TestMapFile::Minimal(unsigned stage, const wchar_t* openName, unsigned chunksX, unsigned chunksY, float x0,
                                 float y0) {
    TestMapFile file;
    const float rect[4] = {x0, y0, x0 + 3072.0f * chunksX, y0 + 3072.0f * chunksY};
    const uint32_t words[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    file.Add(0, stage, TestMapHeader());
    file.Add(12, stage, TestMapParams(rect, 3u << 24, words, openName));
    return file;
}

std::vector<uint8_t> TestMapOccluders(const std::vector<TestMapOccluder>& planes, uint32_t signature,
                                      uint32_t version) {
    std::vector<uint8_t> out;
    PutU32(out, signature);
    PutU32(out, version);
    std::vector<uint8_t> body = {(uint8_t)planes.size(), (uint8_t)(planes.size() >> 8)};
    for (const TestMapOccluder& p : planes) {
        body.push_back((uint8_t)(p.points.size() / 3));
        PutU32(body, p.tag);
        for (float f : p.points)
            PutF32(body, f);
    }
    const std::vector<uint8_t> a = TestMapSubChunk(1, 0, body), b = TestMapSubChunk(1, 255, {});
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::vector<uint8_t> TestMapCubeMaps(const std::vector<TestMapCubeSample>& samples, uint32_t signature,
                                     uint32_t version) {
    std::vector<uint8_t> out;
    PutU32(out, signature);
    PutU32(out, version);
    std::vector<uint8_t> body = {(uint8_t)samples.size(), (uint8_t)(samples.size() >> 8)};
    for (const TestMapCubeSample& s : samples) {
        PutU32(body, (uint32_t)s.image.size());
        PutF32(body, s.x);
        PutF32(body, s.y);
        PutF32(body, s.z);
        PutU32(body, s.flags);
        body.insert(body.end(), s.image.begin(), s.image.end());
    }
    const std::vector<uint8_t> a = TestMapSubChunk(1, 0, body), b = TestMapSubChunk(1, 255, {});
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}
