// Account templates as files in the test prefix's user data folder: the
// listing (folders, dotted names, names differing in case, hidden files),
// enumeration, loading, saving, renaming and deleting with their messages.
// Each test writes its own tree and removes it afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "base/os/win32/ospath.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/account/accttemplatecode.h"
#include "qv/account/cli/accttemplate.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

std::vector<std::pair<unsigned, uintptr_t>> s_tplHeard;

int TplRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId < ACCT_UI_TEMPLATE_NEW || hdr->msgId > ACCT_UI_TEMPLATE_CHANGED)
        return 0;
    s_tplHeard.push_back({hdr->msgId, param1});
    return 1;
}

const wchar_t kTplSkillCode[] = L"OQAAAAAAAAAAAAAA";      // profession 1, nothing else

class QvAcctTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        s_tplHeard.clear();
        RemoveTree();
        m_root = FrameCreateRoot();
        const unsigned frame = FrameCreate(m_root, 0, 0, TplRecorder, nullptr, L"TplRecorder");
        for (unsigned id : {ACCT_UI_TEMPLATE_NEW, ACCT_UI_TEMPLATE_GONE, ACCT_UI_TEMPLATES_READY,
                            ACCT_UI_TEMPLATE_CHANGED})
            FrameRegisterMessage(frame, id);
    }
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        RemoveTree();
        s_tplHeard.clear();
    }
    static std::wstring Folder(unsigned type) {
        wchar_t path[ACCOUNT_TEMPLATE_NAME_CHARS];
        AcctCliTemplateGetFolder(type, 0, path);
        return path;
    }
    // Deletes the whole "Templates" folder of the user data folder.
    static void RemoveTree() {
        std::wstring top = Folder(0);
        top.resize(top.rfind(L'\\'));
        TArray<PathFindEntry> entries;
        PathFindFiles(&entries, (top + L"\\*").c_str(),
                      PATH_FIND_FILES | PATH_FIND_DIRS | PATH_FIND_HIDDEN | PATH_FIND_SYSTEM | PATH_FIND_RECURSE);
        std::vector<std::wstring> dirs;
        for (const PathFindEntry& e : entries) {
            if (e.flags & PATH_FIND_DIRS) {
                dirs.push_back(e.path);
            } else {
                SetFileAttributesW(e.path, FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(e.path);
            }
        }
        std::sort(dirs.begin(), dirs.end(),
                  [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
        for (const std::wstring& d : dirs)
            RemoveDirectoryW(d.c_str());
        RemoveDirectoryW(top.c_str());
    }
    static std::wstring Write(unsigned type, const std::wstring& relative, const std::string& text) {
        const std::wstring path = Folder(type) + L"\\" + relative;
        PathCreateDirectory(path.c_str(), PATH_CREATE_PARENTS | PATH_CREATE_STRIP_FILE);
        FILE* f = _wfopen(path.c_str(), L"wb");
        EXPECT_NE(nullptr, f);
        if (f) {
            fwrite(text.data(), 1, text.size(), f);
            fclose(f);
        }
        return path;
    }
    std::vector<std::pair<unsigned, uintptr_t>> Take() {
        std::vector<std::pair<unsigned, uintptr_t>> heard;
        heard.swap(s_tplHeard);
        return heard;
    }
    static std::vector<std::wstring> Find(unsigned type, const wchar_t* filter) {
        std::vector<std::wstring> names;
        unsigned id = 0;
        while (AcctCliTemplateFindFile(type, filter, &id))
            names.push_back(AcctCliGetTemplateName(id));
        return names;
    }
    static unsigned IdOf(unsigned type, const wchar_t* filter, const wchar_t* name) {
        unsigned id = 0;
        while (AcctCliTemplateFindFile(type, filter, &id))
            if (std::wstring(AcctCliGetTemplateName(id)) == name)
                return id;
        return 0;
    }

    EventTestContext m_context;
    unsigned m_root = 0;
};

typedef std::vector<std::pair<unsigned, uintptr_t>> TplHeard;

}  // namespace

TEST(QvAcctTemplateName, Cleaning) {
    struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"  ..Bare ", L"Bare"},
        {L"a.b*c:d/e<f>g|h\"i?j", L"abcdefghij"},
        {L"Sub\\Name", L"Sub\\Name"},
        {L"tab\tin", L"tabin"},
        {L" . ", L""},
        {L"***", L""},
    };
    for (const auto& c : cases) {
        wchar_t dest[ACCOUNT_TEMPLATE_NAME_CHARS];
        EXPECT_EQ(c.out[0] != 0, AcctTemplateNameClean(dest, ACCOUNT_TEMPLATE_NAME_CHARS, c.in));
        EXPECT_EQ(std::wstring(c.out), dest);
    }
    std::wstring longName(400, L'x');
    wchar_t dest[ACCOUNT_TEMPLATE_NAME_CHARS];
    ASSERT_TRUE(AcctTemplateNameClean(dest, ACCOUNT_TEMPLATE_NAME_CHARS, longName.c_str()));
    EXPECT_EQ(259u, wcslen(dest));
}

