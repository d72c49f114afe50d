#pragma once

namespace verdany {

// The commit the program was built from, as git describes it ("1a2b3c4d5e6f", with "-dirty" for a
// build of changed sources); "?" for a build outside a git checkout. The build writes it anew whenever
// it changes.
const char* buildCommit();

}  // namespace verdany
