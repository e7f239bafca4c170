// Growable arrays.
//
// TArray<T> keeps elements as raw storage: elements are moved bytewise when
// the storage moves and are neither constructed nor destroyed by the array,
// so T must be a type that may be moved with memcpy (plain records, pointers,
// numbers).  Capacity grows by ArrayCalcAlloc; the chunk size given at
// construction is state and doubles as the array grows large.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"

// New capacity for a needed count n from capacity a with chunk *chunk:
//   a == 0                  -> n
//   n >= max(c, 2a)         -> n
//   n < c                   -> max(n, 2a)
//   n >= a + c              -> n rounded up to a multiple of c
//   otherwise               -> a + c, where c first doubles (and stays
//                              doubled) when n >= 16c
// Capacity never shrinks: n <= a gives a.  A result that would not fit in
// 32 bits is n itself.
unsigned ArrayCalcAlloc(unsigned needed, unsigned alloc, unsigned* chunk);

// Storage of the new size: null for 0 bytes; the old block itself when the
// heap can resize it in place; otherwise a new block, which the caller fills
// from the old one and then frees the old one.  With tryOnly a block the
// heap cannot give is null without an out-of-memory report (MemTryAlloc).
void* ArrayRealloc(void* storage, size_t bytes, bool tryOnly = false);

// Spare element returned by a failed index check after a returning assertion
// hook: zero-filled at every use, large enough for any element (ArrayAt).
void* ArraySpareElement(size_t bytes);

// Block copy of elements that must not overlap; asserts and then copies
// safely anyway.
template <class T>
inline void ArrayCopy(T* dest, const T* source, unsigned count) {
    ASSERT((dest + count <= source) || (source + count <= dest));
    if (count)
        memmove(dest, source, (size_t)count * sizeof(T));
}

template <class T>
class TArray {
public:
    explicit TArray(unsigned chunk = 16)
        : m_data(nullptr), m_alloc(0), m_count(0), m_chunk(chunk ? chunk : 1) {}
    ~TArray() { Clear(); }
    TArray(const TArray&) = delete;
    TArray& operator=(const TArray&) = delete;
    TArray(TArray&& other) noexcept
        : m_data(other.m_data), m_alloc(other.m_alloc), m_count(other.m_count), m_chunk(other.m_chunk) {
        other.m_data = nullptr;
        other.m_alloc = other.m_count = 0;
    }
    TArray& operator=(TArray&& other) noexcept {
        if (this != &other) {
            Clear();
            m_data = other.m_data;
            m_alloc = other.m_alloc;
            m_count = other.m_count;
            m_chunk = other.m_chunk;
            other.m_data = nullptr;
            other.m_alloc = other.m_count = 0;
        }
        return *this;
    }

    unsigned Count() const { return m_count; }
    unsigned Alloc() const { return m_alloc; }
    unsigned Chunk() const { return m_chunk; }
    size_t Bytes() const { return (size_t)m_count * sizeof(T); }
    T* Ptr() { return m_data; }
    const T* Ptr() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // Asserts "index < m_count"; after a returning assertion hook an index
    // out of range yields a zero-filled spare element (writes to it are lost).
    T& operator[](unsigned index) {
        if (!(index < m_count)) {
            AssertFail("index < m_count", __FILE__, __LINE__);
            return *static_cast<T*>(ArraySpareElement(sizeof(T)));
        }
        return m_data[index];
    }
    const T& operator[](unsigned index) const {
        return const_cast<TArray*>(this)->operator[](index);
    }

    // Last element; asserts "this->m_count" (spare element when empty).
    T& Top() {
        if (!this->m_count) {
            AssertFail("this->m_count", __FILE__, __LINE__);
            return *static_cast<T*>(ArraySpareElement(sizeof(T)));
        }
        return m_data[m_count - 1];
    }
    // Removes and returns the last element; asserts "this->m_count" (a
    // zero-filled value when empty).
    T Pop() {
        if (!this->m_count) {
            AssertFail("this->m_count", __FILE__, __LINE__);
            return *static_cast<T*>(ArraySpareElement(sizeof(T)));
        }
        return m_data[--m_count];
    }

