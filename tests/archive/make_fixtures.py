#!/usr/bin/env python3
"""Builds the zip and tar fixtures of the archive tests: usage make_fixtures.py OUTDIR.

Stored and deflated archives come from Python's zipfile, Deflate64 from 7-Zip, and imploded
ones from the small encoder below (Shannon-Fano trees as the zip application note
describes them). Tar archives come from Python's tarfile, in GNU and in pax format. The
original files are written beside the archives for byte-exact checks.
"""
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import tarfile
import zipfile
import zlib


def text_data(size, seed):
    """Text with long repeats at all distances, so that matches cross window edges."""
    rng = random.Random(seed)
    words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(2, 9)))
             for _ in range(700)]
    out = []
    total = 0
    lines = []
    while total < size:
        if lines and rng.random() < 0.25:
            # repeat a run of earlier lines: long matches, near and far
            start = rng.randrange(len(lines))
            run = lines[start:start + rng.randint(1, 40)]
            out.extend(run)
            total += sum(len(x) for x in run)
            continue
        line = ' '.join(rng.choice(words) for _ in range(rng.randint(1, 14))) + '\n'
        if rng.random() < 0.02:
            line = ('=' * rng.randint(200, 900)) + '\n'
        lines.append(line)
        out.append(line)
        total += len(line)
    return ''.join(out).encode('ascii')[:size]


def binary_data(size, seed):
    rng = random.Random(seed)
    return bytes(rng.getrandbits(8) for _ in range(size))


# ---------------------------------------------------------------- implode encoder

class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, bits):
        self.acc |= value << self.count
        self.count += bits
        while self.count >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.count -= 8

    def finish(self):
        if self.count:
            self.out.append(self.acc & 0xFF)
        return bytes(self.out)


