// The login-server service against the test login server: hello and
// welcome, established state and its loss, logout, keep-alive, the
// data-file transfer, malformed replies and the stored records.
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcgame.h"
#include "net/gamelib/gctrans.h"
#include "base/compress/cmpapi.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "loginfixture.h"

namespace {

// Separates two states of the connection that the tests depend on: after StartWelcomed it is
// current, and after Establish, which needs a welcomed connection, it is also established. Whether
// a later loss is logged and posted depends on the second.
class QvAuth : public QvLoginFixture {
protected:
    // An account message 17 that names no pending transaction: the
    // connection becomes established all the same.
    void Establish() {
        uint32_t flags[2] = {0, 0};
        uint8_t zero[16] = {};
        m_server->Send(TestRecord(17).U32(0).U32(0).U32(0).Blob(8, flags).Blob(8, flags).Blob(16, zero)
                           .Blob(16, zero).U32(0).Var(0, GC_FEATURE_LIST_BYTES, nullptr).U32(0).U32(0));
        ASSERT_TRUE(RunUntil([] { return GcAuthIsEstablished(); }));
    }
};

TEST_F(QvAuth, HelloWelcomeAndStatus) {
    StartWelcomed(77);
    // Message 35 goes out after messages 1 and 2, so waiting for it allows both to be read below
    // without another wait.
    ASSERT_TRUE(RunUntil([this] { return m_server->Has(35); }));

    // Hello: user and computer name, build and machine id.
    TestLoginMsg hello = m_server->Last(1);
    wchar_t computer[32] = {};
    OsGetComputerName(32, computer);
    // The user name takes the first 64 bytes after the id (32 characters of 2 bytes), so the
    // computer name begins at 68.
    EXPECT_EQ(hello.Text(4 + 64), std::wstring(computer));
    TestLoginMsg build = m_server->Last(2);
    EXPECT_EQ(build.U32(4), AppGetBuild());
    uint8_t machineId[16];
    // Fills the buffer with this machine's id, which must equal the 16 bytes that follow the build
    // number in message 2.
    GcSetGuid(machineId);
    EXPECT_EQ(0, memcmp(build.At(8), machineId, 16));
    EXPECT_EQ(m_server->Last(35).U32(4), 0u);      // no data file: CRC 0

    // Welcome: code 10 with the status value; the connection is current.
    std::vector<PostedCode> status = CodesOf(GC_CODE_AUTH_STATUS);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].Word(), 77u);
    unsigned value = 0;
    // 0 is success here, and the status is the number the welcome carried. The posted code and the
    // getter must agree.
    EXPECT_EQ(GcGetAuthStatus(&value), 0);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(GcAuthGetServerChallenge(), 0x1234567u);
    // The welcome alone does not establish the connection; that takes an account message 17.
    EXPECT_FALSE(GcAuthIsEstablished());
    EXPECT_FALSE(GcIsLoggedIn());
}

TEST_F(QvAuth, LossOfAnEstablishedConnectionIsLoggedAndPosted) {
    StartWelcomed();
    Establish();
    // The first message 17 sends the system information once.
    ASSERT_TRUE(RunUntil([this] { return m_server->Has(15); }));
    TestLoginMsg info = m_server->Last(15);
    EXPECT_EQ(info.U32(4), 92u);
    EXPECT_EQ(info.At(8)[0], 3u);                   // record version

    // Codes posted while connecting must not satisfy the wait for the loss.
    Posted().clear();
    m_server->CloseConnection();
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CONN_STATE); }));
    // GcIsAuthConnected returns 0 while the connection is up and another value otherwise, so the
    // test for not equal to 0 means disconnected throughout this file.
    EXPECT_NE(GcIsAuthConnected(), 0);
    EXPECT_TRUE(LogSaw(L"Login server connection lost"));
    std::vector<PostedCode> state = CodesOf(GC_CODE_CONN_STATE);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].Word(), 0u);
    EXPECT_FALSE(GcAuthIsEstablished());
}

TEST_F(QvAuth, LogoutMakesTheCloseQuiet) {
    StartWelcomed();
    Establish();
    // The state drops within the call, before the server has seen message 13. When the close
    // comes, the connection is no longer established, so neither the log line nor the state code
    // follows.
    GcAuthSendLogout(5);
    EXPECT_FALSE(GcAuthIsEstablished());
    ASSERT_TRUE(RunUntil([this] { return m_server->Has(13); }));
    EXPECT_EQ(m_server->Last(13).U32(4), 5u);
    Posted().clear();
    m_server->CloseConnection();
    // A quiet close posts nothing to wait for, so the connection itself is polled.
    ASSERT_TRUE(RunUntil([] { return GcIsAuthConnected() != 0; }));
    EXPECT_FALSE(LogSaw(L"Login server connection lost"));
    EXPECT_FALSE(HasCode(GC_CODE_CONN_STATE));
}

