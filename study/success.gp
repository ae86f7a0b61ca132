# The success rate over the N x M grid of one objective, program and G (or budget), as a heat
# map. Named values: the picture's name, objective, program, length ("G = 40" or "a budget of
# E"), the populations N and the children M (blank-separated), and the target; reads NAME.dat
# (N index, M index, rate) and draws beside it.
load "style.gp"
name = named_value("name")
n_values = named_value("populations")
m_values = named_value("children")
set title sprintf("success rate: objective %s, %s, %s, target %s", named_value("objective"), \
                  named_value("program"), named_value("length"), named_value("target"))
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
    set output name . "." . kind
    # One filled rectangle per cell: an image would be smoothed between cells when scaled.
    plot name . ".dat" using 1:2:(0.5):(0.5):3 with boxxyerror fs solid 1 noborder lc palette, \
         "" using 1:2:(sprintf("%.0f%%", $3 * 100)) with labels tc rgb "#000000"
    unset output
}
