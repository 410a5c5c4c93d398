// What scripts/update-po gives xgettext, after the preprocessor: every message
// and text of the program as a call that xgettext knows, the code as the
// context that keys its translations. Never compiled.
#include "base/messages.h"
#include "base/texts.h"

#define BIGINDEX_MESSAGE_TEXT(code, kind, meaning, english) Text(#code, english);
#define BIGINDEX_TEXT(code, english) Text(#code, english);
BIGINDEX_MESSAGES(BIGINDEX_MESSAGE_TEXT)
BIGINDEX_TEXTS(BIGINDEX_TEXT)
