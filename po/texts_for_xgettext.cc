// What scripts/update-po gives xgettext, after the preprocessor (keeping
// comments): every message and text that people read as a call that xgettext
// knows, the code as the context that keys its translations, and the
// comments above its entry in messages.cc or texts.cc as the translators'
// notes. Each carries python-brace-format, so that msgfmt --check refuses a
// {placeholder} that is not the English one's. --check's notes and their
// phrases are lines for scripts too, and are never translated. Never
// compiled.
#include "base/messages.cc"
#include "base/texts.cc"

// The comments of the sources so far are not the first entry's.
;
#define BIGINDEX_TEXT_kError(code, english) /* xgettext:python-brace-format */ Text(code, english);
#define BIGINDEX_TEXT_kWarning(code, english) /* xgettext:python-brace-format */ \
  Text(code, english);
#define BIGINDEX_TEXT_kNote(code, english)
#define BIGINDEX_TEXT_kPhrase(code, english)
#define BIGINDEX_MESSAGE_TEXT(code, kind, meaning, english) BIGINDEX_TEXT_##kind(#code, english)
#define BIGINDEX_TEXT(code, english) /* xgettext:python-brace-format */ Text(#code, english);
BIGINDEX_MESSAGES(BIGINDEX_MESSAGE_TEXT)
BIGINDEX_TEXTS(BIGINDEX_TEXT)
