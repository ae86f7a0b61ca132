# The success rate over the N x M grid of one objective, program and G (or budget), as a heat
# map. Arguments: output folder, the picture's name, objective, program, "G = 40" or "a budget
# of E", the N values and the M values (blank-separated), the target; reads NAME.dat (N index,
# M index, rate) here.
load "style.gp"
folder = ARG1
name = ARG2
n_values = ARG6
m_values = ARG7
set title sprintf("success rate: objective %s, %s, %s, target %s", ARG3, ARG4, ARG5, ARG8)
set xlabel "population N"
set ylabel "children M"
set xtics () scale 0
set ytics () scale 0
do for [i = 1:words(n_values)] { set xtics add (word(n_values, i) i - 1) }
do for [j = 1:words(m_values)] { set ytics add (word(m_values, j) j - 1) }
set xrange [-0.5:words(n_values) - 0.5]
set yrange [-0.5:words(m_values) - 0.5]
set cbrange [0:1]
set cblabel "success rate"
set palette defined (0 "#f7fbff", 1 "#4292c6")
unset key
unset grid
do for [kind in "png svg"] {
    eval picture_terminal(kind, 700, 500)
    set output folder . "/" . name . "." . kind
    # One filled rectangle per cell: an image would be smoothed between cells when scaled.
    plot name . ".dat" using 1:2:(0.5):(0.5):3 with boxxyerror fs solid 1 noborder lc palette, \
         "" using 1:2:(sprintf("%.0f%%", $3 * 100)) with labels tc rgb "#000000"
    unset output
}
