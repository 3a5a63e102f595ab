#!/usr/bin/env python3
"""Speed report: one run of bigfp_bench turned into tables and a plot.

    perf_report.py --bench build/release/bench/bigfp_bench --docs docs
                   [--rounds 5] [--repetitions 3] [--min-time 0.05] [--filter REGEX]
                   [--json run.json ...]
                   [--before docs/performance_before.csv] [--growth-before CSV]
                   [--gnuplot gnuplot --plot-script bench/performance.gp]

Runs the whole benchmark --rounds times. Within a round every benchmark runs
--repetitions times back to back, in the order of registration, which puts
each of the library's benchmarks right beside its reference's: a round's ratio
compares two times taken within a second or two of each other, so that the
slow and fast phases of a shared machine, which last far longer, move both.
Each figure is the median over the rounds: of the round's median CPU times for
the times, of the round's ratios for the ratios. Writes into --docs:

  performance.csv         group,operation,width,library,median_ns,cv_percent,ratio
                          (cv: of the rounds' times; ratio: to the reference,
                          on the library's rows)
  performance_growth.csv  operation,width,bits,bigfp_ns,mpfr_ns,ratio
  performance.md          the tables: ns and ratio to MPFR (GMP for BigInt)
  performance_growth.png  with --gnuplot: the growth with the width

With --json FILE ... the rounds are read from earlier runs' Google Benchmark
JSON files instead of running. With --before CSV (a performance.csv of an earlier run) the tables
gain that run's ratios beside the new ones; with --growth-before CSV the growth table and the BigInt
ratios gain those of another (say the code before a change, run in the same rounds). Only the
standard library is used.
"""

import argparse
import csv
import json
import os
import platform
import statistics
import subprocess
import sys
import tempfile
from datetime import date

PROGRAM_OPS = ["a+b", "a-b", "a*b", "a/b", "sqrt(a)", "pow(a,4)", "pow(a,0.5)", "exp(b/100)", "log(a)",
               "cos(b)", "sin(b)", "tan(b)", "from_double", "assign_double", "decimal_out", "decimal_in"]
INT_OPS = ["a+b", "a-b", "a*b", "a/b", "a%b", "a<<13", "a>>13", "pow(b,3)", "decimal_out", "to_string", "decimal_in"]
INT_WIDTHS = [16, 32, 64, 128, 256, 512, 1024]
GROWTH_OPS = ["a*b", "a/b", "sqrt(a)", "exp(c)", "log(a)", "cos(b)", "decimal_out", "decimal_in"]
ROUNDED_OPS = ["cbrt(a)", "hypot(a,b)", "exp2(c)", "expm1(c)", "log2(a)", "log10(a)", "log1p(c)", "sinh(c)",
               "cosh(c)", "tanh(c)", "asinh(a)", "acosh(a)", "atanh(u)", "atan(c)", "atan2(b,a)", "asin(u)",
               "acos(u)", "e_help", "ln2_help", "floor(a)", "ceil(a)", "round(a)", "fmod(a,b)", "frexp(a)"]
FAMILY_OPS = ["a+b", "a*b", "fma(a,b,c)", "a/b", "sqrt(a)", "exp(c)", "log(a)", "sin(b)", "cos(b)", "tan(b)",
              "atan(c)", "pow(a,c)"]
FAMILY_WIDTHS = [16, 32, 64, 256, 1024]


def run_bench(bench, repetitions, min_time, bench_filter, out):
    cmd = [bench, f"--benchmark_repetitions={repetitions}", "--benchmark_enable_random_interleaving=false",
           f"--benchmark_min_time={min_time}", "--benchmark_report_aggregates_only=true",
           f"--benchmark_out={out}", "--benchmark_out_format=json"]
    if bench_filter:
        cmd.append(f"--benchmark_filter={bench_filter}")
    print("running:", " ".join(cmd), file=sys.stderr)
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def to_ns(value, unit):
    return value * {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]


