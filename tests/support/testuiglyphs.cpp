// Test support: legible glyph pages (see testuiglyphs.h).
#include "support/testuiglyphs.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/engine/gr/fnt/glyphwriter.h"

// Turns DejaVu Sans, drawn through GDI, into either a page of glyph records or a coverage picture
// of one line of text. Both public functions first have FacesAdded register the font files with
// the process, then have GlyphOpenFace fill a Dc, whose destructor releases the handles on every
// way out. For a page, character codes become glyph indices, then grey bitmaps, then coded levels,
// and GlyphWriter gathers the records in character order. For a text, GDI draws into a bitmap
// whose memory is read back. The font must be selected into the device context before anything is
// measured or drawn.
const wchar_t TEST_UI_FONT_FOLDER[] = L"Z:\\usr\\share\\fonts\\truetype\\dejavu";
const wchar_t TEST_UI_FONT_REGULAR[] = L"DejaVuSans.ttf";
const wchar_t TEST_UI_FONT_BOLD[] = L"DejaVuSans-Bold.ttf";

namespace {

// The family name is the same for both files; the weight given to CreateFontW picks between them.
const wchar_t FACE[] = L"DejaVu Sans";

// Both faces added to this process once; false when either file is
// missing.
bool FacesAdded() {
    // -1 means not tried yet, 0 failed, 1 added. A failure is remembered too, and the loop goes on
    // after one so that each missing file gets its line.
    static int s_added = -1;
    if (s_added < 0) {
        s_added = 1;
        for (const wchar_t* name : {TEST_UI_FONT_REGULAR, TEST_UI_FONT_BOLD}) {
            const std::wstring path = std::wstring(TEST_UI_FONT_FOLDER) + L"\\" + name;
            if (!AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr)) {
                fprintf(stderr, "the font %ls could not be added (install fonts-dejavu-core)\n", path.c_str());
                s_added = 0;
            }
        }
    }
    return s_added == 1;
}

// The coded level nearest to a coverage of 0 .. 255.
uint8_t NearestLevel(unsigned coverage) {
    unsigned best = 0;
    for (unsigned k = 1; k < 16; ++k) {
        const int d = abs((int)GlyphWriter::kLevels[k] - (int)coverage);
        // The strict comparison leaves a tie with the lower index.
        if (d < abs((int)GlyphWriter::kLevels[best] - (int)coverage))
            best = k;
    }
    return GlyphWriter::kLevels[best];
}

// One record: pixels is width x height (row major), among the coded levels.
void WriteRecord(GlyphWriter* w, unsigned top, unsigned width, unsigned height, const std::vector<uint8_t>& pixels) {
    bool twoLevel = true;
    for (uint8_t p : pixels)
        twoLevel = twoLevel && (p == 0 || p == 255);
    // The last argument is 1 for a record with any level between 0 and 255, otherwise 15 or 0 by
    // its first pixel: {255, 0} gives 15, {0, 255} gives 0. The pixels must not be empty, since
    // the first is read.
    w->Glyph(top, width, height, pixels, !twoLevel ? 1 : pixels[0] == 255 ? 15 : 0);
}

void WriteBlank(GlyphWriter* w, unsigned width) {
    w->Glyph(0, width, 1, std::vector<uint8_t>(width, 0), 0);
}

struct Dc {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
    // The old font goes back before ours is deleted, because a GDI object must not be deleted
    // while a device context holds it. With old null nothing was selected.
    ~Dc() {
        if (dc && old)
            SelectObject(dc, old);
        if (font)
            DeleteObject(font);
        if (dc)
            DeleteDC(dc);
    }
};

// A memory device context with the face at pixels' height.
bool GlyphOpenFace(Dc* dc, unsigned pixels, bool bold) {
    dc->dc = CreateCompatibleDC(nullptr);
    dc->font = CreateFontW((int)pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, FACE);
    // A handle made before the other failed stays in dc for the destructor to release.
    if (!dc->dc || !dc->font) {
        fprintf(stderr, "no GDI font %ls at %u pixels\n", FACE, pixels);
        return false;
    }
    return true;
}

}  // namespace

