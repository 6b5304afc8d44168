#pragma once

namespace porchlit {

class Client;

// The Client's Window menu: its document windows tiled side by side or one
// above another, cascaded, or their icons lined up, by the rules of
// shell/window_layout.h. Maximised windows are restored first; minimised
// ones stay icons. (Close All and the files dropped on the area live in
// client_windows.cpp too, as members of the Client.)
void TileWindows(Client& client, bool sideBySide);
void CascadeWindows(Client& client);
void ArrangeIcons(Client& client);

} // namespace porchlit
