// The client API's login road end to end (stand-in portal library, test
// login server), its failures, and the character, district, friend and
// game-server requests after a login.
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gctrans.h"
#include "net/msg/msgchannel.h"
#include "loginfixture.h"
#include "support/tcppeer.h"
#include "support/testfuzz.h"
#include "support/testmsgfuzz.h"

namespace {

const uint32_t kFlagsA[2] = {0x11, 0x22};
const uint32_t kFlagsB[2] = {0x33, 0x44};
// All sixteen bytes are given, so the comparison with the result's accountKey covers the whole
// field.
const uint8_t kKey[16] = {0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// The bytes not listed are zero, so the 16-byte comparisons below are well defined. Message 17
// carries this id too, and it is the id of the first character row.
const uint8_t kAriaId[16] = {0xA1, 0xA2, 0xA3};
const uint8_t kBrannocId[16] = {0xB1, 0xB2};
// Two pairs in 8 bytes: after the login, looking up feature 5 gives 9 and feature 2 gives 4.
const uint16_t kFeatures[4] = {5, 9, 2, 4};      // {id, value} pairs
const uint8_t k34[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Steps shared by the login tests, whose order matters. The portal library has to be installed
// before the client starts, because the start initializes it, and the server's rule for message 56
// has to be in place before PortalRoad delivers the game token, which makes the client send that
// message. LoggedIn runs the whole sequence for tests that begin after a login.
class QvApi : public QvLoginFixture {
protected:
    // The server's answer to the login message: account data, two
    // characters, preference block, login kind, message 34 and the result.
    void ScriptLogin(uint32_t error = 0) {
        // The rule runs later, when message 56 arrives and ScriptLogin has long returned, so error
        // is captured by value. Each reply repeats the transaction id found at offset 4 of the
        // request; that is how the client matches the replies to its pending login.
        m_server->On(56, [error](TestLoginServer& s, const TestLoginMsg& m) {
            uint32_t t = m.U32(4);
            // After the transaction id come the home territory 21, value17 (99), both flag pairs,
            // the account key, the id of a character, the account type 1, the feature pairs,
            // byte17 (7) and the paid renames (2). LoginEndToEndStoresTheAccountData checks them
            // one by one.
            s.Send(TestRecord(17).U32(t).U32(21).U32(99).Blob(8, kFlagsA).Blob(8, kFlagsB).Blob(16, kKey)
                       .Blob(16, kAriaId).U32(1).Var(sizeof(kFeatures), GC_FEATURE_LIST_BYTES, kFeatures)
                       .U32(7).U32(2));
            // Aria goes out before Brannoc on purpose: a login that names no character takes the
            // first row, and the index lookups count in this order. The 5 is the row's value and
            // "abc" its three summary bytes.
            s.Send(TestRecord(7).U32(t).Blob(16, kAriaId).U32(5).Text(20, L"Aria").Var(3, 64, "abc"));
            s.Send(TestRecord(7).U32(t).Blob(16, kBrannocId).U32(6).Text(20, L"Brannoc").Var(0, 64, nullptr));
            s.Send(TestRecord(22).U32(t).Var(4, GC_AUTH_DATA_BYTES, "pref"));
            s.Send(TestRecord(20).U32(t).U32(2));
            s.Send(TestRecord(34).U32(t).Blob(12, k34));
            // The result goes last because it ends the login; what the client is to store must
            // have arrived by then. The 3 and 4 come back as value27, and an error other than 0
            // fails the login in spite of the account data before it.
            s.Send(TestRecord(27).U32(t).U32(3).U32(4).U32(error));
        });
    }

    // GcLogin with a name and password, then the portal's notifications up
    // to the game token, which starts the login transaction.
    void PortalRoad(bool onThread = false) {
        GcLogin(L"player@example.com", L"secret", nullptr, nullptr);
        std::wstring calls = TakeCalls();
        EXPECT_NE(calls.find(L"PortalLogin(player@example.com,***,"), std::wstring::npos) << calls;
        ASSERT_TRUE(Notify(PORTAL_NOTIFY_LOGIN, 0, 0, onThread));
        // Each notification waits for the client's call that it answers. The login notification
        // leads to the listing of game accounts, and the listing leads to the token request; sent
        // earlier, a notification would answer a question not yet asked.
        ASSERT_TRUE(RunUntil([this] { return TakeCalls().find(L"PortalListGameAccounts(qv1)") != std::wstring::npos; }));
        // The last number is how many game accounts were found. With exactly one the client goes
        // on by itself; 0 ends the login with error 244 and 2 with error 245, as PortalFailures
        // shows.
        ASSERT_TRUE(Notify(PORTAL_NOTIFY_GAME_ACCOUNTS, 0, 1, onThread));
        ASSERT_TRUE(RunUntil([this] {
            return TakeCalls().find(L"PortalRequestGameToken(qv1,GameAccountOne)") != std::wstring::npos;
        }));
        // 0x40 is the first byte of the token: message 56 then carries bytes that run from 0x40 to
        // 0x4F at offset 24.
        ASSERT_TRUE(Notify(PORTAL_NOTIFY_GAME_TOKEN, 0, 0x40, onThread));
    }

    // The one code-14 record (waits for it).
    GcLoginResult LoginResult() {
        // Starts zeroed and stays so if no record came or its size differs, so callers do not read
        // stray memory. The size check also keeps the copy within the posted bytes.
        GcLoginResult result = {};
        EXPECT_TRUE(RunUntil([this] { return HasCode(GC_CODE_LOGIN); }));
        std::vector<PostedCode> codes = CodesOf(GC_CODE_LOGIN);
        // Exactly one record is allowed per login. A test that logs in more than once therefore
        // has to clear Posted() in between, or this check counts the earlier result as well.
        EXPECT_EQ(codes.size(), 1u);
        if (!codes.empty() && codes[0].data.size() == sizeof(result))
            memcpy(&result, codes[0].data.data(), sizeof(result));
        return result;
    }

    void LoggedIn() {
        InstallPortal();
        ScriptLogin();
        StartWelcomed();
        PortalRoad();
        ASSERT_EQ(LoginResult().error, 0u);
        // The state code comes after the login result, so it is awaited too; otherwise it could
        // turn up after the clear below and satisfy a later wait for a state change.
        ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CONN_STATE); }));
        ASSERT_TRUE(GcIsLoggedIn());
        // From here on HasCode and CodesOf see only what the requests of the test itself bring
        // about.
        Posted().clear();
    }
};

