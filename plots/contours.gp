# Contour lines of the landscape, computed once per plot command for every picture.
# gnuplot -c contours.gp PICTURES WORK OBJECTIVE: reads WORK/landscape.dat, writes
# WORK/contours.dat (PICTURES, the shared settings, is loaded for their defaults).
load ARG1
work = ARG2
set contour base
unset surface
# Objective 2's valleys are shallow beside its corners; its levels keep to the valleys.
if (int(ARG3) == 2) {
    set cntrparam levels discrete -15, -10, -5, 0, 25, 50, 100, 200, 400, 800
} else {
    set cntrparam levels 12
}
set table work . "/contours.dat"
splot work . "/landscape.dat" using 1:2:3 with lines notitle
unset table
