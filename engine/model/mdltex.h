// Model textures and material sets: the texture handles of a geometry's
// texture files, the six blit-texture slots of a model, and the renderer
// materials built for a geometry, cached on it and shared by its models.
#pragma once

struct ModelGeometry;
struct MdlMtls;

// Drops one reference of a material set of the geometry; an unused set
// stays cached on the geometry until it is purged.
void MdlMtlsRelease(ModelGeometry* geom, MdlMtls* mtls);
// Drops the objects shared by every model's materials and every unused
// material set.
void MdlTexShutdown();
