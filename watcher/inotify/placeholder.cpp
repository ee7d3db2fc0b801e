#include <cstddef>
// The watcher back end is added here.
