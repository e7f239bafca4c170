/*
 * Gives tests a loopback TCP endpoint: the listener binds and listens, then reads the port it got
 * back from the socket, so a client can be pointed at it before a connection is accepted. An
 * accepted socket goes to the caller, who reads it with the free function and closes it; the
 * listener closes just its own.
 */
#include "support/tcppeer.h"

TestListener::TestListener() {
    s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    addr.sin_family = AF_INET;
    // The port in addr is still zero here, which makes bind choose a free one; getsockname below
    // fetches it.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, (sockaddr*)&addr, sizeof(addr));
    listen(s, 8);
    int len = sizeof(addr);
    getsockname(s, (sockaddr*)&addr, &len);
    port = ntohs(addr.sin_port);
}

bool TestListener::Rebind(uint32_t host, unsigned wantPort) {
    Close();
    port = 0;
    s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(host);
    addr.sin_port = htons((u_short)wantPort);
    if (s == INVALID_SOCKET || bind(s, (sockaddr*)&addr, sizeof(addr)) != 0 || listen(s, 8) != 0) {
        Close();
        return false;
    }
    int len = sizeof(addr);
    getsockname(s, (sockaddr*)&addr, &len);
    port = ntohs(addr.sin_port);
    return true;
}

void TestListener::Close() {
    if (s != INVALID_SOCKET)
        closesocket(s);
    s = INVALID_SOCKET;
}

SOCKET TestListener::Accept(unsigned timeoutMs) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
    timeval tv = {(long)(timeoutMs / 1000), (long)(timeoutMs % 1000) * 1000};
    if (select(0, &set, nullptr, nullptr, &tv) != 1)
        return INVALID_SOCKET;
    return accept(s, nullptr, nullptr);
}

std::string TestReadPeer(SOCKET peer, size_t want, unsigned timeoutMs) {
    std::string got;
    DWORD timeout = timeoutMs;
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, (const char*)&timeout, sizeof(timeout));
    char buf[4096];
    // The timeout applies to each recv, not the total, and the last chunk may carry the result
    // past want.
    while (got.size() < want) {
        int n = recv(peer, buf, (int)sizeof(buf), 0);
        if (n <= 0)
            break;
        got.append(buf, (size_t)n);
    }
    return got;
}

unsigned TestRefusedPort() {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, (sockaddr*)&sa, sizeof(sa));
    int len = sizeof(sa);
    getsockname(s, (sockaddr*)&sa, &len);
    return ntohs(sa.sin_port);     // s stays open until the process ends
}
