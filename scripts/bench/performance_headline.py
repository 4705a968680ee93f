"""Writes the headline tables of docs/PERFORMANCE.md from its measured tables.

The document's tables stand between marker comments: the desktop's
(`<!-- cpu-share x11 begin -->`, `... wayland ...`), copied by hand from
scripts/bench/cpu-share.sh runs, and the emulated handheld's
(`<!-- bench-handheld SECTION begin -->`), which scripts/bench/bench-handheld.sh
rewrites. From them this writes the headline table (`<!-- headline ... -->`)
and the table of the handheld stacks side by side (`<!-- stacks ... -->`),
so that neither can disagree with its sources.

    performance_headline.py           rewrites both tables in place
    performance_headline.py --check   fails, naming the table, where one is stale
"""
import re
import sys

path = "docs/PERFORMANCE.md"

# The handheld's sections as scripts/bench/bench-handheld.sh names them, with
# their stack and display.
handheld_sections = [
    ("vexpress", "classic SDL 1.2, Debian 12 armhf", "fbcon, 16 bpp"),
    ("virt", "classic SDL 1.2, Debian 12 armhf", "fbcon, 32 bpp"),
    ("trixie-armhf-virt", "sdl12-compat 1.2.68, Debian 13 armhf", "kmsdrm"),
    ("trixie-arm64-virt", "sdl12-compat 1.2.68, Debian 13 arm64", "kmsdrm"),
]
# The guest's CPU under -icount shift=0: one instruction per nanosecond.
guest_capacity = 1e9


def block(text, name):
    """The text between <!-- NAME begin --> and <!-- NAME end -->."""
    begin, end = "<!-- %s begin -->" % name, "<!-- %s end -->" % name
    if begin not in text or end not in text:
        sys.exit("performance_headline.py: %s has no %s markers" % (path, name))
    return text[text.index(begin) + len(begin):text.index(end)]


def anchor(text, name):
    """The link to the heading above the NAME block, as GitHub makes it."""
    heading = [line for line in text[:text.index("<!-- %s begin -->" % name)].split("\n")
               if line.startswith("#")][-1].lstrip("#").strip()
    slug = re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-")
    return "[%s](#%s)" % (heading, slug)


def tables(text):
    """Each markdown table of the text as a list of rows of cells, header row dropped."""
    found, rows = [], []
    for line in text.split("\n") + [""]:
        if line.startswith("|"):
            rows.append([cell.strip() for cell in line.strip().strip("|").split("|")])
        elif rows:
            found.append(rows[2:])
            rows = []
    return found


def count(cell):
    return float(cell[:-2]) * 1e6 if cell.endswith(" M") else float(cell)


def share_of_guest(per_10_s):
    per_second = count(per_10_s) / 10
    return "%.2f %% (%.1f M/s)" % (100 * per_second / guest_capacity, per_second / 1e6)


def figure(cell):
    """A count as its table writes it: millions as they are, others in groups of three."""
    return cell if cell.endswith(" M") else "{:,}".format(int(cell)).replace(",", " ")


def handheld(text, section):
    workloads, stack = tables(block(text, "bench-handheld " + section))
    rows = {row[0]: row for row in workloads}
    below = {row[0]: row for row in stack}
    return rows, below


def handheld_row(text, section, stack, display):
    rows, below = handheld(text, section)
    draw = rows["draw"]
    saturated = "saturated" in draw[3]
    # Frames / 10 s: "5050", or "1051 (Velmora 1050)" where each program counts its own.
    frames = re.search(r"Velmora (\d+)", draw[7])
    frames = float(frames.group(1) if frames else draw[7]) / 10
    draw_cell = share_of_guest(draw[1])
    if saturated:
        draw_cell = "saturated: " + draw_cell
    startup = figure(below["start-up to the first frame shown (digit)"][1]) + " instructions"
    cold = [row for key, row in below.items() if key.startswith("the same with mesa's shader cache off")]
    if cold:
        startup += " (%s at the first start)" % figure(cold[0][1])
    return ["handheld (emulated)", stack, display, share_of_guest(rows["compute"][1]), draw_cell,
            "%.0f" % frames, share_of_guest(rows["demo"][1]), "not measured", startup,
            anchor(text, "bench-handheld " + section)]


