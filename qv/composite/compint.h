// Composite models, module internals: the texture cache and the blits that
// paint component textures into a model's blit textures.
#pragma once
#include <stdint.h>

#include "engine/gr/img/imgfmt.h"   // Coord2u, Rect2u
#include "qv/composite/composite.h"
#include "qv/const/constcolor.h"

struct HModel__;
typedef HModel__* HModel;

enum : unsigned {
    // Cache flags: bit 0 half resolution (the reduced file read directly);
    // bit 1 a missing full file may be stood in for by a provisional texture
    // (with bit 0: the full file with its largest level dropped).
    COMPOSITE_CACHE_HALF = 1,
    COMPOSITE_CACHE_PROVISIONAL = 2,
    COMPOSITE_RESOLUTIONS = 2,
    COMPOSITE_BLIT_SKIN = 0,
    COMPOSITE_BLIT_ARMOR = 1,
    COMPOSITE_BLIT_EMBLEM = 2,
    COMPOSITE_TABARD_FINISHES = 13,
};

// A colour transform of the renderer's five parameters, applied to a
// texture with GrTextureAdjustColors.
class CompositeColorTransform {
public:
    explicit CompositeColorTransform(const ConstColorTransform& params) : m_params(params) {}
    virtual ~CompositeColorTransform() {}
    virtual void Apply(HGrTexture texture) const;
    const ConstColorTransform& Params() const { return m_params; }
private:
    ConstColorTransform m_params;
};

// ---- texture cache (compcache.cpp) ----

// A texture of the file (a reference of the caller's); *provisional (may be
// null) tells whether it stands in for a full file not yet arrived.
HGrTexture CompositeCacheGetTexture(unsigned fileId, unsigned cacheFlags, bool* provisional);
// Releases every cached texture.
void CompositeCacheClear();
unsigned CompositeCacheCount();

// ---- blits (compblit.cpp) ----

// The divisor of sizes and coordinates at a resolution (0 full, 1 half).
unsigned CompositeScale(unsigned resolution);
// An empty texture of a blit id's format and size at a resolution.  Null
// for the blit ids that are not painted.
HGrTexture CompositeCreateBlitTexture(unsigned blitId, unsigned resolution, unsigned textureFlags);
// The bounding rectangle (full resolution) of a component's rectangles in a
// blit texture; a component texture holds exactly this area.  An empty
// list gives an invalid rectangle (x0 > x1).
Rect2u CompositeBlitBounds(unsigned profession, unsigned sex, unsigned blitId, unsigned component);
// Copies a component texture into the model's blit texture, rectangle by
// rectangle, with a blit mode of GrTextureBltTexture.
void CompositePlainBlit(HModel model, HGrTexture source, unsigned profession, unsigned sex, unsigned blitId,
                        unsigned component, unsigned resolution, unsigned mode);
// Paints the tabard design (null: the team colour alone) into an emblem
// texture.
void CompositeApplyTabard(HGrTexture dest, unsigned resolution, unsigned teamColorId, const uint32_t* tabard);

namespace Composite {
// As CompositePlainBlit with the source tinted by a colour transform,
// through its mask when one is given.
void ITextureBlit(HModel model, HGrTexture source, unsigned profession, unsigned sex, unsigned blitId,
                  unsigned component, unsigned resolution, unsigned mode, const CompositeColorTransform& color,
                  HGrTexture mask);
// The size of the work texture of a tinted blit with a mask over bounds
// of the given size: each side raised to a power of two, the width the
// larger of both.
Coord2u MaskWorkSize(unsigned width, unsigned height);
}  // namespace Composite

struct ConstColorEntry;

// ---- components (compcomp.cpp) ----

// One component of a composite (face, hair, a body part, the emblem): the
// geometry file and the four textures of a composite id for a sex, and the
// colours its skin and armour textures are tinted with.
class CCompositeComponent {
public:
    enum : uint32_t {
        FLAG_ARMOR_COLOR = 0x1,     // texture 0 takes the armour colour
        FLAG_SKIN_COLOR = 0x2,      // texture 2 takes the skin colour
        FLAG_HALF = 0x8,            // half resolution
        FLAG_OVERLAY = 0x10,        // geometry added to the base part's
        FLAG_PROVISIONAL_SHIFT = 5, // bits 5-8: textures 0-3 provisional
        FLAG_PROVISIONAL = 0xF << 5,
    };
    enum : unsigned { TEXTURE_ARMOR, TEXTURE_ARMOR_MASK, TEXTURE_SKIN, TEXTURE_SKIN_MASK, TEXTURES };

    CCompositeComponent() {}
    ~CCompositeComponent() { Clear(); }
    CCompositeComponent(const CCompositeComponent&) = delete;
    CCompositeComponent& operator=(const CCompositeComponent&) = delete;

    // Loads the component of a composite id (1 up to the entry count) for
    // a sex at a resolution; *provisional (may be null) tells whether a
    // texture stands in for a file still downloading.
    void SetId(unsigned id, unsigned sex, unsigned resolution, bool* provisional);
    // The geometry file id, and whether it is an overlay.
    unsigned GetGeometry(bool* overlay) const;
    // Paints the skin and armour textures into the model's blit textures.
    void Blit(HModel model, unsigned profession, unsigned sex, unsigned component, unsigned resolution) const;
    // Asks again for provisional textures; *stillPending tells whether any
    // remain.
    void RefreshTextures(bool* stillPending);
    void SetArmorColor(const ConstColorEntry* color);
    void SetSkinColor(const ConstColorEntry* color);
    void SetColors(const ConstColorTransform& color);
    void Clear();

    unsigned Id() const { return m_id; }
    uint32_t Flags() const { return m_flags; }
    HGrTexture Texture(unsigned index) const { return index < TEXTURES ? m_texture[index] : nullptr; }
    const CompositeColorTransform* ArmorColor() const { return m_armorColor; }
    const CompositeColorTransform* SkinColor() const { return m_skinColor; }

private:
    uint32_t m_flags = 0;
    uint32_t m_fileBase = 0;
    uint32_t m_id = 0;
    uint32_t m_geometry = 0;
    HGrTexture m_texture[TEXTURES] = {};
    CompositeColorTransform* m_armorColor = nullptr;
    CompositeColorTransform* m_skinColor = nullptr;
};
