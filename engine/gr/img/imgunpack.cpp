// Unpacking: the routine registry.  The table is a function-local static, so
// it exists before the first entry of any file registers.
#include "engine/gr/img/imgunpack.h"

namespace {

typedef THashTable<ImgUnpackEntry, THashKeyVal<ImgUnpackKey>> ImgUnpackTable;

ImgUnpackTable& UnpackTable() {
    static ImgUnpackTable s_unpackTable;
    return s_unpackTable;
}

unsigned UnpackHash(unsigned format, unsigned key) {
    return format << (key ? 1 : 0);
}

} // namespace

ImgUnpackEntry::~ImgUnpackEntry() {
    Unlink();
}

void ImgUnpackRegisterEntry(ImgUnpackEntry* entry, unsigned format, unsigned key) {
    entry->SetValue(ImgUnpackKey{format, key});
    UnpackTable().Add(entry, UnpackHash(format, key));
}

const ImgUnpackEntry* ImgUnpackFindEntry(unsigned format, unsigned key) {
    return UnpackTable().Find(UnpackHash(format, key), ImgUnpackKey{format, key});
}
