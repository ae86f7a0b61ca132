# The best settings of one objective and program (at most ten) on one axis of evaluations: each
# one's median best-so-far above the known minimum with its quartile band, on a log scale, a
# point where its runs end, and the target. Named values: the picture's name, its caption, the
# resolution_exponent (the fitness resolution as a power of ten), the x range's end xmax, how
# many settings are left_out, blank-separated ids, blocks (of convergence.dat) and generations
# of the settings drawn, and the target. Draws beside its data.
load "style.gp"
name = named_value("name")
ids = named_value("ids")
blocks = named_value("blocks")
generations = named_value("generations")
resolution_exponent = named_value("resolution_exponent") + 0
resolution = 10.0**resolution_exponent
left_out = named_value("left_out") + 0
target = named_value("target") + 0
eval log_axis("y", resolution)
set format y "1e%L"
set xrange [0:named_value("xmax") + 0]
set xlabel "evaluations"
set ylabel "best-so-far - known minimum"
set title "median and quartiles of the best-so-far: " . named_value("caption") . \
    sprintf("   (0 at the bottom; resolution 1e%d)", resolution_exponent) . \
    (left_out > 0 ? sprintf("\nthe 10 best by ERT; %d more settings left out", left_out) : "")
set key outside right top
set style fill transparent solid 0.15 noborder
do for [kind in "png svg"] {
    eval picture_terminal(kind, 1000, 520)
    set output "median-" . name . "." . kind
    plot for [k = 1:words(ids)] "convergence.dat" index (word(blocks, k) + 0) \
             using 1:(clip($3)):(clip($5)) with filledcurves lt k notitle, \
         for [k = 1:words(ids)] "" index (word(blocks, k) + 0) using 1:(clip($4)) \
             with lines lt k title word(ids, k), \
         for [k = 1:words(ids)] "" index (word(blocks, k) + 0) \
             every ::(word(generations, k) - 1)::(word(generations, k) - 1) using 1:(clip($4)) \
             with points lt k pt 7 ps 1 notitle, \
         target with lines dt 2 lw 1.5 lc rgb target_colour title "target"
    unset output
}
