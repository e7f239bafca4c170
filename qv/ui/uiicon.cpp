// Icon caches.  Each cache keeps its textures in a hash table by key and in
// a list from least to most recently used; a lookup moves its entry to the
// most recent end.  A new entry is made room for by destroying the least
// recently used one, but only while the cache holds its maximum of live
// entries: after flushes have emptied some places the cache fills them
// first, and an empty list is never asked for a victim.
//
// The four caches are static objects that live for the whole run; their
// entries are released at UI shut-down.  The getters hand out references
// of the caller's own.
#include "qv/ui/uiicon.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameimage.h"
#include "engine/gr/grtex.h"
#include "qv/composite/composite.h"
#include "qv/const/constitempvp.h"
#include "qv/const/constskill.h"
#include "qv/ui/uigame.h"

// ---- the cache ----------------------------------------------------------------------

UiIconCache::UiIconCache(unsigned maxCount) : m_maxCount(maxCount), m_list(LINK_OFFSET(UiIconEntry, m_listLink)) {
    ASSERT_MSG(maxCount, "maxCount");
}

UiIconCache::~UiIconCache() {
    // Entries are released at UI shut-down, while the renderer still runs;
    // anything left at exit belongs to a renderer that is gone, so only the
    // records are freed.
    while (UiIconEntry* entry = m_list.Head()) {
        entry->m_listLink.Unlink();
        entry->~UiIconEntry();
        FREE(entry);
    }
}

HGrTexture UiIconCache::Load(unsigned key) {
    wchar_t path[4];
    ArchiveFileIdToPath(key, path);
    return GrTextureCreateFromFile(path, UI_ICON_TEXTURE_FLAGS);
}

HGrTexture UiIconCache::LoadVariant(unsigned key, unsigned) {
    return Load(key);
}

HGrTexture UiIconCache::Get(unsigned key) {
    return Lookup(key, false, 0);
}

HGrTexture UiIconCache::GetVariant(unsigned key, unsigned variant) {
    return Lookup(key, true, variant);
}

HGrTexture UiIconCache::Lookup(unsigned key, bool variant, unsigned variantValue) {
    UiIconEntry* entry = m_table.Find(key);
    if (!entry) {
        if (m_table.Count() >= m_maxCount && m_list.Head())
            Destroy(m_list.Head());
        void* mem = ALLOC(sizeof(UiIconEntry), MEM_FLAG_ZERO);
        if (!mem)
            return nullptr;
        entry = new (mem) UiIconEntry();
        entry->SetValue(key);
        entry->texture = variant ? LoadVariant(key, variantValue) : Load(key);
        m_table.Add(entry);
    }
    m_list.LinkTail(entry);     // to the most recent end
    return entry->texture;
}

void UiIconCache::Destroy(UiIconEntry* entry) {
    HandleCloseSafe(entry->texture);
    entry->m_listLink.Unlink();
    entry->~UiIconEntry();
    FREE(entry);
}

void UiIconCache::Drop(unsigned key) {
    if (UiIconEntry* entry = m_table.Find(key))
        Destroy(entry);
}

void UiIconCache::Clear() {
    while (UiIconEntry* entry = m_list.Head())
        Destroy(entry);
}

// ---- the four caches ----------------------------------------------------------------

