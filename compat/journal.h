// Recording into the journal that tests read: freed objects, misuse, message boxes, cursor, windows, display; in the
// core that tests link, and nothing in the shipped program's.
#ifndef ZU5_COMPAT_JOURNAL_H
#define ZU5_COMPAT_JOURNAL_H

#include <string>

#include "compat/test_hooks.h"

namespace compat {

#ifdef ZU5_TEST_HOOKS
// An object reached a count of zero (or went with the surface it belongs to).
void JournalFreed(const std::string& label);
// The program misused the platform: a call on a freed object or a destroyed window, an unsupported argument.
void JournalError(const std::string& text);
void JournalMessageBox(const MessageBoxShown& box);
void JournalCursor(int count);
void JournalWindowCreated(const std::string& title);
void JournalWindowDestroyed(const std::string& title);
void JournalDisplayOpened();
void JournalDisplayClosed();
// Empties the journal.
void ResetJournal();

#else
// The shipped program's core keeps no journal.
inline void JournalFreed(const std::string&) { }
inline void JournalError(const std::string&) { }
inline void JournalMessageBox(const MessageBoxShown&) { }
inline void JournalCursor(int) { }
inline void JournalWindowCreated(const std::string&) { }
inline void JournalWindowDestroyed(const std::string&) { }
inline void JournalDisplayOpened() { }
inline void JournalDisplayClosed() { }
inline void ResetJournal() { }
#endif

} // namespace compat

#endif
