// Web addresses, escaping, opening, and server host names.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/log.h"
#include "base/services/dnsname.h"
#include "base/services/url.h"
#include "support/testsupport.h"

namespace {

// Log lines written while it lives.
class LogCapture {
public:
    LogCapture() : m_queue(LogQueueOpen(0)) {}
    ~LogCapture() { LogQueueClose(m_queue); }
    // Moves everything waiting in the queue into m_lines before searching, so a line read by one
    // call can still be found by a later one. An early line can therefore satisfy a later check;
    // use a new LogCapture where that matters.
    bool Saw(const wchar_t* piece) {
        int severity;
        while (const wchar_t* text = LogQueueRead(m_queue, &severity))
            m_lines.push_back(text);
        for (const std::wstring& line : m_lines) {
            if (line.find(piece) != std::wstring::npos)
                return true;
        }
        return false;
    }
private:
    LogQueue* m_queue;
    std::vector<std::wstring> m_lines;
};

// On failure the result includes what the call left in the buffer, so an expected "<fail:>" proves
// both the false return and an empty string. chars is the size the builder is told and must not
// exceed the 512 of the real buffer.
std::string Get(unsigned id, const char* page = "", unsigned chars = 256) {
    char buffer[512];
    bool ok = UrlBuildFromTable(id, page, chars, buffer);
    return ok ? std::string(buffer) : std::string("<fail:") + buffer + ">";
}

} // namespace

TEST(SvcUrl, AddressesByKindAndLanguage) {
    UrlSetLanguage(3);      // German
    struct Case { unsigned id; const char* page; const char* expected; } cases[] = {
        {4, "", "https://www.halcyra.com/de"},                                   // product site, no data
        {11, "", "https://account.halcyra.com/password-reset"},                  // account site
        {21, "", "https://www.halcyra.com/herald/default.php?id=2&lang=de"},     // news id
        {40, "x", "https://www.halcyra.com/herald/default.php?id=11&lang=de"},   // page name allowed
        {29, "", "https://store.halcyra.com"},                                   // fixed
        {1, "", "https://help.halcyra.com/hc/de/3d-init-failure"},               // help centre
        {3, "", "https://wiki.halcyra.com/wiki/List_of_fansites"},               // wiki: the data
        {3, "Skills", "https://wiki.halcyra.com/wiki/Skills"},                   // wiki: the page name
        {20, "", "https://wiki.halcyra.com/wiki/Main_Page"},                     // wiki: neither
        {18, "", "https://help.halcyra.com/hc/de/articles/password-help"},       // by language
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Get(c.id, c.page)) << "id " << c.id;

    // Language 0 is "en-us" in help-centre addresses and "en" elsewhere; an
    // id outside 0-10 selects English.
    UrlSetLanguage(11);
    EXPECT_EQ("https://help.halcyra.com/hc/en-us/3d-init-failure", Get(1));
    EXPECT_EQ("https://www.halcyra.com/en", Get(4));
    EXPECT_EQ("https://help.halcyra.com/hc/en-us/articles/password-help", Get(18));
    // Language 8 gives "jpn" in the query and in the help-centre path alike, unlike language 0
    // above.
    UrlSetLanguage(8);
    EXPECT_EQ("https://www.halcyra.com/herald/default.php?id=23&lang=jpn", Get(51));
    EXPECT_EQ("https://help.halcyra.com/hc/jpn/articles/password-help", Get(18));
    // The language is state of the whole process and outlasts the test, so it is put back to
    // English.
    UrlSetLanguage(0);
}

TEST(SvcUrl, MisuseAndShortBuffersFailWithoutCutAddresses) {
    UrlSetLanguage(0);
    {
        AssertCapture capture;
        EXPECT_EQ("<fail:>", Get(URL_ID_NONE));
        EXPECT_TRUE(capture.saw("urlId != URL_ID_NONE"));
        EXPECT_EQ("<fail:>", Get(URL_IDS));
        EXPECT_TRUE(capture.saw("urlId < arrsize(s_urls)"));
        EXPECT_EQ("<fail:>", Get(21, "page"));      // news ids take no page name
        EXPECT_EQ("<fail:>", Get(29, "page"));      // fixed addresses neither
        EXPECT_EQ("<fail:>", Get(1, "page"));       // nor help-centre ones
        EXPECT_TRUE(capture.saw("!pageName[0]"));
        // Five refused calls, five assertions in total.
        EXPECT_EQ(5u, capture.count());
    }
    // From here on the failure is a buffer that is too short, which is reported in the log and not
    // by an assertion.
    LogCapture log;
    EXPECT_EQ("<fail:>", Get(29, "", 10));
    EXPECT_TRUE(log.Saw(L"does not fit"));
    // Exactly enough room.
    EXPECT_EQ("https://store.halcyra.com", Get(29, "", 26));
    // The address has 25 characters and the terminator is the 26th, so one less must fail and
    // leave nothing behind.
    EXPECT_EQ("<fail:>", Get(29, "", 25));
}

