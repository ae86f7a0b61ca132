# Writes gaminimize-plot from its template with the paths given in PLOT_* as quoted shell
# words, so that any path reaches the script as data. Used when configuring and installing.
foreach(name PLOT_LANDSCAPE_DIR PLOT_FILES PLOT_PAGE_WRITER PLOT_SCRIPTS_DIR PLOT_PICTURES_GP)
  string(REPLACE "'" "'\\''" quoted "${${name}}")
  set(${name}_WORD "'${quoted}'")
endforeach()
configure_file(${PLOT_COMMAND_TEMPLATE} ${PLOT_COMMAND_OUTPUT} @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
  WORLD_EXECUTE)
