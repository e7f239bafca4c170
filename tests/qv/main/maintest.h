// Client shell tests: what the start tests and the whole starts share (the
// program's install key, case folding of paths).
#pragma once
#include <wchar.h>
#include <wctype.h>

#include <string>

const wchar_t INSTALL_KEY[] = L"Software\\Orvellis\\Halcyra";

inline std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = (wchar_t)towlower(c);
    return text;
}
