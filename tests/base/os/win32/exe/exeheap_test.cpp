#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "support/testsupport.h"

TEST(MemHeap, LimitIsCheckedBeforeAllocating) {
    AssertCapture capture;
    EXPECT_EQ(nullptr, MemAlloc(0x7FFFFFFF, 0, __FILE__, __LINE__));
    EXPECT_TRUE(capture.saw("bytes < MAX_ALLOC"));
    capture.clear();
    EXPECT_EQ(nullptr, MemRealloc(nullptr, 0x7FFFFFFF, 0, __FILE__, __LINE__));
    EXPECT_TRUE(capture.saw("bytes < MAX_ALLOC"));
}

TEST(MemHeap, ZeroFillAndCopy) {
    unsigned char* a = (unsigned char*)MemRealloc(nullptr, 4096, MEM_FLAG_ZERO, __FILE__, __LINE__);
    ASSERT_NE(nullptr, a);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(0, a[i]);
    EXPECT_GE(MemSize(a), 4096u);
    memset(a, 0x5A, 4096);
    unsigned char* b = (unsigned char*)MemAllocCopy(a, 4096, 0, __FILE__, __LINE__);
    EXPECT_EQ(0, memcmp(a, b, 4096));
    MemFree(a);
    MemFree(b);
    MemFree(nullptr);
}

TEST(MemHeap, InPlaceResizeNeverMoves) {
    // Fill the neighbourhood so that the block cannot grow where it lies.
    char* blocks[64];
    for (auto& b : blocks)
        b = (char*)MemAlloc(64, 0, __FILE__, __LINE__);
    char* block = blocks[32];
    memcpy(block, "keep me", 8);
    void* grown = MemRealloc(block, 1 << 20, MEM_FLAG_IN_PLACE, __FILE__, __LINE__);
    if (grown) {
        EXPECT_EQ(block, grown);
        EXPECT_GE(MemSize(grown), (size_t)1 << 20);
    }
    EXPECT_STREQ("keep me", block);
    // A shrink in place always works and keeps the address.
    EXPECT_EQ(block, MemRealloc(block, 16, MEM_FLAG_IN_PLACE, __FILE__, __LINE__));
    for (auto& b : blocks)
        MemFree(b);
}

static DWORD WINAPI SecondOutOfMemory(void*) {
    MemOutOfMemory(__FILE__, __LINE__);
    return 0;   // not reached: the thread ends with exit code 1
}

TEST(MemHeap, OutOfMemoryReportsOnceAndEndsLaterThreads) {
    AssertCapture capture;
    MemOutOfMemory("caller.cpp", 77);
    ASSERT_EQ(1u, capture.count());
    EXPECT_EQ("Out of memory", capture.entries()[0].expression);
    EXPECT_EQ("caller.cpp", capture.entries()[0].path);
    EXPECT_EQ(77, capture.entries()[0].line);
    HANDLE t = CreateThread(nullptr, 0, SecondOutOfMemory, nullptr, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, 10000));
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    CloseHandle(t);
    EXPECT_EQ(1u, code);
    EXPECT_EQ(1u, capture.count());
}