namespace {

class CItemIconCache : public UiIconCache {
public:
    CItemIconCache() : UiIconCache(UI_ICON_ITEM_MAX) {}
    HGrTexture Load(unsigned itemId) override { return CompositeLoadItemTexture(itemId); }
};

class CPvpIconCache : public UiIconCache {
public:
    CPvpIconCache() : UiIconCache(UI_ICON_PVP_MAX) {}
    HGrTexture LoadVariant(unsigned key, unsigned variant) override {
        const ConstItemPvp* item = ConstItemPvpGet(key / UI_ICON_PVP_VARIANTS);
        if (!item) {
            LogMsg(LOG_SEVERITY_WARNING, "UiIcon: no PvP item %u", key / UI_ICON_PVP_VARIANTS);
            return nullptr;
        }
        // A PvP item's dye is one of its item codes: its icon is undyed.
        return CompositeLoadFileTextureSized(item->fileId, item->itemFlags, variant, 0);
    }
};

class CUnlockIconCache : public UiIconCache {
public:
    CUnlockIconCache() : UiIconCache(UI_ICON_UNLOCK_MAX) {}
    // The unlock record's words hold what the PvP lists filter by (type,
    // chapter, kind mask); it names no model file, so an unlock has no
    // picture of its own and the icon control draws its frame alone.
    HGrTexture Load(unsigned index) override {
        LogMsg(LOG_SEVERITY_NOTE, "UiIcon: PvP unlock %u has no picture", index);
        return nullptr;
    }
};

class CSkillIconCache : public UiIconCache {
public:
    CSkillIconCache() : UiIconCache(UI_ICON_SKILL_MAX) {}
    HGrTexture Load(unsigned skill) override { return UiIconCache::Load(UiSkillGetArtFileId(skill)); }
};

CItemIconCache s_itemIcons;
CPvpIconCache s_pvpIcons;
CUnlockIconCache s_unlockIcons;
CSkillIconCache s_skillIcons;

enum : unsigned {
    SKILL_OVERLAY_FILE = 104946,
    SKILL_EMPTY_FILE = 122685,
    SKILL_OVERLAYS = 5,
    OVERLAY_FRAME = 0,
    OVERLAY_EMPTY = 1,
    OVERLAY_ELITE = 2,
    OVERLAY_MARK_3 = 3,
    OVERLAY_MARK_4 = 4,
    OVERLAY_MODE = 2,
    MARK_MODE = 3,
    SKILL_ICON_INSET = 4,
};

HFrameImageList s_overlaysSkills;
HGrTexture s_emptySkill;

HGrTexture NewReference(HGrTexture texture) {
    return texture ? (HGrTexture)HandleDuplicate(texture) : nullptr;
}

void Overlay(HFrameImageList list, unsigned slot, unsigned image, unsigned mode) {
    if (s_overlaysSkills)
        FrameImageListCopy(list, slot, s_overlaysSkills, image, mode);
}

}  // namespace

// ---- public functions ---------------------------------------------------------------

HGrTexture UiIconGetItemIcon(unsigned itemId) {
    if (!itemId) {
        AssertFail("itemId", __FILE__, __LINE__);
        return nullptr;
    }
    return NewReference(s_itemIcons.Get(itemId));
}

HGrTexture UiIconGetPvpItemIcon(unsigned pvpIndex, unsigned variant) {
    if (!pvpIndex) {
        AssertFail("pvpIndex", __FILE__, __LINE__);
        return nullptr;
    }
    return NewReference(s_pvpIcons.GetVariant(pvpIndex * UI_ICON_PVP_VARIANTS + variant, variant));
}

HGrTexture UiIconGetUnlockIcon(unsigned unlockIndex) {
    if (!unlockIndex) {
        AssertFail("unlockIndex", __FILE__, __LINE__);
        return nullptr;
    }
    return NewReference(s_unlockIcons.Get(unlockIndex));
}

void UiIconSetSkillImage(HFrameImageList list, unsigned slot, unsigned skill, unsigned flags) {
    if (flags & UI_ICON_SKILL_EMPTY) {
        if (!s_emptySkill) {
            wchar_t path[4];
            ArchiveFileIdToPath(SKILL_EMPTY_FILE, path);
            s_emptySkill = GrTextureCreateFromFile(path, 0);
        }
        if (s_emptySkill)
            FrameImageListDraw(list, slot, s_emptySkill, {0, 0}, 0, 0);
        Overlay(list, slot, OVERLAY_FRAME, OVERLAY_MODE);
    } else if (skill) {
        if (HGrTexture icon = s_skillIcons.Get(skill)) {
            const unsigned side = UI_ICON_SIZE - 2 * SKILL_ICON_INSET;
            FrameImageListBlit(list, slot, {SKILL_ICON_INSET, SKILL_ICON_INSET}, icon, {0, 0, side, side}, 0, 0);
        }
        Overlay(list, slot, OVERLAY_FRAME, OVERLAY_MODE);
        const ConstSkill* record = ConstSkillGet(skill);
        if (record && (record->flags & SKILL_FLAG_ELITE))
            Overlay(list, slot, OVERLAY_ELITE, MARK_MODE);
    } else {
        Overlay(list, slot, OVERLAY_EMPTY, OVERLAY_MODE);
    }
    if (flags & UI_ICON_SKILL_MARK_4)
        Overlay(list, slot, OVERLAY_MARK_4, MARK_MODE);
    if (flags & UI_ICON_SKILL_MARK_3)
        Overlay(list, slot, OVERLAY_MARK_3, MARK_MODE);
    if (flags & UI_ICON_SKILL_GREYED) {
        if (HGrTexture slotTexture = FrameImageListGetDims(list, slot, nullptr, nullptr)) {
            GrTextureAdjustColors(slotTexture, 0.0f, 1.0f, 0.0f, 0.25f, 1.0f);
            FrameImageListDraw(list, slot, slotTexture, {0, 0}, 0, 0);
            HandleClose(slotTexture);
        }
    }
}