def round_medians(run):
    """{(group, op, width, lib): median_ns} from one round's Google Benchmark JSON."""
    result = {}
    for b in run["benchmarks"]:
        if b.get("run_type") != "aggregate" or b["aggregate_name"] != "median":
            continue
        group, rest = b["run_name"].split("/", 1)
        op, width, lib = rest.rsplit("/", 2)
        result[(group, op, int(width), lib)] = to_ns(b["cpu_time"], b["time_unit"])
    return result


def reference_of(group, op=""):
    """The reference library of a benchmark: GMP for BigInt (the int group, and the long group's
    int_ operations), MPFR otherwise."""
    return "gmp" if group == "int" or (group == "long" and op.startswith("int_")) else "mpfr"


def combine(rounds):
    """(times, ratios) over the rounds: times {key: (median_ns, cv_percent)}, the median and the
    coefficient of variation of the rounds' medians; ratios {key: ratio} for the library's keys,
    the median of the rounds' ratios to the reference."""
    times, ratios = {}, {}
    for key in sorted({k for r in rounds for k in r}):
        v = [r[key] for r in rounds if key in r]
        cv = 100.0 * statistics.pstdev(v) / statistics.mean(v) if len(v) > 1 else float("nan")
        times[key] = (statistics.median(v), cv)
        if key[3] == "bigfp":
            ref = key[:3] + (reference_of(key[0], key[1]),)
            q = [r[key] / r[ref] for r in rounds if key in r and ref in r and r[ref] > 0]
            if q:
                ratios[key] = statistics.median(q)
    return times, ratios


def read_csv(path):
    """(times, ratios) of an earlier performance.csv; a file without the ratio column gives the
    ratios of its medians."""
    times, ratios = {}, {}
    with open(path, newline="") as f:
        for r in csv.DictReader(f):
            key = (r["group"], r["operation"], int(r["width"]), r["library"])
            times[key] = (float(r["median_ns"]), float(r["cv_percent"]))
            if r.get("ratio"):
                ratios[key] = float(r["ratio"])
    for key in times:
        ref = key[:3] + (reference_of(key[0], key[1]),)
        if key[3] == "bigfp" and key not in ratios and ref in times:
            ratios[key] = times[key][0] / times[ref][0]
    return times, ratios


def fmt_ns(ns):
    if ns != ns:
        return "–"
    if ns >= 100:
        return f"{ns:,.0f}"
    return f"{ns:.3g}"


def fmt_ratio(r):
    if r != r:
        return "–"
    return f"{r:.3g}" if r < 100 else f"{r:,.0f}"


def ratio(m, key):
    """The ratio of key to its group's reference in a (times, ratios) pair."""
    return m[1].get(key, float("nan"))


def machine():
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{model}, {os.cpu_count()} cores, {platform.system()} {platform.release()}"


def comparison_table(m, before, group, ops, widths, ref, ref_bits):
    head = ["operation"]
    for w in widths:
        head += [f"width {w} ns", f"{ref_bits(w)} ns", "ratio"]
        if before:
            head.append("ratio before")
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" + "---:|" * (len(head) - 1)]
    for op in ops:
        row = [op]
        for w in widths:
            key = (group, op, w, "bigfp")
            row += [fmt_ns(m[0].get(key, (float("nan"),))[0]), fmt_ns(m[0].get(key[:3] + (ref,), (float("nan"),))[0]),
                    fmt_ratio(ratio(m, key))]
            if before:
                row.append(fmt_ratio(ratio(before, key)))
        lines.append("| " + " | ".join(row) + " |")
    return "\n".join(lines)


