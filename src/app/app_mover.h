#pragma once

namespace verdany {

// The offer to move the application where it can update itself and open at login. On Linux the
// system's package manager installs programs and there is no Applications folder to move into, so the
// launch always goes on in this process.
struct AppMover {
    // Whether this process is quitting in favour of a moved copy: never on Linux.
    static bool moveIfNeeded() { return false; }
};

}  // namespace verdany
