// <bigfp/fmt.h>: BigFP, BigFP16 and BigFP32 in fmt's format strings, with
// the format fields of a double. Header-only; include it after fmt (any
// version from 9 on), which this header needs and the library does not.
//
//   fields    [[fill]align][sign][0][width][.precision][type]
//   type      none: without a precision the shortest text that reads back
//             (to_chars(f, l, x)), with one %g's form; e E f F g G: %e %f %g
//             with the precision (6 when none is given), correctly rounded
//             (see to_chars in FP.h); E, F, G write 'E' for 'e'
//   sign      '-' (the default), '+' (a '+' before a value >= 0), ' ' (a space)
//   align     '<', '>' (the default for numbers), '^'; fill any one
//             character other than '{' and '}'; '0' before the width pads
//             with zeros after the sign
//   width     characters at least, all of them one byte wide
// Format fields that break these rules give a format_error (at compile time
// where fmt checks format strings). Widths and precisions from arguments ({:{}}) are
// not taken.
//
//   fmt::format("{:.10e}", BigFP32(12345.6789))   "1.2345678900e+04"
//   fmt::format("{:>12.3f}", BigFP16(2.5))        "       2.500"
//   fmt::format("{}", BigFP16(1) / 3)             "0.3333333333333333333333333333"
#pragma once

#include <bigfp/FP.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>

namespace bigfp::fmt_detail {

struct Fields {
    char fill = ' ';
    char align = 0;  // '<', '>', '^', or 0 for the default
    char sign = '-';
    bool zero = false;
    int width = 0;
    int precision = -1;  // -1: none given
    char type = 0;
};

}  // namespace bigfp::fmt_detail

template <>
struct fmt::formatter<BigFP> {
    bigfp::fmt_detail::Fields fields;

    constexpr auto parse(format_parse_context& ctx) -> decltype(ctx.begin())
    {
        auto it = ctx.begin();
        const auto end = ctx.end();
        const auto is_align = [](char c) { return c == '<' || c == '>' || c == '^'; };
        if (it != end && it + 1 != end && is_align(it[1]) && *it != '{' && *it != '}') {
            fields.fill = *it;
            fields.align = it[1];
            it += 2;
        } else if (it != end && is_align(*it)) {
            fields.align = *it++;
        }
        if (it != end && (*it == '+' || *it == '-' || *it == ' ')) fields.sign = *it++;
        if (it != end && *it == '0') {
            fields.zero = true;
            ++it;
        }
        const auto number = [&](int& out) {
            long v = 0;
            while (it != end && *it >= '0' && *it <= '9') {
                v = 10 * v + (*it++ - '0');
                if (v > 100000000) throw format_error("BigFP: width or precision too large");
            }
            out = static_cast<int>(v);
        };
        if (it != end && *it >= '1' && *it <= '9') number(fields.width);
        if (it != end && *it == '.') {
            ++it;
            if (it == end || *it < '0' || *it > '9') throw format_error("BigFP: a precision needs digits");
            number(fields.precision);
        }
        if (it != end && *it != '}') {
            const char t = *it;
            if (t != 'e' && t != 'E' && t != 'f' && t != 'F' && t != 'g' && t != 'G')
                throw format_error("BigFP: the type must be one of e E f F g G");
            fields.type = t;
            ++it;
        }
        if (it != end && *it != '}') throw format_error("BigFP: invalid format fields");
        return it;
    }

    template <class FormatContext>
    auto format(const BigFP& x, FormatContext& ctx) const -> decltype(ctx.out())
    {
        // The digits into a buffer on the stack, a larger one on the heap
        // when they do not fit.
        char local[512];
        std::string heap;
        char* first = local;
        std::size_t room = sizeof local;
        std::to_chars_result r{};
        for (;;) {
            r = write(first, first + room, x);
            if (r.ec == std::errc{}) break;
            room *= 4;
            heap.resize(room);
            first = heap.data();
        }
        const std::size_t len = static_cast<std::size_t>(r.ptr - first);
        if (fields.type == 'E' || fields.type == 'G' || fields.type == 'F')
            std::transform(first, r.ptr, first, [](char c) { return c == 'e' ? 'E' : c; });
        const bool neg = len && first[0] == '-';
        const char* body = neg ? first + 1 : first;
        const std::size_t body_len = neg ? len - 1 : len;
        const char sign_char = neg ? '-' : (fields.sign == '+' ? '+' : (fields.sign == ' ' ? ' ' : 0));
        const std::size_t size = body_len + (sign_char ? 1 : 0);
        const std::size_t pad = fields.width > 0 && static_cast<std::size_t>(fields.width) > size
                                    ? static_cast<std::size_t>(fields.width) - size
                                    : 0;
        auto out = ctx.out();
        const auto put = [&out](char c, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) *out++ = c;
        };
        if (fields.zero && !fields.align) {
            if (sign_char) *out++ = sign_char;
            put('0', pad);
            return std::copy(body, body + body_len, out);
        }
        const char align = fields.align ? fields.align : '>';
        const std::size_t before = align == '>' ? pad : (align == '^' ? pad / 2 : 0);
        put(fields.fill, before);
        if (sign_char) *out++ = sign_char;
        out = std::copy(body, body + body_len, out);
        put(fields.fill, pad - before);
        return out;
    }

private:
    std::to_chars_result write(char* first, char* last, const BigFP& x) const
    {
        const int p = fields.precision;
        switch (fields.type) {
        case 'e':
        case 'E':
            return to_chars(first, last, x, std::chars_format::scientific, p < 0 ? 6 : p);
        case 'f':
        case 'F':
            return to_chars(first, last, x, std::chars_format::fixed, p < 0 ? 6 : p);
        case 'g':
        case 'G':
            return to_chars(first, last, x, std::chars_format::general, p < 0 ? 6 : p);
        default:
            return p < 0 ? to_chars(first, last, x) : to_chars(first, last, x, std::chars_format::general, p);
        }
    }
};

template <>
struct fmt::formatter<BigFP16> : fmt::formatter<BigFP> {};
template <>
struct fmt::formatter<BigFP32> : fmt::formatter<BigFP> {};
