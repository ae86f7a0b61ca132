# The empirical distribution of the evaluations until a run first reaches the target: for the
# best settings of one objective and program (at most ten) the fraction of their runs that did
# so within a number of evaluations. Named values: the picture's name, its caption, the x range
# (xmin, xmax), how many settings are left_out, blank-separated ids and blocks (of ecdf.dat) of
# the settings drawn, and the target. Draws beside its data.
load "style.gp"
name = named_value("name")
ids = named_value("ids")
blocks = named_value("blocks")
left_out = named_value("left_out") + 0
set logscale x
set xrange [named_value("xmin") + 0:named_value("xmax") + 0]
set yrange [0:1.02]
set xlabel "evaluations"
set ylabel "fraction of runs within " . named_value("target") . " of the known minimum"
set title "runs at the target: " . named_value("caption") . \
    (left_out > 0 ? sprintf("\nthe 10 best by ERT; %d more settings left out", left_out) : "")
set key outside right top
do for [kind in "png svg"] {
    eval picture_terminal(kind, 1000, 520)
    set output "ecdf-" . name . "." . kind
    plot for [k = 1:words(ids)] "ecdf.dat" index (word(blocks, k) + 0) using 1:2 with steps lt k \
        title word(ids, k)
    unset output
}