def desktop_rows(text):
    rows = []
    x11, = tables(block(text, "cpu-share x11"))
    for sdl, depth, compute, draw, busy, _, _, frames, _, rss, startup in x11:
        rows.append(["desktop", sdl, "x11, depth " + depth, compute, draw, frames, "not measured", rss,
                     startup, anchor(text, "cpu-share x11")])
    wayland, = tables(block(text, "cpu-share wayland"))
    # That run was its own, on a busier machine: its x11 row beside it.
    beside = {}
    for sdl, display, compute, draw, *rest in wayland:
        if display != "wayland":
            beside[sdl] = draw
    for sdl, display, compute, draw, busy, _, _, frames, _, rss in wayland:
        if display == "wayland":
            rows.append(["desktop", sdl, "wayland (headless sway)", compute,
                         "%s (x11 at depth 24 in the same run: %s)" % (draw, beside.get(sdl, "-")), frames,
                         "not measured", rss, "not measured", anchor(text, "cpu-share wayland")])
    return rows


def headline(text):
    header = ["where", "SDL 1.2", "display", "CPU: compute", "CPU: draw", "frames/s: draw", "CPU: the demo",
              "peak RSS", "start-up to the first frame (its CPU)", "figures from"]
    rows = desktop_rows(text) + [handheld_row(text, *section) for section in handheld_sections]
    return markdown(header, rows)


def stacks(text):
    """The SDL 1.2 beneath each handheld guest, side by side."""
    header = ["ARM instructions"] + ["%s, %s" % (stack, display) for _, stack, display in handheld_sections]
    # (the row's label in the sections' second table, the column: 1 Velmora, 2 the probe)
    lines = [("one event drain", "one event drain", 2),
             ("showing a frame", "showing a frame of 320x240 (`SDL_Flip`)", 2),
             ("showing it with one 2x2 cell changed", "the same with one 2x2 cell changed (`SDL_UpdateRect`)", 2),
             ("start-up to the first frame", "start-up to the first frame, Velmora", 1),
             ("the same with mesa's shader cache off", "the same at the first start (mesa's shader cache empty)", 1)]
    rows = [[label] for _, label, _ in lines] + [["the demo, per 10 s"]]
    for section, _, _ in handheld_sections:
        workloads, below = handheld(text, section)
        for row, (key, _, column) in zip(rows, lines):
            found = [cells[column] for name, cells in below.items() if name.startswith(key)]
            row.append(figure(found[0]) if found and found[0] not in ("", "-") else "-")
        rows[-1].append(figure(workloads["demo"][1]))
    return markdown(header, rows)


def markdown(header, rows):
    return "\n".join(["| " + " | ".join(header) + " |", "|" + "---|" * len(header)] +
                     ["| " + " | ".join(row) + " |" for row in rows])


def replaced(text, name, table):
    begin, end = "<!-- %s begin -->" % name, "<!-- %s end -->" % name
    return text[:text.index(begin) + len(begin)] + "\n" + table + "\n" + text[text.index(end):]


def main():
    text = open(path).read()
    new = replaced(replaced(text, "headline", headline(text)), "stacks", stacks(text))
    if "--check" in sys.argv[1:]:
        stale = [name for name in ("headline", "stacks") if block(text, name) != block(new, name)]
        if stale:
            sys.exit("%s: the %s %s not what %s sources give; run python3 scripts/bench/performance_headline.py"
                     % (path, " and the ".join(stale), "tables are" if len(stale) > 1 else "table is",
                        "their" if len(stale) > 1 else "its"))
        return
    if new != text:
        open(path, "w").write(new)


main()
