// Names (a ROM path, a key mapping file, a device) and other outside text
// (SDL's error messages) as diagnostics write them: as they are, so a script
// can match them, unless they hold a control character that would split the
// line or act on the terminal.
#pragma once

#include <string>

// The name unchanged, or, when it holds a control character (C1 controls
// U+0080-U+009F included) or a byte that is no part of a well-formed UTF-8
// character, quoted as GNU ls --quoting-style=shell-escape quotes it: runs
// of other characters in single quotes, each such piece apart in $'...'
// (bash 5.2's printf %q writes $'bad\nfile' instead; both paste back):
//   bad<LF>file   ->  'bad'$'\n''file'
//   it's<TAB>     ->  'it'\''s'$'\t'
//   a<U+009B>     ->  'a'$'\302\233'
std::string nameText(const std::string& name);
