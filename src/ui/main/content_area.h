#pragma once

// The content area lives with the views it holds.
#include "ui/content/content_area.h"
