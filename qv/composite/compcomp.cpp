// Composite components: a composite id's geometry and textures for one
// sex, taken from the texture cache, and the colours that tint them when
// they are painted into the model's skin and armour textures.
#include "qv/composite/compint.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "qv/const/constitemcolor.h"

namespace {

// An entry holds two blocks of five files: one geometry, then four textures. Sex 1 starts at slot
// 5, so its texture 2 is file 5 + 1 + 2 = 8; any other sex value uses the block at 0.
enum : unsigned { FILE_BASE_SEX1 = 5, BLIT_MODE_SKIN = 1, BLIT_MODE_ARMOR = 0 };

// Takes ownership of color and frees what the slot held; null just empties the slot. Passing the
// pointer already in the slot would leave it dangling.
void CompReplaceColor(CompositeColorTransform** slot, CompositeColorTransform* color) {
    delete *slot;
    *slot = color;
}

// The caller owns the result. A null entry gives null, which Blit treats as untinted.
CompositeColorTransform* CompColorOfEntry(const ConstColorEntry* entry) {
    if (!entry)
        return nullptr;
    ConstColorTransform params;
    ConstColorUnpackHsl(entry, &params);
    return new CompositeColorTransform(params);
}

}  // namespace

// May be called again to switch composites: old textures are released, but colours set earlier
// stay. An id of 0 returns before anything changes; Clear is the way to empty a component.
void CCompositeComponent::SetId(unsigned id, unsigned sex, unsigned resolution, bool* provisional) {
    if (provisional)
        *provisional = false;
    if (!id) {
        AssertFail("id", __FILE__, __LINE__);
        return;
    }
    const CompositeDataEntry* entry = CompositeDataGetEntry(id);
    m_fileBase = sex == 1 ? (uint32_t)FILE_BASE_SEX1 : 0u;
    m_flags = 0;
    if (entry->header & COMPOSITE_HEADER_OVERLAY)
        m_flags |= FLAG_OVERLAY;
    if (resolution == 1)
        m_flags |= FLAG_HALF;
    // Below the first item header both tints apply whatever files exist; an item's tints depend on
    // its own files and header.
    if (entry->header < COMPOSITE_HEADER_FIRST_ITEM) {
        m_flags |= FLAG_ARMOR_COLOR | FLAG_SKIN_COLOR;
    } else {
        if (entry->file[m_fileBase + 2])
            m_flags |= FLAG_ARMOR_COLOR;
        if (entry->file[m_fileBase + 4] || (entry->header & COMPOSITE_HEADER_TINT_WITHOUT_MASK))
            m_flags |= FLAG_SKIN_COLOR;
    }
    m_id = id;
    m_geometry = entry->file[m_fileBase];
    // A half request reads the reduced file and is never provisional. The other kind may get a
    // scaled-up texture while the full file is absent.
    const unsigned cacheFlags = resolution == 1 ? COMPOSITE_CACHE_HALF : COMPOSITE_CACHE_PROVISIONAL;
    for (unsigned i = 0; i < TEXTURES; ++i) {
        // Released before the file test, so a slot the new entry does not name ends up null
        // instead of keeping the old composite's texture.
        if (m_texture[i]) {
            HandleClose(m_texture[i]);
            m_texture[i] = nullptr;
        }
        const uint32_t file = entry->file[m_fileBase + 1 + i];
        if (!file)
            continue;
        bool pending = false;
        m_texture[i] = CompositeCacheGetTexture(file, cacheFlags, &pending);
        // One bit per texture slot, so RefreshTextures asks again only for those still
        // provisional.
        if (pending)
            m_flags |= 1u << (FLAG_PROVISIONAL_SHIFT + i);
    }
    if (provisional)
        *provisional = (m_flags & FLAG_PROVISIONAL) != 0;
}

unsigned CCompositeComponent::GetGeometry(bool* overlay) const {
    if (!overlay) {
        AssertFail("overlay", __FILE__, __LINE__);
        return 0;
    }
    *overlay = false;
    if (!m_id) {
        AssertFail("m_id", __FILE__, __LINE__);
        return 0;
    }
    *overlay = (m_flags & FLAG_OVERLAY) != 0;
    return m_geometry;
}

