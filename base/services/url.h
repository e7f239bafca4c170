// Web addresses of the pages the client opens (help articles, news, wiki,
// account pages), built from the URL table and the URL language, and opening
// them in the system's browser.
#pragma once

enum : unsigned {
    URL_ID_NONE = 0,
    URL_IDS = 52,           // ids 1 to 51
};

enum : int {
    LANGUAGE_INVALID = -1,
    URL_LANGUAGES = 11,     // 0 English ... 10 Russian
};

// Sets the language of the addresses; a value outside 0-10 selects English.
void UrlSetLanguage(int language);

// The address of a URL id, with a page name where its kind takes one, into
// chars characters.  False (buffer emptied, line logged) for an id the table
// does not hold, a misuse of the page name, or an address that does not fit:
// a cut address is never handed out.
bool UrlBuildFromTable(unsigned urlId, const char* pageName, unsigned chars, char* buffer);
// UrlBuildFromTable with an empty page name.
bool UrlGet(unsigned urlId, unsigned chars, char* buffer);
// The wiki search address for a search text (not empty): the text in UTF-8,
// escaped, after "?search=".  A long text is cut between whole escape pieces.
bool UrlBuildSearch(const wchar_t* searchText, unsigned chars, char* buffer);

// Escapes text for an address: a space becomes "+", 0-9, A-Z, a-z and "_"
// stay, any other byte becomes "%" and two upper-case hexadecimal digits.
// Pieces are written while they fit whole into chars characters; the result
// is always terminated (chars > 0).
void UrlEscape(char* dest, const char* text, unsigned chars);
// Room for the escaped form of text in the worst case: 3 x length + 1.
unsigned UrlEscapedSize(const char* text);

// Opens the address of a URL id in the system's browser.
bool UrlOpen(unsigned urlId);
// Opens an address with the shell's "open" verb.  Only web addresses
// ("http:" or "https:") and existing local text documents (".txt", ".log")
// reach the shell; anything else is refused with a log line and false.
bool UrlOpenA(const char* address);
bool UrlOpenW(const wchar_t* address);

// What hands a checked address to the system (the shell's "open" verb unless
// replaced, as tests do to see what would be opened).  Null restores the
// shell.  Returns the previous procedure (null for the shell).
typedef bool (*UrlShellOpenProc)(const wchar_t* address);
UrlShellOpenProc UrlSetShellOpen(UrlShellOpenProc proc);
