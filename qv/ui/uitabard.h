// Guild tabards shown in the interface.  Views that show the same design
// with the same look share one entry, named by a small tabard id, and one
// material built on the entry's first draw.
#pragma once
#include <stdint.h>

#include "base/rtl/hashtable.h"
#include "qv/guild/cli/guildcli.h"

struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;

enum : unsigned {
    UI_TABARD_NO_DESCRIPTION = 0x1,     // key flags
    UI_TABARD_HALF = 0x2,               // frame style 0x2000: half resolution
    UI_TABARD_FINISHED = 0x4,           // frame style 0x4000: the finish overlay
    UI_TABARD_STYLE_FOLLOW_GUILD = 0x1000,
    UI_TABARD_STYLE_HALF = 0x2000,
    UI_TABARD_STYLE_FINISHED = 0x4000,
    UI_TABARD_MSG_SHOW = 70,            // param1: const UiTabardShow*
    UI_MSG_GUILD_TABARD_CHANGED = 0x100000DE,
};

// A tabard's key (36 bytes): the owner of the request, the design (zero
// without one) and the look flags.
struct UiTabardKey {
    uint32_t owner;
    GuildTabard description;
    uint32_t flags;
};
static_assert(sizeof(UiTabardKey) == 36, "tabard key");

class CUiTabardKey {
public:
    typedef UiTabardKey Lookup;
    bool Equals(const UiTabardKey& key) const;
    static unsigned Hash(const UiTabardKey& key);
    unsigned KeyHash() const { return Hash(m_key); }
    UiTabardKey m_key;
};

struct UiTabardEntry : THashTableNode<UiTabardEntry, CUiTabardKey> {
    unsigned refCount;
    HGrMaterial material;       // built on first draw; may stay null
    unsigned tabardId;
};

// The id of the key's entry, made when absent; adds one reference.
unsigned UiTabardAcquire(const UiTabardKey& key);
// Drops one reference; the last frees the id and the entry.
void UiTabardRelease(unsigned tabardId);
// The entry of an id in use (null, after an assertion, for any other).
UiTabardEntry* UiTabardGet(unsigned tabardId);
// The entry's material, built on the first call (null when it cannot be).
HGrMaterial UiTabardGetMaterial(unsigned tabardId);

// What message 70 shows: the owner and a design, or none.
struct UiTabardShow {
    uint32_t owner;
    const GuildTabard* description;
};
// Frame procedure of the tabard view.
int UiTabardProc(const struct FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