TEST_F(QvApi, LoginEndToEndStoresTheAccountData) {
    InstallPortal();
    ScriptLogin();
    StartWelcomed();
    PortalRoad();
    GcLoginResult r = LoginResult();
    EXPECT_EQ(r.error, 0u);
    EXPECT_STREQ(r.accountName, L"player@example.com");
    EXPECT_STREQ(r.charName, L"Aria");                 // none asked for: the first of the table
    EXPECT_EQ(r.homeTerritory, 21u);
    EXPECT_EQ(r.loginKind, 2u);
    EXPECT_EQ(r.value17, 99u);
    EXPECT_EQ(r.accountType, 1u);
    EXPECT_EQ(0, memcmp(r.accountKey, kKey, 16));
    EXPECT_EQ(0, memcmp(r.charId, kAriaId, 16));
    EXPECT_EQ(r.flagsA[1], 0x22u);
    EXPECT_EQ(r.flagsB[0], 0x33u);
    EXPECT_EQ(r.byte17, 7u);
    EXPECT_EQ(r.paidRenames, 2u);
    EXPECT_EQ(r.value27[0], 3u);
    EXPECT_EQ(r.value27[1], 4u);
    EXPECT_EQ(r.have34, 1u);
    EXPECT_EQ(0, memcmp(r.data34, k34, 12));

    // Code 43 follows code 14 with the logged-in state.
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CONN_STATE); }));
    // The positions in Posted() give the order of arrival, so comparing the two indexes shows that
    // the result came before the state.
    size_t login = 0, state = 0;
    for (size_t i = 0; i < Posted().size(); ++i) {
        if (Posted()[i].code == GC_CODE_LOGIN)
            login = i;
        if (Posted()[i].code == GC_CODE_CONN_STATE)
            state = i;
    }
    EXPECT_GT(state, login);
    EXPECT_EQ(CodesOf(GC_CODE_CONN_STATE)[0].Word(), 1u);
    EXPECT_EQ(CodesOf(GC_CODE_LOGIN_KIND)[0].Word(), 2u);

    // What the login server was sent: the portal user id, the token, no
    // character name; then friend status 1 for a login without a character.
    TestLoginMsg sent = m_server->Last(56);
    // The id and the transaction id take offsets 0 to 7. The user id has the 16 bytes from 8, the
    // token the 16 bytes from 24, and the character name begins at 40.
    const uint8_t userId[4] = {0x75, 0x73, 0x65, 0x72};
    EXPECT_EQ(0, memcmp(sent.At(8), userId, 4));
    EXPECT_EQ(sent.At(24)[0], 0x40);
    EXPECT_EQ(sent.At(24)[15], 0x4F);
    EXPECT_EQ(sent.Text(40), L"");
    ASSERT_TRUE(RunUntil([this] { return m_server->Has(14); }));
    EXPECT_EQ(m_server->Last(14).U32(4), 1u);

    // Neither the password nor the token reaches the log.
    EXPECT_FALSE(LogSaw(L"secret"));

    // The cached account data.
    EXPECT_TRUE(GcIsLoggedIn());
    wchar_t name[64];
    GcGetAccountName(name, 64);
    EXPECT_STREQ(name, L"player@example.com");
    // No game server has been requested yet, so the current territory still equals the home
    // territory from message 17.
    EXPECT_EQ(GcGetTerritory(), 21u);
    EXPECT_EQ(GcGetHomeTerritory(), 21u);
    EXPECT_EQ(GcGetAccountType(), 1u);
    EXPECT_EQ(GcGetRenamesUsed(), 2u);
    // The two words read as one 64-bit number with word 0 in the low half: 0x22 shifted up by 32
    // bits plus 0x11 gives 0x2200000011. The second pair gives 0x4400000033 in the same way.
    EXPECT_EQ(GcGetAccountFlags(0), 0x2200000011ull);
    EXPECT_EQ(GcGetAccountFlagsEx(0), 0x4400000033ull);
    EXPECT_EQ(GcGetAccountFeature(5), 9u);
    EXPECT_EQ(GcGetAccountFeature(2), 4u);
    EXPECT_EQ(GcGetAuthDataError(), 0);
    GcCharSummary entry;
    ASSERT_TRUE(GcGetCharSummaryAt(1, &entry));
    EXPECT_STREQ(entry.name, L"Brannoc");
    EXPECT_EQ(entry.value, 6u);
    // A null name needs no lookup by the caller: it gives Aria, the character this login settled
    // on.
    GcGetCharSummary(nullptr, &entry);
    EXPECT_STREQ(entry.name, L"Aria");
    EXPECT_EQ(entry.summaryBytes, 3u);
    // The table has two rows, so index 2 is past its end. The call must also clear the entry,
    // which still holds Aria from the lookup before; a caller that ignores the return value then
    // sees an empty name.
    EXPECT_FALSE(GcGetCharSummaryAt(2, &entry));
    EXPECT_EQ(entry.name[0], 0);

    // Logging out forgets the account.
    Posted().clear();
    // The cached account is gone as soon as the call returns, so the next three checks do not
    // wait. The state code and the logout message 13 come through the event loop and have to be
    // waited for.
    GcDisconnect();
    EXPECT_FALSE(GcIsLoggedIn());
    EXPECT_FALSE(GcGetCharSummaryAt(0, &entry));
    EXPECT_EQ(GcGetAccountFlags(0), 0u);
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CONN_STATE); }));
    EXPECT_EQ(CodesOf(GC_CODE_CONN_STATE)[0].Word(), 0u);
    ASSERT_TRUE(RunUntil([this] { return m_server->Has(13); }));
}

