// Test support: the portal stand-in (tests/standins/portal) as the client's
// portal library, and a loopback address where no server listens.
//
// TestPortalTrustStandIn copies the stand-in built beside the test program
// into folder and points the library folder and hash settings of the
// portal binding at that copy, so that GcStartup (or GcPortalLoad) loads
// it; TestPortalForget puts both settings back.  Once loaded, the helpers
// below reach the stand-in's own test controls.
#pragma once
#include <string>
#include <vector>

bool TestPortalTrustStandIn(const std::wstring& folder);
void TestPortalForget();

// The calls the stand-in recorded since the last call (one per line).
std::wstring TestPortalTakeCalls();
// The game-account list the stand-in reports from now on (an entry may be
// null); an empty vector gives an empty list.
void TestPortalSetGameAccounts(const std::vector<const wchar_t*>& names);
// Back to the stand-in's own list.
void TestPortalResetGameAccounts();

// "127.0.0.1:<port>" of a loopback port nobody listens on.
std::wstring TestRefusedAddress();

// A loopback server that takes connections and never answers, so that a
// request to it stays pending until it is cancelled.
class TestSilentServer {
public:
    TestSilentServer();
    ~TestSilentServer();
    TestSilentServer(const TestSilentServer&) = delete;
    TestSilentServer& operator=(const TestSilentServer&) = delete;
    // "127.0.0.1:<port>", empty when the socket could not listen.
    const std::wstring& Address() const { return m_address; }

private:
    uintptr_t m_socket;
    std::wstring m_address;
};
