#include "base/version.h"

namespace bigindex {

std::string_view ProgramVersion() { return BIGINDEX_VERSION; }

}  // namespace bigindex