TEST_F(QvApi, PortalNotificationsFromAnotherThreadAreHandedOver) {
    InstallPortal();
    ScriptLogin();
    StartWelcomed();
    // Same road, but each notification is raised on a second thread. LoginResult still insists on
    // exactly one record, so a notification handled twice would show up here.
    PortalRoad(true);
    EXPECT_EQ(LoginResult().error, 0u);
}

TEST_F(QvApi, LoginWithoutTheLibraryFailsWith248) {
    // InstallPortal is left out, so the start finds no library and logs it. The later GcLogin must
    // still post a result, or the caller would wait for an answer that does not come.
    Start();
    EXPECT_TRUE(LogSaw(L"Portal initialize failed = 0"));
    GcLogin(L"player@example.com", L"secret", nullptr, nullptr);
    EXPECT_EQ(LoginResult().error, 248u);
    EXPECT_EQ(GcTransactionCount(), 0u);
    // The account was not logged in before, so the failure is no change of state and code 43 stays
    // away.
    EXPECT_FALSE(HasCode(GC_CODE_CONN_STATE));
}

TEST_F(QvApi, PortalFailures) {
    // code, status and value are handed to Notify as they are. error is what the login result must
    // carry, and log is null where no log line is expected.
    struct Case {
        unsigned code, status, value;
        // The portal's status is not simply passed on. Status 42 becomes 242 in the login
        // notification but stays 42 in the login step, while 17 stays 17. For the account list,
        // status 0 with no accounts gives 244, a failed status gives 249, and two accounts give
        // 245. Notifications 7 and 3, which the client does not handle, give 243.
        unsigned error;
        const wchar_t* log;
    } cases[] = {
        {PORTAL_NOTIFY_LOGIN, 42, 0, 242, nullptr},
        {PORTAL_NOTIFY_LOGIN, 17, 0, 17, nullptr},
        {PORTAL_NOTIFY_LOGIN_STEP, 42, 0, 42, nullptr},
        {PORTAL_NOTIFY_GAME_TOKEN, 5, 0, 5, L"Portal login failure"},
        {PORTAL_NOTIFY_GAME_ACCOUNTS, 0, 0, 244, L"No Qv1 account associated with this portal account"},
        {PORTAL_NOTIFY_GAME_ACCOUNTS, 3, 0, 249, L"No Qv1 account associated"},
        {PORTAL_NOTIFY_GAME_ACCOUNTS, 0, 2, 245,
         L"Too many Qv1 accounts associated with this portal account (n=2)"},
        {7, 0, 0, 243, L"Unknown PortalNotify code = PORTAL_NOTIFY_AUTH_ASSOCIATE_DEVICE"},
        {3, 0, 0, 243, L"Unknown PortalNotify code = PORTAL_NOTIFY_UNKNOWN_CODE"},
    };
    InstallPortal();
    StartWelcomed();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << "/" << c.status);
        // Each case is a complete login with its own result, and LoginResult accepts only one
        // record.
        Posted().clear();
        GcLogin(L"player@example.com", L"secret", L"Aria", nullptr);
        ASSERT_TRUE(Notify(c.code, c.status, c.value));
        GcLoginResult r = LoginResult();
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.portalStatus, c.status);
        EXPECT_EQ(r.portalValues[2], 3u);
        if (c.log) {
            EXPECT_TRUE(LogSaw(c.log));
        }
        // Although no game account was found, the result still names the portal account that was
        // tried.
        if (c.error == 244) {
            EXPECT_STREQ(r.accountName, L"player@example.com");
        }
    }
    // The login transaction starts with a good game token, and none of the cases delivers one, so
    // nothing may be left pending.
    EXPECT_EQ(GcTransactionCount(), 0u);
    // Notification 6 is ignored; 1 reports a further login step.
    Posted().clear();
    // Notification 6 goes first so that the step after it serves as a marker: once code
    // GC_CODE_PORTAL_STEP has arrived, anything posted for 6 would be there too. A step with
    // status 0 only reports its value, while the step with status 42 above ended the login.
    ASSERT_TRUE(Notify(6, 0, 0));
    ASSERT_TRUE(Notify(PORTAL_NOTIFY_LOGIN_STEP, 0, 1234));
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_PORTAL_STEP); }));
    ASSERT_EQ(CodesOf(GC_CODE_PORTAL_STEP).size(), 1u);
    EXPECT_EQ(CodesOf(GC_CODE_PORTAL_STEP)[0].Word(), 1234u);
    EXPECT_FALSE(HasCode(GC_CODE_LOGIN));
}

