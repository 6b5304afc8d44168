#pragma once

#include "flyer/settings.h"

namespace porchlit {

class Client;

// The banker line's name and company, as the user edits them (File > Your
// Name & Company, Client::CmFileOwner).

// Every open flyer shows `owner` at once, and the settings file keeps it;
// when the file cannot be written the user is told, and the line still
// applies until the program ends.
void ApplyOwner(Client& client, const OwnerInfo& owner);

} // namespace porchlit
