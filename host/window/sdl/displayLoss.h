// What the window does when its X server goes away under it: it ends the
// program at once with one line of its own.
#pragma once

// Installs the handler for the whole process; call once an X window is up.
void endAtOnceWhenDisplayGoes();
