// The tests' own TCP peer on 127.0.0.1 (a port the system chooses), or on
// another loopback address and a given port.
#pragma once
#include <winsock2.h>
#include <stdint.h>
#include <string>

struct TestListener {
    SOCKET s = INVALID_SOCKET;
    sockaddr_in addr = {};      // 127.0.0.1 and the chosen port (network order)
    unsigned port = 0;          // the chosen port (host order)
    TestListener();
    // Listens on host (host order, e.g. 0x7F000002) and port instead; false,
    // with no socket and port 0, when they cannot be bound.
    bool Rebind(uint32_t host, unsigned wantPort);
    ~TestListener() { Close(); }
    void Close();
    // Accepts one connection; INVALID_SOCKET when none comes within timeoutMs.
    SOCKET Accept(unsigned timeoutMs = 5000);
};

// Reads from a blocking peer socket until want bytes, the peer closes, or
// timeoutMs passes without data.
std::string TestReadPeer(SOCKET peer, size_t want, unsigned timeoutMs = 5000);

// A port on 127.0.0.1 that refuses connections: bound by a socket that
// never listens and is kept for the rest of the run, so no other socket of
// the machine can take it over meanwhile.
unsigned TestRefusedPort();
