// Test support: string files in a test archive (see teststrings.h).  The
// files are written by the string-file writer of the text tests, which
// follows the record format independently of the reader.
#include "support/teststrings.h"

#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "engine/text/text.h"
#include "tests/engine/text/stringfile.h"

namespace {
const unsigned STRING_FILE_BASE = 0x2000;
}

TestStringArchive::~TestStringArchive() {
    Close();
}

bool TestStringArchive::Open(const std::wstring& path, unsigned perFile) {
    Close();
    m_archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    if (!m_archive)
        return false;
    m_perFile = perFile;
    // The default archive is the process's, set outside any context.
    PropContext* context = PropContextGet();
    PropContextSet(nullptr);
    FileSetDefaultArchive(m_archive);
    PropContextSet(context);
    TextSetFileLoader([](unsigned) {}, perFile);
    return true;
}

bool TestStringArchive::Use(HArchive archive, unsigned perFile) {
    Close();
    if (!archive)
        return false;
    m_archive = (HArchive)HandleDuplicate(archive);
    m_perFile = perFile;
    TextSetFileLoader([](unsigned) {}, perFile);
    return true;
}

bool TestStringArchive::Set(unsigned language, const std::vector<std::wstring>& strings) {
    if (!m_archive || language >= 32 || strings.size() > m_perFile)
        return false;
    std::vector<StringRecord> records;
    for (const std::wstring& text : strings) {
        StringRecord record;
        record.text = text;
        records.push_back(record);
    }
    std::string data = stringfile::File(records);
    unsigned fileId = STRING_FILE_BASE + language;
    ArchiveFileIdToPath(fileId, m_paths[language]);
    m_pathList[language][0] = m_paths[language];
    HFile file = FileOpenDefaultArchive(fileId, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return false;
    FileWrite(file, data.data(), (unsigned)data.size());
    HandleClose(file);
    TextSetLanguageFiles(language, 1, m_pathList[language]);
    if (!m_languageSet) {
        m_languageSet = true;
        TextSetLanguage(language);
    }
    return true;
}

void TestStringArchive::Close() {
    if (m_archive)
        HandleClose(m_archive);
    m_archive = nullptr;
    m_languageSet = false;
}
