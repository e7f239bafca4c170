// Key hash of 32-bit ids: the block hash (HashMix) of the key's four bytes,
// least significant first, for intrusive hash tables keyed by ids.
#pragma once
#include "base/os/win32/hashmix.h"
#include "base/rtl/hashtable.h"

inline unsigned HashDword(unsigned key) {
    unsigned h = HASHMIX_START;
    h = HashMixStep(h, (unsigned char)key);
    h = HashMixStep(h, (unsigned char)(key >> 8));
    h = HashMixStep(h, (unsigned char)(key >> 16));
    h = HashMixStep(h, (unsigned char)(key >> 24));
    return h;
}

// The node of an id-keyed table whose key equals key, or null.
template <class T>
inline T* HashFindDword(const THashTable<T, THashKeyVal<unsigned>>* table, unsigned key) {
    return table->Find(HashDword(key), key);
}

// Links node under its own key's hash.
template <class T>
inline void HashAddDword(THashTable<T, THashKeyVal<unsigned>>* table, T* node) {
    table->Add(node, HashDword(node->GetValue()));
}
