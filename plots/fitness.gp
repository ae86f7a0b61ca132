# Best and mean fitness per generation, as fitness.png and fitness.svg.
# gnuplot -c fitness.gp PICTURES WORK SCALE TITLE
#   PICTURES the shared settings (report/pictures.gp)
#   WORK     folder with best.dat (lines: generation, best of that generation, best so far,
#            mean, the three above the known minimum, the lowest decade of the log axis, the
#            known minimum), written there by the landscape helper's series
#   SCALE    log (above the known minimum) or linear (the fitness itself)
# Every name arrives here as data and is only ever used as a string.
load ARG1
work = ARG2
data = work . "/best.dat"

stats data using 1 nooutput
first = STATS_min
last = STATS_max
stats data using 8:9 nooutput
lowest_decade = STATS_min_x
minimum = STATS_min_y
set xrange [first - 0.5:last + 0.5]
# Generations are whole numbers: a short run gets a tic at each one.
if (last - first < 10) { set xtics 1 }
set xlabel "generation"
set title ARG4
set key top right opaque
set grid

if (ARG3 eq "log") {
    eval log_axis("y", lowest_decade)
    set format y "%g"
    set ylabel "fitness above the known minimum (log scale; 0 at the bottom)"
    best(v) = clip(v); best_column = 5; so_far_column = 6; mean_column = 7
} else {
    set ylabel "fitness (lower is better)"
    best(v) = v; best_column = 2; so_far_column = 3; mean_column = 4
}

do for [kind in "png svg"] {
    eval picture_terminal(kind, 800, 500)
    set output work . "/fitness." . kind
    plot data using 1:(best(column(mean_column))) with lines linewidth 2 \
             linecolor rgb "#1f77b4" title "mean fitness", \
         data using 1:(best(column(best_column))) with points pointtype 7 pointsize 0.4 \
             linecolor rgb "#999999" title "best of the generation", \
         data using 1:(best(column(so_far_column))) with steps linewidth 2 \
             linecolor rgb "#d62728" title "best so far", \
         data using 1:(best(column(so_far_column))) with points pointtype 7 pointsize 0.5 \
             linecolor rgb "#d62728" notitle, \
         data using 1:(first == last ? best(column(mean_column)) : NaN) with points \
             pointtype 7 pointsize 0.8 linecolor rgb "#1f77b4" notitle, \
         (ARG3 eq "log" ? 1/0 : minimum) with lines dashtype 2 linecolor rgb "black" \
             title (ARG3 eq "log" ? "" : sprintf("known minimum %g", minimum))
    unset output
}