bool TestUiLegibleGlyphPage(unsigned first, unsigned last, unsigned cellWidth, unsigned cellHeight, bool bold,
                            std::vector<uint8_t>* page) {
    page->clear();
    // A last below first would wrap the unsigned count, and a code above 0xFFFF does not fit one
    // wchar_t. The page is already empty when this refuses.
    if (!FacesAdded() || !cellWidth || !cellHeight || cellHeight > 128 || last < first || last > 0xFFFF)
        return false;
    Dc dc;
    if (!GlyphOpenFace(&dc, cellHeight, bold))
        return false;
    dc.old = SelectObject(dc.dc, dc.font);
    wchar_t faceName[LF_FACESIZE] = L"";
    TEXTMETRICW metrics = {};
    // CreateFontW succeeds even when GDI puts another font in the place of the one asked for, so
    // the name of the selected face is compared.
    if (!GetTextFaceW(dc.dc, LF_FACESIZE, faceName) || wcscmp(faceName, FACE) || !GetTextMetricsW(dc.dc, &metrics)) {
        fprintf(stderr, "the GDI font is \"%ls\", not %ls\n", faceName, FACE);
        return false;
    }
    const unsigned count = last - first + 1;
    std::vector<wchar_t> chars(count);
    for (unsigned i = 0; i < count; ++i)
        chars[i] = (wchar_t)(first + i);
    std::vector<WORD> glyphs(count);
    if (GetGlyphIndicesW(dc.dc, chars.data(), (int)count, glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    // Records up to the last character the face has.
    unsigned end = count;
    // Glyphs {5, 0xFFFF, 7, 0xFFFF} give an end of 3: the gap inside stays, the one at the end
    // goes.
    while (end && glyphs[end - 1] == 0xFFFF)
        --end;
    // A quarter of the cell height, rounded up: 16 gives 4, 18 gives 5, and 1 still gives 1.
    const unsigned spaceWidth = (cellHeight + 3) / 4;
    const unsigned widest = cellWidth < 128 ? cellWidth : 128;
    // A FIXED holds its fraction first, so {0, 1} is 1.0.
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GlyphWriter w;
    std::vector<uint8_t> bits, pixels;
    // A page of no character the face has still holds one record (a file
    // of the set is never empty): a blank one for the range's first.
    if (!end)
        WriteBlank(&w, spaceWidth);
    for (unsigned i = 0; i < end; ++i) {
        if (glyphs[i] == 0xFFFF) {
            WriteBlank(&w, spaceWidth);
            continue;
        }
        GLYPHMETRICS gm = {};
        // Without a buffer the call only returns the size needed and fills in the metrics.
        // GDI_ERROR has to be ruled out before the result is used as a size; 0 means no ink.
        const DWORD bytes = GetGlyphOutlineW(dc.dc, glyphs[i], GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX, &gm, 0, nullptr,
                                             &identity);
        if (bytes == GDI_ERROR) {
            WriteBlank(&w, spaceWidth);
            continue;
        }
        // An advance of 0 or less becomes 1, so that a record has at least one column.
        unsigned advance = gm.gmCellIncX > 0 ? (unsigned)gm.gmCellIncX : 1;
        if (advance > widest)
            advance = widest;
        if (!bytes) {
            WriteBlank(&w, advance);
            continue;
        }
        bits.assign(bytes, 0);
        if (GetGlyphOutlineW(dc.dc, glyphs[i], GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX, &gm, bytes, bits.data(),
                             &identity) == GDI_ERROR) {
            WriteBlank(&w, advance);
            continue;
        }
        const unsigned boxWidth = gm.gmBlackBoxX, boxHeight = gm.gmBlackBoxY;
        const unsigned pitch = (boxWidth + 3) & ~3u;     // rows are DWORD-aligned
        // The ink's first column in the record: its left side bearing, as
        // much of it as the cell's width leaves (a glyph wider than the
        // cell loses its right edge).
        int left = gm.gmptGlyphOrigin.x > 0 ? gm.gmptGlyphOrigin.x : 0;
        unsigned width = advance;
        if (left + boxWidth > width)
            width = left + boxWidth < widest ? left + boxWidth : widest;
        // Ink that still overruns is moved left before any is cut. With advance 8, bearing 2, box
        // 9 and widest 10, the width becomes 10 and left drops to 1; a box of 12 would start at 0
        // and lose two columns.
        if ((unsigned)left + boxWidth > width)
            left = width > boxWidth ? (int)(width - boxWidth) : 0;
        // Rows from the cell's top: the ascent lies above the baseline.
        int rowTop = metrics.tmAscent - gm.gmptGlyphOrigin.y;
        // With an ascent of 15, ink reaching 17 above the baseline gives rowTop -2: two bitmap
        // rows are skipped and the record starts at row 0.
        unsigned skipRows = rowTop < 0 ? (unsigned)-rowTop : 0;
        unsigned top = rowTop < 0 ? 0 : (unsigned)rowTop;
        // No ink row lies inside the cell. Past this test the unsigned subtractions below cannot
        // wrap and the height is at least 1.
        if (top >= cellHeight || skipRows >= boxHeight) {
            WriteBlank(&w, width);
            continue;
        }
        unsigned height = boxHeight - skipRows;
        if (top + height > cellHeight)
            height = cellHeight - top;
        pixels.assign(width * height, 0);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < boxWidth && left + x < width; ++x) {
                // The bitmap's rows are pitch bytes apart, the record's width bytes.
                const unsigned grey = bits[(y + skipRows) * pitch + x];       // 0 .. 64
                // Scales 0 .. 64 to 0 .. 255, rounding down: 32 gives 127 before the nearest level
                // is taken.
                pixels[y * width + left + x] = NearestLevel(grey >= 64 ? 255 : grey * 255 / 64);
            }
        WriteRecord(&w, top, width, height, pixels);
    }
    *page = w.Bytes();
    return true;
}

bool TestUiTextCoverage(const wchar_t* text, unsigned pixelHeight, bool bold, unsigned width, unsigned height,
                        std::vector<uint8_t>* coverage) {
    // Sized and zeroed before the checks, so a failure leaves a blank picture of the asked size.
    coverage->assign((size_t)width * height, 0);
    if (!FacesAdded() || !text || !width || !height || !pixelHeight)
        return false;
    Dc dc;
    if (!GlyphOpenFace(&dc, pixelHeight, bold))
        return false;
    // White text on black in a top-down 32-bit picture: a channel is the
    // coverage.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = (LONG)width;
    // The negative height puts the top row first in memory. At 32 bits a pixel the rows have no
    // padding, so the clearing and the copy can treat them as one run.
    info.bmiHeader.biHeight = -(LONG)height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        // The Dc does not own the bitmap, so it is deleted by hand here and at the end.
        if (bitmap)
            DeleteObject(bitmap);
        return false;
    }
    HGDIOBJ oldBitmap = SelectObject(dc.dc, bitmap);
    dc.old = SelectObject(dc.dc, dc.font);
    memset(bits, 0, (size_t)width * height * 4);
    SetBkMode(dc.dc, TRANSPARENT);
    SetTextColor(dc.dc, RGB(255, 255, 255));
    RECT box = {0, 0, (LONG)width, (LONG)height};
    DrawTextW(dc.dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // GDI may batch drawing calls; the flush makes sure they have reached the bitmap before its
    // memory is read.
    GdiFlush();
    const uint8_t* px = (const uint8_t*)bits;
    for (size_t i = 0; i < (size_t)width * height; ++i)
        (*coverage)[i] = px[i * 4 + 1];
    SelectObject(dc.dc, dc.old);
    // The font is already put back, so the destructor must not do it again. The bitmap is
    // deselected next, before its deletion.
    dc.old = nullptr;
    SelectObject(dc.dc, oldBitmap);
    DeleteObject(bitmap);
    return true;
}
