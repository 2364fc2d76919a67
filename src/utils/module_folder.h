#pragma once

#include <QString>

// Where the client's modules (HTTP, print) are looked for: a program inside the build tree it was built
// in uses the build's module folder; any other (the installed client) the module folder relative to its
// own, so an installed tree may move as a whole.
QString moduleFolder();
