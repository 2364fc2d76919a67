#!/usr/bin/env python3
"""The build's check of the printed menu's catalogues: it passes a complete catalogue and stops the
build on a text left unfinished, missing, with a placeholder lost, or no longer marked.

Usage: catalogue_check_test.py <tools/page_texts/check_catalogues.py>
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = sys.argv.pop(1)

SOURCE = '''const char *a = QT_TRANSLATE_NOOP("MenuPage", "IVA incluido");
const QString b = QStringLiteral(QT_TRANSLATE_NOOP("MenuPage", "Página %1 de %2"));
const char *c = QT_TRANSLATE_NOOP("Other", "Not for the page");
'''


def catalogue(*messages):
    body = "".join(f"<message><source>{s}</source><translation{t}</translation></message>" for s, t in messages)
    return f'<?xml version="1.0" encoding="utf-8"?><TS version="2.1" language="ca"><context><name>MenuPage</name>{body}</context></TS>'


COMPLETE = [("IVA incluido", ">IVA inclòs"), ("Página %1 de %2", ">Pàgina %1 de %2")]


class CatalogueCheck(unittest.TestCase):
    def run_check(self, *messages):
        with tempfile.TemporaryDirectory() as d:
            src, ts, stamp = Path(d, "page.cpp"), Path(d, "menu_page_ca.ts"), Path(d, "checked")
            src.write_text(SOURCE, encoding="utf-8")
            ts.write_text(catalogue(*messages), encoding="utf-8")
            run = subprocess.run([sys.executable, CHECK, "MenuPage", str(stamp), str(src), "--", str(ts)],
                                 capture_output=True, text=True)
            return run.returncode, run.stderr, stamp.exists()

    def test_a_complete_catalogue_passes(self):
        code, err, stamped = self.run_check(*COMPLETE)
        self.assertEqual((code, stamped), (0, True), err)

    def test_each_fault_stops_the_build(self):
        cases = {
            "unfinished": ([COMPLETE[0], ("Página %1 de %2", ' type="unfinished">')], '"Página %1 de %2" is not translated'),
            "empty": ([("IVA incluido", ">  "), COMPLETE[1]], '"IVA incluido" is not translated'),
            "missing": ([COMPLETE[0]], '"Página %1 de %2" is missing'),
            "placeholder lost": ([COMPLETE[0], ("Página %1 de %2", ">Pàgina %1")], "does not hold %1 %2"),
            "stale": ([*COMPLETE, ("Precio", ">Preu")], '"Precio" is no longer marked'),
        }
        for name, (messages, fault) in cases.items():
            with self.subTest(name):
                code, err, stamped = self.run_check(*messages)
                self.assertNotEqual(code, 0)
                self.assertFalse(stamped)
                self.assertIn(fault, err)


if __name__ == "__main__":
    unittest.main()
