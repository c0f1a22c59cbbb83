#!/usr/bin/python3
"""Writes Qt Designer forms (.ui) in the layout Designer itself writes: one
element a line, one blank of indent a level, text inline, and the
declaration with double quotes, so that a form opened and saved in Designer
changes only where it was edited. Usage: format_ui.py FILE.ui..."""
import sys
import xml.etree.ElementTree as ET


def format_form(path):
    tree = ET.parse(path)
    root = tree.getroot()
    # Designer always closes a form with these two, empty when unused.
    for tag in ("resources", "connections"):
        if root.find(tag) is None:
            ET.SubElement(root, tag)
    ET.indent(tree, space=" ")
    body = ET.tostring(root, encoding="unicode", short_empty_elements=True)
    body = body.replace(" />", "/>")
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        out.write(body)
        out.write("\n")


if __name__ == "__main__":
    for name in sys.argv[1:]:
        format_form(name)
