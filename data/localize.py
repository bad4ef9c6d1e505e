#!/usr/bin/env python3
"""Writes the desktop entry or the AppStream metainfo from its template, with the texts
translated from the tables in Localization/.

    localize.py desktop|metainfo TEMPLATE LOCALIZATION_DIR OUTPUT [VERSION]

A translatable text is written in Simplified Chinese, the program's source language, and
is its own key into the tables. The English table gives the untranslated value (what a
desktop shows for a language without a translation); Simplified Chinese is written as
zh_CN. A key missing from a table is an error, so the files never go out half translated.
In the desktop template a key starting with "_" is translated; in the metainfo template an
element whose name starts with "_".
"""

import json
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

SOURCE_LOCALE = "zh_CN"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def load_tables(folder):
    tables = {}
    for path in sorted(Path(folder).glob("*.json")):
        tables[path.stem] = json.loads(path.read_text(encoding="utf-8"))
    if "en" not in tables:
        raise SystemExit(f"localize: no en.json in {folder}")
    return tables


def translations(text, tables):
    """(locale or None for the untranslated value, text) pairs for one source text."""
    missing = [lang for lang, table in tables.items() if text not in table]
    if missing:
        raise SystemExit(f"localize: {text!r} is missing from {', '.join(sorted(missing))}")
    out = [(None, tables["en"][text]), (SOURCE_LOCALE, text)]
    out += [(lang, tables[lang][text]) for lang in sorted(tables) if lang != "en"]
    return out


def desktop(template, tables):
    lines = []
    for line in template.splitlines():
        if line.startswith("#"):
            continue
        if line.startswith("_") and "=" in line:
            key, text = line[1:].split("=", 1)
            for locale, value in translations(text, tables):
                lines.append(f"{key}={value}" if locale is None else f"{key}[{locale}]={value}")
        else:
            lines.append(line)
    return "\n".join(lines) + "\n"


def metainfo(template, tables, version):
    root = ET.fromstring(template.replace("@PROJECT_VERSION@", version))

    def walk(parent):
        for index in range(len(parent) - 1, -1, -1):
            child = parent[index]
            if child.tag.startswith("_"):
                tag = child.tag[1:]
                text = " ".join((child.text or "").split())
                parent.remove(child)
                for offset, (locale, value) in enumerate(translations(text, tables)):
                    element = ET.Element(tag)
                    element.text = value
                    if locale is not None:
                        element.set(XML_LANG, locale)
                    parent.insert(index + offset, element)
            else:
                walk(child)

    walk(root)
    ET.indent(root, space="  ")
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(root, encoding="unicode") + "\n"


def main(argv):
    if len(argv) not in (5, 6) or argv[1] not in ("desktop", "metainfo"):
        raise SystemExit(__doc__)
    kind, template, folder, output = argv[1:5]
    tables = load_tables(folder)
    text = Path(template).read_text(encoding="utf-8")
    result = desktop(text, tables) if kind == "desktop" else metainfo(text, tables, argv[5] if len(argv) == 6 else "")
    Path(output).write_text(result, encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv)
