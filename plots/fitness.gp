# Best and mean fitness per generation, as fitness.png and fitness.svg.
# gnuplot -c fitness.gp WORK SCALE MINIMUM DECADE TITLE
#   WORK     folder with best.dat (lines: generation, best of that generation, best so far,
#            mean, then the three above the minimum, raised to 10^DECADE where they reach it)
#   SCALE    log (above the known MINIMUM) or linear (the fitness itself)
#   DECADE   the bottom of the log axis, 10^DECADE, lies below every value above the minimum
# Every name arrives here as data and is only ever used as a string.
work = ARG1
minimum = real(ARG3)
bottom = 10.0 ** int(ARG4)
data = work . "/best.dat"

stats data using 1 nooutput
first = STATS_min < 1 ? 0 : 1
last = STATS_max > 1 ? STATS_max : 1
set xrange [first - 0.5:last + 0.5]
set xlabel "generation"
set title ARG5 noenhanced
set key top right opaque
set grid

if (ARG2 eq "log") {
    set logscale y
    set yrange [bottom:*]
    set format y "%g"
    set ytics add ("0" bottom)
    set ylabel "fitness above the known minimum (log scale; 0 at the bottom)"
    best_column = 5; so_far_column = 6; mean_column = 7
} else {
    set ylabel "fitness (lower is better)"
    best_column = 2; so_far_column = 3; mean_column = 4
}

do for [kind in "png svg"] {
    if (kind eq "png") {
        set terminal pngcairo size 800,500 font ",10"
    } else {
        set terminal svg size 800,500 mouse standalone font ",10"
    }
    set output work . "/fitness." . kind
    plot data using 1:mean_column with lines linewidth 2 linecolor rgb "#1f77b4" \
             title "mean fitness", \
         data using 1:best_column with points pointtype 7 pointsize 0.4 \
             linecolor rgb "#999999" title "best of the generation", \
         data using 1:so_far_column with steps linewidth 2 linecolor rgb "#d62728" \
             title "best so far", \
         data using 1:so_far_column with points pointtype 7 pointsize 0.5 \
             linecolor rgb "#d62728" notitle, \
         (ARG2 eq "log" ? 1/0 : minimum) with lines dashtype 2 linecolor rgb "black" \
             title (ARG2 eq "log" ? "" : sprintf("known minimum %g", minimum))
    unset output
}
