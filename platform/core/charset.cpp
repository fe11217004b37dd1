// Character classes, case mapping and the collation over Windows-1252 bytes.
//
// Every table below is literal data, written out so that a reviewer can check
// it against the Windows-1252 chart; none is computed from a locale. The
// tables decide the order of stored B-tree keys, so they are FROZEN (see
// charset.h).

#include "platform/core/charset.h"

#include <cstddef>
#include <cstdint>

namespace charset {
namespace {

// ---------------------------------------------------------------------------
// Case tables. Windows-1252's own case pairs:
//   a-z <-> A-Z, 0x9A/0x8A (s caron), 0x9C/0x8C (oe), 0x9E/0x8E (z caron),
//   0xFF/0x9F (y diaeresis), 0xE0-0xFE <-> 0xC0-0xDE except 0xF7/0xD7
//   (division and multiplication signs).
// 0xDF (sharp s), 0xB5 (micro sign) and 0x83 (f with hook) are lower-case
// letters without a single-byte capital: they map to themselves.

constexpr unsigned char kUpper[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,  // 00
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,  // 10
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,  // 20
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,  // 30
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,  // 40
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,  // 50
    0x60, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,  // 60
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,  // 70
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,  // 80
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x8A, 0x9B, 0x8C, 0x9D, 0x8E, 0x9F,  // 90
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,  // A0
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,  // B0
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,  // C0
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,  // D0
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,  // E0
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xF7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0x9F,  // F0
};

constexpr unsigned char kLower[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,  // 00
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,  // 10
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,  // 20
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,  // 30
    0x40, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,  // 40
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,  // 50
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,  // 60
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,  // 70
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x9A, 0x8B, 0x9C, 0x8D, 0x9E, 0x8F,  // 80
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0xFF,  // 90
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,  // A0
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,  // B0
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,  // C0
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xD7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xDF,  // D0
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,  // E0
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,  // F0
};

// Character classes, one bit per class.
constexpr unsigned char kAlpha = 0x01;
constexpr unsigned char kDigit = 0x02;
constexpr unsigned char kSpace = 0x04;
constexpr unsigned char kUpperBit = 0x08;
constexpr unsigned char kLowerBit = 0x10;
constexpr unsigned char kPunct = 0x20;
constexpr unsigned char kXDigit = 0x40;

// Letters (0x01): the case pairs above plus 0x83, 0xAA, 0xB5, 0xBA, 0xDF.
// Digits (0x02): '0'-'9'. Spaces (0x04): 0x09-0x0D and 0x20 (0xA0, the
// no-break space, is neither space nor punctuation here).
// Upper (0x08): letters with a lower-case partner. Lower (0x10): letters with
// an upper-case partner, and 0x83, 0xB5, 0xDF; 0xAA and 0xBA (ordinal
// indicators) are letters of neither case.
// Punctuation (0x20): every byte that is not a control (0x00-0x1F, 0x7F and
// the unassigned 0x81, 0x8D, 0x8F, 0x90, 0x9D), letter, digit, space or 0xA0.
// Hex digits (0x40): '0'-'9', 'A'-'F', 'a'-'f'.
constexpr unsigned char kClass[256] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x00,  // 00
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 10
    0x04, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 20
    0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 30
    0x20, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,  // 40
    0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x20, 0x20, 0x20, 0x20, 0x20,  // 50
    0x20, 0x51, 0x51, 0x51, 0x51, 0x51, 0x51, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,  // 60
    0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x20, 0x20, 0x20, 0x20, 0x00,  // 70
    0x20, 0x00, 0x20, 0x11, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x09, 0x20, 0x09, 0x00, 0x09, 0x00,  // 80
    0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x11, 0x20, 0x11, 0x00, 0x11, 0x09,  // 90
    0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x01, 0x20, 0x20, 0x20, 0x20, 0x20,  // A0
    0x20, 0x20, 0x20, 0x20, 0x20, 0x11, 0x20, 0x20, 0x20, 0x20, 0x01, 0x20, 0x20, 0x20, 0x20, 0x20,  // B0
    0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,  // C0
    0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x20, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x11,  // D0
    0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,  // E0
    0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x20, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,  // F0
};

// ---------------------------------------------------------------------------
// The collation.
//
// Collate compares two strings in up to four passes; each pass decides only
// when all earlier passes found the strings equal.
//
//  1. Base letters. Each byte has a primary weight (kPrimary), in rising
//     order:
//       ignorable (IGN)  hyphen 0x2D, soft hyphen 0xAD, apostrophe 0x27 and
//                        the curly single quotes 0x91, 0x92: skipped in
//                        passes 1-3, so "co-op" meets "coop" and "O'Brien"
//                        meets "OBrien";
//       controls (CTL)   0x00-0x08, 0x0E-0x1F, 0x7F, unassigned bytes: all
//                        equal;
//       spaces (SPC)     0x09-0x0D, 0x20, 0xA0: all equal, and below every
//                        printable character, so "New York" < "Newark";
//       symbols S(c)     every other non-letter, non-digit, in byte order;
//                        the curly double quotes 0x93, 0x94 weigh as '"';
//       digits D(d)      '0' < '1' < ... < '9': digits before letters;
//       letters L(x)     A < B < ... < Z < micro sign; a letter weighs as its
//                        base letter whatever its case and accent. Five
//                        letters weigh as two: AE (0xC6, 0xE6), OE (0x8C,
//                        0x9C), SS (0xDF), TH (0xDE, 0xFE).
//     The strings compare as their sequences of weights, ignorables left out;
//     a sequence that is a prefix of the other is less. Digits compare one by
//     one, not as numbers ("10" < "9").
//  2. Accents. The accent weights (kAccent) of the non-ignorable bytes, in
//     the order of the text: 0 for an unaccented letter or any non-letter,
//     then acute < grave < circumflex < tilde < diaeresis < ring < cedilla <
//     caron < stroke < ligature < sharp s < thorn < eth < ordinal < hook.
//     The first difference decides, left to right; a prefix is less.
//  3. Case. Lower case before upper case, first difference left to right.
//  4. Bytes. Plain unsigned byte comparison, a prefix first. This pass
//     separates everything the first three passes left equal (ignorables,
//     a tab against a space, a curly quote against a straight one), so
//     Collate returns 0 only for equal strings and is a total order.
//
// Worked example, in sorted order, with the pass that puts each word after
// the one before it (0xE0 a grave, 0xE9 e acute, 0xF4 o circumflex, 0xDF
// sharp s, 0xB5 micro sign):
//     ""          the empty string is a prefix of everything
//     "-"         pass 4: both are empty in passes 1-3, "" is a prefix
//     "!"         pass 1: a symbol after nothing
//     "10 a"      pass 1: digits after symbols
//     "2"         pass 1: '1' < '2'
//     "abc"       pass 1: letters after digits
//     "Abc"       pass 3: lower before upper
//     "ABC"       pass 3: 'b' < 'B' at the second letter
//     "\xE0" "bc" pass 2: a grave after plain a (case is never looked at)
//     "co op"     pass 1: C O, then space before the letter O
//     "co-op"     pass 1: C O O P after C O space; the hyphen is skipped
//     "coop"      pass 4: '-' (0x2D) < 'o' (0x6F)
//     "Coop"      pass 3
//     "cote" < "cot\xE9" < "c\xF4te" < "c\xF4t\xE9"   pass 2, left to right
//     "Strasse" < "Stra\xDF" "e"   pass 2: s s (accents 0 0) before sharp s
//     "Zebra" < "\xB5m"   pass 1: the micro sign after Z
//
// Rationale: a reference manager sorts names and titles; readers expect
// "\xC9mile" beside "Emile", "McBride" beside "Mcbride", and hyphenated
// names beside their solid forms. Byte order would put every accented
// capital after "z".

constexpr std::uint16_t IGN = 0;
constexpr std::uint16_t CTL = 1;
constexpr std::uint16_t SPC = 2;
constexpr std::uint16_t S(unsigned c) { return static_cast<std::uint16_t>(0x100 + c); }
constexpr std::uint16_t D(unsigned d) { return static_cast<std::uint16_t>(0x200 + d); }
constexpr std::uint16_t L(char letter) { return static_cast<std::uint16_t>(0x300 + (letter - 'A')); }
constexpr std::uint16_t kMicro = 0x300 + 26;

constexpr std::uint16_t kPrimary[256] = {
    CTL,      CTL,      CTL,      CTL,      CTL,      CTL,      CTL,      CTL,  // 00
    CTL,      CTL,      CTL,      CTL,      CTL,      CTL,      CTL,      CTL,  // 08
    CTL,      CTL,      CTL,      CTL,      CTL,      CTL,      CTL,      CTL,  // 10
    CTL,      CTL,      CTL,      CTL,      CTL,      CTL,      CTL,      CTL,  // 18
    SPC,      S(0x21),  S(0x22),  S(0x23),  S(0x24),  S(0x25),  S(0x26),  IGN,  // 20
    S(0x28),  S(0x29),  S(0x2A),  S(0x2B),  S(0x2C),  IGN,      S(0x2E),  S(0x2F),  // 28
    D(0),     D(1),     D(2),     D(3),     D(4),     D(5),     D(6),     D(7),  // 30
    D(8),     D(9),     S(0x3A),  S(0x3B),  S(0x3C),  S(0x3D),  S(0x3E),  S(0x3F),  // 38
    S(0x40),  L('A'),   L('B'),   L('C'),   L('D'),   L('E'),   L('F'),   L('G'),  // 40
    L('H'),   L('I'),   L('J'),   L('K'),   L('L'),   L('M'),   L('N'),   L('O'),  // 48
    L('P'),   L('Q'),   L('R'),   L('S'),   L('T'),   L('U'),   L('V'),   L('W'),  // 50
    L('X'),   L('Y'),   L('Z'),   S(0x5B),  S(0x5C),  S(0x5D),  S(0x5E),  S(0x5F),  // 58
    S(0x60),  L('A'),   L('B'),   L('C'),   L('D'),   L('E'),   L('F'),   L('G'),  // 60
    L('H'),   L('I'),   L('J'),   L('K'),   L('L'),   L('M'),   L('N'),   L('O'),  // 68
    L('P'),   L('Q'),   L('R'),   L('S'),   L('T'),   L('U'),   L('V'),   L('W'),  // 70
    L('X'),   L('Y'),   L('Z'),   S(0x7B),  S(0x7C),  S(0x7D),  S(0x7E),  CTL,  // 78
    S(0x80),  CTL,      S(0x82),  L('F'),   S(0x84),  S(0x85),  S(0x86),  S(0x87),  // 80
    S(0x88),  S(0x89),  L('S'),   S(0x8B),  L('O'),   CTL,      L('Z'),   CTL,  // 88
    CTL,      IGN,      IGN,      S(0x22),  S(0x22),  S(0x95),  S(0x96),  S(0x97),  // 90
    S(0x98),  S(0x99),  L('S'),   S(0x9B),  L('O'),   CTL,      L('Z'),   L('Y'),  // 98
    SPC,      S(0xA1),  S(0xA2),  S(0xA3),  S(0xA4),  S(0xA5),  S(0xA6),  S(0xA7),  // A0
    S(0xA8),  S(0xA9),  L('A'),   S(0xAB),  S(0xAC),  IGN,      S(0xAE),  S(0xAF),  // A8
    S(0xB0),  S(0xB1),  S(0xB2),  S(0xB3),  S(0xB4),  kMicro,   S(0xB6),  S(0xB7),  // B0
    S(0xB8),  S(0xB9),  L('O'),   S(0xBB),  S(0xBC),  S(0xBD),  S(0xBE),  S(0xBF),  // B8
    L('A'),   L('A'),   L('A'),   L('A'),   L('A'),   L('A'),   L('A'),   L('C'),  // C0
    L('E'),   L('E'),   L('E'),   L('E'),   L('I'),   L('I'),   L('I'),   L('I'),  // C8
    L('D'),   L('N'),   L('O'),   L('O'),   L('O'),   L('O'),   L('O'),   S(0xD7),  // D0
    L('O'),   L('U'),   L('U'),   L('U'),   L('U'),   L('Y'),   L('T'),   L('S'),  // D8
    L('A'),   L('A'),   L('A'),   L('A'),   L('A'),   L('A'),   L('A'),   L('C'),  // E0
    L('E'),   L('E'),   L('E'),   L('E'),   L('I'),   L('I'),   L('I'),   L('I'),  // E8
    L('D'),   L('N'),   L('O'),   L('O'),   L('O'),   L('O'),   L('O'),   S(0xF7),  // F0
    L('O'),   L('U'),   L('U'),   L('U'),   L('U'),   L('Y'),   L('T'),   L('Y'),  // F8
};

constexpr std::uint8_t kAcute = 1;
constexpr std::uint8_t kGrave = 2;
constexpr std::uint8_t kCirc = 3;
constexpr std::uint8_t kTilde = 4;
constexpr std::uint8_t kDiaer = 5;
constexpr std::uint8_t kRing = 6;
constexpr std::uint8_t kCedil = 7;
constexpr std::uint8_t kCaron = 8;
constexpr std::uint8_t kStroke = 9;
constexpr std::uint8_t kLig = 10;
constexpr std::uint8_t kSharp = 11;
constexpr std::uint8_t kThorn = 12;
constexpr std::uint8_t kEth = 13;
constexpr std::uint8_t kOrd = 14;
constexpr std::uint8_t kHook = 15;

constexpr std::uint8_t kAccent[256] = {
    0,        0,        0,        0,        0,        0,        0,        0,  // 00
    0,        0,        0,        0,        0,        0,        0,        0,  // 08
    0,        0,        0,        0,        0,        0,        0,        0,  // 10
    0,        0,        0,        0,        0,        0,        0,        0,  // 18
    0,        0,        0,        0,        0,        0,        0,        0,  // 20
    0,        0,        0,        0,        0,        0,        0,        0,  // 28
    0,        0,        0,        0,        0,        0,        0,        0,  // 30
    0,        0,        0,        0,        0,        0,        0,        0,  // 38
    0,        0,        0,        0,        0,        0,        0,        0,  // 40
    0,        0,        0,        0,        0,        0,        0,        0,  // 48
    0,        0,        0,        0,        0,        0,        0,        0,  // 50
    0,        0,        0,        0,        0,        0,        0,        0,  // 58
    0,        0,        0,        0,        0,        0,        0,        0,  // 60
    0,        0,        0,        0,        0,        0,        0,        0,  // 68
    0,        0,        0,        0,        0,        0,        0,        0,  // 70
    0,        0,        0,        0,        0,        0,        0,        0,  // 78
    0,        0,        0,        kHook,    0,        0,        0,        0,  // 80
    0,        0,        kCaron,   0,        kLig,     0,        kCaron,   0,  // 88
    0,        0,        0,        0,        0,        0,        0,        0,  // 90
    0,        0,        kCaron,   0,        kLig,     0,        kCaron,   kDiaer,  // 98
    0,        0,        0,        0,        0,        0,        0,        0,  // A0
    0,        0,        kOrd,     0,        0,        0,        0,        0,  // A8
    0,        0,        0,        0,        0,        0,        0,        0,  // B0
    0,        0,        kOrd,     0,        0,        0,        0,        0,  // B8
    kGrave,   kAcute,   kCirc,    kTilde,   kDiaer,   kRing,    kLig,     kCedil,  // C0
    kGrave,   kAcute,   kCirc,    kDiaer,   kGrave,   kAcute,   kCirc,    kDiaer,  // C8
    kEth,     kTilde,   kGrave,   kAcute,   kCirc,    kTilde,   kDiaer,   0,  // D0
    kStroke,  kGrave,   kAcute,   kCirc,    kDiaer,   kAcute,   kThorn,   kSharp,  // D8
    kGrave,   kAcute,   kCirc,    kTilde,   kDiaer,   kRing,    kLig,     kCedil,  // E0
    kGrave,   kAcute,   kCirc,    kDiaer,   kGrave,   kAcute,   kCirc,    kDiaer,  // E8
    kEth,     kTilde,   kGrave,   kAcute,   kCirc,    kTilde,   kDiaer,   0,  // F0
    kStroke,  kGrave,   kAcute,   kCirc,    kDiaer,   kAcute,   kThorn,   kDiaer,  // F8
};

// The second weight of the five letters that weigh as two; IGN for the rest.
constexpr std::uint16_t SecondWeight(unsigned char c) {
    switch (c) {
        case 0x8C: case 0x9C: case 0xC6: case 0xE6: return L('E');  // OE, AE
        case 0xDF: return L('S');                                   // SS
        case 0xDE: case 0xFE: return L('H');                        // TH
        default: return IGN;
    }
}

// Walks the primary weights of a string, ignorables skipped, the letters that
// weigh as two delivered one weight at a time. Next() returns IGN at the end.
class PrimaryWalker {
public:
    explicit PrimaryWalker(std::string_view s) : m_s(s) {}
    std::uint16_t Next() {
        if (m_pending != IGN) {
            const std::uint16_t w = m_pending;
            m_pending = IGN;
            return w;
        }
        while (m_pos < m_s.size()) {
            const auto c = static_cast<unsigned char>(m_s[m_pos++]);
            if (kPrimary[c] != IGN) {
                m_pending = SecondWeight(c);
                return kPrimary[c];
            }
        }
        return IGN;
    }

private:
    std::string_view m_s;
    std::size_t m_pos = 0;
    std::uint16_t m_pending = IGN;
};

int Sign(int v) { return (v > 0) - (v < 0); }

bool Ignorable(char ch) { return kPrimary[static_cast<unsigned char>(ch)] == IGN; }

// Compares weight(c) of the non-ignorable bytes of a and b, left to right; a
// prefix is less.
template <typename Weight>
int CompareLevel(std::string_view a, std::string_view b, Weight weight) {
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        while (i < a.size() && Ignorable(a[i])) ++i;
        while (j < b.size() && Ignorable(b[j])) ++j;
        if (i == a.size() || j == b.size()) {
            return Sign(static_cast<int>(i < a.size()) - static_cast<int>(j < b.size()));
        }
        const int d = static_cast<int>(weight(static_cast<unsigned char>(a[i]))) -
                      static_cast<int>(weight(static_cast<unsigned char>(b[j])));
        if (d != 0) return Sign(d);
        ++i;
        ++j;
    }
}

