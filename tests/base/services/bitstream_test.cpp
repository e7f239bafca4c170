// Bit streams: layout, round trips with odd widths, reading past the end.
#include <gtest/gtest.h>

#include <vector>

#include "base/services/bitstream.h"
#include "support/testsupport.h"

TEST(SvcBitStream, LeastSignificantBitFirst) {
    TArray<uint8_t> bytes;
    CBitWriter writer;
    writer.Init(&bytes);
    writer.Write(3, 5);
    writer.Write(6, 33);
    EXPECT_EQ(1u, bytes.Count());           // one whole byte so far
    writer.Flush();
    ASSERT_EQ(2u, bytes.Count());
    EXPECT_EQ(0x0D, bytes[0]);
    EXPECT_EQ(0x01, bytes[1]);

    CBitReader reader;
    reader.InitArray(bytes);
    EXPECT_EQ(5u, reader.Read(3));
    EXPECT_EQ(33u, reader.Read(6));
    EXPECT_FALSE(reader.IsEndOfData());
    EXPECT_EQ(0u, reader.Read(8));
    EXPECT_TRUE(reader.IsEndOfData());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(2u, reader.GetOffset());
}

TEST(SvcBitStream, RoundTripOfOddWidths) {
    // Widths 0-32 in a mixed order, values using every bit of their width.
    std::vector<std::pair<unsigned, unsigned>> fields;
    unsigned seed = 12345;
    for (unsigned i = 0; i < 200; ++i) {
        unsigned width = (i * 7 + 3) % 33;
        seed = seed * 1103515245u + 12345u;
        unsigned value = width == 32 ? seed : width ? (seed & ((1u << width) - 1)) : 0;
        if (i % 5 == 0 && width)
            value = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
        fields.push_back({width, value});
    }
    TArray<uint8_t> bytes;
    bytes.Add(0xEE);                        // the writer appends
    CBitWriter writer;
    writer.Init(&bytes);
    unsigned totalBits = 0;
    for (auto& f : fields) {
        writer.Write(f.first, f.second);
        totalBits += f.first;
    }
    writer.Flush();
    writer.Flush();                         // nothing pending: no byte
    ASSERT_EQ(1 + (totalBits + 7) / 8, bytes.Count());

    CBitReader reader;
    reader.InitBytes(bytes.Ptr() + 1, bytes.Count() - 1);
    for (auto& f : fields)
        ASSERT_EQ(f.second, reader.Read(f.first)) << "width " << f.first;
    EXPECT_FALSE(reader.IsEndOfData());
    // The padding bits of the last byte are zero.
    reader.Read((8 - totalBits % 8) % 8);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.IsEndOfData());
    EXPECT_EQ(bytes.Count() - 1, reader.GetOffset());
}

TEST(SvcBitStream, ReadingPastTheEnd) {
    const uint8_t data[] = {0xFF, 0x81};
    CBitReader reader;
    reader.InitBytes(data, sizeof(data));
    EXPECT_EQ(0xFFu, reader.Read(8));
    // 12 bits asked, 8 left: the missing high bits are 0.
    EXPECT_EQ(0x81u, reader.Read(12));
    EXPECT_TRUE(reader.IsEndOfData());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(0u, reader.Read(32));

    // Zero bits at the end do not count as running out.
    reader.InitBytes(data, 0);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(0u, reader.Read(0));
    EXPECT_FALSE(reader.IsEndOfData());
    reader.InitBytes(nullptr, 0);
    EXPECT_EQ(0u, reader.Read(1));
    EXPECT_TRUE(reader.IsEndOfData());
}

TEST(SvcBitStream, MisuseIsCaught) {
    AssertCapture capture;
    TArray<uint8_t> bytes;
    CBitWriter writer;
    writer.Write(4, 1);
    EXPECT_TRUE(capture.saw("m_targetArray"));
    writer.Init(&bytes);
    writer.Write(3, 9);                     // does not fit in 3 bits
    EXPECT_TRUE(capture.saw("!(value & ~MathBitMaskCreate(bitCount))"));
    writer.Write(33, 0);
    EXPECT_TRUE(capture.saw("count <= 8 * sizeof(unsigned)"));
    CBitReader reader;
    reader.InitArray(bytes);
    EXPECT_EQ(0u, reader.Read(33));
    EXPECT_TRUE(capture.saw("bitCount <= 32"));
}
