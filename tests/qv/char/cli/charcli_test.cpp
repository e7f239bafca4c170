// The character's preference data on the game connection: sent only while
// the server has handed the player a character, and never above the
// message's 256 bytes.
#include <gtest/gtest.h>

#include <vector>

#include "qv/char/cli/charcli.h"
#include "support/testsupport.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

class QvCharCli : public CharCliServerTest {};

}  // namespace

TEST_F(QvCharCli, PreferenceDataOnlyWithAControlledCharacter) {
    std::vector<uint8_t> data(256);
    for (unsigned i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 7 + 3);

    // No controlled character: nothing goes out.
    CharCliSendPrefData(40, data.data());
    EXPECT_TRUE(Received(CHAR_MSG_SEND_PREF_DATA, 0).empty());

    // With one: the data arrives whole, up to 256 bytes.
    ASSERT_NE(nullptr, ControlledChar(17, 3));
    EXPECT_EQ(17u, CharCliGetControlledAgent());
    CharCliSendPrefData(40, data.data());
    CharCliSendPrefData(256, data.data());
    {
        TestLogLines log;
        std::vector<uint8_t> big(257, 1);
        CharCliSendPrefData((unsigned)big.size(), big.data());
        EXPECT_TRUE(log.Saw(L"CharCli: character preferences of 257 bytes not sent"));
    }
    const std::vector<TestLoginMsg> got = Received(CHAR_MSG_SEND_PREF_DATA, 2);
    ASSERT_EQ(2u, got.size());
    ASSERT_EQ(40u, got[0].U32(4));
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 40),
              std::vector<uint8_t>(got[0].At(8), got[0].At(8) + 40));
    ASSERT_EQ(256u, got[1].U32(4));
    EXPECT_EQ(data, std::vector<uint8_t>(got[1].At(8), got[1].At(8) + 256));

    // The character leaves: nothing more.
    Leave(17);
    EXPECT_EQ(0u, CharCliGetControlledAgent());
    CharCliSendPrefData(40, data.data());
    EXPECT_EQ(2u, Received(CHAR_MSG_SEND_PREF_DATA, 0).size());
}
