// Tabard cache and the tabard view.
//
// Entries live in a hash table keyed by HashMix over the 36 key bytes and
// are named by ids from a small id manager: an array of entry pointers by
// id (id 0 is never used) and a stack of freed ids, reused last freed
// first.  A view holds one reference to the id it shows; the entry, its id
// and its material go with the last reference.
//
// The material is built on an entry's first draw: a tabard texture
// painted with the design, then one stage blending it, with a second stage
// of the finish art when the key asks for it.
#include "qv/ui/uitabard.h"

#include <string.h>

#include <new>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "qv/composite/composite.h"

// Compares raw bytes, any padding included, so a key has to be zeroed before its fields are
// filled; otherwise two equal designs could miss each other in the cache.
bool CUiTabardKey::Equals(const UiTabardKey& key) const {
    return memcmp(&m_key, &key, sizeof(key)) == 0;
}

unsigned CUiTabardKey::Hash(const UiTabardKey& key) {
    return HashMix(&key, sizeof(key));
}

namespace {

enum : unsigned {
    FINISH_ART_FILE = 107270,
    FINISH_ART_FLAGS = 16,
    TABARD_MATERIAL_FLAGS = 992,
    TABARD_LAYER = 5,
};

// Ids start at 1 and the array never shrinks. After adds returning 1, 2 and 3, removing 1 and then
// 2 makes the next adds return 2, 1 and then 4.
class CIdManager {
public:
    unsigned Add(UiTabardEntry* entry) {
        unsigned id;
        if (!m_free.empty()) {
            id = m_free.back();
            m_free.pop_back();
        } else {
            if (m_entries.empty())
                m_entries.push_back(nullptr);   // id 0 is reserved
            id = (unsigned)m_entries.size();
            m_entries.push_back(nullptr);
        }
        m_entries[id] = entry;
        return id;
    }
    // Expects an id that is in use: removing one twice would put it on the free stack twice and
    // hand it to two entries.
    void Remove(unsigned id) {
        m_entries[id] = nullptr;
        m_free.push_back(id);
    }
    // Rejects 0, ids beyond the array and freed ids. A freed id that was handed out again passes,
    // so a holder must forget its id when it releases it.
    bool Validate(unsigned id) const { return id && id < m_entries.size() && m_entries[id]; }
    UiTabardEntry* Get(unsigned id) const { return m_entries[id]; }

private:
    std::vector<UiTabardEntry*> m_entries;
    std::vector<unsigned> m_free;
};

// The tabard cache: entries by key and by id.
struct UiTabardCache {
    THashTable<UiTabardEntry, CUiTabardKey> m_table;
    CIdManager m_idMgr;
};
UiTabardCache s_tabards;

// Gives up with null when the base texture cannot be created. Missing finish art does not stop the
// build: layers stays 1 and the tabard goes without it.
HGrMaterial BuildMaterial(const UiTabardKey& key) {
    HGrTexture textures[2] = {};
    textures[0] = CompositeCreateTabardTexture((key.flags & UI_TABARD_HALF) ? 1 : 0);
    if (!textures[0])
        return nullptr;
    CompositeApplyTexture(textures[0], (key.flags & UI_TABARD_HALF) ? 1 : 0,
                          (key.flags & UI_TABARD_NO_DESCRIPTION) ? nullptr : key.description.words, key.owner);
    GrTextureUnpack(textures[0], 1);
    unsigned layers = 1;
    if (key.flags & UI_TABARD_FINISHED) {
        wchar_t path[4];
        ArchiveFileIdToPath(FINISH_ART_FILE, path);
        textures[1] = GrTextureCreateFromFile(path, FINISH_ART_FLAGS);
        if (textures[1])
            layers = 2;
    }
    const unsigned texOp[2] = {7, 13};
    const uint32_t texFlags[2] = {0, 0};
    const int texArray[2] = {0, 0};
    const int texTransform[2] = {0, -1};
    HGrMaterial material =
        GrMaterialCreate(layers, textures, texOp, texFlags, texArray, texTransform, TABARD_MATERIAL_FLAGS, 0);
    // The handles are local to this function and are closed whether or not the material was
    // created; the second is null when there is no finish layer.
    for (HGrTexture texture : textures)
        HandleCloseSafe(texture);
    return material;
}

// ---- the view ----

void TabardShow(unsigned frameId, unsigned styles, unsigned owner, const GuildTabard* description) {
    // Zeroing first also gives keys without a description the same empty design, so such tabards
    // with equal owner and flags share one entry.
    UiTabardKey key;
    memset(&key, 0, sizeof(key));
    key.owner = owner;
    if (description)
        key.description = *description;
    else
        key.flags |= UI_TABARD_NO_DESCRIPTION;
    if (styles & UI_TABARD_STYLE_HALF)
        key.flags |= UI_TABARD_HALF;
    if (styles & UI_TABARD_STYLE_FINISHED)
        key.flags |= UI_TABARD_FINISHED;
    // The new reference is taken before the old one is dropped. When this view is the only holder
    // and the key is unchanged, the count goes 1, 2, 1 and the entry keeps its material; the other
    // order would destroy and rebuild it. If acquiring fails, id is 0 and the view draws nothing.
    const unsigned id = UiTabardAcquire(key);
    if (const unsigned old = FrameGetUserData(frameId))
        UiTabardRelease(old);
    FrameSetUserData(frameId, id);
    FrameInvalidate(frameId);
}

void ShowGuild(unsigned frameId, unsigned styles) {
    TabardShow(frameId, styles, 0, GuildCliGetGuildTabard(0));
}

void TabardDraw(unsigned frameId, const FrameContentRecord* record) {
    const unsigned id = FrameGetUserData(frameId);
    if (!id || !(record->layerMask & (1u << TABARD_LAYER)) || record->width <= 0 || record->height <= 0)
        return;
    HGrMaterial material = UiTabardGetMaterial(id);
    if (!material)
        return;
    // Fits a rectangle half as wide as high, centred in the frame. A 200 x 200 frame has r = 1, so
    // w becomes 100 and the rectangle spans x 50 to 150; a 50 x 200 frame has r = 0.25, so h
    // becomes 100 and it spans y 50 to 150.
    const float r = record->width / record->height;
    float w = record->width, h = record->height;
    if (r > 0.5f)
        w *= 0.5f / r;
    else
        h *= 2.0f * r;
    const FrameRectF rect = {(record->width - w) / 2, (record->height - h) / 2, (record->width + w) / 2,
                             (record->height + h) / 2};
    // The texture's rows run top down: the picture is flipped vertically.
    const FramePointF texSize = {1.0f, -1.0f};
    const FramePointF texPos = {0.0f, 1.0f};
    FrameSetContentModel(frameId, &rect, material, &texSize, &texPos, TABARD_LAYER, nullptr);
}

}  // namespace

