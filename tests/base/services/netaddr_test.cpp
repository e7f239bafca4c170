// IPv4 address parsing, text forms and ordering.
#include <gtest/gtest.h>

#include <string.h>
#include <winsock2.h>

#include "base/rtl/log.h"
#include "base/services/netaddr.h"
#include "support/testsupport.h"

TEST(SvcNetAddr, ParsesDottedTextWithOptionalPort) {
    // The last column is the port in host order. 6112 there means the text named no port and the
    // default passed to the parser was taken.
    struct Case { const wchar_t* text; const char* address; unsigned port; } cases[] = {
        {L"10.0.0.1", "10.0.0.1", 6112},
        {L"127.0.0.1:80", "127.0.0.1", 80},
        {L"  \t192.168.1.20:8080", "192.168.1.20", 8080},
        {L"10.1", "10.1.0.0", 6112},                    // missing lower parts are 0
        {L"10", "10.0.0.0", 6112},
        {L"0x7f.0.0.01", "127.0.0.1", 6112},            // hexadecimal and octal parts
        {L"010.0.0.1", "8.0.0.1", 6112},
        {L"1.2.3.4:0x1F90", "1.2.3.4", 8080},
        {L"1.2.3.4:65535", "1.2.3.4", 65535},
        {L"1.2.3.4:80abc", "1.2.3.4", 80},              // the rest after the port is ignored
        {L"1.2.3.4 trailing", "1.2.3.4", 6112},
        {L"255.255.255.255", "255.255.255.255", 6112},
    };
    for (const Case& c : cases) {
        NetAddr addr;
        ASSERT_TRUE(NetAddrParse(&addr, c.text, 6112)) << c.text;
        // 2 is AF_INET, and address and port are held in network order as in a sockaddr_in, so
        // they compare directly with inet_addr and htons.
        EXPECT_EQ(2u, addr.family);
        EXPECT_EQ(inet_addr(c.address), addr.address) << c.text;
        EXPECT_EQ(htons((u_short)c.port), addr.port) << c.text;
        EXPECT_EQ(c.port, NetAddrGetPort(&addr));
        static const uint8_t zero[16] = {};
        EXPECT_EQ(0, memcmp(zero, addr.zero, sizeof(zero)));
    }
}

TEST(SvcNetAddr, BadTextFailsWithALogLine) {
    // These cover empty text, names, parts above 255, too many or empty parts, signs, trailing
    // letters, the zero address, ports outside 1 to 65535, and digits that don't fit their base,
    // as in 08.
    const wchar_t* bad[] = {
        L"", L"   ", L"host.example", L"1.2.3.256", L"1.2.3.4.5", L"1..2", L"1.2.",
        L".1.2.3", L"-1.2.3.4", L"1.2.3.4x", L"0.0.0.0", L"0", L"1.2.3.4:0", L"1.2.3.4:65536",
        L"1.2.3.4:-1", L"1.2.3.4:port", L"99999999999.1.1.1", L"08.1.1.1", L"0x.1.1.1",
    };
    // The queue is opened before the parsing so that the lines logged by the failures can be read
    // from it.
    LogQueue* queue = LogQueueOpen(0);
    for (const wchar_t* text : bad) {
        NetAddr addr;
        // The fill pattern shows that a failed parse clears the whole structure rather than
        // leaving it untouched.
        memset(&addr, 0xAB, sizeof(addr));
        EXPECT_FALSE(NetAddrParse(&addr, text, 6112)) << text;
        static const uint8_t zero[sizeof(NetAddr)] = {};
        EXPECT_EQ(0, memcmp(zero, &addr, sizeof(addr))) << text;
        int severity;
        const wchar_t* line = LogQueueRead(queue, &severity);
        ASSERT_NE(nullptr, line) << text;
        EXPECT_NE(nullptr, wcsstr(line, L"invalid address")) << text;
        // Drain what is left, so that the next text is checked against its own line.
        while (LogQueueRead(queue, &severity)) {
        }
    }
    LogQueueClose(queue);

    NetAddr addr;
    EXPECT_FALSE(NetAddrParse(&addr, L"1.2.3.4", 0));          // no port at all
    EXPECT_FALSE(NetAddrParse(&addr, L"1.2.3.4", 70000));
}

TEST(SvcNetAddr, TextFormsPortsAndOrder) {
    NetAddr a, b;
    // The default port 1 differs from the one in the text, so the 6112 below must come from the
    // text.
    ASSERT_TRUE(NetAddrParse(&a, L"192.168.0.7:6112", 1));
    wchar_t text[32];
    NetAddrToString(&a, text, 32, NET_ADDR_FORMAT_IP);
    EXPECT_STREQ(L"192.168.0.7", text);
    NetAddrToString(&a, text, 32, NET_ADDR_FORMAT_IP_PORT);
    EXPECT_STREQ(L"192.168.0.7:6112", text);
    // Eight characters hold seven and the terminator, so the text is cut after "192.168".
    NetAddrToString(&a, text, 8, NET_ADDR_FORMAT_IP_PORT);
    EXPECT_STREQ(L"192.168", text);
    {
        AssertCapture capture;
        // A format past the table asserts and still leaves an empty, terminated string.
        NetAddrToString(&a, text, 32, 2);
        EXPECT_TRUE(capture.saw("format < arrsize(s_fmts)"));
        EXPECT_STREQ(L"", text);
    }

    b = a;
    EXPECT_TRUE(NetAddrSetPort(80, &b));
    EXPECT_EQ(80u, NetAddrGetPort(&b));
    EXPECT_FALSE(NetAddrSetPort(70000, &b));    // out of range: unchanged
    EXPECT_FALSE(NetAddrSetPort(0, &b));
    EXPECT_EQ(80u, NetAddrGetPort(&b));
    EXPECT_EQ(htons(80), b.port);
    EXPECT_TRUE(NetAddrEqualIp(&a, &b));
    // The two differ only by port. 6112 is stored as 0xE017 and 80 as 0x5000, so the comparison
    // gives 57367 - 20480 = 36887.
    EXPECT_NE(0, NetAddrCompare(&a, &b));
    EXPECT_EQ(0, NetAddrCompare(&a, &a));
    // Ports order by the stored (network-order) word.
    EXPECT_EQ((int)a.port - (int)b.port, NetAddrCompare(&a, &b));

    // Addresses order by the stored word, unsigned: 1.0.0.2 is stored as
    // 0x02000001 and sorts above 2.0.0.1 (0x01000002).
    NetAddr c, d;
    ASSERT_TRUE(NetAddrParse(&c, L"1.0.0.2", 1));
    ASSERT_TRUE(NetAddrParse(&d, L"2.0.0.1", 1));
    EXPECT_GT(NetAddrCompare(&c, &d), 0);
    EXPECT_LT(NetAddrCompare(&d, &c), 0);
    EXPECT_FALSE(NetAddrEqualIp(&c, &d));
    ASSERT_TRUE(NetAddrParse(&c, L"200.0.0.1", 1));
    ASSERT_TRUE(NetAddrParse(&d, L"1.0.0.1", 1));
    EXPECT_GT(NetAddrCompare(&c, &d), 0);      // 0x010000C8 vs 0x01000001, unsigned
}