// Replies the client cannot take drop the connection with a log line.
TEST_F(QvAuth, PurchaseReplyWithCounts3And4DropsTheConnection) {
    StartWelcomed();
    Establish();
    uint32_t a[16] = {1, 2, 3}, b[16] = {1, 2, 3, 4};
    // Each list is valid by itself, 3 and 4 entries of 4 bytes out of at most 64. It is the
    // difference between the counts that makes the handler refuse the message.
    m_server->Send(TestRecord(31).U32(0).Var(3, 64, a, 4).Var(4, 64, b, 4));
    ASSERT_TRUE(RunUntil([] { return GcIsAuthConnected() != 0; }));
    EXPECT_TRUE(LogSaw(L"purchase reply with 3 and 4"));
    EXPECT_TRUE(LogSaw(L"Login server connection lost"));
}

TEST_F(QvAuth, DataFileTransferPastItsLimitDropsTheConnection) {
    StartWelcomed();
    Establish();
    std::vector<uint8_t> piece(4096, 0x5A);
    // Sixteen pieces of 4096 bytes make exactly 65536, and the seventeenth brings the transfer to
    // 69632. The empty piece that ends a transfer is not sent, so it is the size alone that drops
    // the connection.
    for (int i = 0; i < 17; ++i)
        m_server->Send(TestRecord(23).Var(4096, 4096, piece.data()));
    ASSERT_TRUE(RunUntil([] { return GcIsAuthConnected() != 0; }));
    EXPECT_TRUE(LogSaw(L"transfer larger than 65536"));
    EXPECT_FALSE(HasCode(GC_CODE_DATA_FILE));
}

TEST_F(QvAuth, KeepAliveEvery120Seconds) {
    StartWelcomed();
    ASSERT_TRUE(RunUntil([this] { return m_server->Has(0); }));   // sent when it became current
    TestLoginMsg first = m_server->Last(0);
    EXPECT_EQ(first.U32(4) & 1, 1u);
    m_server->ClearMessages();
    // Moves the fixture's clock one millisecond past the 120 seconds, so the test does not have to
    // wait for them.
    m_now += 120001;
    ASSERT_TRUE(RunUntil([this] { return m_server->Has(0); }));
    // The time elapsed covers one interval, so one message is due and no more.
    EXPECT_EQ(m_server->Count(0), 1u);
}

TEST_F(QvAuth, DataFileTransfer) {
    StartWelcomed();
    EXPECT_EQ(GcGetChatFilterLevel(), -1);
    // A file of 100 bytes in two pieces, compressed, with its CRC.
    std::vector<uint8_t> file(100);
    for (unsigned i = 0; i < file.size(); ++i)
        file[i] = (uint8_t)(i * 7);
    // The transfer begins with 8 bytes, the size and the CRC of the unpacked file, and the
    // compressed data follows. Both values are taken before packing, so the client can check what
    // it has unpacked.
    std::vector<uint8_t> packed(8 + file.size());
    unsigned packedBytes = 0;
    CmpCompress(packed.data() + 8, &packedBytes, file.data(), (unsigned)file.size(), nullptr, 0, 0);
    ASSERT_GT(packedBytes, 0u);
    uint32_t size = (uint32_t)file.size(), crc = Crc32(0, file.data(), size);
    memcpy(packed.data(), &size, 4);
    memcpy(packed.data() + 4, &crc, 4);
    packed.resize(8 + packedBytes);
    // The cut falls wherever half of the bytes end. The second piece takes the rest, so an odd
    // length loses nothing.
    unsigned half = (unsigned)packed.size() / 2;
    m_server->Send(TestRecord(23).Var(half, 4096, packed.data()));
    m_server->Send(TestRecord(23).Var((unsigned)packed.size() - half, 4096, packed.data() + half));
    // An empty piece marks the end of the transfer; until it arrives the client only collects.
    m_server->Send(TestRecord(23).Var(0, 4096, nullptr));
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_DATA_FILE); }));
    // Before the transfer the level was -1 for no file; now that a file has been taken it is 0.
    EXPECT_EQ(GcGetChatFilterLevel(), 0);
    // The checks up to here hold without an archive, so only those on the stored file are skipped.
    if (!m_archive.available())
        GTEST_SKIP() << "no data archive: the stored file is not checked";
    EXPECT_EQ(GcAuthGetFileCrc(), crc);
    HFile stored = FileOpenDefaultArchive(GC_AUTH_DATA_FILE_ID, FILE_OPEN_READ, nullptr);
    ASSERT_TRUE(stored);
    unsigned bytes = 0;
    const void* data = FileReadLock(stored, &bytes);
    ASSERT_TRUE(data);
    EXPECT_EQ(bytes, 100u);
    EXPECT_EQ(0, memcmp(data, file.data(), 100));
    // The locked data belongs to the open file, so it is released before the handle is closed.
    FileReadRelease(stored, data);
    HandleClose(stored);

    // A transfer of size 0 with the matching CRC deletes the file.
    uint32_t empty[2] = {0, Crc32(0, nullptr, 0)};
    // The code of the first transfer is still in the list and would end the next wait before the
    // deletion has happened.
    Posted().clear();
    m_server->Send(TestRecord(23).Var(8, 4096, empty));
    m_server->Send(TestRecord(23).Var(0, 4096, nullptr));
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_DATA_FILE); }));
    EXPECT_FALSE(ArchiveFileExists(nullptr, GC_AUTH_DATA_FILE_ID, 0));
}

