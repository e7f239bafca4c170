// Controls of the download windows.
#include "qv/download/dnctl.h"

#include <stdio.h>
#include <string.h>

#include "base/compress/cmpapi.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/log.h"
#include "engine/gr/img/imgdxt.h"

namespace {

const unsigned GLINT_HALF = 64;         // half the band's width, and the ramp's steps
const unsigned LOGO_VARIANT_LANGUAGE = 3;
const int LOGO_VARIANT_REGION = 6;

// Blue, green and red are tested one by one with both bounds inclusive, and the top byte plays no
// part. With low 0x101010 and high 0x808080, 0x204090 fails because its lowest byte 0x90 is above
// 0x80.
bool Between(uint32_t pixel, uint32_t low, uint32_t high) {
    for (unsigned shift = 0; shift < 24; shift += 8) {
        unsigned c = (pixel >> shift) & 0xFF;
        if (c < ((low >> shift) & 0xFF) || c > ((high >> shift) & 0xFF))
            return false;
    }
    return true;
}

} // namespace

// The result is emptied before any check, so a failed call leaves no pixels, which is the state
// DnCtlPicture::draw tests for.
bool DnPicExpand(const DnPicData& picture, std::vector<uint32_t>* pixels) {
    pixels->clear();
    unsigned blocksX = picture.width / DXT_BLOCK_CX, blocksY = picture.height / DXT_BLOCK_CY;
    // Each block takes 8 bytes, so a 64x32 picture must state 16 * 8 * 8 = 1024 bytes. The
    // decoding loop relies on this match to stay inside the block buffer.
    if (!picture.data || picture.blockBytes != blocksX * blocksY * 8) {
        LogMsg(LOG_SEVERITY_WARNING, "DnPicExpand: picture of %ux%u has %u bytes of blocks", picture.width,
               picture.height, picture.blockBytes);
        return false;
    }
    std::vector<uint8_t> blocks(picture.blockBytes);
    // Equal sizes mark blocks stored without compression; there is no separate flag for it.
    if (picture.dataBytes == picture.blockBytes) {
        memcpy(blocks.data(), picture.data, picture.blockBytes);
    } else if (!CmpDecompress(blocks.data(), picture.blockBytes, picture.data, picture.dataBytes, nullptr, 0)) {
        LogMsg(LOG_SEVERITY_WARNING, "DnPicExpand: picture of %ux%u is corrupt", picture.width, picture.height);
        return false;
    }
    // New pixels start as 0, which is transparent, so columns or rows beyond the last whole block
    // are simply not drawn.
    pixels->resize((size_t)picture.width * picture.height);
    for (unsigned by = 0; by < blocksY; ++by)
        for (unsigned bx = 0; bx < blocksX; ++bx) {
            uint32_t block[16];
            ImgDxtDecodeBlock(block, blocks.data() + ((size_t)by * blocksX + bx) * 8, DXT_ALPHA_1BIT,
                              DXT_TRANSFORM_NONE);
            // The 16 pixels of a block run row by row. In a picture 8 wide, pixel 6 of block (1,
            // 1) lands in row 5, column 6, which is index 46.
            for (unsigned i = 0; i < 16; ++i)
                (*pixels)[(size_t)(by * 4 + i / 4) * picture.width + bx * 4 + i % 4] = block[i];
        }
    return true;
}

// ----------------------------------------------------------------------------

DnCtl::DnCtl(unsigned id_, int left, int top, int right, int bottom, unsigned flags_)
    : AlertCtl(id_, left, top, right, bottom, flags_, nullptr) {}

// The bytes are copied, so callers may pass the address of a local, as the constructors below do.
// A null pointer empties the buffer whatever the size says.
void DnCtl::setData(const void* bytes, unsigned size) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    data.assign(p, p + (p ? size : 0));
}

uint32_t DnCtl::value() const {
    uint32_t v = 0;
    if (data.size() >= sizeof(v))
        memcpy(&v, data.data(), sizeof(v));
    return v;
}

// This derives from AlertCtl and not from DnCtl, so DnDialogSetData replaces its text and not a
// byte buffer.
DnCtlLinkButton::DnCtlLinkButton(unsigned id_, int left, int top, int right, int bottom, uint32_t colour_,
                                 uint32_t pressedColour_, unsigned textFlags_, const char* text_)
    : AlertCtl(id_, left, top, right, bottom, ALERT_CTL_MAY_DEFAULT | ALERT_CTL_HOVERABLE | ALERT_CTL_TAB_STOP, text_),
      colour(colour_), pressedColour(pressedColour_), textFlags(textFlags_) {}

