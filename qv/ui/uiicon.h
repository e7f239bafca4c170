// Icon caches: the item, PvP item, unlock and skill icons the game windows
// show, kept as textures by key, least recently used first out, so that
// the icons of a few windows' worth of items stay loaded and no more.
#pragma once
#include <stdint.h>

#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"

struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HFrameImageList__;
typedef HFrameImageList__* HFrameImageList;

enum : unsigned {
    UI_ICON_ITEM_MAX = 54,
    UI_ICON_PVP_MAX = 54,
    UI_ICON_UNLOCK_MAX = 54,
    UI_ICON_SKILL_MAX = 64,
    UI_ICON_PVP_VARIANTS = 340,         // PvP key = index x 340 + variant
    UI_ICON_TEXTURE_FLAGS = 80,
    UI_ICON_SIZE = 56,
    UI_MSG_ITEM_ICON_DROPPED = 0x10000172,  // param1: item id
    // UiIconSetSkillImage flags
    UI_ICON_SKILL_GREYED = 0x1,
    UI_ICON_SKILL_EMPTY = 0x4,
    UI_ICON_SKILL_MARK_3 = 0x8,
    UI_ICON_SKILL_MARK_4 = 0x10,
};

struct UiIconEntry : THashTableNode<UiIconEntry, THashKeyVal<unsigned>> {
    HGrTexture texture;           // owned by the cache
    TLink<UiIconEntry> m_listLink;
};

// A cache of at most maxCount textures by 32-bit key.  The load operations
// make the texture of a key that is not cached; the base class loads the
// texture of the archive file whose id is the key.
class UiIconCache {
public:
    explicit UiIconCache(unsigned maxCount);
    virtual ~UiIconCache();
    UiIconCache(const UiIconCache&) = delete;
    UiIconCache& operator=(const UiIconCache&) = delete;

    virtual HGrTexture Load(unsigned key);
    virtual HGrTexture LoadVariant(unsigned key, unsigned variant);

    // The cached texture of the key, loaded when absent (no new reference).
    HGrTexture Get(unsigned key);
    HGrTexture GetVariant(unsigned key, unsigned variant);
    // Drops one entry, or all of them (textures closed).
    void Drop(unsigned key);
    void Clear();
    unsigned Count() const { return m_table.Count(); }
    unsigned MaxCount() const { return m_maxCount; }

private:
    HGrTexture Lookup(unsigned key, bool variant, unsigned variantValue);
    void Destroy(UiIconEntry* entry);

    const unsigned m_maxCount;
    TList<UiIconEntry> m_list;    // least recently used first
    THashTable<UiIconEntry, THashKeyVal<unsigned>> m_table;
};

// New references (the caller closes them) to cached icons; a zero key is a
// programming error.
HGrTexture UiIconGetItemIcon(unsigned itemId);
HGrTexture UiIconGetPvpItemIcon(unsigned pvpIndex, unsigned variant);
HGrTexture UiIconGetUnlockIcon(unsigned unlockIndex);
// Fills an image-list slot with a skill's icon and its overlays (skill 0:
// an empty slot); flags UI_ICON_SKILL_*.
void UiIconSetSkillImage(HFrameImageList list, unsigned slot, unsigned skill, unsigned flags);
// Draws the texture of a file into a slot and adds the frame overlay.
void UiIconLoadFileImage(HFrameImageList list, unsigned slot, const wchar_t* filename);
// An image list of one 56 x 56 image over a texture (flags bit 0: the
// blended variant).
HFrameImageList UiIconFrameCreate(HGrTexture texture, unsigned flags);
// The skill overlays at UI start; at UI shut-down, the overlays, the
// empty-skill texture and every cached icon go.
void UiIconCreateSkillOverlays();
void UiIconShutdown();
// Refreshes an item's cached icon (dropped and made again) and returns it
// (no new reference; null, logged, for item 0).
HGrTexture UiIconFind(unsigned itemId);
// Drops an item's cached icon and tells the windows (0x10000172), or only
// drops it.
void UiIconFlushItem(unsigned itemId);
void UiIconDropItem(unsigned itemId);
// Drops the cached icon of a PvP item's variant, or of an unlock (their
// model file came after the icon was made without it).
void UiIconDropPvpItem(unsigned pvpIndex, unsigned variant);
void UiIconDropUnlock(unsigned unlockIndex);
