// The composite data file: for every appearance race, profession and
// composite type a list of composite ids, then one entry per composite id
// (a header word and the archive files its bits name).  Loaded once when
// the client's context starts; every composite lookup reads these tables.
//
// File layout (little-endian): race count R (8 bits); R x 11 x 20 id lists
// (16-bit count, then the 16-bit ids), race-major, then profession, then
// type; then entry records to the end of the file: a 32-bit header and one
// 32-bit file id for each set bit among header bits 0-10, lowest first.
// Fewer than four bytes after the last entry are ignored.  Every id in a
// list must name an entry (1 up to the entry count): a list naming id 0 or
// an id past the entries makes the file corrupt, so that no lookup reaches
// an entry that is not there.
#include "qv/composite/composite.h"

#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "qv/const/constchar.h"

namespace {

struct RaceTable {
    uint16_t count[COMPOSITE_RACE_PROFESSIONS][COMPOSITE_TYPES];
    uint32_t first[COMPOSITE_RACE_PROFESSIONS][COMPOSITE_TYPES];   // index into s_ids
};

std::vector<RaceTable> s_type;
std::vector<uint16_t> s_ids;
std::vector<CompositeDataEntry> s_items;

void ClearTables() {
    s_type.clear();
    s_ids.clear();
    s_items.clear();
}

class Reader {
public:
    Reader(const uint8_t* data, unsigned bytes) : m_data(data), m_left(bytes) {}
    unsigned Left() const { return m_left; }
    unsigned Read(unsigned width) {
        unsigned value = 0;
        for (unsigned i = 0; i < width; ++i)
            value |= (unsigned)m_data[i] << (8 * i);
        m_data += width;
        m_left -= width;
        return value;
    }
private:
    const uint8_t* m_data;
    unsigned m_left;
};

bool Parse(const void* data, unsigned bytes) {
    if (!data || !bytes)
        return false;
    Reader in((const uint8_t*)data, bytes);
    s_type.resize(in.Read(1));
    for (RaceTable& race : s_type) {
        for (unsigned p = 0; p < COMPOSITE_RACE_PROFESSIONS; ++p) {
            for (unsigned t = 0; t < COMPOSITE_TYPES; ++t) {
                if (in.Left() < 2)
                    return false;
                const unsigned n = in.Read(2);
                if (in.Left() < 2 * n)
                    return false;
                race.count[p][t] = (uint16_t)n;
                race.first[p][t] = (uint32_t)s_ids.size();
                for (unsigned i = 0; i < n; ++i)
                    s_ids.push_back((uint16_t)in.Read(2));
            }
        }
    }
    while (in.Left() >= 4) {
        CompositeDataEntry entry = {};
        entry.header = in.Read(4);
        for (unsigned file = 0; file < COMPOSITE_ENTRY_FILES; ++file) {
            if (!(entry.header & (1u << file)))
                continue;
            if (in.Left() < 4)
                return false;
            entry.file[file] = in.Read(4);
        }
        s_items.push_back(entry);
    }
    for (uint16_t id : s_ids) {
        if (!id || id >= s_items.size()) {
            LogMsg(LOG_SEVERITY_WARNING, "Composite data: list names composite %u of %u entries", id,
                   (unsigned)s_items.size());
            return false;
        }
    }
    return true;
}

// Texture files (1-4 and 6-9) have a reduced companion file with the next
// file id.
const uint8_t s_fileFlags[COMPOSITE_ENTRY_FILES] = {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0};

bool HasEntry(unsigned id) {
    return id && id < s_items.size();
}

// A file id of the data with the archive's reserved bit cannot be fetched.
bool UsableFileId(unsigned compositeId, unsigned file, uint32_t fileId) {
    if (!(fileId & COMPOSITE_FILE_ID_RESERVED_BIT))
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "Composite %u: file %u has the reserved id 0x%x; skipped", compositeId, file, fileId);
    return false;
}

}  // namespace

bool CompositeParseData(const void* data, unsigned bytes) {
    ClearTables();
    if (Parse(data, bytes))
        return true;
    ClearTables();
    return false;
}

bool CompositeLoadData() {
    ClearTables();
    unsigned error = 0;
    HFile file = FileOpenDefaultArchive(COMPOSITE_DATA_FILE_ID, FILE_OPEN_READ, &error);
    if (!file) {
        LogMsg(LOG_SEVERITY_WARNING, "Failed to open composite data file (error %u)", error);
        return false;
    }
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    const bool parsed = CompositeParseData(data, bytes);
    if (data)
        FileReadRelease(file, data);
    HandleClose(file);
    if (!parsed) {
        // Deleted so that the download fetches it again on the next start.
        FileArchiveDelete(nullptr, COMPOSITE_DATA_FILE_ID);
        FileArchiveSetAutoFlush(nullptr, true);
        LogMsg(LOG_SEVERITY_WARNING, "Failed to parse composite data file (corrupt)");
        return false;
    }
    return true;
}

const CompositeDataEntry* CompositeDataGetEntries(unsigned* count) {
    ASSERT_MSG(count, "count");
    if (count)
        *count = (unsigned)s_items.size();
    return s_items.empty() ? nullptr : s_items.data();
}

