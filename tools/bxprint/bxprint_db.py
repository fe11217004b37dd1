"""bxprint --db: a generated database's bibliography printed through the
print view into a PDF, whose page count poppler's pdfinfo reads.

    /usr/bin/python3 bxprint_db.py BXPRINT BXDB WORK

Prints "database pages agree" when every check passes; exits 1 with the
failures otherwise.
"""

import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bxdb"))
from reader_checks import check, finish, need  # noqa: E402

BXPRINT, BXDB, WORK = sys.argv[1:4]
PDFINFO = need("pdfinfo")
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
db = os.path.join(WORK, "print.bdt")
subprocess.run([BXDB, "gen", db, "--records", "300", "--seed", "5", "--bulk"], check=True,
               capture_output=True)


def pdf_pages(pdf):
    info = subprocess.run([PDFINFO, pdf], capture_output=True, text=True).stdout
    match = re.search(r"^Pages:\s+(\d+)", info, re.M)
    return int(match.group(1)) if match else -1


pdf = os.path.join(WORK, "bib.pdf")
result = subprocess.run([BXPRINT, "--db", db, "Numbered", pdf], capture_output=True, text=True)
check(result.returncode == 0, f"bxprint --db failed: {result.stderr}")
lines = result.stdout.splitlines()
last = re.fullmatch(r"pages: (\d+)", lines[-1]) if lines else None
check(last is not None, f"last line: {result.stdout!r}")
if last:
    pages = int(last.group(1))
    check(pages > 3, f"300 entries on {pages} pages")
    check(pdf_pages(pdf) == pages, f"pdfinfo counts {pdf_pages(pdf)} pages, bxprint said {pages}")

# A style that does not open: an error, and no PDF.
missing = os.path.join(WORK, "missing.pdf")
result = subprocess.run([BXPRINT, "--db", db, "NoSuchStyle", missing], capture_output=True, text=True)
check(result.returncode == 2 and "error:" in result.stderr, f"missing style: {result.returncode} {result.stderr!r}")
check(not os.path.exists(missing), "a PDF was made for a missing style")

finish("database pages agree")
