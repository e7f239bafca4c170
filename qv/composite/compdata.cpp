// The composite data file: for every appearance race, profession and
// composite type a list of composite ids, then one entry per composite id
// (a header word and the archive files its bits name).  Loaded once when
// the client's context starts; every composite lookup reads these tables.
//
// File layout (little-endian): race count R (8 bits); R x 11 x 20 id lists
// (16-bit count, then the 16-bit ids), race-major, then profession, then
// type; then entry records to the end of the file: a 32-bit header and one
// 32-bit file id for each set bit among header bits 0-10, lowest first.
// Fewer than four bytes after the last entry are ignored.
#include "qv/composite/composite.h"

#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"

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
    return true;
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

void CompositeCollectFiles(TArray<uint32_t>* files) {
    LogMsg(LOG_SEVERITY_WARNING, "CompositeCollectFiles(%u files so far): not built", files ? files->Count() : 0u);
}
