"""bxprint's PDFs read by poppler: pdfinfo counts the pages bxprint reports,
pdftotext -bbox finds every body line and the page numbers where the page
writer puts them.

    /usr/bin/python3 bxprint_pdf.py BXPRINT WORK

Prints "printed pages agree" when every check passes; exits 1 with the
failures otherwise. Positions are PDF points (72 an inch) from the top left
corner of the Letter sheet (612 x 792).
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bxdb"))
from reader_checks import check, finish, need  # noqa: E402

BXPRINT, WORK = sys.argv[1:3]
PARAGRAPHS = 150
os.makedirs(WORK, exist_ok=True)


PDFINFO = need("pdfinfo")
PDFTOTEXT = need("pdftotext")


def script(page_line):
    # Body lines without digits, so that the only numbers on a page are its
    # page number.
    lines = [page_line, "para after=0", "font 12 0 Times New Roman"]
    for i in range(PARAGRAPHS):
        lines.append("text Line of the printed body text, the entry " + "abcdefghij"[i % 10] + "\\r")
    return "\n".join(lines) + "\n"


def run_bxprint(name, text):
    path = os.path.join(WORK, name + ".txt")
    pdf = os.path.join(WORK, name + ".pdf")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    if os.path.exists(pdf):
        os.remove(pdf)
    result = subprocess.run([BXPRINT, path, pdf], capture_output=True, text=True, timeout=60)
    return result, pdf


def words_by_page(pdf):
    out = subprocess.run([PDFTOTEXT, "-bbox", pdf, "-"], capture_output=True, text=True, timeout=60).stdout
    pages = []
    for page in re.findall(r"<page [^>]*>(.*?)</page>", out, re.S):
        words = []
        for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', page):
            words.append((float(m[1]), float(m[2]), float(m[3]), float(m[4]), m[5]))
        pages.append(words)
    return pages


def printed(name, page_line):
    result, pdf = run_bxprint(name, script(page_line))
    check(result.returncode == 0, f"{name}: bxprint exit {result.returncode}: {result.stderr}")
    m = re.search(r"pages: (\d+)\n$", result.stdout)
    check(m is not None, f"{name}: last line is not 'pages: N': {result.stdout!r}")
    if m is None or not os.path.exists(pdf):
        return 0, []
    n = int(m[1])
    info = subprocess.run([PDFINFO, pdf], capture_output=True, text=True, timeout=60).stdout
    counted = re.search(r"Pages:\s+(\d+)", info)
    check(counted is not None and int(counted[1]) == n, f"{name}: pdfinfo counts {counted and counted[1]}, bxprint said {n}")
    check(re.search(r"Page size:\s+612 x 792 pts", info) is not None, f"{name}: not a Letter sheet: {info}")
    pages = words_by_page(pdf)
    check(len(pages) == n, f"{name}: pdftotext reads {len(pages)} pages of {n}")
    check(n >= 3, f"{name}: {PARAGRAPHS} lines fill {n} pages, expected at least 3")
    # Every body line arrives once, in order, none lost at a page break.
    lines = sum(1 for words in pages for w in words if w[4] == "Line")
    check(lines == PARAGRAPHS, f"{name}: {lines} body lines printed of {PARAGRAPHS}")
    return n, pages


def numbers_of(words):
    return [w for w in words if w[4].isdigit()]


# Footer, centred, title page: no number on page 1, then 2, 3, ... with the
# number's bottom 720 twips (36 points) above the paper's bottom edge and
# centred between the 1800-twip (90-point) side margins.
n, pages = printed("footer", "page numbers=1 position=1 align=1 title=1 first=1")
for k, words in enumerate(pages, start=1):
    found = numbers_of(words)
    if k == 1:
        check(found == [], f"footer: page 1 (title page) shows {found}")
        continue
    if len(found) != 1:
        check(False, f"footer: page {k} shows numbers {found}")
        continue
    x0, y0, x1, y1, text = found[0]
    check(text == str(k), f"footer: page {k} shows {text}")
    check(abs((x0 + x1) / 2 - 306) <= 3, f"footer: page {k} number centred at {(x0 + x1) / 2}, not 306")
    check(abs(y1 - 756) <= 4, f"footer: page {k} number's bottom at {y1}, not 756")
    body = [w for w in words if not w[4].isdigit()]
    check(all(w[3] < y0 for w in body), f"footer: page {k} body below its number")

# Header, right, first number 5: 5, 6, 7, ... with the number's top 720
# twips below the paper's top (top margin 1440) and its right end on the
# right margin (612 - 90 = 522 points).
n, pages = printed("header", "page numbers=1 position=0 align=2 first=5")
for k, words in enumerate(pages, start=1):
    found = numbers_of(words)
    if len(found) != 1:
        check(False, f"header: page {k} shows numbers {found}")
        continue
    x0, y0, x1, y1, text = found[0]
    check(text == str(k + 4), f"header: page {k} shows {text}, not {k + 4}")
    check(abs(x1 - 522) <= 3, f"header: page {k} number ends at {x1}, not 522")
    check(abs(y0 - 36) <= 4, f"header: page {k} number's top at {y0}, not 36")
    body = [w for w in words if not w[4].isdigit()]
    check(all(w[1] > y1 for w in body), f"header: page {k} body above its number")
    # The body starts at the 1440-twip (72-point) top margin.
    if body:
        check(abs(min(w[1] for w in body) - 72) <= 4, f"header: page {k} body starts at {min(w[1] for w in body)}")

# Without numbers: no digits anywhere.
n, pages = printed("plain", "page left=1800")
check(all(numbers_of(words) == [] for words in pages), "plain: a page shows a number")

# An empty document prints its one page; form feeds start pages, and the
# text after the last control character is printed too.
for name, text, expected in [("empty", "# nothing\n", [[]]),
                             ("form-feeds", "text one\\f\ntext two\\f\ntext three\n", [["one"], ["two"], ["three"]])]:
    result, pdf = run_bxprint(name, text)
    check(result.returncode == 0 and result.stdout.endswith(f"pages: {len(expected)}\n"),
          f"{name}: exit {result.returncode}, {result.stdout!r}")
    if os.path.exists(pdf):
        got = [[w[4] for w in words] for words in words_by_page(pdf)]
        check(got == expected, f"{name}: pages read {got}")

# Margins that leave no text area: refused with a message naming them,
# exit 1, no PDF.
result, pdf = run_bxprint("no-room", "page left=7000 right=7000\ntext a\\r\n")
check(result.returncode == 1 and "margins" in result.stderr and "7000" in result.stderr,
      f"no-room: exit {result.returncode} {result.stderr!r}")
check(not os.path.exists(pdf), "no-room: a PDF was made")

# A bad script: exit 2 and no PDF.
result, pdf = run_bxprint("bad", "page left=1800\nnonsense here\n")
check(result.returncode == 2 and "error: line 2" in result.stderr, f"bad: exit {result.returncode} {result.stderr!r}")
check(not os.path.exists(pdf), "bad: a PDF was made")

finish("printed pages agree")
