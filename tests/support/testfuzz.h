// A bounded fuzz loop for file readers (images, maps): every truncation of a small
// fixture and seeded single-bit flips, each case placed flush against a
// no-access page so that a read past the data faults at once.  The caller's
// run decodes the bytes; after each case the heaps must still be sound.
#pragma once
#include <windows.h>
#include <malloc.h>
#include <stdint.h>
#include <string.h>
#include <vector>

class ImgFuzzGuard {
public:
    explicit ImgFuzzGuard(size_t maxBytes) {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        m_page = si.dwPageSize;
        m_span = (maxBytes + m_page - 1) / m_page * m_page;
        m_base = static_cast<uint8_t*>(VirtualAlloc(nullptr, m_span + m_page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old;
        if (m_base)
            VirtualProtect(m_base + m_span, m_page, PAGE_NOACCESS, &old);
    }
    ~ImgFuzzGuard() {
        if (m_base)
            VirtualFree(m_base, 0, MEM_RELEASE);
    }
    bool Ok() const { return m_base != nullptr; }
    // The bytes, ending at the no-access page.
    const uint8_t* Place(const uint8_t* data, size_t bytes) {
        uint8_t* at = m_base + m_span - bytes;
        memcpy(at, data, bytes);
        return at;
    }

private:
    uint8_t* m_base = nullptr;
    size_t m_page = 0, m_span = 0;
};

inline bool ImgFuzzHeapsSound() {
    return HeapValidate(GetProcessHeap(), 0, nullptr) && _heapchk() == _HEAPOK;
}

// Runs run(bytes, size) on every truncation of fixture and on `flips`
// copies with one bit flipped at a seeded position; stops at the first
// case after which the heaps are not sound and returns false.
template <class Run>
bool ImgFuzzCases(const std::vector<uint8_t>& fixture, uint32_t seed, unsigned flips, Run run) {
    ImgFuzzGuard guard(fixture.size() + 1);
    if (!guard.Ok())
        return false;
    for (size_t n = 0; n <= fixture.size(); ++n) {
        run(guard.Place(fixture.data(), n), (unsigned)n);
        if (!ImgFuzzHeapsSound())
            return false;
    }
    std::vector<uint8_t> copy;
    for (unsigned i = 0; i < flips && !fixture.empty(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        copy = fixture;
        const uint32_t bit = (seed >> 8) % (uint32_t)(fixture.size() * 8);
        copy[bit / 8] ^= (uint8_t)(1u << (bit % 8));
        run(guard.Place(copy.data(), copy.size()), (unsigned)copy.size());
        if (!ImgFuzzHeapsSound())
            return false;
    }
    return true;
}
