// Glyph bands: band layout, pages and slots, and the glyph blit.
#include "engine/gr/fnt/fntband.h"
#include <math.h>
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "engine/gr/fnt/fntrle.h"

// Cuts the pixel image of a string into bands of coverage, assigns the bands to slots on pages,
// and merges glyph records into them. FontBand::Setup has to run first: it fixes m_clip and
// m_bandDims, from which GetRect, GetSlot and GetPageLayout compute their answers without storing
// anything. Clear hands out the one level 0 buffer that all bands share, so a band must be used up
// before the next is begun. FontBlitGlyph only raises coverage and therefore relies on a cleared
// band.
uint32_t FontNextPow2(uint32_t value) {
    uint32_t p = 1;
    // The second test stops at the top bit; one more shift would turn p into 0 and the loop would
    // never end.
    while (p < value && p < 0x80000000u)
        p <<= 1;
    return p;
}

unsigned FontLog2(uint32_t pow2) {
    unsigned n = 0;
    while (pow2 > 1) {
        pow2 >>= 1;
        ++n;
    }
    return n;
}

FontBand::FontBand() : m_bandDims{4, 4}, m_buffer(nullptr), m_levels(nullptr), m_levelCount(0), m_clip{0, 0, 0, 0} {}

FontBand::~FontBand() {
    MemFree(m_buffer);
}

static uint32_t ClampPixels(double value, uint32_t limit) {
    // The negated test also catches NaN. Both early returns keep the cast in range, as converting
    // an out-of-range double is undefined.
    if (!(value > 0.0))
        return 0;
    if (value >= (double)limit)
        return limit;
    return (uint32_t)value;
}

// World y grows upwards while rows count downwards, so the clip's minimum y trims bottom rows and
// its maximum y trims top rows. An empty image, or a clip that misses the text, leaves m_clip all
// zero and still yields a 4 x 4 band.
bool FontBand::Setup(float height, const float* position, const float* clip, const Coord2u& textDims) {
    m_bandDims = {4, 4};
    memset(m_clip, 0, sizeof(m_clip));
    uint32_t w = textDims.x, h = textDims.y;
    if (w && h) {
        float worldWidth = height * (float)w / (float)h;
        if (worldWidth != 0.0f && height != 0.0f) {
            float px = position[0], py = position[1];
            uint32_t left = 0, top = 0, right = w, bottom = h;
            // Cuts round outwards to keep partly visible pixels. With w = 100 and a world width of
            // 50, a clip starting 10.3 into the text gives floor(20.6) = 20.
            if (px < clip[0])
                left = ClampPixels(floor((double)(clip[0] - px) * w / worldWidth), w);
            if (px + worldWidth > clip[2]) {
                float visible = clip[2] - px;
                right = ClampPixels(ceil((double)w * (visible > 0.0f ? visible : 0.0f) / worldWidth), w);
            }
            if (py < clip[1]) {
                double cut = floor((double)(clip[1] - py) * h / height);
                bottom = cut >= (double)h ? 0 : h - ClampPixels(cut, h);
            }
            if (py + height > clip[3])
                top = ClampPixels(floor((double)(py + height - clip[3]) * h / height), h);
            if (left < right && top < bottom) {
                m_clip[0] = left;
                m_clip[1] = top;
                m_clip[2] = right;
                m_clip[3] = bottom;
            }
        }
    }
    // The extra columns hold the seam on the left and a blank on the right. A visible 600 x 20
    // area asks for 602 x 21 and gets 256 x 32, hence 9 levels.
    uint32_t columns = m_clip[2] - m_clip[0] + 2, rows = m_clip[3] - m_clip[1] + 1;
    m_bandDims.x = FontNextPow2(columns < FONT_MAX_CY ? columns : FONT_MAX_CY);
    m_bandDims.y = FontNextPow2(rows < FONT_MAX_CY ? rows : FONT_MAX_CY);
    if (m_bandDims.x < 4)
        m_bandDims.x = 4;
    if (m_bandDims.y < 4)
        m_bandDims.y = 4;
    unsigned lx = FontLog2(m_bandDims.x), ly = FontLog2(m_bandDims.y);
    m_levelCount = (lx > ly ? lx : ly) + 1;

    // Only level 0 is ever rendered and placed on a sheet, so the buffer
    // holds that level alone; the level count still describes the chain.
    MemFree(m_buffer);
    size_t tableBytes = sizeof(uint8_t*) * m_levelCount;
    m_buffer = static_cast<uint8_t*>(MemAlloc(tableBytes + m_bandDims.x * m_bandDims.y, 2, __FILE__, __LINE__));
    if (!m_buffer)
        return false;
    m_levels = reinterpret_cast<uint8_t**>(m_buffer);
    for (unsigned i = 0; i < m_levelCount; ++i)
        m_levels[i] = i ? nullptr : m_buffer + tableBytes;
    return true;
}

