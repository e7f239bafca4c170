// Two-dimensional bit arrays: rows and width grow together, new words are
// zero, and a missing row is reported.
#include "engine/services/bitarray2d.h"

#include <vector>

#include "support/testsupport.h"

namespace {

struct MdlBitArray2d : testing::Test {
    ~MdlBitArray2d() override { BitArray2dFreeRows(&array); }

    // Word counts of the rows, in cursor order.
    std::vector<unsigned> Widths() {
        std::vector<unsigned> widths;
        CBitArray2d* cursor = nullptr;
        while (BitArray2dNextRow(&array, &cursor))
            widths.push_back(cursor->m_bits.Count());
        EXPECT_EQ(cursor, nullptr);
        return widths;
    }

    CBitArray2d array;
};

TEST_F(MdlBitArray2d, RowsAndWidthGrowWithZeroWords) {
    BitArray2dSetRows(&array, 3);
    EXPECT_EQ(Widths(), std::vector<unsigned>(4, 0u));

    BitArray2dSetWidth(&array, 9);
    EXPECT_EQ(Widths(), std::vector<unsigned>(4, 10u));
    for (unsigned row = 0; row < 4; ++row) {
        TBitArray* words = BitArray2dGetRow(&array, row);
        ASSERT_NE(words, nullptr);
        for (unsigned i = 0; i < 10; ++i)
            EXPECT_EQ((*words)[i], 0u) << row << "," << i;
    }

    // Bits written stay put while the grid grows; narrower widths change
    // nothing, and rows added later are as wide as row 0, all zero.
    (*BitArray2dGetRow(&array, 2))[9] = 0xA5A5A5A5u;
    (*BitArray2dGetRow(&array, 0))[0] = 3;
    BitArray2dSetWidth(&array, 5);
    EXPECT_EQ(Widths(), std::vector<unsigned>(4, 10u));
    BitArray2dSetRows(&array, 5);
    EXPECT_EQ(Widths(), std::vector<unsigned>(6, 10u));
    TBitArray& added = *BitArray2dGetRow(&array, 5);
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(added[i], 0u);
    BitArray2dSetWidth(&array, 40);
    EXPECT_EQ(Widths(), std::vector<unsigned>(6, 41u));
    EXPECT_EQ((*BitArray2dGetRow(&array, 2))[9], 0xA5A5A5A5u);
    EXPECT_EQ((*BitArray2dGetRow(&array, 0))[0], 3u);
    EXPECT_EQ((*BitArray2dGetRow(&array, 3))[40], 0u);
    // Asking for fewer rows leaves the existing ones.
    BitArray2dSetRows(&array, 1);
    EXPECT_EQ(Widths().size(), 6u);
}

TEST_F(MdlBitArray2d, MissingRowAssertsAndGivesNothing) {
    BitArray2dSetRows(&array, 3);
    {
        AssertCapture capture;
        EXPECT_NE(BitArray2dGetRow(&array, 3), nullptr);
        EXPECT_EQ(capture.count(), 0u);
        EXPECT_EQ(BitArray2dGetRow(&array, 4), nullptr);
        EXPECT_TRUE(capture.saw("array"));
    }
}

}  // namespace
