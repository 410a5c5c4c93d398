# bash completion for bigindex: its options, and folders for FOLDER.
_bigindex() {
  local current=${COMP_WORDS[COMP_CWORD]} word
  local -a options=(--no-window --check --list --json --help --version --)
  # After "--" every word is the folder.
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    [ "$word" = -- ] && options=()
  done
  if [ ${#options[@]} -gt 0 ] && [[ $current == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "${options[*]}" -- "$current")
  else
    # Folders, quoted and marked with a slash as readline does for files. A
    # word typed with quotes or backslashes matches nothing here; readline's
    # own folder completion (-o dirnames) then completes it.
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$current")
  fi
}
complete -F _bigindex -o dirnames bigindex
