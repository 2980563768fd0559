#pragma once

// Major versions of ID3v2 as the parser and the tag views count them: the
// version byte of the tag header less 2.
enum Id3v2Version { Id3v2r2 = 0, Id3v2r3 = 1, Id3v2r4 = 2 };
