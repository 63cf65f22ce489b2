#!/usr/bin/env python3
"""Drives velmar-cli against velmar-sim for many cycles and checks every outcome.

soak: each cycle picks a transfer (read, write, write --verify) and a random set of the
simulator's fault switches. A cycle must end with success or one of the program's own failure
messages; a success is checked against the simulated radio's memory, so that a failure
reported as success is found. The peak resident memory and open descriptors of each velmar-cli
are sampled from /proc and printed for the first and the last cycles.

load: every core is kept busy by spinning processes while reads and writes of a wire-paced
simulator (9600 baud) run; every one of them must succeed.

Exit status 0 when every cycle ended as it should.
"""

import argparse
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time

MESSAGES = (
    "Read failed",
    "Write failed",
    "Handshaking failed",
    "Reset failed",
    "The serial port is disconnected.",
    "Verify failed",
)

# Faults the protocol's retries ride out: the transfer must succeed.
BENIGN = ("noise", "split", "bad-checksum", "delay", "slow-first", "drop-first", "cut-first")
# Faults that make a transfer fail (or, for corrupt-write, a verify).
FATAL = ("silent", "stop-after", "hang-up-after", "no-reset-ack", "hang-up-after-reset",
         "wrong-address", "past-end", "corrupt-write")


def pick_faults(rng, op):
    """A random list of simulator arguments and the names of the faults in it."""
    args, names = [], []
    roll = rng.random()
    if roll < 0.2:
        return args, names
    for name in rng.sample(BENIGN, rng.randint(1, 3)):
        names.append(name)
        kind = "read" if op == "read" or rng.random() < 0.3 else "write"
        block = rng.randrange(0x250 if kind == "read" else 0x80, 0x3F0, 8)
        if name == "delay":
            args += ["--delay", str(rng.randint(1, 40))]
        elif name == "slow-first":
            args += [f"--slow-first-{kind}", f"{block:#x}:{rng.randint(100, 1500)}"]
        elif name == "drop-first":
            args += [f"--drop-first-{kind}", f"{block:#x}"]
        elif name == "cut-first":
            args += [f"--cut-first-{kind}", f"{block:#x}:{rng.randint(0, 14)}"]
        else:
            args.append("--" + name)
    if roll > 0.6:
        name = rng.choice(FATAL)
        names.append(name)
        if name in ("stop-after", "hang-up-after"):
            args += ["--" + name, str(rng.randint(0, 120))]
        elif name == "corrupt-write":
            args += ["--corrupt-write", f"{rng.randrange(0x250, 0x3F0):#x}"]
        else:
            args.append("--" + name)
        if name.startswith("hang-up") and rng.random() < 0.5:
            args += ["--hang-up-delay", str(rng.randint(0, 200))]
    return args, names


