#!/usr/bin/env python3
"""Runs two builds of pelmox-cli over the same inputs and compares what each does.

Usage: scripts/differential.py [--corpora] [--bench-inputs DIR] [--jobs N]
                               REFERENCE_CLI NEW_CLI WORK_DIR [EXTRA_INPUT...]

Two directions are compared, each counted apart:
  conversions  a text (cards or Markdown) made into calculator files;
  read-backs   a calculator file (NoteFolio, Text Editor or group) read back into texts,
               with --to-text and without.
Every case runs in a folder of its own, three times per build (the later runs find the
output's name taken; once for the kinds of output beyond each model's default, and for a
read-back), under a fixed clock (a preloaded time() that always answers the same
second), so that labels, checksums and time-stamped names agree between the builds. Compared:
the exit status, standard output, standard error and every file the run leaves in its folder.
Each calculator file a conversion writes is then read back by both builds and compared the
same way (at most 50 of one case, the first by name).

Inputs: a few hundred generated texts (line ends, zero bytes, mapped bytes, Ctrl-Z, names of
every length, blank name lines, preambles, card text around the size limit, UTF-8 texts and
invalid UTF-8), with every model and encoding, plus the files given (a folder gives every file
under it). A calculator file, by its extension, is read back; a file of the variable-file
fuzzer's folders, which holds a calculator file's bytes under no extension, is read back as a
group, a Text Editor and a NoteFolio document; any other file is converted with each model,
and once each as a Text Editor document, split, both, into a group, and as Markdown.

--corpora adds every corpus of the project: tests/data, examples, the fuzzers' seeds and kept
crashes (fuzz/corpus, fuzz/roundtrip_corpus, fuzz/variable_file_corpus, fuzz/*crashes*), and
the benchmarks' inputs, run as `make bench` runs them too (the 1,000 small notes in one call,
the megabyte of notes with --split --group). Those inputs are written by bench/inputs.cpp: the
script compiles bench/write_inputs.cpp with it (a C++ compiler is all it needs), unless
--bench-inputs names a folder that holds them already.

Prints the counts per direction and per source, and exits 1 naming each case that differs.
"""
import argparse
import concurrent.futures
import glob
import os
import random
import shutil
import subprocess
import sys

MODELS = ["v200", "ti92plus", "ti89"]
ENCODINGS = ["auto", "utf-8", "windows-1252"]
LIMIT = 65523
CALCULATOR_EXTENSIONS = (".v2y", ".9xy", ".89y", ".v2t", ".9xt", ".89t", ".v2g", ".9xg", ".89g")
# Each written file read back at most this often per case, so that a run of 1,000 notes does not
# read back 3,000 files of one shape.
READ_BACKS_PER_CASE = 50
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def fixed_clock_library(work):
    source = os.path.join(work, "fixtime.c")
    library = os.path.join(work, "fixtime.so")
    with open(source, "w") as f:
        f.write("#include <time.h>\n"
                "time_t time(time_t *t) { if (t) *t = 1700000000; return 1700000000; }\n")
    subprocess.run(["cc", "-shared", "-fPIC", "-o", library, source], check=True)
    return library


class Case:
    """One comparison: files put in a folder, one command line over them."""

    def __init__(self, source, name, files, args, direction="conversions", times=3):
        self.source = source        # where the inputs come from, for the counts
        self.name = name
        self.files = files          # [(file name, bytes)], given on the command line in order
        self.args = args
        self.direction = direction  # "conversions" or "read-backs"
        self.times = times          # runs in one folder: the later ones find the names taken


