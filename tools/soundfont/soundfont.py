"""Reads General MIDI soundfonts (SF2): the preset, instrument and sample tables, and the
zone that sounds a key. Shared by the tools that cut our bundled samples from a soundfont."""

import struct

DEFAULT_SF2 = "/usr/share/sounds/sf2/FluidR3_GM.sf2"


def signed(v):
    return v - 65536 if v >= 32768 else v


def chunks(data, start, end):
    pos = start
    while pos + 8 <= end:
        cid = data[pos:pos + 4].decode("latin-1")
        size = struct.unpack_from("<I", data, pos + 4)[0]
        yield cid, pos + 8, size
        pos += 8 + size + (size & 1)


class SoundFont:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:4] != b"RIFF" or data[8:12] != b"sfbk":
            raise SystemExit("not an SF2 file: " + path)
        self.data = data
        self.smpl = None
        pdta = {}
        for cid, off, size in chunks(data, 12, len(data)):
            if cid != "LIST":
                continue
            kind = data[off:off + 4]
            for sub, soff, ssize in chunks(data, off + 4, off + size):
                if kind == b"sdta" and sub == "smpl":
                    self.smpl = (soff, ssize)
                elif kind == b"pdta":
                    pdta[sub] = (soff, ssize)
        self.phdr = self.records(pdta["phdr"], "<20sHHHIII", 38)
        self.pbag = self.records(pdta["pbag"], "<HH", 4)
        self.pgen = self.records(pdta["pgen"], "<HH", 4)
        self.inst = self.records(pdta["inst"], "<20sH", 22)
        self.ibag = self.records(pdta["ibag"], "<HH", 4)
        self.igen = self.records(pdta["igen"], "<HH", 4)
        self.shdr = self.records(pdta["shdr"], "<20sIIIIIbbHH", 46)

    def records(self, where, fmt, size):
        off, total = where
        return [struct.unpack_from(fmt, self.data, off + i * size) for i in range(total // size)]

    @staticmethod
    def gens(gen_list, first, last):
        out = {}
        for op, amount in gen_list[first:last]:
            out[op] = amount
        return out

    def zones(self, bags, gen_list, first_bag, last_bag):
        return [self.gens(gen_list, bags[b][0], bags[b + 1][0]) for b in range(first_bag, last_bag)]

    @staticmethod
    def covers(zone, generator, value):
        """Whether a zone's key (43) or velocity (44) range holds the value; no range holds all."""
        return generator not in zone or (zone[generator] & 0xFF) <= value <= (zone[generator] >> 8)

    def drum_zone(self, bank, program, key, velocity=None):
        """The instrument zone (merged generators) and sample header that sound key, from the
        first preset zone that holds the key (and the velocity, when one is given)."""
        for i in range(len(self.phdr) - 1):
            name, prog, bnk, bag = self.phdr[i][:4]
            if bnk != bank or prog != program:
                continue
            for pz in self.zones(self.pbag, self.pgen, bag, self.phdr[i + 1][3]):
                if not self.covers(pz, 43, key):
                    continue
                if velocity is not None and not self.covers(pz, 44, velocity):
                    continue
                if 41 not in pz:
                    continue
                inst = pz[41]
                ibag0, ibag1 = self.inst[inst][1], self.inst[inst + 1][1]
                izones = self.zones(self.ibag, self.igen, ibag0, ibag1)
                glob = izones[0] if izones and 53 not in izones[0] else {}
                for iz in izones:
                    if 53 not in iz:
                        continue
                    if 43 in iz and not (iz[43] & 0xFF) <= key <= (iz[43] >> 8):
                        continue
                    merged = dict(glob)
                    merged.update(iz)
                    return merged, self.shdr[iz[53]]
        raise SystemExit("no zone for key %d" % key)
