#pragma once

class wxWindow;

// Gives a scrolled window scrollbars that stay, instead of the scroll
// indicators GTK lays over its content.
//
// The indicators fade in whenever the pointer moves over the window or its
// content scrolls, and fade out a second later; for every frame of both fades
// GTK has the whole window painted again. Over a table of a thousand files
// in four scripts, one click on a column label cost a second of processor
// time that way.
void UsePermanentScrollbars(wxWindow* window);
