#include "setup/drive_table.h"
#include "sheet/columns.h"
