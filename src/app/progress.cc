#include "app/progress.h"

#include <cmath>

namespace bigindex {

int32_t ProgressStep(float track_width, int archive_count) {
  // nearbyint rounds in the default mode, to nearest with ties to even.
  return static_cast<int32_t>(std::nearbyint(double(track_width) / (archive_count + 1)));
}

}  // namespace bigindex
