#!/usr/bin/env python3
"""Static checks of the shipped Windows images of one build, x86 or x64.

    tools/check-image.py --arch x86|x64 FOLDER

FOLDER holds setup.exe, orv.dll and orvsample.dll. These checks stand behind an image on a
machine that cannot run it (no 32-bit code runs on many build machines), so they read the
files themselves:

- every image is PE32 for x86 (machine i386) or PE32+ for x64 (machine AMD64), and the stub
  is a GUI program and the libraries are DLLs;
- the stub and orv.dll import only DLLs that Windows always takes from its system folder
  (the known DLLs): their imports are resolved before any code of ours can restrict the DLL
  search, from the image's own folder first;
- the stub embeds its manifest (resource 1 of type 24) for any processor architecture, with
  the common-controls version 6 dependency;
- orv.dll exports ExtractArchive and ExtractArchiveError, and the plug-in RunTimeExecute,
  undecorated; on x86 each entry point removes its own arguments (stdcall): the first return
  instruction from the entry is `ret` with the argument bytes (44 for ExtractArchive's
  eleven arguments, 24 for RunTimeExecute's six).

Prints one line per image and exits 1 when any check fails, naming what is wrong.
"""
import argparse
import os
import re
import struct
import subprocess
import sys

MACHINES = {"x86": (0x14C, 0x10B, "PE32"), "x64": (0x8664, 0x20B, "PE32+")}
KNOWN_DLLS = {
    "advapi32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "ntdll.dll", "imm32.dll",
    "rpcrt4.dll", "ws2_32.dll", "psapi.dll", "setupapi.dll", "wldap32.dll", "normaliz.dll",
}
IMAGE_FILE_DLL = 0x2000
SUBSYSTEM_GUI = 2
RT_MANIFEST = 24
OBJDUMP = {"x86": "i686-w64-mingw32-objdump", "x64": "x86_64-w64-mingw32-objdump"}


class ImageError(Exception):
    pass


