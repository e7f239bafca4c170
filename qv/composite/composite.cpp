// Composite characters: their life in the client's context.  No composite
// or composite texture cache exists yet (they come with the world agents),
// so releasing them all has nothing to drop.
#include "qv/composite/composite.h"

void CompositeReleaseAll() {
}
