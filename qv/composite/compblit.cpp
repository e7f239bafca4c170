// Blit textures of composites: the skin (blit 0), armour (blit 1) and
// emblem (blit 2) textures of a model are painted from component textures,
// rectangle by rectangle as the composite tables place each component, and
// tinted on the way by colour transforms.  The emblem texture is painted
// from a team colour and a guild's tabard design.
//
// Every size and coordinate is divided by 2 at half resolution; the
// division is taken per coordinate, so half-resolution rectangles need not
// keep the 4-pixel grid of the compressed formats (the blitter handles
// partial blocks).
#include "qv/composite/compint.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grtex.h"
#include "engine/gr/img/imgblt.h"
#include "engine/model/mdltex.h"
#include "qv/const/constchar.h"
#include "qv/const/constcomposite.h"
#include "qv/const/constguild.h"

namespace {

// Divisor for sizes and coordinates, indexed by resolution: 0 is full size, 1 is half.
const unsigned s_scaleR[COMPOSITE_RESOLUTIONS] = {1, 2};

enum : unsigned {
    TABARD_TEXTURE_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION,
    BLIT_COPY = 0,
    BLIT_MASK_ALPHA = GR_BLT_PRESERVE_DEST_RGB,                        // 4: alpha only
    // The tinted mode writes colour and keeps the destination's alpha, while BLIT_SHAPE_ALPHA
    // writes alpha and keeps the colour. The finish and emblem layers use the two as a pair on the
    // same area.
    BLIT_TINTED = 1 | GR_BLT_PRESERVE_DEST_ALPHA,                      // 3
    BLIT_SHAPE_ALPHA = 1 | GR_BLT_PRESERVE_DEST_RGB,                   // 5
    TABARD_UNPACK_KEY = 1,
};

// Finish parameters of a tabard, finishes 1-13.
const ConstColorTransform s_finishes[COMPOSITE_TABARD_FINISHES] = {
    {0.15f, 0.6f, 0.0f, 0.0f, 1.0f},  {0.15f, 1.0f, 0.8f, 0.65f, 1.0f}, {0.15f, 1.0f, 0.6f, 0.9f, 0.4f},
    {0.15f, 0.9f, 0.0f, 0.9f, 0.35f}, {0.15f, 1.0f, 3.8f, 0.8f, 0.5f},  {0.15f, 0.8f, 2.2f, 0.6f, 0.7f},
    {0.15f, 0.5f, 5.0f, 1.0f, 0.2f},  {0.15f, 1.0f, 0.5f, 0.8f, 0.7f},  {0.15f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0.3f, 0.8f, 0.0f, 0.0f, 1.0f},   {0.15f, 1.0f, 5.8f, 0.7f, 0.6f},  {0.3f, 1.0f, 0.0f, 0.0f, 1.0f},
    {0.9f, 1.0f, 2.8f, 0.9f, 1.0f},
};

// Changes the texture in place. Textures from the cache or from a caller are therefore duplicated
// before they are tinted.
void AdjustColors(HGrTexture texture, const ConstColorTransform& p) {
    GrTextureAdjustColors(texture, p.offset, p.contrast, p.hue, p.saturation, p.luminance);
}

// Run before any table is indexed with these values. CompositeComponentOfType answers an unknown
// type with COMPOSITE_COMPONENTS, which is refused here.
bool CheckBlitArgs(unsigned profession, unsigned blitId, unsigned component, unsigned resolution) {
    if (blitId >= MODEL_NUM_TEX_BLITIDS) {
        AssertFail("blitId < MODEL_NUM_TEX_BLITIDS", __FILE__, __LINE__);
        return false;
    }
    if (component >= COMPOSITE_COMPONENTS) {
        AssertFail("component < COMPOSITE_COMPONENTS", __FILE__, __LINE__);
        return false;
    }
    if (profession >= CHAR_PROFESSIONS) {
        AssertFail("profession < CHAR_PROFESSIONS", __FILE__, __LINE__);
        return false;
    }
    if (resolution >= COMPOSITE_RESOLUTIONS) {
        AssertFail("resolution < arrsize(s_scaleR)", __FILE__, __LINE__);
        return false;
    }
    return true;
}

Rect2u BlitRect(const ConstCompositeBlit& blit) {
    // The right and bottom edges are exclusive: x 10 with width 20 gives x1 = 30.
    return Rect2u{blit.x, blit.y, (unsigned)blit.x + blit.width, (unsigned)blit.y + blit.height};
}

// The model's blit texture (a reference of the caller's), or null.
HGrTexture ModelBlitTexture(HModel model, unsigned blitId) {
    HGrTexture current = nullptr, companion = nullptr;
    ModelGetBlitTexture(model, blitId, &current, &companion);
    // The lookup can also hand out a companion texture, which is not used here, so its reference
    // is released at once.
    if (companion)
        HandleClose(companion);
    return current;
}

// Places each rectangle of a component at its point of the destination,
// the source holding the bounding area from its origin.
template <class BlitOne>
void EachRect(unsigned profession, unsigned sex, unsigned blitId, unsigned component, unsigned s, BlitOne blitOne) {
    unsigned count = 0;
    const ConstCompositeBlit* blits = ConstCompositeGetBlits(profession, sex, blitId, component, &count);
    const Rect2u bounds = CompositeBlitBounds(profession, sex, blitId, component);
    // The origin is divided on its own, with the same rounding as the points below, so point minus
    // source corner is the same for every rectangle. With bounds.x0 = 5, r.x0 = 8 and s = 2, ox is
    // 2, the point 4 and the source 2; halving the difference of 3 instead would give 1 and shift
    // the piece by a pixel.
    const unsigned ox = bounds.x0 / s, oy = bounds.y0 / s;
    for (unsigned i = 0; i < count; ++i) {
        const Rect2u r = BlitRect(blits[i]);
        const Coord2u point = {r.x0 / s, r.y0 / s};
        const Rect2u source = {r.x0 / s - ox, r.y0 / s - oy, r.x1 / s - ox, r.y1 / s - oy};
        blitOne(point, source);
    }
}

unsigned RaiseToPowerOfTwo(unsigned value) {
    // Exact powers of two are returned unchanged, since the code below would double them; 0
    // becomes 1.
    if (value <= 1 || !(value & (value - 1)))
        return value ? value : 1;
    unsigned highest = 0;
    // Finds the top set bit: for 100 it stops at 6, and the result is 1 << 7 = 128.
    while (value >> (highest + 1))
        ++highest;
    return 1u << (highest + 1);
}

}  // namespace

