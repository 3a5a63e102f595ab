// ops.cpp: the corpus operations and the exact token forms (see ops.h).

#include "ops.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <new>
#include <sstream>

namespace corpus {
namespace {

// Lower case on purpose: hex_value reads back just these sixteen characters, so a token written
// with 'A' to 'F' is refused as an operand instead of being silently normalised.
constexpr char kHex[] = "0123456789abcdef";

// The n digits of a, most significant first, as 2n hex digits after "0x".
std::string hex_digits(const BigInt& a)
{
    std::string s = "0x";
    // Digit 0 is the least significant, so the walk starts at the top. Leading zeros stay in the
    // text, which keeps the width readable from its length.
    for (int i = a.GetSize() - 1; i >= 0; --i) {
        // The digit is split into two nibbles that index kHex, which needs a digit below 256. For
        // instance 165 gives 165 >> 4 = 10 and 165 & 15 = 5, written "a5".
        const unsigned d = a.GetDigit(i);
        s += kHex[d >> 4];
        s += kHex[d & 15];
    }
    return s;
}

// The value of one lower-case hex digit, or -1 for any other character, upper-case hex included.
// from_hex adds the result unchecked, so its callers run all_hex over the text first.
int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The integer of width n whose two's complement digits are the hex text h
// (2n digits): Horner's rule over 16-bit pieces, exact modulo 256^n.
BigInt from_hex(std::string_view h, int n)
{
    BigInt a(n, 0);
    // The first piece takes the odd digits so that the later ones are full groups of four. With 6
    // digits the pieces are 2 and 4 long; with 8 digits they are 4 and 4.
    std::size_t len = h.size() % 4 ? h.size() % 4 : 4;
    // pos must advance by the old len before len becomes 4; the other way round a short first
    // piece would make the loop skip digits.
    for (std::size_t pos = 0; pos < h.size(); pos += len, len = 4) {
        int v = 0;
        // At most four hex digits go into v, so it never exceeds 65535 and fits an int.
        for (std::size_t k = pos; k < pos + len; ++k) v = 16 * v + hex_value(h[k]);
        // Shifting by 4 bits per digit makes room for the piece just read. For "012345" and n = 3,
        // the first piece gives a = 1, then (1 << 16) + 0x2345 = 0x012345.
        a = (a << static_cast<int>(4 * len)) + v;
    }
    return a;
}

// The empty text is refused explicitly because all_of is true on an empty range, which would let a
// bare "0x" pass as a number.
bool all_hex(std::string_view h)
{
    return !h.empty() && std::all_of(h.begin(), h.end(), [](char c) { return hex_value(c) >= 0; });
}

// Succeeds only if the whole token is one decimal integer that fits 64 bits. from_chars takes a
// leading '-' but no '+' and no blank, and comparing r.ptr with the end refuses trailing
// characters such as the x in "12x".
bool parse_i64(std::string_view t, std::int64_t& v)
{
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && !t.empty();
}

// Compares with all six operators separately, so that operators which contradict each other show
// up in the result. A consistent equal pair gives "100011", less gives "011010" and greater gives
// "010101". A and B may differ, which lets the mixed int and double overloads be exercised.
template <class A, class B>
std::string cmp6(const A& a, const B& b)
{
    const int r[6] = {a == b, a != b, a < b, a > b, a <= b, a >= b};
    std::string s;
    for (const int v : r) s += std::to_string(v);
    return s;
}

// Runs one part of a result that has several parts, turning a standard exception into that part's
// token so that the remaining parts are still computed. BadEntry derives from std::exception, so
// its handler has to come first; otherwise a faulty operand would be recorded as the outcome of
// the operation.
std::string outcome(auto&& f)
{
    try {
        return f();
    } catch (const BadEntry&) {
        throw;
    } catch (const std::exception& e) {
        return "throw:" + exception_kind(e);
    }
}

// Uses a fresh stream, so the output depends on default formatting alone. quote then escapes
// blanks, which keeps the result a single token.
std::string written(const auto& x)
{
    std::ostringstream os;
    os << x;
    return quote(os.str());
}

// The counterpart of written for the Dump member; quoting matters here too, since a dump may
// contain a line break that would split the corpus line.
std::string dumped(const auto& x)
{
    std::ostringstream os;
    x.Dump(os);
    return quote(os.str());
}

// Reads one word from the text into a target that holds `start` before;
// "fail:" marks a failbit.
template <class T>
std::string read_into(T x, const std::string& text)
{
    std::istringstream is(text);
    is >> x;
    // The target is encoded after a failed read as well, so the result records what the failure
    // left in it, not just that it failed.
    return (is.fail() ? "fail:" : "") + enc(x);
}

// Assigns src to a target that holds `start`; a throw also says whether the
// target kept its value.
template <class T, class S>
std::string assign_into(T t, const S& src)
{
    // The old value is kept as text, because comparing exact encodings in the handler does not
    // depend on the type's own operator==, which is itself among the things under test.
    const std::string before = enc(t);
    // The exception is caught here and not left to run, since t is gone once this function is left
    // and its state could no longer be reported. The source operand was decoded before the call,
    // so a BadEntry from decoding it does not reach this handler.
    try {
        t = src;
        return enc(t);
    } catch (const std::exception& e) {
        // A failed assignment that kept its target reads like "throw:domain_error/unchanged"; one
        // that altered it appends the new value after "/changed:".
        return "throw:" + exception_kind(e) + (enc(t) == before ? "/unchanged" : "/changed:" + enc(t));
    }
}

// The position of a letter in the second column is the index its accessor uses in the lambda, so
// the two must be changed together: in "wG", a.i(0) reads the width and a.F(1, a.i(0)) the number
// at that width. run checks the count of operands against this column, but not that the lambda
// calls the matching accessors. The lambdas capture nothing, as they must to convert to the plain
// function pointer in Op.
const Op kOps[] = {
    // ---- Integers ------------------------------------------------------------------
    {"int.add", "II", "a + b", [](const Args& a) { return enc(a.I(0) + a.I(1)); }},
    {"int.sub", "II", "a - b", [](const Args& a) { return enc(a.I(0) - a.I(1)); }},
    {"int.mul", "II", "a * b", [](const Args& a) { return enc(a.I(0) * a.I(1)); }},
    {"int.div", "II", "a / b", [](const Args& a) { return enc(a.I(0) / a.I(1)); }},
    {"int.mod", "II", "a % b", [](const Args& a) { return enc(a.I(0) % a.I(1)); }},
    {"int.add_vi", "iI", "v + b", [](const Args& a) { return enc(a.i(0) + a.I(1)); }},
    {"int.sub_vi", "iI", "v - b", [](const Args& a) { return enc(a.i(0) - a.I(1)); }},
    {"int.mul_vi", "iI", "v * b", [](const Args& a) { return enc(a.i(0) * a.I(1)); }},
    {"int.div_vi", "iI", "v / b", [](const Args& a) { return enc(a.i(0) / a.I(1)); }},
    {"int.mod_vi", "iI", "v % b", [](const Args& a) { return enc(a.i(0) % a.I(1)); }},
    {"int.add_iv", "Ii", "a + v", [](const Args& a) { return enc(a.I(0) + a.i(1)); }},
    {"int.sub_iv", "Ii", "a - v", [](const Args& a) { return enc(a.I(0) - a.i(1)); }},
    {"int.mul_iv", "Ii", "a * v", [](const Args& a) { return enc(a.I(0) * a.i(1)); }},
    {"int.div_iv", "Ii", "a / v", [](const Args& a) { return enc(a.I(0) / a.i(1)); }},
    {"int.mod_iv", "Ii", "a % v", [](const Args& a) { return enc(a.I(0) % a.i(1)); }},
    {"int.div_help", "II", "div_help(a, b)", [](const Args& a) { return enc(div_help(a.I(0), a.I(1))); }},
    {"int.cmp", "II", "== != < > <= >= as six digits", [](const Args& a) { return cmp6(a.I(0), a.I(1)); }},
    {"int.cmp_vi", "iI", "v op b, six digits", [](const Args& a) { return cmp6(a.i(0), a.I(1)); }},
    {"int.cmp_iv", "Ii", "a op v, six digits", [](const Args& a) { return cmp6(a.I(0), a.i(1)); }},
    {"int.shr", "Ii", "a >> s", [](const Args& a) { return enc(a.I(0) >> a.i(1)); }},
    {"int.shl", "Ii", "a << s", [](const Args& a) { return enc(a.I(0) << a.i(1)); }},
    {"int.pow", "Ii", "pow(a, e)", [](const Args& a) { return enc(pow(a.I(0), a.i(1))); }},
    {"int.from_int", "i", "BigInt(w, v)", [](const Args& a) { return enc(BigInt(a.w, a.i(0))); }},
    {"int.from_double", "d", "BigInt(w, d)", [](const Args& a) { return enc(BigInt(a.w, a.d(0))); }},
    {"int.assign", "I", "t = a for t = BigInt(w, 5); a throw adds /unchanged or /changed:<t>",
     [](const Args& a) { return assign_into(BigInt(a.w, 5), a.I(0)); }},
    {"int.assign_int", "i", "t = v for t = BigInt(w, 5)",
     [](const Args& a) { return assign_into(BigInt(a.w, 5), a.i(0)); }},
    {"int.double_size", "I", "DoubleSize(a)", [](const Args& a) { return enc(DoubleSize(a.I(0))); }},
    {"int.half_size", "I", "HalfSize(a)", [](const Args& a) { return enc(HalfSize(a.I(0))); }},
    {"int.extract", "I", "intExtract(a)", [](const Args& a) { return enc(intExtract(a.I(0))); }},
    {"int.leading", "I", "a.LeadingEqualBits()", [](const Args& a) { return enc(a.I(0).LeadingEqualBits()); }},
    {"int.high_long", "I", "a.HighLong(), decimal",
     [](const Args& a) { return std::to_string(a.I(0).HighLong()); }},
    {"int.digit", "Ii", "a.GetDigit(i)", [](const Args& a) { return enc(int{a.I(0).GetDigit(a.i(1))}); }},

    // ---- Floating-point arithmetic, comparison, conversion -------------------------------
    {"fp.add", "FF", "a + b", [](const Args& a) { return enc(a.F(0) + a.F(1)); }},
    {"fp.sub", "FF", "a - b", [](const Args& a) { return enc(a.F(0) - a.F(1)); }},
    {"fp.mul", "FF", "a * b", [](const Args& a) { return enc(a.F(0) * a.F(1)); }},
    {"fp.div", "FF", "a / b", [](const Args& a) { return enc(a.F(0) / a.F(1)); }},
    {"fp.add_dx", "dF", "d + x", [](const Args& a) { return enc(a.d(0) + a.F(1)); }},
    {"fp.sub_dx", "dF", "d - x", [](const Args& a) { return enc(a.d(0) - a.F(1)); }},
    {"fp.mul_dx", "dF", "d * x", [](const Args& a) { return enc(a.d(0) * a.F(1)); }},
    {"fp.div_dx", "dF", "d / x", [](const Args& a) { return enc(a.d(0) / a.F(1)); }},
    {"fp.add_xd", "Fd", "x + d", [](const Args& a) { return enc(a.F(0) + a.d(1)); }},
    {"fp.sub_xd", "Fd", "x - d", [](const Args& a) { return enc(a.F(0) - a.d(1)); }},
    {"fp.mul_xd", "Fd", "x * d", [](const Args& a) { return enc(a.F(0) * a.d(1)); }},
    {"fp.div_xd", "Fd", "x / d", [](const Args& a) { return enc(a.F(0) / a.d(1)); }},
    {"fp.cmp", "FF", "== != < > <= >= as six digits", [](const Args& a) { return cmp6(a.F(0), a.F(1)); }},
    {"fp.cmp_dx", "dF", "d op x, six digits", [](const Args& a) { return cmp6(a.d(0), a.F(1)); }},
    {"fp.cmp_xd", "Fd", "x op d, six digits", [](const Args& a) { return cmp6(a.F(0), a.d(1)); }},
    {"fp.from_int", "i", "BigFP(w, v)", [](const Args& a) { return enc(BigFP(a.w, a.i(0))); }},
    {"fp.from_double", "d", "BigFP(w, d)", [](const Args& a) { return enc(BigFP(a.w, a.d(0))); }},
    {"fp.from_bigint", "I", "BigFP(w, m)", [](const Args& a) { return enc(BigFP(a.w, a.I(0))); }},
    {"fp.assign", "wG", "t = x for t = BigFP(w, 3), x of the given width; a throw adds /unchanged or /changed:<t>",
     [](const Args& a) { return assign_into(BigFP(a.w, 3), a.F(1, a.i(0))); }},
    {"fp.assign_double", "d", "t = d for t = BigFP(w, 3)",
     [](const Args& a) { return assign_into(BigFP(a.w, 3), a.d(0)); }},
    {"fp.ldexp", "Fi", "ldexp(x, e)", [](const Args& a) { return enc(ldexp(a.F(0), a.i(1))); }},
    {"fp.mixed", "FwG", "a+b a-b a*b a/b a==b a<b log(a,b) for b of another width, comma-separated",
     [](const Args& a) {
         // Both operands are built before the first outcome call, so a malformed one fails the
         // entry as a whole. Token 1 holds the width of b and token 2 holds b itself.
         const BigFP x = a.F(0), y = a.F(2, a.i(1));
         const auto fp = [](const BigFP& r) { return enc(r); };
         // A comparison's bool converts to int here, so it is written as 0 or 1, and both helpers
         // return a string as outcome's callers need.
         const auto in = [](int r) { return enc(r); };
         // The seven parts are caught separately: if x + y throws, its place holds "throw:<kind>"
         // and the comparisons after it still report their own values.
         return outcome([&] { return fp(x + y); }) + "," + outcome([&] { return fp(x - y); }) + "," +
                outcome([&] { return fp(x * y); }) + "," + outcome([&] { return fp(x / y); }) + "," +
                outcome([&] { return in(x == y); }) + "," + outcome([&] { return in(x < y); }) + "," +
                outcome([&] { return fp(log(x, y)); });
     }},

    // ---- Text both ways ----------------------------------------------------------------------
    {"text.fp_out", "F", "os << x, quoted", [](const Args& a) { return written(a.F(0)); }},
    {"text.fp_out_field", "Fi", "os << setw(v) << x, quoted",
     [](const Args& a) {
         std::ostringstream os;
         // The field width is a stream setting meant for the next output, so it goes directly
         // before the value. Any padding blanks appear as \x20 in the quoted result.
         os << std::setw(a.i(1)) << a.F(0);
         return quote(os.str());
     }},
    {"text.fp_in", "s", "BigFP(w, text)",
     [](const Args& a) { return enc(BigFP(a.w, a.null(0) ? nullptr : a.s(0).c_str())); }},
    {"text.fp_read", "s", "is >> t for t = BigFP(w, 3); fail: marks failbit",
     [](const Args& a) { return read_into(BigFP(a.w, 3), a.s(0)); }},
    {"text.fp_dump", "F", "x.Dump(os), quoted", [](const Args& a) { return dumped(a.F(0)); }},
    {"text.int_out", "I", "os << a, quoted", [](const Args& a) { return written(a.I(0)); }},
    {"text.int_in", "s", "BigInt(w, text)",
     [](const Args& a) { return enc(BigInt(a.w, a.null(0) ? nullptr : a.s(0).c_str())); }},
    {"text.int_read", "s", "is >> t for t = BigInt(w, 5); fail: marks failbit",
     [](const Args& a) { return read_into(BigInt(a.w, 5), a.s(0)); }},
    {"text.int_dump", "I", "a.Dump(os), quoted", [](const Args& a) { return dumped(a.I(0)); }},

    // ---- Functions -------------------------------------------------------------------------
    {"fn.trunc", "F", "trunc(x), int", [](const Args& a) { return enc(trunc(a.F(0))); }},
    {"fn.inv", "F", "inv(x)", [](const Args& a) { return enc(inv(a.F(0))); }},
    {"fn.sqrt", "F", "sqrt(x)", [](const Args& a) { return enc(sqrt(a.F(0))); }},
    {"fn.pow_int", "Fi", "pow(x, n)", [](const Args& a) { return enc(pow(a.F(0), a.i(1))); }},
    {"fn.pow", "Fd", "pow(x, y)", [](const Args& a) { return enc(pow(a.F(0), a.d(1))); }},
    {"fn.exp", "F", "exp(x)", [](const Args& a) { return enc(exp(a.F(0))); }},
    {"fn.exp_help", "F", "exp_help(x)", [](const Args& a) { return enc(exp_help(a.F(0))); }},
    {"fn.log", "F", "log(x)", [](const Args& a) { return enc(log(a.F(0))); }},
    {"fn.log_l", "FF", "log(x, l)", [](const Args& a) { return enc(log(a.F(0), a.F(1))); }},
    {"fn.log_help", "F", "log_help(x)", [](const Args& a) { return enc(log_help(a.F(0))); }},
    {"fn.cos", "F", "cos(x)", [](const Args& a) { return enc(cos(a.F(0))); }},
    {"fn.sin", "F", "sin(x)", [](const Args& a) { return enc(sin(a.F(0))); }},
    {"fn.tan", "F", "tan(x)", [](const Args& a) { return enc(tan(a.F(0))); }},
    {"fn.cos_help", "F", "cos_help(x)", [](const Args& a) { return enc(cos_help(a.F(0))); }},
    {"fn.sin_help", "F", "sin_help(x)", [](const Args& a) { return enc(sin_help(a.F(0))); }},
    {"fn.pi", "", "pi_help(w)", [](const Args& a) { return enc(pi_help(a.w)); }},
    {"fn.floor", "F", "floor(x)", [](const Args& a) { return enc(floor(a.F(0))); }},
    {"fn.ceil", "F", "ceil(x)", [](const Args& a) { return enc(ceil(a.F(0))); }},
    {"fn.round", "F", "round(x)", [](const Args& a) { return enc(round(a.F(0))); }},
    {"fn.fmod", "FF", "fmod(x, y)", [](const Args& a) { return enc(fmod(a.F(0), a.F(1))); }},
    {"fn.frexp", "F", "frexp(x, &e) as f,e",
     [](const Args& a) {
         int e = 0;
         // The call stands in its own statement so that e is set before it is encoded; inside one
         // chain of + the order of evaluation would not guarantee that.
         const BigFP f = frexp(a.F(0), &e);
         return enc(f) + "," + enc(e);
     }},
    {"fn.cbrt", "F", "cbrt(x)", [](const Args& a) { return enc(cbrt(a.F(0))); }},
    {"fn.hypot", "FF", "hypot(x, y)", [](const Args& a) { return enc(hypot(a.F(0), a.F(1))); }},
    {"fn.e", "", "e_help(w)", [](const Args& a) { return enc(e_help(a.w)); }},
    {"fn.ln2", "", "ln2_help(w)", [](const Args& a) { return enc(ln2_help(a.w)); }},
    {"fn.exp2", "F", "exp2(x)", [](const Args& a) { return enc(exp2(a.F(0))); }},
    {"fn.expm1", "F", "expm1(x)", [](const Args& a) { return enc(expm1(a.F(0))); }},
    {"fn.log2", "F", "log2(x)", [](const Args& a) { return enc(log2(a.F(0))); }},
    {"fn.log10", "F", "log10(x)", [](const Args& a) { return enc(log10(a.F(0))); }},
    {"fn.log1p", "F", "log1p(x)", [](const Args& a) { return enc(log1p(a.F(0))); }},
    {"fn.sinh", "F", "sinh(x)", [](const Args& a) { return enc(sinh(a.F(0))); }},
    {"fn.cosh", "F", "cosh(x)", [](const Args& a) { return enc(cosh(a.F(0))); }},
    {"fn.tanh", "F", "tanh(x)", [](const Args& a) { return enc(tanh(a.F(0))); }},
    {"fn.asinh", "F", "asinh(x)", [](const Args& a) { return enc(asinh(a.F(0))); }},
    {"fn.acosh", "F", "acosh(x)", [](const Args& a) { return enc(acosh(a.F(0))); }},
    {"fn.atanh", "F", "atanh(x)", [](const Args& a) { return enc(atanh(a.F(0))); }},
    {"fn.atan", "F", "atan(x)", [](const Args& a) { return enc(atan(a.F(0))); }},
    {"fn.atan2", "FF", "atan2(y, x)", [](const Args& a) { return enc(atan2(a.F(0), a.F(1))); }},
    {"fn.asin", "F", "asin(x)", [](const Args& a) { return enc(asin(a.F(0))); }},
    {"fn.acos", "F", "acos(x)", [](const Args& a) { return enc(acos(a.F(0))); }},
};

}  // namespace

std::string enc(const BigFP& x)
{
    const BigInt& m = x.GetMantissa();
    std::string digits = hex_digits(m);
    // The search starts at index 2 to step over "0x", whose x would otherwise always count as a
    // nonzero digit.
    const bool zero_digits = digits.find_first_not_of('0', 2) == std::string::npos;
    // The short form is kept for the zero whose sign and exponent fields are 0 too. A zero
    // mantissa with any other field set is written out in full, so that it can be told apart from
    // the plain zero.
    if (x.GetExponent() == 0 && x.GetSign() == 0 && zero_digits) return "0";
    const int s = x.GetSign();
    // Sign fields other than 0 and 1 are made visible: a 2 is written as "sign2:". Args::F refuses
    // such text, so it can occur in a result but not as an operand.
    const std::string sign = s == 0 ? "" : s == 1 ? "-" : "sign" + std::to_string(s) + ":";
    // The exponent is widened to 64 bits before the bias is taken off, so the difference cannot
    // overflow an int at the ends of the range.
    return sign + digits + "p" + std::to_string(std::int64_t{x.GetExponent()} - FP_BIAS);
}

// The full width is written, so equal values of different widths give different tokens: 5 is
// "0x05" in one digit and "0x0005" in two.
std::string enc(const BigInt& a) { return hex_digits(a); }

std::string enc(double d)
{
    char buf[64];
    // The hexadecimal form loses no bits, where a short decimal would. The longest finite double
    // takes about 24 characters, well within buf.
    std::snprintf(buf, sizeof buf, "%a", d);
    return buf;
}

std::string enc(int v) { return std::to_string(v); }

// Printable characters other than blank, quote and backslash stand as they
// are; every other byte as \xHH.
std::string quote(std::string_view s)
{
    std::string q = "\"";
    for (const char c : s) {
        // char may be signed; without the cast a byte from 0x80 up would be negative and u >> 4
        // would index outside kHex.
        const auto u = static_cast<unsigned char>(c);
        if (u > ' ' && u < 127 && c != '"' && c != '\\') {
            q += c;
        } else {
            // An escape is four characters long in all cases, which Args::s relies on to step over
            // it. A blank becomes \x20 and a line feed \x0a.
            q += "\\x";
            q += kHex[u >> 4];
            q += kHex[u & 15];
        }
    }
    return q + "\"";
}

// Decodes operand k at the given width: the text is checked, the number is built from integer
// parts, and the result is encoded again and compared with the token. Any failure on the way
// leaves as BadEntry, with the operand counted from 1 in the message.
BigFP Args::F(std::size_t k, int width) const
{
    const std::string& t = tok[k];
    try {
        if (t == "0") return BigFP(width, 0);
        std::string_view v = t;
        const bool neg = v.starts_with('-');
        if (neg) v.remove_prefix(1);
        const std::size_t p = v.find('p');
        std::int64_t e = 0;
        // The order of the tests matters. Once "0x" is known to lead, p is at least 2 and p - 2
        // cannot wrap; e is compared only after parse_i64 has set it. The digit count must match
        // the width exactly: width 16 needs 2 * (16 - 4) = 24 digits. The range test makes the
        // later cast to int lossless.
        if (!v.starts_with("0x") || p == std::string_view::npos || !all_hex(v.substr(2, p - 2)) ||
            p - 2 != 2 * static_cast<std::size_t>(width - 4) || !parse_i64(v.substr(p + 1), e) || e < INT32_MIN ||
            e > INT32_MAX)
            throw BadEntry("operand " + std::to_string(k + 1) + " '" + t + "' is not a BigFP of width " +
                           std::to_string(width));
        // from_hex reads the digits as two's complement, so text with its top bit set yields a
        // negative m; the comparison with the token further down judges what comes of it.
        BigInt m = from_hex(v.substr(2, p - 2), width - 4);
        if (neg) m = 0 - m;
        BigFP x = ldexp(BigFP(width, m), static_cast<int>(e));
        // Encoding the value again catches text that parses but is not the form enc writes, such
        // as an exponent with a leading zero or a mantissa that construction normalises
        // differently.
        if (enc(x) != t)
            throw BadEntry("operand " + std::to_string(k + 1) + " '" + t + "' builds as '" + enc(x) + "'");
        return x;
    } catch (const BadEntry&) {
        // Passed on as it is; the handler below would replace its precise message with a generic
        // one about a throw.
        throw;
    } catch (const std::exception& e) {
        // An arithmetic exception during construction is turned into BadEntry, because run would
        // otherwise report it as "throw:<kind>" and it could match an entry that expects the
        // operation to throw.
        throw BadEntry("operand " + std::to_string(k + 1) + " '" + t + "' throws " + exception_kind(e) +
                       " while it is built");
    }
}

BigInt Args::I(std::size_t k) const
{
    const std::string& t = tok[k];
    std::string_view v = t;
    // The "0x" test comes first so that substr(2) stays within the text. An odd length would mean
    // half a digit.
    if (!v.starts_with("0x") || !all_hex(v.substr(2)) || v.size() % 2)
        throw BadEntry("operand " + std::to_string(k + 1) + " '" + t + "' is not a BigInt");
    try {
        // The width is taken from the text itself and not from w: "0x0005" has 6 characters, so 6
        // / 2 - 1 = 2 digits.
        BigInt a = from_hex(v.substr(2), static_cast<int>(v.size() / 2 - 1));
        if (enc(a) != t)
            throw BadEntry("operand " + std::to_string(k + 1) + " '" + t + "' builds as '" + enc(a) + "'");
        return a;
    } catch (const BadEntry&) {
        throw;
    } catch (const std::exception& e) {
        throw BadEntry("operand " + std::to_string(k + 1) + " '" + t + "' throws " + exception_kind(e) +
                       " while it is built");
    }
}

double Args::d(std::size_t k) const
{
    const std::string& t = tok[k];
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // strtod is more lenient than the corpus form: it would take "1.5" or leading blanks.
    // Comparing the re-encoded value with the token narrows this to the %a spelling, here
    // "0x1.8p+0".
    if (t.empty() || *end != '\0' || enc(v) != t)
        throw BadEntry("operand " + std::to_string(k + 1) + " '" + t + "' is not a double in %a form");
    return v;
}

int Args::i(std::size_t k) const
{
    std::int64_t v = 0;
    // Parsed in 64 bits and then narrowed, so that 2147483648 is refused and does not wrap to a
    // negative int. Width tokens are read through here as well.
    if (!parse_i64(tok[k], v) || v < INT32_MIN || v > INT32_MAX)
        throw BadEntry("operand " + std::to_string(k + 1) + " '" + tok[k] + "' is not an int");
    return static_cast<int>(v);
}

std::string Args::s(std::size_t k) const
{
    const std::string& t = tok[k];
    const auto bad = [&] { return BadEntry("operand " + std::to_string(k + 1) + " '" + t + "' is not quoted text"); };
    // The length is tested first because a lone quote would serve as both the front and the back.
    // The token null has no quotes and ends here too, so operations that accept it ask null()
    // beforehand.
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') throw bad();
    std::string s;
    // Runs from after the opening quote to before the closing one.
    for (std::size_t j = 1; j + 1 < t.size(); ++j) {
        if (t[j] != '\\') {
            s += t[j];
            continue;
        }
        // An escape occupies j to j + 3 and the closing quote must still follow, hence the bound
        // on j + 4. In "\x20", quotes included, the size is 6 and j = 1, so 5 < 6 passes.
        if (j + 4 >= t.size() || t[j + 1] != 'x' || hex_value(t[j + 2]) < 0 || hex_value(t[j + 3]) < 0) throw bad();
        s += static_cast<char>(16 * hex_value(t[j + 2]) + hex_value(t[j + 3]));
        // Three here and one from the loop step over the four characters of the escape.
        j += 3;
    }
    // Quoting the decoded text again leaves one spelling per string: \x41 decodes to A, but quote
    // writes A plainly, so the token is refused.
    if (quote(s) != t) throw bad();
    return s;
}

// The span refers to the static table and stays valid for the life of the program.
std::span<const Op> operations() { return kOps; }

// A linear search by exact name. The result points into the table and needs no release; an unknown
// name gives nullptr, which the caller has to test.
const Op* find(std::string_view name)
{
    for (const Op& op : kOps)
        if (op.name == name) return &op;
    return nullptr;
}

std::string run(const Op& op, int w, std::span<const std::string> args)
{
    // Checked before anything is decoded, since the accessors index the token span without a
    // bounds check.
    if (args.size() != op.args.size())
        throw BadEntry(std::string(op.name) + " takes " + std::to_string(op.args.size()) + " operands, the entry has " +
                       std::to_string(args.size()));
    // Args keeps a span and not copies, so the strings behind args must stay alive until the
    // operation returns.
    const Args a(w, args);
    try {
        return op.run(a);
    } catch (const BadEntry&) {
        // This handler has to precede the one for std::exception, its base; otherwise a faulty
        // line would turn into the ordinary result "throw:exception".
        throw;
    } catch (const std::exception& e) {
        return "throw:" + exception_kind(e);
    } catch (...) {
        return "throw:non-standard";
    }
}

// The tests run from derived to base: with logic_error ahead of domain_error, a domain_error would
// be reported under its base's name. A derived class that is not listed gets the name of its
// nearest listed base, so bad_array_new_length reads "bad_alloc", and types outside these families
// read "exception".
std::string exception_kind(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "bad_alloc";
    if (dynamic_cast<const std::domain_error*>(&e)) return "domain_error";
    if (dynamic_cast<const std::invalid_argument*>(&e)) return "invalid_argument";
    if (dynamic_cast<const std::length_error*>(&e)) return "length_error";
    if (dynamic_cast<const std::out_of_range*>(&e)) return "out_of_range";
    if (dynamic_cast<const std::logic_error*>(&e)) return "logic_error";
    if (dynamic_cast<const std::overflow_error*>(&e)) return "overflow_error";
    if (dynamic_cast<const std::underflow_error*>(&e)) return "underflow_error";
    if (dynamic_cast<const std::range_error*>(&e)) return "range_error";
    if (dynamic_cast<const std::runtime_error*>(&e)) return "runtime_error";
    return "exception";
}

}  // namespace corpus
