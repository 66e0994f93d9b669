#!/usr/bin/env python3
"""Prints the version resource of a Windows PE file, as Windows'
GetFileVersionInfo and VerQueryValue would read it: one line per value,

    FileVersion(fixed)=0.9.0.0
    ProductVersion(fixed)=0.9.0.0
    040904B0/FileVersion=0.9.0
    ...

read from the file's resource section with no Windows API, so that a test
on the build machine can compare it with the project's version. Exits 1
when the file has no version resource."""
import struct
import sys

RT_VERSION = 16


def fail(why):
    print(f"pe_version: {why}", file=sys.stderr)
    sys.exit(1)


def version_data(data):
    """The bytes of the first RT_VERSION resource."""
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        fail("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    if resource_rva == 0:
        fail("no resource section")
    table = optional + optional_size
    spans = []
    for i in range(sections):
        vsize, vaddr, rawsize, rawptr = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        spans.append((vaddr, max(vsize, rawsize), rawptr))

    def offset(rva):
        for vaddr, size, rawptr in spans:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + rawptr
        fail(f"RVA {rva:#x} lies in no section")

    base = offset(resource_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            yield name, target

    # Type, then name, then language: the first of each below RT_VERSION.
    node = None
    for name, target in entries(0):
        if name == RT_VERSION:
            node = target
    if node is None:
        fail("no version resource")
    while node & 0x80000000:
        node = next(entries(node & 0x7FFFFFFF))[1]
    rva, size = struct.unpack_from("<II", data, base + node)
    start = offset(rva)
    return data[start:start + size]


def align(n):
    return (n + 3) & ~3


def blocks(data, at, end):
    """The version blocks in data[at:end]: (key, value bytes, type, children span)."""
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        if length == 0:
            break
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = align(key_end + 2)
        value_size = value_length * 2 if kind == 1 else value_length
        value = data[value_at:value_at + value_size]
        yield key, value, kind, (align(value_at + value_size), at + length)
        at = align(at + length)


def main():
    with open(sys.argv[1], "rb") as f:
        data = version_data(f.read())
    root = next(blocks(data, 0, len(data)))
    key, fixed, _, (child_at, child_end) = root
    if key != "VS_VERSION_INFO":
        fail("the version resource does not start with VS_VERSION_INFO")
    signature, _, fms, fls, pms, pls = struct.unpack_from("<IIIIII", fixed, 0)
    if signature != 0xFEEF04BD:
        fail("no fixed file information")
    print(f"FileVersion(fixed)={fms >> 16}.{fms & 0xFFFF}.{fls >> 16}.{fls & 0xFFFF}")
    print(f"ProductVersion(fixed)={pms >> 16}.{pms & 0xFFFF}.{pls >> 16}.{pls & 0xFFFF}")
    for key, _, _, (at, end) in blocks(data, child_at, child_end):
        if key != "StringFileInfo":
            continue
        for table, _, _, (s_at, s_end) in blocks(data, at, end):
            for name, value, _, _ in blocks(data, s_at, s_end):
                print(f"{table}/{name}={value.decode('utf-16-le').rstrip(chr(0))}")


if __name__ == "__main__":
    main()