// Empty texture slots are skipped, so a cleared component paints nothing. Tinting needs both the
// flag from SetId and a colour; the mask passed along can be null.
void CCompositeComponent::Blit(HModel model, unsigned profession, unsigned sex, unsigned component,
                               unsigned resolution) const {
    if (!model) {
        AssertFail("model", __FILE__, __LINE__);
        return;
    }
    if (HGrTexture skin = m_texture[TEXTURE_SKIN]) {
        if ((m_flags & FLAG_SKIN_COLOR) && m_skinColor)
            Composite::ITextureBlit(model, skin, profession, sex, COMPOSITE_BLIT_SKIN, component, resolution,
                                    BLIT_MODE_SKIN, *m_skinColor, m_texture[TEXTURE_SKIN_MASK]);
        else
            CompositePlainBlit(model, skin, profession, sex, COMPOSITE_BLIT_SKIN, component, resolution,
                               BLIT_MODE_SKIN);
    }
    if (HGrTexture armor = m_texture[TEXTURE_ARMOR]) {
        if ((m_flags & FLAG_ARMOR_COLOR) && m_armorColor)
            Composite::ITextureBlit(model, armor, profession, sex, COMPOSITE_BLIT_ARMOR, component, resolution,
                                    BLIT_MODE_ARMOR, *m_armorColor, m_texture[TEXTURE_ARMOR_MASK]);
        else
            CompositePlainBlit(model, armor, profession, sex, COMPOSITE_BLIT_ARMOR, component, resolution,
                               BLIT_MODE_ARMOR);
    }
}

// Can be called repeatedly until stillPending is false. If slots 0 and 2 are provisional and only
// slot 0's file has arrived, slot 0 is swapped, bit 2 stays set and stillPending is true.
void CCompositeComponent::RefreshTextures(bool* stillPending) {
    if (!stillPending) {
        AssertFail("scaled", __FILE__, __LINE__);
        return;
    }
    *stillPending = false;
    if (!(m_flags & FLAG_PROVISIONAL))
        return;
    if (!m_id) {
        AssertFail("m_id", __FILE__, __LINE__);
        return;
    }
    const CompositeDataEntry* entry = CompositeDataGetEntry(m_id);
    // Without the provisional flag the cache makes no new scaled texture, though it can still
    // return one it already holds.
    const unsigned cacheFlags = (m_flags & FLAG_HALF) ? COMPOSITE_CACHE_HALF : 0u;
    for (unsigned i = 0; i < TEXTURES; ++i) {
        const uint32_t bit = 1u << (FLAG_PROVISIONAL_SHIFT + i);
        if (!(m_flags & bit))
            continue;
        const uint32_t file = entry->file[m_fileBase + 1 + i];
        if (!file) {
            AssertFail("fileId", __FILE__, __LINE__);
            m_flags &= ~bit;
            continue;
        }
        bool pending = false;
        HGrTexture texture = CompositeCacheGetTexture(file, cacheFlags, &pending);
        // The cache hands out a new reference even here, so it is closed; the slot keeps its
        // texture and its bit for the next call.
        if (pending) {
            if (texture)
                HandleClose(texture);
            continue;
        }
        if (m_texture[i])
            HandleClose(m_texture[i]);
        else
            AssertFail("m_texture[index]", __FILE__, __LINE__);
        m_texture[i] = texture;
        m_flags &= ~bit;
    }
    *stillPending = (m_flags & FLAG_PROVISIONAL) != 0;
}

void CCompositeComponent::SetArmorColor(const ConstColorEntry* color) {
    CompReplaceColor(&m_armorColor, CompColorOfEntry(color));
}

void CCompositeComponent::SetSkinColor(const ConstColorEntry* color) {
    CompReplaceColor(&m_skinColor, CompColorOfEntry(color));
}

// Each slot gets its own copy because each deletes its colour separately.
void CCompositeComponent::SetColors(const ConstColorTransform& color) {
    CompReplaceColor(&m_armorColor, new CompositeColorTransform(color));
    CompReplaceColor(&m_skinColor, new CompositeColorTransform(color));
}

void CCompositeComponent::Clear() {
    m_flags = 0;
    m_fileBase = 0;
    m_id = 0;
    m_geometry = 0;
    // By reference, so the member itself is nulled and a later SetId or Clear cannot close the
    // handle twice.
    for (HGrTexture& texture : m_texture) {
        if (texture)
            HandleClose(texture);
        texture = nullptr;
    }
    CompReplaceColor(&m_armorColor, nullptr);
    CompReplaceColor(&m_skinColor, nullptr);
}
