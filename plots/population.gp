# Population files over a heat map of the objective with its contour lines. Set before
# loading: objective, x_root, data (the folder with generation_<g>), minima (the known minima,
# "x y" per line), work (a folder for the landscape tables), then either snapshot (a generation
# number) or frames (a file listing the generation numbers to animate), and output.
load "objectives.gp"

set samples 150
set isosamples 150
set xrange [0:domain_end]
set yrange [0:domain_end]
set table work . "/landscape.dat"
splot fitness(x, y)
unset table
set contour base
# Objective 2 climbs steeply towards the corners; its colours and contours keep to the valleys.
if (objective == 2) {
    set cntrparam levels discrete -15, -10, -5, 0, 25, 50, 100, 200, 400
    set cbrange [-20:200]
} else {
    set cntrparam levels 12
}
unset surface
set table work . "/contours.dat"
splot fitness(x, y)
unset table
unset contour

set size ratio -1
set xlabel "x"
set ylabel "y"
set cblabel "fitness"
set palette rgbformulae 33,13,10
set key outside bottom center horizontal

population(g) = sprintf("%s/generation_%d", data, g)
plot_generation = 'plot work . "/landscape.dat" using 1:2:3 with image notitle, ' . \
    'work . "/contours.dat" using 1:2 with lines linecolor rgb "#303030" linewidth 0.6 notitle, ' . \
    'population(g) using 1:2 with points pointtype 7 pointsize 0.5 linecolor rgb "black" title "population", ' . \
    'minima using 1:2 with points pointtype 3 pointsize 3 linewidth 3 linecolor rgb "red" title "known minimum"'

if (exists("snapshot")) {
    set terminal pngcairo size 700,720 font ",10"
    set output output
    g = snapshot
    set title sprintf("Generation %d", g)
    @plot_generation
    unset output
} else {
    set terminal gif animate delay 20 loop 0 size 600,620
    set output output
    generations = system("cat " . frames)
    do for [word_index = 1:words(generations)] {
        g = int(word(generations, word_index))
        set title sprintf("Generation %d", g)
        @plot_generation
    }
    unset output
}
