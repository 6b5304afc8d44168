#pragma once

#include <QString>

#include "flyer/qt_text.h"