    // Sets the count, growing the capacity by the rule; new elements are not
    // initialised.  Returns false (count unchanged) when storage cannot be had.
    bool SetCount(unsigned count) {
        if (count > m_alloc && !GrowAlloc(count))
            return false;
        m_count = count;
        return true;
    }
    // Lowers the count; asserts "count <= this->m_count".
    void Truncate(unsigned count) {
        if (!(count <= this->m_count)) {
            AssertFail("count <= this->m_count", __FILE__, __LINE__);
            return;
        }
        m_count = count;
    }
    // Grows the count by n; returns the first new element (not
    // initialised), or null when storage cannot be had.
    T* Grow(unsigned n) {
        unsigned old = m_count;
        if (n > 0xFFFFFFFFu - old || !SetCount(old + n))
            return nullptr;
        return m_data + old;
    }
    // Same with the new elements zero-filled.
    T* GrowZero(unsigned n) {
        T* first = Grow(n);
        if (first)
            memset((void*)first, 0, (size_t)n * sizeof(T));
        return first;
    }
    // Makes index valid, zero-filling the new slots.
    T* GrowToIndex(unsigned index) {
        if (index >= m_count && !GrowZero(index + 1 - m_count))
            return nullptr;
        return m_data + index;
    }
    // As GrowToIndex for an index that comes from outside data: storage
    // the heap cannot give, or more than MAX_ALLOC bytes, is null with the
    // array unchanged, never an out-of-memory report or an assertion.
    T* TryGrowToIndex(unsigned index) {
        if (index >= m_count) {
            const unsigned old = m_count;
            if (index == 0xFFFFFFFFu)
                return nullptr;
            if (index + 1 > m_alloc && !Resize(ArrayCalcAlloc(index + 1, m_alloc, &m_chunk), true))
                return nullptr;
            m_count = index + 1;
            memset((void*)(m_data + old), 0, (size_t)(m_count - old) * sizeof(T));
        }
        return m_data + index;
    }
    // Appends one element and returns its index (0xFFFFFFFF when storage
    // cannot be had).
    unsigned Add(const T& value) {
        T copy = value;         // value may live in this array
        T* slot = Grow(1);
        if (!slot)
            return 0xFFFFFFFFu;
        *slot = copy;
        return m_count - 1;
    }
    // Appends count elements copied from source.
    T* Append(const T* source, unsigned count) {
        T* first = Grow(count);
        if (first)
            ArrayCopy(first, source, count);
        return first;
    }
    // Replaces the content by count elements copied from source.
    bool Set(const T* source, unsigned count) {
        m_count = 0;
        return Append(source, count) || !count;
    }
    // Removes the element at index, moving the tail down.
    void RemoveAt(unsigned index) {
        if (!(index < m_count)) {
            AssertFail("index < m_count", __FILE__, __LINE__);
            return;
        }
        memmove((void*)(m_data + index), m_data + index + 1, (size_t)(m_count - index - 1) * sizeof(T));
        --m_count;
    }
    // Capacity for at least count elements (by the growth rule); the count
    // stays.
    bool Reserve(unsigned count) { return count <= m_alloc || GrowAlloc(count); }
    // Sets the exact capacity, keeping at most alloc of the elements.
    bool SetAlloc(unsigned alloc) { return Resize(alloc); }
    // Frees the storage: count and capacity 0.
    void Clear() {
        if (m_data)
            MemFree(m_data);
        m_data = nullptr;
        m_alloc = m_count = 0;
    }
    void Swap(TArray& other) {
        T* data = m_data; m_data = other.m_data; other.m_data = data;
        unsigned u = m_alloc; m_alloc = other.m_alloc; other.m_alloc = u;
        u = m_count; m_count = other.m_count; other.m_count = u;
        u = m_chunk; m_chunk = other.m_chunk; other.m_chunk = u;
    }

protected:
    bool GrowAlloc(unsigned count) { return Resize(ArrayCalcAlloc(count, m_alloc, &m_chunk)); }
    // tryOnly: a size past MAX_ALLOC or a block the heap cannot give fails
    // quietly (for sizes from outside data).
    bool Resize(unsigned alloc, bool tryOnly = false) {
        if (alloc == m_alloc)
            return true;
        if (!((size_t)alloc <= (size_t)MAX_ALLOC / sizeof(T))) {
            if (!tryOnly)
                AssertFail("alloc <= MAX_ALLOC / sizeof(T)", __FILE__, __LINE__);
            return false;
        }
        unsigned keep = m_count < alloc ? m_count : alloc;
        T* data = static_cast<T*>(ArrayRealloc(m_data, (size_t)alloc * sizeof(T), tryOnly));
        if (!data && alloc)
            return false;               // out of memory (reported by the heap)
        if (data != m_data) {
            if (data && keep)
                memcpy((void*)data, m_data, (size_t)keep * sizeof(T));
            if (m_data)
                MemFree(m_data);
        }
        m_data = data;
        m_alloc = alloc;
        m_count = keep;
        return true;
    }

    T* m_data;
    unsigned m_alloc;
    unsigned m_count;
    unsigned m_chunk;
};
