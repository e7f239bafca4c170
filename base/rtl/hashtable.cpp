// Intrusive hash tables: the case-insensitive string key.
#include "base/rtl/hashtable.h"
#include "base/rtl/str.h"

// Keeps its own heap copy of the key text; hashing and comparing treat null as the empty string.
CHashKeyStrI::~CHashKeyStrI() {
    if (m_str)
        MemFree(m_str);
}

void CHashKeyStrI::SetString(const wchar_t* str) {
    // Copied before the old text is freed, so str may point into that text.
    wchar_t* copy = str ? StrDup(str) : nullptr;
    if (m_str)
        MemFree(m_str);
    m_str = copy;
}

bool CHashKeyStrI::Equals(const wchar_t* key) const {
    return !StrCmpI(GetString(), key ? key : L"");
}

unsigned CHashKeyStrI::Hash(const wchar_t* key) {
    return StrHashI(key ? key : L"");
}