def ratio_table(m, group, ops, widths):
    head = ["operation"] + [f"width {w}" for w in widths]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" + "---:|" * len(widths)]
    for op in ops:
        lines.append("| " + " | ".join([op] + [fmt_ratio(ratio(m, (group, op, w, "bigfp"))) for w in widths]) + " |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bench")
    ap.add_argument("--json", nargs="+")
    ap.add_argument("--docs", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--repetitions", type=int, default=3)
    ap.add_argument("--min-time", type=float, default=0.05)
    ap.add_argument("--filter", help="only the benchmarks matching this regular expression")
    ap.add_argument("--before")
    ap.add_argument("--growth-before")
    ap.add_argument("--title", default="Speed beside MPFR and GMP")
    ap.add_argument("--gnuplot")
    ap.add_argument("--plot-script")
    args = ap.parse_args()

    runs = []
    if args.json:
        for path in args.json:
            with open(path) as f:
                runs.append(json.load(f))
    else:
        if not args.bench:
            ap.error("--bench or --json is required")
        with tempfile.TemporaryDirectory() as tmp:
            for i in range(args.rounds):
                out = os.path.join(tmp, f"round{i}.json")
                run_bench(args.bench, args.repetitions, args.min_time, args.filter, out)
                with open(out) as f:
                    runs.append(json.load(f))
    m = combine([round_medians(r) for r in runs])
    times, ratios = m
    before = read_csv(args.before) if args.before else None
    growth_before = read_csv(args.growth_before) if args.growth_before else None
    os.makedirs(args.docs, exist_ok=True)

    with open(os.path.join(args.docs, "performance.csv"), "w", newline="") as f:
        wr = csv.writer(f)
        wr.writerow(["group", "operation", "width", "library", "median_ns", "cv_percent", "ratio"])
        for key, (ns, cv) in sorted(times.items()):
            g, op, w, lib = key
            wr.writerow([g, op, w, lib, f"{ns:.4g}", f"{cv:.2g}", f"{ratios[key]:.4g}" if key in ratios else ""])

    widths = sorted({w for (g, _, w, _) in times if g == "growth"})
    with open(os.path.join(args.docs, "performance_growth.csv"), "w", newline="") as f:
        wr = csv.writer(f)
        wr.writerow(["operation", "width", "bits", "bigfp_ns", "mpfr_ns", "ratio"])
        for op in GROWTH_OPS:
            for w in widths:
                key = ("growth", op, w, "bigfp")
                if key in ratios and key[:3] + ("mpfr",) in times:
                    wr.writerow([op, w, 8 * (w - 4), f"{times[key][0]:.4g}",
                                 f"{times[key[:3] + ('mpfr',)][0]:.4g}", f"{ratios[key]:.4g}"])

    ctx = runs[0].get("context", {}) if runs else {}
    cvs = [cv for (_, cv) in times.values() if cv == cv]
    spread = (f" The times' coefficient of variation over the rounds was {statistics.median(cvs):.1f} % at the"
              f" median benchmark (the largest {max(cvs):.0f} %).") if cvs else ""
    md = [f"# {args.title}", "",
          f"One run of `bigfp_bench` on {date.today().isoformat()}: {machine()}"
          f" ({ctx.get('mhz_per_cpu', '?')} MHz reported), {len(runs)} rounds. In each round every benchmark"
          f" ran {args.repetitions} times back to back, the library's right before its reference's. A time is"
          f" the median over the rounds of a round's median CPU time; a ratio is the median over the rounds"
          f" of the ratio within a round, whose two times were taken seconds apart.{spread}", "",
          "Ratio: the library's time over the reference's; below 1 the library is faster. "
          "Regenerate with `cmake --build <build> --target performance_report` (bench/perf_report.py).", "",
          "## The program's operations", "",
          "TstFP's timed operations on its operands a = 12345.6789, b = 987.65, beside MPFR at the "
          "mantissa's bits (96 at width 16, 224 at width 32), rounding to nearest. `exp(b/100)` includes "
          "the division, as in the program. `from_double` makes a new value (MPFR: `mpfr_init2`, "
          "`mpfr_set_d`, `mpfr_clear`); `assign_double` assigns to an existing one. Decimal output writes "
          "the library's digits (23 at width 16, 55 at width 32; MPFR: `mpfr_get_str`); decimal input "
          "reads that text back.", "",
          comparison_table(m, before, "program", PROGRAM_OPS, [32, 16], "mpfr", lambda w: f"MPFR-{8 * (w - 4)}"),
          "", "## The functions rounded to nearest, and the exact ones", "",
          "On the program's operands (c = b / 100; u = 0.6 for atanh, asin and acos), beside MPFR at the "
          "mantissa's bits, rounding to nearest. `e_help` stands beside `mpfr_exp(1)` and `ln2_help` beside "
          "`mpfr_const_log2`, which MPFR keeps once computed.", "",
          comparison_table(m, before, "rounded", ROUNDED_OPS, [32, 16], "mpfr", lambda w: f"MPFR-{8 * (w - 4)}"),
          "", "## BigInt", "",
          "A dense n-byte a and a b of half its length, beside GMP's `mpz` on the same values (mpz keeps "
          "every bit where BigInt keeps the result modulo 256^n).", "",
          comparison_table(m, before, "int", INT_OPS, [32, 16], "gmp", lambda w: f"GMP-{8 * w}"),
          "", "The ratios to GMP from 16 to 1024 bytes (a*b, a/b and decimal_out alone beyond 256; `decimal_out` writes to a `std::ostringstream`, "
          "`to_string` makes the string alone; GMP writes into a buffer it is given):", "",
          ratio_table(m, "int", INT_OPS, INT_WIDTHS),
          *(["", "The same ratios in the run given as the code before (`--growth-before`):", "",
              ratio_table(growth_before, "int", INT_OPS, INT_WIDTHS)] if growth_before else []),
          "", "## Growth with the width", "",
          "Operands with every mantissa bit in use: a = 12345.6789 / 7, b = 987.65 / 3, c = b / 100 as the "
          "library computes them at the width, given to MPFR exactly at 8(w - 4) bits. "
          "Plot: performance_growth.png; figures: performance_growth.csv." +
          (" Each cell: ns (ratio; the ratio of the code before, run in the same rounds)." if growth_before else ""),
          ""]
    head = ["width", "bits"] + [f"{op} ns (ratio)" for op in GROWTH_OPS]
    md += ["| " + " | ".join(head) + " |", "|" + "---:|" * len(head)]
    for w in widths:
        row = [str(w), str(8 * (w - 4))]
        for op in GROWTH_OPS:
            key = ("growth", op, w, "bigfp")
            cell = f"{fmt_ns(times.get(key, (float('nan'),))[0])} ({fmt_ratio(ratio(m, key))}"
            if growth_before:
                cell += f"; {fmt_ratio(ratio(growth_before, key))}"
            row.append(cell + ")")
        md.append("| " + " | ".join(row) + " |")
    md += ["", "## The correctly rounded family", "",
           "The family's nearest mode (`add(a, b, std::round_to_nearest)` ...) on the growth's operands, "
           "beside MPFR at the width's significant bits, 8(w - 4) - 1, with MPFR_RNDN: the ratios from "
           "width 16 to 1024.", "",
           ratio_table(m, "family", FAMILY_OPS, FAMILY_WIDTHS)]
    md += ["", "## The library alone", "",
           "| operation | " + " | ".join(f"width {w} ns" for w in (16, 32, 64)) + " |",
           "|---|" + "---:|" * 3]
    for op in sorted({op for (g, op, _, _) in times if g == "extra"}):
        md.append(f"| {op} | " + " | ".join(fmt_ns(times.get(("extra", op, w, "bigfp"), (float("nan"),))[0])
                                           for w in (16, 32, 64)) + " |")
    with open(os.path.join(args.docs, "performance.md"), "w") as f:
        f.write("\n".join(md) + "\n")

    png = os.path.join(args.docs, "performance_growth.png")
    if args.gnuplot and args.plot_script:
        subprocess.run([args.gnuplot, "-e", f"csv='{os.path.join(args.docs, 'performance_growth.csv')}'",
                        "-e", f"png='{png}'", args.plot_script], check=True)
    else:
        print("gnuplot not given: performance_growth.png not redrawn", file=sys.stderr)

    print("\n".join(md))


if __name__ == "__main__":
    main()
