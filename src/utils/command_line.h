#pragma once

#include <optional>

// Reads the program's options before the application object exists, so that --help, --version and a
// mistaken option need no display. Qt's own options (-platform, -style, ...) are let through for the
// application object to take. Returns the exit status when this run ends here (help or version
// printed: 0; an unknown option or an argument: 2, with the reason on stderr), or nothing to go on.
// The application's name and version must already be set on QCoreApplication.
std::optional<int> handleCommandLine(int argc, char **argv);
