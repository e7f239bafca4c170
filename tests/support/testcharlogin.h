// The client API logged in to the development account's servers inside a
// test's own event context: the login server scripted by
// TestDevAccountServe, the portal server, and the portal stand-in copied
// beside them and loaded in its development mode.  The character screens'
// tests read the account's characters, features and renames from the real
// login client this way and send it real requests.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "support/testdevaccount.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"

// The password TestDevLogin gives the account (for a test that types it).
const wchar_t* TestDevLoginPassword();

class TestDevLogin {
public:
    explicit TestDevLogin(const TestDevAccount& account = TestDevAccount());
    ~TestDevLogin();
    TestDevLogin(const TestDevLogin&) = delete;
    TestDevLogin& operator=(const TestDevLogin&) = delete;

    // Starts the client API and logs the account in; step runs the test's
    // event context once; game connections go to gamePort (the client's
    // file server port in a real start).  False when the login did not end
    // with every character listed.
    bool Login(const std::function<void()>& step, unsigned gamePort = 6112);
    // Waits (bounded) for a login under way to end with every character
    // listed: one a test's screens went on with, e.g. after the choice of
    // one of several game accounts.
    bool Finish(const std::function<void()>& step);
    // Starts the client API on these servers and waits for the login
    // server's connection, without logging in: a test's own screens log in.
    bool Start(const std::function<void()>& step, unsigned gamePort = 6112);
    TestLoginServer& Server() { return *m_login; }
    const TestDevAccount& Account() const { return m_account; }
    // Sends the account's features again (message 24, client event 26).
    void SendFeatures(const TestDevAccount& account);

private:
    TestDevAccount m_account;
    std::unique_ptr<TestLoginServer> m_login;
    std::unique_ptr<TestPortalServer> m_portal;
    TempDir m_dir;
    bool m_started = false;
};
