"""Bibliographies saved by bxdb bib opened by real readers: LibreOffice
(headless) reads both RTF dialects to the text the text writer writes
(whitespace aside), html5lib finds nothing wrong in the HTML but the missing
doctype, and a save cancelled after its 50th entry is an RTF file that
LibreOffice opens with those 50 entries.

    /usr/bin/python3 bib_readers.py BXDB WORK

A reader that is missing fails the test. Prints "real readers agree" when
every check passes; exits 1 with the failures otherwise.
"""

import os
import shutil
import subprocess
import sys

BXDB, WORK = sys.argv[1:3]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def need(program):
    path = shutil.which(program)
    if path is None:
        print(f"missing program: {program}")
        sys.exit(1)
    return path


def run(*args):
    result = subprocess.run([BXDB, *args], capture_output=True, text=True)
    if result.returncode != 0:
        print(f"bxdb {' '.join(args)} failed: {result.stderr}")
        sys.exit(1)
    return result.stdout


SOFFICE = need("soffice")
try:
    import html5lib
except ImportError:
    print("missing module: html5lib (python3-html5lib)")
    sys.exit(1)

shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(os.path.join(WORK, "out"))
path = lambda name: os.path.join(WORK, name)
db = path("bib.bdt")
run("gen", db, "--records", "80", "--seed", "11", "--bulk")

for fmt, name in (("text", "bib.txt"), ("rtf", "word.rtf"), ("rtf-wp6", "wp6.rtf"), ("html", "bib.htm")):
    shown = run("bib", db, "Numbered", "--format", fmt, "--out", path(name))
    check(shown.endswith("entries: 80\n"), f"{fmt}: {shown!r}")
shown = run("bib", db, "Numbered", "--format", "rtf", "--out", path("cancel.rtf"), "--cancel-at", "50")
check(shown.endswith("entries: 50\n"), f"cancelled save: {shown!r}")

subprocess.run([SOFFICE, f"-env:UserInstallation=file://{WORK}/profile", "--headless",
                "--convert-to", "txt:Text (encoded):UTF8", "--outdir", path("out"),
                path("word.rtf"), path("wp6.rtf"), path("cancel.rtf")],
               capture_output=True, check=True, timeout=180)

words = lambda text: " ".join(text.split())
expected = open(path("bib.txt"), encoding="cp1252").read()
for name in ("word", "wp6"):
    got = open(path(f"out/{name}.txt"), encoding="utf-8-sig").read()
    check(words(got) == words(expected), f"{name}.rtf read as text differs from the text writer's text")

entries = [line for line in open(path("out/cancel.txt"), encoding="utf-8-sig").read().splitlines()
           if line.strip().startswith("[")]
check(len(entries) == 50, f"cancelled save holds {len(entries)} entries")
check(entries and entries[-1].strip().startswith("[50]"), f"last entry of the cancelled save: {entries[-1:]}")

data = open(path("bib.htm"), "rb").read()
parser = html5lib.HTMLParser(strict=False)
parser.parse(data, transport_encoding="windows-1252")
errors = [e[1] for e in parser.errors]
check(errors == ["expected-doctype-but-got-start-tag"], f"html5lib: {parser.errors}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("real readers agree")
