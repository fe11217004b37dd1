"""Files of bxdb write opened by real readers: LibreOffice (headless) reads
the RTF to text, flat ODF and PDF (pdftotext reads that), html5lib and
Python's html.parser read the HTML, LibreOffice shows the list numbers.

    /usr/bin/python3 writer_readers.py BXDB FIXTURES WORK

A reader that is missing fails the test. Prints "real readers agree" when
every check passes; exits 1 with the failures otherwise.
"""

import html.parser
import os
import re
import shutil
import subprocess
import sys

from reader_checks import check, finish, need

BXDB, FIXTURES, WORK = sys.argv[1:4]
FONTS = "Arial:swiss,Times New Roman:roman"


def write(fmt, script, out, *extra):
    result = subprocess.run([BXDB, "write", fmt, script, out, *extra], capture_output=True, text=True)
    if result.returncode != 0:
        print(f"bxdb write {fmt} {script} failed: {result.stderr}")
        sys.exit(1)


def convert(target, *files):
    """Converts files with one LibreOffice run into WORK/out."""
    subprocess.run([SOFFICE, f"-env:UserInstallation=file://{WORK}/profile", "--headless",
                    "--convert-to", target, "--outdir", os.path.join(WORK, "out"), *files],
                   capture_output=True, check=True, timeout=120)


SOFFICE = need("soffice")
PDFTOTEXT = need("pdftotext")
try:
    import html5lib
except ImportError:
    print("missing module: html5lib (python3-html5lib)")
    sys.exit(1)

shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(os.path.join(WORK, "out"))
out = lambda name: os.path.join(WORK, "out", name)

# The two-entry example and a 120-paragraph bibliography with page numbers
# in the footer and a title page.
example = os.path.join(FIXTURES, "example.script")
write("rtf", example, os.path.join(WORK, "example.rtf"), "--fonts", FONTS)
long_script = os.path.join(WORK, "long.script")
with open(long_script, "w", encoding="utf-8") as f:
    f.write("page numbers=1 title=1 position=1 align=1 face=Times New Roman\n")
    for _ in range(120):
        f.write("text Author, A. A title of some length for filling the page. Journal.\\r\n")
write("rtf", long_script, os.path.join(WORK, "long.rtf"), "--fonts", FONTS, "--page-numbers")
write("html", example, os.path.join(WORK, "example.htm"))
write("html", os.path.join(FIXTURES, "list.script"), os.path.join(WORK, "list.htm"))

convert("txt:Text (encoded):UTF8", os.path.join(WORK, "example.rtf"), os.path.join(WORK, "list.htm"))
convert("fodt", os.path.join(WORK, "example.rtf"))
convert("pdf", os.path.join(WORK, "long.rtf"))

text = open(out("example.txt"), encoding="utf-8-sig").read().splitlines()
check(text == ["Smith, J. A title. 1999.", "Jones, A. 2 Café {x}"], f"RTF as text: {text}")

fodt = open(out("example.fodt"), encoding="utf-8").read()
check('fo:font-style="italic"' in fodt, "no italic in the flat ODF")
check('style:text-position="super 58%"' in fodt, "no superscript in the flat ODF")
for attribute in ('fo:margin-left="1.25in"', 'fo:margin-right="1.25in"', 'fo:margin-top="1in"',
                  'fo:margin-bottom="1in"'):
    check(attribute in fodt, f"page margin missing: {attribute}")


def page_text(page):
    return subprocess.run([PDFTOTEXT, "-f", str(page), "-l", str(page), "-layout", out("long.pdf"), "-"],
                          capture_output=True, text=True, check=True).stdout


numbers = [[line.strip() for line in page_text(p).splitlines() if re.fullmatch(r"\s*\d+\s*", line)]
           for p in (1, 2)]
check(numbers[0] == [], f"page 1 shows a number: {numbers[0]}")
check(numbers[1] == ["2"], f"page 2 numbers: {numbers[1]}")

# HTML: html5lib finds nothing but the missing doctype.
for name in ("example.htm", "list.htm"):
    data = open(os.path.join(WORK, name), "rb").read()
    parser = html5lib.HTMLParser(strict=False)
    parser.parse(data, transport_encoding="windows-1252")
    errors = [e[1] for e in parser.errors]
    check(errors == ["expected-doctype-but-got-start-tag"], f"html5lib on {name}: {parser.errors}")


class BodyText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.in_title = False

    def handle_starttag(self, tag, attrs):
        self.in_title = self.in_title or tag == "title"

    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False

    def handle_data(self, data):
        if not self.in_title:
            self.parts.append(data)


reader = BodyText()
reader.feed(open(os.path.join(WORK, "example.htm"), encoding="windows-1252").read())
body = " ".join("".join(reader.parts).split())
check(body == "Smith, J. A title. 1999. Jones, A. 2 Café {x}", f"HTML text: {body!r}")

shown = [line.strip() for line in open(out("list.txt"), encoding="utf-8-sig").read().splitlines()]
check(shown == ["95. Alpha, A. First.", "96. Beta, B. Second & <third>.", "98. Gamma, G. “Quoted”."],
      f"list as LibreOffice shows it: {shown}")

finish("real readers agree")
