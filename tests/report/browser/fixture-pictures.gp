# Usage: gnuplot -c fixture-pictures.gp PICTURES STUDY_DIR RUN_DIR
# Draws small pictures of the kinds the study and the plot command make, from inline data, on
# the terminals of every picture (PICTURES, report/pictures.gp), so the browser test has real
# gnuplot PNG, GIF and mouse-enabled SVG files to show.
load ARG1
study = ARG2
run = ARG3

$runs << EOD
600 12.0 20.0 30.0
1200 3.0 8.0 15.0
1800 0.5 2.0 6.0
2400 0.01 0.4 2.0
3000 0.0005 0.05 0.9
EOD
$successes << EOD
900 0.25
1500 0.5
2100 0.75
2700 0.75
EOD
$final << EOD
1 0.002
1 0.0008
1 0.03
2 0.4
2 0.09
2 0.7
EOD
$grid << EOD
0.2 0.5 0.9
0.1 0.4 0.8
EOD
$fitness << EOD
1 403.5 1527.8
2 403.5 1038.1
3 395.7 836.9
4 120.2 512.0
EOD
$points << EOD
36.3 64.7
50.1 49.8
70.2 20.5
EOD

eval picture_svg(640, 420)
set output study . "/convergence.svg"
set logscale y
set xlabel "evaluations"
set ylabel "best-so-far minus minimum"
plot $runs using 1:2:4 with filledcurves lc rgb "#bcd4ee" title "range", \
     "" using 1:3 with linespoints lw 2 title "median"
unset logscale y
set output study . "/ecdf.svg"
set xlabel "evaluations to the target"
set ylabel "share of runs"
set yrange [0:1]
plot $successes using 1:2 with steps lw 2 title "N=50"
unset output

eval picture_png(480, 360)
set output study . "/success heat map.png"
set xlabel "children M"
set ylabel "population N"
set autoscale
plot $grid matrix with image title ""
set output study . "/final-best.png"
set style data boxplot
set xlabel "setting"
set ylabel "final best"
set xrange [0:3]
set xtics ("N=50" 1, "N=100" 2)
plot $final using (1):2:(0.5):1 notitle
set xtics autofreq
unset output
set style data points

set output run . "/fitness.png"
set xlabel "generation"
set ylabel "fitness"
plot $fitness using 1:2 with linespoints title "best", "" using 1:3 with linespoints title "mean"
set output run . "/population 3.png"
set xrange [0:105]
set yrange [0:105]
set xlabel "x"
set ylabel "y"
plot $points using 1:2 with points pt 7 title "after generation 3"
unset output

eval picture_gif(320, 240, 50)
set output run . "/evolution.gif"
do for [k = 1:3] {
    plot $points every ::0::(k - 1) using 1:2 with points pt 7 title sprintf("generation %d", k)
}
unset output
