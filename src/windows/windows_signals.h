// The console's control events on Windows (Ctrl-C, Ctrl-Break, the console
// window closed, logoff, shutdown): the end signals of this host. The
// handler runs on a thread of its own that the system starts; it records the
// event (as the signal number the run ends with: 128 + 2 for Ctrl-C, 128 + 21
// for Ctrl-Break, 128 + 1 for a closed console) and sets an event that every
// wait of the platform watches, so the run notices at once and ends as on
// the other hosts. What the console looked like before the run is kept here
// for an emergency exit: a second event puts it back from the handler
// thread and ends the process at once.
#pragma once

#include <windows.h>

#include <string_view>

namespace osplotm::platform {

// Set when an end event came (manual reset): waits watch it.
HANDLE end_event();

// While an input handle is given (INVALID_HANDLE_VALUE: none), Ctrl-C is a
// key: the handler puts a Ctrl-C key-down into that input instead of
// ending the run. (With its processed input off a console gives Ctrl-C as
// a key itself; Wine's on a terminal still raises the event.)
void deliver_interrupt_as_key(HANDLE input);

// What an emergency exit puts back on the console's input: its mode as found;
// INVALID_HANDLE_VALUE forgets it.
void keep_console_input(HANDLE input, DWORD found_mode);

// What an emergency exit puts back on the console's screen: the mode, the cursor
// and the colours as found; `sequences` when the screen takes VT sequences
// (the reset sequence is written then). INVALID_HANDLE_VALUE forgets it.
void keep_console_output(HANDLE output, DWORD found_mode, const CONSOLE_CURSOR_INFO& found_cursor,
                         WORD found_attributes, bool sequences);

}  // namespace osplotm::platform
