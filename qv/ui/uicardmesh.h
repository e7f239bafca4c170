// The card frame mesh of the card-select carousel (written by
// tools/cardmesh/gen_cardmesh.py): position, vertex group, normal and one
// texture-coordinate set per vertex, 36 bytes.  Group 0 follows the card's
// top-left corner, 1 the top-right, 2 the bottom-left, 3 the bottom-right.
#pragma once
#include <stdint.h>

struct UiCardMeshVertex {
    float position[3];
    uint32_t group;
    float normal[3];
    float uv[2];
};
static_assert(sizeof(UiCardMeshVertex) == 36, "the frame's vertex format is 36 bytes");

enum : unsigned {
    UI_CARD_MESH_VERTICES = 184,
    UI_CARD_MESH_INDICES = 1014,
    UI_CARD_MESH_FVF = 0x107,
};

extern const UiCardMeshVertex g_cardFrameVertices[UI_CARD_MESH_VERTICES];
extern const uint16_t g_cardFrameIndices[UI_CARD_MESH_INDICES];
