// fuzz_int_text: any bytes as BigInt decimal text.
//
// The input, up to its first NUL, goes to the text constructor at several
// widths; the whole input, NULs included, goes to stream input. Text of the
// form [+-]?[0-9]+ must be accepted with its value modulo 256^n, written back
// as the canonical decimal and read again to the same value; any other text
// must throw std::invalid_argument (constructor) or set failbit and leave the
// target unchanged (stream).

#include "fuzz_common.h"

#include <istream>
#include <sstream>

namespace {

using fz::fail;
using support::quote;
using support::value_of;

// Inline widths, the inline limit and either side of it, and heap widths.
constexpr int kWidths[] = {4, 5, 7, 8, 16, 33, 63, 64, 65, 72, 256};

bool is_integer(const std::string& s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The value of text accepted by is_integer.
mpz_class text_value(const std::string& s)
{
    mpz_class v;
    const bool neg = s[0] == '-';
    const char* digits = s.c_str() + ((s[0] == '-' || s[0] == '+') ? 1 : 0);
    if (v.set_str(digits, 10) != 0) fail("reference: mpz_set_str refused %s", quote(s).c_str());
    return neg ? mpz_class(-v) : v;
}

// Writes x, checks the text against the canonical decimal of its value, and
// reads it back at the same width.
void round_trip(const BigInt& x, const char* what)
{
    const int n = x.GetSize();
    std::ostringstream os;
    os << x;
    const mpz_class v = value_of(x);
    if (os.str() != v.get_str()) fail("%s: width %d writes %s for %s", what, n, quote(os.str()).c_str(), v.get_str().c_str());
    try {
        const BigInt y(n, os.str().c_str());
        if (!(y == x)) fail("%s: width %d: %s reads back as %s", what, n, os.str().c_str(), value_of(y).get_str().c_str());
    } catch (const std::exception& e) {
        fail("%s: width %d: own output %s refused: %s", what, n, quote(os.str()).c_str(), e.what());
    }
}

void check_constructor(int n, const std::string& text)
{
    const bool ok = is_integer(text);
    try {
        const BigInt x(n, text.c_str());
        if (!ok) fail("constructor accepted %s at width %d", quote(text).c_str(), n);
        fz::expect_int(x, n, text_value(text), "text constructor");
        round_trip(x, "text constructor");
    } catch (const std::invalid_argument&) {
        if (ok) fail("constructor refused %s at width %d", quote(text).c_str(), n);
    } catch (const std::exception& e) {
        fail("constructor threw an undocumented exception for %s at width %d: %s", quote(text).c_str(), n, e.what());
    }
}

// Reads word after word into one variable; a refused word stops the reading.
void check_stream(int n, const std::string& input)
{
    std::istringstream is(input);
    BigInt x(n, -424242);
    const std::vector<std::string> expected = fz::words(input, 32);
    for (std::size_t k = 0; k <= expected.size() && k < 32; ++k) {
        const mpz_class before = value_of(x);
        try {
            is >> x;
        } catch (const std::exception& e) {
            fail("stream input threw at width %d: %s", n, e.what());
        }
        if (x.GetSize() != n) fail("stream input changed the width to %d", x.GetSize());
        if (k == expected.size()) {  // no word left
            if (!is.fail()) fail("stream input succeeded past the last word at width %d", n);
            if (value_of(x) != before) fail("stream input at the end changed the target");
            return;
        }
        const std::string& word = expected[k];
        if (word.find('\0') != std::string::npos && fz::skipped("stream-nul")) return;
        if (is_integer(word)) {
            if (is.fail()) fail("stream input refused the word %s at width %d", quote(word).c_str(), n);
            fz::expect_int(x, n, text_value(word), "stream input");
            round_trip(x, "stream input");
        } else {
            if (!is.fail())
                fail("stream input accepted the word %s at width %d (value %s)", quote(word).c_str(), n,
                     value_of(x).get_str().c_str());
            if (value_of(x) != before)
                fail("stream input of the refused word %s changed the target from %s to %s", quote(word).c_str(),
                     before.get_str().c_str(), value_of(x).get_str().c_str());
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string text(input.c_str());  // up to the first NUL
    for (int n : kWidths) {
        check_constructor(n, text);
        check_stream(n, input);
    }
    return 0;
}
