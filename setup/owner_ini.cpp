/*
 * Finds the account's name and tests text against the flyers' code page; a failed lookup gives an
 * empty name, and a field without a comma is taken whole.
 */
#include "setup/owner_ini.h"

#include "flyer/ansi.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace porchlit {

bool FitsCodePage(const std::string& text) {
    return Utf8ToAnsi(text).Ok;
}

std::string AccountFullName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
        return {};
    std::string gecos = found->pw_gecos;
    return gecos.substr(0, gecos.find(','));
}

} // namespace porchlit
