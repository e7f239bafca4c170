// Guild services, emblems and tabard patterns.
#pragma once
#include <stdint.h>

// Counts and lookups for guild services and for the file ids of emblems and patterns. The lookups
// point into constant tables and answer a bad index with entry 0.
enum : unsigned {
    GUILD_SERVICES = 15,
    GUILD_EMBLEMS = 174,
    GUILD_PATTERNS = 9,
    GUILD_PATTERN_VARIANTS = 32,
};

struct ConstGuildPattern {
    uint32_t fileIds[2];
};

// The service's price entry; *value is 0.
const uint32_t* ConstGuildGetService(unsigned service, uint32_t* value);
const uint32_t* ConstGuildEmblemGetFileId(unsigned emblem);
unsigned ConstGuildEmblemGetCount();
// 174 - 2 = 172: emblems 172 and 173 can be looked up but are not offered.
unsigned ConstGuildGetValidEmblemCount();
const ConstGuildPattern* ConstGuildPatternGetFileIds(unsigned pattern);
unsigned ConstGuildPatternGetCount();
unsigned ConstGuildPatternGetVariantCount();
const uint32_t* ConstGuildPatternGetVariantFileId(unsigned variant);