class PeImage:
    """The parts of a PE file the checks read; every read is bounds-checked."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            self.data = f.read()
        if self.u16(0) != 0x5A4D:
            raise ImageError("no MZ header")
        pe = self.u32(0x3C)
        if self.read(pe, 4) != b"PE\0\0":
            raise ImageError("no PE signature")
        self.machine, sections, _, _, _, optional_size, self.characteristics = struct.unpack_from(
            "<HHIIIHH", self.read(pe + 4, 20))
        opt = pe + 24
        self.magic = self.u16(opt)
        if self.magic == 0x10B:
            self.image_base = self.u32(opt + 28)
            directories = opt + 96
        elif self.magic == 0x20B:
            self.image_base = struct.unpack_from("<Q", self.read(opt + 24, 8))[0]
            directories = opt + 112
        else:
            raise ImageError("unknown optional-header magic 0x%x" % self.magic)
        self.subsystem = self.u16(opt + 68)
        count = self.u32(directories - 4)
        self.directories = [struct.unpack_from("<II", self.read(directories + 8 * i, 8))
                            for i in range(min(count, 16))]
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            entry = self.read(table + 40 * i, 40)
            vsize, rva, raw_size, raw = struct.unpack_from("<IIII", entry, 8)
            self.sections.append((rva, max(vsize, raw_size), raw, raw_size))

    def read(self, offset, size):
        if offset < 0 or offset + size > len(self.data):
            raise ImageError("read of %d bytes at 0x%x is outside the file" % (size, offset))
        return self.data[offset:offset + size]

    def u16(self, offset):
        return struct.unpack_from("<H", self.read(offset, 2))[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.read(offset, 4))[0]

    def offset(self, rva):
        for start, size, raw, raw_size in self.sections:
            if start <= rva < start + size and rva - start < raw_size:
                return raw + rva - start
        raise ImageError("address 0x%x is in no section" % rva)

    def text(self, rva):
        start = self.offset(rva)
        end = self.data.find(b"\0", start)
        if end < 0:
            raise ImageError("unterminated name at 0x%x" % rva)
        return self.data[start:end].decode("latin-1")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def imports(self):
        rva, size = self.directory(1)
        names = []
        if not rva:
            return names
        at = self.offset(rva)
        while True:
            descriptor = self.read(at, 20)
            if descriptor == bytes(20):
                return names
            names.append(self.text(struct.unpack_from("<I", descriptor, 12)[0]).lower())
            at += 20

    def named_exports(self):
        """(name, address of the name, address of the function) of every named export."""
        rva, size = self.directory(0)
        if not rva:
            return []
        at = self.offset(rva)
        count_names = self.u32(at + 24)
        functions, names, ordinals = (self.u32(at + 28), self.u32(at + 32), self.u32(at + 36))
        result = []
        for i in range(count_names):
            name_rva = self.u32(self.offset(names) + 4 * i)
            ordinal = self.u16(self.offset(ordinals) + 2 * i)
            result.append((self.text(name_rva), name_rva, self.u32(self.offset(functions) + 4 * ordinal)))
        return result

    def exports(self):
        """{name: rva} of the named exports."""
        return {name: function for name, _, function in self.named_exports()}

    def resource(self, type_id, name_id):
        """The bytes of the first language of resource (type_id, name_id), or None."""
        rva, size = self.directory(2)
        if not rva:
            return None
        root = self.offset(rva)

        def find(directory, wanted):
            named, numbered = self.u16(directory + 12), self.u16(directory + 14)
            for i in range(named + numbered):
                ident, target = struct.unpack_from("<II", self.read(directory + 16 + 8 * i, 8))
                if wanted is None or (not ident & 0x80000000 and ident == wanted):
                    return target
            return None

        level = root
        for wanted in (type_id, name_id, None):
            target = find(level, wanted)
            if target is None:
                return None
            if wanted is None and target & 0x80000000:
                return None
            level = root + (target & 0x7FFFFFFF)
        data_rva, data_size = struct.unpack_from("<II", self.read(level, 8))
        return self.read(self.offset(data_rva), data_size)


def first_return(image, arch, rva):
    """The first return instruction from `rva` on, as objdump prints it ("ret", "ret $0x2c")."""
    start = image.image_base + rva
    out = subprocess.run([OBJDUMP[arch], "-d", "--start-address=0x%x" % start,
                          "--stop-address=0x%x" % (start + 0x4000), image.path],
                         check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) >= 3:
            instruction = " ".join(parts[2].split())
            if re.match(r"^ret[lwq]?\b", instruction):
                return instruction
    return None


def check_kind(image, arch, dll, problems):
    machine, magic, kind = MACHINES[arch]
    if image.machine != machine or image.magic != magic:
        problems.append("is not %s for %s (machine 0x%x, magic 0x%x)" % (kind, arch, image.machine, image.magic))
    if dll and not image.characteristics & IMAGE_FILE_DLL:
        problems.append("is not a DLL")
    if not dll:
        if image.characteristics & IMAGE_FILE_DLL:
            problems.append("is a DLL, not a program")
        if image.subsystem != SUBSYSTEM_GUI:
            problems.append("has subsystem %d, not the GUI subsystem" % image.subsystem)


def check_known_imports(image, problems):
    imports = image.imports()
    if not imports:
        problems.append("has no import table")
    for dll in imports:
        if dll not in KNOWN_DLLS:
            problems.append("imports %s, which Windows may take from the program's folder" % dll)
    return imports


def check_exports(image, arch, wanted, problems):
    exports = image.exports()
    for name, argument_bytes in wanted.items():
        if name not in exports:
            decorated = [e for e in exports if e.strip("_@0123456789") == name or e.startswith(name + "@")]
            problems.append("does not export %s undecorated (exports: %s)" %
                            (name, ", ".join(sorted(exports)) or "none") +
                            (" - decorated as %s" % decorated[0] if decorated else ""))
            continue
        if arch == "x86" and argument_bytes is not None:
            ret = first_return(image, arch, exports[name])
            expected = "ret $0x%x" % argument_bytes if argument_bytes else "ret"
            if ret != expected:
                problems.append("%s does not remove its own %d argument bytes (stdcall): its first return is %r, "
                                "not %r" % (name, argument_bytes, ret, expected))
    return sorted(exports)


def check_manifest(image, problems):
    manifest = image.resource(RT_MANIFEST, 1)
    if manifest is None:
        problems.append("embeds no manifest (resource 1 of type 24)")
        return
    text = manifest.decode("utf-8", "replace")
    identities = re.findall(r"<assemblyIdentity\b[^>]*>", text)
    if not identities:
        problems.append("has a manifest without an assembly identity")
    for identity in identities:
        arch = re.search(r'processorArchitecture="([^"]*)"', identity)
        if not arch or arch.group(1) != "*":
            problems.append("manifest names processor architecture %r, not \"*\": %s" %
                            (arch.group(1) if arch else None, identity))
    if "Microsoft.Windows.Common-Controls" not in text:
        problems.append("manifest does not ask for the common controls version 6")


def check_folder(folder, arch, report=print):
    """Checks the three images in `folder`; returns a list of "image: problem" lines and reports
    one summary line per image."""
    failures = []
    rules = [
        ("setup.exe", False, {}, True),
        ("orv.dll", True, {"ExtractArchive": 44, "ExtractArchiveError": 0}, False),
        ("orvsample.dll", True, {"RunTimeExecute": 24}, False),
    ]
    for name, dll, exports, is_stub in rules:
        path = os.path.join(folder, name)
        problems = []
        summary = ""
        try:
            image = PeImage(path)
            check_kind(image, arch, dll, problems)
            if name != "orvsample.dll":
                summary = "imports " + " ".join(check_known_imports(image, problems))
            if exports:
                summary += ("; " if summary else "") + "exports " + " ".join(check_exports(image, arch, exports, problems))
            if is_stub:
                check_manifest(image, problems)
        except (OSError, ImageError, subprocess.CalledProcessError) as error:
            problems.append("cannot be read: %s" % error)
        for problem in problems:
            failures.append("%s: %s" % (path, problem))
        report("%s %s: %s%s" % (arch, name, "ok" if not problems else "FAILED", ", " + summary if summary else ""))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--arch", choices=sorted(MACHINES), required=True)
    parser.add_argument("folder")
    args = parser.parse_args()
    failures = check_folder(args.folder, args.arch)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
