// Image blocks: layout, allocation, resizing by the top level, validation.
//
// Every size here is summed in 64 bits: a level of 65535 x 65535 pixels in
// a 16-byte block format is 2^32 bytes and would come out as 0 in 32 bits.
// A layout that does not fit below MAX_ALLOC is refused before anything is
// allocated, and ImgMemFits gives readers of image files the same answer
// before they ask.  Blocks for decoded files (the Try forms) answer to the
// tighter ceiling of images from outside data: its sides and byte total.
#include "engine/gr/img/imgmem.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgcalc.h"

namespace {

// A chain is at most 33 levels long (sides below 2^32).
enum : unsigned { MAX_CHAIN = 34 };
// The size of one table slot. It differs between 32-bit and 64-bit builds, and the size of a block
// differs with it.
const size_t PTR = sizeof(void*);

// Spare slots leave room for a null after the last level and let a block gain levels later without
// moving the rest of its data.
unsigned LevelSlots(unsigned levels) {
    return levels + IMG_MEM_SPARE_LEVEL_SLOTS > IMG_MEM_MIN_LEVEL_SLOTS ? levels + IMG_MEM_SPARE_LEVEL_SLOTS
                                                                        : IMG_MEM_MIN_LEVEL_SLOTS;
}

// The full chain, cut to a requested count (0 = full chain).
unsigned ChainLevels(const Coord2u& dims, unsigned levels) {
    // For a full chain of 9 levels, a request of 3 gives 3, and requests of 0 or 12 both give 9.
    unsigned full = ImgCalcLevelCount(dims);
    return levels && levels < full ? levels : full;
}

// Rounds up to a multiple of 4, so 10 bytes take 12 and each level starts at a multiple of 4 from
// the first. A size within 3 of the 64-bit limit saturates, as the addition would wrap it to a
// tiny number.
uint64_t RoundedLevelSize(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned level) {
    uint64_t size = ImgCalcLevelSize64(bitCount, blockSize, dims, level);
    return size > ~(uint64_t)0 - 3 ? ~(uint64_t)0 : (size + 3) & ~(uint64_t)3;
}

// Offsets of each level from the first level byte, smallest level first.
void LevelOffsets(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels,
                  uint64_t* offsets) {
    uint64_t at = 0;
    // With 8 bits per pixel and levels of 8 x 8, 4 x 4 and 2 x 2, the sizes are 64, 16 and 4.
    // Level 2 then lies at 0, level 1 at 4 and level 0 at 20.
    for (unsigned l = levels; l-- > 0;) {
        offsets[l] = at;
        at += RoundedLevelSize(bitCount, blockSize, dims, l);
    }
}

// Saturates: a level sum at the top of 64 bits stays there.
uint64_t LayoutTotal(const ImgMemLayout& layout) {
    uint64_t head = (uint64_t)layout.tableBytes + layout.paletteBytes;
    return layout.levelBytes > ~(uint64_t)0 - head ? ~(uint64_t)0 : head + layout.levelBytes;
}

// The limit is exclusive: a block of exactly MAX_ALLOC bytes is refused, with a report.
bool SizeAllowed(uint64_t bytes) {
    if (!(bytes < MAX_ALLOC)) {
        AssertFail("bytes < MAX_ALLOC", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Needed because the entry points that take a raw bit count and block size receive them straight
// from the caller and not from the format table.
bool CheckBlockSize(const Coord2u& blockSize) {
    if (!MathIsPow2(blockSize.x)) {
        AssertFail("MathIsPow2(blockSize.x)", __FILE__, __LINE__);
        return false;
    }
    if (!MathIsPow2(blockSize.y)) {
        AssertFail("MathIsPow2(blockSize.y)", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool CheckFormat(unsigned format) {
    if (!((int)format < (int)GR_FORMATS)) {
        AssertFail("format < GR_FORMATS", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Guards the cube and resize entry points, whose layouts have no room for a palette between the
// table and the levels.
bool CheckNotPaletted(unsigned format) {
    if (ImgFmtClassify(format) & IMG_FMT_PALETTED) {
        AssertFail("!(ImgFmtClassify(format) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Writes a level table at table for levels laid out from firstLevel on.
void FillTable(void** table, unsigned levelSlots, uint8_t* firstLevel, unsigned bitCount,
               const Coord2u& blockSize, const Coord2u& dims, unsigned levels) {
    // A fixed array, so callers must have passed ImgMemCalcLayout first, which refuses chains of
    // MAX_CHAIN levels and more.
    uint64_t offsets[MAX_CHAIN];
    LevelOffsets(bitCount, blockSize, dims, levels, offsets);
    for (unsigned l = 0; l < levels; ++l)
        table[l] = firstLevel + offsets[l];
    // The nulls matter: ImgMemResize finds the end of the chain by the first one, and FaceMatches
    // demands them in the unused slots.
    for (unsigned l = levels; l < levelSlots; ++l)
        table[l] = nullptr;
}

// Checks a face (a level table and its levels) at table against its layout.
bool FaceMatches(const uint8_t* table, unsigned levelSlots, size_t firstLevelOffset, unsigned bitCount,
                 const Coord2u& blockSize, const Coord2u& dims, unsigned levels) {
    // The slots are compared as plain integers against computed addresses, so a wrong pointer in
    // the table is not followed.
    const uintptr_t* slots = reinterpret_cast<const uintptr_t*>(table);
    uint64_t offsets[MAX_CHAIN];
    LevelOffsets(bitCount, blockSize, dims, levels, offsets);
    for (unsigned l = levels; l-- > 0;) {
        if (slots[l] != (uintptr_t)table + firstLevelOffset + offsets[l])
            return false;
    }
    for (unsigned l = levels; l < levelSlots; ++l) {
        if (slots[l])
            return false;
    }
    return true;
}

} // namespace

// Works out the three parts of a block: the level table, an optional palette and the levels. It
// allocates nothing, and the level sum may come back saturated, so callers must compare the total
// with a limit.
bool ImgMemCalcLayout(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels,
                      unsigned levelSlots, bool withPalette, ImgMemLayout* layout) {
    // Zeroed first so that a refusal leaves an empty layout and not the caller's old values.
    layout->tableBytes = 0;
    layout->paletteBytes = 0;
    layout->levelBytes = 0;
    // At least one slot must be left over for the null that ends the chain.
    if (!(levelSlots > levels)) {
        AssertFail("levelSlots > levels", __FILE__, __LINE__);
        return false;
    }
    // Keeps the offset arrays of FillTable and FaceMatches from overflowing.
    if (levels >= MAX_CHAIN)
        return false;
    layout->tableBytes = (size_t)levelSlots * PTR;
    layout->paletteBytes = withPalette ? (size_t)IMG_MEM_PALETTE_BYTES : 0;
    uint64_t sum = 0;
    for (unsigned l = levels; l-- > 0;) {
        uint64_t size = RoundedLevelSize(bitCount, blockSize, dims, l);
        // Saturates instead of wrapping, so an enormous chain cannot come out as a small sum and
        // pass the later size checks.
        sum = size > ~(uint64_t)0 - sum ? ~(uint64_t)0 : sum + size;
    }
    layout->levelBytes = sum;
    return true;
}

// Answers quietly: a bad format or an empty side gives false without an assertion. The level count
// is clipped and the slots chosen just as in the allocator, so both arrive at the same total.
bool ImgMemFits(unsigned format, const Coord2u& dims, unsigned levels) {
    if (!((int)format < (int)GR_FORMATS) || !dims.x || !dims.y)
        return false;
    levels = ChainLevels(dims, levels);
    ImgMemLayout layout;
    bool palette = (ImgFmtClassify(format) & IMG_FMT_PALETTED) != 0;
    if (!ImgMemCalcLayout(ImgFmtGetBitsPerPixel(format), ImgFmtGetBlockSize(format), dims, levels,
                          LevelSlots(levels), palette, &layout))
        return false;
    return LayoutTotal(layout) < MAX_ALLOC;
}

namespace {

// The bytes of a block, cube or plain, saturating; 0 for what cannot be
// laid out (bad formats, zero sides).
uint64_t BlockTotal(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels,
                    bool palette, bool cube) {
    if (!dims.x || !dims.y || !MathIsPow2(blockSize.x) || !MathIsPow2(blockSize.y))
        return 0;
    levels = ChainLevels(dims, levels);
    ImgMemLayout layout;
    // A cube has no palette in its layout, so the flag is dropped for it.
    if (!ImgMemCalcLayout(bitCount, blockSize, dims, levels, LevelSlots(levels), palette && !cube, &layout))
        return 0;
    const uint64_t face = LayoutTotal(layout);
    if (!cube)
        return face;
    // Tests by division before multiplying, so the total for all faces saturates too.
    return face > (~(uint64_t)0 - IMG_MEM_CUBE_FACES * PTR) / IMG_MEM_CUBE_FACES
               ? ~(uint64_t)0
               : IMG_MEM_CUBE_FACES * PTR + IMG_MEM_CUBE_FACES * face;
}

bool WithinCeiling(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels, bool palette,
                   bool cube) {
    // Sides are tested first; one side past the limit refuses the image however small its total
    // is.
    if (dims.x > IMG_FILE_MAX_SIDE || dims.y > IMG_FILE_MAX_SIDE)
        return false;
    const uint64_t total = BlockTotal(bitCount, blockSize, dims, levels, palette, cube);
    // A total of 0 means that no layout was possible and counts as a refusal. This limit is
    // inclusive, unlike MAX_ALLOC.
    return total && total <= IMG_FILE_MAX_BYTES;
}

} // namespace

// Lets a reader ask in advance what the Try forms will accept. A bad format gives false without a
// report.
bool ImgMemWithinCeiling(unsigned format, const Coord2u& dims, unsigned levels, bool cube) {
    if (!((int)format < (int)GR_FORMATS))
        return false;
    return WithinCeiling(ImgFmtGetBitsPerPixel(format), ImgFmtGetBlockSize(format), dims, levels,
                         (ImgFmtClassify(format) & IMG_FMT_PALETTED) != 0, cube);
}

namespace {

// tryOnly: sizes from outside data; a block past the ceiling of decoded
// images or that cannot be had gives null without a report.
void** AllocBlocks(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels,
                   uint32_t** palette, bool tryOnly) {
    // One allocation holds the level table, the palette if asked for, and the levels from smallest
    // to largest. Freeing the returned pointer therefore releases them all.
    if (!CheckBlockSize(blockSize))
        return nullptr;
    levels = ChainLevels(dims, levels);
    // Without this check a chain of no levels would yield a block whose table is entirely null.
    if (!levels) {
        AssertFail("levels", __FILE__, __LINE__);
        return nullptr;
    }
    unsigned levelSlots = LevelSlots(levels);
    ImgMemLayout layout;
    if (!ImgMemCalcLayout(bitCount, blockSize, dims, levels, levelSlots, palette != nullptr, &layout))
        return nullptr;
    uint64_t total = LayoutTotal(layout);
    // The ceiling is tested silently for outside data, while the ordinary form reports a size that
    // is too large.
    if (tryOnly ? !WithinCeiling(bitCount, blockSize, dims, levels, palette != nullptr, false)
                : !SizeAllowed(total))
        return nullptr;
    void** block = static_cast<void**>(tryOnly ? MemTryAlloc((size_t)total, 0)
                                               : MemAlloc((size_t)total, 0, __FILE__, __LINE__));
    if (!block)
        return nullptr;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(block);
    // The table can be filled only now, because its entries are absolute addresses inside the new
    // block. Copying a block elsewhere byte by byte would leave them pointing at the old place.
    FillTable(block, levelSlots, bytes + layout.tableBytes + layout.paletteBytes, bitCount, blockSize, dims, levels);
    // Set only on success; after a null return from here the caller's palette pointer is
    // unchanged. It points into the block and must not be freed on its own.
    if (palette)
        *palette = reinterpret_cast<uint32_t*>(bytes + layout.tableBytes);
    return block;
}

} // namespace

void** ImgMemAllocBlocks(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels,
                         uint32_t** palette) {
    return AllocBlocks(bitCount, blockSize, dims, levels, palette, false);
}

// For files being decoded: a block that is too large or cannot be had gives null without a report.
// A bad format is still asserted.
void** ImgMemTryAlloc(unsigned format, const Coord2u& dims, unsigned levels, uint32_t** palette) {
    if (!CheckFormat(format))
        return nullptr;
    // A caller may pass a palette pointer for any format. Where the format has none, the pointer
    // is set to null and no palette space is reserved.
    if (palette && !(ImgFmtClassify(format) & IMG_FMT_PALETTED)) {
        *palette = nullptr;
        palette = nullptr;
    }
    return AllocBlocks(ImgFmtGetBitsPerPixel(format), ImgFmtGetBlockSize(format), dims, levels, palette, true);
}

void** ImgMemAlloc(unsigned format, const Coord2u& dims, unsigned levels, uint32_t** palette) {
    if (!CheckFormat(format))
        return nullptr;
    if (palette && !(ImgFmtClassify(format) & IMG_FMT_PALETTED)) {
        *palette = nullptr;
        palette = nullptr;
    }
    return ImgMemAllocBlocks(ImgFmtGetBitsPerPixel(format), ImgFmtGetBlockSize(format), dims, levels, palette);
}

namespace {

// One allocation starts with the array of face pointers, followed by the faces end to end. Each
// face is a complete block of its own, with its level table first and its levels behind it.
void*** AllocCubeBlocks(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels,
                        bool tryOnly) {
    if (!CheckBlockSize(blockSize))
        return nullptr;
    levels = ChainLevels(dims, levels);
    if (!levels) {
        AssertFail("levels", __FILE__, __LINE__);
        return nullptr;
    }
    unsigned levelSlots = LevelSlots(levels);
    ImgMemLayout layout;
    if (!ImgMemCalcLayout(bitCount, blockSize, dims, levels, levelSlots, false, &layout))
        return nullptr;
    if (layout.paletteBytes) {
        AssertFail("!paletteBytes", __FILE__, __LINE__);
        return nullptr;
    }
    if (tryOnly && !WithinCeiling(bitCount, blockSize, dims, levels, false, true))
        return nullptr;
    uint64_t faceBytes = LayoutTotal(layout);
    // A face past the limit is turned away before the multiplication below, where a saturated size
    // would wrap. The call to SizeAllowed is there for its report.
    if (faceBytes >= MAX_ALLOC) {
        SizeAllowed(faceBytes);
        return nullptr;
    }
    uint64_t total = IMG_MEM_CUBE_FACES * PTR + IMG_MEM_CUBE_FACES * faceBytes;     // faceBytes < 2^31
    if (!SizeAllowed(total))
        return nullptr;
    void*** block = static_cast<void***>(tryOnly ? MemTryAlloc((size_t)total, 0)
                                                 : MemAlloc((size_t)total, 0, __FILE__, __LINE__));
    if (!block)
        return nullptr;
    uint8_t* faces = reinterpret_cast<uint8_t*>(block) + IMG_MEM_CUBE_FACES * PTR;
    for (unsigned f = 0; f < IMG_MEM_CUBE_FACES; ++f) {
        // All faces have the same size, so the place of a face follows from its index alone;
        // ImgMemValidateCubeBlocks relies on the same rule.
        uint8_t* face = faces + f * (size_t)faceBytes;
        block[f] = reinterpret_cast<void**>(face);
        // Each table points into its own face, so a single face can be used like a plain block but
        // must not be freed separately.
        FillTable(block[f], levelSlots, face + layout.tableBytes, bitCount, blockSize, dims, levels);
    }
    return block;
}

} // namespace

// Takes a raw bit count and block size, and reports failures.
void*** ImgMemAllocCubeBlocks(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels) {
    return AllocCubeBlocks(bitCount, blockSize, dims, levels, false);
}

// Paletted formats are refused before any layout is computed.
void*** ImgMemAllocCube(unsigned format, const Coord2u& dims, unsigned levels) {
    if (!CheckFormat(format) || !CheckNotPaletted(format))
        return nullptr;
    return ImgMemAllocCubeBlocks(ImgFmtGetBitsPerPixel(format), ImgFmtGetBlockSize(format), dims, levels);
}

void*** ImgMemTryAllocCube(unsigned format, const Coord2u& dims, unsigned levels) {
    if (!CheckFormat(format) || !CheckNotPaletted(format))
        return nullptr;
    return AllocCubeBlocks(ImgFmtGetBitsPerPixel(format), ImgFmtGetBlockSize(format), dims, levels, true);
}

// Adds or drops levels at the large end; dims are those of the new level 0. On success the caller
// must go on with the returned pointer, since the old block may be gone. On null the old block
// still stands and still belongs to the caller.
void** ImgMemResize(void** block, unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims,
                    unsigned levels) {
    if (!block || !CheckBlockSize(blockSize))
        return nullptr;
    levels = ChainLevels(dims, levels);
    if (!levels) {
        AssertFail("levels", __FILE__, __LINE__);
        return nullptr;
    }
    // The old table: its levels run up to the first null slot.
    size_t oldSize = MemSize(block);
    unsigned prevLevels = 0;
    // Three limits stop the count: the longest chain, the end of the heap block and the first null
    // slot. The size test comes before the read of the slot.
    while (prevLevels < MAX_CHAIN && (prevLevels + 1) * PTR <= oldSize && block[prevLevels])
        ++prevLevels;
    if (!prevLevels) {
        AssertFail("prevLevels", __FILE__, __LINE__);
        return nullptr;
    }
    // An equal level count returns the block as it is, without comparing the dimensions.
    if (levels == prevLevels)
        return block;
    uint8_t* oldBytes = reinterpret_cast<uint8_t*>(block);
    // The smallest level lies directly behind the table, so its distance gives the slot count: 128
    // bytes with 8-byte slots are 16 slots. A palette in between would be counted as slots, so the
    // block must not have one.
    unsigned levelSlots = (unsigned)((static_cast<uint8_t*>(block[prevLevels - 1]) - oldBytes) / PTR);

    ImgMemLayout layout;
    if (levelSlots > levels && ImgMemCalcLayout(bitCount, blockSize, dims, levels, levelSlots, false, &layout)) {
        uint64_t total = LayoutTotal(layout);
        if (!SizeAllowed(total))
            return nullptr;
        // Smallest-first storage is what makes this work. Going from 8 x 8 with 3 levels to 16 x
        // 16 with 4, at 8 bits per pixel, the old levels keep their offsets 0, 4 and 20 and the
        // new one starts at 84. Only the table has to be rewritten.
        if (MemRealloc(block, (size_t)total, MEM_FLAG_IN_PLACE, __FILE__, __LINE__)) {
            FillTable(block, levelSlots, oldBytes + layout.tableBytes, bitCount, blockSize, dims, levels);
            return block;
        }
    }

    // Reached when the table has too few slots or the block could not change size where it is.
    void** moved = ImgMemAllocBlocks(bitCount, blockSize, dims, levels, nullptr);
    if (!moved)
        return nullptr;
    // Levels are matched from the smallest up.  Each copy is the new level's
    // size, but never more than the old level occupies (up to the next
    // larger level, or the end of the block for level 0), should the caller
    // have given dimensions that do not match the old block.
    unsigned shared = levels < prevLevels ? levels : prevLevels;
    for (unsigned k = 0; k < shared; ++k) {
        // The difference in level count shifts the indices. From 3 levels to 5, old levels 0 to 2
        // become new levels 2 to 4; from 5 to 3, old levels 2 to 4 become 0 to 2. Added large
        // levels are not filled here.
        unsigned newLevel = levels > prevLevels ? levels - prevLevels + k : k;
        unsigned oldLevel = levels > prevLevels ? k : k + prevLevels - levels;
        uint8_t* from = static_cast<uint8_t*>(block[oldLevel]);
        uint8_t* end = oldLevel ? static_cast<uint8_t*>(block[oldLevel - 1]) : oldBytes + oldSize;
        // The size without rounding, as the padding between levels carries no pixels.
        uint64_t bytes = ImgCalcLevelSize64(bitCount, blockSize, dims, newLevel);
        if (end > from && bytes > (uint64_t)(end - from))
            bytes = (uint64_t)(end - from);
        if (end > from)
            MemCopy(moved[newLevel], from, (size_t)bytes);
    }
    // Freed last, since the copies above read from it and the failure return before them must
    // leave it intact.
    MemFree(block);
    return moved;
}

// The same operation with bit count and block size taken from the format.
void** ImgMemResizeFormat(void** block, unsigned format, const Coord2u& dims, unsigned levels) {
    if (!CheckFormat(format) || !CheckNotPaletted(format))
        return nullptr;
    return ImgMemResize(block, ImgFmtGetBitsPerPixel(format), ImgFmtGetBlockSize(format), dims, levels);
}

// Recomputes the layout from the arguments and requires the block to agree with it in size and in
// every table slot. The pixel contents are not examined.
bool ImgMemValidate(const void* block, unsigned format, const Coord2u& dims, unsigned levels, const void* palette) {
    if (!CheckFormat(format))
        return false;
    Coord2u blockSize = ImgFmtGetBlockSize(format);
    if (!CheckBlockSize(blockSize) || !block)
        return false;
    levels = ChainLevels(dims, levels);
    if (!levels) {
        AssertFail("levels", __FILE__, __LINE__);
        return false;
    }
    // The pointer serves only as a yes or no here; its address is not compared with the place of
    // the palette in the block.
    bool withPalette = (ImgFmtClassify(format) & IMG_FMT_PALETTED) && palette;
    size_t size = MemSize(const_cast<void*>(block));
    // The block must extend beyond a table of all levels and one null slot, which also makes the
    // read of the last level's slot below stay inside it.
    if (size <= (levels + 1) * PTR)
        return false;
    // The slot count comes from the buffer: bound it by the heap block
    // before any layout is computed from it.
    uintptr_t smallest = reinterpret_cast<const uintptr_t*>(block)[levels - 1];
    intptr_t distance = (intptr_t)(smallest - (withPalette ? (size_t)IMG_MEM_PALETTE_BYTES : 0) - (uintptr_t)block);
    // A negative distance means that the smallest level would lie before the end of the table and
    // palette, or before the block itself.
    if (distance < 0)
        return false;
    // The division drops a remainder, so a pointer that is off by a few bytes gets through here;
    // FaceMatches then refuses it, as it wants the exact address.
    size_t levelSlots = (size_t)distance / PTR;
    // Needs room for a closing null, and cannot have more slots than the heap block could hold.
    if (levelSlots <= levels || levelSlots > size / PTR)
        return false;
    ImgMemLayout layout;
    unsigned bits = ImgFmtGetBitsPerPixel(format);
    if (!ImgMemCalcLayout(bits, blockSize, dims, levels, (unsigned)levelSlots, withPalette, &layout))
        return false;
    uint64_t total = LayoutTotal(layout);
    // The heap block may exceed the layout by the slack but must not fall short of it.
    if (size < total || size > total + IMG_MEM_VALIDATE_SLACK)
        return false;
    return FaceMatches(static_cast<const uint8_t*>(block), (unsigned)levelSlots,
                       layout.tableBytes + layout.paletteBytes, bits, blockSize, dims, levels);
}

// Takes the slot count from face 0 and then holds every face to it.
bool ImgMemValidateCubeBlocks(const void* block, unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims,
                              unsigned levels) {
    if (!CheckBlockSize(blockSize) || !block)
        return false;
    levels = ChainLevels(dims, levels);
    if (!levels) {
        AssertFail("levels", __FILE__, __LINE__);
        return false;
    }
    size_t size = MemSize(const_cast<void*>(block));
    // Covers the face pointers, the level slots of face 0 and one closing null, so that the read
    // below stays inside the block.
    if (size <= (levels + 7) * PTR)
        return false;
    // Face 0 is read where it must lie, not through a pointer of the buffer.
    const uint8_t* faces = static_cast<const uint8_t*>(block) + IMG_MEM_CUBE_FACES * PTR;
    uintptr_t smallest = reinterpret_cast<const uintptr_t*>(faces)[levels - 1];
    // Tested before the subtraction, which is unsigned and would turn a lower address into a huge
    // distance.
    if (smallest < (uintptr_t)faces)
        return false;
    size_t levelSlots = (size_t)(smallest - (uintptr_t)faces) / PTR;
    if (levelSlots <= levels || levelSlots > size / PTR)
        return false;
    ImgMemLayout layout;
    if (!ImgMemCalcLayout(bitCount, blockSize, dims, levels, (unsigned)levelSlots, false, &layout))
        return false;
    uint64_t faceBytes = LayoutTotal(layout);
    uint64_t total = IMG_MEM_CUBE_FACES * PTR + IMG_MEM_CUBE_FACES * faceBytes;
    // The test of the face size comes first: for a saturated face the total above has wrapped and
    // means nothing.
    if (faceBytes >= MAX_ALLOC || size < total || size > total + IMG_MEM_VALIDATE_SLACK)
        return false;
    const uintptr_t* facePointers = static_cast<const uintptr_t*>(block);
    for (unsigned f = 0; f < IMG_MEM_CUBE_FACES; ++f) {
        const uint8_t* face = faces + f * (size_t)faceBytes;
        // Face pointers are compared with the computed place, and the table is then read through
        // the computed address and not through the stored one.
        if (facePointers[f] != (uintptr_t)face)
            return false;
        if (!FaceMatches(face, (unsigned)levelSlots, layout.tableBytes, bitCount, blockSize, dims, levels))
            return false;
    }
    return true;
}

// The form for a known format; paletted ones are refused, as they are when a cube is allocated.
bool ImgMemValidateCube(const void* block, unsigned format, const Coord2u& dims, unsigned levels) {
    if (!CheckFormat(format) || !CheckNotPaletted(format))
        return false;
    return ImgMemValidateCubeBlocks(block, ImgFmtGetBitsPerPixel(format), ImgFmtGetBlockSize(format), dims, levels);
}
