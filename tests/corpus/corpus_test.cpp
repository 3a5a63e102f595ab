// corpus_test: replays the regression corpus, corpus.txt.
//
// Every entry was produced by the library as it stood when the file was
// written (tests/corpus/generate.cpp); each must give the same result token,
// bit for bit. One test per operation, so a fault names what it broke; each
// shows its first differing entries with their line, operands, the recorded
// and the new result.
//
// BIGFP_TEST_SCALE (support/scale.h) below 1 replays a fixed subset: the
// first entry of every operation and about that share of the rest, evenly
// spaced in the file's order (narrow widths come first); 1 and above replay
// every entry.

#include "ops.h"
#include "support/scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Entry {
    int line;
    std::string text;  // the line as written
    std::string op;
    int w;
    std::vector<std::string> args;
    std::string result;
};

struct Corpus {
    std::vector<Entry> entries;
    std::vector<std::string> malformed;  // "line N: why"
};

std::vector<std::string> split(const std::string& s)
{
    std::vector<std::string> t;
    std::size_t pos = 0;
    while (pos <= s.size()) {
        const std::size_t end = std::min(s.find(' ', pos), s.size());
        t.push_back(s.substr(pos, end - pos));
        pos = end + 1;
    }
    return t;
}

Corpus load(const char* path)
{
    Corpus c;
    std::ifstream in(path);
    if (!in) {
        c.malformed.push_back(std::string("cannot open ") + path);
        return c;
    }
    std::string s;
    for (int line = 1; std::getline(in, s); ++line) {
        if (s.empty() || s[0] == '#') continue;
        const std::vector<std::string> t = split(s);
        const auto why = [&](const std::string& w) { c.malformed.push_back("line " + std::to_string(line) + ": " + w); };
        if (t.size() < 4 || t[t.size() - 2] != "=") {
            why("not '<op> <w> <args> = <result>'");
            continue;
        }
        const corpus::Op* op = corpus::find(t[0]);
        if (!op) {
            why("unknown operation " + t[0]);
            continue;
        }
        if (t.size() - 4 != op->args.size()) {
            why(t[0] + " takes " + std::to_string(op->args.size()) + " operands");
            continue;
        }
        char* end = nullptr;
        const long w = std::strtol(t[1].c_str(), &end, 10);
        if (*end != '\0' || w < 1 || w > INT_MAX) {
            why("bad width " + t[1]);
            continue;
        }
        c.entries.push_back({line, s, t[0], static_cast<int>(w), {t.begin() + 2, t.end() - 2}, t.back()});
    }
    return c;
}

const Corpus& corpus()
{
    static const Corpus c = load(BIGFP_CORPUS_FILE);
    return c;
}

// Entry j of an operation is replayed at scale s when j = 0 or the running
// share floor((j + 1) s) steps up at j: every entry for s = 1.
bool chosen(int j, double s) { return j == 0 || std::floor((j + 1) * s) > std::floor(j * s); }

// For two BigFP tokens of one sign and exponent, how many leading mantissa
// bits agree; empty otherwise.
std::string hint(const std::string& want, const std::string& got)
{
    const std::size_t pw = want.find('p'), pg = got.find('p');
    const std::size_t xw = want.find("0x"), xg = got.find("0x");
    if (pw == std::string::npos || pg == std::string::npos || xw == std::string::npos || xw != xg || pw != pg)
        return "";
    if (want.compare(0, xw, got, 0, xg) != 0 || want.compare(pw, std::string::npos, got, pg, std::string::npos) != 0)
        return "  (the sign or exponent differs)";
    std::size_t k = xw + 2;
    while (k < pw && want[k] == got[k]) ++k;
    const auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    const int a = nibble(want[k]), b = nibble(got[k]);
    if (k == pw || a < 0 || b < 0) return "";
    int bit = 4 * static_cast<int>(k - xw - 2);
    for (int m = 8; m && !((a ^ b) & m); m >>= 1) ++bit;
    return "  (the mantissas agree in their top " + std::to_string(bit) + " of " + std::to_string(4 * (pw - xw - 2)) +
           " bits)";
}

constexpr int kShown = 8;

// The parameter is the operation's name.
class CorpusReplay : public testing::TestWithParam<std::string> {};

TEST_P(CorpusReplay, EveryEntryGivesItsRecordedResult)
{
    const corpus::Op& op = *corpus::find(GetParam());
    const double scale = std::min(support::test_scale(), 1.0);
    int index = 0, replayed = 0, differ = 0;
    for (const Entry& e : corpus().entries) {
        if (e.op != op.name || !chosen(index++, scale)) continue;
        ++replayed;
        std::string got;
        try {
            got = corpus::run(op, e.w, e.args);
        } catch (const corpus::BadEntry& b) {
            got = std::string("(entry not replayable: ") + b.what() + ")";
        }
        if (got == e.result) continue;
        if (++differ <= kShown)
            ADD_FAILURE() << "corpus.txt line " << e.line << ": " << e.text.substr(0, e.text.rfind(" = ")) << "\n"
                          << "  recorded: " << e.result << "\n"
                          << "  now:      " << got << hint(e.result, got);
    }
    EXPECT_EQ(differ, 0) << differ << " of " << replayed << " replayed entries of " << op.name << " (" << op.about
                         << ") differ; the first " << std::min(differ, kShown) << " are shown above";
    EXPECT_GT(replayed, 0) << "the corpus has no entry of " << op.name;
}

INSTANTIATE_TEST_SUITE_P(Operations, CorpusReplay, testing::ValuesIn([] {
                             std::vector<std::string> v;
                             for (const corpus::Op& op : corpus::operations()) v.emplace_back(op.name);
                             return v;
                         }()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return n;
                         });

TEST(CorpusFile, EveryLineIsAnEntryOfAKnownOperation)
{
    const Corpus& c = corpus();
    for (std::size_t i = 0; i < c.malformed.size() && i < kShown; ++i) ADD_FAILURE() << c.malformed[i];
    EXPECT_TRUE(c.malformed.empty()) << c.malformed.size() << " lines of " << BIGFP_CORPUS_FILE << " are not entries";
    EXPECT_FALSE(c.entries.empty());
}

}  // namespace
