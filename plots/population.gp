# Population files over the landscape of the objective, with its contours and the known minima.
# gnuplot -c population.gp PICTURES WORK OBJECTIVE TERMINAL OUTPUT G FRAMES
#   PICTURES   the shared settings (report/pictures.gp)
#   WORK       folder with landscape.dat, contours.dat, minima.dat, best.dat (fitness.gp's)
#              and points/generation_<g>
#   OBJECTIVE  0, 1 or 2; TERMINAL png (one frame) or gif (an animation)
#   OUTPUT     file name inside WORK; G the number of generations of the run
#   FRAMES     words "K FILE" per frame: after generation K (0: the initial population),
#              the population file number; its best fitness is line FILE of best.dat
# Every name arrives here as data and is only ever used as a string.
load ARG1
work = ARG2
objective = int(ARG3)
generations = int(ARG6)
frames = ARG7

# The grid spans the whole domain, so its last x is the domain's end.
stats work . "/landscape.dat" using 1:3 nooutput
domain_end = STATS_max_x
lowest = STATS_min_y
highest = STATS_max_y
# The best fitness of each frame, line FILE of best.dat, read before the axes get their ranges
# (stats leaves out what lies outside them).
bests = ""
do for [at = 2:words(frames):2] {
    file = int(word(frames, at))
    stats work . "/best.dat" every ::file::file using 2 nooutput
    bests = bests . sprintf(" %g", STATS_min)
}

set xrange [0:domain_end]
set yrange [0:domain_end]
set size ratio -1
set xlabel "x"
set ylabel "y"
set key outside bottom center horizontal
set palette rgbformulae 33,13,10

# Objective 2 climbs a thousandfold from its valleys to the corners: its colours follow a log
# scale of the height above the lowest point of the grid, and the ticks name that height.
if (objective == 2) {
    colour(f) = f - lowest + 1
    set logscale cb
    set cbrange [1:colour(highest)]
    set cbtics ("0" 1)
    do for [decade = 0:6] {
        if (10 ** decade + 1 <= colour(highest)) {
            set cbtics add (sprintf("%d", 10 ** decade) 10 ** decade + 1)
        }
    }
    set cblabel sprintf("fitness above %g, the lowest on the grid (log scale)", lowest)
} else {
    colour(f) = f
    set cbrange [lowest:highest]
    set cblabel "fitness"
}

# Points are drawn large enough to see one alone (about five pixels across). The animation
# draws every other grid point: its pixels are coarser, and it has many frames.
if (ARG4 eq "png") {
    eval picture_png(700, 720)
    grid_step = 1
} else {
    picture_font = ",9"
    eval picture_gif(600, 620, 20)
    grid_step = 2
}
set output work . "/" . ARG5

# The minimum's outline lies under the points, so it never hides one.
do for [at = 1:words(frames):2] {
    after = int(word(frames, at))
    population = sprintf("%s/points/generation_%s", work, word(frames, at + 1))
    best = word(bests, (at + 1) / 2)
    if (after == 0) {
        set title sprintf("Initial population (no generation run), best fitness %s", best)
    } else {
        set title sprintf("Population after generation %d of %d, best fitness %s", \
                          after, generations, best)
    }
    plot work . "/landscape.dat" using 1:2:(colour($3)) every grid_step:grid_step \
             with image notitle, \
         work . "/contours.dat" using 1:2 with lines linecolor rgb "#404040" linewidth 0.6 \
             notitle, \
         work . "/minima.dat" using 1:2 with points pointtype 6 pointsize 3.5 linewidth 4 \
             linecolor rgb "black" title "known minimum", \
         work . "/minima.dat" using 1:2 with points pointtype 6 pointsize 3.5 linewidth 1.5 \
             linecolor rgb "white" notitle, \
         population using 1:2 with points pointtype 7 pointsize 0.9 \
             linecolor rgb "black" title "population"
}
unset output
