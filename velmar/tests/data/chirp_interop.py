#!/usr/bin/python3
"""CHIRP's own CSV code loads what velmar-cli exports, and velmar-cli imports what CHIRP writes.

Run with Debian's python3 (where the chirp package installs its modules):
    chirp_interop.py VELMAR_CLI SAMPLE.bin
Exits 77 (skipped) when CHIRP is not installed.
"""
import json
import os
import subprocess
import sys
import tempfile

try:
    from chirp import chirp_common
    from chirp.drivers import generic_csv
except ImportError:
    print("CHIRP is not installed (Debian package chirp); skipped")
    sys.exit(77)

CLI, SAMPLE = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def cli(*args, env=None):
    return subprocess.run([CLI, *args], capture_output=True, text=True, env=env)


def chirp_load(path):
    radio = generic_csv.CSVRadio(None)
    try:
        radio.load(path)
    except ValueError:
        # Debian 12's CHIRP opens the file with mode "rU", which its Python refuses; the
        # parser itself is fed the file directly instead.
        with open(path, newline="") as f:
            radio._blank()
            radio._load(f)
    check(not radio.errors, "CHIRP reported no line errors: %s" % radio.errors)
    return {m.number: m for m in radio.get_memories() if not m.empty}


def chirp_reads_our_export(tmp):
    out = os.path.join(tmp, "velmar.csv")
    result = cli("export-csv", SAMPLE, out)
    check(result.returncode == 0, "export-csv succeeded: " + result.stderr)
    memories = chirp_load(out)
    reads_cross = "CrossMode" in generic_csv.CSVRadio.ATTR_MAP
    # Number: frequency, duplex, offset, tone mode, (tone values), mode, step, skip.
    expected = {
        1: (462562500, "+", 5000000, "TSQL", {"ctone": 67.0}, "NFM", 12.5, ""),
        2: (462587500, "+", 5000000, "TSQL", {"ctone": 100.0}, "NFM", 12.5, ""),
        3: (446006250, "", 0, "", {}, "NFM", 12.5, ""),
        4: (451005000, "+", 5000000, "DTCS", {"dtcs": 23}, "FM", 25.0, ""),
        5: (453150000, "+", 5000000, "TSQL", {"ctone": 131.8}, "FM", 20.0, "S"),
        6: (421355000, "", 0, "DTCS", {"dtcs": 754}, "FM", 25.0, ""),
        7: (435010000, "", 0, "Tone", {"rtone": 88.5}, "NFM", 12.5, ""),
        8: (464500000, "+", 5000000, "Cross",
            dict({"dtcs": 445, "ctone": 165.5},
                 **({"cross_mode": "DTCS->Tone"} if reads_cross else {})),
            "NFM", 12.5, ""),
    }
    check(sorted(memories) == sorted(expected), "CHIRP sees channels 1-8: %s" % sorted(memories))
    for number, (freq, duplex, offset, tmode, tones, mode, step, skip) in expected.items():
        m = memories.get(number)
        if m is None:
            continue
        got = (m.freq, m.duplex, m.offset if duplex else 0, m.tmode,
               {k: getattr(m, k) for k in tones}, m.mode, m.tuning_step, m.skip)
        check(got == (freq, duplex, offset, tmode, tones, mode, step, skip),
              "channel %d as CHIRP reads it: %s" % (number, got))
        check(m.dtcs_polarity == "NN", "channel %d polarity" % number)
    # CHIRP since 2023 reads Power as watts and refuses "High"/"Low"; its power levels take
    # the number before the W.
    import csv
    with open(out, newline="") as f:
        powers = {int(r["Location"]): r["Power"] for r in csv.DictReader(f)}
    check(set(powers.values()) == {"2.0W", "0.5W"}, "Power in watts: %s" % powers)
    for number, power in powers.items():
        level = chirp_common.PowerLevel(power, watts=float(power[:-1]))
        check(int(level) in (26, 33), "channel %d power %s as CHIRP's level" % (number, power))
    # Back to the radio's own format the same way the other direction goes.
    back = os.path.join(tmp, "back.json")
    result = cli("import-csv", SAMPLE, out, back)
    check(result.returncode == 0, "our export imports again: " + result.stderr)


