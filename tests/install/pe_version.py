#!/usr/bin/env python3
"""Reads a Windows program's version resource and manifest back from the .exe and checks them.

Usage: pe_version.py VERSION PROGRAM.exe...
Each program must carry VS_VERSION_INFO whose fixed file and product versions and whose
FileVersion, ProductVersion and CompanyName strings say VERSION and "Pelmox developers", an
icon, and a manifest that names Windows 7 to 11 and per-monitor (v2) DPI awareness. Only the
standard library: the PE layout is read by hand.
"""
import struct
import sys

RT_ICON_GROUP, RT_VERSION, RT_MANIFEST = 14, 16, 24


def sections(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from(
        "<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size
    found = []
    for i in range(count):
        at = table + 40 * i
        size, rva, _, raw = struct.unpack_from("<IIII", data, at + 8)
        found.append((rva, size, raw))
    return resource_rva, found


def offset_of(rva, found):
    for start, size, raw in found:
        if start <= rva < start + max(size, 1):
            return raw + rva - start
    raise ValueError("address %#x is in no section" % rva)


def resources(data):
    """{type: [bytes of each resource of that type]}"""
    root_rva, found = sections(data)
    base = offset_of(root_rva, found)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
            yield name, target

    result = {}
    for kind, to_names in entries(base):
        for _, to_languages in entries(base + (to_names & 0x7FFFFFFF)):
            for _, to_data in entries(base + (to_languages & 0x7FFFFFFF)):
                rva, size = struct.unpack_from("<II", data, base + to_data)
                at = offset_of(rva, found)
                result.setdefault(kind, []).append(data[at:at + size])
    return result


def version_strings(block):
    """The fixed versions and the StringFileInfo values of a VS_VERSIONINFO block."""
    def align(n):
        return (n + 3) & ~3

    def node(at):
        length, value_length, is_text = struct.unpack_from("<HHH", block, at)
        end = block.index(b"\0\0", at + 6)
        while (end - (at + 6)) % 2:
            end = block.index(b"\0\0", end + 1)
        key = block[at + 6:end].decode("utf-16-le")
        value_at = align(end + 2)
        return length, value_length, is_text, key, value_at

    length, value_length, _, key, value_at = node(0)
    if key != "VS_VERSION_INFO":
        raise ValueError("no VS_VERSION_INFO")
    fixed = struct.unpack_from("<13I", block, value_at)
    if fixed[0] != 0xFEEF04BD:
        raise ValueError("no VS_FIXEDFILEINFO")
    file_version = (fixed[2] >> 16, fixed[2] & 0xFFFF, fixed[3] >> 16, fixed[3] & 0xFFFF)
    product_version = (fixed[4] >> 16, fixed[4] & 0xFFFF, fixed[5] >> 16, fixed[5] & 0xFFFF)
    strings = {}

    def walk(at, end, depth):
        while at < end:
            size, value_size, is_text, name, value = node(at)
            if size == 0:
                break
            if depth == 2:
                text = block[value:value + 2 * value_size].decode("utf-16-le")
                strings[name] = text.rstrip("\0")
            elif name in ("StringFileInfo",) or depth == 1:
                walk(value, at + size, depth + 1)
            at = align(at + size)

    walk(align(value_at + value_length), length, 0)
    return file_version, product_version, strings


def check(version, path):
    with open(path, "rb") as f:
        data = f.read()
    found = resources(data)
    problems = []
    if RT_ICON_GROUP not in found:
        problems.append("no icon")
    if RT_VERSION not in found:
        return problems + ["no version resource"]
    file_version, product_version, strings = version_strings(found[RT_VERSION][0])
    wanted = tuple(int(n) for n in version.split(".")) + (0,)
    for name, got in (("file version", file_version), ("product version", product_version)):
        if got != wanted[:4]:
            problems.append("%s %s, not %s" % (name, got, wanted[:4]))
    for name, text in (("FileVersion", version), ("ProductVersion", version),
                       ("CompanyName", "Pelmox developers"), ("ProductName", "Pelmox")):
        if strings.get(name) != text:
            problems.append("%s is %r, not %r" % (name, strings.get(name), text))
    if not strings.get("FileDescription"):
        problems.append("no FileDescription")
    manifest = found.get(RT_MANIFEST, [b""])[0].decode("utf-8", "replace")
    for needed in ("35138b9a-5d96-4fbd-8e2d-a2440225f93a",  # Windows 7
                   "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a",  # Windows 10 and 11
                   "PerMonitorV2"):
        if needed not in manifest:
            problems.append("the manifest lacks %s" % needed)
    return problems


def main():
    version, programs = sys.argv[1], sys.argv[2:]
    failed = False
    for program in programs:
        problems = check(version, program)
        for problem in problems:
            print("FAIL: %s: %s" % (program, problem))
        failed = failed or bool(problems)
        if not problems:
            print("PASS: %s carries version %s, its icon and its manifest" % (program, version))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
