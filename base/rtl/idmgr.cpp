// Id manager.
#include "base/rtl/idmgr.h"

#include "base/os/win32/exe/errdump/ederror.h"

// Ids index an array of object pointers; New takes the last id off a stack of released ones before
// it grows the array, and Release refills that stack.
CIdManager::CIdManager() {
    m_refArray.Add(nullptr);    // slot 0: reserved
}

unsigned CIdManager::New(void* object) {
    if (!object) {
        AssertFail("object", __FILE__, __LINE__);
        return 0;
    }
    if (m_freeIds.Count()) {
        // After Release(2) and then Release(5), New returns 5, then 2.
        const unsigned id = m_freeIds[m_freeIds.Count() - 1];
        m_freeIds.SetCount(m_freeIds.Count() - 1);
        m_refArray[id] = object;
        return id;
    }
    const unsigned id = m_refArray.Count();
    void** slot = m_refArray.Grow(1);
    if (!slot)
        return 0;
    *slot = object;
    return id;
}

bool CIdManager::Validate(unsigned id) const {
    // The null test rejects id 0 as well as released ids.
    return id < m_refArray.Count() && m_refArray[id] != nullptr;
}

void CIdManager::Release(unsigned id) {
    if (id >= m_refArray.Count()) {
        AssertFail("index < m_refArray.Count()", __FILE__, __LINE__);
        return;
    }
    // Stops a second release, which would stack the id twice and let two objects share it.
    if (!m_refArray[id]) {
        AssertFail("m_refArray[index]", __FILE__, __LINE__);
        return;
    }
    m_refArray[id] = nullptr;
    m_freeIds.Add(id);
}

void* IdMgrGet(const CIdManager* manager, unsigned id) {
    if (!manager || !manager->Validate(id)) {
        AssertFail("Validate(id)", __FILE__, __LINE__);
        return nullptr;
    }
    return manager->m_refArray[id];
}