// The listing: folders and files below the type's folder, hidden ones
// skipped, names cleaned (a dotted name and one differing only in case
// give one record), top-level entries for an empty filter.
TEST_F(QvAcctTemplates, ListingAndEnumeration) {
    const std::string code(kTplSkillCode, kTplSkillCode + 16);
    Write(0, L"Alpha.txt", code + "\r\n");
    Write(0, L"al.pha.txt", code);
    Write(0, L"Sub\\Deep.txt", code);
    Write(0, L"notes.dat", code);
    const std::wstring hidden = Write(0, L"Hidden.txt", code);
    SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(AccountCliTemplateIsReady(0));
    AcctCliTemplateRescan(0);
    EXPECT_TRUE(AccountCliTemplateIsReady(0));
    EXPECT_FALSE(AccountCliTemplateIsReady(1));
    EXPECT_EQ((TplHeard{{ACCT_UI_TEMPLATES_READY, 0}}), Take());
    std::vector<std::wstring> top = Find(0, L"");
    ASSERT_EQ(1u, top.size());
    EXPECT_TRUE(top[0] == L"Alpha" || top[0] == L"alpha");
    EXPECT_EQ(std::vector<std::wstring>{L"Deep"}, Find(0, L"Sub\\"));
    unsigned dir = 0;
    ASSERT_EQ(1, AcctCliTemplateFindDir(0, L"", &dir));
    EXPECT_EQ(std::wstring(L"Sub"), AcctCliGetTemplateDirName(dir));
    EXPECT_EQ(0, AcctCliTemplateFindDir(0, L"", &dir));
    EXPECT_EQ(0u, dir);
    // A second rescan reads nothing; a reload forgets and announces.
    AcctCliTemplateRescan(0);
    EXPECT_TRUE(Take().empty());
    AcctCliTemplateReload(0);
    TplHeard gone = Take();
    EXPECT_EQ(2u, gone.size());
    for (const auto& m : gone)
        EXPECT_EQ((unsigned)ACCT_UI_TEMPLATE_GONE, m.first);
    EXPECT_FALSE(AccountCliTemplateIsReady(0));
}