// Needs a process of its own: once another test has called UrlSetLanguage, the state before any
// language is set is gone.
CHILD_SCENARIO(SvcUrlNoLanguage) {
    (void)argc;
    (void)argv;
    AssertCapture capture;
    char buffer[256];
    unsigned failed = 0;
    // An id counts as failed only if the call returned false and also left the buffer empty.
    for (unsigned id : {4u, 21u, 1u, 40u})      // kinds 0, 2, 4, 7
        failed += !UrlGet(id, sizeof(buffer), buffer) && !buffer[0];
    bool fixedOk = UrlGet(29, sizeof(buffer), buffer);     // kind 3 needs no language
    // The count of exactly 4 also shows that the fixed address raised no assertion.
    return failed == 4 && fixedOk && capture.count() == 4 && capture.saw("LANGUAGE_INVALID != language") ? 0 : 1;
}

TEST(SvcUrl, LanguageKindsAssertBeforeAnyLanguageIsSet) {
    ChildResult result = RunChild("SvcUrlNoLanguage");
    EXPECT_EQ(0u, result.exitCode) << result.output;
}

TEST(SvcUrl, EscapeKeepsWholePieces) {
    // The size includes the terminator. With 5, "a+b" and its terminator take 4, and the one place
    // left cannot hold "%26". With 7, "a+b%26" and the terminator fill the buffer, so the final c
    // is dropped. With 1 there is room for the terminator alone.
    struct Case { const char* text; unsigned chars; const char* expected; } cases[] = {
        {"a b&c", 64, "a+b%26c"},
        {"a b&c", 5, "a+b"},            // %26 does not fit whole
        {"a b&c", 7, "a+b%26"},         // the last piece does not
        {"Az09_-.~", 64, "Az09_%2D%2E%7E"},
        {"\xC3\xA9", 64, "%C3%A9"},
        {"", 1, ""},
        {"abc", 1, ""},
    };
    for (const Case& c : cases) {
        char out[64];
        UrlEscape(out, c.text, c.chars);
        EXPECT_STREQ(c.expected, out) << c.text << " in " << c.chars;
    }
    // 16 is 3 * 5 + 1, room for every byte to become a three-character escape; the real result
    // needs only 8.
    EXPECT_EQ(16u, UrlEscapedSize("a b&c"));
}

TEST(SvcUrl, SearchAddressEscapesUtf8) {
    char buffer[256];
    // The accented letter is one wide character but two UTF-8 bytes, so it yields two escapes.
    ASSERT_TRUE(UrlBuildSearch(L"caf\u00e9 au lait", sizeof(buffer), buffer));
    EXPECT_STREQ("https://wiki.halcyra.com/wiki/?search=caf%C3%A9+au+lait", buffer);

    // A long text is cut between whole escape pieces.
    std::wstring longText(300, L'&');
    // Escaped in full, the text would take 900 characters. The prefix uses 38 of the 255 that fit
    // beside the terminator, which leaves 217, enough for 72 whole pieces (216).
    ASSERT_TRUE(UrlBuildSearch(longText.c_str(), sizeof(buffer), buffer));
    std::string url(buffer);
    EXPECT_LE(url.size(), 255u);
    // A remainder of 1 or 2 would mean that an escape was cut in the middle.
    EXPECT_EQ(0u, (url.size() - std::string("https://wiki.halcyra.com/wiki/?search=").size()) % 3);
    EXPECT_EQ("%26", url.substr(url.size() - 3));

    AssertCapture capture;
    EXPECT_FALSE(UrlBuildSearch(L"", sizeof(buffer), buffer));
    EXPECT_TRUE(capture.saw("searchText[0]"));
}

