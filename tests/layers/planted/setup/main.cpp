#include <QWidget>

#include "setup/drive_table.h"
#include "flyer/ansi.h"