// Compares map(c) of every byte, a prefix first.
template <typename Map>
int CompareMapped(std::string_view a, std::string_view b, Map map) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t k = 0; k < n; ++k) {
        const int d = static_cast<int>(map(static_cast<unsigned char>(a[k]))) -
                      static_cast<int>(map(static_cast<unsigned char>(b[k])));
        if (d != 0) return Sign(d);
    }
    return Sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

}  // namespace

bool IsAlpha(unsigned char c) { return (kClass[c] & kAlpha) != 0; }
bool IsAlnum(unsigned char c) { return (kClass[c] & (kAlpha | kDigit)) != 0; }
bool IsDigit(unsigned char c) { return (kClass[c] & kDigit) != 0; }
bool IsSpace(unsigned char c) { return (kClass[c] & kSpace) != 0; }
bool IsUpper(unsigned char c) { return (kClass[c] & kUpperBit) != 0; }
bool IsLower(unsigned char c) { return (kClass[c] & kLowerBit) != 0; }
bool IsPunct(unsigned char c) { return (kClass[c] & kPunct) != 0; }
bool IsXDigit(unsigned char c) { return (kClass[c] & kXDigit) != 0; }

unsigned char ToUpper(unsigned char c) { return kUpper[c]; }
unsigned char ToLower(unsigned char c) { return kLower[c]; }

