#!/usr/bin/env python3
"""Checks the printed page's Qt Linguist catalogues before they are compiled.

Usage: check_catalogues.py CONTEXT STAMP SOURCE... -- CATALOGUE.ts...
Every text the sources mark QT_TRANSLATE_NOOP("CONTEXT", "...") must stand in every catalogue with a
finished, non-empty translation holding the same %1, %2... as its source; a catalogue may hold no text
the sources no longer mark. On success STAMP is written; otherwise each fault is reported and the
build stops.
"""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path


def marked(context, sources):
    noop = re.compile(r'QT_TRANSLATE_NOOP\(\s*"' + re.escape(context) + r'"\s*,\s*"((?:[^"\\]|\\.)*)"\s*\)')
    texts = set()
    for source in sources:
        for m in noop.finditer(Path(source).read_text(encoding="utf-8")):
            texts.add(m.group(1).encode("utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8"))
    return texts


def placeholders(text):
    return sorted(set(re.findall(r"%\d", text)))


def faults(context, texts, catalogue):
    found = []
    entries = {}
    for ctx in ET.parse(catalogue).getroot().iter("context"):
        if ctx.findtext("name") != context:
            continue
        for message in ctx.iter("message"):
            entries[message.findtext("source")] = message.find("translation")
    for text in sorted(texts):
        if text not in entries:
            found.append(f'"{text}" is missing')
            continue
        translation = entries[text]
        kind = translation.get("type") if translation is not None else "missing"
        value = (translation.text or "") if translation is not None else ""
        if kind or not value.strip():
            found.append(f'"{text}" is not translated ({kind or "empty"})')
        elif placeholders(value) != placeholders(text):
            found.append(f'"{text}" → "{value}" does not hold {" ".join(placeholders(text)) or "no placeholder"}')
    for text in sorted(set(entries) - texts):
        found.append(f'"{text}" is no longer marked in the sources')
    return found


def main():
    args = sys.argv[1:]
    if "--" not in args or len(args) < 4:
        sys.exit(__doc__)
    split = args.index("--")
    context, stamp, sources, catalogues = args[0], Path(args[1]), args[2:split], args[split + 1:]
    texts = marked(context, sources)
    if not texts:
        sys.exit(f"no text marked QT_TRANSLATE_NOOP(\"{context}\", ...) in {' '.join(sources)}")
    failed = False
    for catalogue in catalogues:
        for fault in faults(context, texts, catalogue):
            print(f"{catalogue}: {fault}", file=sys.stderr)
            failed = True
    if failed:
        sys.exit(f"the {context} catalogues are not complete: every marked text needs a finished translation")
    stamp.write_text(f"{len(texts)} texts in {len(catalogues)} catalogues\n")


if __name__ == "__main__":
    main()
