// What scripts/update-po gives xgettext, after the preprocessor: every message
// and text that people read as a call that xgettext knows, the code as the
// context that keys its translations. --check's notes and their phrases are
// lines for scripts too, and are never translated. Never compiled.
#include "base/messages.cc"
#include "base/texts.cc"

#define BIGINDEX_TEXT_kError(code, english) Text(code, english);
#define BIGINDEX_TEXT_kWarning(code, english) Text(code, english);
#define BIGINDEX_TEXT_kNote(code, english)
#define BIGINDEX_TEXT_kPhrase(code, english)
#define BIGINDEX_MESSAGE_TEXT(code, kind, meaning, english) BIGINDEX_TEXT_##kind(#code, english)
#define BIGINDEX_TEXT(code, english) Text(#code, english);
BIGINDEX_MESSAGES(BIGINDEX_MESSAGE_TEXT)
BIGINDEX_TEXTS(BIGINDEX_TEXT)
