// Server host names: prefix, number, optional sub-number, base domain.
#include "base/services/dnsname.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

// Each name is formatted into a local buffer, checked there against the length limits and copied
// to the caller only when it passes. dest is emptied before those checks, so a refused name leaves
// an empty string. The base domain comes from a table indexed by dnsBase, whose order must match
// the header's DNS_BASE_ values.
#define arrsize(a) (sizeof(a) / sizeof((a)[0]))

namespace {

const char* const s_dnsBaseNames[] = {
    "orvellis.com",                 // the maker's domain
    "orvellis-publishing.com",      // the publisher's domain
};
static_assert(arrsize(s_dnsBaseNames) == DNS_BASE_NAMES, "one base name per index");

// Longest label of the name (final dot ignored).
unsigned LongestLabel(const wchar_t* name) {
    unsigned longest = 0, current = 0;
    for (const wchar_t* p = name; *p; ++p) {
        if (*p == L'.') {
            current = 0;
            continue;
        }
        // A dot resets only the current run, so "ab.cde." gives 3.
        if (++current > longest)
            longest = current;
    }
    return longest;
}

} // namespace

bool DnsNameBuild(unsigned dnsBase, const wchar_t* prefix, unsigned number, unsigned subNumber,
                  unsigned chars, wchar_t* dest, unsigned flags) {
    if (!dest || !chars) {
        AssertFail("dest && chars", __FILE__, __LINE__);
        return false;
    }
    dest[0] = 0;
    if (!((unsigned)dnsBase < arrsize(s_dnsBaseNames))) {
        AssertFail("(unsigned)dnsBase < arrsize(s_dnsBaseNames)", __FILE__, __LINE__);
        return false;
    }
    if (!prefix)
        prefix = L"";

    // Build in a buffer longer than any valid host name, so that an
    // over-long one is seen whole rather than cut.
    wchar_t name[DNS_NAME_MAX_CHARS + 3];
    if (StrLen(prefix) > DNS_NAME_MAX_CHARS) {
        LogMsg(2, "DnsNameBuild: prefix too long (%u characters)", StrLen(prefix));
        return false;
    }
    // Room for the dot, at most ten digits and the terminator.
    wchar_t sub[16];
    sub[0] = 0;
    if (subNumber != 1 || (flags & DNS_NAME_FLAG_SUBNUMBER))
        StrPrintf(sub, arrsize(sub), L".%u", subNumber);
    // %S takes the narrow base name inside a wide format. Prefix "login", number 3 and sub-number
    // 2 start the name with "login3.2.".
    int length = StrPrintf(name, arrsize(name), L"%s%u%s.%S%s", prefix, number, sub,
                           s_dnsBaseNames[dnsBase], (flags & DNS_NAME_FLAG_FQDN) ? L"." : L"");

    // With DNS_NAME_FLAG_FQDN a length of 254 still passes, as the final dot is not counted.
    unsigned hostChars = (unsigned)length - ((flags & DNS_NAME_FLAG_FQDN) ? 1 : 0);
    if ((unsigned)length >= arrsize(name) - 1 || hostChars > DNS_NAME_MAX_CHARS) {
        LogMsgW(2, L"DnsNameBuild: host name '%s...' longer than %u characters", prefix,
                (unsigned)DNS_NAME_MAX_CHARS);
        return false;
    }
    // The number belongs to the prefix's last label: 63 letters and one digit make 64 and are
    // refused.
    if (LongestLabel(name) > DNS_LABEL_MAX_CHARS) {
        LogMsgW(2, L"DnsNameBuild: host name '%s' has a label longer than %u characters", name,
                (unsigned)DNS_LABEL_MAX_CHARS);
        return false;
    }
    // length leaves out the terminator, so a name of exactly chars characters is refused.
    if ((unsigned)length >= chars) {
        LogMsgW(2, L"DnsNameBuild: host name '%s' does not fit in %u characters", name, chars);
        return false;
    }
    StrCopy(dest, name, chars);
    return true;
}
