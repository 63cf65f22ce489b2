/*
 * Builds in memory the bytes of icon and cursor files, icon bitmaps, PNG heads, icon groups, and
 * NE and PE modules holding resources, all little-endian through Put8, Put16 and Put32 except the
 * big-endian PNG fields. Pixel colours, palettes and masks come from fixed formulas of the pixel
 * position, so a test can recompute any expected pixel. MakeBitmap and MakeGroup produce the data
 * that MakeIcoFile, MakeNeFile and MakePeFile place; each container builder computes every offset
 * first, then writes the tables and pads with PadTo so each block lands where its table says.
 */
#pragma once

// Builders of small icon, cursor, NE and PE files for the icon reader's tests and fuzz seeds.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::test {

// Keeps only the low byte, so 256 is written as 0.
inline void Put8(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
}
// Little-endian, low byte first, with bits above 16 dropped: 0x1234 gives the bytes 34 12.
inline void Put16(std::string& out, unsigned value) {
    Put8(out, value);
    Put8(out, value >> 8);
}
inline void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
// Overwrites two bytes in place without changing the size; at + 1 must already lie inside out.
inline void Patch16(std::string& out, std::size_t at, unsigned value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
inline void Patch32(std::string& out, std::size_t at, std::uint32_t value) {
    Patch16(out, at, value & 0xFFFF);
    Patch16(out, at + 2, value >> 16);
}
// Only grows, filling with zero bytes; a string already longer is left as it is.
inline void PadTo(std::string& out, std::size_t size) {
    if (out.size() < size)
        out.resize(size, '\0');
}

// Palette entry i of the test bitmaps (blue, green, red as stored).
inline std::uint32_t PaletteColour(unsigned i) {
    // Packs red, green and blue as 0x00RRGGBB, which Put32 stores as blue, green, red, 0; for i =
    // 1 that is red 37, green 111, blue 63.
    return ((i * 37u) & 0xFF) << 16 | ((i * 91u + 20) & 0xFF) << 8 | ((i * 13u + 50) & 0xFF);
}
// Colour index or channel seed of pixel (x, y), top row y = 0.
inline unsigned PixelSeed(int x, int y) {
    // Pixel (2, 1) gives 11; an image of 8 bits or less uses it modulo the palette size.
    return static_cast<unsigned>(x * 3 + y * 5);
}
// The AND mask of the test bitmaps: a diagonal stripe is transparent.
inline bool MaskBit(int x, int y) {
    // A set bit marks a transparent pixel; (3, 4) and (0, 7) lie on the stripe.
    return (x + y) % 7 == 0;
}

// An icon image as in an icon resource: 40-byte header (height doubled), colour table for 8 bits
// or less, colour bits bottom-up, then the AND mask unless withMask is false. 32-bit images get
// alpha = seed when withAlpha, else 0.
inline std::string MakeBitmap(int width, int height, int bits, bool withMask = true,
                              bool withAlpha = false) {
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    // The height field counts colour rows and mask rows together, as icon images store them.
    Put32(out, static_cast<std::uint32_t>(2 * height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bits));
    Put32(out, 0);
    // Rows are padded to whole 4-byte words: 16 pixels at 4 bits give 8 bytes, and the 1-bit mask
    // of 16 pixels gives 4.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    // This size field includes the mask rows even when withMask is false; for 16 by 16 at 4 bits
    // it is (8 + 4) * 16 = 192.
    Put32(out, static_cast<std::uint32_t>((stride + maskStride) * height));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    // A palette holds 1 << bits entries of 4 bytes each, 16 entries for 4 bits.
    if (bits <= 8)
        for (unsigned i = 0; i < (1u << bits); ++i)
            Put32(out, PaletteColour(i));
    // Stored bottom-up: the first line written is the last row, while seeds use the top-down row
    // number.
    for (int row = height - 1; row >= 0; --row) {
        std::string line(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const unsigned seed = PixelSeed(x, row);
            if (bits <= 8) {
                const unsigned index = seed % (1u << bits);
                const int perByte = 8 / bits;
                // The leftmost pixel of a byte takes the high bits: at 4 bits, x = 0 shifts by 4
                // and x = 1 by 0.
                const int shift = 8 - bits * (x % perByte + 1);
                line[static_cast<std::size_t>(x / perByte)] |= static_cast<char>(index << shift);
            } else if (bits == 24) {
                line[3 * x] = static_cast<char>(seed);
                line[3 * x + 1] = static_cast<char>(seed * 2);
                line[3 * x + 2] = static_cast<char>(seed * 3);
            } else if (bits == 32) {
                line[4 * x] = static_cast<char>(seed);
                line[4 * x + 1] = static_cast<char>(seed * 2);
                line[4 * x + 2] = static_cast<char>(seed * 3);
                // seed | 1 is odd, so with withAlpha every pixel's alpha is non-zero; without it
                // alpha is 0.
                line[4 * x + 3] = static_cast<char>(withAlpha ? (seed | 1) : 0);
            }
        }
        out += line;
    }
    if (withMask) {
        for (int row = height - 1; row >= 0; --row) {
            std::string line(maskStride, '\0');
            // One bit per pixel, most significant bit first, rows padded like the colour rows.
            for (int x = 0; x < width; ++x)
                if (MaskBit(x, row))
                    line[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            out += line;
        }
    }
    return out;
}

// The start of a PNG: signature and IHDR (enough for the reader's size and depth).
inline std::string MakePngHead(std::uint32_t width, std::uint32_t height, unsigned depth,
                               unsigned colourType) {
    // The 8-byte PNG signature, then one IHDR chunk whose length, width and height are big-endian.
    std::string out("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out += static_cast<char>((v >> s) & 0xFF);
    };
    be32(13);
    out += "IHDR";
    be32(width);
    be32(height);
    out += static_cast<char>(depth);
    out += static_cast<char>(colourType);
    out += std::string(3, '\0');
    be32(0);              // CRC, not checked by the reader
    // Signature 8, chunk head 8, IHDR data 13 and CRC 4 make 33 bytes; zeros fill up to 48.
    out.resize(48, '\0'); // room for the rest of a file
    return out;
}

// A directory entry of an icon or cursor file; in a cursor file the tool reports PlanesOrX and
// BitsOrY as the hot spot.
struct IcoEntry {
    std::string Data; // image data without any hot spot
    // Each of these is written as one byte, so 256 becomes 0.
    unsigned Width = 0, Height = 0, Colours = 0;
    unsigned PlanesOrX = 1, BitsOrY = 0;
};

// An icon (type 1) or cursor (type 2) file.
inline std::string MakeIcoFile(const std::vector<IcoEntry>& entries, unsigned type = 1) {
    std::string out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, static_cast<unsigned>(entries.size()));
    // Image data starts after the 6-byte header and 16 bytes per entry: with two entries the first
    // image sits at 38, and the blocks then follow in entry order.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const IcoEntry& e : entries) {
        Put8(out, e.Width);
        Put8(out, e.Height);
        Put8(out, e.Colours);
        Put8(out, 0);
        Put16(out, e.PlanesOrX);
        Put16(out, e.BitsOrY);
        Put32(out, static_cast<std::uint32_t>(e.Data.size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(e.Data.size());
    }
    for (const IcoEntry& e : entries)
        out += e.Data;
    return out;
}

// The colour count is 1 << bits below 8 bits (16 for 4 bits) and 0 otherwise; PlanesOrX gets 1 and
// BitsOrY the bit count.
inline IcoEntry IconEntry(int size, int bits) {
    return {MakeBitmap(size, size, bits),
            static_cast<unsigned>(size),
            static_cast<unsigned>(size),
            bits < 8 ? 1u << bits : 0u,
            1,
            static_cast<unsigned>(bits)};
}

// An icon group resource naming icon resources by id.
struct GroupEntry {
    // The defaults make MakeGroup({{}}) one 32 by 32, 4-bit entry naming icon resource 1.
    unsigned Width = 32, Height = 32, Bits = 4;
    std::uint32_t Size = 0;
    unsigned Id = 1;
};
inline std::string MakeGroup(const std::vector<GroupEntry>& entries, unsigned type = 1) {
    std::string out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, static_cast<unsigned>(entries.size()));
    // Each entry takes 14 bytes and ends with a 16-bit resource id where a file entry has an
    // offset.
    for (const GroupEntry& e : entries) {
        Put8(out, e.Width);
        Put8(out, e.Height);
        // Colour count as in IconEntry: 16 for 4 bits, 0 for 8 or more.
        Put8(out, e.Bits < 8 ? 1u << e.Bits : 0u);
        Put8(out, 0);
        Put16(out, 1);
        Put16(out, e.Bits);
        Put32(out, e.Size);
        Put16(out, e.Id);
    }
    return out;
}

// A resource of an NE or PE fixture: integer id when Name is empty.
struct Resource {
    unsigned Type = 0;
    unsigned Id = 0;
    // When non-empty the resource is named and Id is not written.
    std::string Name;
    std::string Data;
};

// A 64-byte header: "MZ", zeros, and at offset 60 the 32-bit offset of the new header.
inline std::string DosHeader(std::uint32_t newHeader) {
    std::string out("MZ");
    PadTo(out, 60);
    Put32(out, newHeader);
    return out;
}

// A 16-bit NE file: DOS header, NE header at 0x40, resource table (alignment shift 4, types in
// order of first appearance), resident names, then the data in 16-byte units. A resource table
// offset of 0 when withResourceTable is false.
inline std::string MakeNeFile(const std::vector<Resource>& resources,
                              const std::vector<std::string>& residentNames = {"PROGRAM"},
                              bool withResourceTable = true) {
    // The NE header sits at 0x40 and is padded to 64 bytes, so the resource table starts right
    // after it at 0x80.
    constexpr std::size_t neAt = 0x40;
    constexpr std::size_t tableAt = 0x80;
    constexpr unsigned shift = 4;
    std::vector<unsigned> types;
    for (const Resource& r : resources)
        if (std::find(types.begin(), types.end(), r.Type) == types.end())
            types.push_back(r.Type);
    // Resource table: shift, per type 8 + 12 * count, end word, then names.
    std::size_t tableSize = 2 + 2;
    // Shift word and end word, plus per type an 8-byte head and 12 bytes per resource: one type
    // with two resources gives 36.
    for (unsigned type : types) {
        tableSize += 8;
        for (const Resource& r : resources)
            tableSize += r.Type == type ? 12 : 0;
    }
    std::string names;
    std::vector<std::size_t> nameOffsets(resources.size(), 0);
    for (std::size_t i = 0; i < resources.size(); ++i) {
        if (resources[i].Name.empty())
            continue;
        // Name offsets count from the start of the resource table, so the names follow its end
        // word.
        nameOffsets[i] = tableSize + names.size();
        Put8(names, static_cast<unsigned>(resources[i].Name.size()));
        names += resources[i].Name;
    }
    const std::size_t residentAt = tableAt + tableSize + names.size();
    std::string resident;
    for (std::size_t i = 0; i < residentNames.size(); ++i) {
        Put8(resident, static_cast<unsigned>(residentNames[i].size()));
        resident += residentNames[i];
        // Each resident name is length-prefixed and followed by its 16-bit ordinal; a zero byte
        // ends the list.
        Put16(resident, static_cast<unsigned>(i));
    }
    Put8(resident, 0);
    // Data starts at the next multiple of 16 and each resource takes whole 16-byte units: 300
    // bytes take 304.
    std::size_t dataAt = (residentAt + resident.size() + 15) / 16 * 16;
    std::vector<std::size_t> dataOffsets;
    for (const Resource& r : resources) {
        dataOffsets.push_back(dataAt);
        dataAt += (r.Data.size() + 15) / 16 * 16;
    }

    std::string out = DosHeader(neAt);
    std::string ne("NE");
    PadTo(ne, 0x24);
    // Offsets of the resource table and of the resident names, relative to the NE header, at 0x24
    // and 0x26 of it.
    Put16(ne, withResourceTable ? static_cast<unsigned>(tableAt - neAt) : 0);
    Put16(ne, static_cast<unsigned>(residentAt - neAt));
    PadTo(ne, 64);
    out += ne;
    Put16(out, shift);
    for (unsigned type : types) {
        unsigned count = 0;
        for (const Resource& r : resources)
            count += r.Type == type ? 1 : 0;
        Put16(out, type | 0x8000);
        Put16(out, count);
        Put32(out, 0);
        for (std::size_t i = 0; i < resources.size(); ++i) {
            const Resource& r = resources[i];
            if (r.Type != type)
                continue;
            // Offset and length in units of 1 << shift, the length rounded up.
            Put16(out, static_cast<unsigned>(dataOffsets[i] >> shift));
            Put16(out, static_cast<unsigned>((r.Data.size() + 15) >> shift));
            Put16(out, 0x30);
            // The high bit marks an integer id; otherwise the word is the name's offset within the
            // table.
            Put16(out, r.Name.empty() ? (r.Id | 0x8000) : static_cast<unsigned>(nameOffsets[i]));
            Put32(out, 0);
        }
    }
    Put16(out, 0);
    out += names;
    out += resident;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        // PadTo moves each resource to its planned offset, written in the order given.
        PadTo(out, dataOffsets[i]);
        out += resources[i].Data;
    }
    PadTo(out, (out.size() + 15) / 16 * 16);
    return out;
}

