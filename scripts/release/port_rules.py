#!/usr/bin/env python3
"""Holds the port's folder and zip to the rules of PortMaster's catalogue.

    port_rules.py FOLDER ZIP

FOLDER is the port as a pull request adds it to the catalogue under
ports/velmora/ (scripts/bundle.sh makes build/port/velmora/), ZIP what the
catalogue's release tool makes of it (build/port/velmora.zip). The rules:

  - at the top of the folder: the launch script, port.json, README.md,
    gameinfo.xml, a 640x480 screenshot (.png or .jpg), an optional cover,
    and the port's directory velmora/, nothing else;
  - port.json names the zip, its two items and the three architectures,
    each with its program in the directory; gameinfo.xml is
    EmulationStation's entry for the launch script, its image in the zip;
  - one flat licences folder, velmora/licenses/, of LICENSE.<component>.txt
    files, Velmora's and sdl12-compat's; no other folder of licences;
  - no port.json inside velmora/ (the release tool writes it there);
  - the README has the catalogue's sections, Notes and Controls, the
    latter a table;
  - the zip holds the launch script at the top and velmora/ with every file
    of the folder's, and beside them the README as velmora.md, port.json,
    gameinfo.xml and the screenshot, each the folder's own; nothing else,
    so a port installed from it has nothing outside ports/Velmora.sh and
    ports/velmora/.

Prints what it checked, and exits 1 after naming every rule broken.
"""
import json
import os
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

SCRIPT = "Velmora.sh"
DIRECTORY = "velmora"
ARCHITECTURES = ["aarch64", "armhf", "x86_64"]
LICENCES = {"LICENSE.velmora.txt", "LICENSE.sdl12-compat.txt"}
IMAGE_NAMES = re.compile(r"^(screenshot|cover)\.(png|jpg)$")


def png_size(path):
    with open(path, "rb") as stream:
        head = stream.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def jpeg_size(path):
    with open(path, "rb") as stream:
        data = stream.read()
    at = 2
    while data[:2] == b"\xff\xd8" and at + 9 < len(data):
        marker, length = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + length
    return None


def top_faults(folder):
    faults = []
    names = sorted(os.listdir(folder))
    allowed = {SCRIPT, "port.json", "README.md", "gameinfo.xml", DIRECTORY}
    for name in names:
        if name not in allowed and not IMAGE_NAMES.match(name):
            faults.append(f"{name} at the top of the folder, which holds the launch script, port.json, README.md,"
                          f" gameinfo.xml, the screenshot, a cover and {DIRECTORY}/ alone")
    for name in sorted(allowed - {DIRECTORY}):
        if not os.path.isfile(os.path.join(folder, name)):
            faults.append(f"no {name} at the top of the folder")
    if not os.path.isdir(os.path.join(folder, DIRECTORY)):
        faults.append(f"no port directory {DIRECTORY}/")
    screenshots = [name for name in names if name.startswith("screenshot.")]
    if len(screenshots) != 1:
        faults.append(f"{len(screenshots)} screenshots, not one (screenshot.png or screenshot.jpg)")
    for name in screenshots:
        path = os.path.join(folder, name)
        size = png_size(path) if name.endswith(".png") else jpeg_size(path)
        if size != (640, 480):
            faults.append(f"{name} is {size}, not 640x480")
    return faults


def port_json_faults(folder):
    try:
        with open(os.path.join(folder, "port.json"), encoding="utf-8") as stream:
            port = json.load(stream)
    except (OSError, ValueError) as error:
        return [f"port.json cannot be read: {error}"]
    faults = []
    attributes = port.get("attr", {})
    expected = {"version": 2, "name": f"{DIRECTORY}.zip", "items": [SCRIPT, DIRECTORY]}
    for key, value in expected.items():
        if port.get(key) != value:
            faults.append(f"port.json's {key} is {port.get(key)!r}, not {value!r}")
    if sorted(attributes.get("arch", [])) != ARCHITECTURES:
        faults.append(f"port.json's arch is {attributes.get('arch')}, not {ARCHITECTURES}")
    for architecture in attributes.get("arch", []):
        if not os.path.isfile(os.path.join(folder, DIRECTORY, f"velmora.{architecture}")):
            faults.append(f"port.json names {architecture}, but {DIRECTORY}/velmora.{architecture} is not there")
    for key in ("title", "desc", "inst", "porter"):
        if not attributes.get(key):
            faults.append(f"port.json has no attr.{key}")
    return faults


