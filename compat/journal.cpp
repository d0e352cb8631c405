// The journal of what the program did on the platform, kept for tests in the order it happened.
#include "compat/journal.h"

namespace compat {

namespace {

// Gathers all recorded happenings in one record: recorders with a list of their own append there
// and also add a text line through Event, and only those lines keep the order across kinds.
JournalRecord journal;

void Event(const std::string& line)
{
    journal.events.push_back(line);
}

} // namespace

void JournalFreed(const std::string& label)
{
    journal.freed.push_back(label);
    Event("freed " + label);
}

void JournalError(const std::string& text)
{
    journal.errors.push_back(text);
    Event("error " + text);
}

void JournalMessageBox(const MessageBoxShown& box)
{
    journal.messageBoxes.push_back(box);
    Event("message box \"" + box.text + "\" \"" + box.caption + "\"");
}

void JournalCursor(int count)
{
    journal.cursorCounts.push_back(count);
    Event("cursor " + std::to_string(count));
}

void JournalWindowCreated(const std::string& title)
{
    Event("window created " + title);
}

void JournalWindowDestroyed(const std::string& title)
{
    journal.destroyedWindows.push_back(title);
    Event("window destroyed " + title);
}

void JournalDisplayOpened()
{
    // The mode can be fixed text because SetDisplayMode turns down every other one before it opens
    // the display.
    Event("display open 640x480x8");
}

void JournalDisplayClosed()
{
    Event("display closed");
}

void ResetJournal()
{
    journal = JournalRecord();
}

// Hands out the live record, not a copy: later recording shows through the reference, and
// ResetJournal empties it in place.
const JournalRecord& Journal()
{
    return journal;
}

} // namespace compat
