# shellcheck shell=bash
# Sourced by the test scripts that count their checks and end with the
# count: check DESCRIPTION COMMAND... runs one expectation, says "ok" or
# "FAILED" with its description, and counts it in passed or failed.
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok      $what"
  else
    failed=$((failed + 1))
    echo "FAILED  $what"
  fi
}
