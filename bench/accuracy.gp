# Plot of the accuracy report (see accuracy.cpp): widths 16 and 32 (the CSV
# holds every width).
#   gnuplot -e "csv='accuracy.csv'; png='accuracy.png'" accuracy.gp
# Columns: 1 function, 2 width, 3 case, 4 argument, 5 x, 6 correct_bits.

if (!exists("csv")) csv = 'accuracy.csv'
if (!exists("png")) png = 'accuracy.png'

set terminal pngcairo size 1800,1500 font "sans,10"
set output png
set datafile separator comma

fns = "add sub mul div inv sqrt pow_int pow_real exp log cos sin tan pi_help log_help exp_help cos_help sin_help text_in text_out to_string cbrt hypot exp2 expm1 log2 log10 log1p sinh cosh tanh asinh acosh atanh atan atan2 asin acos e_help ln2_help floor ceil round fmod frexp ldexp"
idx(s) = sum [i = 1:words(fns)] (word(fns, i) eq s ? i : 0)
is(f, w) = strcol(1) eq f && column(2) == w
in_case(f, c, w) = strcol(1) eq f && strcol(3) eq c && column(2) == w
spread(c) = c eq "0 < x < 7" || c eq "-7 < x < 0" || c eq "7 < x < 1e9" || c eq "-1e9 < x < -7" || c eq "0 < x < 0.01"

c16 = "#d62728"
c32 = "#1f77b4"
set style line 1 lc rgb c16 pt 7 ps 0.6
set style line 2 lc rgb c32 pt 7 ps 0.6
set style line 3 lc rgb c16 pt 6 ps 0.8
set style line 4 lc rgb c32 pt 6 ps 0.8
set style line 5 lc rgb c16 pt 9 ps 0.8
set style line 6 lc rgb c32 pt 9 ps 0.8
set style line 7 lc rgb c16 pt 5 ps 0.6
set style line 8 lc rgb c32 pt 5 ps 0.6
set style line 9 lc rgb "#888888" dt 2 lw 1

set multiplot layout 3,2 title "BigFP: correct significant bits against MPFR at 2400 bits (width 16: red, 95 bits full; width 32: blue, 223 bits full)" font "sans,13"
set grid
set yrange [-5:230]
set ylabel "correct bits"
set key bottom left opaque box

# 1. Every result, by function.
set title "All results by function"
set xrange [0.5:words(fns) + 0.5]
set xtics () rotate by -35 left noenhanced
do for [i = 1:words(fns)] { set xtics add (word(fns, i) i) }
unset logscale x
set xlabel ""
plot 95 ls 9 notitle, 223 ls 9 notitle, \
     csv skip 1 using (column(2) == 16 ? idx(strcol(1)) - 0.15 + 0.1 * rand(0) : NaN):6 ls 1 title "width 16", \
     ''  skip 1 using (column(2) == 32 ? idx(strcol(1)) + 0.05 + 0.1 * rand(0) : NaN):6 ls 2 title "width 32"

set xtics norotate enhanced
set xtics autofreq
set logscale x
set format x "10^{%L}"

# 2. Logarithm against its argument.
set title "log x: below 1/2 x is doubled into [1/2, 1), above 17/16 halved to at most 1; between, the series on x itself"
set xlabel "x"
set xrange [1e-31:1e31]
plot 95 ls 9 notitle, 223 ls 9 notitle, \
     csv skip 1 using (is("log", 16) && strcol(3) ne "just above 1" && strcol(3) ne "just below 1" && $5 > 0 ? $5 : NaN):6 ls 1 title "log, width 16", \
     ''  skip 1 using (is("log", 32) && strcol(3) ne "just above 1" && strcol(3) ne "just below 1" && $5 > 0 ? $5 : NaN):6 ls 2 title "log, width 32", \
     ''  skip 1 using (in_case("pow_real", "x < 1", 16) || in_case("pow_real", "x > 1", 16) ? $5 : NaN):6 ls 3 title "x^y, width 16", \
     ''  skip 1 using (in_case("pow_real", "x < 1", 32) || in_case("pow_real", "x > 1", 32) ? $5 : NaN):6 ls 4 title "x^y, width 32"