TEST_F(QvAuth, RefusedKeyExchangeLeavesNoConnection) {
    // The refusal has to be set before Start, because the key exchange begins as soon as the
    // client connects.
    m_server->SetRefusal(9);
    Start();
    // The accepted connection shows that the network part worked, so the failure checked below is
    // that of the key exchange.
    ASSERT_TRUE(RunUntil([this] { return m_server->Accepted() >= 1; }));
    ASSERT_TRUE(RunUntil([] { return GcIsAuthConnected() != NET_PENDING; }));
    EXPECT_NE(GcIsAuthConnected(), 0);
    // Not even the hello may have been sent, since it must not go out before the exchange has
    // succeeded.
    EXPECT_FALSE(m_server->Has(1));
}

TEST_F(QvAuth, ServerNoticesArePosted) {
    StartWelcomed();
    const uint8_t id[16] = {0x1D};
    m_server->Send(TestRecord(11).U32(8).Blob(16, id).Text(20, L"One").Text(20, L"Two"));
    m_server->Send(TestRecord(12).U32(9).Text(20, L"Name").Text(256, L"Hi"));
    m_server->Send(TestRecord(13).U32(1).U32(2).Text(256, L"A").Text(256, L"B"));
    m_server->Send(TestRecord(16).U32(4).U32(0).Blob(16, id).Text(20, L"N1").Text(20, L"N2").Text(256, L"T"));
    const uint8_t id2[16] = {0x2D};
    m_server->Send(TestRecord(18).U32(5).U32(0).Blob(16, id2).Text(20, L"M1").Text(20, L"M2").Text(256, L"U"));
    m_server->SendWords({19, 0});
    m_server->Send(TestRecord(32).U32(1).U32(2).U32(3).U32(4).Text(20, L"Pal"));
    m_server->Send(TestRecord(33).U32(1).U32(2).U32(3).U32(4).Text(20, L"Pal"));
    // The notices are handled in the order sent, so once the last one has been posted the others
    // are there as well.
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_FRIEND_NOTICE_B); }));

    GcAuthNotice44 n44;
    ASSERT_EQ(CodesOf(GC_CODE_AUTH_NOTICE_44)[0].data.size(), sizeof(n44));
    memcpy(&n44, CodesOf(GC_CODE_AUTH_NOTICE_44)[0].data.data(), sizeof(n44));
    EXPECT_EQ(n44.id[0], 0x1D);
    EXPECT_STREQ(n44.name2, L"Two");
    EXPECT_EQ(n44.value, 8u);
    // The record is only as long as its text: 4 bytes of value, 20 characters of 2 bytes for the
    // name, then "Hi" and its terminator, 50 bytes in all.
    EXPECT_EQ(CodesOf(GC_CODE_AUTH_NOTICE_45)[0].data.size(), 44u + 3 * 2);   // value, name, "Hi"
    GcGameNotice n46;
    memcpy(&n46, CodesOf(GC_CODE_GAME_NOTICE)[0].data.data(), sizeof(n46));
    EXPECT_EQ(n46.value2, 2u);
    EXPECT_STREQ(n46.text2, L"B");
    // The first added code carries the id from message 18, so the entry from message 16 was stored
    // without one. Both entries are in the count of 2.
    EXPECT_EQ(0, memcmp(CodesOf(GC_CODE_ACCOUNT_INFO_ADDED)[0].data.data(), id2, 16));
    EXPECT_EQ(CodesOf(GC_CODE_ACCOUNT_INFO_COUNT)[0].Word(), 2u);
    GcAccountInfo info;
    ASSERT_TRUE(GcGetAccountInfoList(id, &info));
    EXPECT_EQ(info.value, 4u);
    EXPECT_STREQ(info.text, L"T");
    GcFriendNotice friendNotice;
    memcpy(&friendNotice, CodesOf(GC_CODE_FRIEND_NOTICE_A)[0].data.data(), sizeof(friendNotice));
    EXPECT_STREQ(friendNotice.name, L"Pal");
    EXPECT_EQ(friendNotice.values[0], 1u);      // fields 1, 3, 4, 2
    EXPECT_EQ(friendNotice.values[1], 3u);
    EXPECT_EQ(friendNotice.values[3], 2u);
}

