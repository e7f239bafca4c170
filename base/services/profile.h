// Profiles: INI-style configuration texts of named sections holding named
// keys, each key a list of comma-separated values addressed by index.
//
// Text form (UTF-16 with the mark 0xFEFF, CR LF line ends):
//     [Section]
//     Key=value0,value1
// A semicolon after a blank (or at the start of the text) starts a comment
// up to the end of the line; double quotes protect commas, semicolons,
// blanks and line ends inside a value (a doubled quote inside quotes is a
// quote character).  Section and key names compare without regard to ASCII
// case and keep the order in which they were created.
//
// Profiles and enumerators are closed with HandleClose.
#pragma once

struct HProfile__;
typedef HProfile__* HProfile;
struct HProfSectionEnum__;
typedef HProfSectionEnum__* HProfSectionEnum;
struct HProfKeyEnum__;
typedef HProfKeyEnum__* HProfKeyEnum;

HProfile ProfileCreate();
// Opens the file (disk path or archive pseudo-path) and queues it; its text
// is parsed, merging into the profile, at the next operation on the profile.
// False when it cannot be opened.
bool ProfileLoad(HProfile profile, const wchar_t* path);
// Writes the whole profile.  A disk file is written beside the old one and
// put in its place only once it reads back whole, so a failed save leaves
// the old file as it was; an archive file is replaced by the archive's own
// write cycle (the archive must be open for writing).  False when the new
// data could not be written.
bool ProfileSave(HProfile profile, const wchar_t* path);

// Value `index` of the key, or the default when the section, key or value is
// missing or the value is empty.  The text stays valid until the value
// changes or the profile is closed.
const wchar_t* ProfileGetString(HProfile profile, const wchar_t* section, const wchar_t* key,
                                const wchar_t* defaultValue, unsigned index);
// Numbers: decimal, 0x hexadecimal or leading-0 octal (floats decimal); the
// default, with a log line, when the value holds no number.
int ProfileGetInt(HProfile profile, const wchar_t* section, const wchar_t* key, int defaultValue,
                  unsigned index);
unsigned ProfileGetUnsigned(HProfile profile, const wchar_t* section, const wchar_t* key,
                            unsigned defaultValue, unsigned index);
float ProfileGetFloat(HProfile profile, const wchar_t* section, const wchar_t* key,
                      float defaultValue, unsigned index);

// Stores a copy of the text as value `index`, creating section and key.
void ProfileSetValues(HProfile profile, const wchar_t* section, const wchar_t* key,
                      const wchar_t* value, unsigned index);
void ProfileSetUnsigned(HProfile profile, const wchar_t* section, const wchar_t* key,
                        unsigned value, unsigned index);

// Enumerators: names in order of creation, null at the end.  A key
// enumerator of a missing section is empty.
HProfSectionEnum ProfileEnumSections(HProfile profile);
const wchar_t* ProfileEnumNextSection(HProfSectionEnum sectionEnum);
HProfKeyEnum ProfileEnumKeys(HProfile profile, const wchar_t* section);
const wchar_t* ProfileEnumNextKey(HProfKeyEnum keyEnum);
