// What tests/rooms_test.cmake must refuse, each include once.
#include "../report/folder_check.h"
#include "report/folder_check.h"
#include "run.h"
#include "run/./run.h"
#include "kitchen/sink.h"
#include "run/run.h"
#include "display/progress.h"
