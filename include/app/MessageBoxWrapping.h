#pragma once

// GTK's message boxes wrap their lines at spaces only: a word wider than a
// line (a path, a web address) makes the box as wide, both its ends off the
// screen. Once this is installed, every message box of the process, the
// log's included, wraps such a word between two of its characters, never
// inside a character cluster and without a drawn hyphen (a name holds real
// ones). The box shows, and copies, its message as it is.
void InstallMessageBoxWrapping();

// Makes a GTK label (a GtkLabel*) wrap as the message boxes do.
void WrapLabelInsideWords(void* label);