unsigned CompositeComponentOfType(unsigned type) {
    return type < COMPOSITE_COMPONENT_TYPES ? ConstCompositeGetComponent(type) : (unsigned)COMPOSITE_COMPONENTS;
}

void CompositeColorTransform::Apply(HGrTexture texture) const {
    AdjustColors(texture, m_params);
}

unsigned CompositeScale(unsigned resolution) {
    if (resolution >= COMPOSITE_RESOLUTIONS) {
        AssertFail("resolution < arrsize(s_scaleR)", __FILE__, __LINE__);
        // A bad resolution falls back to full size, so callers can still divide by the result.
        return 1;
    }
    return s_scaleR[resolution];
}

HGrTexture CompositeCreateBlitTexture(unsigned blitId, unsigned resolution, unsigned textureFlags) {
    if (resolution >= COMPOSITE_RESOLUTIONS) {
        AssertFail("resolution < arrsize(s_scaleR)", __FILE__, __LINE__);
        return nullptr;
    }
    if (blitId >= MODEL_NUM_TEX_BLITIDS) {
        AssertFail("blitId < MODEL_NUM_TEX_BLITIDS", __FILE__, __LINE__);
        return nullptr;
    }
    const ConstCompositeDims* dims = ConstCompositeGetDims(blitId);
    // A zero dimension in the table marks a blit that has no painted texture.
    if (!dims->width || !dims->height) {
        LogMsg(LOG_SEVERITY_WARNING, "CompositeCreateBlitTexture: blit %u is not painted", blitId);
        return nullptr;
    }
    const unsigned s = s_scaleR[resolution];
    const Coord2u size = {dims->width / s, dims->height / s};
    const unsigned flags = textureFlags | (resolution ? (unsigned)GR_TEXTURE_HIGH_DETAIL : 0u);
    // The caller owns the new texture and closes it. Its contents have yet to be painted.
    return GrTextureCreateEmpty(ConstCompositeGetFormat(blitId), size, 0, flags);
}

