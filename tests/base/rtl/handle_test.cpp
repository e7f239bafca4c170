#include <gtest/gtest.h>
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <vector>

#include "base/rtl/handle.h"
#include "support/testsupport.h"

namespace {

const unsigned KEY_FILE = HandleKey("file");
const unsigned KEY_MODEL = HandleKey("mdl ");

class CTestObject : public CRefObject {
public:
    explicit CTestObject(int* destroyed) : m_destroyed(destroyed) {}
    ~CTestObject() override { ++*m_destroyed; }
private:
    int* m_destroyed;
};

HandleRec* s_closedRec;
CRefObject* s_closedObject;
void RecordClose(HandleRec* rec) {
    s_closedRec = rec;
    s_closedObject = rec->object;
}

HandleRec* s_dupOld;
void* s_dupNew;
void RecordDuplicate(HandleRec* oldRec, void* newHandle) {
    s_dupOld = oldRec;
    s_dupNew = newHandle;
}

}  // namespace

TEST(RtlHandle, KeysAreFourCharacterConstants) {
    EXPECT_EQ(0x66696C65u, KEY_FILE);
    EXPECT_EQ(0x6D646C20u, KEY_MODEL);
    EXPECT_EQ(0x00636D64u, HandleKey("cmd"));
}

TEST(RtlHandle, ReferencesFollowHandles) {
    int destroyed = 0;
    CTestObject* object = new CTestObject(&destroyed);
    void* first = HandleCreate(object, "HTest", KEY_FILE);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, object->m_refCount);
    s_dupOld = nullptr;
    void* second = HandleCreate(object, "HTest", KEY_FILE, nullptr, RecordDuplicate);
    void* third = HandleDuplicate(second);
    EXPECT_EQ(s_dupOld, second);
    EXPECT_EQ(s_dupNew, third);
    EXPECT_EQ(3, object->m_refCount);
    EXPECT_EQ(object, HandleGetObject(third, KEY_FILE));
    EXPECT_STREQ("HTest", ((HandleRec*)third)->typeName);

    HandleClose(first);
    HandleClose(third);
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(object, HandleGetObject(second, KEY_FILE));
    HandleClose(second);
    EXPECT_EQ(1, destroyed);

    EXPECT_FALSE(HandleCloseSafe(nullptr));
    EXPECT_EQ(nullptr, HandleGetObject(nullptr, KEY_FILE));
}

TEST(RtlHandle, ClosedHandleFailsItsLookup) {
    int destroyed = 0;
    void* handle = HandleCreate(new CTestObject(&destroyed), "HTest", KEY_FILE, RecordClose);
    s_closedRec = nullptr;
    EXPECT_TRUE(HandleCloseSafe(handle));
    EXPECT_EQ(handle, s_closedRec);
    EXPECT_EQ(nullptr, s_closedObject);   // the record is closed before the procedure runs
    EXPECT_EQ(1, destroyed);

    AssertCapture capture;
    EXPECT_EQ(nullptr, HandleGetObject(handle, KEY_FILE));
    EXPECT_TRUE(capture.saw("rec->object"));
    capture.clear();
    HandleClose(handle);
    EXPECT_TRUE(capture.saw("rec->object"));
    EXPECT_EQ(1, destroyed);
    capture.clear();
    EXPECT_EQ(nullptr, HandleDuplicate(handle));
    EXPECT_TRUE(capture.saw("rec->object"));
    capture.clear();
    EXPECT_EQ(nullptr, HandleCreate(nullptr, "HTest", 0));
    EXPECT_TRUE(capture.saw("object"));
}

TEST(RtlHandle, WrongKeyIsFatalAndZeroKeyAcceptsAny) {
    int destroyed = 0;
    CTestObject* object = new CTestObject(&destroyed);
    void* keyed = HandleCreate(object, "HFile", KEY_FILE);
    void* open = HandleCreate(object, "HProfile", 0);
    {
        AssertCapture capture;
        EXPECT_EQ(nullptr, HandleGetObject(keyed, KEY_MODEL));
        char expect[100];
        snprintf(expect, sizeof(expect),
                 "accessKey (0x6d646c20) != rec->accessKey (0x66696c65),  recObject (0x%x)",
                 (unsigned)(uintptr_t)object);
        EXPECT_TRUE(capture.saw(expect)) << (capture.count() ? capture.entries()[0].expression : "");
        EXPECT_EQ(1u, capture.count());
    }
    EXPECT_EQ(object, HandleGetObject(open, KEY_MODEL));
    EXPECT_EQ(object, HandleGetObject(open, 0));
    EXPECT_EQ(object, HandleGetObject(open, KEY_FILE));
    HandleClose(keyed);
    HandleClose(open);
    EXPECT_EQ(1, destroyed);
}

