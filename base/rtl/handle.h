// Handles and reference-counted objects.
//
// Objects that other modules hold on to are handed out as typed handles: a
// handle is the address of a record of this module naming the object, a type
// name for diagnostics and an access key that every lookup presents.  Objects
// behind handles derive from CRefObject; each handle holds one reference.
#pragma once
#include <stddef.h>

class CRefObject {
public:
    CRefObject() : m_refCount(0) {}
    virtual ~CRefObject();

    // Interlocked reference counting; Release destroys the object when the
    // last reference goes and returns the count left.
    long AddRef();
    long Release();

    // Objects live on the program heap.
    static void* operator new(size_t bytes);
    static void operator delete(void* block);
    static void* operator new(size_t, void* where) { return where; }
    static void operator delete(void*, void*) {}

    volatile long m_refCount;

private:
    CRefObject(const CRefObject&) = delete;
    CRefObject& operator=(const CRefObject&) = delete;
};

struct HandleRec;
typedef void (*HandleCloseProc)(HandleRec* rec);
typedef void (*HandleDuplicateProc)(HandleRec* oldRec, void* newHandle);

// One record per open handle; the handle value is its address.
struct HandleRec {
    CRefObject* object;         // null while free
    union {
        const char* typeName;   // diagnostics: "HFile", ...
        HandleRec* nextFree;    // in a free record: the next free record
    };
    unsigned accessKey;         // 0: no check; 0xFFFFFFFF in a closed record
    HandleCloseProc closeProc;
    HandleDuplicateProc duplicateProc;
};

// Access key from a text of up to four characters, first character in the
// most significant byte: HandleKey("file") == 0x66696C65.
template <size_t N>
constexpr unsigned HandleKey(const char (&text)[N]) {
    unsigned key = 0;
    for (size_t i = 0; i + 1 < N; ++i)
        key = (key << 8) | (unsigned char)text[i];
    return key;
}

// Creates a handle to object (not null), taking one reference.
void* HandleCreate(CRefObject* object, const char* typeName, unsigned accessKey,
                   HandleCloseProc closeProc = nullptr,
                   HandleDuplicateProc duplicateProc = nullptr);
// The object of handle; a null handle gives null.  A closed handle or a key
// that differs from a nonzero stored key is fatal.
CRefObject* HandleGetObject(const void* handle, unsigned accessKey);
// A second handle to the same object (one more reference).
void* HandleDuplicate(void* handle);
// Drops the handle's reference and frees the record.
void HandleClose(void* handle);
// As HandleClose, accepting a null handle (returns false then).
bool HandleCloseSafe(void* handle);

// The run time is going down (a crash report ends the process): from now on
// the handle table is left as it is at exit instead of being torn down, so
// threads still running may look up their handles safely.
void RtlSetShuttingDown();
bool RtlIsShuttingDown();
