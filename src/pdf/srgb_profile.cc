#include "pdf/srgb_profile.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "pdf/big_endian.h"
#include "pdf/md5.h"

namespace kaz {

const char SRGB_DESCRIPTION[] = "sRGB IEC61966-2.1";

namespace {

void put16(std::string& out, std::uint32_t value) { put_big_endian16(out, value); }
void put32(std::string& out, std::uint32_t value) { put_big_endian32(out, value); }

// An s15Fixed16Number, given in millionths so that no platform's floating
// point can change it: value / 1000000 in units of 1 / 65536, rounded.
void put_fixed(std::string& out, std::int64_t millionths) {
    std::int64_t scaled = millionths * 65536;
    std::int64_t value = scaled >= 0 ? (scaled + 500000) / 1000000 : -((-scaled + 500000) / 1000000);
    put32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}

// An XYZType.
std::string xyz(std::int64_t x, std::int64_t y, std::int64_t z) {
    std::string tag = "XYZ ";
    put32(tag, 0);
    put_fixed(tag, x);
    put_fixed(tag, y);
    put_fixed(tag, z);
    return tag;
}

// A multiLocalizedUnicodeType with one English text.
std::string text(const char* ascii) {
    std::string tag = "mluc";
    put32(tag, 0);
    put32(tag, 1);   // records
    put32(tag, 12);  // a record's size
    tag += "enUS";
    std::size_t length = std::strlen(ascii);
    put32(tag, static_cast<std::uint32_t>(2 * length));
    put32(tag, 28);  // where the text starts
    for (std::size_t i = 0; i < length; ++i) put16(tag, static_cast<unsigned char>(ascii[i]));
    return tag;
}

// The sRGB tone curve: Y = ((X + 0.055) / 1.055) ^ 2.4 from X = 0.04045
// on, Y = X / 12.92 below, as parametric curve type 3 (g, a, b, c, d).
std::string tone_curve() {
    std::string tag = "para";
    put32(tag, 0);
    put16(tag, 3);
    put16(tag, 0);
    put_fixed(tag, 2400000);  // g = 2.4
    put_fixed(tag, 947867);   // a = 1 / 1.055
    put_fixed(tag, 52133);    // b = 0.055 / 1.055
    put_fixed(tag, 77399);    // c = 1 / 12.92
    put_fixed(tag, 40450);    // d = 0.04045
    return tag;
}

// The Bradford adaptation from sRGB's D65 white to D50, a 3 by 3 matrix.
std::string adaptation() {
    std::string tag = "sf32";
    put32(tag, 0);
    for (std::int64_t value : {1047882, 22918, -50217, 29586, 990478, -17075, -9233, 15047, 751678}) {
        put_fixed(tag, value);
    }
    return tag;
}

}  // namespace

std::string srgb_profile() {
    struct tag {
        const char* signature;
        std::string data;
    };
    std::string curve = tone_curve();
    const tag tags[] = {
        {"desc", text(SRGB_DESCRIPTION)},
        {"cprt", text("No copyright, use freely")},
        {"wtpt", xyz(964200, 1000000, 824900)},  // D50
        {"chad", adaptation()},
        // The primaries, adapted to D50.
        {"rXYZ", xyz(436066, 222488, 13916)},
        {"gXYZ", xyz(385147, 716873, 97076)},
        {"bXYZ", xyz(143066, 60608, 714096)},
        {"rTRC", curve},
        {"gTRC", curve},
        {"bTRC", curve},
    };
    constexpr std::size_t COUNT = sizeof tags / sizeof tags[0];

    // The tags' data after the header and the tag table, each on a
    // four-byte boundary; the three tone curves share one.
    std::string data;
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> sizes;
    std::size_t start = 128 + 4 + 12 * COUNT;
    for (std::size_t i = 0; i < COUNT; ++i) {
        if (i > 0 && tags[i].data == tags[i - 1].data) {
            offsets.push_back(offsets.back());
            sizes.push_back(sizes.back());
            continue;
        }
        while (data.size() % 4 != 0) data += '\0';
        offsets.push_back(static_cast<std::uint32_t>(start + data.size()));
        sizes.push_back(static_cast<std::uint32_t>(tags[i].data.size()));
        data += tags[i].data;
    }
    while (data.size() % 4 != 0) data += '\0';
    std::size_t size = start + data.size();

    std::string profile;
    put32(profile, static_cast<std::uint32_t>(size));
    put32(profile, 0);             // preferred colour management module
    put32(profile, 0x04200000);    // version 4.2
    profile += "mntrRGB XYZ ";     // a display, RGB data, XYZ connection
    // Created 2026-12-12 00:00:00: a fixed date, as every file is the same.
    for (std::uint32_t field : {2026u, 12u, 12u, 0u, 0u, 0u}) put16(profile, field);
    profile += "acsp";
    put32(profile, 0);             // platform
    put32(profile, 0);             // flags
    put32(profile, 0);             // device maker
    put32(profile, 0);             // device model
    put32(profile, 0);             // device attributes
    put32(profile, 0);
    put32(profile, 0);             // perceptual rendering
    put_fixed(profile, 964200);    // the connection space's illuminant, D50
    put_fixed(profile, 1000000);
    put_fixed(profile, 824900);
    put32(profile, 0);             // creator
    profile.append(16, '\0');      // the profile id, below
    profile.append(28, '\0');      // reserved
    put32(profile, static_cast<std::uint32_t>(COUNT));
    for (std::size_t i = 0; i < COUNT; ++i) {
        profile.append(tags[i].signature, 4);
        put32(profile, offsets[i]);
        put32(profile, sizes[i]);
    }
    profile += data;

    // The profile id: the MD5 of the profile with its flags, rendering
    // intent and id zeroed (they are already).
    md5_state digest;
    md5_update(digest, profile.data(), profile.size());
    unsigned char id[16];
    md5_finish(digest, id);
    profile.replace(84, 16, reinterpret_cast<const char*>(id), 16);
    return profile;
}

}  // namespace kaz
