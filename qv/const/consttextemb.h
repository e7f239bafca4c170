// Embedded texts: the few texts the client needs before its string files can
// be read (installer, download and alert windows, crash dialog, network
// check), built into the program in every language variant.
#pragma once

enum : unsigned { TEXTEMBS = 72 };

// The narrow text of an embedded text (id below TEXTEMBS) in the variant of
// the machine's language; "" with an assertion for an id out of range.
// Only the English variant exists so far; every language gets it.
const char* ConstTextEmbGet(unsigned textEmb);
