# Run by `cmake --install`: writes the desktop entry for the program at `program` from `template` into
# `entry`. The Exec value quotes the path as one argument, so a prefix with spaces or quotes still runs it.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
set(quoted "\"${quoted}\"")
# A desktop-entry string unescapes backslashes before the Exec quoting is read; a percent sign is a field code.
string(REPLACE "\\" "\\\\" keyquill_exec "${quoted}")
string(REPLACE "%" "%%" keyquill_exec "${keyquill_exec}")
configure_file("${template}" "${entry}" @ONLY)
