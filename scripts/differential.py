#!/usr/bin/env python3
"""Runs two builds of pelmox-cli over the same inputs and compares what each does.

Usage: scripts/differential.py REFERENCE_CLI NEW_CLI WORK_DIR [EXTRA_INPUT...]

Every input is converted in a folder of its own, three times per build (the later runs find
the output's name taken), under a fixed clock (a
preloaded time() that always answers the same second), so that labels, checksums and
time-stamped names agree between the builds. Compared: the exit status, standard output,
standard error and every file the run leaves in its folder. Each written NoteFolio file is
then read back (with --to-text and without) by both builds and compared the same way.

Inputs: a few hundred generated texts (line ends, zero bytes, mapped bytes, Ctrl-Z, names of
every length, blank name lines, preambles, card text around the size limit, UTF-8 texts and
invalid UTF-8), with every model and encoding, plus any files or folders given.
Exits 1 and names each input that differs.
"""
import os
import random
import shutil
import subprocess
import sys

MODELS = ["v200", "ti92plus", "ti89"]
ENCODINGS = ["auto", "utf-8", "windows-1252"]
LIMIT = 65523


def fixed_clock_library(work):
    source = os.path.join(work, "fixtime.c")
    library = os.path.join(work, "fixtime.so")
    with open(source, "w") as f:
        f.write("#include <time.h>\n"
                "time_t time(time_t *t) { if (t) *t = 1700000000; return 1700000000; }\n")
    subprocess.run(["cc", "-shared", "-fPIC", "-o", library, source], check=True)
    return library


