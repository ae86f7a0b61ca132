# Box plots of the best-so-far fitness after the last generation above the known minimum, one
# per setting, on a log scale: box from the lower to the upper quartile, whiskers to the least
# and the greatest run, a line at the median. Arguments: output folder, the number of
# settings; reads final.dat here.
folder = ARG1
count = ARG2 + 0
floor = 1e-5
clip(v) = v < floor ? floor : v
set logscale y
set format y "10^{%L}"
set yrange [floor / 2:*]
set title "final best-so-far - known minimum   (0 is drawn at 10^{-5})"
set xrange [-0.6:count - 0.4]
set xtics rotate by -30 noenhanced
set ylabel "final best-so-far - known minimum"
set boxwidth 0.5
set grid ytics
unset key
do for [kind in "png svg"] {
    if (kind eq "png") {
        set terminal pngcairo size 900, 600
    } else {
        set terminal svg mouse standalone size 900, 600
    }
    set output folder . "/final." . kind
    plot "final.dat" using 1:(clip($3)):(clip($2)):(clip($6)):(clip($5)):xticlabels(7) \
             with candlesticks whiskerbars lc rgb "#2171b5" fs solid 0.3, \
         "" using 1:(clip($4)):(clip($4)):(clip($4)):(clip($4)) with candlesticks \
             lc rgb "#08306b" lw 2
    unset output
}