def memory(number, freq, **values):
    m = chirp_common.Memory(number)
    m.freq = freq
    for key, value in values.items():
        setattr(m, key, value)
    return m


def we_read_what_chirp_writes(tmp):
    radio = generic_csv.CSVRadio(None)
    radio.erase_memory(0)  # CHIRP's blank file has a default channel there
    writes_cross = "CrossMode" in chirp_common.Memory.CSV_FORMAT
    memories = [
        memory(1, 462562500, name='Rep, "A"', comment="kept nowhere"),
        memory(2, 462587500, duplex="+", offset=5000000, tmode="TSQL", ctone=100.0,
               mode="NFM", tuning_step=5.0, skip="S"),
        memory(3, 467562500, duplex="-", offset=5000000, tmode="Tone", rtone=67.0,
               tuning_step=25.0),
        memory(4, 446006250, duplex="split", offset=446106250, tmode="DTCS", dtcs=754,
               mode="NFM", tuning_step=20.0),
        memory(5, 146520000),
        memory(6, 462562500, mode="AM"),
        memory(7, 462562500, tmode="DTCS", dtcs=23, dtcs_polarity="RN"),
        memory(8, 464500000, tmode="Cross", cross_mode="DTCS->Tone", dtcs=445, ctone=165.5),
        memory(9, 462562500, tmode="TSQL", ctone=69.3),
        memory(40, 462562500),
    ]
    for m in memories:
        radio.set_memory(m)
    path = os.path.join(tmp, "chirp.csv")
    radio.save(path)
    out = os.path.join(tmp, "imported.json")
    result = cli("import-csv", SAMPLE, path, out)
    check(result.returncode == 3, "some rows skipped: status %d, %s" % (result.returncode,
                                                                         result.stderr))
    skipped = [line for line in result.stderr.splitlines() if line.startswith("Line ")]
    expected_skips = ["Line 6 (Location 5): frequency 146.520000 MHz is outside",
                      "Line 7 (Location 6): Mode 'AM'",
                      "Line 8 (Location 7): inverted DCS polarity"]
    if not writes_cross:
        expected_skips.append("Line 9 (Location 8): tone mode Cross needs the CrossMode column")
    expected_skips.append("Line 11 (Location 40): Location is not a channel 1-32")
    check(len(skipped) == len(expected_skips) and
          all(s.startswith(e) for s, e in zip(skipped, expected_skips)),
          "skipped rows: %s" % skipped)
    check("note: TStep other than" in result.stderr, "the step note: " + result.stderr)
    check("note: Name and Comment" in result.stderr, "the name note: " + result.stderr)
    with open(out) as f:
        channels = json.load(f)["channels"]

    def row(rx, tx, step, rx_code, tx_code, scan, band):
        return {"RX Freq": rx, "TX Freq": tx, "Step": step, "RX Code": rx_code,
                "TX Code": tx_code, "Power": "High", "Busy Lock": "Disable", "Scan": scan,
                "Band": band, "Priority": "Disable"}

    expected = {
        1: row("462.56250", "462.56250", "12.5kHz", "0.0 Hz", "0.0 Hz", "Add", "Wide"),
        2: row("462.58750", "467.58750", "12.5kHz", "100.0 Hz", "100.0 Hz", "Del", "Narrow"),
        3: row("467.56250", "462.56250", "25.0kHz", "0.0 Hz", "67.0 Hz", "Add", "Wide"),
        4: row("446.00625", "446.10625", "20.0kHz", "754", "754", "Add", "Narrow"),
        9: row("462.56250", "462.56250", "12.5kHz", "69.3 Hz", "69.3 Hz", "Add", "Wide"),
    }
    if writes_cross:
        expected[8] = row("464.50000", "464.50000", "12.5kHz", "165.5 Hz", "445", "Add", "Wide")
    for number in range(1, 33):
        got = {k: v for k, v in channels[number - 1].items() if v}
        check(got == expected.get(number, {}), "channel %d imported: %s" % (number, got))


with tempfile.TemporaryDirectory() as tmp:
    os.environ["VELMAR_BACKUP_DIR"] = os.path.join(tmp, "backups")
    chirp_reads_our_export(tmp)
    we_read_what_chirp_writes(tmp)

print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)
