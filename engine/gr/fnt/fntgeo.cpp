// Glyph profiles, the layout pen and text quads: see fntgeo.h.
#include "engine/gr/fnt/fntgeo.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/fnt/fntrle.h"

// Turns coverage records into ink spans per band, places glyphs by those spans, and builds
// textured quads from finished text bands. The pen needs Start first, then Place and Finish in
// pairs with the same profile: Place finds the origin from the four edges, and Finish moves the
// edges past the new ink. Space ends a word by levelling the edges. FontGeoBuild shares no state
// with the pen.
static inline uint32_t Max(uint32_t a, uint32_t b) {
    return a > b ? a : b;
}

// The profile is written only after the whole record has decoded, so a false return leaves it
// untouched.
bool GrFontProfileBuild(GrFontProfile* profile, const uint8_t* data, uint32_t bytes, uint32_t offset,
                        uint32_t cellHeight, uint32_t threshold) {
    FontRle rle;
    if (!rle.Open(data, bytes, offset))
        return false;
    // Rows below the cell would index past the four bands.
    if (!cellHeight || rle.m_top > cellHeight || rle.m_height > cellHeight - rle.m_top)
        return false;
    uint32_t minColumn[4], maxColumn[4];
    bool ink[4] = {false, false, false, false};
    for (unsigned b = 0; b < 4; ++b) {
        minColumn[b] = 0xFFFFFFFFu;
        maxColumn[b] = 0;
    }
    for (uint32_t r = 0; r < rle.m_height; ++r) {
        // Integer division picks the band: with cellHeight 16 and m_top 2, record row 3 is cell
        // row 5, and 20 / 16 gives band 1.
        uint32_t band = 4 * (rle.m_top + r) / cellHeight;
        for (uint32_t c = 0; c < rle.m_width; ++c) {
            uint8_t value;
            if (!rle.NextPixel(&value))
                return false;
            if (value >= threshold) {
                ink[band] = true;
                if (c < minColumn[band])
                    minColumn[band] = c;
                if (c > maxColumn[band])
                    maxColumn[band] = c;
            }
        }
    }
    if (rle.Failed())
        return false;
    for (unsigned b = 0; b < 4; ++b) {
        profile->m_left[b] = ink[b] ? minColumn[b] : 0xFFFFFFFFu;
        profile->m_extent[b] = ink[b] ? maxColumn[b] - minColumn[b] + 1 : 0;
    }
    profile->m_profiled = 1;
    return true;
}

void GrFontProfileBox(GrFontProfile* profile, uint32_t width) {
    for (unsigned b = 0; b < 4; ++b) {
        profile->m_left[b] = 0;
        profile->m_extent[b] = width;
    }
    // With the flag clear, Finish takes its box path, and so does Place unless force is set.
    profile->m_profiled = 0;
}

void GrFontPen::Start(uint32_t x) {
    m_x = x;
    for (uint32_t& edge : m_edge)
        edge = x;
}

uint32_t GrFontPen::Place(const GrFontProfile& profile, uint32_t spacing, uint32_t force) {
    if (!profile.m_profiled && !force) {
        m_x = Max(m_x, m_edge[0]) + spacing;
        return m_x;
    }
    uint32_t w = 0;
    for (unsigned b = 0; b < 4; ++b) {
        if (!profile.m_extent[b])
            continue;
        // The origin that puts this band's first ink on the edge: edge 20 and left 3 give 17.
        // Where left exceeds the edge the unsigned difference would wrap, so the edge itself is
        // taken.
        uint32_t c = profile.m_left[b] <= m_edge[b] ? m_edge[b] - profile.m_left[b] : m_edge[b];
        m_x = Max(m_x, c);
        w = Max(w, profile.m_left[b] + profile.m_extent[b]);
    }
    m_x += spacing;
    for (unsigned b = 0; b < 4; ++b)
        if (m_edge[b] >= w / 3)
            m_x = Max(m_x, m_edge[b] - w / 3);
    return m_x;
}

