// Host names of the login and file servers, built from a prefix, a number
// and a base domain.
#pragma once

enum : unsigned {
    DNS_BASE_MAKER = 0,
    DNS_BASE_PUBLISHER = 1,
    DNS_BASE_NAMES = 2,

    DNS_NAME_FLAG_FQDN = 0x1,       // a final "." (fully qualified)
    DNS_NAME_FLAG_SUBNUMBER = 0x2,  // the sub-number part even when it is 1

    DNS_NAME_MAX_CHARS = 253,       // longest host name, final "." not counted
    DNS_LABEL_MAX_CHARS = 63,
};

// Writes "%s%u%s.%S%s": prefix, number, "." and the sub-number when it is not
// 1 or DNS_NAME_FLAG_SUBNUMBER is set, "." and base domain dnsBase, and a
// final "." with DNS_NAME_FLAG_FQDN.  False (dest emptied, line logged) when
// the name does not fit into chars characters or breaks the host-name limits
// (a name of at most 253 characters, labels of at most 63).
bool DnsNameBuild(unsigned dnsBase, const wchar_t* prefix, unsigned number, unsigned subNumber,
                  unsigned chars, wchar_t* dest, unsigned flags);
