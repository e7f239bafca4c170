// IPv4 addresses: parsing, text forms, ports and ordering.
#include "base/services/netaddr.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

// Text is parsed into a host-order word and stored in network order only after the address and
// port have passed their checks, so a failed parse leaves a zeroed NetAddr. The other functions
// work on the stored words: ports pass through Swap16 on the way in and out, and the text form
// reads the address byte by byte.
#define arrsize(a) (sizeof(a) / sizeof((a)[0]))

namespace {

// Indexed by the NET_ADDR_FORMAT_ values, so the order matters. The first format leaves the port
// argument unused.
const wchar_t* const s_fmts[] = {L"%S", L"%S:%u"};

inline uint16_t Swap16(unsigned value) {
    // Its own inverse: 80 (0x0050) becomes 0x5000, and 0x5000 becomes 80 again.
    return (uint16_t)(((value & 0xFF) << 8) | ((value >> 8) & 0xFF));
}

bool IsSpace(wchar_t c) {
    return c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r' || c == L' ';
}

bool IsHexDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

bool IsTerminator(wchar_t c) {
    return !c || IsSpace(c) || c == L':';
}

bool ParseFail(NetAddr* addr, const wchar_t* text, const char* why) {
    memset(addr, 0, sizeof(*addr));
    LogMsg(2, "NetAddr: invalid address '%S' (%s)", text, why);
    return false;
}

} // namespace

bool NetAddrParse(NetAddr* addr, const wchar_t* text, unsigned defaultPort) {
    if (!addr) {
        AssertFail("addr", __FILE__, __LINE__);
        return false;
    }
    memset(addr, 0, sizeof(*addr));
    if (!text) {
        AssertFail("str", __FILE__, __LINE__);
        return false;
    }

    const wchar_t* p = text;
    while (IsSpace(*p))
        ++p;

    // Up to four parts, most significant first; missing lower parts are 0.
    uint32_t hostOrder = 0;
    for (unsigned part = 0;; ++part) {
        if (!(*p >= L'0' && *p <= L'9'))
            return ParseFail(addr, text, "part must start with a digit");
        if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && !IsHexDigit(p[2]))
            return ParseFail(addr, text, "hexadecimal part without digits");
        wchar_t* end = nullptr;
        unsigned value = StrToUnsignedW(p, &end, 0);
        if (value > 255 || end == p)
            return ParseFail(addr, text, "part above 255");
        // part is at most 3 here, so the shift runs from 24 down to 0. "10.1" gives 0x0A010000.
        hostOrder |= value << (8 * (3 - part));
        p = end;
        if (IsTerminator(*p))
            break;
        if (part == 3 || *p != L'.')
            return ParseFail(addr, text, "unexpected character");
        ++p;
    }
    if (!hostOrder)
        return ParseFail(addr, text, "address 0");

    // The default stays when the address ends at white space or at the end of the text.
    unsigned port = defaultPort;
    if (*p == L':')
        port = StrToUnsignedW(p + 1, nullptr, 0);
    if (!port || port > 65535)
        return ParseFail(addr, text, "port out of range");

    addr->family = NET_ADDR_FAMILY_IPV4;
    addr->port = Swap16(port);
    addr->address = ((hostOrder & 0xFF) << 24) | ((hostOrder & 0xFF00) << 8) |
                    ((hostOrder >> 8) & 0xFF00) | (hostOrder >> 24);
    return true;
}

void NetAddrToString(const NetAddr* addr, wchar_t* text, unsigned chars, unsigned format) {
    if (!text || !chars)
        return;
    text[0] = 0;
    if (!addr) {
        AssertFail("addr", __FILE__, __LINE__);
        return;
    }
    if (!(format < arrsize(s_fmts))) {
        AssertFail("format < arrsize(s_fmts)", __FILE__, __LINE__);
        return;
    }
    const uint8_t* b = (const uint8_t*)&addr->address;
    char dotted[16];
    StrPrintfA(dotted, arrsize(dotted), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    StrPrintf(text, chars, s_fmts[format], dotted, NetAddrGetPort(addr));
}

unsigned NetAddrGetPort(const NetAddr* addr) {
    return Swap16(addr->port);
}

bool NetAddrSetPort(unsigned port, NetAddr* addr) {
    // Checked before the swap, which keeps only the low 16 bits and would turn 65536 into 0.
    if (!port || port > 65535) {
        LogMsg(2, "NetAddr: port %u out of range", port);
        return false;
    }
    addr->port = Swap16(port);
    return true;
}

int NetAddrCompare(const NetAddr* a, const NetAddr* b) {
    if (a->address != b->address)
        return a->address < b->address ? -1 : 1;
    return (int)a->port - (int)b->port;
}

bool NetAddrEqualIp(const NetAddr* a, const NetAddr* b) {
    return a->address == b->address;
}
