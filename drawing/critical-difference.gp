# The programs compared across objectives as a critical-difference diagram: each program's mean
# rank on an axis (1 the best, on the left), its name below, and bars above joining the
# programs that the test of every pair cannot tell apart. Named values: the picture's name,
# the number of objectives and of programs; reads NAME.dat, tab separated (critical_difference_data):
# block 0 the programs (mean rank, row, name), block 1 the bars (from, to, row).
load "style.gp"
name = named_value("name")
programs = named_value("programs") + 0
set title sprintf("programs by mean rank over %s objectives (1 the best)\n" . \
                  "a bar joins those not distinguishable (every pair, family-wise p >= 0.05)", \
                  named_value("objectives"))
set datafile separator "\t"
set xrange [0.75:programs + 0.25]
set yrange [-programs - 1:3]
set xtics 1 axis nomirror
unset ytics
set border 0
set xzeroaxis lt -1
unset key
unset grid
do for [kind in "png svg"] {
    eval picture_terminal(kind, 600, 140 + 24 * programs)
    set output name . "." . kind
    plot name . ".dat" index 0 using 1:(0):(0):(-$2) with vectors nohead lc rgb "#7f7f7f", \
         "" index 0 using 1:(0) with points pt 7 ps 1.2 lc rgb "#1f77b4", \
         "" index 0 using 1:(-$2):3 with labels left offset 0.8, 0 noenhanced, \
         "" index 1 using 1:($3 * 0.6):($2 - $1):(0) with vectors nohead lw 4 dt solid lc rgb "#d62728"
    unset output
}
