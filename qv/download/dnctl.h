// Controls of the download windows, on the native dialog framework of the
// alert window: text, button and fill are the framework's own; this file
// adds the link button, the frame, the glint, the pictures, the pattern and
// the two bars.  Every control here keeps a byte buffer of data (a value, a
// pattern) that DnDialogSetData replaces.
#pragma once
#include <stdint.h>
#include <vector>

#include "qv/alert/alertctl.h"
#include "tools/dnpictures/dnpicrule.h"

enum : unsigned {
    DN_VALUE_FULL = 4096,       // a value bar's full value
};

// A stored picture: DXT1 blocks (blockBytes), block compressed into data.
struct DnPicData {
    unsigned width;
    unsigned height;
    unsigned blockBytes;
    const uint8_t* data;
    unsigned dataBytes;
};
extern const DnPicData g_dnPictures[DNPIC_COUNT];

// Expands a stored picture into ARGB pixels (rows from the top); false with
// a log line when the stored data cannot be expanded.
bool DnPicExpand(const DnPicData& picture, std::vector<uint32_t>* pixels);

class DnCtl : public AlertCtl {
public:
    DnCtl(unsigned id, int left, int top, int right, int bottom, unsigned flags);
    virtual void setData(const void* data, unsigned size);
    // The first 32-bit word of the data (0 when shorter).
    uint32_t value() const;
    std::vector<uint8_t> data;
};

// A choice drawn as text: the second colour while pressed, the underlined
// font while focused.
class DnCtlLinkButton : public AlertCtl {
public:
    DnCtlLinkButton(unsigned id, int left, int top, int right, int bottom, uint32_t colour, uint32_t pressedColour,
                    unsigned textFlags, const char* text);
    void draw(AlertDialog* dialog) override;
    uint32_t colour;
    uint32_t pressedColour;
    unsigned textFlags;
};

class DnCtlFrame : public DnCtl {
public:
    DnCtlFrame(int left, int top, int right, int bottom, uint32_t colour);
    void draw(AlertDialog* dialog) override;
    uint32_t colour;
};

// A band 128 pixels wide around its position (the data) brightens the
// pixels beneath whose channels all lie between low and high, towards
// colour along a 64-step ramp.
class DnCtlGlint : public DnCtl {
public:
    DnCtlGlint(unsigned id, int left, int top, int right, int bottom, uint32_t colour, uint32_t low, uint32_t high);
    void draw(AlertDialog* dialog) override;
    uint32_t colour;
    uint32_t low;
    uint32_t high;
};

// One of the program's pictures, centred in the rectangle, its
// transparent pixels left out.
class DnCtlPicture : public DnCtl {
public:
    DnCtlPicture(unsigned id, int left, int top, int right, int bottom, unsigned picture);
    void draw(AlertDialog* dialog) override;
    unsigned picture;
    unsigned pictureWidth;
    unsigned pictureHeight;
    std::vector<uint32_t> pixels;   // empty when the picture could not be expanded
};

// Each row repeats the colours of the data (32-bit ARGB each) from the
// left edge.
class DnCtlPattern : public DnCtl {
public:
    DnCtlPattern(int left, int top, int right, int bottom, const uint32_t* colours, unsigned count);
    void draw(AlertDialog* dialog) override;
};

// A bar from the left edge over value / 4096 of the width.
class DnCtlValueBar : public DnCtl {
public:
    DnCtlValueBar(unsigned id, int left, int top, int right, int bottom, uint32_t colour, uint32_t value);
    void draw(AlertDialog* dialog) override;
    uint32_t colour;
};

// A frame, a bar inset by 2 pixels over (value x (width - 4) + 50) / 100
// pixels and "value%" centred on it; the value runs from 0 to 100.
class DnCtlProgressBar : public DnCtl {
public:
    DnCtlProgressBar(unsigned id, int left, int top, int right, int bottom, uint32_t colour, uint32_t textColour);
    void draw(AlertDialog* dialog) override;
    uint32_t colour;
    uint32_t textColour;
};

// The window background (grey stripes over the whole window) and the logo
// in its place, in the variant of the user's language and region.
AlertCtl* DnCtlMakeBackground(int left = 0, int top = 0, int right = 512, int bottom = 360);
AlertCtl* DnCtlMakeLogo();
