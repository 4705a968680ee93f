#!/usr/bin/env python3
"""Holds every ELF file of a bundle to the floor of the images it is for.

    bundle_floor.py [--glibc 2.30] DIRECTORY...

An image that is not Debian gives a bundle its C library and little else,
and its C library may be as old as glibc 2.30. No system here has one that
old, so the floor is read from the files themselves (readelf's dynamic
section and version needs):

  - no symbol version of glibc's newer than the floor (GLIBC_2.31 and up);
  - no needed library but glibc's own and those the bundle holds (libstdc++,
    libgcc_s, libtinfo, SDL 2 itself all fail): the bundle's libraries are
    known by their file names and sonames;

Prints one line for each ELF file: its path in the bundle, the highest glibc
version it needs and its needed libraries. Exits 1 on the first bundle that
breaks the floor, after naming every fault.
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
GLIBC_VERSION = re.compile(r"^GLIBC_(\d+(?:\.\d+)*)$")


def version_tuple(text):
    return tuple(int(part) for part in text.split("."))


def is_elf(path):
    with open(path, "rb") as stream:
        return stream.read(4) == b"\x7fELF"


def readelf(option, path):
    return subprocess.run(["readelf", "--wide", option, path], check=True,
                          capture_output=True, text=True).stdout


def needed_libraries(path):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", readelf("--dynamic", path))


def soname(path):
    found = re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]", readelf("--dynamic", path))
    return found.group(1) if found else None


def version_needs(path):
    """{library: [version, ...]} from the .gnu.version_r section."""
    needs, library = {}, None
    for line in readelf("--version-info", path).splitlines():
        file_line = re.search(r"File: (\S+)\s+Cnt:", line)
        if file_line:
            library = file_line.group(1)
            needs.setdefault(library, [])
            continue
        name = re.search(r"Name: (\S+)\s+Flags:", line)
        if name and library:
            needs[library].append(name.group(1))
    return needs


def check_bundle(directory, floor):
    elf_files = []
    for base, _, names in os.walk(directory):
        for name in sorted(names):
            path = os.path.join(base, name)
            if os.path.isfile(path) and not os.path.islink(path) and is_elf(path):
                elf_files.append(path)
    if not elf_files:
        return [f"{directory}: no ELF file"]
    # Libraries the bundle holds, by file name (what the loader looks for
    # through LD_LIBRARY_PATH) and by soname.
    own = {os.path.basename(path) for path in elf_files}
    own |= {os.path.basename(path) for base, _, names in os.walk(directory)
            for path in (os.path.join(base, name) for name in names) if os.path.islink(path)}
    own |= {name for name in map(soname, elf_files) if name}
    faults = []
    for path in sorted(elf_files):
        shown = os.path.relpath(path, directory)
        needed = needed_libraries(path)
        highest = None
        for library in needed:
            if not GLIBC_LIBRARIES.match(library) and library not in own:
                faults.append(f"{shown}: needs {library}, which is neither glibc's nor in the bundle")
        for library, versions in version_needs(path).items():
            for version in versions:
                glibc = GLIBC_VERSION.match(version)
                # Other libraries' versions come with libraries faulted above.
                if not glibc or not GLIBC_LIBRARIES.match(library):
                    continue
                number = version_tuple(glibc.group(1))
                if highest is None or number > highest:
                    highest = number
                if number > floor:
                    faults.append(f"{shown}: needs {version} of {library}, above GLIBC_{'.'.join(map(str, floor))}")
        shown_highest = "GLIBC_" + ".".join(map(str, highest)) if highest else "no glibc version"
        print(f"{os.path.basename(os.path.normpath(directory))}/{shown}: highest {shown_highest};"
              f" needs {' '.join(needed) or 'nothing'}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--glibc", default="2.30", help="the newest glibc version the images may lack (2.30)")
    parser.add_argument("directories", nargs="+", metavar="DIRECTORY")
    arguments = parser.parse_args()
    floor = version_tuple(arguments.glibc)
    failed = False
    for directory in arguments.directories:
        for fault in check_bundle(directory, floor):
            print(f"bundle_floor.py: {fault}", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
