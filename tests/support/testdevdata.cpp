#include "support/testdevdata.h"

#include <stdio.h>

#include <set>

#include "base/compress/cmpapi.h"
#include "base/rtl/file.h"
#include "qv/composite/composite.h"
#include "qv/const/constmanifest.h"
#include "support/testdevstage.h"
#include "support/testfilesrv.h"

namespace {

void PutWord(std::vector<uint8_t>* out, uint32_t value) {
    for (unsigned i = 0; i < 4; ++i)
        out->push_back((uint8_t)(value >> (8 * i)));
}

uint32_t GetWord(const std::vector<uint8_t>& data, size_t at) {
    return (uint32_t)data[at] | (uint32_t)data[at + 1] << 8 | (uint32_t)data[at + 2] << 16 |
           (uint32_t)data[at + 3] << 24;
}

bool ReadWhole(const std::wstring& path, std::vector<uint8_t>* data) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return false;
    data->clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        data->insert(data->end(), buffer, buffer + n);
    fclose(file);
    return true;
}

bool WriteWhole(const std::wstring& path, const std::vector<uint8_t>& data) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return false;
    bool ok = data.empty() || fwrite(data.data(), 1, data.size(), file) == data.size();
    return fclose(file) == 0 && ok;
}

std::wstring FileName(uint32_t fileId) {
    wchar_t name[16];
    swprintf(name, 16, L"%08x.bin", (unsigned)fileId);
    return name;
}

// The CRC a file server sends: of the data, then of the file id's bytes.
uint32_t ServerCrc(const std::vector<uint8_t>& data, uint32_t fileId) {
    uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
    return Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4);
}

void Serve(TestFileServer* server, uint32_t fileId, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> packed(data.size());
    unsigned bytes = (unsigned)data.size();
    CmpCompress(packed.data(), &bytes, data.data(), (unsigned)data.size(), nullptr, 0, 0);
    packed.resize(bytes);
    server->AddFile(fileId, packed, (uint32_t)data.size(), ServerCrc(data, fileId));
}

}  // namespace

TestDevDataSet TestDevDataBuild(const TestUiFiles& uiFiles) {
    TestDevDataSet set;
    // Besides the interface data: the pre-game stage, its sound and music,
    // and the character figures with the composite data that names them.
    TestUiFiles files = uiFiles;
    for (const TestUiFiles& more : {TestDevStageFiles(), TestDevFigureFiles()})
        for (const auto& file : more)
            files.insert(file);
    unsigned count = 0;
    const uint32_t* manifest = ConstManifestGet(CONST_MANIFEST_STARTUP, &count);
    unsigned next = 0;
    PutWord(&set.depTable, 0);
    for (const auto& file : files) {
        while (next < count && files.count(manifest[next]))
            ++next;
        if (next >= count) {
            fprintf(stderr, "the start-up manifest has too few ids for %u files\n", (unsigned)files.size());
            return TestDevDataSet();
        }
        // The archive links a file to its base as the range base..file: a
        // file id below its base id never counts as stored, and the
        // start-up download would wait for it for ever.
        if (file.first < manifest[next]) {
            fprintf(stderr, "file 0x%x is below its start-up base id 0x%x: it cannot be in the data set\n",
                    (unsigned)file.first, (unsigned)manifest[next]);
            return TestDevDataSet();
        }
        TestDevFile dev;
        dev.fileId = file.first;
        dev.baseId = manifest[next++];
        dev.data = file.second;
        PutWord(&set.depTable, dev.fileId);
        PutWord(&set.depTable, dev.baseId);
        PutWord(&set.depTable, 0);
        set.files.push_back(std::move(dev));
    }
    return set;
}

bool TestDevDataWriteFolder(const std::wstring& folder, const TestDevDataSet& set) {
    if (!WriteWhole(folder + L"\\deps.bin", set.depTable))
        return false;
    for (const TestDevFile& file : set.files)
        if (!WriteWhole(folder + L"\\" + FileName(file.fileId), file.data))
            return false;
    return true;
}

bool TestDevDataReadFolder(const std::wstring& folder, TestDevDataSet* set) {
    *set = TestDevDataSet();
    if (!ReadWhole(folder + L"\\deps.bin", &set->depTable)) {
        fprintf(stderr, "%ls\\deps.bin cannot be read\n", folder.c_str());
        return false;
    }
    const std::vector<uint8_t>& table = set->depTable;
    if (table.size() < 4 || table.size() % 4 || GetWord(table, 0) != 0) {
        fprintf(stderr, "%ls\\deps.bin is no dependency table\n", folder.c_str());
        return false;
    }
    // Records: file id, base id, dependencies, 0.
    for (size_t at = 4; at < table.size();) {
        if (at + 12 > table.size()) {
            fprintf(stderr, "%ls\\deps.bin ends inside a record\n", folder.c_str());
            return false;
        }
        TestDevFile file;
        file.fileId = GetWord(table, at);
        file.baseId = GetWord(table, at + 4);
        for (at += 8; at < table.size() && GetWord(table, at); at += 4) {
        }
        if (at >= table.size()) {
            fprintf(stderr, "%ls\\deps.bin: the record of 0x%x is not terminated\n", folder.c_str(), file.fileId);
            return false;
        }
        at += 4;
        if (!ReadWhole(folder + L"\\" + FileName(file.fileId), &file.data)) {
            fprintf(stderr, "%ls: file 0x%x cannot be read\n", folder.c_str(), file.fileId);
            return false;
        }
        set->files.push_back(std::move(file));
    }
    return true;
}

void TestDevDataServe(TestFileServer* server, const TestDevDataSet& set, const std::vector<uint8_t>& program) {
    server->SetInfo(TEST_DEV_SERVER_VALUE, TEST_DEV_DEP_FILE, ConstManifestGetDefault());
    Serve(server, TEST_DEV_DEP_FILE, set.depTable);
    for (const TestDevFile& file : set.files)
        Serve(server, file.fileId, file.data);
    if (!program.empty())
        Serve(server, ConstManifestGetDefault(), program);
}
