// program_test.cpp: runs TstFP and checks what it writes.
//
// Standard output must be exactly the 88 lines below: five arithmetic
// demonstrations at width 16 (14 lines each, the last a separator) and the
// function table for 2.5 and 25.0 (9 lines each). Standard error must hold
// exactly the twelve timing lines, in order, each a label and a non-negative
// number in the stream's default double format; the figures themselves
// depend on the machine and are not checked. The exit status is 0, and
// command-line arguments change nothing.

#include "support/function_table.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifndef TSTFP_PATH
#error "TSTFP_PATH must name the TstFP executable"
#endif

extern char** environ;

namespace {

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string failure;  // why the program could not be run
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A temporary file, removed when the object goes.
struct TempFile {
    std::string path;
    int fd = -1;
    explicit TempFile(const char* tag)
    {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/tstfp_" + tag + "_XXXXXX";
        fd = mkstemp(path.data());
    }
    ~TempFile()
    {
        if (fd >= 0) close(fd);
        if (fd >= 0) unlink(path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
};

// Runs TstFP with the given extra arguments, standard input from /dev/null,
// standard output and standard error into separate files.
RunResult run_program(const std::vector<std::string>& extra)
{
    RunResult r;
    TempFile out("out"), err("err");
    if (out.fd < 0 || err.fd < 0) {
        r.failure = std::string("mkstemp: ") + std::strerror(errno);
        return r;
    }
    std::vector<std::string> args{TSTFP_PATH};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        r.failure = std::string("posix_spawn ") + argv[0] + ": " + std::strerror(rc);
        return r;
    }
    int ws = 0;
    while (waitpid(pid, &ws, 0) < 0) {
        if (errno != EINTR) {
            r.failure = std::string("waitpid: ") + std::strerror(errno);
            return r;
        }
    }
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    if (!WIFEXITED(ws)) r.failure = "TstFP did not exit normally (signal " + std::to_string(WTERMSIG(ws)) + ")";
    r.out = read_file(out.path);
    r.err = read_file(err.path);
    return r;
}

// Lines of a text whose every line ends in '\n'; a last line without one is
// kept and marked.
std::vector<std::string> lines(const std::string& text, bool* unterminated)
{
    std::vector<std::string> v;
    std::size_t start = 0;
    *unterminated = false;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            v.push_back(text.substr(start));
            *unterminated = true;
            break;
        }
        v.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return v;
}

// The demonstration lines of one pair a, b: the operands, the zero holder c,
// then each of a+b, a-b, a*b, b/a, 2*a+1 followed by c holding the same value,
// and the separator. The values are those of the arithmetic at width 16:
// exact where the result is representable (3, -1, 528, ...); 44/12 is
// 3.666..., written with 23 digits, the last rounded up from a 24th digit 6.
std::vector<std::string> demo(const char* a, const char* b, const char* sum, const char* diff, const char* prod,
                              const char* quot, const char* lin)
{
    return {
        std::string("a: ") + a,
        std::string("b: ") + b,
        "c: 0.0E0",
        std::string("a+b: ") + sum,
        std::string("c: ") + sum,
        std::string("a-b: ") + diff,
        std::string("c: ") + diff,
        std::string("a*b: ") + prod,
        std::string("c: ") + prod,
        std::string("b/a: ") + quot,
        std::string("c: ") + quot,
        std::string("2*a+1: ") + lin,
        std::string("c: ") + lin,
        "----",
    };
}

std::vector<std::string> expected_output()
{
    std::vector<std::string> v;
    auto add = [&v](const std::vector<std::string>& block) { v.insert(v.end(), block.begin(), block.end()); };
    //      a          b          a+b        a-b        a*b         b/a                            2*a+1
    add(demo("0.1E1", "0.2E1", "0.3E1", "-0.1E1", "0.2E1", "0.2E1", "0.3E1"));         // 1, 2
    add(demo("-0.1E1", "-0.2E1", "-0.3E1", "0.1E1", "0.2E1", "0.2E1", "-0.1E1"));      // -1, -2
    add(demo("0.12E2", "0.44E2", "0.56E2", "-0.32E2", "0.528E3", "0.36666666666666666666667E1",
             "0.25E2"));                                                               // 12, 44
    add(demo("-0.2E1", "0.8E1", "0.6E1", "-0.1E2", "-0.16E2", "-0.4E1", "-0.3E1"));    // -2, 8
    add(demo("0.2E1", "-0.8E1", "-0.6E1", "0.1E2", "-0.16E2", "-0.4E1", "0.5E1"));     // 2, -8
    // The function tables, for 2.5 and then 25.0 (support/function_table.h).
    for (int i = 0; i < 2; ++i)
        for (const support::FunctionRow& row : support::kFunctionTable)
            v.push_back(std::string(row.label) + ": " + support::table_text(row, i));
    return v;
}

// The label of line i of the expected output, for traces: the demonstration
// or table it belongs to.
std::string where(std::size_t i)
{
    static const char* blocks[] = {"demo 1 (1, 2)", "demo 2 (-1, -2)", "demo 3 (12, 44)", "demo 4 (-2, 8)",
                                   "demo 5 (2, -8)"};
    const std::size_t rows = support::kFunctionTableRows;
    if (i < 70) return std::string(blocks[i / 14]) + ", line " + std::to_string(i % 14 + 1);
    if (i < 70 + rows) return "table for 2.5, line " + std::to_string(i - 70 + 1);
    return "table for 25.0, line " + std::to_string(i - 70 - rows + 1);
}

void check_stdout(const std::string& out)
{
    const std::vector<std::string> expected = expected_output();
    ASSERT_EQ(expected.size(), 88u);
    bool unterminated = false;
    const std::vector<std::string> got = lines(out, &unterminated);
    EXPECT_FALSE(unterminated) << "the last line of standard output has no newline";
    EXPECT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("standard output line " + std::to_string(i + 1) + ": " + where(i));
        ASSERT_LT(i, got.size()) << "standard output ends early";
        EXPECT_EQ(got[i], expected[i]);
    }
    for (std::size_t i = expected.size(); i < got.size(); ++i) ADD_FAILURE() << "extra output line: " << got[i];
}

