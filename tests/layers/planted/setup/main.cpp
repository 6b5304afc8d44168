#include <QWidget>

#include "analysis/page_surface.h"
#include "dialogs/message_box.h"
#include "flyer/ansi.h"
#include "setup/drive_table.h"
#include "sheet/listing_sheet.h"
