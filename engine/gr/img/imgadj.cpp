// Colour adjustment: the routine registry.  The table is a function-local
// static, so it exists before the first entry of any file registers.
#include "engine/gr/img/imgadj.h"

namespace {

typedef THashTable<ImgAdjEntry, THashKeyVal<unsigned>> ImgAdjTable;

ImgAdjTable& AdjTable() {
    static ImgAdjTable s_adjTable;
    return s_adjTable;
}

} // namespace

ImgAdjEntry::~ImgAdjEntry() {
    Unlink();
}

void ImgAdjRegisterEntry(ImgAdjEntry* entry, unsigned format) {
    entry->m_format = format;
    entry->SetValue(format);
    AdjTable().Add(entry, format);
}

const ImgAdjEntry* ImgAdjFindEntry(unsigned format) {
    return AdjTable().Find(format, format);
}