TEST_F(QvApi, ChosenGameAccountContinuesAfterSeveral) {
    InstallPortal();
    ScriptLogin();
    StartWelcomed();
    GcLogin(L"player@example.com", L"secret", nullptr, nullptr);
    ASSERT_TRUE(Notify(PORTAL_NOTIFY_LOGIN, 0, 0));
    // With two accounts the client cannot choose by itself: the login ends with 245, and the
    // caller has to name one.
    ASSERT_TRUE(Notify(PORTAL_NOTIFY_GAME_ACCOUNTS, 0, 2));
    EXPECT_EQ(LoginResult().error, 245u);
    TakeCalls();
    // The 245 record has to go, because the final LoginResult expects a single record.
    Posted().clear();
    // Naming the account requests its token within the call itself, so the check follows without
    // running the event loop.
    GcSetAccountName(L"GameAccountTwo");
    EXPECT_NE(TakeCalls().find(L"PortalRequestGameToken(qv1,GameAccountTwo)"), std::wstring::npos);
    // Logging in again without a password asks for a token of that account.
    GcLogin(nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(TakeCalls().find(L"PortalRequestGameToken(qv1,GameAccountTwo)"), std::wstring::npos);
    ASSERT_TRUE(Notify(PORTAL_NOTIFY_GAME_TOKEN, 0, 1));
    EXPECT_EQ(LoginResult().error, 0u);
}

TEST_F(QvApi, ServerErrorEndsTheLogin) {
    InstallPortal();
    // The account data and characters arrive as in a good login and only the last message carries
    // error 12. The error must reach the caller unchanged, and the data received before it must
    // not count as a login.
    ScriptLogin(12);
    StartWelcomed();
    PortalRoad();
    EXPECT_EQ(LoginResult().error, 12u);
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CONN_STATE); }));
    EXPECT_EQ(CodesOf(GC_CODE_CONN_STATE)[0].Word(), 0u);
    EXPECT_FALSE(GcIsLoggedIn());
}

TEST_F(QvApi, ConnectionLostMidLogin) {
    InstallPortal();
    // The server closes instead of answering, so the login transaction is still open when the
    // connection ends and has to be ended by the loss.
    m_server->On(56, [](TestLoginServer& s, const TestLoginMsg&) { s.CloseConnection(); });
    StartWelcomed();
    PortalRoad();
    unsigned error = LoginResult().error;
    // Either error is accepted, since the test does not fix which of the two the loss is reported
    // as.
    EXPECT_TRUE(error == GC_ERROR_CONN_CHANGED || error == GC_ERROR_NO_CONNECTION) << error;
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CONN_STATE); }));
    EXPECT_EQ(CodesOf(GC_CODE_CONN_STATE)[0].Word(), 0u);
}

