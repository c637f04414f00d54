#!/usr/bin/env python3
"""Compiles resources/telvanor.rc with windres and checks what a Windows build would carry:
the icon images byte for byte against resources/icon.ico, the icon group, and the version
block field by field.

usage: windres.py WINDRES RESOURCES_DIR WORK_DIR
"""
import os
import struct
import subprocess
import sys
import unittest

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
CHINESE_PRC = 2052
UNICODE = 1200

windres, resources, work = sys.argv[1:4]
del sys.argv[1:4]


def compile_resources():
    out = os.path.join(work, "telvanor.res")
    # windres runs the C preprocessor; Debian's cpp does, no cross compiler needed.
    subprocess.run([windres, "--preprocessor=cpp", "-O", "res",
                    os.path.join(resources, "telvanor.rc"), out],
                   cwd=resources, check=True)
    with open(out, "rb") as f:
        return f.read()


def name_or_ordinal(data, pos):
    if struct.unpack_from("<H", data, pos)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def read_res(data):
    """The entries of a .res file as {(type, name): (language, bytes)}, in file order."""
    entries = {}
    pos = 0
    while pos < len(data):
        size, header = struct.unpack_from("<II", data, pos)
        kind, at = name_or_ordinal(data, pos + 8)
        name, at = name_or_ordinal(data, at)
        at = (at + 3) & ~3
        _, _, language, _, _ = struct.unpack_from("<IHHII", data, at)
        body = data[pos + header:pos + header + size]
        if size or kind:  # the empty first entry only marks a 32-bit .res file
            if (kind, name) in entries:
                raise AssertionError(f"resource {kind}/{name} appears twice")
            entries[(kind, name)] = (language, body)
        pos = (pos + header + size + 3) & ~3
    return entries


def read_ico(path):
    with open(path, "rb") as f:
        data = f.read()
    _, _, count = struct.unpack_from("<HHH", data, 0)
    images = []
    for i in range(count):
        fields = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        size, offset = fields[6], fields[7]
        images.append((fields[:7], data[offset:offset + size]))
    return images


def version_node(data, pos):
    """One node of a version block: (key, value bytes, is text, children)."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, pos)
    key, at = name_or_ordinal(data, pos + 6)
    at = (at + 3) & ~3
    value_bytes = value_length * 2 if is_text else value_length
    value = data[at:at + value_bytes]
    at = (at + value_bytes + 3) & ~3
    children = []
    while at < pos + length:
        child, child_length = version_node(data, at)
        children.append(child)
        at = (at + child_length + 3) & ~3
    return (key, value, is_text, children), length


class CompiledResources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.res = read_res(compile_resources())
        cls.ico = read_ico(os.path.join(resources, "icon.ico"))

    def test_only_icon_images_group_and_version_in_chinese_prc(self):
        expected = [(RT_ICON, n) for n in (30001, 30002, 30003, 30004)]
        expected += [(RT_GROUP_ICON, 1), (RT_VERSION, 1)]
        self.assertEqual(sorted(self.res), sorted(expected))
        for key, (language, _) in self.res.items():
            self.assertEqual(language, CHINESE_PRC, key)

    def test_icon_images_are_those_of_the_window_icon(self):
        self.assertEqual([entry[0][:2] for entry in self.ico], [(16, 16), (32, 32), (48, 48), (64, 64)])
        for number, (entry, image) in zip((30001, 30002, 30003, 30004), self.ico):
            with self.subTest(image=number):
                self.assertEqual(entry[5], 32, "32 bits a pixel")
                self.assertEqual(image[:4], b"\x28\0\0\0", "a DIB, not PNG")
                self.assertEqual(self.res[(RT_ICON, number)][1], image)

    def test_icon_group_lists_the_four_images(self):
        group = self.res[(RT_GROUP_ICON, 1)][1]
        self.assertEqual(struct.unpack_from("<HHH", group, 0), (0, 1, 4))
        self.assertEqual(len(group), 6 + 14 * 4)
        for i, (entry, image) in enumerate(self.ico):
            width, height, colours, reserved, planes, bits, size = entry
            with self.subTest(image=30001 + i):
                self.assertEqual(struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i),
                                 (width, height, colours, reserved, planes, bits, len(image), 30001 + i))
                self.assertEqual(size, len(image))

    def test_version_block(self):
        root, length = version_node(self.res[(RT_VERSION, 1)][1], 0)
        key, fixed, is_text, children = root
        self.assertEqual(key, "VS_VERSION_INFO")
        self.assertFalse(is_text)
        (signature, struct_version, file_ms, file_ls, product_ms, product_ls, flags_mask, flags,
         os_, file_type, subtype, date_ms, date_ls) = struct.unpack("<13I", fixed)
        self.assertEqual(signature, 0xFEEF04BD)
        self.assertEqual((file_ms, file_ls), (0x00010000, 0), "file version 1.0.0.0")
        self.assertEqual((product_ms, product_ls), (0x00010000, 0), "product version 1.0.0.0")
        self.assertEqual(flags & flags_mask, 0, "no file flags")
        self.assertEqual(os_, 0x4, "VOS__WINDOWS32")
        self.assertEqual(file_type, 0x1, "VFT_APP")
        self.assertEqual(subtype, 0)

        self.assertEqual([child[0] for child in children], ["StringFileInfo", "VarFileInfo"])
        tables = children[0][3]
        self.assertEqual([table[0] for table in tables], ["080404B0"])
        strings = [(s[0], s[1].decode("utf-16-le").rstrip("\0")) for s in tables[0][3]]
        self.assertTrue(all(s[2] for s in tables[0][3]), "strings are text")
        self.assertEqual([name for name, _ in strings],
                         ["CompanyName", "ProductName", "FileVersion", "ProductVersion",
                          "InternalName", "OriginalFilename"])
        values = dict(strings)
        self.assertTrue(values["CompanyName"])
        self.assertTrue(values["ProductName"])
        self.assertEqual(values["FileVersion"], "1.00")
        self.assertEqual(values["ProductVersion"], "1.00")
        self.assertEqual(values["OriginalFilename"], values["InternalName"] + ".exe")

        variables = children[1][3]
        self.assertEqual([v[0] for v in variables], ["Translation"])
        self.assertEqual(struct.unpack("<HH", variables[0][1]), (CHINESE_PRC, UNICODE))


if __name__ == "__main__":
    unittest.main(verbosity=2)
