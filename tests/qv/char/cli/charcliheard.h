// One global UI message as a test heard it: its id, the words of its record
// and its text, copied while the broadcast ran; printable in failures.
#pragma once
#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

struct CharMsgHeard {
    unsigned id;
    std::vector<uint32_t> words;
    std::wstring text;
    bool operator==(const CharMsgHeard& o) const { return id == o.id && words == o.words && text == o.text; }
};

inline std::ostream& operator<<(std::ostream& out, const CharMsgHeard& h) {
    out << std::hex << "0x" << h.id << std::dec << " {";
    for (uint32_t w : h.words)
        out << " " << w;
    out << " }";
    if (!h.text.empty())
        out << " \"" << std::string(h.text.begin(), h.text.end()) << "\"";
    return out;
}
