// Diagnostics write file names (a ROM path, a key mapping file, a device) as
// they are, so a script can match them, unless the name holds a control
// character. A newline there would split the message, and a carriage return
// or an escape would rewrite the terminal line it is read on; such a name is
// written quoted as a shell would quote it, so the message stays one line and
// the name can be pasted back into a shell:
//   bad<LF>file   ->  'bad'$'\n''file'
//   it's<TAB>     ->  'it'\''s'$'\t'
// Bytes from 0x80 up (UTF-8) are no control characters and stay as they are.
#pragma once

#include <string>

std::string nameText(const std::string& name);
