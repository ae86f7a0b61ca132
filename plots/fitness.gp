# Mean and best fitness per generation. Set before loading: objective, x_root, history
# (one mean per line), best (lines "generation x y"), with_history (0 when there is none),
# output.
load "objectives.gp"
set terminal pngcairo size 800,500 font ",10"
set output output
set title "Fitness per generation"
set xlabel "generation"
set ylabel "fitness (lower is better)"
set key top right
set grid
if (with_history) {
    plot history using ($0 + 1):1 with lines linewidth 2 title "mean fitness", \
         best using 1:(fitness($2, $3)) with linespoints pointtype 7 pointsize 0.5 title "best fitness"
} else {
    plot best using 1:(fitness($2, $3)) with points pointtype 7 title "best fitness"
}
unset output
