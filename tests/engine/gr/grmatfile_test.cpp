// Material files: the header check, the chunk search, the GRMT and GRSN
// tables, and every bound the readers must hold on damaged bytes (offsets
// before the chunk, streams crossing its end, missing terminators,
// overrunning chunks, too many coordinate outputs): each damaged variant is
// refused without a read outside the chunk.
#include <gtest/gtest.h>
#include "engine/gr/grmat.h"
#include "engine/gr/grmatfile.h"
#include "tests/engine/gr/zmatwriter.h"
#include "tests/support/testsupport.h"

namespace {

// The bytes in a heap block of exactly their size, so a read past the end
// is a read past the block.
struct Bytes {
    // The copy matters where a caller has shortened its vector: pop_back and resize keep the old
    // capacity, so a read one byte too far would still land in owned memory. A fresh copy normally
    // allocates just the elements.
    explicit Bytes(const std::vector<uint8_t>& v) : data(v) {}
    const void* ptr() const { return data.data(); }
    unsigned size() const { return (unsigned)data.size(); }
    std::vector<uint8_t> data;
};

} // namespace

// Each damaged variant differs from the good file in one respect, so the result code tells which
// check refused it. The message is looked up from the returned code, which ties the two together.
TEST(GrMatFile, HeaderChecksInOrder) {
    std::vector<uint8_t> good = ZmatFile({});
    std::vector<uint8_t> badSig = good;
    badSig[0] = 'X';
    std::vector<uint8_t> badVersion = ZmatFile({}, 3);
    // One byte short of the 8-byte file header. The bytes that remain are still correct, so length
    // is the one possible reason for refusal.
    std::vector<uint8_t> shortData(good.begin(), good.begin() + 7);
    struct {
        const std::vector<uint8_t>* bytes;
        unsigned result;
        const char* message;
    } cases[] = {
        {&good, ZMAT_HEADER_OK, ""},
        {&shortData, ZMAT_HEADER_NO_DATA, "No or insufficient data"},
        {&badSig, ZMAT_HEADER_SIGNATURE, "Incorrect signature"},
        {&badVersion, ZMAT_HEADER_VERSION, "Incorrect version"},
    };
    for (auto& k : cases) {
        unsigned result = ZmatCheckHeader(k.bytes->data(), (unsigned)k.bytes->size());
        EXPECT_EQ(k.result, result);
        EXPECT_STREQ(k.message, ZmatHeaderMessage(result));
    }
    // A null pointer with size 0 must give a result code and not be dereferenced.
    EXPECT_EQ(ZMAT_HEADER_NO_DATA, ZmatCheckHeader(nullptr, 0));
}

TEST(GrMatFile, ChunkSearch) {
    // An unrelated chunk in front forces the search to step over it by its length before it can
    // reach the GRMT chunks.
    ZmatChunkWriter other("XTRA");
    other.U32(7);
    ZmatGrmt first, second;
    first.sortCode = 4;
    second.sortCode = 5;
    Bytes file(ZmatFile({other.Bytes(), ZmatGrmtChunk(first), ZmatGrmtChunk(second)}));
    ZmatChunk chunk = ZmatFindChunk(file.ptr(), file.size(), ZMAT_CHUNK_GRMT);
    ASSERT_TRUE(chunk.IsValid());
    // The size counts the 8-byte chunk header plus 24 bytes of payload, and base points at that
    // header. The sort code is the fourth payload byte, hence index 8 + 3 = 11 below.
    EXPECT_EQ(32u, chunk.bytes);
    EXPECT_EQ(4, chunk.base[11]);                        // the first occurrence wins
    EXPECT_FALSE(ZmatFindChunk(file.ptr(), file.size(), ZMAT_CHUNK_GRSN).IsValid());

    // A header alone has no chunks; a chunk reaching past the data ends the
    // scan even when a match would follow its header.
    Bytes empty(ZmatFile({}));
    EXPECT_FALSE(ZmatFindChunk(empty.ptr(), empty.size(), ZMAT_CHUNK_GRMT).IsValid());
    std::vector<uint8_t> overrun = ZmatFile({other.Bytes(), ZmatGrmtChunk(first)});
    // Offset 12 is the length field of the first chunk: 8 bytes of file header, then 4 of chunk
    // tag. The value is picked to wrap: the payload starts at 16, and 16 + 0xFFFFFFF0 is 0 in 32
    // bits, which would look like a position inside the data.
    ZmatPatch(overrun, 12, 0xFFFFFFF0u);
    Bytes o(overrun);
    EXPECT_FALSE(ZmatFindChunk(o.ptr(), o.size(), ZMAT_CHUNK_GRMT).IsValid());
    std::vector<uint8_t> cut = ZmatFile({ZmatGrmtChunk(first)});
    // The chunk's length still promises 24 payload bytes while 23 are left, the smallest possible
    // overrun.
    cut.pop_back();
    Bytes c(cut);
    EXPECT_FALSE(ZmatFindChunk(c.ptr(), c.size(), ZMAT_CHUNK_GRMT).IsValid());
}

