#!/usr/bin/env python3
"""Writes GRAPHS.BBS, the sample multi-screen graph display file: four
screens of bar graphs in Wildcat @-codes, code page 437, CR LF line ends.

Run it from anywhere; it writes next to itself.
"""
from pathlib import Path

FULL, DARK, MEDIUM = "\u2588", "\u2593", "\u2592"
H_LINE, V_LINE, CORNER = "\u2500", "\u2502", "\u2514"


def screen(title, unit, rows, bar, colour):
    """One screen: clear, a title, one bar per row, a scale, a pause."""
    widest = max(value for _, value in rows)
    lines = ["@CLS@", f"@0F@  {title}", f"@08@  {H_LINE * 60}", ""]
    for label, value in rows:
        length = round(value * 40 / widest)
        lines.append(f"@07@  {label:<14}@09@{V_LINE}@{colour}@{bar * length} @0F@{value} {unit}")
    lines.append(f"@09@  {'':<14}{CORNER}{H_LINE * 48}")
    lines.append("")
    lines.append("@0E@  Ostraplot sample board statistics")
    lines.append("@PAUSE@")
    return lines


SCREENS = [
    screen("Callers per day", "calls", [
        ("Monday", 42), ("Tuesday", 37), ("Wednesday", 51), ("Thursday", 29),
        ("Friday", 64), ("Saturday", 78), ("Sunday", 55)], FULL, "0A"),
    screen("Uploads per week", "files", [
        ("Week 1", 12), ("Week 2", 19), ("Week 3", 7), ("Week 4", 23)], DARK, "0B"),
    screen("Downloads by file area", "files", [
        ("Utilities", 140), ("Games", 212), ("Graphics", 96), ("Door games", 175),
        ("Text files", 58)], MEDIUM, "0C"),
    screen("Messages per conference", "msgs", [
        ("Main board", 310), ("Sysop chat", 45), ("Programming", 128)], FULL, "0D"),
]


def main():
    text = "\r\n".join(line for lines in SCREENS for line in lines) + "\r\n"
    out = Path(__file__).with_name("GRAPHS.BBS")
    out.write_bytes(text.encode("cp437"))


if __name__ == "__main__":
    main()
