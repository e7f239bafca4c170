// Model file expansion: turns the stored form of a model file (stream 0 of
// its archive file) into the working forms the model loader reads.
#pragma once

struct MdlBloatWork;

// Expands the stored bytes of the model file fileId.  work: null (one call
// does everything), or the caller's pointer that keeps an unfinished
// expansion between calls; it is null again when the work is done.  False
// when a part of the file failed to expand.
bool MdlBloat(unsigned fileId, unsigned bytes, const void* data, MdlBloatWork** work);
