# Where people reach the project, set once for the packages, the man page
# and the program's sentence of an unforeseen failure: a distribution's
# build sets its own (README.md, "Build and test from source").
set(BIGINDEX_MAINTAINER "the bigindex authors <bigindex@example.org>"
  CACHE STRING "The packages' maintainer, as Debian writes one: name <address>")
set(BIGINDEX_HOMEPAGE "https://example.org/bigindex" CACHE STRING "The project's web page")
string(REGEX REPLACE "^.*<(.*)>$" "\\1" maintainer_address "${BIGINDEX_MAINTAINER}")
set(BIGINDEX_BUG_ADDRESS ${maintainer_address}
  CACHE STRING "Where bugs are reported (the maintainer's address unless set)")
