#pragma once

// The ids of bigindex.exe's resources, read by the resource script too, so
// nothing but #define may stand here.
#define BIGINDEX_ICON_ID 1
#define BIGINDEX_BACKGROUND_ID 2
