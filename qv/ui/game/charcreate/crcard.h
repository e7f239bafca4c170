// Card pictures of the creation pages' carousels: a material over an
// archive texture, optionally dimmed (a card the player cannot choose).
#pragma once
#include <stdint.h>

struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;

// A new material (the caller closes it); null when the texture cannot be
// made.
HGrMaterial CrCardMaterial(unsigned fileId, bool dimmed);
