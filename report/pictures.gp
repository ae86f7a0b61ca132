# What every gaminimize picture shares: its terminals, literal text and the log scale of
# heights above a known minimum with its floor. A script loads it first, from the path its caller passes (for example as ARG1):
#     load ARG1
# It defines:
#   picture_font              the font of every terminal (default ",10"); set it before eval
#   picture_png(w, h)         the command for a PNG of w x h pixels, for eval:
#                                 eval picture_png(800, 500)
#   picture_svg(w, h)         a standalone SVG of w x h whose values show under the mouse
#   picture_gif(w, h, delay)  an animated GIF, looping, delay in 1/100 s between frames
#   picture_terminal(kind, w, h)  picture_png or picture_svg, by kind "png" or "svg"
#   log_axis(axis, lowest)    the commands, for eval, of a log scale of heights above a known
#                             minimum on axis ("x", "y" or "cb"): tics a decade apart from
#                             lowest (the smallest height drawn, e.g. the fitness resolution)
#                             up, and 0 drawn a decade below lowest, labelled 0:
#                                 eval log_axis("y", 1e-4)
#   log_floor                 where that scale draws 0 (set by log_axis)
#   clip(v)                   v, or log_floor where v lies below it: plot using 1:(clip($2))
# Every terminal is noenhanced: titles, keys and labels show names literally (a "_" or "^"
# in a setting's name stays as it is). A label that needs superscripts asks for them itself,
# e.g. set format y "10^{%L}"; set ytics enhanced.
# Lines and points outside the axes' ranges are clipped at the border (set clip two).

picture_font = ",10"
picture_png(w, h) = sprintf("set terminal pngcairo size %d,%d font '%s' noenhanced", \
                            w, h, picture_font)
picture_svg(w, h) = sprintf("set terminal svg size %d,%d mouse standalone font '%s' noenhanced", \
                            w, h, picture_font)
picture_gif(w, h, delay) = sprintf( \
    "set terminal gif animate delay %d loop 0 size %d,%d font '%s' noenhanced", \
    delay, w, h, picture_font)
picture_terminal(kind, w, h) = kind eq "png" ? picture_png(w, h) : picture_svg(w, h)

log_axis(axis, lowest) = sprintf( \
    "log_floor = %.17g; set logscale %s; set %srange [log_floor / 3:*]; " . \
    "set %stics %.17g, 10; set %stics add ('0' log_floor)", \
    lowest / 10.0, axis, axis, axis, lowest, axis)
clip(v) = v < log_floor ? log_floor : v

set termoption noenhanced
set clip two
