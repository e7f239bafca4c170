// Mission client context: its values at creation, the transfer record's
// bytes and validity, the chapter masks and the game-type table.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "base/services/netaddr.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "support/testsupport.h"
#include "support/teststrings.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Apart from the build and the minute, the values are fixed. The byte test compares the packed
// result with literal bytes, so a constant changed here also changes its expected arrays and their
// CRC.
MissionTransferRecord MissionTestRecord(unsigned build, unsigned minute) {
    MissionTransferRecord r = {};
    r.build = build;
    r.join.value = 0x11111111;
    r.join.mission = 100;
    r.join.rejoinable = 1;
    // Ticket byte i holds i, so one byte tells whether the ticket came through in the right place:
    // ticket[23] must be 23, and byte 5 of a copied ticket must be 5.
    for (unsigned i = 0; i < MISSION_CLI_TICKET_BYTES; ++i)
        r.join.ticket[i] = (uint8_t)i;
    r.join.value2 = 0x22222222;
    r.join.flag = 0;
    memset(r.characterId, 0xAA, sizeof(r.characterId));
    r.minute = minute;
    return r;
}

}  // namespace

TEST(QvMissionCliContext, CreatedNowhereWithMasksNotComputed) {
    EventTestContext events;
    const MissionClientContext* c = MissionCliGetContext();
    // All bits set marks a mask that is not computed yet. Zero could not be the mark, since it is
    // a real result of MissionChapterMasks when no row applies.
    for (uint32_t mask : c->chapterMask)
        EXPECT_EQ(0xFFFFFFFFu, mask);
    EXPECT_EQ((uint32_t)MANIFEST_TYPE_NONE, c->download.type);
    EXPECT_EQ((uint32_t)MISSIONS, c->download.mission);
    EXPECT_EQ((uint32_t)MANIFEST_PHASE_NONE, c->download.phase);
    EXPECT_EQ(0u, c->flags);
    EXPECT_EQ(-1, MissionCliGetDistrictNumber());
    EXPECT_EQ((uint32_t)MISSION_DISTRICT_REGION_NONE, MissionCliGetDistrictRegion());
    EXPECT_EQ((uint32_t)MISSIONS, MissionCliGetMissionId());
    EXPECT_EQ((uint32_t)MISSIONS, MissionCliGetPrevMissionId());
    EXPECT_EQ((uint32_t)MISSION_MAPS, MissionCliGetMap());
    EXPECT_EQ((uint32_t)MISSION_MAPS, c->prevMapKind);
    EXPECT_EQ(0u, c->playerFlags);
    EXPECT_EQ(0u, MissionCliGetCurrentMapWord3());
    EXPECT_FALSE(MissionCliIsLoadingFlagSet());
}

TEST(QvMissionCliContext, NamesAreCutToTheirBuffers) {
    EventTestContext events;
    // Forty characters go in and nineteen come back: a buffer of twenty with its terminator. The
    // second text keeps 63 of 100 in the same way.
    const std::wstring longName(40, L'n');
    MissionCliSetPlayerText(longName.c_str());
    EXPECT_EQ(std::wstring(19, L'n'), MissionCliGetPlayerText());
    const std::wstring longAccount(100, L'a');
    MissionCliSetText(longAccount.c_str());
    EXPECT_EQ(std::wstring(63, L'a'), MissionCliGetMissionText());
    // Null empties the stored text; the 63 characters set just before must not remain.
    MissionCliSetText(nullptr);
    EXPECT_EQ(std::wstring(), MissionCliGetMissionText());
    uint8_t id[16];
    memset(id, 0x5A, sizeof(id));
    MissionCliSetTransferInfo(id);
    EXPECT_EQ(0, memcmp(id, MissionCliGetTable6(), 16));
}

