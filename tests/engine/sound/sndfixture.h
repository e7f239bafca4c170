// Sound tests: the recorded fixtures of tests/data/sound/.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

// The whole of a fixture file; a missing file fails the test.
inline std::vector<uint8_t> SndReadFixture(const wchar_t* name) {
    bool exists = false;
    std::string bytes = TestReadFile(TestDataPath((std::wstring(L"sound\\") + name).c_str()), &exists);
    EXPECT_TRUE(exists) << "no fixture";
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