void DnCtlLinkButton::draw(AlertDialog* dialog) {
    if (!text)
        return;
    // Both styles are taken out and at most one is put back: underline while focused, otherwise
    // bold if textFlags asks for it. Focus therefore suspends bold, and an underline in textFlags
    // has no effect of its own.
    unsigned fontFlags = textFlags & ~(ALERT_TEXT_BOLD | ALERT_TEXT_UNDERLINE);
    if (flags & ALERT_CTL_FOCUSED)
        fontFlags |= ALERT_TEXT_UNDERLINE;
    else
        fontFlags |= textFlags & ALERT_TEXT_BOLD;
    AlertDrawText(dialog, rect, fontFlags, (flags & ALERT_CTL_PRESSED) ? pressedColour : colour, text);
}

DnCtlFrame::DnCtlFrame(int left, int top, int right, int bottom, uint32_t colour_)
    : DnCtl(0, left, top, right, bottom, 0), colour(colour_) {}

void DnCtlFrame::draw(AlertDialog* dialog) {
    AlertDrawFrame(dialog, rect, 1, colour);
}

DnCtlGlint::DnCtlGlint(unsigned id_, int left, int top, int right, int bottom, uint32_t colour_, uint32_t low_,
                       uint32_t high_)
    : DnCtl(id_, left, top, right, bottom, 0), colour(colour_), low(low_), high(high_) {
    uint32_t start = 0;
    setData(&start, sizeof(start));
}

