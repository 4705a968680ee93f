#!/usr/bin/env python3
"""Makes the port's zip from its folder, as the catalogue's release tool does.

    port_zip.py FOLDER ZIP RELEASE_DATE

FOLDER is the port as a pull request adds it to the catalogue
(build/port/velmora/, which scripts/bundle.sh makes), ZIP the zip to write
(build/port/velmora.zip), RELEASE_DATE the release's time in seconds since
the epoch (the changelog's). The zip holds the launch script at the top and
the port's directory velmora/ with every file of the folder's, and in that
directory the README as velmora.md, port.json, gameinfo.xml and the
screenshot, as the tool writes them; each file with its own mode and the
release's date, not the build's, so that two builds make the same zip.
port_rules.py then holds the zip to the catalogue's rules.
"""
import os
import sys
import time
import zipfile

DIRECTORY = "velmora"


def entries(folder):
    """Each entry's name in the zip, and the file of the folder it holds."""
    held = {"Velmora.sh": "Velmora.sh"}
    for base, _, names in os.walk(os.path.join(folder, DIRECTORY)):
        for name in names:
            path = os.path.relpath(os.path.join(base, name), folder)
            held[path] = path
    for name, written_as in (("README.md", "velmora.md"), ("port.json", "port.json"),
                             ("gameinfo.xml", "gameinfo.xml"), ("screenshot.png", "screenshot.png")):
        held[f"{DIRECTORY}/{written_as}"] = name
    return held


def main():
    folder, archive, release_date = sys.argv[1:]
    stamp = time.gmtime(int(release_date))[:6]
    held = entries(folder)
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as zipped:
        for name in sorted(held):
            path = os.path.join(folder, held[name])
            entry = zipfile.ZipInfo.from_file(path, name)
            entry.date_time = stamp
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source:
                zipped.writestr(entry, source.read())


if __name__ == "__main__":
    main()
