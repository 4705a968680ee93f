#!/usr/bin/env bash
# Lints every committed shell file with shellcheck, at its default severity
# (style and up): any finding fails. A shell file is one whose first line is
# a shebang of sh, bash or dash, or, for a file only ever sourced, a
# `# shellcheck shell=` directive; git's list of the committed files is
# read, so a new script is linted without being named here (outside a git
# checkout, every file but the builds'). How sourced files are found is
# .shellcheckrc's; an exclusion is written beside its line, with its reason.
source "$(dirname "$0")/../lib.sh"
committed_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z
  else
    find . -path ./.git -prune -o -path './build*' -prune -o -path './obj-*' -prune -o -type f -printf '%P\0'
  fi
}
shell_files=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  IFS= read -r first_line < "$file" || true
  [[ $first_line =~ ^#!.*[/\ ](sh|bash|dash)(\ |$) || $first_line =~ ^#\ shellcheck\ shell= ]] && shell_files+=("$file")
done < <(committed_files)
shellcheck --version | sed -n 's/^version: /shellcheck /p'
# The files shared out among the jobs: one shellcheck takes a core for about
# a third of a second a file.
per_job=$(((${#shell_files[@]} + velmora_jobs - 1) / velmora_jobs))
printf '%s\0' "${shell_files[@]}" | xargs -0 -n "$per_job" -P "$velmora_jobs" shellcheck
echo "shellcheck: ${#shell_files[@]} shell files, no findings"
