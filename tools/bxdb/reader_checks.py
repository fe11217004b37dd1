"""What the scripts that check written files with real readers share: a
list of failed checks, a program the check cannot go without, and the
closing line.

    from reader_checks import check, need, finish
"""

import shutil
import sys

failures = []


def check(condition, what):
    """Notes what failed when condition is false."""
    if not condition:
        failures.append(what)


def need(program):
    """The path of program; exits 1 when it is not installed."""
    path = shutil.which(program)
    if path is None:
        print(f"missing program: {program}")
        sys.exit(1)
    return path


def finish(agreed):
    """Prints the failures and exits 1, or prints agreed."""
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print(agreed)