void DnCtlGlint::draw(AlertDialog* dialog) {
    if (!dialog->surface)
        return;
    // The position counts from the rectangle's left edge, so at 0 only the right half of the band
    // is inside.
    int centre = rect.left + (int)value();
    for (int x = centre - (int)GLINT_HALF; x < centre + (int)GLINT_HALF; ++x) {
        if (x < rect.left || x >= rect.right || x < 0 || x >= (int)dialog->surfaceWidth)
            continue;
        unsigned distance = (unsigned)(x < centre ? centre - x : x - centre);
        unsigned step = GLINT_HALF - distance;        // 1..64
        // The ramp becomes the alpha and replaces the colour's own: 255 at the centre, 32 * 255 /
        // 64 = 127 at 32 pixels from it.
        uint32_t argb = (colour & 0xFFFFFF) | (step * 255 / GLINT_HALF) << 24;
        for (int y = rect.top < 0 ? 0 : rect.top; y < rect.bottom && y < (int)dialog->surfaceHeight; ++y) {
            // The surface holds three bytes per pixel, blue first, with no padding between rows.
            uint8_t* p = dialog->surface + ((size_t)y * dialog->surfaceWidth + (unsigned)x) * 3;
            uint32_t pixel = (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
            // The test reads what the surface already holds, so whatever the glint is to brighten
            // must be drawn before it.
            if (Between(pixel, low, high))
                AlertBlendPixel(p, argb);
        }
    }
}

DnCtlPicture::DnCtlPicture(unsigned id_, int left, int top, int right, int bottom, unsigned picture_)
    : DnCtl(id_, left, top, right, bottom, 0), picture(picture_), pictureWidth(0), pictureHeight(0) {
    // The range check comes first to keep the table access valid. A bad index or a failed
    // expansion leaves the size at 0 and the control draws nothing.
    if (picture < DNPIC_COUNT && DnPicExpand(g_dnPictures[picture], &pixels)) {
        pictureWidth = g_dnPictures[picture].width;
        pictureHeight = g_dnPictures[picture].height;
    }
}

void DnCtlPicture::draw(AlertDialog* dialog) {
    if (pixels.empty())
        return;
    // A picture larger than the rectangle gets a negative offset and overhangs on both sides: 120
    // in a width of 100 starts 10 pixels further left.
    int x0 = rect.left + (width - (int)pictureWidth) / 2;
    int y0 = rect.top + (height - (int)pictureHeight) / 2;
    for (unsigned y = 0; y < pictureHeight; ++y)
        for (unsigned x = 0; x < pictureWidth; ++x) {
            uint32_t argb = pixels[(size_t)y * pictureWidth + x];
            // Alpha only decides whether a pixel is drawn; those drawn are made fully opaque.
            if (argb >> 24)
                AlertDrawPixel(dialog, x0 + (int)x, y0 + (int)y, argb | 0xFF000000u);
        }
}

DnCtlPattern::DnCtlPattern(int left, int top, int right, int bottom, const uint32_t* colours, unsigned count)
    : DnCtl(0, left, top, right, bottom, 0) {
    setData(colours, count * (unsigned)sizeof(uint32_t));
}

void DnCtlPattern::draw(AlertDialog* dialog) {
    // Trailing bytes that do not fill a whole colour are ignored.
    unsigned count = (unsigned)(data.size() / sizeof(uint32_t));
    if (!count)
        return;
    for (unsigned i = 0; i < count; ++i) {
        uint32_t colour;
        memcpy(&colour, data.data() + i * sizeof(colour), sizeof(colour));
        // Each colour paints its own columns at full height. With four colours, colour 1 takes
        // columns 1, 5, 9 and so on from the left edge.
        for (int x = rect.left + (int)i; x < rect.right; x += (int)count)
            AlertDrawFill(dialog, RECT{x, rect.top, x + 1, rect.bottom}, colour);
    }
}

DnCtlValueBar::DnCtlValueBar(unsigned id_, int left, int top, int right, int bottom, uint32_t colour_,
                             uint32_t start)
    : DnCtl(id_, left, top, right, bottom, 0), colour(colour_) {
    setData(&start, sizeof(start));
}

void DnCtlValueBar::draw(AlertDialog* dialog) {
    uint32_t v = value();
    // Without the limit a larger value would draw past the right edge.
    if (v > DN_VALUE_FULL)
        v = DN_VALUE_FULL;
    // The division rounds down: at a width of 200, 1000 gives 48 pixels and 4095 gives 199, so
    // only the full value fills the bar.
    int filled = (int)((uint64_t)v * (unsigned)width / DN_VALUE_FULL);
    AlertDrawFill(dialog, RECT{rect.left, rect.top, rect.left + filled, rect.bottom}, colour);
}

DnCtlProgressBar::DnCtlProgressBar(unsigned id_, int left, int top, int right, int bottom, uint32_t colour_,
                                   uint32_t textColour_)
    : DnCtl(id_, left, top, right, bottom, 0), colour(colour_), textColour(textColour_) {
    uint32_t start = 0;
    setData(&start, sizeof(start));
}

void DnCtlProgressBar::draw(AlertDialog* dialog) {
    uint32_t v = value();
    // The limit holds for the bar and for the printed number alike.
    if (v > 100)
        v = 100;
    AlertDrawFrame(dialog, rect, 1, colour);
    int inner = width - 4;
    // A control 4 pixels wide or less has no room inside the frame, and a negative width would
    // turn huge in the unsigned product below.
    if (inner > 0) {
        // Adding 50 rounds to the nearest pixel: 33 percent of 150 is 49.5 and gives 50.
        int filled = (int)((v * (unsigned)inner + 50) / 100);
        AlertDrawFill(dialog, RECT{rect.left + 2, rect.top + 2, rect.left + 2 + filled, rect.bottom - 2}, colour);
    }
    char percent[16];
    snprintf(percent, sizeof(percent), "%u%%", (unsigned)v);
    // The text is drawn last so that the bar does not cover it.
    AlertDrawText(dialog, rect, OS_TEXT_CENTER | OS_TEXT_VCENTER, textColour, percent);
}

AlertCtl* DnCtlMakeBackground(int left, int top, int right, int bottom) {
    // Two columns of each grey make stripes that repeat every four pixels.
    static const uint32_t stripes[4] = {0xFF737373u, 0xFF737373u, 0xFF7D7D7Du, 0xFF7D7D7Du};
    return new DnCtlPattern(left, top, right, bottom, stripes, 4);
}

AlertCtl* DnCtlMakeLogo() {
    // Language and territory must both match; either one alone gives the standard logo.
    bool variant = OsGetUserLanguage() == LOGO_VARIANT_LANGUAGE && InstallGetTerritory() == LOGO_VARIANT_REGION;
    return new DnCtlPicture(0, 28, 50, 488, 186, variant ? DNPIC_LOGO_VARIANT : DNPIC_LOGO);
}