def generated(rng):
    """Yields the generated cases."""
    ends = [b"\r\n", b"\n", b"\r"]
    names = [b"notes\\list", b"list", b"", b"   ", b"toolong99\\x", b"f\\toolong99", b"\\n",
             b"f\\", b"ab\xbbcd\\e\xae", b"\xc3\xa9t\xc3\xa9\\caf\xc3\xa9", b"a/b\\c", b"f\\n\x00x",
             b"12345678\\12345678", b"\x1a\\\x1a", b"**TI89**", b"x" * 300]
    words = [b"milk", b"=", b"==", b"= title", b"", b" ", b"\x00", b"a\x00b", b"\xbb", b"\xae",
             b"\x80", b"\x81", b"\x1a", b"\xc3\xa9", b"\xe2\x80\x9c", b"\xe2\x84\xa6", b"\xce\xa9",
             b"x\xcc\x84", b"\xf0\x9f\x98\x80", b"\xed\xa0\x80", b"\xef\xbb", b"\xff", b"\t",
             b"\r", b"long " * 40]

    def case(name, data, model, encoding):
        return Case("generated", name, [("in.txt", data)],
                    ["--model=" + model, "--encoding=" + encoding])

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
        yield case("gen%03d" % i, data, rng.choice(MODELS), rng.choice(ENCODINGS))
    # Card text around the limit: one long line, with every line end, ASCII and mapped bytes.
    for delta in (-3, -2, -1, 0, 1, 2, 3, 12):
        for end in ends:
            for fill in (b"a", b"\xbb", b"\xc3\xa9"):
                body = fill * ((LIMIT + delta) // len(fill))
                data = b"n\\big" + end + b"=" + end + body + end
                yield case("limit%+d-%s-%s" % (delta, end.hex(), fill.hex()), data,
                           rng.choice(MODELS), "auto")
    # Many short cards up to and past the limit.
    for cards in (100, 2000, 6000, 9000):
        data = b"n\\many\n" + b"".join(b"=c%d\nline\n" % c for c in range(cards))
        yield case("cards%d" % cards, data, "v200", "auto")
    # Every model and encoding for a few texts.
    for model in MODELS:
        for encoding in ENCODINGS:
            yield case("cross-%s-%s-1252" % (model, encoding),
                       b"f\\shop\r\nc\r\n=Milk \xbb\r\n2 l\r\n=Eggs\xae\r\n", model, encoding)
            yield case("cross-%s-%s-utf8" % (model, encoding),
                       b"f\\caf\xc3\xa9\n=\xe2\x84\xa6 \xe2\x80\x9cx\xe2\x80\x9d\nx\xcc\x84\n",
                       model, encoding)


def files_under(path):
    """Every file given by a path: itself, or each file under a folder, in order."""
    if os.path.isfile(path):
        return [path]
    found = []
    for folder, subfolders, names in os.walk(path):
        subfolders[:] = sorted(s for s in subfolders if not s.startswith("."))
        found.extend(os.path.join(folder, n) for n in sorted(names) if not n.startswith("."))
    return found


def cases_of_file(source, path, tag):
    """The cases one given file makes: read back if it is a calculator file, else converted
    with each model and each kind of output."""
    with open(path, "rb") as f:
        data = f.read()
    name = os.path.basename(path)
    if name.lower().endswith(CALCULATOR_EXTENSIONS):
        return [Case(source, "%s-%s" % (tag, mode or "back"), [(name, data)], [mode] if mode else [],
                     "read-backs", 1) for mode in ("", "--to-text")]
    if "variable_file" in source or "variable_file" in os.path.dirname(path):
        # The variable-file fuzzer's bytes: a calculator file under no name of its kind.
        return [Case(source, "%s-as%s-%s" % (tag, ext, mode or "back"), [("in" + ext, data)],
                     [mode] if mode else [], "read-backs", 1)
                for ext in (".v2g", ".89t", ".9xy") for mode in ("", "--to-text")]
    cases = [Case(source, "%s-%s" % (tag, model), [(name, data)], ["--model=" + model])
             for model in MODELS]
    variants = [["--kind=text"], ["--split"], ["--kind=text", "--split"], ["--group=grp"],
                ["--input=markdown"]]
    for i, variant in enumerate(variants):
        model = MODELS[(i + len(tag)) % len(MODELS)]
        cases.append(Case(source, "%s-%s-%s" % (tag, "".join(v.strip("-") for v in variant), model),
                          [(name, data)], variant + ["--model=" + model], times=1))
    return cases


def given_cases(source, paths):
    cases = []
    for given in paths:
        for path in files_under(given):
            tag = os.path.relpath(path, given if os.path.isdir(given) else os.path.dirname(given))
            tag = source.replace("/", "_") + "-" + tag.replace(os.sep, "_")
            cases.extend(cases_of_file(source, path, tag))
    return cases


def bench_inputs(work, folder):
    """The benchmarks' inputs: the folder given, or written by bench/inputs.cpp compiled here."""
    if folder:
        return os.path.abspath(folder)
    program = os.path.join(work, "write_inputs")
    compiler = os.environ.get("CXX", "c++")
    subprocess.run([compiler, "-std=c++17", "-O1", "-I" + ROOT,
                    "-I" + os.path.join(ROOT, "tests", "support"),
                    os.path.join(ROOT, "bench", "write_inputs.cpp"),
                    os.path.join(ROOT, "bench", "inputs.cpp"), "-o", program], check=True)
    folder = os.path.join(work, "bench-inputs")
    subprocess.run([program, folder], check=True)
    return folder


def bench_cases(folder):
    """The benchmarks' inputs, each converted as the other given files are, and as the
    benchmarks run them: the 1,000 small notes in one call, the megabyte with --split --group."""
    def read(name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()

    cases = []
    for name in ("big.txt", "comments.txt", "kurs.txt"):
        cases.extend(cases_of_file("bench", os.path.join(folder, name), "bench-" + name))
    small = sorted(os.listdir(os.path.join(folder, "small")))
    cases.append(Case("bench", "bench-1000-files",
                      [(n, read(os.path.join("small", n))) for n in small], []))
    cases.append(Case("bench", "bench-split-group", [("kurs.txt", read("kurs.txt"))],
                      ["--split", "--group=kurs"]))
    return cases


def corpora(work, bench_folder):
    """(source, folder) of every corpus of the project, and the benchmarks' inputs."""
    found = [(folder, os.path.join(ROOT, folder))
             for folder in ("tests/data", "examples", "fuzz/corpus", "fuzz/roundtrip_corpus",
                            "fuzz/variable_file_corpus")]
    for crashes in sorted(glob.glob(os.path.join(ROOT, "fuzz", "*crashes*"))):
        found.append((os.path.relpath(crashes, ROOT), crashes))
    return [c for c in found if os.path.isdir(c[1])], bench_cases(bench_inputs(work, bench_folder))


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
    proc = subprocess.run([cli] + args, cwd=folder, env=env, capture_output=True, timeout=300)
    return proc.returncode, proc.stdout, proc.stderr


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


def run_both(clis, work, folder_name, files, args, library, times):
    """Runs each build `times` times over the files in a folder of its own; what each did."""
    results = []
    for which, cli in enumerate(clis):
        folder = os.path.join(work, ("ref", "new")[which], folder_name)
        os.makedirs(folder)
        for name, data in files:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        runs = [run(cli, folder, args + [name for name, _ in files], library)
                for _ in range(times)]
        results.append({"status": [r[0] for r in runs], "stdout": [r[1] for r in runs],
                        "stderr": [r[2] for r in runs], "files": snapshot(folder)})
        shutil.rmtree(folder)
    return results


def compare(clis, work, case, library):
    """Compares one case and the read-backs of what it wrote; [(direction, difference or None)]."""
    ref, new = run_both(clis, work, case.name, case.files, case.args, library, case.times)
    where = first_difference(ref, new)
    outcomes = [(case.direction, where and "%s %s: %s" % (case.name, " ".join(case.args), where))]
    if where or case.direction != "conversions":
        return outcomes
    given = {name for name, _ in case.files}
    written = [(name, content) for name, content in sorted(ref["files"].items())
               if name not in given and name.lower().endswith(CALCULATOR_EXTENSIONS)]
    for i, (name, content) in enumerate(written[:READ_BACKS_PER_CASE]):
        for mode in ([], ["--to-text"]):
            folder = "%s-back%d%s" % (case.name, i, "".join(mode))
            again = run_both(clis, work, folder, [(name, content)], mode, library, 1)
            where = first_difference(*again)
            outcomes.append(("read-backs", where and "%s read back %s %s: %s" % (
                case.name, name, " ".join(mode), where)))
    return outcomes


def main():
    parser = argparse.ArgumentParser(
        description="Compares two builds of pelmox-cli over the same inputs.",
        usage=__doc__.split("\n\n")[1].strip()[len("Usage: "):])
    parser.add_argument("reference", help="the pelmox-cli to compare with")
    parser.add_argument("new", help="the pelmox-cli compared")
    parser.add_argument("work", help="a folder for the runs, emptied first")
    parser.add_argument("extra", nargs="*", help="more files or folders of inputs")
    parser.add_argument("--corpora", action="store_true",
                        help="add every corpus of the project and the benchmarks' inputs")
    parser.add_argument("--bench-inputs", metavar="DIR",
                        help="the benchmarks' inputs already written (bench/write_inputs)")
    parser.add_argument("--jobs", type=int, default=2, help="cases run at once (2)")
    options = parser.parse_intermixed_args()
    clis = [os.path.abspath(options.reference), os.path.abspath(options.new)]
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    library = fixed_clock_library(work)
    cases = list(generated(random.Random(17)))
    if options.corpora:
        folders, bench = corpora(work, options.bench_inputs)
        for source, folder in folders:
            cases.extend(given_cases(source, [folder]))
        cases.extend(bench)
    elif options.bench_inputs:
        cases.extend(bench_cases(os.path.abspath(options.bench_inputs)))
    cases.extend(given_cases("given", options.extra))
    for number, case in enumerate(cases):  # a folder of its own, whatever was given twice
        case.name = "%05d-%s" % (number, case.name)

    counts = {}  # (source, direction) -> [agreed, differed]
    differences = []
    with concurrent.futures.ThreadPoolExecutor(max(1, options.jobs)) as pool:
        for case, outcomes in zip(cases, pool.map(
                lambda c: compare(clis, work, c, library), cases)):
            for direction, where in outcomes:
                tally = counts.setdefault((case.source, direction), [0, 0])
                tally[1 if where else 0] += 1
                if where:
                    differences.append(where)

    print("%-28s %-12s %8s %8s" % ("source", "direction", "agreed", "differed"))
    for (source, direction), (agreed, differed) in sorted(counts.items()):
        print("%-28s %-12s %8d %8d" % (source, direction, agreed, differed))
    for direction in ("conversions", "read-backs"):
        agreed = sum(v[0] for (s, d), v in counts.items() if d == direction)
        differed = sum(v[1] for (s, d), v in counts.items() if d == direction)
        print("%s: %d agreed, %d differed" % (direction, agreed, differed))
    for line in differences:
        print("DIFFERS " + line)
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main()