void UiIconLoadFileImage(HFrameImageList list, unsigned slot, const wchar_t* filename) {
    if (!filename || !filename[0]) {
        AssertFail("filename && filename[0]", __FILE__, __LINE__);
        return;
    }
    if (HGrTexture texture = GrTextureCreateFromFile(filename, UI_ICON_TEXTURE_FLAGS)) {
        FrameImageListDraw(list, slot, texture, {0, 0}, 0, 0);
        HandleClose(texture);
    }
    Overlay(list, slot, OVERLAY_FRAME, OVERLAY_MODE);
}

HFrameImageList UiIconFrameCreate(HGrTexture texture, unsigned flags) {
    const bool blended = flags & 1;
    const unsigned format = blended ? (unsigned)GR_FORMAT_DXT1 : (unsigned)GR_FORMAT_DXTL;
    HFrameImageList list = FrameImageListCreateFromTexture(format, blended ? 7 : 0, blended ? 18 : 0x100000,
                                                           {UI_ICON_SIZE, UI_ICON_SIZE}, 0);
    if (!list)
        return nullptr;
    const unsigned index = FrameImageListAllocImage(list);
    // The second layer takes the overlays (frame, marks) over the icon.
    FrameImageListSetImage(list, format, 7, blended ? 18 : 0);
    FrameImageListSetImageSize(list, 2, 0);
    if (texture)
        FrameImageListDraw(list, index, texture, {0, 0}, 0, 0);
    return list;
}

void UiIconCreateSkillOverlays() {
    if (s_overlaysSkills) {
        AssertFail("!s_overlaysSkills", __FILE__, __LINE__);
        return;
    }
    wchar_t path[4];
    ArchiveFileIdToPath(SKILL_OVERLAY_FILE, path);
    s_overlaysSkills = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, 7, 0,
                                            Coord2u{UI_ICON_SIZE, UI_ICON_SIZE}, Coord2u{256, 128}, path,
                                            SKILL_OVERLAYS);
}

void UiIconShutdown() {
    if (s_overlaysSkills) {
        HandleClose(s_overlaysSkills);
        s_overlaysSkills = nullptr;
    }
    if (s_emptySkill) {
        HandleClose(s_emptySkill);
        s_emptySkill = nullptr;
    }
    s_itemIcons.Clear();
    s_pvpIcons.Clear();
    s_unlockIcons.Clear();
    s_skillIcons.Clear();
}

HGrTexture UiIconFind(unsigned itemId) {
    if (!itemId) {
        // The id comes with a server's item message.
        LogMsg(LOG_SEVERITY_WARNING, "UiIconFind: no item named, nothing refreshed");
        return nullptr;
    }
    // The item's look may have changed: its icon is made again.
    s_itemIcons.Drop(itemId);
    return s_itemIcons.Get(itemId);
}

void UiIconFlushItem(unsigned itemId) {
    s_itemIcons.Drop(itemId);
    FrameBroadcastMessage(UI_MSG_ITEM_ICON_DROPPED, itemId, 0);
}

void UiIconDropItem(unsigned itemId) {
    s_itemIcons.Drop(itemId);
}

void UiIconDropPvpItem(unsigned pvpIndex, unsigned variant) {
    s_pvpIcons.Drop(pvpIndex * UI_ICON_PVP_VARIANTS + variant);
}

void UiIconDropUnlock(unsigned unlockIndex) {
    s_unlockIcons.Drop(unlockIndex);
}
