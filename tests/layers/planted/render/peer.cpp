#include <QPainter>

#include "analysis/fine.h"
#include "resources/menus.h"