unsigned UiTabardAcquire(const UiTabardKey& key) {
    const unsigned hash = CUiTabardKey::Hash(key);
    UiTabardEntry* entry = s_tabards.m_table.Find(hash, key);
    if (!entry) {
        void* mem = ALLOC(sizeof(UiTabardEntry), MEM_FLAG_ZERO);
        if (!mem)
            return 0;
        entry = new (mem) UiTabardEntry();
        entry->m_key = key;
        entry->tabardId = s_tabards.m_idMgr.Add(entry);
        s_tabards.m_table.Add(entry, hash);
    }
    // Counts for found and new entries alike; a new one starts from 0. Each successful call
    // therefore needs one UiTabardRelease.
    ++entry->refCount;
    return entry->tabardId;
}

UiTabardEntry* UiTabardGet(unsigned tabardId) {
    if (!s_tabards.m_idMgr.Validate(tabardId)) {
        AssertFail("m_idMgr.Validate(tabardId)", __FILE__, __LINE__);
        return nullptr;
    }
    return s_tabards.m_idMgr.Get(tabardId);
}

void UiTabardRelease(unsigned tabardId) {
    UiTabardEntry* entry = UiTabardGet(tabardId);
    if (!entry || --entry->refCount)
        return;
    s_tabards.m_idMgr.Remove(tabardId);
    HandleCloseSafe(entry->material);
    // The entry was built by placement new in memory from ALLOC, so the destructor is called by
    // hand before FREE.
    entry->~UiTabardEntry();
    FREE(entry);
}

HGrMaterial UiTabardGetMaterial(unsigned tabardId) {
    UiTabardEntry* entry = UiTabardGet(tabardId);
    if (!entry)
        return nullptr;
    // A failed build leaves the material null, so the next draw tries again. The handle returned
    // still belongs to the entry, which closes it on its last release; callers must not close it.
    if (!entry->material) {
        entry->material = BuildMaterial(entry->m_key);
        if (!entry->material)
            LogMsg(LOG_SEVERITY_WARNING, "UiTabard: no material for tabard %u", tabardId);
    }
    return entry->material;
}

int UiTabardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (hdr->styles & UI_TABARD_STYLE_FOLLOW_GUILD) {
                FrameRegisterMessage(hdr->frameId, UI_MSG_GUILD_TABARD_CHANGED);
                // Without a guild tabard nothing is shown at creation; the later change message
                // calls ShowGuild without this test.
                if (GuildCliGetGuildTabard(0))
                    ShowGuild(hdr->frameId, hdr->styles);
            } else if (const UiTabardShow* show =
                           param1 ? *reinterpret_cast<const UiTabardShow* const*>(param1) : nullptr) {
                // At creation param1 points to a pointer to the UiTabardShow, while
                // UI_TABARD_MSG_SHOW passes the UiTabardShow pointer itself.
                TabardShow(hdr->frameId, hdr->styles, show->owner, show->description);
            }
            FrameSetMouseFlags(hdr->frameId, 0, ~0u);
            break;
        case FRAME_MSG_DESTROY:
            if (const unsigned id = FrameGetUserData(hdr->frameId)) {
                FrameSetUserData(hdr->frameId, 0);
                UiTabardRelease(id);
            }
            break;
        case UI_TABARD_MSG_SHOW:
            if (const UiTabardShow* show = reinterpret_cast<const UiTabardShow*>(param1))
                TabardShow(hdr->frameId, hdr->styles, show->owner, show->description);
            return 0;
        case UI_MSG_GUILD_TABARD_CHANGED:
            ShowGuild(hdr->frameId, hdr->styles);
            return 0;
        case FRAME_MSG_SIZE_QUERY:
            if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1)) {
                // The wish is 64 x 128, scaled down to fit with the 1:2 shape kept. With 32 x 50
                // available, the width first gives 32 x 64; 64 exceeds 50, so the result becomes
                // 25 x 50.
                const float w0 = query->availWidth, h0 = query->availHeight;
                float a = 64, b = 128;
                if (w0 < 64) {
                    a = w0;
                    b = w0 / 64 * 128;
                }
                if (query->result)
                    *query->result = b > h0 ? FrameSizeF{h0 / b * a, h0} : FrameSizeF{a, b};
                return 1;
            }
            break;
        case FRAME_MSG_CONTENT:
            if (param1)
                TabardDraw(hdr->frameId, reinterpret_cast<const FrameContentRecord*>(param1));
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
