#!/usr/bin/env python3
"""The static image checks fail on doctored copies of the built images.

    check_image_test.py SOURCE_DIR

Each case copies one build's images, changes a few bytes the way a faulty build would
(a decorated export, a dropped manifest, a caller-cleans entry point, a planted import, the
wrong architecture) and expects tools/check-image.py to name the fault. The untouched copy
must pass, so every failure comes from the doctoring.
"""
import importlib.util
import os
import shutil
import struct
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
spec = importlib.util.spec_from_file_location("check_image", os.path.join(SOURCE_DIR, "tools/check-image.py"))
check_image = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_image)

BUILDS = {"x86": "build/win32/bin", "x64": "build/win64/bin"}
IMAGES = ("setup.exe", "orv.dll", "orvsample.dll")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def patch(path, offset, new):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(new)


class DoctoredImages(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="check-image-")
        self.addCleanup(shutil.rmtree, self.folder)

    def copy(self, arch):
        for name in IMAGES:
            shutil.copy(os.path.join(SOURCE_DIR, BUILDS[arch], name), self.folder)
        return lambda name: os.path.join(self.folder, name)

    def failures(self, arch):
        return "\n".join(check_image.check_folder(self.folder, arch, report=lambda line: None))

    def test_untouched_images_pass(self):
        for arch in BUILDS:
            with self.subTest(arch=arch):
                self.copy(arch)
                self.assertEqual(self.failures(arch), "")

    def test_decorated_export_fails(self):
        for arch in BUILDS:
            with self.subTest(arch=arch):
                path = self.copy(arch)("orv.dll")
                image = check_image.PeImage(path)
                # The name of ExtractArchive, rewritten in place to a decorated name of the same length.
                for name, name_rva, _ in image.named_exports():
                    if name == "ExtractArchive":
                        patch(path, image.offset(name_rva), b"_ExtractArc@44")
                self.assertIn("does not export ExtractArchive undecorated", self.failures(arch))

    def test_dropped_manifest_fails(self):
        for arch in BUILDS:
            with self.subTest(arch=arch):
                path = self.copy(arch)("setup.exe")
                image = check_image.PeImage(path)
                root = image.offset(image.directory(2)[0])
                entries = image.u16(root + 12) + image.u16(root + 14)
                for i in range(entries):
                    if image.u32(root + 16 + 8 * i) == check_image.RT_MANIFEST:
                        patch(path, root + 16 + 8 * i, struct.pack("<I", 0x7F))
                self.assertIn("embeds no manifest", self.failures(arch))

    def test_replaced_text_fails(self):
        # (image, text found in it, replacement of the same length, expected complaint)
        cases = [
            ("setup.exe", b'processorArchitecture="*"', b'processorArchitecture="x"',
             "manifest names processor architecture 'x'"),
            ("setup.exe", b"USER32.dll\0", b"MSI-32.dll\0", "imports msi-32.dll, which Windows may take"),
            ("orv.dll", b"KERNEL32.dll\0", b"COMCTL32.dll\0", "imports comctl32.dll, which Windows may take"),
        ]
        for arch in BUILDS:
            for image, old, new, complaint in cases:
                with self.subTest(arch=arch, image=image, complaint=complaint):
                    path = self.copy(arch)(image)
                    data = read(path)
                    at = data.upper().find(old.upper())
                    self.assertGreater(at, 0)
                    patch(path, at, new)
                    self.assertIn(complaint, self.failures(arch))

    def test_caller_cleaned_entry_point_fails_on_x86(self):
        path = self.copy("x86")("orv.dll")
        image = check_image.PeImage(path)
        entry = image.offset(image.exports()["ExtractArchive"])
        data = read(path)
        at = data.find(b"\xc2\x2c\x00", entry)  # ret 0x2c, the export's first return
        self.assertGreater(at, entry)
        patch(path, at, b"\xc3\x90\x90")  # ret; nop; nop
        self.assertIn("ExtractArchive does not remove its own 44 argument bytes", self.failures("x86"))

    def test_other_architecture_fails(self):
        self.copy("x64")
        failures = self.failures("x86")
        for name in IMAGES:
            self.assertIn("%s: is not PE32 for x86" % name, failures)


if __name__ == "__main__":
    unittest.main(verbosity=2)
