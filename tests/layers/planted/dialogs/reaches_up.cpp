#include <QDialog>

#include "render/peer.h"
#include "resources/menus.h"
#include "shell/frame.h"
