// Web addresses from the URL table, escaping, and opening addresses in the
// system's browser.
#include "base/services/url.h"

#include <windows.h>
#include <shellapi.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/charclass.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

// Turns a numeric URL id into a full address by looking up a table row and letting the row's kind
// decide which site, path and language pieces are joined. UrlBuildFromTable does this work; UrlGet
// and UrlBuildSearch are built on it, the latter appending user text that has gone through
// UrlEscape. The opening calls form a chain, UrlOpen to UrlOpenA to UrlOpenW, and the last one
// checks the address before it leaves the program. Two file-level variables are shared state: the
// language, which has to be set before a row that names a language can be built, and an optional
// replacement for the shell call.
#define arrsize(a) (sizeof(a) / sizeof((a)[0]))

namespace {

// Kinds of table rows (see UrlBuildFromTable).
enum : unsigned {
    URL_TYPE_PRODUCT_LANG = 0,      // product site /data/language (or /language)
    URL_TYPE_ACCOUNT = 1,           // account site /data
    URL_TYPE_HERALD = 2,            // product site news page of an id, no page name
    URL_TYPE_FIXED = 3,             // the data is the whole address, no page name
    URL_TYPE_HELP = 4,              // help centre /hc/language/data, no page name
    URL_TYPE_WIKI = 5,              // wiki site /wiki/page
    URL_TYPE_PASSWORD_HELP = 6,     // fixed help address by language
    URL_TYPE_HERALD_PAGE = 7,       // as URL_TYPE_HERALD, page name allowed
    URL_TYPES = 8,
};

// The type selects the branch in UrlBuildFromTable, and the meaning of data follows from it: a
// path part, a news id or a whole address. The strings are literals, so rows own nothing.
struct UrlData {
    unsigned type;
    const char* data;
};

// The site strings carry no trailing slash; each branch adds its own separator.
const char PRODUCT_SITE[] = "https://www.halcyra.com";
const char ACCOUNT_SITE[] = "https://account.halcyra.com";
const char HELP_CENTRE[] = "https://help.halcyra.com";
const char WIKI_SITE[] = "https://wiki.halcyra.com";

// The row index is the URL id, so inserting or removing a row in the middle renumbers every later
// id. Row 0 only keeps the numbering aligned, because UrlBuildFromTable rejects URL_ID_NONE before
// the lookup.
const UrlData s_urls[] = {
    /*  0 */ {URL_TYPE_FIXED, ""},
    /*  1 */ {URL_TYPE_HELP, "3d-init-failure"},
    /*  2 */ {URL_TYPE_HELP, "unsupported-hardware"},
    /*  3 */ {URL_TYPE_WIKI, "List_of_fansites"},
    /*  4 */ {URL_TYPE_PRODUCT_LANG, ""},
    /*  5 */ {URL_TYPE_WIKI, "Category:Guides"},
    /*  6 */ {URL_TYPE_HELP, "graphics-driver-failure"},
    /*  7 */ {URL_TYPE_HELP, "hardware-failure"},
    /*  8 */ {URL_TYPE_HELP, "networknews"},
    /*  9 */ {URL_TYPE_HELP, "new-player-faq"},
    /* 10 */ {URL_TYPE_FIXED, "https://account.halcyra.com"},
    /* 11 */ {URL_TYPE_ACCOUNT, "password-reset"},
    /* 12 */ {URL_TYPE_FIXED, "https://account.halcyra.com/security/change-password"},
    /* 13 */ {URL_TYPE_HELP, "blocked-region"},
    /* 14 */ {URL_TYPE_HELP, "gold-buying"},
    /* 15 */ {URL_TYPE_FIXED, "https://help.halcyra.com/hc/en-us/articles/account-security"},
    /* 16 */ {URL_TYPE_HELP, "open-proxy"},
    /* 17 */ {URL_TYPE_FIXED, "https://help.halcyra.com"},
    /* 18 */ {URL_TYPE_PASSWORD_HELP, ""},
    /* 19 */ {URL_TYPE_WIKI, "Game_updates"},
    /* 20 */ {URL_TYPE_WIKI, ""},
    /* 21 */ {URL_TYPE_HERALD, "2"},
    /* 22 */ {URL_TYPE_HERALD, "4"},
    /* 23 */ {URL_TYPE_HERALD, "5"},
    /* 24 */ {URL_TYPE_HERALD, "1"},
    /* 25 */ {URL_TYPE_HERALD, "3"},
    /* 26 */ {URL_TYPE_FIXED, "https://account.halcyra.com/create?region=chs"},
    /* 27 */ {URL_TYPE_FIXED, "https://account.halcyra.com/create?region=jpn"},
    /* 28 */ {URL_TYPE_FIXED, "https://account.halcyra.com/create?region=kr"},
    /* 29 */ {URL_TYPE_FIXED, "https://store.halcyra.com"},
    /* 30 */ {URL_TYPE_FIXED, "https://account.halcyra.com/create?region=cht"},
    /* 31 */ {URL_TYPE_FIXED, "https://account.halcyra.com/edit?region=chs"},
    /* 32 */ {URL_TYPE_FIXED, "https://account.halcyra.com/edit?region=jpn"},
    /* 33 */ {URL_TYPE_FIXED, "https://accounts.orvellis-publishing.com/manage"},
    /* 34 */ {URL_TYPE_FIXED, "https://account.halcyra.com/edit?portal=1"},
    /* 35 */ {URL_TYPE_FIXED, "https://account.halcyra.com/edit?region=cht"},
    /* 36 */ {URL_TYPE_FIXED, "https://account.halcyra.com/password?region=cht"},
    /* 37 */ {URL_TYPE_FIXED, "https://accounts.orvellis-publishing.com/login"},
    /* 38 */ {URL_TYPE_FIXED, "https://www.orvellis.com"},
    /* 39 */ {URL_TYPE_HELP, "articles/115015910888-Error-Code-45"},
    /* 40 */ {URL_TYPE_HERALD_PAGE, "11"},
    /* 41 */ {URL_TYPE_HERALD_PAGE, "12"},
    /* 42 */ {URL_TYPE_HERALD_PAGE, "13"},
    /* 43 */ {URL_TYPE_HERALD_PAGE, "14"},
    /* 44 */ {URL_TYPE_HERALD_PAGE, "15"},
    /* 45 */ {URL_TYPE_HERALD_PAGE, "16"},
    /* 46 */ {URL_TYPE_HERALD_PAGE, "17"},
    /* 47 */ {URL_TYPE_HERALD_PAGE, "18"},
    /* 48 */ {URL_TYPE_FIXED, "https://store.halcyra.com"},
    /* 49 */ {URL_TYPE_HERALD_PAGE, "20"},
    /* 50 */ {URL_TYPE_HERALD_PAGE, "21"},
    /* 51 */ {URL_TYPE_HERALD_PAGE, "23"},
};
// Catches a row added without raising URL_IDS, but not two rows that have changed places.
static_assert(arrsize(s_urls) == URL_IDS, "one row per URL id");

// Indexed by the language number, so the order is fixed: 2 is "fr", 8 is "jpn". The case numbers
// in PasswordHelpAddress use the same numbering and must move with it.
const char* const s_languageAbbrev[] = {
    "en", "kr", "fr", "de", "it", "es", "cht", "chs", "jpn", "pl", "ru",
};
static_assert(arrsize(s_languageAbbrev) == URL_LANGUAGES, "one abbreviation per language");

// Password help by language: French, German, Italian, Spanish, Japanese, and
// one for every other language.
const char* PasswordHelpAddress(int language) {
    switch (language) {
    case 2: return "https://help.halcyra.com/hc/fr/articles/password-help";
    case 3: return "https://help.halcyra.com/hc/de/articles/password-help";
    case 4: return "https://help.halcyra.com/hc/it/articles/password-help";
    case 5: return "https://help.halcyra.com/hc/es/articles/password-help";
    case 8: return "https://help.halcyra.com/hc/jpn/articles/password-help";
    default: return "https://help.halcyra.com/hc/en-us/articles/password-help";
    }
}

// Stays LANGUAGE_INVALID until the first UrlSetLanguage call; that function stores only 0 to 10.
int s_language = LANGUAGE_INVALID;
// Null means that UrlOpenW calls the shell itself.
UrlShellOpenProc s_shellOpen = nullptr;

// Appends pieces into a fixed buffer, remembering whether anything was cut.
class UrlOut {
public:
    // Writes the terminator at once, so chars must be at least 1; UrlBuildFromTable checks that
    // before it creates the object.
    UrlOut(char* buffer, unsigned chars) : m_buffer(buffer), m_chars(chars), m_length(0), m_cut(false) {
        m_buffer[0] = 0;
    }
    void Add(const char* text) {
        for (; *text; ++text) {
            // One place is kept for the terminator: with 4 characters of room, "abcd" stores "abc"
            // and sets the cut flag at the fourth letter. The length never shrinks, so once the
            // buffer is full any further non-empty piece is cut as well.
            if (m_length + 1 >= m_chars) {
                m_cut = true;
                break;
            }
            m_buffer[m_length++] = *text;
        }
        m_buffer[m_length] = 0;
    }
    bool Cut() const { return m_cut; }
private:
    char* m_buffer;
    unsigned m_chars;
    unsigned m_length;
    bool m_cut;
};

// Called before a branch adds its first piece, so a failure leaves the buffer empty rather than
// holding half an address. It also guards the index into s_languageAbbrev.
bool NeedLanguage() {
    if (!(LANGUAGE_INVALID != s_language)) {
        AssertFail("LANGUAGE_INVALID != language", __FILE__, __LINE__);
        return false;
    }
    if (!((unsigned)s_language < arrsize(s_languageAbbrev))) {
        AssertFail("(unsigned)language < arrsize(s_languageAbbrev)", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool NoPageName(const char* pageName) {
    if (!(!pageName[0])) {
        AssertFail("!pageName[0]", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Takes an unsigned char so that UTF-8 bytes from 0x80 up compare as large values and get escaped.
// Punctuation other than "_" is escaped too: "-" becomes "%2D".
bool IsUrlSafeChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool HasPrefixI(const wchar_t* text, const wchar_t* prefix) {
    unsigned length = StrLen(prefix);
    return !StrCmpI(text, prefix, length) && StrLen(text) >= length;
}

// A web address the browser may be handed: "http://" or "https://" and no
// space, control character or double quote (which could end the quoting of
// the address on the browser's command line).
bool IsWebAddress(const wchar_t* address) {
    if (!HasPrefixI(address, L"http://") && !HasPrefixI(address, L"https://"))
        return false;
    for (const wchar_t* p = address; *p; ++p) {
        if (*p <= 0x20 || *p == 0x7F || *p == L'"')
            return false;
    }
    return true;
}

// A text document on a local drive ("X:\...\name.txt" or ".log") that exists
// and is not a folder.
bool IsLocalTextDocument(const wchar_t* path) {
    // Setting bit 0x20 folds "C" to "c" for the range test. An empty path gives 0x20, which is no
    // letter, so the test below stops before it reads path[1]; a network path starting with a
    // backslash fails here as well.
    wchar_t drive = path[0] | 0x20;
    if (!(drive >= L'a' && drive <= L'z') || path[1] != L':' || path[2] != L'\\')
        return false;
    for (const wchar_t* p = path; *p; ++p) {
        if (*p < 0x20 || *p == L'"')
            return false;
    }
    // The last dot decides, so "C:\a.txt.exe" counts as ".exe" and is refused. A backslash after
    // that dot means it belongs to a folder name and the file itself has no extension.
    const wchar_t* dot = StrRChr(path, L'.');
    if (!dot || StrChr(dot, L'\\') || (StrCmpI(dot, L".txt") && StrCmpI(dot, L".log")))
        return false;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

UrlShellOpenProc UrlSetShellOpen(UrlShellOpenProc proc) {
    UrlShellOpenProc previous = s_shellOpen;
    s_shellOpen = proc;
    return previous;
}

void UrlSetLanguage(int language) {
    // The cast turns negative values into huge ones, so a single comparison covers both ends: -1
    // becomes 4294967295 and selects 0.
    s_language = ((unsigned)language < arrsize(s_languageAbbrev)) ? language : 0;
}

bool UrlBuildFromTable(unsigned urlId, const char* pageName, unsigned chars, char* buffer) {
    if (!(chars > 0)) {
        AssertFail("chars > 0", __FILE__, __LINE__);
        return false;
    }
    if (!buffer) {
        AssertFail("buffer", __FILE__, __LINE__);
        return false;
    }
    // From here on every failure leaves an empty string, which UrlOpen relies on when it tests the
    // buffer instead of the result.
    buffer[0] = 0;
    if (!(urlId != URL_ID_NONE)) {
        AssertFail("urlId != URL_ID_NONE", __FILE__, __LINE__);
        return false;
    }
    if (!(urlId < arrsize(s_urls))) {
        AssertFail("urlId < arrsize(s_urls)", __FILE__, __LINE__);
        LogMsg(2, "Url: unknown url id %u", urlId);
        return false;
    }
    if (!pageName) {
        AssertFail("pageName", __FILE__, __LINE__);
        return false;
    }

    const UrlData& urlData = s_urls[urlId];
    UrlOut out(buffer, chars);
    switch (urlData.type) {
    case URL_TYPE_PRODUCT_LANG:
        if (!NeedLanguage())
            return false;
        out.Add(PRODUCT_SITE);
        if (urlData.data[0]) {
            out.Add("/");
            out.Add(urlData.data);
        }
        out.Add("/");
        out.Add(s_languageAbbrev[s_language]);
        break;

    case URL_TYPE_ACCOUNT:
        out.Add(ACCOUNT_SITE);
        out.Add("/");
        out.Add(urlData.data);
        break;

    case URL_TYPE_HERALD:
    case URL_TYPE_HERALD_PAGE:
        if (urlData.type == URL_TYPE_HERALD && !NoPageName(pageName))
            return false;
        if (!NeedLanguage())
            return false;
        out.Add(PRODUCT_SITE);
        out.Add("/herald/default.php?id=");
        out.Add(urlData.data);
        out.Add("&lang=");
        out.Add(s_languageAbbrev[s_language]);
        break;

    case URL_TYPE_FIXED:
        if (!NoPageName(pageName))
            return false;
        out.Add(urlData.data);
        break;

    case URL_TYPE_HELP:
        if (!NoPageName(pageName))
            return false;
        if (!NeedLanguage())
            return false;
        out.Add(HELP_CENTRE);
        out.Add("/hc/");
        out.Add(s_language == 0 ? "en-us" : s_languageAbbrev[s_language]);
        out.Add("/");
        out.Add(urlData.data);
        break;

    case URL_TYPE_WIKI:
        out.Add(WIKI_SITE);
        out.Add("/wiki/");
        // A page name given by the caller wins over the row's own page, and the main page is the
        // last resort. UrlBuildSearch depends on this order to put its query straight after
        // "/wiki/".
        out.Add(pageName[0] ? pageName : urlData.data[0] ? urlData.data : "Main_Page");
        break;

    case URL_TYPE_PASSWORD_HELP:
        // Needs no language check, since an unset language lands in the default case and gets the
        // English page.
        out.Add(PasswordHelpAddress(s_language));
        break;

    default:
        AssertFail("No valid case for switch variable 'urlData.type'", __FILE__, __LINE__);
        return false;
    }

    // A shortened address could still look valid and lead to another page, so it is discarded as a
    // whole.
    if (out.Cut()) {
        LogMsg(2, "Url: address of url id %u does not fit in %u characters", urlId, chars);
        buffer[0] = 0;
        return false;
    }
    return true;
}

bool UrlGet(unsigned urlId, unsigned chars, char* buffer) {
    return UrlBuildFromTable(urlId, "", chars, buffer);
}

void UrlEscape(char* dest, const char* text, unsigned chars) {
    if (!chars)
        return;
    unsigned length = 0;
    // Reading the bytes as unsigned keeps the shift below from working on a negative value: 0xC3
    // splits into 12 and 3 and becomes "%C3".
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        char piece[4];
        unsigned pieceLength;
        if (*p == ' ') {
            piece[0] = '+';
            pieceLength = 1;
        } else if (IsUrlSafeChar(*p)) {
            piece[0] = (char)*p;
            pieceLength = 1;
        } else {
            piece[0] = '%';
            piece[1] = (char)CharHexDigit(*p >> 4);
            piece[2] = (char)CharHexDigit(*p & 15);
            pieceLength = 3;
        }
        // The first piece that does not fit ends the loop, and no shorter later piece is tried.
        // With chars 5, "a b&" gives "a+b", because "%26" would need six places where four are
        // available.
        if (length + pieceLength > chars - 1)
            break;                              // only whole pieces
        for (unsigned i = 0; i < pieceLength; ++i)
            dest[length++] = piece[i];
    }
    dest[length] = 0;
}

unsigned UrlEscapedSize(const char* text) {
    // Counts each byte as a three-character escape plus the terminator, so a two-byte text asks
    // for 7.
    return 3 * StrLenA(text) + 1;
}

bool UrlBuildSearch(const wchar_t* searchText, unsigned chars, char* buffer) {
    if (!searchText || !searchText[0]) {
        AssertFail("searchText[0]", __FILE__, __LINE__);
        // The table builder's own argument checks have not run yet, so the buffer is tested before
        // it is emptied.
        if (buffer && chars)
            buffer[0] = 0;
        return false;
    }
    // The search address without the text; the escaped text follows it in
    // whole pieces within the room left (and within a 256-character page).
    const char SEARCH[] = "?search=";
    const unsigned PAGE_CHARS = 256;
    if (!UrlBuildFromTable(20, SEARCH, chars, buffer))
        return false;
    unsigned used = StrLenA(buffer);
    // At least 1, because the address above fitted with its terminator; UrlEscape then overwrites
    // that terminator. A 256-character buffer leaves 218 here, while one of 1024 leaves 986 and is
    // limited to 248 below. Text beyond the room is dropped and the call still succeeds.
    unsigned room = chars - used;
    if (room > PAGE_CHARS - (sizeof(SEARCH) - 1))
        room = PAGE_CHARS - (sizeof(SEARCH) - 1);

    unsigned utf8Bytes = StrUtf8Bytes(searchText);
    char* utf8 = (char*)ALLOC(utf8Bytes, 0);
    if (!utf8) {
        // The buffer already holds the address without the text, so it is emptied to match the
        // failure result.
        buffer[0] = 0;
        return false;
    }
    StrWideToUtf8(utf8, searchText, utf8Bytes);
    UrlEscape(buffer + used, utf8, room);
    FREE(utf8);
    return true;
}

bool UrlOpen(unsigned urlId) {
    char url[256];
    url[0] = 0;
    UrlGet(urlId, arrsize(url), url);
    if (!url[0]) {
        AssertFail("url[0]", __FILE__, __LINE__);
        return false;
    }
    return UrlOpenA(url);
}

bool UrlOpenA(const char* address) {
    if (!address || !address[0]) {
        AssertFail("url[0]", __FILE__, __LINE__);
        return false;
    }
    // The byte count is enough for the wide form, since UTF-8 never decodes to more UTF-16 units
    // than it has bytes: a two-byte character gives one unit, a four-byte one gives two.
    unsigned chars = StrLenA(address) + 1;
    wchar_t* wide = (wchar_t*)ALLOC(chars * sizeof(wchar_t), 0);
    if (!wide)
        return false;
    StrUtf8ToWide(wide, address, chars);
    bool opened = UrlOpenW(wide);
    // Freed as soon as the call returns, so a replacement set with UrlSetShellOpen must not keep
    // the pointer it was given.
    FREE(wide);
    return opened;
}

bool UrlOpenW(const wchar_t* address) {
    if (!address || !address[0]) {
        AssertFail("url[0]", __FILE__, __LINE__);
        return false;
    }
    // Comes before the replacement procedure is consulted, so that procedure sees only addresses
    // that passed the same check as those for the shell.
    if (!IsWebAddress(address) && !IsLocalTextDocument(address)) {
        LogMsg(2, "Url: refused to open '%S' (not a web address)", address);
        return false;
    }
    if (s_shellOpen)
        return s_shellOpen(address);
    HINSTANCE result = ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWDEFAULT);
    // ShellExecuteW returns a status dressed as a handle: values above 32 mean success, lower ones
    // are error codes. There is nothing to close.
    if ((INT_PTR)result <= 32) {
        LogMsg(2, "Url: could not open '%S' (%d)", address, (int)(INT_PTR)result);
        return false;
    }
    return true;
}
