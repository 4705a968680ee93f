// Names (a ROM path, a key mapping file, a device) and other outside text
// (SDL's error messages) as diagnostics write them: as they are, so a script
// can match them, unless they hold a control character that would split the
// line or act on the terminal.
#pragma once

#include <string>

// The name unchanged, or quoted as bash's printf %q quotes it in a UTF-8
// locale when it holds a control character (C1 controls U+0080-U+009F
// included) or a byte that is no part of a well-formed UTF-8 character:
//   bad<LF>file   ->  'bad'$'\n''file'
//   it's<TAB>     ->  'it'\''s'$'\t'
//   a<U+009B>     ->  'a'$'\302\233'
std::string nameText(const std::string& name);