// Loading (a trailing line end is harmless; a dotted file loads through
// its own path), saving with the messages, renaming, deleting.
TEST_F(QvAcctTemplates, LoadSaveRenameDelete) {
    const std::string code(kTplSkillCode, kTplSkillCode + 16);
    Write(0, L"Alpha.txt", code + "\r\n");
    Write(0, L"b.c.txt", code);
    Write(0, L"Broken.txt", "OQAA");
    AcctCliTemplateRescan(0);
    Take();
    AccountTemplateDataSkill data;
    unsigned error = 0;
    const unsigned alpha = IdOf(0, L"", L"Alpha");
    ASSERT_NE(0u, alpha) << testing::PrintToString(Find(0, L""));
    EXPECT_EQ(1, AcctCliLoadTemplate(alpha, &data, &error));
    EXPECT_EQ(ACCOUNT_TEMPLATE_ERROR_NONE, error);
    EXPECT_EQ(1, data.profPrimary);
    const unsigned dotted = IdOf(0, L"", L"bc");
    ASSERT_NE(0u, dotted);
    EXPECT_EQ(1, AcctCliLoadTemplate(dotted, &data, &error));
    const unsigned broken = IdOf(0, L"", L"Broken");
    EXPECT_EQ(0, AcctCliLoadTemplate(broken, &data, &error));
    EXPECT_EQ(ACCOUNT_TEMPLATE_ERROR_DATA, error);

    // Saving under a name with blanks and a dot: the bare name's file and a
    // new id; again: the same id changed.
    AccountTemplateDataSkill saved = {};
    saved.profPrimary = 3;
    ASSERT_EQ(1, AcctCliTemplateSaveSkill(0, L"  .Bare ", &saved, &error));
    TplHeard heard = Take();
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ((unsigned)ACCT_UI_TEMPLATE_NEW, heard[0].first);
    const unsigned bare = (unsigned)heard[0].second;
    EXPECT_EQ(std::string("OwAAAAAAAAAAAAAA"), TestReadFile(Folder(0) + L"\\Bare.txt"));
    ASSERT_EQ(1, AcctCliTemplateSaveSkill(0, L"Bare", &saved, &error));
    EXPECT_EQ((TplHeard{{ACCT_UI_TEMPLATE_CHANGED, bare}}), Take());
    EXPECT_EQ(0, AcctCliTemplateSaveSkill(0, L"***", &saved, &error));
    EXPECT_EQ(ACCOUNT_TEMPLATE_ERROR_NAME, error);
    // A new sub-folder is made on disk.
    ASSERT_EQ(1, AcctCliTemplateSaveSkill(0, L"New\\Nested", &saved, &error));
    EXPECT_TRUE(PathFileExists((Folder(0) + L"\\New\\Nested.txt").c_str()));
    Take();

    // Renaming to its own name fails (its file exists); renaming an
    // unloaded template loads it first; a template whose file does not
    // decode is not renamed.
    EXPECT_EQ(0, AcctCliTemplateRename(bare, L"Bare", &error));
    EXPECT_EQ(ACCOUNT_TEMPLATE_ERROR_FILE, error);
    AcctCliTemplateReload(0);
    AcctCliTemplateRescan(0);
    Take();
    const unsigned alpha2 = IdOf(0, L"", L"Alpha");
    ASSERT_EQ(1, AcctCliTemplateRename(alpha2, L"Renamed", &error));
    EXPECT_FALSE(PathFileExists((Folder(0) + L"\\Alpha.txt").c_str()));
    EXPECT_EQ(std::string(code), TestReadFile(Folder(0) + L"\\Renamed.txt"));
    heard = Take();
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ((unsigned)ACCT_UI_TEMPLATE_NEW, heard[0].first);
    EXPECT_EQ((TplHeard::value_type{ACCT_UI_TEMPLATE_GONE, alpha2}), heard[1]);
    const unsigned broken2 = IdOf(0, L"", L"Broken");
    EXPECT_EQ(0, AcctCliTemplateRename(broken2, L"Fixed", &error));
    EXPECT_EQ(ACCOUNT_TEMPLATE_ERROR_DATA, error);
    EXPECT_TRUE(PathFileExists((Folder(0) + L"\\Broken.txt").c_str()));
    EXPECT_FALSE(PathFileExists((Folder(0) + L"\\Fixed.txt").c_str()));

    // Deleting a template whose file was removed by hand fails and keeps
    // the record; a delete frees its id for the next new record.
    const unsigned renamed = IdOf(0, L"", L"Renamed");
    ASSERT_TRUE(PathDeleteFile((Folder(0) + L"\\Renamed.txt").c_str()));
    EXPECT_EQ(0, AcctCliTemplateDelete(renamed, &error));
    EXPECT_EQ(ACCOUNT_TEMPLATE_ERROR_FILE, error);
    EXPECT_EQ(renamed, IdOf(0, L"", L"Renamed"));
    ASSERT_EQ(1, AcctCliTemplateDelete(broken2, &error));
    EXPECT_FALSE(PathFileExists((Folder(0) + L"\\Broken.txt").c_str()));
    Take();
    ASSERT_EQ(1, AcctCliTemplateSaveSkill(0, L"Again", &saved, &error));
    EXPECT_EQ((TplHeard{{ACCT_UI_TEMPLATE_NEW, broken2}}), Take());
}

// Equipment templates go their own folder.
TEST_F(QvAcctTemplates, EquipmentFolder) {
    AccountTemplateDataEquip equip = {};
    equip.itemCount = 1;
    equip.item[0] = {2, 100, 2, {5, 389, 0}, 13};
    unsigned error = 0;
    ASSERT_EQ(1, AcctCliTemplateSaveEquip(0, L"Set", &equip, &error));
    EXPECT_EQ(std::string("PkZEZsLQhB"), TestReadFile(Folder(1) + L"\\Set.txt"));
    // One kind of separator throughout (the folder is shown to the player).
    EXPECT_NE(std::wstring::npos, Folder(1).find(L"\\Templates\\Equipment"));
    EXPECT_EQ(std::wstring::npos, Folder(1).find(L'/'));
    AcctCliTemplateReload(1);
    AcctCliTemplateRescan(1);
    const unsigned id = IdOf(1, L"", L"Set");
    ASSERT_NE(0u, id);
    EXPECT_EQ(1u, AcctCliTemplateGetType(id));
    AccountTemplateDataEquip back;
    ASSERT_EQ(1, AcctCliTemplateLoadEquip(id, &back, &error));
    EXPECT_EQ(0, memcmp(&equip, &back, sizeof equip));
}
