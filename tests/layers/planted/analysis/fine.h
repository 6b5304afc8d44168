#pragma once

#include <vector>

#include "flyer/qt_text.h"
#include "fine_too.h"
