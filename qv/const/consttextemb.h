// Embedded texts: the few texts the client needs before its string files can
// be read (installer, download and alert windows, crash dialog, network
// check), built into the program in eleven language variants, each in its
// language's ANSI code page.
#pragma once

enum : unsigned {
    TEXTEMBS = 72,
    TEXTEMB_VARIANTS = 11,   // 0 English, 1 Korean, 2 French, 3 German,
                             // 4 Italian, 5 Spanish, 6 Chinese traditional,
                             // 7 Chinese simplified, 8 Japanese, 9 Polish,
                             // 10 Russian
};

// The narrow text of an embedded text (id below TEXTEMBS) in the variant of
// this machine (ConstTextEmbGetVariant of its code page group and user
// language); "" with an assertion for an id out of range.
const char* ConstTextEmbGet(unsigned textEmb);
// The variant that a code page group (OsGetAnsiLanguage) and a user language
// (OsGetUserLanguage) select: the user's language when the code page can
// show it, else English.
unsigned ConstTextEmbGetVariant(unsigned ansiGroup, unsigned userLanguage);
// One variant of an embedded text ("" out of range).
const char* ConstTextEmbGetVariantText(unsigned textEmb, unsigned variant);
