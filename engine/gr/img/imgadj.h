// Colour adjustment: the registry of the per-format routines that apply a
// 3 x 4 colour matrix (16.16 fixed point) to every pixel of a level.
#pragma once
#include <stdint.h>
#include "base/rtl/hashtable.h"
#include "engine/gr/img/imgfmt.h"

// A registered colour-adjust routine (key and hash: the format).
class ImgAdjEntry : public THashTableNode<ImgAdjEntry, THashKeyVal<unsigned>> {
public:
    virtual ~ImgAdjEntry();
    // Adjusts one level of dims.x by dims.y pixels (block formats: whole
    // blocks) stored without gaps; fixedMatrix holds 12 values, row by row.
    virtual void Adjust(void* bits, const Coord2u& dims, const int32_t* fixedMatrix) const = 0;

    unsigned m_format;
};

// Registers an entry (static initialisation only).
void ImgAdjRegisterEntry(ImgAdjEntry* entry, unsigned format);
const ImgAdjEntry* ImgAdjFindEntry(unsigned format);

// A colour matrix: rows are the output blue, green and red; each row holds
// the factors of the input blue, green and red (0 to 255) and an offset.
struct ImgAdjMatrix {
    float m[3][4];
};

void ImgAdjMatrixIdentity(ImgAdjMatrix* matrix);
// Makes matrix apply its old transform first and then a.
void ImgAdjMatrixConcat(const ImgAdjMatrix& a, ImgAdjMatrix* matrix);
// channel := contrast x (value - 128) + 128 + 256 x brightness.
void ImgAdjMatrixBrightnessContrast(float brightness, float contrast, ImgAdjMatrix* matrix);
void ImgAdjMatrixBrightnessContrastRgb(float brightnessBlue, float brightnessGreen, float brightnessRed,
                                       float contrast, ImgAdjMatrix* matrix);
void ImgAdjMatrixScale(float scaleBlue, float scaleGreen, float scaleRed, ImgAdjMatrix* matrix);
// Rotates the chroma plane by angle (radians), scales it by saturation and
// the luminance axis by value.
void ImgAdjMatrixHueSaturation(float angle, float saturation, float value, ImgAdjMatrix* matrix);

// Applies the matrix to levels 0 .. levels - 1 in place (dims: level 0's).
void ImgAdjust(void* const* levelTable, unsigned format, const Coord2u& dims, unsigned levels,
               const ImgAdjMatrix* matrix);