HGrTexture CompositeCreateTabardTexture(unsigned resolution) {
    return CompositeCreateBlitTexture(COMPOSITE_BLIT_EMBLEM, resolution, TABARD_TEXTURE_FLAGS);
}

void CompositeApplyTexture(HGrTexture texture, unsigned resolution, const uint32_t* tabard, unsigned teamColor) {
    // The tabard and the team colour change places between the two parameter lists.
    CompositeApplyTabard(texture, resolution, teamColor, tabard);
}

Rect2u CompositeBlitBounds(unsigned profession, unsigned sex, unsigned blitId, unsigned component) {
    const ConstCompositeDims* dims = ConstCompositeGetDims(blitId < MODEL_NUM_TEX_BLITIDS ? blitId : 0);
    // Starts inside out, with the minimum at the full size and the maximum at 0, so the first
    // rectangle sets all four edges. Rectangles spanning x 10 to 20 and 30 to 50 give 10 to 50.
    // Without rectangles the inverted bounds are returned, which ITextureBlit takes as nothing to
    // paint. The result is in full-resolution pixels.
    Rect2u bounds = {dims->width, dims->height, 0, 0};
    unsigned count = 0;
    const ConstCompositeBlit* blits = ConstCompositeGetBlits(profession, sex, blitId, component, &count);
    for (unsigned i = 0; i < count; ++i) {
        const Rect2u r = BlitRect(blits[i]);
        bounds.x0 = r.x0 < bounds.x0 ? r.x0 : bounds.x0;
        bounds.y0 = r.y0 < bounds.y0 ? r.y0 : bounds.y0;
        bounds.x1 = r.x1 > bounds.x1 ? r.x1 : bounds.x1;
        bounds.y1 = r.y1 > bounds.y1 ? r.y1 : bounds.y1;
    }
    return bounds;
}

// Copies the source untinted into the component's rectangles. The source must already be at the
// given resolution and hold the component's bounding area from its origin; it stays the caller's.
void CompositePlainBlit(HModel model, HGrTexture source, unsigned profession, unsigned sex, unsigned blitId,
                        unsigned component, unsigned resolution, unsigned mode) {
    if (!CheckBlitArgs(profession, blitId, component, resolution))
        return;
    HGrTexture dest = ModelBlitTexture(model, blitId);
    if (!dest)
        return;
    EachRect(profession, sex, blitId, component, s_scaleR[resolution],
             [&](const Coord2u& point, const Rect2u& rect) { GrTextureBltTexture(dest, point, source, rect, 0, mode); });
    HandleClose(dest);
}

// Rounds both sides up to powers of two and never lets the width be less than the height: 100 x 30
// gives 128 x 32, but 30 x 100 gives 128 x 128.
Coord2u Composite::MaskWorkSize(unsigned width, unsigned height) {
    const unsigned w = RaiseToPowerOfTwo(width), h = RaiseToPowerOfTwo(height);
    return Coord2u{w > h ? w : h, h};
}

