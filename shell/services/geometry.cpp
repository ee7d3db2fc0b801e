/*
 * Scales logical coordinates to physical pixels, rounding half away from zero with llround: 100.5
 * at scale 1.5 is 150.75, which gives 151.
 */
#include "services/geometry.hpp"

#include <cmath>

namespace deskview::services {
namespace {

long long physical(double logical, double scale) {
  return std::llround(logical * scale);
}

}  // namespace

Json physical_size(const LogicalRect& r, double scale) {
  return {{"width", physical(r.width, scale)}, {"height", physical(r.height, scale)}};
}

Json physical_position(const LogicalRect& r, double scale) {
  return {{"x", physical(r.x, scale)}, {"y", physical(r.y, scale)}};
}

}  // namespace deskview::services
