// Preference tests: the store initialises once per process, so every test
// runs its body in a child and the parent checks the child's verdict.  The
// child checks with PCHECK (printing each failure) and returns the number
// of failures; assertions are captured, never fatal.
#pragma once
#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/frameint.h"
#include "support/testsupport.h"

extern int g_prefFailures;

#define PCHECK(cond)                                                               \
    do {                                                                           \
        if (!(cond)) {                                                             \
            printf("FAILED %s:%d: %s\n", __FILE__, __LINE__, #cond);               \
            ++g_prefFailures;                                                      \
        }                                                                          \
    } while (0)

#define PCHECK_EQ(a, b)                                                            \
    do {                                                                           \
        long long a_ = (long long)(a), b_ = (long long)(b);                        \
        if (a_ != b_) {                                                            \
            printf("FAILED %s:%d: %s == %s (%lld, %lld)\n", __FILE__, __LINE__, #a, #b, a_, b_); \
            ++g_prefFailures;                                                      \
        }                                                                          \
    } while (0)

// Every assertion the capture saw is a failure of the child.
#define PCHECK_NO_ASSERTIONS(capture)                                              \
    do {                                                                           \
        for (auto& e_ : (capture).entries())                                       \
            printf("assertion: %s at %s:%d\n", e_.expression.c_str(), e_.path.c_str(), e_.line); \
        PCHECK_EQ((capture).count(), 0);                                           \
    } while (0)

// Runs the scenario in a child; the test fails with the child's output when
// any check failed.
inline void RunPrefChild(const char* scenario, std::vector<std::wstring> args = {}) {
    ChildOptions options;
    options.args = std::move(args);
    options.timeoutMs = 120000;
    ChildResult result = RunChild(scenario, options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(0u, result.exitCode) << result.output;
}

// A frame that records the preference broadcasts {msg, id, value}.
struct PrefBroadcast {
    unsigned msg;
    unsigned id;
    uintptr_t value;
};

class PrefRecorder {
public:
    PrefRecorder();
    ~PrefRecorder();
    std::vector<PrefBroadcast> Take();
    unsigned frame() const { return m_frame; }

private:
    static int Proc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    unsigned m_root = 0;
    unsigned m_frame = 0;
    std::vector<PrefBroadcast> m_seen;
};

// A data archive in a temporary folder made the default archive.
class PrefArchive {
public:
    PrefArchive() {
        m_archive = ArchiveOpen(m_dir.file(L"Qv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        if (m_archive)
            FileSetDefaultArchive(m_archive);
    }
    ~PrefArchive() {
        if (m_archive)
            HandleClose(m_archive);
    }
    HArchive get() const { return m_archive; }
    const TempDir& dir() const { return m_dir; }

private:
    TempDir m_dir;
    HArchive m_archive = nullptr;
};

// Archive file 3 as text (empty when missing).
std::wstring PrefReadProfileText(HArchive archive);
void PrefWriteProfileText(HArchive archive, const std::wstring& text);