// A PE32 (or PE32+) module with one ".rsrc" section at file offset 0x200, address 0x1000. The
// directories list named entries first, then ids, in the order given (so tests can check that
// the reader sorts). Each resource has one language (1033).
constexpr std::size_t kPeResourceFileOffset = 0x200;
inline std::string MakePeFile(const std::vector<Resource>& resources, bool pe32Plus = false) {
    constexpr std::uint32_t sectionRva = 0x1000;
    struct TypeGroup {
        unsigned Type;
        std::vector<std::size_t> Members;
    };
    std::vector<TypeGroup> types;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        auto it = std::find_if(types.begin(), types.end(),
                               [&](const TypeGroup& g) { return g.Type == resources[i].Type; });
        if (it == types.end())
            types.push_back({resources[i].Type, {i}});
        else
            it->Members.push_back(i);
    }
    // Named members first, keeping the given order otherwise.
    for (TypeGroup& g : types)
        std::stable_partition(g.Members.begin(), g.Members.end(),
                              [&](std::size_t i) { return !resources[i].Name.empty(); });
    // Offsets are relative to the section: the root directory takes 16 bytes plus 8 per type, each
    // type directory 16 plus 8 per member, each language directory 24, each data entry 16, each
    // name 2 plus 2 per char.
    std::size_t at = 16 + 8 * types.size();
    std::vector<std::size_t> typeDirAt;
    for (const TypeGroup& g : types) {
        typeDirAt.push_back(at);
        at += 16 + 8 * g.Members.size();
    }
    std::vector<std::size_t> langDirAt(resources.size()), dataEntryAt(resources.size()),
        nameAt(resources.size()), dataAt(resources.size());
    // With one type holding a named MAIN and one id resource, the type directory is at 24, the
    // language directories at 56 and 80, the data entries at 104 and 120, the name at 136 and the
    // first data at 148.
    for (std::size_t i = 0; i < resources.size(); ++i) {
        langDirAt[i] = at;
        at += 24;
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        dataEntryAt[i] = at;
        at += 16;
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        if (resources[i].Name.empty())
            continue;
        nameAt[i] = at;
        at += 2 + 2 * resources[i].Name.size();
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        // Each resource's data starts on a 4-byte boundary.
        at = (at + 3) / 4 * 4;
        dataAt[i] = at;
        at += resources[i].Data.size();
    }
    std::string section;
    auto directory = [&](std::size_t named, std::size_t ids) {
        Put32(section, 0);
        Put32(section, 0);
        Put32(section, 0);
        Put16(section, static_cast<unsigned>(named));
        Put16(section, static_cast<unsigned>(ids));
    };
    // The root lists every type as an integer id, in order of first appearance.
    directory(0, types.size());
    for (std::size_t t = 0; t < types.size(); ++t) {
        Put32(section, types[t].Type);
        // The high bit marks an offset to a subdirectory; the language entries below point to
        // their data entries without it.
        Put32(section, 0x80000000u | static_cast<std::uint32_t>(typeDirAt[t]));
    }
    for (const TypeGroup& g : types) {
        std::size_t named = 0;
        for (std::size_t i : g.Members)
            named += resources[i].Name.empty() ? 0 : 1;
        directory(named, g.Members.size() - named);
        for (std::size_t i : g.Members) {
            // A named entry holds the name's offset with the high bit set; an id entry holds the
            // id itself.
            Put32(section, resources[i].Name.empty()
                               ? resources[i].Id
                               : 0x80000000u | static_cast<std::uint32_t>(nameAt[i]));
            Put32(section, 0x80000000u | static_cast<std::uint32_t>(langDirAt[i]));
        }
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        directory(0, 1);
        Put32(section, 1033);
        Put32(section, static_cast<std::uint32_t>(dataEntryAt[i]));
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        // The data entry gives the data's address, the section address plus its offset, then its
        // size.
        Put32(section, sectionRva + static_cast<std::uint32_t>(dataAt[i]));
        Put32(section, static_cast<std::uint32_t>(resources[i].Data.size()));
        Put32(section, 0);
        Put32(section, 0);
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        if (resources[i].Name.empty())
            continue;
        Put16(section, static_cast<unsigned>(resources[i].Name.size()));
        // Each byte of the name becomes one 16-bit unit.
        for (char c : resources[i].Name)
            Put16(section, static_cast<unsigned char>(c));
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        PadTo(section, dataAt[i]);
        section += resources[i].Data;
    }
    PadTo(section, (section.size() + 511) / 512 * 512);

    // 224 and 240 are the optional header sizes of PE32 and PE32+ with 16 data directories.
    const unsigned optionalSize = pe32Plus ? 240 : 224;
    std::string out = DosHeader(0x40);
    PadTo(out, 0x40);
    out += std::string("PE\0\0", 4);
    // Machine 0x14C for x86, 0x8664 for x86-64.
    Put16(out, pe32Plus ? 0x8664 : 0x14C);
    Put16(out, 1); // sections
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put16(out, optionalSize);
    Put16(out, 0x0102);
    const std::size_t optionalAt = out.size();
    // Optional header magic: 0x10B for PE32, 0x20B for PE32+.
    Put16(out, pe32Plus ? 0x20B : 0x10B);
    // The data directory count sits at 92 or 108 in the optional header, and the directories
    // follow it, 8 bytes each.
    const std::size_t countAt = optionalAt + (pe32Plus ? 108 : 92);
    PadTo(out, optionalAt + optionalSize);
    Patch32(out, countAt, 16);
    // Directory 2, the resource table, lies 16 bytes past the first directory: its address, then
    // its size.
    Patch32(out, countAt + 4 + 16, sectionRva);
    Patch32(out, countAt + 4 + 20, static_cast<std::uint32_t>(section.size()));
    out += ".rsrc";
    PadTo(out, out.size() + 3);
    Put32(out, static_cast<std::uint32_t>(section.size())); // virtual size
    Put32(out, sectionRva);
    Put32(out, static_cast<std::uint32_t>(section.size())); // raw size
    // The remaining section header fields stay zero from this padding; the headers end well before
    // 0x200, so the section begins at the offset written here.
    Put32(out, static_cast<std::uint32_t>(kPeResourceFileOffset));
    PadTo(out, kPeResourceFileOffset);
    out += section;
    return out;
}

} // namespace lumora::test
