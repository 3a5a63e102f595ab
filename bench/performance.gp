# Plot of the growth with the width (see perf_report.py).
#   gnuplot -e "csv='performance_growth.csv'; png='performance_growth.png'" performance.gp
# Columns: 1 operation, 2 width, 3 bits, 4 bigfp_ns, 5 mpfr_ns, 6 ratio.

if (!exists("csv")) csv = 'performance_growth.csv'
if (!exists("png")) png = 'performance_growth.png'

set terminal pngcairo size 1600,700 font "sans,10"
set output png
set datafile separator comma
set key autotitle columnhead

ops = "a*b a/b sqrt(a) exp(c) log(a) cos(b) decimal_out decimal_in"
colours = "#1f77b4 #d62728 #2ca02c #9467bd #8c564b #e377c2 #ff7f0e #17becf"
is(op) = strcol(1) eq op

set multiplot layout 1,2 title "BigFP beside MPFR at the same mantissa bits: CPU time per operation (medians over rounds; ratios paired within a round)" font "sans,12"
set grid
set logscale xy
set xlabel "width (bytes)"
set xrange [7:1200]
set xtics (8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 512, 1024)
set key top left opaque box

set title "Time (solid: BigFP, dashed: MPFR)"
set ylabel "ns"
set format y "10^{%T}"
plot for [i = 1:words(ops)] csv using 2:(is(word(ops, i)) ? $4 : NaN) with linespoints lw 2 pt 7 \
         lc rgb word(colours, i) title word(ops, i) noenhanced, \
     for [i = 1:words(ops)] csv using 2:(is(word(ops, i)) ? $5 : NaN) with linespoints lw 1 dt 2 pt 6 \
         lc rgb word(colours, i) notitle

set title "Ratio BigFP / MPFR"
set ylabel "ratio"
set format y "%g"
plot for [i = 1:words(ops)] csv using 2:(is(word(ops, i)) ? $6 : NaN) with linespoints lw 2 pt 7 \
         lc rgb word(colours, i) title word(ops, i) noenhanced

unset multiplot