// The login server's connection ends at awkward points of its replies to
// the login: the login fails with the connection's loss, and nothing of the
// ended connection is touched afterwards (the run's heap checks would see it).
class QvApiLoss : public QvApi {
protected:
    // The rule takes the place of ScriptLogin and must end the connection without sending result
    // message 27. Wherever the cut falls, the outcome has to be the same: one failed login, state
    // 0 and no login left.
    void LoseTheConnection(TestLoginServer::Rule rule) {
        InstallPortal();
        m_server->On(56, rule);
        StartWelcomed();
        PortalRoad();
        unsigned error = LoginResult().error;
        EXPECT_TRUE(error == GC_ERROR_CONN_CHANGED || error == GC_ERROR_NO_CONNECTION) << error;
        ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CONN_STATE); }));
        EXPECT_EQ(CodesOf(GC_CODE_CONN_STATE)[0].Word(), 0u);
        EXPECT_FALSE(GcIsLoggedIn());
    }
    // The same account message as in ScriptLogin. It is static so that the rules, which are
    // lambdas without this, can call it.
    static TestRecord Account(uint32_t t) {
        return TestRecord(17).U32(t).U32(21).U32(99).Blob(8, kFlagsA).Blob(8, kFlagsB).Blob(16, kKey)
            .Blob(16, kAriaId).U32(1).Var(sizeof(kFeatures), GC_FEATURE_LIST_BYTES, kFeatures).U32(7).U32(2);
    }
    static TestRecord Character(uint32_t t) {
        return TestRecord(7).U32(t).Blob(16, kAriaId).U32(5).Text(20, L"Aria").Var(3, 64, "abc");
    }
};

TEST_F(QvApiLoss, CloseBetweenTwoMessagesOfOneRead) {
    LoseTheConnection([](TestLoginServer& s, const TestLoginMsg& m) {
        s.Send(Account(m.U32(4)));
        // Both messages are complete and may be delivered together with the close. Without message
        // 27 the login is still open after them, so the end of the connection has to fail it.
        s.Send(Character(m.U32(4)));
        s.CloseConnection();
    });
}

TEST_F(QvApiLoss, CloseInTheMiddleOfAMessage) {
    LoseTheConnection([](TestLoginServer& s, const TestLoginMsg& m) {
        s.Send(Account(m.U32(4)));
        // 11 bytes are 2 for the message id, 4 for the transaction id and 5 of the 16 bytes of the
        // character id. The client is left holding a partial message when the connection ends.
        s.SendCutAndClose(Character(m.U32(4)), 11);     // id, transId, part of the id field
    });
}

TEST_F(QvApiLoss, CloseRightAfterAMessageThatDropsTheConnection) {
    const uint32_t words[2] = {1, 2};
    LoseTheConnection([words](TestLoginServer& s, const TestLoginMsg& m) {
        s.Send(Account(m.U32(4)));
        // A purchase reply whose two counts differ: its handler refuses it.
        s.Send(TestRecord(31).U32(m.U32(4)).Var(1, 64, words, 4).Var(2, 64, words, 4));
        // These bytes follow the refused message on the same connection, so they may already have
        // been read when it is dropped. They must not be handled any more.
        s.Send(Character(m.U32(4)));
        s.CloseConnection();
    });
    EXPECT_TRUE(LogSaw(L"Login server purchase reply with 1 and 2 entries"));
}

TEST_F(QvApi, RefusedConnectionEndsTheLogin) {
    InstallPortal();
    // The address has to be set before Start so that the client's connection goes to a port that
    // refuses it. Start is used instead of StartWelcomed because no welcome can come.
    GcSetAuthServer((L"127.0.0.1:" + std::to_wstring(TestRefusedPort())).c_str());
    Start();
    // The portal's part does not need the login server and runs to its end; only the login
    // transaction that follows meets the missing connection.
    PortalRoad();
    unsigned error = LoginResult().error;
    EXPECT_TRUE(error == GC_ERROR_NO_CONNECTION || error == GC_ERROR_NO_ADDRESS) << error;
    EXPECT_EQ(m_server->Accepted(), 0u);
}

// ---- Requests after the login -------------------------------------------------------

