// Id manager: small integer ids for objects.  Slot 0 is reserved and never
// handed out; a new id is the most recently released one, else the next
// index, so ids start at 1 and are reused.
#pragma once
#include "base/rtl/array.h"

class CIdManager {
public:
    CIdManager();
    CIdManager(const CIdManager&) = delete;
    CIdManager& operator=(const CIdManager&) = delete;

    // A new id for object (which must not be null); 0 when memory ran out.
    unsigned New(void* object);
    // The id is below the count and names an object.
    bool Validate(unsigned id) const;
    // Empties the id's slot and keeps the id for reuse; asserts an id that
    // names nothing.
    void Release(unsigned id);
    // One past the highest id handed out.
    unsigned Count() const { return m_refArray.Count(); }

private:
    friend void* IdMgrGet(const CIdManager* manager, unsigned id);
    TArray<void*> m_refArray{64};
    TArray<unsigned> m_freeIds{64};
};

// The object of a valid id; null (asserted) for another.
void* IdMgrGet(const CIdManager* manager, unsigned id);
