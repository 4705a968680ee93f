#!/usr/bin/env python3
"""Holds every ELF file of a bundle to the floor of the images it is for.

    bundle_floor.py [--glibc 2.30] [--glibcxx 3.4.26] [--cxxabi 1.3.12] DIRECTORY...

An image that is not Debian gives a bundle its C library, the C++ runtime
(libstdc++, libgcc_s) and little else, and they may be as old as glibc 2.30
and GCC 9's libstdc++ (GLIBCXX_3.4.26, CXXABI_1.3.12). No system here has
ones that old, so the floor is read from the files themselves (readelf's
dynamic section, version needs and program headers):

  - no symbol version newer than the floor: GLIBC_ of glibc's libraries,
    GLIBCXX_ and CXXABI_ of libstdc++;
  - no needed library but glibc's own, libstdc++, libgcc_s and those the
    bundle holds (libtinfo or SDL 2 itself fail), known by their file names
    and sonames;
  - each program (an ELF file with an interpreter) finds the bundle's
    libraries it needs by its DT_RPATH, whose folders are $ORIGIN/...
    inside the bundle, each library there of the program's machine; and
    it has no DT_RUNPATH, which the loader would search after
    LD_LIBRARY_PATH rather than before it, and which turns DT_RPATH off.

Prints one line for each ELF file: its path in the bundle, the highest
versions it needs, its needed libraries and its run path. Exits 1 after
naming every fault of every bundle.
"""
import argparse
import os
import re
import subprocess
import sys

# glibc's own libraries, which every image has: the dynamic loaders of the
# three architectures and the libraries glibc installs beside libc.
GLIBC_LIBRARIES = re.compile(
    r"^(libc\.so\.6|libm\.so\.6|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|libresolv\.so\.2"
    r"|libutil\.so\.1|libanl\.so\.1|libmvec\.so\.1"
    r"|ld-linux-aarch64\.so\.1|ld-linux-armhf\.so\.3|ld-linux-x86-64\.so\.2)$")
# The C++ runtime, which the images have as the system's compiler left it.
CXX_RUNTIME = {"libstdc++.so.6", "libgcc_s.so.1"}
# The versioned names bounded, and the library each belongs to.
BOUNDED = {"GLIBC": GLIBC_LIBRARIES, "GLIBCXX": re.compile(r"^libstdc\+\+\.so\.6$"),
           "CXXABI": re.compile(r"^libstdc\+\+\.so\.6$")}
VERSION = re.compile(r"^(GLIBC|GLIBCXX|CXXABI)_(\d+(?:\.\d+)*)$")


def version_tuple(text):
    return tuple(int(part) for part in text.split("."))


def shown_version(name, number):
    return f"{name}_{'.'.join(map(str, number))}"


def is_elf(path):
    with open(path, "rb") as stream:
        return stream.read(4) == b"\x7fELF"


def readelf(option, path):
    return subprocess.run(["readelf", "--wide", option, path], check=True,
                          capture_output=True, text=True).stdout


class Elf:
    """What the checks read of one file."""

    def __init__(self, path):
        self.path = path
        dynamic = readelf("--dynamic", path)
        self.needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
        found = re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]", dynamic)
        self.soname = found.group(1) if found else None
        found = re.search(r"\(RPATH\)\s+Library rpath: \[([^\]]*)\]", dynamic)
        self.rpath = found.group(1).split(":") if found else []
        self.runpath = re.search(r"\(RUNPATH\)", dynamic) is not None
        self.machine = re.search(r"Machine:\s+(.*)", readelf("--file-header", path)).group(1).strip()
        self.is_program = "Requesting program interpreter" in readelf("--program-headers", path)
        self.version_needs = self._version_needs()

    def _version_needs(self):
        """{library: [version, ...]} from the .gnu.version_r section."""
        needs, library = {}, None
        for line in readelf("--version-info", self.path).splitlines():
            file_line = re.search(r"File: (\S+)\s+Cnt:", line)
            if file_line:
                library = file_line.group(1)
                needs.setdefault(library, [])
                continue
            name = re.search(r"Name: (\S+)\s+Flags:", line)
            if name and library:
                needs[library].append(name.group(1))
        return needs


def elf_files(directory):
    found = []
    for base, _, names in os.walk(directory):
        for name in sorted(names):
            path = os.path.join(base, name)
            if os.path.isfile(path) and not os.path.islink(path) and is_elf(path):
                found.append(path)
    return sorted(found)


