"""The Debian archive this machine's apt takes its own release from, read
from its package sources: one-line sources.list files ("deb [options] URI
SUITE COMPONENT...") and deb822 .sources files (stanzas of "Key: value"
lines) alike. Other releases' roots are made from the same archive.

    apt_sources.py mirror OWN FILE...
        the first URI of the first source of the machine's own release OWN
        (bookworm): what mmdebstrap takes as a mirror. Fails where none is.
    apt_sources.py renamed OWN SUITE FILE...
        every source whose suites are OWN's (bookworm, bookworm-updates,
        bookworm-security), naming the same releases of SUITE instead, as
        one .sources file; other sources are left out.

Only enabled "deb" sources count; missing files are passed over."""
import os
import re
import sys


class Source:
    def __init__(self, uris, suites, components, signed_by):
        self.uris = uris              # as written: one URI or several
        self.suites = suites          # a list
        self.components = components  # as written
        self.signed_by = signed_by    # as written, or None


def deb822_sources(text):
    for block in re.split(r"\n\s*\n", text):
        fields, key = {}, None
        for line in block.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0].isspace() and key:
                fields[key] += "\n" + line
                continue
            key, _, value = line.partition(":")
            key = key.strip().lower()
            fields[key] = value.strip()
        if "deb" not in fields.get("types", "").split():
            continue
        if fields.get("enabled", "yes").lower() in ("no", "false"):
            continue
        if "uris" not in fields:
            continue
        yield Source(fields["uris"], fields.get("suites", "").split(), fields.get("components", "main"),
                     fields.get("signed-by"))


def one_line_sources(text):
    for line in text.splitlines():
        m = re.match(r"\s*deb\s+(\[([^]]*)\]\s+)?(\S+)\s+(\S+)\s+(.*)", line)
        if not m:
            continue
        signed = re.search(r"signed-by=(\S+)", m.group(2) or "")
        yield Source(m.group(3), [m.group(4)], m.group(5).split("#")[0].strip(), signed and signed.group(1))


def sources(files):
    for path in files:
        if not os.path.isfile(path):
            continue
        text = open(path).read()
        yield from (deb822_sources if path.endswith(".sources") else one_line_sources)(text)


def mirror(own, files):
    for source in sources(files):
        if own in source.suites:
            print(source.uris.split()[0])
            return 0
    return 1


def renamed(own, suite, files):
    for source in sources(files):
        suites = [suite + s[len(own):] for s in source.suites if s == own or s.startswith(own + "-")]
        if not suites:
            continue
        print("Types: deb\nURIs: %s\nSuites: %s\nComponents: %s" % (source.uris, " ".join(suites), source.components))
        if source.signed_by:
            print("Signed-By: %s" % source.signed_by)
        print()
    return 0


def main(arguments):
    if len(arguments) >= 2 and arguments[0] == "mirror" and arguments[1]:
        return mirror(arguments[1], arguments[2:])
    if len(arguments) >= 3 and arguments[0] == "renamed":
        # Without a release of its own, the machine has nothing to rename.
        return renamed(arguments[1], arguments[2], arguments[3:]) if arguments[1] else 0
    print("usage: apt_sources.py mirror OWN FILE... | renamed OWN SUITE FILE...", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