TEST(QvMissionCliRecord, PacksSeventyThreeBytesWithTheirCrc) {
    uint8_t bytes[MISSION_TRANSFER_RECORD_BYTES];
    MissionTransferRecordPack(MissionTestRecord(1234, 12345678), bytes);
    // Fields are little-endian with no padding after the version byte: build 1234 is 0x04D2, so D2
    // 04 00 00. One version byte and four 4-byte fields make 17, which is where the ticket starts.
    const uint8_t head[] = {1, 0xD2, 0x04, 0, 0, 0x11, 0x11, 0x11, 0x11, 100, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(0, memcmp(head, bytes, sizeof(head)));
    for (unsigned i = 0; i < 24; ++i)
        EXPECT_EQ(i, bytes[17 + i]);
    const uint8_t tail[] = {0x22, 0x22, 0x22, 0x22, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(tail, bytes + 41, sizeof(tail)));
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(0xAA, bytes[49 + i]);
    // 12345678 is 0xBC614E, stored lowest byte first. It follows the 16 character id bytes at 49,
    // so it starts at 65, and the CRC takes the last four bytes, 69 to 72.
    const uint8_t minute[] = {0x4E, 0x61, 0xBC, 0x00};
    EXPECT_EQ(0, memcmp(minute, bytes + 65, 4));
    const uint8_t crc[] = {0xD4, 0x20, 0xD2, 0x78};
    EXPECT_EQ(0, memcmp(crc, bytes + 69, 4));
}

TEST(QvMissionCliRecord, ValidForTenMinutesOfTheSameBuild) {
    const unsigned written = 12345678;
    uint8_t good[MISSION_TRANSFER_RECORD_BYTES];
    MissionTransferRecordPack(MissionTestRecord(AppGetBuild(), written), good);
    uint8_t otherBuild[MISSION_TRANSFER_RECORD_BYTES];
    MissionTransferRecordPack(MissionTestRecord(AppGetBuild() + 1, written), otherBuild);
    std::vector<uint8_t> badCrc(good, good + sizeof(good));
    // Byte 30 lies inside the ticket (17 to 40), so version, build and minute stay correct and the
    // CRC is what has to give the damage away.
    badCrc[30] ^= 1;
    std::vector<uint8_t> badVersion(good, good + sizeof(good));
    badVersion[0] = 2;
    std::vector<uint8_t> longer(good, good + sizeof(good));
    longer.push_back(0);
    struct Case {
        const char* name;
        const uint8_t* bytes;
        unsigned size;
        unsigned now;
        bool valid;
    };
    // The age is now minus the written minute: 0 and 10 pass, 11 fails. A record one minute ahead
    // must fail too, although the unsigned difference would wrap to a huge number.
    const Case cases[] = {
        {"same minute", good, 73, written, true},
        {"ten minutes on", good, 73, written + 10, true},
        {"eleven minutes on", good, 73, written + 11, false},
        {"written in the future", good, 73, written - 1, false},
        {"another build", otherBuild, 73, written, false},
        {"damaged", badCrc.data(), 73, written, false},
        {"version 2", badVersion.data(), 73, written, false},
        {"one byte short", good, 72, written, false},
        {"one byte more", longer.data(), 74, written, false},
        {"empty", nullptr, 0, written, false},
    };
    for (const Case& c : cases) {
        MissionTransferRecord out;
        EXPECT_EQ(c.valid, MissionTransferRecordUnpack(c.bytes, c.size, c.now, &out)) << c.name;
        // The output is looked at just for accepted records; it has no initial value to compare
        // after a refusal.
        if (c.valid) {
            EXPECT_EQ(100u, out.join.mission) << c.name;
            EXPECT_EQ(0x22222222u, out.join.value2) << c.name;
            EXPECT_EQ(23, out.join.ticket[23]) << c.name;
        }
    }
}

namespace {

// Write stores a packed record under the fixed file id in the default archive, and the client
// calls under test look for it there. A second Write replaces the first record.
class QvMissionCliRecordFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_archive.Open(m_dir.file(L"test.dat"))); }
    void TearDown() override { m_archive.Close(); }
    void Write(const MissionTransferRecord& record) {
        uint8_t bytes[MISSION_TRANSFER_RECORD_BYTES];
        MissionTransferRecordPack(record, bytes);
        HFile file = FileOpenDefaultArchive(MISSION_TRANSFER_RECORD_FILE_ID, FILE_OPEN_WRITE, nullptr);
        // A fatal assertion leaves this helper but not the test that called it, so the test goes
        // on and reports further failures.
        ASSERT_NE(nullptr, file);
        FileWrite(file, bytes, sizeof(bytes));
        HandleClose(file);
    }
    // Declared before the archive so that it is destroyed after it; TearDown has closed the
    // archive by then.
    TempDir m_dir;
    TestStringArchive m_archive;
};

}  // namespace