# 3. Exponential against |x|.
set title "exp x: k halvings to |x| <= 1, then k squarings"
set xlabel "|x|"
set xrange [1e-3:1e9]
plot 95 ls 9 notitle, 223 ls 9 notitle, \
     csv skip 1 using (is("exp", 16) && $5 > 0 ? $5 : NaN):6 ls 1 title "x > 0, width 16", \
     ''  skip 1 using (is("exp", 32) && $5 > 0 ? $5 : NaN):6 ls 2 title "x > 0, width 32", \
     ''  skip 1 using (is("exp", 16) && $5 < 0 ? -$5 : NaN):6 ls 3 title "x < 0, width 16", \
     ''  skip 1 using (is("exp", 32) && $5 < 0 ? -$5 : NaN):6 ls 4 title "x < 0, width 32"

# 4. Trigonometric functions against |x|.
set key bottom left
set title "cos, sin, tan against |x|: reduction by trunc(x / 2pi) (x / pi for tan) periods"
set xlabel "|x|"
set xrange [1e-31:1e10]
plot 95 ls 9 notitle, 223 ls 9 notitle, \
     csv skip 1 using ((is("cos", 16) || is("sin", 16)) && spread(strcol(3)) && strcol(4)[1:1] ne "-" ? $5 : NaN):6 ls 1 title "cos, sin, x > 0, width 16", \
     ''  skip 1 using ((is("cos", 32) || is("sin", 32)) && spread(strcol(3)) && strcol(4)[1:1] ne "-" ? $5 : NaN):6 ls 2 title "cos, sin, x > 0, width 32", \
     ''  skip 1 using ((is("cos", 16) || is("sin", 16)) && spread(strcol(3)) && strcol(4)[1:1] eq "-" ? $5 : NaN):6 ls 3 title "cos, sin, x < 0, width 16", \
     ''  skip 1 using ((is("cos", 32) || is("sin", 32)) && spread(strcol(3)) && strcol(4)[1:1] eq "-" ? $5 : NaN):6 ls 4 title "cos, sin, x < 0, width 32", \
     ''  skip 1 using (is("tan", 16) && spread(strcol(3)) ? $5 : NaN):6 ls 5 title "tan, width 16", \
     ''  skip 1 using (is("tan", 32) && spread(strcol(3)) ? $5 : NaN):6 ls 6 title "tan, width 32"

# 5. Close to the special points.
set title "Close to zeros and poles: against the distance d"
set xlabel "d"
set xrange [1e-70:1]
set key top left
plot 95 ls 9 notitle, 223 ls 9 notitle, \
     csv skip 1 using (in_case("sin", "near k pi", 16) || in_case("cos", "near pi/2 + k pi", 16) ? $5 : NaN):6 ls 1 title "sin near k pi, cos near pi/2 + k pi, width 16", \
     ''  skip 1 using (in_case("sin", "near k pi", 32) || in_case("cos", "near pi/2 + k pi", 32) ? $5 : NaN):6 ls 2 title "sin near k pi, cos near pi/2 + k pi, width 32", \
     ''  skip 1 using (in_case("tan", "near k pi", 16) ? $5 : NaN):6 ls 5 title "tan near k pi, width 16", \
     ''  skip 1 using (in_case("tan", "near k pi", 32) ? $5 : NaN):6 ls 6 title "tan near k pi, width 32", \
     ''  skip 1 using (in_case("tan", "near pi/2 + k pi", 16) ? $5 : NaN):6 ls 3 title "tan near pi/2 + k pi, width 16", \
     ''  skip 1 using (in_case("tan", "near pi/2 + k pi", 32) ? $5 : NaN):6 ls 4 title "tan near pi/2 + k pi, width 32", \
     ''  skip 1 using (in_case("log", "just above 1", 16) || in_case("log", "just below 1", 16) ? $5 : NaN):6 ls 7 title "log, |x - 1| = d, width 16", \
     ''  skip 1 using (in_case("log", "just above 1", 32) || in_case("log", "just below 1", 32) ? $5 : NaN):6 ls 8 title "log, |x - 1| = d, width 32"

# 6. Subtraction with cancellation.
set title "a - b with a > 1 > b > a/2, against d = a - b: b loses its last bit"
set xlabel "d"
set xrange [1e-70:1]
set key top left
plot 95 ls 9 notitle, 223 ls 9 notitle, \
     csv skip 1 using (in_case("sub", "cancellation", 16) ? $5 : NaN):6 ls 1 title "a - b, width 16", \
     ''  skip 1 using (in_case("sub", "cancellation", 32) ? $5 : NaN):6 ls 2 title "a - b, width 32"

unset multiplot