def generated(rng):
    """Yields (name, bytes, options) for the generated inputs."""
    ends = [b"\r\n", b"\n", b"\r"]
    names = [b"notes\\list", b"list", b"", b"   ", b"toolong99\\x", b"f\\toolong99", b"\\n",
             b"f\\", b"ab\xbbcd\\e\xae", b"\xc3\xa9t\xc3\xa9\\caf\xc3\xa9", b"a/b\\c", b"f\\n\x00x",
             b"12345678\\12345678", b"\x1a\\\x1a", b"**TI89**", b"x" * 300]
    words = [b"milk", b"=", b"==", b"= title", b"", b" ", b"\x00", b"a\x00b", b"\xbb", b"\xae",
             b"\x80", b"\x81", b"\x1a", b"\xc3\xa9", b"\xe2\x80\x9c", b"\xe2\x84\xa6", b"\xce\xa9",
             b"x\xcc\x84", b"\xf0\x9f\x98\x80", b"\xed\xa0\x80", b"\xef\xbb", b"\xff", b"\t",
             b"\r", b"long " * 40]
    for i in range(320):
        end = rng.choice(ends)
        parts = []
        if rng.random() < 0.1:
            parts.append(b"\xef\xbb\xbf")
        parts.append(rng.choice(names) + end)
        for _ in range(rng.randrange(0, 3)):  # preamble
            parts.append(b"comment " + rng.choice(words) + rng.choice(ends))
        for _ in range(rng.randrange(0, 6)):
            parts.append(b"=" + rng.choice(words) + rng.choice(ends))
            for _ in range(rng.randrange(0, 5)):
                parts.append(b"".join(rng.choice(words) for _ in range(rng.randrange(0, 6))) +
                             rng.choice(ends))
        data = b"".join(parts)
        if rng.random() < 0.2:
            data = data.rstrip(b"\r\n")
        yield "gen%03d" % i, data, [rng.choice(MODELS), rng.choice(ENCODINGS)]
    # Card text around the limit: one long line, with every line end, ASCII and mapped bytes.
    for delta in (-3, -2, -1, 0, 1, 2, 3, 12):
        for end in ends:
            for fill in (b"a", b"\xbb", b"\xc3\xa9"):
                body = fill * ((LIMIT + delta) // len(fill))
                data = b"n\\big" + end + b"=" + end + body + end
                yield ("limit%+d-%s-%s" % (delta, end.hex(), fill.hex()), data,
                       [rng.choice(MODELS), "auto"])
    # Many short cards up to and past the limit.
    for cards in (100, 2000, 6000, 9000):
        data = b"n\\many\n" + b"".join(b"=c%d\nline\n" % c for c in range(cards))
        yield "cards%d" % cards, data, ["v200", "auto"]
    # Every model and encoding for a few texts.
    for model in MODELS:
        for encoding in ENCODINGS:
            yield ("cross-%s-%s-1252" % (model, encoding),
                   b"f\\shop\r\nc\r\n=Milk \xbb\r\n2 l\r\n=Eggs\xae\r\n", [model, encoding])
            yield ("cross-%s-%s-utf8" % (model, encoding),
                   b"f\\caf\xc3\xa9\n=\xe2\x84\xa6 \xe2\x80\x9cx\xe2\x80\x9d\nx\xcc\x84\n",
                   [model, encoding])


def snapshot(folder):
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                files[name] = f.read()
        else:
            files[name] = "<not a file>"
    return files


def run(cli, folder, args, library):
    env = dict(os.environ, LD_PRELOAD=library, TZ="UTC")
    proc = subprocess.run([cli] + args, cwd=folder, env=env, capture_output=True, timeout=60)
    return proc.returncode, proc.stdout, proc.stderr, snapshot(folder)


def first_difference(a, b):
    for key in ("status", "stdout", "stderr"):
        if a[key] != b[key]:
            return key
    if sorted(a["files"]) != sorted(b["files"]):
        return "file names %s / %s" % (sorted(a["files"]), sorted(b["files"]))
    for name in a["files"]:
        x, y = a["files"][name], b["files"][name]
        if x != y:
            at = next((i for i in range(min(len(x), len(y))) if x[i] != y[i]), min(len(x), len(y)))
            return "file %s at offset %d" % (name, at)
    return None


def compare(clis, work, case, data, args, library, differences, counts):
    results = []
    for which, cli in enumerate(clis):
        folder = os.path.join(work, ("ref", "new")[which], case)
        os.makedirs(folder)
        with open(os.path.join(folder, "in.txt"), "wb") as f:
            f.write(data)
        # Three runs in the one folder, so that the later ones find their names taken.
        for _ in range(3):
            status, out, err, files = run(cli, folder, args + ["in.txt"], library)
            results.append({"status": status, "stdout": out, "stderr": err, "files": files})
    counts["runs"] += 1
    results = [{key: [r[key] for r in results[i:i + 3]] if key != "files" else results[i + 2][key]
                for key in ("status", "stdout", "stderr", "files")} for i in (0, 3)]
    where = first_difference(*results)
    if where:
        differences.append("%s (%s): %s" % (case, " ".join(args), where))
        return
    # Read back what was written, both ways, from a copy of its own.
    for name, content in results[0]["files"].items():
        if name.endswith((".v2y", ".9xy", ".89y")):
            for mode in ([], ["--to-text"]):
                again = []
                for which, cli in enumerate(clis):
                    folder = os.path.join(work, ("ref", "new")[which], case + "-back" + "".join(mode))
                    os.makedirs(folder, exist_ok=True)
                    with open(os.path.join(folder, name), "wb") as f:
                        f.write(content)
                    status, out, err, files = run(cli, folder, mode + [name], library)
                    again.append({"status": status, "stdout": out, "stderr": err, "files": files})
                counts["read-backs"] += 1
                where = first_difference(*again)
                if where:
                    differences.append("%s read back %s: %s" % (case, mode, where))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    clis = [os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])]
    work = os.path.abspath(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    library = fixed_clock_library(work)
    rng = random.Random(17)
    cases = list(generated(rng))
    for extra in sys.argv[4:]:
        paths = [extra] if os.path.isfile(extra) else [
            os.path.join(extra, n) for n in sorted(os.listdir(extra))]
        for path in paths:
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    data = f.read()
                tag = os.path.basename(os.path.dirname(path)) + "-" + os.path.basename(path)
                for model in MODELS:
                    cases.append(("file-%s-%s" % (tag, model), data, ["--model=" + model]))
    differences = []
    counts = {"runs": 0, "read-backs": 0}
    for case, data, args in cases:
        if args and not args[0].startswith("--"):
            args = ["--model=" + args[0], "--encoding=" + args[1]]
        compare(clis, work, case, data, args, library, differences, counts)
    print("%d conversions and %d read-backs compared" % (counts["runs"], counts["read-backs"]))
    for line in differences:
        print("DIFFERS " + line)
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main()