class Sampler:
    """Peak resident memory (KiB) and open descriptors of a running process."""

    def __init__(self, pid):
        self.pid, self.rss, self.fds = pid, 0, 0

    def sample(self):
        try:
            with open(f"/proc/{self.pid}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        self.rss = max(self.rss, int(line.split()[1]))
            self.fds = max(self.fds, len(os.listdir(f"/proc/{self.pid}/fd")))
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            pass


def run_sampled(cmd, env, timeout):
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    sampler = Sampler(proc.pid)
    deadline = time.monotonic() + timeout
    while proc.poll() is None:
        sampler.sample()
        if time.monotonic() > deadline:
            proc.kill()
            proc.wait()
            return 124, "", "timed out", sampler
        time.sleep(0.01)
    out, err = proc.communicate()
    return proc.returncode, out, err, sampler


class Sim:
    def __init__(self, sim, image, save, faults):
        self.proc = subprocess.Popen([sim, "--image", image, "--save", save] + faults,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.port = self.proc.stdout.readline().strip()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def same_config(cli, env, a, b):
    return subprocess.run([cli, "diff", a, b], env=env, capture_output=True).returncode == 0


def one_cycle(a, env, work, rng, op, faults, names, baud=None):
    """Runs one transfer; returns (ok_outcome, succeeded, description, sampler)."""
    saved = os.path.join(work, "saved.bin")
    if os.path.exists(saved):
        os.remove(saved)
    sim_args = faults + (["--baud", str(baud)] if baud else [])
    sim = Sim(a.sim, a.image, saved, sim_args)
    out_bin = os.path.join(work, "out.bin")
    if op == "read":
        cmd = [a.cli, "read", "--port", sim.port, out_bin]
    else:
        cmd = [a.cli, "write", "--port", sim.port, a.variant] + (["--verify"] if op == "verify" else [])
    code, out, err, sampler = run_sampled(cmd, env, timeout=180)
    sim.stop()
    described = f"{op} [{' '.join(sim_args)}] -> {code}: {err.strip()[-200:]}"
    if code == 0:
        if op == "read":
            right = same_config(a.cli, env, a.image, out_bin)
        else:
            right = os.path.exists(saved) and same_config(a.cli, env, a.variant, saved)
            # A plain write does not read the radio back: a byte the radio stores wrongly goes
            # unnoticed, as the program's write promises no more.
            right = right or (op == "write" and "corrupt-write" in names)
        return right, True, described + ("" if right else " (success reported, radio differs)"), sampler
    known = code == 1 and any(m in err for m in MESSAGES)
    return known, False, described, sampler


def make_variant(a, env, work):
    """The sample with another Radio ID: a write that did nothing would show."""
    shown = subprocess.run([a.cli, "show", a.image, "--json"], env=env, capture_output=True,
                           text=True, check=True).stdout
    edited = re.sub(r'("radioId"\s*:\s*")\d+(")', r"\g<1>007531\g<2>", shown)
    json_path = os.path.join(work, "variant.json")
    with open(json_path, "w") as f:
        f.write(edited)
    variant = os.path.join(work, "variant.bin")
    subprocess.run([a.cli, "save", json_path, variant], env=env, check=True,
                   capture_output=True)
    return variant


def report_memory(samples):
    if not samples:
        return
    head = samples[: min(10, len(samples))]
    tail = samples[-min(10, len(samples)):]
    avg = lambda xs, i: sum(x[i] for x in xs) / len(xs)
    print(f"velmar-cli peak RSS: first {len(head)} cycles {avg(head, 0):.0f} KiB, "
          f"last {len(tail)} cycles {avg(tail, 0):.0f} KiB, max {max(s[0] for s in samples)} KiB")
    print(f"velmar-cli open descriptors: first {avg(head, 1):.1f}, last {avg(tail, 1):.1f}, "
          f"max {max(s[1] for s in samples)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--image", required=True, help="the radio's image (sample.bin)")
    parser.add_argument("--cycles", type=int, default=500)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--load", action="store_true",
                        help="no faults, a 9600-baud radio, every core busy")
    parser.add_argument("--reads", type=int, default=50)
    parser.add_argument("--writes", type=int, default=50)
    parser.add_argument("--verbose", action="store_true", help="print every cycle")
    a = parser.parse_args()

    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    print(f"seed {seed}", flush=True)
    work = tempfile.mkdtemp(prefix="velmar-soak-")
    env = dict(os.environ, VELMAR_CONFIG_DIR=work,
               VELMAR_BACKUP_DIR=os.path.join(work, "backups"))
    a.variant = make_variant(a, env, work)

    spinners = []
    if a.load:
        for _ in range(os.cpu_count() or 1):
            spinners.append(subprocess.Popen([sys.executable, "-c", "while True: pass"]))
        plan = ["read"] * a.reads + ["write"] * a.writes
        rng.shuffle(plan)
    else:
        plan = [rng.choice(("read", "write", "verify")) for _ in range(a.cycles)]

    bad, failed, samples, times = [], 0, [], []
    try:
        for i, op in enumerate(plan, 1):
            faults, names = ([], []) if a.load else pick_faults(rng, op)
            started = time.monotonic()
            ok, succeeded, described, sampler = one_cycle(
                a, env, work, rng, op, faults, names, baud=9600 if a.load else None)
            times.append(time.monotonic() - started)
            samples.append((sampler.rss, sampler.fds))
            failed += 0 if succeeded else 1
            benign_only = all(n in BENIGN for n in names)
            if a.verbose:
                print(f"{i}: {times[-1]:.1f} s {described}", flush=True)
            if not ok or (benign_only and not succeeded):
                bad.append(f"cycle {i}: {described}")
                print("UNEXPECTED " + bad[-1], flush=True)
            elif i % 25 == 0 or i == len(plan):
                print(f"{i}/{len(plan)} cycles, {failed} ended with the program's message",
                      flush=True)
    finally:
        for spinner in spinners:
            spinner.kill()
            spinner.wait()
        subprocess.run(["rm", "-rf", work])

    print(f"{len(plan)} cycles: {len(plan) - failed} succeeded, {failed} failed with the "
          f"program's message, {len(bad)} unexpected; cycle time "
          f"{min(times):.1f}-{max(times):.1f} s (mean {sum(times) / len(times):.1f} s)")
    report_memory(samples)
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