const uint16_t* CompositeDataGetFiles(unsigned type, unsigned race, unsigned profession, unsigned* count) {
    if (!count) {
        AssertFail("count", __FILE__, __LINE__);
        return nullptr;
    }
    *count = 0;
    if (profession >= COMPOSITE_RACE_PROFESSIONS) {
        AssertFail("profession < arrsize(s_type[0].count)", __FILE__, __LINE__);
        return nullptr;
    }
    if (type >= COMPOSITE_TYPES) {
        AssertFail("type < arrsize(s_type[0].count[0])", __FILE__, __LINE__);
        return nullptr;
    }
    if (race >= s_type.size())
        return nullptr;
    if (!s_type[race].count[profession][type]) {
        // The profession's own chapter is the race that has its parts.
        const unsigned chapter = ConstCharGetProfessionChapter(profession);
        race = chapter ? chapter - 1 : 0;
        if (race >= s_type.size())
            race = 0;
    }
    const unsigned n = s_type[race].count[profession][type];
    if (!n)
        return nullptr;
    *count = n;
    return &s_ids[s_type[race].first[profession][type]];
}

const CompositeDataEntry* CompositeDataGetEntry(unsigned id) {
    static const CompositeDataEntry s_none = {};
    if (!id) {
        AssertFail("id != 0", __FILE__, __LINE__);
        return &s_none;
    }
    if (id >= s_items.size()) {
        AssertFail("id < s_items.Count()", __FILE__, __LINE__);
        return &s_none;
    }
    return &s_items[id];
}

bool CompositeDataFilePath(unsigned fileId, wchar_t* path, unsigned pathLength) {
    if (!path || pathLength < COMPOSITE_FILE_ID_MAX_PATH) {
        AssertFail("pathLength >= FILE_ID_MAX_PATH", __FILE__, __LINE__);
        return false;
    }
    path[0] = 0;
    if (!fileId) {
        AssertFail("fileId", __FILE__, __LINE__);
        return false;
    }
    if (fileId & COMPOSITE_FILE_ID_RESERVED_BIT) {
        AssertFail("!(fileId & FILE_ID_RESERVED_BIT)", __FILE__, __LINE__);
        return false;
    }
    ArchiveFileIdToPath(fileId, path);
    return path[0] != 0;
}

unsigned CompositeDataGetType(unsigned id) {
    return HasEntry(id) ? s_items[id].header >> COMPOSITE_HEADER_TYPE_SHIFT : COMPOSITE_TYPES;
}

bool CompositeIsItemComposite(unsigned id) {
    return HasEntry(id) && CompositeDataGetType(id) >= COMPOSITE_TYPE_FIRST_ITEM;
}

bool CompositeTestDataEntry(unsigned id, unsigned profession, unsigned type) {
    if (!HasEntry(id))
        return false;
    const uint32_t header = s_items[id].header;
    return ((header >> COMPOSITE_HEADER_PROFESSION_SHIFT) & 0xF) == profession &&
           header >> COMPOSITE_HEADER_TYPE_SHIFT == type;
}

void CompositeCollectFiles(TArray<uint32_t>* files) {
    if (!files) {
        AssertFail("files", __FILE__, __LINE__);
        return;
    }
    for (unsigned id = 1; id < s_items.size(); ++id) {
        const CompositeDataEntry& entry = s_items[id];
        if (entry.header & COMPOSITE_HEADER_DEVELOPMENT)
            continue;
        for (unsigned file = 0; file < COMPOSITE_ENTRY_FILES; ++file) {
            const uint32_t fileId = entry.file[file];
            if (fileId && UsableFileId(id, file, fileId))
                files->Add(s_fileFlags[file] ? fileId + 1 : fileId);
        }
    }
}

void CompositeCollectItemFiles(unsigned count, const uint32_t* ids, uint32_t* outFileIds, unsigned maxIds,
                               unsigned* outCount) {
    if (count && !ids) {
        AssertFail("!idCount || ids", __FILE__, __LINE__);
        return;
    }
    if (!outCount || (maxIds && !outFileIds)) {
        AssertFail("files", __FILE__, __LINE__);
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        const unsigned id = ids[i];
        // Ids come from manifests and item records of the server.
        if (!HasEntry(id)) {
            LogMsg(LOG_SEVERITY_WARNING, "Composite %u requested for manifest is not in the composite data", id);
            continue;
        }
        const CompositeDataEntry& entry = s_items[id];
        if (entry.header < COMPOSITE_HEADER_FIRST_ITEM)
            LogMsg(LOG_SEVERITY_NOTE, "Non-item composite %u requested for manifest", id);
        if (entry.header & COMPOSITE_HEADER_DEVELOPMENT)
            continue;
        for (unsigned file = 0; file < COMPOSITE_ENTRY_FILES; ++file) {
            const uint32_t fileId = entry.file[file];
            if (!fileId || !UsableFileId(id, file, fileId))
                continue;
            if (*outCount >= maxIds) {
                LogMsg(LOG_SEVERITY_WARNING, "Composite %u: more files than the %u the caller holds; rest dropped", id,
                       maxIds);
                return;
            }
            outFileIds[(*outCount)++] = fileId;
        }
    }
}
