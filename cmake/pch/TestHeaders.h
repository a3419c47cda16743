// The product's common headers and GoogleTest, compiled once per build for every
// test program and test-support library (cmake/PalmoraTargetGroups.cmake).
#pragma once

#include "ProductHeaders.h"

#include <gtest/gtest.h>