TEST_F(QvApi, CharacterDistrictFriendAndGameServerRequests) {
    LoggedIn();
    // Message 3 is the plain result: the transaction id and an error, here 0.
    m_server->On(7, [](TestLoginServer& s, const TestLoginMsg& m) { s.SendWords({3, m.U32(4), 0}); });
    m_server->On(11, [](TestLoginServer& s, const TestLoginMsg& m) {
        // index 11 only adds to the total; the record has room for 11 pairs
        std::vector<uint32_t> words = {26, m.U32(4), 2, 0, 5, 11, 7};
        // The message has a fixed length: 3 words for id, transaction and number of pairs, then 11
        // pairs of 2 words, 25 in all. Only the two pairs announced, {0, 5} and {11, 7}, count;
        // the rest is filled with zeros.
        words.resize(3 + 22, 0);
        s.SendWords(words);
    });
    m_server->On(26, [](TestLoginServer& s, const TestLoginMsg& m) {
        // The name has to come before the result, because the result ends the transaction. The
        // friend record below then carries "Renamed" from this reply and not the "Friend" that was
        // asked for.
        s.Send(TestRecord(4).U32(m.U32(4)).Text(2048, L"Renamed"));
        s.SendWords({3, m.U32(4), 0});
    });
    m_server->On(37, [](TestLoginServer& s, const TestLoginMsg& m) {
        // After the transaction id come two values, an address of six words (24 bytes) and a last
        // value, which the checks below find as a, b, address and value.
        s.SendWords({9, m.U32(4), 40, 41, 0x0100007F, 0, 0, 0, 0, 0, 42});
    });

    GcCharacterRequest0C(L"Brannoc");
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CHAR_REQUEST); }));
    GcCharRequestResult request;
    memcpy(&request, CodesOf(GC_CODE_CHAR_REQUEST)[0].data.data(), sizeof(request));
    EXPECT_EQ(request.error, 0u);
    EXPECT_STREQ(request.name, L"Brannoc");
    GcCharSummary entry;
    GcGetCharSummary(L"Brannoc", &entry);
    // The reply held nothing but error 0, so the 3600 is set by the client in its cached row once
    // the request has succeeded.
    EXPECT_EQ(entry.status, 3600u);

    GcChangeDistrict(1, 2, 3);
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_DISTRICT); }));
    TestLoginMsg district = m_server->Last(11);
    EXPECT_EQ(district.U32(8), 1u);
    // The second and third arguments change places on the wire: the call with 1, 2, 3 sends 1, 3,
    // 2.
    EXPECT_EQ(district.U32(12), 3u);
    EXPECT_EQ(district.U32(16), 2u);
    GcDistrictResult counts;
    memcpy(&counts, CodesOf(GC_CODE_DISTRICT)[0].data.data(), sizeof(counts));
    // The total is 5 + 7 = 12. Index 11 is past the 11 separate counts, so its 7 shows up in the
    // total alone.
    EXPECT_EQ(counts.total, 12u);
    EXPECT_EQ(counts.counts[0], 5u);
    for (unsigned i = 1; i < 11; ++i)
        EXPECT_EQ(counts.counts[i], 0u);

    GcFriendAdd(L"Aria", L"Friend", 3);
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_FRIEND); }));
    GcFriendResult added;
    memcpy(&added, CodesOf(GC_CODE_FRIEND)[0].data.data(), sizeof(added));
    EXPECT_EQ(added.error, 0u);
    EXPECT_EQ(added.value, 3u);
    EXPECT_STREQ(added.charName, L"Aria");
    EXPECT_STREQ(added.friendName, L"Renamed");

    // Territory -3: the current territory goes out (message 37 for a = 2).
    Posted().clear();
    const uint8_t second[16] = {0x5E};
    GcRequestGameServer(2, 8, 9, GC_TERRITORY_CURRENT, L"Aria", kAriaId, second, 0);
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_GAME_SERVER); }));
    TestLoginMsg sent = m_server->Last(37);
    // The server sees 21, the territory stored at login, and not the special value that was passed
    // in.
    EXPECT_EQ(sent.U32(20), 21u);
    EXPECT_EQ(sent.At(24)[0], 0x5E);
    GcGameServerResult server;
    memcpy(&server, CodesOf(GC_CODE_GAME_SERVER)[0].data.data(), sizeof(server));
    EXPECT_EQ(server.error, 0u);
    EXPECT_EQ(server.a, 40u);
    EXPECT_EQ(server.b, 41u);
    // The reply has no such value; the 9 is the third argument of the request, carried over into
    // the result.
    EXPECT_EQ(server.c, 9u);
    EXPECT_EQ(server.territory, 21u);
    EXPECT_EQ(server.value, 42u);
    EXPECT_EQ(server.address[0], 0x0100007Fu);
    EXPECT_EQ(GcGetTerritory(), 21u);
    // A request that names a character makes it the current one, which posts the state anew;
    // Posted() was cleared before the request, so this is not an earlier code.
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CONN_STATE); }));
}

