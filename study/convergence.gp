# The convergence band of each setting: over the runs, the range, the quartiles and the median
# of best-so-far minus the known minimum against evaluations, on a log scale.
# Arguments: output folder, the setting ids (blank-separated); reads convergence.dat here.
folder = ARG1
ids = ARG2
floor = 1e-5
clip(v) = v < floor ? floor : v
set logscale y
set format y "10^{%L}"
set yrange [floor / 2:*]
set xlabel "evaluations"
set ylabel "best-so-far - known minimum"
set key top right
set grid
do for [k = 1:words(ids)] {
    id = word(ids, k)
    set title id . "   (0 is drawn at 10^{-5})"
    do for [kind in "png svg"] {
        if (kind eq "png") {
            set terminal pngcairo size 800, 500
        } else {
            set terminal svg mouse standalone size 800, 500
        }
        set output folder . "/convergence-" . id . "." . kind
        plot "convergence.dat" index k - 1 using 1:(clip($2)):(clip($6)) \
                 with filledcurves lc rgb "#c6dbef" title "range", \
             "" index k - 1 using 1:(clip($3)):(clip($5)) \
                 with filledcurves lc rgb "#6baed6" title "quartiles", \
             "" index k - 1 using 1:(clip($4)) with lines lw 2 lc rgb "#08306b" title "median"
        unset output
    }
}