TEST(SvcUrl, OnlyWebAddressesReachTheShell) {
    const wchar_t* refused[] = {
        L"file:///C:/windows/system32/calc.exe",
        L"C:\\windows\\system32\\calc.exe",
        L"C:\\windows\\win.ini",                       // not a text document we write
        L"javascript:alert(1)",
        L"\\\\server\\share\\run.bat",
        L"http://example.invalid/\" --new-window calc",  // would leave the quoting
        L"https://example.invalid/a b",
        L"httpx://example.invalid/",
        L"C:\\no-such-folder\\NetworkDiag.log",          // text document that does not exist
    };
    for (const wchar_t* address : refused) {
        // A new capture for each address, so the refusal of an earlier one cannot satisfy this
        // check.
        LogCapture log;
        EXPECT_FALSE(UrlOpenW(address)) << address;
        EXPECT_TRUE(log.Saw(L"refused to open")) << address;
    }
    LogCapture log;
    // The narrow-character entry refuses as well, and its log line must name the address.
    EXPECT_FALSE(UrlOpenA("mailto:someone@example.invalid"));
    EXPECT_TRUE(log.Saw(L"mailto:someone@example.invalid"));

    AssertCapture capture;
    EXPECT_FALSE(UrlOpenA(""));
    EXPECT_TRUE(capture.saw("url[0]"));
}

// The base number picks the domain. A sub number of 1 is left out of the name unless
// DNS_NAME_FLAG_SUBNUMBER asks for it, while other values appear as a label of their own.
// DNS_NAME_FLAG_FQDN adds the closing dot.
TEST(SvcDnsName, HostNames) {
    struct Case {
        unsigned base; const wchar_t* prefix; unsigned number, sub, flags; const wchar_t* expected;
    } cases[] = {
        {0, L"Auth", 1, 1, 0, L"Auth1.orvellis.com"},
        {0, L"Auth", 1, 2, 0, L"Auth1.2.orvellis.com"},
        {0, L"Auth", 1, 1, DNS_NAME_FLAG_FQDN, L"Auth1.orvellis.com."},
        {0, L"Auth", 1, 1, DNS_NAME_FLAG_SUBNUMBER, L"Auth1.1.orvellis.com"},
        {1, L"File", 12, 1, DNS_NAME_FLAG_FQDN, L"File12.orvellis-publishing.com."},
        {0, L"File", 3, 1234, 0, L"File3.1234.orvellis.com"},
    };
    for (const Case& c : cases) {
        wchar_t name[128];
        ASSERT_TRUE(DnsNameBuild(c.base, c.prefix, c.number, c.sub, 128, name, c.flags));
        EXPECT_STREQ(c.expected, name);
    }
}

TEST(SvcDnsName, NamesOverTheLimitsFail) {
    wchar_t name[512];
    LogCapture log;
    // Does not fit the buffer: empty result, not a cut name.
    EXPECT_FALSE(DnsNameBuild(0, L"Auth", 1, 1, 10, name, 0));
    EXPECT_STREQ(L"", name);
    EXPECT_TRUE(log.Saw(L"does not fit"));
    // A label over 63 characters.
    std::wstring label(63, L'a');
    // 62 letters and the digit 1 make a label of exactly 63, the longest that passes; the next
    // call makes 64.
    EXPECT_TRUE(DnsNameBuild(0, label.substr(0, 62).c_str(), 1, 1, 512, name, 0));
    EXPECT_FALSE(DnsNameBuild(0, label.c_str(), 1, 1, 512, name, 0));
    EXPECT_TRUE(log.Saw(L"label longer than 63"));
    // A name over 253 characters (labels short enough).
    std::wstring longName;
    // Stops at 250 characters in labels of 9. The number and the domain then push the name past
    // 253, while the 512-character buffer would still hold it, so the failure comes from the name
    // limit.
    while (longName.size() < 250)
        longName += L"abcdefghi.";
    EXPECT_FALSE(DnsNameBuild(0, longName.c_str(), 1, 1, 512, name, DNS_NAME_FLAG_FQDN));
    EXPECT_STREQ(L"", name);
    std::wstring prefix(1000, L'x');
    EXPECT_FALSE(DnsNameBuild(0, prefix.c_str(), 1, 1, 512, name, 0));

    AssertCapture capture;
    // Bases 0 and 1 work above; 2 is the first index past the table.
    EXPECT_FALSE(DnsNameBuild(2, L"Auth", 1, 1, 128, name, 0));
    EXPECT_TRUE(capture.saw("(unsigned)dnsBase < arrsize(s_dnsBaseNames)"));
}
