// Diagnostics write file names (a ROM path, a key mapping file, a device) as
// they are, so a script can match them, unless the name holds a control
// character. A newline there would split the message, and a carriage return,
// an escape or a C1 control (CSI, U+009B, acts as ESC [ on terminals that
// honour C1) would rewrite the terminal line it is read on; such a name is
// written quoted as a shell would quote it, so the message stays one line and
// the name can be pasted back into a shell:
//   bad<LF>file   ->  'bad'$'\n''file'
//   it's<TAB>     ->  'it'\''s'$'\t'
//   a<U+009B>     ->  'a'$'\302\233'
// Bytes from 0x80 up that form well-formed UTF-8 characters other than the
// C1 controls (U+0080-U+009F) stay as they are. A byte that is no part of a
// well-formed character (a lone 0x9B, Latin-1 text, an overlong form) is
// quoted: a terminal reading 8-bit controls would act on 0x80-0x9F. This is
// what bash's printf %q does in a UTF-8 locale; in the C locale it quotes
// every byte from 0x80 up, which would make every accented name unreadable.
// Other text, such as SDL's error messages, is written the same way.
#pragma once

#include <string>

std::string nameText(const std::string& name);
