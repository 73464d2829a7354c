#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: small valid archives into DIR/archive, the same
cut short or without their directory into DIR/walk, deflate
streams, raw and zlib-wrapped, into DIR/inflate, Deflate64 streams into DIR/deflate64, the data
of the library methods, a byte choosing the method first, into DIR/codecs, and encrypted entries'
bytes into DIR/decrypt."""
import bz2
import io
import lzma
import shutil
import struct
import os
import subprocess
import sys
import tempfile
import zipfile
import zlib

TEXT = b"the quick brown fox jumps over the lazy dog\n" * 20
NOISE = bytes((i * 7919 + 13) % 251 for i in range(700))


def zipfile_archives():
    """Archives written by Python's zipfile: name -> bytes."""
    def build(entries, comment=b""):
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w") as archive:
            archive.comment = comment
            for name, data, method, entry_comment in entries:
                info = zipfile.ZipInfo(name, date_time=(2011, 9, 1, 12, 0, 0))
                info.compress_type = method
                info.comment = entry_comment
                archive.writestr(info, data)
        return out.getvalue()

    deflated, stored = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
    return {
        "empty": build([]),
        "deflate": build([("a.txt", TEXT, deflated, b"")]),
        "stored": build([("a.txt", TEXT, stored, b"")]),
        "mixed": build([("dir/", b"", stored, b""), ("dir/text.txt", TEXT, deflated, b""),
                        ("noise.bin", NOISE, stored, b""), ("empty", b"", deflated, b"")]),
        "comments": build([("a.txt", b"alpha", deflated, b"entry comment")], comment=b"archive comment"),
        "utf8-names": build([("caf\u00e9/\u00fcber.txt", TEXT, deflated, "\u00e9t\u00e9".encode()),
                             ("\u65e5\u672c.txt", b"x", stored, b"")]),
    }


def forced_zip64():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        with archive.open("forced.txt", "w", force_zip64=True) as entry:
            entry.write(TEXT)
    return out.getvalue()


def zip64_every_field():
    """Every size, offset and count in ZIP64 records: the end record, its locator, both extra
    fields, and a stub before the archive whose offsets were not adjusted to it."""
    saved = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 10, 1
    try:
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w") as archive:
            archive.writestr("a.txt", TEXT, zipfile.ZIP_DEFLATED)
            archive.writestr("b.bin", NOISE, zipfile.ZIP_STORED)
        every_field = out.getvalue()
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = saved
    return {"zip64-every-field": every_field, "zip64-stubbed": b"MZ" * 256 + every_field}


class Unseekable(io.RawIOBase):
    """An output zipfile cannot seek back in, so it puts data descriptors after the data."""
    def __init__(self):
        super().__init__()
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, chunk):
        self.data += chunk
        return len(chunk)


def unseekable_archive():
    out = Unseekable()
    with zipfile.ZipFile(out, "w") as archive:
        archive.writestr(zipfile.ZipInfo("stored.bin", (2011, 9, 1, 12, 0, 0)), NOISE)
        archive.writestr(zipfile.ZipInfo("text.txt", (2011, 9, 1, 12, 0, 0)), TEXT, zipfile.ZIP_DEFLATED)
    return bytes(out.data)


def zip_tool_archives(work):
    """Archives written by zip: from standard input to standard output (a data descriptor after
    the data), and with an archive comment."""
    archives = {}
    archives["descriptor-deflate"] = subprocess.run(["zip", "-q", "-", "-"], input=TEXT, cwd=work,
                                                    stdout=subprocess.PIPE, check=True).stdout
    with open(os.path.join(work, "file.txt"), "wb") as text:
        text.write(TEXT)
    for name, options, comment in [("zip-comment", ["-z"], b"comment by zip\n"), ("zip64-zip", ["-fz"], b"")]:
        target = os.path.join(work, name + ".zip")
        subprocess.run(["zip", "-q", *options, target, "file.txt"], input=comment, cwd=work, check=True)
        with open(target, "rb") as archive:
            archives[name] = archive.read()
    return archives


def deflate_streams():
    streams = {}
    for label, data in [("empty", b""), ("text", TEXT), ("noise", NOISE), ("zeros", bytes(20000))]:
        for level in (0, 1, 6, 9):
            for wbits, form in [(-15, "raw"), (15, "zlib")]:
                packer = zlib.compressobj(level, zlib.DEFLATED, wbits)
                streams[f"{form}-{label}-{level}"] = packer.compress(data) + packer.flush()
        fixed = zlib.compressobj(6, zlib.DEFLATED, -15, 8, zlib.Z_FIXED)
        streams[f"raw-{label}-fixed"] = fixed.compress(data) + fixed.flush()
    with_dict = zlib.compressobj(6, zlib.DEFLATED, 15, zdict=b"quick brown fox")
    streams["zlib-dictionary"] = with_dict.compress(TEXT) + with_dict.flush()
    return streams


