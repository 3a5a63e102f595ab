#!/usr/bin/env python3
"""Speed report: one run of bigfp_bench turned into tables and a plot.

    perf_report.py --bench build/release/bench/bigfp_bench --docs docs
                   [--repetitions 9] [--min-time 0.05] [--filter REGEX] [--json run.json]
                   [--before docs/performance_before.csv]
                   [--gnuplot gnuplot --plot-script bench/performance.gp]

Runs every benchmark --repetitions times in random interleaved order (so that a
noisy neighbour spreads over every benchmark instead of spoiling one), takes
the median CPU time of each, and writes into --docs:

  performance.csv         group,operation,width,library,median_ns,cv_percent
  performance_growth.csv  operation,width,bits,bigfp_ns,mpfr_ns,ratio
  performance.md          the tables: ns and ratio to MPFR (GMP for BigInt)
  performance_growth.png  with --gnuplot: the growth with the width

With --json FILE an earlier run's Google Benchmark JSON is read instead of
running. With --before CSV (a performance.csv of an earlier run) the tables
gain that run's ratios beside the new ones. Only the standard library is used.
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
INT_OPS = ["a+b", "a-b", "a*b", "a/b", "a%b", "a<<13", "a>>13", "pow(b,3)", "decimal_out", "decimal_in"]
GROWTH_OPS = ["a*b", "a/b", "sqrt(a)", "exp(c)", "decimal_out"]
ROUNDED_OPS = ["cbrt(a)", "hypot(a,b)", "exp2(c)", "expm1(c)", "log2(a)", "log10(a)", "log1p(c)", "sinh(c)",
               "cosh(c)", "tanh(c)", "asinh(a)", "acosh(a)", "atanh(u)", "atan(c)", "atan2(b,a)", "asin(u)",
               "acos(u)", "e_help", "ln2_help", "floor(a)", "ceil(a)", "round(a)", "fmod(a,b)", "frexp(a)"]


def run_bench(bench, repetitions, min_time, bench_filter, out):
    cmd = [bench, f"--benchmark_repetitions={repetitions}", "--benchmark_enable_random_interleaving=true",
           f"--benchmark_min_time={min_time}", "--benchmark_report_aggregates_only=true",
           f"--benchmark_out={out}", "--benchmark_out_format=json"]
    if bench_filter:
        cmd.append(f"--benchmark_filter={bench_filter}")
    print("running:", " ".join(cmd), file=sys.stderr)
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def to_ns(value, unit):
    return value * {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]


def medians(run):
    """{(group, op, width, lib): (median_ns, cv_percent)} from a Google Benchmark JSON run."""
    result, cvs = {}, {}
    for b in run["benchmarks"]:
        if b.get("run_type") != "aggregate":
            continue
        group, rest = b["run_name"].split("/", 1)
        op, width, lib = rest.rsplit("/", 2)
        key = (group, op, int(width), lib)
        if b["aggregate_name"] == "median":
            result[key] = to_ns(b["cpu_time"], b["time_unit"])
        elif b["aggregate_name"] == "cv":
            cvs[key] = 100.0 * b["cpu_time"]
    return {k: (v, cvs.get(k, float("nan"))) for k, v in result.items()}


def read_csv(path):
    with open(path, newline="") as f:
        return {(r["group"], r["operation"], int(r["width"]), r["library"]): (float(r["median_ns"]),
                                                                             float(r["cv_percent"]))
                for r in csv.DictReader(f)}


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


def ratio(m, key, ref):
    ours, theirs = m.get(key), m.get(key[:3] + (ref,))
    if not ours or not theirs:
        return float("nan")
    return ours[0] / theirs[0]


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
            row += [fmt_ns(m.get(key, (float("nan"),))[0]), fmt_ns(m.get(key[:3] + (ref,), (float("nan"),))[0]),
                    fmt_ratio(ratio(m, key, ref))]
            if before:
                row.append(fmt_ratio(ratio(before, key, ref)))
        lines.append("| " + " | ".join(row) + " |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bench")
    ap.add_argument("--json")
    ap.add_argument("--docs", required=True)
    ap.add_argument("--repetitions", type=int, default=9)
    ap.add_argument("--min-time", type=float, default=0.05)
    ap.add_argument("--filter", help="only the benchmarks matching this regular expression")
    ap.add_argument("--before")
    ap.add_argument("--title", default="Speed beside MPFR and GMP")
    ap.add_argument("--gnuplot")
    ap.add_argument("--plot-script")
    args = ap.parse_args()

    if args.json:
        with open(args.json) as f:
            run = json.load(f)
    else:
        if not args.bench:
            ap.error("--bench or --json is required")
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "run.json")
            run_bench(args.bench, args.repetitions, args.min_time, args.filter, out)
            with open(out) as f:
                run = json.load(f)
    m = medians(run)
    before = read_csv(args.before) if args.before else None
    os.makedirs(args.docs, exist_ok=True)

    with open(os.path.join(args.docs, "performance.csv"), "w", newline="") as f:
        wr = csv.writer(f)
        wr.writerow(["group", "operation", "width", "library", "median_ns", "cv_percent"])
        for (g, op, w, lib), (ns, cv) in sorted(m.items()):
            wr.writerow([g, op, w, lib, f"{ns:.4g}", f"{cv:.2g}"])

    widths = sorted({w for (g, _, w, _) in m if g == "growth"})
    with open(os.path.join(args.docs, "performance_growth.csv"), "w", newline="") as f:
        wr = csv.writer(f)
        wr.writerow(["operation", "width", "bits", "bigfp_ns", "mpfr_ns", "ratio"])
        for op in GROWTH_OPS:
            for w in widths:
                key = ("growth", op, w, "bigfp")
                if key in m and key[:3] + ("mpfr",) in m:
                    wr.writerow([op, w, 8 * (w - 4), f"{m[key][0]:.4g}", f"{m[key[:3] + ('mpfr',)][0]:.4g}",
                                 f"{ratio(m, key, 'mpfr'):.4g}"])

    ctx = run.get("context", {})
    cvs = [cv for (_, cv) in m.values() if cv == cv]
    spread = (f"; the median coefficient of variation over the benchmarks was {statistics.median(cvs):.1f} %"
              f" (the largest {max(cvs):.0f} %)") if cvs else ""
    reps = "" if args.json else f"{args.repetitions} "
    md = [f"# {args.title}", "",
          f"One run of `bigfp_bench` on {date.today().isoformat()}: {machine()}"
          f" ({ctx.get('mhz_per_cpu', '?')} MHz reported). Each figure is the median CPU time of "
          f"{reps}repetitions run in random interleaved order{spread}.", "",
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
          "", "## Growth with the width", "",
          "Operands with every mantissa bit in use: a = 12345.6789 / 7, b = 987.65 / 3, c = b / 100 as the "
          "library computes them at the width, given to MPFR exactly at 8(w - 4) bits. "
          "Plot: performance_growth.png; figures: performance_growth.csv.", ""]
    head = ["width", "bits"] + [f"{op} ns (ratio)" for op in GROWTH_OPS]
    md += ["| " + " | ".join(head) + " |", "|" + "---:|" * len(head)]
    for w in widths:
        row = [str(w), str(8 * (w - 4))]
        for op in GROWTH_OPS:
            key = ("growth", op, w, "bigfp")
            row.append(f"{fmt_ns(m.get(key, (float('nan'),))[0])} ({fmt_ratio(ratio(m, key, 'mpfr'))})")
        md.append("| " + " | ".join(row) + " |")
    md += ["", "## The library alone", "",
           "| operation | " + " | ".join(f"width {w} ns" for w in (16, 32, 64)) + " |",
           "|---|" + "---:|" * 3]
    for op in sorted({op for (g, op, _, _) in m if g == "extra"}):
        md.append(f"| {op} | " + " | ".join(fmt_ns(m.get(("extra", op, w, "bigfp"), (float("nan"),))[0])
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
