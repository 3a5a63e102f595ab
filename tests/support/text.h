// text.h: what the library writes, as strings.
#pragma once

#include <cstdio>
#include <ios>
#include <sstream>
#include <string>

namespace support {

// x as operator<< writes it. The stream rethrows a failure inside it
// (badbit), so a failed allocation reaches the caller instead of a cut text.
template <class T>
std::string text(const T& x)
{
    std::ostringstream os;
    os.exceptions(std::ios::badbit);
    os << x;
    return os.str();
}

// The line x.Dump writes, its newline included; failures rethrown likewise.
template <class T>
std::string dump(const T& x)
{
    std::ostringstream os;
    os.exceptions(std::ios::badbit);
    x.Dump(os);
    return os.str();
}

// s for a failure report: printable ASCII as it is, the rest as \xHH, cut
// after 200 characters.
inline std::string quote(const std::string& s)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size() && i < 200; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    if (s.size() > 200) out += "...(" + std::to_string(s.size()) + " bytes)";
    return out + "\"";
}

}  // namespace support