TEST_F(QvAuth, LanguageGoesOutOnceWhenItChanges) {
    StartWelcomed();
    GcSetLanguage(3);
    GcSetLanguage(3);
    GcSetLanguage(11);
    ASSERT_TRUE(RunUntil([this] { return m_server->Has(22); }));
    EXPECT_EQ(m_server->Last(22).U32(4), 3u);
    // The repeated 3 brings no second message, and the 11 is not sent either: the one message 22
    // carries 3.
    EXPECT_EQ(m_server->Count(22), 1u);
}

// ---- Records of the data archive --------------------------------------------------

class QvAuthRecords : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so the tests can rely on having an
    // archive. The reset makes the service forget what it holds in memory, so its next read comes
    // from the archive.
    void SetUp() override {
        if (!m_archive.available())
            GTEST_SKIP() << "no data archive can be made here";
        GcAuthResetForTests();
    }
    void TearDown() override { GcAuthResetForTests(); }
    // Stores a record as the service would find it from an earlier run. The stream number selects
    // the record, and closing the file completes the write before the service reads it.
    void Write(unsigned stream, const void* data, unsigned bytes) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdStreamToPath(GC_AUTH_ARCHIVE_FILE_ID, stream, path);
        HFile file = FileOpen(path, FILE_OPEN_WRITE, nullptr);
        ASSERT_TRUE(file);
        FileWrite(file, data, bytes);
        HandleClose(file);
    }
    TestDefaultArchive m_archive;
};

TEST_F(QvAuthRecords, CachedAddressExpiresAfter43200Seconds) {
    NetAddr addr;
    ASSERT_TRUE(NetAddrParse(&addr, L"10.0.0.7", 6112));
    struct Case {
        uint32_t age;
        bool kept;
    // Just inside keeps a margin: the clock may pass a second between the
    // write and the read, which only ages the record.
    } cases[] = {{100, true}, {43190, true}, {43200, false}, {90000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        // Without the reset the address read for the previous case could be returned again.
        GcAuthResetForTests();
        uint8_t record[28];
        // The record holds the 24 bytes of the address and then the time of writing in seconds.
        // Setting that time back by the age makes the record old without waiting.
        memcpy(record, &addr, 24);
        uint32_t written = (uint32_t)TimeGetSeconds() - c.age;
        memcpy(record + 24, &written, 4);
        Write(GC_AUTH_STREAM_ADDRESS, record, sizeof(record));
        NetAddr cached;
        GcAuthGetCachedAddress(&cached);
        NetAddr zero = {};
        // At 43190 seconds the address is still returned; from 43200 on (12 hours) the caller gets
        // one that is all zeros.
        EXPECT_EQ(0, memcmp(&cached, c.kept ? &addr : &zero, sizeof(cached)));
    }
}

TEST_F(QvAuthRecords, MachineIdOfAnotherComputer) {
    wchar_t computer[256] = {};
    OsGetComputerName(256, computer);
    uint32_t hash = StrHashI(computer, 256);
    // With the right hash the id is kept. With the hash of another computer it is replaced at use
    // counts 1 and 2 but kept at 3.
    struct Case {
        uint32_t useCount;
        uint32_t hash;
        bool kept;
    } cases[] = {{1, hash, true}, {1, hash + 1, false}, {2, hash + 1, false}, {3, hash + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useCount);
        GcAuthResetForTests();
        // 16 bytes of id, the use count and the hash of the computer name. The repeated 0xAB lets
        // the check below tell the stored id from a new one.
        uint8_t record[24];
        memset(record, 0xAB, 16);
        memcpy(record + 16, &c.useCount, 4);
        memcpy(record + 20, &c.hash, 4);
        Write(GC_AUTH_STREAM_MACHINE_ID, record, sizeof(record));
        uint8_t id[16];
        GcMachineIdGet(id);
        EXPECT_EQ(c.kept, id[0] == 0xAB && id[15] == 0xAB);
        if (!c.kept) {
            // The new id is stored with one more use under this computer.
            GcAuthResetForTests();
            uint8_t again[16];
            GcMachineIdGet(again);
            // The reset emptied the memory, so getting the same id again proves that it was
            // written to the archive.
            EXPECT_EQ(0, memcmp(id, again, 16));
        }
    }
}

}  // namespace
