# Population files over the landscape of the objective, with its contours and the known minima.
# gnuplot -c population.gp WORK OBJECTIVE TERMINAL OUTPUT G FRAMES
#   WORK       folder with landscape.dat, contours.dat, minima.dat and points/generation_<g>
#   OBJECTIVE  0, 1 or 2; TERMINAL png (one frame) or gif (an animation)
#   OUTPUT     file name inside WORK; G the number of generations of the run
#   FRAMES     words "K FILE FITNESS" per frame: after generation K (0: the initial
#              population), the population file number and the best fitness
# Every name arrives here as data and is only ever used as a string.
work = ARG1
objective = int(ARG2)
generations = int(ARG5)
frames = ARG6
domain_end = 104.8575

stats work . "/landscape.dat" using 3 nooutput
lowest = STATS_min
highest = STATS_max

set xrange [0:domain_end]
set yrange [0:domain_end]
set size ratio -1
set xlabel "x"
set ylabel "y"
set key outside bottom center horizontal
set palette rgbformulae 33,13,10

# Objective 2 climbs a thousandfold from its valleys to the corners: colours on a log scale of
# the height above the lowest point keep both readable, labelled in fitness.
if (objective == 2) {
    colour(f) = f - lowest + 1
    set logscale cb
    set cbrange [1:colour(highest)]
    set cbtics ("-15" colour(-15), "0" colour(0), "25" colour(25), "100" colour(100), \
                "400" colour(400), "1000" colour(1000))
    set cblabel "fitness (log scale above the minimum)"
} else {
    colour(f) = f
    set cbrange [lowest:highest]
    set cblabel "fitness"
}

# The animation draws every other grid point: its pixels are coarser, and it has many frames.
if (ARG3 eq "png") {
    set terminal pngcairo size 700,720 font ",10"
    point_size = 0.45
    grid_step = 1
} else {
    set terminal gif animate delay 20 loop 0 size 600,620 font ",9"
    point_size = 0.6
    grid_step = 2
}
set output work . "/" . ARG4

# The minimum's outline lies under the points, so it never hides one.
do for [at = 1:words(frames):3] {
    after = int(word(frames, at))
    population = sprintf("%s/points/generation_%s", work, word(frames, at + 1))
    best = word(frames, at + 2)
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
         population using 1:2 with points pointtype 7 pointsize point_size \
             linecolor rgb "black" title "population"
}
unset output