// Bands advance by one column less than their width. With m_clip from 0 to 600 and 256-wide bands,
// band 0 spans -1 to 255, band 1 254 to 510 and band 2 509 to 601; band 3 would start at 764 and
// is refused.
bool FontBand::GetRect(unsigned index, Coord2u* bandDims, int32_t* bandClip, int32_t* nextClipLeft) const {
    if (!bandDims && !bandClip && !nextClipLeft)
        AssertFail("bandDims || bandClip || nextClipLeft", __FILE__, __LINE__);
    int64_t left = (int64_t)m_clip[0] + (int64_t)index * (m_bandDims.x - 1);
    int64_t right = m_clip[2];
    if (left - 1 >= right)
        return false;
    Coord2u dims = m_bandDims;
    int64_t bandRight = left + m_bandDims.x - 1;
    if (bandRight > right + 1) {
        bandRight = right + 1;
        // In that case the last band needs 601 - 510 + 1 = 92 columns and becomes 128 wide.
        uint32_t width = FontNextPow2((uint32_t)(right + 1 - left + 1));
        dims.x = width < 4 ? 4 : width;
    }
    if (bandDims)
        *bandDims = dims;
    if (bandClip) {
        bandClip[0] = (int32_t)(left - 1);
        bandClip[1] = (int32_t)m_clip[1];
        bandClip[2] = (int32_t)bandRight;
        bandClip[3] = (int32_t)m_clip[3];
    }
    if (nextClipLeft)
        *nextClipLeft = (int32_t)(bandRight - 1);
    return true;
}

void FontBand::GetSlot(unsigned index, unsigned* page, Coord2u* origin) const {
    unsigned perPage = FONT_MAX_CY / m_bandDims.y;
    if (!perPage)
        perPage = 1;
    *page = index / perPage;
    *origin = {0, (index % perPage) * m_bandDims.y};
}

void FontBand::GetPageLayout(FontBandPageLayout* layout) const {
    uint32_t columns = m_clip[2] - m_clip[0] + 2;
    // Rounds (columns - 1) / 255 up and must agree with GetRect: 256 columns make one band, 257
    // make two.
    uint32_t bands = (columns + 253) / 255;
    uint32_t perPage = FONT_MAX_CY / m_bandDims.y;
    if (perPage * m_bandDims.y != FONT_MAX_CY)
        AssertFail("bandsPerPage * m_bandDims.y == FONT_MAX_CY", __FILE__, __LINE__);
    if (!perPage)
        perPage = 1;
    layout->pageCount = (bands + perPage - 1) / perPage;
    // Yields 1 to perPage, never 0, so an exactly filled last page counts as full.
    uint32_t lastBands = (bands + perPage - 1) % perPage + 1;
    uint32_t lastColumns = columns > FONT_MAX_CY ? columns - (bands - 1) * 255 : columns;
    Coord2u last;
    // A lone band lets the page shrink to that band's width. With several, the bands above the
    // last are full width, so only the height can shrink.
    if (lastBands == 1) {
        uint32_t width = FontNextPow2(lastColumns);
        if (width < m_bandDims.y)
            width = m_bandDims.y;
        last = {width < 4 ? 4 : width, m_bandDims.y};
    } else {
        uint32_t height = FontNextPow2(lastBands * m_bandDims.y);
        last = {FONT_MAX_CY, height < 4 ? 4 : height};
    }
    while (FontLog2(last.x) > FontLog2(last.y) + 3)
        last.y *= 2;
    unsigned lx = FontLog2(last.x), ly = FontLog2(last.y);
    unsigned lastLevels = (lx > ly ? lx : ly) + 1;
    layout->fullDims = {FONT_MAX_CY, FONT_MAX_CY};
    layout->fullLevels = m_levelCount;
    layout->lastDims = last;
    layout->lastLevels = lastLevels < m_levelCount ? lastLevels : m_levelCount;
}

uint8_t* FontBand::Clear() {
    if (!m_levels)
        return nullptr;
    memset(m_levels[0], 0, (size_t)m_bandDims.x * m_bandDims.y);
    return m_levels[0];
}

bool FontBlitGlyph(const uint8_t* data, uint32_t bytes, uint32_t offset, uint8_t* band, const Coord2u& bandDims,
                   unsigned destX, const uint32_t* clip) {
    FontRle rle;
    if (!rle.Open(data, bytes, offset))
        return false;
    uint32_t x0 = clip[0], y0 = clip[1];
    uint32_t x1 = clip[2] < rle.m_width ? clip[2] : rle.m_width;
    // Raising the end to the start keeps the unsigned differences below from wrapping.
    if (x1 < x0)
        x1 = x0;
    uint32_t firstRow = y0 > rle.m_top ? y0 : rle.m_top;
    uint32_t endRow = rle.m_top + rle.m_height;
    if (clip[3] < endRow)
        endRow = clip[3];
    if (endRow < firstRow)
        endRow = firstRow;
    if (x1 == x0 || endRow == firstRow)
        return true;
    // Keep every write inside the band, whatever the caller's clip.
    if (destX >= bandDims.x || firstRow - y0 >= bandDims.y)
        return true;
    if (x1 - x0 > bandDims.x - destX)
        x1 = x0 + (bandDims.x - destX);
    if (endRow - y0 > bandDims.y)
        endRow = y0 + bandDims.y;

    if (!rle.Skip(x0 + (firstRow - rle.m_top) * rle.m_width))
        return false;
    uint8_t* row = band + (size_t)(firstRow - y0) * bandDims.x + destX;
    for (uint32_t r = firstRow; r < endRow; ++r, row += bandDims.x) {
        for (uint32_t c = x0; c < x1; ++c) {
            uint8_t value;
            // A stream that merely ends leaves the remaining pixels as they were and counts as
            // success.
            if (!rle.NextPixel(&value))
                return !rle.Failed();
            if (value > row[c - x0])
                row[c - x0] = value;
        }
        // Skips the tail of this row and the hidden start of the next: with width 10 and columns 2
        // to 7 shown, 10 - 7 + 2 = 5 pixels.
        if (r + 1 < endRow && !rle.Skip(rle.m_width - x1 + x0))
            return !rle.Failed();
    }
    return !rle.Failed();
}