TEST(GrMatFile, GrmtSortCodesAndFlags) {
    // Indexed by the sort code in the file; the value is the order the reader hands out. Code 7
    // gives 10, for example, and codes 1 and 12 share order 2.
    const unsigned orders[13] = {1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9, 2};
    for (unsigned code = 0; code < 13; ++code)
        EXPECT_EQ(orders[code], ZmatSortOrder(code)) << code;
    // A code beyond the table gives order 2 and does not index past it.
    EXPECT_EQ(2u, ZmatSortOrder(255));

    // The mapping is not one to one: 0x2 and 0x4 both become the lit flag, 0x8 sets two flags
    // where 0x40 sets one of them, and bits 9 to 15 are dropped.
    struct {
        unsigned fileFlags;
        unsigned shaderFlags;
    } flags[] = {
        {0x1, GR_SHADERFLAG_BUMP},
        {0x2, GR_SHADERFLAG_LIT},
        {0x4, GR_SHADERFLAG_LIT},
        {0x8, GR_SHADERFLAG_TEXGEN | GR_SHADERFLAG_TEXGEN_EX},
        {0x10, GR_SHADERFLAG_WIREFRAME},
        {0x20, GR_SHADERFLAG_CONSTANT_COLOR},
        {0x40, GR_SHADERFLAG_TEXGEN},
        {0x80, GR_SHADERFLAG_TRANSLUCENT},
        {0x100, GR_SHADERFLAG_BLEND_CUSTOM},
        {0xFE00, 0},
    };
    for (auto& k : flags)
        EXPECT_EQ(k.shaderFlags, ZmatShaderFlags(k.fileFlags)) << k.fileFlags;

    // The fields get different values where they could be confused, so a reader that swapped two
    // neighbouring bytes would fail below.
    ZmatGrmt p;
    p.texArrayRange = 2;
    p.textureCount = 3;
    p.texTransformRange = 1;
    p.sortCode = 7;
    p.flags = 0x81;
    p.cubeMask = 0x4;
    Bytes file(ZmatFile({ZmatGrmtChunk(p)}));
    ZmatParams params;
    ASSERT_TRUE(ZmatReadParams(file.ptr(), file.size(), &params));
    EXPECT_EQ(2u, params.texArrayRange);
    EXPECT_EQ(3u, params.textureCount);
    EXPECT_EQ(1u, params.texTransformRange);
    // The sort code is translated on the way: code 7 in the file arrives as order 10.
    EXPECT_EQ(10u, params.sortOrder);
    // File flags 0x81 are bits 0x1 and 0x80, translated one by one and joined.
    EXPECT_EQ(GR_SHADERFLAG_BUMP | GR_SHADERFLAG_TRANSLUCENT, params.shaderFlags);
    EXPECT_EQ(0x4u, params.cubeMask);
    // Index 2 is the last of the three textures and also the one whose bit is set in cube mask
    // 0x4.
    EXPECT_EQ(0x3u, params.texUseMask[2]);
}

