# The empirical distribution of the evaluations until a run first reaches the target: for
# every setting the fraction of its runs that did so within a number of evaluations.
# Arguments: output folder, the setting ids (blank-separated), the target; reads ecdf.dat.
folder = ARG1
ids = ARG2
set logscale x
set autoscale xfix
set yrange [0:1.02]
set xlabel "evaluations"
set ylabel "fraction of runs within " . ARG3 . " of the known minimum"
set key inside left top noenhanced
set grid
do for [kind in "png svg"] {
    if (kind eq "png") {
        set terminal pngcairo size 800, 500
    } else {
        set terminal svg mouse standalone size 800, 500
    }
    set output folder . "/ecdf." . kind
    plot for [k = 1:words(ids)] "ecdf.dat" index k - 1 using 1:2 with steps lw 2 \
        title word(ids, k)
    unset output
}
