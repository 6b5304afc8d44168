#include "analysis/fine.h"

#include <QtGui/QFont>