// The shape of a non-negative double as operator<< writes it by default:
// at most six significant digits, no trailing zeros after a point, fixed or
// scientific notation as %g chooses ("0", "0.003", "30", "1.5e+06", "1e-05").
bool default_double_form(const std::string& s)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    if (i < s.size() && s[i] == '0') {
        ++i;
    } else {
        if (i >= s.size() || !digit(s[i])) return false;
        while (i < s.size() && digit(s[i])) ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        const std::size_t first = i;
        while (i < s.size() && digit(s[i])) ++i;
        if (i == first || s[i - 1] == '0') return false;
    }
    const std::size_t mantissa_end = i;
    if (i < s.size() && s[i] == 'e') {
        ++i;
        if (i >= s.size() || (s[i] != '+' && s[i] != '-')) return false;
        ++i;
        const std::size_t first = i;
        while (i < s.size() && digit(s[i])) ++i;
        if (i - first < 2) return false;
    }
    if (i != s.size()) return false;
    int significant = 0;
    bool leading = true;
    for (std::size_t k = 0; k < mantissa_end; ++k) {
        if (!digit(s[k])) continue;
        if (leading && s[k] == '0') continue;
        leading = false;
        ++significant;
    }
    return significant <= 6;
}

void check_stderr(const std::string& err)
{
    static const char* const labels[] = {"addition ", "subtraction ", "multiplication ", "division ",
                                         "sqrt ",     "pow int ",     "pow double ",     "exp ",
                                         "log ",      "cos ",         "sin ",            "tan "};
    bool unterminated = false;
    const std::vector<std::string> got = lines(err, &unterminated);
    EXPECT_FALSE(unterminated) << "the last line of standard error has no newline";
    EXPECT_EQ(got.size(), 12u) << "standard error:\n" << err;
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE("timing line " + std::to_string(i + 1) + ", label \"" + labels[i] + "\"");
        ASSERT_LT(i, got.size()) << "standard error ends early";
        const std::string& line = got[i];
        const std::string label = labels[i];
        ASSERT_EQ(line.compare(0, label.size(), label), 0) << "line: " << line;
        const std::string figure = line.substr(label.size());
        EXPECT_TRUE(default_double_form(figure)) << "figure: \"" << figure << "\"";
        // The figure reads back as a non-negative double that the default
        // format writes the same way.
        std::istringstream in(figure);
        double value = -1;
        in >> value;
        EXPECT_TRUE(in && in.peek() == EOF) << "figure: \"" << figure << "\"";
        EXPECT_GE(value, 0.0);
        std::ostringstream back;
        back << value;
        EXPECT_EQ(back.str(), figure);
    }
}

TEST(ProgramRun, StandardOutputIsTheExpected88Lines)
{
    const RunResult r = run_program({});
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    check_stdout(r.out);
}

TEST(ProgramRun, StandardErrorHoldsTheTwelveTimingLines)
{
    const RunResult r = run_program({});
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    check_stderr(r.err);
}

TEST(ProgramRun, ExitStatusIsZero)
{
    const RunResult r = run_program({});
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_EQ(r.status, 0);
}

TEST(ProgramRun, ArgumentsAreIgnored)
{
    const std::vector<std::vector<std::string>> arg_sets = {
        {"extra"},
        {"--help"},
        {"-v", "42", "2.5", ""},
    };
    for (const auto& args : arg_sets) {
        std::string shown;
        for (const std::string& a : args) shown += " \"" + a + "\"";
        SCOPED_TRACE("arguments:" + shown);
        const RunResult r = run_program(args);
        ASSERT_TRUE(r.failure.empty()) << r.failure;
        EXPECT_EQ(r.status, 0);
        check_stdout(r.out);
        check_stderr(r.err);
    }
}

}  // namespace
