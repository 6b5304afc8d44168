#include <csv.h>
#include <string>

#include "flyer/ansi.h"
#include "sheet/columns.h"
#include "cli/run_flyers.h"
