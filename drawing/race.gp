# The race of one objective and program: its settings against the rounds, in the race's order
# (the survivors on top, then those that left, the later first), each one's bar up to the last
# round it was in, a cross at the round it left in, the survivors' bars in a colour of their
# own and on the right each one's seeds. Named values: the picture's name, its caption and the
# race's rounds; reads race-NAME.dat (row, last round, round it left in or 0, seeds, name) and
# draws beside it, at the size the page shows it.
load "style.gp"
name = named_value("name")
rounds = named_value("rounds") + 0
data = "race-" . name . ".dat"
width = 600
stats data using 1 nooutput
count = STATS_records
row(r) = count - 1 - r
set xrange [0.5:rounds + 0.5]
set xtics 1
set yrange [-0.7:count - 0.3]
set ytics scale 0
set link y2
set y2tics scale 0
set y2label "seeds run"
set grid xtics noytics
set xlabel "round"
set title "the race: " . named_value("caption") . "\nbars: the rounds each setting was in; x: where it left"
# The bars' colours, as gnuplot's rgb variable takes them: the survivors', the others'.
bar_colour(left_in) = left_in == 0 ? 0x1f77b4 : 0xb0b0b0
do for [kind in "png svg"] {
    eval picture_terminal(kind, width, 140 + 28 * count)
    set output "race-" . name . "." . kind
    plot data using (0.5):(row($1)):($2):(0):(bar_colour($3)):ytic(shortened(strcol(5), 24)) \
             with vectors nohead lw 8 lc rgb variable notitle, \
         "" using ($3 == 0 ? NaN : $3):(row($1)) with points pt 2 ps 2 lw 2 \
             lc rgb target_colour notitle, \
         "" using (NaN):(row($1)):y2tic(sprintf("%d", $4)) axes x1y2 notitle
    unset output
}