def huffman_lengths(freqs, limit=16):
    """Code lengths for every symbol (each gets a code), at most `limit` bits."""
    import heapq
    freqs = [f + 1 for f in freqs]
    while True:
        heap = [(f, i, [i]) for i, f in enumerate(freqs)]
        heapq.heapify(heap)
        lengths = [0] * len(freqs)
        tick = len(freqs)
        while len(heap) > 1:
            f1, _, s1 = heapq.heappop(heap)
            f2, _, s2 = heapq.heappop(heap)
            for s in s1 + s2:
                lengths[s] += 1
            heapq.heappush(heap, (f1 + f2, tick, s1 + s2))
            tick += 1
        if max(lengths) <= limit:
            return lengths
        freqs = [f // 2 + 1 for f in freqs]


def shannon_fano_codes(lengths):
    """The codes of the zip application note: 16-bit values whose top bits are the code."""
    order = sorted(range(len(lengths)), key=lambda i: lengths[i])  # stable
    codes = [0] * len(lengths)
    code = 0
    increment = 0
    last = 0
    for i in reversed(order):
        code += increment
        if lengths[i] != last:
            last = lengths[i]
            increment = 1 << (16 - last)
        codes[i] = code
    return codes


def put_code(writer, code, length):
    # the most significant bit of the 16-bit code goes first
    for bit in range(15, 15 - length, -1):
        writer.put((code >> bit) & 1, 1)


def tree_description(lengths):
    pairs = []
    i = 0
    while i < len(lengths):
        j = i
        while j < len(lengths) and lengths[j] == lengths[i] and j - i < 16:
            j += 1
        pairs.append(((j - i - 1) << 4) | (lengths[i] - 1))
        i = j
    return bytes([len(pairs) - 1] + pairs)


def find_matches(data, window, min_len, max_len):
    """Greedy LZ77: a list of ('lit', byte) and ('copy', distance, length)."""
    heads = {}
    tokens = []
    i = 0
    n = len(data)
    while i < n:
        best_len, best_dist = 0, 0
        if i + 3 <= n:
            key = data[i:i + 3]
            for p in reversed(heads.get(key, [])[-24:]):
                if i - p > window:
                    break
                length = 3
                while length < max_len and i + length < n and data[p + length] == data[i + length]:
                    length += 1
                if length > best_len:
                    best_len, best_dist = length, i - p
                    if length == max_len:
                        break
        if best_len >= max(min_len, 3):
            tokens.append(('copy', best_dist, best_len))
            step = best_len
        else:
            tokens.append(('lit', data[i]))
            step = 1
        for k in range(i, min(i + step, n - 2)):
            heads.setdefault(data[k:k + 3], []).append(k)
        i += step
    return tokens


def implode(data, big_dictionary, three_trees):
    low_bits = 7 if big_dictionary else 6
    window = 8192 if big_dictionary else 4096
    min_len = 3 if three_trees else 2
    tokens = find_matches(data, window, min_len, min_len + 63 + 255)
    lit_freq, len_freq, dist_freq = [0] * 256, [0] * 64, [0] * 64
    for t in tokens:
        if t[0] == 'lit':
            lit_freq[t[1]] += 1
        else:
            len_freq[min(t[2] - min_len, 63)] += 1
            dist_freq[(t[1] - 1) >> low_bits] += 1
    lit_len = huffman_lengths(lit_freq)
    len_len = huffman_lengths(len_freq)
    dist_len = huffman_lengths(dist_freq)
    lit_code = shannon_fano_codes(lit_len)
    len_code = shannon_fano_codes(len_len)
    dist_code = shannon_fano_codes(dist_len)
    head = b''
    if three_trees:
        head += tree_description(lit_len)
    head += tree_description(len_len) + tree_description(dist_len)
    w = BitWriter()
    for t in tokens:
        if t[0] == 'lit':
            w.put(1, 1)
            if three_trees:
                put_code(w, lit_code[t[1]], lit_len[t[1]])
            else:
                w.put(t[1], 8)
        else:
            _, dist, length = t
            w.put(0, 1)
            d = dist - 1
            w.put(d & ((1 << low_bits) - 1), low_bits)
            upper = d >> low_bits
            put_code(w, dist_code[upper], dist_len[upper])
            code = min(length - min_len, 63)
            put_code(w, len_code[code], len_len[code])
            if code == 63:
                w.put(length - min_len - 63, 8)
    return head + w.finish()


def zip_bytes(entries):
    """entries: (name, method, flags, compressed, original). A plain zip without extras."""
    local = bytearray()
    central = bytearray()
    for name, method, flags, packed, original in entries:
        crc = zlib.crc32(original) & 0xFFFFFFFF
        offset = len(local)
        fields = (10, flags, method, 0, 0x5A21, crc, len(packed), len(original), len(name), 0)
        local += b'PK\x03\x04' + struct.pack('<HHHHHIIIHH', *fields) + name + packed
        central += b'PK\x01\x02' + struct.pack('<BBHHHHHIIIHHHHHII', 20, 0, 10, flags, method, 0,
                                                 0x5A21, crc, len(packed), len(original),
                                                 len(name), 0, 0, 0, 0, 0x20, offset) + name
    end = b'PK\x05\x06' + struct.pack('<HHHHIIH', 0, 0, len(entries), len(entries),
                                      len(central), len(local), 0)
    return bytearray(local + central + end)


def write_zip(path, entries):
    with open(path, 'wb') as f:
        f.write(bytes(zip_bytes(entries)))


def central_headers(zip_data):
    """Offsets of the central headers of a zip made by zip_bytes, in order."""
    end = len(zip_data) - 22
    at, count = struct.unpack_from('<I', zip_data, end + 16)[0], struct.unpack_from('<H', zip_data, end + 10)[0]
    offsets = []
    for _ in range(count):
        offsets.append(at)
        at += 46 + sum(struct.unpack_from('<HHH', zip_data, at + 28))
    return offsets


def write_damaged_archives(out):
    """Archives of 20 text entries f00.txt to f19.txt in which only f05.txt is damaged, each
    in one way; the load must take the other 19 and report f05 once. The tar is cut off inside
    f05's data: the five entries before it load."""
    names = ['f%02d.txt' % i for i in range(20)]
    texts = [b''.join(b'line %d of file %d\n' % (j, i) for j in range(100)) for i in range(20)]

    def deflate(data):
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        return packer.compress(data) + packer.flush()

    entries = [(n.encode(), 8, 0, deflate(t), t) for n, t in zip(names, texts)]

    def damaged(name, change):
        data = zip_bytes(entries)
        central = central_headers(data)[5]
        local = struct.unpack_from('<I', data, central + 42)[0]
        change(data, central, local)
        with open(os.path.join(out, name), 'wb') as f:
            f.write(bytes(data))

    def xor32(data, at):
        struct.pack_into('<I', data, at, struct.unpack_from('<I', data, at)[0] ^ 0x5A5A)

    def bad_crc(data, central, local):
        xor32(data, central + 16)
        xor32(data, local + 14)

    def bad_local(data, central, local):
        data[local + 2] = 0x09

    def size_lies(data, central, local):
        for at in (central + 24, local + 22):
            struct.pack_into('<I', data, at, struct.unpack_from('<I', data, at)[0] + 1)

    def method_12(data, central, local):
        struct.pack_into('<H', data, central + 10, 12)
        struct.pack_into('<H', data, local + 8, 12)

    def local_method_99(data, central, local):
        struct.pack_into('<H', data, local + 8, 99)

    damaged('damaged_crc.zip', bad_crc)
    damaged('damaged_local_method.zip', local_method_99)
    damaged('damaged_local.zip', bad_local)
    damaged('damaged_sizes.zip', size_lies)
    damaged('damaged_method.zip', method_12)

    tar = io.BytesIO()
    with tarfile.open(fileobj=tar, mode='w', format=tarfile.GNU_FORMAT) as t:
        for name, text in zip(names, texts):
            add_tar_file(t, name, text)
    data = tar.getvalue()
    # Each entry is a header and 4 data blocks; the cut lies 700 bytes into f05's data, so
    # the last block read holds only 188 bytes and begins at byte 13,824.
    entry = 512 + (len(texts[0]) + 511) // 512 * 512
    with open(os.path.join(out, 'damaged_cut.tar'), 'wb') as f:
        f.write(data[:5 * entry + 512 + 700])


def write_hostile_archives(out):
    """Archives that once showed foreign bytes, lost names or were refused for no reason.
    Each entry's first line is "text of <name>" (the pipe-made entries excepted)."""
    def text(name):
        return b'text of ' + name.encode('cp1252') + b'\n' + b'more\n' * 50

    def deflate(data):
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        return packer.compress(data) + packer.flush()

    # The local header of victim.txt names method 99, its central header 8.
    names = ('secret.txt', 'victim.txt', 'after.txt')
    data = zip_bytes([(n.encode(), 8, 0, deflate(text(n)), text(n)) for n in names])
    local = data.index(b'PK\x03\x04', data.index(b'victim.txt') - 40)
    struct.pack_into('<H', data, local + 8, 99)
    with open(os.path.join(out, 'method_mismatch.zip'), 'wb') as f:
        f.write(bytes(data))

    tail = 'd' * 100 + '/' + 'n' * 90 + '.txt'
    with tarfile.open(os.path.join(out, 'ustar_twins.tar'), 'w', format=tarfile.USTAR_FORMAT) as t:
        for name in ('twin1/' + tail, 'twin2/' + tail):
            add_tar_file(t, name, text(name))
    with tarfile.open(os.path.join(out, 'pax_names.tar'), 'w', format=tarfile.PAX_FORMAT) as t:
        for name in ('p' * 146 + '.txt', 'caf\xe9.txt', 'after.txt'):
            add_tar_file(t, name, text(name))
    with tarfile.open(os.path.join(out, 'gnu_names.tar'), 'w', format=tarfile.GNU_FORMAT) as t:
        for name in ('g' * 596 + '.txt', 'h' * 4996 + '.txt', 'good.txt'):
            add_tar_file(t, name, text(name))
    with tarfile.open(os.path.join(out, 'sound.tar'), 'w', format=tarfile.GNU_FORMAT) as t:
        add_tar_file(t, 'a.txt', text('a.txt'))
    with open(os.path.join(out, 'sound.tar'), 'rb') as f:
        gzipped = zlib.compressobj(9, zlib.DEFLATED, 31)
        with open(os.path.join(out, 'sound.tar.gz'), 'wb') as g:
            g.write(gzipped.compress(f.read()) + gzipped.flush())

    # zip writes version 4.5 and zip64 local sizes for what it reads from a pipe.
    lines = b''.join(b'pipe line %d\n' % i for i in range(300))
    made = (('pipe_stored.zip', b'hi\n', False), ('pipe_deflated.zip', lines, False),
            ('pipe_both.zip', lines, True))
    for name, data, to_pipe in made:
        target = os.path.join(out, name)
        if os.path.exists(target):
            os.remove(target)
        command = ['zip', '-q', '-', '-'] if to_pipe else ['zip', '-q', target, '-']
        made_zip = subprocess.run(command, input=data, stdout=subprocess.PIPE, check=True).stdout
        if to_pipe:
            with open(target, 'wb') as f:
                f.write(made_zip)
    forced = os.path.join(out, 'zip64_forced.zip')
    if os.path.exists(forced):
        os.remove(forced)
    with open(os.path.join(out, 'forced.txt'), 'wb') as f:
        f.write(text('forced.txt'))
    subprocess.run(['zip', '-q', '-j', '-fz', forced, os.path.join(out, 'forced.txt')], check=True)

    with zipfile.ZipFile(os.path.join(out, 'entries70000.zip'), 'w', zipfile.ZIP_STORED) as z:
        for i in range(70000):
            z.writestr('e%05d.txt' % i, b'%d\n' % i)


def tar_block(name, kind, size, link=b'', size_field=None):
    """One ustar header block with its checksum; size_field replaces the octal size."""
    header = bytearray(512)
    header[0:len(name)] = name
    header[100:108] = b'0000644\0'
    header[108:116] = header[116:124] = b'0000000\0'
    header[124:136] = size_field if size_field is not None else b'%011o\0' % size
    header[136:148] = b'%011o\0' % 1000000000
    header[156:157] = kind
    header[157:157 + len(link)] = link
    header[257:265] = b'ustar\x0000'
    header[148:156] = b' ' * 8
    header[148:156] = b'%06o\0 ' % sum(header)
    return bytes(header)


def tar_entry(name, data, kind=b'0', **fields):
    """A header and its data blocks; fields go to tar_block."""
    return tar_block(name, kind, len(data), **fields) + data + bytes(-len(data) % 512)


def text_entry(name):
    data = b'text of ' + name + b'\n'
    return tar_entry(name, data)


def write_attack_archives(out):
    """Archives an attacker or an unusual tool makes: each loads its sound entries whole, under
    their own names, and names what it passes over. Each entry's first line is "text of <name>"."""
    def text(name):
        return b'text of ' + name + b'\n'

    def write(name, data):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(bytes(data))

    end = bytes(1024)
    write('pax_lf.tar', text_entry(b'before.txt') + tar_entry(b'PaxHeaders/x', b'\n1 path=x.txt\n', b'x') +
          text_entry(b'victim.txt') + text_entry(b'after.txt') + end)
    # Each bad record stands in a header of its own, before an entry named by its header.
    bad = (b'path=y.txt\n', b' 15 path=y.txt\n', b'2 path=y.txt\n', b'99 path=y.txt\n',
           b'14 pathyy.txt\n14 path=g.txt\n', b'14 path=y.txtX')
    data = text_entry(b'before.txt')
    for i, records in enumerate(bad):
        data += tar_entry(b'PaxHeaders/e', records, b'x') + text_entry(b'e%d.txt' % i)
    write('pax_bad.tar', data + text_entry(b'after.txt') + end)
    sized = text(b'sized.txt') + b'more\n' * 100
    write('pax_size.tar', text_entry(b'before.txt') +
          tar_entry(b'PaxHeaders/s', b'%d size=%d\n' % (9 + len(str(len(sized))), len(sized)), b'x') +
          tar_block(b'sized.txt', b'0', 0) + sized + bytes(-len(sized) % 512) + text_entry(b'after.txt') + end)
    b256 = text(b'b256.txt')
    write('base256.tar', tar_entry(b'b256.txt', b256, size_field=b'\x80' + len(b256).to_bytes(11, 'big')) +
          text_entry(b'after.txt') + end)
    write('links.tar', text_entry(b'before.txt') + tar_entry(b'sym', b'', b'2', link=b'before.txt') +
          tar_entry(b'hard', b'', b'1', link=b'before.txt') + tar_entry(b'pipe', b'', b'6') +
          text_entry(b'after.txt') + end)
    write('noname.tar', text_entry(b'before.txt') + tar_entry(b'', b'hello\n') + text_entry(b'after.txt') + end)

    # Sparse files from the real tool: the old GNU header with an extension block, and pax.
    sparse_dir = os.path.join(out, 'sparse_src')
    os.makedirs(sparse_dir, exist_ok=True)
    for name in ('a.txt', 'z.txt'):
        with open(os.path.join(sparse_dir, name), 'wb') as f:
            f.write(text(name.encode()))
    with open(os.path.join(sparse_dir, 'sparse.bin'), 'wb') as f:
        for i in range(9):
            f.seek(i * 65536)
            f.write(b'data %d\n' % i)
        f.truncate(9 * 65536 + 4096)
    for name, form in (('sparse_gnu.tar', 'gnu'), ('sparse_pax.tar', 'posix')):
        subprocess.run(['tar', '--sparse', '--format=' + form, '-cf', os.path.join(out, name), '-C', sparse_dir,
                        'a.txt', 'sparse.bin', 'z.txt'], check=True)

    # A tar whose name's case sends it to the zip engine, with a zip stored inside.
    inner = io.BytesIO()
    with zipfile.ZipFile(inner, 'w') as z:
        z.writestr('secret.txt', text(b'secret.txt'))
    write('DATA.TAR', text_entry(b'readme.txt') + tar_entry(b'inner.zip', inner.getvalue()) + end)

    # Central records whose local header is another entry's, or named another way.
    def entries(*names):
        return [(n, 0, 0, text(n), text(n)) for n in names]
    for name, order in (('overlap.zip', (b'a.txt', b'b.txt')), ('overlap_first.zip', (b'b.txt', b'a.txt'))):
        data = zip_bytes(entries(*order))
        headers = central_headers(data)
        a_offset = struct.unpack_from('<I', data, headers[order.index(b'a.txt')] + 42)[0]
        struct.pack_into('<I', data, headers[order.index(b'b.txt')] + 42, a_offset)
        write(name, data)
    data = zip_bytes(entries(b'a.txt', b'after.txt'))
    data[30:35] = b'A.TXT'
    write('spelling.zip', data)
    long_names = [b'd' * 290 + b'1.txt', b'd' * 290 + b'2.txt']
    write('cut_names.zip', zip_bytes([(n, 0, 0, text(n[-5:]), text(n[-5:])) for n in long_names]))

    # A central record with saturated sizes and its zip64 extra field.
    data = zip_bytes(entries(b'before.txt', b'big.bin', b'after.txt'))
    at = central_headers(data)[1]
    size = len(text(b'big.bin'))
    extra = struct.pack('<HHQQ', 1, 16, size, size)
    struct.pack_into('<II', data, at + 20, 0xFFFFFFFF, 0xFFFFFFFF)
    struct.pack_into('<H', data, at + 30, len(extra))
    name_end = at + 46 + len(b'big.bin')
    data[name_end:name_end] = extra
    end_at = len(data) - 22
    struct.pack_into('<I', data, end_at + 12, struct.unpack_from('<I', data, end_at + 12)[0] + len(extra))
    write('zip64_entry.zip', data)

    # An end record in the archive comment, with a directory of its own there, hides the real one.
    real = zip_bytes(entries(b'real.txt'))
    fake = zip_bytes(entries(b'fake.txt'))
    comment_at = len(real)
    fake_central = central_headers(fake)[0]
    struct.pack_into('<I', fake, fake_central + 42, comment_at)
    fake_end = len(fake) - 22
    struct.pack_into('<I', fake, fake_end + 16, comment_at + fake_central)
    struct.pack_into('<H', real, len(real) - 2, len(fake))
    write('fake_end.zip', real + fake)


def add_tar_file(archive, name, data, mtime=1000000000):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    info.mtime = mtime
    info.mode = 0o644
    archive.addfile(info, io.BytesIO(data))


def add_tar_special(archive, name, kind, target=''):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.linkname = target
    info.mtime = 1000000000
    info.mode = 0o755
    archive.addfile(info)


def write_tar_fixtures(out, big, small):
    """gnu.tar: long names and long link targets as GNU headers, an ANSI (1252) name.
    pax.tar: a global header of several blocks and per-entry extended headers."""
    with tarfile.open(os.path.join(out, 'gnu.tar'), 'w', format=tarfile.GNU_FORMAT,
                      encoding='cp1252') as t:
        add_tar_file(t, 'a.txt', b'alpha\n', 1234567890)
        add_tar_special(t, 'dir', tarfile.DIRTYPE)
        add_tar_file(t, 'dir/b.txt', small)
        add_tar_file(t, 'long/' + 'n' * 140 + '.txt', b'long name\n')
        add_tar_special(t, 'link.txt', tarfile.SYMTYPE, 'a.txt')
        add_tar_special(t, 'longlink', tarfile.SYMTYPE, 't' * 150)
        add_tar_file(t, 'empty.txt', b'')
        add_tar_file(t, 'caf\xe9.txt', b'accent\n')
        add_tar_file(t, 'big.txt', big[:100000])
        add_tar_file(t, 'z.txt', b'last\n')
    with tarfile.open(os.path.join(out, 'pax.tar'), 'w', format=tarfile.PAX_FORMAT,
                      pax_headers={'comment': 'c' * 700}) as t:
        add_tar_file(t, 'p' * 120 + '.txt', b'pax long\n')
        add_tar_file(t, 'caf\xe9.txt', b'pax accent\n')
        add_tar_file(t, 'after.txt', small)
    for name in ('unsafe.tar', 'unsafe.zip'):
        entries = (('../evil.txt', b'evil\n'), ('/abs.txt', b'absolute\n'), ('ok.txt', b'ok\n'))
        path = os.path.join(out, name)
        if name.endswith('.tar'):
            with tarfile.open(path, 'w', format=tarfile.GNU_FORMAT) as t:
                for entry, data in entries:
                    add_tar_file(t, entry, data)
        else:
            with zipfile.ZipFile(path, 'w') as z:
                for entry, data in entries:
                    z.writestr(entry, data)
    # Valid tar data behind a compressed name: refused by name, never read.
    shutil.copyfile(os.path.join(out, 'gnu.tar'), os.path.join(out, 'plain.tar.gz'))


def write_reader_zips(out, small):
    """A jar inside a zip, a small archive of many large entries, and DOS names in the OEM
    code page 437 (which the engine turns into ANSI names)."""
    jar = io.BytesIO()
    with zipfile.ZipFile(jar, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('META-INF/MANIFEST.MF', b'Manifest-Version: 1.0\r\nMain-Class: a.Main\r\n')
        z.writestr('a/Main.class', bytes([0xCA, 0xFE, 0xBA, 0xBE]) + bytes(range(256)))
        z.writestr('a/text.properties', b'key=value\n')
    with open(os.path.join(out, 'lib.jar'), 'wb') as f:
        f.write(jar.getvalue())
    with zipfile.ZipFile(os.path.join(out, 'outer.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('readme.txt', small)
        z.writestr('libs/lib.jar', jar.getvalue())
    with zipfile.ZipFile(os.path.join(out, 'large.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('first.txt', b'first\n')
        for i in range(12):
            z.writestr('large%02d.bin' % i, bytes(3000000))
        z.writestr('last.txt', b'last\n')
    dos = io.BytesIO()
    with zipfile.ZipFile(dos, 'w') as z:
        for name, data in (('cafX.txt', b'accent\n'), ('dir/nXive.txt', b'naive\n')):
            info = zipfile.ZipInfo(name)
            info.create_system = 0
            z.writestr(info, data)
    data = dos.getvalue().replace(b'cafX.txt', b'caf\x82.txt').replace(b'nXive', b'na\x8bve')
    with open(os.path.join(out, 'dosnames.zip'), 'wb') as f:
        f.write(data)


def main():
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    big = text_data(3 * 1024 * 1024 + 12345, 7)
    binary = binary_data(300000, 8)
    small = b'Hello, zip engine.\nSecond line\r\nthird\n'
    mixed = binary_data(20000, 9) * 3 + big[:50000]
    files = {'big.txt': big, 'binary.bin': binary, 'small.txt': small, 'mixed.bin': mixed}
    for name, data in files.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)

    write_tar_fixtures(out, big, small)
    write_reader_zips(out, small)
    write_damaged_archives(out)
    write_hostile_archives(out)
    write_attack_archives(out)

    with zipfile.ZipFile(os.path.join(out, 'stored.zip'), 'w', zipfile.ZIP_STORED) as z:
        z.comment = b'archive comment'
        z.writestr('a.txt', b'lower a\n')
        z.writestr('A.TXT', b'UPPER A\n')
        z.writestr(zipfile.ZipInfo('dir/'), b'')
        info = zipfile.ZipInfo('dir/x.txt')
        info.comment = b'entry comment'
        z.writestr(info, small)
        z.writestr('empty.txt', b'')
        z.writestr('data1.txt', b'data one\n')
        z.writestr('data[1].txt', b'data bracket\n')

    with zipfile.ZipFile(os.path.join(out, 'deflated.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
        for name in ('big.txt', 'binary.bin', 'small.txt'):
            z.writestr(name, files[name])
        z.writestr('empty.txt', b'')

    with zipfile.ZipFile(os.path.join(out, 'little.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('one.txt', big[:20000])
        z.writestr('two.bin', binary[:3000])
        z.writestr('three.txt', small)

    with zipfile.ZipFile(os.path.join(out, 'zip64.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
        with z.open('forced.txt', 'w', force_zip64=True) as f:
            f.write(small)

    with zipfile.ZipFile(os.path.join(out, 'many.zip'), 'w', zipfile.ZIP_STORED) as z:
        for i in range(65):
            z.writestr('f%02d.txt' % i, ('entry %d\n' % i).encode())

    with open(os.path.join(out, 'stored.zip'), 'rb') as f:
        stored = f.read()
    with open(os.path.join(out, 'sfx.zip'), 'wb') as f:
        f.write(b'J' * 100 + stored)

    sevenzip = shutil.which('7z') or shutil.which('7zz')
    if not sevenzip:
        sys.exit('7z not found: the Deflate64 fixture needs it')
    target = os.path.join(out, 'deflate64.zip')
    if os.path.exists(target):
        os.remove(target)
    subprocess.run([sevenzip, 'a', '-tzip', '-mm=Deflate64', '-mx=9', target,
                    os.path.join(out, 'big.txt'), os.path.join(out, 'binary.bin'),
                    os.path.join(out, 'small.txt')], check=True, stdout=subprocess.DEVNULL)

    mid = big[:400000]
    with open(os.path.join(out, 'mid.txt'), 'wb') as f:
        f.write(mid)
    for big_dictionary in (False, True):
        for three_trees in (False, True):
            flags = (2 if big_dictionary else 0) | (4 if three_trees else 0)
            entries = []
            for name, data in (('small.txt', small), ('mid.txt', mid),
                               ('mixed.bin', mixed), ('empty.txt', b'')):
                entries.append((name.encode(), 6, flags, implode(data, big_dictionary, three_trees),
                                data))
            write_zip(os.path.join(out, 'implode_%dk%d.zip' % (8 if big_dictionary else 4,
                                                              3 if three_trees else 2)), entries)


if __name__ == '__main__':
    main()
