// Test support: string files in a data archive of the test's, so coded
// texts decode through the text system as they do in the client.  One file
// per language (archive file 0x2000 + language), string id = index; the
// archive becomes the process's default archive.
#pragma once
#include <string>
#include <vector>

#include "base/rtl/file.h"

class TestStringArchive {
public:
    TestStringArchive() = default;
    ~TestStringArchive();
    TestStringArchive(const TestStringArchive&) = delete;
    TestStringArchive& operator=(const TestStringArchive&) = delete;

    // Opens (or creates) the archive and makes it the default one; string
    // files of perFile strings.  False when the archive cannot be opened.
    bool Open(const std::wstring& path, unsigned perFile = 1024);
    // Writes the string files into an archive that is already the default
    // one (a test's data archive) instead.
    bool Use(HArchive archive, unsigned perFile = 1024);
    // Writes the language's string file and registers it with the text
    // system of the calling context; the first call also selects the
    // language.  False when the file cannot be written.
    bool Set(unsigned language, const std::vector<std::wstring>& strings);
    void Close();

    HArchive Archive() const { return m_archive; }

private:
    HArchive m_archive = nullptr;
    unsigned m_perFile = 1024;
    bool m_languageSet = false;
    wchar_t m_paths[32][4] = {};
    const wchar_t* m_pathList[32][1] = {};
};
