// A command line that asks about the program instead of naming a ROM:
// "velmora --help" (or "-h") prints the usage text and "velmora --version"
// the version, both on standard output, and neither starts SDL. Only a
// command line of exactly that one argument asks; any other one runs a ROM as
// always, so a ROM called "--help" is still reached as "./--help".
#pragma once

enum class InformationRequest { none, usage, version };

InformationRequest informationRequest(int argc, char** argv);

// Writes the answer to standard output: the usage text with the address for
// bug reports (there is no home page to name), or the version with its
// copyright, licence and warranty lines. The exit status: 0, or 1 when the answer could not be
// written (a full disk, a closed standard output), said on standard error as
// "velmora: write error: <the system's reason>".
int answerInformationRequest(InformationRequest request);
