// Ground decals: the two classes, the per-frame animation and removal.
//
// A decal is a record in one array: its class, its overlay, its age and the
// flags of what is still to happen.  Every frame the age grows and each
// pending step of the class is applied to the overlay; a decal past its
// lifetime is closed and the array's last record moves into its slot and is
// examined in the same pass, so removing several in one frame skips none.
#include "qv/agentview/avdecal.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grtex.h"

namespace {

struct DecalClass {
    float show;
    float lifetime;
    float scaleStart, scaleEnd;
    float fadeInStart, fadeInEnd;
    float fadeOutStart, fadeOutEnd;
    float scaleFrom, scaleTo;   // at most 1
    uint32_t color;             // ARGB; its alpha is the full alpha
    const wchar_t* textureName; // none for both classes
    HGrTexture texture;
};

DecalClass s_decalClass[AV_DECAL_CLASSES] = {
    {0.0f, 180.0f, 0.0f, 0.0f, 0.0f, 1.0f, 160.0f, 180.0f, 1.0f, 1.0f, 0xFFFFFFFFu, nullptr, nullptr},
    {0.0f, 30.0f, 0.0f, 0.0f, 0.0f, 0.0f, 20.0f, 30.0f, 1.0f, 1.0f, 0x80000000u, nullptr, nullptr},
};

TArray<AvDecal> s_decals;

uint8_t DecalFullAlpha(const DecalClass& c) {
    return (uint8_t)(c.color >> 24);
}

// (t - start) / (end - start) with the reciprocal estimated.
float DecalFraction(float t, float start, float end) {
    float recip = end - start;
    MathRecipEstimate(&recip);
    return (t - start) * recip;
}

uint8_t DecalRoundAlpha(float alpha) {
    if (!(alpha > 0.0f))
        return 0;
    if (alpha >= 255.0f)
        return 255;
    return (uint8_t)lroundf(alpha);
}

// The steps of one decal at its new age; false when its lifetime is over.
bool DecalStep(AvDecal& d) {
    const DecalClass& c = s_decalClass[d.decalClass];
    const float t = d.age;
    const uint8_t full = DecalFullAlpha(c);
    if (d.flags & AV_DECAL_FLAG_SCALING) {
        if (t > c.scaleEnd) {
            MapOverlaySetScale(d.overlay, c.scaleTo);
            d.flags &= ~AV_DECAL_FLAG_SCALING;
        } else if (t > c.scaleStart) {
            MapOverlaySetScale(d.overlay,
                               c.scaleFrom + DecalFraction(t, c.scaleStart, c.scaleEnd) * (c.scaleTo - c.scaleFrom));
        }
    }
    if (d.flags & AV_DECAL_FLAG_FADING_IN) {
        if (t > c.fadeInEnd) {
            MapOverlaySetAlpha(d.overlay, full);
            d.flags &= ~AV_DECAL_FLAG_FADING_IN;
        } else if (t > c.fadeInStart) {
            MapOverlaySetAlpha(d.overlay, DecalRoundAlpha(full * DecalFraction(t, c.fadeInStart, c.fadeInEnd)));
        }
    }
    if (d.flags & AV_DECAL_FLAG_FADING_OUT) {
        if (t > c.fadeOutEnd) {
            MapOverlayHide(d.overlay);
            d.flags &= ~AV_DECAL_FLAG_FADING_OUT;
        } else if (t > c.fadeOutStart) {
            MapOverlaySetAlpha(d.overlay,
                               DecalRoundAlpha(full * (1.0f - DecalFraction(t, c.fadeOutStart, c.fadeOutEnd))));
        }
    }
    if (d.flags & AV_DECAL_FLAG_HIDDEN) {
        if (t > c.show) {
            MapOverlayShow(d.overlay);
            d.flags &= ~AV_DECAL_FLAG_HIDDEN;
        }
    }
    return !(t > c.lifetime);
}

}  // namespace

void AvDecalLoadTextures() {
    for (DecalClass& c : s_decalClass) {
        if (c.textureName && !c.texture)
            c.texture = GrTextureCreateFromFile(c.textureName, 32);
    }
}

void AvDecalUpdate(float elapsed) {
    unsigned count = s_decals.Count();
    AvDecal* decals = s_decals.Ptr();
    for (unsigned i = 0; i < count;) {
        AvDecal& d = decals[i];
        if (!(d.decalClass < AV_DECAL_CLASSES)) {
            AssertFail("ptr->decalClass < arrsize(s_decalClass)", __FILE__, __LINE__);
            d.decalClass = 0;
        }
        d.age += elapsed;
        if (DecalStep(d)) {
            ++i;
            continue;
        }
        HandleCloseSafe(d.overlay);
        d = decals[--count];
    }
    s_decals.Truncate(count);
}

void AvDecalShutdown() {
    for (AvDecal& d : s_decals)
        HandleCloseSafe(d.overlay);
    s_decals.Clear();
    for (DecalClass& c : s_decalClass) {
        if (c.texture) {
            HandleClose(c.texture);
            c.texture = nullptr;
        }
    }
}

AvDecal* AvDecalPlace(unsigned decalClass, const MapPoint& point, float radius) {
    if (!(decalClass < AV_DECAL_CLASSES)) {
        LogMsg(LOG_SEVERITY_WARNING, "AvDecalPlace(class %u): no such class", decalClass);
        return nullptr;
    }
    const DecalClass& c = s_decalClass[decalClass];
    HMapOverlay overlay = MapOverlayCreate(radius, c.texture ? 1 : 0, c.texture ? &c.texture : nullptr, nullptr);
    if (!overlay)
        return nullptr;
    // The overlay takes its colour as bytes R, G, B, A from the low end.
    const uint32_t rgba = ((c.color >> 16) & 0xFF) | (c.color & 0xFF00) | ((c.color & 0xFF) << 16) |
                          (c.color & 0xFF000000u);
    MapOverlaySetColor(overlay, rgba);
    const MathVec2 rotation = {0.0f, 1.0f};
    MapOverlayUpdate(overlay, &point, 0, &rotation);

    AvDecal d = {decalClass, overlay, 0.0f, 0};
    if (c.show > 0.0f) {
        d.flags |= AV_DECAL_FLAG_HIDDEN;
        MapOverlayHide(overlay);
    }
    if (c.fadeInEnd >= c.fadeInStart) {
        d.flags |= AV_DECAL_FLAG_FADING_IN;
        MapOverlaySetAlpha(overlay, 0);
    }
    if (c.fadeOutEnd >= c.fadeOutStart)
        d.flags |= AV_DECAL_FLAG_FADING_OUT;
    if (c.scaleFrom != c.scaleTo) {
        d.flags |= AV_DECAL_FLAG_SCALING;
        MapOverlaySetScale(overlay, c.scaleFrom);
    }
    const unsigned index = s_decals.Add(d);
    if (index == 0xFFFFFFFFu) {
        HandleClose(overlay);
        return nullptr;
    }
    return &s_decals[index];
}

unsigned AvDecalCount() {
    return s_decals.Count();
}

const AvDecal* AvDecalGet(unsigned index) {
    return index < s_decals.Count() ? &s_decals.Ptr()[index] : nullptr;
}
