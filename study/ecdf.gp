# The empirical distribution of the evaluations until a run first reaches the target: for the
# best settings of one objective and program (at most ten) the fraction of their runs that did
# so within a number of evaluations. Arguments: output folder, the picture's name, its caption,
# "floor xmin xmax left-out" (the floor as a power of ten), then blank-separated ids, blocks of
# ecdf.dat and generations; the target.
load "style.gp"
folder = ARG1
ids = ARG5
left_out = word(ARG4, 4) + 0
set logscale x
set xrange [word(ARG4, 2) + 0:word(ARG4, 3) + 0]
set yrange [0:1.02]
set xlabel "evaluations"
set ylabel "fraction of runs within " . ARG8 . " of the known minimum"
set title "runs at the target: " . ARG3 . \
    (left_out > 0 ? sprintf("\nthe 10 best by ERT; %d more settings left out", left_out) : "")
set key outside right top
do for [kind in "png svg"] {
    eval picture_terminal(kind, 1000, 520)
    set output folder . "/ecdf-" . ARG2 . "." . kind
    plot for [k = 1:words(ids)] "ecdf.dat" index (word(ARG6, k) + 0) using 1:2 with steps lt k \
        title word(ids, k)
    unset output
}
