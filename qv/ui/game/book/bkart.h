// Book window: the art manager, holding the materials of the open book
// type's art files only.
#pragma once
#include <stdint.h>

#include "engine/gr/grmat.h"

enum : unsigned { ART_FILES = 11 };

struct BookArtSize {
    unsigned w, h;
};

// Frees the current art and loads the art files the book type uses.
void BookArtLoad(unsigned type);
void BookArtRelease();
// A new reference to the art's material (the caller closes it); null,
// asserted, when the open type did not load it.
HGrMaterial BookArtGetMaterial(unsigned art);
// Whether the open type loaded the art file.
bool BookArtIsLoaded(unsigned art);
BookArtSize BookArtGetSize(unsigned art);
unsigned BookArtGetFileId(unsigned art);
