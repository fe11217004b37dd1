"""The Python client against the running program on a private session bus
(python_client.cmake starts both): the wire helpers byte for byte, records
stored, found and cited, the marked records of the active record list, and
the objects of one client refused to another. Prints "python client
behaves" when every check held.

    bibrex_automation_test.py WORK_FOLDER
"""

import os
import sys

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bibrex_automation as bx  # noqa: E402

failures = []


def check(name, got, wanted):
    if got != wanted:
        failures.append(f"{name}: got {got!r}, wanted {wanted!r}")


def error_name(call):
    try:
        call()
    except dbus.DBusException as e:
        return e.get_dbus_name()
    except bx.WireError:
        return "WireError"
    return None


def wire_form():
    check("empty match list", bx.encode_match_list(bx.MatchList(0, [])), bytes(4))
    check("reference", bx.encode_reference(bx.Reference(7, "C:\\a.bdt")).hex(), "0700000008433a5c612e626474")
    long_path = "/" + "p" * 254
    check("a 255-character path", bx.encode_reference(bx.Reference(1, long_path))[4:7], b"\xff\xff\x00")
    found = bx.MatchList(1, [bx.Match(bx.Reference(3, "/x/a.bdt"), "M\u00fcller\tT\t1999"),
                             bx.Match(bx.Reference(4, long_path), "")])
    check("match list round trip", bx.decode_match_list(bx.encode_match_list(found)), found)
    refs = [bx.Reference(5, "/x/a.bdt"), bx.Reference(-1, "")]
    check("reference list round trip", bx.decode_reference_list(bx.encode_reference_list(refs)), refs)
    image = bx.encode_match_list(found)
    check("truncated", error_name(lambda: bx.decode_match_list(image[:-1])), "WireError")
    check("a byte left over", error_name(lambda: bx.decode_match_list(image + b"\0")), "WireError")
    check("record image", bx.encode_record(0, {1: "Ab"}, 26).hex(),
          "8888" "0100" "00000000" "00000000" "0000" "1a000000" "00" "024162" "00" "0200" "ff")


def against_the_program(work):
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    # Two clients that stay connected for the whole test.
    first = bx.Client(dbus.bus.BusConnection(address))
    second = bx.Client(dbus.bus.BusConnection(address))
    database = os.path.join(work, "data", "py.bdt")

    ids = first.add_records(database, [(0, {1: "Smith, J.", 4: "Alpha", 20: "1997"}),
                                       (0, {1: "Adams, P.", 4: "Beta", 20: "1985"})])
    check("two records stored", len(ids), 2)
    check("ids", all(i >= 0 for i in ids), True)

    found = first.find("Smith", database)
    check("found", [(m.reference.record_id, m.author, m.title, m.date) for m in found.matches],
          [(ids[0], "Smith, J.", "Alpha", "1997")])
    check("more", found.more, 0)
    check("the database's own path", found.matches[0].reference.path if found.matches else None, database)
    marker = first.cite(bx.Reference(ids[0], database), '/pt "see "')
    check("marker", marker.startswith("{Smith 1997 #") and marker.endswith(' /pt "see "}'), True)
    check("a relative path", error_name(lambda: first.find("x", "rel.bdt")),
          "org.freedesktop.DBus.Error.InvalidArgs")
    check("an id the database lacks", error_name(lambda: first.cite(bx.Reference(9999, database))),
          "org.halvern.Bibrex4.Error.Automation")
    # The import opened the database in its window, the active record list;
    # the records of the import are its marked set.
    check("marked records of the active list", first.marked_records(),
          [bx.Reference(i, database) for i in ids])

    # One client's object refuses another client, and still serves its own.
    server = first.workform_server()
    iface = "WorkformServer"
    check("another client's call", error_name(lambda: second.call(server, iface, "GetWorkformCount")),
          "org.freedesktop.DBus.Error.AccessDenied")
    check("another client's Release", error_name(lambda: second.release(server, iface)),
          "org.freedesktop.DBus.Error.AccessDenied")
    check("the owner's call", int(first.call(server, iface, "GetWorkformCount")) > 0, True)
    first.release(server, iface)
    check("a released object", error_name(lambda: first.call(server, iface, "GetWorkformCount")),
          "org.freedesktop.DBus.Error.UnknownObject")


def main():
    wire_form()
    against_the_program(sys.argv[1])
    for f in failures:
        print(f)
    if not failures:
        print("python client behaves")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
