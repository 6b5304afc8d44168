#pragma once

#include <iosfwd>

namespace porchlit {

// setup --uninstall: removes what installs wrote, as their list says and as
// an install from before the list is found by what it left (the link's
// program and help file, the launchers, the menu files, the group's
// .directory, the icon, the MIME package and the registration entries),
// taking only what is Porchlit's. PORCHLIT.INI and documents stay. What
// went and what stayed is written to `out`, problems to `err`; the result
// is the exit code, 1 when something could not be removed.
int Uninstall(std::ostream& out, std::ostream& err);

} // namespace porchlit
