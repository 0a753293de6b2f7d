"""Reading a PE executable as Windows does: its header flags and its resources."""

import struct

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
IMAGE_FILE_LARGE_ADDRESS_AWARE = 0x20


class PeImage:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(path + " is not a PE image")
        sections, optional_size, self.characteristics = struct.unpack_from("<2xH12xHH",
                                                                           self.data, pe + 4)
        optional = pe + 24
        # PE32: the data directories start at 96; the resource table is the third.
        self.resource_rva, _ = struct.unpack_from("<II", self.data, optional + 96 + 2 * 8)
        self.sections = []
        for k in range(sections):
            at = optional + optional_size + 40 * k
            _, size, rva, raw_size, raw = struct.unpack_from("<8sIIII", self.data, at)
            self.sections.append((rva, max(size, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address {rva:#x} lies in no section")

    def _entries(self, directory):
        base = self.offset(self.resource_rva)
        named, numbered = struct.unpack_from("<12xHH", self.data, base + directory)
        for k in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * k)
            if name & 0x80000000:
                at = base + (name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", self.data, at)[0]
                name = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, target

    def resources(self):
        """{(type, name): bytes} of the first language of each resource."""
        base = self.offset(self.resource_rva)
        found = {}
        for kind, names in self._entries(0):
            for name, languages in self._entries(names & 0x7FFFFFFF):
                _, leaf = next(self._entries(languages & 0x7FFFFFFF))
                rva, size = struct.unpack_from("<II", self.data, base + leaf)
                at = self.offset(rva)
                found[(kind, name)] = self.data[at:at + size]
        return found


def version_strings(block):
    """The StringFileInfo values of a VERSIONINFO resource, and its fixed file version."""
    fixed = block.find(struct.pack("<I", 0xFEEF04BD))
    ms, ls = struct.unpack_from("<II", block, fixed + 8)
    file_version = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    text = block.decode("utf-16-le", errors="replace")
    for key in ("CompanyName", "FileDescription", "FileVersion", "LegalCopyright",
                "OriginalFilename", "ProductName", "ProductVersion"):
        at = text.find(key + "\0")
        if at >= 0:
            rest = text[at + len(key) + 1:].lstrip("\0")
            strings[key] = rest.split("\0", 1)[0]
    return file_version, strings