def highest_versions(elf):
    """{GLIBC|GLIBCXX|CXXABI: highest version tuple} of what the file needs."""
    highest = {}
    for library, versions in elf.version_needs.items():
        for version in versions:
            match = VERSION.match(version)
            # Versions of libraries other than the one a name belongs to
            # come with libraries that are faulted on their own.
            if not match or not BOUNDED[match.group(1)].match(library):
                continue
            number = version_tuple(match.group(2))
            highest[match.group(1)] = max(number, highest.get(match.group(1), number))
    return highest


def run_path_faults(elf, directory, shown, libraries):
    """Where the program's DT_RPATH fails to lead it to the bundle's own libraries."""
    faults = []
    if elf.runpath:
        faults.append(f"{shown}: has a DT_RUNPATH, searched after LD_LIBRARY_PATH (link with --disable-new-dtags)")
    if not elf.rpath:
        return faults + [f"{shown}: has no DT_RPATH leading to the bundle's libraries"]
    origin = os.path.dirname(elf.path)
    folders = []
    for entry in elf.rpath:
        folder = os.path.normpath(os.path.join(origin, entry[len("$ORIGIN"):].lstrip("/")))
        inside = os.path.relpath(folder, directory)
        if not entry.startswith("$ORIGIN") or inside == ".." or inside.startswith("../"):
            faults.append(f"{shown}: its run path {entry} leads outside the bundle")
        else:
            folders.append(folder)
    for library in elf.needed:
        if library not in libraries:
            continue
        found = next((os.path.join(folder, library) for folder in folders
                      if os.path.isfile(os.path.join(folder, library))), None)
        if found is None:
            faults.append(f"{shown}: its run path {':'.join(elf.rpath)} holds no {library}")
        elif Elf(found).machine != elf.machine:
            faults.append(f"{shown}: its run path leads to {os.path.relpath(found, directory)},"
                          f" which is for {Elf(found).machine}, not {elf.machine}")
    return faults


def check_bundle(directory, floors):
    paths = elf_files(directory)
    if not paths:
        return [f"{directory}: no ELF file"]
    files = [Elf(path) for path in paths]
    # Libraries the bundle holds, by file name (what the loader looks for)
    # and by soname.
    own = {os.path.basename(path) for path in paths}
    own |= {name for base, _, names in os.walk(directory) for name in names
            if os.path.islink(os.path.join(base, name))}
    own |= {elf.soname for elf in files if elf.soname}
    faults = []
    for elf in files:
        shown = os.path.relpath(elf.path, directory)
        for library in elf.needed:
            if not GLIBC_LIBRARIES.match(library) and library not in CXX_RUNTIME and library not in own:
                faults.append(f"{shown}: needs {library}, which is neither glibc's, the C++ runtime's"
                              " nor in the bundle")
        highest = highest_versions(elf)
        for name, number in highest.items():
            if number > floors[name]:
                faults.append(f"{shown}: needs {shown_version(name, number)},"
                              f" above {shown_version(name, floors[name])}")
        if elf.is_program:
            faults += run_path_faults(elf, directory, shown, own)
        versions = ", ".join(shown_version(name, highest[name]) for name in BOUNDED if name in highest)
        print(f"{os.path.basename(os.path.normpath(directory))}/{shown}: highest {versions or 'no version'};"
              f" needs {' '.join(elf.needed) or 'nothing'}"
              + (f"; run path {':'.join(elf.rpath)}" if elf.rpath else ""))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--glibc", default="2.30", help="the newest GLIBC_ version allowed (2.30)")
    parser.add_argument("--glibcxx", default="3.4.26", help="the newest GLIBCXX_ version allowed (3.4.26)")
    parser.add_argument("--cxxabi", default="1.3.12", help="the newest CXXABI_ version allowed (1.3.12)")
    parser.add_argument("directories", nargs="+", metavar="DIRECTORY")
    arguments = parser.parse_args()
    floors = {"GLIBC": version_tuple(arguments.glibc), "GLIBCXX": version_tuple(arguments.glibcxx),
              "CXXABI": version_tuple(arguments.cxxabi)}
    failed = False
    for directory in arguments.directories:
        for fault in check_bundle(directory, floors):
            print(f"bundle_floor.py: {fault}", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
