// IPv4 addresses in the system's socket-address layout.
#pragma once
#include <stdint.h>

// 24 bytes, zero-filled; the first 16 bytes are a sockaddr_in and are passed
// to connect as they are.
struct NetAddr {
    uint16_t family;        // 2: IPv4
    uint16_t port;          // network byte order
    uint32_t address;       // network byte order
    uint8_t zero[16];
};
static_assert(sizeof(NetAddr) == 24, "NetAddr is 24 bytes");

enum : unsigned {
    NET_ADDR_FAMILY_IPV4 = 2,
    NET_ADDR_FORMAT_IP = 0,         // "%S": dotted address
    NET_ADDR_FORMAT_IP_PORT = 1,    // "%S:%u": address and port
};

// Parses dotted text ("10.0.0.1", "10.1" = 10.1.0.0, parts decimal, 0x hex or
// 0 octal) with an optional ":port"; leading white space is skipped.  False
// (address zeroed, line logged) for malformed text, a part above 255, the
// address 0 or a port of 0 or above 65535.
bool NetAddrParse(NetAddr* addr, const wchar_t* text, unsigned defaultPort);
// The address as text in one of the two formats, into chars characters.
void NetAddrToString(const NetAddr* addr, wchar_t* text, unsigned chars, unsigned format);
// The port in host byte order.
unsigned NetAddrGetPort(const NetAddr* addr);
// False (address unchanged, line logged) for a port of 0 or above 65535.
bool NetAddrSetPort(unsigned port, NetAddr* addr);
// Order: the address word as stored (unsigned), then the stored port word.
int NetAddrCompare(const NetAddr* a, const NetAddr* b);
// Same address word (ports not compared).
bool NetAddrEqualIp(const NetAddr* a, const NetAddr* b);
