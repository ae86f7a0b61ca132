// Where gaminimize-plot finds its helpers and gnuplot scripts. The paths are fixed when the build
// is configured: absolute ones in the build tree, and ones relative to the command's own folder
// once installed.
#pragma once

#include <map>
#include <string>

struct PlotPaths {
    std::map<std::string, std::string> landscapes;  // each program's landscape helper
    std::string page_writer;
    std::string scripts;          // the folder of the plot's .gp files
    std::string pictures_script;  // report/pictures.gp, what every picture shares
};

PlotPaths plot_paths();