TEST(RtlHandle, RefCountMisuseIsCaught) {
    int destroyed = 0;
    CTestObject* object = new CTestObject(&destroyed);
    AssertCapture capture;
    EXPECT_EQ(0, object->Release());
    EXPECT_TRUE(capture.saw("prevCount"));
    EXPECT_EQ(0, object->m_refCount);
    EXPECT_EQ(0, destroyed);
    object->AddRef();
    EXPECT_EQ(0, object->Release());
    EXPECT_EQ(1, destroyed);
}

// The table's layout is only visible in a process of its own: a fresh table.
CHILD_SCENARIO(RtlHandleTable) {
    (void)argc;
    (void)argv;
    int failures = 0;
#define CHECK(cond)                                                  \
    do {                                                             \
        if (!(cond)) {                                               \
            printf("line %d: %s\n", __LINE__, #cond);                \
            ++failures;                                              \
        }                                                            \
    } while (0)

    int destroyed = 0;
    CTestObject* object = new CTestObject(&destroyed);
    object->AddRef();   // kept alive by the scenario
    std::vector<HandleRec*> handles;
    auto create = [&]() {
        HandleRec* rec = (HandleRec*)HandleCreate(object, "HTest", KEY_FILE);
        handles.push_back(rec);
        return rec;
    };
    // Record 0 of the new chunk first, then the free records from the top.
    HandleRec* base = create();
    HandleRec* top = create();
    CHECK(top == base + 255);
    CHECK(create() == base + 254);
    // A closed record goes to the other list: not handed out again while
    // the taking list has records.
    HandleClose(top);
    handles.erase(handles.begin() + 1);
    HandleRec* next = create();
    CHECK(next == base + 253);
    for (unsigned i = 252; i >= 1; --i)
        CHECK(create() == base + i);
    // Taking list dry: the lists swap and the closed record comes back.
    CHECK(create() == top);
    // 256 records in use: the 257th comes from a second chunk.
    CHECK(handles.size() == 256);
    HandleRec* second = create();
    CHECK(second < base || second >= base + 256);
    CHECK(object->m_refCount == 258);

    // Close every handle: the chunks stay, so stale handles still fail
    // their lookup instead of reading freed memory.
    for (HandleRec* rec : handles)
        HandleClose(rec);
    CHECK(object->m_refCount == 1);
    {
        AssertCapture capture;
        CHECK(HandleGetObject(base, KEY_FILE) == nullptr);
        CHECK(HandleGetObject(second, KEY_FILE) == nullptr);
        CHECK(capture.count() == 2 && capture.saw("rec->object"));
    }
    // The next handle reuses a kept record.
    handles.clear();
    HandleRec* again = create();
    CHECK((again >= base && again < base + 256) || (again >= second && again < second + 256));
    HandleClose(again);
    CHECK(object->Release() == 0);
    CHECK(destroyed == 1);
#undef CHECK
    return failures;
}

TEST(RtlHandle, ChunkTableReuseOrder) {
    ChildResult result = RunChild("RtlHandleTable");
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(0u, result.exitCode) << result.output;
}

TEST(RtlHandle, CreateAndCloseFromSeveralThreads) {
    int destroyed = 0;
    CTestObject* object = new CTestObject(&destroyed);
    void* anchor = HandleCreate(object, "HTest", KEY_FILE);
    struct Worker {
        static DWORD WINAPI Run(void* param) {
            CRefObject* obj = (CRefObject*)param;
            void* held[64];
            for (int round = 0; round < 200; ++round) {
                for (void*& h : held)
                    h = HandleCreate(obj, "HTest", KEY_FILE);
                for (void* h : held) {
                    if (HandleGetObject(h, KEY_FILE) != obj)
                        return 1;
                    HandleClose(h);
                }
            }
            return 0;
        }
    };
    HANDLE threads[4];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, Worker::Run, object, 0, nullptr);
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
    for (HANDLE t : threads) {
        DWORD code = 99;
        GetExitCodeThread(t, &code);
        EXPECT_EQ(0u, code);
        CloseHandle(t);
    }
    EXPECT_EQ(1, object->m_refCount);
    HandleClose(anchor);
    EXPECT_EQ(1, destroyed);
}
