#!/usr/bin/env python3
# Writes the metafile fixtures of the launcher's tests from the record layouts of the enhanced
# (EMF) and Windows (WMF) metafile formats: small pictures, a truncated copy, hostile headers.
# Run it in this folder: python3 make-metafiles.py
# (description-outside.emf and short-record.emf are a fuzzer's findings, kept as they were
# found: a header whose description lies past the end of the file, a record shorter than its
# kind.)
import struct


def emf(records, bounds=(0, 0, 99, 79), frame=(0, 0, 3125, 2500), size_override=None):
    body = b"".join(records)
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    total = 108 + len(body) + len(eof)
    header = struct.pack("<II4i4iIIIIHHIIIiiiiIIIii", 1, 108, *bounds, *frame, 0x464D4520,
                         0x10000, size_override or total, len(records) + 2, 3, 0, 0, 0, 0,
                         1024, 768, 320, 240, 0, 0, 0, 320000, 240000)
    assert len(header) == 108
    return header + body + eof


def emf_record(kind, payload):
    return struct.pack("<II", kind, 8 + len(payload)) + payload


def emf_picture():
    return emf([
        emf_record(39, struct.pack("<IIII", 1, 0, 0x000000FF, 0)),  # red solid brush
        emf_record(37, struct.pack("<I", 1)),
        emf_record(43, struct.pack("<4i", 0, 0, 99, 79)),  # rectangle
        emf_record(39, struct.pack("<IIII", 2, 0, 0x00FF0000, 0)),  # blue solid brush
        emf_record(37, struct.pack("<I", 2)),
        emf_record(42, struct.pack("<4i", 20, 15, 79, 64)),  # ellipse
    ])


def wmf(records, box=(0, 0, 100, 80), objects=2):
    body = b"".join(records) + struct.pack("<IH", 3, 0)  # META_EOF
    words = (18 + len(body)) // 2
    biggest = max(len(r) for r in records) // 2
    placeable = struct.pack("<IH4hHI", 0x9AC6CDD7, 0, *box, 96, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, objects, biggest, 0)
    return placeable + struct.pack("<H", checksum) + header + body


def wmf_record(function, *words, fmt=None):
    payload = struct.pack(fmt, *words) if fmt else struct.pack("<%dh" % len(words), *words)
    return struct.pack("<IH", 3 + len(payload) // 2, function) + payload


def wmf_picture():
    return wmf([
        wmf_record(0x020B, 0, 0),  # SETWINDOWORG y, x
        wmf_record(0x020C, 80, 100),  # SETWINDOWEXT y, x
        wmf_record(0x02FC, 0, 0x0000FF00, 0, fmt="<HIH"),  # green solid brush
        wmf_record(0x012D, 0),  # SELECTOBJECT
        wmf_record(0x041B, 80, 100, 0, 0),  # RECTANGLE bottom, right, top, left
        wmf_record(0x02FC, 0, 0x000000FF, 0, fmt="<HIH"),  # red solid brush
        wmf_record(0x012D, 1),
        wmf_record(0x0418, 60, 75, 20, 25),  # ELLIPSE bottom, right, top, left
    ])


def write(name, data):
    with open(name, "wb") as out:
        out.write(data)


write("picture.emf", emf_picture())
write("picture.wmf", wmf_picture())
write("truncated.emf", emf_picture()[:150])
write("truncated.wmf", wmf_picture()[:60])
# A record that claims to be 4 GiB long, and a header that claims a file of 4 GiB.
write("hostile.emf", emf([emf_record(43, struct.pack("<4i", 0, 0, 9, 9))[:4] +
                          struct.pack("<I", 0xFFFFFFF0) + struct.pack("<4i", 0, 0, 9, 9)],
                         size_override=0xFFFFFFF0))
# A record of size 0 (a reader that trusts it never moves on) and one that claims 2^31 words.
write("hostile.wmf", wmf([struct.pack("<IH", 0, 0x041B) +
                          struct.pack("<4h", 8, 8, 0, 0),
                          struct.pack("<IH", 0x7FFFFFFF, 0x041B) + struct.pack("<4h", 8, 8, 0, 0)]))
# Enormous extents: a picture of 2^31 units a side.
write("huge.wmf", wmf([wmf_record(0x020B, 0, 0), wmf_record(0x020C, 32767, 32767),
                       wmf_record(0x041B, 32767, 32767, 0, 0)], box=(-32768, -32768, 32767, 32767)))
