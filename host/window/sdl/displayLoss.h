// What the window does when its X server goes away under it: it ends the
// program at once with one line of its own.
#pragma once

// Installs the handler for the whole process, before the window opens; on
// a display that is no X one it is never called.
void endAtOnceWhenDisplayGoes();
