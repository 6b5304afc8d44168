#pragma once

// #include <QString> is only a comment here
#include <cstdint>
#include <sys/stat.h>
#include "analysis/page_surface.h"