void MakeUpper(std::string& s) {
    for (char& ch : s) ch = static_cast<char>(kUpper[static_cast<unsigned char>(ch)]);
}

void MakeLower(std::string& s) {
    for (char& ch : s) ch = static_cast<char>(kLower[static_cast<unsigned char>(ch)]);
}

std::string Upper(std::string_view s) {
    std::string r(s);
    MakeUpper(r);
    return r;
}

std::string Lower(std::string_view s) {
    std::string r(s);
    MakeLower(r);
    return r;
}

int Collate(std::string_view a, std::string_view b) {
    // Every pass weighs each byte on its own, so the bytes both strings
    // begin with weigh the same in all four and the comparison can start
    // after them; equal strings are equal at once. (Trees compare keys that
    // share long beginnings: a name and its neighbours.)
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t same = 0;
    while (same < n && a[same] == b[same]) ++same;
    if (same == a.size() && same == b.size()) return 0;
    a.remove_prefix(same);
    b.remove_prefix(same);
    PrimaryWalker wa(a);
    PrimaryWalker wb(b);
    for (;;) {
        const std::uint16_t x = wa.Next();
        const std::uint16_t y = wb.Next();
        if (x != y) return x < y ? -1 : 1;  // the end (IGN) is below every weight
        if (x == IGN) break;
    }
    if (const int r = CompareLevel(a, b, [](unsigned char c) { return kAccent[c]; }); r != 0) {
        return r;
    }
    if (const int r = CompareLevel(a, b, [](unsigned char c) { return IsUpper(c) ? 1 : 0; });
        r != 0) {
        return r;
    }
    return CompareMapped(a, b, [](unsigned char c) { return c; });
}

int CompareNoCase(std::string_view a, std::string_view b) {
    return CompareMapped(a, b, [](unsigned char c) { return kUpper[c]; });
}

unsigned char BaseLetter(unsigned char c) {
    const std::uint16_t w = kPrimary[c];
    if (w >= L('A') && w <= L('Z')) return static_cast<unsigned char>('A' + (w - L('A')));
    return c;
}

}  // namespace charset
