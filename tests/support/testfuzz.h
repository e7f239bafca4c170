// A bounded fuzz loop for file readers (images, maps): every truncation of a small
// fixture and seeded single-bit flips, each case placed flush against a
// no-access page so that a read past the data faults at once.  The caller's
// run decodes the bytes; after each case the heaps must still be sound.
// Beside it, for the fuzzes that draw: the bound on what a case allocates
// (the peak commit's rise) and a hang detector.
#pragma once
#include <windows.h>
#define PSAPI_VERSION 2
#include <psapi.h>
#include <malloc.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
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

// The process's peak commit as the system reports it (bytes), and what a
// fuzz case added to it: a bound on what the case allocated and kept.
// Under Wine the "peak" follows the current commit down again, so only a
// rise counts.
inline size_t TestFuzzPeakCommit() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PeakPagefileUsage : 0;
}
inline size_t TestFuzzPeakGrowth(size_t before) {
    const size_t now = TestFuzzPeakCommit();
    return now > before ? now - before : 0;
}

// A real-time hang detector for the fuzzes that draw (whose work is bounded
// otherwise): armed around a case, it ends the program naming the case when
// the case has not returned after `limitMs` (a hang never comes back to
// the test to fail it).
class TestFuzzWatchdog {
public:
    TestFuzzWatchdog(const char* who, unsigned limitMs)
        : m_who(who), m_limitMs(limitMs), m_thread([this] { Watch(); }) {}
    ~TestFuzzWatchdog() {
        m_stop = true;
        m_thread.join();
    }
    void Arm(const std::string& what) {
        m_what = what;
        m_armedAt = GetTickCount64();
        m_armed = true;
    }
    void Disarm() { m_armed = false; }

private:
    void Watch() {
        while (!m_stop) {
            Sleep(100);
            if (m_armed && GetTickCount64() - m_armedAt > m_limitMs) {
                fprintf(stderr, "%s: %s has not returned after %u ms\n", m_who, m_what.c_str(), m_limitMs);
                fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
    }
    const char* m_who;
    const unsigned m_limitMs;
    std::atomic<bool> m_stop{false}, m_armed{false};
    std::atomic<unsigned long long> m_armedAt{0};
    std::string m_what;         // written only while disarmed
    std::thread m_thread;
};
