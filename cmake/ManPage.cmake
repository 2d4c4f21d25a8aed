# Writes the game's man page from its own --help text, so the two never disagree.
# Run as: cmake -DGUNWHEEL=path/to/gunwheel -DOUT=gunwheel.6 -DVERSION=x.y.z -P ManPage.cmake
execute_process(COMMAND ${GUNWHEEL} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc
  ENCODING UTF-8)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GUNWHEEL} --help exited with ${rc}")
endif()
# troff treats a leading dot or quote as a request and a backslash as an escape.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
file(WRITE ${OUT}
".TH GUNWHEEL 6 \"\" \"gunwheel ${VERSION}\" \"Games\"
.SH NAME
gunwheel \\- arcade vehicle combat in an arena
.SH SYNOPSIS
.B gunwheel
[\\fIOPTIONS\\fR]
.SH DESCRIPTION
Drive an armed car around an arena, fight the enemies on foot that spawn around you, pick up the
crates that fall from the sky, and beat your best score. Without a display the game runs headless
on a virtual clock.
.SH USAGE
.nf
${help}
.fi
")