TEST_F(QvApi, SelectAndRenameCharacters) {
    LoggedIn();
    m_server->On(10, [](TestLoginServer& s, const TestLoginMsg& m) {
        uint32_t t = m.U32(4), flags[2] = {};
        // Here only the character id matters. Flags, types and features are zero or empty, which
        // is enough for the client to take the message as part of the selection.
        s.Send(TestRecord(17).U32(t).U32(0).U32(0).Blob(8, flags).Blob(8, flags).Blob(16, kKey)
                   .Blob(16, kBrannocId).U32(0).Var(0, GC_FEATURE_LIST_BYTES, nullptr).U32(0).U32(0));
        s.SendWords({8, t, 66, 0x0200007F, 0, 0, 0, 0, 0, 0});
    });
    m_server->On(42, [](TestLoginServer& s, const TestLoginMsg& m) { s.SendWords({3, m.U32(4), 0}); });

    GcCharacterRequest11(L"Brannoc");
    // The wait is for the state, and the selection record is then required at once, so it must
    // have been posted by the time the state arrives.
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CONN_STATE); }));
    GcCharSelectResult selected;
    ASSERT_EQ(CodesOf(GC_CODE_CHAR_SELECT).size(), 1u);
    memcpy(&selected, CodesOf(GC_CODE_CHAR_SELECT)[0].data.data(), sizeof(selected));
    EXPECT_EQ(selected.error, 0u);
    EXPECT_STREQ(selected.name, L"Brannoc");
    EXPECT_EQ(0, memcmp(selected.charId, kBrannocId, 16));
    EXPECT_EQ(selected.address[0], 0x0200007Fu);
    EXPECT_EQ(selected.value, 66u);
    // Selection clears the current character name: not logged in until a
    // game server is asked for with a name.
    EXPECT_EQ(CodesOf(GC_CODE_CONN_STATE)[0].Word(), 0u);
    EXPECT_FALSE(GcIsLoggedIn());

    GcRenameCharacter(L"Brannoc", L"Brannock");
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CHAR_RENAME); }));
    GcCharRenameResult renamed;
    memcpy(&renamed, CodesOf(GC_CODE_CHAR_RENAME)[0].data.data(), sizeof(renamed));
    EXPECT_EQ(renamed.error, 0u);
    EXPECT_STREQ(renamed.newName, L"Brannock");
    GcCharSummary entry;
    // The row moves to the new name and keeps its id, while its value, 6 at login, now reads 0.
    // The old name must find nothing and give a cleared entry.
    GcGetCharSummary(L"Brannock", &entry);
    EXPECT_EQ(0, memcmp(entry.id, kBrannocId, 16));
    EXPECT_EQ(entry.value, 0u);
    GcGetCharSummary(L"Brannoc", &entry);
    EXPECT_EQ(entry.name[0], 0);
}

TEST_F(QvApi, CachedValues) {
    // These values need neither a connection nor a login, so the client is not started.
    // GcApiGetLanguage does not follow GcSetLanguage: it must return the same before and after.
    unsigned language = GcApiGetLanguage();
    GcSetLanguage(11);
    EXPECT_EQ(GcApiGetLanguage(), language);

    GcApiLatencyClear();
    GcApiLatencyAdd(300);
    GcApiLatencyAdd(0);
    GcApiLatencyAdd(100);
    GcApiLatencyAdd(6000);          // above 5000 ms: not recorded
    unsigned current = 0, average = 0;
    GcGetLatency(&current, &average);
    EXPECT_EQ(current, 100u);
    // The 300 from before the 0 no longer counts. A plain average of 300 and 100 would be 200, and
    // about 133 with the 0 included; 100 is what remains when the 0 starts the samples afresh.
    EXPECT_EQ(average, 100u);
    GcApiLatencyClear();
    GcGetLatency(&current, &average);
    EXPECT_EQ(current, 0u);
    EXPECT_EQ(average, 0u);

    GcSetTerritoryValue(8);
    // This value stands for the current territory and is no territory itself, so setting it must
    // leave the 8 in place.
    GcSetTerritoryValue(GC_TERRITORY_CURRENT);
    EXPECT_EQ(GcGetTerritory(), 8u);
    float load = 0;
    GcSetServerTimeScale(0.75f);
    GcGetServerLoad(&load);
    // 0.75 is exact in binary, so the comparison with == holds.
    EXPECT_EQ(load, 0.75f);
}

// What the login server sends never reaches an assertion, a crash or heap
// damage: every message id that the client's login channel registers, with
// the boundary and seeded bodies of support/testmsgfuzz.h, raw through the
// test login server's cipher into a client that has logged in.  The
// assertion hook records; a friend notice (32) with a value of its own
// marks that everything before it was handled.  A body past a declared
// maximum drops the connection, as the message layer says.
class QvApiFuzz : public QvApi {
protected:
    // The mark's friend notice {value, 16-bit, byte, byte, name}.
    bool SendAndMark(const std::vector<uint8_t>& wire) {
        // The count makes each mark new, from 0xA5000001 on, so the notice of an earlier call
        // cannot be taken for this one.
        const uint32_t mark = 0xA5000000u | ++m_mark;
        std::vector<uint8_t> all = wire;
        // Written byte by byte in wire form: the 2-byte message id, the mark with its lowest byte
        // first, 2 + 1 + 1 zero bytes for the other values and 2 for an empty name, 12 bytes in
        // all.
        const uint8_t tail[] = {32, 0, (uint8_t)mark, (uint8_t)(mark >> 8), (uint8_t)(mark >> 16),
                                (uint8_t)(mark >> 24), 0, 0, 0, 0, 0, 0};
        all.insert(all.end(), tail, tail + sizeof tail);
        // Body and mark go out in one piece, so nothing can come between them.
        m_server->SendRaw(all);
        bool marked = false;
        const bool ended = RunUntil([&] {
            // The tested bodies can cause notices of their own. The code and the size are checked
            // before the data is read as a GcFriendNotice, and the value then tells the mark from
            // the rest.
            for (const PostedCode& p : Posted())
                if (p.code == GC_CODE_FRIEND_NOTICE_A && p.data.size() == sizeof(GcFriendNotice) &&
                    ((const GcFriendNotice*)p.data.data())->values[0] == mark)
                    marked = true;
            return marked || GcIsAuthConnected() != 0;
        }, 20000);
        EXPECT_TRUE(ended) << "neither the mark nor the connection's end";
        Posted().clear();
        // False means that the connection ended before the mark was handled; the caller then has
        // to reconnect before it sends more.
        return marked;
    }
    // Connected and welcomed again after a drop.
    void Reconnect() {
        // A full restart of the client. m_mark is not reset, so marks stay distinct across
        // connections.
        GcShutdown();
        Posted().clear();
        StartWelcomed();
    }
    uint32_t m_mark = 0;
};