TEST(GrMatFile, GrmtRefusedWhenShortOrOutOfRange) {
    TestLogLines log;
    ZmatGrmt wide;
    wide.texArrayRange = 9;
    ZmatGrmt transforms;
    transforms.texTransformRange = 9;
    std::vector<uint8_t> shortChunk = ZmatGrmtChunk(ZmatGrmt());
    // One payload byte short of the 24 that the table takes.
    shortChunk.resize(8 + 23);
    // The length is stored low byte first and 24 fits in that byte, so one write is enough.
    // Keeping the length true to the bytes lets the chunk search succeed, which leaves the refusal
    // to the table reader.
    shortChunk[4] = 23;
    const std::vector<uint8_t> files[] = {ZmatFile({ZmatGrmtChunk(wide)}), ZmatFile({ZmatGrmtChunk(transforms)}),
                                          ZmatFile({shortChunk})};
    for (const std::vector<uint8_t>& bytes : files) {
        Bytes file(bytes);
        ZmatParams params;
        EXPECT_FALSE(ZmatReadParams(file.ptr(), file.size(), &params));
    }
    // The two range errors must name the offending value in the log. The short chunk has to be
    // refused too, but no message is asked for.
    EXPECT_TRUE(log.Saw(L"Material texArrayRange 9 invalid."));
    EXPECT_TRUE(log.Saw(L"Material texTransformRange 9 invalid."));
}

TEST(GrMatFile, GrsnOpsArraysAndFlags) {
    // The pairs sit on the edges of the mapping: 0 and 5 stay, 6 and 14 move up by one, 15 takes
    // the 6 left free by that move, and 16 or anything as large as 0xFFFFFFFF falls back to 0.
    struct {
        uint32_t code;
        unsigned op;
    } ops[] = {{0, 0}, {5, 5}, {6, 7}, {14, 15}, {15, 6}, {16, 0}, {0xFFFFFFFF, 0}};
    for (auto& k : ops)
        EXPECT_EQ(k.op, ZmatLayerOp(k.code)) << k.code;

    // The negative values -1 to -3 pass through unchanged. Below them the result is -2, tested
    // right at the edge with -4 and at the far end with INT32_MIN.
    struct {
        int32_t file;
        int layer;
    } arrays[] = {{0, 0}, {7, 7}, {-1, -1}, {-2, -2}, {-3, -3}, {-4, -2}, {INT32_MIN, -2}};
    for (auto& k : arrays)
        EXPECT_EQ(k.layer, ZmatTexArray(k.file)) << k.file;

    // File bits move (0-1 stay, 21 → 2, 2-14 → 3-15, 16-17 → 17-18, 20 → 21,
    // the rest dropped), then the argument bits are normalised.
    struct {
        // The word as stored in the file, against the flags after both steps. For 0x2 | 0x10, bit
        // 1 stays and bit 4 moves to bit 5, giving 0x22; one op-argument with one colour argument
        // is a legal pair, so normalising leaves it alone.
        uint32_t file;
        uint32_t flags;
    } flags[] = {
        {0x1 | 0x4, 0x1 | 0x8},                   // op-argument with constant colour
        {0x2 | 0x10, 0x2 | 0x20},                 // op-argument with diffuse colour
        {(1u << 21) | 0x20, 0x4 | 0x40},          // bit 21 is the modulate-2x argument
        {0x1 | 0x2 | 0x4, 0},                     // two op-arguments cleared, and with them bits 0-6
        {0x1 | 0x4 | 0x10, 0},                    // both colour arguments cleared, no argument left
        {0x1 | 0x8 | 0x20, 0},                    // both alpha arguments
        {0x1, 0},                                 // op-argument without an argument
        {0x4, 0},                                 // an argument without op-argument
        {0x400 | 0x8000 | 0x40000, 0x800},        // 10 → 11 (transform); 15 and 18 dropped
        {0x10000 | 0x20000, 0x60000},             // 16, 17 → 17, 18 (alpha cut-out)
        {0x100000 | 0x1 | 0x4, GR_TEXFLAG_TEXTURE_IDENTITY | 0x1 | 0x8},
        {0xFFC00000u, 0},
    };
    for (auto& k : flags)
        EXPECT_EQ(k.flags, ZmatLayerFlags(k.file)) << std::hex << k.file;

    // The second layer needs translation in three of its five fields: op code 15 becomes 6, array
    // -7 becomes -2 and flags 0x12 become 0x22. The transform and the texture layer must arrive as
    // written.
    Bytes file(ZmatFile({ZmatGrsnChunk({{0, 0, 0xFFFFFFFF, 0, 0}, {15, -7, 0x102, 0x2 | 0x10, 1}})}));
    ZmatLayers layers;
    ASSERT_TRUE(ZmatReadLayers(file.ptr(), file.size(), &layers));
    ASSERT_EQ(2u, layers.layerCount);
    EXPECT_EQ(6u, layers.op[1]);
    EXPECT_EQ(-2, layers.texArray[1]);
    EXPECT_EQ(0x102u, layers.texTransform[1]);
    EXPECT_EQ(0x22u, layers.texFlags[1]);
    EXPECT_EQ(1, layers.texLayer[1]);
}

