// Flips: the routine registry.  The table is a function-local static, so it
// exists before the first entry of any file registers.
#include "engine/gr/img/imgflip.h"
#include "base/rtl/mathutil.h"

namespace {

typedef THashTable<ImgFlipEntry, THashKeyVal<ImgFlipKey>> ImgFlipTable;

ImgFlipTable& FlipTable() {
    static ImgFlipTable s_flipTable;
    return s_flipTable;
}

unsigned FlipHash(unsigned kind, unsigned flipX, unsigned flipY) {
    return (flipY + flipX) ^ (kind << 2) ^ (kind >= 8 ? MathHighBitPos(kind) : 0);
}

} // namespace

ImgFlipEntry::~ImgFlipEntry() {
    Unlink();
}

void ImgFlipRegisterEntry(ImgFlipEntry* entry, unsigned kind, unsigned flipX, unsigned flipY) {
    entry->SetValue(ImgFlipKey{kind, flipX, flipY});
    FlipTable().Add(entry, FlipHash(kind, flipX, flipY));
}

const ImgFlipEntry* ImgFlipFindEntry(unsigned kind, unsigned flipX, unsigned flipY) {
    return FlipTable().Find(FlipHash(kind, flipX, flipY), ImgFlipKey{kind, flipX, flipY});
}
