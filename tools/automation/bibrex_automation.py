"""A Python client of the program's automation objects on the session bus.

    import bibrex_automation as bx
    client = bx.Client()                     # the session bus (dbus-python)
    found = client.find("Smith", "/home/me/refs.bdt")
    for match in found.matches:
        print(match.reference.record_id, match.author, match.title, match.date)
    print(client.cite(found.matches[0].reference, '/pt "see "'))

The wire form. Structured values travel as byte arrays ('ay') holding
exactly the object's archive image, little-endian, no header:

    record reference   int32 record id, string database path
    record match       record reference, styled string (author TAB title TAB date)
    match list         WORD more flag (1 when a database gave more than 500
                       hits), count, that many record matches
    reference list     count, that many record references
    string             BYTE length (< 255); or FF, WORD length (< 0xFFFE);
                       or FF, WORD FFFF, DWORD length; then the bytes
    count              WORD (< 0xFFFF); or WORD FFFF, DWORD
    styled string      string, then 00 and the run length (plain text), or
                       01, WORD run count and each run: length, WORD flags,
                       int16 point size, 32 bytes of face name. A run length
                       below 0x7FFF is one WORD, else two: (length >> 16) |
                       0x8000, then length & 0xFFFF.

Texts inside images are Windows-1252; paths are the file system's bytes.
Texts passed as method arguments ('s') are UTF-8 as D-Bus has them.
"""

import os
import struct
from typing import List, NamedTuple, Optional

SERVICE = "org.halvern.Bibrex4"
INTERFACE = "org.halvern.Bibrex4."


class WireError(ValueError):
    """An image that is not exactly one object of the kind expected."""


# ---- writing -------------------------------------------------------------------


def encode_string(data: bytes) -> bytes:
    n = len(data)
    if n < 0xFF:
        head = struct.pack("<B", n)
    elif n < 0xFFFE:
        head = struct.pack("<BH", 0xFF, n)
    else:
        head = struct.pack("<BHI", 0xFF, 0xFFFF, n)
    return head + data


def encode_count(n: int) -> bytes:
    return struct.pack("<H", n) if n < 0xFFFF else struct.pack("<HI", 0xFFFF, n)


def _encode_run_length(n: int) -> bytes:
    if n < 0x7FFF:
        return struct.pack("<H", n)
    return struct.pack("<HH", (n >> 16) | 0x8000, n & 0xFFFF)


def encode_styled_string(text: str) -> bytes:
    """A styled string of one plain run (the program's default style)."""
    data = text.encode("cp1252")
    if not data:
        return encode_string(b"") + b"\x01" + struct.pack("<H", 0)
    return encode_string(data) + b"\x00" + _encode_run_length(len(data))


class Reference(NamedTuple):
    record_id: int
    path: str


class Match(NamedTuple):
    reference: Reference
    display: str  # author TAB title TAB date

    @property
    def author(self) -> str:
        return self.display.split("\t")[0]

    @property
    def title(self) -> str:
        parts = self.display.split("\t")
        return parts[1] if len(parts) > 1 else ""

    @property
    def date(self) -> str:
        parts = self.display.split("\t")
        return parts[2] if len(parts) > 2 else ""


class MatchList(NamedTuple):
    more: int
    matches: List[Match]


def encode_reference(reference: Reference) -> bytes:
    return struct.pack("<i", reference.record_id) + encode_string(os.fsencode(reference.path))


def encode_match_list(found: MatchList) -> bytes:
    out = struct.pack("<H", found.more) + encode_count(len(found.matches))
    for m in found.matches:
        out += encode_reference(m.reference) + encode_styled_string(m.display)
    return out


def encode_reference_list(references: List[Reference]) -> bytes:
    return encode_count(len(references)) + b"".join(encode_reference(r) for r in references)


def encode_record(workform: int, fields: dict, number: int = 0) -> bytes:
    """A record image for Import.AddRecord: workform number, record number (0:
    the database gives the next one), fields {1..45: text}. The record store's
    form: 88 88, version 1, created and modified (0: the program stamps them),
    int16 workform, int32 number, for each non-empty field in ascending order
    its index (field - 1) and styled string, then FF."""
    out = struct.pack("<HHiihi", 0x8888, 1, 0, 0, workform, number)
    for field in sorted(fields):
        if not 1 <= field <= 45:
            raise WireError("fields are numbered 1 to 45")
        if fields[field]:
            out += struct.pack("<B", field - 1) + encode_styled_string(fields[field])
    return out + b"\xff"


# ---- reading -------------------------------------------------------------------