uint32_t GrFontPen::Finish(const GrFontProfile& profile, uint32_t spacing) {
    m_x += spacing;
    if (profile.m_profiled) {
        uint32_t width = m_x;
        for (unsigned b = 0; b < 4; ++b) {
            uint32_t ink = profile.m_extent[b] ? profile.m_left[b] + profile.m_extent[b] : 0;
            m_edge[b] = Max(m_edge[b] + spacing, m_x + ink);
            width = Max(width, m_edge[b]);
        }
        return width;
    }
    m_edge[0] = Max(m_edge[0] + spacing, m_x + profile.m_extent[0]);
    m_edge[1] = m_edge[2] = m_edge[3] = m_edge[0];
    return m_edge[0];
}

uint32_t GrFontPen::Space(uint32_t width) {
    uint32_t x = m_x;
    for (uint32_t edge : m_edge)
        x = Max(x, edge);
    // Restarting sets all four edges to one x, so no glyph tucks under ink from before the space.
    Start(x + width);
    return x;
}

void FontGeoBuild(float height, const float* position, const float* clip, const Coord2u& textDims,
                  const FontBand& band, unsigned bandCount, TArray<FontVertex>* vertices, TArray<uint16_t>* indices,
                  TArray<uint32_t>* pageStarts) {
    // Text of zero height gets scale 0, which avoids the division and collapses the quads.
    float scale = textDims.y ? height / (float)textDims.y : 0.0f;
    float x = position[0] > clip[0] ? position[0] : clip[0];
    float y = position[1] > clip[1] ? position[1] : clip[1];
    float z = position[2];
    FontBandPageLayout layout;
    band.GetPageLayout(&layout);
    pageStarts->Clear();
    uint32_t* starts = pageStarts->GrowZero(layout.pageCount + 1);
    if (!starts)
        return;
    unsigned lastPage = 0, first = 0;
    for (unsigned i = 0; i < bandCount; ++i) {
        int32_t bandClip[4];
        if (!band.GetRect(i, nullptr, bandClip, nullptr))
            break;
        unsigned page;
        Coord2u origin;
        band.GetSlot(i, &page, &origin);
        // Each page owns one contiguous run of vertices between two page starts, so bands must
        // arrive in page order.
        if (page < lastPage) {
            AssertFail("page >= lastPage", __FILE__, __LINE__);
            break;
        }
        if (page >= layout.pageCount)
            break;
        // Indices count from the page's own first vertex, which keeps them small enough for 16
        // bits across many pages.
        if (page != lastPage)
            first = 0;
        lastPage = page;
        Coord2u pageDims = page + 1 == layout.pageCount ? layout.lastDims : layout.fullDims;
        float bw = (float)(bandClip[2] - bandClip[0]), bh = (float)(bandClip[3] - bandClip[1]);
        float qw = scale * (bw - 1.0f), qh = scale * bh;
        float u0 = (float)origin.x / pageDims.x, u1 = ((float)origin.x + bw) / pageDims.x;
        float v0 = (float)origin.y / pageDims.y, v1 = ((float)origin.y + bh) / pageDims.y;
        FontVertex* v = vertices->Grow(4);
        uint16_t* idx = indices->Grow(6);
        if (!v || !idx)
            return;
        v[0] = {x, y + qh, z, u0, v0};
        v[1] = {x + qw, y + qh, z, u1, v0};
        v[2] = {x, y, z, u0, v1};
        v[3] = {x + qw, y, z, u1, v1};
        uint16_t m = (uint16_t)first;
        // Two triangles sharing the edge between vertices 1 and 2, both wound the same way.
        const uint16_t quad[6] = {m, (uint16_t)(m + 1), (uint16_t)(m + 2), (uint16_t)(m + 2), (uint16_t)(m + 1),
                                  (uint16_t)(m + 3)};
        for (unsigned k = 0; k < 6; ++k)
            idx[k] = quad[k];
        first += 4;
        x += qw;
        (*pageStarts)[page + 1] = 4 * (i + 1);
    }
}