TEST_F(QvApiFuzz, EveryMessageWithBoundaryAndSeededBodies) {
    LoggedIn();
    // A failed ASSERT inside LoggedIn leaves only that function, so the test has to stop itself
    // here. The same holds after each Reconnect.
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<TestFuzzRow> rows = TestFuzzRecvRows(MSG_PROTOCOL_LOGIN);
    // Guards against an empty or shortened table, with which the loops below would pass without
    // testing much.
    ASSERT_GT(rows.size(), 20u);
    std::vector<std::string> faults;
    std::vector<unsigned> refusals;
    unsigned bodies = 0;
    AssertCapture capture;
    for (const TestFuzzRow& row : rows) {
        // The seed is fixed, so a failing body comes up again in the next run.
        for (const TestFuzzBody& body : TestFuzzBodies(row, 0x5EED147u, 8)) {
            // Assertions recorded before this body are skipped below, so each one is reported
            // under the body that raised it.
            const size_t seen = capture.count();
            // Made anew for each body, so that the refusal of an earlier body cannot excuse this
            // one.
            TestLogLines log;
            ++bodies;
            const bool marked = SendAndMark(body.wire);
            for (size_t a = seen; a < capture.count(); ++a)
                faults.push_back("message " + std::to_string(row.id) + " (" + body.kind + "): assertion \"" +
                                 capture.entries()[a].expression + "\" at " + capture.entries()[a].path + ":" +
                                 std::to_string(capture.entries()[a].line));
            // A handler may refuse a message it cannot take (the message
            // layer then drops the connection, with its log line); any
            // other end of the connection is a fault.
            const std::string refused = "the handler of message " + std::to_string(row.id) + " of protocol";
            // The text stops before the protocol's number and names the message id, so only a
            // refusal of this very message counts. It is plain ASCII, which makes widening it
            // character by character correct.
            if (!marked && !log.Saw(std::wstring(refused.begin(), refused.end()).c_str()))
                faults.push_back("message " + std::to_string(row.id) + " (" + body.kind +
                                 "): a well-formed body dropped the connection");
            if (!marked) {
                // A refusal is no fault, but it is collected and printed at the end, so that a
                // change in which messages are refused can be noticed.
                refusals.push_back(row.id);
                Reconnect();
                ASSERT_FALSE(HasFatalFailure());
            }
        }
        // Checked once per message, after all its bodies. The test stops at the first damage,
        // because results obtained on a broken heap would say nothing about later messages.
        if (!ImgFuzzHeapsSound())
            FAIL() << "heap damaged after message " << row.id;
    }
    std::string all;
    // Faults are gathered and reported together, so one run shows every message concerned and not
    // just the first.
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << bodies << " bodies of " << rows.size()
                                << " messages:\n" << all;
    std::string refusedIds;
    for (unsigned id : refusals)
        refusedIds += " " + std::to_string(id);
    printf("login fuzz: %zu messages, %u bodies, refused by their handlers:%s\n", rows.size(), bodies,
           refusedIds.empty() ? " none" : refusedIds.c_str());
}

TEST_F(QvApiFuzz, BodiesPastAMaximumDropTheConnection) {
    StartWelcomed();
    ASSERT_FALSE(HasFatalFailure());
    unsigned bounded = 0;
    AssertCapture capture;
    for (const TestFuzzRow& row : TestFuzzRecvRows(MSG_PROTOCOL_LOGIN)) {
        const std::vector<uint8_t> wire = TestFuzzPastMaximum(row);
        // An empty body means that the message has no field with a maximum to exceed.
        if (wire.empty())
            continue;
        ++bounded;
        // The mark sent behind the oversized body must not be handled: the connection has to be
        // gone before it.
        EXPECT_FALSE(SendAndMark(wire)) << "message " << row.id;
        Reconnect();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_GT(bounded, 10u);
    EXPECT_TRUE(LogSaw(L"cannot be decoded"));
    // The oversized bodies have to be turned away by the decoding, without an assertion.
    EXPECT_EQ(0u, capture.count());
    printf("login fuzz: %u messages past a maximum\n", bounded);
}

}  // namespace
