#include "controls/CopyrightLine.h"

#include <gtest/gtest.h>