class _Reader:
    def __init__(self, image: bytes):
        self.data = bytes(image)
        self.pos = 0

    def take(self, n: int) -> bytes:
        if n < 0 or self.pos + n > len(self.data):
            raise WireError("the image ends early")
        part = self.data[self.pos:self.pos + n]
        self.pos += n
        return part

    def unpack(self, fmt: str):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))

    def string(self) -> bytes:
        (n,) = self.unpack("<B")
        if n == 0xFF:
            (n,) = self.unpack("<H")
            if n == 0xFFFF:
                (n,) = self.unpack("<I")
            elif n == 0xFFFE:
                raise WireError("a UTF-16 string is not in this wire form")
        return self.take(n)

    def count(self) -> int:
        (n,) = self.unpack("<H")
        if n == 0xFFFF:
            (n,) = self.unpack("<I")
        return n

    def run_length(self) -> int:
        (first,) = self.unpack("<H")
        if first & 0x8000 == 0:
            return first
        (second,) = self.unpack("<H")
        return ((first & 0x7FFF) << 16) | second

    def styled(self) -> str:
        text = self.string()
        (form,) = self.unpack("<B")
        if form == 0:
            self.run_length()
        else:
            (runs,) = self.unpack("<H")
            for _ in range(runs):
                self.run_length()
                self.take(2 + 2 + 32)
        nul = text.find(b"\x00")
        return (text if nul < 0 else text[:nul]).decode("cp1252", errors="replace")

    def reference(self) -> Reference:
        (record_id,) = self.unpack("<i")
        return Reference(record_id, os.fsdecode(self.string()))

    def finish(self):
        if self.pos != len(self.data):
            raise WireError("bytes are left over after the object")


def _read(image: bytes, read):
    reader = _Reader(image)
    value = read(reader)
    reader.finish()
    return value


def decode_reference(image: bytes) -> Reference:
    return _read(image, lambda r: r.reference())


def decode_styled_string(image: bytes) -> str:
    return _read(image, lambda r: r.styled())


def decode_match_list(image: bytes) -> MatchList:
    def read(r: _Reader) -> MatchList:
        (more,) = r.unpack("<H")
        return MatchList(more, [Match(r.reference(), r.styled()) for _ in range(r.count())])
    return _read(image, read)


def decode_reference_list(image: bytes) -> List[Reference]:
    return _read(image, lambda r: [r.reference() for _ in range(r.count())])


# ---- the client ----------------------------------------------------------------


class Client:
    """The program's objects over one bus connection (dbus-python). A
    connection is one client: the objects it is handed answer it alone and go
    when it closes."""

    def __init__(self, bus=None):
        import dbus  # only the client needs the bus; the wire helpers do not
        self._dbus = dbus
        self.bus = bus if bus is not None else dbus.SessionBus()

    def call(self, path: str, interface: str, member: str, *args, timeout: float = 60.0):
        proxy = self.bus.get_object(SERVICE, path, introspect=False)
        method = proxy.get_dbus_method(member, INTERFACE + interface)
        # Byte arrays come back as bytes.
        return method(*args, timeout=timeout, byte_arrays=True)

    @staticmethod
    def _bytes(value) -> bytes:
        return bytes(value)

    def _image(self, data: bytes):
        return self._dbus.ByteArray(data)

    def find(self, text: str, database: Optional[str] = None) -> MatchList:
        """The records of text in database, or in every open database."""
        image = self.call("/MatchCitation", "MatchCitation", "FindMatchingRecords", text, database or "")
        return decode_match_list(self._bytes(image))

    def cite(self, reference: Reference, options: str = "") -> str:
        """The citation marker of a record ("{Smith 1997 #12}")."""
        image = self.call("/MatchCitation", "MatchCitation", "GetUnformattedCitation",
                          self._image(encode_reference(reference)), options)
        return decode_styled_string(self._bytes(image))

    def marked_records(self) -> List[Reference]:
        """The marked records of the record list the user has active."""
        image = self.call("/MatchCitation", "MatchCitation", "GetMarkedRecords")
        return decode_reference_list(self._bytes(image))

    def workform_server(self) -> str:
        """A workform server of this client's own (its object path)."""
        return str(self.call("/Application", "Application", "GetWorkformServer"))

    def release(self, path: str, interface: str):
        self.call(path, interface, "Release")

    def add_records(self, database: str, records, discard_duplicates: bool = False) -> List[int]:
        """Stores records ((workform, {field: text}) pairs) in database through
        an import object of this client's; their ids, -1 for a duplicate
        discarded."""
        path = str(self.call("/Application", "Application", "GetImportInterface", database))
        if path == "/":
            raise RuntimeError("the program could not open " + database)
        ids = []
        try:
            self.call(path, "Import", "BeginImport", discard_duplicates)
            for workform, fields in records:
                ok, record_id = self.call(path, "Import", "AddRecord", self._image(encode_record(workform, fields)))
                if not ok:
                    raise RuntimeError("the program could not store a record")
                ids.append(int(record_id))
            self.call(path, "Import", "EndImport")
        finally:
            self.release(path, "Import")
        return ids
