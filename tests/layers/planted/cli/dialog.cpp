#include "render/flyer_page.h"
#include "dialogs/font_chooser.h"
