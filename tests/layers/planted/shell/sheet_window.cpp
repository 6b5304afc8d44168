#include "shell/frame.h"
#include "sheet/columns.h"
