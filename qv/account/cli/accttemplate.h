// Account templates: the player's skill and equipment templates, kept as
// small text files ("<name>.txt" holding the code alone) in a folder tree
// per kind below the user data folder ("Templates/Skills",
// "Templates/Equipment").  Every template and folder gets a small id for
// the templates windows; changes are announced to the interface.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include <map>
#include <string>
#include <tuple>

#include "base/rtl/idmgr.h"
#include "qv/account/accttemplatecode.h"

enum : unsigned {
    ACCOUNT_TEMPLATE_STORE_LOCAL = 0,
    ACCOUNT_TEMPLATE_STORES = 1,
    ACCOUNT_TEMPLATE_NAME_CHARS = 260,

    ACCOUNT_TEMPLATE_STATE_NONE = 0,
    ACCOUNT_TEMPLATE_STATE_LOADING = 1,
    ACCOUNT_TEMPLATE_STATE_READY = 2,

    // Interface messages (the id or type as the first parameter).
    ACCT_UI_TEMPLATE_NEW = 0x10000002,
    ACCT_UI_TEMPLATE_GONE = 0x10000003,
    ACCT_UI_TEMPLATES_READY = 0x10000004,
    ACCT_UI_TEMPLATE_CHANGED = 0x10000005,
};

struct AccountTemplateDirRecord {
    unsigned id;
    std::wstring name;        // relative to the type's folder, "\" between levels
    unsigned type;
};

struct AccountTemplateRecord {
    unsigned id;
    std::wstring name;        // cleaned: the key and the name shown
    std::wstring file;        // the file's own relative path, without ".txt"
    unsigned store;
    unsigned type;
    AccountTemplateDataSkill skill;   // held data (zero until loaded or saved)
    AccountTemplateDataEquip equip;
};

// Keys compare names with ASCII case folding.
typedef std::tuple<std::wstring, unsigned, unsigned> AccountTemplateKey;

struct AccountTemplates {
    unsigned m_state[ACCOUNT_TEMPLATE_TYPES] = {};
    CIdManager m_templateDirIdManager;
    std::map<AccountTemplateKey, AccountTemplateDirRecord*> dirs;
    CIdManager m_templateIdManager;
    std::map<AccountTemplateKey, AccountTemplateRecord*> templates;
};

// Every record released and destroyed, each template announced with
// ACCT_UI_TEMPLATE_GONE; both kinds not loaded.
void AcctTemplatesClearAll(AccountTemplates* templates);

// The name cleaned into dest (ACCOUNT_TEMPLATE_NAME_CHARS characters):
// leading blanks and dots skipped, control characters and . * : / < > | " ?
// dropped (the backslash stays), trailing blanks removed.  False when
// nothing is left.
bool AcctTemplateNameClean(wchar_t* dest, unsigned destChars, const wchar_t* name);

// Lists the type's folders and files when not loaded (announcing
// ACCT_UI_TEMPLATES_READY).
void AcctCliTemplateRescan(unsigned type);
bool AccountCliTemplateIsReady(unsigned type);
// Forgets the type's list so that the next rescan reads the folder again.
void AcctCliTemplateReload(unsigned type);
// Enumerate: *id 0 to start; the next entry of the type whose name holds
// filterPath with no backslash behind its first occurrence.  1 and the id,
// or 0 (id 0) at the end.
int AcctCliTemplateFindDir(unsigned type, const wchar_t* filterPath, unsigned* dirId);
int AcctCliTemplateFindFile(unsigned type, const wchar_t* filterPath, unsigned* templateId);
const wchar_t* AcctCliGetTemplateDirName(unsigned dirId);
// The part of the name behind its last backslash.
const wchar_t* AcctCliGetTemplateName(unsigned templateId);
unsigned AcctCliTemplateGetStore(unsigned templateId);
unsigned AcctCliTemplateGetType(unsigned templateId);
// The type's folder (user data folder and the type's folder name) into a
// buffer of ACCOUNT_TEMPLATE_NAME_CHARS characters.
void AcctCliTemplateGetFolder(unsigned type, unsigned ignored, wchar_t* path);
// error may be null.  1 on success.
int AcctCliLoadTemplate(unsigned templateId, AccountTemplateDataSkill* skillData, unsigned* error);
int AcctCliTemplateLoadEquip(unsigned templateId, AccountTemplateDataEquip* equipData, unsigned* error);
int AcctCliTemplateSaveSkill(unsigned store, const wchar_t* name, const AccountTemplateDataSkill* skillData,
                             unsigned* error);
int AcctCliTemplateSaveEquip(unsigned store, const wchar_t* name, const AccountTemplateDataEquip* equipData,
                             unsigned* error);
// Saves the template under the new name (an existing file of that name
// fails with ACCOUNT_TEMPLATE_ERROR_FILE), then deletes the old one: the
// template gets a new id.  An unloaded template is loaded first.
int AcctCliTemplateRename(unsigned templateId, const wchar_t* newName, unsigned* error);
int AcctCliTemplateDelete(unsigned templateId, unsigned* error);
