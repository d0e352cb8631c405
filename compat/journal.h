// Recording into the journal that tests read: freed objects, misuse, message boxes, cursor, windows, display.
#ifndef ZU5_COMPAT_JOURNAL_H
#define ZU5_COMPAT_JOURNAL_H

#include <string>

#include "compat/memory_backend.h"

namespace compat {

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

} // namespace compat

#endif
