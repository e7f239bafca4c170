// Chains of byte-array transforms and colour helpers.
#include <gtest/gtest.h>

#include <string>

#include "base/services/color.h"
#include "base/services/filterchain.h"

namespace {

std::string Text(const TArray<uint8_t>& bytes) {
    return std::string((const char*)bytes.Ptr(), bytes.Count());
}

// Appends the user word's character.
bool AppendStage(unsigned bytes, const void* data, uintptr_t userWord, TArray<uint8_t>* out) {
    EXPECT_EQ(0u, out->Count());
    out->Append((const uint8_t*)data, bytes);
    out->Add((uint8_t)userWord);
    return true;
}
bool DoubleStage(unsigned bytes, const void* data, uintptr_t, TArray<uint8_t>* out) {
    out->Append((const uint8_t*)data, bytes);
    out->Append((const uint8_t*)data, bytes);
    return true;
}
bool FailStage(unsigned, const void*, uintptr_t, TArray<uint8_t>* out) {
    out->Add('!');          // a partial result is not kept
    return false;
}

} // namespace

TEST(SvcFilterChain, StagesRunInTurnAndStopAtNullOrFailure) {
    const FilterStageProc table[] = {AppendStage, DoubleStage, AppendStage, nullptr, AppendStage,
                                     FailStage, DoubleStage};
    struct Case { unsigned first, end; unsigned stopped; const char* result; } cases[] = {
        {0, 1, 1, "ab"},            // one stage: result in the output array
        {0, 2, 2, "abab"},          // two: copied back from the scratch array
        {0, 3, 3, "ababb"},
        {0, 7, 3, "ababb"},         // stops at the null stage
        {4, 7, 5, "ab"},            // the failing stage leaves the last result
        {5, 7, 5, "a"},             // failing first: the input
        {2, 2, 2, "a"},             // no stage: the input
    };
    for (const Case& c : cases) {
        TArray<uint8_t> out;
        out.Add('x');
        EXPECT_EQ(c.stopped, FilterChainRun(1, "a", c.first, c.end, table, 'b', &out)) << c.first << "-" << c.end;
        EXPECT_EQ(c.result, Text(out)) << c.first << "-" << c.end;
    }
}

TEST(SvcColor, AverageAndHsl) {
    const uint8_t rgb[] = {10, 20, 30, 11, 21, 31};
    uint8_t out[3];
    ColorAverageRgb(2, rgb, out);
    EXPECT_EQ(11, out[0]);
    EXPECT_EQ(21, out[1]);
    EXPECT_EQ(31, out[2]);

    struct Case { float r, g, b, h, s, l; } cases[] = {
        {1, 0, 0, 0, 1, 0.5f},
        {0, 1, 0, 0.333333f, 1, 0.5f},
        {0, 0, 1, 0.666666f, 1, 0.5f},
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
        {1, 1, 0, 0.1666665f, 1, 0.5f},
        {0.25f, 0.5f, 0.75f, 0.583333f, 0.5f, 0.5f},
        {0.9f, 0.8f, 0.7f, 0.0833333f, 0.5f, 0.8f},
    };
    for (const Case& c : cases) {
        float h, s, l;
        ColorRgbToHsl(c.r, c.g, c.b, &h, &s, &l);
        EXPECT_NEAR(c.h, h, 1e-5) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(c.s, s, 1e-5);
        EXPECT_NEAR(c.l, l, 1e-5);
        float r, g, b;
        ColorHslToRgb(h, s, l, &r, &g, &b);
        EXPECT_NEAR(c.r, r, 1e-4);
        EXPECT_NEAR(c.g, g, 1e-4);
        EXPECT_NEAR(c.b, b, 1e-4);
    }
}
