// Diagnostics write numbers in lowercase hexadecimal with no "0x" and no
// padding (0x00B5 reads "b5"). Every message goes through this one helper.
#pragma once

#include <string>

std::string hexText(unsigned value);