TEST(GrMatFile, GrsnDamagedIsRefused) {
    // Two layers, so that an array can have its first entry inside the chunk and its second
    // outside.
    std::vector<ZmatGrsnLayer> two = {{0, 0, 0xFFFFFFFF, 0, 0}, {13, 0, 0xFFFFFFFF, 0, 1}};
    std::vector<uint8_t> good = ZmatGrsnChunk(two);

    std::vector<uint8_t> tooMany = good;
    // The layer count is the first payload word, right after the 8-byte chunk header. The array
    // offsets follow it, each counted from its own field.
    ZmatPatch(tooMany, 8, 33);
    std::vector<uint8_t> beforeChunk = good;
    // Field 16 plus -20 is -4, four bytes in front of the chunk. The offset has to be taken as
    // signed for this to be noticed.
    ZmatPatch(beforeChunk, 16, (uint32_t)-20);           // texArray offset: before the chunk
    std::vector<uint8_t> crossing = good;
    // Field 28 plus this offset is size - 4, so entry 0 fits and entry 1 would start at the
    // chunk's end. Checking just the start of an array would let this through.
    ZmatPatch(crossing, 28, (uint32_t)(good.size() - 28 - 4));   // texLayer array: one entry inside
    std::vector<uint8_t> atEnd = good;
    ZmatPatch(atEnd, 24, (uint32_t)(good.size() - 24));  // texFlags at the chunk's end
    // Structurally this chunk is sound; it is refused for what its flags say.
    std::vector<uint8_t> identity =
        ZmatGrsnChunk({{0, 0, 0xFFFFFFFF, 0x100000, -1}});   // identity without an argument
    std::vector<uint8_t> cut = good;
    // The count and five offsets take 24 bytes, so with 20 the last offset field is missing
    // altogether.
    cut.resize(8 + 20);
    // The length follows the cut, otherwise the chunk search would already reject the file as
    // overrun and the layer reader would never see the chunk.
    ZmatPatch(cut, 4, 20);

    TestLogLines log;
    for (const std::vector<uint8_t>* chunk : {&tooMany, &beforeChunk, &crossing, &atEnd, &identity, &cut}) {
        Bytes file(ZmatFile({*chunk}));
        ZmatLayers layers;
        EXPECT_FALSE(ZmatReadLayers(file.ptr(), file.size(), &layers));
    }
    EXPECT_TRUE(log.Saw(L"Material layerCount 33 invalid."));
    // The control: the chunk that the patched variants were copied from must read, so their
    // refusals come from the damage.
    Bytes file(ZmatFile({good}));
    ZmatLayers layers;
    EXPECT_TRUE(ZmatReadLayers(file.ptr(), file.size(), &layers));
}

