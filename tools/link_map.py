# Reading a GNU ld link map (-Wl,-Map) for tools/stub-size.sh.
import re


def placed_sections(map_path):
    """(output section, input section, size, file) for every input section of nonzero size
    that the map places in the image; a long input section name stands alone on its line."""
    lines = open(map_path, encoding="utf-8", errors="replace").read().split("\n")
    start = next(n for n, l in enumerate(lines) if l.startswith("Linker script and memory map"))
    rows, out_sec, pending = [], None, None
    for l in lines[start:]:
        m = re.match(r"^(\.\S+)", l)
        if m:
            out_sec, pending = m.group(1), None
            continue
        m = re.match(r"^ (\S+)\s*$", l)
        if m and not l.startswith(" *"):
            pending = m.group(1)
            continue
        m = re.match(r"^ (\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+) (\S.*)$", l)
        name = (m.group(1) or pending) if m else None
        pending = None
        if name and not name.startswith("*") and name != "COMMON" and int(m.group(2), 16):
            rows.append((out_sec, name, int(m.group(2), 16), m.group(3)))
    return rows
