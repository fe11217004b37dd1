/*
 * Builds a workform file and a settings text by appending to a buffer, with no use of the
 * program's archive classes. The small Put helpers fix the byte order and the string form, and the
 * workform writer calls them in file order.
 */
#include "tests/support/legacy/previous_version_writer.h"

namespace legacytest {

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, unsigned long v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// The length is one byte up to 254; from 255 on it is 0xFF and then 16 bits, so 300 gives FF 2C
// 01. A string has to be shorter than 65536 bytes for its length to fit.
void PutString(std::vector<std::uint8_t>& out, const std::string& s) {
    if (s.size() < 255) {
        out.push_back(static_cast<std::uint8_t>(s.size()));
    } else {
        out.push_back(0xFF);
        Put16(out, static_cast<unsigned>(s.size()));
    }
    out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

std::vector<std::uint8_t> WritePreviousWorkform(const PreviousWorkform& form) {
    std::vector<std::uint8_t> out;
    Put32(out, 6091956);
    Put32(out, 10141964);
    Put16(out, 0xFFFF);
    Put16(out, 0xFFFF);
    Put16(out, 0x8004);
    Put16(out, form.version);
    PutString(out, form.title);
    PutString(out, "");
    Put16(out, static_cast<std::uint16_t>(form.number));
    std::uint8_t bits[6] = {};
    // Field 10 sets bit 2 of byte 1 (0x04). Numbers outside 1 to 45 are ignored, a repeated one
    // changes nothing, and bit 0 of the first byte stays clear.
    for (int n : form.fields)
        if (n >= 1 && n <= 45) bits[n / 8] = static_cast<std::uint8_t>(bits[n / 8] | (1u << (n % 8)));
    for (std::uint8_t b : bits) out.push_back(b);
    for (int n = 1; n <= 45; ++n) {
        const std::string& name = form.names[static_cast<std::size_t>(n - 1)];
        PutString(out, name.empty() ? "Field " + std::to_string(n) : name);
    }
    return out;
}

// Both section headings are written even when their values are empty.
std::string WritePreviousSettings(const std::string& applicationPathname, const std::string& workformFilePath) {
    std::string out = "[Application Options]\r\n";
    if (!applicationPathname.empty()) out += "Application Pathname=" + applicationPathname + "\r\n";
    out += "\r\n[Directories]\r\n";
    if (!workformFilePath.empty()) out += "Workform File Path=" + workformFilePath + "\r\n";
    return out;
}

}  // namespace legacytest