// Paints a tinted component into the model's blit texture. Without a mask, a tinted copy of the
// source is blitted with the given mode. With a mask, the plain source goes down first and the
// tinted copy is laid over it, carrying the mask as its alpha. Source and mask are left unchanged
// and stay the caller's.
void Composite::ITextureBlit(HModel model, HGrTexture source, unsigned profession, unsigned sex, unsigned blitId,
                             unsigned component, unsigned resolution, unsigned mode,
                             const CompositeColorTransform& color, HGrTexture mask) {
    if (!CheckBlitArgs(profession, blitId, component, resolution))
        return;
    HGrTexture dest = ModelBlitTexture(model, blitId);
    if (!dest) {
        LogMsg(LOG_SEVERITY_WARNING, "Composite::ITextureBlit(): ModelGetTexture() with blit id %u failed", blitId);
        return;
    }
    const unsigned s = s_scaleR[resolution];
    Rect2u bounds = CompositeBlitBounds(profession, sex, blitId, component);
    bounds = Rect2u{bounds.x0 / s, bounds.y0 / s, bounds.x1 / s, bounds.y1 / s};
    // A component without rectangles in this texture has nothing to paint.
    if (bounds.x0 > bounds.x1 || bounds.y0 > bounds.y1) {
        // The model lookup gave a reference, so this early exit has to release it as well.
        HandleClose(dest);
        return;
    }
    HGrTexture work;
    if (mask) {
        const Coord2u size = MaskWorkSize(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
        // DXT5 has an alpha channel, which the mask needs.
        work = GrTextureCreateEmpty(GR_FORMAT_DXT5, size, 0, 0);
        GrTextureBlt(work, Coord2u{0, 0}, source, BLIT_COPY);
        // Replaces only the alpha, so work ends up with the source's colours and the mask's alpha.
        GrTextureBlt(work, Coord2u{0, 0}, mask, BLIT_MASK_ALPHA);
    } else {
        // The tint below works in place, so it must act on a copy and not on the caller's source.
        work = GrTextureDuplicate(source);
    }
    color.Apply(work);
    EachRect(profession, sex, blitId, component, s, [&](const Coord2u& point, const Rect2u& rect) {
        if (mask) {
            // This order matters: the plain blit would cover the tinted layer if it came second.
            // The tinted blit keeps the destination alpha that the plain one left.
            GrTextureBltTexture(dest, point, source, rect, 0, mode);
            GrTextureBltTexture(dest, point, work, rect, 0, BLIT_TINTED);
        } else {
            GrTextureBltTexture(dest, point, work, rect, 0, mode);
        }
    });
    HandleClose(work);
    HandleClose(dest);
}

// Paints the layers from the bottom up: base shape, pattern, finish, emblem. Tabard words 0, 1 and
// 2 are the packed colours of base, pattern and emblem; words 3, 4, 5 and 6 choose the shape,
// pattern, emblem and finish. A null tabard paints just the base in the team colour. The
// destination stays the caller's.
void CompositeApplyTabard(HGrTexture dest, unsigned resolution, unsigned teamColorId, const uint32_t* tabard) {
    if (!teamColorId && !tabard) {
        AssertFail("teamColorId || tabard", __FILE__, __LINE__);
        return;
    }
    if (!dest || resolution >= COMPOSITE_RESOLUTIONS) {
        AssertFail(!dest ? "dest" : "resolution < arrsize(s_scaleR)", __FILE__, __LINE__);
        return;
    }
    // At half resolution the cache is asked for half-size textures, so they match the destination.
    const unsigned cacheFlags = resolution == 1 ? (COMPOSITE_CACHE_HALF | COMPOSITE_CACHE_PROVISIONAL) : 0u;
    // A design comes from guild records of the server: indices past the
    // tables are logged and read as 0 (the tables' own clamp).
    unsigned shape = tabard ? tabard[3] : 0;
    if (shape >= GUILD_PATTERNS) {
        LogMsg(LOG_SEVERITY_WARNING, "Tabard shape %u out of range; shape 0 used", shape);
        shape = 0;
    }
    const ConstGuildPattern* shapeFiles = ConstGuildPatternGetFileIds(shape);

    HGrTexture base = CompositeCacheGetTexture(shapeFiles->fileIds[0], cacheFlags, nullptr);
    // Without the base texture nothing is painted and the destination keeps its contents.
    if (!base)
        return;
    GrTextureBlt(dest, Coord2u{0, 0}, base, BLIT_COPY);
    ConstColorTransform color;
    const ConstColorTransform* team = teamColorId ? ConstColorGetTeamInfo(teamColorId) : nullptr;
    // A team colour takes precedence over the guild's base colour. An id without team info falls
    // back to the tabard, and with no tabard either the base stays untinted.
    if (team) {
        AdjustColors(dest, *team);
    } else if (tabard) {
        ConstColorGetPackedGuildColor(tabard[0], &color);
        AdjustColors(dest, color);
    }
    // Pattern, finish and emblem all come from the design, so a plain team colour ends here.
    if (!tabard) {
        HandleClose(base);
        return;
    }

    const uint32_t patternFile = *ConstGuildPatternGetVariantFileId(tabard[4]);
    if (patternFile) {
        // Starts from the untinted base rather than dest, which already carries the base tint. The
        // pattern then supplies just the alpha, deciding where the second colour shows.
        HGrTexture work = GrTextureDuplicate(base);
        HGrTexture pattern = CompositeCacheGetTexture(patternFile, cacheFlags, nullptr);
        GrTextureBlt(work, Coord2u{0, 0}, pattern, BLIT_MASK_ALPHA);
        HandleClose(pattern);
        if (team) {
            color = *team;
            // Under the team's own transform the pattern would match the base and not show, so its
            // offset is lowered, for example from 0.5 to 0.25. The change is made on a copy,
            // leaving the shared team entry alone.
            color.offset -= 0.25f;
        } else {
            ConstColorGetPackedGuildColor(tabard[1], &color);
        }
        AdjustColors(work, color);
        GrTextureBlt(dest, Coord2u{0, 0}, work, BLIT_TINTED);
        HandleClose(work);
    }

    const unsigned finish = tabard[6];
    // Finishes count from 1 and 0 means none, so the largest valid value is the table size itself,
    // and finish 13 reads entry 12.
    if (finish > COMPOSITE_TABARD_FINISHES) {
        LogMsg(LOG_SEVERITY_WARNING, "Tabard finish %u out of range; none painted", finish);
    } else if (finish) {
        HGrTexture finishTexture = CompositeCacheGetTexture(shapeFiles->fileIds[1], cacheFlags, nullptr);
        HGrTexture work = GrTextureDuplicate(finishTexture);
        HandleClose(finishTexture);
        // The alpha is written from the copy before it is tinted and unpacked; the colour pass
        // follows with the altered copy.
        GrTextureBlt(dest, Coord2u{0, 0}, work, BLIT_SHAPE_ALPHA);
        AdjustColors(work, s_finishes[finish - 1]);
        GrTextureUnpack(work, TABARD_UNPACK_KEY);
        GrTextureBlt(dest, Coord2u{0, 0}, work, BLIT_TINTED);
        HandleClose(work);
    }

    const uint32_t emblemFile = *ConstGuildEmblemGetFileId(tabard[5]);
    if (emblemFile) {
        HGrTexture emblem = CompositeCacheGetTexture(emblemFile, cacheFlags, nullptr);
        HGrTexture work = GrTextureDuplicate(emblem);
        HandleClose(emblem);
        const unsigned width = ConstCompositeGetDims(COMPOSITE_BLIT_EMBLEM)->width;
        // The position is worked out at full size and divided last. For a width of 512, two thirds
        // is 341, rounded down to a multiple of 4 is 340, less 64 is 276, and at half resolution
        // 138. The subtraction is unsigned, so the width must be at least 96.
        const Coord2u point = {(((2 * width / 3) & ~3u) - 64) / s_scaleR[resolution], 0};
        GrTextureBlt(dest, point, work, BLIT_SHAPE_ALPHA);
        // The emblem takes its colour from the design even when a team colour tints the base and
        // pattern.
        ConstColorGetPackedGuildColor(tabard[2], &color);
        AdjustColors(work, color);
        GrTextureUnpack(work, TABARD_UNPACK_KEY);
        GrTextureBlt(dest, point, work, BLIT_TINTED);
        HandleClose(work);
    }
    // Held until the end of the painting; the pattern step duplicates it after dest has been
    // tinted.
    HandleClose(base);
}
