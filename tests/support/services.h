#pragma once

// The test entry makes the run's AppServices, as runApp makes the application's, and ends them after
// the last test.
namespace testsupport {

// Ends the run's services as the application's quit does, then starts new ones. Nothing may hold the
// old session store across it.
void restartServices();

} // namespace testsupport
