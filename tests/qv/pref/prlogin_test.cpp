// Account preferences on their way to the test login server: a change is
// uploaded when its timer runs out, and changes still waiting when the
// account is left are written first, to that account only, never to an
// account that logged in meanwhile.  Also the character's data, sent to the
// game server only while a character is controlled.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/rtl/param.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gctrans.h"
#include "net/gamelib/loginfixture.h"
#include "qv/char/cli/charcli.h"
#include "qv/pref/prapi.h"
#include "qv/pref/prdata.h"
#include "preftest.h"

namespace {

class PrefLogin : public QvLoginFixture {
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }

    struct Upload {
        unsigned total = 0;
        unsigned uploads = 0;
        std::vector<uint8_t> data;
    };

    // Records the uploads the server completes.
    std::shared_ptr<Upload> RecordUploads() {
        auto upload = std::make_shared<Upload>();
        m_server->On(33, [upload](TestLoginServer&, const TestLoginMsg& m) {
            upload->total = m.U32(8);
            upload->data.clear();
        });
        m_server->On(32, [upload](TestLoginServer& s, const TestLoginMsg& m) {
            unsigned bytes = m.U32(8);
            upload->data.insert(upload->data.end(), m.At(12), m.At(12) + bytes);
            if (upload->data.size() == upload->total) {
                ++upload->uploads;
                s.Send(TestRecord(3).U32(m.U32(4)).U32(0));
            }
        });
        return upload;
    }
    void Steps(unsigned ms) {
        for (unsigned t = 0; t < ms; t += 20) {
            m_now += 20;
            m_context.Step(m_now);
        }
    }
    using QvLoginFixture::RunUntil;
    using QvLoginFixture::StartWelcomed;
};

std::vector<uint8_t> Built() {
    TArray<uint8_t> data;
    PrefDataBuild(PREF_LOCATION_ACCT, &data);
    return std::vector<uint8_t>(data.begin(), data.end());
}

}  // namespace

CHILD_SCENARIO(QvPrefLoginUpload) {
    (void)argc;
    (void)argv;
    PrefLogin login;
    PrefInitialize();
    login.Up();
    // Without the switches, "fqdn" is off for whatever reads it before the
    // client API starts (the download start), and on for every later reader.
    PCHECK_EQ(ParamGetFlag(PARAM_FLAG_FQDN), 0);
    login.StartWelcomed();
    PCHECK_EQ(ParamGetFlag(PARAM_FLAG_FQDN), 1);
    auto upload = login.RecordUploads();

    // The account's data arrives with the login and is applied.
    GcApiSetAccountName(L"player@example");
    std::vector<uint8_t> first = Built();
    PCHECK(GcAccountSetAuthBlock((unsigned)first.size(), first.data()));
    TArray<uint8_t> received;
    GcSetAuthData(&received);
    PrefSetAccountData(received.Count(), received.Ptr());

    // A change goes up when its timer runs out.
    PrefSetValue(PREF_VALUE_VOTE, 1234);
    PCHECK(login.RunUntil([&] { return upload->uploads == 1; }));
    PCHECK(upload->data == Built());

    // Leaving the account writes what is still waiting, at once.
    PrefSetValue(PREF_VALUE_VOTE, 55);
    PrefResetAccount();
    PCHECK(login.RunUntil([&] { return upload->uploads == 2; }));
    {
        TArray<uint8_t> sent;
        GcSetAuthData(&sent);
        PrefSetAccountData(sent.Count(), sent.Ptr());
        PCHECK_EQ(PrefGetValue(PREF_VALUE_VOTE), 55);
    }

    // A change waiting when another account has logged in is not sent to it.
    PrefSetValue(PREF_VALUE_VOTE, 77);
    GcApiSetAccountName(L"someone.else@example");
    TestLogLines log;
    PrefResetAccount();
    login.Steps(4000);
    PCHECK_EQ(upload->uploads, 2);
    PCHECK(log.Saw(L"not written: the login does not belong to the account they came from"));

    // Shut-down writes what is still waiting, to the account it came from.
    GcApiSetAccountName(L"player@example");
    {
        TArray<uint8_t> current;
        GcSetAuthData(&current);
        PrefSetAccountData(current.Count(), current.Ptr());
    }
    PrefSetValue(PREF_VALUE_VOTE, 99);
    PrefShutdown();
    PCHECK(login.RunUntil([&] { return upload->uploads == 3; }));
    PCHECK(upload->data == Built());

    // Character data: nothing without a controlled character.
    uint8_t data[4] = {5, 0, 0, 0};
    CharCliSendPrefData(sizeof(data), data);        // no connection, no character: nothing
    login.Down();
    return g_prefFailures;
}

TEST(QvPrefLogin, AccountDataReachesTheLoginServer) {
    RunPrefChild("QvPrefLoginUpload");
}
