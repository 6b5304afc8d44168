#include "render/flyer_page.h"
#include "sheet/columns.h"
#include "dialogs/font_chooser.h"
