# The best settings of one objective and program (at most ten) on one axis of evaluations: each
# one's median best-so-far above the known minimum with its quartile band, on a log scale, a
# point where its runs end, and the target. Arguments as ecdf.gp's; reads convergence.dat.
load "style.gp"
folder = ARG1
ids = ARG5
resolution = 10.0**(word(ARG4, 1) + 0)
left_out = word(ARG4, 4) + 0
target = ARG8 + 0
eval log_axis("y", resolution)
set format y "1e%L"
set xrange [0:word(ARG4, 3) + 0]
set xlabel "evaluations"
set ylabel "best-so-far - known minimum"
set title "median and quartiles of the best-so-far: " . ARG3 . \
    sprintf("   (0 at the bottom; resolution 1e%d)", word(ARG4, 1) + 0) . \
    (left_out > 0 ? sprintf("\nthe 10 best by ERT; %d more settings left out", left_out) : "")
set key outside right top
set style fill transparent solid 0.15 noborder
do for [kind in "png svg"] {
    eval picture_terminal(kind, 1000, 520)
    set output folder . "/median-" . ARG2 . "." . kind
    plot for [k = 1:words(ids)] "convergence.dat" index (word(ARG6, k) + 0) \
             using 1:(clip($3)):(clip($5)) with filledcurves lt k notitle, \
         for [k = 1:words(ids)] "" index (word(ARG6, k) + 0) using 1:(clip($4)) \
             with lines lt k title word(ids, k), \
         for [k = 1:words(ids)] "" index (word(ARG6, k) + 0) \
             every ::(word(ARG7, k) - 1)::(word(ARG7, k) - 1) using 1:(clip($4)) \
             with points lt k pt 7 ps 1 notitle, \
         target with lines dt 2 lw 1.5 lc rgb target_colour title "target"
    unset output
}