TEST_F(QvMissionCliRecordFile, MatchesItsCharacterAndGivesItsTicketUntilDeleted) {
    uint8_t id[16];
    memset(id, 0xAA, sizeof(id));
    NetAddr ticket;
    MissionCliGetSavedTicket(&ticket);
    EXPECT_EQ(0, ((const uint8_t*)&ticket)[5]);
    EXPECT_FALSE(MissionCliTransferRecordMatches(id));

    Write(MissionTestRecord(AppGetBuild(), TimeGetMinutes()));
    EXPECT_TRUE(MissionCliTransferRecordMatches(id));
    uint8_t other[16] = {};
    EXPECT_FALSE(MissionCliTransferRecordMatches(other));
    MissionCliGetSavedTicket(&ticket);
    EXPECT_EQ(5, ((const uint8_t*)&ticket)[5]);

    // Eleven minutes is one past the limit, so the file is present and intact but its record no
    // longer counts.
    Write(MissionTestRecord(AppGetBuild(), TimeGetMinutes() - 11));
    EXPECT_FALSE(MissionCliTransferRecordMatches(id));
    // The variable still holds the 5 of the earlier call, so the zero shows that the output is
    // cleared when the record is refused, not left as it was.
    MissionCliGetSavedTicket(&ticket);
    EXPECT_EQ(0, ((const uint8_t*)&ticket)[5]);

    // A stale record is still a file, so the first delete succeeds; the second finds nothing and
    // says so.
    EXPECT_TRUE(MissionCliDeleteTransferRecord());
    EXPECT_FALSE(MissionCliDeleteTransferRecord());
}

TEST(QvMissionCliMasks, RowsSetTheirBitsAndBitZero) {
    struct Case {
        uint64_t first, second;
        uint32_t a, b, c, d;
    };
    // Results are a, b, c, d in the order of the output array. In the last row the first word
    // gives bits 1 to 3 of a and the second word bit 4; with the shared bit 0 that is 0x1F.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {0x1, 0, 0, 0, 0x3, 0x3},
        {0x8, 0, 0, 0, 0, 0x3},
        {0x100000, 0, 0x3, 0, 0, 0},
        {0x40000000000ull, 0, 0, 0x9, 0, 0},
        {0x3F, 0, 0, 0, 0xF, 0xF},
        {0, 0x40000, 0x11, 0x11, 0, 0},
        {0, 0x20000, 0, 0, 0x11, 0x11},
        {0, 0x100000000ull, 0, 0, 0, 0x11},
        {0, 0x200000000ull, 0, 0, 0x21, 0x21},
        {0x80, 0x80000, 0, 0, 0, 0},               // outside both sets' bits
        {0x700000, 0x40000, 0x1F, 0x11, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t out[4];
        MissionChapterMasks(c.first, c.second, out);
        EXPECT_EQ(c.a, out[0]) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(c.b, out[1]) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(c.c, out[2]) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(c.d, out[3]) << std::hex << c.first << " " << c.second;
    }
}

TEST(QvMissionCliMasks, ComputedOnceAndAgainAfterAReset) {
    EventTestContext events;
    MissionClientContext* c = MissionCliGetContext();
    const uint32_t first = MissionCliGetChapterMask1();
    EXPECT_EQ(c->chapterMask[2] | c->chapterMask[0], first);
    // One request for one combined mask has filled in the four stored masks together.
    for (uint32_t mask : c->chapterMask)
        EXPECT_NE(0xFFFFFFFFu, mask);
    c->chapterMask[3] = 0x55;    // a computed mask is read as it stands
    EXPECT_EQ(0x55u, MissionCliGetChapterMask2());
    MissionCliResetComputedValues();
    for (uint32_t mask : c->chapterMask)
        EXPECT_EQ(0xFFFFFFFFu, mask);
    // Asking for the second combined mask also recomputes chapterMask[0], which the next line
    // checks.
    EXPECT_NE(0x55u, MissionCliGetChapterMask2());
    EXPECT_NE(0xFFFFFFFFu, c->chapterMask[0]);
}

TEST(QvMissionCliGameType, FirstRowOfTheConditionAndType) {
    struct Case {
        unsigned flag, type, gameType;
    };
    // The flag can change the answer for the same type: 12 gives 7 without it and 8 with it. Flag
    // 7 stands for values other than 0 and 1.
    const Case cases[] = {
        {0, 13, 0},  {0, 1, 5},  {0, 15, 5},  {0, 19, 15}, {0, 5, 3},   {0, 4, 2},   {0, 12, 7},
        {1, 20, 16}, {7, 16, 6}, {1, 0, 6},   {1, 11, 4},  {1, 2, 1},   {1, 18, 1},  {1, 3, 10},
        {1, 12, 8},  {0, 2, 17}, {1, 13, 17}, {0, 21, 17}, {1, 10, 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.gameType, GameTypeOfMission(c.flag, c.type)) << c.flag << " " << c.type;
}
