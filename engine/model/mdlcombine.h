// Model combination: the item files of a composite character joined into
// one geometry over the character's skeleton.
#pragma once
#include <stdint.h>

struct ModelGeometry;
struct ModelSkeleton;

// Combines count part geometries into the empty target geometry over the
// skeleton; slotFlags are six values, non-zero for each blit-texture slot
// the model fills; classFlags (may be null) receives per part its
// geometry's class flags, 0 for a part left out.  False when nothing was
// combined: the target stays empty.
bool MdlCombine(ModelGeometry* target, unsigned count, ModelGeometry* const* parts, ModelSkeleton* skel,
                const uint32_t* slotFlags, uint32_t* classFlags);
