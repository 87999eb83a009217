# Reads platforms.conf, the table of Linux platforms, for the shell scripts
# (sourced, not run): its columns by the names its header row gives them,
# never by their place, so that a column added anywhere changes no reader.
platforms_table=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/platforms.conf

# platform_rows COLUMN...: one line a platform, those columns separated by
# tabs, in the order named (read them with IFS=$'\t' read -r ...).
platform_rows() {
  awk -F' *[|] *' -v OFS='\t' -v wanted="$*" '
    /^#/ || !NF { next }
    { sub(/ +$/, "") }
    !columns {
      for (i = 1; i <= NF; i++) place[$i] = i
      columns = split(wanted, names, " ")
      for (k = 1; k <= columns; k++) if (!(names[k] in place)) { print "platforms.conf has no column " names[k] >"/dev/stderr"; exit 2 }
      next
    }
    { line = $(place[names[1]]); for (k = 2; k <= columns; k++) line = line OFS $(place[names[k]]); print line }
  ' "$platforms_table"
}

# platform_row NAME COLUMN...: those columns of that platform's row, or a
# failure naming the table.
platform_row() {
  platform_rows name "${@:2}" | awk -F'\t' -v name="$1" '$1 == name { sub(/^[^\t]*\t?/, ""); print; found = 1 } END { exit !found }' ||
    { echo "no platform '$1' in $platforms_table" >&2; return 1; }
}
