#include "dialogs/reaches_up.h"
#include "setup/drive_table.h"