def encrypted_entries():
    """Stored bytes of encrypted entries for fuzz_decrypt: a kind byte, then salt or header and
    data; the target writes the password check in itself."""
    entries = {}
    for kind in range(7):
        for label, data in [("empty", b""), ("text", TEXT), ("noise", NOISE)]:
            entries[f"kind{kind}-{label}"] = bytes([kind]) + bytes(range(28)) + data
    return entries


def entry_data(archive):
    """The stored bytes of each entry of an archive: name -> bytes."""
    data = {}
    with zipfile.ZipFile(io.BytesIO(archive)) as opened:
        for info in opened.infolist():
            start = info.header_offset + 26
            name_length, extra_length = struct.unpack("<HH", archive[start:start + 4])
            begin = start + 4 + name_length + extra_length
            data[info.filename] = archive[begin:begin + info.compress_size]
    return data


def deflate64_streams(work):
    """Deflate64 from 7-Zip where it is installed, and deflate without matches, which reads alike."""
    streams = {}
    for label, data in [("empty", b""), ("text", TEXT), ("noise", NOISE)]:
        for level, strategy, form in [(6, zlib.Z_HUFFMAN_ONLY, "huffman"), (0, zlib.Z_DEFAULT_STRATEGY, "stored")]:
            packer = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
            streams[f"{form}-{label}"] = packer.compress(data) + packer.flush()
    if shutil.which("7zz"):
        with open(os.path.join(work, "far.txt"), "wb") as far:
            far.write(NOISE * 200 + TEXT * 50 + bytes(70000))
        target = os.path.join(work, "d64.zip")
        subprocess.run(["7zz", "a", "-bd", "-tzip", "-mm=Deflate64", "-mx=9", target, "far.txt", "file.txt"],
                       cwd=work, stdout=subprocess.DEVNULL, check=True)
        with open(target, "rb") as archive:
            for name, data in entry_data(archive.read()).items():
                streams["7zz-" + name] = data
    return streams


# The first byte of a codecs input chooses the decoder by its high half: 0 bzip2, 1 LZMA,
# 2 Zstandard, 3 xz; its bits 1 and 3 are the entry's flag, which LZMA looks at.
def codec_inputs():
    inputs = {}
    for label, data in [("empty", b""), ("text", TEXT), ("noise", NOISE)]:
        inputs[f"bzip2-{label}"] = b"\x00" + bz2.compress(data)
        raw = lzma.compress(data, format=lzma.FORMAT_RAW, filters=[{"id": lzma.FILTER_LZMA1}])
        properties = lzma._encode_filter_properties({"id": lzma.FILTER_LZMA1})
        inputs[f"lzma-{label}"] = b"\x12" + b"\x09\x14\x05\x00" + properties + raw
        inputs[f"xz-{label}"] = b"\x30" + lzma.compress(data)
        if shutil.which("zstd"):
            inputs[f"zstd-{label}"] = b"\x20" + subprocess.run(["zstd", "-q", "-c"], input=data,
                                                                stdout=subprocess.PIPE, check=True).stdout
    return inputs


def damaged(archives):
    """The archives as a download cut short or a disk that lost its directory leaves them: cut at
    10, 50 and 99 per cent and one byte short, the directory or the end record zeroed."""
    out = {}
    for name, data in archives.items():
        end = data.rfind(b"PK\x05\x06")
        directory = struct.unpack_from("<I", data, end + 16)[0] if end >= 0 else len(data)
        for percent in (10, 50, 99):
            out[f"{name}-cut{percent}"] = data[:len(data) * percent // 100]
        out[f"{name}-short"] = data[:-1]
        if end >= 0 and directory < end:
            out[f"{name}-nodirectory"] = data[:directory] + bytes(end - directory) + data[end:]
            out[f"{name}-noend"] = data[:end] + bytes(len(data) - end)
    return out


def piece_indexes():
    """Changes laid over fuzz_pieces' true index of 19 units: none, two lengths changed, all but
    the version cut off; and a raw block with its sizes in front."""
    true_index = bytes(5 + 4 * 19)
    moved = bytearray(true_index)
    moved[5] ^= 0x03
    moved[9] ^= 0x03
    raw = struct.pack("<QQ", 1000, 1 << 20) + bytes([1]) + struct.pack("<I", 1 << 19) + struct.pack("<II", 600, 400)
    return {"true": true_index, "moved": bytes(moved), "version": b"\x03", "raw": raw}


def write_all(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


def main():
    target = sys.argv[1]
    archives = zipfile_archives()
    archives["zip64-forced"] = forced_zip64()
    archives.update(zip64_every_field())
    archives["descriptor-unseekable"] = unseekable_archive()
    with tempfile.TemporaryDirectory() as work:
        archives.update(zip_tool_archives(work))
        write_all(os.path.join(target, "deflate64"), deflate64_streams(work))
    write_all(os.path.join(target, "archive"), archives)
    write_all(os.path.join(target, "walk"), damaged(archives))
    write_all(os.path.join(target, "inflate"), deflate_streams())
    write_all(os.path.join(target, "decrypt"), encrypted_entries())
    write_all(os.path.join(target, "codecs"), codec_inputs())
    write_all(os.path.join(target, "pieces"), piece_indexes())


if __name__ == "__main__":
    main()