def gameinfo_faults(folder, zipped_names):
    try:
        games = ElementTree.parse(os.path.join(folder, "gameinfo.xml")).getroot()
    except (OSError, ElementTree.ParseError) as error:
        return [f"gameinfo.xml cannot be read: {error}"]
    entries = games.findall("game") if games.tag == "gameList" else []
    if len(entries) != 1:
        return [f"gameinfo.xml holds {len(entries)} games in a <{games.tag}>, not one in a <gameList>"]
    game = entries[0]
    faults = []
    if game.findtext("path") != f"./{SCRIPT}":
        faults.append(f"gameinfo.xml's path is {game.findtext('path')!r}, not './{SCRIPT}'")
    for key in ("name", "desc", "genre"):
        if not (game.findtext(key) or "").strip():
            faults.append(f"gameinfo.xml has no {key}")
    for key in ("developer", "publisher"):
        if game.findtext(key) != "The Velmora developers":
            faults.append(f"gameinfo.xml's {key} is {game.findtext(key)!r}, not 'The Velmora developers'")
    image = game.findtext("image") or ""
    if not image.startswith("./") or image[2:] not in zipped_names or not IMAGE_NAMES.match(os.path.basename(image)):
        faults.append(f"gameinfo.xml's image {image!r} is not the screenshot or cover in the zip")
    return faults


def licence_faults(folder):
    faults = []
    licences = os.path.join(folder, DIRECTORY, "licenses")
    for base, directories, names in os.walk(folder):
        for name in directories + names:
            path = os.path.join(base, name)
            if re.match(r"^licen[cs]es?$", name, re.IGNORECASE) and path != licences:
                faults.append(f"{os.path.relpath(path, folder)}: licences outside {DIRECTORY}/licenses/")
    if not os.path.isdir(licences):
        return faults + [f"no {DIRECTORY}/licenses/"]
    held = set(os.listdir(licences))
    for name in sorted(held):
        if not os.path.isfile(os.path.join(licences, name)) or not re.match(r"^LICENSE\.[^/]+\.txt$", name):
            faults.append(f"{DIRECTORY}/licenses/{name} is no LICENSE.<component>.txt file")
    for name in sorted(LICENCES - held):
        faults.append(f"no {DIRECTORY}/licenses/{name}")
    return faults


def readme_faults(folder):
    with open(os.path.join(folder, "README.md"), encoding="utf-8") as stream:
        text = stream.read()
    sections = re.findall(r"^## (.+)$", text, re.MULTILINE)
    faults = [f"README.md has no section '## {name}'" for name in ("Notes", "Controls") if name not in sections]
    controls = re.search(r"^## Controls$(.*?)(?=^## |\Z)", text, re.MULTILINE | re.DOTALL)
    if controls and not re.search(r"^\|.*\|\s*$\n^\|[-:| ]+\|\s*$", controls.group(1), re.MULTILINE):
        faults.append("README.md's Controls section holds no table")
    return faults


def zip_faults(folder, archive):
    faults = []
    with zipfile.ZipFile(archive) as zipped:
        entries = {info.filename: info for info in zipped.infolist()}
        files = {name for name, info in entries.items() if not info.is_dir()}
        expected = {SCRIPT: SCRIPT, f"{DIRECTORY}/{DIRECTORY}.md": "README.md"}
        for name in ("port.json", "gameinfo.xml") + tuple(n for n in os.listdir(folder) if IMAGE_NAMES.match(n)):
            expected[f"{DIRECTORY}/{name}"] = name
        for base, _, names in os.walk(os.path.join(folder, DIRECTORY)):
            for name in names:
                path = os.path.relpath(os.path.join(base, name), folder)
                expected[path] = path
        for name in sorted(entries):
            parts = name.split("/")
            if name.startswith("/") or ".." in parts or (name != SCRIPT and parts[0] != DIRECTORY):
                faults.append(f"the zip holds {name}, outside ports/{SCRIPT} and ports/{DIRECTORY}/")
            elif name not in expected and not entries[name].is_dir():
                faults.append(f"the zip holds {name}, which the folder does not give")
        for name, source in sorted(expected.items()):
            if name not in files:
                faults.append(f"the zip lacks {name} (the folder's {source})")
                continue
            with open(os.path.join(folder, source), "rb") as stream:
                if zipped.read(name) != stream.read():
                    faults.append(f"the zip's {name} is not the folder's {source}")
        port_files = [name for name in files if os.path.basename(name) == "port.json"]
        if len(port_files) != 1:
            faults.append(f"the zip holds {len(port_files)} port.json files: {sorted(port_files)}")
    return faults, sorted(files)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder, archive = sys.argv[1:]
    faults = top_faults(folder) + port_json_faults(folder) + licence_faults(folder) + readme_faults(folder)
    if os.path.exists(os.path.join(folder, DIRECTORY, "port.json")):
        faults.append(f"{DIRECTORY}/port.json in the folder: the release tool writes one there, a second one")
    archive_faults, zipped_names = zip_faults(folder, archive)
    faults += archive_faults + gameinfo_faults(folder, zipped_names)
    for fault in faults:
        print(f"port_rules.py: {fault}", file=sys.stderr)
    if not faults:
        print(f"port_rules.py: {folder} and {os.path.basename(archive)} keep the catalogue's rules"
              f" ({len(zipped_names)} files in the zip)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
