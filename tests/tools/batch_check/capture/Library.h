// What the directives of the capture sources name.
#pragma once

namespace fixture_library {
inline int Compute() {
    return 3;
}
}  // namespace fixture_library

namespace fixture_other {
inline int Compute() {
    return 4;
}
}  // namespace fixture_other
