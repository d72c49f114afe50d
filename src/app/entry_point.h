#pragma once

namespace verdany {

// The whole life of the application: sets the process-wide values, creates the application object and
// the delegate, runs the event loop until the quit has finished and returns the exit status.
int runApplication(int argc, char** argv);

}  // namespace verdany
