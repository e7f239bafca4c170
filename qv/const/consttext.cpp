// String files of the text languages.
//
// The data set numbers the string files from 185424 upward, 99 per language
// in language order, except that language 0's first file (strings 0-1023,
// which the client needs before anything else) keeps the low id 13230:
// file k of language L is 185424 + 99 L + k - 1, and language 0's file 0 is
// 13230.  The records hold the archive pseudo-paths of those ids, built
// once at static initialization.
//
// Secure strings: the ids of string file 88 (90112-91135), a file of texts
// the server reveals by sending their key; every other bit is clear.
#include "qv/const/consttext.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"

namespace {

const unsigned FIRST_FILE_ID = 13230;
const unsigned FILE_ID_BASE = 185424;
const unsigned PATH_CHARS = 4;   // two id characters, terminator, padding

unsigned FileIdOf(unsigned language, unsigned file) {
    if (language == 0 && file == 0)
        return FIRST_FILE_ID;
    return FILE_ID_BASE + CONST_TEXT_FILES * language + file - 1;
}

struct TextFiles {
    wchar_t paths[LANGUAGES][CONST_TEXT_FILES][PATH_CHARS];
    const wchar_t* records[LANGUAGES][CONST_TEXT_FILES];
    TextFiles() {
        for (unsigned l = 0; l < LANGUAGES; ++l) {
            for (unsigned k = 0; k < CONST_TEXT_FILES; ++k) {
                ArchiveFileIdToPath(FileIdOf(l, k), paths[l][k]);
                records[l][k] = paths[l][k];
            }
        }
    }
};

const TextFiles& Files() {
    static const TextFiles s_fileId;
    return s_fileId;
}

const unsigned SECURE_FIRST = 88 * 1024;
const unsigned SECURE_TERM = 89 * 1024;
const unsigned SECURE_WORDS = (CONST_TEXT_STRING_COUNT + 31) / 32;

struct SecureIds {
    uint32_t bits[SECURE_WORDS] = {};
    SecureIds() {
        for (unsigned id = SECURE_FIRST; id < SECURE_TERM; ++id)
            bits[id / 32] |= 1u << (id % 32);
    }
};

}  // namespace

const uint32_t* ConstTextGetFileIdTable() {
    static const SecureIds s_secure;
    return s_secure.bits;
}

const wchar_t* const* ConstTextGetFileId(unsigned language) {
    if (!(language < LANGUAGES)) {
        AssertFail("index < arrsize(s_fileId)", __FILE__, __LINE__);
        language = 0;
    }
    return Files().records[language];
}

unsigned ConstTextGetFileIdNumber(unsigned language, unsigned file) {
    if (language >= LANGUAGES || file >= CONST_TEXT_FILES)
        return 0;
    return FileIdOf(language, file);
}
