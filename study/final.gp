# Box plots of the best-so-far fitness after the last generation, one per setting: box from
# the lower to the upper quartile, whiskers to the least and the greatest run, a line at the
# median. Arguments: output folder, the number of settings; reads final.dat here.
folder = ARG1
count = ARG2 + 0
set xrange [-0.6:count - 0.4]
set xtics rotate by -30 noenhanced
set ylabel "final best-so-far fitness"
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
    plot "final.dat" using 1:3:2:6:5:xticlabels(7) with candlesticks whiskerbars \
             lc rgb "#2171b5" fs solid 0.3, \
         "" using 1:4:4:4:4 with candlesticks lc rgb "#08306b" lw 2
    unset output
}