TEST(GrMatFile, ShaderChunkValidation) {
    ZmatDx9s d = ZmatDx9sChunk();
    {
        Bytes chunk(d.bytes);
        // The chunk is put together by hand from the tag, length and payload bytes, which tests
        // the validator without the search in front of it.
        ZmatChunk c = {static_cast<const uint8_t*>(chunk.ptr()), chunk.size()};
        EXPECT_TRUE(ZmatValidateShaderChunk(c));
    }
    const size_t end = d.bytes.size();
    // Table offsets count from the field that holds them. With the field at 40, target -4 gives
    // -44, stored as 0xFFFFFFD4. The subtraction is done in signed 64 bits so that targets in
    // front of the chunk come out right.
    auto rel = [](size_t field, int64_t target) { return (uint32_t)(int32_t)(target - (int64_t)field); };
    struct {
        const char* what;
        // Byte position within the chunk; the patch replaces the 32-bit word there with value.
        size_t at;
        uint32_t value;
        // Two rows stay valid on purpose. A vertex shader index equal to the count of 2 means that
        // there is none, whereas the same number is an error for the pixel shader, and coordinate
        // flags of 0xFFFFFFFF mean no output.
        bool valid;
    } cases[] = {
        {"sampler table before the chunk", d.samplerTableField, rel(d.samplerTableField, -4), false},
        {"technique table at the end", d.techniqueTableField, rel(d.techniqueTableField, (int64_t)end), false},
        {"shader table crossing the end", d.shaderTableField, rel(d.shaderTableField, (int64_t)end - 4), false},
        {"sampler block length without its mask bits", d.samplerBlockLength, 2, false},
        {"token stream crossing the end", d.pixelTokenCount, (uint32_t)(end / 4), false},
        {"token stream without its end token", d.pixelLastToken, 0, false},
        {"no tokens", d.pixelTokenCount, 0, false},
        {"vertex shader as pixel shader", d.pixelTokens, 0xFFFE0101, false},
        {"register count 0", d.pixelRegister, 2, false},
        {"name without terminator", d.constantName + 12, 0x41414141, false},
        {"technique name without terminator", d.techniqueNameField, rel(d.techniqueNameField, (int64_t)end - 1), false},
        {"render states without their mask bits", d.passStateCount, 2, false},
        {"sampler index outside the table", d.passSamplerList, 1, false},
        {"pixel shader index equal to the count", d.passRecord + 24, 2, false},
        {"no precompiled vertex shader", d.passRecord + 28, 2, true},
        {"8 coordinate outputs", d.passCoordCount, 8, false},
        {"coordinate source 14", d.passCoordFlags, 14, false},
        {"coordinate source 15 projected", d.passCoordFlags + 4, 0x10F, false},
        {"no coordinate output", d.passCoordFlags, 0xFFFFFFFF, true},
        {"8 samplers", d.passRecord + 16, 8, false},
    };
    for (auto& k : cases) {
        // A fresh copy for each row, so damage does not add up and a refusal belongs to the row
        // named in the message.
        std::vector<uint8_t> bytes = d.bytes;
        ZmatPatch(bytes, k.at, k.value);
        Bytes chunk(bytes);
        ZmatChunk c = {static_cast<const uint8_t*>(chunk.ptr()), chunk.size()};
        EXPECT_EQ(k.valid, ZmatValidateShaderChunk(c)) << k.what;
    }

    // Found through the chunk search of a whole file, and a file whose
    // chunk overruns the data is not found at all.
    std::vector<uint8_t> bytes = ZmatFile({ZmatGrmtChunk(ZmatGrmt()), d.bytes});
    Bytes file(bytes);
    EXPECT_TRUE(ZmatValidateShaderChunk(ZmatFindChunk(file.ptr(), file.size(), ZMAT_CHUNK_DX9S)));
    // The shader chunk is last in the file, so the missing byte is its own. The search then
    // returns an invalid chunk, and the validator must refuse that as well without reading from
    // it.
    bytes.pop_back();
    Bytes cut(bytes);
    EXPECT_FALSE(ZmatValidateShaderChunk(ZmatFindChunk(cut.ptr(), cut.size(), ZMAT_CHUNK_DX9S)));
}
