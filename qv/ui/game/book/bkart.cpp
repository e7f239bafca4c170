// Book window: the art manager.
#include "qv/ui/game/book/bkart.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grtex.h"

namespace {

// Keeps the materials of one book type's art in a single process-wide manager. BookArtLoad
// replaces the manager, and its constructor walks the file table and loads the rows whose type bit
// is set, leaving the other slots null. BookArtGetMaterial hands out references from those slots,
// while sizes and file ids come straight from the table and need no load.
struct ArtFile {
    unsigned w, h;
    unsigned types;     // bit t: book type t uses it
    unsigned fileId;
};

// The row index is the art number callers pass, so rows must keep their order: art 7 is the 512 x
// 512 single sheet. A mask of two bits, as on the right page, loads the row for types 0 and 1
// alike.
const ArtFile s_artFiles[ART_FILES] = {
    {256, 512, 1u << 1, 332762},            // page background of type 1
    {128, 512, 1u << 1, 329763},            // the panel's edge strip
    {64, 64, 1u << 1, 335309},              // the page list's page icon
    {256, 512, 1u << 0, 329742},            // left page with a picture
    {256, 512, 1u << 0, 329744},            // left page without a picture
    {128, 128, 1u << 0, 329765},            // the missing-page picture
    {256, 512, (1u << 0) | (1u << 1), 329746},  // right page
    {512, 512, 1u << 3, 329768},            // the single sheet
    {128, 512, 1u << 0, 332766},            // fold shading, first strip
    {128, 512, 1u << 0, 332768},            // fold shading, second strip
    {64, 64, 1u << 0, 332770},              // page corner
};

enum : unsigned { ART_TEXTURE_FLAGS = 48, ART_TEX_OP = 7, ART_TEX_FLAGS = 402, ART_SORT = 992 };

struct BookArtManager {
    HGrMaterial m_materials[ART_FILES] = {};
    explicit BookArtManager(unsigned type);
    ~BookArtManager();
};

BookArtManager* s_artManager = nullptr;

// A missing texture is logged and gives null, which the constructor stores, so BookArtIsLoaded
// then reports false for that art.
HGrMaterial LoadArt(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, ART_TEXTURE_FLAGS);
    if (!texture) {
        LogMsg(LOG_SEVERITY_WARNING, "Book: art file %u has no texture", fileId);
        return nullptr;
    }
    const unsigned op = ART_TEX_OP;
    const uint32_t flags = ART_TEX_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, ART_SORT, 0);
    HandleClose(texture);
    return material;
}

BookArtManager::BookArtManager(unsigned type) {
    // The type is tested against 32 before the shift, because shifting a 32-bit value by 32 or
    // more is undefined.
    for (unsigned i = 0; i < ART_FILES; ++i)
        if (type < 32 && (s_artFiles[i].types & (1u << type)))
            m_materials[i] = LoadArt(s_artFiles[i].fileId);
}

BookArtManager::~BookArtManager() {
    for (HGrMaterial& m : m_materials) {
        if (m)
            HandleClose(m);
        m = nullptr;
    }
}

bool CheckFile(unsigned art) {
    if (!(art < ART_FILES)) {
        AssertFail("file < ART_FILES", __FILE__, __LINE__);
        return false;
    }
    return true;
}

}  // namespace

void BookArtLoad(unsigned type) {
    // The old set is freed before the new one loads, so the two are not held together. Opening the
    // same type again reloads its files.
    BookArtRelease();
    s_artManager = new BookArtManager(type);
}

void BookArtRelease() {
    // Deleting null does nothing, so a release before the first load or a second release is
    // harmless.
    delete s_artManager;
    s_artManager = nullptr;
}

bool BookArtIsLoaded(unsigned art) {
    return s_artManager && art < ART_FILES && s_artManager->m_materials[art];
}

HGrMaterial BookArtGetMaterial(unsigned art) {
    if (!s_artManager) {
        AssertFail("s_artManager", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(art < ART_FILES)) {
        AssertFail("file < arrsize(m_materials)", __FILE__, __LINE__);
        return nullptr;
    }
    if (!s_artManager->m_materials[art]) {
        AssertFail("m_materials[file]", __FILE__, __LINE__);
        return nullptr;
    }
    // The manager keeps its own handle, which its destructor closes.
    return (HGrMaterial)HandleDuplicate(s_artManager->m_materials[art]);
}

BookArtSize BookArtGetSize(unsigned art) {
    if (!CheckFile(art))
        return {0, 0};
    return {s_artFiles[art].w, s_artFiles[art].h};
}

unsigned BookArtGetFileId(unsigned art) {
    return CheckFile(art) ? s_artFiles[art].fileId : 0;
}
